/*
 * Fills date and time records from fixed-column text, from date-time numbers counted from
 * kDateTimeBase and from the clock, and builds texts by padding, trimming, stripping and
 * transliterating. The SStr routines call the general text routines and cut their result with
 * CutShort. Two pieces of state are shared: the century window read by the one-argument
 * ExpandTwoDigitYear, and a per-thread cache of the last converted second in
 * GetCurrentDatumUhrzeitRec. MatchMask builds on ReplaceUmlauts, TrimStr and FindWildcardPos, and
 * TrimStr is StripChars mode 2. PowerChecked sends every positive or negated base through
 * PowerPositive, which works with logarithms.
 */
#include "base/text/stringroutines.h"

#include <QDate>
#include <QDateTime>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "base/text/codepage.h"
#include "base/text/converters.h"
#include "base/text/decimalseparator.h"
#include "base/text/pascalstr.h"

namespace {
// Read only by the one-argument ExpandTwoDigitYear and changed only through
// SetTwoDigitYearCenturyWindow.
int gTwoDigitYearCenturyWindow = 50;

// The library's decimal conversion of a piece of text into a number.
bool ValPart(const QString& s, int64_t& value) {
  // The code out-parameter is discarded; only the returned flag counts.
  int32_t code = 0;
  return PascalValInt(s, value, code);
}

// Keeps the first kMaxShortStr characters; shorter texts pass unchanged.
QString CutShort(const QString& s) { return s.left(kMaxShortStr); }

const QDate kDateTimeBase(1899, 12, 30);
}  // namespace

QString TrimCharSet() { return QStringLiteral(" \u00B7"); }

// ---- Dates and times --------------------------------------------------------------------

void StrToDatumRec(const QString& text, tDatumRec& date) {
  // Fixed columns as in "DD.MM.YYYY": day at 0, month at 3 and year at 6 (up to four characters);
  // the separators are never checked. If any part fails to convert, the whole record is zeroed.
  int64_t day = 0, month = 0, year = 0;
  if (!ValPart(text.mid(0, 2), day) || !ValPart(text.mid(3, 2), month) ||
      !ValPart(text.mid(6, 4), year)) {
    date = tDatumRec{};
    return;
  }
  // Two-digit years split at a fixed 50, not at the century window: "49" gives 2049 and "50" gives
  // 1950, while years of 100 or more stay as read.
  if (year < 50) year += 2000;
  else if (year < 100) year += 1900;
  date.Tag = static_cast<uint8_t>(day);
  date.Monat = static_cast<uint8_t>(month);
  date.Jahr = static_cast<uint16_t>(year);
}

// Columns of "HH:MM:SS" at 0, 3 and 6; a part that does not convert zeroes the whole record.
// Values are not range-checked, so "25:61:00" is stored as read.
void StrToUhrzeitRec(const QString& text, tUhrzeitRec& time) {
  int64_t h = 0, m = 0, s = 0;
  if (!ValPart(text.mid(0, 2), h) || !ValPart(text.mid(3, 2), m) || !ValPart(text.mid(6, 2), s)) {
    time = tUhrzeitRec{};
    return;
  }
  time.Stunde = static_cast<uint8_t>(h);
  time.Minute = static_cast<uint8_t>(m);
  time.Sekunde = static_cast<uint8_t>(s);
}

namespace {

// Hundredths of `ms` milliseconds (0..999) rounded half to even; 995..999 ms would give 100, a
// value no time record may hold, so it stays 99.
uint8_t HundredthsOf(int ms) {
  const double hundredths = std::nearbyint(ms / 10.0);
  return static_cast<uint8_t>(hundredths > 99 ? 99 : hundredths);
}

}  // namespace

void DateTimeToDatumRec(tDatumRec& date, double dateTime) {
  // trunc rounds toward zero, so -1.5 gives day -1, one day before the base; DateTimeToUhrzeitRec
  // takes the absolute fraction of the same value, 0.5, which is 12:00.
  const QDate d = kDateTimeBase.addDays(static_cast<qint64>(std::trunc(dateTime)));
  date.Tag = static_cast<uint8_t>(d.day());
  date.Monat = static_cast<uint8_t>(d.month());
  date.Jahr = static_cast<uint16_t>(d.year());
}

