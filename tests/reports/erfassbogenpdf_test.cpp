// Every sheet kind printed once through the print container onto the PDF printer and looked at
// with pdftoppm: each page holds its drawing, and the sheet turned by 180 degrees is the
// unturned one upside down.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>

#include "erfassbogensupport.h"
#include "platform/ui/qtprinterdevice.h"
#include "printing/printingcontainer.h"
#include "reports/erfassbogenprinting.h"
#include "common/testsupport.h"

using namespace erfassbogensupport;

namespace {

class SheetPdf : public SheetTest {};

// A sheet kind: family/layout of the factory, with time kinds, turned.
struct Kind {
  int family, zl, tp;
  bool timeKind, rotate;
};

bool Dark(const QImage& img, int x, int y) { return img.pixelColor(x, y).lightness() < 160; }
// Dark within one pixel of (x, y): lines land a pixel apart after turning at a low resolution.
bool DarkNear(const QImage& img, int x, int y) {
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx)
      if (Dark(img, x + dx, y + dy)) return true;
  return false;
}

}  // namespace

TEST_F(SheetPdf, EverySheetKindRendersAndTheTurnedSheetIsUpsideDown) {
  const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
  if (pdftoppm.isEmpty()) GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
  const QString pdf = tmp.filePath(QStringLiteral("erfassbogen.pdf"));
  auto dev = std::make_unique<platform::tQtPrinterDevice>();
  dev->SetPrinterIndex(static_cast<int>(dev->PrinterNames().size()) - 1);
  dev->SetPdfFileName(pdf);
  SetApplicationPrinter(nullptr);
  printer = std::make_unique<tExtendedPrinter>(std::move(dev));
  SetApplicationPrinter(printer.get());

  // Family/layout of the factory; the first sheet again, turned, at the end.
  const Kind kinds[] = {{0, 0, 0, true, false},  {0, 1, 0, false, false}, {0, 2, 0, true, false},
                        {0, 3, 0, false, false}, {0, 4, 0, true, false},  {0, 5, 0, false, false},
                        {0, 6, 0, false, false}, {1, 0, 0, false, false}, {1, 0, 1, false, false},
                        {1, 0, 2, false, false}, {1, 0, 3, false, false}, {1, 0, 4, false, false},
                        {2, 0, 0, false, false}, {0, 0, 0, true, true}};
  const int n = static_cast<int>(std::size(kinds));
  {
    tPrintingContainer container;
    int page = 1;
    for (const Kind& k : kinds) {
      auto doc = CreateErfassbogenPrinting(k.family, k.zl, k.tp, QStringLiteral("/daten/BEISPIEL.NVO"),
                                           quellen.Info(30, 11, 30, 10), true, k.timeKind, page, k.rotate);
      ASSERT_NE(doc, nullptr);
      ASSERT_EQ(doc->GetPageCount(), 1) << k.family << "/" << k.zl << "/" << k.tp;
      EXPECT_EQ(doc->GetPageRotation(page), k.rotate ? 180 : 0);
      container.Insert(std::move(doc));
      ++page;
    }
    EXPECT_TRUE(container.Print(1));
  }
  ASSERT_TRUE(QFile::exists(pdf));
  QProcess p;
  p.start(pdftoppm, {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("30"), pdf,
                     tmp.filePath(QStringLiteral("seite"))});
  ASSERT_TRUE(p.waitForFinished(testsupport::kChildWaitMs));
  ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  const QStringList pngs = QDir(tmp.path()).entryList({QStringLiteral("seite*.png")}, QDir::Files, QDir::Name);
  ASSERT_EQ(pngs.size(), n);

  std::vector<QImage> pages;
  for (const QString& name : pngs) {
    QImage img(tmp.filePath(name));
    ASSERT_FALSE(img.isNull());
    // A4 landscape at 30 dpi: 351 x 248.
    EXPECT_NEAR(img.width(), 351, 1) << name.toStdString();
    EXPECT_NEAR(img.height(), 248, 1) << name.toStdString();
    int dark = 0;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) dark += Dark(img, x, y);
    EXPECT_GT(dark, 500) << name.toStdString();
    pages.push_back(img);
  }

  // Every dark pixel of the unturned key sheet is dark, turned, on the turned one.
  const QImage& upright = pages.front();
  const QImage& turned = pages.back();
  const int w = upright.width(), h = upright.height();
  int same = 0, differ = 0;
  for (int y = 2; y < h - 2; y += 2)
    for (int x = 2; x < w - 2; x += 2) {
      if (!Dark(upright, x, y)) continue;
      (DarkNear(turned, w - 1 - x, h - 1 - y) ? same : differ) += 1;
    }
  EXPECT_GT(same, 9 * differ) << same << " / " << differ;
  // ... and the turned page is not simply the upright one.
  int unchanged = 0, changed = 0;
  for (int y = 2; y < h - 2; y += 2)
    for (int x = 2; x < w - 2; x += 2) {
      const bool a = Dark(upright, x, y);
      const bool b = Dark(turned, x, y);
      if (a || b) (a == b ? unchanged : changed) += 1;
    }
  EXPECT_GT(changed, unchanged / 4);

  // Keep the first pages for a look.
  const QString keep = QStringLiteral(TALU_BIN_DIR "/../test-artifacts");
  QDir().mkpath(keep);
  QFile::remove(keep + QStringLiteral("/erfassbogen.pdf"));
  QFile::copy(pdf, keep + QStringLiteral("/erfassbogen.pdf"));
}

// A blank sheet's job, and so its PDF, is named after the study and the sheet, as the forms
// print's is ("<study> Formulare"); without a study file it keeps the program's title.
TEST_F(SheetPdf, TheSheetsPdfIsNamedAfterTheStudyAndTheSheet) {
  platform::tQtPrinterDevice pdf;
  pdf.SetPrinterIndex(static_cast<int>(pdf.PrinterNames().size()) - 1);
  for (const Kind& k : {Kind{0, 0, 0, true, false}, Kind{1, 0, 4, false, false}, Kind{2, 0, 0, false, false}}) {
    tPrintingContainer container;
    container.Insert(CreateErfassbogenPrinting(k.family, k.zl, k.tp, QStringLiteral("/daten/BEISPIEL.NVO"),
                                               quellen.Info(30, 11, 30, 10), false, k.timeKind, 1, k.rotate));
    pdf.SetTitle(container.GetTitle());
    EXPECT_EQ(QFileInfo(pdf.PdfFileName()).fileName(), QStringLiteral("BEISPIEL.NVO Erfassungsbogen.pdf"))
        << k.family << "/" << k.tp;
  }
  auto unnamed = CreateErfassbogenPrinting(2, 0, 0, QString(), quellen.Info(30, 11, 30, 10), false, false, 1, false);
  EXPECT_FALSE(unnamed->GetTitle().contains(QStringLiteral("Erfassungsbogen")));
}
