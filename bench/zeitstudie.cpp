// Speed of the study file with the large sample (10 work places of 10,000 points): loading
// it with LoadZeitstudie (read, connect, rebuild the sections, fill the ratings) and storing
// it through the temporary file and the rename. Both are meant to stay under 100 ms.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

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

void BM_SpeichereZeitstudie(benchmark::State& state) {
  Probe& p = GetProbe();
  for (auto _ : state) {
    if (p.studie->Speichern(p.datei) != 0) state.SkipWithError("store failed");
  }
}
BENCHMARK(BM_SpeichereZeitstudie)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
