/*
 * Turns an object's field values into index entries and record-manager keys. An index list, sorted
 * by index number, owns the definitions, and each definition owns its items, one per key field; an
 * item reads its field from the object either by field ID (class-bound) or by name. From the same
 * item order and lengths a definition builds a whole index entry (record number, index number,
 * class, one membership byte and the packed key parts), a search key from an object or from loose
 * values, and the segment layout from which the record manager creates the supplemental key.
 * Filter index definitions add a condition list that an object must pass to get an entry. The list
 * is also stored as control record 1 of the object database.
 */
#include "dataengine/objectdb/indexdefinition.h"

#include <QLocale>
#include <cstring>

#include "base/fields/classfield.h"
#include "base/fields/classinfo.h"
#include "base/fields/fieldpath.h"
#include "base/stream/streamregistry.h"
#include "base/stream/tvstream.h"
#include "base/text/codepage.h"
#include "platform/recordmanager/recordmanager.h"

namespace rm = platform::recordmanager;

namespace {

// dtFliesstext counts as text here, so key-part building and value keys treat it like the
// short-string types.
bool IsKeyTextType(tDataType t) {
  return t == dtShortString || t == dtPShortString || t == dtPChar || t == dtFliesstext;
}

[[noreturn]] void RaiseBadKeyType(const QString& routine) {
  throw EDevException(QStringLiteral("Unzulässiger Datentyp für ein Schlüsselfeld."), routine);
}

[[noreturn]] void RaiseBadDefinition(const QString& name, const QString& routine) {
  throw EDevException(QStringLiteral("Fehlerhafte Indexdefinition für Index \"%1\".").arg(name), routine);
}

// The zero-terminated text of a key part of at most n bytes.
QString KeyText(const uint8_t* p, int n) {
  // Stops at the first zero byte or after n bytes, so a part without a zero byte is read to its
  // length only.
  int len = 0;
  while (len < n && p[len] != 0) ++len;
  return AnsiToUnicode(QByteArray(reinterpret_cast<const char*>(p), len));
}

template <class T>
int CompareAs(const uint8_t* a, const uint8_t* b) {
  T x, y;
  // memcpy reads the values from possibly unaligned key bytes; the comparison uses the host
  // representation.
  std::memcpy(&x, a, sizeof(T));
  std::memcpy(&y, b, sizeof(T));
  return x < y ? -1 : (y < x ? 1 : 0);
}

// The class information of class ClassNo in the dictionary; nullptr without one.
tClassInfo* DictionaryClass(uint16_t ClassNo) {
  tClassDictionaryAccess* d = ClassDictionaryAccess();
  return d ? d->FindClassInfo(ClassNo) : nullptr;
}

}  // namespace

// ---------------------------------------------------------------- tIndexItem

bool tIndexItem::IsKeyDataType(tDataType t) { return KeyDataSize(t) != 0 || (t >= 10 && t <= 12); }

// Bytes a fixed-size value takes in a key; 0 marks a type with no fixed size.
uint8_t tIndexItem::KeyDataSize(tDataType t) {
  switch (t) {
    case dtByte: case dtBoolean: return 1;
    case dtWord: case dtInt16: return 2;
    case dtInt32: case dtSingle: case dtUhrzeit: case dtDatum: return 4;
    case dtDouble: case dtZeit8: return 8;
    default: return 0;
  }
}

tIndexItem::tIndexItem(tDataType dataType, uint8_t option, bool upperCase, uint8_t maxLength, bool hasNullValue,
                       uint8_t nullValue)
    : DataType(dataType), Option(option), UpperCase(upperCase ? 1 : 0), HasNullValue(hasNullValue ? 1 : 0),
      NullValue(nullValue) {
  if (!IsKeyDataType(dataType)) RaiseBadKeyType(QStringLiteral("tIndexItem.Create"));
  // Text items reserve one byte for the terminating zero: maxLength 30 gives Length 31, and values
  // above 254 are capped so Length stays at most 255.
  if (dataType >= dtShortString && dataType <= dtPChar)
    Length = static_cast<uint8_t>(std::min<int>(maxLength, 254) + 1);
  else
    Length = KeyDataSize(dataType);
}

// Only these four bytes are streamed; HasNullValue and NullValue are not part of the stored item.
void tIndexItem::Store(tTVStream& s) const {
  s.WriteU8(DataType);
  s.WriteU8(Option);
  s.WriteU8(UpperCase);
  s.WriteU8(Length);
}

void tIndexItem::Load(tTVStream& s) {
  DataType = s.ReadU8();
  Option = s.ReadU8();
  UpperCase = s.ReadU8();
  Length = s.ReadU8();
}

