// The chart printing: column legend, value collection, page list, table, bars and pie, checked
// on the recorded calls of a printer whose client area the test sets; each chart kind is also
// rendered to PDF.
#include "evaluation/awgrafprinting.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPdfDocument>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>

#include "chartsupport.h"
#include "evaluationsupport.h"
#include "frame/colors.h"
#include "platform/ui/qtprinterdevice.h"
#include "printing/chartgeometry.h"
#include "printing/header.h"
#include "printing/printingcontainer.h"

using namespace chartsupport;

namespace {

// ---------------------------------------------------------------------------------------------
// Column legend

TEST(SpaltenLegende, CaptionsAreUniqueAndRowsFollowTheLongestColumn) {
  // Captions are looked up case-sensitively and must be unique.
  tSpaltenLegende l;
  tSpaltenInfo* a = l.AddSpalte(QStringLiteral("A"), 0, 100, true);
  ASSERT_NE(a, nullptr);
  tSpaltenInfo* b = l.AddSpalte(QStringLiteral("B"), 2, 150, false);
  // A duplicate caption is refused with nullptr, and the legend keeps two columns.
  EXPECT_EQ(l.AddSpalte(QStringLiteral("A"), 2, 999, false), nullptr);
  EXPECT_EQ(l.Count(), 2);
  EXPECT_EQ(a->Width, 100);
  EXPECT_TRUE(a->IsLeftAligned());
  EXPECT_FALSE(b->IsLeftAligned());
  EXPECT_FALSE(b->Fixed);

  // Preset to show that FindSpalte writes the index either way: the position on success, -1 on
  // failure.
  int index = 7;
  EXPECT_TRUE(l.FindSpalte(QStringLiteral("B"), index));
  EXPECT_EQ(index, 1);
  EXPECT_FALSE(l.FindSpalte(QStringLiteral("b"), index));  // case matters
  EXPECT_EQ(index, -1);
  EXPECT_EQ(l.GetSpalteByName(QStringLiteral("X")), nullptr);
  // Indexes outside 0..Count()-1 give nullptr.
  EXPECT_EQ(l.GetSpalte(2), nullptr);
  EXPECT_EQ(l.GetSpalte(-1), nullptr);

  EXPECT_EQ(l.GetRowCount(), 0);
  l.AddSpaltenText(QStringLiteral("A"), QStringLiteral("a1"));
  // An empty text still takes a row; GetText returns it as a single blank.
  l.AddSpaltenText(QStringLiteral("A"), QString());
  l.AddSpaltenText(QStringLiteral("A"), QStringLiteral("a3"));
  l.AddSpaltenText(QStringLiteral("B"), QStringLiteral("b1"));
  // Texts for an unknown caption are dropped.
  l.AddSpaltenText(QStringLiteral("Fehlt"), QStringLiteral("x"));
  // The row count follows the longest column, A with three texts.
  EXPECT_EQ(l.GetRowCount(), 3);
  EXPECT_EQ(a->GetText(1), QStringLiteral(" "));  // an empty text keeps its row as one blank
  EXPECT_EQ(b->GetText(2), QString());             // fewer texts: empty cells
  EXPECT_EQ(a->GetText(3), QString());
  // Only visible columns count: A is visible from the start and B only after the next line, 100 +
  // 150 = 250.
  EXPECT_EQ(l.GetVisibleWidth(), 100);
  b->Visible = true;
  EXPECT_EQ(l.GetVisibleWidth(), 250);

  // GetText counts rows from 1; a 300-character text is cut to 255.
  a->AddText(QString(300, u'x'));
  EXPECT_EQ(a->GetText(3).size(), 255);  // a short string
}

struct Charts : evalsupport::Evaluation {
  // Every Charts test prints on a client area of 2770 by 1900 unless it calls printer.Set.
  ClientPrinter printer{2770, 1900};
};

TEST_F(Charts, FitFontShrinksInTwoStepsAtMost) {
  tMetaFileRecorder recorder;
  recorder.Printer = printer.printer.get();
  recorder.StartTestPage();
  const QString text = QStringLiteral("Eine lange Bezeichnung der Zeile");
  int width[3];
  // The start height and the two smaller steps, 4 apart.
  const int heights[3] = {-35, -31, -27};
  for (int i = 0; i < 3; ++i) {
    recorder.GetFont().Name = QStringLiteral("Arial");
    recorder.GetFont().Height = heights[i];
    // Each width is measured in Arial at one height, so the cases below sit exactly on the limits.
    width[i] = recorder.TextWidth(text);
  }
  ASSERT_GT(width[0], width[1]);
  ASSERT_GT(width[1], width[2]);

  struct Case {
    int width;
    int height;
  };
  // A column width equal to the text's width at a height keeps that height, and one less drops a
  // step; at half the -27 width the font still stops at -27.
  for (const Case c : {Case{width[0], -35}, Case{width[0] - 1, -31}, Case{width[1], -31}, Case{width[1] - 1, -27},
                       Case{width[2], -27}, Case{width[2] / 2, -27}}) {
    tSpaltenInfo col(QStringLiteral("C"), 0, c.width, true, false);
    col.AddText(QStringLiteral("kurz"));
    col.AddText(text);
    // Any start height is replaced by -35 before fitting.
    col.Font.Height = -20;
    col.FitFont(&recorder);
    EXPECT_EQ(col.Font.Height, c.height) << "width " << c.width;
  }
  // Without a recorder only the start height is set.
  tSpaltenInfo col(QStringLiteral("C"), 0, 1, true, false);
  col.AddText(text);
  // With no recorder nothing is measured; only -35 is set.
  col.FitFont(nullptr);
  EXPECT_EQ(col.Font.Height, -35);
  recorder.EndTestPage();
}

// A column caption wider than its text area is written 4 smaller, at most twice, instead of being
// cut at the left of a right-aligned cell; captions that fit keep -35, and the next caption
// starts from -35 again.
TEST_F(Charts, ACaptionWiderThanItsCellIsWrittenSmaller) {
  const QString lang = QStringLiteral("SZ/BZM*AK [h/100]");
  const QString sehrLang = QStringLiteral("SZ/BZM*AK [h/100] und noch viel mehr Text");
  auto chart = MakeAWGrafPrinting<TestChart>(
      std::vector<Spalte>{{QStringLiteral("Nr."), 2, 100, {QStringLiteral("1")}},
                          {lang, 2, 300, {QStringLiteral("1.00")}},
                          {sehrLang, 2, 300, {QStringLiteral("2.00")}},
                          {QStringLiteral("%"), 2, 150, {QStringLiteral("100.00")}}},
      std::vector<std::tuple<int, QString, double>>{{1, QStringLiteral("1"), 1.0}});
  // Records page 1 of the chart on the test printer.
  const Page p = Record(*chart, 1);
  auto kopf = [&](const QString& t) {
    const auto calls = p.TextCalls(t);
    EXPECT_FALSE(calls.empty()) << t.toStdString();  // the header's caption comes first
    return calls.empty() ? platform::tCanvasCall{} : calls[0];
  };
  EXPECT_EQ(kopf(QStringLiteral("Nr.")).FontHeight, -35);
  const auto c = kopf(lang);
  // The text area is the 300 of the column minus 5 on each side.
  EXPECT_GT(c.FontHeight, -35);  // -31 or -27, whichever fits the 290 of the text area
  tMetaFileRecorder messen;
  messen.Printer = printer.printer.get();
  messen.StartTestPage();
  messen.GetFont().Name = QStringLiteral("Arial");
  messen.GetFont().Height = c.FontHeight;
  // The chosen height is the largest that fits: the caption fits in 290 at it and not at the next
  // step down.
  EXPECT_LE(messen.TextWidth(lang), 290);
  messen.GetFont().Height = c.FontHeight - 4;
  EXPECT_GT(messen.TextWidth(lang), 290);
  messen.EndTestPage();
  // Even at -27 the text does not fit, yet no third step follows.
  EXPECT_EQ(kopf(sehrLang).FontHeight, -27);  // no smaller than the second step
  // The shrink does not carry over: the caption after the long ones is back at -35.
  EXPECT_EQ(kopf(QStringLiteral("%")).FontHeight, -35);
}

// ---------------------------------------------------------------------------------------------
// Value collection

TEST(BalkenCollection, ScaleMaxRoundsTheLeadingDigitUp) {
  struct Case {
    double max;
    int32_t scale;
  };
  // Values below 1, including 0, give 1, and 9 becomes 10; a value already on a leading digit goes
  // up one, 10 to 20 and 1000 to 2000; 347 becomes 400 and 99.6 becomes 200. The -5 added first
  // does not lower the maximum.
  for (const Case c : {Case{0.4, 1}, Case{9, 10}, Case{10, 20}, Case{347, 400}, Case{0, 1}, Case{99.6, 200},
                       Case{1000, 2000}}) {
    tBalkenCollection b(60, 20);
    b.Add(1, QString(), -5);
    b.Add(2, QString(), c.max);
    EXPECT_EQ(b.GetScaleMax(), c.scale) << c.max;
  }
  tBalkenCollection empty(60, 20);
  // An empty collection has a sum and maximum of 0 and no element 0.
  EXPECT_EQ(empty.GetSum(), 0);
  EXPECT_EQ(empty.GetMax(), 0);
  EXPECT_EQ(empty.GetElement(0), nullptr);
}

TEST(BalkenCollection, AreaPieSquareAndScales) {
  tBalkenCollection b(60, 20);
  // The area is 1000 wide and 500 high, starting at (100, 200).
  b.SetArea(tRect{100, 200, 1100, 700});
  // Half sides 500 and 250: radius 250 - 20, centred at (600, 450).
  EXPECT_EQ(b.GetPieRect(), (tRect{370, 220, 830, 680}));
  // Bars are 60 high with gaps of 20: bar 0 spans 200..260, and bar 2 starts at 200 + 2 * 80 =
  // 360.
  EXPECT_EQ(b.GetBarTop(0), 200);
  EXPECT_EQ(b.GetBarBottom(0), 260);
  EXPECT_EQ(b.GetBarTop(2), 360);
  // 50 % of 1000 from the left edge 100 is 600.
  EXPECT_EQ(b.PercentToX(50), 600);
  EXPECT_EQ(b.PercentToX(100), 1100);

  // A zero sum gives bars of length 0 (no division).
  EXPECT_EQ(b.ShareToX(5), 100);
  // The label is trimmed of blanks.
  b.Add(1, QStringLiteral(" A "), 1);
  b.Add(2, QString(), 3);
  EXPECT_EQ(b.GetElement(0)->GetText(), QStringLiteral("A"));
  // The sum is 4, so share 1 is a quarter of 1000 from 100, giving 350.
  EXPECT_EQ(b.ShareToX(1), 350);
  // Value 2 of the scale max 4 is half the width: 600.
  EXPECT_EQ(b.ValueToX(2), 600);  // scale max 4
  int x = 0, y = 0;
  // PieX and PieY give the same end point as PieSegmentEndPoint on the pie rectangle.
  PieSegmentEndPoint(b.GetPieRect(), 90, x, y);
  EXPECT_EQ(b.PieX(90), x);
  EXPECT_EQ(b.PieY(90), y);
}

// ---------------------------------------------------------------------------------------------
// Page list

TEST_F(Charts, PagesFollowTheRowsPerPage) {
  auto rows19 = MakeRows(19, true);
  // Client height 1900 minus 250 above the table and 70 below, in rows of 80: 1580 / 80 = 19.
  EXPECT_EQ(rows19->RowsPerPage, (1900 - 250 - 70) / 80);
  EXPECT_EQ(rows19->RowsPerPage, 19);
  // 19 data rows fill page 1, so the sum row opens page 2.
  EXPECT_EQ(rows19->GetPageCount(), 2);
  // The second page holds only the sum row.
  const Page p2 = Record(*rows19, 2);
  EXPECT_EQ(p2.TextCalls(QStringLiteral("Summe: ")).size(), 1u);
  EXPECT_TRUE(p2.TextCalls(QStringLiteral("Zeile 19")).empty());
  // No rectangle starts at 340, so page 2 draws no bars.
  for (const auto& r : p2.Of(QStringLiteral("Rectangle"))) EXPECT_NE(r.Args[1], 340);  // no bars
  // First on its page, the sum row stays in the first body row (340..400) under the closing line.
  const auto summe = p2.TextCalls(QStringLiteral("Summe: "))[0];
  EXPECT_GT(summe.Args[1], 340);
  EXPECT_LT(summe.Args[3], 400);
  const auto lines2 = p2.Lines();
  EXPECT_NE(std::find(lines2.begin(), lines2.end(), std::array<int, 4>{10, 340, 890, 340}), lines2.end());
  EXPECT_NE(std::find(lines2.begin(), lines2.end(), std::array<int, 4>{110, 400, 890, 400}), lines2.end());
  const Page p1 = Record(*rows19, 1);
  EXPECT_EQ(p1.TextCalls(QStringLiteral("Zeile 19")).size(), 1u);
  EXPECT_TRUE(p1.TextCalls(QStringLiteral("Summe: ")).empty());

  // Without a sum row, 19 rows fit one page and 20 need two; no rows and no sum give no page.
  EXPECT_EQ(MakeRows(19, false)->GetPageCount(), 1);
  EXPECT_EQ(MakeRows(20, false)->GetPageCount(), 2);
  EXPECT_EQ(MakeRows(0, false)->GetPageCount(), 0);
  EXPECT_EQ(MakeRows(0, true)->GetPageCount(), 1);  // the sum row alone
}

TEST_F(Charts, SmallClientGivesOnePageWithHeaderAndFrame) {
  // A client 1299 wide or 499 high leaves no room for the table: one page with the header and a
  // frame.
  for (const auto& [w, h] : {std::pair{1299, 1900}, std::pair{2770, 499}}) {
    printer.Set(w, h);
    auto chart = MakeRows(40, true);
    EXPECT_EQ(chart->GetPageCount(), 1) << w << "x" << h;
    const Page p = Record(*chart, 1);
    EXPECT_TRUE(p.TextCalls(QStringLiteral("Zeile 1")).empty());
    ASSERT_FALSE(p.Of(QStringLiteral("Rectangle")).empty());
    // The frame is the last rectangle, from the header's bottom at 270 to the client's corner.
    EXPECT_EQ(p.Of(QStringLiteral("Rectangle")).back().Args, (std::vector<int>{0, 270, w, h}));
    EXPECT_FALSE(p.Texts().isEmpty());  // the page header
  }
}

TEST_F(Charts, PieNeedsTheLargerClient) {
  // Here the pie is drawn only on the 2770 by 1900 client and is left out at 1899 wide or 999
  // high, while the table rows are still written.
  for (const auto& [w, h, pies] : {std::tuple{2770, 1900, true}, std::tuple{1899, 1900, false},
                                   std::tuple{2770, 999, false}}) {
    printer.Set(w, h);
    auto chart = MakeRows(3, false);
    chart->OwnChoices.BarMode = false;
    const Page p = Record(*chart, 1);
    EXPECT_EQ(!p.Of(QStringLiteral("Pie")).empty(), pies) << w << "x" << h;
    EXPECT_EQ(p.TextCalls(QStringLiteral("Zeile 1")).size(), 1u);
  }
}

TEST_F(Charts, APageDroppedByTheRecorderIsDrawnTheSame) {
  // 228 rows at 19 a page make 12 pages, and the sum row makes a 13th.
  auto chart = MakeRows(19 * 12, true);
  ASSERT_EQ(chart->GetPageCount(), 13);
  QImage image(200, 200, QImage::Format_RGB32);
  QPainter painter(&image);
  platform::tDeviceCanvas canvas;
  canvas.Painter = &painter;
  const auto drawLogged = [&](int page) {
    platform::tCanvasLog log;
    // The scope logs every canvas call made while it lives.
    platform::tCanvasLogScope scope(log);
    chart->Recorder->StretchDrawPage(&canvas, page, tRect{0, 0, 200, 140});
    QStringList out;
    for (const auto& c : log.Calls) out << c.ToString();
    return out;
  };
  const QStringList first = drawLogged(1);
  ASSERT_FALSE(first.isEmpty());
  // Drawing eleven other pages makes the recorder drop page 1.
  for (int page = 2; page <= 12; ++page) drawLogged(page);
  EXPECT_EQ(chart->Recorder->FindPage(1), nullptr);  // dropped
  // Yet StretchDrawPage still draws page 1 call for call as before.
  EXPECT_EQ(drawLogged(1), first);
}

// ---------------------------------------------------------------------------------------------
// Table

TEST_F(Charts, TableColumnsStartAtTenWithGapsOfTen) {
  auto chart = MakeRows(2, true);
  const Page p = Record(*chart, 1);
  // Header texts: text area 5 inside each cell; columns 100, 400, 200, 150 wide with gaps of 10.
  const int lefts[] = {10, 120, 530, 740};
  const QString captions[] = {QStringLiteral("Nr."), QStringLiteral("Name"), QStringLiteral("Wert"), QStringLiteral("%")};
  const int widths[] = {100, 400, 200, 150};
  for (int i = 0; i < 4; ++i) {
    const auto calls = p.TextCalls(captions[i]);
    ASSERT_FALSE(calls.empty()) << i;
    EXPECT_EQ(calls[0].Args[0], lefts[i] + 5);
    EXPECT_EQ(calls[0].Args[2], lefts[i] + widths[i] - 5);
    // Header text starts 30 below the header top of 250.
    EXPECT_EQ(calls[0].Args[1], 250 + 30);
  }
  // The header's lines run from x = 10 without a break.
  const auto lines = p.Lines();
  // The header line under the Name caption runs from 110 to 520.
  EXPECT_NE(std::find(lines.begin(), lines.end(), std::array<int, 4>{120 - 10, 280, 520, 280}), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), std::array<int, 4>{10, 280, 110, 280}), lines.end());

  // Rows: 340..400 and 420..480; the sum row moves up under the last data row: 480..540.
  const auto row1 = p.TextCalls(QStringLiteral("Zeile 2"));
  ASSERT_EQ(row1.size(), 1u);
  const auto summe = p.TextCalls(QStringLiteral("Summe: "));
  ASSERT_EQ(summe.size(), 1u);
  const auto wert = p.TextCalls(QStringLiteral("12.50"));
  ASSERT_EQ(wert.size(), 1u);
  EXPECT_EQ(p.TextCalls(QStringLiteral("100 %")).size(), 1u);
  EXPECT_EQ(summe[0].TextAlign, 2);
  // Right-aligned at the text area's right edge, vertically centred in 480..540.
  EXPECT_EQ(summe[0].Args[4], 530 - 10 - 5);
  EXPECT_GT(summe[0].Args[1], 480);
  EXPECT_LT(summe[0].Args[3], 540);
  EXPECT_GT(row1[0].Args[1], 420);
  EXPECT_LT(row1[0].Args[3], 480);
  // The line closing the body at the top of the sum row, from x = 10.
  EXPECT_NE(std::find(lines.begin(), lines.end(), std::array<int, 4>{10, 480, 890, 480}), lines.end());
  // The sum row's bottom line from the label column's left border to the percent column.
  EXPECT_NE(std::find(lines.begin(), lines.end(), std::array<int, 4>{110, 540, 890, 540}), lines.end());
}

