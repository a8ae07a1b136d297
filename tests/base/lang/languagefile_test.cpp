/*
 * Tests the language file, a numbered list of texts. It covers saving the texts in a binary stream
 * format and loading them back. It also covers the process-wide open file that GetLanguageText
 * reads by number, and the dialog helpers that take titles and button captions from that file.
 * Every test starts with a cleared stream registry and the base classes registered again, so all
 * tests read and write with the same registrations. Test files are written into a temporary folder
 * for each fixture. Failures are checked by their exact message text.
 */
#include "base/lang/languagefile.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "base/stream/cachedstream.h"
#include "base/stream/exceptions.h"
#include "base/lang/languagetexts.h"
#include "base/lang/messages.h"
#include "base/registerclasses.h"
#include "base/stream/streamregistry.h"
#include "common/testsupport.h"

using testsupport::fromHex;
using testsupport::hex;

namespace {

// The file of three texts "A", "" and "Ü", as the format lays it out.
const char* kThreeTexts =
    "13 00 00 00 42 52 45 4C 4F 58 20 4C 61 6E 67 75 61 67 65 66 69 6C 65 "  // header
    "34 C9 01 "                                                              // 51508, content 1
    "32 00 03 00 64 00 32 00 "                                               // 50, count 3, limit 100, delta 50
    "32 C9 01 00 00 00 41 "                                                  // "A"
    "32 C9 00 00 00 00 "                                                     // ""
    "32 C9 01 00 00 00 DC";                                                  // "Ü"

class LanguageFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Clearing and then registering gives each test the same registrations, whatever an earlier
    // test left behind.
    ClearStreamRegistry();
    RegisterBaseClasses();
  }
  void TearDown() override {
    // The open language file is process-wide state. Closing it here keeps one test's texts out of
    // the next test's lookups.
    CloseLanguageFile();
    ClearStreamRegistry();
  }
  // Writes raw bytes into the temporary folder and returns the path, so tests can build valid,
  // damaged or foreign files by hand.
  QString write(const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
  }
  // Gives an empty array when the file can't be opened, so a missing file compares unequal to any
  // expected content instead of throwing.
  static QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  // Returns the message of the Exception that LoadLanguageFile throws, or an empty string if the
  // load succeeds, so one EXPECT_EQ checks both that loading fails and how it fails.
  QString loadError(const QString& path) {
    try {
      LoadLanguageFile(path);
    } catch (const Exception& e) {
      return e.Message();
    }
    return {};
  }
  QTemporaryDir dir;
};

}  // namespace

// Saving three texts must give exactly the bytes of kThreeTexts. Loading them back numbers the
// texts from 1, and the numbers 0 and 4, outside 1..3, give an empty string instead of failing.
TEST_F(LanguageFileTest, StoredByteForByteAndReadBack) {
  tLanguageFile file;
  file.AddText("A");
  file.AddText("");
  file.AddText(QString::fromUtf8("Ü"));
  const QString path = dir.filePath("TALUViewer.049");
  SaveLanguageFile(path, &file);
  // Comparing hex strings makes a failure show the differing bytes in readable form.
  EXPECT_EQ(hex(readAll(path)), hex(fromHex(kThreeTexts)));

  auto loaded = LoadLanguageFile(path);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->GetCount(), 3);
  EXPECT_EQ(loaded->GetText(1), "A");
  EXPECT_EQ(loaded->GetText(2), "");
  EXPECT_EQ(loaded->GetText(3), QString::fromUtf8("Ü"));
  EXPECT_EQ(loaded->GetText(4), "");
  EXPECT_EQ(loaded->GetText(0), "");
}

// Two variants are accepted: the header text in another letter case, and the same bytes written
// through a tCachedStream, whose output differs from the raw bytes but still loads.
TEST_F(LanguageFileTest, HeaderCaseIsIgnoredAndTheChecksummedFormIsRead) {
  QByteArray lower = fromHex(kThreeTexts);
  // Only the case of the header text changes; all other bytes stay those of kThreeTexts.
  lower.replace(QByteArray("BRELOX Languagefile"), QByteArray("brelox languagefile"));
  EXPECT_EQ(LoadLanguageFile(write("lower.049", lower))->GetCount(), 3);

  const QString framed = dir.filePath("framed.049");
  {
    // The inner scope ends the stream before the file is read back. A Close result of 0 is taken
    // as success.
    tCachedStream s(framed, tTVFileStream::ModeCreate, true, true);
    s.WriteBytes(fromHex(kThreeTexts));
    ASSERT_EQ(s.Close(), 0);
  }
  // Checks that the stream really changed the bytes, so the load below reads the framed form and
  // not the plain one.
  EXPECT_NE(readAll(framed), fromHex(kThreeTexts));
  EXPECT_EQ(LoadLanguageFile(framed)->GetText(3), QString::fromUtf8("Ü"));
}

