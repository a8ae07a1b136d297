/*
 * Implements a calculation object that owns a list of child calculation objects plus release info,
 * PPS info, influence-factor groups, cost-centre list settings, cost sums and time sums. Its times
 * and costs come from these sums over the children, and an inactive container reports zero. Load
 * and Assign replace the owned parts, and BindOwned then points them at this container and list 0
 * again. A child container can become a reference to a master record found by its code: it takes
 * the master's content, can keep its own four factors, and its lists then read the master's
 * database. The store hooks insert, update and delete the child records together with the
 * container's own record, and LeseOrt caches each container's reading place under a global
 * counter.
 */
#include "masterdata/kalk/kalkcontainer.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <vector>

#include "base/fields/classfield.h"
#include "base/stream/exceptions.h"
#include "base/fields/classinfo.h"
#include "base/fields/datavalue.h"
#include "base/fields/fieldpath.h"
#include "base/stream/tvstream.h"
#include "dataengine/objectdb/objectdatenbank.h"
#include "masterdata/kalk/efggruppe.h"
#include "masterdata/kalk/kalkdatenbank.h"
#include "masterdata/kalk/kalkobjectliste.h"
#include "masterdata/kalk/kreisverweis.h"
#include "masterdata/kalk/loeschkette.h"
#include "masterdata/kalk/kalkstammdaten.h"
#include "masterdata/kalk/kalksummen.h"
#include "masterdata/kalk/kstkosten.h"
#include "masterdata/kalk/ladepruefung.h"
#include "masterdata/kalk/stammdatenobject.h"
#include "masterdata/kalk/userinfo.h"

namespace {

// Clones through the streamable Clone and narrows the clone back to T with TakeAs; a nil source
// gives nil.
template <class T>
std::unique_ptr<T> CopyOf(const T* source) {
  if (!source) return nullptr;
  std::unique_ptr<tStreamable> c = source->Clone();
  return TakeAs<T>(c);
}

// Only whether Id is in the sorted collection matters; the index the search finds is thrown away.
bool InKlassen(const tSortedItemCollection& Klassen, uint16_t Id) {
  int index = 0;
  return Klassen.SearchValue(Id, index);
}

// A stored record of this class has the code. The provider answers a reference also for a
// code it did not find (without record number); that counts as no record.
bool CodeExistiert(tKalkStammdaten* p, uint16_t Klasse, const QString& Code) {
  // Without a provider no code can be found.
  if (!p) return false;
  std::unique_ptr<tReferenzInfo> ref = p->CreateReferenzInfoByCode(Klasse, Code);
  return ref && ref->Datensatz != 0;
}

// Field 5 of the calculation-object base: the code.
constexpr uint16_t kCodeFeld = 5;
// Field 7 of the container class is the reference flag, which is registered in CreateClassInfo and
// handled by TransferFieldData, CheckFieldData and SetValueState.
constexpr uint16_t kReferenzFeld = 7;

}  // namespace

tKalkObjectContainer::tKalkObjectContainer()
    : Listen(MakeStreamable<tKalkObjectListen>(this)),
      PPSInfo(MakeStreamable<tPPSInfo>(this)),
      FreigabeInfo(MakeStreamable<tFreigabeInfo>()),
      EFGGruppen(MakeStreamable<tEFGGruppenListe>(this)),
      KSTStellen(MakeStreamable<tKSTStellen>()) {
  // Both sums are bound to list 0, so they are made in the body, where Listen already exists.
  KostenSummen = MakeStreamable<tKostenSummen>(Liste0());
  ZeitSummen = MakeStreamable<tZeitSummen>(this, Liste0());
  Ebene = 1;
}

// The loading constructor creates no owned parts: Load reads them from the stream, and BindOwned
// then creates any that are still missing.
tKalkObjectContainer::tKalkObjectContainer(LoadingTag t) : tKalkObject(t) { Ebene = 1; }

tKalkObjectContainer::~tKalkObjectContainer() {
  // The children go first: they still reach this container while they are freed.
  KSTKostenListe.reset();
  Listen.reset();
}

tKalkObjectListe* tKalkObjectContainer::Liste0() const { return Listen ? Listen->GetListe(0) : nullptr; }

// Runs after Load and Assign, whose parts come from the stream or from clones. Each part is
// created if nil and is handed this container and the current list 0.
void tKalkObjectContainer::BindOwned() {
  if (!Listen) Listen = MakeStreamable<tKalkObjectListen>(this);
  Listen->SetContainer(this);
  if (PPSInfo) PPSInfo->SetContainer(this);
  if (!EFGGruppen) EFGGruppen = MakeStreamable<tEFGGruppenListe>(this);
  EFGGruppen->InitAfterLoad(this);
  if (!KostenSummen) KostenSummen = MakeStreamable<tKostenSummen>();
  KostenSummen->Liste = Liste0();
  if (!ZeitSummen) ZeitSummen = MakeStreamable<tZeitSummen>();
  ZeitSummen->SetOwner(this, Liste0());
  if (!KSTStellen) KSTStellen = MakeStreamable<tKSTStellen>();
}

// ---- stored form -------------------------------------------------------------------------

