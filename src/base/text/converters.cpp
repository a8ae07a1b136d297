/*
 * Implements the field converters. FitNumberStr squeezes a number text into Width. The date and
 * time converters turn a packed record or a set of 16-bit words into fixed-layout text, parse such
 * text back with range checks, and order two values. Every method reads the untyped pointer in the
 * layout chosen by Kind, so callers must pass the matching layout. The accessors at the end hand
 * out shared constant instances.
 */
#include "base/text/converters.h"

#include "base/text/pascalstr.h"
#include "base/text/stringroutines.h"

namespace {

// A part of a date or time text as a number; false when it is not a decimal number.
bool ReadNumber(const QString& part, int64_t& value) {
  int32_t code = 0;
  return PascalValInt(part, value, code);
}

// Left-pads with zeros and never cuts: 7 with 2 digits gives "07", and 12345 with 4 stays "12345".
QString ZeroFilled(int64_t value, int digits) {
  QString s = QString::number(value);
  if (s.size() < digits) s.prepend(QString(digits - s.size(), u'0'));
  return s;
}

int16_t CompareNumbers(uint32_t a, uint32_t b) { return a > b ? 1 : (a < b ? -1 : 0); }

}  // namespace

// A text already within Width is kept. A longer one is trimmed and right-aligned if that suffices.
// Otherwise exponent notation is compacted, and fixed notation is rounded only when RoundToFit is
// set. Anything still too wide becomes Width asterisks.
void tKonverter::FitNumberStr(QString& s, int maxLen) const {
  const int width = Width;
  if (s.size() <= width) return;
  s = TrimStr(s);
  if (s.size() <= width) {
    s = QString(width - s.size(), u' ') + s;
    return;
  }
  const QString stars(std::max(0, width), u'*');
  const auto ePos = s.indexOf(u'E', 0, Qt::CaseInsensitive);
  if (ePos >= 0) {
    QString mantissa = s.left(ePos);
    QString exponent = s.mid(ePos + 1);
    // Zeros before the "E" are decimals only behind a point; "100E5" keeps its zeros.
    if (mantissa.contains(u'.')) {
      while (mantissa.endsWith(u'0')) mantissa.chop(1);
      if (mantissa.endsWith(u'.')) mantissa.chop(1);
    }
    QString sign;
    // A plus sign is dropped and a minus kept, then leading exponent zeros go: "1.2300E+005"
    // becomes "1.23E5".
    if (exponent.startsWith(u'+') || exponent.startsWith(u'-')) {
      if (exponent[0] == u'-') sign = QStringLiteral("-");
      exponent.remove(0, 1);
    }
    while (exponent.startsWith(u'0')) exponent.remove(0, 1);
    // An exponent of zeros only leaves nothing to show: the mantissa alone.
    s = exponent.isEmpty() ? mantissa : mantissa + s[ePos] + sign + exponent;
    // Checked once only: a compacted text still wider than Width turns into asterisks.
    if (s.size() > width) s = stars;
    s = s.left(maxLen);
    return;
  }
  if (!RoundToFit) {
    s = stars;
    return;
  }
  // Fixed point, rounded into the width.
  const auto point = s.indexOf(u'.');
  int d = 0;  // 1-based position of the point, or the one after the last digit
  if (point >= 0) {
    d = static_cast<int>(point) + 1;
  } else {
    int lastDigit = -1;
    for (int i = 0; i < s.size(); ++i)
      if (s[i].isDigit()) lastDigit = i;
    // Without a point, d is taken as just after the last digit: for "-123", lastDigit is 3, so d
    // is 5.
    d = lastDigit + 2;
  }
  // The integer part must fit Width; d may be Width+1 because the point itself can then be
  // dropped.
  if (d > width + 1) {
    s = stars;
    return;
  }
  QString head = s.left(width);
  int cut = width;  // index of the first character cut off
  if (cut < s.size() && s[cut] == u'.') ++cut;
  const QChar roundDigit = cut < s.size() ? s[cut] : QChar(u'0');
  // A trailing point is dropped, so "123.45" at width 4 shows "123".
  if (head.endsWith(u'.')) head.chop(1);
  // Rounds half up, carrying leftwards over the point: at width 5, "12.3456" gives head "12.34"
  // and round digit '5', so the result is "12.35".
  if (roundDigit.isDigit() && roundDigit.unicode() >= u'5') {
    int i = static_cast<int>(head.size()) - 1;
    bool carry = true;
    for (; i >= 0 && carry; --i) {
      const QChar c = head[i];
      if (c == u'.') continue;
      if (!c.isDigit()) break;
      if (c == u'9') {
        head[i] = u'0';
      } else {
        head[i] = QChar(c.unicode() + 1);
        carry = false;
      }
    }
    if (carry) {
      // Past the leftmost digit: a "1" in front of the digits (after a minus sign), and the
      // longer text is fitted again.
      const int firstDigit = head.startsWith(u'-') ? 1 : 0;
      head.insert(firstDigit, u'1');
      s = head;
      // At width 4, "99.96" carries to "100.0"; the refit finds round digit '0' and drops the
      // point, giving "100".
      FitNumberStr(s, maxLen);
      return;
    }
  }
  s = head.left(maxLen);
}

