/*
 * Tests loading a file that holds a header string followed by one streamed root object, as
 * LoadObjectFileOf does for a given tObjectFileLayout, and the messages built from a failed load.
 * Each result names the step that failed together with a stream status. TakeRoot hands out the
 * root only when no step failed. A layout can read the file into memory first, supply its own
 * reader for a root without a class id, or require that nothing but the root follows it.
 * SaveStreamFile is checked to replace a file only after a complete, error-free write.
 */
#include "base/stream/objectfile.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "base/lang/languagefile.h"
#include "base/registerclasses.h"
#include "base/stream/exceptions.h"
#include "base/stream/streamregistry.h"
#include "common/testsupport.h"
#include "platform/safefile.h"

using testsupport::fromHex;

namespace {

// "BRELOX Languagefile" as a long string, then objects of the language file's classes.
const char* kHeader = "13 00 00 00 42 52 45 4C 4F 58 20 4C 61 6E 67 75 61 67 65 66 69 6C 65 ";
const char* kOneText = "34 C9 01 32 00 01 00 0A 00 05 00 32 C9 01 00 00 00 41";  // a file with the text "A"

class ObjectFileTest : public ::testing::Test {
 protected:
  // Each test starts from a registry holding only the base classes, so the class ids in the byte
  // strings resolve. TearDown clears it again so no registration leaks into other tests.
  void SetUp() override {
    ClearStreamRegistry();
    RegisterBaseClasses();
  }
  void TearDown() override { ClearStreamRegistry(); }
  // Writes the bytes into the temporary folder and returns the path. A failed open is reported as
  // a test failure, but the path is still returned.
  QString write(const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
  }
  // A file that cannot be opened reads as an empty array.
  static QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  QTemporaryDir dir;
};

}  // namespace

