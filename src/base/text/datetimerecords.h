#pragma once
// Packed date and time records as they are stored: date = day byte, month byte, 16-bit year;
// time = hundredths, seconds, minutes, hours bytes.
#include <cstdint>

struct tDatumRec {
  uint8_t Tag = 0;
  uint8_t Monat = 0;
  uint16_t Jahr = 0;
  bool operator==(const tDatumRec&) const = default;
};

struct tUhrzeitRec {
  uint8_t Hundertstel = 0;
  uint8_t Sekunde = 0;
  uint8_t Minute = 0;
  uint8_t Stunde = 0;
  bool operator==(const tUhrzeitRec&) const = default;
};
