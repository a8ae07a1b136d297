/*
 * Checks the routines that write a long double into a fixed width under a comma or a point
 * separator. It also covers the text for the undefined value, integer padding and range tests
 * whose bounds may be undefined. The separator is global state, so each case sets it, and it is
 * put back to "." afterwards.
 */
#include <gtest/gtest.h>

#include <limits>

#include "base/text/decimalseparator.h"
#include "base/text/numbertexts.h"

namespace {

// Pins the separator for one test and restores "." afterwards.
class NumberTexts : public ::testing::Test {
 protected:
  // Restores the separator even when a test fails partway, so later tests do not inherit a comma.
  void TearDown() override { SetDecimalSeparator(u'.'); }
};

struct Case {
  char sep;
  int width;
  int decimals;
  long double x;
  const char* text;
};

using Routine = void (*)(int, int, QString&, long double);

// Sets the separator before each case and names the routine and its arguments in a failure
// message, then resets the separator to ".".
void RunCases(Routine routine, const char* name, std::initializer_list<Case> cases) {
  for (const auto& c : cases) {
    SetDecimalSeparator(QChar::fromLatin1(c.sep));
    QString s;
    routine(c.width, c.decimals, s, c.x);
    EXPECT_EQ(s, QString::fromLatin1(c.text))
        << name << "(" << c.width << ", " << c.decimals << ", " << static_cast<double>(c.x) << ") sep " << c.sep;
  }
  SetDecimalSeparator(u'.');
}

// The separator replaces the point here. Digits past the width are cut rather than rounded again,
// and the whole part that cannot fit gives stars.
TEST_F(NumberTexts, FloatToStrWidth) {
  RunCases(&FloatToStrWidth, "FloatToStrWidth",
           {
               {',', 8, 2, 3.14159L, "    3,14"},
               {'.', 8, 2, 3.14159L, "    3.14"},
               {'.', 5, 3, 12.3456L, "12.34"},  // digits cut, not rounded again
               {'.', 3, 1, 12345.6L, "***"},
               {'.', 4, 2, 123.45L, " 123"},  // the point left at the end goes
               {'.', 8, 0, 123456789.0L, " 1.2E+08"},  // two exponent digits
               {',', 8, 2, -1.5L, "   -1,50"},
               {'.', 6, 2, 0, "  0.00"},
           });
  QString s;
  FloatToStrWidthBlankZero(6, 2, s, 0);
  EXPECT_EQ(s, QStringLiteral("      "));
  FloatToStrWidthBlankZero(6, 2, s, 1);
  EXPECT_EQ(s, QStringLiteral("  1.00"));
}

// Unlike FloatToStrWidth, this always keeps the point, and it switches to the exponent form when
// the fixed text would be too wide.
TEST_F(NumberTexts, FloatToStrSci) {
  const long double inf = std::numeric_limits<long double>::infinity();
  RunCases(&FloatToStrSci, "FloatToStrSci",
           {
               {',', 8, 2, 3.14159L, "    3.14"},  // keeps the point
               {'.', 10, 2, 0.00042L, "4.20000E-4"},
               {'.', 10, 2, 1E-9L, "      0.00"},
               {'.', 8, 2, 123456789.0L, "1.2346E8"},  // wider than 8: exponent form
               {'.', 9, 2, -123456789.0L, "-1.2346E8"},
               {'.', 2, 2, 123456789.0L, "**"},
               {'.', 3, 2, 0, "***"},   // zero that does not fit: no endless loop
               {'.', 3, 2, inf, "***"},  // nor for infinity
               {'.', 6, 2, 0, "  0.00"},
           });
  QString s;
  SetDecimalSeparator(u',');
  // The undefined value prints as dashes, with the current separator where the decimal point would
  // be.
  FloatToStrSci(8, 2, s, GetUndefinedValue());
  EXPECT_EQ(s, QStringLiteral("-----,--"));
  RealToStrSci(8, 2, s, PackReal48(2.5L));
  EXPECT_EQ(s, QStringLiteral("    2.50"));
}

// Picks the fixed or exponent text, whichever is closer to the value. For -1.5E-5 the fixed text
// "-0.00002" is off by 5E-6, so the exponent form wins.
TEST_F(NumberTexts, FloatToStrAuto) {
  RunCases(&FloatToStrAuto, "FloatToStrAuto",
           {
               {',', 8, 2, -0.001L, "  -0,001"},
               {',', 8, 2, -0.0001L, " -0,0001"},
               {',', 8, 2, 1234.5L, " 1234,50"},
               {',', 8, 2, 0, "    0,00"},
               {'.', 8, 2, 0.00123L, "  0.0012"},
               {'.', 8, 2, 1.5E-5L, "0.000015"},
               {'.', 8, 2, -1.5E-5L, "-1.50E-5"},  // closer than -0.00002
               {'.', 8, 2, 123456789.0L, "1.235E+8"},  // more whole digits than room
               {'.', 8, 2, 12345678.0L, "12345678"},  // exactly the width
               {'.', 8, 2, 123456.0L, "123456.0"},    // no room for two decimals: as many as fit
               {'.', 8, 2, 1234567.4L, " 1234567"},
               {'.', 8, 2, -0.0000001L, "-1.00E-7"},
               {'.', 8, 0, 2.0L, "       2"},
               {'.', 6, 2, 0.0004L, "0.0004"},  // the exponent form is no closer: fixed kept
           });
  QString s;
  SetDecimalSeparator(u',');
  FloatToStrAuto(8, 2, s, GetUndefinedValue());
  EXPECT_EQ(s, QStringLiteral("-----,--"));
  // Only an exact zero is blanked; tiny values such as 1E-100 are still printed.
  FloatToStrAutoBlankZero(8, 2, s, 0);
  EXPECT_EQ(s, QStringLiteral("        "));
  FloatToStrAutoBlankZero(8, 2, s, -0.001L);
  EXPECT_EQ(s, QStringLiteral("  -0,001"));
  FloatToStrAutoBlankZero(8, 2, s, 1E-100L);
  EXPECT_EQ(s, QStringLiteral("1,0E-100"));
  FloatToStrAutoBlankZero(8, 2, s, 1);
  EXPECT_EQ(s, QStringLiteral("    1,00"));
  EXPECT_EQ(FloatToExpStr(8, 1.5E-5L), QStringLiteral("1.500E-5"));
  EXPECT_EQ(FloatToExpStr(10, 2.5E123L), QStringLiteral("2.500E+123"));
}

TEST_F(NumberTexts, UndefinedIntegersAndRanges) {
  QString s;
  SetDecimalSeparator(u',');
  UndefinedNumberStr(8, 2, s);
  EXPECT_EQ(s, QStringLiteral("-----,--"));
  UndefinedNumberStr(4, 0, s);
  EXPECT_EQ(s, QStringLiteral("----"));
  IntToStrWidth(12345, 4, s);
  EXPECT_EQ(s, QStringLiteral("****"));
  IntToStrWidth(-5, 4, s);
  EXPECT_EQ(s, QStringLiteral("  -5"));
  IntToStrWidthByte(7, 3, s);
  EXPECT_EQ(s, QStringLiteral("  7"));

  // The argument order is value, lower bound, upper bound, and the bounds are inclusive. An
  // undefined bound is ignored, and an undefined value is never out of range.
  const long double u = GetUndefinedValue();
  EXPECT_TRUE(IsOutOfRange(5, u, 4));
  EXPECT_FALSE(IsOutOfRange(u, 1, 2));
  EXPECT_FALSE(IsOutOfRange(3, 3, 3));
  EXPECT_TRUE(IsOutOfRange(2, 3, u));
  EXPECT_FALSE(IsOutOfRange(2, u, u));
  EXPECT_EQ(IfThenInt(true, 1, 2), 1);
}

}  // namespace
