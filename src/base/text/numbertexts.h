#pragma once
// Number texts of a fixed width for screens, lists and printouts: integers and reals
// right-aligned in a field, fixed point with a given number of decimals, an automatic form
// that falls back to the exponent form, dashes for the undefined number, asterisks when
// nothing fits, and the global decimal separator (base/decimalseparator.h) in place of the
// point. Results are short strings.
#include <QString>
#include <cstdint>

#include "base/text/realformats.h"

void UndefinedNumberStr(int width, int decimals, QString& s);
void IntToStrWidth(int32_t value, int width, QString& s);
void IntToStrWidthByte(int32_t value, uint8_t width, QString& s);
void FloatToStrWidth(int width, int decimals, QString& s, long double x);
void FloatToStrWidthBlankZero(int width, int decimals, QString& s, long double x);
void FloatToStrSci(int width, int decimals, QString& s, long double x);
void RealToStrSci(int width, int decimals, QString& s, const tReal48Bytes& r);
void FloatToStrAuto(int width, int decimals, QString& s, long double x);
void FloatToStrAutoBlankZero(int width, int decimals, QString& s, long double x);
// The exponent form of FloatToStrAuto: exactly `width` characters where the width allows,
// the exponent with as few digits as it needs (1.5E-5 in width 8 gives 1.500E-5).
QString FloatToExpStr(int width, long double x);
inline int32_t IfThenInt(bool flag, int32_t a, int32_t b) { return flag ? a : b; }
// True when value is defined and a defined bound lies on the wrong side of it.
bool IsOutOfRange(long double value, long double min, long double max);

// Unit start-up of the number texts: takes the decimal separator of the system locale once
// for the whole run, between the unit's trace lines.
void InitNumberTexts();
