// The fixed file names of the master data are found in any case: folders copied from the
// earlier system name them "STANDARD.KAT", "BEMERK.DAT" and so on. Each kind of file is
// written under the names of a case and read back through the loader that uses it.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>
#include <utility>
#include <vector>

#include "base/stream/tvstream.h"
#include "base/text/codepage.h"
#include "dataengine/btrvoperations.h"
#include "dataengine/recordmanageraccess.h"
#include "dataengine/objectdb/indexdb.h"
#include "frame/normpath.h"
#include "frame/pathsetting.h"
#include "frame/pathsettinglist.h"
#include "masterdata/grundliste.h"
#include "masterdata/kalk/kalkhierarchie.h"
#include "masterdata/kalk/kostenstelle.h"
#include "masterdata/kalk/nachweisdb.h"
#include "masterdata/kalk/stammdatenalt.h"
#include "masterdata/kalk/stammdatendb.h"
#include "masterdata/parameter.h"
#include "masterdata/stammapp.h"
#include "masterdata/standardliste.h"
#include "masterdata/stdbemerkung.h"
#include "masterdata/zaliste.h"
#include "masterdatasupport.h"
#include "platform/registry.h"
#include "stdtextsupport.h"

using namespace masterdatasupport;

namespace {

// The three spellings a case writes: the name as the program gives it, in upper case, and
// with capitals at the start and after the point.
enum class Form { Exakt, Gross, Gemischt };

QString Spelling(const QString& name, Form form) {
  if (form == Form::Exakt) return name;
  if (form == Form::Gross) return UpperCaseGerman(name);
  QString s = name;
  for (int i = 0; i < s.size(); ++i)
    if (i == 0 || s[i - 1] == u'.') s[i] = s[i].toUpper();
  return s;
}

// A marker and the number that stands for it where a file holds numbers only.
const QStringList kMarken = {QString(), QStringLiteral("exakt"), QStringLiteral("gross"), QStringLiteral("gemischt")};
QString MarkeZu(long double n) { return n >= 1 && n <= 3 ? kMarken[static_cast<int>(n)] : QString(); }

struct Dateinamen : ::testing::Test {
  void SetUp() override {
    PrepareOnce();
    ASSERT_TRUE(tmp.isValid());
    platform::tRegistry::SetStorageFile(tmp.filePath(QStringLiteral("registry.txt")));
    BtrvReset();
    TakeMessages();
  }
  void TearDown() override {
    BtrvReset();
    BtrvErrorReports = true;
    app.SetLongCodes(false);
    TakeMessages();
  }

  // The remark file with one remark (key 0312A) whose first line is the marker, made by the
  // program in a folder of its own and moved to `file`.
  void WriteBemerkungen(const QString& file, const QString& marke) {
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    SetStammPfad(app, scratch.path() + u'/');
    tBemerkungDatei pb{};
    int result = -1;
    OpenStdBemerkungDatei(0, pb.data(), result);
    ASSERT_EQ(result, 0);
    tStdBemerkung b(QStringLiteral("0312A"));
    b.SetText(marke);
    ASSERT_TRUE(b.Write(pb.data()));
    CloseStdBemerkungDatei(pb.data(), result);
    ASSERT_EQ(result, 0);
    BtrvReset();
    ASSERT_TRUE(QFile::rename(scratch.filePath(QStringLiteral("bemerk.dat")), file));
  }
  QString ReadBemerkung() {
    tBemerkungDatei pb{};
    int result = -1;
    OpenStdBemerkungDatei(-2, pb.data(), result);
    if (result != 0) return QStringLiteral("(nicht geöffnet)");
    tStdBemerkung b(QStringLiteral("0312A"));
    b.Read(pb.data(), result);
    const QString line = result == 0 ? b.GetLine(1) : QString();
    CloseStdBemerkungDatei(pb.data(), result);
    return line;
  }
  QString ReadStdText(const QString& code) {
    tStandardliste list(100, 10);
    bool ok = false;
    list.LoadFromFile(app.GetStdTextDatei(code), ok);
    return list.Count() > 0 ? list.GetItem(1)->Text : QString();
  }

