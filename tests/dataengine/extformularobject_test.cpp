// The layout object bases: attributes, handles, cursors, position texts and drags.
#include <gtest/gtest.h>

#include "base/fields/fieldtestsupport.h"
#include "dataengine/forms/printingversion.h"
#include "dataengine/forms/registerforms.h"
#include "formtestsupport.h"

using namespace fieldtest;
using namespace formtest;
using platform::tRect;

namespace {

// A print layout whose canvas logs and whose invalidations are recorded.
struct FormObjects : ::testing::Test {
  Registry registry;
  platform::tCanvasLog log;
  platform::tRecordingCanvas canvas{log, platform::MM_TEXT};
  tPrintingVersion version;
  std::vector<tRect> invalidated;
  FormObjects() {
    RegisterFormularClasses();
    RegisterTestObject();
    // The version gets its canvas through OnGetCanvas and reports invalidated areas through
    // OnInvalidateRange; both land in the fixture for the checks.
    version.OnGetCanvas = [this](tPrintingVersion&) { return &canvas; };
    version.OnInvalidateRange = [this](tPrintingVersion&, tRect r) { invalidated.push_back(r); };
  }
  // Each outline an object draws is one Polyline call; its points are the call's arguments.
  std::vector<std::vector<int>> Outlines() const {
    std::vector<std::vector<int>> r;
    for (const auto& c : log.Of(QStringLiteral("Polyline"))) r.push_back(c.Args);
    return r;
  }
};

// A closed outline: four corners clockwise from top-left and back to the start, ten coordinates.
std::vector<int> Outline(const tRect& r) {
  return {r.Left, r.Top, r.Right, r.Top, r.Right, r.Bottom, r.Left, r.Bottom, r.Left, r.Top};
}

}  // namespace

TEST_F(FormObjects, LineKeepsItsDirectionWhenMoved) {
  // Stored reversed: Left 100 is right of Right 20, Top 50 below Bottom 10.
  tTestObject line(&version, tRect{100, 50, 20, 10});
  tFormularObjectAttributesRec rec;
  ASSERT_TRUE(line.GetAttributes(MakeAttributeSet({0, 1, 2, 3}), rec));
  // Attributes report the normalised box: left 20, top 10, width 80, height 40.
  EXPECT_EQ(rec.Left, 20);
  EXPECT_EQ(rec.Top, 10);
  EXPECT_EQ(rec.Width, 80);
  EXPECT_EQ(rec.Height, 40);
  tRect before;
  line.GetInvalidRect(before);
  rec.Left = 30;
  // Moving left to 30 shifts both x edges by 10 and keeps the reversed order.
  EXPECT_TRUE(line.SetAttributes(MakeAttributeSet({formattr::Left}), rec));
  EXPECT_EQ(line.Bounds, (tRect{110, 50, 30, 10}));
  EXPECT_EQ(line.DragRect, line.Bounds);
  ASSERT_EQ(invalidated.size(), 1u);
  // The area invalidated is the old one, taken before the change.
  EXPECT_EQ(invalidated[0], before);
  // Width and height keep the direction too; an unchanged value changes nothing.
  rec.Width = 50;
  rec.Height = 20;
  EXPECT_TRUE(line.SetAttributes(MakeAttributeSet({formattr::Width, formattr::Height}), rec));
  // The first stored edges stay: right becomes 110-50 = 60 and bottom 50-20 = 30, so width and
  // height keep their reversed sign.
  EXPECT_EQ(line.Bounds, (tRect{110, 50, 60, 30}));
  // The same values again return false.
  EXPECT_FALSE(line.SetAttributes(MakeAttributeSet({formattr::Width, formattr::Height}), rec));
  // Attributes the object does not have are neither read nor written.
  EXPECT_FALSE(line.GetAttributes(MakeAttributeSet({formattr::FontName}), rec));
}

