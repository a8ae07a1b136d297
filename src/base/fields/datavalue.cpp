/*
 * Holds one typed field value, with free helpers that name, size, compare and convert the data
 * types. A tDataValue keeps its data in one of three places according to its type: text types in a
 * QString, media items and lists as a raw pointer, and every other type as a byte block of the
 * type's fixed size. hasData_ says whether that place holds a value; Assigned, Null and the error
 * fields sit beside it. SetHasValue creates or drops the storage, and SetDataValue compares new
 * data with the old to set the modified flag before storing it. tListDataValue points at a list
 * and moves one element's data through its ElementValue.
 */
#include "base/fields/datavalue.h"

#include "base/fields/fieldpath.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "base/text/codepage.h"
#include "base/text/delphiformat.h"
#include "base/stream/streamregistry.h"
#include "base/collections/stringcollection.h"
#include "base/text/stringroutines.h"
#include "platform/beep.h"
#include "platform/hooks.h"
#include "base/stream/tvstream.h"

namespace {

struct TypeInfo {
  const char* Name;
  const char* Group;
};

// Index: the data-type code 0..24.
const TypeInfo kTypes[] = {
    {"", ""},
    {"dtClass", "Klasse"},
    {"dtByte", "Ganzzahlig"},
    {"dtWord", "Ganzzahlig"},
    {"dtInt16", "Ganzzahlig"},
    {"dtInt32", "Ganzzahlig"},
    {"dtSingle", "Gleitkommazahl"},
    {"", ""},
    {"dtDouble", "Gleitkommazahl"},
    {"dtExtended", "Gleitkommazahl"},
    {"dtShortString", "Text"},
    {"dtPShortString", "Text"},
    {"dtPChar", "Text"},
    {"dtMediaItems", "Mediacontainer"},
    {"dtBoolean", "Logisch"},
    {"dtUhrzeit", "Uhrzeit"},
    {"dtDatum", "Datum"},
    {"dtZeit8", "Zeit"},
    {"dtZeit10", "Zeit"},
    {"dtList", "Liste"},
    {"dtFliesstext", "Fließtext"},
    {"dtChar", "Zeichen"},
    {"dtZeitart", "Zeitart"},
    {"dtDateTime", "Datum/Uhrzeit"},
    {"dtAddition", "Zuschlag"},
};

// Stored size of the fixed-size types; 0 for types without a fixed size.
int FixedSize(tDataType t) {
  switch (t) {
    case dtByte: case dtBoolean: case dtChar: case dtZeitart: return 1;
    case dtWord: case dtInt16: return 2;
    case dtInt32: case dtSingle: case dtUhrzeit: case dtDatum: return 4;
    case dtDouble: case dtZeit8: case dtDateTime: return 8;
    case dtExtended: case dtZeit10: case dtAddition: return 10;
    // dtClass, the text types, dtMediaItems and dtList land here; GetDataSize then sizes text from
    // its length and raises for the codes it cannot size.
    default: return 0;
  }
}

bool IsShortTextType(tDataType t) { return t == dtShortString || t == dtPShortString; }
bool IsLongTextType(tDataType t) { return t == dtPChar || t == dtFliesstext; }
bool IsExtendedType(tDataType t) { return t == dtExtended || t == dtZeit10 || t == dtAddition; }

long double ReadExtendedBytes(const void* p) {
  return UnpackExtended(static_cast<const uint8_t*>(p));
}

template <class T>
T ReadAs(const void* p) {
  T v;
  // memcpy reads without going through a misaligned or differently typed pointer; p must hold at
  // least sizeof(T) bytes.
  std::memcpy(&v, p, sizeof v);
  return v;
}

template <class T>
int Sign(T a, T b) {
  // Answers 1, -1 or 0; a NaN on either side is neither greater nor less, so it gives 0.
  return a > b ? 1 : (a < b ? -1 : 0);
}

// The number of a number-type block as extended.
long double NumberFromBytes(tDataType t, const void* p) {
  // dtBoolean, dtChar, dtUhrzeit, dtDatum and dtDateTime are not read as numbers here and give 0.
  switch (t) {
    case dtByte: case dtZeitart: return ReadAs<uint8_t>(p);
    case dtWord: return ReadAs<uint16_t>(p);
    case dtInt16: return ReadAs<int16_t>(p);
    case dtInt32: return ReadAs<int32_t>(p);
    case dtSingle: return ReadAs<float>(p);
    case dtDouble: case dtZeit8: return ReadAs<double>(p);
    case dtExtended: case dtZeit10: case dtAddition: return ReadExtendedBytes(p);
    default: return 0;
  }
}

tDataValuePatternTextFn& patternTextSource() {
  // A function-local static, so the hook exists on first use whatever the order of static
  // initialization; it stays empty until SetDataValuePatternTextSource installs one.
  static tDataValuePatternTextFn fn;
  return fn;
}

}  // namespace

