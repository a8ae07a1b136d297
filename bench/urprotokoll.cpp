// Speed of the raw-data protocol of the large sample (10 work places x 10,000 points, about
// 2,000 pages): building its page list (meant to stay under 1 s) and recording one page (meant
// to stay under 20 ms).
#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include "benchstudy.h"
#include "platform/printing/printerdevice.h"
#include "printing/extendedprinter.h"
#include "printing/printingservices.h"
#include "reports/urprotokoll.h"
#include "samplestudies.h"
#include "study/zeitstudie.h"

namespace {

struct Probe {
  Probe() {
    RegisterStudyBench(access);
    studie = samplestudies::GrosseStudie();
    printer = std::make_unique<tExtendedPrinter>(
        std::make_unique<platform::tLoggingPrinterDevice>(QSizeF(2100, 2970), 100, 100, 100, 100));
    SetApplicationPrinter(printer.get());
  }
  tBenchStudyAccess access;
  std::unique_ptr<tZeitstudie> studie;
  std::unique_ptr<tExtendedPrinter> printer;
};

Probe& GetProbe() {
  static Probe probe;
  return probe;
}

void BM_UrprotokollPageList(benchmark::State& state) {
  Probe& p = GetProbe();
  int pages = 0;
  for (auto _ : state) {
    auto job = MakePrinting<tUPPrinting>(p.studie.get(), true);
    pages = job->GetPageCount();
    benchmark::DoNotOptimize(pages);
  }
  state.counters["pages"] = pages;
}
BENCHMARK(BM_UrprotokollPageList)->Unit(benchmark::kMillisecond);

// Argument: the page number (the first, one in the middle, the last).
void BM_UrprotokollRecordPage(benchmark::State& state) {
  Probe& p = GetProbe();
  auto job = MakePrinting<tUPPrinting>(p.studie.get(), true);
  const int32_t count = job->GetPageCount();
  const int32_t no = state.range(0) == 0 ? 1 : state.range(0) == 1 ? count / 2 : count;
  tPrintingPage* page = job->PageObjects->FindPage(no);
  for (auto _ : state) {
    job->Recorder->StartTestPage();
    page->Draw();
    job->Recorder->EndTestPage();
  }
  state.counters["page"] = no;
}
BENCHMARK(BM_UrprotokollRecordPage)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
