/*
 * Holds, per influence-factor number, a lower and an upper bound as extended values, together with
 * a sorted list of them. tEFGInfoListe is keyed by EFGNummer; its index accessors are 1-based and
 * give nil, 0 or the undefined value outside 1..Count. After construction or Load both bounds are
 * always present, and the modified state includes the bounds' own flags.
 */
#include "masterdata/kalk/efginfo.h"

#include "base/fields/classfield.h"
#include "base/fields/classinfo.h"
#include "base/fields/fieldpath.h"
#include "base/stream/streamregistry.h"
#include "base/stream/tvstream.h"
#include "base/text/realformats.h"

namespace {

std::unique_ptr<tDataValue> ExtendedValue(long double x) {
  auto v = MakeStreamable<tDataValue>(dtExtended);
  v->Set(x);
  return v;
}

// The next object as a bound: a typed value; anything else is a damaged stored form.
std::unique_ptr<tDataValue> GetBound(tTVStream& s) {
  // Ownership leaves o only when the object is a value.
  std::unique_ptr<tStreamable> o = s.Get();
  if (auto* v = dynamic_cast<tDataValue*>(o.get())) {
    o.release();
    return std::unique_ptr<tDataValue>(v);
  }
  // A non-value object sets a read error, but only if no earlier error is recorded. Non-values and
  // nil both yield an undefined bound, so Load never leaves a bound nil.
  if (o && s.GetStatus() == 0) s.SetError(streamstatus::ReadError, kEFGInfoClassID);
  return ExtendedValue(GetUndefinedValue());
}

}  // namespace

// ---------------------------------------------------------------------- tEFGInfo

tEFGInfo::tEFGInfo(int16_t EFGNummer, long double Untergrenze, long double Obergrenze)
    : EFGNummer(EFGNummer), Untergrenze(ExtendedValue(Untergrenze)), Obergrenze(ExtendedValue(Obergrenze)) {}

tEFGInfo::tEFGInfo(LoadingTag t) : tStreamable(t) {}
tEFGInfo::~tEFGInfo() = default;

void tEFGInfo::Store(tTVStream& s) const {
  // Load reads these parts back in the same order.
  s.WriteI16(EFGNummer);
  s.WriteU16(Zusatz);
  s.Put(Untergrenze.get());
  s.Put(Obergrenze.get());
}

void tEFGInfo::Load(tTVStream& s) {
  EFGNummer = s.ReadI16();
  Zusatz = s.ReadU16();
  Untergrenze = GetBound(s);
  Obergrenze = GetBound(s);
}

std::unique_ptr<tClassInfo> tEFGInfo::CreateClassInfo() const {
  std::unique_ptr<tClassInfo> ci = tStreamable::CreateClassInfo();
  if (!ci) return ci;
  ci->AddField(MakeStreamable<tClassField>(kEFGInfoClassID, 1, QStringLiteral("Untergrenze"), dtExtended, 0, true));
  ci->AddField(MakeStreamable<tClassField>(kEFGInfoClassID, 2, QStringLiteral("Obergrenze"), dtExtended, 0, true));
  return ci;
}

// Handles fields 1 and 2 only. A read copies the bound into value and returns false; a write
// returns true only when the bound differed. This object's own flag is not set, but IsModified
// also asks the bounds.
bool tEFGInfo::TransferFieldData(tFieldPath* path, tDataValue* value, bool toObject, int level) {
  if (!path) return false;
  const uint32_t id = path->GetFieldID(level);
  if (FieldIDClass(id) != kEFGInfoClassID || (FieldIDNr(id) != 1 && FieldIDNr(id) != 2) || !value)
    return tStreamable::TransferFieldData(path, value, toObject, level);
  tDataValue& bound = FieldIDNr(id) == 1 ? *Untergrenze : *Obergrenze;
  if (!toObject) {
    value->Assign(bound);
    return false;
  }
  if (value->CompareValue(bound, false) == 0) return false;
  bound.Assign(*value);
  return true;
}

