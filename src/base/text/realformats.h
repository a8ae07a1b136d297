#pragma once
// Stored forms of floating-point numbers: the 10-byte extended (x87 80-bit, little-endian),
// the 6-byte real of the old Pascal type, and the undefined-number sentinel that stands for
// a number without a value.
//
// The sentinel (about 1.2E-1234) lies far below the range of a double and becomes 0 there:
// keep it in a long double from the stream to the test with IsUndefinedValue.
#include <array>
#include <cstdint>

using tExtendedBytes = std::array<uint8_t, 10>;
using tReal48Bytes = std::array<uint8_t, 6>;

tExtendedBytes PackExtended(long double x);
long double UnpackExtended(const uint8_t* bytes);
inline long double UnpackExtended(const tExtendedBytes& b) { return UnpackExtended(b.data()); }

// 6-byte real: exponent byte (bias 129, 0 = zero), 39-bit fraction, sign bit on top.
// Packing rounds the fraction to the nearest; a value too small for the type packs as 0.
// Returns false for a value too large for the type (or not a number); the bytes then hold
// the largest value of the sign given.
bool PackReal48(long double x, tReal48Bytes& out);
tReal48Bytes PackReal48(long double x);
long double UnpackReal48(const uint8_t* bytes);
inline long double UnpackReal48(const tReal48Bytes& b) { return UnpackReal48(b.data()); }
// x at the precision of the 6-byte real (pack then unpack).
long double RoundToReal48(long double x);

// The undefined number: extended bytes A8 A6 61 2D 05 01 08 84 FC 2F.
long double GetUndefinedValue();
bool IsUndefinedValue(long double x);
