#include "base/stream/finitefloat.h"

#include <cmath>
#include <cstring>

#include "base/stream/tvstream.h"

namespace {

void RefuseNoNumber(tTVStream& s, uint16_t errorInfo) {
  if (s.GetStatus() == 0) s.SetError(streamstatus::ReadError, errorInfo);
}

}  // namespace

float ReadFiniteSingle(tTVStream& s, uint16_t errorInfo) {
  const float v = s.ReadSingle();
  if (std::isfinite(v)) return v;
  RefuseNoNumber(s, errorInfo);
  return 0.0f;
}

long double ReadFiniteExtended(tTVStream& s, uint16_t errorInfo) {
  // The ten bytes as stored: 64-bit significand with its explicit integer bit, then sign and
  // a 15-bit exponent. All ones in the exponent is an infinity or NaN; a nonzero exponent
  // without the integer bit is an unnormal, which arithmetic treats as NaN.
  uint8_t b[10] = {};
  s.Read(b, 10);
  const unsigned exponent = static_cast<unsigned>(b[8]) | (static_cast<unsigned>(b[9] & 0x7F) << 8);
  const bool integerBit = (b[7] & 0x80) != 0;
  if (exponent == 0x7FFF || (exponent != 0 && !integerBit)) {
    RefuseNoNumber(s, errorInfo);
    return 0.0L;
  }
  long double v = 0.0L;
  static_assert(sizeof v >= 10, "the extended format needs a long double of at least ten bytes");
  std::memcpy(&v, b, 10);
  return v;
}
