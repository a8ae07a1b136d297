#pragma once
// The rating settings of a study: the default performance rating and how missing ratings are
// filled in. Stored form (class id 20003): StandardLG (1 byte), AuffuellModus (2),
// AuffuellVariante (2); the defaults file "TALU.LG" in the program directory holds exactly
// these 5 bytes. Preset 1 fixes the record to 130 / 4 / 0; preset 3 allows only the fill
// modes 3 and 5 and fixes the variant to 2.
#include <QString>
#include <cstdint>
#include <memory>

#include "masterdata/transferable.h"

inline constexpr uint16_t kLGEinstellungClassID = 20003;
inline constexpr int kLGEinstellungStoreSize = 5;
inline constexpr uint16_t kMaxLGAuffuellModus = 6;

class tLGEinstellung : public tTransferable {
 public:
  // The defaults, then preset 1, then preset 3 with force.
  tLGEinstellung();
  explicit tLGEinstellung(LoadingTag t) : tTransferable(t) {}

  static std::unique_ptr<tStreamable> LoadLGEinstellung(tTVStream* s);

  uint16_t GetClassID() const override { return kLGEinstellungClassID; }
  void Store(tTVStream& s) const override;
  // The 5 bytes, then preset 1, then preset 3 without force.
  void Load(tTVStream& s) override;

  // True (and nothing changes) under preset 1.
  bool SetStandardLG(uint8_t value);
  void SetAuffuellModus(uint16_t mode);
  // True (and nothing changes) under preset 1 or preset 3.
  bool SetAuffuellVariante(uint16_t variant);
  bool ApplyPresetA();
  void ApplyPresetB(bool force);
  // Ignored under preset 1; else copies the three fields and applies preset 3.
  void Assign(const tLGEinstellung& other);

  uint8_t StandardLG = 100;
  uint16_t AuffuellModus = 1;
  uint16_t AuffuellVariante = 2;
};

// Like LoadDefaultGrundwerte with "TALU.LG" and language text 1350; presets respected.
void LoadDefaultLGEinstellung(tLGEinstellung* settings);

// (Text 1396 and a blank when mitTitel) + the mode's text: 1397..1403 with variante, else
// 1404..1410. Another mode raises "Ungültiger Auffüllmodus (%D).".
void GetLGAuffuellenModusText(uint16_t mode, bool mitTitel, bool variante, QString& text);
