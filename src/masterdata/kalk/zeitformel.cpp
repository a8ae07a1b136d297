/*
 * Implements the time-formula base and its child-list entry. The three parts after the master-data
 * record (release info, standard-text entry, ranges) are written by Store and read back by
 * LoadTail, which serves both the current and the older layout and puts a default in place of a
 * missing part. Form access to the release info and the range list goes through TransferFieldData
 * under the older class id. Calculate checks each influence-factor value against its range and
 * collects the errors. tZeitFormelIdx fetches its formula from the provider on first use and then
 * keeps it.
 */
#include "masterdata/kalk/zeitformel.h"

#include "base/fields/classinfo.h"
#include "base/fields/fieldpath.h"
#include "base/stream/streamregistry.h"
#include "base/stream/tvstream.h"
#include "base/text/numbertexts.h"
#include "base/text/realformats.h"
#include "masterdata/kalk/efgwert.h"
#include "masterdata/kalk/stammdaten.h"
#include "masterdata/stammappaccess.h"

namespace {

// Marks the stream damaged with this class id only if no error is recorded yet, so the first fault
// found stays the one reported.
void Damaged(tTVStream& s, uint16_t classId) {
  if (s.GetStatus() == 0) s.SetError(streamstatus::ReadError, classId);
}

// A missing value, or one that is not of extended type, gives the undefined value.
long double AsExtended(const tDataValue* v) {
  return v && v->DataType == dtExtended ? v->GetAsExtended() : GetUndefinedValue();
}

// Sign of (value - bound). Values of one type compare as typed values; a number of another
// number type compares as extended; a text cannot lie outside a numeric bound (0).
int CompareToBound(const tDataValue& value, const tDataValue& bound) {
  if (value.DataType == bound.DataType) return value.CompareValue(bound, false);
  if (!IsNumberDataType(value.DataType) || !IsNumberDataType(bound.DataType)) return 0;
  const long double a = value.GetAsExtended();
  const long double b = bound.GetAsExtended();
  return a < b ? -1 : (a > b ? 1 : 0);
}

// Undefined bounds are matched through IsUndefinedValue rather than by ==. Two undefined bounds
// count as equal; an undefined bound and a defined one differ.
bool SameBound(long double a, long double b) {
  if (IsUndefinedValue(a) || IsUndefinedValue(b)) return IsUndefinedValue(a) && IsUndefinedValue(b);
  return a == b;
}

}  // namespace

// ---------------------------------------------------------------------- tZeitformel

tZeitformel::tZeitformel(std::unique_ptr<tSTDTextIdx> StdTextRef)
    : FreigabeInfo(MakeStreamable<tFreigabeInfo>()), StdTextRef(std::move(StdTextRef)) {
  // Runs in the body, after the entry has been moved into the member that GetStdText reads.
  // Without a text the list stays empty.
  EFGInfos = tZeitformel::CreateEFGInfos(GetStdText());
}

// Leaves all three parts null. Load or LoadTail must fill them before the methods that dereference
// them are used.
tZeitformel::tZeitformel(LoadingTag t) : tStammdatenObject(t) {}

tZeitformel::~tZeitformel() = default;

// The order must match LoadTail: release info, entry, ranges.
void tZeitformel::Store(tTVStream& s) const {
  tStammdatenObject::Store(s);
  s.Put(FreigabeInfo.get());
  s.Put(StdTextRef.get());
  s.Put(EFGInfos.get());
}

void tZeitformel::LoadTail(tTVStream& s) {
  std::unique_ptr<tStreamable> o = s.Get();
  FreigabeInfo = TakeAs<tFreigabeInfo>(o);
  // A missing or wrong-typed release info damages the stream, but a fresh one still goes in, so
  // later code can dereference it.
  if (!FreigabeInfo) {
    Damaged(s, GetClassID());
    FreigabeInfo = MakeStreamable<tFreigabeInfo>();
  }
  o = s.Get();
  StdTextRef = TakeAs<tSTDTextIdx>(o);
  // A missing entry is accepted and leaves StdTextRef null; only an object still left in o counts
  // as damage.
  if (o) Damaged(s, GetClassID());
  o = s.Get();
  EFGInfos = TakeAs<tEFGInfoListe>(o);
  if (!EFGInfos) {
    Damaged(s, GetClassID());
    EFGInfos = MakeStreamable<tEFGInfoListe>(5);
  }
}

void tZeitformel::Load(tTVStream& s) {
  tStammdatenObject::Load(s);
  LoadTail(s);
}

void tZeitformel::LoadOld(tTVStream& s) {
  tStammdatenObject::LoadOld(s);
  LoadTail(s);
}

std::unique_ptr<tClassInfo> tZeitformel::CreateClassInfo() const {
  std::unique_ptr<tClassInfo> ci = tStammdatenObject::CreateClassInfo();
  if (!ci) return ci;
  // Both fields are numbered under the older class id. TransferFieldData matches them as 1 and 2.
  ci->AddField(MakeStreamable<tClassClassField>(kZeitformelOldClassID, 1, QStringLiteral("Freigabe"),
                                                kFreigabeInfoClassID, true));
  ci->AddField(
      MakeStreamable<tListClassField>(kZeitformelOldClassID, 2, QStringLiteral("EFG Info"), kEFGInfoClassID, true));
  ci->Added = 0;
  return ci;
}

