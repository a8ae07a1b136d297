// Screen-mask objects and screen-table columns: stored layouts, groups, the designer's
// drawing, fonts, field paths and menus.
#include <gtest/gtest.h>

#include <QFile>
#include <climits>
#include <QTemporaryDir>

#include "common/testsupport.h"
#include "dataengine/forms/printingversion.h"
#include "dataengine/screenmask/screenmaskfield.h"
#include "dataengine/screenmask/screenmaskshapes.h"
#include "dataengine/screenmask/screentableobject.h"
#include "formtestsupport.h"
#include "printlayoutsupport.h"

using fieldtest::LoadedAs;
using fieldtest::Stored;
using formtest::MessageOf;
using platform::tRect;
using printtest::DruckPath;
using printtest::Layout;

namespace {

// A screen mask whose designer hooks draw on a recording canvas in pixels and note what was
// invalidated and which dialogs were asked for.
struct TestMask {
  // Hook installs the version's designer callbacks, so a ScreenMask test starts with every hook
  // set except OnGetDesigner, which TextFontFitsTheObject assigns itself.
  tScreenMaskVersion Version;
  platform::tCanvasLog CanvasLog;
  // The canvas records into CanvasLog in MM_TEXT units (pixels). Tests read both the log and the
  // canvas's current pen, brush and font after a draw.
  platform::tRecordingCanvas Canvas{CanvasLog, platform::MM_TEXT};
  std::vector<tRect> Invalidated;
  // Holds the kind given to each OnExecuteObjectDlg call and -1 for each OnSetFieldAttributes
  // call, so one vector shows the order in which the two dialogs were asked for.
  std::vector<int> Dialogs;
  int Selects = 0;
  // The lambdas capture this, so the TestMask must stay at the same address after Hook runs.
  // ScreenMask calls Hook from its constructor on its own member tm.
  void Hook() {
    Version.OnGetCanvas = [this](tScreenMaskVersion&) { return &Canvas; };
    Version.OnInvalidateRange = [this](tScreenMaskVersion&, tRect r) { Invalidated.push_back(r); };
    Version.OnExecuteObjectDlg = [this](tScreenMaskVersion&, tFormularObject*, int kind) {
      Dialogs.push_back(kind);
      return true;
    };
    // The comma expression counts the call and still answers true, as a confirmed selection.
    Version.OnSelectField = [this](tScreenMaskVersion&, tFormularObject*) { return ++Selects, true; };
    Version.OnSetFieldAttributes = [this](tScreenMaskVersion&, tFormularObject*, int) {
      Dialogs.push_back(-1);
      return true;
    };
  }
};

// PrintFixture registers the form classes and the Druck class info, so every DruckPath resolves in
// these tests. v is a plain alias of the hooked mask version.
struct ScreenMask : ::testing::Test {
  printtest::PrintFixture fixture;
  TestMask tm;
  tScreenMaskVersion& v = tm.Version;
  ScreenMask() { tm.Hook(); }

  // Loads the object from bytes and attaches it to v through InitAfterLoad. A null result is
  // passed back without that step, so the caller's ASSERT reports it.
  template <class T>
  std::unique_ptr<T> Load(const QByteArray& bytes) {
    auto o = LoadedAs<T>(bytes);
    if (o) o->InitAfterLoad(&v);
    return o;
  }
  // Bounds and DragRect start equal, which is the resting state that SetBounds also leaves.
  std::unique_ptr<tScreenMaskRect> Rect(tRect r) {
    auto o = std::make_unique<tScreenMaskRect>(&v);
    o->Bounds = r;
    o->DragRect = r;
    return o;
  }
  // A data field on a Druck path, made through its attributes as a designer would.
  std::unique_ptr<tScreenMaskField> Field(uint16_t nr, tRect bounds) {
    auto f = std::make_unique<tScreenMaskField>(&v);
    f->Bounds = bounds;
    f->DragRect = bounds;
    f->FontName = QStringLiteral("Arial");
    f->FontSize = 8;
    auto path = DruckPath(nr);
    tFormularObjectAttributesRec rec;
    rec.FieldPath = path.get();
    f->SetAttributes(MakeAttributeSet({formattr::FieldPath}), rec);
    return f;
  }
};

// Records each MaskObjectAttributesChanged call as a pair of kind and attribute set, in call
// order.
struct Designer : tFormularDesigner {
  std::vector<std::pair<int, tAttributeSet>> Heard;
  void MaskObjectAttributesChanged(tFormularObject*, int kind, const tAttributeSet& set) override {
    Heard.emplace_back(kind, set);
  }
};

}  // namespace

// ---------------------------------------------------------------- stored layouts