void DateTimeToUhrzeitRec(tUhrzeitRec& time, double dateTime) {
  double whole = 0;
  const double fraction = std::fabs(std::modf(dateTime, &whole));
  // Rounded to whole milliseconds: 0.75 gives 64,800,000 ms, which is 18:00:00.00. A fraction so
  // close to 1 that it rounds to a full day is held at 23:59:59 with hundredths 99.
  auto ms = static_cast<int64_t>(std::llround(fraction * 86400000.0));
  if (ms >= 86400000) ms = 86399999;
  time.Stunde = static_cast<uint8_t>(ms / 3600000);
  time.Minute = static_cast<uint8_t>(ms / 60000 % 60);
  time.Sekunde = static_cast<uint8_t>(ms / 1000 % 60);
  time.Hundertstel = HundredthsOf(static_cast<int>(ms % 1000));
}

void GetCurrentDatumRec(tDatumRec& date) {
  const QDate d = QDate::currentDate();
  date.Tag = static_cast<uint8_t>(d.day());
  date.Monat = static_cast<uint8_t>(d.month());
  date.Jahr = static_cast<uint16_t>(d.year());
}

void GetCurrentUhrzeitRec(tUhrzeitRec& time) {
  const QTime t = QTime::currentTime();
  time.Stunde = static_cast<uint8_t>(t.hour());
  time.Minute = static_cast<uint8_t>(t.minute());
  time.Sekunde = static_cast<uint8_t>(t.second());
  time.Hundertstel = HundredthsOf(t.msec());
}

void GetCurrentDatumUhrzeitRec(tDatumRec& date, tUhrzeitRec& time) {
  // Stamping thousands of records a second, each conversion to local time would read the
  // system's time-zone settings again: the conversion of a whole second is kept (per thread)
  // and only the hundredths are taken from the reading.
  struct tSecond {
    // The smallest value never equals a real second, so the first call on each thread always
    // converts.
    int64_t second = std::numeric_limits<int64_t>::min();
    QDate date;
    QTime time;
  };
  static thread_local tSecond kept;
  const int64_t ms = QDateTime::currentMSecsSinceEpoch();
  // Floor division, so milliseconds before the epoch fall into the earlier second: -1 ms gives
  // second -1 and 999 ms within it.
  const int64_t second = ms >= 0 ? ms / 1000 : (ms - 999) / 1000;
  if (second != kept.second) {
    // Only the whole second is converted, so the leftover milliseconds can never change the date,
    // hour, minute or second.
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(second * 1000);
    kept = {second, local.date(), local.time()};
  }
  date.Tag = static_cast<uint8_t>(kept.date.day());
  date.Monat = static_cast<uint8_t>(kept.date.month());
  date.Jahr = static_cast<uint16_t>(kept.date.year());
  time.Stunde = static_cast<uint8_t>(kept.time.hour());
  time.Minute = static_cast<uint8_t>(kept.time.minute());
  time.Sekunde = static_cast<uint8_t>(kept.time.second());
  // Because of the floor division this difference is always 0..999.
  time.Hundertstel = HundredthsOf(static_cast<int>(ms - second * 1000));
}

// Gregorian rule: 1900 is not a leap year, 2000 is.
bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // For example February 2024 gives 29 and February 1900 gives 28.
  if (month < 1 || month > 12) return 0;
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

bool IsValidDatumRec(const tDatumRec& date) {
  // The year itself is not checked; day 0, month 13 or 29.02.1900 fail.
  return date.Monat >= 1 && date.Monat <= 12 && date.Tag >= 1 &&
         date.Tag <= DaysInMonth(date.Jahr, date.Monat);
}

bool IsValidDatumWords(const tDatumWords& date) {
  return date.Monat >= 1 && date.Monat <= 12 && date.Tag >= 1 &&
         date.Tag <= DaysInMonth(date.Jahr, date.Monat);
}

// True only when every field equals that of a default-constructed record.
bool IsZeroDatumRec(const tDatumRec& date) { return date == tDatumRec{}; }

int GetCurrentYear() { return QDate::currentDate().year(); }

int TwoDigitYearCenturyWindow() { return gTwoDigitYearCenturyWindow; }
void SetTwoDigitYearCenturyWindow(int window) { gTwoDigitYearCenturyWindow = window; }

uint16_t ExpandTwoDigitYear(uint16_t year) {
  return ExpandTwoDigitYear(year, GetCurrentYear(), gTwoDigitYearCenturyWindow);
}

