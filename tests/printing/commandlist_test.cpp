/*
 * Checks the command list that holds a print template: loading it from a byte stream and storing
 * it back unchanged, reporting damaged input, computing and moving its extents, scaling it to a
 * target size, and drawing each command onto a metafile recorder with the label and drawing-area
 * callbacks. Expected bytes are built by hand with Bytes, so each test compares against a layout
 * it spells out field by field. The fixture registers the printing classes first, which loading
 * commands by class id and reading the list back through the object registry both need.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "base/stream/exceptions.h"
#include "base/registerclasses.h"
#include "base/stream/tvstream.h"
#include "printing/commandlist.h"
#include "printingfixture.h"

using platform::tCanvasLog;
using platform::tCanvasLogScope;

namespace {

// Little-endian writer for the expected layouts.
struct Bytes {
  // Bytes written so far; each helper appends and returns *this so calls chain into one layout.
  QByteArray b;
  Bytes& u8(int v) { b.append(static_cast<char>(v & 0xFF)); return *this; }
  // Low byte first: i16(0x0102) appends 0x02 then 0x01. Bits above 16 are dropped.
  Bytes& i16(int v) { return u8(v).u8(v >> 8); }
  // Two 16-bit halves, low half first, so 77 becomes 4D 00 00 00.
  Bytes& i32(int v) { return i16(v & 0xFFFF).i16((v >> 16) & 0xFFFF); }
  // A length byte followed by the characters with no terminator, so "Arial" is 05 and five bytes.
  // The length keeps only its low byte, so a string longer than 255 would not match its count.
  Bytes& str(const char* s) {
    u8(static_cast<int>(qstrlen(s)));
    b.append(s);
    return *this;
  }
  // Common start of every command: class id, name, then left, top, width and height as 16-bit
  // values. The class-specific fields are appended after it.
  Bytes& command(int classId, const char* name, int l, int t, int w, int h) {
    return i16(classId).str(name).i16(l).i16(t).i16(w).i16(h);
  }
};

// A template of one box, one label, one vertical label, one data field and one drawing area.
QByteArray SampleTemplate() {
  Bytes t;
  // The first value is the command count, matched by Count() == 5 below. The other two only have
  // to come back unchanged from Store.
  t.i16(5).i16(10).i16(10);
  t.command(24002, "Rahmen", 35, 40, 500, 300);
  t.command(24003, "Titel", 45, 50, 200, 40).i32(77).str("##123##").str("Arial").i16(-10).u8(1).u8(2);
  t.command(24004, "Senk", 600, 40, 30, 200).str("AB").str("Arial").i16(-20).u8(0).i16(900);
  t.command(24005, "Wert", 300, 100, 100, 30).str("Courier New").i16(-12).u8(0).i16(7).u8(1);
  t.command(24006, "Bild", 100, 200, 50, 60);
  // Trailer after the commands: HeaderText1 "Vorlage" and HeaderWord 0x0102 are checked in the
  // first test, and the remaining fields only have to round-trip.
  t.u8(1).str("Vorlage").str("").i16(0x0102).u8(3);
  return t.b;
}

// The caller owns the stream so that it can read GetStatus afterwards, because a damaged stream
// load reports there instead of throwing.
std::unique_ptr<TCommandList> Load(const QByteArray& data, tTVMemoryStream& s) {
  s.SetData(data);
  return TCommandList::LoadFromStream(&s);
}

class CommandListTest : public PrintingTest {
 protected:
  void SetUp() override {
    PrintingTest::SetUp();
    RegisterPrintingTestClasses();
  }
};

}  // namespace

TEST_F(CommandListTest, LoadsAndStoresTheTemplateByteForByte) {
  tTVMemoryStream in;
  auto list = Load(SampleTemplate(), in);
  // Status 0 means the whole template was read, trailer included.
  ASSERT_EQ(in.GetStatus(), 0);
  ASSERT_EQ(list->Count(), 5);
  auto* label = list->AtAs<TLabelCommand>(1);
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->GetName(), QStringLiteral("Titel"));
  EXPECT_EQ(label->Tag, 77);
  EXPECT_EQ(label->GetCaption(), QStringLiteral("##123##"));
  EXPECT_EQ(label->FontHeight, -10);
  EXPECT_EQ(label->Alignment, 2);
  auto* data = list->AtAs<TDataCommand>(3);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->GetFontName(), QStringLiteral("Courier New"));
  EXPECT_EQ(data->DataId, 7);
  // The vertical label's last field, the 16-bit angle 900, is read into FontAngle.
  EXPECT_EQ(list->AtAs<TRotLabelCommand>(2)->FontAngle, 900);
  EXPECT_EQ(list->HeaderText1, QStringLiteral("Vorlage"));
  EXPECT_EQ(list->HeaderWord, 0x0102);

  tTVMemoryStream out;
  list->Store(out);
  // Comparing hex strings puts the differing bytes into the failure text.
  EXPECT_EQ(testsupport::hex(out.Data()), testsupport::hex(SampleTemplate()));

  // As an object (class id 24001 first) it comes back through the registry.
  tTVMemoryStream obj;
  // Put writes the object together with its class id, which GetAs needs to recreate it. Seek(0, 0)
  // rewinds the stream before it is read.
  obj.Put(list.get());
  obj.Seek(0, 0);
  auto again = obj.GetAs<TCommandList>();
  ASSERT_TRUE(again);
  EXPECT_EQ(again->Count(), 5);
}

TEST_F(CommandListTest, DamagedTemplatesReportThroughTheStream) {
  const QByteArray whole = SampleTemplate();
  QByteArray unknown = whole;
  // Bytes 0 to 5 are the three header values, so byte 6 is the low byte of 24002 (0x5DC2). No
  // class is registered under the changed id, and the stream status becomes -5.
  unknown[6] = static_cast<char>(0x11);  // the first command's class id becomes 0x5D11
  tTVMemoryStream s;
  Load(unknown, s);
  EXPECT_EQ(s.GetStatus(), -5);

  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("DECK.CFM"));
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(whole.left(20));  // cut inside the second command
  f.close();
  // Loading from a file throws, both for a truncated file and for a missing one, unlike the stream
  // load above.
  EXPECT_THROW(TCommandList::LoadFromFile(file), Exception);
  EXPECT_THROW(TCommandList::LoadFromFile(dir.filePath(QStringLiteral("FEHLT.CFM"))), Exception);
}

TEST_F(CommandListTest, ExtentsMoveAndScale) {
  tTVMemoryStream in;
  auto list = Load(SampleTemplate(), in);
  EXPECT_EQ(list->GetMinX(), 35);
  EXPECT_EQ(list->GetMinY(), 40);
  // Extents are inclusive, with the right edge at Left + Width - 1. MaxY 339 comes from the box,
  // 40 + 300 - 1, which is the lowest bottom of the five commands.
  EXPECT_EQ(list->GetMaxX(), 629);  // vertical label: 600 + 30 - 1
  EXPECT_EQ(list->GetMaxY(), 339);

  // MoveTo shifts everything by the difference from the current minimum, 0 - 35 and 260 - 40.
  // Titel at (45, 50) therefore goes to (10, 270).
  list->MoveTo(0, 260);  // shifts everything by (-35, +220)
  EXPECT_EQ(list->CommandAt(0)->Left, 0);
  EXPECT_EQ(list->CommandAt(0)->Top, 260);
  EXPECT_EQ(list->CommandAt(1)->Left, 10);
  EXPECT_EQ(list->CommandAt(1)->Top, 270);

  TCommandList empty;
  // With no commands, every extent is -1.
  EXPECT_EQ(empty.GetMinX(), -1);
  EXPECT_EQ(empty.GetMinY(), -1);
  EXPECT_EQ(empty.GetMaxX(), -1);
  EXPECT_EQ(empty.GetMaxY(), -1);
}

TEST_F(CommandListTest, ScalingUsesTheRightmostCommandAndRoundsFonts) {
  // The first command is the rightmost: its right edge 99 + 1 gives the factor 200 / 100 = 2.
  TCommandList list;
  auto label = std::make_unique<TLabelCommand>();
  label->Left = 50;
  label->Width = 51;  // right edge 100
  label->Height = 10;
  label->FontHeight = -10;
  list.Add(std::move(label));
  auto box = std::make_unique<TBoxCommand>();
  box->Left = 10;
  box->Width = 20;
  box->Height = 5;
  list.Add(std::move(box));
  list.ScaleToWidth(200);
  auto* l = list.AtAs<TLabelCommand>(0);
  // Left and width are both multiplied by 2: 50 becomes 100 and 51 becomes 102.
  EXPECT_EQ(l->Left, 100);
  EXPECT_EQ(l->Width, 102);
  EXPECT_EQ(l->FontHeight, -14);  // round(2 * 3) + round(2 * -10)
  EXPECT_EQ(list.CommandAt(1)->Left, 20);

  // Mode 2 scales x and y apart; the font follows the smaller factor.
  TCommandList two;
  auto d = std::make_unique<TDataCommand>();
  d->Left = 0;
  d->Top = 0;
  d->Width = 101;   // max x 100
  d->Height = 51;   // max y 50
  d->FontHeight = -10;
  two.Add(std::move(d));
  // Each axis gets its own factor, target / max: 300 / 100 = 3 and 100 / 50 = 2. Width 101 becomes
  // 303 and height 51 becomes 102. The font uses the factor 2 and comes out as in the first case.
  two.Scale(2, {300, 100});  // FX 3, FY 2
  auto* dc = two.AtAs<TDataCommand>(0);
  EXPECT_EQ(dc->Width, 303);
  EXPECT_EQ(dc->Height, 102);
  EXPECT_EQ(dc->FontHeight, -14);

  TCommandList oneY;
  auto b = std::make_unique<TBoxCommand>();
  b->Top = 10;
  b->Height = 91;  // max y 100
  b->Width = 40;
  oneY.Add(std::move(b));
  // Mode 1 scales y only. Max y is 10 + 91 - 1 = 100, so the factor is 50 / 100 and top 10 becomes
  // 5.
  oneY.Scale(1, {50});
  EXPECT_EQ(oneY.CommandAt(0)->Top, 5);
  EXPECT_EQ(oneY.CommandAt(0)->Width, 40) << "mode 1 leaves x alone";

  // A template without extent cannot be scaled; a value beyond 16 bits is refused.
  TCommandList flat;
  auto z = std::make_unique<TBoxCommand>();
  z->Width = 1;  // max x 0
  flat.Add(std::move(z));
  // Max x is 0 + 1 - 1 = 0, which leaves no width to divide by, so the list throws instead.
  EXPECT_THROW(flat.ScaleToWidth(100), Exception);
  EXPECT_THROW(oneY.Scale(0, {40000}), Exception);
}

TEST_F(CommandListTest, DrawsEveryCommandWithItsEvents) {
  tTVMemoryStream in;
  auto list = Load(SampleTemplate(), in);
  tMetaFileRecorder rec;
  rec.Printer = printer.get();
  tCanvasLog log;
  tCanvasLogScope scope(log);
  rec.StartPage(1);

  std::vector<std::pair<int32_t, int>> labels;
  QStringList drawn;
  // The callback receives the tag and the number between the ## marks of the caption (77 and 123),
  // and whatever it writes into text is what gets drawn.
  list->SetOnLabel([&](int32_t tag, int textNo, QString& text) {
    labels.emplace_back(tag, textNo);
    text = QStringLiteral("Beschriftung");
  });
  list->SetOnDrawObject([&](const QString& name, int l, int t, int w, int h) {
    drawn << QStringLiteral("%1 %2 %3 %4 %5").arg(name).arg(l).arg(t).arg(w).arg(h);
  });
  list->Draw(rec);
  rec.EndPage();

  // Only the label with a numeric caption raises OnLabel. Only the drawing area raises
  // OnDrawObject, and it passes its rectangle unchanged.
  ASSERT_EQ(labels.size(), 1u);
  EXPECT_EQ(labels[0], (std::pair<int32_t, int>(77, 123)));
  EXPECT_EQ(drawn, QStringList{QStringLiteral("Bild 100 200 50 60")});
  const QStringList texts = log.Texts();
  // Draw order follows the list: the label, then the vertical label's "AB" one character per call,
  // then the data field.
  EXPECT_EQ(texts, (QStringList{QStringLiteral("Beschriftung"), QStringLiteral("A"), QStringLiteral("B"),
                                QStringLiteral("7 OnData 7")}));
  const auto rects = log.Of(QStringLiteral("Rectangle"));
  ASSERT_EQ(rects.size(), 1u);
  // The box is drawn with y negated: from (35, -40) to (35 + 500, -(40 + 300)).
  EXPECT_EQ(rects[0].Args, (std::vector<int>{35, -40, 535, -340}));
  const auto textRects = log.Of(QStringLiteral("TextRect"));
  // The centred label writes at the middle of its box, the right-aligned data field 1 inside.
  EXPECT_EQ(textRects[0].Args[4], 45 + 100);
  EXPECT_EQ(textRects[0].TextAlign, platform::TA_CENTER);
  EXPECT_EQ(textRects[0].FontStyle, platform::fsBold);
  // Index 3 is the data field, after the label and the two characters of the vertical label. Its x
  // is its right edge, 300 + 100 - 1.
  EXPECT_EQ(textRects[3].Args[4], 300 + 100 - 1);
  EXPECT_EQ(textRects[3].TextAlign, platform::TA_RIGHT);
  EXPECT_EQ(textRects[3].FontName, QStringLiteral("Courier New"));
  // The vertical label writes one character per line, a caption height apart.
  EXPECT_LT(textRects[2].Args[5], textRects[1].Args[5]);

  // Cleared events: the data field shows its default again, a numberless caption stays.
  list->SetOnLabel(nullptr);
  list->SetOnDrawObject(nullptr);
  // With OnLabel cleared, the caption is drawn exactly as stored.
  list->AtAs<TLabelCommand>(1)->SetCaption(QStringLiteral("##12a##"));
  log.Clear();
  rec.StartPage(2);
  list->Draw(rec);
  rec.EndPage();
  EXPECT_EQ(log.Texts().first(), QStringLiteral("##12a##"));
}