void tKalkObjectContainer::Store(tTVStream& s) const {
  // The remembered times are stored current.
  const_cast<tKalkObjectContainer*>(this)->RecalcIfTop();
  // Load reads the objects in this same order: lists, release, cost-centre settings, PPS, groups,
  // two reserved objects, cost sums, time sums, then the 32-bit word.
  tKalkObject::Store(s);
  s.Put(Listen.get());
  s.Put(FreigabeInfo.get());
  s.Put(KSTStellen.get());
  s.Put(PPSInfo.get());
  s.Put(EFGGruppen.get());
  s.Put(Reserviert1.get());
  s.Put(Reserviert2.get());
  s.Put(KostenSummen.get());
  s.Put(ZeitSummen.get());
  s.WriteU32(ReservedLongC);
}

void tKalkObjectContainer::Load(tTVStream& s) {
  tKalkObject::Load(s);
  KSTKostenListe.reset();
  Listen = GetTyped<tKalkObjectListen>(s);
  FreigabeInfo = GetTyped<tFreigabeInfo>(s);
  // Older records have no cost-centre list settings: the third object is the PPS info.
  std::unique_ptr<tStreamable> o = s.Get();
  KSTStellen = TakeAs<tKSTStellen>(o);
  if (KSTStellen) {
    PPSInfo = GetTyped<tPPSInfo>(s);
  } else {
    KSTStellen = MakeStreamable<tKSTStellen>();
    PPSInfo = TakeAs<tPPSInfo>(o);
    // Neither type matched, so TakeAs left the object in o. The stream is marked with a read error
    // naming the object's class, unless an earlier error is already set.
    if (o && s.GetStatus() == 0) s.SetError(streamstatus::ReadError, o->GetClassID());
  }
  EFGGruppen = GetTyped<tEFGGruppenListe>(s);
  Reserviert1 = s.Get();
  Reserviert2 = s.Get();
  KostenSummen = GetTyped<tKostenSummen>(s);
  ZeitSummen = GetTyped<tZeitSummen>(s);
  ladepruefung::Rest(s, 4, GetClassID());
  ReservedLongC = s.ReadU32();
  // The read caches and the count of reported damages start empty for the newly loaded content.
  GeleseneSaetze.clear();
  BaumGelesen.clear();
  GemeldeteSchaeden = 0;
  BindOwned();
  // This runs only after BindOwned, which ensures that both sums exist.
  ZeitSummen->KlaereHerkunft(*KostenSummen);
  Ebene = 1;
}

// A source that is not a container raises EInvalidCast. A top-level source recalculates its times
// first, so the copied time sums are current. The groups are copied through GetEFGGruppen, so a
// source without its own groups hands over a copy of its parent's groups. The base part is
// assigned last, after the lists are bound and pointed at their database.
void tKalkObjectContainer::Assign(const tUserClass* source) {
  auto* src = const_cast<tKalkObjectContainer*>(dynamic_cast<const tKalkObjectContainer*>(source));
  if (!src) throw EInvalidCast(QStringLiteral("Ungültige Typumwandlung."));
  src->RecalcIfTop();
  KSTKostenListe.reset();
  GeleseneSaetze.clear();
  BaumGelesen.clear();
  GemeldeteSchaeden = 0;
  Listen = CopyOf(src->Listen.get());
  FreigabeInfo = CopyOf(src->FreigabeInfo.get());
  PPSInfo = CopyOf(src->PPSInfo.get());
  Reserviert1 = CopyOf(src->Reserviert1.get());
  Reserviert2 = CopyOf(src->Reserviert2.get());
  EFGGruppen = CopyOf(src->GetEFGGruppen());
  KostenSummen = CopyOf(src->KostenSummen.get());
  ZeitSummen = CopyOf(src->ZeitSummen.get());
  if (ZeitSummen && src->ZeitSummen) ZeitSummen->UebernimmHerkunft(*src->ZeitSummen);
  BindOwned();
  SetListenDatenbank();
  tKalkObject::Assign(source);
}

std::unique_ptr<tDbObject> tKalkObjectContainer::CreateCopy() const {
  std::unique_ptr<tDbObject> copy = tKalkObject::CreateCopy();
  auto* c = dynamic_cast<tKalkObjectContainer*>(copy.get());
  if (!c) return copy;
  // The copy gets copies of the children: new records for a plain copy, the same records for
  // a reference. A child that cannot be read is left out, and the groups forget its section.
  tKalkObjectListe* mine = Liste0();
  tKalkObjectListe* theirs = c->Liste0();
  // The base copy's list is emptied, including its removed entries, and then refilled with entry
  // copies.
  theirs->Eintraege.FreeAll();
  theirs->Entfernt.FreeAll();
  // For a reference copy the entries keep their record numbers; otherwise they become new records.
  const bool keep = c->IsReferenz();
  std::vector<int> ausgelassen;
  // Entries are 1-based. Example: children 1 to 5 where entries 2 and 4 cannot be read give
  // ausgelassen = {2, 4}. The groups first drop section 4, then section 2, each time shifting the
  // later sections down by one, so old section 5 ends as section 3. Working in reverse keeps each
  // remaining number valid.
  for (int i = 1; i <= (mine ? mine->Count() : 0); ++i) {
    std::unique_ptr<tKalkObjectIdx> e = mine->GetEntry(i)->CopyEntry(keep);
    if (!e) {
      ausgelassen.push_back(i);
      continue;
    }
    theirs->Eintraege.Insert(std::unique_ptr<tStreamable>(e.release()));
  }
  theirs->SetContainer(c);
  if (c->ZeitSummen && ZeitSummen) c->ZeitSummen->UebernimmHerkunft(*ZeitSummen);
  if (tEFGGruppenListe* g = c->GetEigeneEFGGruppen())
    for (auto it = ausgelassen.rbegin(); it != ausgelassen.rend(); ++it) {
      g->RemoveAbschnitt(static_cast<int16_t>(*it));
      g->ShiftAbschnitte(static_cast<int16_t>(*it), -1);
    }
  // The copy's sums are invalidated so they are recomputed from the new entries.
  c->Invalidate(false);
  return copy;
}

