/*
 * Converts long doubles to and from stored byte forms. The extended image is the first 10 bytes of
 * the value in memory, and the 6-byte real is built from frexp with a 39-bit fraction and exponent
 * bias 129. RoundToReal48 packs and then unpacks to give a value at that type's precision. The
 * undefined number is recognised by its byte image, not by comparing values.
 */
#include "base/text/realformats.h"

#include <cmath>
#include <cstring>
#include <limits>

static_assert(std::numeric_limits<long double>::digits == 64,
              "long double must be the x87 80-bit extended type");

// Only the first 10 bytes are kept; the rest of the long double object is padding, which
// UnpackExtended fills with zeros.
tExtendedBytes PackExtended(long double x) {
  uint8_t raw[sizeof(long double)] = {};
  std::memcpy(raw, &x, sizeof x);
  tExtendedBytes out{};
  std::memcpy(out.data(), raw, out.size());
  return out;
}

long double UnpackExtended(const uint8_t* bytes) {
  uint8_t raw[sizeof(long double)] = {};
  std::memcpy(raw, bytes, 10);
  long double x;
  std::memcpy(&x, raw, sizeof x);
  return x;
}

namespace {
constexpr uint64_t kFractionBits = 39;
constexpr uint64_t kFractionOne = uint64_t{1} << kFractionBits;

void StoreReal48(int exponent, uint64_t fraction, bool negative, tReal48Bytes& out) {
  out[0] = static_cast<uint8_t>(exponent);
  for (int i = 0; i < 5; ++i) out[1 + i] = static_cast<uint8_t>(fraction >> (8 * i));
  if (negative) out[5] |= 0x80;
}
}  // namespace

bool PackReal48(long double x, tReal48Bytes& out) {
  out.fill(0);
  if (std::isnan(x)) {
    StoreReal48(255, kFractionOne - 1, false, out);
    return false;
  }
  const bool negative = std::signbit(x);
  const long double a = std::fabs(x);
  if (a == 0) return true;
  if (std::isinf(a)) {
    StoreReal48(255, kFractionOne - 1, negative, out);
    return false;
  }
  int k = 0;
  // For a = 6, m is 0.75 and k is 3: 6 = 1.5 * 2^2, which gives exponent 131 and fraction 2^38,
  // and UnpackReal48 turns these back into 1.5 * 2^(131 - 129).
  const long double m = std::frexp(a, &k);  // a = m * 2^k, m in [0.5, 1)
  int exponent = k - 1 + 129;                // a = 1.f * 2^(k-1)
  auto fraction =
      static_cast<uint64_t>(std::nearbyint((2 * m - 1) * static_cast<long double>(kFractionOne)));
  // Rounding a fraction just below 2^39 up to 2^39 carries into the exponent.
  if (fraction >= kFractionOne) {
    fraction = 0;
    ++exponent;
  }
  if (exponent <= 0) return true;  // below the smallest value: zero
  if (exponent > 255) {
    StoreReal48(255, kFractionOne - 1, negative, out);
    return false;
  }
  StoreReal48(exponent, fraction, negative, out);
  return true;
}

tReal48Bytes PackReal48(long double x) {
  tReal48Bytes out{};
  PackReal48(x, out);
  return out;
}

long double UnpackReal48(const uint8_t* bytes) {
  const int exponent = bytes[0];
  if (exponent == 0) return 0;
  uint64_t fraction = 0;
  for (int i = 0; i < 5; ++i) fraction |= static_cast<uint64_t>(bytes[1 + i]) << (8 * i);
  const bool negative = (fraction >> 39) & 1;
  fraction &= kFractionOne - 1;
  const long double m = 1 + static_cast<long double>(fraction) / static_cast<long double>(kFractionOne);
  const long double v = std::ldexp(m, exponent - 129);
  return negative ? -v : v;
}

long double RoundToReal48(long double x) {
  tReal48Bytes b{};
  PackReal48(x, b);
  return UnpackReal48(b);
}

long double GetUndefinedValue() {
  static const tExtendedBytes kBytes = {0xA8, 0xA6, 0x61, 0x2D, 0x05, 0x01, 0x08, 0x84, 0xFC, 0x2F};
  return UnpackExtended(kBytes);
}

// Both sides are compared as 10-byte images, so only the sentinel's exact bit pattern matches and
// no floating-point comparison is involved.
bool IsUndefinedValue(long double x) { return PackExtended(x) == PackExtended(GetUndefinedValue()); }
