#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "base/text/pascalstr.h"
#include "base/text/realformats.h"
#include "common/testsupport.h"
#include "common/zahlentexte.h"

namespace {

struct FixedCase {
  long double x;
  int width;
  int decimals;
  const char* text;
};

TEST(PascalStr, FixedForm) {
  const FixedCase cases[] = {
      {3.14159L, 8, 2, "    3.14"},
      {3.14159L, 0, 2, "3.14"},
      {-3.14159L, 8, 3, "  -3.142"},
      {12.3456L, 5, 3, "12.346"},  // wider than W: never cut
      {0, 8, 2, "    0.00"},
      {0, 0, 0, "0"},
      {0.125L, 0, 2, "0.13"},    // exact tie: half up
      {-0.125L, 0, 2, "-0.13"},  // half away from zero
      {2.5L, 0, 0, "3"},
      {0.5L, 0, 0, "1"},
      {0.4L, 0, 0, "0"},
      {99.995L, 0, 2, "100.00"},  // nearest 18 digits end in 5: carry through the point
      {9.96L, 0, 1, "10.0"},
      {-0.001L, 0, 2, "-0.00"},  // rounds to zero, keeps the sign
      {0.0004L, 0, 3, "0.000"},
      {0.0005L, 0, 3, "0.001"},
      {1234.5L, 10, 2, "   1234.50"},
      {1e20L, 0, 0, "100000000000000000000"},
      {0.1L, 0, 20, "0.10000000000000000000"},  // beyond 18 digits: zeros
      {123456789012345678901.0L, 0, 0, "123456789012345679000"},
      {1e-9L, 10, 2, "      0.00"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PascalStr(c.x, c.width, c.decimals), QString::fromLatin1(c.text))
        << "x=" << static_cast<double>(c.x) << " W=" << c.width << " D=" << c.decimals;
  }
}

struct SciCase {
  long double x;
  int width;
  const char* text;
};

TEST(PascalStr, ExponentForm) {
  const SciCase cases[] = {
      {1.5L, 0, " 1.5E+0000"},
      {1.5L, 10, " 1.5E+0000"},
      {1.5L, 12, " 1.500E+0000"},
      {-1.5L, 12, "-1.500E+0000"},
      {0, 10, " 0.0E+0000"},
      {0.00042L, 10, " 4.2E-0004"},
      {1234.5L, 10, " 1.2E+0003"},
      {9.96L, 10, " 1.0E+0001"},  // the carry moves the exponent
      {1e300L, 11, " 1.00E+0300"},
      {1e-4000L, 11, " 1.00E-4000"},
      {1.0L / 3, 26, " 3.33333333333333333E-0001"},
      {1.0L / 3, 30, "     3.33333333333333333E-0001"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PascalStr(c.x, c.width), QString::fromLatin1(c.text))
        << "x=" << static_cast<double>(c.x) << " W=" << c.width;
  }
  // A negative number of decimals is the exponent form.
  EXPECT_EQ(PascalStr(1.5L, 10, -1), QStringLiteral(" 1.5E+0000"));
  // The last five characters of Str(X:10) hold the exponent.
  EXPECT_EQ(PascalStr(-0.0012L, 10).right(5), QStringLiteral("-0003"));
}

TEST(PascalStr, SpecialValuesAndIntegers) {
  const long double inf = std::numeric_limits<long double>::infinity();
  EXPECT_EQ(PascalStr(inf, 10), QStringLiteral("      +INF"));
  EXPECT_EQ(PascalStr(-inf, 0, 2), QStringLiteral("-INF"));
  EXPECT_EQ(PascalStr(std::numeric_limits<long double>::quiet_NaN(), 5, 1), QStringLiteral("  NAN"));
  EXPECT_EQ(PascalIntStr(-5, 4), QStringLiteral("  -5"));
  EXPECT_EQ(PascalIntStr(12345, 4), QStringLiteral("12345"));
  EXPECT_EQ(PascalIntStr(0, 0), QStringLiteral("0"));
}

TEST(PascalStr, DoesNotDependOnTheCLocale) {
  // Qt sets the C locale from the environment; a German LC_NUMERIC must not leak a comma.
  const char* old = std::setlocale(LC_NUMERIC, nullptr);
  const std::string saved = old ? old : "C";
  if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr) std::setlocale(LC_NUMERIC, "C");
  EXPECT_EQ(PascalStr(3.25L, 0, 2), QStringLiteral("3.25"));
  EXPECT_EQ(PascalStr(3.25L, 12), QStringLiteral(" 3.250E+0000"));
  std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(RealFormats, ExtendedRoundTripKeepsTheUndefinedSentinel) {
  const long double u = GetUndefinedValue();
  EXPECT_EQ(testsupport::hex(QByteArray(reinterpret_cast<const char*>(PackExtended(u).data()), 10)),
            QStringLiteral("A8 A6 61 2D 05 01 08 84 FC 2F"));
  EXPECT_TRUE(IsUndefinedValue(UnpackExtended(PackExtended(u))));
  EXPECT_FALSE(IsUndefinedValue(0));
  EXPECT_EQ(static_cast<double>(u), 0.0);  // why it must never pass through a double
  EXPECT_TRUE(u > 1e-1235L && u < 1e-1233L);
  EXPECT_EQ(PackExtended(1.0L), (tExtendedBytes{0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F}));
}

TEST(RealFormats, Real48Layout) {
  struct Case {
    long double x;
    tReal48Bytes bytes;
  };
  const Case cases[] = {
      {0, {0, 0, 0, 0, 0, 0}},
      {1, {0x81, 0, 0, 0, 0, 0}},
      {-1, {0x81, 0, 0, 0, 0, 0x80}},
      {0.5L, {0x80, 0, 0, 0, 0, 0}},
      {1.5L, {0x81, 0, 0, 0, 0, 0x40}},
      {-2.5L, {0x82, 0, 0, 0, 0, 0xA0}},
      {100, {0x87, 0, 0, 0, 0, 0x48}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PackReal48(c.x), c.bytes) << static_cast<double>(c.x);
    EXPECT_EQ(UnpackReal48(c.bytes), c.x);
  }
  // 0.1 keeps 40 significant bits: close, but not the extended value.
  const long double r = RoundToReal48(0.1L);
  EXPECT_NE(r, 0.1L);
  EXPECT_LT(std::fabs(r - 0.1L), 1e-12L);
  tReal48Bytes out{};
  EXPECT_FALSE(PackReal48(1e39L, out));
  EXPECT_EQ(out[0], 255);
  EXPECT_TRUE(PackReal48(1e-40L, out));
  EXPECT_EQ(out, (tReal48Bytes{}));
}

// The reader of numbers from files: the one rule of the table, to double precision.
TEST(PascalStr, NumberTextsFromFilesFollowOneRule) {
  for (const testsupport::ZahlenText& z : testsupport::ZahlenTexte()) {
    SCOPED_TRACE(z.text);
    long double v = -1;
    EXPECT_EQ(PascalValFloat(QString::fromLatin1(z.text), v), z.ok);
    if (z.ok) {
      EXPECT_EQ(static_cast<double>(v), z.value);
    }
  }
  long double v = 0;
  ASSERT_TRUE(PascalValFloat(QStringLiteral("0.1"), v));
  EXPECT_EQ(v, static_cast<long double>(0.1));  // double precision, as before
}

}  // namespace
