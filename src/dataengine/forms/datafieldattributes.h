#pragma once
// Per-field display and entry overrides that a layout object sets on top of the field
// description of its data class. Only overrides that make the field stricter (read-only,
// upper case, hidden, narrower, tighter limits) or change a display format are kept.
//
// Stored (26070): Mask as a sized word; then, only when their bit is set, ReadOnly (1),
// UpperCase (1), Visible (1), ShowZero (1), Decimals (2), Width (2), ZeitFormat (1),
// DateFormat (short string), AdditionFormat (1), ExtraText (short string); then always
// DefaultValue, MinValue, MaxValue and ValueList as stored objects.
// The old layout (26004, read only) has Mask as a plain word and no DateFormat.
#include <QString>
#include <cstdint>
#include <memory>

#include "base/collections/collection.h"
#include "base/fields/datavalue.h"

class tBasicClassField;

inline constexpr uint16_t kDataFieldAttributesOldClassID = 26004;
inline constexpr uint16_t kDataFieldAttributesClassID = 26070;

// Mask bits (the numbering of a field description's attribute mask).
namespace fieldattr {
inline constexpr uint16_t UpperCase = 1, ReadOnly = 2, Visible = 4, ShowZero = 8, Decimals = 16;
inline constexpr uint16_t ExtraText = 32, DefaultValue = 64, MinValue = 128, MaxValue = 256;
inline constexpr uint16_t ValueList = 512, ZeitFormat = 1024, Width = 2048, UserField = 4096;
inline constexpr uint16_t DateFormat = 8192, AdditionFormat = 16384;
}  // namespace fieldattr

class tDataFieldAttributes : public tStreamable {
 public:
  // The values with the field's data type and an empty value list, then the overrides of
  // source that narrow the field or change a format. A nil field raises "Ungültiges
  // Datenfeld.".
  tDataFieldAttributes(const tBasicClassField* classField, const tDataFieldAttributes* source);
  explicit tDataFieldAttributes(LoadingTag t) : tStreamable(t) {}
  ~tDataFieldAttributes() override;

  uint16_t GetClassID() const override { return kDataFieldAttributesClassID; }
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;
  void LoadOld(tTVStream& s);

  // Completes the attributes from the field description, letting the field win where it is
  // stricter. A nil field does nothing.
  void Prepare(const tBasicClassField* classField, bool readOnly);

  QString GetExtraText() const { return ExtraText; }
  void SetExtraText(const QString& s) { ExtraText = s.left(255); }
  QString GetDateFormat() const { return DateFormat; }
  void SetDateFormat(const QString& s) { DateFormat = s.left(255); }
  bool Overrides(uint16_t bit) const { return (Mask & bit) != 0; }

  uint16_t Mask = 0;
  uint8_t ReadOnly = 0;
  uint8_t UpperCase = 0;
  uint8_t Visible = 0;
  uint8_t ShowZero = 0;
  int16_t Decimals = 0;
  uint16_t Width = 0;
  uint8_t ZeitFormat = 0;
  QString ExtraText;
  std::unique_ptr<tDataValue> DefaultValue;
  std::unique_ptr<tDataValue> MinValue;
  std::unique_ptr<tDataValue> MaxValue;
  std::unique_ptr<tCollection> ValueList;
  QString DateFormat;
  uint8_t AdditionFormat = 0;

 private:
  void LoadValues(tTVStream& s, bool withDateFormat);
};
