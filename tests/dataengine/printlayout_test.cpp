// Print-layout objects: stored layouts, groups and containers, shapes, texts and pictures.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include "common/testsupport.h"
#include "dataengine/formgeometry.h"
#include "dataengine/forms/screenmaskversion.h"
#include "dataengine/forms/subclassinfos.h"
#include "dataengine/printlayout/imagebuffer.h"
#include "dataengine/printlayout/printingshapes.h"
#include "dataengine/printlayout/printingtable.h"
#include "formtestsupport.h"
#include "printlayoutsupport.h"

using namespace printtest;
using fieldtest::LoadedAs;
using fieldtest::Stored;
using formtest::MessageOf;

namespace {

// Checks print-layout objects in three ways. Stored bytes built with Layout are loaded, checked
// field by field and stored again to compare byte for byte. Geometry calls such as bounds
// recalculation, attribute changes, dragging, resizing and cloning are checked against worked
// rectangles. Printing through tFormularPrintingPart onto a TestPage is checked through the canvas
// calls it logs. Every object is created with the fixture's version v, and Load runs InitAfterLoad
// with v after a successful read. Printing tests open a tCanvasLogScope so page calls land in a
// local log, while designer drawing goes to tv.Canvas and is read from tv.CanvasLog.
struct PrintLayout : ::testing::Test {
  PrintFixture fixture;
  TestVersion tv;
  // Refers to the version inside tv: objects get &v as their owner, while the tests read tv's
  // canvas log and Invalidated list.
  tPrintingVersion& v = tv.Version;

  template <class T>
  std::unique_ptr<T> Load(const QByteArray& bytes) {
    // LoadedAs yields null when the bytes cannot be read, so InitAfterLoad only runs on an object
    // that was read, and the caller asserts on the pointer.
    auto o = LoadedAs<T>(bytes);
    if (o) o->InitAfterLoad(&v);
    return o;
  }
};

// The bytes of a stored object (class id and layout) as the stream writes it.
QByteArray StoredObject(const tStreamable& o) { return Stored(&o); }

// The container layout of an empty table part.
Layout PartHead(uint16_t id, tRect r) {
  Layout b;
  // Same head as a group: class id, bounds, a child count of 0, then the values 10 and 5 that
  // groups also store; callers append the part's attribute set and fields.
  b.u16(id).rect(r.Left, r.Top, r.Right, r.Bottom).u16(0).u16(10).u16(5);
  return b;
}

// Keeps only the logged calls whose operation name equals op, in the order they were made.
std::vector<platform::tCanvasCall> Calls(const platform::tCanvasLog& log, const char* op) {
  return log.Of(QString::fromLatin1(op));
}

// Turns a brace list into a vector so it compares directly with a logged call's Args.
std::vector<int> Args(std::initializer_list<int> a) { return a; }

}  // namespace

// ---------------------------------------------------------------- stored layouts

TEST_F(PrintLayout, ShapesRoundTripByteForByte) {
  // Rectangle: class id 26042, bounds, an attribute set naming what is stored, line colour and
  // width, then fill colour and transparent byte, present because the set includes 44 and 45.
  const QByteArray rect = Layout()
                              .u16(26042).rect(10, 20, 110, 220)
                              .set({0, 1, 2, 3, 10, 11, 44, 45})
                              .u32(0x0000FF).u8(3).u32(0x00FF00).u8(0).b;
  auto r = Load<tPrintingRect>(rect);
  ASSERT_TRUE(r);
  // Colours stay colour references as stored: 0x0000FF is kept as 0xFF, not turned into a QColor.
  EXPECT_EQ(r->LineColor, 0xFF);
  EXPECT_EQ(r->FillColor, 0xFF00);
  EXPECT_EQ(r->Transparent, 0);
  EXPECT_EQ(StoredObject(*r), rect);

  // A line has no attribute set; its corners are kept as given, here with Right (50) left of Left
  // (100), and stored back unchanged.
  const QByteArray line = Layout().u16(26023).rect(100, 100, 50, 300).u32(0x123456).u8(7).b;
  auto l = Load<tPrintingLine>(line);
  ASSERT_TRUE(l);
  EXPECT_EQ(StoredObject(*l), line);

  // Text with a twenty-entry attribute set; the closing 0xC0C0C0 and 0 come back as a fill colour
  // and Transparent 0, as checked below.
  const QByteArray text = Layout()
                              .u16(26043).rect(0, 0, 400, 60)
                              .set({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 13, 14, 15, 16, 24, 25, 26, 44, 45})
                              .s("Hallo").u8(1).u8(2).u32(0xFF).s("Arial").u8(10).u8(1)
                              .u8(1).u32(0xFF0000).u8(2).u32(0xC0C0C0).u8(0).b;
  auto t = Load<tPrintingText>(text);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->Text, QStringLiteral("Hallo"));
  EXPECT_EQ(t->Transparent, 0);
  EXPECT_EQ(StoredObject(*t), text);

  const QByteArray picture = Layout().u16(26025).rect(0, 0, 200, 200).s("logo.png")
                                 .u8(1).u8(1).u32(0xFF).u8(4).b;
  auto p = Load<tPrintingImage>(picture);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->FileName, QStringLiteral("logo.png"));
  // Loading keeps only the file name; the image buffer stays empty.
  EXPECT_TRUE(p->ImageBuffer.IsEmpty());
  EXPECT_EQ(StoredObject(*p), picture);
}