// ---- Free routines ----------------------------------------------------------------------

QString GetDataTypeName(tDataType code) {
  // Codes past the table's 25 entries give an empty name instead of reading outside the table;
  // codes 0 and 7 have empty entries as well.
  return code < std::size(kTypes) ? QString::fromUtf8(kTypes[code].Name) : QString();
}

QString GetDataTypeGroupName(tDataType code) {
  return code < std::size(kTypes) ? QString::fromUtf8(kTypes[code].Group) : QString();
}

bool IsTextDataType(tDataType code) { return IsShortTextType(code) || IsLongTextType(code); }

// dtZeitart is not a number here, although GetAsExtended still reads it as one.
bool IsNumberDataType(tDataType code) {
  switch (code) {
    case dtByte: case dtWord: case dtInt16: case dtInt32: case dtSingle: case dtDouble:
    case dtExtended: case dtZeit8: case dtZeit10: case dtAddition:
      return true;
    default:
      return false;
  }
}

QString GetZeitFormatString(int code) {
  static const char* const kTexts[] = {"Min/1000", "HM", "Sek", "Std/100",
                                       "Min", "Std", "TMU", "Std/10"};
  // Only codes 0 to 7 index the table; any other code raises a developer exception naming this
  // routine.
  if (code < 0 || code > 7)
    throw EDevException::CreateFmt(QStringLiteral("Ungültiges Zeitformat (%D)."), {code},
                                   QStringLiteral("GetZeitFormatString"));
  return QString::fromLatin1(kTexts[code]);
}

long double GetZeitFormatFactor(int code) {
  // Each of the eight formats maps to a fixed factor, e.g. zfSek gives 100/60 ≈ 1.6667 and zfStd
  // gives 6000; any other code raises.
  switch (code) {
    case zfTM: return 0.1L;
    case zfHM: return 1.0L;
    case zfSek: return 100.0L / 60.0L;
    case zfHStd: return 60.0L;
    case zfMin: return 100.0L;
    case zfStd: return 6000.0L;
    case zfTMU: return 0.06L;
    case zfZStd: return 600.0L;
    default:
      throw EDevException::CreateFmt(QStringLiteral("Ungültiges Zeitformat (%D)."), {code},
                                     QStringLiteral("GetZeitFormatFactor"));
  }
}

long double ConvertAddition(int from, int to, long double f) {
  // Both formats must lie in 0 to 3 before any conversion, and equal formats answer f unchanged.
  for (int format : {from, to})
    if (format < 0 || format > 3)
      throw EDevException::CreateFmt(QStringLiteral("Ungültiges Zuschlagsformat (%D)."),
                                     {format}, QStringLiteral("ConvertAddition"));
  if (from == to) return f;
  // The formulas of the conversion table, one per pair of formats.
  switch (from * 4 + to) {
    // from * 4 + to gives each ordered pair its own case. Example: from 3 to 1 is case 13 and
    // answers f + 100; from 1 to 2 with f = 150 gives 150 / 100 - 1 = 0.5.
    case 0 * 4 + 1: return f * 100;
    case 0 * 4 + 2: return f - 1;
    case 0 * 4 + 3: return (f - 1) * 100;
    case 1 * 4 + 0: return f / 100;
    case 1 * 4 + 2: return f / 100 - 1;
    case 1 * 4 + 3: return f - 100;
    case 2 * 4 + 0: return f + 1;
    case 2 * 4 + 1: return (f + 1) * 100;
    case 2 * 4 + 3: return f * 100;
    case 3 * 4 + 0: return f / 100 + 1;
    case 3 * 4 + 1: return f + 100;
    case 3 * 4 + 2: return f / 100;
  }
  // Reached only for equal formats, which already returned above, since all twelve unequal pairs
  // have a case.
  return f;
}