TEST_F(Charts, HiddenSumColumns) {
  struct Case {
    int hidden;  // column index hidden
    bool summe;
    bool wert;
    bool prozent;
    int closeTo;  // right end of the sum row's bottom line, 0 for none
  };
  // Hiding the label column (1) drops the whole sum row. Hiding % (3) ends the row's bottom line
  // at the Wert column's right, 530 + 200 = 730. Hiding Wert (2) moves % to 530..680, and the line
  // ends there.
  for (const Case c : {Case{1, false, false, false, 0}, Case{3, true, true, false, 730}, Case{2, true, false, true, 680}}) {
    auto chart = MakeRows(2, true);
    chart->Legend->GetSpalte(c.hidden)->Visible = false;
    // RefreshChart is called after changing visibility so that the layout and page count follow.
    chart->RefreshChart();
    EXPECT_EQ(chart->GetPageCount(), 1);
    const Page p = Record(*chart, 1);
    EXPECT_EQ(!p.TextCalls(QStringLiteral("Summe: ")).empty(), c.summe) << c.hidden;
    EXPECT_EQ(!p.TextCalls(QStringLiteral("12.50")).empty(), c.wert) << c.hidden;
    EXPECT_EQ(!p.TextCalls(QStringLiteral("100 %")).empty(), c.prozent) << c.hidden;
    const auto lines = p.Lines();
    const bool closed = std::any_of(lines.begin(), lines.end(), [&](const auto& l) {
      // Looks for a bottom line of the sum row at y 540 that ends at the expected x.
      return l[1] == 540 && l[3] == 540 && l[2] == c.closeTo;
    });
    EXPECT_EQ(closed, c.closeTo != 0) << c.hidden;
  }
  // Without the label column the sum row does not count for the pages either.
  auto chart = MakeRows(19, true);
  chart->Legend->GetSpalte(1)->Visible = false;
  chart->RefreshChart();
  // 19 rows would need two pages with a sum row; without the label column one page is enough.
  EXPECT_EQ(chart->GetPageCount(), 1);
}

