/*
 * Tests for tBeschreibung and tBeschrMitSysFeldern: splitting the byte text into lines, how its
 * capacity grows, the stored layout and the older form it still loads, search with and without
 * case, and the bracketed system-field placeholders. The fixture resets the stream registry and
 * the code page and registers only the Beschreibung classes. LoadObject reads one object from raw
 * bytes.
 */
#include <gtest/gtest.h>

#include "base/fields/beschreibung.h"
#include "base/text/codepage.h"
#include "base/stream/streamregistry.h"
#include "common/testsupport.h"
#include "base/stream/tvstream.h"

using testsupport::bytes;
using testsupport::hex;

namespace {

class Beschreibung : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearStreamRegistry();
    SetOemCodePage(0);
    RegisterBeschreibungClasses();
  }
  void TearDown() override { ClearStreamRegistry(); }
};

void AddBytes(tBeschreibung& b, const QByteArray& data) {
  for (const char c : data) b.AddChar(static_cast<uint8_t>(c));
}

// Uses one static stream, so each call replaces the previous data; the stream handed out through
// out stays valid between calls.
std::unique_ptr<tStreamable> LoadObject(const QByteArray& data, tTVStream** out = nullptr) {
  static tTVMemoryStream m;
  m.SetData(data);
  m.Status = 0;
  if (out) *out = &m;
  return m.Get();
}

TEST_F(Beschreibung, LinesOfANewAndATwoLineText) {
  tBeschreibung b;
  // A new text has no lines; GetLine then empties the line and leaves n unchanged.
  EXPECT_EQ(b.GetLineCount(), 0);
  int n = 1;
  QString line = QStringLiteral("x");
  b.GetLine(n, line);
  EXPECT_EQ(line, QString());
  EXPECT_EQ(n, 1);

  // CR LF separates lines and the final 0 ends the text. Each GetLine call returns line n and
  // advances n by one, and asking past the last line gives an empty string.
  AddBytes(b, QByteArray("A\r\nB", 4));
  b.AddChar(0);
  EXPECT_EQ(b.GetLineCount(), 2);
  n = 1;
  b.GetLine(n, line);
  EXPECT_EQ(line, QStringLiteral("A"));
  EXPECT_EQ(n, 2);
  b.GetLine(n, line);  // walks on
  EXPECT_EQ(line, QStringLiteral("B"));
  EXPECT_EQ(n, 3);
  b.GetLine(n, line);
  EXPECT_EQ(line, QString());

  tBeschreibung one;
  // A text that holds only the terminating 0 has no lines.
  one.AddChar(0);
  EXPECT_EQ(one.GetLineCount(), 0);
  tBeschreibung umlaut;
  // The bytes are single-byte text and the first line reads back as Größe. The empty middle line
  // still counts, which gives three lines.
  AddBytes(umlaut, QByteArray("Gr\xF6\xDF" "e\r\n\r\nEnde", 13));
  EXPECT_EQ(umlaut.GetLineCount(), 3);
  n = 1;
  umlaut.GetLine(n, line);
  EXPECT_EQ(line, QStringLiteral("Größe"));
  umlaut.GetLine(n, line);
  EXPECT_EQ(line, QString());
  umlaut.GetLine(n, line);
  EXPECT_EQ(line, QStringLiteral("Ende"));
}

TEST_F(Beschreibung, CapacityGrowsInStepsOfFifty) {
  tBeschreibung b;
  // Capacity is the length rounded up to a multiple of 50: 51 gives 100, 49 and 50 give 50, and 0
  // gives 0. 65535 gives 1311 × 50 = 65550.
  b.SetLength(51);
  EXPECT_EQ(b.GetCapacity(), 100);
  b.SetLength(50);
  EXPECT_EQ(b.GetCapacity(), 50);
  b.SetLength(49);
  EXPECT_EQ(b.GetCapacity(), 50);
  b.SetLength(0);
  EXPECT_EQ(b.GetCapacity(), 0);
  EXPECT_FALSE(b.HasText());
  // GetStoreSize reports four bytes even with no text.
  EXPECT_EQ(b.GetStoreSize(), 4);
  b.SetLength(65535);
  EXPECT_EQ(b.GetCapacity(), 65550);
  b.AddChar('x');  // no 16-bit room left: the length does not wrap
  EXPECT_EQ(b.GetLength(), 65535);
}

TEST_F(Beschreibung, StoredLayoutAndRoundTrip) {
  auto b = MakeStreamable<tBeschreibung>();
  AddBytes(*b, QByteArray("A\r\nB", 4));
  b->AddChar(0);
  tTVMemoryStream m;
  m.Put(b.get());
  EXPECT_EQ(hex(m.Data()), QStringLiteral("09 52 05 00 32 00 41 0D 0A 42 00"));
  m.SetPosition(0);
  auto back = m.GetAs<tBeschreibung>();
  ASSERT_TRUE(back);
  EXPECT_EQ(back->Bytes(), b->Bytes());

  // A stored text without its terminating 0 gets one.
  auto loaded = LoadObject(bytes({0x09, 0x52, 0x02, 0x00, 0x32, 0x00, 'A', 'B'}));
  auto* d = dynamic_cast<tBeschreibung*>(loaded.get());
  ASSERT_TRUE(d);
  EXPECT_EQ(d->Bytes(), QByteArray("AB\0", 3));

  // 1013 keeps its id; a clone of it is a plain description.
  tBeschrMitSysFeldern s;
  AddBytes(s, "Kopf");
  m.Clear();
  m.Put(&s);
  EXPECT_EQ(hex(m.Data()), QStringLiteral("F5 03 04 00 32 00 4B 6F 70 66"));
  auto clone = s.Clone();
  // Clone returns a plain tBeschreibung with class id 21001, not the id of the class that was
  // cloned, and it appends the terminating 0 that the source did not have.
  EXPECT_EQ(clone->GetClassID(), 21001);
  EXPECT_EQ(dynamic_cast<tBeschreibung*>(clone.get())->Bytes(), QByteArray("Kopf\0", 5));
}

