#pragma once
// The number texts of the Pascal run-time library's Str procedure, the one place where a
// floating-point number becomes digits. Everything else formats through these forms.
//
// - PascalStr(X, W, D), Str(X:W:D): fixed point with D decimals, rounded half up, "." as
//   point, "-" for a negative value, right-aligned in at least W characters.
// - PascalStr(X, W), Str(X:W): exponent form: a blank or "-", one digit, ".", W - 9 digits
//   (at least 1, at most 17), "E", the exponent's sign and four digits; at least 10
//   characters, blanks in front beyond 26.
// - PascalStr(N, W) for an integer: N right-aligned in at least W characters.
//
// Digits follow the extended type's 18 significant digits: the value is first taken to 18
// significant digits, then rounded half up at the last digit shown; places beyond the 18th
// significant digit are zeros. A negative D gives the exponent form, as in the library.
// Infinity and not-a-number give "+INF", "-INF" and "NAN", right-aligned.
#include <QString>
#include <cstdint>

QString PascalStr(long double x, int width, int decimals);
QString PascalStr(long double x, int width);
QString PascalIntStr(int64_t value, int width);

// The library's Val for whole numbers: leading blanks, an optional sign, decimal digits or
// "$"/"0x" and hex digits, nothing after them. Code is 0 on success, otherwise the 1-based
// position of the first character that could not be read (for an empty text 1). A number
// beyond the 64-bit range is an error at its last digit.
bool PascalValInt(const QString& s, int64_t& value, int32_t& code);
// Reads a number text as PascalValReal does, with blanks (and other white space) around it
// allowed, to double precision; false when it is none ("inf", "nan", a value beyond the double
// range). Every reader of numbers from files uses it.
bool PascalValFloat(const QString& s, long double& value);
// The library's Val for the extended type: leading blanks, an optional sign, decimal digits
// with an optional "." (at least one digit before or after it), an optional exponent ("E" or
// "e", an optional sign, at least one digit), nothing after them. The value is read to the
// full precision of the extended type, correctly rounded; "." is the point whatever the
// locale. False for anything else (trailing blanks, "inf", "nan", an empty text) and for a
// value beyond the extended range; a value too small for it reads as 0 or a denormal.
bool PascalValReal(const QString& s, long double& value);