// The container counts as changed when its own fields or any of these five parts changed.
// ClearModified resets the same five parts.
bool tKalkObjectContainer::IsModified() const {
  return tKalkObject::IsModified() || (Listen && Listen->IsModified()) || (EFGGruppen && EFGGruppen->IsModified()) ||
         (KostenSummen && KostenSummen->IsModified()) || (FreigabeInfo && FreigabeInfo->IsModified()) ||
         (PPSInfo && PPSInfo->IsModified());
}

void tKalkObjectContainer::ClearModified() {
  tKalkObject::ClearModified();
  if (Listen) Listen->ClearModified();
  if (EFGGruppen) EFGGruppen->ClearModified();
  if (KostenSummen) KostenSummen->ClearModified();
  if (FreigabeInfo) FreigabeInfo->ClearModified();
  if (PPSInfo) PPSInfo->ClearModified();
}

void tKalkObjectContainer::SetDatenbank(tObjectDatenbank* D) {
  tKalkObject::SetDatenbank(D);
  SetListenDatenbank();
}

// A reference's lists read the database of the master's class, taken from the provider by
// Referenz->KlassenID, and nil without a provider. Otherwise they read the container's own
// database.
void tKalkObjectContainer::SetListenDatenbank() {
  if (!Listen) return;
  tObjectDatenbank* db = GetDatenbank();
  if (Referenz) {
    tKalkStammdaten* p = KalkStammdatenProvider();
    db = p ? p->GetDatenbank(Referenz->KlassenID) : nullptr;
  }
  // The places found below a container depend on its lists' database.
  if (Ort.Stand != 0 && Liste0() && Liste0()->Datenbank != db) ObjekteVerschoben();
  Listen->SetDatenbank(db);
}

namespace {
// Generation counter of the reading places. It starts at 1, so a place with Stand 0 never counts
// as current. OrtSchritte counts the upward steps taken by LeseOrt.
std::atomic<uint64_t> LeseStand{1};
std::atomic<uint64_t> OrtSchritte{0};
}  // namespace

// Raising the counter makes every cached place stale at once.
void tKalkObjectContainer::ObjekteVerschoben() { ++LeseStand; }

uint64_t tKalkObjectContainer::LeseOrtSchritte() { return OrtSchritte.load(); }

// Example: top container C holds B, which holds A, and no place is current. The chain is [A, B,
// C]. C gets {stand, C, C, 0}. B gets Bereich C when its list 0 reads the same database as C's,
// otherwise B, with Wurzel C and Tiefe 1. A then gets Tiefe 2. If B were already current, the
// chain would be only [A].
const tKalkObjectContainer::tLeseOrt& tKalkObjectContainer::LeseOrt() {
  const uint64_t stand = LeseStand.load();
  if (Ort.Stand == stand) return Ort;
  // Up to the first container whose place is known (or the outermost one), then down again.
  std::vector<tKalkObjectContainer*> kette{this};
  for (tKalkObjectContainer* c = this;;) {
    ++OrtSchritte;
    auto* p = dynamic_cast<tKalkObjectContainer*>(c->Parent);
    if (!p || p->Ort.Stand == stand) break;
    kette.push_back(p);
    c = p;
  }
  for (auto it = kette.rbegin(); it != kette.rend(); ++it) {
    tKalkObjectContainer* c = *it;
    auto* p = dynamic_cast<tKalkObjectContainer*>(c->Parent);
    if (!p) {
      c->Ort = {stand, c, c, 0};
      continue;
    }
    // An entry reads in the memory of the outermost container above it whose lists read the
    // same database.
    const bool gleich = p->Liste0() && c->Liste0() && p->Liste0()->Datenbank == c->Liste0()->Datenbank;
    c->Ort = {stand, gleich ? p->Ort.Bereich : c, p->Ort.Wurzel, p->Ort.Tiefe + 1};
  }
  return Ort;
}

// ---- form fields -------------------------------------------------------------------------

std::unique_ptr<tClassInfo> tKalkObjectContainer::CreateClassInfo() const {
  std::unique_ptr<tClassInfo> ci = tKalkObject::CreateClassInfo();
  if (!ci) return ci;
  const uint16_t c = kKalkObjectContainerClassID;
  ci->AddField(MakeStreamable<tClassClassField>(c, 1, QStringLiteral("Freigabe Information"), kFreigabeInfoClassID,
                                                false));
  ci->AddField(MakeStreamable<tClassClassField>(c, 2, QStringLiteral("PPS Information"), kPPSInfoClassID, true));
  ci->AddField(MakeStreamable<tClassField>(c, 4, QStringLiteral("KST Summenliste Stellenzahl"), dtWord, 0, false));
  ci->AddField(MakeStreamable<tListClassField>(c, 5, QStringLiteral("KST Summenliste"), kKSTKostenClassID, true));
  ci->AddField(MakeStreamable<tClassField>(c, kReferenzFeld, QStringLiteral("Referenz"), dtBoolean, 0, false));
  ci->Added = 0;
  return ci;
}

