// The form-engine descriptions of the tariff ranges and the surcharge parameters, and the
// transfer of their field values.
#include "base/fields/classfield.h"
#include "base/fields/classinfo.h"
#include "base/fields/datavalue.h"
#include "base/fields/fieldpath.h"
#include "masterdata/loadingscopes.h"
#include "masterdata/parameter.h"
#include "masterdata/stammappaccess.h"

namespace {

// fixedReadOnly marks the field read-only in the class description itself.
void AddField(tClassInfo& ci, uint16_t classID, uint16_t nr, const char* name, tDataType type, uint16_t length,
              bool fixedReadOnly) {
  ci.AddField(MakeStreamable<tClassField>(classID, nr, QString::fromUtf8(name), type, length, fixedReadOnly));
}

// Hands a number out, or takes it in unless the field is read-only; true when the object's
// number changed.
bool TransferExtended(tDataValue* value, long double& field, bool toObject, bool readOnly) {
  if (!toObject) {
    value->TransferData(&field, false);
    // On read-out, DisplayFlag 1 shows a read-only field as such; a read-out never reports a
    // change.
    if (readOnly) value->DisplayFlag = 1;
    return false;
  }
  // A write into a read-only field is dropped without error; otherwise TransferData's result says
  // whether the number changed.
  if (readOnly) return false;
  return value->TransferData(&field, true);
}

// A list field: the list itself for a list value, its length for an item count.
void TransferList(tDataValue* value, tCollection* list, int level) {
  // The item count is tested first; a value of any other kind is left untouched.
  if (auto* count = dynamic_cast<tItemCountDataValue*>(value)) {
    count->SetCount(list->Count());
  } else if (auto* lv = dynamic_cast<tListDataValue*>(value)) {
    lv->SetDataValue(&list, level);
  }
}

}  // namespace

// ---------------------------------------------------------------- tLoadingScope

std::unique_ptr<tClassInfo> tLoadingScope::CreateClassInfo() const {
  std::unique_ptr<tClassInfo> ci = tStreamable::CreateClassInfo();
  AddField(*ci, kLoadingScopeClassID, 1, "Untere Grenze", dtExtended, 0, true);
  AddField(*ci, kLoadingScopeClassID, 2, "Obere Grenze", dtExtended, 0, true);
  AddField(*ci, kLoadingScopeClassID, 3, "Zuschlag", dtExtended, 0, true);
  return ci;
}

bool tLoadingScope::TransferFieldData(tFieldPath* path, tDataValue* value, bool toObject, int level) {
  const uint32_t id = path->GetFieldID(level);
  if (FieldIDClass(id) != kLoadingScopeClassID || FieldIDNr(id) < 1 || FieldIDNr(id) > 3)
    return tStreamable::TransferFieldData(path, value, toObject, level);
  // Writes are accepted but dropped.
  if (toObject) return true;  // every field is read-only
  // The lower limit comes through its getter; the upper limit and the Zuschlag are read from the
  // fields directly.
  long double x = FieldIDNr(id) == 1 ? GetUntereGrenze() : FieldIDNr(id) == 2 ? ObereGrenze : Zuschlag;
  TransferExtended(value, x, false, false);
  return true;
}

// ---------------------------------------------------------------- tLoadingScopes

std::unique_ptr<tClassInfo> tLoadingScopes::CreateClassInfo() const {
  std::unique_ptr<tClassInfo> ci = tStreamable::CreateClassInfo();
  AddField(*ci, kLoadingScopesClassID, 1, "Anzahl", dtInt16, 0, true);
  ci->AddField(MakeStreamable<tListClassField>(kLoadingScopesClassID, 2, QStringLiteral("Bereich"),
                                               kLoadingScopeClassID, true));
  return ci;
}

bool tLoadingScopes::TransferFieldData(tFieldPath* path, tDataValue* value, bool toObject, int level) {
  const uint32_t id = path->GetFieldID(level);
  if (FieldIDClass(id) != kLoadingScopesClassID || FieldIDNr(id) < 1 || FieldIDNr(id) > 2)
    return tStreamable::TransferFieldData(path, value, toObject, level);
  // Both fields are only handed out, and writes are dropped.
  if (toObject) return true;  // read-only
  if (FieldIDNr(id) == 1) {
    value->Set<int16_t>(static_cast<int16_t>(GetCount()));
  } else {
    // Field 2 hands out the inner list of the ranges, not this object.
    TransferList(value, Bereiche.get(), level);
  }
  return true;
}