tBasicClassField* tIndexItem::GetClassField(uint16_t) const {
  // The base item has no field lookup of its own; only the derived items answer.
  RaiseAbstractError(QStringLiteral("tIndexItem"), QStringLiteral("GetClassField"));
}

void tIndexItem::BuildKeyPart(const tStreamable* Object, uint8_t* Buffer, int& Pos, int BufLen) const {
  tBasicClassField* f = GetObjectClassField(Object);
  if (!f)
    throw Exception(QStringLiteral("Indexfeld existiert in der Klasse %1 nicht.").arg(Object->GetClassCaption()));
  std::unique_ptr<tDataValue> value = f->CreateDataValue();
  if (!value) throw Exception(QStringLiteral("Indexfeld existiert in der Klasse %1 nicht.").arg(Object->GetClassCaption()));
  // A one-field path lets the object transfer just this field into value; the const_cast is needed
  // because the transfer is a non-const member.
  auto path = MakeStreamable<tFieldPath>(Object->GetClassID());
  path->AddField(f->GetFieldID(), false, true, -1);
  const_cast<tStreamable*>(Object)->TransferFieldData(path.get(), value.get(), false, 0);
  // A Pos above 254 can no longer start a part of a key that is at most 255 bytes long.
  if (Pos > 254) RaiseBadDefinition(QString(), QStringLiteral("tIndexItem.BuildKeyPart"));
  if (IsKeyTextType(value->DataType)) {
    if (Length == 0 || Pos + Length > BufLen) RaiseBadDefinition(QString(), QStringLiteral("tIndexItem.BuildKeyPart"));
    QString text = value->GetText();
    if (UpperCase) text = UpperCaseGerman(text);
    // Cut to Length-1 bytes into a zero-filled part, so each text part is zero-terminated and
    // exactly Length bytes long; example: Length 11 and "Schmidt" with UpperCase give "SCHMIDT"
    // and four zeros.
    const QByteArray bytes = UnicodeToAnsi(text).left(Length - 1);
    std::memset(Buffer + Pos, 0, Length);
    std::memcpy(Buffer + Pos, bytes.constData(), static_cast<size_t>(bytes.size()));
    Pos += Length;
  } else {
    // Non-text values are copied as raw bytes of their own data size (at most 16) through a zeroed
    // aligned scratch buffer, and Pos advances by that size.
    const uint16_t size = value->GetDataSize();
    if (size > 16 || Pos + size > BufLen) RaiseBadDefinition(QString(), QStringLiteral("tIndexItem.BuildKeyPart"));
    alignas(16) uint8_t buf[32] = {};
    value->GetDataValue(buf);
    std::memcpy(Buffer + Pos, buf, size);
    Pos += size;
  }
}

tClassIndexItem::tClassIndexItem(tDataType dataType, uint8_t option, bool upperCase, uint8_t maxLength,
                                 bool hasNullValue, uint8_t nullValue, uint32_t classFieldID)
    : tIndexItem(dataType, option, upperCase, maxLength, hasNullValue, nullValue), ClassFieldID(classFieldID) {}

void tClassIndexItem::Store(tTVStream& s) const {
  tIndexItem::Store(s);
  s.WriteU32(ClassFieldID);
}

void tClassIndexItem::Load(tTVStream& s) {
  tIndexItem::Load(s);
  ClassFieldID = s.ReadU32();
}

tBasicClassField* tClassIndexItem::GetObjectClassField(const tStreamable* Object) const {
  // Finds the field by ID in the object's class info; a null object or class info gives null.
  tClassInfo* ci = Object ? Object->GetClassInfo() : nullptr;
  return ci ? ci->FindFieldByID(ClassFieldID) : nullptr;
}

bool tClassIndexItem::MatchesField(const tBasicClassField* f) const {
  // A field matches only with the same data type and a field ID that SameFieldID accepts.
  return f && f->DataType == DataType && SameFieldID(f->GetFieldID(), ClassFieldID);
}

tBasicClassField* tClassIndexItem::GetClassField(uint16_t ClassNo) const {
  tClassInfo* ci = DictionaryClass(ClassNo);
  return ci ? ci->FindFieldByID(ClassFieldID) : nullptr;
}

tFieldIndexItem::tFieldIndexItem(tDataType dataType, uint8_t option, bool upperCase, uint8_t maxLength,
                                 bool hasNullValue, uint8_t nullValue, const QString& fieldName)
    : tIndexItem(dataType, option, upperCase, maxLength, hasNullValue, nullValue), FieldName(fieldName.left(255)) {}

void tFieldIndexItem::Store(tTVStream& s) const {
  tIndexItem::Store(s);
  s.WriteStr(FieldName);
}

