#pragma once
#include <cstring>
#include <type_traits>
// Typed values: a value tagged with a data-type code, as the form engine fetches, shows,
// edits, compares and writes back the fields of any object. Also the small routines around
// data types: type names, time formats and their factors, surcharge formats, time-kind
// types, the comparison of packed dates and times and the undefined-number sentinel.
//
// The "caller's form" of a value, which SetDataValue, GetDataValue and CompareData take as
// an untyped pointer, is by data type:
//   dtByte, dtBoolean, dtChar (a Windows code-page byte), dtZeitart   uint8_t
//   dtWord uint16_t, dtInt16 int16_t, dtInt32 int32_t, dtSingle float
//   dtDouble, dtZeit8, dtDateTime                                   double
//   dtExtended, dtZeit10, dtAddition                                long double (x87 extended)
//   dtShortString, dtPShortString, dtPChar, dtFliesstext            QString
//   dtUhrzeit tUhrzeitRec, dtDatum tDatumRec
//   dtMediaItems  tMediaItems* (a reference, never owned)
//   dtList        tCollection* (a reference, never owned; tListDataValue)
// The typed helpers Set<T>() and Get<T>() wrap these for code that knows its type.

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

#include "base/text/datetimerecords.h"
#include "base/stream/exceptions.h"
#include "base/text/realformats.h"
#include "base/stream/streamable.h"

class tMediaItems;
class tCollection;
class tFieldPath;

// A value outside the range of its target type (for example 300 into a dtByte field). Raised
// where an integer conversion is range-checked and the error is meant to reach the caller.
TALU_DECLARE_EXCEPTION(ERangeError)

// ---- Data-type codes --------------------------------------------------------------------
using tDataType = uint8_t;
inline constexpr tDataType dtClass = 1;
inline constexpr tDataType dtByte = 2;
inline constexpr tDataType dtWord = 3;
inline constexpr tDataType dtInt16 = 4;
inline constexpr tDataType dtInt32 = 5;
inline constexpr tDataType dtSingle = 6;
// 7 is not assigned.
inline constexpr tDataType dtDouble = 8;
inline constexpr tDataType dtExtended = 9;
inline constexpr tDataType dtShortString = 10;
inline constexpr tDataType dtPShortString = 11;
inline constexpr tDataType dtPChar = 12;
inline constexpr tDataType dtMediaItems = 13;
inline constexpr tDataType dtBoolean = 14;
inline constexpr tDataType dtUhrzeit = 15;
inline constexpr tDataType dtDatum = 16;
inline constexpr tDataType dtZeit8 = 17;
inline constexpr tDataType dtZeit10 = 18;
inline constexpr tDataType dtList = 19;
inline constexpr tDataType dtFliesstext = 20;
inline constexpr tDataType dtChar = 21;
inline constexpr tDataType dtZeitart = 22;
inline constexpr tDataType dtDateTime = 23;
inline constexpr tDataType dtAddition = 24;

// The identifier ("dtInt32") and the group caption ("Ganzzahlig"); empty for other codes.
QString GetDataTypeName(tDataType code);
QString GetDataTypeGroupName(tDataType code);

// Text types (10, 11, 12, 20) and number types (2-6, 8, 9, 17, 18, 24).
bool IsTextDataType(tDataType code);
bool IsNumberDataType(tDataType code);

// ---- Undefined number -------------------------------------------------------------------
// GetUndefinedValue and IsUndefinedValue (base/realformats.h): the 80-bit sentinel that
// stands for a missing number in the extended-based types (dtExtended, dtZeit10, dtAddition).

// ---- Time formats -----------------------------------------------------------------------
// Durations are kept in HM (hundredths of a minute); the factor converts a value given in
// the format into HM by multiplication (and HM into the format by division).
enum tZeitFormat : uint8_t {
  zfTM = 0,
  zfHM = 1,
  zfSek = 2,
  zfHStd = 3,
  zfMin = 4,
  zfStd = 5,
  zfTMU = 6,
  zfZStd = 7,
};
QString GetZeitFormatString(int code);       // raises "Ungültiges Zeitformat (%D)."
long double GetZeitFormatFactor(int code);   // raises "Ungültiges Zeitformat (%D)."

