// Speed of a large calculation: an article of 10 parts × 10 work plans × 10 operations × 20
// hand-entered sections (20,000 sections), with a cost centre on the article.
// - after one section's single time changed, reading the article's ta and cost kind 9
//   (held against 10 ms);
// - a full recompute of the whole tree (1 s);
// - storing the tree into a fresh article database (5 s);
// - reading the totals back after reopening the database (3 s), from the stored sums and
//   with the whole tree read and recomputed.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <map>
#include <memory>

#include "base/fields/classinfo.h"
#include "base/registerclasses.h"
#include "dataengine/registerclasses.h"
#include "frame/registerclasses.h"
#include "media/registerclasses.h"
#include "frame/normpath.h"
#include "frame/pathsetting.h"
#include "frame/pathsettinglist.h"
#include "frame/product.h"
#include "frame/user.h"
#include "frame/userlist.h"
#include "masterdata/kalk/ablaufabschnitt.h"
#include "masterdata/kalk/kalkhierarchie.h"
#include "masterdata/kalk/kostenstelle.h"
#include "masterdata/kalk/nachweisdb.h"
#include "masterdata/kalk/stammdatenalt.h"
#include "masterdata/kalk/stdtext.h"
#include "masterdata/registerclasses.h"
#include "masterdata/stammapp.h"
#include "platform/registry.h"

using calc::tAblaufabschnitt;
using calc::tArbeitsplan;
using calc::tArtikel;
using calc::tBauteil;
using calc::tVorgang;

