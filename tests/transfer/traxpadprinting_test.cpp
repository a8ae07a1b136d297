// The TRAXPAD protocol printout: its pages from the number of print lines, where the rows are
// drawn, the clipping at the right edge, and a PDF of two pages.
#include <gtest/gtest.h>

#include <QPdfDocument>
#include <QTemporaryDir>

#include "base/lang/languagetexts.h"
#include "platform/printing/canvas.h"
#include "platform/printing/printerdevice.h"
#include "platform/ui/qtprinterdevice.h"
#include "printing/extendedprinter.h"
#include "printing/printingcontainer.h"
#include "printing/printingservices.h"
#include "study/studysupport.h"
#include "transfer/traxpadprinting.h"

namespace {

// Fixture for the protocol printout. Every test gets a logging printer of 2100 x 2970 with margins
// of 100, which leaves a client area of 1900 x 2770, and a canvas log that records each drawing
// call.
class TraxPadPrinting : public ::testing::Test {
 protected:
  void SetUp() override {
    studysupport::PrepareOnce();
    // These are the text measures the canvas log reports for the printout's page layout.
    log.Metrics.CharWidth = 20;
    log.Metrics.Height = 30;
    // Client area 1900 x 2770: (2770 - 335) / 40 = 60 rows per page.
    printer = std::make_unique<tExtendedPrinter>(
        std::make_unique<platform::tLoggingPrinterDevice>(QSizeF(2100, 2970), 100, 100, 100, 100));
    SetApplicationPrinter(printer.get());
  }
  void TearDown() override {
    // The job is released while the application printer is still installed, and the printer object
    // outlives both.
    job.reset();
    SetApplicationPrinter(nullptr);
  }
  // Builds lines "Zeile 1 " to "Zeile n ", each with a trailing blank. Each text is distinct, so
  // Draw can tell one row from another by its text alone.
  static QStringList Zeilen(int n) {
    QStringList l;
    for (int i = 1; i <= n; ++i) l << QStringLiteral("Zeile %1 ").arg(i);
    return l;
  }
  // The rows a page drew: the TextRect calls of the print lines.
  std::vector<platform::tCanvasCall> Draw(int no) {
    job->Recorder->StartTestPage();
    // Clearing the log keeps only the calls of this page.
    log.Calls.clear();
    job->PageObjects->FindPage(no)->Draw();
    job->Recorder->EndTestPage();
    std::vector<platform::tCanvasCall> rows;
    // Keeps only text drawn from the print lines, so the page heading and other texts are left
    // out.
    for (const auto& c : log.Calls)
      if (c.Op == u"TextRect" && lines.contains(c.Text)) rows.push_back(c);
    return rows;
  }

  platform::tCanvasLog log;
  // Declared after log, so the scope is built after the log and ends before it.
  platform::tCanvasLogScope scope{log};
  std::unique_ptr<tExtendedPrinter> printer;
  QStringList lines;
  std::unique_ptr<tTraxPadPrinting> job;
};

TEST_F(TraxPadPrinting, PagesFollowTheNumberOfLines) {
  const struct {
    int lines;
    int pages;
  } cases[] = {{0, 0}, {1, 1}, {60, 1}, {61, 2}, {120, 2}, {121, 3}};
  // With 60 rows per page, 60 lines fill one page, 61 need a second, 121 need a third, and 0 lines
  // give no page at all.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lines);
    lines = Zeilen(c.lines);
    job = MakePrinting<tTraxPadPrinting>(&lines);
    EXPECT_EQ(job->GetPageCount(), c.pages);
    EXPECT_EQ(job->PageObjects->Count(), c.pages);
  }
  // A missing line list gives no pages, and the title falls back to the application title.
  job = MakePrinting<tTraxPadPrinting>(nullptr);
  EXPECT_EQ(job->GetPageCount(), 0);
  EXPECT_EQ(job->Title, ApplicationTitle());
}