TEST_F(Charts, NoVisibleColumnPutsTheChartAtTheLeftEdge) {
  auto chart = MakeRows(3, false);
  for (int i = 0; i < chart->Legend->Count(); ++i) chart->Legend->GetSpalte(i)->Visible = false;
  chart->RefreshChart();
  const Page p = Record(*chart, 1);
  EXPECT_TRUE(p.TextCalls(QStringLiteral("Zeile 1")).empty());
  // The left margin 10 plus the 70 gap, with no table width in between.
  EXPECT_EQ(chart->Bars->GetLeft(), 10 + 70);
}

// ---------------------------------------------------------------------------------------------
// Bars

TEST_F(Charts, PercentBarsAreSharesOfAllValues) {
  auto chart = MakeAWGrafPrinting<TestChart>(
      std::vector<Spalte>{{QStringLiteral("Nr."), 2, 100, {QStringLiteral("1"), QStringLiteral("2")}}},
      std::vector<std::tuple<int, QString, double>>{{1, QString(), 1}, {2, QString(), 3}});
  // GridStep sets the scale step, here 50 %.
  chart->OwnChoices.GridStep = 50;
  const Page p = Record(*chart, 1);
  const tBalkenCollection& b = *chart->Bars;
  // Left: the margin 10, the 100-wide Nr column, then 70.
  EXPECT_EQ(b.GetLeft(), 10 + 100 + 70);
  EXPECT_EQ(b.GetRight(), 2770 - 70);
  // Bars start 20 below the table header, at 250 + 70.
  EXPECT_EQ(b.Area.Top, 250 + 70 + 20);
  // Scale 0, 50, 100 with "%" after the last number.
  for (const QString& t : {QStringLiteral("0"), QStringLiteral("50"), QStringLiteral("100"), QStringLiteral("%")})
    EXPECT_EQ(p.TextCalls(t).size(), 1u) << t.toStdString();
  // The "%" sits at the x of "100" but is written with another alignment, 8 against 10.
  EXPECT_EQ(p.TextCalls(QStringLiteral("%"))[0].Args[0], p.TextCalls(QStringLiteral("100"))[0].Args[0]);
  EXPECT_EQ(p.TextCalls(QStringLiteral("%"))[0].TextAlign, 8);
  EXPECT_EQ(p.TextCalls(QStringLiteral("100"))[0].TextAlign, 10);
  // The bar rectangles: frame first, then the two bars at 25 % and 75 % of the width.
  std::vector<std::vector<int>> rects;
  for (const auto& c : p.Of(QStringLiteral("Rectangle"))) rects.push_back(c.Args);
  const int l = b.GetLeft(), w = b.GetRight() - b.GetLeft();
  // In percent mode each bar is its value's share of the sum 4: 1 is 25 % and 3 is 75 % of the
  // width, rounded to the nearest point.
  const std::vector<int> bar0{l, 340, l + static_cast<int>(std::nearbyint(w * 0.25)), 400};
  const std::vector<int> bar1{l, 420, l + static_cast<int>(std::nearbyint(w * 0.75)), 480};
  EXPECT_NE(std::find(rects.begin(), rects.end(), bar0), rects.end());
  EXPECT_NE(std::find(rects.begin(), rects.end(), bar1), rects.end());
  // The frame around both bars, from 340 to 480.
  EXPECT_NE(std::find(rects.begin(), rects.end(), std::vector<int>{l, 340, b.GetRight(), 480}), rects.end());

  // Absolute bars: scale top 4, value 3 is 75 % as well, 1 is 25 %; no "%".
  chart->OwnChoices.PercentMode = false;
  chart->OwnChoices.GridStep = 1;
  const Page a = Record(*chart, 1);
  EXPECT_TRUE(a.TextCalls(QStringLiteral("%")).empty());
  EXPECT_EQ(a.TextCalls(QStringLiteral("4")).size(), 1u);
}

