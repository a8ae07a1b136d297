/*
 * Keeps the per-object list of user-field values. tUserClass owns a tUserData sorted by field ID,
 * and each entry is a tUserDataField or tFormulaDataField holding one tDataValue. Field access
 * runs from tUserClass::TransferFieldData through tUserData::FindField to the field, which either
 * reads into the caller's value with type conversion or writes and marks itself modified.
 * UpdateFields brings the list in line with the owner's class info and runs on SetDefaultValues
 * and after Load. Formula fields recompute on each read through a callback into
 * tUserData::GetFormulaData, which InitAfterLoad must bind after loading or copying.
 */
#include "dataengine/userdata.h"

#include "base/fields/classfield.h"
#include "base/fields/classinfo.h"
#include "base/fields/fieldpath.h"
#include "base/fields/valuetext.h"
#include "base/stream/exceptions.h"
#include "base/stream/streamregistry.h"
#include "base/stream/tvstream.h"
#include "dataengine/classformulaprovider.h"
#include "media/mediaitem.h"

#include <QLocale>

// ---------------------------------------------------------------- tMediaDataValue

tMediaDataValue::tMediaDataValue() : tDataValue(dtMediaItems), items_(std::make_unique<tMediaItems>()) {
  // Points the base's ref_ at the owned list and sets hasData_; this must follow every replacement
  // of items_ so ref_ never refers to a freed list.
  BindItems();
}

// Leaves items_ null; Load either reads the list or creates an empty one.
tMediaDataValue::tMediaDataValue(LoadingTag t) : tDataValue(t) {}

tMediaDataValue::~tMediaDataValue() = default;

void tMediaDataValue::BindItems() {
  ref_ = items_.get();
  hasData_ = ref_ != nullptr;
}

void tMediaDataValue::Store(tTVStream& s) const {
  tDataValue::Store(s);
  s.Put(items_.get());
}

void tMediaDataValue::Load(tTVStream& s) {
  tDataValue::Load(s);
  // The old list and its binding are dropped before reading, so no path through a failed read
  // leaves ref_ on the freed list.
  items_.reset();
  ref_ = nullptr;
  hasData_ = false;
  if (s.GetStatus() == 0) {
    std::unique_ptr<tStreamable> o = s.Get();
    if (o) {
      auto* items = dynamic_cast<tMediaItems*>(o.get());
      if (!items) {
        // Another class where the list belongs: a load error, never a cast.
        s.SetError(streamstatus::ReadError, o->GetClassID());
      } else {
        // Ownership moves from o to items_ before o goes out of scope, so the list is freed only
        // once.
        o.release();
        items_.reset(items);
      }
    }
  }
  // A value stored without a list (class ID 0) or a failed load gets an empty list.
  if (!items_) items_ = std::make_unique<tMediaItems>();
  BindItems();
}

// Only the list's state counts; the base Modified flag is not consulted here.
bool tMediaDataValue::IsModified() const { return items_ && items_->IsModified(); }

void tMediaDataValue::ClearModified() {
  tDataValue::ClearModified();
  if (items_) items_->ClearModified();
}

// Called after an editor has changed the list in place; turns the list's state into Modified as 0
// or 1.
void tMediaDataValue::SetDataValue(const void*, int32_t) {
  Modified = IsModified() ? 1 : 0;
}

// ---------------------------------------------------------------- tUserDataField

namespace {

// The types a user field may have; dtClass, dtList and every other type make the constructor
// throw.
bool IsUserFieldType(tDataType t) {
  switch (t) {
    case dtInt32: case dtDouble: case dtExtended: case dtPChar: case dtMediaItems:
    case dtBoolean: case dtUhrzeit: case dtDatum: case dtZeit8: case dtZeit10:
    case dtFliesstext:
      return true;
    default:
      return false;
  }
}

// Media values need the subclass that owns a list; every other type gets a plain tDataValue.
std::unique_ptr<tDataValue> NewValue(tDataType t) {
  if (t == dtMediaItems) return MakeStreamable<tMediaDataValue>();
  return MakeStreamable<tDataValue>(t);
}

// The value's data freed and a new zero-filled value of its type made.
void ResetToZero(tDataValue& v) {
  // Media values keep their list untouched.
  if (v.DataType == dtMediaItems) return;
  v.SetHasValue(false);
  v.SetZeroValue();
}

}  // namespace

tUserDataField::tUserDataField(tDataType dataType, uint32_t fieldID) : FieldID(fieldID) {
  if (!IsUserFieldType(dataType))
    throw EDevException::CreateFmt(
        QStringLiteral("Ungültiger Datentyp (%D) für das Anwenderfeld (%D/%D)."),
        {int(dataType), int(FieldIDClass(fieldID)), int(FieldIDNr(fieldID))},
        QStringLiteral("tUserDataField.Create"));
  Value = NewValue(dataType);
}

