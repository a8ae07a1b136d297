// Every printout part kind of the sequence-section, list and time-kind pages, and the buffer
// pages, printed once onto the PDF printer and looked at with pdftoppm.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <functional>

#include "evaluation/zainfoliste.h"
#include "platform/ui/qtprinterdevice.h"
#include "printing/extendedprinter.h"
#include "printing/printingcontainer.h"
#include "printing/printingex.h"
#include "printing/printingservices.h"
#include "reports/aalistparts.h"
#include "reports/aaparts.h"
#include "reports/bufferpage.h"
#include "reports/zainfoparts.h"
#include "samplestudies.h"
#include "study/aalistsettings.h"
#include "study/aplatz.h"
#include "study/studysupport.h"
#include "study/zeitstudie.h"
#include "common/testsupport.h"

namespace {

// A printable page whose content comes from the stored callable, so each test page's drawing can
// be written inline as a lambda.
class Seite : public tPrintingPage {
 public:
  Seite(tPrintingEx* owner, int32_t pageNo, std::function<void()> draw)
      : tPrintingPage(owner, pageNo, 0), draw_(std::move(draw)) {}
  void Draw() override { draw_(); }

 private:
  std::function<void()> draw_;
};

// A document without a page list of its own: pages are only added by hand through Add.
class PartsDoc : public tPrintingEx {
 public:
  PartsDoc() : tPrintingEx(1, false, 0) {}
  void WritePageList() override {}
  // Registers the number in Pages and inserts a Seite with the same number into PageObjects, so
  // the page list and the page objects stay in step.
  void Add(int32_t pageNo, std::function<void()> draw) {
    Pages.AddPageNo(pageNo);
    PageObjects->InsertPage(std::make_unique<Seite>(this, pageNo, std::move(draw)));
  }
};

// Draws the overview, sequence-section list, time-kind and buffer parts onto pages of one document
// and prints it to a PDF. Each page is then rasterised by pdftoppm at 30 dpi and must contain more
// than 200 dark pixels.
TEST(PartsPdf, EveryPartKindRenders) {
  const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
  // The test needs the external rasteriser; without it on the search path it is skipped instead of
  // failing.
  if (pdftoppm.isEmpty()) GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
  studysupport::PrepareOnce();
  studysupport::TestAccess access;
  QTemporaryDir tmp;
  ASSERT_TRUE(tmp.isValid());
  const QString pdf = tmp.filePath(QStringLiteral("teile.pdf"));
  auto dev = std::make_unique<platform::tQtPrinterDevice>();
  dev->SetPrinterIndex(static_cast<int>(dev->PrinterNames().size()) - 1);
  dev->SetPdfFileName(pdf);
  auto printer = std::make_unique<tExtendedPrinter>(std::move(dev));
  SetApplicationPrinter(printer.get());

  auto studie = samplestudies::KleineStudie();
  ASSERT_TRUE(studie && studie->GetAktAPlatz());
  tAAListSettings settings;
  // Switches on the list columns 0, 3, 4, 6, 8 and 10 so that page 2 prints several kinds of
  // cells.
  for (int c : {0, 3, 4, 6, 8, 10}) settings.Spalten[static_cast<size_t>(c)] = 1;
  tZAInfoliste infos;
  infos.Insert(std::make_unique<tZAInfo>(QStringLiteral("V1"), QStringLiteral("Rüsten"), 150, 60, 10));
  infos.Insert(std::make_unique<tZAInfo>(QStringLiteral("V2"), QStringLiteral("Warten"), 100, 40, 6.5L));
  QString text;
  for (int i = 0; i < 200; ++i) text += QStringLiteral("Bemerkung %1 mit etwas Text.\r\n").arg(i + 1);
  QFont font(QStringLiteral("Arial"));
  font.setPointSize(10);
  {
    tPrintingContainer container;
    auto doc = MakePrinting<PartsDoc>();
    PartsDoc* d = doc.get();
    tZeitstudie* z = studie.get();
    // The parts are stacked: each one's top is the sum of the heights drawn above it, so the
    // points start below the head and the value block.
    d->Add(1, [d, z] {
      tPartOverview kopf(0, d, false, 1, nullptr, z);
      kopf.Draw();
      tAAPrintingOptions o;
      o.EZMittelUndSumme = true;
      o.AAOptionen = {aaoEZ, aaoSZ, aaoLG, aaoN, aaoEpsilon, aaoEFG};
      tPartAA werte(kopf.GetHeight(), 2, o, d, 1, z);
      werte.Draw();
      tPartMP punkte(d, {mpoMP, mpoLG, mpoEZ, mpoFZ, mpoKen}, 1, 1, kopf.GetHeight() + werte.GetHeight(), z);
      punkte.Draw();
    });
    d->Add(2, [d, z, &settings] {
      TALPartCaption kopf(0, 2, d, &settings, z);
      kopf.Draw();
      // The running y moves down by each row's own height, so rows of different heights do not
      // overlap.
      int32_t y = kopf.GetHeight();
      for (int i = 1; i <= z->GetAktAPlatz()->GetAnzahlAblaufabschnitte(); ++i) {
        tALPartAA row(i, 2, d, y, 100, 100, i, &settings, z);
        row.Draw();
        y += row.GetHeight();
      }
    });
    // The time-kind parts are placed at fixed tops 0, 150, 200, 250 and 400.
    d->Add(3, [d, &infos] {
      tPartZAInfoCaption(d, QStringLiteral("Vsk - Verteilzeiten sachlich konstant"), false, 0, 0).Draw();
      tPartZAInfo(d, 1, &infos, 150, 0).Draw();
      tPartZAInfo(d, 2, &infos, 200, 0).Draw();
      tPartZAInfoFooter(d, &infos, 250, 0).Draw();
      tPartZAInfoCaption(d, QStringLiteral("Vp - persönlich"), true, 400, 0).Draw();
    });
    int32_t page = 4;
    // Pages are planned on the measuring page, as in a document's page list.
    d->Recorder->StartTestPage();
    WriteBufferPageList(d, page, &text, &font, QStringLiteral("Beispiel"), QStringLiteral("Bemerkungen"));
    d->Recorder->EndTestPage();
    ASSERT_GE(page, 6);
    container.Insert(std::move(doc));
    EXPECT_TRUE(container.Print(1));
  }
  // The block above has ended, so container and document are gone before the application printer
  // is cleared.
  SetApplicationPrinter(nullptr);
  ASSERT_TRUE(QFile::exists(pdf));
  QProcess p;
  p.start(pdftoppm, {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("30"), pdf,
                     tmp.filePath(QStringLiteral("seite"))});
  ASSERT_TRUE(p.waitForFinished(testsupport::kChildWaitMs));
  ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  const QStringList pngs = QDir(tmp.path()).entryList({QStringLiteral("seite*.png")}, QDir::Files, QDir::Name);
  // Three drawn pages plus at least two buffer pages give at least five images.
  ASSERT_GE(pngs.size(), 5);
  for (const QString& name : pngs) {
    QImage img(tmp.filePath(name));
    ASSERT_FALSE(img.isNull());
    int dark = 0;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) dark += img.pixelColor(x, y).lightness() < 160;
    EXPECT_GT(dark, 200) << name.toStdString();
  }
  const QString keep = QStringLiteral(TALU_BIN_DIR "/../test-artifacts");
  QDir().mkpath(keep);
  // QFile::copy does not overwrite an existing file, so the old copy is removed first.
  QFile::remove(keep + QStringLiteral("/listenteile.pdf"));
  QFile::copy(pdf, keep + QStringLiteral("/listenteile.pdf"));
}

}  // namespace
