// Speed of the whole time-study report on the large sample (10 work places of 10,000 points):
// every section the print dialog offers for it except the raw-data protocol and the forms (no
// form dictionary here): the page list built and every page recorded, the data-entry sheet's
// pages included. Goal: under 2 s. Then the report's page list for a study of one work place
// of 1,000 and of 16,000 points (about the most a work place holds): the larger under 20 times
// the smaller.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <map>
#include <memory>

#include "benchstudy.h"
#include "base/fields/beschreibung.h"
#include "evaluation/evaluationaccess.h"
#include "platform/printing/printerdevice.h"
#include "printing/commandlist.h"
#include "printing/extendedprinter.h"
#include "printing/printingcontainer.h"
#include "printing/printingservices.h"
#include "reports/erfassbogenquellen.h"
#include "reports/reportchoices.h"
#include "reports/templatepages.h"
#include "reports/zeitstudieprinting.h"
#include "samplestudies.h"
#include "study/aalistsettings.h"
#include "study/aplatz.h"
#include "study/aplatzliste.h"
#include "study/mpliste.h"
#include "study/zeitstudie.h"
#include "study/zuszeiten.h"
#include "templatesource.h"

namespace {

class EvalAccess : public tEvaluationAccess {
 public:
  bool GetLGmitTRG() const override { return true; }
  void SetAPlatzNrBeimLaden(uint16_t) override {}
  tAAListSettings* GetAAListSettings() const override { return settings; }
  tAAListSettings* settings = nullptr;
};

struct Probe {
  Probe(int aPlaetze, int punkte) {
    // The classes and the master data once for every probe of the process.
    static const bool registered = [] {
      static tBenchStudyAccess access;
      RegisterStudyBench(access);
      RegisterPrintingClasses();
      return true;
    }();
    (void)registered;
    // The report opens the standard-remark file of the master-data folder: the working folder.
    QDir::setCurrent(tmp.path());
    studie = samplestudies::GrosseStudie(aPlaetze, punkte);
    studie->SetAktAPlatz(studie->GetAPlatzListe().GetAPlatz(1));
    if (!studie->GetAktAPlatz() || studie->GetAktAPlatz()->GetMPListe()->Count() < punkte) std::abort();
    for (char c : QByteArray("Aufnahme der Linie 2 in der Frühschicht."))
      studie->GetBeschreibung().AddChar(static_cast<uint8_t>(c));
    studie->GetZusZeitenTrg().Insert(std::make_unique<tZusZeiten>(QStringLiteral("Werkzeug holen"), 25.0f, QString()));
    for (const char* n : {"DECK", "ERGBFORM", "ERGMFORM", "ERGAFORM"}) {
      QString fehler;
      if (!templatesource::Write(QStringLiteral(TALU_SOURCE_DIR "/data/templates/%1.tpl").arg(QLatin1String(n)),
                                 tmp.filePath(QStringLiteral("%1.CFM").arg(QLatin1String(n))), fehler))
        std::abort();
    }
    SetVorlagenVerzeichnis(tmp.path());
    printer = std::make_unique<tExtendedPrinter>(std::make_unique<platform::tLoggingPrinterDevice>());
    SetApplicationPrinter(printer.get());
    for (int c : {0, 3, 4, 6, 10}) settings.Spalten[static_cast<size_t>(c)] = 1;
    eval.settings = &settings;
    SetEvaluationAccess(&eval);
    for (bool* b : {&choices.CBoxDeckblatt, &choices.CBoxErfassbogen, &choices.CBoxBemerkungsseite,
                    &choices.CBoxStartEndTime, &choices.CBoxErgebnisse, &choices.CBoxAbschnitte,
                    &choices.CBoxChronologie, &choices.CBoxTextliste, &choices.CBoxZAAnteil,
                    &choices.CBoxVerteilzeit, &choices.CBoxZuszeit, &choices.CBoxKen, &choices.CBoxAendProto})
      *b = true;
    quellen = tErfassbogenQuellen(studie.get(), nullptr);
    choices.ErfassbogenInfo = quellen.MakeInfo();
    choices.Erfassung1 = 2;
    choices.LoadBitmaps();
  }
  EvalAccess eval;
  QTemporaryDir tmp;
  std::unique_ptr<tZeitstudie> studie;
  std::unique_ptr<tExtendedPrinter> printer;
  tAAListSettings settings;
  tReportChoices choices;
  tErfassbogenQuellen quellen{nullptr, nullptr};
};

Probe& GetProbe() {
  static Probe probe(samplestudies::kGrossAPlaetze, samplestudies::kGrossPunkteJeAPlatz);
  return probe;
}

// The report's page list of a tPrintingContainer (the count of all its pages).
int PageCount(Probe& p) {
  tPrintingContainer container;
  container.Insert(MakePrinting<tZeitstudiePrinting>(1, &container, &p.choices, p.studie.get()));
  return container.GetPageCount();
}

// The page list alone, then the page list and every page recorded.
void BM_ZeitstudieReport(benchmark::State& state) {
  Probe& p = GetProbe();
  const bool zeichnen = state.range(0) != 0;
  int seiten = 0, berichtSeiten = 0;
  for (auto _ : state) {
    tPrintingContainer container;
    container.Insert(MakePrinting<tZeitstudiePrinting>(1, &container, &p.choices, p.studie.get()));
    seiten = container.GetPageCount();
    berichtSeiten = container.GetPrinting(container.GetCount() - 1)->GetPageCount();
    if (zeichnen)
      for (int i = 0; i < container.GetCount(); ++i) {
        tPrinting* doc = container.GetPrinting(i);
        for (int32_t no : doc->Pages.Items()) doc->WritePage(no);
      }
  }
  state.counters["pages"] = seiten;
  state.counters["reportPages"] = berichtSeiten;
}
BENCHMARK(BM_ZeitstudieReport)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The page list of the report for a study of one work place; argument: its points.
void BM_PageList(benchmark::State& state) {
  static std::map<int, std::unique_ptr<Probe>> probes;
  const int punkte = static_cast<int>(state.range(0));
  auto& probe = probes[punkte];
  if (!probe) probe = std::make_unique<Probe>(1, punkte);
  int seiten = 0;
  for (auto _ : state) seiten = PageCount(*probe);
  state.counters["pages"] = seiten;
}
BENCHMARK(BM_PageList)->Arg(1000)->Arg(16000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
