/*
 * Tests the canvas that records drawing calls in page units and replays them through a QPainter. A
 * tPageCanvas turns the logical coordinates of a mapping mode into the recording's ops.
 * PlayRecording then scales the recording's Size onto a target rectangle, optionally turned end
 * for end. A tRecordingCanvas given a tCanvasLog only logs its calls and measures text with the
 * log's fixed metrics. The logging printer device is checked for the job steps it logs and the
 * page images it keeps.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "common/testsupport.h"
#include "platform/printing/canvas.h"
#include "platform/printing/printerdevice.h"

using namespace platform;

namespace {

// Replays a recording onto a white image of one pixel per page unit.
QImage replay(const tPageRecording& rec, bool rotate = false) {
  QImage img(static_cast<int>(rec.Size.width()), static_cast<int>(rec.Size.height()), QImage::Format_RGB32);
  img.fill(Qt::white);
  QPainter p(&img);
  tDeviceCanvas c{&p, 254, 254, {}};
  PlayRecording(c, rec, QRectF(0, 0, img.width(), img.height()), rotate);
  p.end();
  return img;
}

// A gray level below 80 of 255 counts as black, so edge pixels of a filled shape need not be pure
// black.
bool isBlack(const QImage& img, int x, int y) { return qGray(img.pixel(x, y)) < 80; }

}  // namespace

TEST(PageCanvas, LogicalUnitsOfTheMappingModesBecomePageUnits) {
  // Each case draws a line from the origin, and its end in page units shows the scale. MM_LOMETRIC
  // keeps numbers but flips y, so (100,-50) lands at (100,50). MM_HIMETRIC divides by ten, so 1000
  // becomes 100. An inch, written as 100 in MM_LOENGLISH or 1440 twips, becomes 254 in both.
  struct Case {
    int mode;
    int x, y;
    double px, py;
  } cases[] = {
      {MM_TEXT, 100, 50, 100, 50},
      {MM_LOMETRIC, 100, -50, 100, 50},
      {MM_HIMETRIC, 1000, -500, 100, 50},
      {MM_LOENGLISH, 100, -100, 254, 254},
      {MM_TWIPS, 1440, -1440, 254, 254},
  };
  for (const Case& c : cases) {
    tPageRecording rec;
    rec.Size = QSizeF(300, 300);
    tPageCanvas canvas(rec, c.mode);
    canvas.MoveTo(0, 0);
    canvas.LineTo(c.x, c.y);
    ASSERT_EQ(rec.Ops.size(), 1u);
    EXPECT_NEAR(rec.Ops[0].points.back().x(), c.px, 1e-9) << c.mode;
    EXPECT_NEAR(rec.Ops[0].points.back().y(), c.py, 1e-9) << c.mode;
  }
}

TEST(PageCanvas, LogsCallsWithFontAndTextAndUsesFixedMetrics) {
  tCanvasLog log;
  // Fixed metrics of 10 units per character and 40 per line, so 'Summe' measures 5 × 10 = 50 and
  // any line is 40 high.
  log.Metrics = {10, 40};
  tRecordingCanvas canvas(log);
  canvas.Font().Name = QStringLiteral("Courier New");
  canvas.Font().Height = -30;
  canvas.Font().Style = fsBold;
  canvas.SetTextAlign(TA_RIGHT);
  canvas.TextOut(500, -200, QStringLiteral("Summe"));
  EXPECT_EQ(canvas.TextWidth(QStringLiteral("Summe")), 50);
  EXPECT_EQ(canvas.TextHeight(QStringLiteral("x")), 40);
  ASSERT_EQ(log.Calls.size(), 1u);
  // The log line carries the position, text, font name, height and style, and the alignment; here
  // fsBold is written as 1 and TA_RIGHT as a2.
  EXPECT_EQ(log.Calls[0].ToString(), QStringLiteral("TextOut(500,-200) 'Summe' Courier New/-30/1 a2"));
}

TEST(PageCanvas, RealFontWidthsScaleWithTheHeight) {
  tPageRecording rec;
  tPageCanvas canvas(rec, MM_LOMETRIC);
  canvas.Font().Name = QStringLiteral("Arial");
  canvas.Font().Height = -40;
  const int w40 = canvas.TextWidth(QStringLiteral("Zeitstudie"));
  canvas.Font().Height = -80;
  const int w80 = canvas.TextWidth(QStringLiteral("Zeitstudie"));
  EXPECT_GT(w40, 100);
  // A negative height doubled from 40 to 80 doubles the width, to within 2 units of rounding.
  EXPECT_NEAR(w80, 2 * w40, 2);
  EXPECT_GT(canvas.TextHeight(QStringLiteral("x")), 0);
}

TEST(PageCanvas, KeptTextMeasuresFollowFontStyleAndMappingMode) {
  // Measures are kept per font and text: a change of any of them measures anew.
  tPageRecording rec;
  tPageCanvas canvas(rec, MM_LOMETRIC);
  canvas.Font().Name = QStringLiteral("Arial");
  canvas.Font().Height = -40;
  const QString t = QStringLiteral("Meßpunkt 1234");
  const int regular = canvas.TextWidth(t);
  const int height = canvas.TextHeight(t);
  canvas.Font().Style = fsBold;
  const int bold = canvas.TextWidth(t);
  canvas.Font().Name = QStringLiteral("Courier New");
  const int mono = canvas.TextWidth(t);
  canvas.Font().Name = QStringLiteral("Arial");
  canvas.Font().Style = 0;
  EXPECT_EQ(canvas.TextWidth(t), regular);
  EXPECT_GT(bold, regular);
  EXPECT_NE(mono, regular);
  EXPECT_NE(canvas.TextWidth(t + QStringLiteral("5")), regular);
  canvas.Font().Height = 40;  // cell height: another em height
  EXPECT_NE(canvas.TextHeight(t), height);
  canvas.Font().Height = -40;
  // In 0.01 mm the font is ten times smaller and its width ten times more units: the same number.
  canvas.SetMapMode(MM_HIMETRIC);
  EXPECT_NEAR(canvas.TextWidth(t), regular, 2);
}

TEST(PageCanvas, ReplayPlacesDrawingStretchedAndTurned) {
  tPageRecording rec;
  rec.Size = QSizeF(200, 100);
  {
    tPageCanvas canvas(rec, MM_LOMETRIC);
    canvas.Pen().Style = tPenStyle::Clear;
    canvas.Brush().Color = Qt::black;
    // In MM_LOMETRIC y runs upward, so the corners (10,-10) and (50,-30) cover page units 10..50
    // across and 10..30 down.
    canvas.Rectangle(10, -10, 50, -30);  // top-left corner of the page
  }
  const QImage straight = replay(rec);
  EXPECT_TRUE(isBlack(straight, 30, 20));
  EXPECT_FALSE(isBlack(straight, 170, 80));
  // Turned, the block moves to the opposite corner: (170,80) is (30,20) mirrored in both axes of
  // the 200×100 page.
  const QImage turned = replay(rec, true);
  EXPECT_FALSE(isBlack(turned, 30, 20));
  EXPECT_TRUE(isBlack(turned, 170, 80));

  // Stretched into a rectangle of half the size at an offset.
  QImage img(300, 300, QImage::Format_RGB32);
  img.fill(Qt::white);
  QPainter p(&img);
  tDeviceCanvas c{&p, 96, 96, {}};
  // The 200×100 page is scaled by one half into the rectangle at (100,100), so page point (30,20)
  // lands at (115,110).
  PlayRecording(c, rec, QRectF(100, 100, 100, 50));
  p.end();
  EXPECT_TRUE(isBlack(img, 115, 110));
  EXPECT_FALSE(isBlack(img, 30, 20));
}

TEST(PageCanvas, PieRunsCounterClockwiseFromStartToEndRadial) {
  tPageRecording rec;
  rec.Size = QSizeF(200, 200);
  {
    tPageCanvas canvas(rec, MM_LOMETRIC);
    canvas.Brush().Color = Qt::black;
    // Box 0..200, start radial to the right (3 o'clock), end radial at the top (12 o'clock):
    // the upper right quarter.
    canvas.Pie(0, 0, 200, -200, 200, -100, 100, 0);
  }
  ASSERT_EQ(rec.Ops.size(), 1u);
  // Angles are kept in sixteenths of a degree: start 0 at 3 o'clock, and a span of 90 × 16 runs
  // counter-clockwise to 12 o'clock.
  EXPECT_EQ(rec.Ops[0].startAngle16, 0);
  EXPECT_EQ(rec.Ops[0].spanAngle16, 90 * 16);
  const QImage img = replay(rec);
  // (150,50) lies in the upper right quarter of the 200×200 page, and (50,150) in the lower left
  // one.
  EXPECT_TRUE(isBlack(img, 150, 50));
  EXPECT_FALSE(isBlack(img, 50, 150));
}

TEST(PageCanvas, DrawTextExBreaksAlignsAndMeasures) {
  tCanvasLog log;
  log.Metrics = {10, 40};
  tPageRecording rec;
  rec.Size = QSizeF(1000, 1000);
  tPageCanvas canvas(rec, MM_TEXT);
  canvas.SetLog(&log);
  tRect r{0, 0, 100, 200};
  // At 10 units per character in a 100-wide box, 'eins zwei' (90) fits on one line and 'drei'
  // breaks to the next. With DT_CALCRECT the rectangle only shrinks to 90 wide by 2 × 40 high, and
  // nothing is recorded.
  EXPECT_EQ(canvas.DrawTextEx(QStringLiteral("eins zwei drei"), r, DT_WORDBREAK | DT_CALCRECT), 14);
  EXPECT_EQ(r, (tRect{0, 0, 90, 80}));  // "eins zwei" and "drei"
  EXPECT_TRUE(rec.Ops.empty());
  r = tRect{0, 0, 100, 200};
  // The '&' is dropped from the recorded text, and 'Ende' is 40 wide, so right alignment in the
  // 100-wide box starts it at x = 60.
  canvas.DrawTextEx(QStringLiteral("&Ende"), r, DT_RIGHT | DT_SINGLELINE | DT_VCENTER);
  ASSERT_EQ(rec.Ops.size(), 1u);
  EXPECT_EQ(rec.Ops[0].text, QStringLiteral("Ende"));
  EXPECT_DOUBLE_EQ(rec.Ops[0].pos.x(), 60.0);
  EXPECT_DOUBLE_EQ(rec.Ops[0].pos.y(), 80.0 + 32.0);  // centred line, baseline at 0.8 of 40
  EXPECT_TRUE(rec.Ops[0].clipped);
}

TEST(LoggingPrinterDevice, LogsJobStepsAndKeepsPageImages) {
  tLoggingPrinterDevice dev;
  dev.SetTitle(QStringLiteral("Test"));
  // The margins are 40 on every side: 40 + 2020 + 40 = 2100 across and 40 + 2890 + 40 = 2970 down.
  EXPECT_EQ(dev.PrintableArea(), QRectF(40, 40, 2020, 2890));
  ASSERT_TRUE(dev.BeginDoc());
  EXPECT_TRUE(dev.EndPage());
  EXPECT_TRUE(dev.NewPage());
  EXPECT_TRUE(dev.EndDoc());
  EXPECT_EQ(dev.Steps(), (QStringList{"BeginDoc Test", "EndPage", "NewPage", "EndDoc"}));
  EXPECT_EQ(dev.PageImages.size(), 2u);
  // Orientation 1 reports the paper wider than tall, 2970 × 2100.
  dev.SetOrientation(1);
  EXPECT_EQ(dev.PaperSize(), QSizeF(2970, 2100));
}
