/*
 * Tests the text, date and math helpers with fixed inputs, most of them fed from case tables and
 * compared with expected results. The routines under test parse and format day.month.year dates
 * and hh:mm:ss times, turn day-count values into date and time records, check dates and leap
 * years, and widen two-digit years. Other tests cover padding, stripping, umlaut spelling,
 * wildcard masks, path shortening, power error codes, rounding and small-integer parsing. Each
 * failure message names the input of its case. One test changes the shared decimal separator and
 * sets it back to '.' before it ends.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "base/text/decimalseparator.h"
#include "base/text/stringroutines.h"

namespace {

// Two-digit years split at 50 in these cases: 49 gives 2049, while 50 and 99 give 1950 and 1999,
// which differs from the window ExpandTwoDigitYear applies for 2007. Only two-digit day and month
// fields parse, so "7.3.2007" fails, and any failure writes zeros into all three fields.
TEST(DateRoutines, StrToDatumRecTwoDigitYearsAndFailures) {
  struct Case {
    const char* text;
    tDatumRec expected;
  };
  // Day 32 and month 13 are copied as they stand, so a real date needs a separate IsValidDatumRec
  // check.
  const Case cases[] = {
      {"07.03.49", {7, 3, 2049}},   {"07.03.1949", {7, 3, 1949}}, {"07.03.50", {7, 3, 1950}},
      {"07.03.99", {7, 3, 1999}},   {"7.3.2007", {0, 0, 0}},      {"", {0, 0, 0}},
      {"31.12.2007", {31, 12, 2007}}, {"32.13.2007", {32, 13, 2007}},  // no range check
  };
  for (const auto& c : cases) {
    // Starts from a non-zero record so that the reset to zeros on failure can be seen.
    tDatumRec d{1, 1, 1};
    StrToDatumRec(QString::fromLatin1(c.text), d);
    EXPECT_EQ(d, c.expected) << c.text;
  }
}

// The expectations show the field order of tUhrzeitRec: hundredths, seconds, minutes, hours.
// Parsing "hh:mm:ss" leaves the hundredths (42) as they were, but a string with a bad digit clears
// all four fields, hundredths included.
TEST(DateRoutines, StrToUhrzeitRecKeepsHundredths) {
  tUhrzeitRec t{42, 0, 0, 0};
  StrToUhrzeitRec(QStringLiteral("12:34:56"), t);
  EXPECT_EQ(t, (tUhrzeitRec{42, 56, 34, 12}));
  StrToUhrzeitRec(QStringLiteral("12:x4:56"), t);
  EXPECT_EQ(t, tUhrzeitRec{});
}

// The fraction of the day is (43200 + 0.996) / 86400, so the value stands for 12:00:00.996.
TEST(DateRoutines, DateTimeToRecords) {
  // 2007-03-07 is day 39148 after 1899-12-30.
  const double noon996 = 39148 + (12 * 3600 + 0.996) / 86400.0;
  tDatumRec d;
  DateTimeToDatumRec(d, noon996);
  EXPECT_EQ(d, (tDatumRec{7, 3, 2007}));
  tUhrzeitRec t;
  DateTimeToUhrzeitRec(t, noon996);
  EXPECT_EQ(t.Stunde, 12);
  EXPECT_EQ(t.Sekunde, 0);
  EXPECT_EQ(t.Hundertstel, 99);  // 996 ms would round to 100: kept at 99
  // From 0.995 s upward the rounded hundredths would reach 100 and carry into the seconds. The
  // conversion caps them at 99 instead, so the second stays 0. 994 ms already rounds down to 99.
  for (int ms : {994, 995, 997, 999}) {
    DateTimeToUhrzeitRec(t, 39148 + (12 * 3600 + ms / 1000.0) / 86400.0);
    EXPECT_EQ(t.Hundertstel, 99) << ms;
    EXPECT_EQ(t.Sekunde, 0) << ms;
  }
  DateTimeToUhrzeitRec(t, 39148 + (8 * 3600 + 5 * 60 + 9.125) / 86400.0);
  EXPECT_EQ(t, (tUhrzeitRec{12, 9, 5, 8}));  // 12.5 hundredths: half to even
  DateTimeToUhrzeitRec(t, 39148 + (8 * 3600 + 5 * 60 + 9.135) / 86400.0);
  EXPECT_EQ(t.Hundertstel, 14);  // 13.5: half to even
}

// 1900 is divisible by 100 but not by 400, so it is no leap year. 2000 is divisible by 400 and
// 2004 by 4, so both have a 29 February. IsValidDatumWords takes year, month and day, the reverse
// of the tDatumRec order.
TEST(DateRoutines, ValidityAndLeapYears) {
  EXPECT_FALSE(IsValidDatumRec({29, 2, 1900}));
  EXPECT_TRUE(IsValidDatumRec({29, 2, 2000}));
  EXPECT_TRUE(IsValidDatumRec({29, 2, 2004}));
  EXPECT_FALSE(IsValidDatumRec({29, 2, 2007}));
  EXPECT_FALSE(IsValidDatumRec({31, 4, 2007}));
  EXPECT_FALSE(IsValidDatumRec({0, 4, 2007}));
  EXPECT_FALSE(IsValidDatumRec({1, 13, 2007}));
  EXPECT_FALSE(IsValidDatumRec({0, 0, 0}));
  EXPECT_TRUE(IsValidDatumWords({2000, 2, 29}));
  EXPECT_FALSE(IsValidDatumWords({2007, 0, 1}));
  EXPECT_FALSE(IsValidDatumWords({2007, 300, 1}));
  EXPECT_FALSE(IsValidDatumWords({2007, 1, 0}));
  // Only a record with all three fields zero counts as the empty date.
  EXPECT_TRUE(IsZeroDatumRec({0, 0, 0}));
  EXPECT_FALSE(IsZeroDatumRec({0, 0, 1}));
}

// The arguments are the two-digit year, the current year and a window value. With 2007 and 49 the
// turn lies between 57 (2057) and 58 (1958). A window of 50 moves it one year down, so 57 already
// gives 1957. A window of 0 puts 7 in 2007, and 100 is not a two-digit year, so it comes back
// unchanged.
TEST(DateRoutines, ExpandTwoDigitYearWindow) {
  EXPECT_EQ(ExpandTwoDigitYear(0, 2007, 49), 2000);
  EXPECT_EQ(ExpandTwoDigitYear(57, 2007, 49), 2057);
  EXPECT_EQ(ExpandTwoDigitYear(58, 2007, 49), 1958);
  EXPECT_EQ(ExpandTwoDigitYear(99, 2007, 49), 1999);
  EXPECT_EQ(ExpandTwoDigitYear(100, 2007, 49), 100);
  EXPECT_EQ(ExpandTwoDigitYear(7, 2007, 0), 2007);
  EXPECT_EQ(ExpandTwoDigitYear(58, 2007, 50), 1958);
  EXPECT_EQ(ExpandTwoDigitYear(57, 2007, 50), 1957);
  EXPECT_EQ(ExpandTwoDigitYear(56, 2007, 50), 2056);
}

// Day and month are zero-padded to two digits and the year to four, so even the empty date prints
// in full. The bool argument of UhrzeitRecToStr decides whether seconds are written. The
// hundredths are not printed.
TEST(DateRoutines, RecordsToText) {
  EXPECT_EQ(DatumRecToStr({7, 3, 2007}), QStringLiteral("07.03.2007"));
  EXPECT_EQ(DatumRecToStr({0, 0, 0}), QStringLiteral("00.00.0000"));
  EXPECT_EQ(UhrzeitRecToStr({3, 9, 5, 7}, true), QStringLiteral("07:05:09"));
  EXPECT_EQ(UhrzeitRecToStr({3, 9, 5, 7}, false), QStringLiteral("07:05"));
}

// CenterStr puts the odd extra blank on the right: "ab" in a width of 5 gets one blank before and
// two after. It leaves longer strings alone. The Pad and Align routines instead cut longer strings
// to the width, keeping the leading characters on whichever side they pad.
TEST(StringRoutines, FillingAndAligning) {
  EXPECT_EQ(CenterStr(QStringLiteral("ab"), 5), QStringLiteral(" ab  "));
  EXPECT_EQ(CenterStr(QStringLiteral("abcdef"), 5), QStringLiteral("abcdef"));
  EXPECT_EQ(PadRightSStr(QStringLiteral("ab"), 4), QStringLiteral("ab  "));
  EXPECT_EQ(PadRightSStr(QStringLiteral("abcdef"), 4), QStringLiteral("abcd"));
  EXPECT_EQ(PadLeftSStr(QStringLiteral("ab"), 4), QStringLiteral("  ab"));
  EXPECT_EQ(PadLeftSStr(QStringLiteral("abcdef"), 4), QStringLiteral("abcd"));
  EXPECT_EQ(AlignRightSStr(QStringLiteral("7"), u'0', 3), QStringLiteral("007"));
  EXPECT_EQ(AlignRightStr(QStringLiteral("abcd"), u'0', 3), QStringLiteral("abc"));
  EXPECT_EQ(PadStr(QStringLiteral("ab"), 4, u'.', true), QStringLiteral("ab.."));
  EXPECT_EQ(PadStr(QStringLiteral("ab"), 4, u'.', false), QStringLiteral("..ab"));
  EXPECT_EQ(PadStr(QStringLiteral("abcdef"), 4, u'.', false), QStringLiteral("abcd"));
  // A count of 0 gives an empty string. SpaceSStr stops at 255 characters even when asked for 300.
  EXPECT_EQ(CharStr(u'x', 0), QString());
  EXPECT_EQ(SpaceSStr(300).size(), 255);
  EXPECT_EQ(LeftStr(QStringLiteral("abc"), 5), QStringLiteral("abc"));
  EXPECT_EQ(RightStr(QStringLiteral("abcdef"), 2), QStringLiteral("ef"));
  // Pads with zeros but never cuts digits off.
  EXPECT_EQ(IntToStrZero(7, 3), QStringLiteral("007"));
  EXPECT_EQ(IntToStrZero(12345, 3), QStringLiteral("12345"));
  // The separator is only put between two non-empty parts.
  EXPECT_EQ(JoinStr(QStringLiteral("a"), QStringLiteral("b"), QStringLiteral(", ")), QStringLiteral("a, b"));
  EXPECT_EQ(JoinStr(QString(), QStringLiteral("b"), QStringLiteral(", ")), QStringLiteral("b"));
  EXPECT_EQ(JoinStr(QStringLiteral("a"), QString(), QStringLiteral(", ")), QStringLiteral("a"));
  // A run of line breaks, whether \r\n or \n, becomes a single blank.
  EXPECT_EQ(LineBreaksToBlanks(QStringLiteral("a\r\n\r\nb\nc")), QStringLiteral("a b c"));
  // Positions count from 1, so the last dot of "a.b.c", at zero-based index 3, gives 4, and 0
  // means the character is absent.
  EXPECT_EQ(LastCharPos(u'.', QStringLiteral("a.b.c")), 4);
  EXPECT_EQ(LastCharPos(u'x', QStringLiteral("a.b.c")), 0);
}

// Mode 0 strips the characters at the start, 1 at the end, 2 at both ends and 3 everywhere. Mode 4
// removes every occurrence but the last, so ".a.b.c." keeps only its final dot. A single
// occurrence stays, and an unknown mode such as 6 returns the text unchanged.
TEST(StringRoutines, StripModes) {
  struct Case {
    const char* s;
    int mode;
    const char* expected;
  };
  const Case cases[] = {
      {"..a..", 0, "a.."}, {"..a..", 1, "..a"},  {"..a..", 2, "a"},     {"a.b.c", 3, "abc"},
      {"a.b.c", 4, "ab.c"}, {"a.b.c", 5, "ab.c"}, {".a.b.c.", 4, "abc."}, {"a.b", 4, "a.b"},
      {"ab.", 4, "ab."},    {"a.b.c", 6, "a.b.c"}, {"", 2, ""},          {"...", 2, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(StripChars(QString::fromLatin1(c.s), QStringLiteral("."), c.mode), QString::fromLatin1(c.expected))
        << c.s << " mode " << c.mode;
  }
  // The middle dot U+00B7 is trimmed like a blank, and inner blanks are kept.
  EXPECT_EQ(TrimStr(QStringLiteral("\u00B7 ab c \u00B7 ")), QStringLiteral("ab c"));
  QString s = QStringLiteral("  abcdef  ");
  // Trims first and then cuts the result to 3 characters.
  TrimSStrInPlace(s, 3);
  EXPECT_EQ(s, QStringLiteral("abc"));
}

TEST(StringRoutines, ReplaceUmlautsAndDecimalSeparator) {
  // ß becomes "ss" and each umlaut becomes its vowel plus e. Passing true also uppercases the
  // result.
  EXPECT_EQ(ReplaceUmlauts(QStringLiteral("Größe"), true), QStringLiteral("GROESSE"));
  EXPECT_EQ(ReplaceUmlauts(QStringLiteral("ÄÖÜäöüß"), false), QStringLiteral("AeOeUeaeoeuess"));
  // 200 ß would spell out to 400 characters, so the result is cut at 255.
  EXPECT_EQ(ReplaceUmlauts(QString(200, QChar(0xDF)), true).size(), 255);
  // The separator setting outlives this test, so it is set back to '.' at the end. Only the first
  // separator is replaced, and an empty replacement just deletes it.
  SetDecimalSeparator(u',');
  EXPECT_EQ(ReplaceDecimalSep(QStringLiteral("1,5,6"), QStringLiteral(".")), QStringLiteral("1.5,6"));
  EXPECT_EQ(ReplaceDecimalSep(QStringLiteral("1,5"), QString()), QStringLiteral("15"));
  SetDecimalSeparator(u'.');
}

TEST(StringRoutines, WildcardsAndMasks) {
  // Positions count from 1: "aab" starts at the second character of "aaab", and an empty pattern
  // matches at 1. A pattern longer than the text fails.
  int32_t pos = 0;
  EXPECT_TRUE(FindWildcardPos(QStringLiteral("aaab"), QStringLiteral("aab"), pos));
  EXPECT_EQ(pos, 2);
  EXPECT_TRUE(FindWildcardPos(QStringLiteral("abc"), QStringLiteral("?c"), pos));
  EXPECT_EQ(pos, 2);
  EXPECT_TRUE(FindWildcardPos(QStringLiteral("abc"), QString(), pos));
  EXPECT_EQ(pos, 1);
  EXPECT_FALSE(FindWildcardPos(QStringLiteral("ab"), QStringLiteral("abc"), pos));

  struct Case {
    const char* mask;
    QString text;
    bool match;
  };
  // MatchMask ignores case and compares umlauts in their spelled-out form, so "Größe" is matched
  // as "groesse". A mask without a star must cover the whole text, and an empty mask matches only
  // empty text.
  const Case cases[] = {
      {"*ab*", QStringLiteral("  xaby  "), true},
      {"ab", QStringLiteral("abc"), false},
      {"ab*", QStringLiteral("abc"), true},
      {"*", QStringLiteral("anything"), true},
      {"*", QString(), true},
      {"*ab", QStringLiteral("abab"), false},  // only the first match position counts
      {"*bc", QStringLiteral("abc"), true},
      {"a?c", QStringLiteral("ABC"), true},
      {"*gross*", QStringLiteral("Größe"), false},
      {"*groesse*", QStringLiteral("Größe"), true},
      {"", QString(), true},
      {"", QStringLiteral("a"), false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MatchMask(QString::fromUtf8(c.mask), c.text), c.match) << c.mask << " / " << c.text.toStdString();
  }
}

// Leading folders are replaced by "..." while the drive or root stays in front, until the path
// fits. "C:\...\Daten\datei.txt" has 22 characters and fits 25, but keeping Firma would need 28.
// When even "...\datei.txt" (13) is too long, the bare file name comes back, even past the limit,
// as with 3.
TEST(StringRoutines, ShortenPath) {
  struct Case {
    const char* path;
    int maxLen;
    const char* expected;
  };
  const Case cases[] = {
      {"C:\\Programme\\Firma\\Daten\\datei.txt", 40, "C:\\Programme\\Firma\\Daten\\datei.txt"},
      {"C:\\Programme\\Firma\\Daten\\datei.txt", 25, "C:\\...\\Daten\\datei.txt"},
      {"C:\\Programme\\Firma\\Daten\\datei.txt", 20, "C:\\...\\datei.txt"},
      {"C:\\Programme\\Firma\\Daten\\datei.txt", 15, "...\\datei.txt"},
      {"C:\\Programme\\Firma\\Daten\\datei.txt", 10, "datei.txt"},
      {"C:\\Programme\\Firma\\Daten\\datei.txt", 3, "datei.txt"},
      {"/home/anwender/Firma/Daten/datei.txt", 30, "/.../Firma/Daten/datei.txt"},
      {"/home/anwender/Firma/Daten/datei.txt", 25, "/.../Daten/datei.txt"},
      {"/home/anwender/Firma/Daten/datei.txt", 18, "/.../datei.txt"},
      {"/home/anwender/Firma/Daten/datei.txt", 13, ".../datei.txt"},
      {"/home/anwender/Firma/Daten/datei.txt", 12, "datei.txt"},
      {"datei.txt", 3, "datei.txt"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ShortenPath(QString::fromLatin1(c.path), c.maxLen), QString::fromLatin1(c.expected))
        << c.path << " " << c.maxLen;
  }
}

TEST(StringRoutines, LastTextCharIndex) {
  struct Case {
    const char* text;
    int32_t index;
  };
  // The literal is split after \x1A because the hex escape would otherwise take the following "cd"
  // as more hex digits. Text from the 0x1A character on is ignored, so the result is 1, the index
  // of 'b'.
  const Case cases[] = {
      {"abc", 2},          {"abc\r\n", 4},  {"abc\r\n\r\n", 2}, {"  ", -1},   {"a ", -1},
      {"abc \r\n", 2},     {"", -1},        {"ab\x1A" "cd", 1},  {"abc   ", 2}, {"\r\n", -1},
  };
  for (const auto& c : cases) EXPECT_EQ(LastTextCharIndex(c.text), c.index) << c.text;
  EXPECT_EQ(LastTextCharIndex(nullptr), -1);
}

// The codes in these cases are: 1 for a zero base with a negative exponent, 5 for a negative base
// with a fractional exponent, and 4 when the result leaves the long double range, as 10^5000 does.
// Any other case gives 0. A negative base with a whole exponent works, so (-2)^3 = -8, and 0^0
// gives 1.
TEST(MathRoutines, PowerCheckedErrorCodes) {
  struct Case {
    long double base, exponent;
    int32_t error;
    long double result;  // checked when error is 0
  };
  const Case cases[] = {
      {0, -1, 1, 0},     {-8, 1.0L / 3, 5, 0}, {-2, 3, 0, -8},   {-2, 2, 0, 4}, {10, 5000, 4, 0},
      {2, 10, 0, 1024},  {0, 0, 0, 1},         {0, 2, 0, 0},     {4, 0.5L, 0, 2}, {1e-4932L, 1, 4, 0},
  };
  for (const auto& c : cases) {
    // The preset values show what PowerChecked overwrites: on error 4 the result keeps its 123.
    long double result = 123;
    int32_t error = -1;
    PowerChecked(result, error, c.base, c.exponent);
    EXPECT_EQ(error, c.error) << static_cast<double>(c.base) << "^" << static_cast<double>(c.exponent);
    if (c.error == 0) {
      EXPECT_NEAR(static_cast<double>(result), static_cast<double>(c.result), 1e-12);
    }
    if (c.error == 4) {
      EXPECT_EQ(result, 123);  // left as it was
    }
  }
}

TEST(MathRoutines, RoundUpSignValSmallInt) {
  const std::pair<long double, int32_t> cases[] = {{0, 1},  {2.5L, 3},   {-0.5L, -1}, {2.1L, 3},
                                                   {-2.1L, -3}, {3, 4}, {-3, -4},
                                                   {1e12L, INT32_MAX}, {-1e12L, INT32_MIN}};
  for (const auto& [x, r] : cases) EXPECT_EQ(RoundUp(x), r) << static_cast<double>(x);
  EXPECT_EQ(SignOfExt(-0.1L), -1);
  EXPECT_EQ(SignOfExt(0), 0);
  EXPECT_EQ(SignOfExt(7), 1);

  // Accepts the full int16_t range down to -32768. A number outside the range sets the value to 0
  // and the code to -1. A stray character leaves the value alone and reports its position counted
  // from 1, here 3 for the x in "12x".
  int16_t v = 5;
  int32_t code = 99;
  ValSmallInt(QStringLiteral("-32768"), v, code);
  EXPECT_EQ(v, -32768);
  EXPECT_EQ(code, 0);
  ValSmallInt(QStringLiteral("32768"), v, code);
  EXPECT_EQ(v, 0);
  EXPECT_EQ(code, -1);
  v = 5;
  ValSmallInt(QStringLiteral("-99999999999999999999999"), v, code);
  EXPECT_EQ(v, 0);
  EXPECT_EQ(code, -1);
  v = 5;
  ValSmallInt(QStringLiteral("12x"), v, code);
  EXPECT_EQ(v, 5);
  EXPECT_EQ(code, 3);

  // Both routines compare only the first n elements, so the differing third byte and the non-zero
  // third word matter only when n is 3.
  const uint8_t a[] = {1, 2, 3}, b[] = {1, 2, 4};
  EXPECT_TRUE(EqualBytes(a, b, 2));
  EXPECT_FALSE(EqualBytes(a, b, 3));
  const uint16_t w[] = {0, 0, 1};
  EXPECT_TRUE(IsZeroWords(w, 2));
  EXPECT_FALSE(IsZeroWords(w, 3));
}

}  // namespace
