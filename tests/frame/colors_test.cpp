/*
 * Checks how a palette index and a colour depth are turned into a colour and a hatch style, where
 * the index wraps around a palette whose size depends on the depth. Each wrap moves to the next
 * hatch style. GetIndexColor and GetIndexHatch can take the depth from a source installed with
 * SetColorDepthSource. The file also checks the Qt colour and brush conversions, and the rectangle
 * drawing that lays a white hatch over a solid fill.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "base/stream/exceptions.h"
#include "frame/colors.h"

TEST(IndexColors, PalettesHatchesAndWrapAround) {
  struct Case {
    int depth;
    int32_t index;
    tColorRef color;
    uint8_t hatch;
  };
  // At depth 8 a cycle has 13 colours. Index 14 is aqua again with BDiagonal, 27 takes FDiagonal,
  // 91 = 7 × 13 closes the seventh cycle, and 92 starts over with Solid. Depths 15, 16, 24 and 32
  // use 18 colours: 19 is the second cycle, 18 × 4 + 1 the fifth (DiagCross), and 18 × 7 + 1 is
  // back to Solid. Index 0 and negative indices give black.
  const std::vector<Case> cases = {
      {8, 0, clBlack, brushstyle::Solid},
      {24, -5, clBlack, brushstyle::Solid},
      {8, 1, 0x00FFFF00, brushstyle::Solid},                    // aqua
      {8, 13, 0x00800080, brushstyle::Solid},                   // purple
      {8, 14, 0x00FFFF00, brushstyle::BDiagonal},               // aqua again, hatched
      {8, 27, 0x00FFFF00, brushstyle::FDiagonal},
      {8, 91, 0x00800080, brushstyle::Vertical},                // last of the seventh cycle
      {8, 92, 0x00FFFF00, brushstyle::Solid},                   // the sequence begins again
      {4, 2, 0x00FF0000, brushstyle::Solid},                    // blue
      {24, 1, RGBColor(205, 163, 144), brushstyle::Solid},
      {24, 14, RGBColor(173, 172, 173), brushstyle::Solid},
      {24, 18, RGBColor(99, 99, 99), brushstyle::Solid},
      {24, 19, RGBColor(205, 163, 144), brushstyle::BDiagonal},
      {16, 19, RGBColor(205, 163, 144), brushstyle::BDiagonal},  // 15 and 16 bits: 18 colours
      {15, 14, RGBColor(173, 172, 173), brushstyle::Solid},
      {32, 18 * 4 + 1, RGBColor(205, 163, 144), brushstyle::DiagCross},
      {32, 18 * 7 + 1, RGBColor(205, 163, 144), brushstyle::Solid},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GetIndexColor(c.index, c.depth), c.color) << c.depth << "/" << c.index;
    EXPECT_EQ(GetIndexHatch(c.index, c.depth), c.hatch) << c.depth << "/" << c.index;
  }
}

TEST(IndexColors, DepthComesFromTheInstalledSource) {
  // Without a depth argument the installed source is used: 8 gives the hatched aqua for index 14,
  // and 24 makes that index solid.
  SetColorDepthSource([] { return 8; });
  EXPECT_EQ(GetIndexColor(14), 0x00FFFF00u);
  EXPECT_EQ(GetIndexHatch(14), brushstyle::BDiagonal);
  SetColorDepthSource([] { return 24; });
  EXPECT_EQ(GetIndexHatch(14), brushstyle::Solid);
  // The source is removed again so later tests do not run with this one installed.
  SetColorDepthSource(nullptr);
}

TEST(IndexColors, ColourAndBrushConversions) {
  // The low byte of a tColorRef is red: 0x00336699 gives red 0x99, green 0x66 and blue 0x33.
  EXPECT_EQ(ColorRefToQColor(0x00336699), QColor(0x99, 0x66, 0x33));
  EXPECT_EQ(BrushStyleToQt(brushstyle::Clear), Qt::NoBrush);
  EXPECT_EQ(BrushStyleToQt(brushstyle::FDiagonal), Qt::FDiagPattern);
  EXPECT_EQ(BrushStyleToQt(brushstyle::BDiagonal), Qt::BDiagPattern);
  EXPECT_EQ(BrushStyleToQt(brushstyle::DiagCross), Qt::DiagCrossPattern);
}

TEST(IndexColors, HatchedRectangleIsWhiteLinesOverTheColour) {
  QImage img(40, 40, QImage::Format_RGB32);
  img.fill(Qt::black);
  {
    QPainter p(&img);
    p.setPen(Qt::NoPen);
    // 0x000000FF has its low byte set, so the fill is pure red; the Horizontal hatch is drawn in
    // white over it.
    DrawRectangleOnCanvas(&p, QRect(0, 0, 40, 40), 0x000000FF, brushstyle::Horizontal, false);
    EXPECT_EQ(p.brush().color(), QColor(Qt::white));  // the brush stays as the fill left it
    EXPECT_EQ(p.brush().style(), Qt::HorPattern);
  }
  int red = 0, white = 0, other = 0;
  // One column through the middle must show only red and white rows, with red in most of them.
  for (int y = 0; y < 40; ++y) {
    const QRgb c = img.pixel(20, y);
    if (c == qRgb(255, 0, 0)) ++red;
    else if (c == qRgb(255, 255, 255)) ++white;
    else ++other;
  }
  EXPECT_GT(red, 20);
  EXPECT_GT(white, 2);
  EXPECT_EQ(other, 0);

  // Plain fill with the pen in the colour.
  QImage plain(10, 10, QImage::Format_RGB32);
  plain.fill(Qt::black);
  {
    QPainter p(&plain);
    // With the last argument true the pen takes the fill colour, so the edge pixel (0, 0) is green
    // as well as the inside.
    DrawRectangleOnCanvas(&p, QRect(0, 0, 9, 9), 0x0000FF00, brushstyle::Solid, true);
    EXPECT_EQ(p.pen().color(), QColor(0, 255, 0));
  }
  EXPECT_EQ(plain.pixel(0, 0), qRgb(0, 255, 0));
  EXPECT_EQ(plain.pixel(5, 5), qRgb(0, 255, 0));
}

TEST(IndexColors, MissingCanvasIsRefused) {
  try {
    // A null canvas must throw; FAIL catches the case where the call returns normally.
    DrawIndexRectangleOnCanvas(nullptr, QRect(0, 0, 1, 1), 1, false);
    FAIL();
  } catch (const EDevException& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Ungültige tCanvas-Instanz."));
  }
}
