/*
 * Tests the metafile recorder. Pages are recorded between StartPage and EndPage, only a bounded
 * number of them are kept, and they are replayed onto a device canvas. The tests also cover its
 * misuse messages, nested measuring pages, y negation by mapping mode, text wrapping and
 * shortening, and proportional bitmap stretching. Helpers record a numbered page holding one text
 * line and capture the exception message of a call. Target paints a 200 x 300 image through a
 * device canvas, and the drawing tests read the canvas calls back by name from a canvas log
 * installed for their scope.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "base/stream/exceptions.h"
#include "common/testsupport.h"
#include "platform/printing/canvas.h"
#include "printing/metafilerecorder.h"

using platform::tCanvasLog;
using platform::tCanvasLogScope;

namespace {

// Returns the Message of the Exception that f throws, or a fixed marker when f throws nothing, so
// a missing throw fails the comparison instead of passing silently.
QString messageOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const Exception& e) {
    return e.Message();
  }
  return QStringLiteral("<no exception>");
}

void recordPage(tMetaFileRecorder& r, int32_t no) {
  r.StartPage(no);
  r.TextOut(10, 10, QStringLiteral("Seite %1").arg(no));
  r.EndPage();
}

struct Target {
  QImage image{200, 300, QImage::Format_RGB32};
  QPainter painter{&image};
  // Both resolutions are 25.4, which the replay test reads as one pixel per millimetre.
  platform::tDeviceCanvas canvas{&painter, 25.4, 25.4, {}};
};

}  // namespace

TEST(MetaFileRecorder, KeepsTenPagesAndRecordsADroppedPageAgainOnRequest) {
  tMetaFileRecorder r;
  std::vector<int32_t> requested;
  // DrawPage calls this for a page that was dropped. The handler logs the number and records the
  // page again, so DrawPage then has something to replay.
  r.OnRequestPage = [&](int32_t no) {
    requested.push_back(no);
    recordPage(r, no);
  };
  // Eleven pages against a limit of ten: afterwards page 1, the lowest, is gone and page 2 is the
  // oldest held.
  for (int no = 1; no <= 11; ++no) recordPage(r, no);
  ASSERT_EQ(r.Pages().size(), 10u);
  EXPECT_EQ(r.FindPage(1), nullptr);
  EXPECT_EQ(r.Pages().front()->PageNo, 2);

  Target t;
  r.DrawPage(&t.canvas, 5, 0, 0);  // recorded: no request
  r.DrawPage(&t.canvas, 1, 0, 0);  // dropped: recorded again once
  // The second draw finds page 1 recorded again, so the request list stays at {1}.
  r.DrawPage(&t.canvas, 1, 0, 0);
  EXPECT_EQ(requested, std::vector<int32_t>{1});
  // Recording page 1 again dropped the lowest page then held, page 2.
  EXPECT_EQ(r.FindPage(2), nullptr);
  EXPECT_NE(r.FindPage(1), nullptr);
}

TEST(MetaFileRecorder, ReportsMisuseWithItsMessages) {
  tMetaFileRecorder r;
  Target t;
  EXPECT_EQ(messageOf([&] { r.DrawPage(&t.canvas, 5, 0, 0); }), QStringLiteral("Seite 5 wurde nicht aufgezeichnet."));
  EXPECT_EQ(messageOf([&] { r.StretchDrawPage(nullptr, 5, {}); }), QStringLiteral("Ungültige Zeichenfläche."));
  EXPECT_EQ(messageOf([&] { r.EndPage(); }), QStringLiteral("Keine Seite angefangen."));
  EXPECT_EQ(messageOf([&] { r.LineTo(1, 1); }),
            QStringLiteral("Fehler bei Zeichenoperation. Keine aktuelle Seite vorhanden."));
  EXPECT_EQ(messageOf([&] { r.GetFont(); }),
            QStringLiteral("Fehler bei Zeichenoperation. Keine aktuelle Seite vorhanden."));
  r.StartPage(1);
  EXPECT_EQ(messageOf([&] { r.StartPage(2); }), QStringLiteral("Es wurde bereits eine Seite angefangen."));
  EXPECT_EQ(messageOf([&] { r.StartTestPage(); }), QStringLiteral("Es wurde bereits eine Seite angefangen."));
  r.EndPage();
  EXPECT_EQ(messageOf([&] { tPage p(nullptr, 1); }), QStringLiteral("Ungültiger Rekorder."));
  EXPECT_EQ(messageOf([&] { tPage p(&r, -1); }), QStringLiteral("Seitennummer -1 ist ungültig."));
  // With the Debug setting on, the routine name is added.
  SetDebugSettingSource([] { return true; });
  EXPECT_EQ(messageOf([&] { r.EndPage(); }), QStringLiteral("Keine Seite angefangen (tMetaFileRecorder.EndPage)."));
  SetDebugSettingSource(nullptr);
}

TEST(MetaFileRecorder, NestedMeasuringPagesLastUntilTheOutermostEnd) {
  tMetaFileRecorder r;
  r.StartTestPage();
  tPage* measuring = r.CurrentPage();
  ASSERT_NE(measuring, nullptr);
  r.StartTestPage();
  // A nested StartTestPage reuses the same measuring page, and only the outermost EndTestPage
  // removes it.
  EXPECT_EQ(r.CurrentPage(), measuring);
  r.EndTestPage();
  EXPECT_EQ(r.CurrentPage(), measuring);
  EXPECT_GT(r.TextWidth(QStringLiteral("abc")), 0);
  r.EndTestPage();
  EXPECT_EQ(r.CurrentPage(), nullptr);
  EXPECT_EQ(r.TestPage(), nullptr);
  EXPECT_TRUE(r.Pages().empty());
  // A numbered page simply replaces a current measuring page.
  r.StartTestPage();
  r.StartPage(3);
  EXPECT_EQ(r.CurrentPage()->PageNo, 3);
  r.EndPage();
  r.EndTestPage();
}

TEST(MetaFileRecorder, NegatesYInTheMetricMappingModesOnly) {
  tCanvasLog log;
  tCanvasLogScope scope(log);
  // Mode 2 expects every y negated on the canvas (s = -1), while mode 1 passes y unchanged.
  for (int mode : {2, 1}) {
    tMetaFileRecorder r;
    r.MapMode = mode;
    r.StartPage(1);
    r.MoveTo(0, 0);
    r.LineTo(10, 100);
    // Only y values change: in mode 2 the canvas gets 0,0,100,-100,100,-50,50,0.
    r.Pie(0, 0, 100, 100, 100, 50, 50, 0);
    r.Polyline({{1, 2}, {3, 4}});
    EXPECT_GT(r.TextHeight(QStringLiteral("Xg")), 0);
    r.EndPage();
    const int s = mode == 2 ? -1 : 1;
    EXPECT_EQ(log.Of("LineTo").back().Args, (std::vector<int>{10, s * 100}));
    EXPECT_EQ(log.Of("Pie").back().Args, (std::vector<int>{0, 0, 100, s * 100, 100, s * 50, 50, 0}));
    EXPECT_EQ(log.Of("Polyline").back().Args, (std::vector<int>{1, s * 2, 3, s * 4}));
    // Whatever the mode, the recording holds y downward in page units.
    const auto& ops = r.FindPage(1)->Metafile.Ops;
    // The first recorded operation still ends at y = 100 in mode 2, so the negation only affects
    // what reaches the canvas.
    EXPECT_DOUBLE_EQ(ops.front().points.back().y(), 100.0);
  }
}

TEST(MetaFileRecorder, StartingARecordedPageAgainClearsItsDrawing) {
  tMetaFileRecorder r;
  QStringList events;
  r.OnStartPage = [&](int32_t n) { events << QStringLiteral("start %1").arg(n); };
  r.OnEndPage = [&](int32_t n) { events << QStringLiteral("end %1").arg(n); };
  r.StartPage(1);
  r.LineTo(10, 10);
  r.LineTo(20, 20);
  r.EndPage();
  EXPECT_EQ(r.FindPage(1)->Metafile.Ops.size(), 2u);
  // Recording page 1 again replaces its two operations with the one new LineTo, and both start/end
  // callbacks fire for each pass.
  r.StartPage(1);
  r.LineTo(5, 5);
  r.EndPage();
  EXPECT_EQ(r.FindPage(1)->Metafile.Ops.size(), 1u);
  EXPECT_EQ(events, (QStringList{"start 1", "end 1", "start 1", "end 1"}));
}

class WrapTest : public ::testing::Test {
 protected:
  // Every character 10 wide, every line 40 high.
  void SetUp() override {
    log.Metrics = {10, 40};
    r.StartPage(1);
  }
  void TearDown() override { r.EndPage(); }
  tCanvasLog log;
  tCanvasLogScope scope{log};
  tMetaFileRecorder r;
};

TEST_F(WrapTest, WrapsAtBlanksLineBreaksAndSplitsLongWords) {
  struct Case {
    const char* text;
    int width;
    QStringList lines;
  } cases[] = {
      {"ab\r\ncd", 100, {"ab", "cd"}},
      {"ab\n\rcd", 100, {"ab", "cd"}},
      {"eins zwei drei", 100, {"eins ", "zwei drei"}},
      // Five characters of width 10 stay below 60, the sixth does not.
      {"Arbeitsablauf", 60, {"Arbei", "tsabl", "auf"}},
      {"kurz  ", 100, {"kurz"}},
  };
  for (const Case& c : cases) {
    log.Clear();
    int n = 0;
    // A result of -1 means all of the text was placed, and n receives the number of lines drawn.
    // For example, "zwei drei" is 9 characters, 90 wide, so it fits below 100 on one line.
    const qsizetype rest = r.WrapTextOut(QString::fromUtf8(c.text), tRect{0, 0, c.width, 1000}, 0, true, n);
    const QStringList drawn = log.Texts();
    EXPECT_EQ(drawn, c.lines) << c.text;
    EXPECT_EQ(n, drawn.size()) << c.text;
    EXPECT_EQ(rest, -1) << c.text;
  }
}

TEST_F(WrapTest, DrawsLineByLineAndReturnsWhatDidNotFit) {
  int n = 0;
  const QString text = QStringLiteral("aaa bbb ccc");
  // Room for two lines of height 50 (the text height is 40: offset (50-40) div 2 = 5).
  const qsizetype rest = r.WrapTextOut(text, tRect{100, 200, 150, 300}, 50, true, n);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(text.mid(rest), QStringLiteral("ccc"));
  const auto outs = log.Of("TextOut");
  ASSERT_EQ(outs.size(), 2u);
  // The first line sits at 200 + 5, negated to -205. The next line is one line height (50) lower,
  // at -255, and the returned index points at "ccc".
  EXPECT_EQ(outs[0].Args, (std::vector<int>{100, -205}));
  EXPECT_EQ(outs[1].Args, (std::vector<int>{100, -255}));
  EXPECT_EQ(outs[0].TextAlign, 0);
  // Without drawing nothing reaches the canvas; a rectangle lower than a line takes nothing.
  log.Clear();
  EXPECT_EQ(r.WrapTextOut(text, tRect{0, 0, 100, 300}, 0, false, n), -1);
  EXPECT_EQ(n, 2);
  EXPECT_TRUE(log.Of("TextOut").empty());
  // A height of 39 is below the text height of 40, so no line fits: the result is 0 and n is 0.
  EXPECT_EQ(r.WrapTextOut(text, tRect{0, 0, 150, 39}, 0, false, n), 0);
  EXPECT_EQ(n, 0);
  // Text made only of blanks and a line break places nothing and also returns 0.
  EXPECT_EQ(r.WrapTextOut(QStringLiteral("   \r\n"), tRect{0, 0, 150, 300}, 0, false, n), 0);
}

TEST_F(WrapTest, LineCountEndsEvenWhenOneCharacterIsWiderThanTheLine) {
  EXPECT_EQ(r.GetWrapLineCount(QStringLiteral("ab\r\ncd"), 100, 0), 2);
  EXPECT_EQ(r.GetWrapLineCount(QStringLiteral("eins zwei drei"), 100, 0), 2);
  // Each 10-wide character is wider than 5, yet it gets a line of its own, so "abc" counts 3 lines
  // instead of never ending.
  EXPECT_EQ(r.GetWrapLineCount(QStringLiteral("abc"), 5, 0), 3);
  EXPECT_EQ(r.GetWrapLineCount(QString(), 100, 0), 0);
}

TEST_F(WrapTest, ShortenTextAppendsDotsUntilItFits) {
  QString out;
  r.ShortenText(QStringLiteral("Zeitstudie"), 100, out);
  EXPECT_EQ(out, QStringLiteral("Zeitstudie"));
  r.ShortenText(QStringLiteral("Zeitstudie"), 80, out);
  // "Zeits..." is eight characters, exactly 80 wide.
  EXPECT_EQ(out, QStringLiteral("Zeits..."));
  r.ShortenText(QStringLiteral("Zeit"), 20, out);
  // Even the dots alone (30) exceed 20, but they are what remains when no character fits.
  EXPECT_EQ(out, QStringLiteral("..."));
}

TEST(MetaFileRecorder, StretchesBitmapsProportionallyIntoTheBox) {
  tCanvasLog log;
  tCanvasLogScope scope(log);
  tMetaFileRecorder r;
  r.StartPage(1);
  QImage wide(200, 100, QImage::Format_RGB32);
  wide.fill(Qt::red);
  r.StretchDrawBitmap(wide, true, 0, 0, 100, 100);      // height follows: 50, moved down 25
  r.StretchDrawBitmap(wide, true, 0, 0, 400, 100);      // width follows: 200, moved right 100
  r.StretchDrawBitmap(wide, false, 10, 20, 400, 100);   // not proportional: as given
  r.StretchDrawBitmap(wide, true, 10, 20, 0, 50);       // width 0: own size
  r.StretchDrawBitmapRect(wide, true, tRect{0, 0, 100, 100});
  r.StretchDrawBitmap(QImage(), true, 0, 0, 10, 10);    // nothing
  r.EndPage();
  const auto calls = log.Of("StretchImage");
  ASSERT_EQ(calls.size(), 5u);
  // 200 x 100 into a 100 x 100 box gives height 50, centred at (100 - 50) / 2 = 25. On the canvas
  // the y and the height are negated to -25 and -50.
  EXPECT_EQ(calls[0].Args, (std::vector<int>{0, -25, 100, -50}));
  EXPECT_EQ(calls[1].Args, (std::vector<int>{100, 0, 200, -100}));
  EXPECT_EQ(calls[2].Args, (std::vector<int>{10, -20, 400, -100}));
  // A width of 0 falls back to the image's own 200 x 100.
  EXPECT_EQ(calls[3].Args, (std::vector<int>{10, -20, 200, -100}));
  EXPECT_EQ(calls[4].Args, calls[0].Args);
  const auto& img = r.FindPage(1)->Metafile.Ops.front();
  // The recording keeps the same placement in page units with y pointing down: top 25, height 50.
  EXPECT_EQ(img.rect, QRectF(0, 25, 100, 50));
}

TEST(MetaFileRecorder, ReplaysAtThePageSizeOfTheTargetResolution) {
  tMetaFileRecorder r;
  r.SizeMode = 0;
  r.PageWidth = 1000;
  r.PageHeight = 2000;
  r.StartPage(1);
  r.EndPage();
  QStringList played;
  Target t;
  t.canvas.Log = [&](const QString& s) { played << s; };
  // At one pixel per millimetre the 1000 x 2000 page plays as 100 x 200, so a page unit is a tenth
  // of a millimetre. RotateDrawPage adds the 180-degree turn, and StretchDrawPage uses the given
  // rectangle as is.
  r.DrawPage(&t.canvas, 1, 5, 6);   // 25.4 dpi: one pixel per millimetre
  r.RotateDrawPage(&t.canvas, 1, 5, 6);
  r.StretchDrawPage(&t.canvas, 1, tRect{0, 0, 50, 100});
  EXPECT_EQ(played, (QStringList{"Play 1 5,6,100,200", "Play 1 5,6,100,200 rot180", "Play 1 0,0,50,100"}));
}
