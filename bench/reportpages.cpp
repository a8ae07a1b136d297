// Speed of the report's list and template pages: one work place of the large sample (10,000
// points), every chronology page recorded (with interruptions, with and without remarks) and
// the evaluation results page drawn from the shipped template. Goal: under 1 s together.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QTemporaryDir>

#include "benchstudy.h"
#include "platform/printing/printerdevice.h"
#include "printing/commandlist.h"
#include "printing/extendedprinter.h"
#include "printing/printingex.h"
#include "printing/printingservices.h"
#include "reports/druckinfoobj.h"
#include "reports/listpages.h"
#include "reports/reportchoices.h"
#include "reports/templatepages.h"
#include "samplestudies.h"
#include "study/aplatz.h"
#include "study/aplatzliste.h"
#include "study/mpliste.h"
#include "study/zeitstudie.h"
#include "templatesource.h"

namespace {

// Pages are inserted into PageObjects and written one by one through WritePage, so the page list
// this document would write itself is left empty.
class Doc : public tPrintingEx {
 public:
  Doc() : tPrintingEx(0, false, 0) {}
  void WritePageList() override {}
};

// Probe is built once per process through GetProbe, and all three benchmarks share it. The order
// matters: classes are registered before the sample study is made, the templates are written into
// the temporary folder before the template folder points there, and the printer is installed last.
struct Probe {
  Probe() {
    RegisterStudyBench(access);
    RegisterPrintingClasses();
    studie = samplestudies::GrosseStudie();
    // The first work place of the human group.
    studie->SetAktAPlatz(studie->GetAPlatzListe().GetAPlatz(1));
    // The run aborts rather than measure a smaller work place, so every timing comes from one that
    // holds at least 10,000 points.
    if (!studie->GetAktAPlatz() || studie->GetAktAPlatz()->GetMPListe()->Count() < 10000) std::abort();
    QString fehler;
    // Each shipped .tpl source becomes the .CFM name in the temporary folder. The || chain stops
    // at the first failed write, and any failure aborts.
    if (!templatesource::Write(QStringLiteral(TALU_SOURCE_DIR "/data/templates/ERGBFORM.tpl"),
                               tmp.filePath(QStringLiteral("ERGBFORM.CFM")), fehler) ||
        !templatesource::Write(QStringLiteral(TALU_SOURCE_DIR "/data/templates/ERGMFORM.tpl"),
                               tmp.filePath(QStringLiteral("ERGMFORM.CFM")), fehler) ||
        !templatesource::Write(QStringLiteral(TALU_SOURCE_DIR "/data/templates/ERGAFORM.tpl"),
                               tmp.filePath(QStringLiteral("ERGAFORM.CFM")), fehler))
      std::abort();
    SetVorlagenVerzeichnis(tmp.path());
    // Probe owns the printer through a unique_ptr, so the raw pointer handed to
    // SetApplicationPrinter stays valid for the whole process.
    printer = std::make_unique<tExtendedPrinter>(std::make_unique<platform::tLoggingPrinterDevice>());
    SetApplicationPrinter(printer.get());
  }
  tBenchStudyAccess access;
  QTemporaryDir tmp;
  std::unique_ptr<tZeitstudie> studie;
  std::unique_ptr<tExtendedPrinter> printer;
  tReportChoices choices;
};

Probe& GetProbe() {
  static Probe probe;
  return probe;
}

// Argument: with remarks.
void BM_ChronologyAndResultsPages(benchmark::State& state) {
  Probe& p = GetProbe();
  const bool bem = state.range(0) != 0;
  int32_t pages = 0;
  for (auto _ : state) {
    // The page plan is counted between StartTestPage and EndTestPage, after the margins and line
    // heights are set. The same info object is then passed to every chronology page.
    auto doc = MakePrinting<Doc>();
    doc->Recorder->StartTestPage();
    tMPDruckInfoObj info(doc.get(), true, true, bem, false, p.studie.get());
    info.SetRaender(5, 345);
    info.SetZeilenhoehe(40, 5);
    pages = info.GetSeitenanzahl(0);
    doc->Recorder->EndTestPage();
    // The results page gets number 1 and the chronology pages get 2 to pages+1, so n ends one past
    // the last page. For example, with pages = 3, pages 1 to 4 are inserted, n = 5, and WritePage
    // runs for 1 to 4.
    int32_t n = 1;
    doc->PageObjects->InsertPage(std::make_unique<TPageErgebnisse>(doc.get(), n++, &p.choices, p.studie.get()));
    for (int32_t k = 1; k <= pages; ++k)
      doc->PageObjects->InsertPage(std::make_unique<TPageMPChrono>(doc.get(), &info, k, n++, &p.choices, p.studie.get()));
    for (int32_t i = 1; i < n; ++i) doc->WritePage(i);
  }
  // This is the chronology page count of the last iteration plus the results page, so 3 chronology
  // pages report 4.
  state.counters["pages"] = pages + 1;
}
// Arg 0 runs the chronology without remarks and Arg 1 runs it with them.
BENCHMARK(BM_ChronologyAndResultsPages)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The parts alone: the results page; the chronology's page plan; the page headers.
void BM_ResultsPage(benchmark::State& state) {
  Probe& p = GetProbe();
  for (auto _ : state) {
    auto doc = MakePrinting<Doc>();
    doc->PageObjects->InsertPage(std::make_unique<TPageErgebnisse>(doc.get(), 1, &p.choices, p.studie.get()));
    doc->WritePage(1);
  }
}
BENCHMARK(BM_ResultsPage)->Unit(benchmark::kMillisecond);

void BM_ChronologyPlan(benchmark::State& state) {
  Probe& p = GetProbe();
  for (auto _ : state) {
    auto doc = MakePrinting<Doc>();
    doc->Recorder->StartTestPage();
    tMPDruckInfoObj info(doc.get(), true, true, false, false, p.studie.get());
    info.SetRaender(5, 345);
    info.SetZeilenhoehe(40, 5);
    benchmark::DoNotOptimize(info.GetSeitenanzahl(0));
    doc->Recorder->EndTestPage();
  }
}
BENCHMARK(BM_ChronologyPlan)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Qt's offscreen platform is used unless the caller has already chosen one, so the benchmark
  // runs without a display.
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