bool tZeitformel::TransferFieldData(tFieldPath* path, tDataValue* value, bool toObject, int level) {
  if (!path) return false;
  const uint32_t id = path->GetFieldID(level);
  // Fields of other classes, and calls without a value, go to the base.
  if (FieldIDClass(id) != kZeitformelOldClassID || !value)
    return tStammdatenObject::TransferFieldData(path, value, toObject, level);
  bool changed = false;
  if (FieldIDNr(id) == 1) {
    // The release info reads the next level of the path. A change also marks the formula modified.
    changed = FreigabeInfo->TransferFieldData(path, value, toObject, level + 1);
    if (changed) SetModified(true);
  } else if (FieldIDNr(id) == 2) {
    // When reading out, an item-count value gets the number of ranges. Otherwise a list value is
    // pointed at EFGInfos and carries the rest of the path.
    auto* count = dynamic_cast<tItemCountDataValue*>(value);
    if (!toObject && count) {
      count->SetCount(EFGInfos->Count());
    } else if (auto* lv = dynamic_cast<tListDataValue*>(value)) {
      tCollection* list = EFGInfos.get();
      lv->SetDataValue(&list, level + 1);
      lv->TransferSubData(path, toObject);
    }
  }
  if (!toObject) SetValueState(path, value, level);
  // Only field 1 can report a change; list transfers always answer false.
  return changed;
}

QString tZeitformel::GetCode() const {
  tSTDText* t = GetStdText();
  return t ? t->GetCode() : QString();
}

// Outdated if the text is outdated; otherwise the provider decides, and without a provider the
// formula is not outdated.
bool tZeitformel::IsVeraltet() {
  if (tSTDText* t = GetStdText(); t && t->IsVeraltet()) return true;
  tStammdaten* provider = StammdatenProvider();
  return provider ? provider->IsZeitformelVeraltet(this) : false;
}

bool tZeitformel::IsEqual(const tStammKalkObject* Other) const {
  const auto* o = dynamic_cast<const tZeitformel*>(Other);
  if (!o || !tStammKalkObject::IsEqual(Other)) return false;
  // Ranges are compared by position. Lists of different length, or differing release infos, end
  // the comparison early.
  if (EFGInfos->Count() != o->EFGInfos->Count()) return false;
  if (!FreigabeInfo->IsEqual(o->FreigabeInfo.get())) return false;
  for (int i = 1; i <= EFGInfos->Count(); ++i)
    if (!SameBound(GetUntergrenze(i), o->GetUntergrenze(i)) || !SameBound(GetObergrenze(i), o->GetObergrenze(i)))
      return false;
  return true;
}

bool tZeitformel::IsModified() const {
  return tStammdatenObject::IsModified() || (FreigabeInfo && FreigabeInfo->IsModified()) ||
         (EFGInfos && EFGInfos->IsModified());
}

void tZeitformel::ClearModified() {
  tStammdatenObject::ClearModified();
  if (FreigabeInfo) FreigabeInfo->ClearModified();
  if (EFGInfos) EFGInfos->ClearModified();
}

std::unique_ptr<tStammdatenIdx> tZeitformel::CreateIdx(uint8_t Modus) {
  return MakeStreamable<tZeitFormelIdx>(Modus, std::unique_ptr<tStammdatenObject>());
}

// One range per factor of the text, each with both bounds undefined, which means no limit. A text
// with 3 factors gives positions 1 to 3.
std::unique_ptr<tEFGInfoListe> tZeitformel::CreateEFGInfos(tSTDText* Text) const {
  auto list = MakeStreamable<tEFGInfoListe>(6);
  if (!Text) return list;
  const long double undef = GetUndefinedValue();
  for (int i = 1; i <= Text->GetEFGAnzahl(); ++i)
    list->Insert(
        std::unique_ptr<tStreamable>(MakeStreamable<tEFGInfo>(Text->GetEFGNummer(i), undef, undef).release()));
  return list;
}

// The base requires every factor, so in the base every undefined value yields error 100.
bool tZeitformel::IsEFGRequired(int16_t, const tEFG*) const { return true; }