tUserDataField::tUserDataField(LoadingTag t) : tStreamable(t) {}

tUserDataField::~tUserDataField() = default;

void tUserDataField::Store(tTVStream& s) const {
  s.WriteU32(FieldID);
  s.Put(Value.get());
}

// Value is reset before reading, so after a bad status or an empty object it stays null;
// tUserClass::Load rejects such fields.
void tUserDataField::Load(tTVStream& s) {
  FieldID = s.ReadU32();
  Value.reset();
  if (s.GetStatus() != 0) return;
  std::unique_ptr<tStreamable> o = s.Get();
  if (!o) return;
  // Any object other than a tDataValue is turned into a read error that carries its class ID.
  if (auto* v = dynamic_cast<tDataValue*>(o.get())) {
    o.release();
    Value.reset(v);
  } else {
    s.SetError(streamstatus::ReadError, o->GetClassID());
  }
}

bool tUserDataField::IsModified() const {
  return Modified || (Value && Value->IsModified());
}

void tUserDataField::ClearModified() {
  tStreamable::ClearModified();
  if (Value) Value->ClearModified();
}

// Writing converts the field's own value to the writer's type, so the stored type follows the last
// writer.
void tUserDataField::MatchType(const tDataValue& other) {
  if (Value->DataType != other.DataType) Value->SetDataType(other.DataType);
}

void tUserDataField::ReadInto(tDataValue& reader) const {
  // A reader of another type gets a converted copy: reading never changes the field's own
  // value or its stored data type.
  if (Value->DataType != reader.DataType && Value->DataType != dtMediaItems) {
    // The copy starts in the field's type and is then converted; a dtDouble reader of a dtInt32
    // field gets the converted copy while the field stays dtInt32.
    tDataValue copy(Value->DataType);
    copy.Assign(*Value);
    copy.SetDataType(reader.DataType);
    reader.Assign(copy);
  } else {
    reader.Assign(*Value);
  }
  // Marks that the reader received a value.
  reader.Assigned = 1;
}

bool tUserDataField::TransferFieldData(tFieldPath* path, tDataValue* value, bool toObject,
                                       int level) {
  // Acts only when the field ID at this level of the path is this field's. Reads always return
  // false; writes return true only when the field changed.
  if (!path || !value || !Value || !SameFieldID(path->GetFieldID(level), FieldID)) return false;
  if (!toObject) {
    ReadInto(*value);
    return false;
  }
  MatchType(*value);
  // Media lists are edited in place, so the modified state is taken from the list after the
  // assignment rather than from a comparison.
  if (Value->DataType == dtMediaItems) {
    Value->Assign(*value);
    Modified = Value->IsModified() ? 1 : 0;
    return Modified != 0;
  }
  // An equal value is not written and Modified is left alone; writing 3 into a field that holds 3
  // returns false.
  if (value->CompareValue(*Value, false) == 0) return false;
  Modified = 1;
  Value->Assign(*value);
  return true;
}

// ---------------------------------------------------------------- tFormulaDataField

tFormulaDataField::tFormulaDataField(tDataType dataType, uint32_t fieldID,
                                     tFormulaGetDataFn onGetData)
    : tUserDataField(dataType, fieldID) {
  if (!onGetData)
    throw EDevException(QStringLiteral("Ungültige Ereignisroutine."),
                        QStringLiteral("tFormulaDataField.Create"));
  OnGetData = std::move(onGetData);
}

tFormulaDataField::tFormulaDataField(LoadingTag t) : tUserDataField(t) {}

// Order after the base data: Reserved byte, error flag byte, then error text and code only when
// the flag is 1. Load reads the same order.
void tFormulaDataField::Store(tTVStream& s) const {
  tUserDataField::Store(s);
  s.WriteU8(Reserved);
  const bool err = Value && Value->HasError();
  s.WriteU8(err ? 1 : 0);
  if (err) {
    s.WriteStr(Value->GetErrorText());
    s.WriteStr(Value->GetErrorCode());
  }
}

void tFormulaDataField::Load(tTVStream& s) {
  tUserDataField::Load(s);
  Reserved = s.ReadU8();
  const bool err = s.ReadU8() != 0;
  QString text, code;
  if (err) {
    text = s.ReadStr();
    code = s.ReadStr();
  }
  // Without a loaded value the strings are still read, so the stream stays in position, and are
  // then dropped.
  if (Value) {
    Value->SetError(err);
    Value->SetErrorText(text);
    Value->SetErrorCode(code);
  }
}