// ---- Surcharge formats ------------------------------------------------------------------
// A surcharge of 15 percent is 1.15, 115, 0.15 or 15 in the four formats.
enum tAdditionFormat : uint8_t {
  afFactor = 0,
  afFactorPerCent = 1,
  afAddition = 2,
  afAdditionPerCent = 3,
};
// Raises "Ungültiges Zuschlagsformat (%D)." for a format outside 0..3.
long double ConvertAddition(int fromFormat, int toFormat, long double value);

// ---- Time-kind types --------------------------------------------------------------------
enum tZeitartTyp : uint8_t {
  zaMensch = 0,
  zaMaschine = 1,
  zaMaterial = 2,
};
QString GetZeitartTypStr(int type);  // raises "Ungültiger Zeitarttyp "%S"."

// ---- Packed dates and times -------------------------------------------------------------
// 1, 0 or -1 in chronological order.
int CompareDatum(const tDatumRec& a, const tDatumRec& b);
int CompareUhrzeit(const tUhrzeitRec& a, const tUhrzeitRec& b);

// ---- Typed values -----------------------------------------------------------------------
// Display attributes that the form engine sets on a value (not stored).
struct tDataValueAttributes {
  static constexpr uint8_t FlagFontColor = 1;
  static constexpr uint8_t FlagColor = 2;
  static constexpr uint8_t FlagFontStyle = 4;
  uint8_t Flags = 0;
  uint32_t FontColor = 0;
  uint32_t Color = 0;
  uint8_t FontStyle = 0;
  void SetFontColor(uint32_t c) { FontColor = c; Flags |= FlagFontColor; }
  void SetColor(uint32_t c) { Color = c; Flags |= FlagColor; }
  void SetFontStyle(uint8_t s) { FontStyle = s; Flags |= FlagFontStyle; }
  void Clear() { Flags = 0; }
};

class tDataValue : public tStreamable {
 public:
  static constexpr uint16_t ClassID = 27004;

  explicit tDataValue(tDataType dataType);
  explicit tDataValue(LoadingTag);
  ~tDataValue() override;

  uint16_t GetClassID() const override { return ClassID; }
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;

  // Bytes of the held value; raises "Unbekannter Datentyp (%D)." for types without a size.
  virtual uint16_t GetDataSize() const;
  // The held value in the caller's form (see the top of this file); nullptr without one.
  virtual const void* GetDataPtr() const;
  virtual const void* GetSubValuePtr() const;  // abstract here
  virtual bool HasValue() const;
  virtual void SetHasValue(bool value);
  virtual void LoadData(tTVStream& s);
  virtual void StoreData(tTVStream& s) const;
  virtual bool IsNull() const;
  virtual bool SetNull(bool value);
  virtual bool HasError() const;
  virtual void SetError(bool value);
  virtual QString GetErrorText() const;
  virtual void SetErrorText(const QString& text);
  virtual QString GetErrorCode() const;
  virtual void SetErrorCode(const QString& code);
  // The number for the number types, the sentinel without value, 0 for other types.
  virtual long double GetAsExtended() const;
  // Copies the value into dest (caller's form); false when dest already held it.
  virtual bool GetDataValue(void* dest) const;
  // Takes the value from src (caller's form); index is used by list values only.
  virtual void SetDataValue(const void* src, int32_t index);
  virtual void TransferSubData(tFieldPath* path, bool toObject);  // abstract here
  virtual bool GetSubDataValue(void* dest) const;                  // abstract here
  virtual void SetSubDataValue(const void* src);                   // abstract here
  // Hook before a value is taken; accepts everything.
  virtual void CheckDataValue(const void* src);
  // Sign of (held value - data); -1 without a held value.
  virtual int CompareData(const void* data, bool ignoreCase) const;
  // Sign of (this value - other); an empty value counts as its type's zero value.
  virtual int CompareValue(const tDataValue& other, bool ignoreCase) const;
  virtual bool MatchesPattern(const tDataValue* pattern, int16_t decimals) const;
  // Raises "Datentypen bei Assign nicht identisch." for another type.
  virtual void Assign(const tDataValue& source);
  virtual bool TransferData(void* data, bool toData);
  // Changes the type and converts the held value where possible (else clears it).
  virtual void SetDataType(tDataType newType);
  virtual bool IsUndefined() const;
  virtual void ClearError();