void tFieldIndexItem::Load(tTVStream& s) {
  tIndexItem::Load(s);
  FieldName = s.ReadStr();
}

tBasicClassField* tFieldIndexItem::GetObjectClassField(const tStreamable* Object) const {
  tClassInfo* ci = Object ? Object->GetClassInfo() : nullptr;
  return ci ? ci->FindFieldByName(FieldName) : nullptr;
}

bool tFieldIndexItem::MatchesField(const tBasicClassField* f) const {
  // Name-based items match on caption and data type.
  return f && f->DataType == DataType && f->GetCaption() == FieldName;
}

tBasicClassField* tFieldIndexItem::GetClassField(uint16_t ClassNo) const {
  tClassInfo* ci = DictionaryClass(ClassNo);
  return ci ? ci->FindFieldByName(FieldName) : nullptr;
}

// ---------------------------------------------------------------- tIndexDefinition

tIndexDefinition::tIndexDefinition(const QString& name, bool duplicates, uint16_t classNo, bool classInKey,
                                   uint8_t extraFlag)
    : tCollection(5, 5), Name(name.left(255)), Duplicates(duplicates ? 1 : 0), ClassNo(classNo),
      ClassInKey(classNo != 0 && classInKey ? 1 : 0), ExtraFlag(extraFlag) {}

// The collection streams the items first, then the definition's own fields follow; Load reads them
// in the same order.
void tIndexDefinition::Store(tTVStream& s) const {
  tCollection::Store(s);
  s.WriteI8(IndexNumber);
  s.WriteStr(Name);
  s.WriteU8(Duplicates);
  s.WriteU16(ClassNo);
  s.WriteU8(ClassInKey);
  s.WriteU8(ExtraFlag);
}

void tIndexDefinition::Load(tTVStream& s) {
  tCollection::Load(s);
  // A streamed item that is not an index item sets a read error carrying its class ID; the loop
  // stops at the first error.
  for (int i = 0; s.GetStatus() == 0 && i < Count(); ++i)
    if (!dynamic_cast<tIndexItem*>(At(i))) s.SetError(streamstatus::ReadError, At(i) ? At(i)->GetClassID() : 0);
  IndexNumber = s.ReadI8();
  Name = s.ReadStr();
  Duplicates = s.ReadU8();
  ClassNo = s.ReadU16();
  ClassInKey = s.ReadU8();
  ExtraFlag = s.ReadU8();
}

std::unique_ptr<tIndexItem> tIndexDefinition::CreateIndexItem(const QString& FieldName, tDataType DataType,
                                                              uint8_t Option, bool UpperCase, uint8_t MaxLength,
                                                              bool HasNullValue, uint8_t NullValue) const {
  const QString routine = QStringLiteral("tIndexDefinition.CreateIndexItem");
  // A class-bound definition takes the data type and field ID from the dictionary field, ignoring
  // the DataType argument; the field must exist in the dictionary class.
  if (ClassNo != 0) {
    tClassInfo* ci = DictionaryClass(ClassNo);
    tBasicClassField* f = ci ? ci->FindFieldByName(FieldName) : nullptr;
    if (!f)
      throw EDevException(QStringLiteral("Ein Feld mit dem Namen \"%1\" existiert in der Klasse \"%2\" nicht.")
                              .arg(FieldName, ci ? ci->GetName() : QString::number(ClassNo)),
                          routine);
    return MakeStreamable<tClassIndexItem>(f->DataType, Option, UpperCase, MaxLength, HasNullValue, NullValue,
                                           f->GetFieldID());
  }
  // Name-based items have no dictionary field to check, so a length must be given.
  if (MaxLength == 0)
    throw EDevException(QStringLiteral("Ungültige Längenangabe für Indexfeld \"%1\".").arg(FieldName), routine);
  return MakeStreamable<tFieldIndexItem>(DataType, Option, UpperCase, MaxLength, HasNullValue, NullValue, FieldName);
}

void tIndexDefinition::AddField(const QString& FieldName, tDataType DataType, uint8_t Option, bool UpperCase,
                                uint8_t MaxLength, bool HasNullValue, uint8_t NullValue) {
  Insert(CreateIndexItem(FieldName, DataType, Option, UpperCase, MaxLength, HasNullValue, NullValue));
}

tIndexItem* tIndexDefinition::GetItem(int Index) const {
  if (Index < 0 || Index >= Count()) return nullptr;
  return static_cast<tIndexItem*>(At(Index));
}

// Sum of the item lengths, which is the size of the key-part area an entry uses.
int tIndexDefinition::KeyPartsLength() const {
  int n = 0;
  for (int i = 0; i < Count(); ++i) n += GetItem(i)->Length;
  return n;
}

