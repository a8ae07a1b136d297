// End to end: a two-page document printed through the print container onto the PDF printer,
// then rendered with pdftoppm.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "platform/ui/qtprinterdevice.h"
#include "printing/extendedprinter.h"
#include "printing/printingcontainer.h"
#include "printing/printingex.h"
#include "printing/printingservices.h"

namespace {

class ReportPage : public tPrintingPage {
 public:
  // The second page is landscape: the printer turns the paper inside the job.
  ReportPage(tPrintingEx* owner, int32_t no) : tPrintingPage(owner, no, no == 2 ? 2 : 0) {}
  void Draw() override {
    tMetaFileRecorder& r = *Owner->Recorder;
    r.GetFont().Name = QStringLiteral("Arial");
    r.GetFont().Height = -60;
    r.GetBrush().Style = platform::tBrushStyle::Clear;
    r.SetTextAlign(0);
    r.TextOut(100, 100, QStringLiteral("Zeitaufnahme Seite %1 – Rüstzeit").arg(PageNo));
    r.GetPen().Width = 5;
    r.MoveTo(100, 200);
    r.LineTo(1700, 200);
    // A red pie in a 600 x 600 box at (100, 400): the upper right quarter is left out.
    r.GetBrush().Style = platform::tBrushStyle::Solid;
    r.GetBrush().Color = Qt::red;
    r.GetPen().Width = 1;
    r.Pie(100, 400, 700, 1000, 400, 400, 700, 700);
    QImage img(40, 20, QImage::Format_RGB32);
    img.fill(Qt::blue);
    r.StretchDrawBitmap(img, true, 1000, 400, 600, 600);
  }
};

class Report : public tPrintingEx {
 public:
  Report() : tPrintingEx(0, false, 1) {}
  void WritePageList() override {
    for (int32_t no : {1, 2}) {
      Pages.AddPageNo(no);
      PageObjects->InsertPage(std::make_unique<ReportPage>(this, no));
    }
  }
};

}  // namespace

TEST(PdfPrint, TwoPagesThroughTheContainerRenderWithPdftoppm) {
  const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
  if (pdftoppm.isEmpty()) GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString pdf = dir.filePath(QStringLiteral("bericht.pdf"));

  auto device = std::make_unique<platform::tQtPrinterDevice>();
  device->SetPrinterIndex(static_cast<int>(device->PrinterNames().size()) - 1);
  device->SetPdfFileName(pdf);
  tExtendedPrinter printer(std::move(device));
  ApplyPrinterMargins(printer, tPrinterMargins{});
  SetApplicationPrinter(&printer);
  {
    tPrintingContainer container;
    container.Insert(MakePrinting<Report>());
    EXPECT_TRUE(container.Print(1));  // no dialog installed: all pages, one copy
  }
  SetApplicationPrinter(nullptr);

  ASSERT_TRUE(QFile::exists(pdf));
  QProcess p;
  p.start(pdftoppm, {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("50"), pdf,
                     dir.filePath(QStringLiteral("seite"))});
  ASSERT_TRUE(p.waitForFinished(30000));
  ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  const QStringList pngs = QDir(dir.path()).entryList({QStringLiteral("seite*.png")}, QDir::Files, QDir::Name);
  ASSERT_EQ(pngs.size(), 2) << pngs.join(u' ').toStdString();

  // At 50 dpi one pixel is 0.508 mm. The page origin is the paper corner (the PDF printer has
  // no unprintable margin) moved by the extra margins 20 mm left and 20 mm top.
  auto px = [](double pageUnits) { return static_cast<int>(pageUnits / 254.0 * 50.0); };
  for (const QString& name : pngs) {
    const QImage img(dir.filePath(name));
    ASSERT_FALSE(img.isNull());
    const bool landscape = name.endsWith(QStringLiteral("2.png"));
    EXPECT_NEAR(img.width(), landscape ? 585 : 413, 1) << name.toStdString();  // A4
    EXPECT_NEAR(img.height(), landscape ? 413 : 585, 1) << name.toStdString();
    const QColor pie = img.pixelColor(px(200 + 300 - 150), px(200 + 700 + 150));  // lower left of the pie
    EXPECT_GT(pie.red(), 200);
    EXPECT_LT(pie.green(), 80);
    const QColor gap = img.pixelColor(px(200 + 400 + 150), px(200 + 700 - 150));  // the quarter left out
    EXPECT_GT(gap.green(), 200);
    const QColor blue = img.pixelColor(px(200 + 1300), px(200 + 700));  // the image, centred in its box
    EXPECT_GT(blue.blue(), 200);
    EXPECT_LT(blue.red(), 80);
    const QColor line = img.pixelColor(px(200 + 900), px(200 + 200));
    EXPECT_LT(line.lightness(), 100);
    // Some text was drawn in the text row.
    int dark = 0;
    for (int x = px(300); x < px(1500); ++x)
      for (int y = px(300); y < px(370); ++y) dark += img.pixelColor(x, y).lightness() < 128;
    EXPECT_GT(dark, 20);
  }
}
