#pragma once
// The basic values of a study: calculation mode, option bits, the switch that turns the
// epsilon statistics off and the defaults for new work places. Stored form (class id 20002):
// the twelve fields in declared order, little-endian, 22 bytes; the defaults file "TALU.ZS"
// in the program directory holds exactly these 22 bytes.
#include <cstdint>
#include <memory>

#include "masterdata/transferable.h"

inline constexpr uint16_t kGrundwerteClassID = 20002;
inline constexpr int kGrundwerteStoreSize = 22;

class tGrundwerte : public tTransferable {
 public:
  // The defaults; under preset 2 the epsilon statistics are off.
  tGrundwerte();
  explicit tGrundwerte(LoadingTag t) : tTransferable(t) {}

  // An object with the defaults that has read the 22 bytes.
  static std::unique_ptr<tStreamable> LoadGrundwerte(tTVStream* s);

  uint16_t GetClassID() const override { return kGrundwerteClassID; }
  void Store(tTVStream& s) const override;
  // The 22 bytes, nothing else; no presets.
  void Load(tTVStream& s) override;

  void Assign(const tGrundwerte& other);

  bool GetOptionBit2() const { return (Optionen & 4) != 0; }
  void SetOptionBit2(bool on);
  bool GetOptionBit3() const { return (Optionen & 8) != 0; }
  void SetOptionBit3(bool on);
  bool GetOhneEpsilon() const { return (Flags & 1) != 0; }
  void SetOhneEpsilon(bool on);
  // Mode 2 with option bit 2 and a class 4, 5, 9, 10 or 14.
  bool CheckZAKlasse(uint8_t klasse) const;

  uint16_t Wert0 = 0;
  uint16_t Wert1 = 13;
  uint16_t Modus = 0;
  uint8_t Byte0 = 0;
  uint8_t Byte1 = 0;
  uint8_t Byte2 = 0;
  uint8_t Flags = 0;
  uint16_t Wert2 = 1;
  uint16_t Optionen = 0;
  uint16_t Wert3 = 100;
  uint16_t AnzahlVorgabe = 1;
  float MengeVorgabe = 1.0f;
};

// Reads "TALU.ZS" of the program directory into `values` when both the values and the
// application object exist and the file is there; a file that cannot be read whole shows
// language text 1349 and leaves the values unchanged. Afterwards, under preset 2, the
// epsilon statistics are off.
void LoadDefaultGrundwerte(tGrundwerte* values);