// ---- Date ---------------------------------------------------------------------------------

void tKonverterDatum::ValueToStr(const void* value, QString& s, int maxLen) const {
  // The text is always DD.MM.YYYY, 10 characters before the maxLen cut, whatever Width is.
  int64_t day = 0, month = 0, year = 0;
  if (Kind == kKindWords) {
    const auto* w = static_cast<const tDatumWords*>(value);
    day = w->Tag;
    month = w->Monat;
    year = w->Jahr;
  } else {
    const auto* r = static_cast<const tDatumRec*>(value);
    day = r->Tag;
    month = r->Monat;
    year = r->Jahr;
  }
  s = (ZeroFilled(day, 2) + u'.' + ZeroFilled(month, 2) + u'.' + ZeroFilled(year, 4)).left(maxLen);
}

// Split at the first two dots. Each part must read as a number, and *value is written only after
// every check passed.
bool tKonverterDatum::StrToValue(const QString& s, int /*maxLen*/, void* value) const {
  const auto dot1 = s.indexOf(u'.');
  if (dot1 < 0) return false;
  const auto dot2 = s.indexOf(u'.', dot1 + 1);
  if (dot2 < 0) return false;
  int64_t day = 0, month = 0, year = 0;
  const QString yearText = s.mid(dot2 + 1);
  if (!ReadNumber(s.left(dot1), day) || !ReadNumber(s.mid(dot1 + 1, dot2 - dot1 - 1), month) ||
      !ReadNumber(yearText, year))
    return false;
  // Expansion needs a year written with at most two characters and a non-zero day and month:
  // "1.2.05" expands, "1.2.005" keeps year 5, and "0.0.00" stays the empty date.
  if (day != 0 && month != 0 && year >= 0 && year <= 99 && yearText.trimmed().size() < 3)
    year = ExpandTwoDigitYear(static_cast<uint16_t>(year));
  // Only the all-zero date skips the calendar check; any other needs a real day of its month and a
  // year that fits 16 bits.
  const bool empty = day == 0 && month == 0 && year == 0;
  if (!empty) {
    if (year < 0 || year > 65535 || month < 1 || month > 12 || day < 1 ||
        day > DaysInMonth(static_cast<int>(year), static_cast<int>(month)))
      return false;
  }
  if (Kind == kKindWords) {
    auto* w = static_cast<tDatumWords*>(value);
    w->Jahr = static_cast<uint16_t>(year);
    w->Monat = static_cast<uint16_t>(month);
    w->Tag = static_cast<uint16_t>(day);
  } else {
    auto* r = static_cast<tDatumRec*>(value);
    r->Jahr = static_cast<uint16_t>(year);
    r->Monat = static_cast<uint8_t>(month);
    r->Tag = static_cast<uint8_t>(day);
  }
  return true;
}

int16_t tKonverterDatum::Compare(const void* a, const void* b) const {
  // Month and day fit a byte, so year above month above day ranks like the calendar: 5.3.2024
  // gives (2024<<16)|(3<<8)|5.
  auto key = [](uint32_t year, uint32_t month, uint32_t day) { return (year << 16) | (month << 8) | day; };
  uint32_t ka = 0, kb = 0;
  if (Kind == kKindWords) {
    const auto* x = static_cast<const tDatumWords*>(a);
    const auto* y = static_cast<const tDatumWords*>(b);
    // Words may exceed a byte: compare part by part.
    if (x->Jahr != y->Jahr) return CompareNumbers(x->Jahr, y->Jahr);
    if (x->Monat != y->Monat) return CompareNumbers(x->Monat, y->Monat);
    return CompareNumbers(x->Tag, y->Tag);
  }
  const auto* x = static_cast<const tDatumRec*>(a);
  const auto* y = static_cast<const tDatumRec*>(b);
  ka = key(x->Jahr, x->Monat, x->Tag);
  kb = key(y->Jahr, y->Monat, y->Tag);
  return CompareNumbers(ka, kb);
}

// ---- Time ---------------------------------------------------------------------------------

void tKonverterUhrzeit::ValueToStr(const void* value, QString& s, int maxLen) const {
  int64_t h = 0, m = 0, sec = 0, hs = 0;
  if (Kind == kKindWords) {
    const auto* w = static_cast<const tUhrzeitWords*>(value);
    h = w->Stunde;
    m = w->Minute;
    sec = w->Sekunde;
    hs = w->Hundertstel;
  } else {
    const auto* r = static_cast<const tUhrzeitRec*>(value);
    h = r->Stunde;
    m = r->Minute;
    sec = r->Sekunde;
    hs = r->Hundertstel;
  }
  const QString full = ZeroFilled(h, 2) + u':' + ZeroFilled(m, 2) + u':' + ZeroFilled(sec, 2) + u'.' +
                       ZeroFilled(hs, 2);
  // Cut to whole groups: width 5 gives "hh:mm", widths 8 and 10 both give "hh:mm:ss", 11 or more
  // give all of "hh:mm:ss.hh", and widths below 2 give nothing.
  const int n = std::min(((Width + 1) / 3) * 3 - 1, 11);
  s = full.left(std::max(0, n)).left(maxLen);
}