TEST_F(PrintLayout, OlderRectangleAndTextAreStoredInTheNewLayout) {
  // The older class ids 26022 (rectangle) and 26024 (text) still load, but storing writes the
  // current ids 26042 and 26043 with a full attribute set.
  auto r = Load<tPrintingRect>(Layout().u16(26022).rect(1, 2, 3, 4).u32(0xFF).u8(2).b);
  ASSERT_TRUE(r);
  // The old rectangle layout has no fill, so the object loads as transparent and is stored with
  // fill colour 0 and transparent byte 1.
  EXPECT_EQ(r->Transparent, 1);
  EXPECT_EQ(StoredObject(*r), Layout().u16(26042).rect(1, 2, 3, 4).set({0, 1, 2, 3, 10, 11, 44, 45})
                                  .u32(0xFF).u8(2).u32(0).u8(1).b);

  auto t = Load<tPrintingText>(Layout().u16(26024).rect(0, 0, 100, 50).s("Alt").u8(0).u8(0)
                                   .u32(0).s("Arial").u8(12).u8(0).u8(0).u32(0).u8(0).b);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->Transparent, 1);
  // Only the ends of the stored text are compared: the new class id first, and fill colour 0 with
  // transparent byte 1 last.
  EXPECT_EQ(StoredObject(*t).left(2), Layout().u16(26043).b);
  EXPECT_EQ(StoredObject(*t).right(5), Layout().u32(0).u8(1).b);

  // A set without 44 and 45: no fill stored, the object stays transparent.
  auto nofill = Load<tPrintingRect>(Layout().u16(26042).rect(0, 0, 1, 1).set({0, 1, 2, 3, 10, 11})
                                        .u32(0).u8(1).b);
  ASSERT_TRUE(nofill);
  EXPECT_EQ(nofill->Transparent, 1);
  EXPECT_EQ(nofill->FillColor, 0);
}

// A stored set is one length byte followed by that many bytes. Every case, from 0 to 255 bytes,
// must leave the stream exactly at the line colour that follows, so the reader consumes all length
// bytes, also past the eighth.
TEST_F(PrintLayout, AttributeSetsOfAnyLengthAreRead) {
  struct Case {
    int length;
    int fillByte;   // value of every stored byte
    bool hasFill;   // attribute 45 (byte 5) taken from the stored bytes
  } cases[] = {{0, 0xFF, false}, {5, 0xFF, false}, {8, 0xFF, true}, {12, 0xFF, true}, {255, 0xFF, true}};
  for (const Case& c : cases) {
    Layout b;
    b.u16(26042).rect(0, 0, 10, 10).u8(c.length);
    for (int i = 0; i < c.length; ++i) b.u8(c.fillByte);
    b.u32(0x11).u8(2);
    // Lengths 0 and 5 end before byte 5, so attribute 45 is absent and no fill colour follows the
    // line colour.
    if (c.hasFill) b.u32(0x22).u8(0);
    tTVMemoryStream s;
    s.SetData(b.b);
    auto o = s.GetAs<tPrintingRect>();
    ASSERT_TRUE(o) << c.length;
    EXPECT_EQ(s.GetStatus(), 0) << c.length;
    // A position equal to the size shows nothing was left unread and nothing was read past the
    // end.
    EXPECT_EQ(s.GetPosition(), b.b.size()) << c.length;
    EXPECT_EQ(o->LineColor, 0x11) << c.length;
    EXPECT_EQ(o->FillColor, c.hasFill ? 0x22 : 0) << c.length;
  }
  // Length 5 fills the low five bytes only.
  tTVMemoryStream s;
  s.SetData(Layout().u8(5).u8(1).u8(2).u8(3).u8(4).u8(5).b);
  tAttributeSet set;
  ReadAttributeSet(s, set);
  const uint8_t expected[8] = {1, 2, 3, 4, 5, 0, 0, 0};
  EXPECT_EQ(0, memcmp(set.Bytes, expected, 8));
}

TEST_F(PrintLayout, GroupStoresItsChildrenInline) {
  const QByteArray line = Layout().u16(26023).rect(0, 0, 100, 100).u32(0).u8(1).b;
  const QByteArray line2 = Layout().u16(26023).rect(50, 200, 300, 400).u32(0).u8(1).b;
  // Class id 26021, bounds, child count 2 and the values 10 and 5, then each child as a complete
  // stored object with its own class id.
  const QByteArray group = Layout().u16(26021).rect(0, 0, 300, 400).u16(2).u16(10).u16(5)
                               .raw(line).raw(line2).b;
  auto g = Load<tPrintingGroup>(group);
  ASSERT_TRUE(g);
  ASSERT_EQ(g->Children.Count(), 2);
  EXPECT_EQ(StoredObject(*g), group);
  // InitAfterLoad sets the group's OwnerList to the version it was given.
  EXPECT_EQ(g->OwnerList, &v);

  // Wrong stored bounds are corrected when loading.
  auto wrong = Load<tPrintingGroup>(Layout().u16(26021).rect(5, 5, 6, 6).u16(2).u16(10).u16(5)
                                        .raw(line).raw(line2).b);
  ASSERT_TRUE(wrong);
  // The stored (5,5,6,6) is replaced by the union of (0,0,100,100) and (50,200,300,400), which is
  // (0,0,300,400).
  EXPECT_EQ(wrong->Bounds, (tRect{0, 0, 300, 400}));

  // An unregistered child stops the stream with its error status.
  tTVMemoryStream s;
  // The single child has class id 39999, which has no registration; reading it leaves a nonzero
  // stream status.
  s.SetData(Layout().u16(26021).rect(0, 0, 1, 1).u16(1).u16(10).u16(5).u16(39999).b);
  s.Get();
  EXPECT_NE(s.GetStatus(), 0);
}