// One byte for the index number, plus two for the class ID when it is in the key; example: class
// in key with an Int32 item (4) and a text item of Length 31 gives 3 + 35 = 38.
int tIndexDefinition::KeyLength() const { return (ClassInKey ? 3 : 1) + KeyPartsLength(); }

bool tIndexDefinition::FitsFormat() const {
  if (IndexNumber < kMinIndexNumber || IndexNumber > kMaxIndexNumber) return false;
  // Two segments are reserved besides the items: the membership byte and the class ID.
  if (Count() + 2 > kMaxKeySegments) return false;
  int pos = 0;
  for (int i = 0; i < Count(); ++i) {
    const tIndexItem* item = GetItem(i);
    // Each part must start within the first 255 bytes of the entry.
    if (item->Length == 0 || pos > 254 || kIndexKeyPartOffset + 1 + pos > 255) return false;
    pos += item->Length;
  }
  return pos <= kIndexKeyArea && KeyLength() <= 255;
}

std::optional<tIndexEntry> tIndexDefinition::BuildEntryBase(const tStreamable* Object) const {
  if (!Object) return std::nullopt;
  const uint16_t classInfoID = Object->GetClassInfoID();
  if (ClassNo != 0 && ClassNo != classInfoID) return std::nullopt;
  if (IndexNumber < kMinIndexNumber || IndexNumber > kMaxIndexNumber) return std::nullopt;
  // Value-initialised, so all other membership bytes and the unused key area are 0.
  tIndexEntry e{};
  const auto* dbo = dynamic_cast<const tDbObject*>(Object);
  // Objects that are not database objects get record number 0.
  dbimage::SetI32(e.data(), 0, dbo ? dbo->GetRecordNo() : 0);
  dbimage::SetU16(e.data(), 4, static_cast<uint16_t>(IndexNumber));
  dbimage::SetU16(e.data(), 6, classInfoID);
  // The membership byte of index N sits at offset N-2 (index 10 uses byte 8). GetKeySpec's first
  // segment covers this byte with null value 0, so entries of other indexes, where the byte is 0,
  // stay out of this index's key.
  e[IndexNumber - 2] = static_cast<uint8_t>(IndexNumber);
  try {
    int pos = 0;
    // Parts are packed from kIndexKeyPartOffset on, bounded by kIndexKeyArea.
    for (int i = 0; i < Count(); ++i) GetItem(i)->BuildKeyPart(Object, e.data() + kIndexKeyPartOffset, pos, kIndexKeyArea);
  } catch (const Exception&) {
    return std::nullopt;  // an object whose fields cannot be read enters no index
  }
  return e;
}

std::optional<tIndexEntry> tIndexDefinition::BuildIndexEntry(const tStreamable* Object) const {
  return BuildEntryBase(Object);
}

void tIndexDefinition::BuildKeyFromObject(const tStreamable* Object, std::vector<uint8_t>& Key, int& KeyLen) const {
  // No object or the wrong class gives an empty key with length 0, not an error.
  if (!Object || (ClassNo != 0 && ClassNo != Object->GetClassInfoID())) {
    Key.clear();
    KeyLen = 0;
    return;
  }
  try {
    // KeyLen comes in as the size to fill. The key holds the index number, the optional class ID,
    // then the parts, in the order GetKeySpec describes.
    if (KeyLen < 1) RaiseBadDefinition(Name, QStringLiteral("tIndexDefinition.BuildKeyFromObject"));
    Key.assign(static_cast<size_t>(KeyLen), 0);
    Key[0] = static_cast<uint8_t>(IndexNumber);
    int pos = 1;
    if (ClassInKey) {
      if (KeyLen < 3) RaiseBadDefinition(Name, QStringLiteral("tIndexDefinition.BuildKeyFromObject"));
      dbimage::SetU16(Key.data(), 1, Object->GetClassInfoID());
      pos = 3;
    }
    for (int i = 0; i < Count(); ++i) {
      const tIndexItem* item = GetItem(i);
      if (item->Length > KeyLen - pos) RaiseBadDefinition(Name, QStringLiteral("tIndexDefinition.BuildKeyFromObject"));
      item->BuildKeyPart(Object, Key.data(), pos, KeyLen);
    }
  } catch (...) {
    // On any failure the key is emptied and KeyLen set to 0 before the exception passes on.
    Key.clear();
    KeyLen = 0;
    throw;
  }
}

