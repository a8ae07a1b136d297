// The search in study files: its criteria, the text search over the parts of a study, the
// error search, and a whole search over a folder of study files and broken files.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <map>

#include "base/fields/beschreibung.h"
#include "base/lang/languagetexts.h"
#include "base/text/codepage.h"
#include "common/testsupport.h"
#include "evaluation/talugrep.h"
#include "evaluationsupport.h"
#include "frame/filecollection32.h"
#include "masterdata/parameter.h"
#include "study/aplatz.h"
#include "study/messpunkt.h"
#include "study/mpliste.h"
#include "study/studieninfo.h"
#include "study/zeitstudie.h"

using namespace evalsupport;

namespace {

// A progress sink that ignores all calls, so that the searches run without any display.
class NoProgress : public tGrepProgress {
 public:
  void SetText(const QString&) override {}
  void StepIt() override {}
};

struct TaluGrep : Evaluation {
  void SetUp() override {
    Evaluation::SetUp();
    ASSERT_TRUE(dir.isValid());
    // Every search in these tests gets a NoProgress through this factory. The presenter is emptied
    // before and after each test, so queued answers and shown texts never carry over.
    SetGrepProgressFactory([](const tGrepProgressParams&) { return std::make_unique<NoProgress>(); });
    testsupport::presenter().clear();
  }
  void TearDown() override {
    SetGrepProgressFactory(nullptr);
    testsupport::presenter().clear();
  }

  // A study with the topic line `thema`, the description `bemerkung`, one sequence text
  // `ablauf` and, when asked, a point rated 200 (a logical error of bit 1).
  std::unique_ptr<tZeitstudie> Studie(const QString& thema, const QString& bemerkung, const QString& ablauf,
                                      bool fehler = false) {
    // Each study has one class 1 section of 100 HM whose sequence text is ablauf. Its parameters
    // are the defaults, marked as individual.
    auto z = BaueStudie(*access.zeitarten, 0, {{1, 100, QStringLiteral("A1"), ablauf}});
    LoadDefaultParameters(&z->GetParameter());
    z->GetParameter().Herkunft = kHerkunftIndividuell;
    z->GetStudienInfo().SetText(1, thema);
    // The description is filled byte by byte from the ANSI encoding of bemerkung.
    for (char c : UnicodeToAnsi(bemerkung)) z->GetBeschreibung().AddChar(static_cast<uint8_t>(c));
    if (fehler) z->GetAktAPlatz()->GetMPListe()->GetMesspunkt(1)->LG = 200;
    return z;
  }
  QString Save(const QString& name, tZeitstudie& z) {
    const QString file = dir.filePath(name);
    // Speichern returns 0 on success. The path is returned even when the save fails, so that later
    // checks report the failure.
    EXPECT_EQ(z.Speichern(file), 0);
    return file;
  }
  QString Write(const QString& name, const QByteArray& data) {
    const QString file = dir.filePath(name);
    QFile f(file);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
    return file;
  }
  // Combination 0 requires all the texts to be found, and 1 requires any of them.
  static std::unique_ptr<tTaluGrepClass> Grep(const QString& t1, const QString& t2 = {}, const QString& t3 = {},
                                              uint16_t combination = 0, bool matchCase = false) {
    return std::make_unique<tTaluGrepClass>(t1, t2, t3, combination, matchCase, false);
  }

  QTemporaryDir dir;
};

}  // namespace

TEST_F(TaluGrep, CreationAndCriteria) {
  auto g = Grep({});
  EXPECT_TRUE(g->SucheKomplett);
  EXPECT_EQ(g->Suchart, 1);
  EXPECT_EQ(g->PruefOptionen, 31);
  struct Case {
    const char* text;
    uint8_t suchart;
    bool komplett, teil;
    uint8_t optionen;
    bool expected;
  } cases[] = {
      {"x", 1, true, false, 0, true},   {"", 1, true, false, 31, false}, {"x", 1, false, false, 31, false},
      {"x", 1, false, true, 0, true},   {"", 2, true, false, 31, true},  {"", 2, true, false, 0, false},
      {"x", 3, true, false, 31, true},  {"x", 3, true, false, 0, false}, {"", 3, true, false, 31, false},
      {"x", 0, true, false, 31, false}, {"", 0, true, false, 31, false},
  };
  // The rules follow from the table. Kind 1 needs a text and a part to search. Kind 2 needs
  // nonzero check options. Kind 3 needs both a text and options. Kind 0 never has criteria.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "text '" << c.text << "' kind " << int(c.suchart) << " options "
                                    << int(c.optionen));
    auto grep = Grep(QString::fromLatin1(c.text));
    grep->Suchart = c.suchart;
    grep->SucheKomplett = c.komplett;
    grep->SucheAbschnitte = c.teil;
    grep->PruefOptionen = c.optionen;
    EXPECT_EQ(grep->HasSearchCriteria(), c.expected);
  }
  // The texts are prepared in upper case unless the search is case-sensitive.
  EXPECT_EQ(Grep(QStringLiteral("straße"))->SuchText1, QStringLiteral("STRASSE"));
  EXPECT_EQ(Grep(QStringLiteral("Fräse"), {}, {}, 0, true)->SuchText1, QStringLiteral("Fräse"));
}

