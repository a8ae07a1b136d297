/*
 * Describes the fields of a class. Each field carries its class id and field number as a key, plus
 * a data type, a name and a caption, and the base class answers neutral defaults for every option
 * it does not keep. Sub-object and list fields add a sub-class id, linked fields add a data link
 * and a field-link list, value fields add length, width, options, formats and their default,
 * minimum, maximum and value-list objects, and formula and database fields append their own data.
 * Each Store writes the base layout first and each Load reads it back in that order, while older
 * layouts load through LoadOld with defaults for what they lack. Linked fields can also test
 * whether they depend on a field path and copy values along their links.
 */
#include "base/fields/classfield.h"

#include "base/fields/classinfo.h"
#include "base/text/codepage.h"
#include "base/fields/datalink.h"
#include "base/fields/fieldpath.h"
#include "base/stream/streamregistry.h"
#include "base/text/stringroutines.h"
#include "base/fields/valuetext.h"
#include "base/stream/tvstream.h"

namespace {

// Used when a field keeps no date format of its own, and for fields loaded in the older layout.
const QString kDefaultDateFormat = QStringLiteral("TT.MM.JJJJ");
constexpr uint8_t kDefaultAdditionFormat = afAdditionPerCent;

}  // namespace

// Orders by class id, then by field number: (5,2) against (5,7) gives -1, (6,0) against (5,9)
// gives 1, and equal pairs give 0.
int CompareFieldIDKeys(const tFieldIDKey& a, const tFieldIDKey& b) {
  if (a.ClassID != b.ClassID) return a.ClassID > b.ClassID ? 1 : -1;
  if (a.FieldNr != b.FieldNr) return a.FieldNr > b.FieldNr ? 1 : -1;
  return 0;
}

// ------------------------------------------------------------------ tBasicClassField

tBasicClassField::tBasicClassField(uint16_t classID, uint16_t fieldNr, const QString& name,
                                   tDataType dataType)
    : tFieldIDKey{classID, fieldNr}, DataType(dataType) {
  // Name and caption are cut to 255 characters. The caption key is derived from them and has to be
  // rebuilt after any change, which every setter here does.
  Name_ = name.left(255);
  Caption_ = Name_;
  UpdateCaptionKey();
}

tBasicClassField::~tBasicClassField() = default;

// Stored layout: class id, field number, data type byte, name, caption, user-defined byte.
// Subclasses append their data after it and read it back in the same order.
void tBasicClassField::Store(tTVStream& s) const {
  s.WriteU16(ClassID);
  s.WriteU16(FieldNr);
  s.WriteU8(DataType);
  s.WriteStr(Name_);
  s.WriteStr(Caption_);
  s.WriteU8(UserDefined);
}

void tBasicClassField::Load(tTVStream& s) {
  ClassID = s.ReadU16();
  FieldNr = s.ReadU16();
  DataType = s.ReadU8();
  Name_ = s.ReadStr();
  Caption_ = s.ReadStr();
  UserDefined = s.ReadU8();
  // Name and caption were replaced, so the key made from them is rebuilt.
  UpdateCaptionKey();
}

// An empty caption falls back to the name, both here and in the caption key.
QString tBasicClassField::GetCaption() const { return Caption_.isEmpty() ? Name_ : Caption_; }

void tBasicClassField::SetCaption(const QString& s) {
  Caption_ = s.left(255);
  UpdateCaptionKey();
}

void tBasicClassField::SetName(const QString& s) {
  Name_ = s.left(255);
  UpdateCaptionKey();
}

// Upper-cased by German rules and then converted to the Windows code page, so captions that differ
// only in case give equal keys.
void tBasicClassField::UpdateCaptionKey() { CaptionKey_ = UnicodeToAnsi(UpperCaseGerman(GetCaption())); }