void tIndexDefinition::BuildKeyFromValues(uint8_t* Key, const void* const* Values, int Count_) const {
  const int len = KeyLength();
  // The whole key is zeroed first, so values that are not given leave their parts 0.
  std::memset(Key, 0, static_cast<size_t>(len));
  Key[0] = static_cast<uint8_t>(IndexNumber);
  int pos = 1;
  for (int i = 0; i < Count() && i <= Count_ && Values; ++i) {
    const tIndexItem* item = GetItem(i);
    // A part that would not fit the key length stops the fill.
    if (pos + item->Length > len) break;
    // A null value pointer leaves its part zero; text values are QStrings, and other values are
    // copied raw for the item's Length.
    if (Values[i]) {
      if (IsKeyTextType(item->DataType)) {
        const QByteArray b = UnicodeToAnsi(*static_cast<const QString*>(Values[i])).left(item->Length - 1);
        std::memcpy(Key + pos, b.constData(), static_cast<size_t>(b.size()));
      } else {
        std::memcpy(Key + pos, Values[i], item->Length);
      }
    }
    pos += item->Length;
  }
}

void tIndexDefinition::GetKeySpec(std::vector<uint8_t>& Layout, int& LayoutLen) const {
  // One 16-byte block per item, one for the membership byte and one more for the class ID;
  // example: index 12 with class in key and items Int32 and text of Length 31 gives 4 blocks, 64
  // bytes.
  LayoutLen = 16 * (Count() + 1) + (ClassInKey ? 16 : 0);
  Layout.assign(static_cast<size_t>(LayoutLen), 0);
  // Flags shared by every segment; duplicates are flagged only when the definition allows them.
  const uint16_t F = static_cast<uint16_t>(rm::kfNullAnySegment | rm::kfExtendedType | rm::kfModifiable |
                                           (Duplicates ? rm::kfDuplicates : 0));
  int block = 0;
  auto segment = [&](uint16_t position, uint16_t length, uint16_t flags, uint8_t type, uint8_t null) {
    // Block layout: 1-based position, length, flags, type at byte 10, null value at 11, key number
    // at 14.
    uint8_t* b = Layout.data() + 16 * block++;
    dbimage::SetU16(b, 0, position);
    dbimage::SetU16(b, 2, length);
    dbimage::SetU16(b, 4, flags);
    b[10] = type;
    b[11] = null;
    b[14] = static_cast<uint8_t>(IndexNumber);
  };
  // Position IndexNumber-1 is the 1-based place of the membership byte at offset IndexNumber-2
  // (index 12: position 11).
  segment(static_cast<uint16_t>(IndexNumber - 1), 1, F | rm::kfSegmented, 0, 0);
  // Position 7 with length 2 covers the class ID written at offset 6.
  if (ClassInKey) segment(7, 2, F | rm::kfSegmented, 0, 0);
  // Key parts start at 1-based kIndexKeyPartOffset+1 and follow in item order, as BuildEntryBase
  // packs them; in the example the Int32 comes first and the text 4 bytes later.
  int pos = kIndexKeyPartOffset + 1;
  for (int i = 0; i < Count(); ++i) {
    const tIndexItem* item = GetItem(i);
    uint8_t type;
    switch (item->DataType) {
      case dtByte: case dtBoolean: type = rm::ktString; break;
      case dtWord: type = rm::ktUnsignedBinary; break;
      case dtInt16: case dtInt32: type = rm::ktInteger; break;
      case dtSingle: case dtDouble: case dtZeit8: type = rm::ktFloat; break;
      case dtShortString: case dtPShortString: case dtPChar: type = rm::ktZString; break;
      case dtUhrzeit: type = rm::ktTime; break;
      case dtDatum: type = rm::ktDate; break;
      // Types without a record-manager key type raise.
      default: RaiseBadKeyType(QStringLiteral("tIndexDefinition.GetKeySpec"));
    }
    // Each item segment except the last is marked as continued by the next one.
    const uint16_t flags = static_cast<uint16_t>(F | (i + 1 < Count() ? rm::kfSegmented : 0) |
                                                 (item->HasNullValue ? rm::kfNullAnySegment : 0));
    // Without a null value the segment's null byte is 255.
    segment(static_cast<uint16_t>(pos), item->Length, flags, type, item->HasNullValue ? item->NullValue : 255);
    pos += item->Length;
  }
}

