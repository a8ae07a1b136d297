/*
 * Fixed-width number texts built on the PascalStr forms. Each routine takes a Str text, cuts
 * decimals or exponent zeros, pads on the left, and puts the global decimal separator in place of
 * the point as its last step. Dashes stand for the undefined number, and asterisks for a value
 * that no form fits. FloatToStrAuto reads the decimal exponent out of Str(X:10) to choose between
 * fixed point and ExpForm.
 */
#include "base/text/numbertexts.h"

#include <cmath>

#include "base/text/decimalseparator.h"
#include "base/text/pascalstr.h"
#include "base/text/stringroutines.h"
#include "base/settings/tracelog.h"

namespace {

QString Stars(int width) { return QString(std::max(0, width), u'*'); }

QString PadTo(const QString& s, int width) {
  return s.size() >= width ? s : QString(width - s.size(), u' ') + s;
}

void ReplacePoint(QString& s) {
  const QChar sep = DecimalSeparator();
  if (sep == u'.') return;
  const auto i = s.indexOf(u'.');
  if (i >= 0) s[i] = sep;
}

bool OnlyChars(const QString& s, const QString& allowed) {
  for (const QChar c : s)
    if (!allowed.contains(c)) return false;
  return true;
}

// The decimal exponent shown by Str(X:10); false when the text holds none (INF, NAN).
bool DecimalExponent(long double x, int& e) {
  int64_t v = 0;
  int32_t code = 0;
  // The last five characters of Str(X:10) are the exponent's sign and digits ("+0003"); for INF or
  // NAN they end in letters, so the parse fails. The exponent is that of the rounded two-digit
  // mantissa, so 9.96 gives 1.
  if (!PascalValInt(PascalStr(x, 10).right(5), v, code)) return false;
  e = static_cast<int>(v);
  return true;
}

// Z: how many of the four exponent digits are leading zeros to drop.
int ExponentZeros(int e) {
  const int a = std::abs(e);
  return a < 10 ? 3 : (a < 100 ? 2 : (a < 1000 ? 1 : 0));
}

// Str gets z + 1 more characters for a positive value (its leading blank) and z more for a
// negative one; dropping the blank and z exponent zeros gives the width: 1.5E-5 in width 8 goes
// from " 1.500E-0005" to "1.500E-5".
QString ExpForm(int width, long double x, int e) {
  const int z = ExponentZeros(e);
  QString s = x >= 0 ? PascalStr(x, width + z + 1) : PascalStr(x, width + z);
  if (x >= 0 && s.startsWith(u' ')) s.remove(0, 1);
  const auto ePos = s.lastIndexOf(u'E');
  if (ePos >= 0) s.remove(ePos + 2, z);  // after "E" and the sign
  return s;
}

// Trailing zeros after the point go while more than `decimals` decimals remain; a point
// left at the end goes too.
void DropTrailingZeros(QString& s, int decimals) {
  const auto point = s.indexOf(u'.');
  if (point < 0) return;
  while (s.endsWith(u'0') && s.size() - point - 1 > decimals) s.chop(1);
  if (s.endsWith(u'.')) s.chop(1);
}

long double ReadBackAsReal48(const QString& text) {
  long double v = 0;
  if (!PascalValFloat(text, v)) return std::numeric_limits<long double>::quiet_NaN();
  return RoundToReal48(v);
}

}  // namespace

void UndefinedNumberStr(int width, int decimals, QString& s) {
  if (decimals == 0) {
    s = QString(std::max(0, width), u'-');
    return;
  }
  s = QString(std::max(0, width - decimals - 1), u'-') + DecimalSeparator() +
      QString(std::max(0, decimals), u'-');
}

void IntToStrWidth(int32_t value, int width, QString& s) {
  s = PascalIntStr(value, width);
  if (s.size() > width) s = Stars(width);
}

void IntToStrWidthByte(int32_t value, uint8_t width, QString& s) { IntToStrWidth(value, width, s); }

// Decimals are cut one at a time from the end, not rounded again: 123.456 in width 5 with 3
// decimals gives "123.4". If no decimals fit, the exponent form follows, and asterisks after that.
void FloatToStrWidth(int width, int decimals, QString& s, long double x) {
  s = PascalStr(x, width, decimals);
  int dropped = 0;
  while (s.size() > width && dropped < decimals) {
    s.chop(1);
    ++dropped;
  }
  if (dropped > 0 && s.endsWith(u'.')) s.chop(1);
  if (s.size() > width) {
    s = PascalStr(x, width);
    const auto ePos = s.lastIndexOf(u'E');
    if (ePos >= 0) s.remove(ePos + 2, 2);  // two exponent digits instead of four
    if (s.size() > width) s = Stars(width);
  }
  s = PadTo(s, width);
  ReplacePoint(s);
}

void FloatToStrWidthBlankZero(int width, int decimals, QString& s, long double x) {
  if (x == 0) s = QString(std::max(0, width), u' ');
  else FloatToStrWidth(width, decimals, s, x);
}