TEST_F(ScreenMask, EveryClassRoundTripsByteForByte) {
  auto zahl = DruckPath(2);
  auto notiz = DruckPath(4);
  tDataFieldAttributes attributes(DruckPath(2)->GetClassField(), nullptr);
  // A path to a class no dictionary knows: the stored set is kept.
  auto foreign = fieldtest::Path(31999, {fieldtest::Fid(31999, 7)});

  // The rectangle layout is the class id 26007 followed by four 32-bit coordinates: left, top,
  // right, bottom.
  const QByteArray rect = Layout().u16(26007).rect(10, 20, 110, 220).b;
  // The right edge (50) lies left of the left edge (100). A line keeps its corners in stored
  // order, and the round trip must not reorder them.
  const QByteArray line = Layout().u16(26008).rect(100, 100, 50, 300).b;
  // After the text come the bytes 2 and 1, a colour and the font name. Then come style 1 and size
  // 10, which the checks on t below confirm in that order.
  const QByteArray text = Layout()
                              .u16(26009).rect(0, 0, 400, 20)
                              .s("Name:").u8(2).u8(1).u32(0x0000FF).s("Arial").u8(1).u8(10).b;
  const QByteArray image = Layout().u16(26010).rect(5, 5, 105, 85).s("logo.png").u8(1).b;
  // The number field stores an 8-byte attribute bit set, then its path, colour, font, style 3 and
  // size 9. Next come HorzAlign 2 and FieldOption 0xBEEF (both checked below), and last its
  // attributes.
  const QByteArray number = Layout()
                                .u16(26011).rect(0, 30, 200, 50)
                                .set({0, 1, 2, 3, 4, 6, 13, 14, 15, 16, 20, 27})
                                .raw(Stored(zahl.get()))
                                .u32(0x112233).s("Arial").u8(3).u8(9)
                                .u8(2).u16(0xBEEF)
                                .raw(Stored(&attributes)).b;
  // The set adds bits 5 and 21 to 23. The four bytes and the word after the font carry the values
  // checked on lt below (HorzAlign 1, WordWrap 1, VertScrollBar 1, FieldOption 7). A zero word
  // closes the record where number stores its attributes.
  const QByteArray longText = Layout()
                                  .u16(26011).rect(0, 60, 200, 160)
                                  .set({0, 1, 2, 3, 4, 5, 6, 13, 14, 15, 16, 20, 21, 22, 23, 27})
                                  .raw(Stored(notiz.get()))
                                  .u32(0).s("Courier New").u8(0).u8(10)
                                  .u8(1).u8(0).u8(1).u8(1).u16(7)
                                  .u16(0).b;
  // The path names class 31999, which no dictionary holds. The field must still load and store
  // these bytes unchanged.
  const QByteArray unresolved = Layout()
                                    .u16(26011).rect(0, 0, 10, 10)
                                    .set({0, 1, 2, 3, 4, 5, 6, 13, 14, 15, 16, 20, 21, 22, 23, 27})
                                    .raw(Stored(foreign.get()))
                                    .u32(0).s("Arial").u8(0).u8(8)
                                    .u8(1).u8(1).u8(0).u8(1).u16(3)
                                    .u16(0).b;
  // A zero word stands where the path would be, so the field loads with no path at all.
  const QByteArray noPath = Layout()
                                .u16(26011).rect(0, 0, 10, 10)
                                .set({0, 1, 2, 3, 4, 6, 13, 14, 15, 16, 20, 27})
                                .u16(0).u32(0).s("Arial").u8(0).u8(8).u8(0).u16(0).u16(0).b;
  // The group stores no bounds: the members' collection only.
  const QByteArray group = Layout()
                               .u16(26006).u16(2).u16(10).u16(5)
                               .raw(rect).raw(text).b;

  // Each layout must load, store back to the same bytes and clone into an object that also stores
  // them. The group's members go through the same path as part of the group.
  for (const QByteArray& bytes : {rect, line, text, image, number, longText, unresolved, noPath, group}) {
    auto o = Load<tScreenMaskObject>(bytes);
    ASSERT_TRUE(o) << bytes.toHex().toStdString();
    EXPECT_EQ(Stored(o.get()), bytes) << o->GetClassID();
    // A clone stores the same.
    EXPECT_EQ(Stored(o->Clone().get()), bytes) << o->GetClassID();
  }

  auto t = Load<tScreenMaskText>(text);
  EXPECT_EQ(t->Text, QStringLiteral("Name:"));
  EXPECT_EQ(t->FontStyle, 1);  // the style comes before the size
  EXPECT_EQ(t->FontSize, 10);
  auto f = Load<tScreenMaskField>(number);
  EXPECT_EQ(f->HorzAlign, 2);
  EXPECT_EQ(f->FieldOption, 0xBEEF);
  EXPECT_EQ(f->GetDataType(), dtInt32);
  auto lt = Load<tScreenMaskField>(longText);
  EXPECT_EQ(lt->HorzAlign, 1);
  EXPECT_EQ(lt->WordWrap, 1);
  EXPECT_EQ(lt->VertScrollBar, 1);
  EXPECT_EQ(lt->FieldOption, 7);

  // A screen-table column: no bounds.
  const QByteArray column = Layout()
                                .u16(26012).s("Betrag").u16(120)
                                .raw(Stored(zahl.get())).raw(Stored(&attributes)).b;
  // A screen-table column attaches to a table version, not to a mask, and its layout has no
  // rectangle.
  tScreenTableVersion table;
  auto c = LoadedAs<tScreenTableObject>(column);
  ASSERT_TRUE(c);
  c->InitAfterLoad(&table);
  EXPECT_EQ(c->TableVersion, &table);
  EXPECT_EQ(c->Caption, QStringLiteral("Betrag"));
  EXPECT_EQ(c->ColumnValue, 120);
  EXPECT_EQ(Stored(c.get()), column);
  // A column answers FindByFieldPath with itself for its own path and with null for any other
  // path.
  EXPECT_EQ(c->FindByFieldPath(zahl.get(), false), c.get());
  EXPECT_EQ(c->FindByFieldPath(notiz.get(), false), nullptr);
}

