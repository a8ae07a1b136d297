// The fixed file names of the master data are found in any case: folders copied from the
// earlier system name them "STANDARD.KAT", "BEMERK.DAT" and so on. Each kind of file is
// written under the names of a case and read back through the loader that uses it.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <utility>
#include <vector>

#include "base/stream/tvstream.h"
#include "base/text/codepage.h"
#include "dataengine/btrvoperations.h"
#include "dataengine/recordmanageraccess.h"
#include "masterdata/grundliste.h"
#include "masterdata/parameter.h"
#include "masterdata/stammapp.h"
#include "masterdata/standardliste.h"
#include "masterdata/stdbemerkung.h"
#include "masterdata/zaliste.h"
#include "masterdatasupport.h"
#include "platform/registry.h"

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
struct Art {
  QString name;
  std::function<void(const QString& file, const QString& marke)> write;
  std::function<QString()> read;
  bool creates = false;
};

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
  const struct {
    const char* label;
    std::vector<std::pair<Form, const char*>> files;
    const char* found;
  } faelle[] = {
      {"exact", {{Form::Exakt, "exakt"}, {Form::Gross, "gross"}}, "exakt"},
      {"upper", {{Form::Gross, "gross"}}, "gross"},
      {"mixed", {{Form::Gemischt, "gemischt"}}, "gemischt"},
      {"two candidates", {{Form::Gemischt, "gemischt"}, {Form::Gross, "gross"}}, "gross"},
      {"none", {}, ""},
  };
  int n = 0;
  for (const Art& art : arten) {
    for (const auto& fall : faelle) {
      SCOPED_TRACE(art.name.toStdString() + ", " + fall.label);
      const QString folder = tmp.path() + QStringLiteral("/%1/").arg(++n);
      ASSERT_TRUE(QDir().mkpath(folder));
      QStringList expected;
      for (const auto& [form, marke] : fall.files) {
        art.write(folder + Spelling(art.name, form), QString::fromLatin1(marke));
        expected << Spelling(art.name, form);
      }
      SetStammPfad(app, folder);
      EXPECT_EQ(art.read(), QString::fromLatin1(fall.found));
      // A file the program makes gets the program's name only where none was found: no new
      // file beside "BEMERK.DAT".
      if (art.creates && fall.files.empty()) expected << art.name;
      QStringList present;
      for (const QString& entry : QDir(folder).entryList(QDir::Files))
        if (UpperCaseGerman(entry) == UpperCaseGerman(art.name)) present << entry;
      present.sort();
      expected.sort();
      EXPECT_EQ(present, expected);
      EXPECT_TRUE(TakeMessages().isEmpty());
    }
  }
}