TEST_F(FormObjects, HandlesCursorsAndContainment) {
  const int hs = 10;
  tTestObject o(&version, tRect{100, 100, 200, 300}, hs);
  // A corner handle is hit within hs of the corner on both axes: (90, 90) is handle 1, one pixel
  // further left is nothing.
  EXPECT_EQ(o.HitTestHandle(QPoint(100 - hs, 100 - hs)), 1);
  EXPECT_EQ(o.HitTestHandle(QPoint(100 - hs - 1, 100)), 0);
  EXPECT_EQ(o.HitTestHandle(QPoint(200 + hs, 300 + hs)), 4);
  // Corners are 1 top-left, 2 bottom-left, 3 top-right, 4 bottom-right; edge midpoints are 5 left,
  // 6 top, 7 right, 8 bottom; the centre hits none.
  EXPECT_EQ(o.HitTestHandle(QPoint(200, 100)), 3);
  EXPECT_EQ(o.HitTestHandle(QPoint(100, 300)), 2);
  EXPECT_EQ(o.HitTestHandle(QPoint(150, 100)), 6);
  EXPECT_EQ(o.HitTestHandle(QPoint(150, 300)), 8);
  EXPECT_EQ(o.HitTestHandle(QPoint(200, 200)), 7);
  EXPECT_EQ(o.HitTestHandle(QPoint(100, 200)), 5);
  EXPECT_EQ(o.HitTestHandle(QPoint(150, 200)), 0);

  // Diagonal cursors for the corners, vertical or horizontal ones for the edges, a cross inside.
  EXPECT_EQ(o.GetCursor(QPoint(100, 100)), Qt::SizeFDiagCursor);
  EXPECT_EQ(o.GetCursor(QPoint(200, 300)), Qt::SizeFDiagCursor);
  EXPECT_EQ(o.GetCursor(QPoint(200, 100)), Qt::SizeBDiagCursor);
  EXPECT_EQ(o.GetCursor(QPoint(150, 300)), Qt::SizeVerCursor);
  EXPECT_EQ(o.GetCursor(QPoint(100, 200)), Qt::SizeHorCursor);
  EXPECT_EQ(o.GetCursor(QPoint(150, 200)), Qt::CrossCursor);

  tTestObject small(&version, tRect{20, 20, 10, 10}, 4);  // stored reversed
  // Containment reaches hs beyond the normalised box: left 10 minus 4 is 6, so x 6 is in and 5 is
  // out.
  EXPECT_TRUE(small.ContainsPoint(QPoint(6, 24)));
  EXPECT_FALSE(small.ContainsPoint(QPoint(5, 24)));
  // The test rectangle may be reversed too; the object spanning 10..20 lies inside 10..30 but not
  // inside a rectangle starting at x 11.
  EXPECT_TRUE(small.IsInRect(tRect{30, 30, 10, 10}));
  EXPECT_FALSE(small.IsInRect(tRect{11, 10, 30, 30}));

  tRect r;
  o.GetInvalidRect(r);
  // The invalid area is the box grown by 22 on every side.
  EXPECT_EQ(r, (tRect{100 - 22, 100 - 22, 200 + 22, 300 + 22}));
  // The resize handle mask has no bit for handle 1 and one for handle 8.
  EXPECT_EQ(o.GetResizeHandles() & HandleBit(1), 0);
  EXPECT_NE(o.GetResizeHandles() & HandleBit(8), 0);
}

TEST_F(FormObjects, PositionTextsAndMenu) {
  // Coordinates are tenths of a millimetre, truncated: X from the stored left 1255 is 125, Y from
  // 300 is 30, B from |1000-1255| = 255 is 25, H from 849-300 = 549 is 54.
  tTestObject o(&version, tRect{1255, 300, 1000, 849});
  QString s;
  o.GetPositionText(1, s);
  EXPECT_EQ(s, QStringLiteral("X 125 [mm]"));
  o.GetPositionText(2, s);
  EXPECT_EQ(s, QStringLiteral("Y 30 [mm]"));
  o.GetPositionText(3, s);
  EXPECT_EQ(s, QStringLiteral("B 25 [mm]"));
  o.GetPositionText(4, s);
  EXPECT_EQ(s, QStringLiteral("H 54 [mm]"));
  o.GetPositionText(5, s);
  // Index 5 gives an empty text.
  EXPECT_TRUE(s.isEmpty());
  EXPECT_EQ(o.GetMenuItemCount(), 1);
  o.GetMenuItemText(0, s);
  EXPECT_EQ(s, QStringLiteral("Objekteigenschaften ..."));
  o.GetMenuItemText(1, s);
  EXPECT_TRUE(s.isEmpty());
  // The single menu item throws when no handler is set for it.
  EXPECT_EQ(MessageOf([&] { o.ExecuteMenuItem(0); }), QStringLiteral("Ereignis nicht zugeordnet."));
}

TEST_F(FormObjects, MoveDragDrawsAndErasesTheOutline) {
  tTestObject o(&version, tRect{0, 0, 100, 50});
  // Start draws the outline at the start place.
  o.MoveBy(0, 0, kDragStart);
  o.MoveBy(0, 0, kDragMove);  // unchanged: nothing drawn
  // A changed offset erases the last outline by drawing it again, then draws the moved one.
  o.MoveBy(10, 5, kDragMove);
  QString s;
  o.GetPositionText(1, s);
  // During the drag the position text follows the drag box: left 10 gives X 1.
  EXPECT_EQ(s, QStringLiteral("X 1 [mm]"));
  // End erases the last outline, then sets bounds and drag box.
  o.MoveBy(10, 5, kDragEnd);
  const tRect start{0, 0, 100, 50}, moved{10, 5, 110, 55};
  EXPECT_EQ(Outlines(), (std::vector<std::vector<int>>{Outline(start), Outline(start),
                                                         Outline(moved), Outline(moved)}));
  EXPECT_EQ(o.Bounds, moved);
  EXPECT_EQ(o.DragRect, moved);
  ASSERT_EQ(invalidated.size(), 2u);  // the old area and the new one
  // The old area grown by 22.
  EXPECT_EQ(invalidated[0], (tRect{-22, -22, 122, 72}));

  // A drag that never moved leaves the bounds.
  log.Clear();
  o.MoveBy(0, 0, kDragStart);
  // Without a move before it, the end's offset is ignored.
  o.MoveBy(30, 30, kDragEnd);
  EXPECT_EQ(o.Bounds, moved);
  EXPECT_EQ(o.DragRect, moved);
}

