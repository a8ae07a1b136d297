#pragma once
// The running sums of a form print job: every "Summe" system field whose summed path
// resolves adds up one data field over the table rows of a block. Each sum index is one
// total per field: a block starts a new index at 0, a block continued on a new page starts a
// new index with the total carried over, and a footer prints the index current when its
// block or page ended. Totals are kept in the 80-bit extended type.
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

class tPrintingVersion;
class tPrintingSystemField;
class tStreamable;

class tSumObjectInfo {
 public:
  // Only a sum system field (number 14) is accepted; anything else raises
  // "Ungültiges Systemfeldobjekt.".
  explicit tSumObjectInfo(tPrintingSystemField* field);

  // Adds the field's value in dataObject (at listIndex of a list path) to Totals[index];
  // nothing for an index outside Totals, a nil object or a value that is not there. A value
  // that is no number raises "Ungültiger Datentyp %D.".
  void AddData(tStreamable* dataObject, int32_t index, int32_t listIndex);
  // The total at index; 0 outside Totals.
  long double GetSum(int32_t index) const;
  // The total as the field's sum attributes show it; empty when hidden, or zero without
  // show-zero.
  void GetText(int32_t index, QString& text) const;

  tPrintingSystemField* Field;  // not owned
  std::vector<long double> Totals;
};

class tSumObjectInfos {
 public:
  // A nil version raises "Ungültige Druckausgabeversion.".
  explicit tSumObjectInfos(tPrintingVersion* version);
  ~tSumObjectInfos();

  int Count() const { return static_cast<int>(items_.size()); }
  tSumObjectInfo* At(int index) const { return items_.at(static_cast<size_t>(index)).get(); }
  // Every total emptied, no current index.
  void Reset();
  // Starts the next sum index: each info's total continues its last one with carry, else 0.
  void NewSum(bool carry);
  void AddData(tStreamable* dataObject, int32_t listIndex);
  tSumObjectInfo* Find(const tPrintingSystemField* field) const;
  void GetText(const tPrintingSystemField* field, int32_t index, QString& text) const;

  int32_t CurrentIndex = -1;
  tPrintingVersion* PrintingVersion = nullptr;  // not owned

 private:
  std::vector<std::unique_ptr<tSumObjectInfo>> items_;
};