QString GetZeitartTypStr(int type) {
  // Any type other than the three named kinds raises, with the number as text in the message.
  switch (type) {
    case zaMensch: return QStringLiteral("Mensch");
    case zaMaschine: return QStringLiteral("Maschine");
    case zaMaterial: return QStringLiteral("Material");
  }
  throw EDevException::CreateFmt(QStringLiteral("Ungültiger Zeitarttyp \"%S\"."),
                                 {QString::number(type)}, QStringLiteral("GetZeitartTypStr"));
}

int CompareDatum(const tDatumRec& a, const tDatumRec& b) {
  // The record read as a little-endian signed 32-bit number: year, month, day from the top.
  auto key = [](const tDatumRec& d) {
    return static_cast<int32_t>((static_cast<uint32_t>(d.Jahr) << 16) |
                                (static_cast<uint32_t>(d.Monat) << 8) | d.Tag);
  };
  // Example: Jahr 1, Monat 2, Tag 3 gives key 65536 + 512 + 3 = 66051, which ranks below Jahr 1,
  // Monat 3, Tag 0 at 66304.
  return Sign(key(a), key(b));
}

int CompareUhrzeit(const tUhrzeitRec& a, const tUhrzeitRec& b) {
  auto key = [](const tUhrzeitRec& t) {
    // Hours take the top byte, followed by minutes, seconds and hundredths, so the key orders
    // times as a clock does: 1:02:00.00 gives 0x01020000 and ranks above 0:59:59.99.
    return static_cast<int32_t>((static_cast<uint32_t>(t.Stunde) << 24) |
                                (static_cast<uint32_t>(t.Minute) << 16) |
                                (static_cast<uint32_t>(t.Sekunde) << 8) | t.Hundertstel);
  };
  return Sign(key(a), key(b));
}

void SetDataValuePatternTextSource(tDataValuePatternTextFn fn) {
  // The platform hook is told whether a source is being installed or cleared before the stored
  // function is replaced.
  platform::noteHook("SetDataValuePatternTextSource", static_cast<bool>(fn));
  patternTextSource() = std::move(fn);
}

// ---- tDataValue -------------------------------------------------------------------------

tDataValue::tDataValue(tDataType dataType)
    : DataType(dataType), Attributes(std::make_unique<tDataValueAttributes>()) {}

// DataType is left for Load to read; the attributes object is made here because Load's first call,
// SetHasValue(false), clears it.
tDataValue::tDataValue(LoadingTag t)
    : tStreamable(t), Attributes(std::make_unique<tDataValueAttributes>()) {}

tDataValue::~tDataValue() = default;

void tDataValue::RaiseUnknownType(const QString& routine) const {
  throw EDevException::CreateFmt(QStringLiteral("Unbekannter Datentyp (%D)."), {DataType},
                                 routine);
}

void tDataValue::Store(tTVStream& s) const {
  // Layout: type byte, name, a byte that is 1 or 0 for has-value, then the data only when it is
  // present; Load reads in the same order.
  s.WriteU8(DataType);
  s.WriteStr(Name);
  const bool has = HasValue();
  s.WriteU8(has ? 1 : 0);
  if (has) StoreData(s);
}

void tDataValue::Load(tTVStream& s) {
  // This runs under the type held before loading, so it clears whichever storage that type used
  // and leaves hasData_ false.
  SetHasValue(false);
  DataType = s.ReadU8();
  Name = s.ReadStr();
  // The data is read only when the flag byte is exactly 1 and the stream has not failed; otherwise
  // the value stays empty.
  if (s.ReadU8() == 1 && s.GetStatus() == 0) LoadData(s);
}

