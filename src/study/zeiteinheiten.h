#pragma once
// The display units of durations, which the model holds in HM (hundredths of a minute):
// 0 HM, 1 seconds, 2 minutes, 3 hours, 4 "ZE", 5 "IMin", 6 "h/100" (each x / 60), 7 "ZE/1"
// (x / 600).
#include <QString>
#include <cstdint>

inline constexpr uint16_t kMaxZeiteinheit = 7;
inline constexpr int kZeiteinheiten = kMaxZeiteinheit + 1;

// The value x (HM) in the unit. A unit above 7 raises "Ungültige Einheit (%D).".
long double ConvertHMValue(uint16_t unit, long double x);
// The short or long name of the unit; a unit above 7 raises like ConvertHMValue.
void GetUnitName(uint16_t unit, bool longForm, QString& text);