// Built lazily with the current number of places. Any reset (a changed place count,
// InvalidateKosten, Load, Assign) makes the next call rebuild it.
tKSTKostenListe* tKalkObjectContainer::GetKSTKostenListe() {
  if (!KSTKostenListe) KSTKostenListe = std::make_unique<tKSTKostenListe>(KSTStellen->Stellenzahl, this);
  return KSTKostenListe.get();
}

// Fields of other classes, or calls without a value, go to the base class. toObject writes the
// value into the container; otherwise the container's value is read out and its display state is
// set.
bool tKalkObjectContainer::TransferFieldData(tFieldPath* path, tDataValue* value, bool toObject, int level) {
  if (!path) return false;
  const uint32_t id = path->GetFieldID(level);
  if (FieldIDClass(id) != kKalkObjectContainerClassID || !value)
    return tKalkObject::TransferFieldData(path, value, toObject, level);
  bool changed = false;
  switch (FieldIDNr(id)) {
    case 1:
      if (FreigabeInfo) changed = FreigabeInfo->TransferFieldData(path, value, toObject, level + 1);
      break;
    case 2:
      // PPS fields reach this container's PPSInfo only while the outermost container, which
      // GetPPSInfoOwner returns, has PPS info.
      if (GetPPSInfoOwner() && PPSInfo) changed = PPSInfo->TransferFieldData(path, value, toObject, level + 1);
      break;
    case 4: {
      uint16_t n = KSTStellen->Stellenzahl;
      if (!toObject) {
        changed = value->TransferData(&n, false);
      } else {
        // A write that leaves the number unchanged keeps the cost list and the modified state as
        // they are.
        value->TransferData(&n, true);
        if (n != KSTStellen->Stellenzahl) {
          KSTStellen->Stellenzahl = n;
          KSTStellen->SetModified(true);
          KSTKostenListe.reset();
          changed = true;
        }
      }
      break;
    }
    case 5: {
      tKSTKostenListe* list = GetKSTKostenListe();
      // A count value only gets the entry count on read. A list value is bound to the cost list
      // and transfers its sub-fields in either direction.
      if (auto* count = dynamic_cast<tItemCountDataValue*>(value)) {
        if (!toObject) count->SetCount(list->Count());
      } else if (auto* lv = dynamic_cast<tListDataValue*>(value)) {
        tCollection* l = list;
        lv->SetDataValue(&l, level + 1);
        lv->TransferSubData(path, toObject);
      }
      break;
    }
    case kReferenzFeld: {
      uint8_t b = IsReferenz() ? 1 : 0;
      if (!toObject) {
        changed = value->TransferData(&b, false);
      } else if (Parent && !IsInReferenz()) {
        value->TransferData(&b, true);
        const bool before = IsReferenz();
        SetReferenz(b != 0);
        changed = before != IsReferenz();
      }
      break;
    }
    default: break;  // numbers 8 and above change nothing
  }
  if (!toObject) SetValueState(path, value, level);
  if (changed) SetModified(true);
  return changed;
}

// These checks apply only to children. Turning the reference flag on needs a non-empty code and an
// existing record of this class with that code. A new code is checked only when the root class is
// among the provider's CodeKlassen.
void tKalkObjectContainer::CheckFieldData(tFieldPath* path, tDataValue* value, int level) {
  tKalkObject::CheckFieldData(path, value, level);
  if (!path || !value || !Parent) return;
  const uint32_t id = path->GetFieldID(level);
  const uint16_t cls = FieldIDClass(id);
  const uint16_t nr = FieldIDNr(id);
  tKalkStammdaten* p = KalkStammdatenProvider();
  const QString art = QStringLiteral("Ein ") + GetClassCaption();
  if (cls == kKalkObjectContainerClassID && nr == kReferenzFeld) {
    if (IsReferenz() || value->Get<uint8_t>() == 0) return;
    const QString code = GetCode().trimmed();
    if (code.isEmpty()) throw Exception(art + QStringLiteral(" ohne Code kann nicht in eine Referenz umgewandelt werden."));
    if (!CodeExistiert(p, GetClassID(), code))
      throw Exception(art + QStringLiteral(" mit diesem Code existiert nicht. ") +
                      QStringLiteral("Eine Umwandlung in eine Referenz ist nicht möglich."));
  } else if (cls == kStammKalkObjectClassInfoID && nr == kCodeFeld) {
    const QString code = value->GetText().trimmed();
    if (code.isEmpty() || !p || !InKlassen(p->CodeKlassen, GetRootClassID())) return;
    if (!CodeExistiert(p, GetClassID(), code))
      throw Exception(art + QStringLiteral(" mit diesem Code existiert nicht."));
  }
}

bool tKalkObjectContainer::IsGesperrteKlasse() const {
  tKalkStammdaten* p = KalkStammdatenProvider();
  return p && InKlassen(p->GesperrteKlassen, GetRootClassID());
}