// True for a user field or when the stored flag is set.
bool tBasicClassField::IsUserDefined() const { return IsUserField() || UserDefined; }
void tBasicClassField::SetUserDefined(bool v) { UserDefined = v ? 1 : 0; }
// From here on the accessors report neutral values and the setters ignore their input; tClassField
// overrides the ones for values it keeps, such as the width.
tClassInfo* tBasicClassField::GetSubClassInfo() const { return nullptr; }
uint16_t tBasicClassField::GetWidth() const { return 0; }
void tBasicClassField::SetWidth(uint16_t) {}
bool tBasicClassField::IsFixedReadOnly() const { return false; }
void tBasicClassField::SetFixedReadOnly(bool) {}
bool tBasicClassField::IsUpperCase() const { return false; }
void tBasicClassField::SetUpperCase(bool) {}
bool tBasicClassField::IsReadOnly() const { return false; }
void tBasicClassField::SetReadOnly(bool) {}
bool tBasicClassField::IsVisible() const { return true; }
void tBasicClassField::SetVisible(bool) {}
bool tBasicClassField::IsShowZero() const { return true; }
void tBasicClassField::SetShowZero(bool) {}
bool tBasicClassField::IsOptionBit2() const { return false; }
void tBasicClassField::SetOptionBit2(bool) {}
// Everything but sub-object and list fields holds a value; IsValueType gives the same answer.
bool tBasicClassField::IsValueField() const { return DataType != dtClass && DataType != dtList; }
bool tBasicClassField::IsListField() const { return DataType == dtList; }
bool tBasicClassField::IsParentField() const { return false; }
bool tBasicClassField::IsUserField() const { return false; }
void tBasicClassField::SetUserField(bool) {}
bool tBasicClassField::IsFormulaField() const { return false; }
int16_t tBasicClassField::GetDecimals() const { return 0; }
void tBasicClassField::SetDecimals(int16_t) {}
uint8_t tBasicClassField::GetZeitFormat() const { return zfHM; }
void tBasicClassField::SetZeitFormat(uint8_t) {}
void tBasicClassField::GetExtraText(QString& s) const { s.clear(); }
void tBasicClassField::SetExtraText(const QString&) {}
tDataValue* tBasicClassField::GetDefaultValue() const { return nullptr; }
void tBasicClassField::SetDefaultValue(std::unique_ptr<tDataValue>) {}
tDataValue* tBasicClassField::GetMinValue() const { return nullptr; }
void tBasicClassField::SetMinValue(std::unique_ptr<tDataValue>) {}
tDataValue* tBasicClassField::GetMaxValue() const { return nullptr; }
void tBasicClassField::SetMaxValue(std::unique_ptr<tDataValue>) {}
tCollection* tBasicClassField::GetValueList() const { return nullptr; }
void tBasicClassField::SetValueList(std::unique_ptr<tCollection>) {}
uint16_t tBasicClassField::GetAttributeMask() const { return 0; }

// Narrower than IsValueType, because media items and free text are left out too; IsNonMediaType
// leaves out media items but keeps free text.
bool tBasicClassField::IsSimpleValueType() const {
  return DataType != dtClass && DataType != dtMediaItems && DataType != dtList &&
         DataType != dtFliesstext;
}

bool tBasicClassField::IsValueType() const { return DataType != dtClass && DataType != dtList; }

bool tBasicClassField::IsNonMediaType() const {
  return DataType != dtClass && DataType != dtMediaItems && DataType != dtList;
}

void tBasicClassField::GetDateFormat(QString& s) const { s = kDefaultDateFormat; }
void tBasicClassField::SetDateFormat(const QString&) {}
bool tBasicClassField::IsNonMediaType2() const { return IsNonMediaType(); }
uint8_t tBasicClassField::GetAdditionFormat() const { return kDefaultAdditionFormat; }
void tBasicClassField::SetAdditionFormat(uint8_t) {}
void tBasicClassField::GetFormula(QString& s) const { s.clear(); }
void tBasicClassField::SetFormula(const QString&) {}

// Gives the formula with its line breaks turned into blanks, for a one-line view.
void tBasicClassField::GetFormulaLine(QString& s) const {
  GetFormula(s);
  s = LineBreaksToBlanks(s);
}