TEST_F(PrintLayout, TablePartsAndTableRoundTrip) {
  // Each part is a PartHead, then its own attribute set with the part-specific attributes (39
  // header, 40 row, 41 and 42 footer), an i16 every part stores, and the bytes its extra
  // attributes add.
  const QByteArray header = PartHead(26035, {0, 0, 1000, 100}).set({0, 1, 2, 3, 39}).i16(20).u8(1).u8(15).b;
  const QByteArray row = PartHead(26036, {0, 120, 1000, 220}).set({0, 1, 2, 3, 40}).i16(10).u8(8).b;
  const QByteArray footer =
      PartHead(26037, {0, 880, 1000, 960}).set({0, 1, 2, 3, 41, 42}).i16(0).u8(1).u8(2).u8(1).b;
  const QByteArray fields = Stored(MakeStreamable<tDataFields>().get());
  // The table stores the data fields object, then header, row and footer in that order, then its
  // own trailing bytes; the last one loads as MinRowCount.
  const QByteArray table = Layout().u16(26028).rect(0, 0, 1000, 1000)
                               .set({0, 1, 2, 3, 24, 25, 26, 39, 40, 41, 42, 43})
                               .raw(fields).raw(header).raw(row).raw(footer)
                               .u8(1).u32(0xFF).u8(3).u8(4).b;
  auto t = Load<tPrintingTableObject>(table);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->Header->Lines, 15);
  EXPECT_EQ(t->Row->Lines, 8);
  EXPECT_EQ(t->Footer->Placement, 1);
  EXPECT_EQ(t->MinRowCount, 4);
  // Loading links the row part back to the table that owns it.
  EXPECT_EQ(t->Row->Table, t.get());
  EXPECT_EQ(StoredObject(*t), table);

  // A part read without its lines attribute has no ruling lines and stores none.
  const QByteArray bare = PartHead(26036, {0, 0, 10, 60}).set({0, 1, 2, 3}).i16(0).b;
  auto part = LoadedAs<tPrintingTableRow>(bare);
  ASSERT_TRUE(part);
  EXPECT_EQ(part->Lines, 0);
  EXPECT_EQ(Stored(part.get()), bare);

  // The layout's FindTable finds the table, also inside a group.
  auto g = std::make_unique<tPrintingGroup>(&v);
  g->AddChild(std::move(t));
  // The pointer is taken before the move, since g is empty afterwards.
  tPrintingGroup* raw = g.get();
  v.ListInsert(std::move(g));
  EXPECT_EQ(v.FindTable(), raw->Children.GetObject(0));
}

// ---------------------------------------------------------------- base and groups

TEST_F(PrintLayout, FontHeightsAndColours) {
  // Sizes map to negative heights (10 to -35, 11 to -38, 255 to -892) and 0 to 0. The reverse maps
  // -29 to 8 and clamps the most negative height to the largest size, 255.
  EXPECT_EQ(PrintFontHeight(10), -35);
  EXPECT_EQ(PrintFontHeight(11), -38);
  EXPECT_EQ(PrintFontHeight(0), 0);
  EXPECT_EQ(PrintFontHeight(255), -892);
  EXPECT_EQ(PrintFontSizeFromHeight(-29), 8);
  EXPECT_EQ(PrintFontSizeFromHeight(INT32_MIN), 255);
  // Colour references hold red in the low byte and blue in the third, so 255 is red and 0xFF0000
  // is blue.
  EXPECT_EQ(ColorFromColorRef(255), QColor(255, 0, 0));
  EXPECT_EQ(ColorFromColorRef(0xFF0000), QColor(0, 0, 255));
  EXPECT_EQ(ColorFromColorRef(0xC0C0C0), QColor(192, 192, 192));
}

TEST_F(PrintLayout, GroupBoundsFollowTheChildren) {
  tPrintingGroup g(&v);
  // With no children the bounds become (0,0,0,0).
  g.RecalcBounds();
  EXPECT_EQ(g.Bounds, (tRect{0, 0, 0, 0}));
  auto a = std::make_unique<tPrintingLine>(&v);
  a->Bounds = {100, 100, 0, 0};  // a line keeps its direction
  g.AddChild(std::move(a));
  g.RecalcBounds();
  EXPECT_EQ(g.Bounds, (tRect{100, 100, 0, 0}));  // one child: its bounds as stored
  auto b = std::make_unique<tPrintingRect>(&v);
  b->Bounds = {50, 200, 300, 400};
  g.AddChild(std::move(b));
  g.RecalcBounds();
  // With two children the union is normalised: the line covers 0..100 each way and the rectangle
  // 50..300 by 200..400, giving (0,0,300,400).
  EXPECT_EQ(g.Bounds, (tRect{0, 0, 300, 400}));
  // RecalcBounds keeps DragRect equal to Bounds.
  EXPECT_EQ(g.DragRect, g.Bounds);
}

