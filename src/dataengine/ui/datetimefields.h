#pragma once
// The date field and the clock-time field: packed dates and times of day edited as text
// through the system's converters. A new field shows today's date or the current time.
#include "base/text/converters.h"
#include "base/text/datetimerecords.h"
#include "dataengine/ui/entryfields.h"

class tBreloxCustomDateField : public tBreloxExtEntryField {
 public:
  explicit tBreloxCustomDateField(QWidget* parent = nullptr);
  // The packed date; the all-zero date when the text does not validate.
  tDatumRec GetAsDatum();
  void SetAsDatum(const tDatumRec& date);

 protected:
  void InitValue() override;
  bool IsCharAllowed(QChar ch) const override;
  bool IsZeroValue(const QString& text) const override;
  void TransferValue(void* data, bool get) override;
  int ValidateValue() override;

 private:
  tKonverterDatum converter_{10, 0, tKonverterDatum::kKindRecord};
};

class TBreloxDateField : public tBreloxCustomDateField {
 public:
  explicit TBreloxDateField(QWidget* parent = nullptr);
};

class tBreloxCustomTimeField : public tBreloxExtEntryField {
 public:
  explicit tBreloxCustomTimeField(QWidget* parent = nullptr);
  // The packed time of day; the all-zero time when the text does not validate.
  tUhrzeitRec GetAsUhrzeit();
  void SetAsUhrzeit(const tUhrzeitRec& time);

 protected:
  void InitValue() override;
  bool IsCharAllowed(QChar ch) const override;
  bool IsZeroValue(const QString& text) const override;
  void TransferValue(void* data, bool get) override;
  int ValidateValue() override;

 private:
  tKonverterUhrzeit converter_{10, 0, tKonverterUhrzeit::kKindRecord};
};

class TBreloxTimeField : public tBreloxCustomTimeField {
 public:
  explicit TBreloxTimeField(QWidget* parent = nullptr);
};
