/*
 * Implements the influence factors of the master data with their optional discrete values. It also
 * implements the index entries that name a factor by number and fetch it from the master-data
 * provider on first use, and the list of those entries sorted by number. A factor's value becomes
 * a number through its data type, or, for text and other types, through the Zahl of the discrete
 * value it matches. Loading checks the class of each object it reads, marks the stream damaged on
 * a mismatch and empties lists that failed, so the casts made later hold.
 */
#include "masterdata/kalk/efg.h"

#include <cstring>

#include "base/fields/classinfo.h"
#include "base/fields/fieldpath.h"
#include "base/stream/streamregistry.h"
#include "base/stream/tvstream.h"
#include "masterdata/kalk/efgwert.h"
#include "masterdata/kalk/stammdaten.h"

namespace {

void Damaged(tTVStream& s, uint16_t classId) {
  // Only the first fault is recorded. A stream that already failed keeps its status and class id.
  if (s.GetStatus() == 0) s.SetError(streamstatus::ReadError, classId);
}

}  // namespace

// ---------------------------------------------------------------------- tEFGKategorie

std::unique_ptr<tStammKalkObject> tEFGKategorie::CreateChild() {
  // A new child of the category is a factor with empty code and text.
  return MakeStreamable<tEFG>(QString(), QString());
}

std::unique_ptr<tStammdatenIdx> tEFGKategorie::CreateIdx(uint8_t Modus) {
  return MakeStreamable<tEFGIdx>(Modus, int16_t{0}, std::unique_ptr<tStammdatenObject>());
}

// ---------------------------------------------------------------------- tDiskretWert

tDiskretWert::tDiskretWert(std::unique_ptr<tDataValue> Wert, long double Zahl) : Wert(std::move(Wert)), Zahl(Zahl) {}
tDiskretWert::tDiskretWert(LoadingTag t) : tStreamable(t) {}
tDiskretWert::~tDiskretWert() = default;

void tDiskretWert::Store(tTVStream& s) const {
  s.Put(Wert.get());
  s.WriteExtended(Zahl);
}

void tDiskretWert::Load(tTVStream& s) {
  std::unique_ptr<tStreamable> o = s.Get();
  // An object still held in o after TakeAs, meaning one that did not become the value, marks the
  // stream damaged.
  Wert = TakeAs<tDataValue>(o);
  if (o) Damaged(s, kDiskretWertClassID);
  Zahl = s.ReadExtended();
}

bool tDiskretWert::Matches(const void* Value) const {
  // A discrete value with no stored value never matches. CompareData returning 0 means equal.
  return Value && Wert && Wert->HasValue() && Wert->CompareData(Value, false) == 0;
}

// The argument is ignored, because each entry has one fixed number.
long double tDiskretWert::GetZahl(const void*) const { return Zahl; }

// ---------------------------------------------------------------------- tEFG

tEFG::tEFG(const QString& Code, const QString& Text) : DiskreteWerte(MakeStreamable<tDiskretValues>()) {
  // Code and text are cut to 255 characters.
  this->Code = Code.left(255);
  this->Text = Text.left(255);
}

tEFG::tEFG(LoadingTag t) : tStammdatenObject(t) {}
tEFG::~tEFG() = default;

void tEFG::Store(tTVStream& s) const {
  tStammdatenObject::Store(s);
  // Zusatz2 is written before Zusatz1, and LoadOwn reads in the same order, so changing one needs
  // the other to change too.
  s.WriteStr(Zusatz2);
  s.WriteStr(Zusatz1);
  s.WriteStr(Einheit);
  s.WriteU8(Datentyp);
  s.WriteU8(Diskret);
  DiskreteWerte->Store(s);
  s.WriteI32(Zusatzwert);
}

// Shared by Load and LoadOld, so both base formats read the same fields that follow.
void tEFG::LoadOwn(tTVStream& s) {
  Zusatz2 = s.ReadStr();
  Zusatz1 = s.ReadStr();
  Einheit = s.ReadStr();
  Datentyp = s.ReadU8();
  Diskret = s.ReadU8();
  // The list is replaced before it is read, so DiskreteWerte is never null after a load. Store,
  // IsWertGueltig and GetWertAlsZahl use it without a check.
  DiskreteWerte = std::make_unique<tDiskretValues>(kLoading);
  if (s.GetStatus() == 0) DiskreteWerte->Load(s);
  for (int i = 0; i < DiskreteWerte->Count() && s.GetStatus() == 0; ++i)
    if (!DiskreteWerte->GetEntry(i)) Damaged(s, kEFGClassID);
  // A list that did not load completely keeps no entries.
  if (s.GetStatus() != 0) DiskreteWerte->FreeAll();
  Zusatzwert = s.ReadI32();
}