// ---------------------------------------------------------------- tParameter

std::unique_ptr<tClassInfo> tParameter::CreateClassInfo() const {
  std::unique_ptr<tClassInfo> ci = tTransferable::CreateClassInfo();
  // Fields 1..11 use class id 20000 and fields 12..15 the current id; TransferFieldData tests the
  // same pairs. There is no field 9.
  constexpr uint16_t c = kParameter20000ClassID;
  AddField(*ci, c, 1, "Zrer", dtExtended, 0, false);
  AddField(*ci, c, 2, "Zrv", dtExtended, 0, false);
  AddField(*ci, c, 3, "Zer", dtExtended, 0, false);
  AddField(*ci, c, 4, "Zvp", dtExtended, 0, false);
  AddField(*ci, c, 5, "Zvs", dtExtended, 0, false);
  AddField(*ci, c, 6, "Zunbe", dtExtended, 0, false);
  AddField(*ci, c, 7, "Zsonst", dtExtended, 0, false);
  AddField(*ci, c, 8, "Zflex", dtExtended, 0, false);
  AddField(*ci, c, 10, "Zv", dtExtended, 0, true);
  AddField(*ci, c, 11, "Zv+Zer+ZSonst", dtExtended, 0, true);
  constexpr uint16_t p = kParameterClassID;
  AddField(*ci, p, 12, "tu vereinbart", dtBoolean, 0, true);
  AddField(*ci, p, 13, "Anzahl Zuschlagsbereiche", dtInt16, 0, true);
  ci->AddField(MakeStreamable<tListClassField>(p, 14, QStringLiteral("Zuschlagsbereiche"), kLoadingScopeClassID, true));
  AddField(*ci, p, 15, "Herkunft", dtShortString, 255, true);
  return ci;
}

bool tParameter::TransferFieldData(tFieldPath* path, tDataValue* value, bool toObject, int level) {
  const uint32_t id = path->GetFieldID(level);
  const uint16_t cls = FieldIDClass(id);
  const uint16_t nr = FieldIDNr(id);
  bool changed = false;
  // Field 9 is not described and falls through to the base class.
  if (cls == kParameter20000ClassID && nr >= 1 && nr <= 11 && nr != 9) {
    // Under variant 1, these five fields are handed out read-only and writes to them are dropped.
    const bool fixedByPreset = IsEditionVariant1() && (nr == 1 || nr == 3 || nr == 6 || nr == 7 || nr == 8);
    // Field numbers 1..8 to their slots in Werte.
    constexpr int kSlot[] = {-1, zsZrer, zsZrv, zsZer, zsZvp, zsZvs, zsZunbe, zsZsonst, zsZflex};
    // Zunbe is read through GetZunbe, so the form shows the range value under tu vereinbart. A
    // write goes through SetZunbe, which ignores it under variants 1 and 3.
    if (nr == 6) {
      long double x = GetZunbe();
      changed = TransferExtended(value, x, toObject, fixedByPreset);
      if (changed) SetZunbe(x);
    } else if (nr <= 8) {
      long double x = GetWert(kSlot[nr]);
      changed = TransferExtended(value, x, toObject, fixedByPreset);
      if (changed) SetWert(kSlot[nr], x);
    } else {
      // These are computed sums. With Zvp 5, Zvs 10, Zer 3 and Zsonst 2, field 10 is 15 and field
      // 11 is 20; writes are dropped.
      long double x = GetZvp() + GetZvs();
      if (nr == 11) x += GetZer() + GetZsonst();
      TransferExtended(value, x, toObject, true);
    }
  } else if (cls == kParameterClassID && nr >= 12 && nr <= 15) {
    // Fields 12..15 are only handed out; a write changes nothing and changed stays false.
    if (!toObject) {
      switch (nr) {
        case 12: value->Set<uint8_t>(TuVereinbart ? 1 : 0); break;
        case 13: value->Set<int16_t>(static_cast<int16_t>(Bereiche->GetCount())); break;
        case 14: TransferList(value, Bereiche->Bereiche.get(), level); break;
        default: {
          QString text;
          // An unknown origin raises here.
          GetParametersSourceStr(Herkunft, text);
          value->Set<QString>(text);
          break;
        }
      }
    }
  } else {
    return tTransferable::TransferFieldData(path, value, toObject, level);
  }
  // The flag passed is whether this transfer changed a number, so read-outs, dropped writes and
  // fields 10..15 pass false.
  SetModified(changed);
  return true;
}