TEST_F(ObjectFileTest, EachFailingStepIsNamedWithItsStatus) {
  struct Case {
    const char* what;
    QByteArray bytes;  // empty: no file
    bool cached;
    tObjectFileStep step;
    int16_t status;
  };
  const QByteArray header = fromHex(kHeader);
  // In these rows an unopenable file gives status -1, a root cut short gives -3 and an
  // unregistered class gives -5. Header, old-format and class failures carry status 0.
  const Case cases[] = {
      {"a language file", header + fromHex(kOneText), false, tObjectFileStep::None, 0},
      {"the same, read into memory first", header + fromHex(kOneText), true, tObjectFileStep::None, 0},
      {"header in other letter case", fromHex("13 00 00 00") + "brelox LANGUAGEFILE" + fromHex(kOneText), false,
       tObjectFileStep::None, 0},
      {"no file", QByteArray(), false, tObjectFileStep::Open, -1},
      {"no file, cached", QByteArray(), true, tObjectFileStep::Open, -1},
      {"old format", fromHex("46 42 50 52 00 00"), false, tObjectFileStep::OldFormat, 0},
      {"empty file", QByteArray(), false, tObjectFileStep::Header, 0},
      {"another header", fromHex("05 00 00 00") + "BRELO" + fromHex(kOneText), false, tObjectFileStep::Header, 0},
      {"header length past the end", fromHex("FF 00 00 00 42 52"), true, tObjectFileStep::Header, 0},
      {"root cut short", header + fromHex(kOneText).left(12), false, tObjectFileStep::Read, -3},
      {"unregistered root", header + fromHex("39 30 00"), false, tObjectFileStep::Read, -5},
      {"root of another class", header + fromHex("32 C9 01 00 00 00 41"), false, tObjectFileStep::Class, 0},
      {"nil root", header + fromHex("00 00"), false, tObjectFileStep::Class, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QString path = dir.filePath(QStringLiteral("f.049"));
    // Every row reuses one file name, so the previous row's file is removed first.
    QFile::remove(path);
    // Only the open-failure rows leave the file absent. Every other row writes its bytes, even
    // when empty, so an empty file reaches the header check instead of failing to open.
    const bool noFile = c.step == tObjectFileStep::Open;
    if (!noFile) write(QStringLiteral("f.049"), c.bytes);
    tObjectFileLayout layout;
    layout.Header = "BRELOX Languagefile";
    // With OldSignature set, a file that starts with that signature is reported as OldFormat
    // rather than as a header mismatch.
    layout.OldSignature = kOldLanguageFileSignature;
    layout.Cached = c.cached;
    tObjectFileResult r = LoadObjectFileOf<tLanguageFile>(path, layout);
    EXPECT_EQ(static_cast<int>(r.Failed), static_cast<int>(c.step));
    EXPECT_EQ(r.Status, c.status);
    // A null pointer is expected for every failing row, since TakeRoot yields the root only on
    // success.
    std::unique_ptr<tLanguageFile> file = TakeRoot<tLanguageFile>(r);
    EXPECT_EQ(file != nullptr, c.step == tObjectFileStep::None);
    if (file) {
      EXPECT_EQ(file->GetText(1), QStringLiteral("A"));
    }
  }
}

TEST_F(ObjectFileTest, ARootWithoutClassIdIsReadByTheLayoutsReader) {
  const QString path = write(QStringLiteral("liste.dat"), fromHex("01 00 0A 00 05 00 32 C9 01 00 00 00 41"));
  tObjectFileLayout layout;
  // This file has neither header nor class id, so the layout's reader builds the root itself. The
  // loader still compares the root's type with the class that was asked for.
  layout.ReadRoot = [](tTVStream& s) -> std::unique_ptr<tStreamable> {
    auto texts = std::make_unique<tCollection>(kLoading);
    texts->Load(s);
    return texts;
  };
  tObjectFileResult r = LoadObjectFileOf<tCollection>(path, layout);
  ASSERT_TRUE(r.Ok()) << r.Status;
  EXPECT_EQ(TakeRoot<tCollection>(r)->Count(), 1);
  // Of another class than asked for.
  r = LoadObjectFileOf<tLanguageFile>(path, layout);
  EXPECT_EQ(r.Failed, tObjectFileStep::Class);
}

TEST_F(ObjectFileTest, MessagesNameStatusAndFileOnce) {
  tObjectFileMessages m;
  m.Open = QStringLiteral("Fehler (%D) beim Öffnen der Datei \"%S\".");
  m.Header = QStringLiteral("Bei der Datei \"%S\" handelt es sich nicht um eine Sprachdatei.");
  m.Read = QStringLiteral("Fehler (%D) beim Lesen der Datei.");
  tObjectFileResult r;
  // A default result has no failure, so Text is empty and Check does not throw.
  EXPECT_EQ(m.Text(r, QStringLiteral("a")), QString());
  EXPECT_NO_THROW(m.Check(r, QStringLiteral("a")));
  r.Failed = tObjectFileStep::Open;
  r.Status = -1;
  // The path contains format directives to show it is inserted as plain text, not formatted again.
  // The open reason for status -1 is appended after the message.
  EXPECT_EQ(m.Text(r, QStringLiteral("/x/100%D%S.dat")),
            QStringLiteral("Fehler (-1) beim Öffnen der Datei \"/x/100%D%S.dat\". Die Datei oder der Ordner existiert nicht."));
  // The reason follows the code in words.
  r.Failed = tObjectFileStep::Read;
  const struct {
    int16_t status;
    bool endedEarly;
    const char* reason;
  } reads[] = {
      {-3, true, "Die Datei ist unvollständig: sie endet mitten in ihrem Inhalt."},
      {-3, false, "Der Inhalt der Datei ist beschädigt."},
      {-5, false, "Die Datei enthält Daten einer unbekannten Art: sie ist beschädigt oder stammt von einer anderen Programmversion."},
      {-10, false, "Die Prüfsumme stimmt nicht: die Datei ist beschädigt oder unvollständig."},
  };
  // For a read failure the reason depends on the status, and for -3 also on EndedEarly. That flag
  // separates a file that stops mid-content from one whose content is damaged.
  for (const auto& c : reads) {
    r.Status = c.status;
    r.EndedEarly = c.endedEarly;
    EXPECT_EQ(m.Text(r, QStringLiteral("a")),
              QStringLiteral("Fehler (%1) beim Lesen der Datei. ").arg(c.status) + QString::fromUtf8(c.reason));
  }
  // Reset so the remaining steps are not affected by the last read case.
  r.EndedEarly = false;
  // Old format and class fall back to the header's message.
  r.Status = 0;
  for (tObjectFileStep step : {tObjectFileStep::Header, tObjectFileStep::OldFormat, tObjectFileStep::Class}) {
    r.Failed = step;
    EXPECT_EQ(m.Text(r, QStringLiteral("a")), QStringLiteral("Bei der Datei \"a\" handelt es sich nicht um eine Sprachdatei."));
  }
  // Check throws with the same text that Text returns for that file name.
  try {
    m.Check(r, QStringLiteral("b"));
    ADD_FAILURE() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Bei der Datei \"b\" handelt es sich nicht um eine Sprachdatei."));
  }
}

