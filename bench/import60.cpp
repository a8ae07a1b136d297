// Speed of the version-6.0 work-plan import: 1,000 work plans of 10 operations with 10
// section records each (111,000 records in the old files) are read in key order, one object
// is built per plan and stored in an object database. Held against 30 s for the whole run;
// the longest pause between two steps of the progress window (the time within which it can
// react to cancel, besides its own pumping of at most once a second) is reported too.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

#include "base/fields/classinfo.h"
#include "base/registerclasses.h"
#include "base/stream/streamregistry.h"
#include "base/stream/tvstream.h"
#include "dataengine/objectdb/indexdefinition.h"
#include "dataengine/objectdb/objectdatenbank.h"
#include "dataengine/registerclasses.h"
#include "frame/registerclasses.h"
#include "masterdata/kalk/import60.h"
#include "masterdata/kalk/kalkdatenbank.h"
#include "masterdata/kalk/kalkhierarchie.h"
#include "masterdata/kalk/nachweisdb.h"
#include "masterdata/kalk/stammdatenalt.h"
#include "masterdata/kalk/stammkalkobject.h"
#include "masterdata/kalk/stdtext.h"
#include "masterdata/stammapp.h"
#include "frame/normpath.h"
#include "frame/pathsetting.h"
#include "frame/pathsettinglist.h"
#include "frame/product.h"
#include "frame/user.h"
#include "frame/userlist.h"
#include "masterdata/registerclasses.h"
#include "media/registerclasses.h"
#include "platform/recordmanager/recordmanager.h"
#include "platform/registry.h"