TEST_F(ScreenMask, ObjectsBelongToAScreenMask) {
  tPrintingVersion print;
  auto r = LoadedAs<tScreenMaskRect>(Layout().u16(26007).rect(0, 0, 1, 1).b);
  // Attaching a mask object to a printing version raises the invalid-cast message, and so does
  // attaching a table column to a mask version.
  EXPECT_EQ(MessageOf([&] { r->InitAfterLoad(&print); }), QStringLiteral("Ungültige Typumwandlung."));
  // A column with caption "A", width 0 and two zero words where the path and the attributes would
  // be.
  auto c = LoadedAs<tScreenTableObject>(Layout().u16(26012).s("A").u16(0).u16(0).u16(0).b);
  EXPECT_EQ(MessageOf([&] { c->InitAfterLoad(&v); }), QStringLiteral("Ungültige Typumwandlung."));
}

TEST_F(ScreenMask, TypeNames) {
  struct Case {
    std::unique_ptr<tScreenMaskObject> obj;
    const char* name;
  };
  std::vector<Case> cases;
  cases.push_back({std::make_unique<tScreenMaskGroup>(&v), "Gruppe"});
  cases.push_back({std::make_unique<tScreenMaskRect>(&v), "Rechteck"});
  cases.push_back({std::make_unique<tScreenMaskLine>(&v), "Linie"});
  cases.push_back({std::make_unique<tScreenMaskText>(&v), "Text"});
  cases.push_back({std::make_unique<tScreenMaskImage>(&v), "Grafik"});
  cases.push_back({Field(2, {0, 0, 100, 20}), "Datenfeld Zahl"});
  for (auto& c : cases) {
    QString s;
    c.obj->GetObjectTypeName(s);
    EXPECT_EQ(s, QString::fromUtf8(c.name));
  }
  // The type counts modulo 128; beyond the known types it is an error.
  struct tOdd : tScreenMaskRect {
    uint8_t Type;
    tOdd(tScreenMaskVersion* v, uint8_t t) : tScreenMaskRect(v), Type(t) {}
    uint8_t GetObjectType() const override { return Type; }
  };
  QString s;
  // 129 counts as type 1 once taken modulo 128, which names a marker. Type 7 lies past the known
  // types and raises an error.
  tOdd(&v, 128 + 1).GetObjectTypeName(s);
  EXPECT_EQ(s, QStringLiteral("Markierung"));
  EXPECT_EQ(MessageOf([&] { tOdd(&v, 7).GetObjectTypeName(s); }), QStringLiteral("Unbekannter Objekttyp."));
}

// ---------------------------------------------------------------- groups

