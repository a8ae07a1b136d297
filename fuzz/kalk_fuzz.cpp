// libFuzzer target for the stored calculation records: random bytes are read through the object
// stream as the database reads a record (class id first), with the master-data classes
// registered and a small calculation master-data provider in place. A record that loads with
// status 0 is then used as the program uses one: its times, costs, messages, influence-factor
// values and groups are read, and it is stored, copied and stored again. A record that does not
// load is only freed. Nothing may crash, hang or leak.
//
// With TALU_KALK_SEEDS=<folder> set, the first run writes sound records of every calculation
// kind into that folder as a start corpus.
#include <QDir>
#include <QFile>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "base/registerclasses.h"
#include "base/stream/exceptions.h"
#include "base/stream/tvstream.h"
#include "dataengine/installhooks.h"
#include "dataengine/registerclasses.h"
#include "masterdata/kalk/ablaufabschnitt.h"
#include "masterdata/kalk/efggruppe.h"
#include "masterdata/kalk/efgwert.h"
#include "masterdata/kalk/kalkhierarchie.h"
#include "masterdata/kalk/kalkstammdaten.h"
#include "masterdata/kalk/kalksummen.h"
#include "masterdata/kalk/kostenstelle.h"
#include "masterdata/kalk/kstkosten.h"
#include "masterdata/kalk/stammdatenobject.h"
#include "masterdata/kalk/stdtext.h"
#include "masterdata/parameter.h"
#include "masterdata/registerclasses.h"
#include "media/registerclasses.h"