uint16_t tDataValue::GetDataSize() const {
  if (const int n = FixedSize(DataType)) return static_cast<uint16_t>(n);
  // Short text counts one more than its characters, e.g. a 3-character text gives 4.
  if (IsShortTextType(DataType)) return static_cast<uint16_t>(text_.size() + 1);
  if (IsLongTextType(DataType))
    return hasData_ ? static_cast<uint16_t>(std::min<qsizetype>(text_.size() + 1, 65535)) : 0;
  if (DataType == dtMediaItems) return 0;
  // dtClass, dtList and unknown codes raise here.
  RaiseUnknownType(QStringLiteral("tDataValue.GetDataSize)"));
}

const void* tDataValue::GetDataPtr() const {
  // The target depends on the type: a QString for text, the stored pointer for media and lists,
  // the byte block otherwise; nullptr when nothing is held.
  if (IsTextDataType(DataType)) return hasData_ ? &text_ : nullptr;
  if (DataType == dtMediaItems || DataType == dtList) return ref_ ? &ref_ : nullptr;
  return hasData_ ? block_.constData() : nullptr;
}

const void* tDataValue::GetSubValuePtr() const {
  RaiseAbstractError(QStringLiteral("tDataValue"), QStringLiteral("GetSubValuePtr"));
}

bool tDataValue::HasValue() const { return hasData_; }

// Clearing also resets the attributes and the display flag. Setting only allocates a zero-filled
// block for fixed-size types, because text and pointer types receive data only when it is stored.
void tDataValue::SetHasValue(bool value) {
  Assigned = value ? 1 : 0;
  if (!value) {
    Attributes->Clear();
    DisplayFlag = 0;
  }
  if (IsTextDataType(DataType)) {
    if (!value) {
      text_.clear();
      hasData_ = false;
    }
    return;
  }
  if (DataType == dtMediaItems || DataType == dtList) {
    if (!value) {
      ref_ = nullptr;
      hasData_ = false;
    }
    return;
  }
  // Setting keeps an existing block untouched, which is why ResetData clears before setting to get
  // zero bytes.
  if (value && !hasData_) {
    const uint16_t n = GetDataSize();
    if (n > 0) {
      block_ = QByteArray(n, '\0');
      hasData_ = true;
    }
  } else if (!value && hasData_) {
    block_.clear();
    hasData_ = false;
  }
}

void tDataValue::LoadData(tTVStream& s) {
  // A stored text of length 0 reads as no text at all (nil), so the value holds none.
  if (IsShortTextType(DataType)) {
    text_ = s.ReadStr();
    hasData_ = !text_.isEmpty();
  } else if (IsLongTextType(DataType)) {
    text_ = s.ReadPChar();
    hasData_ = !text_.isEmpty();
  } else {
    // Allocates the block of the type's fixed size before the bytes are copied in.
    SetHasValue(true);
    const uint16_t n = GetDataSize();
    if (n > 0) {
      const QByteArray bytes = s.ReadBytes(n);
      // Only the bytes actually read are copied; the rest of the block keeps its earlier contents,
      // which are zero after Load's clearing.
      std::memcpy(block_.data(), bytes.constData(), static_cast<size_t>(bytes.size()));
      // A value cut off by the end of the stream is a read error, not a value.
      if (bytes.size() < n && s.GetStatus() == 0) s.SetError(streamstatus::ReadError, 0);
    }
  }
}

void tDataValue::StoreData(tTVStream& s) const {
  if (IsShortTextType(DataType)) {
    s.WriteStr(text_);
  } else if (IsLongTextType(DataType)) {
    s.WritePChar(text_);
  } else {
    const uint16_t n = GetDataSize();
    // Writes exactly the fixed size, the same count LoadData reads back.
    if (n > 0) s.WriteBytes(block_.left(n));
  }
}

// A value without data always counts as null. The Null flag can only change while data is present,
// and SetNull answers whether data was present.
bool tDataValue::IsNull() const { return Null != 0 || !HasValue(); }

bool tDataValue::SetNull(bool value) {
  if (HasValue()) Null = value ? 1 : 0;
  return HasValue();
}

