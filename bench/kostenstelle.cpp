// Speed of the master-data provider of the older formula files: a full search for a missing
// key in a TOMBEL file of 10,000 records (held against 50 ms) and in a general-formula file
// of 2,000 records (100 ms), and 100,000 look-ups of one cost centre through the look-up
// cache (0.1 s).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <memory>

#include "base/fields/classinfo.h"
#include "base/registerclasses.h"
#include "dataengine/registerclasses.h"
#include "frame/breloxapp.h"
#include "frame/normpath.h"
#include "frame/pathsetting.h"
#include "frame/product.h"
#include "frame/registerclasses.h"
#include "frame/user.h"
#include "frame/userlist.h"
#include "masterdata/kalk/kostenstelle.h"
#include "masterdata/kalk/stammdatenalt.h"
#include "masterdata/kalk/stdtext.h"
#include "masterdata/registerclasses.h"
#include "masterdata/stammapp.h"
#include "media/registerclasses.h"
#include "platform/registry.h"

namespace {

// One temporary folder for the whole run, created on first call. Folder() and the registry file
// live in it.
QTemporaryDir& Dir() {
  static QTemporaryDir dir;
  return dir;
}

// Ends in a slash. It serves both as the path of kind 1 and as the folder given to tStammdatenAlt.
QString Folder() { return Dir().path() + QLatin1Char('/'); }

// Knows only the cost-centre class, so every other ID gives null. info stays null until the World
// constructor fills it.
struct Dictionary : tClassDictionaryAccess {
  std::unique_ptr<tClassInfo> info;
  tClassInfo* FindClassInfo(uint16_t id) override { return id == kKostenstelleClassID ? info.get() : nullptr; }
};

// Records of `size` bytes with keys "9 n" that never match the wanted text.
void WriteFormelDatei(const QString& name, int size, int count) {
  QFile f(name);
  f.open(QIODevice::WriteOnly | QIODevice::Truncate);
  for (int i = 0; i < count; ++i) {
    // Each record is zero-filled and length-prefixed: byte 0 holds the key's length and the key
    // follows from byte 1. For i = 42 the key is "9 42", so byte 0 is 4 and bytes 1 to 4 hold the
    // key.
    QByteArray rec(size, '\0');
    const QByteArray key = "9 " + QByteArray::number(i);
    rec[0] = static_cast<char>(key.size());
    rec.replace(1, key.size(), key);
    f.write(rec);
  }
}

struct World {
  World() {
    // The registry file is pointed into the temporary folder before the user list and the path
    // settings are set up.
    platform::tRegistry::SetStorageFile(Dir().filePath("registry.txt"));
    users.AddUser(MakeStreamable<TUser>(QStringLiteral("Bench"), QString()));
    users.SetCurrentUser(QStringLiteral("Bench"));
    SetApplicationUserListSource([this] { return &users; });
    auto list = std::make_unique<TPathSettingList>(app.GetExePath(), kViewerProductNo);
    TPathSetting* setting = list->AddDefaultSetting();
    if (TNormPath* path = setting->GetKindPath(1))
      path->Directory = Folder();
    else
      setting->AddPath(std::make_unique<TNormPath>(1, Folder(), QStringLiteral("Stammdaten")));
    list->SelectSetting(QString::fromLatin1(kDefaultSettingName));
    app.PathSettings = std::move(list);
    dict.info = MakeStreamable<tKostenstelle>()->CreateClassInfo();
    SetClassDictionaryAccess(&dict);
    // Both files are named for the code "01", the same AVCode the text is given below: 10,000
    // TOMBEL records and 2,000 general-formula records.
    WriteFormelDatei(app.GetFormelDatei(QStringLiteral("01")), kTombelSatzSize, 10000);
    WriteFormelDatei(app.GetAFormelDatei(QStringLiteral("01")), kAFormelSatzSize, 2000);
    {
      auto db = tKostenstellenDB::Create(0);
      // Stores KS0 to KS199, so the KS150 looked up below exists. The scope releases the database
      // before the provider is made.
      for (int i = 0; i < 200; ++i) {
        auto k = MakeStreamable<tKostenstelle>();
        k->SetCode(QStringLiteral("KS%1").arg(i));
        db->InsertObject(k.get(), true);
      }
    }
    provider = std::make_unique<tStammdatenAlt>(Folder());
    text = MakeStreamable<tSTDText>(uint8_t{1});
    text->AVCode = QStringLiteral("01");
    text->IdentNr->Text = QStringLiteral("123");
  }
  TUserList users;
  tStammApp app{tBreloxAppParams{}, {}, 0};
  Dictionary dict;
  std::unique_ptr<tStammdatenAlt> provider;
  std::unique_ptr<tSTDText> text;
};

World& TheWorld() {
  static World w;
  return w;
}

void BM_TombelMissingKey10000(benchmark::State& state) {
  World& w = TheWorld();
  for (auto _ : state) {
    // true searches the TOMBEL file and false the general-formula file. Because no key can match,
    // any record returned marks the case as failed.
    auto satz = w.provider->LeseFormelSatz(*w.text, true);
    if (satz) state.SkipWithError("found a record that is not there");
    benchmark::DoNotOptimize(satz);
  }
}
BENCHMARK(BM_TombelMissingKey10000)->Unit(benchmark::kMillisecond);

void BM_AFormelMissingKey2000(benchmark::State& state) {
  World& w = TheWorld();
  for (auto _ : state) {
    auto satz = w.provider->LeseFormelSatz(*w.text, false);
    if (satz) state.SkipWithError("found a record that is not there");
    benchmark::DoNotOptimize(satz);
  }
}
BENCHMARK(BM_AFormelMissingKey2000)->Unit(benchmark::kMillisecond);

void BM_CachedCostCentre100000(benchmark::State& state) {
  World& w = TheWorld();
  const QString code = QStringLiteral("KS150");
  for (auto _ : state) {
    // The reported time per iteration covers all 100,000 look-ups of the same existing code.
    for (int i = 0; i < 100000; ++i) {
      std::shared_ptr<tKostenstelle> k = w.provider->LookupKostenstelle(code);
      benchmark::DoNotOptimize(k);
    }
  }
}
BENCHMARK(BM_CachedCostCentre100000)->Unit(benchmark::kMillisecond);

}  // namespace

// Registrations come before benchmark::Initialize, and World is built on first use inside a
// benchmark.
int main(int argc, char** argv) {
  QCoreApplication qapp(argc, argv);
  RegisterBaseClasses();
  RegisterFrameClasses();
  RegisterMediaClasses();
  RegisterDataengineClasses();
  RegisterMasterdataClasses();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