namespace {

namespace rm = platform::recordmanager;

constexpr int kPlaene = 1000;
constexpr int kVorgaenge = 10;
constexpr int kAbschnitte = 10;
constexpr uint16_t kClass = 31999;

QTemporaryDir& Dir() {
  static QTemporaryDir dir;
  return dir;
}
QString Folder() { return Dir().path() + QLatin1Char('/'); }

// The object built from a plan: its record and those of its operations and sections.
class tBenchPlan : public tDbObject {
 public:
  tBenchPlan() = default;
  explicit tBenchPlan(LoadingTag t) : tDbObject(t) {}
  uint16_t GetClassID() const override { return kClass; }
  void Store(tTVStream& s) const override {
    tDbObject::Store(s);
    s.WriteLongStrBytes(Data);
  }
  void Load(tTVStream& s) override {
    tDbObject::Load(s);
    Data = s.ReadLongStrBytes();
  }
  QByteArray Data;
};

// A work-plan database with the record-number and code indexes of the calculation databases.
class tBenchDb : public tKalkDatenbank {
 public:
  explicit tBenchDb(const QString& file) : tKalkDatenbank(file, QStringLiteral("Arbeitspläne"), 0) {}
  std::unique_ptr<tStammKalkObject> CreateObject() override { return nullptr; }
  void CreateDefaultIndex() override {
    if (GetIndexList()->Count() > 0) return;
    auto nr = MakeStreamable<tIndexDefinition>(QStringLiteral("Datensatznummer"), false, 0, false, 0);
    nr->AddField(QStringLiteral("Datensatznummer"), dtInt32, 0, false, 4);
    CreateIndex(std::move(nr));
    auto code = MakeStreamable<tIndexDefinition>(QStringLiteral("Arbeitsplancode"), true, 0, false, 0);
    code->AddField(QStringLiteral("Code"), dtPShortString, 0, false, 50);
    CreateIndex(std::move(code));
  }
};

struct Seg {
  uint16_t offset, length;
};

// One old file written through the record manager in one transaction.
void WriteOldFile(const QString& path, int recordLength, const std::vector<Seg>& key0,
                  const std::function<void(const std::function<void(QByteArray)>&)>& records) {
  std::vector<uint8_t> def(16 + 16 * key0.size(), 0);
  auto u16 = [&](size_t at, uint16_t v) { std::memcpy(def.data() + at, &v, 2); };
  u16(0, static_cast<uint16_t>(recordLength));
  u16(2, 4096);
  u16(4, 1);
  for (size_t i = 0; i < key0.size(); ++i) {
    const size_t at = 16 + 16 * i;
    u16(at, static_cast<uint16_t>(key0[i].offset + 1));
    u16(at + 2, key0[i].length);
    uint16_t flags = rm::kfDuplicates | rm::kfExtendedType;
    if (i + 1 < key0.size()) flags |= rm::kfSegmented;
    u16(at + 4, flags);
    def[at + 10] = rm::ktUnsignedBinary;
  }
  QByteArray n = QFile::encodeName(path);
  uint8_t pb[128] = {};
  uint32_t len = static_cast<uint32_t>(def.size());
  rm::Call(rm::opCreate, pb, def.data(), &len, n.data(), 255, 0);
  rm::Call(rm::opOpen, pb, nullptr, &len, n.data(), 255, 0);
  rm::Call(rm::opBeginTransaction, pb, nullptr, &len, nullptr, 0, 0);
  records([&](QByteArray r) {
    r.resize(recordLength, '\0');
    uint8_t key[255] = {};
    uint32_t l = static_cast<uint32_t>(recordLength);
    rm::Call(rm::opInsert, pb, r.data(), &l, key, 255, 0);
  });
  rm::Call(rm::opEndTransaction, pb, nullptr, &len, nullptr, 0, 0);
  rm::Call(rm::opClose, pb, nullptr, &len, nullptr, 0, 0);
}

void Put16(QByteArray& r, int at, uint16_t v) { std::memcpy(r.data() + at, &v, 2); }
void Put32(QByteArray& r, int at, uint32_t v) { std::memcpy(r.data() + at, &v, 4); }
QByteArray Satz(int size) {
  QByteArray r(size, '\0');
  for (int base : {73, 87}) {
    Put16(r, base, 1999);
    Put16(r, base + 2, 12);
    Put16(r, base + 4, 31);
  }
  return r;
}

void WriteFiles() {
  static bool written = false;
  if (written) return;
  written = true;
  WriteOldFile(Folder() + "BENCH1A.APL", 2500, {{106, 4}}, [](const auto& add) {
    for (uint32_t p = 1; p <= kPlaene; ++p) {
      QByteArray r = Satz(2500);
      Put32(r, 106, p);
      Put16(r, 110, kVorgaenge);
      add(r);
    }
  });
  WriteOldFile(Folder() + "BENCH2A.APL", 1000, {{106, 4}, {110, 4}}, [](const auto& add) {
    for (uint32_t p = 1; p <= kPlaene; ++p)
      for (uint16_t v = 1; v <= kVorgaenge; ++v) {
        QByteArray r = Satz(1000);
        Put32(r, 106, 1);
        Put32(r, 110, p);
        Put16(r, 114, v);
        Put16(r, 118, kAbschnitte);
        add(r);
      }
  });
  WriteOldFile(Folder() + "BENCH3A.APL", 500, {{106, 2}, {108, 4}, {112, 4}}, [](const auto& add) {
    for (uint32_t p = 1; p <= kPlaene; ++p)
      for (uint32_t v = 1; v <= kVorgaenge; ++v)
        for (int a = 0; a < kAbschnitte; ++a) {
          QByteArray r = Satz(500);
          Put16(r, 106, 1);
          Put32(r, 108, v);
          Put32(r, 112, p);
          add(r);
        }
  });
}

// Counts the steps and keeps the longest pause between two of them.
struct Anzeige : tImportAnzeige60 {
  using Clock = std::chrono::steady_clock;
  void Start(const QString&, int32_t) override { last = Clock::now(); }
  bool Step() override {
    const auto now = Clock::now();
    longest = std::max(longest, std::chrono::duration<double, std::milli>(now - last).count());
    last = now;
    ++steps;
    return true;
  }
  Clock::time_point last;
  double longest = 0;
  int steps = 0;
};

// Mode 2: the work plans are built by their version-6.0 constructor (10 operations of 10
// sections each) and stored with their children in the work-plan database (with its
// record-number, code and usage-proof indexes). Mode 1: a stand-in object carries all the
// records of its plan (62 KB). Mode 0: the stand-in is empty, which leaves the reading of the
// 111,000 records and 1,000 small inserts.
// The master-data application object with the master-data and calculation-data folders in
// the temporary folder, a logged-in user, the dictionary of the calculation records and the
// master-data provider.
struct World {
  World() {
    users.AddUser(MakeStreamable<TUser>(QStringLiteral("Bench"), QString()));
    users.SetCurrentUser(QStringLiteral("Bench"));
    SetApplicationUserListSource([this] { return &users; });
    auto list = std::make_unique<TPathSettingList>(app.GetExePath(), kViewerProductNo);
    TPathSetting* setting = list->AddDefaultSetting();
    for (int32_t kind : {1, 128}) {
      if (TNormPath* path = setting->GetKindPath(kind))
        path->Directory = Folder();
      else
        setting->AddPath(std::make_unique<TNormPath>(kind, Folder(), QString()));
    }
    list->SelectSetting(QString::fromLatin1(kDefaultSettingName));
    app.PathSettings = std::move(list);
    SetStammApp(&app);
    infos.emplace_back(calc::tArbeitsplan().CreateClassInfo());
    infos.emplace_back(calc::tVorgang().CreateClassInfo());
    infos.emplace_back(calc::tAblaufabschnitt().CreateClassInfo());
    SetClassDictionaryAccess(&dict);
    provider = std::make_unique<tStammdatenAlt>(Folder());
  }
  struct Dictionary : tClassDictionaryAccess {
    explicit Dictionary(World* world) : w(world) {}
    World* w;
    tClassInfo* FindClassInfo(uint16_t id) override {
      for (auto& i : w->infos)
        if (i->ClassID == id) return i.get();
      return nullptr;
    }
  };
  TUserList users;
  tStammApp app{tBreloxAppParams{}, {}, 0};
  std::vector<std::unique_ptr<tClassInfo>> infos;
  Dictionary dict{this};
  std::unique_ptr<tStammdatenAlt> provider;
};

World& TheWorld() {
  static World w;
  return w;
}

void BM_Import1000WorkPlans(benchmark::State& state) {
  const bool full = state.range(0) == 1;
  const bool real = state.range(0) == 2;
  TheWorld();
  WriteFiles();
  double longest = 0;
  uint32_t stored = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const QString file = Folder() + "Arbeitsplan.dat";
    QFile::remove(file);
    QFile::remove(file + ".idx");
    std::unique_ptr<tKalkDatenbank> db;
    if (real)
      db = tArbeitsplanDB::Create(0);  // "Arbeitsplan.dat" in the calculation-data folder
    else
      db = tObjectDatenbank::Make<tBenchDb>(file);
    state.ResumeTiming();
    tAplanImport import(Folder(), db.get(), QStringLiteral("BENCH"));
    int records = real ? kPlaene * (1 + kVorgaenge * (1 + kAbschnitte)) : 0;
    if (!real) import.Erzeuge = [&](const QByteArray& satz, tFieldDDFListe*, tVorgangsListe60& vorgaenge) {
      auto plan = MakeStreamable<tBenchPlan>();
      plan->AssignStamps60(reinterpret_cast<const uint8_t*>(satz.constData()));
      if (full) plan->Data = satz;
      ++records;
      for (int i = 1; i <= vorgaenge.Count(); ++i) {
        const tImportVorgang60* v = vorgaenge.GetVorgang(i);
        if (full) plan->Data += v->Record;
        ++records;
        for (int j = 1; j <= v->Abschnitte.Count(); ++j, ++records)
          if (full) plan->Data += *v->Abschnitte.GetRecord(j);
      }
      return plan;
    };
    Anzeige anzeige;
    import.Run(anzeige);
    if (records != kPlaene * (1 + kVorgaenge * (1 + kAbschnitte))) state.SkipWithError("wrong record count");
    longest = std::max(longest, anzeige.longest);
    state.PauseTiming();
    stored = db->GetObjectFile().GetRecordCount(0);
    db.reset();
    state.ResumeTiming();
  }
  state.counters["longest_step_ms"] = longest;
  state.counters["stored_records"] = stored;
}
BENCHMARK(BM_Import1000WorkPlans)->ArgName("mode")->Arg(2)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication qapp(argc, argv);
  platform::tRegistry::SetStorageFile(Dir().filePath("registry.txt"));
  RegisterBaseClasses();
  RegisterFrameClasses();
  RegisterMediaClasses();
  RegisterDataengineClasses();
  RegisterMasterdataClasses();
  RegisterStreamClass({kClass, &CreateFromStream<tBenchPlan>});
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