void tEFG::Load(tTVStream& s) {
  tStammdatenObject::Load(s);
  LoadOwn(s);
}

void tEFG::LoadOld(tTVStream& s) {
  tStammdatenObject::LoadOld(s);
  LoadOwn(s);
}

std::unique_ptr<tClassInfo> tEFG::CreateClassInfo() const {
  std::unique_ptr<tClassInfo> ci = tStammdatenObject::CreateClassInfo();
  if (!ci) return ci;
  // Adds the unit as field 3 of the old class id. TransferFieldData handles exactly this id pair
  // itself.
  ci->AddField(MakeStreamable<tClassField>(kEFGOldClassID, 3, QStringLiteral("Einheit"), dtPShortString, 255, false));
  ci->Added = 0;
  return ci;
}

bool tEFG::TransferFieldData(tFieldPath* path, tDataValue* value, bool toObject, int level) {
  if (!path) return false;
  const uint32_t id = path->GetFieldID(level);
  // Other fields, and a null value, are left to the base class.
  if (FieldIDClass(id) != kEFGOldClassID || FieldIDNr(id) != 3 || !value)
    return tStammdatenObject::TransferFieldData(path, value, toObject, level);
  bool changed = false;
  if (!toObject) {
    // Reading copies the unit into the value and sets the value's state, and it returns false.
    value->TransferData(&Einheit, false);
    SetValueState(path, value, level);
  } else {
    // Writing goes through a copy, so only a real change calls SetEinheit and marks the factor
    // modified, and only then is true returned.
    QString v = Einheit;
    value->TransferData(&v, true);
    if (v != Einheit) {
      SetEinheit(v);
      changed = true;
      SetModified(true);
    }
  }
  return changed;
}

bool tEFG::IsVeraltet() {
  tStammdaten* provider = StammdatenProvider();
  // Without a provider, a factor is never outdated.
  return provider ? provider->IsEFGVeraltet(this) : false;
}

bool tEFG::IsEqual(const tStammKalkObject* Other) const {
  const auto* o = dynamic_cast<const tEFG*>(Other);
  if (!o || !tStammKalkObject::IsEqual(Other)) return false;
  // The discrete values are not compared.
  return Einheit == o->Einheit && Datentyp == o->Datentyp && HatDiskreteWerte() == o->HatDiskreteWerte() &&
         Zusatzwert == o->Zusatzwert;
}

std::unique_ptr<tStammdatenIdx> tEFG::CreateIdx(uint8_t Modus) {
  return MakeStreamable<tEFGIdx>(Modus, int16_t{0}, std::unique_ptr<tStammdatenObject>());
}

void tEFG::SetDatentyp(uint8_t T) {
  // Only these four types are allowed. Any other type throws before anything changes.
  if (T != dtInt32 && T != dtExtended && T != dtPChar && T != dtBoolean)
    throw EDevException(QStringLiteral("Ungültiger Datentyp für Einflußgrößen"), QStringLiteral("tEFG.SetDatentyp"));
  if (T == Datentyp) return;
  Datentyp = T;
  SetModified(true);
}

// A factor is discrete when flagged or text-typed, but never when dtExtended. For example, dtPChar
// with Diskret 0 gives true, and dtExtended with Diskret 1 gives false.
bool tEFG::HatDiskreteWerte() const { return (Diskret != 0 || Datentyp == dtPChar) && Datentyp != dtExtended; }

bool tEFG::IsWertGueltig(const void* Value) const {
  // A factor that is not discrete, or has no discrete values, accepts every value.
  if (!HatDiskreteWerte() || DiskreteWerte->Count() == 0) return true;
  for (int i = 0; i < DiskreteWerte->Count(); ++i)
    if (tDiskretWert* e = DiskreteWerte->GetEntry(i); e && e->Matches(Value)) return true;
  return false;
}