  QTemporaryDir tmp;
  tStammApp app{tBreloxAppParams{}, {}, 0};
};

// One kind of fixed file: its name as the program gives it, how a file with a marker is
// written, how the program reads the marker from the master-data folder (empty when it finds
// nothing), and whether that reading or a write after it makes the file when it is missing.
// A database kind also names the suffix of its companion file (".idx"): the pair is written
// in the spelling of the case and the program must find and keep it together.
struct Art {
  using Writer = std::function<void(const QString& file, const QString& marke)>;
  Art(QString n, Writer w, std::function<QString()> r, bool c = false, QString b = QString())
      : name(std::move(n)), write(std::move(w)), read(std::move(r)), creates(c), begleiter(std::move(b)) {}
  QString name;
  Writer write;
  std::function<QString()> read;
  bool creates = false;
  QString begleiter;
};

// The cases of the table: the files written (spelling and marker) and the marker the program
// must find.
struct Fall {
  const char* label;
  std::vector<std::pair<Form, const char*>> files;
  const char* found;
};
const Fall kFaelle[] = {
    {"exact", {{Form::Exakt, "exakt"}, {Form::Gross, "gross"}}, "exakt"},
    {"upper", {{Form::Gross, "gross"}}, "gross"},
    {"mixed", {{Form::Gemischt, "gemischt"}}, "gemischt"},
    {"two candidates", {{Form::Gemischt, "gemischt"}, {Form::Gross, "gross"}}, "gross"},
    {"none", {}, ""},
};

// Runs every case for every kind, each in a folder of its own below `root` that `setFolder`
// makes the program's folder. Checks the marker read and that the files of the kind are
// exactly those written, plus the program's name where a file was made though none matched.
void PruefeArten(const std::vector<Art>& arten, const QString& root, const std::function<void(const QString&)>& setFolder) {
  int n = 0;
  for (const Art& art : arten) {
    for (const Fall& fall : kFaelle) {
      SCOPED_TRACE(art.name.toStdString() + ", " + fall.label);
      const QString folder = root + QStringLiteral("/%1/").arg(++n);
      ASSERT_TRUE(QDir().mkpath(folder));
      QStringList expected;
      for (const auto& [form, marke] : fall.files) {
        art.write(folder + Spelling(art.name, form), QString::fromLatin1(marke));
        expected << Spelling(art.name, form);
        if (!art.begleiter.isEmpty()) expected << Spelling(art.name + art.begleiter, form);
      }
      setFolder(folder);
      EXPECT_EQ(art.read(), QString::fromLatin1(fall.found));
      // A file the program makes gets the program's name only where none was found: no new
      // file beside "BEMERK.DAT".
      if (art.creates && fall.files.empty()) {
        expected << art.name;
        if (!art.begleiter.isEmpty()) expected << art.name + art.begleiter;
      }
      QStringList present;
      for (const QString& entry : QDir(folder).entryList(QDir::Files)) {
        const QString upper = UpperCaseGerman(entry);
        if (upper == UpperCaseGerman(art.name) || (!art.begleiter.isEmpty() &&
                                                   upper == UpperCaseGerman(art.name + art.begleiter)))
          present << entry;
      }
      present.sort();
      expected.sort();
      EXPECT_EQ(present, expected);
      EXPECT_TRUE(TakeMessages().isEmpty());
    }
  }
}

}  // namespace

