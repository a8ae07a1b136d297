/*
 * Tests the form geometry helpers: the angle and length of a line, rectangle normalising,
 * comparison and point hits, resizing by a grab handle, and drawing frames to a recording canvas
 * and to a metafile recorder page, including the exceptions raised for a null target.
 */
#include <gtest/gtest.h>

#include "base/stream/exceptions.h"
#include "dataengine/formgeometry.h"
#include "platform/printing/canvas.h"
#include "printing/metafilerecorder.h"

using platform::tRect;

TEST(FormGeometry, LineAnglesAndLengths) {
  struct Case {
    tLine line;
    int angle, length;
  };
  // Angles are whole degrees counted counter-clockwise with y growing down the page, so a line
  // toward larger y is 270. For (3,4): the angle of -53.13 wraps to 306.87, which rounds to 307,
  // and the length is 5. For (1000,1): -0.057 wraps to 359.94 and rounds to 360, not 0. A
  // point-length line gives 90 and 0.
  const Case cases[] = {
      {{0, 0, 10, 0}, 0, 10},      // right
      {{0, 10, 0, 0}, 90, 10},     // up the page
      {{10, 0, 0, 0}, 180, 10},    // left
      {{0, 0, 0, 10}, 270, 10},    // down the page
      {{0, 0, 10, 10}, 315, 14},
      {{10, 10, 0, 0}, 135, 14},
      {{10, 0, 0, 10}, 225, 14},
      {{0, 10, 10, 0}, 45, 14},
      {{0, 0, 1000, 1}, 360, 1000},  // slightly downward to the right
      {{0, 0, 3, 4}, 307, 5},
      {{5, 5, 5, 5}, 90, 0},
      {{0, 0, 1, 1}, 315, 1},        // 1.414 rounds to 1
      {{0, 0, 5, 12}, 293, 13},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.line.X1 << "," << c.line.Y1 << " -> " << c.line.X2
                                    << "," << c.line.Y2);
    EXPECT_EQ(GetLineAngle(c.line), c.angle);
    EXPECT_EQ(GetLineLength(c.line), c.length);
  }
}

TEST(FormGeometry, Rectangles) {
  tRect r{30, 40, 10, 20};
  // Swaps coordinates so that left ≤ right and top ≤ bottom. A rect with only its y values crossed
  // ends up equal to the fully crossed one.
  NormalizeRect(r);
  EXPECT_EQ(r, (tRect{10, 20, 30, 40}));
  tRect half{10, 40, 30, 20};
  NormalizeRect(half);
  EXPECT_EQ(half, (tRect{10, 20, 30, 40}));
  EXPECT_TRUE(RectEqual(r, half));
  EXPECT_FALSE(RectEqual(r, tRect{10, 20, 30, 41}));

  EXPECT_TRUE(PointInRect(r, QPoint(10, 20)));  // borders are inside
  EXPECT_TRUE(PointInRect(r, QPoint(30, 40)));
  EXPECT_FALSE(PointInRect(r, QPoint(31, 40)));
  EXPECT_FALSE(PointInRect(r, QPoint(20, 19)));

  struct Case {
    int handle;
    tRect result;
  };
  // With dx 1 and dy 2, handles 1–4 move two corner edges each. Handle 1, for example, moves left
  // and top: {10,20} becomes {11,22}. Handles 5–8 move one edge each, left, top, right and bottom
  // in that order. Handles 0, 9 and -1 leave the rect unchanged.
  const Case cases[] = {
      {0, {10, 20, 30, 40}}, {1, {11, 22, 30, 40}}, {2, {11, 20, 30, 42}},
      {3, {10, 22, 31, 40}}, {4, {10, 20, 31, 42}}, {5, {11, 20, 30, 40}},
      {6, {10, 22, 30, 40}}, {7, {10, 20, 31, 40}}, {8, {10, 20, 30, 42}},
      {9, {10, 20, 30, 40}}, {-1, {10, 20, 30, 40}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ResizeRectByHandle(r, c.handle, 1, 2), c.result) << "handle " << c.handle;
  }
}

TEST(FormGeometry, FramesAndOutlines) {
  platform::tCanvasLog log;
  platform::tRecordingCanvas canvas(log, platform::MM_TEXT);
  // The crossed rect is normalised first and drawn as one closed polyline of five points. The call
  // sets a solid pen of the given colour and width and a clear brush.
  DrawFrame(&canvas, tRect{30, 40, 10, 20}, Qt::red, 3);
  EXPECT_EQ(canvas.Pen().Color, QColor(Qt::red));
  EXPECT_EQ(canvas.Pen().Width, 3);
  EXPECT_EQ(canvas.Pen().Style, platform::tPenStyle::Solid);
  EXPECT_EQ(canvas.Brush().Style, platform::tBrushStyle::Clear);
  ASSERT_EQ(log.Of(QStringLiteral("Polyline")).size(), 1u);
  // Normalised, closed, with the right and bottom edges.
  EXPECT_EQ(log.Of(QStringLiteral("Polyline"))[0].Args,
            (std::vector<int>{10, 20, 30, 20, 30, 40, 10, 40, 10, 20}));

  log.Clear();
  // With true, one is added to the right and bottom before drawing, so {1,2,3,4} is drawn as
  // {1,2,4,5}; with false it is drawn as given.
  FillRectPolygon(canvas, tRect{1, 2, 3, 4}, true);
  FillRectPolygon(canvas, tRect{1, 2, 3, 4}, false);
  const auto filled = log.Of(QStringLiteral("Rectangle"));
  ASSERT_EQ(filled.size(), 2u);
  EXPECT_EQ(filled[0].Args, (std::vector<int>{1, 2, 4, 5}));
  EXPECT_EQ(filled[1].Args, (std::vector<int>{1, 2, 3, 4}));

  try {
    DrawFrame(nullptr, tRect{}, Qt::black, 1);
    FAIL();
  } catch (const EDevException& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Ungültige Zeichenfläche."));
  }
  // On a page of the recorder: the rectangle with the frame's pen and a clear brush.
  {
    platform::tCanvasLog pageLog;
    // The scope routes the recorder's drawing into pageLog. The page's Rectangle entry is checked
    // after EndPage.
    platform::tCanvasLogScope scope(pageLog);
    tMetaFileRecorder recorder;
    recorder.MapMode = platform::MM_TEXT;
    recorder.StartPage(1);
    PrintFrame(&recorder, tRect{10, 20, 30, 40}, Qt::blue, 5);
    EXPECT_EQ(recorder.GetPen().Color, QColor(Qt::blue));
    EXPECT_EQ(recorder.GetPen().Width, 5);
    EXPECT_EQ(recorder.GetBrush().Style, platform::tBrushStyle::Clear);
    recorder.EndPage();
    ASSERT_EQ(pageLog.Of(QStringLiteral("Rectangle")).size(), 1u);
    EXPECT_EQ(pageLog.Of(QStringLiteral("Rectangle"))[0].Args, (std::vector<int>{10, 20, 30, 40}));
  }
  try {
    PrintFrame(nullptr, tRect{}, Qt::black, 1);
    FAIL();
  } catch (const EDevException& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Ungültiger Zeichenflächenrekorder."));
  }
}
