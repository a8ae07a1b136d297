#include "base/text/pascalstr.h"

#include <cmath>
#include <cstdlib>
#include <QLocale>
#include <cstdio>
#include <locale.h>

namespace {

// |x| as 18 significant digits d0.d1...d17 x 10^exp10 (digits "0..." and exp10 0 for zero).
struct Decimal18 {
  QString digits;
  int exp10 = 0;
};

Decimal18 ToDecimal18(long double x) {
  Decimal18 d;
  char buf[64];
  // The run-time's conversion is exact and correctly rounded; the radix character may follow
  // the C locale, so only digits and the exponent are taken from it.
  std::snprintf(buf, sizeof buf, "%.17Le", std::fabs(x));
  const char* p = buf;
  for (; *p && *p != 'e' && *p != 'E'; ++p) {
    if (*p >= '0' && *p <= '9') d.digits.append(QLatin1Char(*p));
  }
  if (*p) d.exp10 = std::atoi(p + 1);
  if (d.digits.count(u'0') == d.digits.size()) d.exp10 = 0;
  return d;
}

// Keeps the first `keep` digits of d (0 <= keep < 18), rounding half up by the next one.
// May return one digit more than kept (a carry past the first digit), with exp10 + 1.
Decimal18 RoundDigits(const Decimal18& d, int keep) {
  Decimal18 r;
  r.exp10 = d.exp10;
  if (keep >= d.digits.size()) {
    r.digits = d.digits;
    return r;
  }
  const bool up = keep >= 0 && d.digits[keep].unicode() >= '5';
  r.digits = d.digits.left(keep);
  if (!up) return r;
  int i = static_cast<int>(r.digits.size()) - 1;
  while (i >= 0 && r.digits[i] == u'9') {
    r.digits[i] = u'0';
    --i;
  }
  if (i >= 0) {
    r.digits[i] = QChar(r.digits[i].unicode() + 1);
  } else {
    r.digits.prepend(u'1');
    r.exp10 += 1;
  }
  return r;
}

QString PadLeft(const QString& s, int width) {
  if (s.size() >= width) return s;
  return QString(width - s.size(), u' ') + s;
}

bool SpecialText(long double x, int width, QString& out) {
  if (std::isnan(x)) {
    out = PadLeft(QStringLiteral("NAN"), width);
    return true;
  }
  if (std::isinf(x)) {
    out = PadLeft(x < 0 ? QStringLiteral("-INF") : QStringLiteral("+INF"), width);
    return true;
  }
  return false;
}

}  // namespace

QString PascalStr(long double x, int width, int decimals) {
  if (decimals < 0) return PascalStr(x, width);
  QString special;
  if (SpecialText(x, width, special)) return special;
  const Decimal18 d = ToDecimal18(x);
  Decimal18 r;
  if (d.digits.count(u'0') == d.digits.size()) {
    r.exp10 = 0;  // zero: no digits at all
  } else {
    // Digits kept: those down to the place 10^-decimals, at most the 18 there are.
    const int keep = d.exp10 + decimals + 1;
    if (keep < 0) {
      r.exp10 = 0;  // even the first digit lies beyond the first cut place: zero
    } else {
      r = RoundDigits(d, keep);
    }
  }
  auto digitAt = [&r](int power) -> QChar {
    const int idx = r.exp10 - power;
    return (idx >= 0 && idx < r.digits.size()) ? r.digits[idx] : QChar(u'0');
  };
  QString text;
  if (x < 0) text.append(u'-');
  if (!r.digits.isEmpty() && r.exp10 >= 0) {
    for (int p = r.exp10; p >= 0; --p) text.append(digitAt(p));
  } else {
    text.append(u'0');
  }
  if (decimals > 0) {
    text.append(u'.');
    for (int p = -1; p >= -decimals; --p) text.append(r.digits.isEmpty() ? QChar(u'0') : digitAt(p));
  }
  return PadLeft(text, width);
}