// Puts the two-digit year into the century of currentYear - window and moves it one century on
// when it falls before that year. With 2024 and window 49: 1975 gives base 1900, 25 becomes 1925,
// which is below 1975, so 2025; 80 stays 1980. With window 0 the year always lands in the current
// year's century.
uint16_t ExpandTwoDigitYear(uint16_t year, int currentYear, int window) {
  if (year > 99) return year;
  int y = year + ((currentYear - window) / 100) * 100;
  if (window != 0 && y < currentYear - window) y += 100;
  return static_cast<uint16_t>(y);
}

QString DatumRecToStr(const tDatumRec& date) {
  QString s;
  // The converter writes at most kMaxShortStr characters into s.
  DateConverter().ValueToStr(&date, s, kMaxShortStr);
  return s;
}

QString UhrzeitRecToStr(const tUhrzeitRec& time, bool withSeconds) {
  QString s;
  TimeConverter8().ValueToStr(&time, s, kMaxShortStr);
  // Without seconds only the first five characters of the converted text are kept.
  return withSeconds ? s : s.left(5);
}

// ---- Short strings ----------------------------------------------------------------------

QString SpaceSStr(int n) { return CharSStr(u' ', n); }
// Capped at 255 characters; a larger n gives no more.
QString CharSStr(QChar ch, int n) { return CharStr(ch, std::min(n, kMaxShortStr)); }
QString PadRightSStr(const QString& s, int width) { return CutShort(PadRightStr(s, width)); }

QString PadLeftSStr(const QString& s, int width) {
  // A longer text keeps its start, not its end: "abcdef" with width 3 gives "abc".
  if (s.size() >= width) return CutShort(s.left(width));
  return CutShort(SpaceStr(width - static_cast<int>(s.size())) + s);
}

QString AlignRightSStr(const QString& s, QChar fillChar, int width) {
  return CutShort(AlignRightStr(s, fillChar, width));
}

QString StripCharsSStr(const QString& s, const QString& charSet, int mode) {
  return CutShort(StripChars(s, charSet, mode));
}

QString TrimSStr(const QString& s) { return CutShort(TrimStr(s)); }

// Cut only at maxLen, not at kMaxShortStr; a negative maxLen gives an empty text.
void TrimSStrInPlace(QString& s, int maxLen) { s = TrimStr(s).left(std::max(0, maxLen)); }

// ---- Texts ------------------------------------------------------------------------------

QString SpaceStr(int n) { return CharStr(u' ', n); }
// Zero or negative counts give an empty text.
QString CharStr(QChar ch, int n) { return n > 0 ? QString(n, ch) : QString(); }

QString CenterStr(const QString& s, int width) {
  const int len = static_cast<int>(s.size());
  if (len >= width) return s;
  // An odd remainder puts the extra blank on the right: "ab" centred in 5 gives " ab  ".
  const int left = (width - len) / 2;
  return SpaceStr(left) + s + SpaceStr(width - len - left);
}

QString PadRightStr(const QString& s, int width) {
  // A longer text is cut to width as well as a shorter one padded.
  if (s.size() >= width) return s.left(width);
  return s + SpaceStr(width - static_cast<int>(s.size()));
}

QString PadStr(const QString& s, int32_t width, QChar fillChar, bool atEnd) {
  const int len = static_cast<int>(s.size());
  // A negative width gives an empty text.
  if (len > width) return s.left(std::max(0, width));
  if (len == width) return s;
  const QString fill = CharStr(fillChar, width - len);
  return atEnd ? s + fill : fill + s;
}

QString AlignRightStr(const QString& s, QChar fillChar, int width) {
  // Zero or negative width returns empty before any fill is built.
  if (width <= 0) return {};
  if (s.size() >= width) return s.left(width);
  return CharStr(fillChar, width - static_cast<int>(s.size())) + s;
}

QString LeftStr(const QString& s, int n) { return s.left(std::max(0, n)); }
QString RightStr(const QString& s, int n) { return s.right(std::max(0, n)); }

QString IntToStrZero(uint16_t value, int width) {
  QString s = PascalIntStr(value, width);
  // Every blank before the first other character becomes '0', so "  7" becomes "007"; later blanks
  // stay.
  for (auto& ch : s) {
    if (ch != u' ') break;
    ch = u'0';
  }
  return s;
}

