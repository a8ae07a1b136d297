#pragma once
// The program-wide display settings of target times: the time unit (0..7, the codes of the
// time-unit conversion), the reference-quantity index (0..3 for 1, 10, 100, 1000) and the
// number of decimals. The main window loads them from section "Auswertung" at start and
// writes them back at shutdown; no dialog changes them.
#include <QString>
#include <cstdint>

class tBreloxCustomIniFile;

struct tTeDisplaySettings {
  int32_t teeinheit = 2;
  int32_t tefaktor = 2;
  int32_t teNKS = 2;
};

// The one instance of the program.
tTeDisplaySettings& TeDisplaySettings();

inline constexpr const char* kAuswertungSection = "Auswertung";

// Reads "teeinheit", "tefaktor" and "teNKS" (defaults 2 each). A unit of 8 or more reads as 0;
// any other stored value outside its range (a negative unit, a factor outside 0..3, decimals
// outside 0..20) or a text that is no number takes the default.
void LoadTeDisplaySettings(tBreloxCustomIniFile& ini);
void SaveTeDisplaySettings(tBreloxCustomIniFile& ini);