// Fields 4 to 8 of the calculation-object class are set to 0. Fields 4 and 6 get 2 while no child
// contributes that time. In a reference every field gets 1, except the factor fields 1, 14, 15 and
// 16 when the class is not locked. The code and reference fields are then set back to 0.
void tKalkObjectContainer::SetValueState(tFieldPath* Path, tDataValue* Value, int Level) {
  tKalkObject::SetValueState(Path, Value, Level);
  if (!Path || !Value) return;
  const uint32_t id = Path->GetFieldID(Level);
  const uint16_t cls = FieldIDClass(id);
  const uint16_t nr = FieldIDNr(id);
  tKalkObjectListe* l = Liste0();
  if (cls == kKalkObjectClassInfoID && nr >= 4 && nr <= 8) {
    Value->DisplayFlag = 0;
    // Entered times are editable while no child contributes one.
    if (nr == 4 && !(l && l->AnyHasTrg())) Value->DisplayFlag = 2;
    if (nr == 6 && !(l && l->AnyHasTg())) Value->DisplayFlag = 2;
  }
  if (!IsReferenz()) return;
  const bool faktor = cls == kKalkObjectClassInfoID && (nr == 1 || nr == 14 || nr == 15 || nr == 16);
  if (!faktor || IsGesperrteKlasse()) Value->DisplayFlag = 1;
  if ((cls == kStammKalkObjectClassInfoID && nr == kCodeFeld) ||
      (cls == kKalkObjectContainerClassID && nr == kReferenzFeld))
    Value->DisplayFlag = 0;
}

// ---- children ----------------------------------------------------------------------------

tStammKalkObject* tKalkObjectContainer::GetChild(int Index) const { return GetChildObject(Index); }

int tKalkObjectContainer::GetChildCount() const {
  tKalkObjectListe* l = Liste0();
  return l ? l->Count() : 0;
}

bool tKalkObjectContainer::IsEmpty() const { return GetChildCount() == 0; }

void tKalkObjectContainer::DeleteChild(int Index) { RemoveChild(Index, false); }

std::unique_ptr<tStammKalkObject> tKalkObjectContainer::ExtractChild(int Index) {
  GetChildObject(Index);
  return RemoveChild(Index, true);
}

void tKalkObjectContainer::MoveChild(int From, int To) {
  if (tKalkObjectListe* l = Liste0()) l->Move(From, To);
}

tKalkObject* tKalkObjectContainer::GetChildObject(int Position) const {
  tKalkObjectListe* l = Liste0();
  return l ? l->GetChildObject(Position) : nullptr;
}

// Gives the child's position in list 0 as a 16-bit number, or 0 without a list.
int32_t tKalkObjectContainer::GetChildNummer(const tKalkObject* Child) const {
  tKalkObjectListe* l = Liste0();
  return l ? static_cast<int16_t>(l->IndexOfObject(Child)) : 0;
}

bool tKalkObjectContainer::IsPPSFreigegeben() { return PPSInfo && PPSInfo->IsGeaendert() && IsFreigegeben(); }

bool tKalkObjectContainer::IsFreigegeben() const { return FreigabeInfo && FreigabeInfo->IsFreigegeben(); }

// Walks up through container parents, so the PPS info of the outermost container is used and a
// nested container's own PPSInfo is never returned.
tPPSInfo* tKalkObjectContainer::GetPPSInfoOwner() const {
  if (auto* c = dynamic_cast<tKalkObjectContainer*>(Parent)) return c->GetPPSInfoOwner();
  return PPSInfo.get();
}

void tKalkObjectContainer::InsertChildAt(int Position, std::unique_ptr<tKalkObject> Child) {
  if (tKalkObjectListe* l = Liste0()) l->InsertAt(Position, std::move(Child));
  Invalidate(false);
}

void tKalkObjectContainer::AddChildObject(std::unique_ptr<tKalkObject> Child) {
  if (tKalkObjectListe* l = Liste0()) l->Add(std::move(Child));
  Invalidate(false);
}

// Notes whether any child contributed a Trg or Tg time before the removal. If none does
// afterwards, the container's own value is set to 0. An extracted child loses its parent, and the
// reading places become stale.
std::unique_ptr<tKalkObject> tKalkObjectContainer::RemoveChild(int Position, bool Extract) {
  tKalkObjectListe* l = Liste0();
  if (!l || l->Count() == 0) return nullptr;
  const bool hadTrg = l->AnyHasTrg();
  const bool hadTg = l->AnyHasTg();
  std::unique_ptr<tKalkObject> child;
  if (Extract) {
    child = l->ExtractEntry(Position);
    if (child) child->Parent = nullptr;
    ObjekteVerschoben();
  } else {
    l->DeleteEntry(Position);
  }
  Invalidate(false);
  if (hadTrg && !l->AnyHasTrg()) SetTrg(0);
  if (hadTg && !l->AnyHasTg()) SetTg(0);
  return child;
}

// Without its own groups, a container uses its parent's.
tEFGGruppenListe* tKalkObjectContainer::GetEFGGruppen() const {
  if (EFGGruppen) return EFGGruppen.get();
  return Parent ? Parent->GetEFGGruppen() : nullptr;
}

// Only the top container recalculates all times, so stored and copied sums are brought up to date
// from the top.
void tKalkObjectContainer::RecalcIfTop() {
  if (!Parent && ZeitSummen) ZeitSummen->RecalcAll();
}

// ---- times -------------------------------------------------------------------------------