QString ReplaceUmlauts(const QString& s, bool upper) {
  QString r;
  r.reserve(s.size() + 8);
  for (const QChar ch : s) {
    switch (ch.unicode()) {
      case 0x00C4: r += QStringLiteral("Ae"); break;
      case 0x00D6: r += QStringLiteral("Oe"); break;
      case 0x00DC: r += QStringLiteral("Ue"); break;
      case 0x00E4: r += QStringLiteral("ae"); break;
      case 0x00F6: r += QStringLiteral("oe"); break;
      case 0x00FC: r += QStringLiteral("ue"); break;
      case 0x00DF: r += QStringLiteral("ss"); break;
      default: r += ch;
    }
  }
  // Only the upper-case result is cut to 255 characters; the other keeps its full length.
  if (upper) r = CutShort(UpperCaseGerman(r));
  return r;
}

QString StripChars(const QString& s, const QString& charSet, int mode) {
  // Membership is per character; order and duplicates in charSet do not matter.
  auto inSet = [&charSet](QChar c) { return charSet.contains(c); };
  const int len = static_cast<int>(s.size());
  switch (mode) {
    case 0: {
      int i = 0;
      while (i < len && inSet(s[i])) ++i;
      return s.mid(i);
    }
    case 1: {
      int i = len;
      while (i > 0 && inSet(s[i - 1])) --i;
      return s.left(i);
    }
    case 2:
      return StripChars(StripChars(s, charSet, 0), charSet, 1);
    case 3: {
      QString r;
      for (const QChar c : s)
        if (!inSet(c)) r += c;
      return r;
    }
    case 4:
    case 5: {
      // 0-based: first from index 0 up to len - 2, last from len - 1 down to index 1.
      int first = -1;
      for (int i = 0; i <= len - 2; ++i)
        if (inSet(s[i])) {
          first = i;
          break;
        }
      int last = -1;
      for (int i = len - 1; i >= 1; --i)
        if (inSet(s[i])) {
          last = i;
          break;
        }
      // Example: "a.b.c.d" with "." gives first 1 and last 5; the dots before index 5 are dropped,
      // the letters kept, so the result is "abc.d". Fewer than two distinct positions leave s
      // unchanged.
      if (first < 0 || last < 0 || first >= last) return s;
      QString r = s.left(first);
      for (int i = first; i < last; ++i)
        if (!inSet(s[i])) r += s[i];
      r += s.mid(last);
      return r;
    }
    default:
      return s;
  }
}

QString TrimStr(const QString& s) { return StripChars(s, TrimCharSet(), 2); }
void TrimStrInPlace(QString& s) { s = TrimStr(s); }

QString LineBreaksToBlanks(const QString& s) {
  QString r;
  bool inBreak = false;
  // Every run of CR and LF becomes one blank, so "a\r\nb" and "a\n\n\nb" both give "a b".
  for (const QChar c : s) {
    if (c == u'\r' || c == u'\n') {
      if (!inBreak) r += u' ';
      inBreak = true;
    } else {
      r += c;
      inBreak = false;
    }
  }
  return r;
}

// 1-based position of the last occurrence, 0 when ch does not occur.
int32_t LastCharPos(QChar ch, const QString& s) { return static_cast<int32_t>(s.lastIndexOf(ch)) + 1; }

QString ReplaceDecimalSep(const QString& s, const QString& repl) {
  QString r = s;
  // Only the first separator is replaced, and only by the first character of repl; an empty repl
  // removes it.
  const auto i = r.indexOf(DecimalSeparator());
  if (i < 0) return r;
  if (repl.isEmpty()) r.remove(i, 1);
  else r[i] = repl[0];
  return r;
}

QString JoinStr(const QString& a, const QString& b, const QString& sep) {
  // The separator stands only between two non-empty parts; otherwise the non-empty part, or an
  // empty text, is returned.
  if (!a.isEmpty() && !b.isEmpty()) return a + sep + b;
  return a.isEmpty() ? b : a;
}

bool FindWildcardPos(const QString& s, const QString& pattern, int32_t& pos) {
  const int n = static_cast<int>(s.size());
  const int m = static_cast<int>(pattern.size());
  if (m > n) return false;
  // Fixed-length comparison: each '?' matches any one character, every other character, '*'
  // included, only itself. The first match wins and pos is 1-based; an empty pattern matches at
  // position 1.
  for (int start = 0; start + m <= n; ++start) {
    bool match = true;
    for (int k = 0; k < m && match; ++k) match = pattern[k] == u'?' || pattern[k] == s[start + k];
    if (match) {
      pos = start + 1;
      return true;
    }
  }
  return false;
}