TEST_F(ScreenMask, GroupBoundsFollowTheMembersAndAMoveMovesThem) {
  // The word after the group's class id is the member count, 2, matching the two rectangles that
  // follow.
  const QByteArray bytes = Layout()
                               .u16(26006).u16(2).u16(10).u16(5)
                               .u16(26007).rect(0, 0, 10, 10)
                               .u16(26007).rect(60, 30, 50, 40)  // stored right to left
                               .b;
  auto g = Load<tScreenMaskGroup>(bytes);
  ASSERT_TRUE(g);
  // The group's bounds are the union of its members. Right is 60 although the second member's
  // right edge is 50, so that member's left edge 60 is taken, and its corners count in either
  // order.
  EXPECT_EQ(g->Bounds, (tRect{0, 0, 60, 40}));
  EXPECT_EQ(g->GetLeft(), 0);
  EXPECT_EQ(g->Bounds.Right, 60);
  EXPECT_EQ(g->DragRect, g->Bounds);
  EXPECT_EQ(g->Members.GetObject(0)->MaskVersion, &v);
  // Asking for an index past the member count gives null rather than an error.
  EXPECT_EQ(g->Members.GetObject(5), nullptr);

  // The drag: every member follows, the group's bounds are recomputed at the end.
  g->MoveBy(0, 0, kDragStart);
  g->MoveBy(3, 3, kDragMove);
  g->MoveBy(5, 5, kDragMove);
  EXPECT_EQ(g->DragRect, (tRect{5, 5, 65, 45}));
  EXPECT_EQ(g->Members.GetObject(0)->Bounds, (tRect{0, 0, 10, 10}));
  g->MoveBy(5, 5, kDragEnd);
  EXPECT_EQ(g->Members.GetObject(0)->Bounds, (tRect{5, 5, 15, 15}));
  // The second member moves by 5 with its corner order kept: {60,30,50,40} becomes {65,35,55,45}.
  EXPECT_EQ(g->Members.GetObject(1)->Bounds, (tRect{65, 35, 55, 45}));
  EXPECT_EQ(g->Bounds, (tRect{5, 5, 65, 45}));
  // The members' drag outlines went to the version's canvas.
  EXPECT_FALSE(tm.CanvasLog.Calls.empty());

  // Setting the position moves the members by the same difference.
  tFormularObjectAttributesRec rec;
  // The group stood at (5,5), so a new position of (0,100) moves every member by (-5,+95). The
  // first member goes from {5,5,15,15} to {0,100,10,110}.
  rec.Left = 0;
  rec.Top = 100;
  EXPECT_TRUE(g->SetAttributes(MakeAttributeSet({formattr::Left, formattr::Top}), rec));
  EXPECT_EQ(g->Members.GetObject(0)->Bounds, (tRect{0, 100, 10, 110}));
  EXPECT_EQ(g->Members.GetObject(1)->Bounds, (tRect{60, 130, 50, 140}));
  EXPECT_EQ(g->Bounds, (tRect{0, 100, 60, 140}));

  // Point and rectangle tests ask the members; a group has no handles.
  EXPECT_TRUE(g->ContainsPoint(QPoint(55, 135)));
  EXPECT_FALSE(g->ContainsPoint(QPoint(30, 120)));
  EXPECT_TRUE(g->IsInRect(tRect{-5, 95, 20, 120}));
  // Handle 0 means no handle was hit. Because a group cannot be resized, the cursor stays a cross
  // even on its corner.
  EXPECT_EQ(g->HitTestHandle(QPoint(0, 100)), 0);
  EXPECT_FALSE(g->IsResizable());
  EXPECT_EQ(g->GetCursor(QPoint(0, 100)), Qt::CrossCursor);

  // No member: an empty rectangle; one member: that member's bounds as stored.
  tScreenMaskGroup empty(&v);
  // With no member, RecalcBounds gives an empty rectangle. A single member's bounds are taken
  // without putting its corners in order.
  empty.RecalcBounds();
  EXPECT_EQ(empty.Bounds, tRect{});
  tScreenMaskGroup one(&v);
  one.AddMember(Rect({30, 40, 20, 10}));
  EXPECT_EQ(one.Bounds, (tRect{30, 40, 20, 10}));
}

// A hundred one-member groups nested in each other around one rectangle. The load must leave a
// nonzero stream status, the mark of a damaged file.
TEST_F(ScreenMask, GroupNestedTooDeepIsADamagedFile) {
  Layout l;
  for (int i = 0; i < 100; ++i) l.u16(26006).u16(1).u16(10).u16(5);
  l.u16(26007).rect(0, 0, 1, 1);
  tTVMemoryStream s;
  s.SetData(l.b);
  auto o = s.Get();
  EXPECT_NE(s.GetStatus(), 0);
}

// ---------------------------------------------------------------- lines

