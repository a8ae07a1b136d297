#pragma once
// Number fields whose stored unit differs from the unit shown: the duration field (stored in
// HM, shown in a chosen time unit) and the surcharge field (stored in per cent on top, shown
// in a chosen format). Both keep the value they were given at full precision and show it
// rounded; typing replaces it only when the typed text means a different rounded number.
#include "base/fields/datavalue.h"
#include "dataengine/ui/entryfields.h"

// Shared machinery: the exact value in the display unit, the decimals and the text rules.
class tBreloxUnitNumberField : public tBreloxBaseEntryField {
 public:
  explicit tBreloxUnitNumberField(QWidget* parent = nullptr);
  int MaxLengthEx() const { return maxLength(); }
  // Values below 2 are ignored (the decimals limit is MaxLength - 2), above 255 too.
  void SetMaxLengthEx(int value);
  uint8_t DecimalPlacesEx() const { return decimalPlacesEx_; }
  void SetDecimalPlacesEx(int value);
  QString GetDisplayText() const override;

 protected:
  // Stored unit to display unit and back.
  virtual long double ToDisplay(long double stored) const = 0;
  virtual long double ToStored(long double shown) const = 0;
  // The stored value through the caller's data (double or long double).
  virtual long double ReadData(const void* data) const = 0;
  virtual void WriteData(void* data, long double stored) const = 0;

  int efTransfer(void* data, bool get) override;
  int efValidateField() override;
  bool AcceptsChar(QChar ch) const override;
  void FullRange();
  void ClearForNewType();

  uint8_t lastDecimals_ = 2;
  long double exact_ = 0;
  uint8_t decimalPlacesEx_ = 2;
};

enum tZeitDataType : uint8_t { ztZeit8 = 0, ztZeit10 = 1 };

// The duration field. Data of GetValue / SetValue: double (ztZeit8) or long double (ztZeit10)
// in HM.
class tBreloxCustomZeitField : public tBreloxUnitNumberField {
 public:
  explicit tBreloxCustomZeitField(QWidget* parent = nullptr);
  long double GetAsZeit();
  void SetAsZeit(long double value);
  int LastError() const { return lastError_; }
  tZeitDataType DataType() const;
  uint8_t Zeitformat() const { return zeitformat_; }

 protected:
  long double ToDisplay(long double stored) const override;
  long double ToStored(long double shown) const override;
  long double ReadData(const void* data) const override;
  void WriteData(void* data, long double stored) const override;

  tZeitDataType dataType_ = ztZeit8;
  uint8_t zeitformat_ = zfHM;
  int lastError_ = 0;
};

class TBreloxZeitField : public tBreloxCustomZeitField {
 public:
  explicit TBreloxZeitField(QWidget* parent = nullptr) : tBreloxCustomZeitField(parent) {}
  // The same duration is shown in the new unit afterwards.
  void SetZeitformat(uint8_t value);
  void SetDataType(tZeitDataType value);
};

// The surcharge field. Data of GetValue / SetValue: long double in afAdditionPerCent.
class TBreloxCustomAdditionField : public tBreloxUnitNumberField {
 public:
  explicit TBreloxCustomAdditionField(QWidget* parent = nullptr);
  uint8_t AdditionFormat() const { return additionFormat_; }

 protected:
  long double ToDisplay(long double stored) const override;
  long double ToStored(long double shown) const override;
  long double ReadData(const void* data) const override;
  void WriteData(void* data, long double stored) const override;

  uint8_t additionFormat_ = afAdditionPerCent;
};

class TBreloxAdditionField : public TBreloxCustomAdditionField {
 public:
  explicit TBreloxAdditionField(QWidget* parent = nullptr) : TBreloxCustomAdditionField(parent) {}
  // The same surcharge is shown in the new format afterwards.
  void SetAdditionFormat(uint8_t value);
};
