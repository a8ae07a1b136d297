#pragma once
// Converters: one kind of value to its display text for a field of a given width and back,
// and the comparison of two values of that kind. The value is passed untyped, as the
// entry fields hand over their data; each converter says what it expects.
#include <QString>
#include <cstdint>

class tKonverter {
 public:
  tKonverter(int16_t width, uint16_t roundToFit) : Width(width), RoundToFit(roundToFit) {}
  virtual ~tKonverter() = default;

  // The text of *value, cut to maxLen characters.
  virtual void ValueToStr(const void* value, QString& s, int maxLen) const = 0;
  // True and *value filled only for a valid text; on false *value is unchanged.
  virtual bool StrToValue(const QString& s, int maxLen, void* value) const = 0;
  // 1 when a is later than b, -1 when earlier, 0 when equal.
  virtual int16_t Compare(const void* a, const void* b) const = 0;
  // Brings the text of a number into Width characters (asterisks when it cannot).
  virtual void FitNumberStr(QString& s, int maxLen) const;

  int16_t Width;
  uint16_t RoundToFit;
};

// Kind 17: three 16-bit words year, month, day (tDatumWords); any other kind (the system
// uses 15): the packed date record tDatumRec.
class tKonverterDatum : public tKonverter {
 public:
  static constexpr uint8_t kKindRecord = 15;
  static constexpr uint8_t kKindWords = 17;
  tKonverterDatum(int16_t width, uint16_t roundToFit, uint8_t kind)
      : tKonverter(width, roundToFit), Kind(kind) {}
  void ValueToStr(const void* value, QString& s, int maxLen) const override;
  bool StrToValue(const QString& s, int maxLen, void* value) const override;
  int16_t Compare(const void* a, const void* b) const override;
  uint8_t Kind;
};

// Kind 18: four 16-bit words hours, minutes, seconds, hundredths (tUhrzeitWords); any other
// kind (the system uses 16): the packed time record tUhrzeitRec.
struct tUhrzeitWords {
  uint16_t Stunde = 0;
  uint16_t Minute = 0;
  uint16_t Sekunde = 0;
  uint16_t Hundertstel = 0;
};

class tKonverterUhrzeit : public tKonverter {
 public:
  static constexpr uint8_t kKindRecord = 16;
  static constexpr uint8_t kKindWords = 18;
  tKonverterUhrzeit(int16_t width, uint16_t roundToFit, uint8_t kind)
      : tKonverter(width, roundToFit), Kind(kind) {}
  void ValueToStr(const void* value, QString& s, int maxLen) const override;
  bool StrToValue(const QString& s, int maxLen, void* value) const override;
  int16_t Compare(const void* a, const void* b) const override;
  uint8_t Kind;
};

// The instances the system uses: the date converter (width 10) and the time converters of
// width 5, 8 and 10 (all without RoundToFit, kinds 15 and 16).
const tKonverterDatum& DateConverter();
const tKonverterUhrzeit& TimeConverter5();
const tKonverterUhrzeit& TimeConverter8();
const tKonverterUhrzeit& TimeConverter10();
