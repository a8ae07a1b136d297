// Speed of the cycle check while a study is loaded, in its worst case: one work place of
// 16,380 points (the most a point list holds), all with AA number 1, against a cycle
// definition of 100 ranges 2..65535. Every point then asks whether its number lies ahead in
// the definition. Loading such a file (and rebuilding the work place) is meant to stay under
// 100 ms.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include "benchstudy.h"
#include "study/aplatz.h"
#include "study/messpunkt.h"
#include "study/mpliste.h"
#include "study/zyklus.h"
#include "study/zeitstudie.h"
#include "study/zyklusdefinition.h"

namespace {

constexpr int kPunkte = 16380;
constexpr int kBereiche = 100;

struct Probe {
  Probe() {
    RegisterStudyBench(access);
    studie = std::make_unique<tZeitstudie>(true);
    auto definition = std::make_unique<tZyklusDefinition>(kBereiche, QStringLiteral("Breit"), 10);
    for (int b = 0; b < kBereiche; ++b) definition->AddBereich(2, 65535);
    studie->GetZyklusDefinitionen().Insert(std::unique_ptr<tStreamable>(definition.release()));
    ap = studie->GetAktAPlatz();
    for (int i = 1; i <= kPunkte; ++i) ap->AddMesspunkt(std::make_unique<tTaluMesspunkt>(1, i * 10, 100, 1.0f, 1.0f, 0), 1);
    studie->SetZyklusDefinitionIndex(0);
    ap->RebuildAblaufabschnitte();
    datei = dir.filePath(QStringLiteral("ZYKLUS.NVO"));
    if (studie->Speichern(datei) != 0) std::abort();
    // The file holds what is measured: every point, and the work place bound to the definition.
    bool ok = false;
    auto geladen = LoadZeitstudie(datei, false, ok);
    if (!ok || !geladen->GetAktAPlatz()->GetZyklus()->HasDefinition() ||
        geladen->GetAktAPlatz()->GetMPListe()->Count() != kPunkte)
      std::abort();
  }
  tBenchStudyAccess access;
  QTemporaryDir dir;
  QString datei;
  std::unique_ptr<tZeitstudie> studie;
  tAPlatz* ap = nullptr;
};

Probe& GetProbe() {
  static Probe probe;
  return probe;
}

void BM_RebuildMitBreitemZyklus(benchmark::State& state) {
  Probe& p = GetProbe();
  for (auto _ : state) p.ap->RebuildAblaufabschnitte();
}
BENCHMARK(BM_RebuildMitBreitemZyklus)->Unit(benchmark::kMillisecond);

void BM_LoadMitBreitemZyklus(benchmark::State& state) {
  Probe& p = GetProbe();
  for (auto _ : state) {
    bool ok = false;
    auto z = LoadZeitstudie(p.datei, false, ok);
    if (!ok) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(z.get());
    state.PauseTiming();
    z.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_LoadMitBreitemZyklus)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