uint8_t tBasicClassField::GetZeitartTyp() const { return zaMensch; }
void tBasicClassField::SetZeitartTyp(uint8_t) {}
std::unique_ptr<tDataValue> tBasicClassField::CreateDataValue() const { return nullptr; }
void tBasicClassField::SetDataType(tDataType) {}
void tBasicClassField::SetClassID(uint16_t v) { ClassID = v; }

// ------------------------------------------------------------------ sub-objects

tClassClassField::tClassClassField(uint16_t classID, uint16_t fieldNr, const QString& name,
                                   uint16_t subClassID, bool readOnlyLink)
    : tClassClassField(classID, fieldNr, name, subClassID, readOnlyLink, dtClass) {}

// ReadOnlyLink is only set here: Store writes the sub-class id after the base layout but not this
// flag.
tClassClassField::tClassClassField(uint16_t classID, uint16_t fieldNr, const QString& name,
                                   uint16_t subClassID, bool readOnlyLink, tDataType dataType)
    : tBasicClassField(classID, fieldNr, name, dataType),
      SubClassID(subClassID),
      ReadOnlyLink(readOnlyLink ? 1 : 0) {}

void tClassClassField::Store(tTVStream& s) const {
  tBasicClassField::Store(s);
  s.WriteU16(SubClassID);
}

void tClassClassField::Load(tTVStream& s) {
  tBasicClassField::Load(s);
  SubClassID = s.ReadU16();
}

// Resolves the sub-class id through the class dictionary; the result is null when there is no
// dictionary or the id is unknown there.
tClassInfo* tClassClassField::GetSubClassInfo() const {
  tClassDictionaryAccess* dictionary = ClassDictionaryAccess();
  return dictionary ? dictionary->FindClassInfo(SubClassID) : nullptr;
}

// A list field is a sub-object field with type dtList, so IsListField holds and IsValueField does
// not.
tListClassField::tListClassField(uint16_t classID, uint16_t fieldNr, const QString& name,
                                 uint16_t elementClassID, bool readOnlyLink)
    : tClassClassField(classID, fieldNr, name, elementClassID, readOnlyLink, dtList) {}

std::unique_ptr<tDataValue> tListClassField::CreateDataValue() const {
  return MakeStreamable<tListDataValue>();
}

// ------------------------------------------------------------------ linked fields

tLinkFieldParts::tLinkFieldParts() = default;
tLinkFieldParts::~tLinkFieldParts() = default;

// Both parts go out through Put and come back through GetAs, which replaces the current objects.
// The order, DataLink then FieldLinks, must be the same in Store and Load.
void tLinkFieldParts::Store(tTVStream& s) const {
  s.Put(DataLink.get());
  s.Put(FieldLinks.get());
}

void tLinkFieldParts::Load(tTVStream& s) {
  DataLink = s.GetAs<tDataLink>();
  FieldLinks = s.GetAs<tFieldLinkList>();
}

tLinkClassField::tLinkClassField(uint16_t classID, uint16_t fieldNr, const QString& name,
                                 uint16_t subClassID, bool readOnlyLink)
    : tClassClassField(classID, fieldNr, name, subClassID, readOnlyLink) {
  // A field built in code starts with empty link objects; the loading constructor leaves them for
  // Load to fill.
  Parts.DataLink = MakeStreamable<tDataLink>();
  Parts.FieldLinks = MakeStreamable<tFieldLinkList>();
}

tLinkClassField::tLinkClassField(LoadingTag t) : tClassClassField(t) {}
tLinkClassField::~tLinkClassField() = default;

void tLinkClassField::Store(tTVStream& s) const {
  tClassClassField::Store(s);
  Parts.Store(s);
}

void tLinkClassField::Load(tTVStream& s) {
  tClassClassField::Load(s);
  Parts.Load(s);
}

tFieldLinkList* tLinkClassField::GetLinkKeys() const {
  // The keys of the data link, or null when there is no data link.
  return Parts.DataLink ? Parts.DataLink->Keys.get() : nullptr;
}

tLinkListClassField::tLinkListClassField(uint16_t classID, uint16_t fieldNr, const QString& name,
                                         uint16_t elementClassID, bool readOnlyLink)
    : tListClassField(classID, fieldNr, name, elementClassID, readOnlyLink) {
  Parts.DataLink = MakeStreamable<tDataLink>();
  Parts.FieldLinks = MakeStreamable<tFieldLinkList>();
}

