/*
 * Checks the converters between text and date or time records, their comparisons, and the fitting
 * of number text into a fixed width. The date converter takes a width, a round-to-fit flag and a
 * kind; the record kind holds day, month and year, and the words kind holds year, month and day.
 * The time record holds hundredths, seconds, minutes and hours in that order. Each parse case
 * starts the output with nines, so a rejected text must leave the target untouched.
 */
#include <gtest/gtest.h>

#include "base/text/converters.h"
#include "base/text/stringroutines.h"

namespace {

TEST(DateConverter, TextToDate) {
  const tKonverterDatum conv(10, 0, tKonverterDatum::kKindRecord);
  struct Case {
    const char* text;
    bool valid;
    tDatumRec date;
  };
  // Needed because a two-digit year is widened around the current year, so the expected value
  // cannot be a constant.
  const int year = GetCurrentYear();
  const Case cases[] = {
      {"31.4.2007", false, {}},
      {"0.0.0", true, {0, 0, 0}},
      {"29.2.2000", true, {29, 2, 2000}},
      {"29.2.1900", false, {}},
      {"1.1", false, {}},
      {"1.13.2007", false, {}},
      {"x.1.2007", false, {}},
      {"1.1.", false, {}},
      {"257.1.2007", false, {}},  // the whole number counts, not its low byte
      {"7.3.007", true, {7, 3, 7}},  // three digits: as written
      {"07.03.2007", true, {7, 3, 2007}},
  };
  for (const auto& c : cases) {
    tDatumRec d{9, 9, 9};
    EXPECT_EQ(conv.StrToValue(QString::fromLatin1(c.text), 10, &d), c.valid) << c.text;
    EXPECT_EQ(d, (c.valid ? c.date : tDatumRec{9, 9, 9})) << c.text;
  }
  // A two-digit year goes through the century window.
  tDatumRec d;
  // For example, in 2025 this parses "7.3.25" and must give back 2025, not 25.
  ASSERT_TRUE(conv.StrToValue(QStringLiteral("7.3.%1").arg(year % 100, 2, 10, QChar(u'0')), 10, &d));
  EXPECT_EQ(d.Jahr, year);
}

TEST(DateConverter, WordsFormAndCompare) {
  const tKonverterDatum conv(10, 0, tKonverterDatum::kKindWords);
  tDatumWords w;
  ASSERT_TRUE(conv.StrToValue(QStringLiteral("29.2.2004"), 10, &w));
  EXPECT_EQ(w.Jahr, 2004);
  EXPECT_EQ(w.Monat, 2);
  EXPECT_EQ(w.Tag, 29);
  QString s;
  conv.ValueToStr(&w, s, 255);
  EXPECT_EQ(s, QStringLiteral("29.02.2004"));

  const tKonverterDatum rec(10, 0, tKonverterDatum::kKindRecord);
  const tDatumRec a{1, 2, 2007}, b{31, 1, 2007}, c{1, 1, 2008};
  // The result is 1, -1 or 0. 1.2.2007 is after 31.1.2007 because the month outranks the day, and
  // the year outranks both, as the next comparison with 1.1.2008 shows.
  EXPECT_EQ(rec.Compare(&a, &b), 1);
  EXPECT_EQ(rec.Compare(&b, &a), -1);
  EXPECT_EQ(rec.Compare(&a, &a), 0);
  EXPECT_EQ(rec.Compare(&a, &c), -1);
  const tDatumWords x{2007, 2, 1}, y{2007, 1, 31};
  EXPECT_EQ(conv.Compare(&x, &y), 1);
  // A width of 5 keeps only day and month, without a separator at the cut.
  rec.ValueToStr(&a, s, 5);
  EXPECT_EQ(s, QStringLiteral("01.02"));
}

TEST(TimeConverter, TextAtEachWidth) {
  const tUhrzeitRec t{3, 9, 5, 7};
  // Below 8 characters only hours and minutes appear. From 8 to 10 the seconds are added, and from
  // 11 on the hundredths.
  const std::pair<int, const char*> cases[] = {{5, "07:05"},    {8, "07:05:09"},    {9, "07:05:09"},
                                               {10, "07:05:09"}, {11, "07:05:09.03"}, {20, "07:05:09.03"}};
  for (const auto& [width, text] : cases) {
    QString s;
    tKonverterUhrzeit(static_cast<int16_t>(width), 0, 16).ValueToStr(&t, s, 255);
    EXPECT_EQ(s, QString::fromLatin1(text)) << width;
  }
  const tUhrzeitWords w{7, 5, 9, 3};
  QString s;
  tKonverterUhrzeit(11, 0, tKonverterUhrzeit::kKindWords).ValueToStr(&w, s, 255);
  EXPECT_EQ(s, QStringLiteral("07:05:09.03"));
}

TEST(TimeConverter, TextToTime) {
  const tKonverterUhrzeit conv(11, 0, 16);
  struct Case {
    const char* text;
    bool valid;
    tUhrzeitRec time;
  };
  // Missing parts count as zero, and a trailing colon or point is accepted. The digits after the
  // point are hundredths as written, so ".5" gives 5, not 50. Hour 24, minute 60 and more than 99
  // hundredths are rejected.
  const Case cases[] = {
      {"8", true, {0, 0, 0, 8}},          {"8:5", true, {0, 0, 5, 8}},
      {"12:30:15.5", true, {5, 15, 30, 12}}, {"24:00", false, {}},
      {":30", false, {}},                 {"23:60", false, {}},
      {"12", true, {0, 0, 0, 12}},        {"12:", true, {0, 0, 0, 12}},
      {"12:30:", true, {0, 0, 30, 12}},   {"12:30:15.", true, {0, 15, 30, 12}},
      {"12:30:15.100", false, {}},        {"12:30:x", false, {}},
      {"23:59:59.99", true, {99, 59, 59, 23}},
  };
  for (const auto& c : cases) {
    tUhrzeitRec t{9, 9, 9, 9};
    EXPECT_EQ(conv.StrToValue(QString::fromLatin1(c.text), 11, &t), c.valid) << c.text;
    EXPECT_EQ(t, (c.valid ? c.time : tUhrzeitRec{9, 9, 9, 9})) << c.text;
  }
  // 8:01:00.00 is after 8:00:59.99 because a minute outranks any seconds and hundredths.
  const tUhrzeitRec a{0, 0, 1, 8}, b{99, 59, 0, 8};
  EXPECT_EQ(conv.Compare(&a, &b), 1);
  EXPECT_EQ(conv.Compare(&b, &a), -1);
  EXPECT_EQ(conv.Compare(&a, &a), 0);
}

TEST(Converter, FitNumberStr) {
  struct Case {
    int width;
    int roundToFit;
    const char* in;
    const char* out;
  };
  // With round-to-fit set, the decimals are rounded away until the text fits, and the carry can
  // widen it (99.96 at width 4 gives "100"). Without the flag, too-wide text becomes stars.
  // Exponent text is shortened by dropping trailing decimal zeros, the exponent's leading zeros
  // and its plus sign.
  const Case cases[] = {
      {5, 1, "123.456", "123.5"},
      {5, 1, "123456.7", "*****"},
      {5, 0, "123.456", "*****"},
      {4, 1, "99.96", "100"},
      {4, 1, "-9.96", "-10"},
      {6, 0, "1.50E-0003", "1.5E-3"},
      {6, 0, "1.50E+0003", "1.5E3"},
      {4, 0, "1.50E+0003", "****"},
      {6, 0, "1.50E+0000", "1.5"},  // an all-zero exponent leaves no "E" behind
      {6, 0, "2.00E-0000", "2"},
      {6, 0, "100E+0005", "100E5"},  // without a point the zeros are digits, not decimals
      {5, 0, "12", "12"},           // fits: unchanged
      {5, 0, " \u00B7 12.5 ", " 12.5"},
      {6, 0, "  12.5  ", "  12.5"},  // fits after trimming: flush right
      {3, 1, "123.6", "124"},       // the point is the first cut character
      {3, 1, "999.6", "***"},       // the carry makes it too wide
      {4, 1, "1234", "1234"},
      {4, 1, "12345", "****"},
      {5, 1, "0.12349", "0.123"},
  };
  for (const auto& c : cases) {
    const tKonverterDatum conv(static_cast<int16_t>(c.width), static_cast<uint16_t>(c.roundToFit), 15);
    QString s = QString::fromUtf8(c.in);
    conv.FitNumberStr(s, 255);
    EXPECT_EQ(s, QString::fromUtf8(c.out)) << c.in << " width " << c.width;
  }
}

}  // namespace