TEST_F(TraxPadPrinting, EveryPageStartsItsRowsAt340AndClipsAtTheRightEdge) {
  lines = Zeilen(61);
  // At a character width of 20, 200 characters need 4000 units, more than twice the client width.
  lines[60] = QString(200, QLatin1Char('W'));  // far wider than the page
  job = MakePrinting<tTraxPadPrinting>(&lines);
  ASSERT_EQ(job->GetPageCount(), 2);

  auto rows = Draw(1);
  ASSERT_EQ(rows.size(), 60u);
  EXPECT_EQ(rows[0].Text, lines[0]);
  // Coordinates are compared by magnitude, so the sign of the device's y-axis does not matter.
  EXPECT_EQ(std::abs(rows[0].Args[1]), 340);
  EXPECT_EQ(std::abs(rows[0].Args[3]), 375);
  EXPECT_EQ(rows[0].Args[0], 5);
  EXPECT_EQ(rows[0].Args[4], 6);
  EXPECT_EQ(std::abs(rows[0].Args[5]), 341);
  // The rows are 40 apart: 340, then 380.
  EXPECT_EQ(std::abs(rows[1].Args[1]), 380);
  EXPECT_EQ(rows[59].Text, lines[59]);
  EXPECT_EQ(rows[0].FontName, QStringLiteral("Courier New"));
  EXPECT_EQ(rows[0].FontHeight, -28);
  EXPECT_EQ(rows[0].FontStyle, platform::fsBold);
  // The heading of the page and the body's frame.
  EXPECT_TRUE(log.Texts().contains(GetLanguageText(2790)));
  // Looks for the body frame: full client width, from 250 down to the client bottom at 2770.
  bool rahmen = false;
  for (const auto& c : log.Calls)
    if (c.Op == u"Rectangle" && c.Args.size() == 4 && c.Args[0] == 0 && std::abs(c.Args[1]) == 250 &&
        c.Args[2] == 1900 && std::abs(c.Args[3]) == 2770)
      rahmen = true;
  EXPECT_TRUE(rahmen);

  rows = Draw(2);
  // Page 2 holds only the 61st line, starting again at the first row position.
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(std::abs(rows[0].Args[1]), 340);
  // The long line's rectangle ends at the client width: the text is clipped there.
  EXPECT_EQ(rows[0].Text, lines[60]);
  EXPECT_EQ(rows[0].Args[2], 1900);
}

TEST(TraxPadPrintingPdf, TwoPagesOfLinesRenderToPdf) {
  studysupport::PrepareOnce();
  QTemporaryDir tmp;
  ASSERT_TRUE(tmp.isValid());
  const QString pdf = tmp.filePath(QStringLiteral("traxpad.pdf"));
  auto dev = std::make_unique<platform::tQtPrinterDevice>();
  // Selects the last printer the device lists and sends the output to the PDF file.
  dev->SetPrinterIndex(static_cast<int>(dev->PrinterNames().size()) - 1);
  dev->SetPdfFileName(pdf);
  auto printer = std::make_unique<tExtendedPrinter>(std::move(dev));
  SetApplicationPrinter(printer.get());
  QStringList lines;
  // 80 lines make two pages: 60 rows on the first, 20 on the second.
  for (int i = 1; i <= 80; ++i) lines << QStringLiteral("%1  ABCD 1X = \u2022 ").arg(i);
  int seiten = 0;
  {
    // The container's block ends before the printer is uninstalled and the PDF is read.
    tPrintingContainer container;
    auto job = MakePrinting<tTraxPadPrinting>(&lines);
    seiten = job->GetPageCount();
    container.Insert(std::move(job));
    EXPECT_TRUE(container.Print(1));
  }
  SetApplicationPrinter(nullptr);
  ASSERT_EQ(seiten, 2);
  QPdfDocument doc;
  ASSERT_EQ(doc.load(pdf), QPdfDocument::Error::None);
  EXPECT_EQ(doc.pageCount(), 2);
  // The pages come out in portrait format.
  EXPECT_GT(doc.pagePointSize(0).height(), doc.pagePointSize(0).width());
}

}  // namespace