long double tKalkObjectContainer::GetTrg() { return IsAktiv() ? ZeitSummen->GetTrg() : 0; }
long double tKalkObjectContainer::GetTr() { return IsAktiv() ? ZeitSummen->GetTr() : 0; }
long double tKalkObjectContainer::GetTg() { return IsAktiv() ? ZeitSummen->GetTg() : 0; }
long double tKalkObjectContainer::GetTe() { return IsAktiv() ? ZeitSummen->GetTe() : 0; }
// The setters write into the time sums as double, losing the long double range.
void tKalkObjectContainer::SetTrg(long double Value) { ZeitSummen->SetTrg(static_cast<double>(Value)); }
void tKalkObjectContainer::SetTg(long double Value) { ZeitSummen->SetTg(static_cast<double>(Value)); }
void tKalkObjectContainer::SetTr(long double Value) { ZeitSummen->SetTr(static_cast<double>(Value)); }
void tKalkObjectContainer::SetTe(long double Value) { ZeitSummen->SetTe(static_cast<double>(Value)); }

bool tKalkObjectContainer::IsZeitberechnungOK() { return !IsAktiv() || ZeitSummen->IsOK(); }

// A child container answers by its summed value. The top container answers by whether any child
// contributes the time.
bool tKalkObjectContainer::HasTrg() {
  if (!IsAktiv()) return false;
  if (Parent) return GetTrg() != 0;
  tKalkObjectListe* l = Liste0();
  return l && l->AnyHasTrg();
}

bool tKalkObjectContainer::HasTg() {
  if (!IsAktiv()) return false;
  if (Parent) return GetTg() != 0;
  tKalkObjectListe* l = Liste0();
  return l && l->AnyHasTg();
}

void tKalkObjectContainer::Invalidate(bool Deep) {
  if (ZeitSummen) ZeitSummen->Invalidate(Deep);
  tKalkObject::Invalidate(Deep);
}

void tKalkObjectContainer::InvalidateZeitSummen(bool Deep) {
  if (ZeitSummen) ZeitSummen->Invalidate(Deep);
}

void tKalkObjectContainer::KindGelesen() {
  if (ZeitSummen) ZeitSummen->KlaereHerkunft();
}

// ---- costs -------------------------------------------------------------------------------

double tKalkObjectContainer::GetKosten(int Art) {
  // An inactive container costs nothing, whatever its children cost.
  if (!IsAktiv()) return 0;
  // Without children the costs are the object's own. Example for the summed kinds, with quantity
  // 10, sum 1 = 5 and sum 2 = 2: kind 1 gives 5, kind 2 gives 2 × 10 = 20, and kind 3 gives 2 × 10
  // + 5 = 25. Kinds 4 to 6 and 7 to 9 follow the same pattern.
  if (GetChildCount() == 0) return tKalkObject::GetKosten(Art);
  const double q = Stueckzahl;
  double k = 0;
  switch (Art) {
    case 1: case 4: case 7: k = KostenSummen->GetSumme(Art); break;
    case 2: case 5: case 8: k = KostenSummen->GetSumme(Art) * q; break;
    case 3: case 6: case 9: k = KostenSummen->GetSumme(Art - 1) * q + KostenSummen->GetSumme(Art - 2); break;
    default: return 0;
  }
  // An infinite or NaN result is reported as 0.
  return std::isfinite(k) ? k : 0;
}

bool tKalkObjectContainer::IsKostenberechnungOK() {
  if (!IsAktiv()) return true;
  if (GetChildCount() == 0) return tKalkObject::IsKostenberechnungOK();
  return KostenSummen->IsOK();
}

void tKalkObjectContainer::InvalidateKosten(bool Deep) {
  if (KostenSummen) KostenSummen->Invalidate(Deep);
  tKalkObject::InvalidateKosten(Deep);
  // The per-cost-centre list is dropped, so it is rebuilt from the new costs.
  KSTKostenListe.reset();
}

void tKalkObjectContainer::SetKostenstellenCode(const QString& Text) {
  tKalkObject::SetKostenstellenCode(Text);
  // The times are brought up to date once, then the cost sums recomputed at once.
  GetTrg();
  GetTr();
  GetTg();
  GetTe();
  KostenSummen->Recalc();
}

// ---- messages ----------------------------------------------------------------------------

int tKalkObjectContainer::GetFehlerAnzahl() { return IsAktiv() ? Liste0()->SumFehlerAnzahl() : 0; }
int tKalkObjectContainer::GetHinweisAnzahl() { return IsAktiv() ? Liste0()->SumHinweisAnzahl() : 0; }
int32_t tKalkObjectContainer::GetBerechnungsNr() { return IsAktiv() ? Liste0()->SumBerechnungsNr() : 0; }
void tKalkObjectContainer::GetFehlerText(int Index, QString& Text) { Liste0()->GetFehlerText(Index, Text); }

// ---- references --------------------------------------------------------------------------

void tKalkObjectContainer::SaveFaktoren() { Faktoren = {Zeitfaktor, Zeitteiler, Stueckzahl, TeTeiler}; }

void tKalkObjectContainer::RestoreFaktoren() {
  Zeitfaktor = Faktoren[0];
  Zeitteiler = Faktoren[1];
  Stueckzahl = Faktoren[2];
  TeTeiler = Faktoren[3];
}

// Assign calls SetListenDatenbank before its base part; the call is repeated here, after Assign's
// base part and the restored factors.
void tKalkObjectContainer::TakeMaster(tKalkObjectContainer* Master, bool KeepFaktoren) {
  if (KeepFaktoren) SaveFaktoren();
  Assign(Master);
  if (KeepFaktoren) RestoreFaktoren();
  SetListenDatenbank();
}