bool tDataValue::HasError() const { return ErrorFlag != 0; }
void tDataValue::SetError(bool value) { ErrorFlag = value ? 1 : 0; }
QString tDataValue::GetErrorText() const { return ErrorText; }
void tDataValue::SetErrorText(const QString& text) { ErrorText = text; }
QString tDataValue::GetErrorCode() const { return ErrorCode; }
void tDataValue::SetErrorCode(const QString& code) { ErrorCode = code; }

long double tDataValue::GetAsExtended() const {
  // Without data, the value of GetUndefinedValue comes back instead of 0, so a missing number can
  // be told apart from a zero.
  if (!HasValue()) return GetUndefinedValue();
  if (IsNumberDataType(DataType) || DataType == dtZeitart)
    return NumberFromBytes(DataType, block_.constData());
  // Text, dates, times, dtBoolean and dtChar give 0.
  return 0;
}

bool tDataValue::GetDataValue(void* dest) const {
  if (!dest) return false;
  // When dest already equals the held value, nothing is written and false comes back, so true
  // means dest changed. With no value, CompareData answers -1, and dest receives an empty text,
  // nullptr or zero bytes.
  if (CompareData(dest, false) == 0) return false;
  if (IsTextDataType(DataType)) {
    *static_cast<QString*>(dest) = hasData_ ? text_ : QString();
  } else if (DataType == dtMediaItems || DataType == dtList) {
    *static_cast<void**>(dest) = ref_;
  } else {
    const uint16_t n = GetDataSize();
    if (hasData_)
      std::memcpy(dest, block_.constData(), n);
    else
      std::memset(dest, 0, n);
  }
  return true;
}

void tDataValue::StoreCallerForm(const void* src) {
  if (IsShortTextType(DataType)) {
    // Short text is cut to 255 characters. Here an empty text still counts as held, unlike in
    // LoadData.
    text_ = static_cast<const QString*>(src)->left(255);
    hasData_ = true;
  } else if (IsLongTextType(DataType)) {
    text_ = *static_cast<const QString*>(src);
    hasData_ = true;
  } else if (DataType == dtMediaItems || DataType == dtList) {
    ref_ = *static_cast<void* const*>(src);
    // A null pointer leaves the value without data.
    hasData_ = ref_ != nullptr;
  } else {
    SetHasValue(true);
    const uint16_t n = GetDataSize();
    if (n > 0) std::memcpy(block_.data(), src, n);
  }
}

void tDataValue::SetDataValue(const void* src, int32_t) {
  if (!src) return;
  // CheckDataValue runs first, and the comparison with the old data must come before
  // StoreCallerForm overwrites it; a value that had no data is always marked modified.
  Assigned = 1;
  CheckDataValue(src);
  if (HasValue()) {
    SetModified(CompareData(src, false) != 0);
  } else {
    SetHasValue(true);
    SetModified(true);
  }
  StoreCallerForm(src);
}

void tDataValue::TransferSubData(tFieldPath*, bool) {
  RaiseAbstractError(QStringLiteral("tDataValue"), QStringLiteral("TransferSubData"));
}

bool tDataValue::GetSubDataValue(void*) const {
  RaiseAbstractError(QStringLiteral("tDataValue"), QStringLiteral("GetSubDataValue"));
}

void tDataValue::SetSubDataValue(const void*) {
  RaiseAbstractError(QStringLiteral("tDataValue"), QStringLiteral("SetSubDataValue"));
}

void tDataValue::CheckDataValue(const void*) {}