TEST_F(ObjectFileTest, SaveWritesTheWholeStreamOrLeavesTheOldFile) {
  const QString path = write(QStringLiteral("liste.dat"), "alt");
  // The old contents are replaced by exactly the bytes the callback wrote.
  EXPECT_EQ(SaveStreamFile(path, [](tTVStream& s) { s.WriteU16(0x0201); }), 0);
  EXPECT_EQ(readAll(path), fromHex("01 02"));
  // A failing stream writes nothing.
  EXPECT_EQ(SaveStreamFile(path, [](tTVStream& s) { s.SetError(streamstatus::WriteError, 0); }), -4);
  EXPECT_EQ(readAll(path), fromHex("01 02"));
  int16_t status = 0;
  uint8_t n = 0;
  // n keeps counting across attempts, so every retry writes bytes that differ from the file's
  // current contents.
  testsupport::expectFullDiskKeepsFile(path, [&] {
    status = SaveStreamFile(path, [&](tTVStream& s) {
      for (int i = 0; i < 40; ++i) s.WriteU8(++n);
    });
    return status != 0;
  });
  // status holds the last attempt's result, which must be the write error -4.
  EXPECT_EQ(status, -4);
}

// A file of the program folder may be zero-filled from some point on by a copy that stopped
// inside it: nothing but zeros after the root object is refused, naming the zeros. Any other
// tail shows the content is whole, and the file loads as it loads without it; one longer than a
// read chunk is looked at to its end.
TEST_F(ObjectFileTest, AWholeFileIsRefusedForZerosAloneAfterItsContentNotForOtherBytes) {
  // The good bytes load on their own; each case appends its tail after the root object.
  const QByteArray good = fromHex(kHeader) + fromHex(kOneText);
  const struct {
    const char* what;
    QByteArray tail;
    bool refused;
  } cases[] = {
      {"nothing", QByteArray(), false},
      {"CR LF", QByteArray("\r\n"), false},
      {"text", QByteArray("JUNK"), false},
      {"end-of-file marks", QByteArray(128, '\x1A'), false},
      {"zeros, then text", QByteArray(3, '\0') + "JUNK", false},
      {"text, then zeros", QByteArray("JUNK") + QByteArray(3, '\0'), false},
      {"zeros past a read chunk, then one byte", QByteArray(70000, '\0') + "x", false},
      {"one zero", QByteArray(1, '\0'), true},
      {"128 zeros", QByteArray(128, '\0'), true},
      {"zeros past a read chunk", QByteArray(70000, '\0'), true},
  };
  // Every case runs both straight from the file and read into memory first, and must give the same
  // result either way.
  for (const bool cached : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (cached ? ", cached" : ""));
      const QString path = write(QStringLiteral("f.049"), good + c.tail);
      tObjectFileLayout layout;
      layout.Header = "BRELOX Languagefile";
      layout.Cached = cached;
      layout.WholeFile = true;
      tObjectFileResult r = LoadObjectFileOf<tLanguageFile>(path, layout);
      // Only tails made of nothing but zero bytes are refused, with status -3 and a reason that
      // counts the zeros. For example, the 128-zero tail gives a message naming 128 bytes. A
      // single non-zero byte after 70000 zeros makes the tail acceptable.
      if (c.refused) {
        EXPECT_EQ(r.Failed, tObjectFileStep::Read);
        EXPECT_EQ(r.Status, -3);
        EXPECT_EQ(ObjectFileFailureReason(r, path),
                  QStringLiteral("Die Datei ist beschädigt: ihr Inhalt endet vorzeitig, die übrigen %1 Bytes sind "
                                 "Nullbytes (eine abgebrochene Kopie).")
                      .arg(c.tail.size()));
      } else {
        ASSERT_TRUE(r.Ok()) << r.Status << " " << ObjectFileFailureReason(r, path).toStdString();
        std::unique_ptr<tLanguageFile> file = TakeRoot<tLanguageFile>(r);
        EXPECT_EQ(file->GetCount(), 1);
        EXPECT_EQ(file->GetText(1), QStringLiteral("A"));
      }
      EXPECT_EQ(readAll(path), good + c.tail);  // a load never writes
    }
  }
}