// Value points to raw data of the factor's type. Integers are copied with memcpy, so no alignment
// is needed. A null pointer, or a text that matches no discrete value, gives 0.
long double tEFG::GetWertAlsZahl(const void* Value) const {
  if (!Value) return 0;
  switch (Datentyp) {
    case dtInt32: {
      int32_t v;
      std::memcpy(&v, Value, sizeof v);
      return v;
    }
    case dtExtended: return *static_cast<const long double*>(Value);
    case dtBoolean: return *static_cast<const uint8_t*>(Value);
    default: break;
  }
  for (int i = 0; i < DiskreteWerte->Count(); ++i)
    if (tDiskretWert* e = DiskreteWerte->GetEntry(i); e && e->Matches(Value)) return e->GetZahl(Value);
  return 0;
}

// ---------------------------------------------------------------------- tEFGIdx

tEFGIdx::tEFGIdx(uint8_t Modus, int16_t EFGNummer, std::unique_ptr<tStammdatenObject> EFG)
    : tStammdatenIdx(Modus, std::move(EFG)), EFGNummer(EFGNummer) {}

tEFGIdx::tEFGIdx(uint8_t Modus, int16_t EFGNummer, int32_t Datensatz, const QString& Code)
    : tStammdatenIdx(Modus, Datensatz, Code), EFGNummer(EFGNummer) {}

void tEFGIdx::Store(tTVStream& s) const {
  tStammdatenIdx::Store(s);
  s.WriteI16(EFGNummer);
}

void tEFGIdx::Load(tTVStream& s) {
  tStammdatenIdx::Load(s);
  // A loaded object that is not a factor is dropped and the stream marked, so GetEFG's cast meets
  // only factors.
  if (Objekt && !dynamic_cast<tEFG*>(Objekt.get())) {
    Objekt.reset();
    Damaged(s, kEFGIdxClassID);
  }
  EFGNummer = s.ReadI16();
}

// A held object is returned as it is. Otherwise the factor is fetched from the provider, unless
// the entry is a circular reference. A result that is not a factor, or that names the owner, is
// not kept, so the next call asks again. A kept factor takes the owner, and a record number of 0
// is filled in once and marks the entry modified.
tStammdatenObject* tEFGIdx::GetObject() {
  if (Objekt) return Objekt.get();
  tStammdaten* provider = StammdatenProvider();
  if (!provider || IstKreisverweis()) return nullptr;
  std::unique_ptr<tStammdatenObject> o = provider->GetEFG(this);
  if (!dynamic_cast<tEFG*>(o.get()) || NenntBesitzer(o.get())) return nullptr;
  Objekt = std::move(o);
  Objekt->SetOwner(Besitzer);
  if (Datensatz == 0) {
    Datensatz = Objekt->GetRecordNo();
    SetModified(true);
  }
  return Objekt.get();
}

void tEFGIdx::SetObject(std::unique_ptr<tStammdatenObject> Object) {
  // A non-factor object is ignored. A null object still goes on to the base.
  if (Object && !dynamic_cast<tEFG*>(Object.get())) return;
  tStammdatenIdx::SetObject(std::move(Object));
}

bool tEFGIdx::IsObjectVeraltet() {
  tEFG* e = GetEFG();
  return e ? e->IsVeraltet() : false;
}

tEFG* tEFGIdx::GetEFG() { return dynamic_cast<tEFG*>(GetObject()); }

// ---------------------------------------------------------------------- efg::tEFGListe

