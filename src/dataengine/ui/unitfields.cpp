/*
 * Numeric entry fields that show a stored value in another unit. The common base moves values
 * through efTransfer and checks them in efValidateField. It relies on ToDisplay/ToStored to
 * convert between stored and shown values, and on ReadData/WriteData to reach the raw storage. The
 * duration field supplies these for double or long double storage scaled by a time-format factor;
 * the surcharge field supplies them for long double storage converted from per cent. exact_ holds
 * the unrounded shown value, so rounding the text to fewer decimals does not lose precision on the
 * way back to storage.
 */
#include "dataengine/ui/unitfields.h"

#include <algorithm>
#include <cfloat>
#include <limits>

#include "base/text/decimalseparator.h"
#include "base/stream/exceptions.h"

// ---- tBreloxUnitNumberField ---------------------------------------------------------------
tBreloxUnitNumberField::tBreloxUnitNumberField(QWidget* parent) : tBreloxBaseEntryField(parent) {
  setMaxLength(14);
  setAlignment(Qt::AlignRight);
}

void tBreloxUnitNumberField::FullRange() {
  RangeLo = -std::numeric_limits<long double>::max();
  RangeHi = std::numeric_limits<long double>::max();
}

void tBreloxUnitNumberField::ClearForNewType() {
  setMaxLength(14);
  decimalPlacesEx_ = 2;
  lastDecimals_ = 2;
  exact_ = 0;
  clear();
  setModified(false);
  FullRange();
  update();
}

void tBreloxUnitNumberField::SetMaxLengthEx(int value) {
  if (value < 2 || value > 255) return;
  setMaxLength(value);
  // A shorter maximum length caps the decimals at length minus 2; for example, length 6 leaves at
  // most 4 decimals.
  decimalPlacesEx_ = uint8_t(std::min<int>(decimalPlacesEx_, value - 2));
}

void tBreloxUnitNumberField::SetDecimalPlacesEx(int value) {
  // The same bound applies here; the text is rebuilt from exact_ and the modified flag is restored
  // around setText.
  decimalPlacesEx_ = uint8_t(std::clamp(value, 0, maxLength() - 2));
  if (!text().isEmpty()) {
    const bool modified = isModified();
    setText(EntryFloatText(maxLength(), decimalPlacesEx_, exact_));
    setModified(modified);
  }
  update();
}

bool tBreloxUnitNumberField::AcceptsChar(QChar ch) const {
  const QChar sep = DecimalSeparator();
  // A dot is accepted only when it is the decimal separator; space, minus, the separator and
  // digits are always accepted.
  if (ch == u'.') return sep == u'.';
  return ch == u' ' || ch == u'-' || ch == sep || (ch >= u'0' && ch <= u'9');
}

int tBreloxUnitNumberField::efTransfer(void* data, bool get) {
  if (!data) return 0;
  if (!get) {
    const long double v = ToDisplay(ReadData(data));
    // exact_ takes the stored value only while modified or inside SetValue; the text is then
    // formatted from exact_.
    if (isModified() || InSetValue()) exact_ = v;
    setText(EntryFloatText(maxLength(), decimalPlacesEx_, exact_));
  } else {
    if (isModified() || InSetValue()) {
      long double read = 0;
      if (!EntryTextToFloat(text(), read)) read = 0;
      // exact_ is replaced only when the typed text differs from exact_ at the smaller of the
      // current and last decimal counts. For example, exact_ 1.2345 shown as "1.23" and left as
      // "1.23" formats equal both ways, so 1.2345 is written back.
      const int dec = std::min(decimalPlacesEx_, lastDecimals_);
      if (EntryFloatText(maxLength(), dec, exact_) != EntryFloatText(maxLength(), dec, read))
        exact_ = read;
    }
    WriteData(data, ToStored(exact_));
  }
  // Remembers the decimal count the text was last formatted with, for the comparison above.
  lastDecimals_ = decimalPlacesEx_;
  return 0;
}

int tBreloxUnitNumberField::efValidateField() {
  long double shown = 0;
  int code = 0;
  long double stored = 0;
  // At most 80 characters are parsed; the range is checked in stored units, not shown ones.
  if (!EntryTextToFloat(text().left(80), shown)) {
    code = kEntryErrorInvalidNum;
  } else {
    stored = ToStored(shown);
    if (stored < RangeLo || stored > RangeHi) code = kEntryErrorRange;
  }
  // The text is reformatted only while the field has edit focus and not during GetValue, keeping
  // the modified flag.
  if (code == 0 && HasEditFocus() && !InGetValue()) {
    const bool modified = isModified();
    exact_ = shown;
    setText(EntryFloatText(maxLength(), decimalPlacesEx_, shown));
    setModified(modified);
    lastDecimals_ = decimalPlacesEx_;
    update();
  }
  // The entry check's code goes through the user validation, which may replace a zero code.
  return RunUserValidation(code);
}