TEST_F(Charts, CrowdedScaleLabelsAreLeftOutButTheirLinesDrawn) {
  auto chart = MakeRows(2, false);
  chart->OwnChoices.GridStep = 1;
  const Page p = Record(*chart, 1);
  int dotted = 0;
  for (const auto& l : p.Lines())
    if (l[0] == l[2] && l[1] == 340 && l[3] == 480) ++dotted;
  // Step 1 draws one grid line for each value from 0 to 100.
  EXPECT_EQ(dotted, 101);
  int labels = 0;
  for (int v = 0; v <= 100; ++v) labels += static_cast<int>(p.TextCalls(QString::number(v)).size());
  // Some scale labels are written but not all 101, as the crowded ones are left out.
  EXPECT_GT(labels, 1);
  EXPECT_LT(labels, 101);
}

TEST_F(Charts, GridStepZeroDrawsNoGridAndChangesNothingElse) {
  auto chart = MakeRows(2, false);
  chart->OwnChoices.GridStep = 0;
  const Page p0 = Record(*chart, 1);
  chart->OwnChoices.GridStep = 50;
  const Page p50 = Record(*chart, 1);
  // Without a grid there is no scale label at 50.
  EXPECT_TRUE(p0.TextCalls(QStringLiteral("50")).empty());
  EXPECT_EQ(p0.Of(QStringLiteral("Rectangle")).size(), p50.Of(QStringLiteral("Rectangle")).size());
  for (size_t i = 0; i < p0.Of(QStringLiteral("Rectangle")).size(); ++i)
    EXPECT_EQ(p0.Of(QStringLiteral("Rectangle"))[i].Args, p50.Of(QStringLiteral("Rectangle"))[i].Args);
  EXPECT_EQ(p0.Lines().size() + 3, p50.Lines().size());  // the three grid lines
}

