/*
 * Implements the influence-factor value and its list. tEFGWert adds a factor number and a group to
 * a typed value and streams them after the base data. Field access by path maps field 1 to the
 * read-only number, field 2 to the numeric value and field 3 to the group. A new value is checked
 * by the time formula when one is set, otherwise by the factor. Changes made through SetWert or
 * SetGruppe are reported to the owning section and invalidate it. The list is keyed by EFGNummer,
 * and its list data value treats a path's list index as that number, not as a position.
 */
#include "masterdata/kalk/efgwert.h"

#include "base/fields/classinfo.h"
#include "base/fields/fieldpath.h"
#include "base/stream/streamregistry.h"
#include "base/stream/tvstream.h"
#include "base/text/realformats.h"
#include "masterdata/kalk/efg.h"
#include "masterdata/kalk/ladepruefung.h"
#include "masterdata/kalk/stammkalkobject.h"
#include "masterdata/kalk/zeitformel.h"

// ---------------------------------------------------------------------- tEFGWert

tEFGWert::tEFGWert(tEFG* EFG, int16_t Gruppe, tKalkulationsObject* Abschnitt, tZeitformel* Zeitformel,
                   int16_t EFGNummer)
    : tDataValue(EFG ? EFG->Datentyp : dtExtended),
      EFG(EFG),
      EFGNummer(EFGNummer),
      Zeitformel(Zeitformel),
      Gruppe(Gruppe),
      Abschnitt(Abschnitt) {
  // Only a dtExtended value is preset with the undefined value; a factor of another data type
  // starts as the base constructor leaves it.
  if (DataType == dtExtended) {
    const long double undef = GetUndefinedValue();
    StoreCallerForm(&undef);
  }
}

tEFGWert::tEFGWert(LoadingTag t) : tDataValue(t) {}
tEFGWert::~tEFGWert() = default;

// Load reads in this same order: base data, then number, then group.
void tEFGWert::Store(tTVStream& s) const {
  tDataValue::Store(s);
  s.WriteI16(EFGNummer);
  s.WriteI16(Gruppe);
}

void tEFGWert::Load(tTVStream& s) {
  tDataValue::Load(s);
  // EFG, Zeitformel and Abschnitt are not streamed, so after loading they stay nullptr until the
  // owner sets them (SetEFG, tEFGWertListe::SetAbschnitt).
  EFGNummer = s.ReadI16();
  Gruppe = s.ReadI16();
}

std::unique_ptr<tClassInfo> tEFGWert::CreateClassInfo() const {
  std::unique_ptr<tClassInfo> ci = tStreamable::CreateClassInfo();
  // Without base class info no fields are added; the field numbers 1 to 3 below are the ones
  // TransferFieldData switches on.
  if (!ci) return ci;
  ci->AddField(MakeStreamable<tClassField>(kEFGWertClassID, 1, QStringLiteral("EFG Nr"), dtWord, 0, true));
  ci->AddField(MakeStreamable<tClassField>(kEFGWertClassID, 2, QStringLiteral("EFG Wert"), dtExtended, 0, false));
  ci->AddField(MakeStreamable<tClassField>(kEFGWertClassID, 3, QStringLiteral("EFG Gruppe"), dtWord, 0, false));
  return ci;
}

bool tEFGWert::TransferFieldData(tFieldPath* path, tDataValue* value, bool toObject, int level) {
  if (!path) return false;
  const uint32_t id = path->GetFieldID(level);
  // Fields of another class, or a null value, go to the base handling.
  if (FieldIDClass(id) != kEFGWertClassID || !value)
    return tDataValue::TransferFieldData(path, value, toObject, level);
  switch (FieldIDNr(id)) {
    case 1:
      if (!toObject) {
        uint16_t n = static_cast<uint16_t>(EFGNummer);
        value->TransferData(&n, false);
      }
      // The number can only be read; a write to field 1 is ignored and reports no change.
      return false;
    case 2:
      // Only a dtExtended value exposes field 2; for other data types reads and writes both do
      // nothing.
      if (DataType != dtExtended) return false;
      if (!toObject) {
        long double x = GetWertAlsZahl();
        value->TransferData(&x, false);
        return false;
      }
      // A write goes through SetWert with notification, so the section hears of it and the result
      // tells whether anything changed.
      return SetWert(*value, true);
    case 3: {
      // g starts as the current group so a read can hand it out; on a write TransferData
      // overwrites it, and the narrowing back to int16 turns 65535 into -1.
      uint16_t g = static_cast<uint16_t>(Gruppe);
      if (!toObject) {
        value->TransferData(&g, false);
        return false;
      }
      value->TransferData(&g, true);
      return SetGruppe(static_cast<int16_t>(g), true);
    }
    default: return false;
  }
}

