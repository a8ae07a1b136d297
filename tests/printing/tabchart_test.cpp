/*
 * Tests the tab-stop collection, the drawing of tab-separated text and the pie-chart geometry
 * helpers. DrawTabbed runs DrawTabbedText on a recording canvas and returns each logged TextRect
 * call as text, arguments and alignment, checking on the way that the canvas's alignment survives
 * the call. The tab tests build a collection, draw a line split at tab characters and compare each
 * cell's clip rectangle and reference point. The chart tests compare hatch styles per series, sine
 * and cosine in degrees, and segment end points and label positions on a 200-wide square against
 * tables of expected values.
 */
#include <gtest/gtest.h>

#include "base/stream/exceptions.h"
#include "frame/colors.h"
#include "platform/printing/canvas.h"
#include "printing/chartgeometry.h"
#include "printing/tabcollection.h"

using platform::tCanvasLog;
using platform::tRecordingCanvas;
using platform::tRect;

namespace {

struct Drawn {
  QString text;
  std::vector<int> args;  // clip left, top, right, bottom, x, y
  uint16_t align;
};

// The default rectangle is 200 wide from x 10 and 20 high, which all the expected cell coordinates
// below build on.
std::vector<Drawn> DrawTabbed(const tTabCollection& tabs, const QString& text, bool clip,
                              tRect rect = tRect{10, 0, 210, 20}) {
  tCanvasLog log;
  tRecordingCanvas canvas(log, platform::MM_TEXT);
  // Setting baseline alignment first lets the check below tell whether DrawTabbedText put back the
  // alignment it found.
  canvas.SetTextAlign(platform::TA_BASELINE);
  DrawTabbedText(canvas, rect, tabs, text, clip);
  EXPECT_EQ(canvas.TextAlign(), platform::TA_BASELINE) << "the canvas's alignment is restored";
  std::vector<Drawn> out;
  for (const auto& c : log.Of(QStringLiteral("TextRect"))) out.push_back({c.Text, c.Args, c.TextAlign});
  return out;
}

}  // namespace

TEST(TabCollection, KeepsStopsSortedAndDropsADuplicatePosition) {
  tTabCollection tabs;
  EXPECT_EQ(tabs.GetTabAlign(5), 0) << "an empty collection answers 0";
  tabs.AddTab(100, 1);
  // Stops added out of order come back sorted by position, and the second stop at 100 is dropped
  // while the first one's alignment 1 stays.
  tabs.AddTab(0, 0);
  tabs.AddTab(100, 2);
  ASSERT_EQ(tabs.Count(), 2);
  EXPECT_EQ(tabs.GetTabPos(0), 0);
  EXPECT_EQ(tabs.GetTabPos(1), 100);
  EXPECT_EQ(tabs.GetTabAlign(1), 1);
  // 2 is one past the last index, -1 lies below the first, 256 far beyond; each must raise the
  // same message.
  for (int bad : {2, -1, 256}) {
    try {
      tabs.GetTabPos(bad);
      FAIL() << bad;
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), QStringLiteral("Tabulatorindex ausserhalb des gültigen Bereichs."));
    }
  }
  EXPECT_THROW(tabs.GetTabAlign(2), Exception);
}

TEST(TabbedText, FieldsGoIntoTheirCellsWithTheirAlignment) {
  tTabCollection tabs;
  tabs.AddTab(0, 0);
  tabs.AddTab(100, 1);
  // With stops at 0 (left) and 100 (right) and the rectangle starting at x 10, A gets the cell
  // 10..110 with its point 1 inside the left edge at 11, and B gets 110..210 with its point 1
  // inside the right edge at 209; y is 1 below the top.
  auto d = DrawTabbed(tabs, QStringLiteral("A\tB"), true);
  ASSERT_EQ(d.size(), 2u);
  EXPECT_EQ(d[0].text, QStringLiteral("A"));
  EXPECT_EQ(d[0].args, (std::vector<int>{10, 0, 110, 20, 11, 1}));
  EXPECT_EQ(d[0].align, platform::TA_LEFT);
  EXPECT_EQ(d[1].text, QStringLiteral("B"));
  EXPECT_EQ(d[1].args, (std::vector<int>{110, 0, 210, 20, 209, 1}));
  EXPECT_EQ(d[1].align, platform::TA_RIGHT);

  // Without clipping to the cell each field is clipped to the whole rectangle.
  d = DrawTabbed(tabs, QStringLiteral("A\tB"), false);
  EXPECT_EQ(d[1].args, (std::vector<int>{10, 0, 210, 20, 209, 1}));

  // No tab character: the first cell with the first alignment; an empty field is skipped.
  d = DrawTabbed(tabs, QStringLiteral("Nur"), true);
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(d[0].args[4], 11);
  d = DrawTabbed(tabs, QStringLiteral("\tB"), true);
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(d[0].text, QStringLiteral("B"));
}

