// Speed of the data-description dictionary, loaded at every start and every change of the
// master-data folder: 200 print layouts of 200 objects each and 100 screen masks (about
// 2.4 MB with the sample's objects), and the same with 400 objects per layout (about 5 MB),
// loaded through the class dictionary and stored again (its class descriptions and forms into
// one stream, written whole to the file). Held against half a second for each.
#include <benchmark/benchmark.h>

#include <QFileInfo>
#include <QTemporaryDir>

#include "base/registerclasses.h"
#include "base/stream/tvstream.h"
#include "dataengine/classdictionary.h"
#include "dataengine/registerclasses.h"
#include "platform/safefile.h"
#include "sampledictionary.h"

namespace {

struct Setup {
  QTemporaryDir dir;
  QByteArray bytes;
  explicit Setup(int objectsPerLayout) {
    bytes = sampledictionary::BuildLargeDictionary(200, objectsPerLayout, 100);
    sampledictionary::WriteDictionaryFile(dir.path(), bytes);
  }
};

Setup& Shared(int objectsPerLayout) {
  static const bool registered = [] {
    RegisterBaseClasses();
    RegisterDataengineClasses();
    return true;
  }();
  (void)registered;
  static Setup small(200);
  static Setup large(400);
  return objectsPerLayout == 200 ? small : large;
}

void BM_DictionaryLoad(benchmark::State& state) {
  Setup& s = Shared(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    tClassDictionary d(s.dir.path(), false);
    benchmark::DoNotOptimize(d.FormularClasses->Count());
  }
  state.counters["bytes"] = static_cast<double>(s.bytes.size());
}
BENCHMARK(BM_DictionaryLoad)->Arg(200)->Arg(400)->Unit(benchmark::kMillisecond);

void BM_DictionaryStore(benchmark::State& state) {
  Setup& s = Shared(static_cast<int>(state.range(0)));
  tClassDictionary d(s.dir.path(), false);
  const QString out = s.dir.filePath(QStringLiteral("stored.ddd"));
  const std::set<uint16_t> programClasses = sampledictionary::ProgramClassNumbers();
  for (auto _ : state) {
    tTVMemoryStream m(static_cast<int32_t>(s.bytes.size()) + 4096);
    sampledictionary::StoreDictionaryContents(d, programClasses, m);
    if (platform::WriteFileSafely(out, m.Data()) != 0) state.SkipWithError("the file was not written");
    if (m.Data().size() != s.bytes.size()) state.SkipWithError("the stored dictionary differs in size");
  }
  state.counters["bytes"] = static_cast<double>(s.bytes.size());
}
BENCHMARK(BM_DictionaryStore)->Arg(200)->Arg(400)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