TEST_F(ScreenMask, LineHandlesCursorsAndPositionTexts) {
  tScreenMaskLine line(&v);
  // The line runs from (10,50) to (40,10). Handle 1 sits at its start and handle 4 at its end, and
  // a point halfway along hits neither.
  line.Bounds = line.DragRect = {10, 50, 40, 10};
  EXPECT_EQ(line.HitTestHandle(QPoint(12, 48)), 1);
  EXPECT_EQ(line.HitTestHandle(QPoint(44, 14)), 4);
  EXPECT_EQ(line.HitTestHandle(QPoint(25, 30)), 0);
  EXPECT_EQ(line.GetCursor(QPoint(40, 10)), Qt::SizeAllCursor);
  EXPECT_EQ(line.GetCursor(QPoint(25, 30)), Qt::CrossCursor);
  // Only the end handle resizes a line.
  EXPECT_EQ(line.GetResizeHandles(), HandleBit(4));
  // A zero-width rectangle of height 1 is still a line. One whose corners coincide has no length
  // and is refused.
  EXPECT_TRUE(line.HasValidSize(tRect{0, 0, 0, 1}));
  EXPECT_FALSE(line.HasValidSize(tRect{3, 3, 3, 3}));

  QString s;
  // Text 1 is the start's X. Text 3 is the length: dx 30 and dy -40 give sqrt(900 + 1600) = 50.
  // Text 4 is the angle: atan(40/30) = 53.13 degrees, shown as 53.
  line.GetPositionText(1, s);
  EXPECT_EQ(s, QStringLiteral("X 10 [Pixel]"));
  line.GetPositionText(3, s);
  EXPECT_EQ(s, QStringLiteral("L 50 [Pixel]"));  // 30 right, 40 up
  line.GetPositionText(4, s);
  EXPECT_EQ(s, QStringLiteral("W 53 [°]"));
  line.DragRect = {10, 10, 10, 40};  // straight down
  line.GetPositionText(4, s);
  EXPECT_EQ(s, QStringLiteral("W 270 [°]"));
  line.GetPositionText(5, s);
  EXPECT_EQ(s, QString());
  // Corners far apart (a damaged file) give the largest length, not an overflow.
  line.DragRect = {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};
  line.GetPositionText(3, s);
  EXPECT_EQ(s, QStringLiteral("L 2147483647 [Pixel]"));

  // Draw gives a single polyline with a black pen. DrawXOR then leaves a dotted blue pen on the
  // canvas.
  line.Draw(&tm.Canvas);
  ASSERT_EQ(tm.CanvasLog.Of(QStringLiteral("Polyline")).size(), 1u);
  EXPECT_EQ(tm.Canvas.Pen().Color, QColor(Qt::black));
  line.DrawXOR(&tm.Canvas);
  EXPECT_EQ(tm.Canvas.Pen().Color, QColor(0, 0, 255));
  EXPECT_EQ(tm.Canvas.Pen().Style, platform::tPenStyle::Dot);
}

// ---------------------------------------------------------------- texts and fonts

TEST_F(ScreenMask, TextFontFitsTheObject) {
  // At 96 dpi, 12 points are 16 pixels, too tall for a 10-pixel object. 8 points give 11 pixels
  // (see the image test), so 7 points, 9 pixels, is the largest size that fits.
  tScreenMaskText t(&v);
  t.Bounds = t.DragRect = {0, 0, 100, 10};
  t.FontName = QStringLiteral("Arial");
  t.FontSize = 12;  // 16 pixels at 96 dpi
  t.BoundsChanged();
  EXPECT_EQ(t.FontSize, 7);
  EXPECT_EQ(std::abs(ScreenFontHeight(t.FontSize)), 9);

  // A new object gets the same reduction, then its dialog.
  tScreenMaskText n(&v);
  n.Bounds = n.DragRect = {0, 0, 100, 10};
  n.FontSize = 12;
  EXPECT_TRUE(n.EditNewObject());
  EXPECT_EQ(n.FontSize, 7);
  EXPECT_EQ(tm.Dialogs, std::vector<int>{maskdlg::Text});

  // A larger size grows the object upward: the lower edge stays.
  Designer d;
  v.OnGetDesigner = [&](tScreenMaskVersion&) { return &d; };
  tFormularObjectAttributesRec rec;
  rec.FontSize = 12;
  const tAttributeSet set = MakeAttributeSet({formattr::FontSize});
  EXPECT_TRUE(t.SetAttributes(set, rec));
  EXPECT_EQ(t.Bounds, (tRect{0, -6, 100, 10}));
  ASSERT_EQ(d.Heard.size(), 1u);
  EXPECT_EQ(d.Heard[0].first, maskobj::Text);
  EXPECT_EQ(d.Heard[0].second, set);

  // Texts are cut to 255 characters.
  rec.Text = QString(300, u'x');
  t.SetAttributes(MakeAttributeSet({formattr::Text}), rec);
  EXPECT_EQ(t.Text.size(), 255);
}

// The rectangle has zero size, and the checks cover only the text call's arguments. The ampersand
// is kept as text because of DT_NOPREFIX. 10 points give a height of -13 (13.33 pixels).
TEST_F(ScreenMask, TextDrawsOneAlignedLine) {
  tScreenMaskText t(&v);
  t.Bounds = {100, 40, 0, 0};
  t.Text = QStringLiteral("&Name");
  t.FontName = QStringLiteral("Arial");
  t.FontSize = 10;
  t.HorzAlign = 2;
  t.VertAlign = 1;
  t.Draw(&tm.Canvas);
  const auto calls = tm.CanvasLog.Of(QStringLiteral("DrawTextEx"));
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].Text, QStringLiteral("&Name"));
  EXPECT_EQ(calls[0].FontHeight, -13);
  // HorzAlign 2 maps to DT_RIGHT and VertAlign 1 to DT_VCENTER.
  EXPECT_EQ(calls[0].Args.back(),
            static_cast<int>(platform::DT_NOPREFIX | platform::DT_SINGLELINE | platform::DT_RIGHT |
                             platform::DT_VCENTER));
}

