/*
 * Sums the labour costs, machine costs and the times tr and ta of a calculation tree per
 * cost-centre code, and hands each sum out as a readable field. The list's constructor calls
 * Collect on the container. Collect descends recursively, multiplying the list's factor members by
 * each container's factors on the way down and restoring them on the way back. At each object
 * without children it computes the scaled values and passes them to AddKosten, which finds or
 * inserts the entry of the (possibly shortened) code. Entries stay sorted by their code, compared
 * in upper case with the umlauts folded.
 */
#include "masterdata/kalk/kstkosten.h"

#include "base/fields/classfield.h"
#include "base/fields/classinfo.h"
#include "base/fields/datavalue.h"
#include "base/fields/fieldpath.h"
#include "base/stream/streamregistry.h"
#include "base/stream/tvstream.h"
#include "base/text/stringroutines.h"
#include "masterdata/kalk/kalkobject.h"
#include "masterdata/kalk/kalkstammdaten.h"
#include "masterdata/kalk/kostenstelle.h"

// Load must read exactly the 16-bit value that Store writes.
void tKSTStellen::Store(tTVStream& s) const { s.WriteU16(Stellenzahl); }
void tKSTStellen::Load(tTVStream& s) { Stellenzahl = s.ReadU16(); }

std::unique_ptr<tClassInfo> tKSTKosten::CreateClassInfo() const {
  std::unique_ptr<tClassInfo> ci = tStreamable::CreateClassInfo();
  if (!ci) return ci;
  // Field numbers 1 to 7 must match the cases in TransferFieldData.
  ci->AddField(MakeStreamable<tClassField>(kKSTKostenClassID, 1, QStringLiteral("Kostenstellencode"), dtPShortString,
                                           255, true));
  // Field 2 is a class field; its sub-fields are read from the cost centre of the code.
  ci->AddField(MakeStreamable<tClassClassField>(kKSTKostenClassID, 2, QStringLiteral("Kostenstelle"), 30212, true));
  ci->AddField(MakeStreamable<tClassField>(kKSTKostenClassID, 3, QStringLiteral("Kosten Summe"), dtDouble, 0, true));
  ci->AddField(MakeStreamable<tClassField>(kKSTKostenClassID, 4, QStringLiteral("tr"), dtZeit8, 0, true));
  ci->AddField(MakeStreamable<tClassField>(kKSTKostenClassID, 5, QStringLiteral("ta"), dtZeit8, 0, true));
  ci->AddField(
      MakeStreamable<tClassField>(kKSTKostenClassID, 6, QStringLiteral("Lohnkosten Summe"), dtDouble, 0, true));
  ci->AddField(
      MakeStreamable<tClassField>(kKSTKostenClassID, 7, QStringLiteral("Maschinenkosten Summe"), dtDouble, 0, true));
  ci->Added = 1;
  return ci;
}

bool tKSTKosten::TransferFieldData(tFieldPath* path, tDataValue* value, bool toObject, int level) {
  if (!path) return false;
  const uint32_t id = path->GetFieldID(level);
  // Writes into the object and fields of other classes go to the base; this class only hands its
  // values out.
  if (FieldIDClass(id) != kKSTKostenClassID || !value || toObject)
    return tStreamable::TransferFieldData(path, value, toObject, level);
  double d = 0;
  // Field 3 is the sum of labour and machine costs, and fields 4 to 7 hand out the single sums;
  // each of these ends in one TransferData of a double.
  switch (FieldIDNr(id)) {
    case 1: {
      QString c = Code;
      value->TransferData(&c, false);
      return false;
    }
    case 2: {
      // The cost centre of the code, one level deeper; nothing when none is found.
      tKalkStammdaten* p = KalkStammdatenProvider();
      if (std::shared_ptr<tKostenstelle> k = p && !Code.isEmpty() ? p->LookupKostenstelle(Code) : nullptr)
        k->TransferFieldData(path, value, false, level + 1);
      return false;
    }
    case 3: d = Lohnkosten + Maschinenkosten; break;
    case 4: d = Tr; break;
    case 5: d = Ta; break;
    case 6: d = Lohnkosten; break;
    case 7: d = Maschinenkosten; break;
    default: return false;
  }
  value->TransferData(&d, false);
  return false;
}

// Each call for the same entry adds onto the running sums.
void tKSTKosten::Add(double Lohn, double Maschine, double TrWert, double TaWert) {
  Lohnkosten += Lohn;
  Maschinenkosten += Maschine;
  Tr += TrWert;
  Ta += TaWert;
}