// Each refused input maps to one message. A missing file gives the open error, and a file starting
// with FBPR gives the old-format message. Empty, zeroed, short, foreign-header and wrong-root
// files all give the generic message for a file that is not a language file.
TEST_F(LanguageFileTest, RefusedFilesGiveTheirMessages) {
  EXPECT_EQ(loadError(dir.filePath("missing.049")),
            "Fehler (-1) beim Öffnen der Datei. Die Datei oder der Ordner existiert nicht.");
  EXPECT_EQ(loadError(write("old.049", QByteArray("FBPR") + QByteArray(40, 'x'))),
            "Bei der Datei handelt es sich um eine Sprachdatei im alten Format.");
  const QString notOne = "Bei der Datei handelt es sich nicht um eine Sprachdatei.";
  EXPECT_EQ(loadError(write("empty.049", QByteArray())), notOne);
  EXPECT_EQ(loadError(write("zero.049", QByteArray(30, '\0'))), notOne);
  EXPECT_EQ(loadError(write("long.049", fromHex("FF 00 00 00 42 52"))), notOne);
  EXPECT_EQ(loadError(write("other.049", fromHex("13 00 00 00") + QByteArray("BRELOX Rangefile!!!") +
                                             fromHex("34 C9 00"))),
            notOne);
  // A file cut off inside the text list: said in words, wherever the cut falls.
  const QByteArray full = fromHex(kThreeTexts);
  // Every cut from 28 bytes up to one byte short of the whole file must give the truncation
  // message, not the generic one. The << keep adds the cut length to a failure report.
  for (int keep = 28; keep < full.size(); ++keep)
    EXPECT_EQ(loadError(write("cut.049", full.left(keep))),
              "Fehler (-3) beim Lesen der Datei. Die Datei ist unvollständig: sie endet mitten in ihrem Inhalt.")
        << keep;
  // A root object that is no language file.
  EXPECT_EQ(loadError(write("coll.049", fromHex("13 00 00 00") + QByteArray("BRELOX Languagefile") +
                                            fromHex("32 00 00 00 0A 00 05 00"))),
            notOne);
}

// A file whose content byte is 0 carries no text list. It loads with no texts, lookups on it give
// empty strings, and it still accepts new texts.
TEST_F(LanguageFileTest, ContentByteZeroGivesAFileWithoutTexts) {
  const QString path = write("nolist.049", fromHex("13 00 00 00") + QByteArray("BRELOX Languagefile") + fromHex("34 C9 00"));
  auto file = LoadLanguageFile(path);
  EXPECT_EQ(file->GetCount(), 0);
  EXPECT_EQ(file->GetText(1), "");
  // Opening such a file still counts as open, so IsLanguageFileOpen can't tell an empty file from
  // a full one.
  OpenLanguageFile(path);
  EXPECT_TRUE(IsLanguageFileOpen());
  EXPECT_EQ(GetLanguageText(1), "");
  file->AddText("x");
  EXPECT_EQ(file->GetText(1), "x");
}

// A null file is a programming error and raises EDevException with its own message. A path into a
// missing folder fails with a general Exception.
TEST_F(LanguageFileTest, SavingNothingOrToAnUnwritablePlaceFails) {
  try {
    SaveLanguageFile(dir.filePath("x.049"), nullptr);
    FAIL();
  } catch (const EDevException& e) {
    EXPECT_EQ(e.Message(), QString::fromUtf8("Ungültige Sprachdateiinstanz."));
  }
  tLanguageFile file;
  EXPECT_THROW(SaveLanguageFile(dir.filePath("no/folder/x.049"), &file), Exception);
}