int tDataValue::CompareData(const void* data, bool ignoreCase) const {
  // A value without data sorts below anything, and a null data pointer sorts below a present
  // value.
  if (!HasValue()) return -1;
  if (!data) return 1;
  const char* p = block_.constData();
  switch (DataType) {
    case dtByte: case dtBoolean: case dtChar: case dtZeitart:
      return Sign(ReadAs<uint8_t>(p), ReadAs<uint8_t>(data));
    case dtWord: return Sign(ReadAs<uint16_t>(p), ReadAs<uint16_t>(data));
    case dtInt16: return Sign(ReadAs<int16_t>(p), ReadAs<int16_t>(data));
    case dtInt32: return Sign(ReadAs<int32_t>(p), ReadAs<int32_t>(data));
    case dtSingle: return Sign(ReadAs<float>(p), ReadAs<float>(data));
    case dtDouble: case dtZeit8: case dtDateTime:
      return Sign(ReadAs<double>(p), ReadAs<double>(data));
    case dtExtended: case dtZeit10: case dtAddition:
      return Sign(ReadExtendedBytes(p), ReadExtendedBytes(data));
    case dtShortString: case dtPShortString: {
      const QString& other = *static_cast<const QString*>(data);
      // Case is ignored by comparing the German upper-case forms through the locale comparison.
      if (ignoreCase) return LocaleCompareStr(UpperCaseGerman(text_), UpperCaseGerman(other));
      return LocaleCompareStr(text_, other);
    }
    case dtPChar: case dtFliesstext: {
      const QString& other = *static_cast<const QString*>(data);
      // When case is ignored, long texts compare only their first 255 characters; otherwise they
      // compare in full.
      if (ignoreCase)
        return LocaleCompareStr(UpperCaseGerman(text_.left(255)),
                                 UpperCaseGerman(other.left(255)));
      return LocaleCompareStr(text_, other);
    }
    case dtMediaItems:
      // Media items are only equal or unequal, and -1 stands for any difference.
      return ref_ == *static_cast<void* const*>(data) ? 0 : -1;
    case dtUhrzeit: return CompareUhrzeit(ReadAs<tUhrzeitRec>(p), ReadAs<tUhrzeitRec>(data));
    case dtDatum: return CompareDatum(ReadAs<tDatumRec>(p), ReadAs<tDatumRec>(data));
    // dtClass, dtList and unknown codes compare as equal.
    default: return 0;
  }
}

int tDataValue::CompareValue(const tDataValue& other, bool ignoreCase) const {
  const bool mine = HasValue();
  const bool theirs = other.HasValue();
  if (mine && theirs) return CompareData(other.GetDataPtr(), ignoreCase);
  if (!mine && !theirs) return 0;
  // The missing one counts as the zero value of the present one's type.
  const tDataValue& present = mine ? *this : other;
  tDataValue zero(present.DataType);
  zero.SetZeroValue();
  if (!zero.HasValue()) return mine ? 1 : -1;  // a type without a zero value
  const int r = present.CompareData(zero.GetDataPtr(), ignoreCase);
  // Example: an Int32 value of 5 against one without data compares 5 with 0 and answers 1; with
  // the sides swapped, the sign flips to -1.
  return mine ? r : -r;
}

bool tDataValue::MatchesPattern(const tDataValue* pattern, int16_t decimals) const {
  // A pattern or value without data never matches.
  if (!pattern || !pattern->HasValue() || !HasValue()) return false;
  const auto& fn = patternTextSource();
  if (!fn)
    throw EDevException(QStringLiteral("Keine Textumwandlung für Datenwerte installiert."),
                        QStringLiteral("tDataValue.MatchesPattern"));
  // Both values are turned to text by the installed source with the same decimals, and the
  // pattern's text serves as the mask.
  return MatchMask(fn(*pattern, decimals), fn(*this, decimals));
}

void tDataValue::Assign(const tDataValue& source) {
  // Differing types beep and raise before anything changes.
  if (source.DataType != DataType) {
    platform::Beep();
    throw EDevException(QStringLiteral("Datentypen bei Assign nicht identisch."),
                        QStringLiteral("tDataValue.Assign"));
  }
  if (!source.HasValue())
    SetHasValue(false);
  else
    SetDataValue(source.GetDataPtr(), -1);
  // The error state is copied after the data, because SetDataValue leaves the error fields alone.
  ErrorFlag = source.ErrorFlag;
  ErrorText = source.ErrorText;
  ErrorCode = source.ErrorCode;
}

bool tDataValue::TransferData(void* data, bool toData) {
  // Reading into data answers whether data changed; writing from data always answers false.
  if (toData) return GetDataValue(data);
  SetDataValue(data, -1);
  return false;
}