QString tBreloxUnitNumberField::GetDisplayText() const {
  const QString t = text();
  if (!HasEditFocus() &&
      (ZeroDisplay == zdHide || (ZeroDisplay == zdHideUntilModified && !EverModified()))) {
    QString n = t.trimmed();
    const int comma = n.indexOf(u',');
    if (comma >= 0) n[comma] = u'.';
    bool ok = false;
    const double v = n.toDouble(&ok);
    if (ok && v == double(ZeroDisplayValue)) return QString(t.size(), u' ');
  }
  return t;
}

// ---- duration -----------------------------------------------------------------------------
tBreloxCustomZeitField::tBreloxCustomZeitField(QWidget* parent) : tBreloxUnitNumberField(parent) {
  RangeLo = -DBL_MAX;  // the full range of the double storage type
  RangeHi = DBL_MAX;
}

tZeitDataType tBreloxCustomZeitField::DataType() const {
  if (dataType_ != ztZeit8 && dataType_ != ztZeit10)
    throw Exception(QStringLiteral("Ungültiges Datenformat (tBreloxCustomZeitField.GetDataType)."));
  return dataType_;
}

long double tBreloxCustomZeitField::ToDisplay(long double stored) const {
  // Stored divided by the factor; for example, factor 60 and stored 120 show 2.
  return stored / GetZeitFormatFactor(zeitformat_);
}

long double tBreloxCustomZeitField::ToStored(long double shown) const {
  return shown * GetZeitFormatFactor(zeitformat_);
}

long double tBreloxCustomZeitField::ReadData(const void* data) const {
  return dataType_ == ztZeit8 ? *static_cast<const double*>(data)
                              : *static_cast<const long double*>(data);
}

void tBreloxCustomZeitField::WriteData(void* data, long double stored) const {
  if (dataType_ == ztZeit8)
    *static_cast<double*>(data) = double(stored);
  else
    *static_cast<long double*>(data) = stored;
}

long double tBreloxCustomZeitField::GetAsZeit() {
  switch (dataType_) {
    case ztZeit8: {
      double d = 0;
      lastError_ = GetValue(&d);
      return lastError_ == 0 ? d : 0;
    }
    case ztZeit10: {
      long double e = 0;
      lastError_ = GetValue(&e);
      return lastError_ == 0 ? e : 0;
    }
  }
  throw Exception(QStringLiteral("Ungültiges Datenformat (tBreloxCustomZeitField.GetAsZeit)."));
}

void tBreloxCustomZeitField::SetAsZeit(long double value) {
  switch (dataType_) {
    case ztZeit8: {
      const double d = double(value);
      SetValue(&d);
      return;
    }
    case ztZeit10:
      SetValue(&value);
      return;
  }
  throw Exception(QStringLiteral("Ungültiges Datenformat (tBreloxCustomZeitField.SetAsZeit)."));
}

void TBreloxZeitField::SetZeitformat(uint8_t value) {
  if (value == zeitformat_) return;
  GetZeitFormatFactor(value);  // an unknown unit raises before anything changes
  // A non-empty field keeps its value across the unit change: it is read in the old unit and set
  // in the new one, so only the text changes.
  const bool carry = !text().isEmpty();
  long double v = 0;
  if (carry) v = GetAsZeit();
  zeitformat_ = value;
  if (carry) SetAsZeit(v);
}

void TBreloxZeitField::SetDataType(tZeitDataType value) {
  if (value == dataType_) return;
  if (value != ztZeit8 && value != ztZeit10)
    throw Exception(QStringLiteral("Ungültiges Datenformat (tBreloxCustomZeitField.GetDataType)."));
  dataType_ = value;
  // Clearing resets the text, decimals and the full long double range; ztZeit8 then narrows the
  // range to double.
  ClearForNewType();
  if (value == ztZeit8) {
    RangeLo = -DBL_MAX;
    RangeHi = DBL_MAX;
  }
}

// ---- surcharge ----------------------------------------------------------------------------
TBreloxCustomAdditionField::TBreloxCustomAdditionField(QWidget* parent)
    : tBreloxUnitNumberField(parent) {
  FullRange();
}

long double TBreloxCustomAdditionField::ToDisplay(long double stored) const {
  // Stored per cent is converted to the chosen format for display; ToStored converts back.
  return ConvertAddition(afAdditionPerCent, additionFormat_, stored);
}

long double TBreloxCustomAdditionField::ToStored(long double shown) const {
  return ConvertAddition(additionFormat_, afAdditionPerCent, shown);
}

long double TBreloxCustomAdditionField::ReadData(const void* data) const {
  return *static_cast<const long double*>(data);
}

void TBreloxCustomAdditionField::WriteData(void* data, long double stored) const {
  *static_cast<long double*>(data) = stored;
}

void TBreloxAdditionField::SetAdditionFormat(uint8_t value) {
  if (value == additionFormat_) return;
  const bool carry = !text().isEmpty();
  long double v = 0;
  // A failed read carries zero into the new format.
  if (carry && GetValue(&v) != 0) v = 0;
  additionFormat_ = value;
  if (carry) SetValue(&v);
}