bool MatchMask(const QString& maskIn, const QString& sIn) {
  QString mask = ReplaceUmlauts(maskIn, true);
  // Both sides are compared after umlaut transliteration in upper case, and the text is also
  // trimmed.
  const QString s = TrimStr(ReplaceUmlauts(sIn, true));
  // An empty mask matches only the empty text.
  if (mask.isEmpty()) return s.isEmpty();
  // Only one leading and one trailing '*' are recognised; a '*' anywhere else must match itself.
  const bool leadingStar = mask.startsWith(u'*');
  if (leadingStar) mask.remove(0, 1);
  // A mask of just "*" matches any text.
  if (mask.isEmpty()) return true;
  const bool trailingStar = mask.endsWith(u'*');
  if (trailingStar) mask.chop(1);
  int32_t pos = 0;
  // Only the first place where the rest of the mask fits is checked against the ends: "*C" against
  // "ABC" finds position 3, and 1 + 3 - 1 = 3 reaches the end, so it matches.
  if (!FindWildcardPos(s, mask, pos)) return false;
  const bool startOk = leadingStar || pos == 1;
  const bool endOk = trailingStar || mask.size() + pos - 1 >= s.size();
  return startOk && endOk;
}

// Replaces directories from the front with "...": "C:\a\b\c\file.txt" with maxLen 15 goes through
// "C:\...\b\c\file.txt" and "C:\...\c\file.txt" to "C:\...\file.txt". The file name itself is
// never cut.
QString ShortenPath(const QString& path, int maxLen) {
  auto isSep = [](QChar c) { return c == u'/' || c == u'\\'; };
  // The separator the path itself uses (the first one in it), for the "..." parts.
  QChar sep = u'/';
  for (const QChar c : path)
    if (isSep(c)) {
      sep = c;
      break;
    }
  const QString dots = QStringLiteral("...") + sep;

  QString result = path;
  int lastSep = -1;
  for (int i = static_cast<int>(path.size()) - 1; i >= 0; --i)
    if (isSep(path[i])) {
      lastSep = i;
      break;
    }
  QString dir = path.left(lastSep + 1);
  const QString name = path.mid(lastSep + 1);
  QString drive;
  // A drive prefix such as "C:" is kept apart so it survives until the directory is down to
  // "\...\".
  if (dir.size() >= 2 && dir[1] == u':') {
    drive = dir.left(2);
    dir.remove(0, 2);
  }
  // Stops once the result fits or only the name is left, so the result can still be longer than
  // maxLen.
  while ((!dir.isEmpty() || !drive.isEmpty()) && result.size() > maxLen) {
    // Once the directory is down to "\...\", the drive goes and "...\" stands alone; the next pass
    // removes that too, leaving only the name.
    if (dir.size() == 5 && isSep(dir[0]) && dir.mid(1, 3) == QStringLiteral("...") && isSep(dir[4])) {
      drive.clear();
      dir = dots;
    } else if (!dir.isEmpty()) {
      if (dir.size() == 1 && isSep(dir[0])) {
        dir.clear();
      } else {
        QString aside;
        // A leading separator is set aside so an absolute path keeps its root in front of "...".
        if (isSep(dir[0])) {
          aside = dir.left(1);
          dir.remove(0, 1);
        }
        // An earlier "...\" is removed first, so each pass replaces one more directory with a
        // single "...".
        if (dir.size() >= 4 && dir.startsWith(QStringLiteral("...")) && isSep(dir[3])) dir.remove(0, 4);
        int next = -1;
        for (int i = 0; i < dir.size(); ++i)
          if (isSep(dir[i])) {
            next = i;
            break;
          }
        if (next < 0) dir.clear();
        else dir = dots + dir.mid(next + 1);
        dir = aside + dir;
      }
    } else {
      drive.clear();
    }
    result = drive + dir + name;
  }
  return result;
}

int32_t LastTextCharIndex(const char* buffer) {
  if (!buffer) return -1;
  int32_t len = 0;
  while (buffer[len] != 0 && buffer[len] != 26) ++len;
  // Trailing blanks are skipped; a line feed counts unless the byte two before it is a line feed
  // or a blank, in which case the scan jumps back four or three bytes.
  int32_t i = len - 1;
  while (i >= 0) {
    const char c = buffer[i];
    if (c == '\n') {
      if (i <= 1) return -1;
      const char before = buffer[i - 2];
      if (before == '\n') i -= 4;
      else if (before == ' ') i -= 3;
      else return i;
    } else if (c == ' ') {
      if (i <= 1) return -1;
      i -= 1;
    } else {
      return i;
    }
  }
  return -1;
}