tKSTKostenListe::tKSTKostenListe(uint16_t Stellen, tStammKalkObject* Container)
    : tSortedCollection(10, 20), Stellenzahl(Stellen) {
  if (Container) Collect(Container);
}

const void* tKSTKostenListe::KeyOf(const tStreamable* item) const {
  return &static_cast<const tKSTKosten*>(item)->Code;
}

int tKSTKostenListe::compare(const void* const& k1, const void* const& k2) const {
  // Codes that differ only in case or umlaut spelling compare equal, so AddKosten puts them into
  // one entry.
  const QString a = ReplaceUmlauts(*static_cast<const QString*>(k1), true).toUpper();
  const QString b = ReplaceUmlauts(*static_cast<const QString*>(k2), true).toUpper();
  const int c = QString::compare(a, b);
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

tKSTKosten* tKSTKostenListe::Find(const QString& Code) const {
  int i = 0;
  // search sets i to the index of the equal key; nullptr when no entry has one.
  return search(&Code, i) ? GetEintrag(i) : nullptr;
}

void tKSTKostenListe::AddKosten(const QString& Code, double Lohn, double Maschine, double Tr, double Ta) {
  // With Stellenzahl 0 the full code is kept; with 2, "4711" and "4799" both add to the entry
  // "47".
  const QString key = Stellenzahl == 0 ? Code : Code.left(Stellenzahl);
  tKSTKosten* e = Find(key);
  if (!e) {
    auto neu = MakeStreamable<tKSTKosten>(key);
    e = neu.get();
    // The raw pointer stays valid after ownership moves into the collection, so the new entry is
    // summed below.
    Insert(std::unique_ptr<tStreamable>(neu.release()));
  }
  e->Add(Lohn, Maschine, Tr, Ta);
}

void tKSTKostenListe::Collect(tStammKalkObject* Object) {
  auto* k = dynamic_cast<tKalkObject*>(Object);
  // An inactive object and all below it contribute nothing.
  if (!k || !k->IsAktiv()) return;
  // The factors are saved here and restored at the end, so each sibling sees only the factors of
  // its own ancestors.
  const double zf = Zeitfaktor, zt = Zeitteiler, sz = Stueckzahl, tt = TeTeiler;
  const int n = Object->GetChildCount();
  if (n > 0) {
    Zeitfaktor *= k->Zeitfaktor;
    // A divisor of 0 is skipped and leaves the product unchanged, while a factor or piece count of
    // 0 is multiplied in.
    if (k->Zeitteiler != 0) Zeitteiler *= k->Zeitteiler;
    Stueckzahl *= k->Stueckzahl;
    if (k->TeTeiler != 0) TeTeiler *= k->TeTeiler;
    // Children are numbered from 1 to n.
    for (int i = 1; i <= n; ++i)
      if (tStammKalkObject* c = Object->GetChild(i)) Collect(c);
  } else {
    // f1 is Zeitfaktor/Zeitteiler and f2 also takes in Stueckzahl/TeTeiler: with Zeitfaktor 2,
    // Zeitteiler 1, Stueckzahl 10 and TeTeiler 5, f1 = 2 and f2 = 4.
    const double f1 = static_cast<double>(SichererQuotient(Zeitfaktor, Zeitteiler));
    const double f2 = static_cast<double>(SichererQuotient(static_cast<long double>(Zeitfaktor) * Stueckzahl,
                                                           static_cast<long double>(Zeitteiler) * TeTeiler));
    // Costs 1 and 2 make the labour sum and costs 4 and 5 the machine sum; the first of each pair
    // is scaled by f1 and the second by f2, and likewise tr goes with f1 and ta with f2.
    const double lohn = k->GetKosten(1) * f1 + k->GetKosten(2) * f2;
    const double maschine = k->GetKosten(4) * f1 + k->GetKosten(5) * f2;
    AddKosten(k->GetKostenstellenCode(), lohn, maschine, static_cast<double>(k->GetTr()) * f1,
              static_cast<double>(k->GetTa()) * f2);
  }
  Zeitfaktor = zf;
  Zeitteiler = zt;
  Stueckzahl = sz;
  TeTeiler = tt;
}

void RegisterKSTKostenClasses() {
  // Only these two classes are registered for creation from a stream; the list itself is built in
  // memory.
  RegisterStreamClass({kKSTKostenClassID, &CreateFromStream<tKSTKosten>});
  RegisterStreamClass({kKSTStellenClassID, &CreateFromStream<tKSTStellen>});
}