// The fill of the rectangles drawn on a recorded page, in order.
std::vector<QBrush> Fills(tAWGrafPrinting& chart, int page, platform::tDrawOp::Kind kind) {
  // Clearing the recorder makes WritePage record the page afresh with the current choices.
  chart.Recorder->Clear();
  chart.WritePage(page);
  std::vector<QBrush> out;
  // Only ops of the requested kind that have a fill count.
  for (const auto& op : chart.Recorder->FindPage(page)->Metafile.Ops)
    if (op.kind == kind && op.brush.style() != Qt::NoBrush) out.push_back(op.brush);
  return out;
}

TEST_F(Charts, ColourByIndexOrBlackHatch) {
  auto chart = MakeRows(2, false);
  auto colour = Fills(*chart, 1, platform::tDrawOp::Rect);
  auto matches = [&](const std::vector<QBrush>& fills, int index, bool colourMode) {
    return std::any_of(fills.begin(), fills.end(), [&](const QBrush& b) {
      // Colour mode fills solid with the colour of the element's index.
      if (colourMode) return b.color() == ColorRefToQColor(GetIndexColor(index)) && b.style() == Qt::SolidPattern;
      // Hatch mode uses black with the index's hatch style.
      return b.color() == QColor(Qt::black) && b.style() == BrushStyleToQt(HatchStyleForIndex(index));
    });
  };
  EXPECT_TRUE(matches(colour, 1, true));
  EXPECT_TRUE(matches(colour, 2, true));
  chart->OwnChoices.ColourMode = false;
  auto hatch = Fills(*chart, 1, platform::tDrawOp::Rect);
  EXPECT_TRUE(matches(hatch, 1, false));
  EXPECT_TRUE(matches(hatch, 2, false));
  // No colour fill is left in hatch mode.
  EXPECT_FALSE(matches(hatch, 1, true));
}