TEST(TabbedText, CentredFieldsEmptyCollectionsAndTooManyFields) {
  tTabCollection centre;
  centre.AddTab(20, 2);
  centre.AddTab(120, 0);
  // A first stop at 20 with alignment 2 centres the text: its cell runs from 10 + 20 = 30 to 130,
  // and the point is the middle, 80.
  auto d = DrawTabbed(centre, QStringLiteral("M"), true);
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(d[0].args, (std::vector<int>{30, 0, 130, 20, 80, 1}));
  EXPECT_EQ(d[0].align, platform::TA_CENTER);

  // Two tabs in a row leave the middle cell empty; the third field lies beyond the last
  // tab stop and raises.
  tTabCollection two;
  two.AddTab(0, 0);
  two.AddTab(100, 0);
  // The two stops leave no cell for a third field, so "C" throws; "A\t\t" draws only A because its
  // empty fields are skipped.
  EXPECT_THROW(DrawTabbed(two, QStringLiteral("A\t\tC"), true), Exception);
  d = DrawTabbed(two, QStringLiteral("A\t\t"), true);
  EXPECT_EQ(d.size(), 1u);

  tTabCollection none;
  // With no stops every field starts at the rectangle's left edge, 11, and is clipped to the whole
  // rectangle.
  d = DrawTabbed(none, QStringLiteral("A\tB"), true);
  ASSERT_EQ(d.size(), 2u);
  EXPECT_EQ(d[1].args, (std::vector<int>{10, 0, 210, 20, 11, 1})) << "left at the rectangle's edge";
}

TEST(ChartGeometry, HatchStylesBySeries) {
  // Indices 0, 6 and 12 give the same style, so the styles repeat every six series; -1 gives
  // Clear.
  EXPECT_EQ(HatchStyleForIndex(0), brushstyle::BDiagonal);
  EXPECT_EQ(HatchStyleForIndex(6), brushstyle::BDiagonal);
  EXPECT_EQ(HatchStyleForIndex(12), brushstyle::BDiagonal);
  EXPECT_EQ(HatchStyleForIndex(1), brushstyle::FDiagonal);
  EXPECT_EQ(HatchStyleForIndex(5), brushstyle::Vertical);
  EXPECT_EQ(HatchStyleForIndex(-1), brushstyle::Clear);
  EXPECT_NEAR(SinDeg(30), 0.5, 1e-12);
  EXPECT_NEAR(CosDeg(60), 0.5, 1e-12);
}

TEST(ChartGeometry, PieSegmentEndPoints) {
  const tRect square{0, 0, 200, 200};
  struct Case {
    int angle, x, y;
  } cases[] = {{45, 200, 0},   {90, 100, 0},   {180, 0, 100}, {270, 100, 200}, {0, 200, 100},
               {360, 200, 100}, {400, 200, 100}, {-5, 200, 100}, {30, 200, 42},  {120, 42, 0},
               {200, 0, 136},  {300, 158, 200}};
  for (const Case& c : cases) {
    int x = -1, y = -1;
    PieSegmentEndPoint(square, c.angle, x, y);
    EXPECT_EQ(x, c.x) << c.angle;
    EXPECT_EQ(y, c.y) << c.angle;
  }
  // Only the width counts, and the box starts at the rectangle's corner.
  int x = 0, y = 0;
  PieSegmentEndPoint(tRect{50, 10, 150, 500}, 90, x, y);
  EXPECT_EQ(x, 100);
  EXPECT_EQ(y, 10);
}

TEST(ChartGeometry, PieLabelPositions) {
  const tRect square{0, 0, 200, 200};
  struct Case {
    int start, end, x, y;
    uint16_t align;
  } cases[] = {{0, 90, 178, 22, 8},     {90, 180, 22, 22, 10},  {180, 270, 22, 178, 2},
               {270, 360, 178, 178, 0}, {0, 0, 200, 100, 0},     {300, 500, 195, 155, 0}};
  for (const Case& c : cases) {
    int x = -1, y = -1;
    uint16_t a = 99;
    PieLabelPosition(square, c.start, c.end, x, y, a);
    EXPECT_EQ(x, c.x) << c.start << "-" << c.end;
    EXPECT_EQ(y, c.y) << c.start << "-" << c.end;
    EXPECT_EQ(a, c.align) << c.start << "-" << c.end;
  }
}