void tFormulaDataField::InitAfterLoad(tFormulaGetDataFn onGetData) {
  if (!onGetData)
    throw EDevException(QStringLiteral("Ungültige Ereignisroutine."),
                        QStringLiteral("tFormulaDataField.InitAfterLoad"));
  OnGetData = std::move(onGetData);
}

// A field loaded from a stream throws here until InitAfterLoad has given it a callback.
void tFormulaDataField::DoGetData() {
  if (!OnGetData)
    throw EDevException(QStringLiteral("Ereignis wurde nicht zugeordnet."),
                        QStringLiteral("tFormulaDataField.DoGetData"));
  OnGetData(*this);
}

void tFormulaDataField::Refresh() {
  // Guards against recursion when a formula reads its own field. The inner read skips computing
  // and gets the value stored so far.
  if (InGetData) return;
  InGetData = 1;
  try {
    DoGetData();
  } catch (...) {
    // The flag is cleared before rethrowing, so one failed computation does not block every later
    // refresh.
    InGetData = 0;
    throw;
  }
  InGetData = 0;
}

bool tFormulaDataField::TransferFieldData(tFieldPath* path, tDataValue* value, bool toObject,
                                          int level) {
  // Writes are refused with false. Reads recompute first, then hand over the fresh value.
  if (!path || !value || !Value || toObject || !SameFieldID(path->GetFieldID(level), FieldID))
    return false;
  Refresh();
  ReadInto(*value);
  return false;
}

// ---------------------------------------------------------------- tUserData

namespace {

// Compares the class word first, then the number, both unsigned. Class 5 with number 9 sorts
// before class 6 with number 1.
int CompareIDs(uint32_t a, uint32_t b) {
  const uint16_t ca = FieldIDClass(a), cb = FieldIDClass(b);
  if (ca != cb) return ca < cb ? -1 : 1;
  const uint16_t na = FieldIDNr(a), nb = FieldIDNr(b);
  if (na != nb) return na < nb ? -1 : 1;
  return 0;
}

}  // namespace

tUserData::tUserData(tStreamable* owner, bool align) : tSortedCollection(10, 10), Owner(owner) {
  if (!owner)
    throw EDevException(QStringLiteral("Ungültiger Besitzer."), QStringLiteral("tUserData.Create"));
  if (align) UpdateFields();
}

tUserData::tUserData(LoadingTag t) : tSortedCollection(t) {}

uint16_t tUserData::GetClassID() const {
  if (OwnerMode) return Owner ? Owner->GetClassID() : 0;
  return kUserDataClassID;
}

uint16_t tUserData::GetClassInfoID() const {
  if (OwnerMode) return Owner ? Owner->GetClassInfoID() : 0;
  return kUserDataClassID;
}

void tUserData::Store(tTVStream& s) const { tCollection::Store(s); }

void tUserData::Load(tTVStream& s) { tCollection::Load(s); }

int tUserData::compare(const void* const& k1, const void* const& k2) const {
  // A null key counts as ID 0.
  const uint32_t a = k1 ? *static_cast<const uint32_t*>(k1) : 0;
  const uint32_t b = k2 ? *static_cast<const uint32_t*>(k2) : 0;
  return CompareIDs(a, b);
}

const void* tUserData::KeyOf(const tStreamable* item) const {
  return &static_cast<const tUserDataField*>(item)->FieldID;
}

std::unique_ptr<tStreamable> tUserData::Clone() const {
  std::unique_ptr<tStreamable> c = tSortedCollection::Clone();
  // The copy keeps the source's owner; Assign then rebinds it to the new owner.
  if (auto* list = dynamic_cast<tUserData*>(c.get())) list->Owner = Owner;
  return c;
}

tUserDataField* tUserData::FindField(uint32_t fieldID) const {
  int i = 0;
  const void* key = &fieldID;
  // Binary search through compare and KeyOf; on success i is the field's position.
  if (!search(key, i)) return nullptr;
  return FieldAt(i);
}

tFormulaGetDataFn tUserData::FormulaEvent() {
  // The callback captures this list, so fields moved to another list need InitAfterLoad to compute
  // through that list.
  return [this](tFormulaDataField& f) { GetFormulaData(&f); };
}

void tUserData::InitAfterLoad(tStreamable* owner) {
  if (!owner)
    throw EDevException(QStringLiteral("Ungültiger Besitzer."),
                        QStringLiteral("tUserData.InitAfterLoad"));
  Owner = owner;
  // Only formula fields hold a callback; plain fields need no binding.
  for (int i = 0; i < Count(); ++i)
    if (auto* f = dynamic_cast<tFormulaDataField*>(At(i))) f->InitAfterLoad(FormulaEvent());
}