// ---------------------------------------------------------------------------------------------
// Pie

std::unique_ptr<TestChart> PieChart(std::vector<std::tuple<int, QString, double>> werte) {
  Spalte nr{QStringLiteral("Nr."), 2, 100, {}};
  // The Nr column lists the elements' labels, one row each.
  for (const auto& w : werte) nr.texts << std::get<1>(w);
  auto c = MakeAWGrafPrinting<TestChart>(std::vector<Spalte>{nr}, std::move(werte));
  c->OwnChoices.BarMode = false;
  c->OwnChoices.ColourMode = false;  // one pie call per slice
  return c;
}

TEST_F(Charts, TinySlicesMergeIntoTheNextAndTheLastEndsAtFullCircle) {
  auto chart = PieChart({{1, QStringLiteral("A"), 0.2}, {2, QStringLiteral("B"), 50}, {3, QString(), 49.8}});
  const Page p = Record(*chart, 1);
  const auto pies = p.Of(QStringLiteral("Pie"));
  // Three values give two slices, because 0.2 is joined to the next.
  ASSERT_EQ(pies.size(), 2u);
  const tBalkenCollection& b = *chart->Bars;
  const tRect r = b.GetPieRect();
  // 0.2 + 50 = 50.2 % is 180.72 degrees, drawn to 181.
  EXPECT_EQ(pies[0].Args, (std::vector<int>{r.Left, r.Top, r.Right, r.Bottom, b.PieX(0), b.PieY(0), b.PieX(181),
                                            b.PieY(181)}));
  EXPECT_EQ(pies[1].Args[4], b.PieX(181));
  // The last slice ends at 360, whatever rounding came before.
  EXPECT_EQ(pies[1].Args[6], b.PieX(360));
  EXPECT_EQ(pies[1].Args[7], b.PieY(360));
  // The merged slice takes the next element's label; the tiny one has none.
  EXPECT_EQ(p.TextCalls(QStringLiteral("50.00% (B)")).size(), 1u);
  EXPECT_EQ(p.TextCalls(QStringLiteral("49.80%")).size(), 1u);
  EXPECT_TRUE(p.TextCalls(QStringLiteral("0.20% (A)")).empty());
  // Legend boxes beside the table rows: 50 wide, 10 right of the table.
  const auto rects = p.Of(QStringLiteral("Rectangle"));
  // Legend box beside row 1: the table ends at 10 + 100 = 110, so the box starts at 120 and is 50
  // wide, over 340..400.
  EXPECT_NE(std::find_if(rects.begin(), rects.end(),
                         [](const auto& c) { return c.Args == std::vector<int>{120, 340, 170, 400}; }),
            rects.end());
}