TEST_F(Dateinamen, FixedNamesAreFoundInAnyCase) {
  const QByteArray packed = UnicodeToAnsi(QString(KatalogCodeChar(103)) + KatalogCodeChar(112));  // 0312
  const std::vector<Art> arten = {
      {QStringLiteral("efg.kat"), [](const QString& f, const QString& m) { WriteFile(f, "01 " + m.toLatin1()); },
       [this] {
         app.LoadEFGKatalog();
         return app.EFGKatalog->Count() ? app.EFGKatalog->GetItem(1)->Text : QString();
       }},
      {QStringLiteral("standard.kat"), [](const QString& f, const QString& m) { WriteFile(f, "03 " + m.toLatin1()); },
       [this] {
         app.LoadAVKatalog();
         return app.AVKatalog->Count() ? app.AVKatalog->GetItem(1)->Text : QString();
       }},
      {QStringLiteral("standard.t03"),
       [](const QString& f, const QString& m) { WriteFile(f, "03  12    " + m.toLatin1() + "\r\n"); },
       [this] { return ReadStdText(QStringLiteral("03")); }},
      {QStringLiteral("stan0312.dat"),
       [packed](const QString& f, const QString& m) { WriteFile(f, packed + "  12    " + m.toLatin1() + "\r\n"); },
       [this, packed] {
         app.SetLongCodes(true);
         const QString text = ReadStdText(AnsiToUnicode(packed));
         app.SetLongCodes(false);
         return text;
       }},
      {QStringLiteral("zeitart.glo"),
       [](const QString& f, const QString& m) {
         tZAListe list(true);
         list.GetZA(kZAGruppeMensch, 1)->Name = m;
         tTVMemoryStream s;
         list.Store(s);
         WriteFile(f, s.Data());
       },
       [this] {
         app.LoadZeitarten();
         const QString name = app.Zeitarten->GetName(kZAGruppeMensch, 1);
         return kMarken.contains(name) ? name : QString();
       }},
      {QStringLiteral("Zuschlag.glo"),
       [](const QString& f, const QString& m) {
         tParameter p;
         p.SetZrer(kMarken.indexOf(m));
         SaveParameter(f, &p);
       },
       [] {
         tParameter p;
         LoadDefaultParameters(&p);
         SaveDefaultParameters(&p);
         return MarkeZu(p.GetZrer());
       },
       true},
      {QStringLiteral("bemerk.dat"), [this](const QString& f, const QString& m) { WriteBemerkungen(f, m); },
       [this] { return ReadBemerkung(); }, true},
  };
  PruefeArten(arten, tmp.path(), [this](const QString& folder) { SetStammPfad(app, folder); });
}

// ---------------------------------------------------------------------- calculation databases