TEST_F(FormObjects, ResizeToZeroWidthIsRefused) {
  tTestObject o(&version, tRect{0, 0, 100, 50});
  // Handle 7 is the right edge; dragging it by -100 would make the width zero.
  o.ResizeBy(0, 0, 7, kDragStart);
  o.ResizeBy(-100, 0, 7, kDragMove);
  o.ResizeBy(-100, 0, 7, kDragEnd);
  // The refused resize leaves the bounds and counts no change, yet the outlines were still drawn
  // and erased.
  EXPECT_EQ(o.Bounds, (tRect{0, 0, 100, 50}));
  EXPECT_EQ(o.DragRect, o.Bounds);
  EXPECT_EQ(o.BoundsChanges, 0);
  EXPECT_EQ(Outlines().size(), 4u);  // drawn, erased, drawn, erased

  o.ResizeBy(0, 0, 4, kDragStart);
  // Handle 4 moves the bottom-right corner by 20 and 30.
  o.ResizeBy(20, 30, 4, kDragMove);
  o.ResizeBy(20, 30, 4, kDragEnd);
  EXPECT_EQ(o.Bounds, (tRect{0, 0, 120, 80}));
  EXPECT_EQ(o.BoundsChanges, 1);
}

TEST_F(FormObjects, VersionLinkAndClone) {
  // The object needs a version both in its constructor and in InitAfterLoad.
  EXPECT_EQ(MessageOf([] { tTestObject o(nullptr, {}); }),
            QStringLiteral("Ungültige Formularversion."));
  tTestObject o(&version, tRect{1, 2, 3, 4});
  EXPECT_EQ(MessageOf([&] { o.InitAfterLoad(nullptr); }),
            QStringLiteral("Ungültige Formularversion."));
  std::unique_ptr<tStreamable> copy = o.Clone();
  auto* c = dynamic_cast<tTestObject*>(copy.get());
  ASSERT_TRUE(c);
  // The clone keeps the source's version.
  EXPECT_EQ(c->Version, &version);
  EXPECT_EQ(c->Bounds, o.Bounds);
  // Stored form: the class ID as 16 bits, the four coordinates as 32 bits each, then a 16-bit
  // zero.
  EXPECT_EQ(Stored(c), Bytes().u16(kTestObjectID).u32(1).u32(2).u32(3).u32(4).u16(0).b);
}

TEST_F(FormObjects, FieldPathOperationsGoThroughAttribute20) {
  Dictionary dictionary;
  tTestObject o(&version, {});
  // A path to field 2 of element 3 of list 4.
  auto list = MakeStreamable<tFieldPath>(kAuftrag);
  list->AddField(Fid(kAuftrag, 4), true, true, 3);
  list->AddField(Fid(kPosition, 2), false, true, -1);
  // Without a path: nothing.
  EXPECT_EQ(o.GetListEntryCount(list.get()), -1);
  EXPECT_EQ(o.FindByFieldPath(list.get(), false), nullptr);
  // The object takes ownership of a clone of the path.
  o.Path.reset(static_cast<tFieldPath*>(list->Clone().release()));
  // The count is the path's index plus one: 3 gives 4.
  EXPECT_EQ(o.GetListEntryCount(list.get()), 4);
  // The true flag requires the same index; false ignores it, as the path with index 5 shows.
  EXPECT_EQ(o.FindByFieldPath(list.get(), true), &o);
  EXPECT_TRUE(o.UsesListEntry(list.get(), 3));
  EXPECT_FALSE(o.UsesListEntry(list.get(), 2));
  auto other = MakeStreamable<tFieldPath>(kAuftrag);
  other->AddField(Fid(kAuftrag, 4), true, true, 5);
  other->AddField(Fid(kPosition, 2), false, true, -1);
  EXPECT_EQ(o.FindByFieldPath(other.get(), false), &o);
  EXPECT_EQ(o.FindByFieldPath(other.get(), true), nullptr);
  // ReplaceFieldID changes the element field in the object's path and reports whether the old ID
  // was there; the second call finds nothing.
  EXPECT_TRUE(o.ReplaceFieldID(Fid(kPosition, 2), Fid(kPosition, 1)));
  EXPECT_EQ(o.Path->GetFieldID(1), Fid(kPosition, 1));
  EXPECT_FALSE(o.ReplaceFieldID(Fid(kPosition, 2), Fid(kPosition, 1)));
}