TEST_F(PrintLayout, ContainerSetAttributesMovesItsChildren) {
  tPrintingGroup outer(&v);
  auto inner = std::make_unique<tPrintingGroup>(&v);
  auto r = std::make_unique<tPrintingRect>(&v);
  r->Bounds = {10, 10, 50, 50};
  tPrintingRect* rp = r.get();
  inner->AddChild(std::move(r));
  inner->RecalcBounds();
  outer.AddChild(std::move(inner));
  auto l = std::make_unique<tPrintingLine>(&v);
  l->Bounds = {100, 100, 20, 80};
  tPrintingLine* lp = l.get();
  outer.AddChild(std::move(l));
  outer.RecalcBounds();
  // The rectangle (10,10,50,50) inside the inner group and the line (100,100,20,80) give outer
  // bounds (10,10,100,100).
  ASSERT_EQ(outer.Bounds, (tRect{10, 10, 100, 100}));

  tFormularObjectAttributesRec rec;
  rec.Left = 20;
  rec.Top = 30;
  // Left 20 and Top 30 shift the container by (10,20), and every child, nested ones included,
  // moves by the same offset; the line keeps its direction, so (100,100,20,80) becomes
  // (110,120,30,100).
  EXPECT_TRUE(outer.SetAttributes(MakeAttributeSet({formattr::Left, formattr::Top}), rec));
  EXPECT_EQ(rp->Bounds, (tRect{20, 30, 60, 70}));
  EXPECT_EQ(lp->Bounds, (tRect{110, 120, 30, 100}));
  EXPECT_EQ(outer.Bounds.Left, 20);
  // A real change records an invalidation on the version.
  EXPECT_FALSE(tv.Invalidated.empty());
  // The same values again change nothing.
  EXPECT_FALSE(outer.SetAttributes(MakeAttributeSet({formattr::Left, formattr::Top}), rec));
  EXPECT_EQ(rp->Bounds, (tRect{20, 30, 60, 70}));

  // Width on an object lying right to left grows it to the left.
  tPrintingRect back(&v);
  back.Bounds = {100, 0, 60, 10};
  // With Left 100 and Right 60 the rectangle is 40 wide; width 70 keeps Left and moves Right to
  // 100 - 70 = 30.
  rec.Width = 70;
  EXPECT_TRUE(back.SetAttributes(MakeAttributeSet({formattr::Width}), rec));
  EXPECT_EQ(back.Bounds, (tRect{100, 0, 30, 10}));
}

TEST_F(PrintLayout, MovingAGroupMovesNestedChildren) {
  tPrintingGroup outer(&v);
  auto inner = std::make_unique<tPrintingGroup>(&v);
  auto r = std::make_unique<tPrintingRect>(&v);
  r->Bounds = {0, 0, 40, 40};
  tPrintingRect* rp = r.get();
  inner->AddChild(std::move(r));
  outer.AddChild(std::move(inner));
  outer.RecalcBounds();
  outer.MoveBy(0, 0, kDragStart);
  // Move and end both pass (10,20), yet the rectangle moves only once: (0,0,40,40) becomes
  // (10,20,50,60).
  outer.MoveBy(10, 20, kDragMove);
  outer.MoveBy(10, 20, kDragEnd);
  EXPECT_EQ(rp->Bounds, (tRect{10, 20, 50, 60}));
  EXPECT_EQ(outer.Bounds, (tRect{10, 20, 50, 60}));
  // The drag outline is drawn dotted through the five corners.
  EXPECT_FALSE(Calls(tv.CanvasLog, "Polyline").empty());
}

TEST_F(PrintLayout, ResizeTakesTheHandleFirst) {
  tPrintingRect r(&v);
  r.Bounds = r.DragRect = {0, 0, 100, 100};
  // Handle 4 with offsets (50,30) moves Right and Bottom, so (0,0,100,100) becomes (0,0,150,130);
  // the handle number comes before the offsets.
  r.ResizeBy(4, 50, 30, kDragStart);
  r.ResizeBy(4, 50, 30, kDragMove);
  r.ResizeBy(4, 50, 30, kDragEnd);
  EXPECT_EQ(r.Bounds, (tRect{0, 0, 150, 130}));
}

TEST_F(PrintLayout, GroupCloneOwnsDistinctChildren) {
  tPrintingGroup g(&v);
  auto t = std::make_unique<tPrintingText>(&v);
  t->Text = QStringLiteral("Kopf");
  t->Bounds = {0, 0, 100, 50};
  g.AddChild(std::move(t));
  g.RecalcBounds();
  // Clone puts new child objects in the copy's list, keeps the version pointer, and stores the
  // same bytes as the original.
  auto copy = g.Clone();
  auto* c = dynamic_cast<tPrintingGroup*>(copy.get());
  ASSERT_TRUE(c);
  ASSERT_EQ(c->Children.Count(), 1);
  EXPECT_NE(c->Children.GetObject(0), g.Children.GetObject(0));
  EXPECT_EQ(dynamic_cast<tPrintingText*>(c->Children.GetObject(0))->Text, QStringLiteral("Kopf"));
  EXPECT_EQ(c->PrintingVersion, &v);
  EXPECT_EQ(Stored(c), Stored(&g));
}

