#pragma once
// Typed values to text and back under one set of rules, so that a value reads the same on a
// screen mask, in a printed form, in a text export or import and in a text search; and the
// date formats of the import and export definitions. No routine keeps state between calls.

#include <QString>
#include <cstdint>

#include "base/fields/datavalue.h"
#include "base/text/datetimerecords.h"

class tDataFieldAttributes;

// ---- Conversion options -----------------------------------------------------------------
struct tDataValueConvertOptions {
  bool ShowZero = true;            // a zero number, time or date is written (else empty)
  int16_t Decimals = 0;            // decimals of floating values
  int32_t Width = 10;              // field width for floating values
  uint8_t ZeitFormat = zfHM;       // display unit of durations
  uint8_t ZeitartTyp = zaMensch;   // the time-kind list that time-kind numbers refer to
  uint8_t AdditionFormat = afAdditionPerCent;  // display format of surcharges
  QString TrueText = QStringLiteral("Ja");
  QString FalseText = QStringLiteral("Nein");
  bool UpperCase = false;          // the text is upper-cased (text input before parsing)
};

void InitDataValueConvertOptions(tDataValueConvertOptions& options);
// Upper case of the Windows code page: every letter whose capital the code page holds
// (é becomes É, ß and µ stay).
QString UpperCaseAnsi(const QString& s);
// The defaults, then ShowZero, Decimals, Width, ZeitFormat, AdditionFormat and UpperCase of
// the layout's field attributes when given. Defined with the field attributes.
void InitConvertOptionsFromAttributes(tDataValueConvertOptions& options,
                                      const tDataFieldAttributes* attributes);

// ---- Values and texts -------------------------------------------------------------------
// The value as text by its data type. False only for a nil value (the text is then empty).
// Raises "Unbekannter Datentyp (%D)." for dtClass, dtMediaItems, dtList and unknown codes.
bool GetDataValueAsStr(const tDataValue* value, const tDataValueConvertOptions& options,
                       QString& text);
// Parses text into the value by its data type; false for a nil value or a text that cannot
// be parsed (the value then keeps its content). An integer beyond the range of a dtByte,
// dtWord or dtInt16 value raises ERangeError.
bool SetDataValueAsStr(tDataValue* value, const QString& text,
                       const tDataValueConvertOptions& options);

// Reads or writes the value in its type's caller's form (base/datavalue.h); with inList the
// value is a list value and its current element's value is read or written.
bool GetDataValue(const tDataValue* value, bool inList, void* buffer);
void SetDataValue(tDataValue* value, bool inList, const void* buffer);
// Clears the value, then gives it a copy of def when def holds a value, else its type's zero
// value (tDataValue::SetZeroValue).
void SetDataValueDefault(tDataValue* value, const tDataValue* def);

// The text form that MatchesPattern of base/datavalue.h compares (installed at start-up).
QString DataValuePatternText(const tDataValue& value, int16_t decimals);
void InstallFormValueConversions();

// ---- Time kinds ---------------------------------------------------------------------------
// The time-kind lists as the conversions see them (lists 0 human, 1 machine, 2 material;
// numbers 1-based). The master data install the source: the time kinds of the master-data
// application object, or the default time kinds while none are loaded. Without a source
// there are no time kinds: codes are empty and no code is found.
class tZeitartAccess {
 public:
  virtual ~tZeitartAccess() = default;
  virtual int GetCount(uint8_t list) const = 0;
  // The trimmed code of time kind `number`; empty for an invalid number.
  virtual QString GetCode(uint8_t list, int number) const = 0;
  virtual QString GetName(uint8_t list, int number) const = 0;
  // The 1-based number of the first time kind whose trimmed code equals the trimmed code; 0
  // when there is none.
  virtual int FindCode(uint8_t list, const QString& code) const = 0;
};
void SetZeitartAccess(const tZeitartAccess* access);
const tZeitartAccess* ZeitartAccess();

// ---- Date formats -------------------------------------------------------------------------
// "TT.MM.JJJJ" (the default), "TT.MM.JJ", "JJJJMMTT", "JJMMTT", "MM-TT-JJJJ", "MM-TT-JJ";
// format names are compared trimmed and upper-cased.
inline constexpr const char* kDefaultDatumFormat = "TT.MM.JJJJ";
bool IsDatumFormat(const QString& format);
// Raises "Ungültiges Datumsformat "%S"." for an unknown format.
void DatumToStr(const QString& format, const tDatumRec& date, QString& text);
// Raises "Ungültiges Datumsformat "%S"." for an unknown format, and the plain exception
// "Die Zeichenkette "%S" kann mit dem Datumsformat "%S" nicht als Datum ausgewertet werden."
// for a text that is not a date of the format.
tDatumRec StrToDatum(const QString& format, const QString& text);