// ---------------------------------------------------------------- pictures

TEST_F(ScreenMask, PicturesDrawOrShowTheirNameAndReportAFailureOncePerName) {
  // A file that starts like a PNG but holds no image, so loading it fails.
  QTemporaryDir dir;
  const QString bad = dir.filePath(QStringLiteral("kaputt.png"));
  {
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("\x89PNG\r\n\x1a\nnot really");
  }
  testsupport::presenter().clear();

  // A missing file draws the red placeholder text in 8-point Arial, centred, and shows no message.
  // Only a file that exists but cannot be loaded is reported.
  tScreenMaskImage none(&v);
  none.Bounds = {0, 0, 200, 100};
  none.FileName = dir.filePath(QStringLiteral("fehlt.png"));
  none.Draw(&tm.Canvas);
  auto calls = tm.CanvasLog.Of(QStringLiteral("DrawTextEx"));
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].Text, QStringLiteral("- ungültig -"));
  EXPECT_EQ(calls[0].FontName, QStringLiteral("Arial"));
  EXPECT_EQ(calls[0].FontHeight, -11);  // 8 points
  EXPECT_EQ(tm.Canvas.Font().Color, QColor(255, 0, 0));
  EXPECT_EQ(calls[0].Args.back(),
            static_cast<int>(platform::DT_NOPREFIX | platform::DT_SINGLELINE | platform::DT_CENTER |
                             platform::DT_VCENTER));
  EXPECT_TRUE(testsupport::presenter().texts().isEmpty());

  tScreenMaskImage broken(&v);
  broken.Bounds = {0, 0, 200, 100};
  broken.FileName = bad;
  // Three draws of the same broken file report once. The canvas still shows the file name in place
  // of the picture.
  for (int i = 0; i < 3; ++i) broken.Draw(&tm.Canvas);
  QStringList shown = testsupport::presenter().texts();
  ASSERT_EQ(shown.size(), 1);
  EXPECT_TRUE(shown[0].startsWith(QStringLiteral("Fehler beim Laden des Bildes \"%1\".\n\r").arg(bad)));
  EXPECT_EQ(tm.CanvasLog.Texts().last(), bad);

  // A new file name is reported again.
  tFormularObjectAttributesRec rec;
  rec.ImageFileName = bad;
  broken.SetAttributes(MakeAttributeSet({formattr::ImageFileName}), rec);
  broken.Draw(&tm.Canvas);
  EXPECT_EQ(testsupport::presenter().texts().size(), 2);
  testsupport::presenter().clear();
}

// ---------------------------------------------------------------- data fields

TEST_F(ScreenMask, FieldPathsSetAttributesAndAlignment) {
  // A number field without an alignment in the request is right-aligned.
  auto f = Field(2, {0, 0, 100, 20});
  EXPECT_EQ(f->HorzAlign, 2);
  ASSERT_TRUE(f->Attributes);
  EXPECT_EQ(f->GetPathText(), QStringLiteral("Zahl"));

  // With an alignment in the request the request holds; a text field stays left.
  auto path = DruckPath(2);
  tFormularObjectAttributesRec rec;
  rec.FieldPath = path.get();
  rec.HorzAlign = 0;
  // With HorzAlignLeft in the set, the requested value 0 replaces the automatic right alignment.
  f->SetAttributes(MakeAttributeSet({formattr::FieldPath, formattr::HorzAlignLeft}), rec);
  EXPECT_EQ(f->HorzAlign, 0);
  // Druck field 1 is a short string and keeps the left alignment.
  EXPECT_EQ(Field(1, {0, 0, 100, 20})->HorzAlign, 0);

  // The path is a copy.
  EXPECT_NE(f->FieldPath.get(), path.get());
  tFormularObjectAttributesRec got;
  EXPECT_TRUE(f->GetAttributes(MakeAttributeSet({formattr::FieldPath}), got));
  EXPECT_EQ(got.FieldPath, f->FieldPath.get());

  // Booleans and media lose the horizontal alignment; long texts gain scroll bars and wrap.
  tAttributeSet set;
  // Field 3 is a boolean and field 4 a flowing text. Their attribute sets differ in alignment,
  // wrap and scroll-bar entries.
  Field(3, {0, 0, 10, 10})->GetAttributeSet(set);
  EXPECT_FALSE(set.Contains(formattr::HorzAlignLeft));
  EXPECT_FALSE(set.Contains(formattr::HorzAlignRight));
  Field(4, {0, 0, 10, 10})->GetAttributeSet(set);
  EXPECT_TRUE(set.Contains(formattr::HorzAlignCenter));
  EXPECT_TRUE(set.Contains(formattr::WordWrap));
  EXPECT_TRUE(set.Contains(formattr::VertScrollBar));

  // A missing or unresolvable path is refused.
  auto foreign = fieldtest::Path(31999, {fieldtest::Fid(31999, 7)});
  // A path to a class that no dictionary knows and a null path raise the same message. The field
  // keeps its previous path, so its type is still dtInt32.
  rec.FieldPath = foreign.get();
  EXPECT_EQ(MessageOf([&] { f->SetAttributes(MakeAttributeSet({formattr::FieldPath}), rec); }),
            QStringLiteral("Ungültiger Datenfeldpfad."));
  rec.FieldPath = nullptr;
  EXPECT_EQ(MessageOf([&] { f->SetAttributes(MakeAttributeSet({formattr::FieldPath}), rec); }),
            QStringLiteral("Ungültiger Datenfeldpfad."));
  EXPECT_EQ(f->GetDataType(), dtInt32);
}