tLinkListClassField::tLinkListClassField(LoadingTag t) : tListClassField(t) {}
tLinkListClassField::~tLinkListClassField() = default;

void tLinkListClassField::Store(tTVStream& s) const {
  tListClassField::Store(s);
  Parts.Store(s);
}

void tLinkListClassField::Load(tTVStream& s) {
  tListClassField::Load(s);
  Parts.Load(s);
}

tFieldLinkList* tLinkListClassField::GetLinkKeys() const {
  return Parts.DataLink ? Parts.DataLink->Keys.get() : nullptr;
}

// True when the first path of any key link equals path; no link further down is followed.
bool ILinkField::DependsOn(tFieldPath* path) const {
  tFieldLinkList* keys = GetDataLink() ? GetLinkKeys() : nullptr;
  if (!keys) return false;
  for (int i = 0; i < keys->Count(); ++i) {
    tFieldLink* link = keys->LinkAt(i);
    if (link && SameFieldPath(link->First.get(), path, false)) return true;
  }
  return false;
}

bool ILinkField::DependsOnEx(tClassInfo* classInfo, tFieldPath* path) const {
  // Starts the recursion with an empty chain of visited link fields.
  std::set<const ILinkField*> chain;
  return DependsOnEx(classInfo, path, chain);
}

bool ILinkField::DependsOnEx(tClassInfo* classInfo, tFieldPath* path,
                             std::set<const ILinkField*>& chain) const {
  if (DependsOn(path)) return true;
  tFieldLinkList* keys = GetDataLink() ? GetLinkKeys() : nullptr;
  if (!keys || !classInfo) return false;
  // Links whose keys lead through each other would recurse without end: a link already on
  // the chain adds nothing new.
  if (!chain.insert(this).second) return false;
  // Example: A keys through B and B keys through A. A joins the chain, then B joins it, and the
  // call back on A returns false at the insert, so the search ends.
  for (int i = 0; i < keys->Count(); ++i) {
    tFieldLink* link = keys->LinkAt(i);
    tFieldPath* first = link ? link->First.get() : nullptr;
    if (!first || !dynamic_cast<tDBClassField*>(first->GetClassField())) continue;
    // The field id at the second-to-last step of the key's first path is looked up in classInfo.
    // That field has to be a tLinkClassField, and its own keys are then searched with the same
    // chain.
    tBasicClassField* f = classInfo->FindFieldByID(first->GetFieldID(first->Count() - 2));
    if (!f) continue;
    auto* other = dynamic_cast<tLinkClassField*>(f);
    // A found field that is not a link field stops the whole search with an exception instead of
    // being skipped.
    if (!other) throw EInvalidCast(QStringLiteral("Ungültige Typumwandlung."));
    if (static_cast<const ILinkField*>(other)->DependsOnEx(classInfo, path, chain)) return true;
  }
  return false;
}

// For each link pair, the source value is read from obj into v, converted through text when the
// two fields' types differ, and written to the target.
void ILinkField::CopyLinkedValues(tStreamable* obj) const {
  tFieldLinkList* pairs = GetFieldLinks();
  if (!obj || !pairs) return;
  tDataValue v(dtShortString);
  for (int i = 0; i < pairs->Count(); ++i) {
    tFieldLink* link = pairs->LinkAt(i);
    if (!link || !link->First || !link->Second) continue;
    tBasicClassField* source = link->First->GetClassField();
    tBasicClassField* target = link->Second->GetClassField();
    if (!source || !target) continue;

    // v is reused for every pair, so it is emptied and retyped first; a value from the previous
    // pair never carries over.
    v.SetHasValue(false);
    v.SetDataType(source->DataType);
    obj->TransferFieldData(link->First.get(), &v, false, 0);
    // When the types differ, the value becomes text using the target's decimals and width, and
    // that text is parsed as the target type. A source without a value gives empty text and leaves
    // v empty.
    if (source->DataType != target->DataType) {
      tValueTextFormat f;
      f.DefaultOptions = false;
      f.Decimals = target->GetDecimals();
      f.Width = target->GetWidth();
      const QString text = v.HasValue() ? ValueToText(v, f) : QString();
      v.SetHasValue(false);
      v.SetDataType(target->DataType);
      if (!text.isEmpty()) TextToValue(v, text, f);
    }
    // An empty value is written only when WritesEmptyValues says so; otherwise the target keeps
    // what it had.
    if (v.HasValue() || WritesEmptyValues())
      obj->TransferFieldData(link->Second.get(), &v, true, 0);
  }
}