TEST_F(PrintLayout, TypeNamesAndCanvasErrors) {
  QString s;
  tPrintingGroup g(&v);
  g.GetObjectTypeName(s);
  EXPECT_EQ(s, QStringLiteral("Gruppe"));
  tPrintingImage img(&v);
  img.GetObjectTypeName(s);
  EXPECT_EQ(s, QStringLiteral("Grafik"));
  tPrintingTableRow row(&v);
  // A table row has no type name of its own, so the call throws with the unknown-type message.
  EXPECT_EQ(MessageOf([&] { row.GetObjectTypeName(s); }), QStringLiteral("Unbekannter Objekttyp."));
  // A null canvas or table object is rejected by throwing, not by returning.
  EXPECT_EQ(MessageOf([&] { g.Paint(nullptr); }), QStringLiteral("Ungültige Zeichenfläche."));
  EXPECT_EQ(MessageOf([&] { g.PaintXOR(nullptr); }), QStringLiteral("Ungültige Zeichenfläche."));
  EXPECT_EQ(MessageOf([&] { row.InitAfterLoadTable(nullptr); }),
            QStringLiteral("Ungültiges Tabellenobjekt."));
  tScreenMaskVersion mask;
  // InitAfterLoad needs a print version; a screen-mask version is refused with the type-conversion
  // message.
  EXPECT_EQ(MessageOf([&] { g.InitAfterLoad(&mask); }), QStringLiteral("Ungültige Typumwandlung."));
}

// ---------------------------------------------------------------- shapes and texts

TEST_F(PrintLayout, TextPrintsShrunkWithItsFrameUnshrunk) {
  struct Case {
    uint8_t h, v;
    int flags;
  } cases[] = {{0, 0, 2080}, {1, 0, 2081}, {2, 0, 2082}, {0, 1, 2084}, {0, 2, 2088}, {1, 1, 2085},
               {3, 3, 2080}};
  // Flags are 2080 plus 1 or 2 for horizontal alignment and 4 or 8 for vertical; the value 3 adds
  // nothing. So (1,2), used below, gives 2089.
  for (const Case& c : cases) EXPECT_EQ(SingleLineTextFlags(c.h, c.v), uint32_t(c.flags));

  platform::tCanvasLog log;
  platform::tCanvasLogScope scope(log);
  TestPage page;
  tPrintingText t(&v);
  t.Bounds = {200, 100, 0, 0};  // reversed corners
  t.Text = QStringLiteral("Überschrift");
  t.FontName = QStringLiteral("Arial");
  t.FontSize = 10;
  t.HorzAlign = 1;
  t.VertAlign = 2;
  t.FrameOn = 1;
  t.FrameWidth = 3;
  // Printed at offset (1000,2000) as row 0; the reversed corners are normalised to 0..200 by
  // 0..100 before the offset is added.
  tFormularPrintingPart part(&page, &t, nullptr, 1000, 2000, 0, -1);
  part.Print();
  auto texts = Calls(log, "DrawTextEx");
  ASSERT_EQ(texts.size(), 1u);
  // The text rectangle is the frame moved in by 5 on each side: 1000..1200 becomes 1005..1195, and
  // 2000..2100 becomes 2005..2095.
  EXPECT_EQ(texts[0].Args, Args({1005, 2005, 1195, 2095, 2089}));
  EXPECT_EQ(texts[0].FontHeight, -35);
  EXPECT_EQ(texts[0].Text, QStringLiteral("Überschrift"));
  auto frames = Calls(log, "Rectangle");
  ASSERT_EQ(frames.size(), 1u);
  // The frame uses the full rectangle, so only the text shrinks.
  EXPECT_EQ(frames[0].Args, Args({1000, 2000, 1200, 2100}));
}

TEST_F(PrintLayout, TextFontFitsItsHeight) {
  tPrintingText t(&v);
  t.Bounds = {0, 0, 300, 30};
  t.FontSize = 10;
  // BoundsChanged lowers the font size to fit the 30-unit height: 10 becomes 8.
  t.BoundsChanged();
  EXPECT_EQ(t.FontSize, 8);
  // A larger size makes a low object grow upward.
  t.Bounds = {0, 100, 300, 110};
  tFormularObjectAttributesRec rec;
  rec.FontSize = 10;
  // Size 10 needs a height of 35, the magnitude of PrintFontHeight(10), so Top moves from 100 to
  // 75 while Bottom stays at 110.
  t.SetAttributes(MakeAttributeSet({formattr::FontSize}), rec);
  EXPECT_EQ(t.Bounds, (tRect{0, 75, 300, 110}));
}