TEST_F(ScreenMask, FieldDrawsItsPathOrInvalid) {
  // A field with a path shows the path text "Zahl" in its own 8-point font (-11), right-aligned as
  // a number.
  auto f = Field(2, {10, 10, 110, 30});
  f->Draw(&tm.Canvas);
  auto texts = tm.CanvasLog.Of(QStringLiteral("DrawTextEx"));
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].Text, QStringLiteral("Zahl"));
  EXPECT_EQ(texts[0].FontHeight, -11);
  EXPECT_EQ(texts[0].Args.back(),
            static_cast<int>(platform::DT_NOPREFIX | platform::DT_SINGLELINE | platform::DT_RIGHT |
                             platform::DT_VCENTER));

  tm.CanvasLog.Clear();
  // Without a path the field ignores its own Courier New 20 and shows the red placeholder in
  // 8-point Arial.
  tScreenMaskField none(&v);
  none.Bounds = {10, 10, 110, 30};
  none.FontName = QStringLiteral("Courier New");
  none.FontSize = 20;
  none.Draw(&tm.Canvas);
  texts = tm.CanvasLog.Of(QStringLiteral("DrawTextEx"));
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].Text, QStringLiteral("- ungültig -"));
  EXPECT_EQ(texts[0].FontName, QStringLiteral("Arial"));
  EXPECT_EQ(texts[0].FontHeight, -11);
  EXPECT_EQ(tm.Canvas.Font().Color, QColor(255, 0, 0));
  EXPECT_FALSE(tm.CanvasLog.Calls.empty());
  // The white box includes its right and bottom edge.
  EXPECT_EQ(tm.CanvasLog.Calls.front().Op, QStringLiteral("Rectangle"));
  // The first drawing call is the white box. Its right and bottom edges are widened by one, from
  // {10,10,110,30} to {10,10,111,31}.
  EXPECT_EQ(tm.CanvasLog.Calls.front().Args, (std::vector<int>{10, 10, 111, 31}));
}

TEST_F(ScreenMask, FieldMenuFollowsThePath) {
  auto foreign = fieldtest::Path(31999, {fieldtest::Fid(31999, 7)});
  tScreenMaskField none(&v);
  tScreenMaskField unresolved(&v);
  // Takes ownership of a clone of the unresolvable path, so this field has a path that names an
  // unknown class.
  unresolved.FieldPath.reset(static_cast<tFieldPath*>(foreign->Clone().release()));
  auto valid = Field(2, {0, 0, 100, 20});
  struct Case {
    tScreenMaskField* field;
    bool enabled[5];
  };
  // Item 0 is always enabled. Item 1 needs any path, items 2 and 3 need a path that resolves, and
  // item 4 is past the menu.
  const Case cases[] = {{&none, {true, false, false, false, false}},
                        {&unresolved, {true, true, false, false, false}},
                        {valid.get(), {true, true, true, true, false}}};
  for (const Case& c : cases)
    for (int i = 0; i < 5; ++i) EXPECT_EQ(c.field->IsMenuItemEnabled(i), c.enabled[i]) << i;

  EXPECT_EQ(valid->GetMenuItemCount(), 4);
  // Index 4 lies past the four items and gives an empty text.
  const char* texts[] = {"Datenfeld auswählen ...", "Datenfeldpfad ...", "Datenfeldeigenschaften ...",
                         "Objekteigenschaften ...", ""};
  for (int i = 0; i < 5; ++i) {
    QString s;
    valid->GetMenuItemText(i, s);
    EXPECT_EQ(s, QString::fromUtf8(texts[i]));
  }

  tFieldPath* shownPath = nullptr;
  // Item 0 selects a field, item 1 shows the path dialog with the field's own path, and item 2
  // calls OnSetFieldAttributes (-1). Item 3 opens the field dialog, and item 7 reaches no hook.
  SetPrintingFieldPathInfoDialog([&](tFieldPath* p) { shownPath = p; });
  valid->ExecuteMenuItem(0);
  valid->ExecuteMenuItem(1);
  valid->ExecuteMenuItem(2);
  valid->ExecuteMenuItem(3);
  valid->ExecuteMenuItem(7);
  // Clears the global dialog hook, whose lambda captures this test's local shownPath.
  SetPrintingFieldPathInfoDialog(nullptr);
  EXPECT_EQ(tm.Selects, 1);
  EXPECT_EQ(shownPath, valid->FieldPath.get());
  EXPECT_EQ(tm.Dialogs, (std::vector<int>{-1, maskdlg::Field}));

  // No dialog while the path does not resolve.
  EXPECT_FALSE(unresolved.ExecuteObjectDlg());
  EXPECT_EQ(tm.Dialogs.size(), 2u);
}

