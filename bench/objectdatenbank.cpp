// Speed of the object database: objects with 2 KB of data each and two additional indexes
// (one by code, one filtered by group), inserted in one outer transaction (1,000 and 10,000
// of them, so that the growth of the cost shows), 10,000 walked in index order, and one
// object found by its key. Held against 3 s for 10,000 inserts (and under 15 times the 1,000),
// 1 s and 200 µs.
#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>
#include <memory>

#include "base/fields/classfield.h"
#include "base/fields/classinfo.h"
#include "base/fields/fieldpath.h"
#include "base/registerclasses.h"
#include "base/stream/streamregistry.h"
#include "base/stream/tvstream.h"
#include "dataengine/objectdb/objectdatenbank.h"
#include "dataengine/registerclasses.h"
#include "media/registerclasses.h"
#include "platform/registry.h"

namespace {

// Also the modulus in Code(), so codes run from K000000 to K009999.
constexpr int kObjects = 10000;
// Both IDs are registered with their stream factories in main. kClass also forms the field IDs and
// is the class the index definitions name.
constexpr uint16_t kClass = 30120;
constexpr uint16_t kConditionClass = 30121;

class tBenchObj : public tDbObject {
 public:
  tBenchObj() = default;
  explicit tBenchObj(LoadingTag t) : tDbObject(t) {}
  uint16_t GetClassID() const override { return kClass; }
  QString GetClassCaption() const override { return QStringLiteral("Messobjekt"); }
  // Store and Load must keep the same order after the base part: Code, Gruppe, then the 2 KB of
  // Data. Changing one without the other breaks reading stored objects.
  void Store(tTVStream& s) const override {
    tDbObject::Store(s);
    s.WriteStr(Code);
    s.WriteI32(Gruppe);
    s.WriteLongStrBytes(Data);
  }
  void Load(tTVStream& s) override {
    tDbObject::Load(s);
    Code = s.ReadStr();
    Gruppe = s.ReadI32();
    Data = s.ReadLongStrBytes();
  }
  // Only Code and Gruppe are declared, as fields 1 and 2, under the names the index definitions in
  // MakeDatabase use. Data has no field entry.
  std::unique_ptr<tClassInfo> CreateClassInfo() const override {
    auto ci = tDbObject::CreateClassInfo();
    ci->AddField(MakeStreamable<tClassField>(kClass, 1, QStringLiteral("Code"), dtShortString, 20, false));
    ci->AddField(MakeStreamable<tClassField>(kClass, 2, QStringLiteral("Gruppe"), dtInt32, 0, false));
    return ci;
  }
  // A field ID carries its class and its number. IDs of other classes go to the base class, and an
  // unknown number of this class gives false.
  bool TransferFieldData(tFieldPath* path, tDataValue* value, bool toObject, int level) override {
    const uint32_t id = path ? path->GetFieldID(level) : 0;
    if (FieldIDClass(id) != kClass) return tDbObject::TransferFieldData(path, value, toObject, level);
    if (FieldIDNr(id) == 1) return value->TransferData(&Code, toObject);
    if (FieldIDNr(id) == 2) return value->TransferData(&Gruppe, toObject);
    return false;
  }
  QString Code;
  int32_t Gruppe = 0;
  QByteArray Data;
};

// Objects of even groups enter the filtered index.
class tEvenGroup : public tFilterBedingung {
 public:
  tEvenGroup() = default;
  explicit tEvenGroup(LoadingTag t) : tFilterBedingung(t) {}
  uint16_t GetClassID() const override { return kConditionClass; }
  // Groups run from 0 to 9 (i % 10), so groups 0, 2, 4, 6 and 8 match: 5,000 of the 10,000
  // objects.
  bool Matches(const tStreamable* o) override {
    const auto* b = dynamic_cast<const tBenchObj*>(o);
    return b && b->Gruppe % 2 == 0;
  }
};

struct Dictionary : tClassDictionaryAccess {
  // The class info is made once, from a temporary tBenchObj, when the dictionary is built.
  std::unique_ptr<tClassInfo> info = tBenchObj().CreateClassInfo();
  tClassInfo* FindClassInfo(uint16_t id) override { return id == kClass ? info.get() : nullptr; }
};

QTemporaryDir& Dir() {
  static QTemporaryDir dir;
  return dir;
}

// Handed to SetClassDictionaryAccess in main before any database exists.
Dictionary& Dict() {
  static Dictionary d;
  return d;
}

// 7919 shares no factor with 10,000, so i·7919 mod 10,000 visits each value once in a scattered
// order: i = 1 gives K007919 and i = 2 gives K005838. Zero-padding to six digits makes text order
// equal number order.
QString Code(int i) { return QStringLiteral("K%1").arg((i * 7919) % kObjects, 6, 10, QLatin1Char('0')); }

// A database with the two indexes and, when filled, the objects inserted in one transaction.
std::unique_ptr<tObjectDatenbank> MakeDatabase(const QString& name, bool fill) {
  const QString file = Dir().filePath(name);
  // Old data and index files are deleted first, so every call starts from an empty database.
  QFile::remove(file);
  QFile::remove(file + QStringLiteral(".idx"));
  auto db = tObjectDatenbank::Create(file, QStringLiteral("Messung"), 0);
  auto code = MakeStreamable<tIndexDefinition>(QStringLiteral("Code"), false, kClass, false, 0);
  code->AddField(QStringLiteral("Code"), 0, 0, true, 20);
  db->CreateIndex(std::move(code));
  auto even = MakeStreamable<tFilterIndexDefinition>(QStringLiteral("Gerade"), true, kClass, false, 0);
  even->AddField(QStringLiteral("Gruppe"), 0, 0, false, 4);
  // The filter takes ownership through a unique_ptr to the base type, made by releasing the typed
  // pointer.
  even->Filter->Insert(std::unique_ptr<tStreamable>(MakeStreamable<tEvenGroup>().release()));
  db->CreateIndex(std::move(even));
  if (fill) {
    const QByteArray data(2048, 'x');
    // All inserts share one transaction, which is ended once after the loop.
    db->BeginTransaction();
    for (int i = 0; i < kObjects; ++i) {
      auto o = MakeStreamable<tBenchObj>();
      o->Code = Code(i);
      o->Gruppe = i % 10;
      o->Data = data;
      db->InsertObject(o.get(), true);
    }
    db->EndTransaction();
  }
  return db;
}

tObjectDatenbank& Filled() {
  // Built once, on the first call from a benchmark and outside its timed loop; both reading
  // benchmarks share this open database.
  static std::unique_ptr<tObjectDatenbank> db = MakeDatabase(QStringLiteral("gefuellt.dat"), true);
  return *db;
}

void BM_InsertInOneTransaction(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    // Neither creating the empty database nor releasing it after the transaction is timed, so the
    // time covers only the inserts and EndTransaction.
    state.PauseTiming();
    auto db = MakeDatabase(QStringLiteral("einfuegen.dat"), false);
    const QByteArray data(2048, 'x');
    state.ResumeTiming();
    db->BeginTransaction();
    for (int i = 0; i < count; ++i) {
      auto o = MakeStreamable<tBenchObj>();
      o->Code = Code(i);
      o->Gruppe = i % 10;
      o->Data = data;
      db->InsertObject(o.get(), true);
    }
    db->EndTransaction();
    state.PauseTiming();
    db.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_InsertInOneTransaction)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_WalkInIndexOrder(benchmark::State& state) {
  tObjectDatenbank& db = Filled();
  db.SetIndex(128 + 10);
  for (auto _ : state) {
    int n = 0;
    // Counts until Navigate returns nothing; the count must reach all 10,000 objects.
    for (auto o = db.Navigate(0); o; o = db.Navigate(1)) ++n;
    if (n != kObjects) state.SkipWithError("wrong count");
  }
}
BENCHMARK(BM_WalkInIndexOrder)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FindObjectByKey(benchmark::State& state) {
  tObjectDatenbank& db = Filled();
  db.SetIndex(128 + 10);
  int i = 0;
  for (auto _ : state) {
    // Keys go Code(0), Code(1), … and so land at scattered places in the index. Each one exists
    // because Filled inserted Code(0) to Code(9999).
    const QString key = Code(i++ % kObjects);
    const void* v[] = {&key};
    auto o = db.FindObject(0, v, 0);
    if (!o) state.SkipWithError("not found");
    benchmark::DoNotOptimize(o);
  }
}
BENCHMARK(BM_FindObjectByKey)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  // The engine writes its settings key at start: keep it inside the temporary folder.
  platform::tRegistry::SetStorageFile(Dir().filePath("registry.txt"));
  RegisterBaseClasses();
  RegisterMediaClasses();
  RegisterDataengineClasses();
  // Both classes are registered before any database is created or read, so stored objects and the
  // filter condition can be rebuilt from their class IDs.
  RegisterStreamClass({kClass, &CreateFromStream<tBenchObj>});
  RegisterStreamClass({kConditionClass, &CreateFromStream<tEvenGroup>});
  SetClassDictionaryAccess(&Dict());
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