// Fixed point stays when it fits, unless |x| lies between 1E-8 and the last shown place, where few
// or no significant digits would show: 0.004 with 2 decimals goes to the mantissa form.
void FloatToStrSci(int width, int decimals, QString& s, long double x) {
  if (IsUndefinedValue(x)) {
    UndefinedNumberStr(width, decimals, s);
    return;
  }
  s = PascalStr(x, width, decimals);
  const long double a = std::fabs(x);
  const bool small = a > 1E-8L && a < std::pow(10.0L, -decimals);
  if (s.size() <= width && !small) return;
  // Zero and infinity have no mantissa between 1 and 10: nothing fits, asterisks.
  if (x == 0 || std::isinf(x) || std::isnan(x)) {
    s = Stars(width);
    return;
  }
  long double m = x;
  int n = 0;
  // The added 0.1 moves on a mantissa that would round to 10: 9.95 becomes 0.995 with n 1, and
  // 0.004 becomes 4 with n -3.
  if (a > 1) {
    while (std::fabs(m) + 0.1L >= 10) {
      m /= 10;
      ++n;
    }
  } else {
    while (std::fabs(m) + 0.1L < 1) {
      m *= 10;
      --n;
    }
  }
  const QString exponent = QString::number(n);
  // The mantissa gets what "E" and the exponent leave, with two places of it for digit and point
  // (three if negative): 0.004 in width 7 gives room 4 and "4.00E-3".
  const int room = width - static_cast<int>(exponent.size()) - 1;
  if (room <= 0) {
    s = Stars(width);
    return;
  }
  s = (m >= 0 ? PascalStr(m, room, room - 2) : PascalStr(m, room, room - 3)) + u'E' + exponent;
  s = s.size() > width ? s.left(width) : PadTo(s, width);
}

void RealToStrSci(int width, int decimals, QString& s, const tReal48Bytes& r) {
  FloatToStrSci(width, decimals, s, UnpackReal48(r));
}

QString FloatToExpStr(int width, long double x) {
  int e = 0;
  if (!DecimalExponent(x, e)) return PascalStr(x, width);
  return ExpForm(width, x, e);
}

void FloatToStrAuto(int width, int decimals, QString& s, long double x) {
  if (IsUndefinedValue(x)) {
    UndefinedNumberStr(width, decimals, s);
    ReplacePoint(s);
    return;
  }
  // w keeps a place for a minus sign. With e >= 0 the integer part has e + 1 digits and gets the
  // decimals that fit: 12345.678 in width 8 with 3 decimals gives 12345.68.
  const int w = x < 0 ? width - 1 : width;
  int e = 0;
  bool fixed = true;
  if (!DecimalExponent(x, e)) {
    s = PascalStr(x, width);
    fixed = false;
  } else if (e >= 0) {
    const int h = e + 1;
    if (h + decimals < w) s = PascalStr(x, width, decimals);
    else if (h < w) s = PascalStr(x, width, w - h - 1);
    else if (h == w) s = PascalStr(x, width, 0);
    else fixed = false;
    if (!fixed) s = ExpForm(width, x, e);
  } else {
    // Below 1, |e + 1| zeros follow the point; those zeros plus `decimals` are shown when they and
    // "0." fit: 0.00123 in width 8 with 3 decimals shows 5 decimals.
    const int a = -e;
    if (a + 1 >= w) {
      fixed = false;
      s = ExpForm(width, x, e);
    } else if (std::abs(e + 1) + decimals + 2 <= w) {
      s = PascalStr(x, width, std::abs(e + 1) + decimals);
    } else {
      // Otherwise both forms are read back at 6-byte-real precision, still with ".", and the
      // exponent form wins only when it is strictly nearer to x. A text that does not read back
      // compares as NaN, so the fixed form stays.
      s = PascalStr(x, width, w - 2);
      const QString expText = ExpForm(width, x, e);
      const long double fixedError = std::fabs(ReadBackAsReal48(s) - x);
      const long double expError = std::fabs(ReadBackAsReal48(expText) - x);
      if (expError < fixedError) {
        s = expText;
        fixed = false;
      }
    }
  }
  if (fixed) {
    DropTrailingZeros(s, decimals);
    s = PadTo(s, width);
  }
  // A text of only zeros, signs, points and "E", such as "-0.00", is written anew as zero, so a
  // zero keeps no minus sign.
  if (OnlyChars(s, QStringLiteral(" +-.0E"))) s = PascalStr(0, width, decimals);
  ReplacePoint(s);
}

void FloatToStrAutoBlankZero(int width, int decimals, QString& s, long double x) {
  FloatToStrAuto(width, decimals, s, x);
  // This test runs after the point was replaced, so the separator counts among the zero
  // characters.
  if (OnlyChars(s, QStringLiteral(" +-0E") + DecimalSeparator())) s = QString(std::max(0, width), u' ');
}

bool IsOutOfRange(long double value, long double min, long double max) {
  if (IsUndefinedValue(value)) return false;
  return (!IsUndefinedValue(min) && min > value) || (!IsUndefinedValue(max) && max < value);
}

void InitNumberTexts() {
  WriteLog(QStringLiteral("\u00B7 JOX_NUti ..."), tracelog::kBegin, true);
  InitDecimalSeparatorFromLocale();
  WriteLog(QStringLiteral("\u00B7 ... JOX_NUti"), tracelog::kEnd, true);
}
