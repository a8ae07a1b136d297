// The 36 transformations of a TOMBEL term and the term formula in X.
#include <gtest/gtest.h>

#include <cmath>

#include "masterdata/formula/regtransformel.h"

namespace {

// One expectation: code picks the transformation, x is its input, value is the expected result and
// error the expected error number, where 0 means none; the failing rows all expect the value 0.
struct TransformCase {
  int code;
  long double x;
  long double value;
  int error;
};

// e in long double precision, so codes 15, 18 and 19 can be checked at x = e and x = 1 against ln
// e = 1, e and 1/e.
const long double kE = std::exp(1.0L);

class TombelTransformTest : public ::testing::TestWithParam<TransformCase> {};

// Each row calls TombelTransform once. The table pins the codes: 1 to 4 give 1/x^4, 1/x^3, 1/x^2
// and 1/x; 5 to 7 the reciprocal square, cube and fourth roots; 8 to 10 the fourth, cube and
// square roots; 0 and 11 keep x; 12 to 14 give x^2 to x^4; 15 to 17 ln, log10 and log2; 18 to 21
// exp(x), exp(-x), exp(1/x) and exp(-1/x); 22 to 28 sin(k·x) and 29 to 35 cos(k·x) for k = 1, 2,
// 3, 4, 1/2, 1/3, 1/4; 36 and 255 give 0 without error.
TEST_P(TombelTransformTest, ValueAndError) {
  const TransformCase& c = GetParam();
  // Starts at -1, so a success has to write 0 into error rather than leave it as it was.
  int error = -1;
  // The limit rows show where each code's small check lies: code 4 still divides at 1e-20, codes 5
  // and 7 already report 39 there, code 9 gives 0 at 1e-21 with no error, code 8 accepts 0 but
  // reports 41 below it, and code 15 reports 42 at 1e-21 yet takes the log of 1e-20.
  const long double v = TombelTransform(c.code, c.x, error);
  EXPECT_EQ(error, c.error) << "code " << c.code << " x " << static_cast<double>(c.x);
  // The tolerance is absolute 1e-12 up to magnitude 1 and relative above it; for the expected 1e20
  // of code 4 it is 1e-12 · 1e20 = 1e8.
  EXPECT_NEAR(static_cast<double>(v), static_cast<double>(c.value), 1e-12 * std::max(1.0L, std::fabs(c.value)))
      << "code " << c.code << " x " << static_cast<double>(c.x);
}

// "Small" is a magnitude below 1E-20.
INSTANTIATE_TEST_SUITE_P(
    AllCodes, TombelTransformTest,
    ::testing::Values(
        TransformCase{0, -2.5L, -2.5L, 0}, TransformCase{1, 2, 1.0L / 16, 0}, TransformCase{1, -2, 1.0L / 16, 0},
        TransformCase{1, 1e-21L, 0, 39}, TransformCase{2, -2, -1.0L / 8, 0}, TransformCase{2, 0, 0, 39},
        TransformCase{3, 2, 0.25L, 0}, TransformCase{3, -1e-21L, 0, 39}, TransformCase{4, 4, 0.25L, 0},
        TransformCase{4, 0, 0, 39}, TransformCase{4, 1e-20L, 1e20L, 0}, TransformCase{5, 4, 0.5L, 0},
        TransformCase{5, -1, 0, 41}, TransformCase{5, 1e-20L, 0, 39}, TransformCase{5, 0, 0, 39},
        TransformCase{6, 8, 0.5L, 0}, TransformCase{6, -8, -0.5L, 0}, TransformCase{6, 1e-21L, 0, 39},
        TransformCase{7, 16, 0.5L, 0}, TransformCase{7, -1, 0, 41}, TransformCase{7, 1e-20L, 0, 39},
        TransformCase{8, 16, 2, 0}, TransformCase{8, 0, 0, 0}, TransformCase{8, -1, 0, 41},
        TransformCase{9, -8, -2, 0}, TransformCase{9, 27, 3, 0}, TransformCase{9, 1e-21L, 0, 0},
        TransformCase{10, 9, 3, 0}, TransformCase{10, -4, 0, 41}, TransformCase{11, 5, 5, 0},
        TransformCase{12, 3, 9, 0}, TransformCase{12, -3, 9, 0}, TransformCase{13, -2, -8, 0},
        TransformCase{14, 2, 16, 0}, TransformCase{15, kE, 1, 0}, TransformCase{15, 1e-21L, 0, 42},
        TransformCase{15, -1, 0, 42}, TransformCase{15, 1e-20L, std::log(1e-20L), 0},
        TransformCase{16, 1000, 3, 0}, TransformCase{16, 0, 0, 42}, TransformCase{17, 8, 3, 0},
        TransformCase{17, -8, 0, 42}, TransformCase{18, 1, kE, 0}, TransformCase{19, 1, 1 / kE, 0},
        TransformCase{20, 2, std::exp(0.5L), 0}, TransformCase{20, 0, 0, 39},
        TransformCase{21, 2, std::exp(-0.5L), 0}, TransformCase{21, -1e-21L, 0, 39},
        TransformCase{22, 1, std::sin(1.0L), 0}, TransformCase{23, 1, std::sin(2.0L), 0},
        TransformCase{24, 1, std::sin(3.0L), 0}, TransformCase{25, 1, std::sin(4.0L), 0},
        TransformCase{26, 1, std::sin(0.5L), 0}, TransformCase{27, 1, std::sin(1.0L / 3), 0},
        TransformCase{28, 1, std::sin(0.25L), 0}, TransformCase{29, 1, std::cos(1.0L), 0},
        TransformCase{30, 1, std::cos(2.0L), 0}, TransformCase{31, 1, std::cos(3.0L), 0},
        TransformCase{32, 1, std::cos(4.0L), 0}, TransformCase{33, 1, std::cos(0.5L), 0},
        TransformCase{34, 1, std::cos(1.0L / 3), 0}, TransformCase{35, 1, std::cos(0.25L), 0},
        TransformCase{36, 5, 0, 0}, TransformCase{255, 5, 0, 0}));

TEST(RegTransFormel, XIsTheOnlyVariable) {
  long double x = 3;
  // The formula keeps the address of x, not its value, so after x = -1 the second Evaluate gives
  // 2·(-1) + 1 = -1 without compiling again.
  tRegTransFormel f(&x);
  int error = -1, pos = 0;
  f.Compile(QStringLiteral("2 * x + 1"), error, pos);
  ASSERT_EQ(error, 0);
  tFormelWert v;
  uint16_t type = 0;
  f.Evaluate(v, type, error);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(v.Real, 7);
  x = -1;
  f.Evaluate(v, type, error);
  EXPECT_EQ(v.Real, -1);

  tRegTransFormel other(&x);
  // Only X is known: Y reports feUnknownIdent, and a formula whose compile failed refuses to run
  // with feNotCompiled instead of giving a value.
  other.Compile(QStringLiteral("2 * Y"), error, pos);
  EXPECT_EQ(error, feUnknownIdent);
  other.Evaluate(v, type, error);
  EXPECT_EQ(error, feNotCompiled);
}

TEST(RegTransFormel, AVariableWithoutItsValueReports1014) {
  // A variable over a null value pointer reports feNoData and also sets the result to 0, as the 5
  // put in beforehand shows.
  tRegTransVariable v(nullptr);
  tFormelWert w;
  w.Real = 5;
  uint16_t type = 0;
  int error = 0;
  v.Evaluate(w, type, error);
  EXPECT_EQ(error, feNoData);
  EXPECT_EQ(w.Real, 0);
}

}  // namespace
