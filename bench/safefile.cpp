// One whole-file write of 64 KB (platform::WriteFileSafely) into a folder that holds 0, 1,000 or
// 10,000 other files, and the start's clean-up of such a folder (platform::RemoveStaleTemporaries).
// The folder lies under $TMPDIR (or /tmp); the write's fsync is part of the wall time, the CPU time
// is what the program itself spends.
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <map>
#include <memory>

#include "platform/safefile.h"

namespace {

// A folder with `count` other files (empty, named as studies are), made once per size.
class Folder {
 public:
  explicit Folder(int count) {
    for (int i = 0; i < count; ++i) {
      QFile f(dir_.filePath(QStringLiteral("Studie%1.NVO").arg(i, 5, 10, QChar(u'0'))));
      (void)f.open(QIODevice::WriteOnly);
    }
  }
  QString Path() const { return dir_.path(); }
  QString File(const QString& name) const { return dir_.filePath(name); }

 private:
  QTemporaryDir dir_;
};

Folder& folderOf(int count) {
  static std::map<int, std::unique_ptr<Folder>> folders;
  auto& f = folders[count];
  if (!f) f = std::make_unique<Folder>(count);
  return *f;
}

void BM_SafeWrite64K(benchmark::State& state) {
  Folder& folder = folderOf(static_cast<int>(state.range(0)));
  const QString target = folder.File(QStringLiteral("Ziel.NVO"));
  const QByteArray data(64 * 1024, 'x');
  for (auto _ : state) {
    if (platform::WriteFileSafely(target, data) != 0) state.SkipWithError("write failed");
  }
}
BENCHMARK(BM_SafeWrite64K)->ArgName("files")->Arg(0)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_RemoveStaleTemporaries(benchmark::State& state) {
  Folder& folder = folderOf(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(platform::RemoveStaleTemporaries(folder.Path()));
}
BENCHMARK(BM_RemoveStaleTemporaries)->ArgName("files")->Arg(0)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