bool tEFGInfo::IsModified() const {
  return tStreamable::IsModified() || (Untergrenze && Untergrenze->IsModified()) ||
         (Obergrenze && Obergrenze->IsModified());
}

void tEFGInfo::ClearModified() {
  tStreamable::ClearModified();
  if (Untergrenze) Untergrenze->ClearModified();
  if (Obergrenze) Obergrenze->ClearModified();
}

// Relies on the bounds being present, which the constructor and Load ensure.
void tEFGInfo::SetUntergrenze(long double X) { Untergrenze->Set(X); }
void tEFGInfo::SetObergrenze(long double X) { Obergrenze->Set(X); }

// ---------------------------------------------------------------------- tEFGInfoListe

tEFGInfoListe::tEFGInfoListe(int aLimit) : tSortedWordCollection(aLimit, 5) {}

const void* tEFGInfoListe::KeyOf(const tStreamable* item) const {
  return &static_cast<const tEFGInfo*>(item)->EFGNummer;
}

// Updates an existing entry or inserts a new one; the list is marked modified in either case.
void tEFGInfoListe::SetGrenzen(int16_t EFGNummer, long double Untergrenze, long double Obergrenze) {
  if (tEFGInfo* info = FindInfo(EFGNummer)) {
    info->SetUntergrenze(Untergrenze);
    info->SetObergrenze(Obergrenze);
  } else {
    Insert(std::unique_ptr<tStreamable>(MakeStreamable<tEFGInfo>(EFGNummer, Untergrenze, Obergrenze).release()));
  }
  SetModified(true);
}

int16_t tEFGInfoListe::GetEFGNummer(int Index) const {
  tEFGInfo* info = GetInfo(Index);
  return info ? info->EFGNummer : int16_t{0};
}

tEFGInfo* tEFGInfoListe::GetInfo(int Index) const {
  // With Count 3, index 1 maps to At(0) and 3 to At(2); 0 or 4 give nil.
  if (Index < 1 || Index > Count()) return nullptr;
  return dynamic_cast<tEFGInfo*>(At(Index - 1));
}

tEFGInfo* tEFGInfoListe::FindInfo(int16_t EFGNummer) const {
  const int i = IndexOfInfo(EFGNummer);
  return i ? GetInfo(i) : nullptr;
}

int tEFGInfoListe::IndexOfInfo(int16_t EFGNummer) const {
  int i = 0;
  // Returns the 1-based position or 0 when missing; FindInfo treats 0 as absent.
  return search(&EFGNummer, i) ? i + 1 : 0;
}

long double tEFGInfoListe::GetUntergrenze(int Index) const {
  tEFGInfo* info = GetInfo(Index);
  // An index outside 1..Count gives the undefined value.
  return info ? info->GetUntergrenze() : GetUndefinedValue();
}

long double tEFGInfoListe::GetObergrenze(int Index) const {
  tEFGInfo* info = GetInfo(Index);
  return info ? info->GetObergrenze() : GetUndefinedValue();
}

tDataValue* tEFGInfoListe::GetUntergrenzeWert(int16_t EFGNummer) const {
  tEFGInfo* info = FindInfo(EFGNummer);
  // Looked up by factor number, not by index. The stored value object is returned, so callers can
  // test HasValue or IsUndefined; nil when absent.
  return info ? info->Untergrenze.get() : nullptr;
}

tDataValue* tEFGInfoListe::GetObergrenzeWert(int16_t EFGNummer) const {
  tEFGInfo* info = FindInfo(EFGNummer);
  return info ? info->Obergrenze.get() : nullptr;
}

void RegisterEFGInfoClasses() {
  RegisterStreamClass({kEFGInfoClassID, &CreateFromStream<tEFGInfo>});
  RegisterStreamClass({kEFGInfoListeClassID, &CreateFromStream<tEFGInfoListe>});
}