// On a child the code decides the reference flag: it is on only for a non-empty code of a class
// listed in CodeKlassen. The top container never changes its flag here.
void tKalkObjectContainer::SetCode(const QString& S) {
  tKalkObject::SetCode(S);
  if (Parent) {
    tKalkStammdaten* p = KalkStammdatenProvider();
    SetReferenz(!S.trimmed().isEmpty() && p && InKlassen(p->CodeKlassen, GetRootClassID()));
  }
  SetModified(true);
}

void tKalkObjectContainer::SetReferenz(bool On) {
  if (On == IsReferenz()) return;
  if (!On) {
    // Referenz must be gone before AfterInsert, which does nothing for a reference. Unreadable
    // entries are purged, then the children are inserted as this container's own records.
    Referenz.reset();
    PurgeChildren();
    if (!GetDatenbank() && Parent) tKalkObjectContainer::SetDatenbank(Parent->GetDatenbank());
    // The children shown from the master become own records.
    if (tObjectDatenbank* db = GetDatenbank()) {
      AfterInsert(db, true);
      SetListenDatenbank();
    }
    SetModified(true);
    return;
  }
  const QString code = GetCode().trimmed();
  // With an empty code nothing changes. A missing provider, reference or master still leaves the
  // container marked modified.
  if (code.isEmpty()) return;
  SetModified(true);
  tKalkStammdaten* p = KalkStammdatenProvider();
  if (!p) return;
  std::unique_ptr<tReferenzInfo> ref = p->CreateReferenzInfoByCode(GetClassInfoID(), code);
  if (!ref) return;
  std::unique_ptr<tDbObject> master = p->GetReferenzObject(ref.get());
  auto* m = dynamic_cast<tKalkObjectContainer*>(master.get());
  if (!m) return;
  if (Referenz) {
    Referenz.reset();
  } else if (tKalkObjectListe* l = Liste0()) {
    // The own children go; a child container hands their entries to its parent, whose
    // store deletes their records.
    for (int i = l->Count(); i >= 1; --i) l->DeleteEntry(i);
    auto* pc = dynamic_cast<tKalkObjectContainer*>(Parent);
    if (pc && pc->Liste0()) {
      while (l->Entfernt.Count() > 0) pc->Liste0()->Entfernt.Insert(l->Entfernt.AtDelete(0));
      pc->Liste0()->SetModified(true);
    }
  }
  Referenz = std::move(ref);
  TakeMaster(m, true);
}

// Current only if the parameters, this reference and every child's references are current, checked
// recursively.
bool tKalkObjectContainer::IsReferenzAktuell() {
  if (!IsParameterAktuell()) return false;
  if (Referenz) {
    tKalkStammdaten* p = KalkStammdatenProvider();
    if (!p || !p->IsReferenzAktuell(Referenz.get())) return false;
  }
  for (int i = 1; i <= GetChildCount(); ++i)
    if (tKalkObject* c = GetChildObject(i); c && !c->IsReferenzAktuell()) return false;
  return true;
}

// For a reference, first the master's children are updated, and the master is stored if that
// changed it. If the reference is still not current, the master is read again, its change stamp is
// copied into Referenz, and the master is taken over. The own factors are kept unless the class is
// locked. A container that is not a reference updates its children instead.
void tKalkObjectContainer::UpdateStammdaten() {
  UpdateParameter();
  tKalkStammdaten* p = KalkStammdatenProvider();
  if (Referenz) {
    // Each master is read afresh, without the records above it: a master whose children (in
    // damaged records) refer to it again is found by the chain of masters being updated.
    const tVerweiskette kette(tVerweiskette::Stammdatenabgleich, p ? p->GetDatenbank(Referenz->KlassenID) : nullptr,
                              Referenz->Datensatz);
    if (!kette.Ring().isEmpty()) {
      MeldeKreisBeimLesen(kette.Ring());
      return;
    }
    std::unique_ptr<tDbObject> master = p ? p->GetReferenzObject(Referenz.get()) : nullptr;
    if (auto* m = dynamic_cast<tKalkObjectContainer*>(master.get())) {
      for (int i = 1; i <= m->GetChildCount(); ++i)
        if (tKalkObject* c = m->GetChildObject(i)) c->UpdateStammdaten();
      if (m->IsModified())
        if (tKalkDatenbank* db = p->GetDatenbank(Referenz->KlassenID)) db->UpdateObject(m, true, true);
      master.reset();
      if (!p->IsReferenzAktuell(Referenz.get())) {
        master = p->GetReferenzObject(Referenz.get());
        if (auto* neu = dynamic_cast<tKalkObjectContainer*>(master.get())) {
          std::memcpy(Referenz->Geaendert.data(), neu->ChangeStamp(), kStampSize);
          TakeMaster(neu, !IsGesperrteKlasse());
          SetModified(true);
        }
      }
    }
  } else {
    for (int i = 1; i <= GetChildCount(); ++i)
      if (tKalkObject* c = GetChildObject(i)) c->UpdateStammdaten();
  }
  if (EFGGruppen) EFGGruppen->InvalidateMinMax();
  IsKostenberechnungOK();
}

// SetCode(GetCode()) re-evaluates each child's reference flag against the current CodeKlassen
// before descending. A reference's children are left alone.
void tKalkObjectContainer::UpdateReferenzen() {
  if (IsReferenz()) return;
  for (int i = 1; i <= GetChildCount(); ++i)
    if (tKalkObject* c = GetChildObject(i)) {
      c->SetCode(c->GetCode());
      c->UpdateReferenzen();
    }
  if (EFGGruppen) EFGGruppen->InvalidateMinMax();
}