TEST_F(ScreenMask, UnassignedHooksRaise) {
  // A version with no hooks assigned. Menu items, SetBounds and a drag start raise the
  // unassigned-event message, and painting on a null canvas raises the invalid-canvas message.
  tScreenMaskVersion bare;
  tScreenMaskText t(&bare);
  t.Bounds = {0, 0, 50, 20};
  tScreenMaskField f(&bare);
  const QString expected = QStringLiteral("Ereignis nicht zugeordnet.");
  EXPECT_TRUE(MessageOf([&] { t.ExecuteMenuItem(0); }).startsWith(expected));
  EXPECT_TRUE(MessageOf([&] { f.ExecuteMenuItem(0); }).startsWith(expected));
  EXPECT_TRUE(MessageOf([&] { t.SetBounds({0, 0, 10, 10}); }).startsWith(expected));
  EXPECT_TRUE(MessageOf([&] { t.MoveBy(1, 1, kDragStart); }).startsWith(expected));
  EXPECT_EQ(MessageOf([&] { t.Paint(nullptr); }), QStringLiteral("Ungültige Zeichenfläche."));
  EXPECT_EQ(MessageOf([&] { t.PaintXOR(nullptr); }), QStringLiteral("Ungültige Zeichenfläche."));
}

TEST_F(ScreenMask, BoundsAndDrags) {
  auto r = Rect({10, 10, 50, 30});
  // SetBounds also moves DragRect and invalidates twice, first the old area and then the new one,
  // each grown by 10 on every side.
  r->SetBounds({20, 20, 60, 40});
  EXPECT_EQ(r->DragRect, (tRect{20, 20, 60, 40}));
  ASSERT_EQ(tm.Invalidated.size(), 2u);
  EXPECT_EQ(tm.Invalidated[0], (tRect{0, 0, 60, 40}));   // the old area, inflated by 2 x 4 + 2
  EXPECT_EQ(tm.Invalidated[1], (tRect{10, 10, 70, 50}));  // the new one

  // A resize drags a dotted blue outline and ends in new bounds.
  tm.CanvasLog.Clear();
  // Handle 4 takes the whole offset on the right and bottom edges: {20,20,60,40} becomes
  // {20,20,70,45}. Start, move and end draw four dotted outlines in all.
  r->ResizeBy(10, 5, 4, kDragStart);
  r->ResizeBy(10, 5, 4, kDragMove);
  r->ResizeBy(10, 5, 4, kDragEnd);
  EXPECT_EQ(r->Bounds, (tRect{20, 20, 70, 45}));
  EXPECT_EQ(tm.Canvas.Pen().Style, platform::tPenStyle::Dot);
  EXPECT_EQ(tm.CanvasLog.Of(QStringLiteral("Polyline")).size(), 4u);
  EXPECT_EQ(r->GetHandleSize(), 4);

  // Once drawn, a rectangle leaves a black pen and a clear brush on the canvas.
  r->Draw(&tm.Canvas);
  EXPECT_EQ(tm.Canvas.Pen().Color, QColor(Qt::black));
  EXPECT_EQ(tm.Canvas.Brush().Style, platform::tBrushStyle::Clear);
}

TEST_F(ScreenMask, ScreenTableColumnReplacesItsFieldID) {
  tScreenTableVersion table;
  tScreenTableObject c(&table);
  c.FieldPath = DruckPath(2);
  c.Attributes = std::make_unique<tDataFieldAttributes>(c.FieldPath->GetClassField(), nullptr);
  tDataFieldAttributes* before = c.Attributes.get();
  // Field 9 is not on the path, so nothing changes and the attributes object stays the same.
  // Replacing field 2 by field 6 builds new attributes, and the path takes on Menge's type,
  // dtDouble.
  EXPECT_FALSE(c.ReplaceFieldID(fieldtest::Fid(printtest::kDruck, 9), fieldtest::Fid(printtest::kDruck, 8)));
  EXPECT_EQ(c.Attributes.get(), before);
  EXPECT_TRUE(c.ReplaceFieldID(fieldtest::Fid(printtest::kDruck, 2), fieldtest::Fid(printtest::kDruck, 6)));
  EXPECT_NE(c.Attributes.get(), before);
  EXPECT_EQ(c.FieldPath->GetDataType(), dtDouble);
}