// Compares only key parts; both pointers address the first part. Each part is compared by its type
// and the first difference decides; types not listed compare equal.
int tIndexDefinition::CompareKeys(const uint8_t* KeyA, const uint8_t* KeyB) const {
  int pos = 0;
  for (int i = 0; i < Count(); ++i) {
    const tIndexItem* item = GetItem(i);
    const uint8_t* a = KeyA + pos;
    const uint8_t* b = KeyB + pos;
    int c = 0;
    switch (item->DataType) {
      case dtByte: case dtBoolean: c = CompareAs<uint8_t>(a, b); break;
      case dtWord: c = CompareAs<uint16_t>(a, b); break;
      case dtInt16: c = CompareAs<int16_t>(a, b); break;
      case dtInt32: c = CompareAs<int32_t>(a, b); break;
      case dtSingle: c = CompareAs<float>(a, b); break;
      case dtDouble: case dtZeit8: c = CompareAs<double>(a, b); break;
      case dtShortString: case dtPShortString: case dtPChar: {
        // Text parts are compared locale-aware after conversion from ANSI, and the result is
        // reduced to -1, 0 or 1.
        const int r = QString::localeAwareCompare(KeyText(a, item->Length), KeyText(b, item->Length));
        c = r < 0 ? -1 : (r > 0 ? 1 : 0);
        break;
      }
      case dtUhrzeit: {
        tUhrzeitRec x, y;
        std::memcpy(&x, a, 4);
        std::memcpy(&y, b, 4);
        c = CompareUhrzeit(x, y);
        break;
      }
      case dtDatum: {
        tDatumRec x, y;
        std::memcpy(&x, a, 4);
        std::memcpy(&y, b, 4);
        c = CompareDatum(x, y);
        break;
      }
      default: break;
    }
    if (c != 0) return c;
    pos += item->Length;
  }
  return 0;
}

void tIndexDefinition::AssignBase(const tIndexDefinition* Source) {
  // Existing items are freed before copying, and each source item is cloned, so the two
  // definitions share no items.
  FreeAll();
  IndexNumber = Source->IndexNumber;
  Name = Source->Name;
  Duplicates = Source->Duplicates;
  ClassNo = Source->ClassNo;
  ClassInKey = Source->ClassInKey;
  ExtraFlag = Source->ExtraFlag;
  for (int i = 0; i < Source->Count(); ++i) Insert(Source->At(i)->Clone());
}

void tIndexDefinition::Assign(const tIndexDefinition* Source) {
  if (!Source)
    throw EDevException(QStringLiteral("Ungültige Indexdefinitionsinstanz."), QStringLiteral("tIndexDefinition.Assign"));
  AssignBase(Source);
}

// ---------------------------------------------------------------- filters

void tFilterBedingung::Store(tTVStream& s) const { s.WriteU8(Link); }
void tFilterBedingung::Load(tTVStream& s) { Link = s.ReadU8(); }

tFilterDefinition::tFilterDefinition() : tCollection(5, 5) {}

void tFilterDefinition::Store(tTVStream& s) const {
  tCollection::Store(s);
  s.WriteStr(Name);
}

void tFilterDefinition::Load(tTVStream& s) {
  tCollection::Load(s);
  for (int i = 0; s.GetStatus() == 0 && i < Count(); ++i)
    if (!dynamic_cast<tFilterBedingung*>(At(i))) s.SetError(streamstatus::ReadError, At(i) ? At(i)->GetClassID() : 0);
  Name = s.ReadStr();
}

bool tFilterDefinition::Matches(const tStreamable* Object) const {
  // An empty filter takes every object.
  if (Count() == 0) return true;
  bool result = Condition(0)->Matches(Object);
  for (int i = 1; i < Count(); ++i) {
    // Conditions are linked left to right without precedence; the Link of condition i-1 joins it
    // to condition i, and a non-zero Link means AND. A condition is evaluated only when it can
    // change the result; example: A AND B OR C with A false skips B and returns C's result.
    const bool isAnd = Condition(i - 1)->Link != 0;
    if ((isAnd && result) || (!isAnd && !result)) result = Condition(i)->Matches(Object);
  }
  return result;
}

tFilterIndexDefinition::tFilterIndexDefinition(const QString& name, bool duplicates, uint16_t classNo,
                                               bool classInKey, uint8_t extraFlag)
    : tIndexDefinition(name, duplicates, classNo, classInKey, extraFlag), Filter(MakeStreamable<tFilterDefinition>()) {}

tFilterIndexDefinition::tFilterIndexDefinition(LoadingTag t) : tIndexDefinition(t) {}

tFilterIndexDefinition::~tFilterIndexDefinition() = default;

void tFilterIndexDefinition::Store(tTVStream& s) const {
  tIndexDefinition::Store(s);
  s.Put(Filter.get());
}

void tFilterIndexDefinition::Load(tTVStream& s) {
  tIndexDefinition::Load(s);
  Filter.reset();
  // A failed base load leaves the filter null.
  if (s.GetStatus() != 0) return;
  std::unique_ptr<tStreamable> o = s.Get();
  if (!o) return;
  if (auto* f = dynamic_cast<tFilterDefinition*>(o.get())) {
    o.release();
    Filter.reset(f);
  } else {
    // A streamed object that is not a filter definition sets a read error with its class ID.
    s.SetError(streamstatus::ReadError, o->GetClassID());
  }
}