TEST_F(TaluGrep, TextsInThePartsOfAStudy) {
  auto z = Studie(QStringLiteral("Montage Getriebe"), QStringLiteral("Nacharbeit am Band"),
                  QStringLiteral("fräsen und entgraten"));
  const QString file = Save(QStringLiteral("Studie01.nvo"), *z);
  struct Case {
    const char *t1, *t2, *t3;
    uint16_t combination;
    bool matchCase;
    const char* teil;  // "" the complete study
    bool expected;
  } cases[] = {
      {"getriebe", "nacharbeit", "", 0, false, "", true},   // AND over different parts
      {"getriebe", "fehlt", "", 0, false, "", false},
      {"", "", "", 0, false, "", false},                     // AND with all texts empty
      {"fehlt", "", "Band", 1, false, "", true},             // OR
      {"fehlt", "", "nichts", 1, false, "", false},
      {"Fräsen", "", "", 0, false, "", true},                // capitalised text, lower-case word
      {"Fräsen", "", "", 0, true, "", false},                // case-sensitive
      {"fräsen", "", "", 0, true, "", true},
      {"Getriebe", "", "", 0, false, "Thema", true},
      {"Getriebe", "", "", 0, false, "Bemerkung", false},
      {"Band", "", "", 0, false, "Bemerkung", true},
      {"entgraten", "", "", 0, false, "Ablauftexte", true},
      {"entgraten", "", "", 0, false, "Deckblatt", false},
      {"Studie01", "", "", 0, false, "Deckblatt", true},     // the file's own name in field 1
      {"Studie01", "", "", 0, false, "Thema", false},
  };
  // Each case enables exactly one part, or the complete study when teil is empty.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.t1 << "/" << c.t2 << "/" << c.t3 << " comb " << c.combination << " case "
                                    << c.matchCase << " in '" << c.teil << "'");
    auto g = Grep(QString::fromUtf8(c.t1), QString::fromUtf8(c.t2), QString::fromUtf8(c.t3), c.combination,
                  c.matchCase);
    const QString teil = QString::fromLatin1(c.teil);
    // Only the part named by teil is searched in each case, so a hit elsewhere in the file does
    // not count.
    g->SucheKomplett = teil.isEmpty();
    g->SucheThema = teil == QLatin1String("Thema");
    g->SucheDeckblatt = teil == QLatin1String("Deckblatt");
    g->SucheBemerkung = teil == QLatin1String("Bemerkung");
    g->SucheAblauftexte = teil == QLatin1String("Ablauftexte");
    EXPECT_EQ(g->MatchFile(file), c.expected);
  }
  // The search never writes the file it examines.
  const QByteArray before = [&] {
    QFile f(file);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
  }();
  auto g = Grep(QStringLiteral("Studie01"));
  EXPECT_TRUE(g->MatchFile(file));
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), before);

  auto bad = Grep(QStringLiteral("x"));
  // Combination 2 is neither AND nor OR. MatchFile raises an exception whose message names the
  // value.
  bad->Combination = 2;
  EXPECT_TRUE(MessageOf([&] { bad->MatchFile(file); }).contains(QStringLiteral("Ungültige Verknüpfungsoption (2)")));
}

