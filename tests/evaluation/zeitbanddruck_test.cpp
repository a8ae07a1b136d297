// The time-band printout: scale, pagination and the pages as recorded, in both layouts, and
// each layout rendered once to PDF.
#include "evaluation/zeitbanddruck.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <tuple>

#include "evaluationsupport.h"
#include "platform/printing/canvas.h"
#include "platform/printing/printerdevice.h"
#include "platform/ui/qtprinterdevice.h"
#include "printing/extendedprinter.h"
#include "printing/printingcontainer.h"
#include "printing/printingservices.h"
#include "study/ablauftext.h"
#include "study/aplatz.h"
#include "study/messpunkt.h"
#include "study/zeitstudie.h"

namespace {

// Adds points with the given numbers and single times.
void Fill(tAPlatz* ap, const std::vector<std::pair<uint16_t, int32_t>>& punkte) {
  // Points store running times, so the single times are summed on the way.
  int32_t fz = 0;
  for (const auto& [nr, ez] : punkte) {
    fz += ez;
    ap->AddMesspunkt(std::make_unique<tTaluMesspunkt>(nr, fz, 100, 1.0f, 1.0f, 0), 0);
  }
}

struct Druck : evalsupport::Evaluation {
  void SetUp() override {
    Evaluation::SetUp();
    // Documents are measured against this logging device, which records canvas calls.
    printer = std::make_unique<tExtendedPrinter>(std::make_unique<platform::tLoggingPrinterDevice>());
    SetApplicationPrinter(printer.get());
  }
  // Unregistered before the fixture's printer member is destroyed, so the global never points at a
  // freed printer.
  void TearDown() override { SetApplicationPrinter(nullptr); }

  // A study with `places` work places; work place i gets the points of `punkte[i]`.
  // Sequence texts (number, code, text) are added before the points.
  void Build(const std::vector<std::vector<std::pair<uint16_t, int32_t>>>& punkte,
             const std::vector<std::tuple<uint16_t, QString, QString>>& texte = {}) {
    // Each Build replaces study, bands and legend, and repoints daten at the new ones.
    study = std::make_unique<tZeitstudie>(true);
    for (const auto& [nr, code, text] : texte)
      study->GetAblauftextListe()->Insert(
          std::make_unique<tAblauftext>(nr, code, text, 0, tEFGCodes{}, 1, 1, 1, true));
    for (size_t i = 0; i < punkte.size(); ++i) {
      // The first band uses the study's current work place; the others are added as AP2, AP3 and
      // so on.
      tAPlatz* ap = i == 0 ? study->GetAktAPlatz()
                           : study->AddAPlatz(static_cast<uint16_t>(i + 1), 0, 0, QStringLiteral("AP%1").arg(i + 1));
      Fill(ap, punkte[i]);
    }
    bands = std::make_unique<tZeitBaender>(&study->GetAPlatzListe(), false);
    legend = std::make_unique<tLegende>(bands.get(), study.get());
    // The legend covers all bands.
    legend->Build(-1, 0);
    daten.Bands = bands.get();
    daten.Legend = legend.get();
    daten.Study = study.get();
  }

