// Speed of the cycle check while a study is loaded, in its worst cases: one work place of
// 16,380 points (the most a point list holds), all with AA number 1, against a cycle
// definition of 1, 100, 1,000 or 16,380 ranges 2..65535. Every point then asks whether its
// number lies ahead in the definition.
// Loading such a file (and rebuilding the work place) is meant to stay under 100 ms, growing
// no more than linearly with the ranges.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <map>

#include "benchstudy.h"
#include "study/aplatz.h"
#include "study/messpunkt.h"
#include "study/mpliste.h"
#include "study/zyklus.h"
#include "study/zeitstudie.h"
#include "study/zyklusdefinition.h"

namespace {

constexpr int kPunkte = 16380;

struct Probe {
  explicit Probe(int bereiche) {
    static tBenchStudyAccess access;
    static const bool registriert = (RegisterStudyBench(access), true);
    (void)registriert;
    studie = std::make_unique<tZeitstudie>(true);
    auto definition = std::make_unique<tZyklusDefinition>(bereiche, QStringLiteral("Breit"), 10);
    for (int b = 0; b < bereiche; ++b) definition->AddBereich(2, 65535);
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
  QTemporaryDir dir;
  QString datei;
  std::unique_ptr<tZeitstudie> studie;
  tAPlatz* ap = nullptr;
};

Probe& GetProbe(int bereiche) {
  static std::map<int, std::unique_ptr<Probe>> probes;
  auto& p = probes[bereiche];
  if (!p) p = std::make_unique<Probe>(bereiche);
  return *p;
}

void BM_RebuildMitBreitemZyklus(benchmark::State& state) {
  Probe& p = GetProbe(static_cast<int>(state.range(0)));
  for (auto _ : state) p.ap->RebuildAblaufabschnitte();
}
BENCHMARK(BM_RebuildMitBreitemZyklus)->Arg(1)->Arg(100)->Arg(1000)->Arg(16380)->Unit(benchmark::kMillisecond);

void BM_LoadMitBreitemZyklus(benchmark::State& state) {
  Probe& p = GetProbe(static_cast<int>(state.range(0)));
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
BENCHMARK(BM_LoadMitBreitemZyklus)->Arg(1)->Arg(100)->Arg(1000)->Arg(16380)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