QString PascalStr(long double x, int width) {
  QString special;
  if (SpecialText(x, width, special)) return special;
  int fractionDigits = width - 9;
  if (fractionDigits < 1) fractionDigits = 1;
  if (fractionDigits > 17) fractionDigits = 17;
  const Decimal18 d = ToDecimal18(x);
  Decimal18 r = RoundDigits(d, fractionDigits + 1);
  r.digits = r.digits.left(fractionDigits + 1);  // a carry gives 1000...: one digit too many
  while (r.digits.size() < fractionDigits + 1) r.digits.append(u'0');
  QString text;
  text.append(x < 0 ? u'-' : u' ');
  text.append(r.digits[0]);
  text.append(u'.');
  text.append(r.digits.mid(1));
  text.append(u'E');
  text.append(r.exp10 < 0 ? u'-' : u'+');
  text.append(QStringLiteral("%1").arg(std::abs(r.exp10), 4, 10, QChar(u'0')));
  return PadLeft(text, width);
}

QString PascalIntStr(int64_t value, int width) { return PadLeft(QString::number(value), width); }

bool PascalValInt(const QString& s, int64_t& value, int32_t& code) {
  const int n = static_cast<int>(s.size());
  int i = 0;
  while (i < n && s[i] == u' ') ++i;
  bool negative = false;
  if (i < n && (s[i] == u'+' || s[i] == u'-')) {
    negative = s[i] == u'-';
    ++i;
  }
  int base = 10;
  if (i < n && s[i] == u'$') {
    base = 16;
    ++i;
  } else if (i + 1 < n && s[i] == u'0' && (s[i + 1] == u'x' || s[i + 1] == u'X')) {
    base = 16;
    i += 2;
  }
  if (i >= n) {
    code = i + 1;
    return false;
  }
  uint64_t magnitude = 0;
  const uint64_t limit = negative ? uint64_t{1} << 63 : (uint64_t{1} << 63) - 1;
  for (; i < n; ++i) {
    const char16_t c = s[i].unicode();
    int digit = -1;
    if (c >= u'0' && c <= u'9') digit = c - u'0';
    else if (base == 16 && c >= u'a' && c <= u'f') digit = c - u'a' + 10;
    else if (base == 16 && c >= u'A' && c <= u'F') digit = c - u'A' + 10;
    if (digit < 0) {
      code = i + 1;
      return false;
    }
    if (magnitude > (limit - static_cast<uint64_t>(digit)) / static_cast<uint64_t>(base)) {
      code = i + 1;
      return false;
    }
    magnitude = magnitude * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
  }
  value = negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
  code = 0;
  return true;
}

bool PascalValFloat(const QString& s, long double& value) {
  // One rule for every number read: PascalValReal's, with blanks around the number allowed.
  // The value is taken to double precision, as these readers always took it.
  long double v = 0;
  if (!PascalValReal(s.trimmed(), v)) return false;
  const double d = static_cast<double>(v);
  if (!std::isfinite(d)) return false;
  value = d;
  return true;
}

bool PascalValReal(const QString& s, long double& value) {
  const int n = static_cast<int>(s.size());
  int i = 0;
  while (i < n && s[i] == u' ') ++i;
  // The accepted characters are all ASCII; they are handed on as they stand.
  QByteArray text;
  auto isDigit = [&](int k) { return k < n && s[k] >= u'0' && s[k] <= u'9'; };
  if (i < n && (s[i] == u'+' || s[i] == u'-')) text.append(static_cast<char>(s[i++].unicode()));
  int digits = 0;
  for (; isDigit(i); ++i, ++digits) text.append(static_cast<char>(s[i].unicode()));
  if (i < n && s[i] == u'.') {
    text.append('.');
    for (++i; isDigit(i); ++i, ++digits) text.append(static_cast<char>(s[i].unicode()));
  }
  if (digits == 0) return false;
  if (i < n && (s[i] == u'E' || s[i] == u'e')) {
    text.append('E');
    ++i;
    if (i < n && (s[i] == u'+' || s[i] == u'-')) text.append(static_cast<char>(s[i++].unicode()));
    if (!isDigit(i)) return false;
    for (; isDigit(i); ++i) text.append(static_cast<char>(s[i].unicode()));
  }
  if (i != n) return false;
  // The C locale, so that the point is "." whatever the program's locale says.
  static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  const long double v =
      cLocale ? strtold_l(text.constData(), nullptr, cLocale) : std::strtold(text.constData(), nullptr);
  if (std::isinf(v) || std::isnan(v)) return false;
  value = v;
  return true;
}
