// Speed of the chronology's pagination: one work place of the large sample (10,000 points),
// the page count and the start entry of every page, with and without interruptions, with and
// without supplement remarks. Meant to stay under 200 ms.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <map>
#include <memory>

#include "benchstudy.h"
#include "platform/printing/printerdevice.h"
#include "printing/extendedprinter.h"
#include "printing/printingex.h"
#include "printing/printingservices.h"
#include "reports/chronoallapprinting.h"
#include "reports/druckinfoobj.h"
#include "samplestudies.h"
#include "study/aplatz.h"
#include "study/aplatzliste.h"
#include "study/mpliste.h"
#include "study/zeitstudie.h"

namespace {

class Doc : public tPrintingEx {
 public:
  Doc() : tPrintingEx(0, false, 0) {}
  void WritePageList() override {}
};

struct Probe {
  Probe() {
    RegisterStudyBench(access);
    studie = samplestudies::GrosseStudie();
    studie->SetAktAPlatz(studie->GetAPlatzListe().GetAPlatz(1));
    if (!studie->GetAktAPlatz() || studie->GetAktAPlatz()->GetMPListe()->Count() < 10000) std::abort();
    printer = std::make_unique<tExtendedPrinter>(std::make_unique<platform::tLoggingPrinterDevice>());
    SetApplicationPrinter(printer.get());
    doc = MakePrinting<Doc>();
    doc->Recorder->StartTestPage();
  }
  tBenchStudyAccess access;
  std::unique_ptr<tZeitstudie> studie;
  std::unique_ptr<tExtendedPrinter> printer;
  std::unique_ptr<Doc> doc;
};

Probe& GetProbe() {
  static Probe probe;
  return probe;
}

// Arguments: with interruptions, with remarks.
void BM_ChronologyPages(benchmark::State& state) {
  Probe& p = GetProbe();
  const bool ub = state.range(0) != 0;
  const bool bem = state.range(1) != 0;
  int32_t pages = 0;
  for (auto _ : state) {
    tMPDruckInfoObj info(p.doc.get(), true, ub, bem, true, p.studie.get());
    info.SetRaender(5, 345);
    info.SetZeilenhoehe(40, 5);
    pages = info.GetSeitenanzahl(0);
    int64_t sum = 0;
    for (int32_t k = 1; k <= pages; ++k) sum += info.GetStartIndex(k);
    benchmark::DoNotOptimize(sum);
  }
  state.counters["pages"] = pages;
}
BENCHMARK(BM_ChronologyPages)->Args({1, 1})->Args({1, 0})->Args({0, 1})->Args({0, 0})->Unit(benchmark::kMillisecond);

// The chronology of all work places of a study of 10 and of 100 work places of 10,000 points
// (100,000 and 1,000,000 rows): the row list with its sort, the page count and the start entry
// of every page. Arguments: with interruptions, work places. Meant to stay under 1 s for
// 100,000 rows and under 12 times that for 1,000,000.
void BM_ChronologyAllWorkPlaces(benchmark::State& state) {
  static std::map<int, std::unique_ptr<tZeitstudie>> studien;
  Probe& p = GetProbe();
  const bool ub = state.range(0) != 0;
  const int aPlaetze = static_cast<int>(state.range(1));
  auto& studie = studien[aPlaetze];
  if (!studie) studie = samplestudies::GrosseStudie(aPlaetze, samplestudies::kGrossPunkteJeAPlatz);
  int32_t pages = 0, rows = 0;
  for (auto _ : state) {
    tMPAllAPInfoObj info(p.doc.get(), ub, QString(), studie.get());
    info.SetRaender(5, 345);
    info.SetZeilenhoehe(40, 5);
    pages = info.GetSeitenanzahl(0);
    rows = info.GetListe().Count();
    int64_t sum = 0;
    for (int32_t k = 1; k <= pages; ++k) sum += info.GetStartIndex(k);
    benchmark::DoNotOptimize(sum);
  }
  state.counters["pages"] = pages;
  state.counters["rows"] = rows;
}
BENCHMARK(BM_ChronologyAllWorkPlaces)
    ->ArgNames({"ub", "aplaetze"})
    ->Args({1, 10})
    ->Args({0, 10})
    ->Args({1, 100})
    ->Args({0, 100})
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