std::optional<tIndexEntry> tFilterIndexDefinition::BuildIndexEntry(const tStreamable* Object) const {
  if (HasFilter()) {
    // With a filter, objects of another class or objects that fail the filter get no entry.
    if (!Object || (ClassNo != 0 && ClassNo != Object->GetClassInfoID())) return std::nullopt;
    if (!Filter->Matches(Object)) return std::nullopt;
  }
  return BuildEntryBase(Object);
}

void tFilterIndexDefinition::Assign(const tIndexDefinition* Source) {
  const auto* src = dynamic_cast<const tFilterIndexDefinition*>(Source);
  // Only filter index definitions are accepted as source, since the filter is copied too.
  if (!src)
    throw EDevException(QStringLiteral("Ungültige Indexdefinitionsinstanz."),
                        QStringLiteral("tFilterIndexDefinition.Assign"));
  AssignBase(Source);
  // The filter is created when missing, and the source's conditions are cloned, so the two
  // definitions share none.
  if (!Filter) Filter = MakeStreamable<tFilterDefinition>();
  Filter->FreeAll();
  Filter->Name = src->Filter ? src->Filter->Name : QString();
  if (src->Filter)
    for (int i = 0; i < src->Filter->Count(); ++i) Filter->Insert(src->Filter->At(i)->Clone());
}

// ---------------------------------------------------------------- tIndexList

const void* tIndexList::KeyOf(const tStreamable* item) const {
  const auto* d = static_cast<const tIndexDefinition*>(item);
  // The sort key is the index number kept in the definition's SortWord, written at each lookup so
  // it matches IndexNumber.
  d->SortWord = static_cast<uint8_t>(d->IndexNumber);
  return &d->SortWord;
}

void tIndexList::Load(tTVStream& s) {
  tSortedWordCollection::Load(s);
  for (int i = 0; s.GetStatus() == 0 && i < Count(); ++i) {
    auto* d = dynamic_cast<tIndexDefinition*>(At(i));
    // A definition with an index number out of range, or one that does not fit the entry format,
    // fails the load.
    if (!d || d->IndexNumber < kMinIndexNumber || d->IndexNumber > kMaxIndexNumber || !d->FitsFormat())
      s.SetError(streamstatus::ReadError, At(i) ? At(i)->GetClassID() : 0);
  }
}

int tIndexList::NextFreeIndexNumber() const {
  // The numbers are sorted, so the first position not holding kMinIndexNumber+i marks a gap;
  // example: with kMinIndexNumber 10, numbers 10, 11, 13 give 12, and 10, 11, 12 give 13.
  for (int i = 0; i < Count(); ++i)
    if (Definition(i)->IndexNumber != i + kMinIndexNumber) return i + kMinIndexNumber;
  return Count() + kMinIndexNumber;
}

tIndexDefinition* tIndexList::AddDefinition(std::unique_ptr<tIndexDefinition>&& Definition) {
  if (!Definition)
    throw EDevException(QStringLiteral("Ungültige Indexdefinitionsinstanz."), QStringLiteral("tIndexList.AddDefinition"));
  const int number = NextFreeIndexNumber();
  const int8_t old = Definition->IndexNumber;
  // Capped at 127 to fit the int8 field; the number is set on the definition because FitsFormat
  // checks it.
  Definition->IndexNumber = static_cast<int8_t>(std::min(number, 127));
  // Numbers above 68 have no membership byte, and key parts beyond the key area would
  // overwrite the entry: such a definition would corrupt the index file.
  if (number > kMaxIndexNumber || !Definition->FitsFormat()) {
    // The old number is restored, so the caller's definition is unchanged when it is rejected.
    Definition->IndexNumber = old;
    RaiseBadDefinition(Definition->Name, QStringLiteral("tIndexList.AddDefinition"));
  }
  tIndexDefinition* raw = Definition.get();
  // Insert places it at its sorted position; the returned pointer is owned by the list.
  Insert(std::unique_ptr<tStreamable>(Definition.release()));
  return raw;
}

int tIndexList::PositionOf(int Number) const {
  // The search key is the number as a byte, as KeyOf builds it; numbers outside 0..127 answer -1
  // without a search.
  const uint16_t key = static_cast<uint8_t>(Number);
  int i = 0;
  if (Number < 0 || Number > 127 || !search(&key, i)) return -1;
  return i;
}

tIndexDefinition* tIndexList::FindDefinition(int Number) const {
  const int i = PositionOf(Number);
  return i < 0 ? nullptr : Definition(i);
}