namespace {

void SetKalkPfad(tBreloxApp& app, const QString& folder) {
  TPathSetting* setting = app.PathSettings->GetCurrentSetting();
  if (TNormPath* path = setting->GetKindPath(128))
    path->Directory = folder;
  else
    setting->AddPath(std::make_unique<TNormPath>(128, folder, QStringLiteral("Kalkulationsdaten")));
}

// The code of record 1 of the database; empty when it has none.
QString CodeOf(tObjectDatenbank* db) {
  if (!db) return QString();
  try {
    std::unique_ptr<tDbObject> o = db->GetObject(1, false);
    auto* k = dynamic_cast<tStammKalkObject*>(o.get());
    return k ? k->GetCode() : QString();
  } catch (const std::exception&) {
    return QString();
  }
}

// The cost-centre files of the folder (data and index files, not the engine's own beside them).
QStringList Paare(const QString& folder) {
  QStringList files;
  for (const QString& entry : QDir(folder).entryList(QDir::Files, QDir::Name)) {
    const QString upper = UpperCaseGerman(entry);
    if (upper == QStringLiteral("ARBEITSPLATZ.DAT") || upper == QStringLiteral("ARBEITSPLATZ.DAT.IDX")) files << entry;
  }
  return files;
}

// The databases of the master-data and calculation-data folders (here one folder), each a
// record file with its index file "<name>.idx". A case writes the pair in its spelling; the
// program finds both and keeps them together.
class KalkDateinamen : public stdtexttest::Fixture {
 protected:
  void SetUp() override {
    stdtexttest::Fixture::SetUp();
    std::unique_ptr<tClassInfo> infos[] = {MakeStreamable<tKostenstelle>()->CreateClassInfo(),
                                           calc::tVorgang().CreateClassInfo()};
    for (auto& info : infos) {
      const uint16_t id = info->ClassID;
      stddict.infos.insert(id, std::shared_ptr<tClassInfo>(info.release()));
    }
    SetStammApp(&app);
  }
  void TearDown() override {
    FreeKostenstellenProvider();
    SetStammApp(nullptr);
    stdtexttest::Fixture::TearDown();
  }
  void SetFolder(const QString& folder) {
    FreeKostenstellenProvider();
    masterdatasupport::SetStammPfad(app, folder);
    SetKalkPfad(app, folder);
  }
  // A database with one record of code `marke`, made by the program in a folder of its own
  // (`make` opens it and adds the record), moved to `file` and its index file beside it in the
  // same spelling (".idx", ".IDX" or ".Idx").
  void WriteDb(const QString& name, const QString& file, const std::function<void()>& make) {
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    SetFolder(scratch.path() + u'/');
    make();
    const QString base = QFileInfo(file).fileName();
    const QString suffix = base == name                    ? QStringLiteral(".idx")
                           : base == UpperCaseGerman(base) ? QStringLiteral(".IDX")
                                                           : QStringLiteral(".Idx");
    ASSERT_TRUE(QFile::rename(scratch.filePath(name), file));
    ASSERT_TRUE(QFile::rename(scratch.filePath(name + QStringLiteral(".idx")), file + suffix));
  }
  // Writers of the three record kinds.
  std::function<void(const QString&, const QString&)> Kostenstellen() {
    return [this](const QString& f, const QString& m) {
      WriteDb(QStringLiteral("Arbeitsplatz.dat"), f, [&] {
        auto db = tKostenstellenDB::Create(0);
        auto k = MakeStreamable<tKostenstelle>();
        k->SetCode(m);
        k->Zuschlaege = MakeStreamable<tParameter>();
        db->InsertObject(k.get(), true);
      });
    };
  }
  std::function<void(const QString&, const QString&)> Arbeitsverfahren() {
    return [this](const QString& f, const QString& m) {
      WriteDb(QStringLiteral("Stammdaten.dat"), f, [&] {
        auto db = tAVDB::Create(0);
        auto av = MakeStreamable<tArbeitsverfahren>();
        av->SetCode(m);
        db->InsertObject(av.get(), true);
      });
    };
  }
  std::function<void(const QString&, const QString&)> Vorgaenge() {
    return [this](const QString& f, const QString& m) {
      WriteDb(QStringLiteral("Vorgang.dat"), f, [&] {
        auto db = tArbeitsvorgangsDB::Create(0);
        auto v = MakeStreamable<calc::tVorgang>();
        v->SetCode(m);
        db->InsertObject(v.get(), true);
      });
    };
  }

  tStammApp app{tBreloxAppParams{}, {}, 0};
};

}  // namespace

TEST_F(KalkDateinamen, DatabasesAndTheirIndexFilesAreFoundInAnyCase) {
  const QString idx = QStringLiteral(".idx");
  const std::vector<Art> arten = {
      // The cost-centre look-up opens only an existing pair and makes no file.
      {QStringLiteral("Arbeitsplatz.dat"), Kostenstellen(),
       [] {
         for (const QString& m : kMarken)
           if (!m.isEmpty() && FindKostenstelle(m)) return m;
         return QString();
       },
       false, idx},
      {QStringLiteral("Arbeitsplatz.dat"), Kostenstellen(), [] { return CodeOf(tKostenstellenDB::Create(0).get()); },
       true, idx},
      {QStringLiteral("Stammdaten.dat"), Arbeitsverfahren(), [] { return CodeOf(tAVDB::Create(0).get()); }, true, idx},
      // The calculation provider opens the operations only when both files are there.
      {QStringLiteral("Vorgang.dat"), Vorgaenge(),
       [this] {
         tStammdatenAlt alt(app.GetStammdatenPfad());
         return CodeOf(alt.VorgangDB.get());
       },
       false, idx},
      {QStringLiteral("Vorgang.dat"), Vorgaenge(), [] { return CodeOf(tArbeitsvorgangsDB::Create(0).get()); }, true,
       idx},
  };
  PruefeArten(arten, dir.path(), [this](const QString& folder) { SetFolder(folder); });
}