namespace {

// Time kind n has class n (so 1, 4, 5, 9, 10, 14 contribute); every non-blank code names one
// cost centre with labour 60 and machine 30 per hour; no default surcharges.
class tFuzzStammdaten : public tKalkStammdaten {
 public:
  tFuzzStammdaten() : tKalkStammdaten(QString()) {
    kostenstelle = std::shared_ptr<tKostenstelle>(MakeStreamable<tKostenstelle>());
    kostenstelle->Lohnstundensatz = 60;
    kostenstelle->Maschinenstundensatz = 30;
  }
  std::unique_ptr<tStammdatenObject> GetEFG(tStammdatenIdx*) override { return nullptr; }
  std::unique_ptr<tStammdatenObject> GetSTDText(const QString&) override { return nullptr; }
  std::unique_ptr<tStammdatenObject> GetSTDTextByIdx(tStammdatenIdx*) override { return nullptr; }
  std::unique_ptr<tStammdatenObject> GetZeitformel(tStammdatenIdx*) override { return nullptr; }
  std::unique_ptr<tStammdatenObject> GetZeitformelByIdx(tStammdatenIdx*) override { return nullptr; }
  int GetZAKlasse(int, int Nummer) override { return Nummer & 15; }
  void GetZACode(int, int Nummer, QString& S) override { S = QString::number(Nummer); }
  void LadeStandardParameter() override {}
  std::unique_ptr<tParameter> GetStandardParameter() override { return nullptr; }
  void SetStandardParameter(const tParameter*) override {}
  bool StandardParameterGeaendert(const tParameter*) override { return false; }
  std::shared_ptr<tKostenstelle> LookupKostenstelle(const QString& Code) override {
    return Code.trimmed().isEmpty() ? nullptr : kostenstelle;
  }
  std::shared_ptr<tKostenstelle> kostenstelle;
};

QByteArray Image(const tStreamable& o) {
  tTVMemoryStream s;
  s.ConvertOem = false;
  s.Put(&o);
  return s.Data();
}

std::unique_ptr<calc::tAblaufabschnitt> Abschnitt(double Ez, int Zeitart) {
  auto a = MakeStreamable<calc::tAblaufabschnitt>(std::unique_ptr<tSTDTextIdx>());
  a->SetZeitart(Zeitart);
  a->SetEinzelzeit(Ez);
  return a;
}

// Sound records of every calculation kind: the start corpus.
void WriteSeeds(const QString& Folder) {
  QDir().mkpath(Folder);
  auto write = [&](const char* name, const tStreamable& o) {
    QFile f(Folder + u'/' + QLatin1String(name));
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(Image(o));
  };
  auto vorgang = MakeStreamable<calc::tVorgang>();
  vorgang->KostenstellenCode = QStringLiteral("K1");
  vorgang->AddChildObject(Abschnitt(10, 1));
  vorgang->AddChildObject(Abschnitt(20, 4));
  write("abschnitt", *Abschnitt(5, 4));
  write("vorgang", *vorgang);
  auto plan = MakeStreamable<calc::tArbeitsplan>();
  plan->SetTrg(7);
  write("plan", *plan);
  auto bauteil = MakeStreamable<calc::tBauteil>();
  write("bauteil", *bauteil);
  write("artikel", *MakeStreamable<calc::tArtikel>());
  write("kostenstelle", *MakeStreamable<tKostenstelle>());
}

void Use(tKalkObject& k) {
  k.Invalidate(true);
  (void)k.GetTrg();
  (void)k.GetTr();
  (void)k.GetTg();
  (void)k.GetTe();
  (void)k.GetTa();
  (void)k.IsZeitberechnungOK();
  for (int art = 0; art <= 10; ++art) (void)k.GetKosten(art);
  (void)k.IsKostenberechnungOK();
  const int n = k.GetFehlerAnzahl() + k.GetHinweisAnzahl();
  QString text;
  for (int i = 0; i <= n + 1 && i < 50; ++i) k.GetFehlerText(i, text);
  (void)k.GetNummer();
  (void)k.IsReferenzAktuell();
  if (auto* a = dynamic_cast<calc::tAblaufabschnitt*>(&k)) {
    (void)a->GetEinzelzeit();
    for (int i = 1; i <= a->GetEFGWertAnzahl() && i <= 20; ++i)
      if (tEFGWert* w = a->GetEFGWert(i)) (void)a->GetEFGStatus(w->EFGNummer);
    a->RegisterEFGGruppen();
  }
  if (auto* c = dynamic_cast<tKalkObjectContainer*>(&k)) {
    for (int i = 0; i <= c->GetChildCount() + 1 && i < 50; ++i) (void)c->GetChildObject(i);
    if (tEFGGruppenListe* g = c->GetEigeneEFGGruppen())
      for (int i = 0; i < g->Count() && i < 20; ++i)
        if (auto* gruppe = dynamic_cast<tEFGGruppe*>(g->At(i))) {
          (void)gruppe->GetMinimum();
          (void)gruppe->GetMaximum();
        }
    if (tKSTKostenListe* l = c->GetKSTKostenListe()) (void)l->Count();
    c->RecalcIfTop();
  }
  k.ClearModified();
  (void)Image(k);
  if (std::unique_ptr<tDbObject> copy = k.CreateCopy()) {
    if (auto* kc = dynamic_cast<tKalkObject*>(copy.get())) {
      (void)kc->GetTa();
      (void)kc->GetKosten(9);
    }
    (void)Image(*copy);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  RegisterBaseClasses();
  RegisterMediaClasses();
  RegisterDataengineClasses();
  InstallDataengineHooks();
  RegisterMasterdataClasses();
  static tFuzzStammdaten provider;
  if (const char* seeds = std::getenv("TALU_KALK_SEEDS")) WriteSeeds(QString::fromLocal8Bit(seeds));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tTVMemoryStream s;
  s.ConvertOem = false;
  s.SetData(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
  std::unique_ptr<tStreamable> o;
  try {
    o = s.Get();
  } catch (const Exception&) {
    // A reader refused its data with the system's exception: the record does not load.
    return 0;
  }
  if (s.GetStatus() != 0 || !o) return 0;
  try {
    if (auto* k = dynamic_cast<tKalkObject*>(o.get())) Use(*k);
    if (auto* ks = dynamic_cast<tKostenstelle*>(o.get())) (void)Image(*ks);
  } catch (const Exception&) {
    // Guards of the calculation (an influence factor outside its range ...) raise; that is an
    // end, not a crash.
  }
  return 0;
}