  std::unique_ptr<tExtendedPrinter> printer;
  std::unique_ptr<tZeitstudie> study;
  std::unique_ptr<tZeitBaender> bands;
  std::unique_ptr<tLegende> legend;
  // Holds only non-owning pointers to the members above, plus print settings that tests change
  // between documents.
  tZeitbandDruckDaten daten;
};

platform::tCanvasLog Record(tPrinting& doc, int32_t page) {
  platform::tCanvasLog log;
  platform::tCanvasLogScope scope(log);
  // The recorder is cleared before writing, so the log holds only this page's calls.
  doc.Recorder->Clear();
  doc.WritePage(page);
  return log;
}

// TextOut calls with that text.
std::vector<platform::tCanvasCall> TextsOf(const platform::tCanvasLog& log, const QString& text) {
  std::vector<platform::tCanvasCall> out;
  for (const auto& c : log.Calls)
    if ((c.Op == QStringLiteral("TextOut") || c.Op == QStringLiteral("TextRect")) && c.Text == text) out.push_back(c);
  return out;
}

TEST_F(Druck, ScaleFollowsFaktor) {
  Build({{{1, 500}}});
  struct Case {
    int faktor, step, spacing, minor;
  };
  // Spacing is step × 100 / factor and minor is spacing / 5. For factor 21: 20 × 100 / 21 = 95,
  // and 95 / 5 = 19. The step is 10 up to factor 20 and 20 from 21.
  for (const Case& c : {Case{10, 10, 100, 20}, Case{25, 20, 80, 16}, Case{1, 10, 1000, 200}, Case{20, 10, 50, 10},
                        Case{21, 20, 95, 19}}) {
    daten.Faktor = c.faktor;
    auto doc = MakePrinting<tPrintZeitBandHoch>(daten);
    EXPECT_EQ(doc->LabelStep, c.step) << c.faktor;
    EXPECT_EQ(doc->LabelSpacing, c.spacing) << c.faktor;
    EXPECT_EQ(doc->MinorSpacing, c.minor) << c.faktor;
    // Pages hold whole label steps only.
    EXPECT_EQ(doc->StepsPerPage, doc->AxisLength / c.spacing);
    EXPECT_EQ(doc->PageSpan, doc->StepsPerPage * c.spacing);
  }
}

TEST_F(Druck, PagesOfABandFollowTheirPaperLength) {
  Build({{{1, 3000}, {2, 2500}}, {}, {{3, 10}}});
  for (int unit : {0, 1, 2}) {
    daten.UnitIndex = unit;
    // Unit 2 multiplies by 0.01, so its factor drops to 1 to keep the band longer than a page.
    daten.Faktor = unit == 2 ? 1 : 10;
    auto doc = MakePrinting<tPrintZeitBandHoch>(daten);
    const double uf = ZeitbandUnitFactor(unit);
    for (int b = 0; b < 3; ++b) {
      const tZeitBandElemente& band = *bands->GetBand(b);
      const int32_t expected =
          band.GetCount() == 0
              ? 0
              : static_cast<int32_t>(std::lround(uf * band.Summe / doc->UnitsPer01mm / doc->PageSpan + 0.4999));
      EXPECT_EQ(doc->BandPages(band), expected) << unit << "/" << b;
    }
    EXPECT_EQ(doc->BandPages(*bands->GetBand(1)), 0);
    // All three bands share one portrait block, so the page count is that of the longest band,
    // band 0.
    EXPECT_EQ(doc->GetPageCount(), doc->BandPages(*bands->GetBand(0)));
  }
}

TEST_F(Druck, PortraitBlocksOfThreeAndTheSecondBlockInTheFirstColumn) {
  // Four bands make two blocks of three: bands 1 to 3, then band 4 alone on page 2.
  Build({{{1, 100}}, {{2, 100}}, {{3, 100}}, {{4, 100}}});
  auto doc = MakePrinting<tPrintZeitBandHoch>(daten);
  ASSERT_EQ(doc->SeitenInfos.GetCount(), 2);
  EXPECT_EQ(doc->SeitenInfos.GetFirstBand(2), 4);
  EXPECT_EQ(doc->SeitenInfos.GetBlock(2), 2);
  EXPECT_EQ(doc->SeitenInfos.GetOffset(2), 0);
  // An unknown page gives offset 0.
  EXPECT_EQ(doc->SeitenInfos.GetOffset(9), 0);  // no such page
  const auto log = Record(*doc, 2);
  const auto name = TextsOf(log, QStringLiteral("AP4"));
  ASSERT_EQ(name.size(), 1u);
  // Band 4 opens the second block and is drawn in the first column.
  EXPECT_EQ(name[0].Args.at(0), doc->BandLeft(1));
  EXPECT_TRUE(TextsOf(log, QStringLiteral("AP2")).empty());
  // The axis labels are right-aligned on the baseline (24 + 2).
  const auto label = TextsOf(log, QStringLiteral("10"));
  ASSERT_FALSE(label.empty());
  EXPECT_EQ(label[0].TextAlign, 24 + 2);
  // Labels end 5 units left of the axis.
  EXPECT_EQ(label[0].Args.at(0), doc->AxisX - 5);

  // A block of empty bands gets no page; a band needing two pages gives its block two.
  Build({{{1, 100}}, {}, {{3, 4000}}, {}, {}});
  auto doc2 = MakePrinting<tPrintZeitBandHoch>(daten);
  const int32_t pages = doc2->BandPages(*bands->GetBand(2));
  ASSERT_GE(pages, 2);
  EXPECT_EQ(doc2->GetPageCount(), pages);
  // The second page of that block starts one page of label values further on.
  EXPECT_EQ(doc2->SeitenInfos.GetOffset(2), doc2->StepsPerPage * doc2->LabelStep);
}

TEST_F(Druck, AShortSegmentShowsOnlyItsStripAndSeparator) {
  // 88 has a sequence text and 87 has none.
  Build({{{87, 3}, {88, 100}}}, {{88, QStringLiteral("C88"), QStringLiteral("Teil greifen und einlegen")}});
  auto doc = MakePrinting<tPrintZeitBandHoch>(daten);
  const auto log = Record(*doc, 1);
  // 3 HM at 10 per cm are 30 x 0.1 mm, less than a text line plus 10.
  EXPECT_TRUE(TextsOf(log, QStringLiteral("87")).empty());
  // The long segment shows its number, code and single time. Its text may be split across lines,
  // hence the joined search.
  ASSERT_EQ(TextsOf(log, QStringLiteral("88")).size(), 1u);
  EXPECT_EQ(TextsOf(log, QStringLiteral("C88")).size(), 1u);
  const QStringList texts = log.Texts();
  EXPECT_TRUE(texts.contains(QStringLiteral("(EZ 100)")));
  EXPECT_TRUE(texts.join(QString()).contains(QStringLiteral("Teil")));
  // The separators: lines across the column at the end of each segment.
  int separators = 0;
  for (const auto& c : log.Of(QStringLiteral("LineTo")))
    if (c.Args.at(0) == doc->BandLeft(1) + doc->GetBandWidth()) ++separators;
  EXPECT_GE(separators, 2);
}

TEST_F(Druck, LandscapeSeparateLegendPagesAndPageLegendOfSixteen) {
  Build({{}});
  daten.LegendOnEveryPage = false;
  // An empty study with a separate legend still gets one legend page. That page has no band offset
  // (-1).
  auto empty = MakePrinting<tPrintZeitBandQuer>(daten);
  EXPECT_EQ(empty->LegendPages, 1);
  EXPECT_EQ(empty->GetPageCount(), 1);
  EXPECT_EQ(empty->SeitenInfos.GetOffset(1), -1);

  std::vector<std::pair<uint16_t, int32_t>> punkte;
  // Twenty points numbered 20 down to 1, each of 5.
  for (uint16_t n = 20; n >= 1; --n) punkte.push_back({n, 5});
  Build({punkte});
  daten.LegendOnEveryPage = true;
  auto doc = MakePrinting<tPrintZeitBandQuer>(daten);
  EXPECT_EQ(doc->LegendPages, 0);
  ASSERT_EQ(doc->GetPageCount(), 1);
  const auto log = Record(*doc, 1);
  // The page legend keeps sixteen numbers. They are 5 to 20, the first sixteen points added, in
  // ascending order.
  ASSERT_EQ(doc->Used().GetCount(), 16);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(doc->Used().At(i)->Nummer, 5 + i);
  EXPECT_GT(doc->LegendHeight, 0);

  daten.LegendOnEveryPage = false;
  // With a separate legend there is one legend page listing all twenty numbers, and the bands
  // start on page 2.
  auto sep = MakePrinting<tPrintZeitBandQuer>(daten);
  EXPECT_EQ(sep->LegendPages, 1);
  EXPECT_EQ(sep->GetPageCount(), 2);
  EXPECT_EQ(sep->SeitenInfos.GetFirstBand(2), 1);
  const auto legendPage = Record(*sep, 1);
  for (int n = 1; n <= 20; ++n) EXPECT_FALSE(TextsOf(legendPage, QString::number(n)).empty()) << n;
}

TEST_F(Druck, LargeFontOrSmallScaleNeverDividesByZero) {
  Build({{{1, 100}}, {{2, 100}}});
  // A small page and a large font: no band row and no legend line fit, and the portrait axis is
  // shorter than one label step of 10 cm.
  SetApplicationPrinter(nullptr);
  printer = std::make_unique<tExtendedPrinter>(
      std::make_unique<platform::tLoggingPrinterDevice>(QSizeF(1000, 600), 40, 40, 40, 40));
  SetApplicationPrinter(printer.get());
  daten.FontHeight = -200;
  daten.Faktor = 1;
  auto quer = MakePrinting<tPrintZeitBandQuer>(daten);
  // At least one band row and one legend line are assumed, even when none fit.
  EXPECT_EQ(quer->BandsPerPage, 1);
  EXPECT_GE(quer->LinesPerPage, 1);
  EXPECT_EQ(quer->LabelSpacing, 0);
  // Writing every page must complete despite the zero label spacing.
  for (int p = 1; p <= quer->GetPageCount(); ++p) Record(*quer, p);
  daten.LegendOnEveryPage = true;
  auto quer2 = MakePrinting<tPrintZeitBandQuer>(daten);
  EXPECT_EQ(quer2->BandsPerPage, 1);
  daten.FontHeight = -13;
  auto hoch = MakePrinting<tPrintZeitBandHoch>(daten);
  EXPECT_EQ(hoch->LabelSpacing, 0);
  // The portrait layout gives no pages when its label spacing is 0.
  EXPECT_EQ(hoch->GetPageCount(), 0);
  SetApplicationPrinter(nullptr);
  printer = std::make_unique<tExtendedPrinter>(std::make_unique<platform::tLoggingPrinterDevice>());
  SetApplicationPrinter(printer.get());
  // Stored values outside the dialog's ranges take the defaults.
  daten.FontHeight = 0;
  daten.Faktor = 0;
  daten.UnitIndex = 9;
  auto def = MakePrinting<tPrintZeitBandHoch>(daten);
  EXPECT_EQ(def->Faktor, 10);
  EXPECT_EQ(def->UnitIndex, 0);
  // Out-of-range values fall back to factor 10 and unit 0, which gives spacing 100, as in the
  // first scale case.
  EXPECT_EQ(def->LabelSpacing, 100);
}

TEST_F(Druck, BothLayoutsRenderToPdf) {
  Build({{{1, 300}, {2, 200}, {3, 500}}, {{2, 400}, {4, 100}}});
  QTemporaryDir tmp;
  for (int layout : {0, 1}) {
    const QString pdf = tmp.filePath(QStringLiteral("zeitband%1.pdf").arg(layout));
    auto dev = std::make_unique<platform::tQtPrinterDevice>();
    // The last listed printer is chosen, and output goes to a PDF file.
    dev->SetPrinterIndex(static_cast<int>(dev->PrinterNames().size()) - 1);
    dev->SetPdfFileName(pdf);
    SetApplicationPrinter(nullptr);
    printer = std::make_unique<tExtendedPrinter>(std::move(dev));
    SetApplicationPrinter(printer.get());
    daten.LegendOnEveryPage = layout == 1;
    tPrintingContainer container;
    if (layout == 0)
      container.Insert(MakePrinting<tPrintZeitBandHoch>(daten));
    else
      container.Insert(MakePrinting<tPrintZeitBandQuer>(daten));
    // The container prints and reports success. The file must then begin with the PDF header.
    EXPECT_TRUE(container.Print(1));
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << layout;
    EXPECT_TRUE(f.read(5).startsWith("%PDF"));
  }
}

}  // namespace