// Accepts "h", "h:m", "h:m:s" and "h:m:s.hh". Omitted parts stay 0, and each part is checked
// against its limit, so "24:00" fails.
bool tKonverterUhrzeit::StrToValue(const QString& s, int /*maxLen*/, void* value) const {
  int64_t parts[4] = {0, 0, 0, 0};
  const int64_t limits[4] = {23, 59, 59, 99};
  auto readPart = [&](int index, const QString& text) {
    return ReadNumber(text, parts[index]) && parts[index] >= 0 && parts[index] <= limits[index];
  };
  const auto colon1 = s.indexOf(u':');
  const QString hours = colon1 < 0 ? s : s.left(colon1);
  if (hours.isEmpty() || !readPart(0, hours)) return false;
  bool done = colon1 < 0;
  if (!done) {
    const auto colon2 = s.indexOf(u':', colon1 + 1);
    const QString minutes = colon2 < 0 ? s.mid(colon1 + 1) : s.mid(colon1 + 1, colon2 - colon1 - 1);
    // An empty minute part ends parsing, so "12:" is 12:00.
    if (minutes.isEmpty()) {
      done = true;
    } else {
      if (!readPart(1, minutes)) return false;
      done = colon2 < 0;
    }
    if (!done) {
      const auto point = s.indexOf(u'.', colon2 + 1);
      const QString seconds = point < 0 ? s.mid(colon2 + 1) : s.mid(colon2 + 1, point - colon2 - 1);
      if (!seconds.isEmpty()) {
        if (!readPart(2, seconds)) return false;
        if (point >= 0) {
          // Read as a plain number: ".5" is 5 hundredths, not 50.
          const QString hundredths = s.mid(point + 1);
          if (!hundredths.isEmpty() && !readPart(3, hundredths)) return false;
        }
      }
    }
  }
  if (Kind == kKindWords) {
    auto* w = static_cast<tUhrzeitWords*>(value);
    w->Stunde = static_cast<uint16_t>(parts[0]);
    w->Minute = static_cast<uint16_t>(parts[1]);
    w->Sekunde = static_cast<uint16_t>(parts[2]);
    w->Hundertstel = static_cast<uint16_t>(parts[3]);
  } else {
    auto* r = static_cast<tUhrzeitRec*>(value);
    r->Stunde = static_cast<uint8_t>(parts[0]);
    r->Minute = static_cast<uint8_t>(parts[1]);
    r->Sekunde = static_cast<uint8_t>(parts[2]);
    r->Hundertstel = static_cast<uint8_t>(parts[3]);
  }
  return true;
}

int16_t tKonverterUhrzeit::Compare(const void* a, const void* b) const {
  uint64_t ka = 0, kb = 0;
  // Each field gets 16 bits, wide enough for the word layout too, so both layouts compare hour
  // first.
  auto key = [](uint64_t h, uint64_t m, uint64_t s, uint64_t hs) {
    return (h << 48) | (m << 32) | (s << 16) | hs;
  };
  if (Kind == kKindWords) {
    const auto* x = static_cast<const tUhrzeitWords*>(a);
    const auto* y = static_cast<const tUhrzeitWords*>(b);
    ka = key(x->Stunde, x->Minute, x->Sekunde, x->Hundertstel);
    kb = key(y->Stunde, y->Minute, y->Sekunde, y->Hundertstel);
  } else {
    const auto* x = static_cast<const tUhrzeitRec*>(a);
    const auto* y = static_cast<const tUhrzeitRec*>(b);
    ka = key(x->Stunde, x->Minute, x->Sekunde, x->Hundertstel);
    kb = key(y->Stunde, y->Minute, y->Sekunde, y->Hundertstel);
  }
  return ka > kb ? 1 : (ka < kb ? -1 : 0);
}

// Function-local statics are built on the first call and then shared; width 10 fits the
// 10-character date text.
const tKonverterDatum& DateConverter() {
  static const tKonverterDatum c(10, 0, tKonverterDatum::kKindRecord);
  return c;
}
const tKonverterUhrzeit& TimeConverter5() {
  static const tKonverterUhrzeit c(5, 0, tKonverterUhrzeit::kKindRecord);
  return c;
}
const tKonverterUhrzeit& TimeConverter8() {
  static const tKonverterUhrzeit c(8, 0, tKonverterUhrzeit::kKindRecord);
  return c;
}
const tKonverterUhrzeit& TimeConverter10() {
  static const tKonverterUhrzeit c(10, 0, tKonverterUhrzeit::kKindRecord);
  return c;
}
