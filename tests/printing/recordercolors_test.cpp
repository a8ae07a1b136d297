/*
 * Tests the colour-fill helpers that draw rectangles and pies into a metafile recorder. Each test
 * draws onto page 1 of a recorder bound to the fixture's printer and inspects the draw operations
 * recorded there. The colour-depth source is replaced by the fixture's depth field, so a test can
 * switch between 8 and 24 bits midway, and TearDown removes the source again. Calls given a null
 * recorder must raise a developer exception whose message starts with the same text.
 */
#include <gtest/gtest.h>

#include "base/stream/exceptions.h"
#include "printing/recordercolors.h"
#include "printingfixture.h"

namespace {

class RecorderColors : public PrintingTest {
 protected:
  void SetUp() override {
    PrintingTest::SetUp();
    // The lambda reads depth on each call, so changing the field later in a test takes effect at
    // the next draw.
    SetColorDepthSource([this] { return depth; });
    rec.Printer = printer.get();
    // A page must be started before any draw, because Ops() reads the current page's metafile.
    rec.StartPage(1);
  }
  void TearDown() override {
    SetColorDepthSource(nullptr);
    PrintingTest::TearDown();
  }
  const std::vector<platform::tDrawOp>& Ops() { return rec.CurrentPage()->Metafile.Ops; }

  int depth = 24;
  tMetaFileRecorder rec;
};

}  // namespace

TEST_F(RecorderColors, PlainFillDrawsOnceAndPenTooColoursThePen) {
  rec.GetPen().Width = 7;
  // The XY form takes two corners: (100,100) to (300,200) is recorded as a QRectF of width 200 and
  // height 100.
  DrawRectangleXY(&rec, 100, 100, 300, 200, RGBColor(10, 20, 30), 0, true);
  ASSERT_EQ(Ops().size(), 1u);
  EXPECT_EQ(Ops()[0].kind, platform::tDrawOp::Rect);
  EXPECT_EQ(Ops()[0].brush.color(), QColor(10, 20, 30));
  EXPECT_EQ(Ops()[0].brush.style(), Qt::SolidPattern);
  EXPECT_EQ(Ops()[0].rect, QRectF(100, 100, 200, 100));
  EXPECT_EQ(rec.GetPen().Color, QColor(10, 20, 30));
  EXPECT_EQ(rec.GetPen().Width, 7) << "the pen keeps its other settings";

  rec.GetPen().Color = Qt::black;
  // The last argument here is false, so only the brush gets the red and the pen stays black.
  DrawRectangle(&rec, tRect{0, 0, 10, 10}, RGBColor(255, 0, 0), 0, false);
  EXPECT_EQ(rec.GetPen().Color, QColor(Qt::black)) << "without PenToo the pen stays";
}

TEST_F(RecorderColors, HatchedFillDrawsWhiteHatchOverTheColour) {
  // A hatched fill is two operations: first the solid colour, then a white hatch of the given
  // style over it.
  DrawRectangleXY(&rec, 0, 0, 100, 100, RGBColor(0, 0, 255), brushstyle::DiagCross, false);
  ASSERT_EQ(Ops().size(), 2u);
  EXPECT_EQ(Ops()[0].brush.color(), QColor(0, 0, 255));
  EXPECT_EQ(Ops()[1].brush.color(), QColor(Qt::white));
  EXPECT_EQ(Ops()[1].brush.style(), Qt::DiagCrossPattern);
  EXPECT_EQ(rec.GetBrush().Style, platform::tBrushStyle::DiagCross) << "the brush stays as left";
}

TEST_F(RecorderColors, IndexedColoursFollowTheDisplayDepth) {
  depth = 8;
  // At 8 bits index 14 becomes aqua with a backward-diagonal hatch on top; at 24 bits the same
  // index is one plain colour.
  DrawIndexRectangle(&rec, tRect{0, 0, 50, 50}, 14, false);  // aqua, backward diagonal
  ASSERT_EQ(Ops().size(), 2u);
  EXPECT_EQ(Ops()[0].brush.color(), QColor(0, 255, 255));
  EXPECT_EQ(Ops()[1].brush.style(), Qt::BDiagPattern);
  depth = 24;
  DrawIndexRectangleXY(&rec, 0, 0, 50, 50, 14, false);  // plain 14th colour
  ASSERT_EQ(Ops().size(), 3u);
  EXPECT_EQ(Ops()[2].brush.color(), QColor(173, 172, 173));
  DrawIndexRectangleXY(&rec, 0, 0, 50, 50, 0, false);  // black, solid
  ASSERT_EQ(Ops().size(), 4u);
  EXPECT_EQ(Ops()[3].brush.color(), QColor(Qt::black));
}

TEST_F(RecorderColors, PiesAndMissingRecorders) {
  DrawIndexPie(&rec, 0, 0, 200, 200, 200, 100, 100, 0, 19, true);  // first hatched at 24 bits
  ASSERT_EQ(Ops().size(), 2u);
  EXPECT_EQ(Ops()[0].kind, platform::tDrawOp::Pie);
  EXPECT_EQ(Ops()[0].brush.color(), QColor(205, 163, 144));
  EXPECT_EQ(Ops()[1].brush.style(), Qt::BDiagPattern);

  struct Case {
    std::function<void()> call;
    const char* routine;
  } cases[] = {
      {[] { DrawRectangleXY(nullptr, 0, 0, 1, 1, 0, 0, false); }, "JOX_Colors.DrawRectangle"},
      {[] { DrawIndexRectangle(nullptr, tRect{}, 1, false); }, "JOX_Colors.DrawRectangle"},
      {[] { DrawPie(nullptr, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, false); }, "JOX_Colors.DrawPie"},
      {[] { DrawIndexPie(nullptr, 0, 0, 1, 1, 0, 0, 0, 0, 1, false); }, "JOX_Colors.DrawPie"},
  };
  for (const Case& c : cases) {
    try {
      c.call();
      // Reached only if the call didn't throw; FAIL returns from the test body, so the remaining
      // cases would go unchecked.
      FAIL() << c.routine;
    } catch (const EDevException& e) {
      EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Ungültige tMetaFileRecorder-Instanz."))) << c.routine;
    }
  }
}