// Steps the global lookup through its states: nothing open, open, a failed open under another
// name, reopen, and close.
TEST_F(LanguageFileTest, TextLookupByNumber) {
  // Before any open, a lookup gives an empty string instead of throwing.
  EXPECT_FALSE(IsLanguageFileOpen());
  EXPECT_EQ(GetLanguageText(1), "");
  const QString path = write("TALUViewer.049", fromHex(kThreeTexts));
  OpenLanguageFile(path);
  EXPECT_TRUE(IsLanguageFileOpen());
  EXPECT_EQ(LanguageFileName(), path);
  // The numbers cover zero, negatives down to -32768, each stored text, one past the end and
  // 70000. Only 1..3 give text.
  struct Case {
    int nr;
    const char* text;
  } cases[] = {{0, ""}, {-1, ""}, {-32768, ""}, {1, "A"}, {2, ""}, {3, "Ü"}, {4, ""}, {70000, ""}};
  for (const Case& c : cases) EXPECT_EQ(GetLanguageText(c.nr), QString::fromUtf8(c.text)) << c.nr;

  // A failed open leaves no file, even when one was loaded before.
  const QString missing = dir.filePath("TALUViewer.044");
  // The thrown message puts the file error after a carriage return and inserts the path through
  // %1.
  try {
    OpenLanguageFile(missing);
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), QString::fromUtf8("Fehler beim Öffnen der Sprachdatei \"%1\".\rFehler (-1) beim Öffnen der Datei. Die Datei oder der Ordner existiert nicht.").arg(missing));
  }
  // The failed open also drops the file that was loaded earlier.
  EXPECT_FALSE(IsLanguageFileOpen());
  EXPECT_EQ(GetLanguageText(1), "");

  // After the good file is copied to the name that failed to open, ReopenLanguageFile loads texts
  // again.
  QFile::copy(path, missing);
  ReopenLanguageFile();
  EXPECT_EQ(GetLanguageText(1), "A");
  CloseLanguageFile();
  EXPECT_FALSE(IsLanguageFileOpen());
}

// Installs texts T1..T411 directly. ShowError must take its title from text 391 and its single
// button caption from text 289. A confirmation request must take its title from text 411, Yes from
// the missing text 412 and Cancel from text 43, while Yes to all keeps a fixed caption.
TEST_F(LanguageFileTest, DialogsTakeTitlesAndCaptionsFromTheFile) {
  auto file = std::make_unique<tLanguageFile>();
  for (int i = 1; i <= 411; ++i) file->AddText(QStringLiteral("T%1").arg(i));
  SetLoadedLanguageFile(std::move(file));
  // The test presenter records the dialogs that are shown. Clearing it keeps dialogs from earlier
  // tests out of the count.
  auto& p = testsupport::presenter();
  p.clear();
  ShowError("e");
  ASSERT_EQ(p.shown().size(), 1u);
  EXPECT_EQ(p.shown()[0].title, "T391");
  ASSERT_EQ(p.shown()[0].buttons.size(), 1u);
  EXPECT_EQ(p.shown()[0].buttons[0].caption, "T289");
  // Text 412 is missing: an empty Yes caption; No and the fixed captions as they are.
  const auto r = BuildMessageRequest("?", mtConfirmation,
                                     MsgButton(mbYes) | MsgButton(mbCancel) | MsgButton(mbYesToAll));
  EXPECT_EQ(r.title, "T411");
  EXPECT_EQ(r.buttons[0].caption, "");
  EXPECT_EQ(r.buttons[1].caption, "T43");
  EXPECT_EQ(r.buttons[2].caption, "Alle ja");
}

// Reads the German file shipped in the build's binary folder and checks the text numbers that the
// base services use for titles and button captions. Texts 344 and 898 only have to be non-empty.
TEST_F(LanguageFileTest, ShippedGermanFileHoldsTheTextsOfTheBaseServices) {
  OpenLanguageFile(QStringLiteral(TALU_BIN_DIR "/TALUViewer.049"));
  struct Case {
    int nr;
    const char* text;
  } cases[] = {{391, "Fehler"}, {409, "Warnung"}, {410, "Information"}, {411, "Bestätigung"},
               {412, "Ja"},     {413, "Nein"},    {289, "OK"},          {43, "Abbruch"},
               {414, "Wiederholen"}, {415, "Ignorieren"}, {416, "Alle"}, {417, "Hilfe"}};
  for (const Case& c : cases) EXPECT_EQ(GetLanguageText(c.nr), QString::fromUtf8(c.text)) << c.nr;
  EXPECT_FALSE(GetLanguageText(344).isEmpty());
  EXPECT_FALSE(GetLanguageText(898).isEmpty());
}

// The lambda returns true only when the save threw the expected write error, and false when the
// save succeeded. Afterwards the file at path must still hold the three old texts.
TEST_F(LanguageFileTest, AFullDiskWhileSavingKeepsTheOldFileAndSaysSo) {
  const QString path = write("TALUViewer.049", fromHex(kThreeTexts));
  tLanguageFile file;
  file.AddText(QStringLiteral("neu"));
  testsupport::expectFullDiskKeepsFile(path, [&] {
    file.AddText(QStringLiteral("noch einer"));
    try {
      SaveLanguageFile(path, &file);
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), QStringLiteral("Fehler (-4) beim Schreiben der Sprachdatei \"%1\".").arg(path));
      return true;
    }
    return false;
  });
  EXPECT_EQ(LoadLanguageFile(path)->GetText(3), QString::fromUtf8("Ü"));
}
