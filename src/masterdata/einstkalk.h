#pragma once
// The calculation settings of the program: one instance, owned by the master-data
// application object and filled from section "Sonstige_Einstellungen" of the settings file
// at start-up. Never stored. What each setting means is defined where the evaluation reads it.
#include <cstdint>

class tBreloxCustomIniFile;

class tEinstKalk {
 public:
  // The defaults of a new instance; Epsilonausgleich is on under preset 2.
  tEinstKalk();

  // Reads the settings keys of section "Sonstige_Einstellungen" with their defaults.
  // Epsilonvorgabe, Epsilonausgleich and Diffzuschlag are read only while preset 2 is off.
  void ReadSettings(tBreloxCustomIniFile& ini);
  // Writes the rating-rounding keys: "LGRundungAktiv", "LGRundungsgrenze" (extended) and
  // "LGRundung" -1, so that the old key is honoured only once.
  void WriteRundung(tBreloxCustomIniFile& ini) const;

  bool ARVerteil = false;
  bool ARkenn = false;
  bool ARZAGraf = true;
  float Epsilonvorgabe = 5.0f;
  bool Epsilonausgleich = false;
  bool Diffzuschlag = true;
  bool EpsBerechnung = true;
  uint16_t BZMAKmitteln = 0;
  bool LGRundungAktiv = false;
  long double LGRundungsgrenze = 0.5L;
  bool LGStudie = true;
  bool MengeInDeckblatt = true;
  bool EinheitinFormular = false;
};

inline constexpr const char* kSonstigeEinstellungen = "Sonstige_Einstellungen";
