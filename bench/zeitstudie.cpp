// Speed of the study file with the large sample (10 work places of 10,000 points): loading
// it with LoadZeitstudie (read, connect, rebuild the sections, fill the ratings) and storing
// it through the temporary file and the rename. Both are meant to stay under 100 ms at that size.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <map>
#include <memory>

#include "base/registerclasses.h"
#include "frame/registerclasses.h"
#include "masterdata/registerclasses.h"
#include "media/registerclasses.h"
#include "samplestudies.h"
#include "study/registerclasses.h"
#include "study/zeitstudie.h"

namespace {

struct Probe {
  Probe() {
    RegisterBaseClasses();
    RegisterFrameClasses();
    RegisterMediaClasses();
    RegisterMasterdataClasses();
    RegisterStudyClasses();
    datei = dir.filePath(QString::fromLatin1(samplestudies::kGrosseStudie));
    studie = samplestudies::GrosseStudie();
    if (studie->Speichern(datei) != 0) std::abort();
  }
  QTemporaryDir dir;
  QString datei;
  std::unique_ptr<tZeitstudie> studie;
};

Probe& GetProbe() {
  static Probe probe;
  return probe;
}

void BM_LoadZeitstudie(benchmark::State& state) {
  Probe& p = GetProbe();
  for (auto _ : state) {
    bool ok = false;
    auto z = LoadZeitstudie(p.datei, false, ok);
    if (!ok) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(z.get());
    // Freeing the study is not part of opening it.
    state.PauseTiming();
    z.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_LoadZeitstudie)->Unit(benchmark::kMillisecond);

// Storing a study of 10 and of 100 work places of 10,000 points (100,000 and 1,000,000 points):
// the larger under 12 times the smaller.
void BM_SpeichereZeitstudie(benchmark::State& state) {
  static std::map<int, std::unique_ptr<tZeitstudie>> studien;
  Probe& p = GetProbe();
  const int aPlaetze = static_cast<int>(state.range(0));
  auto& studie = studien[aPlaetze];
  if (!studie) studie = samplestudies::GrosseStudie(aPlaetze, samplestudies::kGrossPunkteJeAPlatz);
  const QString datei = p.dir.filePath(QStringLiteral("SPEICHER%1.NVO").arg(aPlaetze));
  for (auto _ : state) {
    if (studie->Speichern(datei) != 0) state.SkipWithError("store failed");
  }
}
BENCHMARK(BM_SpeichereZeitstudie)->ArgName("aplaetze")->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