// Text "montage" is found in ok and fehler, and a rating of 200 is an error in fehler and anders.
// Kind 1 therefore matches ok and fehler, kind 2 matches fehler and anders, and kind 3 matches
// only fehler.
TEST_F(TaluGrep, ErrorSearchAloneAndWithTexts) {
  auto ok = Studie(QStringLiteral("Montage"), {}, QStringLiteral("x"));
  auto fehler = Studie(QStringLiteral("Montage"), {}, QStringLiteral("x"), true);
  auto fehlerOhneText = Studie(QStringLiteral("Lackierung"), {}, QStringLiteral("x"), true);
  const QString fOk = Save(QStringLiteral("ok.nvo"), *ok);
  const QString fFehler = Save(QStringLiteral("fehler.nvo"), *fehler);
  const QString fFehlerOhneText = Save(QStringLiteral("anders.nvo"), *fehlerOhneText);
  struct Case {
    uint8_t suchart;
    uint8_t optionen;
    bool ok, fehler, anders;
  } cases[] = {
      {1, 31, true, true, false},
      {2, 31, false, true, true},
      {3, 31, false, true, false},
      {2, 0x1D, false, false, false},  // without bit 1 the rating 200 is no error
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << int(c.suchart) << " options " << int(c.optionen));
    auto g = Grep(QStringLiteral("montage"));
    g->Suchart = c.suchart;
    g->PruefOptionen = c.optionen;
    EXPECT_EQ(g->MatchFile(fOk), c.ok);
    EXPECT_EQ(g->MatchFile(fFehler), c.fehler);
    EXPECT_EQ(g->MatchFile(fFehlerOhneText), c.anders);
  }
  auto g = Grep(QStringLiteral("montage"));
  g->Suchart = 0;
  EXPECT_FALSE(g->MatchFile(fOk));
  // A file that does not exist simply fails to match.
  EXPECT_FALSE(g->MatchFile(dir.filePath(QStringLiteral("weg.nvo"))));
}