  // A fresh zero-filled block for the fixed-size types.
  void ResetData();
  // Sets the type's zero value: numbers, time kinds, durations and surcharges 0, texts
  // empty, false, all-zero time, date and date-time, a blank for dtChar. dtClass,
  // dtMediaItems and dtList stay without value.
  void SetZeroValue();

  // Typed helpers over SetDataValue / GetDataValue (T must be the caller's form of the type).
  template <class T>
  void Set(const T& v) { SetDataValue(&v, -1); }
  template <class T>
  T Get() const {
    if constexpr (std::is_trivially_copyable_v<T>) {
      // The stored form may be wider than T (a pointer, a 10-byte extended): read into a
      // buffer large enough for any fixed-size type, then take T's bytes.
      alignas(16) unsigned char buf[sizeof(T) > 32 ? sizeof(T) : 32] = {};
      GetDataValue(buf);
      T v;
      std::memcpy(&v, buf, sizeof(T));
      return v;
    } else {
      T v{};
      GetDataValue(&v);
      return v;
    }
  }
  // The value as text for the text types; the empty text otherwise.
  QString GetText() const { return HasValue() && IsTextDataType(DataType) ? text_ : QString(); }

  tDataType DataType = 0;
  QString Name;
  uint8_t Assigned = 0;
  uint8_t DisplayFlag = 0;
  uint8_t Null = 0;
  std::unique_ptr<tDataValueAttributes> Attributes;
  uint8_t ErrorFlag = 0;
  QString ErrorText;
  QString ErrorCode;

 protected:
  // Raises "Unbekannter Datentyp (%D)." naming the routine.
  [[noreturn]] void RaiseUnknownType(const QString& routine) const;
  // Writes the caller's-form value into the held storage, without modified bookkeeping.
  void StoreCallerForm(const void* src);

  bool hasData_ = false;   // the value's Data is not nil
  QByteArray block_;       // fixed-size types: the stored bytes
  QString text_;           // text types
  void* ref_ = nullptr;    // dtMediaItems, dtList: the reference
};

// The value of one element of a list field: List is the list whose elements are addressed,
// Level the index of the list field's element in the field path, ElementValue the value
// through which the element's field is read or written.
class tListDataValue : public tDataValue {
 public:
  static constexpr uint16_t ClassID = 27017;

  tListDataValue();
  explicit tListDataValue(LoadingTag);
  ~tListDataValue() override;

  uint16_t GetClassID() const override { return ClassID; }
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;

  uint16_t GetDataSize() const override { return 0; }
  const void* GetSubValuePtr() const override;
  void SetHasValue(bool value) override;
  bool HasError() const override;
  void SetError(bool value) override;
  QString GetErrorText() const override;
  void SetErrorText(const QString& text) override;
  QString GetErrorCode() const override;
  void SetErrorCode(const QString& code) override;
  bool GetDataValue(void* dest) const override;
  void SetDataValue(const void* src, int32_t index) override;
  void TransferSubData(tFieldPath* path, bool toObject) override;
  bool GetSubDataValue(void* dest) const override;
  void SetSubDataValue(const void* src) override;
  // The element value, first replaced by a new empty value of dataType when it is missing
  // or of another type.
  virtual tDataValue* GetSubValue(tDataType dataType);

  tCollection* List() const { return static_cast<tCollection*>(ref_); }
  int32_t Level = 0;
  std::unique_ptr<tDataValue> ElementValue;
};

// A dtInt32 value preset to 0 that carries an item count for forms; stored as a tDataValue.
class tItemCountDataValue : public tDataValue {
 public:
  tItemCountDataValue();
  int32_t GetCount() const;
  void SetCount(int32_t n);
};

// The text form of a value that MatchesPattern compares: the form engine's conversion with
// its default options, width 20 and the given decimals. The data-description engine
// installs it at start-up; without it MatchesPattern raises.
using tDataValuePatternTextFn = std::function<QString(const tDataValue& value, int16_t decimals)>;
void SetDataValuePatternTextSource(tDataValuePatternTextFn fn);

// Registers 27004 and 27017.
void RegisterDataValueClasses();