// ------------------------------------------------------------------ value fields

tClassField::tClassField(uint16_t classID, uint16_t fieldNr, const QString& name,
                         tDataType dataType, uint16_t length, bool fixedReadOnly)
    : tBasicClassField(classID, fieldNr, name, dataType),
      Length(length),
      Options(foVisible | foShowZero | (fixedReadOnly ? foFixedReadOnly : 0)),
      Decimals(2),
      ZeitFormat(zfHM),
      DefaultValue(MakeStreamable<tDataValue>(dataType)),
      MinValue(MakeStreamable<tDataValue>(dataType)),
      MaxValue(MakeStreamable<tDataValue>(dataType)),
      ValueList(MakeStreamable<tCollection>(1, 1)),
      DateFormat(kDefaultDateFormat),
      AdditionFormat(kDefaultAdditionFormat) {}

tClassField::~tClassField() = default;

// After the base layout come: length, width, options (32-bit), decimals, extra text, the default,
// minimum, maximum and value-list objects, the time format, the date format and the addition
// format.
void tClassField::Store(tTVStream& s) const {
  tBasicClassField::Store(s);
  s.WriteU16(Length);
  s.WriteU16(Width);
  s.WriteU32(Options);
  s.WriteI16(Decimals);
  s.WriteStr(ExtraText);
  s.Put(DefaultValue.get());
  s.Put(MinValue.get());
  s.Put(MaxValue.get());
  s.Put(ValueList.get());
  s.WriteU8(ZeitFormat);
  s.WriteStr(DateFormat);
  s.WriteU8(AdditionFormat);
}

// The old layout ends after the time format, so the date and addition formats then take their
// defaults. The four objects read by GetAs replace those made by the constructor.
void tClassField::LoadBody(tTVStream& s, bool oldLayout) {
  tBasicClassField::Load(s);
  Length = s.ReadU16();
  Width = s.ReadU16();
  Options = s.ReadU32();
  Decimals = s.ReadI16();
  ExtraText = s.ReadStr();
  DefaultValue = s.GetAs<tDataValue>();
  MinValue = s.GetAs<tDataValue>();
  MaxValue = s.GetAs<tDataValue>();
  ValueList = s.GetAs<tCollection>();
  ZeitFormat = s.ReadU8();
  if (oldLayout) {
    DateFormat = kDefaultDateFormat;
    AdditionFormat = kDefaultAdditionFormat;
  } else {
    DateFormat = s.ReadStr();
    AdditionFormat = s.ReadU8();
  }
}

void tClassField::Load(tTVStream& s) { LoadBody(s, false); }
void tClassField::LoadOld(tTVStream& s) { LoadBody(s, true); }

// A length of 0 means the type's default: dtByte with Length 0 gives 3, and with Length 20 gives
// 20.
uint16_t tClassField::GetLength() const { return Length != 0 ? Length : GetDefaultLength(); }

// Returns 0 for types without a fixed text length, such as dates or sub-objects.
uint16_t tClassField::GetDefaultLength() const {
  switch (DataType) {
    case dtByte:
      return 3;
    case dtWord:
    case dtInt16:
    case dtInt32:
    case dtSingle:
    case dtDouble:
    case dtExtended:
    case dtZeit8:
    case dtZeit10:
    case dtAddition:
      return 10;
    case dtShortString:
    case dtPShortString:
    case dtPChar:
      return 255;
    case dtChar:
      return 1;
    default:
      return 0;
  }
}