namespace efg {

tEFGListe::tEFGListe(uint8_t Modus) : tSortedWordCollection(10, 10), Modus(Modus) {}

void tEFGListe::Store(tTVStream& s) const {
  tSortedWordCollection::Store(s);
  s.WriteU8(Modus);
}

void tEFGListe::Load(tTVStream& s) {
  tSortedWordCollection::Load(s);
  for (int i = 0; i < Count() && s.GetStatus() == 0; ++i)
    if (!dynamic_cast<tEFGIdx*>(At(i))) Damaged(s, kEFGListeClassID);
  if (s.GetStatus() != 0) FreeAll();
  // The mode is read even after damage, so the stream stays in step.
  Modus = s.ReadU8();
}

const void* tEFGListe::KeyOf(const tStreamable* item) const {
  return &static_cast<const tEFGIdx*>(item)->EFGNummer;
}

tEFGIdx* tEFGListe::GetEntry(int Index) const {
  // 1-based, and nullptr outside 1 to Count.
  if (Index < 1 || Index > Count()) return nullptr;
  return static_cast<tEFGIdx*>(At(Index - 1));
}

tEFGIdx* tEFGListe::FindEntry(int16_t Nummer) const {
  int i = 0;
  if (!search(&Nummer, i)) return nullptr;
  return static_cast<tEFGIdx*>(At(i));
}

tEFG* tEFGListe::GetEFG(int16_t Nummer) const {
  tEFGIdx* e = FindEntry(Nummer);
  return e ? e->GetEFG() : nullptr;
}

void tEFGListe::SetEFG(int16_t Nummer, std::unique_ptr<tEFG> EFG) {
  // A known number gets its object replaced. An unknown one gets a new entry with the list's mode
  // and owner, inserted in number order. Both cases mark the list modified.
  if (tEFGIdx* e = FindEntry(Nummer)) {
    e->SetObject(std::move(EFG));
  } else {
    auto entry = MakeStreamable<tEFGIdx>(Modus, Nummer, std::move(EFG));
    entry->Besitzer = Besitzer;
    Insert(std::unique_ptr<tStreamable>(entry.release()));
  }
  SetModified(true);
}

int16_t tEFGListe::GetEFGNummer(int Index) const {
  tEFGIdx* e = GetEntry(Index);
  return e ? e->EFGNummer : int16_t{0};
}

bool tEFGListe::HasCode(const QString& Code) const {
  const QString c = Code.trimmed();
  for (int i = 1; i <= Count(); ++i)
    if (GetEntry(i)->Code.trimmed() == c) return true;
  return false;
}

std::unique_ptr<tEFGWert> tEFGListe::CreateEFGWert(int16_t Nummer) const {
  tEFG* e = GetEFG(Nummer);
  // A number without an obtainable factor gives nullptr.
  if (!e) return nullptr;
  return MakeStreamable<tEFGWert>(e, int16_t{0}, nullptr, nullptr, Nummer);
}

bool tEFGListe::IsEqual(const tEFGListe* Other) const {
  // Lists are equal only with the same count, the same number at each position, and equal factors.
  if (!Other || Count() != Other->Count()) return false;
  for (int i = 1; i <= Count(); ++i) {
    const int16_t nr = GetEFGNummer(i);
    if (nr != Other->GetEFGNummer(i)) return false;
    tEFG* mine = GetEFG(nr);
    tEFG* theirs = Other->GetEFG(nr);
    // Factors that cannot be obtained are equal only to each other.
    if (!mine || !theirs) {
      if (mine != theirs) return false;
      continue;
    }
    if (!mine->IsEqual(theirs)) return false;
  }
  return true;
}

void tEFGListe::SetOwner(tStammdatenObject* Owner) {
  Besitzer = Owner;
  // The owner is passed to every entry, so factors fetched later get it as well.
  for (int i = 1; i <= Count(); ++i) GetEntry(i)->SetOwner(Owner);
}

}  // namespace efg

// ---------------------------------------------------------------------- list field

void tEFGListDataValue::TransferSubData(tFieldPath* path, bool) {
  auto* list = dynamic_cast<efg::tEFGListe*>(List());
  if (list && ElementValue && path && path->InList(false)) {
    const int32_t index = path->GetListIndex();
    // The list index is used as a factor number and must fit 16 bits. Otherwise, or without a
    // factor, the value is left without one.
    if (index >= -32768 && index <= 32767) {
      if (tEFG* e = list->GetEFG(static_cast<int16_t>(index))) {
        // Always reading: a standard text cannot change its factors.
        e->TransferFieldData(path, ElementValue.get(), false, Level);
        tDataValue::SetHasValue(true);
        return;
      }
    }
  }
  SetHasValue(false);
}

std::unique_ptr<tDataValue> tEFGListClassField::CreateDataValue() const {
  return MakeStreamable<tEFGListDataValue>();
}

void RegisterEFGClasses() {
  // The old class id loads through LoadOld; the others through Load.
  RegisterStreamClass({kEFGOldClassID, &CreateFromStreamOld<tEFG>});
  RegisterStreamClass({kEFGListeClassID, &CreateFromStream<efg::tEFGListe>});
  RegisterStreamClass({kEFGClassID, &CreateFromStream<tEFG>});
  RegisterStreamClass({kEFGKategorieClassID, &CreateFromStream<tEFGKategorie>});
  RegisterStreamClass({kDiskretWertClassID, &CreateFromStream<tDiskretWert>});
  RegisterStreamClass({kEFGIdxClassID, &CreateFromStream<tEFGIdx>});
}
