// Fault texts (TALU.STR) and the recorder's keyboard layout (TALU.TST): the file cases.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <vector>

#include "base/lang/languagetexts.h"
#include "base/stream/exceptions.h"
#include "base/stream/streamregistry.h"
#include "common/testsupport.h"
#include "masterdata/stammappaccess.h"
#include "study/ablauftext.h"
#include "study/stoerungstexte.h"
#include "study/tastatur.h"
#include "studysupport.h"

using namespace studysupport;

namespace {

// Installs itself as the master-data app access and gives the temporary folder, with a trailing
// slash, as both the program path and the master-data path, so the loaders look for their files
// there; every edition check answers false.
class Ordner : public tStammAppAccess {
 public:
  explicit Ordner(const QString& dir) : dir_(dir + QLatin1Char('/')) { SetStammAppAccess(this); }
  ~Ordner() override { SetStammAppAccess(nullptr); }
  bool IsEditionVariant1() const override { return false; }
  bool IsEditionVariant2() const override { return false; }
  bool IsEditionVariant3() const override { return false; }
  QString GetExePath() const override { return dir_; }
  QString GetStammdatenPfad() const override { return dir_; }

 private:
  QString dir_;
};

// A class whose loading raises, to make the reading of a layout fail with an exception.
class tWirft : public tStreamable {
 public:
  explicit tWirft(LoadingTag t) : tStreamable(t) {}
  // Any load of this class throws, which makes the reading of a layout end with an exception.
  void Load(tTVStream&) override { throw Exception(QStringLiteral("kaputt")); }
};
// Registered only inside the case loop of KeyboardFileCases and unregistered at its end.
constexpr uint16_t kWirftClassID = 30999;

// Writes the bytes as the whole file, replacing any earlier one; the file is closed when f goes
// out of scope, and a failed open returns only from this helper.
void Schreibe(const QString& name, const QByteArray& bytes) {
  QFile f(name);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

// A length byte, the text, and zero bytes filling it up to 4 bytes of text.
QByteArray Label(const QByteArray& text) { return u8(static_cast<int>(text.size())) + text + QByteArray(4 - text.size(), '\0'); }

// A key as TALU.TST holds it (class id 20011), with one command (20010).
QByteArray Taste(int nr, const QByteArray& label, const QByteArray& name) {
  // The key number, the label, the name with its length byte, a few fields, and then one command
  // whose value 7 and label "F1" the tests read back.
  return u16(20011) + u8(nr) + Label(label) + u8(static_cast<int>(name.size())) + name + u8(1) + u16(1) + u16(10) +
         u16(10) + u16(20010) + u16(7) + Label("F1");
}

QByteArray TastaturDatei(int anzahlFeld, int tasten, bool mitZA) {
  // A name of length 4, "Test", then header bytes: anzahlFeld is one of them, and 0xAA is read
  // back as Byte1.
  QByteArray b = u8(4) + "Test" + u8(1) + u8(30) + u8(5) + u8(anzahlFeld) + u8(0xAA) + u8(0xBB);
  // Key collection header: count and limit both equal to the keys written, delta 0.
  b += u16(tasten) + u16(tasten) + u16(0);
  for (int nr = 1; nr <= tasten; ++nr) b += Taste(nr, QByteArray("K") + QByteArray::number(nr), "Taste");
  // With mitZA, a collection of two time-kind keys follows the keys.
  if (mitZA) b += u16(2) + u16(30) + u16(30) + u32(11) + u32(12);
  return b;
}

// Each test starts and ends with the fault-text list freed and the presenter's record cleared, so
// these two pieces of global state do not carry over between tests.
class Tastatur : public ::testing::Test {
 protected:
  void SetUp() override {
    PrepareOnce();
    testsupport::presenter().clear();
    FreeStoerungsTexte();
  }
  void TearDown() override {
    FreeStoerungsTexte();
    testsupport::presenter().clear();
  }
  QString Datei(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
  // Declared before ordner, so the folder exists when its path is handed over.
  QTemporaryDir dir;
  Ordner ordner{dir.path()};
};

TEST_F(Tastatur, FaultTexts) {
  // Missing: the single text "ungültig".
  LoadStoerungsTexte();
  ASSERT_TRUE(StoerungsTexte());
  EXPECT_EQ(StoerungsTexte()->Count(), 1);
  EXPECT_EQ(StoerungsTexte()->GetText(1), QStringLiteral("ungültig"));
  EXPECT_TRUE(testsupport::presenter().shown().empty());

  // A good file replaces the list; texts are read without their blanks.
  Schreibe(Datei(kStoerungsTexteDatei), u16(2) + u16(2) + u16(5) + u8(8) + "  Pause " + u8(6) + "Defekt");
  LoadStoerungsTexte();
  EXPECT_EQ(StoerungsTexte()->Count(), 2);
  EXPECT_EQ(StoerungsTexte()->GetText(1), QStringLiteral("Pause"));
  EXPECT_EQ(StoerungsTexte()->GetText(2), QStringLiteral("Defekt"));
  EXPECT_TRUE(StoerungsTexte()->GetText(0).isEmpty());
  EXPECT_TRUE(StoerungsTexte()->GetText(3).isEmpty());

  // Damaged: the message, and the previous list stays.
  Schreibe(Datei(kStoerungsTexteDatei), u16(3) + u16(3) + u16(5) + u8(5) + "Pause");
  LoadStoerungsTexte();
  ASSERT_EQ(testsupport::presenter().shown().size(), 1u);
  EXPECT_EQ(testsupport::presenter().shown()[0].text,
            GetLanguageText(2630) + QStringLiteral("   -3") + GetLanguageText(2631));
  EXPECT_EQ(StoerungsTexte()->GetText(2), QStringLiteral("Defekt"));

  // Damaged at start: the single "ungültig"; an empty file list gets it too.
  FreeStoerungsTexte();
  LoadStoerungsTexte();
  EXPECT_EQ(StoerungsTexte()->Count(), 1);
  EXPECT_EQ(StoerungsTexte()->GetText(1), QStringLiteral("ungültig"));
  // A file with a count of 0 reads without error, but the list still ends up with the fallback
  // text.
  Schreibe(Datei(kStoerungsTexteDatei), u16(0) + u16(0) + u16(5));
  LoadStoerungsTexte();
  EXPECT_EQ(StoerungsTexte()->GetText(1), QStringLiteral("ungültig"));
}

TEST_F(Tastatur, KeyboardFileCases) {
  // Registered so that the case named "Ausnahme" meets a class whose load throws.
  RegisterStreamClass({kWirftClassID, &CreateFromStream<tWirft>});
  struct Fall {
    const char* name;
    QByteArray inhalt;  // empty: no file
    int tasten;
    int zaTasten;
    QString meldung;
  };
  const QByteArray gut = TastaturDatei(30, 30, true);
  // A header and a key collection whose only item carries tWirft's class id.
  const QByteArray wirft = u8(4) + "Test" + u8(1) + u8(30) + u8(0) + u8(30) + u8(0) + u8(0) + u16(1) + u16(1) + u16(0) + u16(kWirftClassID);
  const Fall faelle[] = {
      {"fehlt", QByteArray(), 30, 0, QString()},
      {"gut", gut, 30, 2, QString()},
      {"ohne Zeitarttasten", TastaturDatei(30, 30, false), 30, 0, QString()},
      {"beschädigt", gut.left(gut.size() - 30), 30, 0, QStringLiteral("Fehler (-3) beim Laden der Tastaturbelegung.")},
      {"Ausnahme", wirft, 30, 0, GetLanguageText(2655)},
  };
  // Each case starts from no file and an empty message record.
  for (const Fall& f : faelle) {
    testsupport::presenter().clear();
    QFile::remove(Datei(kTastaturDatei));
    if (!f.inhalt.isEmpty()) Schreibe(Datei(kTastaturDatei), f.inhalt);
    auto t = LoadTastaturbelegung();
    // A missing or failing file still gives a layout, never null.
    ASSERT_TRUE(t) << f.name;
    EXPECT_EQ(t->GetTasten().Count(), f.tasten) << f.name;
    EXPECT_EQ(t->GetZATasten().Count(), f.zaTasten) << f.name;
    if (f.meldung.isEmpty()) {
      EXPECT_TRUE(testsupport::presenter().shown().empty()) << f.name;
    } else {
      ASSERT_EQ(testsupport::presenter().shown().size(), 1u) << f.name;
      EXPECT_EQ(testsupport::presenter().shown()[0].text, f.meldung) << f.name;
      // After a failure the result is the default layout, with 30 keys and no names, so key 1 has
      // an empty name.
      EXPECT_TRUE(t->GetTaste(1, false, 0)->GetName().isEmpty());
    }
    // The study's classes under 20010 and 20011 are back: a sequence-text list still loads.
    tAblauftextListe liste(5, 5);
    liste.Insert(std::make_unique<tAblauftext>(4, QStringLiteral("C"), QStringLiteral("Text"), 0, tEFGCodes{}, 1, 2, 3, true));
    tTVMemoryStream s;
    s.Put(&liste);
    s.SetPosition(0);
    auto back = s.GetAs<tAblauftextListe>();
    ASSERT_TRUE(back) << f.name;
    EXPECT_EQ(back->GetTextNr(4), QStringLiteral("Text"));
    EXPECT_EQ(s.GetStatus(), 0);
  }
  // Removes the throwing class before the good file is read again.
  UnregisterStreamClass(kWirftClassID);

  Schreibe(Datei(kTastaturDatei), gut);
  auto t = LoadTastaturbelegung();
  EXPECT_EQ(t->Name, QStringLiteral("Test"));
  EXPECT_EQ(t->Zustand, 0);
  // Byte1 reads back the 0xAA written in the header.
  EXPECT_EQ(t->Byte1, 0xAA);
  tTaste* k7 = t->GetTaste(7, false, 0);
  ASSERT_TRUE(k7);
  EXPECT_EQ(k7->GetText(), QStringLiteral("K7"));
  EXPECT_EQ(k7->GetName(), QStringLiteral("Taste"));
  ASSERT_EQ(k7->GetCommands().Count(), 1);
  EXPECT_EQ(k7->GetCommands().GetCommand(1)->Wert, 7);
  EXPECT_EQ(k7->GetCommands().GetCommand(1)->Text, QStringLiteral("F1"));
  // The third argument is added to the key number here, so 5 with 2 returns key 7's object.
  EXPECT_EQ(t->GetTaste(5, false, 2), t->GetTaste(7, false, 0));
}

TEST_F(Tastatur, SecondLevelAndMissingKeys) {
  tTastatur standard;
  // A default layout has 30 keys whose numbers and values run 1 to 30.
  EXPECT_EQ(standard.GetTasten().Count(), 30);
  EXPECT_EQ(standard.GetTaste(1, false, 0)->Wert, 1);
  EXPECT_EQ(standard.GetTaste(30, false, 0)->GetNr(), 30);
  // On the second level key 5 becomes key 35, which this layout does not hold.
  EXPECT_FALSE(standard.GetTaste(5, true, 0));  // key 35 of 30
  EXPECT_FALSE(standard.GetTaste(0, false, 0));
  EXPECT_FALSE(standard.GetTaste(31, false, 0));

  // With 40 keys in the file, key 35 exists.
  Schreibe(Datei(kTastaturDatei), TastaturDatei(40, 40, true));
  auto t = LoadTastaturbelegung();
  ASSERT_TRUE(t->GetTaste(5, true, 0));
  EXPECT_EQ(t->GetTaste(5, true, 0)->GetNr(), 35);

  // A key count beyond the keys held: none for the missing ones.
  Schreibe(Datei(kTastaturDatei), TastaturDatei(40, 30, true));
  t = LoadTastaturbelegung();
  EXPECT_TRUE(testsupport::presenter().shown().empty());
  EXPECT_FALSE(t->GetTaste(5, true, 0));
  // The keys that were written are still there.
  EXPECT_TRUE(t->GetTaste(30, false, 0));
}

// Both files are found in any case, as a folder copied from another system may spell them
// ("talu.str", "Talu.Tst"); the names are upper case, so the other spellings are lower and
// mixed case. Each case writes its files with a marker (the first fault text, the layout's
// name) and reads them through the loader.
TEST_F(Tastatur, FilesAreFoundInAnyCase) {
  // A fault-text file holding one text, the marker.
  const auto stoerung = [](const QByteArray& m) { return u16(1) + u16(1) + u16(5) + u8(static_cast<int>(m.size())) + m; };
  const auto tastatur = [](const QByteArray& m) {
    QByteArray b = TastaturDatei(30, 30, false);
    // The first five bytes, the length byte and "Test", are replaced by the marker with its own
    // length byte.
    return u8(static_cast<int>(m.size())) + m + b.mid(5);
  };
  const struct {
    const char* name;
    std::function<QByteArray(const QByteArray&)> inhalt;
    std::function<QString()> lies;
  } arten[] = {
      {kStoerungsTexteDatei, stoerung,
       [] {
         FreeStoerungsTexte();
         LoadStoerungsTexte();
         const QString text = StoerungsTexte()->GetText(1);
         // The fallback text means no file was found, and it maps to an empty string, matching the
         // layout's empty name in the same case.
         return text == QStringLiteral("ungültig") ? QString() : text;
       }},
      {kTastaturDatei, tastatur, [] { return LoadTastaturbelegung()->Name; }},
  };
  enum Form { Exakt, Klein, Gemischt };
  // Exakt keeps the upper-case name, Klein lowers it, and Gemischt also raises the first letter
  // and each letter after a dot, as in "Talu.Tst".
  const auto schreibweise = [](const QString& name, Form form) {
    if (form == Exakt) return name;
    QString s = name.toLower();
    if (form == Gemischt)
      for (int i = 0; i < s.size(); ++i)
        if (i == 0 || s[i - 1] == u'.') s[i] = s[i].toUpper();
    return s;
  };
  const struct {
    const char* label;
    std::vector<std::pair<Form, const char*>> dateien;
    const char* gefunden;
  } faelle[] = {
      {"exact", {{Exakt, "exakt"}, {Klein, "klein"}}, "exakt"},
      {"lower", {{Klein, "klein"}}, "klein"},
      {"mixed", {{Gemischt, "gemischt"}}, "gemischt"},
      {"two candidates", {{Klein, "klein"}, {Gemischt, "gemischt"}}, "gemischt"},
      {"none", {}, ""},
  };
  for (const auto& art : arten) {
    for (const auto& fall : faelle) {
      SCOPED_TRACE(std::string(art.name) + ", " + fall.label);
      // Deletes every file in the folder before each case.
      for (const QString& entry : QDir(dir.path()).entryList(QDir::Files)) QFile::remove(dir.filePath(entry));
      for (const auto& [form, marke] : fall.dateien)
        Schreibe(dir.filePath(schreibweise(QString::fromLatin1(art.name), form)), art.inhalt(QByteArray(marke)));
      EXPECT_EQ(art.lies(), QString::fromLatin1(fall.gefunden));
      // The file count stays the number written, so reading creates and deletes no file.
      EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), static_cast<qsizetype>(fall.dateien.size()));
      EXPECT_TRUE(testsupport::presenter().shown().empty());
    }
  }
}

}  // namespace