TEST_F(TaluGrep, AFolderWithBrokenFilesKeepsOnlyTheMatchingStudies) {
  auto a = Studie(QStringLiteral("Montage"), {}, QStringLiteral("x"));
  auto b = Studie(QStringLiteral("Lackierung"), {}, QStringLiteral("x"));
  Save(QStringLiteral("a.nvo"), *a);
  const QString fb = Save(QStringLiteral("b.nvo"), *b);
  QFile whole(fb);
  ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
  const QByteArray bytes = whole.readAll();
  // The folder holds, in name order, a matching study, a non-matching one, three files that cannot
  // be read as studies, and a copy of the matching study.
  Write(QStringLiteral("c_halb.nvo"), bytes.left(bytes.size() / 2));
  Write(QStringLiteral("d_leer.nvo"), {});
  Write(QStringLiteral("e_text.nvo"), "Dies ist keine Zeitstudie\r\nzweite Zeile\r\n");
  Save(QStringLiteral("f.nvo"), *a);

  tFileCollection32 files;
  files.Path = QDir(dir.path()).absolutePath() + QStringLiteral("/*.nvo");
  for (const QFileInfo& info : QDir(dir.path()).entryInfoList({QStringLiteral("*.nvo")}, QDir::Files, QDir::Name))
    files.AddFile(std::make_unique<tFileItem32>(info));
  // f.nvo vanishes after listing: it is dropped as not matching.
  QFile::remove(dir.filePath(QStringLiteral("f.nvo")));
  // One Yes answer is queued for each of the three broken files, so that the search goes on after
  // each of them.
  for (int i = 0; i < 3; ++i) testsupport::presenter().enqueue(platform::mrYes);

  auto g = Grep(QStringLiteral("montage"));
  g->ProtocolOn = true;
  // Search removes the items that do not match from the collection, leaving only a.nvo.
  g->Search(files, true);
  QStringList names;
  for (int i = 0; i < files.Count(); ++i) names << files.Item(i)->FullName();
  EXPECT_EQ(names, QStringList{QStringLiteral("a.nvo")});

  // The presenter saw only the question for each failed file.
  const QStringList shown = testsupport::presenter().texts();
  ASSERT_EQ(shown.size(), 3) << shown.join(u'|').toStdString();
  const char* failed[] = {"c_halb.nvo", "d_leer.nvo", "e_text.nvo"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(shown[i].startsWith(GetLanguageText(844))) << shown[i].toStdString();
    EXPECT_TRUE(shown[i].contains(QString::fromLatin1(failed[i]))) << shown[i].toStdString();
  }
  QFile protocol(g->ProtocolFileName);
  ASSERT_TRUE(protocol.open(QIODevice::ReadOnly));
  const QStringList lines = AnsiToUnicode(protocol.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
  // The protocol has three leading lines followed by one line for each of the six files, in list
  // order. The checks cover only how each file line ends: a.nvo with text 412, b.nvo and the
  // vanished f.nvo with 413, and the three broken files with 391.
  ASSERT_EQ(lines.size(), 3 + 6);
  EXPECT_TRUE(lines[3].endsWith(GetLanguageText(412)));
  EXPECT_TRUE(lines[4].endsWith(GetLanguageText(413)));
  for (int i = 5; i < 8; ++i) EXPECT_TRUE(lines[i].endsWith(GetLanguageText(391))) << lines[i].toStdString();
  EXPECT_TRUE(lines[8].endsWith(GetLanguageText(413)));
}

// The search only reads: every examined file keeps its bytes and its modification time, for a
// text search, an error search and both, over matching, non-matching and broken files; the
// folder gains no file.
TEST_F(TaluGrep, TheSearchLeavesTheExaminedFilesUnchanged) {
  auto a = Studie(QStringLiteral("Montage"), QStringLiteral("Band 3"), QStringLiteral("x"), true);
  auto b = Studie(QStringLiteral("Lackierung"), {}, QStringLiteral("y"));
  Save(QStringLiteral("a.nvo"), *a);
  const QString fb = Save(QStringLiteral("b.nvo"), *b);
  QFile whole(fb);
  ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
  Write(QStringLiteral("c_halb.nvo"), whole.readAll().left(200));
  whole.close();

  // A modification time in the past, so that any write would show.
  const QDateTime damals(QDate(2001, 2, 3), QTime(4, 5, 6), Qt::UTC);
  struct Stand {
    QByteArray bytes;
    QDateTime geaendert;
  };
  const auto stand = [&] {
    std::map<QString, Stand> m;
    for (const QFileInfo& info : QDir(dir.path()).entryInfoList(QDir::Files, QDir::Name)) {
      QFile f(info.filePath());
      EXPECT_TRUE(f.open(QIODevice::ReadOnly));
      m[info.fileName()] = {f.readAll(), QFileInfo(info.filePath()).lastModified()};
    }
    return m;
  };
  // Opening each file read-write is needed to set its time, but nothing is written. The snapshot
  // that follows confirms that all three files carry the old time.
  for (const QFileInfo& info : QDir(dir.path()).entryInfoList(QDir::Files)) {
    QFile f(info.filePath());
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(damals, QFileDevice::FileModificationTime));
  }
  const auto vorher = stand();
  ASSERT_EQ(vorher.size(), 3u);
  for (const auto& [name, s] : vorher) ASSERT_EQ(s.geaendert, damals) << name.toStdString();

  // The same folder is searched three times, by text, by error and by both. a.nvo has both the
  // topic and the rated error, so it is the only match in every run.
  for (uint8_t suchart : {kSucheText, kSucheFehler, uint8_t(kSucheText | kSucheFehler)}) {
    SCOPED_TRACE(int(suchart));
    tFileCollection32 files;
    files.Path = QDir(dir.path()).absolutePath() + QStringLiteral("/*.nvo");
    for (const QFileInfo& info : QDir(dir.path()).entryInfoList({QStringLiteral("*.nvo")}, QDir::Files, QDir::Name))
      files.AddFile(std::make_unique<tFileItem32>(info));
    testsupport::presenter().clear();
    // Only c_halb.nvo is broken, so a single Yes answer lets the search continue past it.
    testsupport::presenter().enqueue(platform::mrYes);  // go on after the broken file
    auto g = Grep(QStringLiteral("montage"));
    g->Suchart = suchart;
    g->Search(files, true);
    ASSERT_EQ(files.Count(), 1);
    EXPECT_EQ(files.Item(0)->FullName(), QStringLiteral("a.nvo"));

    // Every file is compared by name with its state before the search: the same bytes and the same
    // old modification time. The set of names must also be unchanged.
    const auto nachher = stand();
    ASSERT_EQ(nachher.size(), vorher.size());
    for (const auto& [name, s] : vorher) {
      ASSERT_EQ(nachher.count(name), 1u) << name.toStdString();
      EXPECT_EQ(nachher.at(name).bytes, s.bytes) << name.toStdString();
      EXPECT_EQ(nachher.at(name).geaendert, damals) << name.toStdString();
    }
  }
}

