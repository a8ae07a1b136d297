#pragma once
// The stored data of a table generator: its parameters, its computed values, columns of
// individual values and the saved state of a table with two description texts. The program
// has no editor or computation for them; the classes are registered so that streams that
// hold such objects can be read and written again unchanged. Field meanings are not used
// anywhere, so the fields carry neutral names after their stored type.
//
// Stored layouts after the class id (little-endian; extended = 10 bytes):
//   1014 tTabGenParameterAlt  extended, short string, u16, u16
//   1100 tTabGenParameter     the layout of 1014, then u16, u8, u16
//   1102 tTabGenWert          short string, short string, 5 x extended, 3 x u16
//   1104 tIndiWertColl        item collection (singles as 4 raw bytes), short string, u8
//   1103 tTabSaveInfo         name, 5 bytes, 2 descriptions, parameters, value list,
//                             individual-value list (no class ids for the parts)
//   1017 tOldIndiSpaltenItem  u8 (read only)
//   1016 tOldIndiWerteDBItem  count N (u16), N x extended, N <= 4096 (read only)
#include <QString>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "base/fields/beschreibung.h"
#include "base/collections/collection.h"
#include "base/collections/itemcollection.h"
#include "base/collections/stringcollection.h"

class tTabGenParameterAlt : public tStreamable {
 public:
  static constexpr uint16_t kClassID = 1014;
  tTabGenParameterAlt() = default;
  explicit tTabGenParameterAlt(LoadingTag t) : tStreamable(t) {}
  uint16_t GetClassID() const override { return kClassID; }
  void SetDefaultValues() override;
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;

  long double Number = 0;
  QString Text;  // empty: nil
  uint16_t Word1 = 0;
  uint16_t Word2 = 0;
};

class tTabGenParameter : public tTabGenParameterAlt {
 public:
  static constexpr uint16_t kClassID = 1100;
  tTabGenParameter() = default;
  explicit tTabGenParameter(LoadingTag t) : tTabGenParameterAlt(t) {}
  uint16_t GetClassID() const override { return kClassID; }
  void SetDefaultValues() override;
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;

  uint16_t Word3 = 0;
  uint8_t Byte1 = 0;
  uint16_t Word4 = 0;
};

class tTabGenWert : public tStreamable {
 public:
  static constexpr uint16_t kClassID = 1102;
  tTabGenWert() = default;
  explicit tTabGenWert(LoadingTag t) : tStreamable(t) {}
  uint16_t GetClassID() const override { return kClassID; }
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;
  virtual std::unique_ptr<tTabGenWert> CopyTabGenWert() const;

  QString Text1;
  QString Text2;
  std::array<long double, 5> Numbers{};
  std::array<uint16_t, 3> Words{};
};

// A column of individual values: single-precision numbers in the 32-bit item slots,
// compared as such numbers.
class tIndiWertColl : public tItemCollection {
 public:
  static constexpr uint16_t kClassID = 1104;
  tIndiWertColl(int aLimit, int aDelta) : tItemCollection(aLimit, aDelta) {}
  explicit tIndiWertColl(LoadingTag t) : tItemCollection(t) {}
  uint16_t GetClassID() const override { return kClassID; }
  int compare(const int32_t& k1, const int32_t& k2) const override;
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;

  QString Name;  // trimmed after reading
  uint8_t Flag = 0;
};

// Print information of a saved table: no stored form, nothing in the program reads it.
struct tPrintInfo {};

class tTabSaveInfo : public tStreamable {
 public:
  static constexpr uint16_t kClassID = 1103;
  tTabSaveInfo();
  explicit tTabSaveInfo(LoadingTag t);
  uint16_t GetClassID() const override { return kClassID; }
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;

  // Frees all parts and makes new ones (name "Kein0").
  void ResetCreate();
  // Only empties the two value lists.
  void Reset();

  QString Name;
  std::array<uint8_t, 5> Bytes{};
  std::unique_ptr<tBeschrMitSysFeldern> Beschreibung1;
  std::unique_ptr<tBeschrMitSysFeldern> Beschreibung2;
  std::unique_ptr<tTabGenParameter> Parameter;
  std::unique_ptr<tCollection> TabGenWerte;   // tTabGenWert items
  std::unique_ptr<tCollection> TabGenWerte2;  // not stored
  std::unique_ptr<tCollection> IndiWerte;     // tIndiWertColl items
  std::unique_ptr<tStrUnsortedCollection> Strings;  // not stored
  std::unique_ptr<tPrintInfo> PrintInfo;            // not stored
};

class tOldIndiSpaltenItem : public tStreamable {
 public:
  static constexpr uint16_t kClassID = 1017;
  tOldIndiSpaltenItem() = default;
  explicit tOldIndiSpaltenItem(LoadingTag t) : tStreamable(t) {}
  uint16_t GetClassID() const override { return kClassID; }
  void Load(tTVStream& s) override;

  uint8_t Value = 0;
  int32_t Reserved = 0;  // set to 0 on loading
};

class tOldIndiWerteDBItem : public tStreamable {
 public:
  static constexpr uint16_t kClassID = 1016;
  static constexpr int kMaxValues = 4096;
  tOldIndiWerteDBItem() : Values(kMaxValues, 0.0L) {}
  explicit tOldIndiWerteDBItem(LoadingTag t) : tStreamable(t), Values(kMaxValues, 0.0L) {}
  uint16_t GetClassID() const override { return kClassID; }
  // A stored count above 4096 is refused with the read-error status; no value is read.
  void Load(tTVStream& s) override;

  uint16_t Count = 0;
  std::vector<long double> Values;  // 4096 values, the first Count read, the rest 0
};

// Registers the table-generator classes, replacing earlier registrations of their ids.
void RegisterTableGeneratorClasses();