void tKalkObjectContainer::UpdateKostenstelle() {
  if (IsReferenz()) return;
  tKalkObject::UpdateKostenstelle();
  Listen->ForEachUpdateKostenstelle();
}

// ---- store hooks -------------------------------------------------------------------------

namespace {

// The stored child record Nr, to be deleted; nil when there is none. A record whose header
// carries another number is a copy of another record: deleting it would take that record's
// index entries with it, so the whole write ends with an error and changes nothing.
std::unique_ptr<tDbObject> ZuLoeschen(tObjectDatenbank* Database, int32_t Nr, const QString& Folge,
                                      const char* Routine) {
  std::unique_ptr<tDbObject> stored = Database->GetObject(Nr, false);
  if (stored && stored->GetRecordNo() != Nr)
    throw EDevException(FremdeNummerMeldung(Nr, stored->GetRecordNo(), Folge), QString::fromLatin1(Routine));
  return stored;
}

}  // namespace

// An ancestor without a database counts as lying in Db.
bool tKalkObjectContainer::IsEigenerSatz(int32_t Nr, const tObjectDatenbank* Db) const {
  // An entry naming this container or one of its ancestors is never a child record: its
  // record must not be deleted with the children.
  for (const tKalkObject* a = this; a; a = a->Parent)
    if (a->GetRecordNo() == Nr && (!a->GetDatenbank() || a->GetDatenbank() == Db)) return true;
  return false;
}

// Runs once the container's record exists, so each loaded child can carry its owner number.
// Non-reference children get stamps only when SetStamps is set. The entry records the child's new
// number, and children that cannot be fetched are skipped.
void tKalkObjectContainer::AfterInsert(tObjectDatenbank* Database, bool SetStamps) {
  if (IsReferenz()) return;
  tKalkObjectListe* l = Liste0();
  for (int i = 1; i <= l->Count(); ++i) {
    tKalkObject* c = l->GetChildObject(i);
    if (!c) continue;
    c->SetOwnerNo(GetRecordNo());
    Database->InsertObject(c, SetStamps && !c->IsReferenz());
    l->GetEntry(i)->Datensatz = c->GetRecordNo();
  }
  l->ClearModified();
}

// First the records of removed entries are deleted, skipping numbers of 0 or less and records of
// this container or its ancestors. Then children without a record are inserted and changed ones
// updated. Entries never read are left untouched.
void tKalkObjectContainer::BeforeUpdate(tObjectDatenbank* Database, bool SetChangeStamp, int OnlyIfUnchanged) {
  if (IsReferenz()) return;
  tKalkObjectListe* l = Liste0();
  for (int i = 1; i <= l->RemovedCount(); ++i) {
    const int32_t nr = l->GetRemovedEntry(i)->Datensatz;
    if (nr <= 0 || IsEigenerSatz(nr, Database)) continue;
    if (std::unique_ptr<tDbObject> stored = ZuLoeschen(Database, nr, QStringLiteral("Es wurde nichts gespeichert."),
                                                       "tKalkObjectContainer.BeforeUpdate"))
      Database->DeleteObject(stored.get());
  }
  for (int i = 1; i <= l->Count(); ++i) {
    tKalkObjectIdx* e = l->GetEntry(i);
    // A child never read is unchanged and already stored.
    if (!e->Child && e->Datensatz != 0) continue;
    tKalkObject* c = e->GetObject();
    if (!c) continue;
    if (c->GetRecordNo() == 0) {
      c->SetOwnerNo(GetRecordNo());
      Database->InsertObject(c, SetChangeStamp);
      e->Datensatz = c->GetRecordNo();
    } else if (c->IsModified()) {
      Database->UpdateObject(c, SetChangeStamp, OnlyIfUnchanged != 0);
    }
  }
  l->ClearModified();
}

// Deletes the records of both the removed and the current entries, under the same skips as
// BeforeUpdate. A reference owns no child records, so nothing is deleted.
void tKalkObjectContainer::BeforeDelete(tObjectDatenbank* Database) {
  if (IsReferenz()) return;
  const tLoeschkette kette(Database, GetRecordNo(), "tKalkObjectContainer.BeforeDelete");
  tKalkObjectListe* l = Liste0();
  auto drop = [&](int32_t nr) {
    if (nr <= 0 || IsEigenerSatz(nr, Database)) return;
    if (std::unique_ptr<tDbObject> stored = ZuLoeschen(Database, nr, QStringLiteral("Es wurde nichts gelöscht."),
                                                       "tKalkObjectContainer.BeforeDelete"))
      Database->DeleteObject(stored.get());
  };
  for (int i = 1; i <= l->RemovedCount(); ++i) drop(l->GetRemovedEntry(i)->Datensatz);
  for (int i = 1; i <= l->Count(); ++i) drop(l->GetEntry(i)->Datensatz);
}

// Walks backwards so that deleting an entry does not shift the ones still to be visited. Entries
// whose child cannot be fetched are deleted, and reference children are not descended into.
void tKalkObjectContainer::PurgeChildren() {
  tKalkObjectListe* l = Liste0();
  for (int i = l->Count(); i >= 1; --i) {
    tKalkObject* c = l->GetChildObject(i);
    if (!c)
      l->DeleteEntry(i);
    else if (!c->IsReferenz())
      c->PurgeChildren();
  }
}
