/*
 * tSumObjectInfos builds one tSumObjectInfo at construction for each sum field whose path
 * resolves, in layout walk order with tables included. All infos share CurrentIndex. NewSum
 * appends one total to every info, AddData adds a data object's value into each info's current
 * total, and GetText formats a stored total by index. Because every info starts empty at index -1
 * and each NewSum appends to all of them, every Totals holds CurrentIndex plus one entries.
 */
#include "dataengine/formprint/sumobjectinfos.h"

#include <limits>

#include "base/fields/classfield.h"
#include "base/fields/datavalue.h"
#include "base/fields/fieldpath.h"
#include "base/stream/exceptions.h"
#include "base/text/numbertexts.h"
#include "base/text/stringroutines.h"
#include "dataengine/formprint/layoutwalk.h"
#include "dataengine/formroutines.h"
#include "dataengine/forms/datafieldattributes.h"
#include "dataengine/forms/printingversion.h"
#include "dataengine/printlayout/printingfield.h"

namespace {

constexpr uint8_t kSumField = 14;

bool ResolvingSum(const tPrintingSystemField& f) {
  // A sum field with no path, or one whose path resolves to no class field, gets no info, so Find
  // returns nil for it and GetText gives an empty text.
  return f.SystemFieldNo == kSumField && f.SumPath && f.SumPath->GetClassField();
}

// The value that holds the number: the element value of a list path.
tDataValue* NumberValue(tDataValue* value, tFieldPath* path) {
  // For a list path the value made from the path is a list value, and the number to add is its
  // sub-value of the path's data type.
  if (auto* list = dynamic_cast<tListDataValue*>(value)) return list->GetSubValue(path->GetDataType());
  return value;
}

}  // namespace

// ------------------------------------------------------------------ tSumObjectInfo

tSumObjectInfo::tSumObjectInfo(tPrintingSystemField* field) : Field(field) {
  if (!field || field->SystemFieldNo != kSumField)
    throw EDevException(QStringLiteral("Ungültiges Systemfeldobjekt."), QStringLiteral("tSumObjectInfo.Create."));
}

void tSumObjectInfo::AddData(tStreamable* dataObject, int32_t index, int32_t listIndex) {
  // Before the first NewSum, CurrentIndex is -1, so every call stops here.
  if (index < 0 || static_cast<size_t>(index) >= Totals.size() || !dataObject) return;
  tFieldPath* path = Field->SumPath.get();
  if (!path) return;
  std::unique_ptr<tDataValue> value(CreateFieldPathDataValue(path, 0));
  if (!value) return;
  // The list index is stored in the field's own path and stays set after the call, so each call
  // sets it before the transfer.
  path->SetListIndex(listIndex);
  dataObject->TransferFieldData(path, value.get(), false, 0);
  tDataValue* v = NumberValue(value.get(), path);
  // A missing value returns before the type is checked, so a non-numeric field without a value
  // raises nothing.
  if (!v || !v->HasValue()) return;
  long double x = 0;
  switch (v->DataType) {
    case dtByte: x = v->Get<uint8_t>(); break;
    case dtWord: x = v->Get<uint16_t>(); break;
    case dtInt16: x = v->Get<int16_t>(); break;
    case dtInt32: x = v->Get<int32_t>(); break;
    case dtSingle: x = v->Get<float>(); break;
    case dtDouble:
    case dtZeit8: x = v->Get<double>(); break;
    case dtExtended:
    case dtZeit10: x = v->Get<long double>(); break;
    default:
      throw EDevException::CreateFmt(QStringLiteral("Ungültiger Datentyp %D."), {static_cast<int>(v->DataType)},
                                     QStringLiteral("tSumObjectInfo.AddData"));
  }
  Totals[static_cast<size_t>(index)] += x;
}

long double tSumObjectInfo::GetSum(int32_t index) const {
  if (index < 0 || static_cast<size_t>(index) >= Totals.size()) return 0;
  return Totals[static_cast<size_t>(index)];
}

void tSumObjectInfo::GetText(int32_t index, QString& text) const {
  text.clear();
  tFieldPath* path = Field->SumPath.get();
  tBasicClassField* field = path ? path->GetClassField() : nullptr;
  tDataFieldAttributes* attributes = Field->SumAttributes.get();
  if (!field || !attributes) return;
  attributes->Prepare(field, path->IsReadOnlyPath() != 0);
  if (!attributes->Visible) return;
  long double s = GetSum(index);
  const uint8_t type = path->GetDataType();
  // Durations are summed in HM and shown in the attributes' time unit.
  if (s != 0 && (type == dtZeit8 || type == dtZeit10)) s /= GetZeitFormatFactor(attributes->ZeitFormat);
  if (s == 0 && !attributes->ShowZero) return;
  // The total is formatted with the attributes' width and decimals, then passed through TrimStr.
  FloatToStrWidth(attributes->Width, attributes->Decimals, text, s);
  text = TrimStr(text);
}

// ------------------------------------------------------------------ tSumObjectInfos

tSumObjectInfos::tSumObjectInfos(tPrintingVersion* version) : PrintingVersion(version) {
  if (!version)
    throw EDevException(QStringLiteral("Ungültige Druckausgabeversion."), QStringLiteral("tSumObjectInfos.Create"));
  WalkPrintingLayout(*version, true, [this](tPrintingObject& o) {
    if (auto* sf = dynamic_cast<tPrintingSystemField*>(&o); sf && ResolvingSum(*sf))
      items_.push_back(std::make_unique<tSumObjectInfo>(sf));
  });
}

tSumObjectInfos::~tSumObjectInfos() = default;

void tSumObjectInfos::Reset() {
  for (auto& i : items_) i->Totals.clear();
  CurrentIndex = -1;
}

void tSumObjectInfos::NewSum(bool carry) {
  if (CurrentIndex == std::numeric_limits<int32_t>::max())
    throw EDevException(QStringLiteral("Liste kann nicht weiter wachsen."), QStringLiteral("tSumObjectInfos.NewSum"));
  ++CurrentIndex;
  // Example: after Reset, NewSum(false) gives index 0 with totals [0], and rows of 5 and 7 make
  // [12]. A page break with NewSum(true) gives index 1 with [12, 12], and a row of 3 makes [12,
  // 15]. The first page's footer prints index 0 as 12 and the last footer prints 15. NewSum(false)
  // for the next block appends 0 at index 2.
  for (auto& i : items_) i->Totals.push_back(carry && !i->Totals.empty() ? i->Totals.back() : 0);
}

void tSumObjectInfos::AddData(tStreamable* dataObject, int32_t listIndex) {
  for (auto& i : items_) i->AddData(dataObject, CurrentIndex, listIndex);
}

tSumObjectInfo* tSumObjectInfos::Find(const tPrintingSystemField* field) const {
  if (!field) return nullptr;
  // The match is by pointer identity with the layout's field object, not by field number.
  for (const auto& i : items_)
    if (i->Field == field) return i.get();
  return nullptr;
}

void tSumObjectInfos::GetText(const tPrintingSystemField* field, int32_t index, QString& text) const {
  // The text is cleared when the field has no info, so no earlier text is left in it.
  if (tSumObjectInfo* info = Find(field))
    info->GetText(index, text);
  else
    text.clear();
}