// When the data file and its index file differ in case they are still one pair; an index file
// whose own data file is in the folder is never taken for another.
TEST_F(KalkDateinamen, AnIndexFileStaysWithItsOwnDataFile) {
  const auto write = Kostenstellen();
  const QString folder = dir.path() + QStringLiteral("/paar/");
  ASSERT_TRUE(QDir().mkpath(folder));
  write(folder + QStringLiteral("ARBEITSPLATZ.DAT"), QStringLiteral("gross"));
  ASSERT_TRUE(QFile::rename(folder + QStringLiteral("ARBEITSPLATZ.DAT.IDX"), folder + QStringLiteral("arbeitsplatz.dat.idx")));
  SetFolder(folder);
  EXPECT_EQ(tKostenstellenDB::DateiName(), folder + QStringLiteral("ARBEITSPLATZ.DAT"));
  EXPECT_EQ(tIndexDb::FileNameFor(tKostenstellenDB::DateiName()), folder + QStringLiteral("arbeitsplatz.dat.idx"));
  EXPECT_NE(FindKostenstelle(QStringLiteral("gross")), nullptr);
  EXPECT_EQ(CodeOf(tKostenstellenDB::Create(0).get()), QStringLiteral("gross"));
  EXPECT_EQ(Paare(folder), QStringList({QStringLiteral("ARBEITSPLATZ.DAT"), QStringLiteral("arbeitsplatz.dat.idx")}));

  // An index file spelt exactly like its data file (only the suffix differs) comes before one
  // that merely matches, though that one is first in code-point order.
  const QString zwei = dir.path() + QStringLiteral("/zwei/");
  ASSERT_TRUE(QDir().mkpath(zwei));
  write(zwei + QStringLiteral("ARBEITSPLATZ.DAT"), QStringLiteral("gross"));
  ASSERT_TRUE(QFile::remove(zwei + QStringLiteral("ARBEITSPLATZ.DAT")));  // an index file left alone
  write(zwei + QStringLiteral("Arbeitsplatz.dat"), QStringLiteral("exakt"));
  ASSERT_TRUE(QFile::rename(zwei + QStringLiteral("Arbeitsplatz.dat.idx"), zwei + QStringLiteral("Arbeitsplatz.dat.IDX")));
  SetFolder(zwei);
  EXPECT_EQ(tIndexDb::FileNameFor(tKostenstellenDB::DateiName()), zwei + QStringLiteral("Arbeitsplatz.dat.IDX"));
  EXPECT_NE(FindKostenstelle(QStringLiteral("exakt")), nullptr);

  // A data file without an index file of its own gets none of another data file's: the
  // look-up opens nothing and makes no file.
  const QString drei = dir.path() + QStringLiteral("/drei/");
  ASSERT_TRUE(QDir().mkpath(drei));
  write(drei + QStringLiteral("ARBEITSPLATZ.DAT"), QStringLiteral("gross"));
  ASSERT_TRUE(QFile::remove(drei + QStringLiteral("ARBEITSPLATZ.DAT.IDX")));
  write(drei + QStringLiteral("Arbeitsplatz.Dat"), QStringLiteral("gemischt"));
  SetFolder(drei);
  EXPECT_EQ(tKostenstellenDB::DateiName(), drei + QStringLiteral("ARBEITSPLATZ.DAT"));
  EXPECT_EQ(tIndexDb::FileNameFor(tKostenstellenDB::DateiName()), drei + QStringLiteral("ARBEITSPLATZ.DAT.idx"));
  EXPECT_EQ(FindKostenstelle(QStringLiteral("gross")), nullptr);
  EXPECT_EQ(FindKostenstelle(QStringLiteral("gemischt")), nullptr);
  EXPECT_EQ(Paare(drei), QStringList({QStringLiteral("ARBEITSPLATZ.DAT"), QStringLiteral("Arbeitsplatz.Dat"),
                                      QStringLiteral("Arbeitsplatz.Dat.Idx")}));
  EXPECT_TRUE(TakeMessages().isEmpty());
}
