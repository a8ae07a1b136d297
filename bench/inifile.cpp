// Speed of the settings write-back at the end of a run: the file as read at the start, and all of
// its keys (250, 1,000, 2,000, in 20 sections) written back in one batch with one value changed
// by this process. "Merged": another process changed one other key in between, so the write-back
// merges this process's changes into the file as it is now; "Unchanged": nobody did, and the
// batch's file goes out as it is. The merge is meant to grow linearly with the keys and to cost at
// most twice the write without it. Measured in CPU time; the setup of each run is not counted.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>

#include "platform/inifile.h"

namespace {

constexpr int kSections = 20;

QString sectionOf(int key) { return QStringLiteral("Benutzer%1").arg(key % kSections); }
QString keyOf(int key) { return QStringLiteral("Einstellung%1").arg(key); }

void writeAllKeys(const QString& file, int keys, int changed) {
  platform::TIniFile ini(file);
  for (int k = 0; k < keys; ++k)
    ini.WriteString(sectionOf(k), keyOf(k), k == changed ? QStringLiteral("neu") : QStringLiteral("Wert %1").arg(k));
}

void WriteBack(benchmark::State& state, bool merged) {
  const int keys = static_cast<int>(state.range(0));
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("TALUViewer.INI"));
  QByteArray start;
  {
    platform::TIniFileBatch batch(file);
    writeAllKeys(file, keys, -1);
    batch.Commit();
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) std::abort();
    start = f.readAll();
  }
  for (auto _ : state) {
    state.PauseTiming();
    {
      QFile f(file);
      if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(start) != start.size()) std::abort();
    }
    auto snapshot = platform::TIniFileSnapshot::Read(file);
    {
      platform::TIniFileBatch probe(file);
      writeAllKeys(file, keys, -1);
      snapshot.SetOwnValues(probe);
    }
    if (merged) platform::TIniFile(file).WriteString(sectionOf(keys / 2), keyOf(keys / 2), QStringLiteral("fremd"));
    state.ResumeTiming();
    platform::TIniFileBatch batch(file, snapshot);
    writeAllKeys(file, keys, keys / 3);
    batch.Commit();
  }
  // What the last run wrote: this process's change, and the other process's too.
  platform::TIniFile check(file);
  if (check.ReadString(sectionOf(keys / 3), keyOf(keys / 3), {}) != QStringLiteral("neu") ||
      (merged && check.ReadString(sectionOf(keys / 2), keyOf(keys / 2), {}) != QStringLiteral("fremd")))
    std::abort();
}

BENCHMARK_CAPTURE(WriteBack, Merged, true)->Arg(250)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(WriteBack, Unchanged, false)->Arg(250)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