void tEFGWert::CheckDataValue(const void* src) {
  bool ok = true;
  if (Zeitformel) {
    // The formula's test takes a position in its list of ranges; the position of this
    // value's factor number is looked up, so numbers with gaps check the right range.
    const int pos = Zeitformel->EFGInfos ? Zeitformel->EFGInfos->IndexOfInfo(EFGNummer) : 0;
    ok = Zeitformel->IsEFGWertGueltig(pos, src);
  } else if (EFG) {
    ok = EFG->IsWertGueltig(src);
  }
  // Without a formula and without a factor, every value passes.
  if (!ok) throw EDevException(QStringLiteral("Ungültiger Wert für Einflußgröße"), QStringLiteral("tEFGWert.CheckDataValue"));
}

long double tEFGWert::GetWertAlsZahl() const {
  // A value without data counts as 0, as does a data type the factor cannot convert.
  if (!HasValue()) return 0;
  switch (DataType) {
    case dtExtended: return GetAsExtended();
    case dtInt32: return Get<int32_t>();
    case dtBoolean: return Get<uint8_t>();
    default: return EFG ? EFG->GetWertAlsZahl(GetDataPtr()) : 0;
  }
}

bool tEFGWert::SetWert(const tDataValue& Value, bool Notify) {
  // A value of another type cannot be compared byte by byte; Assign refuses it.
  if (Value.DataType == DataType && CompareValue(Value, false) == 0) return false;
  Assign(Value);
  if (Abschnitt) {
    if (Notify) Abschnitt->EFGWertGeaendert(this, false);
    // Invalidation happens whenever the value was taken; Notify only decides the report, whose
    // false argument marks a value change (SetGruppe passes true).
    Abschnitt->Invalidate(false);
  }
  return true;
}

bool tEFGWert::SetGruppe(int16_t G, bool Notify) {
  const bool changed = G != Gruppe;
  if (changed) {
    Gruppe = G;
    if (Abschnitt) {
      if (Notify) Abschnitt->EFGWertGeaendert(this, true);
      Abschnitt->Invalidate(false);
    }
  }
  SetModified(changed);
  return changed;
}

// ---------------------------------------------------------------------- tEFGWertListe

const void* tEFGWertListe::KeyOf(const tStreamable* item) const {
  // The key is the address of the 16-bit number, which the sorted word collection compares.
  return &static_cast<const tEFGWert*>(item)->EFGNummer;
}

void tEFGWertListe::Load(tTVStream& s) {
  tSortedWordCollection::Load(s);
  ladepruefung::NurEintraege<tEFGWert>(*this, s, kEFGWertListeClassID);
}

tEFGWert* tEFGWertListe::GetWert(int Index) const {
  if (Index < 1 || Index > Count()) return nullptr;
  // An item of another class gives nullptr instead of a wrong pointer.
  return dynamic_cast<tEFGWert*>(At(Index - 1));
}

tEFGWert* tEFGWertListe::FindWert(int16_t EFGNummer) const {
  int i = 0;
  // search gives the 0-based position in i when the number is present.
  if (!search(&EFGNummer, i)) return nullptr;
  return dynamic_cast<tEFGWert*>(At(i));
}

int16_t tEFGWertListe::FindNummerByCode(const QString& Code) const {
  for (int i = 1; i <= Count(); ++i) {
    tEFGWert* w = GetWert(i);
    // Only the factor's code is trimmed; Code is compared as given.
    if (w && w->EFG && w->EFG->GetCode().trimmed() == Code) return w->EFGNummer;
  }
  return 0;
}

void tEFGWertListe::SetAbschnitt(tKalkulationsObject* Abschnitt) {
  for (int i = 1; i <= Count(); ++i)
    if (tEFGWert* w = GetWert(i)) w->Abschnitt = Abschnitt;
}

void tEFGWertListeDataValue::TransferSubData(tFieldPath* path, bool toObject) {
  auto* list = dynamic_cast<tEFGWertListe*>(List());
  if (list && ElementValue && path && path->InList(false)) {
    const int32_t index = path->GetListIndex();
    // The index names an EFGNummer, so index 3 finds the value numbered 3 wherever it sits;
    // indexes outside the 16-bit range cannot match and read as no value.
    if (index >= -32768 && index <= 32767) {
      if (tEFGWert* w = list->FindWert(static_cast<int16_t>(index))) {
        w->TransferFieldData(path, ElementValue.get(), toObject, Level);
        tDataValue::SetHasValue(true);
        return;
      }
    }
  }
  SetHasValue(false);
}

std::unique_ptr<tDataValue> tEFGWertListeClassField::CreateDataValue() const {
  return MakeStreamable<tEFGWertListeDataValue>();
}

void RegisterEFGWertClasses() {
  RegisterStreamClass({kEFGWertClassID, &CreateFromStream<tEFGWert>});
  RegisterStreamClass({kEFGWertListeClassID, &CreateFromStream<tEFGWertListe>});
}