long double tZeitformel::Calculate(const tEFGWertListe* Werte, tBerechnungsFehlerListe* Errors) {
  // Without a value list or an error list nothing is checked or recorded.
  if (!Werte || !Errors) return 0;
  // Under edition variants 2 and 3, a value outside its range is an extrapolation error. It stops
  // the check at that factor.
  const bool extrapolation = IsEditionVariant2() || IsEditionVariant3();
  for (int k = 1; k <= Werte->Count(); ++k) {
    tEFGWert* w = Werte->GetWert(k);
    if (!w) continue;
    const uint16_t nr = static_cast<uint16_t>(w->EFGNummer);
    // An undefined value gets no range check.
    if (w->IsUndefined()) {
      if (IsEFGRequired(w->EFGNummer, w->EFG)) Errors->Add(std::make_unique<tBerechnungsfehler>(100, nr, false));
      continue;
    }
    const tDataValue* min = GetUntergrenzeWert(w->EFGNummer);
    const tDataValue* max = GetObergrenzeWert(w->EFGNummer);
    // AsExtended turns values and bounds that are not extended into the undefined value before the
    // range test.
    if (extrapolation && IsOutOfRange(AsExtended(w), AsExtended(min), AsExtended(max))) {
      Errors->Add(std::make_unique<tExtrapolationsFehler>(nr, min, max));
      return 0;
    }
    // An undefined or missing bound sets no limit. Bounds 5 to 10 with value 12 give above = true,
    // so one range error is added and the loop goes on with the next factor.
    const bool below = min && !min->IsUndefined() && CompareToBound(*w, *min) < 0;
    const bool above = max && !max->IsUndefined() && CompareToBound(*w, *max) > 0;
    if (below || above) Errors->Add(std::make_unique<tBereichsFehler>(nr, min, max));
  }
  return 0;
}

// Without a text every value is accepted.
bool tZeitformel::IsEFGWertGueltig(int i, const void* Value) const {
  tSTDText* t = GetStdText();
  if (!t) return true;
  return t->IsEFGWertGueltig(GetEFGNummer(i), Value);
}

void tZeitformel::ClearEFGInfos() {
  // An empty list leaves the modified flag untouched.
  if (EFGInfos->Count() == 0) return;
  EFGInfos->FreeAll();
  SetModified(true);
}

tSTDText* tZeitformel::GetStdText() const { return StdTextRef ? StdTextRef->GetSTDText() : nullptr; }

// The reported count never exceeds 255, even if the list holds more ranges.
int tZeitformel::GetEFGCount() const { return std::min<int>(EFGInfos->Count(), 255); }

int16_t tZeitformel::GetEFGNummer(int i) const { return EFGInfos->GetEFGNummer(i); }

tEFG* tZeitformel::GetEFG(int i) const {
  tSTDText* t = GetStdText();
  return t ? t->GetEFG(GetEFGNummer(i)) : nullptr;
}

std::unique_ptr<tEFGWert> tZeitformel::GetEFGWert(int i) const {
  tSTDText* t = GetStdText();
  return t ? t->CreateEFGWert(GetEFGNummer(i)) : nullptr;
}

// These two take a position in the list; the Wert getters below take a factor number.
long double tZeitformel::GetUntergrenze(int i) const { return EFGInfos->GetUntergrenze(i); }
long double tZeitformel::GetObergrenze(int i) const { return EFGInfos->GetObergrenze(i); }
tDataValue* tZeitformel::GetUntergrenzeWert(int16_t EfgNr) const { return EFGInfos->GetUntergrenzeWert(EfgNr); }
tDataValue* tZeitformel::GetObergrenzeWert(int16_t EfgNr) const { return EFGInfos->GetObergrenzeWert(EfgNr); }

void tZeitformel::SetGrenzen(int16_t EfgNr, long double Untergrenze, long double Obergrenze) {
  EFGInfos->SetGrenzen(EfgNr, Untergrenze, Obergrenze);
}

// ---------------------------------------------------------------------- tZeitFormelIdx

tStammdatenObject* tZeitFormelIdx::GetObject() {
  // A held formula is returned without asking the provider again.
  if (Objekt) return Objekt.get();
  tStammdaten* provider = StammdatenProvider();
  if (!provider || IstKreisverweis()) return nullptr;
  std::unique_ptr<tStammdatenObject> o = provider->GetZeitformel(this);
  // A result that is not a formula, or one that NenntBesitzer rejects, is discarded; the next call
  // asks the provider again.
  if (!dynamic_cast<tZeitformel*>(o.get()) || NenntBesitzer(o.get())) return nullptr;
  Objekt = std::move(o);
  // The index keeps the formula and gives it its own Besitzer as owner.
  Objekt->SetOwner(Besitzer);
  return Objekt.get();
}

void tZeitFormelIdx::SetObject(std::unique_ptr<tStammdatenObject> Object) {
  // A non-formula object is ignored and the held one kept; null still goes to the base.
  if (Object && !dynamic_cast<tZeitformel*>(Object.get())) return;
  tStammdatenIdx::SetObject(std::move(Object));
}

bool tZeitFormelIdx::IsObjectVeraltet() {
  tZeitformel* f = GetZeitformel();
  return f ? f->IsVeraltet() : false;
}

tZeitformel* tZeitFormelIdx::GetZeitformel() { return dynamic_cast<tZeitformel*>(GetObject()); }

void RegisterZeitformelClasses() {
  // The older id is read through LoadOld, which puts the older master-data layout in front of the
  // same tail.
  RegisterStreamClass({kZeitformelOldClassID, &CreateFromStreamOld<tZeitformel>});
  RegisterStreamClass({kZeitformelClassID, &CreateFromStream<tZeitformel>});
  RegisterStreamClass({kZeitFormelIdxClassID, &CreateFromStream<tZeitFormelIdx>});
}