// A width of 0 falls back to the length: a dtShortString field with both at 0 gets 255.
uint16_t tClassField::GetWidth() const { return Width != 0 ? Width : GetLength(); }

// Built from three parts: a base that depends on IsUserField, 0x0002 unless the field is fixed
// read-only, and a part chosen by the data type. Example: a dtByte field that is neither a user
// field nor fixed read-only gives 0x0004 | 0x0002 | 0x09C8 = 0x09CE.
uint16_t tClassField::GetAttributeMask() const {
  uint16_t mask = IsUserField() ? 0x1004 : 0x0004;
  if (!IsFixedReadOnly()) mask |= 0x0002;
  switch (DataType) {
    case dtByte:
    case dtWord:
    case dtInt16:
    case dtInt32:
      mask |= 0x09C8;
      break;
    case dtSingle:
    case dtDouble:
    case dtExtended:
      mask |= 0x09D8;
      break;
    case dtShortString:
    case dtPShortString:
    case dtPChar:
    case dtFliesstext:
    case dtChar:
      mask |= 0x0841;
      break;
    case dtZeit8:
    case dtZeit10:
      mask |= 0x0C58;
      break;
    case dtAddition:
      mask |= 0x4858;
      break;
    case dtDatum:
      mask |= 0x2000;
      break;
    case dtBoolean:
      mask |= 0x0040;
      break;
    default:
      break;
  }
  return mask;
}

std::unique_ptr<tDataValue> tClassField::CreateDataValue() const {
  return MakeStreamable<tDataValue>(DataType);
}

void tClassField::SetDataType(tDataType v) {
  DataType = v;
  // The field's values follow its type, so that a default, minimum or maximum never hands a
  // value of the old type to the object.
  for (tDataValue* value : {DefaultValue.get(), MinValue.get(), MaxValue.get()})
    if (value && value->DataType != v) value->SetDataType(v);
}

// Formula fields add 0x8000 to the value-field mask.
uint16_t tFormulaClassField::GetAttributeMask() const {
  return static_cast<uint16_t>(tClassField::GetAttributeMask() | 0x8000);
}

// The formula follows the whole tClassField layout, and Load reads it from the same place.
void tFormulaClassField::Store(tTVStream& s) const {
  tClassField::Store(s);
  s.WriteStr(Formula);
}

void tFormulaClassField::Load(tTVStream& s) {
  tClassField::Load(s);
  Formula = s.ReadStr();
}

// The database name and index follow the tClassField layout in both the current and the old form;
// LoadOld differs only in the part before them.
void tDBClassField::Store(tTVStream& s) const {
  tClassField::Store(s);
  s.WriteStr(DBFieldName);
  s.WriteI32(DBFieldIndex);
}

void tDBClassField::Load(tTVStream& s) {
  tClassField::Load(s);
  DBFieldName = s.ReadStr();
  DBFieldIndex = s.ReadI32();
}

void tDBClassField::LoadOld(tTVStream& s) {
  tClassField::LoadOld(s);
  DBFieldName = s.ReadStr();
  DBFieldIndex = s.ReadI32();
}

// ------------------------------------------------------------------ registration

void RegisterClassFieldClasses() {
  // The old ids go through CreateFromStreamOld and the current ids through CreateFromStream, with
  // both kinds building the same C++ class.
  RegisterStreamClass({kClassFieldOldClassID, &CreateFromStreamOld<tClassField>});
  RegisterStreamClass({kClassClassFieldClassID, &CreateFromStream<tClassClassField>});
  RegisterStreamClass({kDBClassFieldOldClassID, &CreateFromStreamOld<tDBClassField>});
  RegisterStreamClass({kLinkClassFieldClassID, &CreateFromStream<tLinkClassField>});
  RegisterStreamClass({kClassFieldClassID, &CreateFromStream<tClassField>});
  RegisterStreamClass({kDBClassFieldClassID, &CreateFromStream<tDBClassField>});
  RegisterStreamClass({kLinkListClassFieldClassID, &CreateFromStream<tLinkListClassField>});
  RegisterStreamClass({kFormulaClassFieldClassID, &CreateFromStream<tFormulaClassField>});
}