TEST_F(PrintLayout, LinesAndRectanglesPrint) {
  tPrintingLine l(&v);
  // Both ends on one point is not a valid size; a vertical length of 200 is.
  EXPECT_FALSE(l.HasValidSize({100, 100, 100, 100}));
  EXPECT_TRUE(l.HasValidSize({100, 100, 100, 300}));
  l.Bounds = {300, 100, 100, 200};
  l.DragRect = l.Bounds;
  // Handle 1 is the start point (300,100), still hit a few units away at (305,95); handle 4 is the
  // end point.
  EXPECT_EQ(l.HitTestHandle(QPoint(305, 95)), 1);
  EXPECT_EQ(l.HitTestHandle(QPoint(100, 200)), 4);
  // On a handle the cursor is SizeAll; on the line's middle it is a cross.
  EXPECT_EQ(l.GetCursor(QPoint(100, 200)), Qt::SizeAllCursor);
  EXPECT_EQ(l.GetCursor(QPoint(200, 150)), Qt::CrossCursor);
  QString s;
  l.GetPositionText(3, s);
  // Index 3 reports the length: 200 across and 100 down is about 223.6 units, shown as L 22 [mm].
  EXPECT_EQ(s, QStringLiteral("L 22 [mm]"));

  platform::tCanvasLog log;
  platform::tCanvasLogScope scope(log);
  TestPage page;
  tFormularPrintingPart lp(&page, &l, nullptr, 10, 20, 0, -1);
  lp.Print();
  ASSERT_EQ(Calls(log, "Polyline").size(), 1u);
  // The offset (10,20) is added to both ends without reordering them: (300,100) to (100,200) is
  // drawn from (310,120) to (110,220).
  EXPECT_EQ(Calls(log, "Polyline")[0].Args, Args({310, 120, 110, 220}));

  tPrintingRect r(&v);
  r.Bounds = {50, 60, 10, 20};
  r.Transparent = 0;
  r.FillColor = 0x00FF00;
  tFormularPrintingPart rp(&page, &r, nullptr, 5, 5, 0, -1);
  rp.Print();
  ASSERT_EQ(Calls(log, "Rectangle").size(), 1u);
  // (50,60,10,20) is normalised to (10,20,50,60) and offset by (5,5).
  EXPECT_EQ(Calls(log, "Rectangle")[0].Args, Args({15, 25, 55, 65}));
  EXPECT_EQ(page.Recording().Ops.back().brush.color(), QColor(0, 255, 0));
}

TEST_F(PrintLayout, PicturesPrintOnceLoadedAndReportFailuresOncePerJob) {
  QTemporaryDir dir;
  const QString good = dir.filePath(QStringLiteral("bild.png"));
  QImage img(100, 50, QImage::Format_RGB32);
  img.fill(Qt::red);
  ASSERT_TRUE(img.save(good));
  const QString bad = dir.filePath(QStringLiteral("kaputt.png"));
  {
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("\x89PNG\r\n\x1a\nnot really");
  }
  platform::tCanvasLog log;
  platform::tCanvasLogScope scope(log);
  TestPage page;
  testsupport::presenter().clear();

  tPrintingImage missing(&v);
  missing.Bounds = {0, 0, 200, 200};
  missing.FileName = dir.filePath(QStringLiteral("fehlt.png"));
  // A file that does not exist draws nothing and shows no message.
  tFormularPrintingPart(&page, &missing, nullptr, 0, 0, 0, -1).Print();
  EXPECT_TRUE(Calls(log, "StretchImage").empty());
  EXPECT_TRUE(testsupport::presenter().texts().isEmpty());

  tPrintingImage ok(&v);
  ok.Bounds = {0, 0, 200, 200};
  ok.FileName = good;
  ok.NaturalSize = 1;
  tFormularPrintingPart(&page, &ok, nullptr, 10, 10, 0, -1).Print();
  ASSERT_EQ(Calls(log, "StretchImage").size(), 1u);
  // At natural size the 100 by 50 picture is centred in the 200 by 200 box at offset (10,10): x =
  // 10 + (200 - 100) / 2 = 60 and y = 10 + (200 - 50) / 2 = 85.
  EXPECT_EQ(Calls(log, "StretchImage")[0].Args, Args({60, 85, 100, 50}));

  tPrintingImage broken(&v);
  broken.Bounds = {0, 0, 200, 200};
  broken.FileName = bad;
  // The broken file is printed as rows 0, 1 and 2 on one page; its error must be shown once.
  for (int row = 0; row < 3; ++row) tFormularPrintingPart(&page, &broken, nullptr, 0, row * 200, row, -1).Print();
  const QStringList shown = testsupport::presenter().texts();
  ASSERT_EQ(shown.size(), 1);
  EXPECT_TRUE(shown[0].startsWith(QStringLiteral("Fehler beim Laden des Bildes \"%1\".\n\r").arg(bad)))
      << shown[0].toStdString();
  // Still only the call from the good picture; the broken one adds none.
  EXPECT_EQ(Calls(log, "StretchImage").size(), 1u);

  // In the designer a missing picture shows its name or "- ungültig -" in red.
  tPrintingImage none(&v);
  none.Bounds = {0, 0, 200, 100};
  none.Draw(&tv.Canvas);
  ASSERT_FALSE(tv.CanvasLog.Texts().isEmpty());
  EXPECT_EQ(tv.CanvasLog.Texts().last(), QStringLiteral("- ungültig -"));
  // The name text is drawn with flags 2085, alignment 1 both ways.
  EXPECT_EQ(tv.CanvasLog.Of(QStringLiteral("DrawTextEx")).back().Args.back(), 2085);
  testsupport::presenter().clear();
}

// ---------------------------------------------------------------- image buffer

