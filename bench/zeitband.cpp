// Speed of the time-band chart with the large sample (10 work places of 10,000 points), loaded
// from its file: building all bands and the legend of all bands, and one paint of the band
// area scrolled to the end of the longest band. Each meant to stay under 20 ms.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QTemporaryDir>

#include "benchstudy.h"
#include "app/taluapp.h"
#include "evaluation/ui/dlgzband.h"
#include "evaluation/zeitband.h"
#include "samplestudies.h"
#include "study/aplatzliste.h"
#include "study/zeitstudie.h"

namespace {

struct Probe {
  Probe() {
    RegisterStudyBench(access);
    const QString datei = dir.filePath(QString::fromLatin1(samplestudies::kGrosseStudie));
    if (samplestudies::GrosseStudie()->Speichern(datei) != 0) std::abort();
    bool ok = false;
    studie = LoadZeitstudie(datei, true, ok);
    if (!ok || !studie || studie->GetAPlatzListe().Count() < 10) std::abort();
  }
  tBenchStudyAccess access;
  QTemporaryDir dir;
  std::unique_ptr<tZeitstudie> studie;
};

Probe& GetProbe() {
  static Probe probe;
  return probe;
}

void BM_BuildBandsAndLegend(benchmark::State& state) {
  Probe& p = GetProbe();
  for (auto _ : state) {
    tZeitBaender bands(&p.studie->GetAPlatzListe(), false);
    tLegende legend(&bands, p.studie.get());
    legend.Build(-1, 0);
    if (bands.GetBand(0)->GetCount() < 1000) std::abort();
    benchmark::DoNotOptimize(legend.GetCount());
  }
}
BENCHMARK(BM_BuildBandsAndLegend)->Unit(benchmark::kMillisecond);

void BM_PaintBandAreaAtEnd(benchmark::State& state) {
  Probe& p = GetProbe();
  tZeitbandSettings settings;
  TDlgZBand dlg(p.studie.get(), settings);
  dlg.xScrollBar->setValue(dlg.xScrollBar->maximum());
  QImage image(dlg.PaintBoxZB->size(), QImage::Format_RGB32);
  for (auto _ : state) {
    QPainter painter(&image);
    dlg.PaintBands(painter, image.size());
  }
}
BENCHMARK(BM_PaintBandAreaAtEnd)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