namespace {

// One width for three levels: 10 × 10 × 10 = 1,000 operations, and BuildArtikel gives each of them
// kAbschnitte sections.
constexpr int kBreite = 10;        // parts, plans per part, operations per plan
constexpr int kAbschnitte = 20;    // sections per operation

// Created on first call and kept until the program ends, so Stamm(), Kalk() and the registry file
// of every benchmark in this program share one temporary folder.
QTemporaryDir& Dir() {
  static QTemporaryDir dir;
  return dir;
}
// Both paths end in a slash, which RemoveArtikelDB relies on when it appends bare file names to
// Kalk().
QString Stamm() { return Dir().path() + QStringLiteral("/stamm/"); }
QString Kalk() { return Dir().path() + QStringLiteral("/kalk/"); }

// Maps class IDs to class infos that it owns. FindClassInfo hands out a non-owning pointer, or
// null for an ID that was never added.
struct Dictionary : tClassDictionaryAccess {
  std::map<uint16_t, std::unique_ptr<tClassInfo>> infos;
  tClassInfo* FindClassInfo(uint16_t id) override {
    auto it = infos.find(id);
    return it == infos.end() ? nullptr : it->second.get();
  }
  // The ID is read before ownership moves into the map. Adding a second info with the same ID
  // replaces and destroys the first.
  void Add(std::unique_ptr<tClassInfo> ci) {
    const uint16_t id = ci->ClassID;
    infos[id] = std::move(ci);
  }
};

// Time kind 1 books setup time, every other kind basic time.
class Provider : public tStammdatenAlt {
 public:
  using tStammdatenAlt::tStammdatenAlt;
  // The first argument is not looked at. BuildArtikel gives section 0 of every operation kind 1
  // and the other 19 sections kind 4, so both answers occur.
  int GetZAKlasse(int, int Nummer) override { return Nummer == 1 ? 1 : 4; }
};

// Reuses the setting's existing path of that kind and only redirects its folder. The name is used
// only when no such path exists and a new one is added.
void SetPath(TPathSetting* setting, int kind, const QString& folder, const char* name) {
  if (TNormPath* path = setting->GetKindPath(kind))
    path->Directory = folder;
  else
    setting->AddPath(std::make_unique<TNormPath>(kind, folder, QString::fromLatin1(name)));
}

// Builds bottom-up: each section, operation, plan and part is filled before AddChildObject takes
// it by move into its parent. ART-1 is the code SummenNachWiederoeffnen looks up, and KS1 is the
// cost centre World stores. Child codes carry their indexes, so V3-4-5 is part 3, plan 4,
// operation 5.
std::unique_ptr<tArtikel> BuildArtikel() {
  auto artikel = MakeStreamable<tArtikel>();
  artikel->SetCode(QStringLiteral("ART-1"));
  artikel->SetKostenstellenCode(QStringLiteral("KS1"));
  for (int b = 0; b < kBreite; ++b) {
    auto bauteil = MakeStreamable<tBauteil>();
    bauteil->SetCode(QStringLiteral("B%1").arg(b));
    for (int p = 0; p < kBreite; ++p) {
      auto plan = MakeStreamable<tArbeitsplan>();
      plan->SetCode(QStringLiteral("P%1-%2").arg(b).arg(p));
      for (int v = 0; v < kBreite; ++v) {
        auto vorgang = MakeStreamable<tVorgang>();
        vorgang->SetCode(QStringLiteral("V%1-%2-%3").arg(b).arg(p).arg(v));
        for (int a = 0; a < kAbschnitte; ++a) {
          // Each section is built with a null text index, an empty unique_ptr.
          auto abschnitt = MakeStreamable<tAblaufabschnitt>(std::unique_ptr<tSTDTextIdx>());
          abschnitt->Text = QStringLiteral("Abschnitt %1").arg(a);
          abschnitt->SetZeitart(a == 0 ? 1 : 4);
          // Single times cycle through 1 to 7, 1 to 7, then 1 to 6, so the 20 sections of one
          // operation add up to 28 + 28 + 21 = 77.
          abschnitt->SetEinzelzeit(1 + a % 7);
          vorgang->AddChildObject(std::move(abschnitt));
        }
        plan->AddChildObject(std::move(vorgang));
      }
      bauteil->AddChildObject(std::move(plan));
    }
    artikel->AddChildObject(std::move(bauteil));
  }
  return artikel;
}

// The section at the same place in every part: part b, plan p, operation v, section a.
tAblaufabschnitt* AbschnittIn(tArtikel& artikel, int b, int p, int v, int a) {
  // dynamic_cast passes null through and every step is guarded, so a missing or wrongly typed
  // child at any level makes the result null instead of crashing.
  auto* bauteil = dynamic_cast<tBauteil*>(artikel.GetChildObject(b));
  auto* plan = bauteil ? dynamic_cast<tArbeitsplan*>(bauteil->GetChildObject(p)) : nullptr;
  auto* vorgang = plan ? dynamic_cast<tVorgang*>(plan->GetChildObject(v)) : nullptr;
  return vorgang ? dynamic_cast<tAblaufabschnitt*>(vorgang->GetChildObject(a)) : nullptr;
}

// Deletes the article database's data and index files and their lock files, so the next
// tArtikelDB::Create starts empty. For a file that is not there, QFile::remove returns false, and
// that result is ignored.
void RemoveArtikelDB() {
  for (const char* f : {"Artikel.dat", "Artikel.dat.idx", "Artikel.dat.rmlock", "Artikel.dat.idx.rmlock"})
    QFile::remove(Kalk() + QString::fromLatin1(f));
}

// Shared setup for all benchmarks here. All members are built before the body runs, so app exists
// when its exe path and path settings are used. The body then points path kinds 1 and 128 at the
// temporary Stamm and Kalk folders, fills the class dictionary, stores cost centre KS1, and builds
// the article.
struct World {
  World() {
    QDir().mkpath(Stamm());
    QDir().mkpath(Kalk());
    platform::tRegistry::SetStorageFile(Dir().filePath("registry.txt"));
    users.AddUser(MakeStreamable<TUser>(QStringLiteral("Bench"), QString()));
    users.SetCurrentUser(QStringLiteral("Bench"));
    // The lambda keeps this. World lives in a function static until the program ends, so the
    // pointer stays valid.
    SetApplicationUserListSource([this] { return &users; });
    auto list = std::make_unique<TPathSettingList>(app.GetExePath(), kViewerProductNo);
    TPathSetting* setting = list->AddDefaultSetting();
    SetPath(setting, 1, Stamm(), "Stammdaten");
    SetPath(setting, 128, Kalk(), "Kalkulationsdaten");
    list->SelectSetting(QString::fromLatin1(kDefaultSettingName));
    app.PathSettings = std::move(list);
    SetStammApp(&app);
    // Each class info is taken from a temporary object that dies at the end of the statement,
    // while dict keeps the info.
    dict.Add(MakeStreamable<tKostenstelle>()->CreateClassInfo());
    dict.Add(tArtikel().CreateClassInfo());
    dict.Add(tBauteil().CreateClassInfo());
    dict.Add(tArbeitsplan().CreateClassInfo());
    dict.Add(tVorgang().CreateClassInfo());
    dict.Add(tAblaufabschnitt().CreateClassInfo());
    SetClassDictionaryAccess(&dict);
    {
      // The inner scope releases db at the closing brace, before the provider and the article are
      // made.
      auto db = tKostenstellenDB::Create(0);
      auto k = MakeStreamable<tKostenstelle>();
      k->SetCode(QStringLiteral("KS1"));
      // These are the rates of KS1, the cost centre that BuildArtikel puts on the article.
      k->Lohnstundensatz = 42.5;
      k->Maschinenstundensatz = 17.25;
      db->InsertObject(k.get(), true);
    }
    provider = std::make_unique<Provider>(Stamm());
    artikel = BuildArtikel();
  }
  TUserList users;
  tStammApp app{tBreloxAppParams{}, {}, 0};
  Dictionary dict;
  std::unique_ptr<Provider> provider;
  std::unique_ptr<tArtikel> artikel;
};

// Built on first call, which in every benchmark here happens before its timed loop, so the
// 20,000-section build is never measured.
World& TheWorld() {
  static World w;
  return w;
}

void BM_EinzelzeitGeaendertTaUndKosten9(benchmark::State& state) {
  World& w = TheWorld();
  tArtikel& artikel = *w.artikel;
  // Computes the totals once before the loop, so the iterations measure only the work that follows
  // one single-time change.
  benchmark::DoNotOptimize(artikel.GetTa());
  tAblaufabschnitt* a = AbschnittIn(artikel, 5, 5, 5, 10);
  if (!a) {
    state.SkipWithError("no section");
    return;
  }
  double ez = 3;
  for (auto _ : state) {
    // ez alternates 4, 3, 4, … from one iteration to the next.
    ez = ez == 3 ? 4 : 3;
    a->SetEinzelzeit(ez);
    long double ta = artikel.GetTa();
    double kosten = artikel.GetKosten(9);
    benchmark::DoNotOptimize(ta);
    benchmark::DoNotOptimize(kosten);
  }
  // The final totals appear as counters beside the timing, so runs can be compared for equal
  // results.
  state.counters["ta"] = static_cast<double>(artikel.GetTa());
  state.counters["kosten9"] = artikel.GetKosten(9);
}
BENCHMARK(BM_EinzelzeitGeaendertTaUndKosten9)->Unit(benchmark::kMillisecond);

void BM_VolleNeuberechnung(benchmark::State& state) {
  World& w = TheWorld();
  tArtikel& artikel = *w.artikel;
  for (auto _ : state) {
    // Invalidating the whole tree in every iteration makes the following reads recompute from all
    // sections rather than reuse sums from the previous iteration.
    artikel.Invalidate(true);
    long double ta = artikel.GetTa();
    double kosten = artikel.GetKosten(9);
    benchmark::DoNotOptimize(ta);
    benchmark::DoNotOptimize(kosten);
  }
}
BENCHMARK(BM_VolleNeuberechnung)->Unit(benchmark::kMillisecond);

void BM_SpeichernInNeueDatenbank(benchmark::State& state) {
  // Called only for the folders, paths and class dictionary; the shared article is not used here.
  TheWorld();
  for (auto _ : state) {
    // Deleting the old files and building a new tree are left out of the time. Creating the
    // database, inserting, and releasing it at db.reset() are timed.
    state.PauseTiming();
    RemoveArtikelDB();
    std::unique_ptr<tArtikel> artikel = BuildArtikel();
    state.ResumeTiming();
    auto db = tArtikelDB::Create(0);
    db->InsertObject(artikel.get(), true);
    db.reset();
  }
}
BENCHMARK(BM_SpeichernInNeueDatenbank)->Unit(benchmark::kMillisecond)->Iterations(3);

// Reopens the database and reads the article's totals; with Neu the whole tree is read
// from the database and recomputed first.
void SummenNachWiederoeffnen(benchmark::State& state, bool Neu) {
  TheWorld();
  RemoveArtikelDB();
  // Reference totals are taken from the freshly built tree before it is stored. The inner scope
  // then releases both the tree and the database before the loop opens the database again.
  long double ta0 = 0;
  double kosten0 = 0;
  {
    std::unique_ptr<tArtikel> artikel = BuildArtikel();
    ta0 = artikel->GetTa();
    kosten0 = artikel->GetKosten(9);
    auto db = tArtikelDB::Create(0);
    db->InsertObject(artikel.get(), true);
  }
  for (auto _ : state) {
    auto db = tArtikelDB::Create(0);
    db->SetIndex(128 + 11);
    QString code = QStringLiteral("ART-1");
    // Key values are passed as untyped pointers, one per key field. Here that is the article code,
    // a QString that must outlive the call.
    const void* values[] = {&code};
    std::unique_ptr<tDbObject> o = db->FindObject(0, values, 0);
    auto* artikel = dynamic_cast<tArtikel*>(o.get());
    if (!artikel) {
      state.SkipWithError("article not found");
      return;
    }
    // Invalidate forces the recompute that needs every section read back from the database.
    if (Neu) artikel->Invalidate(true);
    long double ta = artikel->GetTa();
    double kosten = artikel->GetKosten(9);
    // The totals must match exactly: the long double and the double are compared with !=, not
    // within a tolerance.
    if (ta != ta0 || kosten != kosten0) state.SkipWithError("other totals after reading back");
    if (Neu && !AbschnittIn(*artikel, kBreite, kBreite, kBreite, kAbschnitte))
      state.SkipWithError("the last section was not read");
    benchmark::DoNotOptimize(ta);
    benchmark::DoNotOptimize(kosten);
  }
}

void BM_SummenNachWiederoeffnen(benchmark::State& state) { SummenNachWiederoeffnen(state, false); }
BENCHMARK(BM_SummenNachWiederoeffnen)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SummenNachWiederoeffnenAllesGelesen(benchmark::State& state) { SummenNachWiederoeffnen(state, true); }
BENCHMARK(BM_SummenNachWiederoeffnenAllesGelesen)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

// The QCoreApplication and all class registrations come first. World is built lazily inside the
// first benchmark that runs, after every registration.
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