TEST_F(PrintLayout, ImageBufferPlacesPictures) {
  QTemporaryDir dir;
  auto file = [&](int w, int h) {
    const QString name = dir.filePath(QStringLiteral("b%1x%2.png").arg(w).arg(h));
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::blue);
    img.save(name);
    return name;
  };
  platform::tCanvasLog log;
  platform::tRecordingCanvas canvas(log, platform::MM_TEXT);
  tImageBuffer buffer;
  // An empty buffer reports false and draws nothing.
  EXPECT_FALSE(buffer.DrawOnCanvas(&canvas, {0, 0, 200, 200}, false));
  buffer.LoadFromFile(dir.filePath(QStringLiteral("nichts.png")));
  // A missing file leaves the buffer empty without throwing.
  EXPECT_TRUE(buffer.IsEmpty());

  struct Case {
    int w, h;
    bool fit;
    tRect rect;
    std::vector<int> canvasArgs;
  } cases[] = {
      {100, 50, false, {0, 0, 200, 200}, {50, 75, 100, 50}},
      {100, 50, true, {0, 0, 200, 200}, {0, 50, 200, 100}},
      {400, 100, false, {0, 0, 200, 200}, {0, 75, 200, 50}},
      {400, 100, false, {200, 200, 0, 0}, {0, 75, 200, 50}},
  };
  // Without fit, a picture no larger than the box keeps its size and is centred (100x50 at 50,75).
  // With fit it is scaled to the box width keeping its ratio (200x100 at 0,50). A larger picture
  // shrinks to fit (400x100 to 200x50 at 0,75), also with reversed corners.
  for (const Case& c : cases) {
    buffer.LoadFromFile(file(c.w, c.h));
    log.Clear();
    EXPECT_TRUE(buffer.DrawOnCanvas(&canvas, c.rect, c.fit));
    // Each draw makes exactly one canvas call, whose Args are x, y, width and height.
    ASSERT_EQ(log.Calls.size(), 1u);
    EXPECT_EQ(log.Calls[0].Args, c.canvasArgs) << c.w << "x" << c.h << " fit " << c.fit;
  }
  // On a page a larger picture without fit is stretched to the whole rectangle.
  platform::tCanvasLogScope scope(log);
  TestPage page;
  log.Clear();
  buffer.LoadFromFile(file(400, 100));
  EXPECT_TRUE(buffer.DrawOnPage(&page.Recorder, {0, 0, 200, 200}, false));
  EXPECT_EQ(Calls(log, "StretchImage").at(0).Args, Args({0, 0, 200, 200}));
  log.Clear();
  buffer.LoadFromFile(file(100, 50));
  // With fit the reversed box gives the same placement as on the canvas: 200 by 100 at (0,50).
  EXPECT_TRUE(buffer.DrawOnPage(&page.Recorder, {200, 200, 0, 0}, true));
  EXPECT_EQ(Calls(log, "StretchImage").at(0).Args, Args({0, 50, 200, 100}));
  buffer.Clear();
  // After Clear the buffer is empty again and DrawOnPage reports false.
  EXPECT_FALSE(buffer.DrawOnPage(&page.Recorder, {0, 0, 200, 200}, true));
}

// ---------------------------------------------------------------- tables

namespace {

// Table (0, 0, 1000, 1000): header 100 + 20, footer 80 + 0, row 100 + 10.
std::unique_ptr<tPrintingTableObject> MakeTable(tPrintingVersion& v) {
  auto t = std::make_unique<tPrintingTableObject>(&v);
  t->Bounds = t->DragRect = {0, 0, 1000, 1000};
  t->Header->Bounds = {0, 0, 1000, 100};
  t->Header->Spacing = 20;
  t->Row->Bounds = {0, 120, 1000, 220};
  t->Row->Spacing = 10;
  t->Footer->Bounds = {0, 880, 1000, 960};
  // InitAfterLoad links the parts to the table before its measures are read.
  t->InitAfterLoad(&v);
  return t;
}

}  // namespace

TEST_F(PrintLayout, TableMeasures) {
  auto t = MakeTable(v);
  // HeaderPart is height plus spacing, 100 + 20 = 120; FooterPart is 80 + 0; RowArea is what
  // remains, 1000 - 120 - 80 = 800.
  EXPECT_EQ(t->HeaderPart(), 120);
  EXPECT_EQ(t->FooterPart(), 80);
  EXPECT_EQ(t->RowArea(), 800);
  // A row takes 100 + 10 = 110, and 800 / 110 leaves room for 7 rows.
  EXPECT_EQ(t->RowsPerPage(), 7);
  // The 7 rows give 7 × 110 - 10 = 760, without spacing after the last row, so the footer starts
  // at 880.
  EXPECT_EQ(t->RowsHeight(7), 760);
  EXPECT_EQ(t->Footer->GetTopPos(), 120 + 760);

  t->Row->Spacing = 0;
  t->Row->Bounds = {0, 120, 1000, 920};
  // Without spacing, a row of 800 exactly fills the area; one unit more and no row fits.
  EXPECT_EQ(t->RowsPerPage(), 1);
  t->Row->Bounds = {0, 120, 1000, 921};
  EXPECT_EQ(t->RowsPerPage(), 0);

  // SetHeight clamps: 10 becomes 50, and 5000 becomes the row area, 800.
  t->Row->SetHeight(10);
  EXPECT_EQ(t->Row->GetHeight(), 50);
  t->Row->SetHeight(5000);
  EXPECT_EQ(t->Row->GetHeight(), 800);
  EXPECT_EQ(t->Footer->GetTop(), 120 + 800);  // the footer follows the row
}