void tIndexList::DeleteDefinition(int Number) {
  const int i = PositionOf(Number);
  if (i >= 0) AtFree(i);
}

int tIndexList::IndexNumberAt(int Position) const {
  if (Position < 0 || Position >= Count()) return 0;
  return Definition(Position)->IndexNumber;
}

std::optional<tIndexEntry> tIndexList::BuildEntry(int Position, const tStreamable* Object) const {
  if (Position < 0 || Position >= Count()) return std::nullopt;
  return Definition(Position)->BuildIndexEntry(Object);
}

int tIndexList::UpdateEntry(const tStreamable* Object, tIndexEntry& Entry) const {
  // Returns 0 when nothing changed and 1 when Entry was replaced. Returns 2 when the entry should
  // go, because its definition is gone or no longer takes the object.
  const tIndexDefinition* d = FindDefinition(dbimage::GetU16(Entry.data(), 4));
  if (!d) return 2;
  const std::optional<tIndexEntry> e = d->BuildIndexEntry(Object);
  if (!e) return 2;
  if (*e == Entry) return 0;
  Entry = *e;
  return 1;
}

int tIndexList::KeyLength(int Number) const {
  const tIndexDefinition* d = FindDefinition(Number);
  // 0 for an unknown index number.
  return d ? d->KeyLength() : 0;
}

void tIndexList::BuildKey(int Number, const tStreamable* Object, std::vector<uint8_t>& Key, int& KeyLen) const {
  const tIndexDefinition* d = FindDefinition(Number);
  // An unknown index gives an empty key of length 0.
  if (!d) {
    Key.clear();
    KeyLen = 0;
    return;
  }
  d->BuildKeyFromObject(Object, Key, KeyLen);
}

void tIndexList::BuildKeyFromValues(int Number, uint8_t* Key, const void* const* Values, int Count_) const {
  // An unknown index number leaves Key untouched.
  if (const tIndexDefinition* d = FindDefinition(Number)) d->BuildKeyFromValues(Key, Values, Count_);
}

// ---------------------------------------------------------------- tDbObjectIndexList

tDbObjectIndexList::tDbObjectIndexList(const tIndexList* List) : tDBControlObject(1) {
  // The list is cloned, so the control record shares no definitions with the caller's list.
  if (List)
    SetIndexList(List);
  else
    IndexList = MakeStreamable<tIndexList>();
}

tDbObjectIndexList::tDbObjectIndexList(LoadingTag t) : tDBControlObject(t) {}

tDbObjectIndexList::~tDbObjectIndexList() = default;

void tDbObjectIndexList::SetIndexList(const tIndexList* List) {
  std::unique_ptr<tStreamable> c = List ? List->Clone() : nullptr;
  auto* l = dynamic_cast<tIndexList*>(c.get());
  // A null list, or a clone that is not an index list, gives an empty list.
  if (!l) {
    IndexList = MakeStreamable<tIndexList>();
    return;
  }
  c.release();
  IndexList.reset(l);
}

void tDbObjectIndexList::Store(tTVStream& s) const {
  tDbObject::Store(s);
  s.Put(IndexList.get());
}

void tDbObjectIndexList::Load(tTVStream& s) {
  tDbObject::Load(s);
  IndexList.reset();
  if (s.GetStatus() == 0) {
    std::unique_ptr<tStreamable> o = s.Get();
    if (auto* l = dynamic_cast<tIndexList*>(o.get())) {
      o.release();
      IndexList.reset(l);
    } else if (o) {
      s.SetError(streamstatus::ReadError, o->GetClassID());
    }
  }
  // After loading, IndexList is never null: a missing or wrong object gives an empty list, and the
  // wrong one also sets a read error.
  if (!IndexList) IndexList = MakeStreamable<tIndexList>();
}

void RegisterIndexDefinitionClasses() {
  // Each class ID is bound to its loading constructor, so streams can recreate these objects.
  RegisterStreamClass({kDbObjectIndexListClassID, &CreateFromStream<tDbObjectIndexList>});
  RegisterStreamClass({kClassIndexItemClassID, &CreateFromStream<tClassIndexItem>});
  RegisterStreamClass({kFieldIndexItemClassID, &CreateFromStream<tFieldIndexItem>});
  RegisterStreamClass({kIndexDefinitionClassID, &CreateFromStream<tIndexDefinition>});
  RegisterStreamClass({kIndexListClassID, &CreateFromStream<tIndexList>});
  RegisterStreamClass({kFilterDefinitionClassID, &CreateFromStream<tFilterDefinition>});
  RegisterStreamClass({kFilterIndexDefinitionClassID, &CreateFromStream<tFilterIndexDefinition>});
}