TEST_F(Charts, SlicesOfOnePercentOrLessHaveNoLabel) {
  auto chart = PieChart({{1, QStringLiteral("A"), 1}, {2, QStringLiteral("B"), 99}, {3, QString(), 0}});
  const Page p = Record(*chart, 1);
  // Three values, two slices.
  EXPECT_EQ(p.Of(QStringLiteral("Pie")).size(), 2u);
  // A share of exactly 1 % gets no label.
  EXPECT_TRUE(p.TextCalls(QStringLiteral("1.00% (A)")).empty());
  EXPECT_EQ(p.TextCalls(QStringLiteral("99.00% (B)")).size(), 1u);
}

// ---------------------------------------------------------------------------------------------
// PDF

TEST_F(Charts, EveryChartKindRendersToPdf) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  struct Kind {
    const char* name;
    bool bars;
    bool colour;
  };
  for (const Kind k : {Kind{"balken-farbig", true, true}, Kind{"balken-schraffiert", true, false},
                       Kind{"kreis-farbig", false, true}, Kind{"kreis-schraffiert", false, false}}) {
    const QString file = dir.filePath(QString::fromLatin1(k.name) + QStringLiteral(".pdf"));
    auto dev = std::make_unique<platform::tQtPrinterDevice>();
    // The last printer name is taken as the PDF file printer.
    dev->SetPrinterIndex(static_cast<int>(dev->PrinterNames().size()) - 1);  // "PDF-Datei"
    dev->SetPdfFileName(file);
    // The application printer is unset before the PDF printer is made and set back to the test
    // printer after printing.
    SetApplicationPrinter(nullptr);
    tExtendedPrinter pdfPrinter(std::move(dev));
    SetApplicationPrinter(&pdfPrinter);
    {
      auto chart = MakeRows(6, true);
      chart->OwnChoices.BarMode = k.bars;
      chart->OwnChoices.ColourMode = k.colour;
      tPrintingContainer container;
      container.Insert(static_cast<tPrinting*>(chart.get()));
      EXPECT_TRUE(container.Print(1)) << k.name;
      // The chart leaves the container while it is still alive, at the end of the block.
      container.RemoveAll();
    }
    SetApplicationPrinter(printer.printer.get());
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << k.name;
    // A PDF file begins with "%PDF".
    EXPECT_TRUE(f.read(5).startsWith("%PDF")) << k.name;

    // One landscape page holding the six rows of the table with their values.
    QPdfDocument doc;
    ASSERT_EQ(doc.load(file), QPdfDocument::Error::None) << k.name;
    ASSERT_EQ(doc.pageCount(), 1) << k.name;
    const QSizeF seite = doc.pagePointSize(0);
    // Width above height means landscape.
    EXPECT_GT(seite.width(), seite.height()) << k.name;
    // The PDF's text comes back glyph by glyph: compared without white space.
    const QString text = doc.getAllText(0).text().remove(QRegularExpression(QStringLiteral("\\s")));
    for (int i = 1; i <= 6; ++i) {
      EXPECT_TRUE(text.contains(QStringLiteral("Zeile%1").arg(i))) << k.name << ": " << text.toStdString();
      EXPECT_TRUE(text.contains(QStringLiteral("%1.00").arg(i))) << k.name;
    }
    // The pie labels its slices with their shares of 21: 6 / 21 = 28.57 %.
    if (!k.bars) {
      // The values 1 to 6 sum to 21.
      EXPECT_TRUE(text.contains(QStringLiteral("28.57%(6)"))) << k.name << ": " << text.toStdString();
    }
    // Colour mode fills bars and slices in colour; hatch mode draws in black on white only (below
    // the page header, whose logo is coloured).
    const QSize groesse(qRound(seite.width()), qRound(seite.height()));
    QImage bild(groesse, QImage::Format_ARGB32);
    bild.fill(Qt::white);
    {
      QPainter p(&bild);
      p.drawImage(0, 0, doc.render(0, groesse));
    }
    int farbig = 0, dunkel = 0;
    // The top seventh holds the page header and its coloured logo and is skipped.
    for (int y = bild.height() / 7; y < bild.height(); ++y)
      for (int x = 0; x < bild.width(); ++x) {
        const QColor c = bild.pixelColor(x, y);
        // A pixel counts as coloured when its channels differ by more than 80, and as dark when
        // none of them reaches 100.
        const int hi = std::max({c.red(), c.green(), c.blue()}), lo = std::min({c.red(), c.green(), c.blue()});
        if (hi - lo > 80) ++farbig;
        if (hi < 100) ++dunkel;
      }
    if (k.colour)
      EXPECT_GT(farbig, 500) << k.name;
    else
      EXPECT_EQ(farbig, 0) << k.name;
    // Every kind draws dark text and lines.
    EXPECT_GT(dunkel, 200) << k.name;
  }
}

}  // namespace
