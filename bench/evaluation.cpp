// Speed of the evaluation with the large sample (10 work places of 10,000 points), loaded
// from its file: every work place evaluated (FillAuswertungAP, SumZAZeiten,
// GetZAGruppenSummen) and the cover sheet's result fields filled. Targets, AK and BZM are
// recomputed on every call. Meant to stay under 100 ms.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include "benchstudy.h"
#include "evaluation/auswertungswerte.h"
#include "evaluation/deckblattfelder.h"
#include "samplestudies.h"
#include "study/aplatzliste.h"
#include "study/auswertung.h"
#include "study/zeitstudie.h"

namespace {

struct Probe {
  Probe() {
    RegisterStudyBench(access);
    const QString datei = dir.filePath(QString::fromLatin1(samplestudies::kGrosseStudie));
    if (samplestudies::GrosseStudie()->Speichern(datei) != 0) std::abort();
    bool ok = false;
    studie = LoadZeitstudie(datei, true, ok);
    if (!ok || !studie) std::abort();
    // The probe must measure real work: every work place has sections and a time per unit.
    for (int pos = 1; pos <= studie->GetAPlatzListe().Count(); ++pos) {
      tAuswertung a;
      FillAuswertungAP(studie.get(), static_cast<uint16_t>(pos), a);
      if (!studie->GetAPlatzListe().GetAPlatz(pos)->HasAblaufabschnitte() || !(a.te > 0)) std::abort();
    }
  }
  tBenchStudyAccess access;
  QTemporaryDir dir;
  std::unique_ptr<tZeitstudie> studie;
};

Probe& GetProbe() {
  static Probe probe;
  return probe;
}

void BM_EvaluateAllWorkPlaces(benchmark::State& state) {
  Probe& p = GetProbe();
  tZeitstudie& z = *p.studie;
  const int anzahl = z.GetAPlatzListe().Count();
  for (auto _ : state) {
    float summe = 0;
    for (int pos = 1; pos <= anzahl; ++pos) {
      tAuswertung a;
      FillAuswertungAP(&z, static_cast<uint16_t>(pos), a);
      tAPlatz* ap = z.GetAPlatzListe().GetAPlatz(pos);
      SumZAZeiten(ap, false, false);
      tZAGruppenSummen g;
      GetZAGruppenSummen(g, ap->GetZAListe());
      summe += a.te + g.AZ;
    }
    BelegeFelderDeckblatt(z.GetDeckblatt(), z);
    benchmark::DoNotOptimize(summe);
  }
}
BENCHMARK(BM_EvaluateAllWorkPlaces)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