TEST_F(PrintLayout, HiddenHeaderAndFooterPlacement) {
  auto t = MakeTable(v);
  t->Header->SetVisible(false);
  // With the header hidden the rows start at the table top.
  EXPECT_EQ(t->Row->GetTop(), 0);
  EXPECT_EQ(t->Footer->GetTop(), t->RowsHeight(t->RowsPerPage()));

  t->Header->SetVisible(true);
  EXPECT_EQ(t->Row->GetTop(), 120);
  tFormularObjectAttributesRec rec;
  rec.FooterPlacement = 1;
  t->Footer->SetAttributes(MakeAttributeSet({formattr::FooterPlacement}), rec);
  // Placement 1 puts the footer at the table bottom: 1000 - 80 = 920.
  EXPECT_EQ(t->Footer->GetTop(), 920);
  t->Bounds.Bottom = 1500;
  t->BoundsChanged();
  // After the table grows to 1500, the footer still ends at the new bottom.
  EXPECT_EQ(t->Footer->GetTop() + t->Footer->GetHeight(), 1500);

  t->Footer->Placement = 2;
  // Placement 2 is rejected both when computing the top and when setting the bounds.
  EXPECT_EQ(MessageOf([&] { t->Footer->GetTopPos(); }),
            QStringLiteral("Ungültige Tabellenfußplazierung."));
  EXPECT_EQ(MessageOf([&] { t->Footer->InitBounds(); }),
            QStringLiteral("Ungültige Tabellenfußplazierung."));
}

TEST_F(PrintLayout, TablePartsDrawTheirRulingLines) {
  auto t = MakeTable(v);
  t->Row->Lines = tablelines::Left | tablelines::Bottom;
  platform::tCanvasLog log;
  platform::tCanvasLogScope scope(log);
  TestPage page;
  // Printed as row 3 at y offset 330, so the row's 120..220 becomes 450..550.
  tFormularPrintingPart part(&page, t->Row.get(), nullptr, 0, 330, 3, -1);
  part.Print();
  auto lines = Calls(log, "Polyline");
  ASSERT_EQ(lines.size(), 2u);
  // The left line runs down the row's left edge and comes before the bottom line along its lower
  // edge.
  EXPECT_EQ(lines[0].Args, Args({0, 450, 0, 550}));
  EXPECT_EQ(lines[1].Args, Args({0, 550, 1000, 550}));
  log.Clear();
  tFormularPrintingPart header(&page, t->Header.get(), nullptr, 0, 0, 0, -1);
  header.Print();
  EXPECT_TRUE(Calls(log, "Polyline").empty());  // no lines attribute value
}

TEST_F(PrintLayout, TableAttributesReachItsParts) {
  auto t = MakeTable(v);
  tAttributeSet set;
  t->GetAttributeSet(set);
  // The table reports the part attributes 39 to 43 as its own.
  for (int n : {39, 40, 41, 42, 43}) EXPECT_TRUE(set.Contains(n)) << n;
  tFormularObjectAttributesRec rec;
  rec.Left = 100;
  rec.Top = 50;
  rec.RowLines = 5;
  rec.MinRowCount = 2;
  // Attributes 0 and 1 carry Left and Top, 40 the row lines and 43 the minimum row count. Moving
  // the table to (100,50) moves the row from (0,120,1000,220) to (100,170,1100,270).
  EXPECT_TRUE(t->SetAttributes(MakeAttributeSet({0, 1, 40, 43}), rec));
  EXPECT_EQ(t->Row->Bounds, (tRect{100, 170, 1100, 270}));
  EXPECT_EQ(t->Header->Bounds.Left, 100);
  EXPECT_EQ(t->Row->Lines, 5);
  EXPECT_EQ(t->MinRowCount, 2);
  QString s;
  t->GetMenuItemText(1, s);
  EXPECT_EQ(s, QStringLiteral("Datenklasse ..."));
}

TEST_F(PrintLayout, TableDesignerOperations) {
  auto t = MakeTable(v);
  std::vector<QString> calls;
  v.OnSelectTableClass = [&](tPrintingVersion&, tFormularObject*, int mode) {
    calls.push_back(QStringLiteral("class %1").arg(mode));
    return mode == 0;
  };
  v.OnExecuteTableDlg = [&](tPrintingVersion&, tFormularObject*) {
    calls.push_back(QStringLiteral("table"));
    return true;
  };
  v.OnExecuteObjectDlg = [&](tPrintingVersion&, tFormularObject*, int kind) {
    calls.push_back(QStringLiteral("object %1").arg(kind));
    return true;
  };
  // The new header gets height 60, and the row follows at 60 + 20 = 80.
  EXPECT_TRUE(t->EditNewObject());
  EXPECT_EQ(t->Header->Bounds, (tRect{0, 0, 1000, 60}));
  EXPECT_EQ(t->Row->Bounds.Top, 80);  // below the new header and its spacing
  // The expected list holds EditNewObject's class choice (mode 0) and table dialog, then one
  // handler call for each of menu items 0, 1 and 2.
  for (int i = 0; i < 3; ++i) t->ExecuteMenuItem(i);
  EXPECT_EQ(calls, (std::vector<QString>{QStringLiteral("class 0"), QStringLiteral("table"),
                                         QStringLiteral("table"), QStringLiteral("class 1"),
                                         QStringLiteral("object 12")}));
  tv.CanvasLog.Clear();
  t->Header->Visible = 0;
  t->Draw(&tv.Canvas);
  // The silver outline of the table, then the row and the footer (the hidden header is not drawn).
  auto outlines = tv.CanvasLog.Of(QStringLiteral("Polyline"));
  ASSERT_FALSE(outlines.empty());
  // The outline is a closed five-point polyline around (0,0,1000,1000).
  EXPECT_EQ(outlines[0].Args, Args({0, 0, 1000, 0, 1000, 1000, 0, 1000, 0, 0}));
}