TEST_F(Beschreibung, OldFormLoadsAsDescription) {
  // 1005: A CR B, DOS code page (0x81 is ü), a lone CR at the end too.
  auto loaded = LoadObject(bytes({0xED, 0x03, 0x05, 0x00, 'A', 0x0D, 'B', 0x81, 0x0D}));
  auto* d = dynamic_cast<tBeschreibung*>(loaded.get());
  ASSERT_TRUE(d);
  EXPECT_EQ(d->GetClassID(), 21001);
  // Each lone CR becomes CR LF, the DOS-page byte is converted, and a 0 is added at the end.
  EXPECT_EQ(hex(d->Bytes()), QStringLiteral("41 0D 0A 42 FC 0D 0A 00"));
  loaded = LoadObject(bytes({0xED, 0x03, 0x05, 0x00, 'A', 0x0D, 0x0A, 0x1A, 0x81}));
  d = dynamic_cast<tBeschreibung*>(loaded.get());
  ASSERT_TRUE(d);
  EXPECT_EQ(hex(d->Bytes()), QStringLiteral("41 0D 0A 1A 81 00"));  // nothing after Ctrl-Z converted
}

TEST_F(Beschreibung, SearchText) {
  tBeschreibung b;
  // Here a found text gives 0 and a missing one gives -1. true ignores case, and false requires
  // the exact case.
  EXPECT_EQ(b.SearchText(QStringLiteral("x"), true), -1);
  AddBytes(b, "Erste Zeile\r\nim LAGER\r\n");
  b.AddChar(0);
  EXPECT_EQ(b.SearchText(QStringLiteral("lager"), true), 0);
  EXPECT_EQ(b.SearchText(QStringLiteral("lager"), false), -1);
  EXPECT_EQ(b.SearchText(QStringLiteral("LAGER"), false), 0);
  EXPECT_EQ(b.SearchText(QStringLiteral("Zeile im"), true), -1);  // not across lines
}

// A system field whose text shows the X, Y and Mode it received, so the tests can see what
// GetSysFeldText passed in. It accepts only the exact name SEITE.
class tTestFeld : public tSysFeld {
 public:
  void GetFieldText(uint16_t& len, QByteArray& buffer) override {
    SetSysFeldText(len, buffer, QStringLiteral("%1/%2/%3").arg(X).arg(Y).arg(Mode));
  }
  bool AcceptsName(const QString& name) override { return name == QStringLiteral("SEITE"); }
};

TEST_F(Beschreibung, SystemFieldPlaceholders) {
  tBeschrMitSysFeldern b;
  uint16_t len = 0;
  QByteArray buffer;
  // With no matching field, the placeholder comes back as its own text in brackets, and len is its
  // byte count, 9.
  b.GetSysFeldText(QStringLiteral("Datum,3"), len, buffer);
  EXPECT_EQ(buffer, QByteArray("[Datum,3]"));
  EXPECT_EQ(len, 9);

  auto feld = std::make_unique<tTestFeld>();
  feld->DefaultMode = 7;
  feld->Mode = 1;
  tTestFeld* f = feld.get();
  b.SysFelder.push_back(std::move(feld));
  // The name is trimmed and upper-cased before AcceptsName sees it. The two numbers become X and
  // Y, and Mode keeps the 1 set above.
  b.GetSysFeldText(QStringLiteral(" seite ,2,5"), len, buffer);
  EXPECT_EQ(buffer, QByteArray("2/5/1"));
  b.GetSysFeldText(QStringLiteral("Seite,4"), len, buffer);
  EXPECT_EQ(buffer, QByteArray("4/5/7"));  // without Y the mode is reset
  f->Mode = 1;
  // Without any number, X becomes -1 and Y keeps the 5 from the earlier call.
  b.GetSysFeldText(QStringLiteral("Seite"), len, buffer);
  EXPECT_EQ(buffer, QByteArray("-1/5/7"));
  b.GetSysFeldText(QStringLiteral("Seite,x,99999"), len, buffer);  // invalid numbers are ignored
  EXPECT_EQ(buffer, QByteArray("-1/5/7"));

  // Loading empties the fields.
  tTVMemoryStream m;
  b.Store(m);
  m.SetPosition(0);
  b.Load(m);
  EXPECT_TRUE(b.SysFelder.empty());

  // An empty text is replaced by one space, with len 1.
  SetSysFeldText(len, buffer, QString());
  EXPECT_EQ(buffer, QByteArray(" "));
  EXPECT_EQ(len, 1);
}

}  // namespace
