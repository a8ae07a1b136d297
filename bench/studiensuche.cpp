// Speed of the search in study files: 1,000 study files of 2 work places with 200 points and
// own sequence texts each; a text that no study holds (so every part is read) together with the
// error search with all five rules, through tGrepBaseClass32::Search. Meant to stay under 1 s.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "benchstudy.h"
#include "evaluation/talugrep.h"
#include "frame/filecollection32.h"
#include "study/ablauftext.h"
#include "study/aplatz.h"
#include "study/messpunkt.h"
#include "study/zeitstudie.h"

namespace {

constexpr int kDateien = 1000;
constexpr int kPunkte = 200;

struct Probe {
  Probe() {
    RegisterStudyBench(access);
    auto z = std::make_unique<tZeitstudie>(true);
    for (uint16_t nr = 1; nr <= 20; ++nr)
      z->GetAblauftextListe()->Insert(std::make_unique<tAblauftext>(
          nr, QStringLiteral("C%1").arg(nr), QStringLiteral("Ablauftext Nummer %1").arg(nr), 0, tEFGCodes{}, 1, 1,
          1, true));
    tAPlatz* aps[2] = {z->GetAktAPlatz(), z->AddAPlatz(2, 0, 0, QStringLiteral("zwei"))};
    for (tAPlatz* ap : aps) {
      int32_t fz = 0;
      for (int i = 0; i < kPunkte; ++i) {
        fz += 50 + i % 7;
        ap->AddMesspunkt(std::make_unique<tTaluMesspunkt>(static_cast<uint16_t>(1 + i % 20), fz, 100, 1.0f, 1.0f, 0),
                         1);
      }
    }
    const QString erste = dir.filePath(QStringLiteral("S0000.NVO"));
    if (z->Speichern(erste) != 0) std::abort();
    for (int i = 1; i < kDateien; ++i)
      if (!QFile::copy(erste, dir.filePath(QStringLiteral("S%1.NVO").arg(i, 4, 10, QLatin1Char('0'))))) std::abort();
    // The probe must search real studies: each file loads, a text of its sequence texts is
    // found, the absent text is not, and the study has no logical error.
    tFileCollection32 files;
    Fill(files);
    tTaluGrepClass grep(QStringLiteral("nirgends"), {}, {}, 0, false, false);
    if (!grep.HasSearchCriteria() || grep.MatchFile(erste)) std::abort();
    grep.SearchText1 = QStringLiteral("nummer 7");
    if (!grep.MatchFile(erste)) std::abort();
    grep.Suchart = kSucheFehler;
    if (grep.MatchFile(erste)) std::abort();
  }
  void Fill(tFileCollection32& files) const {
    files.Clear();
    files.Path = QDir(dir.path()).absolutePath() + QStringLiteral("/*.NVO");
    for (const QFileInfo& info : QDir(dir.path()).entryInfoList({QStringLiteral("*.NVO")}, QDir::Files, QDir::Name))
      files.AddFile(std::make_unique<tFileItem32>(info));
    if (files.Count() != kDateien) std::abort();
  }
  tBenchStudyAccess access;
  QTemporaryDir dir;
};

Probe& GetProbe() {
  static Probe probe;
  return probe;
}

void BM_SearchThousandStudies(benchmark::State& state) {
  Probe& p = GetProbe();
  tFileCollection32 files;
  for (auto _ : state) {
    state.PauseTiming();
    p.Fill(files);
    tTaluGrepClass grep(QStringLiteral("nirgends"), {}, {}, 0, false, false);
    grep.Suchart = kSucheText | kSucheFehler;
    grep.PruefOptionen = 31;
    state.ResumeTiming();
    grep.Search(files, true);
    if (files.Count() != 0) std::abort();
  }
}
BENCHMARK(BM_SearchThousandStudies)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