// ---- Math and memory --------------------------------------------------------------------

namespace {
// Computes base to the power exponent as exp(exponent * ln base) for a positive base; each limit
// reached sets error 4 and leaves result as it was.
void PowerPositive(long double& result, int32_t& error, long double base, long double exponent) {
  if (base <= 3.4E-4931L) {
    error = 4;
    return;
  }
  const long double l = std::log(base);
  if (std::fabs(l) / 2 + std::fabs(exponent) / 2 > 1.1E4931L) {
    error = 4;
    return;
  }
  const long double p = exponent * l;
  if (std::fabs(p) > 2839) {
    error = 4;
    return;
  }
  result = std::exp(p);
}
}  // namespace

void PowerChecked(long double& result, int32_t& error, long double base, long double exponent) {
  error = 0;
  // NaN in either argument is error 4.
  if (std::isnan(base) || std::isnan(exponent)) {
    error = 4;
    return;
  }
  if (base > 0) {
    PowerPositive(result, error, base, exponent);
  } else if (base == 0) {
    // 0^0 is 1 and 0 to a positive power is 0; a negative power gives 0 with error 1.
    if (exponent > 0) {
      result = 0;
    } else if (exponent == 0) {
      result = 1;
    } else {
      result = 0;
      error = 1;
    }
  } else {
    // A negative base needs a whole exponent: (-2)^0.5 gives 0 with error 5.
    if (exponent != std::trunc(exponent)) {
      result = 0;
      error = 5;
      return;
    }
    // r starts as result, so a failing PowerPositive leaves result untouched.
    long double r = result;
    PowerPositive(r, error, -base, exponent);
    if (error == 0) {
      // An odd exponent makes the result negative: (-2)^3 gives -8, while (-2)^-2 gives 0.25.
      const bool odd = std::fmod(std::fabs(std::round(exponent)), 2.0L) == 1;
      result = odd ? -r : r;
    }
  }
}

int SignOfExt(long double x) { return x > 0 ? 1 : (x < 0 ? -1 : 0); }

// Always moves away from zero to the next whole number, even from a whole number: 2.3 and 2.0 give
// 3, -2.3 and -2.0 give -3, 0 gives 1, NaN gives 0.
int32_t RoundUp(long double x) {
  if (std::isnan(x)) return 0;
  if (x == 0) return 1;
  const long double whole = std::trunc(x);
  long double r = 0;
  if (whole == x) r = x > 0 ? x + 1 : x - 1;
  else r = x > 0 ? std::ceil(x) : std::floor(x);
  // Beyond the 32-bit range the result stays at its end.
  if (r > INT32_MAX) return INT32_MAX;
  if (r < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(r);
}

void ValSmallInt(const QString& s, int16_t& value, int32_t& code) {
  int64_t v = 0;
  // On failure value is not touched and code keeps what PascalValInt set, except in the overflow
  // case below.
  if (!PascalValInt(s, v, code)) {
    // Digits only, but too many for 64 bits: outside the range as well.
    const QString t = s.trimmed();
    const QString digits = (t.startsWith(u'-') || t.startsWith(u'+')) ? t.mid(1) : t;
    bool allDigits = !digits.isEmpty();
    for (const QChar c : digits) allDigits = allDigits && c >= u'0' && c <= u'9';
    // A trailing blank or any non-digit keeps the conversion's own code.
    if (allDigits && !s.endsWith(u' ')) {
      value = 0;
      code = -1;
    }
    return;
  }
  // For example "40000" gives value 0 and code -1.
  if (v < -32768 || v > 32767) {
    value = 0;
    code = -1;
    return;
  }
  value = static_cast<int16_t>(v);
}

bool EqualBytes(const void* a, const void* b, uint16_t count) {
  // At most 32768 bytes are compared; any beyond that do not count.
  return std::memcmp(a, b, std::min<uint16_t>(count, 32768)) == 0;
}

// A count of 0 gives true.
bool IsZeroWords(const uint16_t* words, uint16_t count) {
  for (uint16_t i = 0; i < count; ++i)
    if (words[i] != 0) return false;
  return true;
}