tClassInfo* tUserData::GetOwnerClassInfo() {
  // While OwnerMode is 1, GetClassID and GetClassInfoID report the owner's IDs, so GetClassInfo
  // yields the owner's class info. Any exception becomes nullptr, and the mode is always reset.
  OwnerMode = 1;
  tClassInfo* ci = nullptr;
  try {
    ci = GetClassInfo();
  } catch (...) {
    ci = nullptr;
  }
  OwnerMode = 0;
  return ci;
}

void tUserData::UpdateFields() {
  tClassInfo* ci = GetOwnerClassInfo();
  if (!ci) return;
  for (int i = 0; i < ci->Count(); ++i) {
    tBasicClassField* d = ci->FieldAt(i);
    // Skips entries that are not user fields and class or list types, which the field constructor
    // would reject.
    if (!d || !d->IsUserField() || d->DataType == dtClass || d->DataType == dtList) continue;
    const uint32_t id = d->GetFieldID();
    if (FindField(id)) continue;
    std::unique_ptr<tUserDataField> f;
    // A class field with the 0x8000 attribute bit set gets a formula field; any other gets a plain
    // field.
    if (d->GetAttributeMask() & 0x8000)
      f = MakeStreamable<tFormulaDataField>(d->DataType, id, FormulaEvent());
    else
      f = MakeStreamable<tUserDataField>(d->DataType, id);
    tDataValue* def = d->GetDefaultValue();
    // The default is copied only when it holds a value of exactly the field's type.
    if (def && def->HasValue() && f->Value->DataType == def->DataType) f->Value->Assign(*def);
    Insert(std::unique_ptr<tStreamable>(std::move(f)));
  }
  ci->SetIndexNr(2);
  int i = 0;
  // i advances only when the entry stays, because AtFree shifts the later entries down by one.
  while (i < Count()) {
    if (!ci->FindFieldByID(FieldAt(i)->FieldID))
      AtFree(i);
    else
      ++i;
  }
}

void tUserData::GetFormulaData(tFormulaDataField* field) {
  const QString routine = QStringLiteral("tUserData.GetFormulaData");
  if (!field) throw EDevException(QStringLiteral("Ungültige Datenfeldinstanz."), routine);
  tClassInfo* ci = GetOwnerClassInfo();
  if (!ci)
    throw EDevException(QStringLiteral("Klasseninfoinstanz konnte nicht ermittelt werden."), routine);
  tBasicClassField* d = ci->FindFieldByID(field->FieldID);
  if (!d) throw EDevException(QStringLiteral("Klassenfeld konnte nicht ermittelt werden."), routine);
  tDataValue& value = *field->Value;
  QString formula;
  d->GetFormula(formula);
  // CRLF is replaced first so that it becomes one space rather than two.
  formula.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
  formula.replace(QLatin1Char('\r'), QLatin1Char(' '));
  formula.replace(QLatin1Char('\n'), QLatin1Char(' '));
  if (formula.isEmpty()) {
    ResetToZero(value);
    return;
  }
  const tClassFormulaProvider* provider = ClassFormulaProvider();
  // Without a provider the code stays -1 and the error path runs with empty texts.
  int code = -1;
  if (provider) code = provider->Calculate(ci->ClassID, d->GetCaption(), formula, &value, Owner);
  if (code != 0) {
    value.SetError(true);
    value.SetErrorText(QStringLiteral("Fehler bei der Auswertung: ") +
                       (provider ? provider->ErrorText(code) : QString()));
    value.SetErrorCode(provider ? provider->ErrorShort(code) : QString());
    // The error flag and texts are set before the value is zeroed.
    ResetToZero(value);
  } else {
    value.ClearError();
  }
}

void tUserData::SetFieldText(uint32_t fieldID, const QString& text) {
  tUserDataField* f = FindField(fieldID);
  if (!f || !f->Value) return;
  // The text is converted through a short-string value into the field's type, for example "12"
  // into a dtInt32 field.
  tDataValue tmp(dtShortString);
  tmp.Set(text);
  tmp.SetDataType(f->Value->DataType);
  f->Value->Assign(tmp);
}

bool tUserData::TransferFieldData(tFieldPath* path, tDataValue* value, bool toObject, int level) {
  if (path) {
    // IDs not in this list fall through to the collection's own handling.
    if (tUserDataField* f = FindField(path->GetFieldID(level)))
      return f->TransferFieldData(path, value, toObject, level);
  }
  return tSortedCollection::TransferFieldData(path, value, toObject, level);
}