void tDataValue::SetDataType(tDataType newType) {
  if (newType == DataType) return;
  if (!HasValue()) {
    DataType = newType;
    return;
  }
  // Text to text keeps the characters and changes only the storage form.
  if (IsTextDataType(DataType) && IsTextDataType(newType)) {
    // Into the short-string form only the first 255 characters fit.
    if (IsShortTextType(newType)) text_ = text_.left(255);
    DataType = newType;
    return;
  }
  if (IsNumberDataType(DataType) && IsNumberDataType(newType)) {
    // A number changes type through its extended form: the old block is dropped, the type
    // switched, and the value set again only if the new type can hold it.
    const long double x = GetAsExtended();
    SetHasValue(false);
    DataType = newType;
    if (IsExtendedType(newType)) {
      Set(x);
      return;
    }
    // A missing number stays missing in the types that cannot represent it.
    if (IsUndefinedValue(x) || std::isnan(x)) return;
    // Example: 2.5 rounds to 2 and 3.5 to 4 under the default rounding mode; 300 into dtByte is
    // out of range, so the value is left without data.
    auto setInt = [&](long double lo, long double hi, auto tag) {
      const long double r = std::nearbyint(x);  // halves to even
      if (r < lo || r > hi) return;
      Set(static_cast<decltype(tag)>(r));
    };
    switch (newType) {
      case dtByte: setInt(0, 255, uint8_t{}); break;
      case dtWord: setInt(0, 65535, uint16_t{}); break;
      case dtInt16: setInt(-32768, 32767, int16_t{}); break;
      case dtInt32: setInt(-2147483648.0L, 2147483647.0L, int32_t{}); break;
      case dtSingle:
        if (std::fabs(x) <= std::numeric_limits<float>::max()) Set(static_cast<float>(x));
        break;
      default:  // dtDouble, dtZeit8
        if (std::fabs(x) <= std::numeric_limits<double>::max()) Set(static_cast<double>(x));
        break;
    }
    return;
  }
  // Any other change of type drops the value.
  SetHasValue(false);
  DataType = newType;
}

bool tDataValue::IsUndefined() const {
  if (!HasValue()) return true;
  // Only the 10-byte types are checked for the undefined marker; every other type that has data is
  // never undefined.
  if (IsExtendedType(DataType)) return IsUndefinedValue(GetAsExtended());
  return false;
}

void tDataValue::ClearError() {
  SetError(false);
  SetErrorText(QString());
  SetErrorCode(QString());
}

void tDataValue::ResetData() {
  // Clearing first makes SetHasValue(true) allocate a fresh zero block for fixed-size types; text
  // and pointer types end without data.
  SetHasValue(false);
  SetHasValue(true);
}

void tDataValue::SetZeroValue() {
  switch (DataType) {
    // Class, media and list types have no zero value and are left as they are.
    case dtClass: case dtMediaItems: case dtList:
      return;
    case dtShortString: case dtPShortString: case dtPChar: case dtFliesstext:
      Set(QString());
      return;
    case dtChar:
      // The zero of dtChar is a space (32), not byte 0.
      Set(uint8_t{32});
      return;
    default:
      if (FixedSize(DataType) == 0) RaiseUnknownType(QStringLiteral("tDataValue.GetDataSize)"));
      // Every other fixed-size type has all-zero bytes as its zero value.
      SetDataValue(QByteArray(FixedSize(DataType), '\0').constData(), -1);
  }
}

// ---- tListDataValue ---------------------------------------------------------------------

tListDataValue::tListDataValue() : tDataValue(dtList) {}
tListDataValue::tListDataValue(LoadingTag t) : tDataValue(t) {}
tListDataValue::~tListDataValue() = default;

void tListDataValue::Store(tTVStream& s) const {
  // The element value follows the base data, the order in which Load reads it back.
  tDataValue::Store(s);
  s.Put(ElementValue.get());
}

void tListDataValue::Load(tTVStream& s) {
  tDataValue::Load(s);
  auto obj = s.Get();
  // An object of another class is freed, and ElementValue ends empty.
  ElementValue.reset(dynamic_cast<tDataValue*>(obj.get()));
  if (ElementValue) obj.release();
}

const void* tListDataValue::GetSubValuePtr() const {
  return ElementValue ? ElementValue->GetDataPtr() : nullptr;
}

void tListDataValue::SetHasValue(bool value) {
  tDataValue::SetHasValue(value);
  // The element value is cleared or set together with the list value.
  if (ElementValue) ElementValue->SetHasValue(value);
}

// Error state lives only in the element value; without one, no error is reported and the setters
// do nothing.
bool tListDataValue::HasError() const { return ElementValue && ElementValue->HasError(); }
void tListDataValue::SetError(bool value) {
  if (ElementValue) ElementValue->SetError(value);
}
QString tListDataValue::GetErrorText() const {
  return ElementValue ? ElementValue->GetErrorText() : QString();
}
void tListDataValue::SetErrorText(const QString& text) {
  if (ElementValue) ElementValue->SetErrorText(text);
}
QString tListDataValue::GetErrorCode() const {
  return ElementValue ? ElementValue->GetErrorCode() : QString();
}
void tListDataValue::SetErrorCode(const QString& code) {
  if (ElementValue) ElementValue->SetErrorCode(code);
}

bool tListDataValue::GetDataValue(void* dest) const {
  if (!dest) return false;
  void*& target = *static_cast<void**>(dest);
  // Compares pointers only, and answers whether the caller's pointer changed.
  if (target == ref_) return false;
  target = ref_;
  return true;
}

void tListDataValue::SetDataValue(const void* src, int32_t index) {
  // A negative index raises before anything changes; otherwise the index is kept in Level and
  // later passed to the element's TransferFieldData.
  if (index < 0) throw Exception(QStringLiteral("Ungültiger Pfadindex (tListDataValue.SetDataValue)."));
  Assigned = 1;
  ref_ = src ? *static_cast<void* const*>(src) : nullptr;
  hasData_ = ref_ != nullptr;
  Level = index;
}

void tListDataValue::TransferSubData(tFieldPath* path, bool toObject) {
  tCollection* list = List();
  // The path's list index counts from 1, so index 1 reaches list item 0; index 3 in a list of 2
  // fails the range check.
  if (list && ElementValue && path && path->InList(false)) {
    const int32_t index = path->GetListIndex();
    if (index >= 1 && index <= list->Count()) {
      if (tStreamable* element = list->At(index - 1)) {
        element->TransferFieldData(path, ElementValue.get(), toObject, Level);
        // The list value holds a value; the element value keeps what the element answered.
        tDataValue::SetHasValue(true);
        return;
      }
    }
  }
  // Any failed step (no list, no element value, an unsuitable path or a missing element) clears
  // both the list value and the element value.
  SetHasValue(false);
}

bool tListDataValue::GetSubDataValue(void* dest) const {
  return ElementValue ? ElementValue->GetDataValue(dest) : false;
}

void tListDataValue::SetSubDataValue(const void* src) {
  if (!ElementValue)
    throw EDevException(QStringLiteral("Ungültiges Datenwert-Objekt."),
                        QStringLiteral("tListDataValue.SetSubDataValue"));
  ElementValue->SetDataValue(src, -1);
}

tDataValue* tListDataValue::GetSubValue(tDataType dataType) {
  // A missing element value, or one of another type, is replaced by a new empty one, and the old
  // one is freed.
  if (!ElementValue || ElementValue->DataType != dataType)
    ElementValue = std::make_unique<tDataValue>(dataType);
  return ElementValue.get();
}

// ---- tItemCountDataValue ----------------------------------------------------------------

tItemCountDataValue::tItemCountDataValue() : tDataValue(dtInt32) { SetCount(0); }

int32_t tItemCountDataValue::GetCount() const { return Get<int32_t>(); }

void tItemCountDataValue::SetCount(int32_t n) { Set(n); }

// ---- Registration -----------------------------------------------------------------------

void RegisterDataValueClasses() {
  // Only these two classes are registered here; tItemCountDataValue is not.
  RegisterStreamClass({tDataValue::ClassID, &CreateFromStream<tDataValue>});
  RegisterStreamClass({tListDataValue::ClassID, &CreateFromStream<tListDataValue>});
}