// ---------------------------------------------------------------- tUserClass

tUserClass::tUserClass() : UserData_(std::make_unique<tUserData>(this, false)) {}

// The list is made without alignment because the subclass is not yet complete; SetDefaultValues
// aligns it.
tUserClass::tUserClass(LoadingTag t)
    : tStreamable(t), UserData_(std::make_unique<tUserData>(this, false)) {}

tUserClass::~tUserClass() = default;

void tUserClass::SetDefaultValues() {
  // Alignment comes first, so the base defaults see the complete list.
  UserData_->UpdateFields();
  tStreamable::SetDefaultValues();
}

bool tUserClass::IsModified() const { return Modified || UserData_->IsModified(); }

void tUserClass::ClearModified() {
  tStreamable::ClearModified();
  UserData_->ClearModified();
}

// Only the list is written; subclasses write their own data around it.
void tUserClass::Store(tTVStream& s) const { UserData_->Store(s); }

void tUserClass::Load(tTVStream& s) {
  // Reads into a separate list, so the current one stays in place until every check passes.
  auto list = std::make_unique<tUserData>(kLoading);
  list->Load(s);
  // A list that did not load completely is not used.
  if (s.GetStatus() != 0) return;
  // Each entry must be a user field with a value; otherwise this reports a read error and keeps
  // the old list.
  for (int i = 0; i < list->Count(); ++i) {
    auto* f = dynamic_cast<tUserDataField*>(list->At(i));
    if (!f || !f->Value) {
      s.SetError(streamstatus::ReadError, list->At(i) ? list->At(i)->GetClassID() : 0);
      return;
    }
  }
  list->InitAfterLoad(this);
  UserData_ = std::move(list);
  // Fields declared since the data was stored are added and fields no longer declared are dropped.
  UserData_->UpdateFields();
}

int16_t tUserClass::SearchText(const QString& text, bool ignoreCase) {
  // Returns 0 on a match and -1 otherwise; the base search runs first. Media and valueless fields
  // are skipped, and with ignoreCase both sides are uppercased in the default locale.
  if (tStreamable::SearchText(text, ignoreCase) == 0) return 0;
  const QLocale locale;
  const QString needle = ignoreCase ? locale.toUpper(text) : text;
  for (int i = 0; i < UserData_->Count(); ++i) {
    tUserDataField* f = UserData_->FieldAt(i);
    if (!f->Value || f->Value->DataType == dtMediaItems || !f->Value->HasValue()) continue;
    QString shown = ValueToText(*f->Value);
    if (ignoreCase) shown = locale.toUpper(shown);
    if (shown.contains(needle)) return 0;
  }
  return -1;
}

bool tUserClass::TransferFieldData(tFieldPath* path, tDataValue* value, bool toObject, int level) {
  if (HasUserField(path, level)) return UserData_->TransferFieldData(path, value, toObject, level);
  return tStreamable::TransferFieldData(path, value, toObject, level);
}

void tUserClass::Assign(const tUserClass* source) {
  if (!source) return;
  std::unique_ptr<tStreamable> c = source->UserData_->Clone();
  auto* list = dynamic_cast<tUserData*>(c.get());
  if (!list) return;
  c.release();
  UserData_.reset(list);
  // The clone carries the source's owner, so it is rebound to this object and its formula fields
  // to the new list.
  UserData_->InitAfterLoad(this);
}

void tUserClass::SetUserFieldText(const QString& fieldName, const QString& text) {
  tClassInfo* ci = UserData_->GetOwnerClassInfo();
  if (!ci) return;
  // Lookup by caption after selecting index 1, just as UpdateFields selects 2 before its lookups
  // by ID.
  ci->SetIndexNr(1);
  tBasicClassField* d = ci->FindFieldByName(fieldName);
  if (!d) return;
  UserData_->SetFieldText(d->GetFieldID(), text);
}

bool tUserClass::HasUserField(tFieldPath* path, int level) const {
  return path && UserData_->FindField(path->GetFieldID(level)) != nullptr;
}

void RegisterUserDataClasses() {
  // Lets the stream create these classes from their class IDs through their loading constructors.
  RegisterStreamClass({kUserDataFieldClassID, &CreateFromStream<tUserDataField>});
  RegisterStreamClass({kUserDataClassID, &CreateFromStream<tUserData>});
  RegisterStreamClass({kMediaDataValueClassID, &CreateFromStream<tMediaDataValue>});
  RegisterStreamClass({kFormulaDataFieldClassID, &CreateFromStream<tFormulaDataField>});
}
