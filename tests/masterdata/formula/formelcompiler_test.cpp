// Compiling and evaluating formulas: results, types, error codes and their positions.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include <QFile>
#include <QTemporaryDir>

#include "base/settings/tracelog.h"
#include "base/text/codepage.h"
#include "base/text/decimalseparator.h"
#include "masterdata/formula/formel.h"
#include "threadcpu.h"

namespace {

// A variable node reading a value of the test formula.
class TestVariable : public tFormel {
 public:
  // Stores only a pointer to the value, so the field is read as it stands at evaluation time:
  // UncompiledAndRecompiledFormulas sets x to 21 after compiling, and the next evaluation sees 21.
  TestVariable(uint16_t type, const tFormelWert* value) : tFormel(type, 1), value_(value) {}
  // Copies the current value into the caller's buffer and reports the node's own declared type; it
  // never reports an error.
  void Evaluate(tFormelWert& buffer, uint16_t& resultType, int& error) override {
    buffer = *value_;
    resultType = Type;
    error = 0;
  }

 private:
  const tFormelWert* value_;
};

// Variables X (integer), Y (integer), R (real), S (string), B (boolean).
class TestFormel : public tFormel {
 public:
  // These values fix the expected results in the tables below, e.g. "LENGTH(S + 'de')" is 3 + 2 =
  // 5 and "X AND 6 OR 8 XOR 1" is ((5 AND 6) OR 8) XOR 1 = (4 OR 8) XOR 1 = 13.
  explicit TestFormel(uint16_t type) : tFormel(type) {
    x.Int = 5;
    y.Int = 3;
    r.Real = 2.5L;
    s.Str = QStringLiteral("abc");
    b.Bool = 1;
  }
  // Names match in any case through toUpper. An unknown name returns null with error 0, which the
  // compiler turns into 1006 at the name's position ("Q" at 1, "1 + Q" at 5). Only the name and
  // the error parameters are used.
  std::unique_ptr<tFormel> FindVariable(const QString& name, const QString&, int&, uint16_t,
                                        int& error, int&) override {
    error = 0;
    const QString n = name.toUpper();
    if (n == u"X") return std::make_unique<TestVariable>(ftInteger, &x);
    if (n == u"Y") return std::make_unique<TestVariable>(ftInteger, &y);
    if (n == u"R") return std::make_unique<TestVariable>(ftReal, &r);
    if (n == u"S") return std::make_unique<TestVariable>(ftString, &s);
    if (n == u"B") return std::make_unique<TestVariable>(ftBoolean, &b);
    return nullptr;
  }
  // Public so a test can change a value between evaluations; the variable nodes point into these
  // fields, so a change shows at the next evaluation.
  tFormelWert x, y, r, s, b;
};

// Collects the outputs of both phases; the fields of a phase that did not run stay at their
// defaults.
struct Result {
  int compileError = 0;
  int errPos = 0;
  int evalError = 0;
  uint16_t type = 0;
  tFormelWert value;
};

// Compiles with the requested formula type and evaluates only when compiling succeeded, so after a
// compile error evalError, type and value stay zero. The formula object lives only for this call,
// and only the Result is returned.
Result RunFormel(const QString& text, uint16_t type) {
  Result res;
  TestFormel f(type);
  f.Compile(text, res.compileError, res.errPos);
  if (res.compileError) return res;
  f.Evaluate(res.value, res.type, res.evalError);
  return res;
}

// Expected outcome: a compile error with its position, an evaluation error, or a value.
struct Case {
  const char* text;
  // The type requested of the formula; the reported type can still differ, e.g. "1 + 2" asked as
  // ftNumeric yields ftInteger and "X + 1.5" asked as ftInteger yields ftReal.
  uint16_t formulaType;
  int compileError;
  // Expected error position counted from 1; 0 means the position is not checked.
  int errPos;
  int evalError;
  uint16_t resultType;
  long double number;   // integer or real results
  const char* str;      // string results; boolean results as "1"/"0"
};

TEST(FormelCompiler, TableOfCases) {
  // Sample traces: "-X^2" is 25, so unary minus binds before "^"; "2^3^2" is 64, grouped as
  // (2^3)^2; "32767 * 32767 * 4" wraps in 32 bits, 1073676289 * 4 = 4294705156 = 0xFFFC0004, read
  // as -262140, while "2147483647 + 1" under ftNumeric becomes a real instead; ROUND takes halves
  // to the even neighbour (2.5 to 2, 3.5 to 4) and ROUNDUP moves away from zero even from a whole
  // number (3.0 to 4, -2.1 to -3).
  const Case cases[] = {
      // Variables and types.
      {"X", ftReal, 0, 0, 0, ftReal, 5, nullptr},
      {"Q", ftReal, 1006, 1, 0, 0, 0, nullptr},
      {"1 + Q", ftReal, 1006, 5, 0, 0, 0, nullptr},
      {"7 / 2", ftInteger, 3, 0, 0, 0, 0, nullptr},
      {"7 DIV 2", ftReal, 0, 0, 0, ftReal, 3, nullptr},
      {"7 MOD -2", ftInteger, 0, 0, 0, ftInteger, 1, nullptr},
      {"-7 MOD 2", ftInteger, 0, 0, 0, ftInteger, -1, nullptr},
      {"1 + 2", ftReal, 0, 0, 0, ftReal, 3, nullptr},
      {"1 + 2", ftNumeric, 0, 0, 0, ftInteger, 3, nullptr},
      {"X + 1.5", ftInteger, 0, 0, 0, ftReal, 6.5, nullptr},
      {"S", ftNumeric, 3, 1, 0, 0, 0, nullptr},
      {"X", ftString, 3, 1, 0, 0, 0, nullptr},
      {"1", 16, 1007, 1, 0, 0, 0, nullptr},
      // Functions on reals and integers.
      {"INT(5)", ftReal, 0, 0, 3, 0, 0, nullptr},
      {"INT(5.0)", ftReal, 0, 0, 0, ftReal, 5, nullptr},
      {"FRAC(-2.25)", ftReal, 0, 0, 0, ftReal, -0.25, nullptr},
      {"ROUND(2.5)", ftInteger, 0, 0, 0, ftInteger, 2, nullptr},
      {"ROUND(3.5)", ftInteger, 0, 0, 0, ftInteger, 4, nullptr},
      {"ROUND(-2.5)", ftInteger, 0, 0, 0, ftInteger, -2, nullptr},
      {"ROUNDUP(3.0)", ftInteger, 0, 0, 0, ftInteger, 4, nullptr},
      {"ROUNDUP(0.0)", ftInteger, 0, 0, 0, ftInteger, 1, nullptr},
      {"ROUNDUP(-2.1)", ftInteger, 0, 0, 0, ftInteger, -3, nullptr},
      {"ROUNDUP(2.1)", ftInteger, 0, 0, 0, ftInteger, 3, nullptr},
      {"TRUNC(-2.9)", ftInteger, 0, 0, 0, ftInteger, -2, nullptr},
      {"ROUND(3000000000.0)", ftInteger, 0, 0, 4, 0, 0, nullptr},
      {"TRUNC(-3000000000.0)", ftInteger, 0, 0, 4, 0, 0, nullptr},
      {"ROUNDUP(2147483647.0)", ftInteger, 0, 0, 4, 0, 0, nullptr},
      {"RANDOM(3000000000.0)", ftReal, 0, 0, 4, 0, 0, nullptr},
      {"RANDOM(0)", ftReal, 0, 0, 0, ftReal, 0, nullptr},
      {"RANDOM(-4)", ftReal, 0, 0, 0, ftReal, 0, nullptr},
      {"IF(X > 0, 1, 2) DIV 2", ftInteger, 0, 0, 3, 0, 0, nullptr},
      {"IF(X > 9, 1, 2)", ftNumeric, 0, 0, 0, ftReal, 2, nullptr},
      {"ABS(-X)", ftNumeric, 0, 0, 0, ftInteger, 5, nullptr},
      {"BVAL(B) + BVAL(NOT B)", ftInteger, 0, 0, 0, ftInteger, 1, nullptr},
      {"-3", ftNumeric, 0, 0, 0, ftInteger, -3, nullptr},
      {"-X^2", ftReal, 0, 0, 0, ftReal, 25, nullptr},
      {"2^3^2", ftReal, 0, 0, 0, ftReal, 64, nullptr},
      {"- -3", ftReal, 1004, 3, 0, 0, 0, nullptr},
      {"1 + 2 * 3", ftInteger, 0, 0, 0, ftInteger, 7, nullptr},
      {"(1 + 2) * 3", ftInteger, 0, 0, 0, ftInteger, 9, nullptr},
      {"NOT X", ftInteger, 0, 0, 0, ftInteger, -6, nullptr},
      {"X AND 6 OR 8 XOR 1", ftInteger, 0, 0, 0, ftInteger, 13, nullptr},
      {"2147483647 + 1", ftNumeric, 0, 0, 0, ftReal, 2147483648.0L, nullptr},
      {"32767 * 32767 * 4", ftInteger, 0, 0, 0, ftInteger, static_cast<int32_t>(0xFFFC0004u), nullptr},
      {"SQR(2)", ftReal, 0, 0, 0, ftReal, 4, nullptr},
      {"SQR(2E1)", ftReal, 1003, 6, 0, 0, 0, nullptr},
      {"SQRT(-1)", ftReal, 0, 0, 5, 0, 0, nullptr},
      {"LD(8)", ftReal, 0, 0, 0, ftReal, 3, nullptr},
      // Arithmetic guards.
      {"1 / 0", ftReal, 0, 0, 1, 0, 0, nullptr},
      {"1 DIV 0", ftInteger, 0, 0, 1, 0, 0, nullptr},
      {"0 ^ -1", ftReal, 0, 0, 1, 0, 0, nullptr},
      {"0 ^ 0", ftReal, 0, 0, 0, ftReal, 1, nullptr},
      {"(-8) ^ (1/3)", ftReal, 0, 0, 5, 0, 0, nullptr},
      {"(-2) ^ 3", ftReal, 0, 0, 0, ftReal, -8, nullptr},
      {"10 ^ 5000", ftReal, 0, 0, 4, 0, 0, nullptr},
      {"EXP(10001)", ftReal, 0, 0, 4, 0, 0, nullptr},
      {"EXP(0)", ftReal, 0, 0, 0, ftReal, 1, nullptr},
      {"EXP2(10001)", ftReal, 0, 0, 4, 0, 0, nullptr},
      {"EXP10(4933)", ftReal, 0, 0, 4, 0, 0, nullptr},
      {"LN(0)", ftReal, 0, 0, 5, 0, 0, nullptr},
      {"LN(-1)", ftReal, 0, 0, 5, 0, 0, nullptr},
      {"EXP10(4000) * EXP10(4000)", ftReal, 0, 0, 4, 0, 0, nullptr},
      {"1 / EXP10(-4000) / EXP10(-4000)", ftReal, 0, 0, 4, 0, 0, nullptr},
      // Strings.
      {"SUBSTR('abcdef', 2, 3)", ftString, 0, 0, 0, ftString, 0, "bcd"},
      {"SUBSTR('abc', 0, 2)", ftString, 0, 0, 0, ftString, 0, "ab"},
      {"SUBSTR('abc', 4, 2)", ftString, 0, 0, 0, ftString, 0, ""},
      {"SUBSTR('abc', 2, 32767)", ftString, 0, 0, 0, ftString, 0, "bc"},
      {"SUBSTR('abc', 2)", ftString, 1004, 0, 0, 0, 0, nullptr},
      {"LEFT('abc', 2) + RIGHT('abc', 1)", ftString, 0, 0, 0, ftString, 0, "abc"},
      {"LEFT('abc', 256)", ftString, 0, 0, 5, 0, 0, nullptr},
      {"RIGHT('abc', -1)", ftString, 0, 0, 5, 0, 0, nullptr},
      {"CHR(321) + CHR(228)", ftString, 0, 0, 0, ftString, 0, "A\xC3\xA4"},
      {"ASC('')", ftInteger, 0, 0, 1004, 0, 0, nullptr},
      {"ASC('\xC3\xA4')", ftInteger, 0, 0, 0, ftInteger, 228, nullptr},
      {"LENGTH(S + 'de')", ftInteger, 0, 0, 0, ftInteger, 5, nullptr},
      {"POS('b', 'abc')", ftInteger, 0, 0, 0, ftInteger, 2, nullptr},
      {"POS('', 'abc')", ftInteger, 0, 0, 0, ftInteger, 0, nullptr},
      {"POS('x', 'abc')", ftInteger, 0, 0, 0, ftInteger, 0, nullptr},
      {"VAL(' 2.5')", ftReal, 0, 0, 0, ftReal, 2.5, nullptr},
      {"VAL('zwei')", ftReal, 0, 0, 1009, 0, 0, nullptr},
      {"STR(X)", ftString, 0, 0, 0, ftString, 0, "5"},
      {"STR(-X, 4)", ftString, 0, 0, 0, ftString, 0, "  -5"},
      {"STR(2.5, 8, 2)", ftString, 0, 0, 0, ftString, 0, "    2,50"},
      {"STR(1.5, 10)", ftString, 0, 0, 0, ftString, 0, " 1,5E+0000"},
      {"IF(B, 'ja', 'nein')", ftString, 0, 0, 0, ftString, 0, "ja"},
      {"'a' + 'b'", ftString, 0, 0, 0, ftString, 0, "ab"},
      {"'abc", ftString, 1008, 1, 0, 0, 0, nullptr},
      {"S + 1", ftString, 1004, 5, 0, 0, 0, nullptr},
      // Booleans.
      {"X > 1 AND Y > 2", ftBoolean, 1004, 13, 0, 0, 0, nullptr},
      {"(X > 1) AND (Y > 2)", ftBoolean, 0, 0, 0, ftBoolean, 0, "1"},
      {"(X > 1) UND (Y > 4)", ftBoolean, 0, 0, 0, ftBoolean, 0, "0"},
      {"NOT X > 1", ftBoolean, 0, 0, 0, ftBoolean, 0, "0"},   // (NOT 5) = -6 > 1 is false
      {"NOT X < 1", ftBoolean, 0, 0, 0, ftBoolean, 0, "1"},
      {"NOT (X > 1)", ftBoolean, 0, 0, 0, ftBoolean, 0, "0"},
      {"S = 'abc'", ftBoolean, 0, 0, 0, ftBoolean, 0, "1"},
      {"'Abc' < 'abc'", ftBoolean, 0, 0, 0, ftBoolean, 0, "1"},
      {"'ab' < 'abc'", ftBoolean, 0, 0, 0, ftBoolean, 0, "1"},
      {"R >= 2.5", ftBoolean, 0, 0, 0, ftBoolean, 0, "1"},
      {"X <> R", ftBoolean, 0, 0, 0, ftBoolean, 0, "1"},
      {"ODD(X) AND B", ftBoolean, 0, 0, 0, ftBoolean, 0, "1"},
      {"IF(JA, NEIN, JA) OR FALSE", ftBoolean, 0, 0, 0, ftBoolean, 0, "0"},
      {"B XOR TRUE", ftBoolean, 0, 0, 0, ftBoolean, 0, "0"},
      {"ODD X", ftBoolean, 1004, 5, 0, 0, 0, nullptr},
      {"X > ", ftBoolean, 1004, 5, 0, 0, 0, nullptr},
      // Syntax.
      {"(1 + 2", ftInteger, 1003, 8, 0, 0, 0, nullptr},
      {"SIN 1", ftReal, 1004, 5, 0, 0, 0, nullptr},
      {"SIN(1, 2)", ftReal, 1003, 6, 0, 0, 0, nullptr},
      {"1 2", ftReal, 1004, 3, 0, 0, 0, nullptr},
      {"", ftReal, 1004, 2, 0, 0, 0, nullptr},
      {"1 +", ftReal, 1004, 5, 0, 0, 0, nullptr},
      {"NOT NOT 1", ftInteger, 1004, 0, 0, 0, 0, nullptr},
      {"PI", ftReal, 0, 0, 0, ftReal, 3.14159265358979323846L, nullptr},
  };
  // STR writes this separator, e.g. "STR(2.5, 8, 2)" gives "    2,50", padded on the left to width
  // 8, while VAL still reads a point ("VAL(' 2.5')" is 2.5). The setting is set back to '.' at the
  // end of the test.
  SetDecimalSeparator(u',');
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const Result r = RunFormel(QString::fromUtf8(c.text), c.formulaType);
    EXPECT_EQ(r.compileError, c.compileError);
    // Positions are checked only where the table gives one; cases with 0, such as "SUBSTR('abc',
    // 2)", check just the code. A compile error ends the case because nothing was evaluated.
    if (c.compileError) {
      if (c.errPos) {
        EXPECT_EQ(r.errPos, c.errPos);
      }
      continue;
    }
    EXPECT_EQ(r.evalError, c.evalError);
    // An evaluation error leaves no value to compare, e.g. "INT(5)" gives type code 3 while
    // "INT(5.0)" yields 5.
    if (c.evalError) continue;
    EXPECT_EQ(r.type, c.resultType);
    // The value is read by the reported type: reals are compared as double within 1e-12, and
    // booleans are compared against "1" or "0" in the str column. Any other type checks nothing
    // further.
    switch (r.type) {
      case ftInteger: EXPECT_EQ(r.value.Int, static_cast<int32_t>(c.number)); break;
      case ftReal: EXPECT_NEAR(static_cast<double>(r.value.Real), static_cast<double>(c.number), 1e-12); break;
      case ftString: EXPECT_EQ(r.value.Str, QString::fromUtf8(c.str)); break;
      case ftBoolean: EXPECT_EQ(r.value.Bool, QByteArray(c.str) == "1" ? 1 : 0); break;
    }
  }
  SetDecimalSeparator(u'.');
}

// VAL and number literals must give exactly the value of the same long double literal, e.g. '0.1'
// equals 0.1L. A leading blank and a sign are accepted. A trailing blank, a comma, hex or an
// exponent without digits gives 1009. '1E-5000' underflows to 0, while '1E5000' gives 1009.
TEST(FormelCompiler, NumbersAreReadLikeValToTheExtendedPrecision) {
  // The value of a number text or VAL's error 1009; values are compared exactly in the
  // extended type.
  struct NumberCase {
    const char* text;
    int evalError;
    uint16_t resultType;
    long double value;
  };
  const NumberCase cases[] = {
      {"VAL(' -2.5')", 0, ftReal, -2.5L},
      {"VAL('+.5')", 0, ftReal, 0.5L},
      {"VAL('7.')", 0, ftReal, 7},
      {"VAL('1.5e3')", 0, ftReal, 1500},
      {"VAL('2E-2')", 0, ftReal, 0.02L},
      {"VAL('0.1')", 0, ftReal, 0.1L},
      {"VAL('1E4000')", 0, ftReal, 1E4000L},
      {"VAL('1E-5000')", 0, ftReal, 0},
      {"VAL('2.5 ')", 1009, 0, 0},
      {"VAL('inf')", 1009, 0, 0},
      {"VAL('-inf')", 1009, 0, 0},
      {"VAL('nan')", 1009, 0, 0},
      {"VAL('')", 1009, 0, 0},
      {"VAL(' ')", 1009, 0, 0},
      {"VAL('.')", 1009, 0, 0},
      {"VAL('1E')", 1009, 0, 0},
      {"VAL('1,5')", 1009, 0, 0},
      {"VAL('0x10')", 1009, 0, 0},
      {"VAL('1E5000')", 1009, 0, 0},
      // Literals: digits whose value fits 32767 are an integer, leading zeros or not.
      {"000010 DIV 3", 0, ftInteger, 3},
      {"0000000000032767", 0, ftInteger, 32767},
      {"032768", 0, ftReal, 32768},
      {"0.1", 0, ftReal, 0.1L},
      {"3.14159265358979323846", 0, ftReal, 3.14159265358979323846L},
      {"123456789012345678901234567890", 0, ftReal, 123456789012345678901234567890.0L},
  };
  for (const NumberCase& c : cases) {
    SCOPED_TRACE(c.text);
    // Each text is compiled as ftNumeric, so the result type comes from the value: a literal up to
    // 32767 stays an integer even with leading zeros, and "032768" is a real.
    const Result r = RunFormel(QString::fromUtf8(c.text), ftNumeric);
    ASSERT_EQ(r.compileError, 0);
    ASSERT_EQ(r.evalError, c.evalError);
    if (c.evalError) continue;
    ASSERT_EQ(r.type, c.resultType);
    // Integer results go through int32; reals must equal the long double with ==, with no
    // tolerance.
    if (r.type == ftInteger)
      EXPECT_EQ(r.value.Int, static_cast<int32_t>(c.value));
    else
      EXPECT_EQ(r.value.Real, c.value);
  }
}

// The 23 characters of " 1,50000000000000E+0000" are a blank, the digit, the separator, 14
// decimals and "E+0000". The separator is set back before the assertions, so a failing ASSERT
// cannot leave ',' in place.
TEST(FormelCompiler, StrOfARealHas23CharactersAndTheSeparator) {
  SetDecimalSeparator(u',');
  Result r = RunFormel(QStringLiteral("STR(1.5)"), ftString);
  SetDecimalSeparator(u'.');
  ASSERT_EQ(r.evalError, 0);
  EXPECT_EQ(r.value.Str, QStringLiteral(" 1,50000000000000E+0000"));
  EXPECT_EQ(r.value.Str.size(), 23);
  // Widths beyond a short string are held to 255 characters.
  r = RunFormel(QStringLiteral("STR(1, 32767)"), ftString);
  EXPECT_EQ(r.value.Str.size(), 255);
}

// EXP10(4932) is the largest exponent computed: it must stay finite and above 1E4931, while
// EXP10(4933) in the table gives overflow code 4.
TEST(FormelCompiler, Exp10OfTheLargestExponentIsComputed) {
  const Result r = RunFormel(QStringLiteral("EXP10(4932)"), ftReal);
  ASSERT_EQ(r.evalError, 0);
  EXPECT_TRUE(std::isfinite(r.value.Real));
  EXPECT_GT(r.value.Real, 1E4931L);
}

// Order matters here: evaluating before any compile gives feNotCompiled. After a successful
// compile the formula keeps reading the variable, so setting x to 21 yields 42, returned as a real
// because the formula type is ftReal.
TEST(FormelCompiler, UncompiledAndRecompiledFormulas) {
  TestFormel f(ftReal);
  tFormelWert v;
  uint16_t type = 0;
  int err = 0;
  int pos = 0;
  f.Evaluate(v, type, err);
  EXPECT_EQ(err, feNotCompiled);
  EXPECT_FALSE(f.IsCompiled());
  f.Compile(QStringLiteral("X * 2"), err, pos);
  ASSERT_EQ(err, 0);
  EXPECT_TRUE(f.IsCompiled());
  f.x.Int = 21;
  f.Evaluate(v, type, err);
  EXPECT_EQ(v.Real, 42);
  // A failed compile leaves no formula behind.
  f.Compile(QStringLiteral("X *"), err, pos);
  EXPECT_EQ(err, feSyntax);
  f.Evaluate(v, type, err);
  EXPECT_EQ(err, feNotCompiled);
  // The base class knows no variables.
  tFormel plain(ftReal);
  // The error points at the first character of the name, position 1.
  plain.Compile(QStringLiteral("X"), err, pos);
  EXPECT_EQ(err, feUnknownIdent);
  EXPECT_EQ(pos, 1);
  plain.Check(5, err);
  EXPECT_EQ(err, 0);
}

TEST(FormelCompiler, RandomIsTheMeanOfUniformDraws) {
  // A fixed seed makes the 2000 draws repeatable. Each RANDOM(12) result lies in [0, 1), and the
  // mean of the results must come within 0.01 of 0.5.
  SetFormelRandomSeed(4711);
  TestFormel f(ftReal);
  int err = 0;
  int pos = 0;
  f.Compile(QStringLiteral("RANDOM(12)"), err, pos);
  ASSERT_EQ(err, 0);
  long double sum = 0;
  for (int i = 0; i < 2000; ++i) {
    tFormelWert v;
    uint16_t type = 0;
    f.Evaluate(v, type, err);
    ASSERT_EQ(err, 0);
    ASSERT_GE(v.Real, 0);
    ASSERT_LT(v.Real, 1);
    sum += v.Real;
  }
  EXPECT_NEAR(static_cast<double>(sum / 2000), 0.5, 0.01);
  // The same seed draws the same numbers.
  SetFormelRandomSeed(1);
  const long double a = FormelRandom();
  SetFormelRandomSeed(1);
  EXPECT_EQ(FormelRandom(), a);
  // Very many draws come from the normal approximation of their mean, in no time.
  const int64_t start = ThreadCpuMs();
  const Result big = RunFormel(QStringLiteral("RANDOM(2000000000)"), ftReal);
  EXPECT_LT(ThreadCpuMs() - start, 1000);
  ASSERT_EQ(big.evalError, 0);
  EXPECT_NEAR(static_cast<double>(big.value.Real), 0.5, 0.01);
}

TEST(FormelCompiler, FixedLimitsGiveCodes) {
  // More than 255 characters with the closing blank.
  QString text = QStringLiteral("1") + QString(253, u' ') + QStringLiteral("+1");
  Result r = RunFormel(text, ftInteger);
  EXPECT_EQ(r.compileError, feSyntax);
  EXPECT_EQ(r.errPos, 256);
  r = RunFormel(QString(254, u'1'), ftReal);
  // 254 digits with the blank are 255 characters: a real constant.
  EXPECT_EQ(r.compileError, 0);

  // More than 255 tokens: each "(X)" argument of ABS writes 5 tokens.
  r = RunFormel(QString(QStringLiteral("X+")).repeated(126) + QStringLiteral("X"), ftInteger);
  // 126 "X+" pairs and a final X give 127 variables and 126 operators, 253 tokens, under the
  // limit.
  EXPECT_EQ(r.compileError, 0);  // 253 tokens
  // Each X reads 5, so the sum is 127 * 5 = 635.
  EXPECT_EQ(r.value.Int, 127 * 5);
  // 50 nested calls: 4 tokens each before X (201 tokens), then 2 for every ")"; the 256th
  // token is the closing parenthesis of the argument at the 28th ")".
  r = RunFormel(QString(QStringLiteral("ABS(")).repeated(50) + QStringLiteral("X") + QString(50, u')'),
          ftInteger);
  // Each "ABS(" takes 4 characters, so X sits at 201 and the 28th ")" at 201 + 28 = 229.
  EXPECT_EQ(r.compileError, feSyntax);
  EXPECT_EQ(r.errPos, 229);

  // More than 30 pending operators: every level leaves its "+" waiting.
  text.clear();
  // Each level adds 3 characters, so the "1" of the 31st level starts at 30 * 3 + 1 = 91, where
  // the error is reported.
  for (int i = 0; i < 31; ++i) text += QStringLiteral("1+(");
  text += QStringLiteral("1");
  text += QString(31, u')');
  r = RunFormel(text, ftInteger);
  EXPECT_EQ(r.compileError, feSyntax);
  EXPECT_EQ(r.errPos, 30 * 3 + 1);  // the 31st pending operand
  text.clear();
  for (int i = 0; i < 29; ++i) text += QStringLiteral("1+(");
  text += QStringLiteral("1");
  text += QString(29, u')');
  r = RunFormel(text, ftInteger);
  // 29 levels stay within the limit, and 29 pluses over 30 ones give 30.
  EXPECT_EQ(r.compileError, 0);
  EXPECT_EQ(r.value.Int, 30);
}

TEST(FormelCompiler, DeeplyNestedBooleanTextsCompileQuickly) {
  struct Nest {
    const char* open;
    const char* inner;
    const char* close;
  } nests[] = {
      {"IF(", "JA", ",JA,NEIN)"},
      {"WENN(", "X>1", ",1,2)>0"},
      {"(", "JA", ")"},
      {"NOT(", "B", ")"},
      {"((", "X", ")"},
      {"IF(", "'a'", ",'b','c')"},
  };
  for (const Nest& n : nests) {
    QString text;
    while (text.size() + static_cast<int>(strlen(n.open)) < 200) text += QString::fromLatin1(n.open);
    text += QString::fromLatin1(n.inner);
    while (text.size() + static_cast<int>(strlen(n.close)) < 254)
      text += QString::fromLatin1(n.close);
    const int64_t start = ThreadCpuMs();
    // Each text runs under three formula types, and all three runs together must take under 500 ms
    // of ThreadCpuMs time.
    for (uint16_t type : {ftBoolean, ftNumeric, ftString}) RunFormel(text, type);
    EXPECT_LT(ThreadCpuMs() - start, 500) << n.open;
  }
  // A valid nesting is still understood.
  // Each IF keeps itself and its argument marker pending: 14 levels fit the 30 entries.
  auto nested = [](int levels) {
    return QString(QStringLiteral("IF(")).repeated(levels) + QStringLiteral("JA") +
           QString(QStringLiteral(",NEIN,JA)")).repeated(levels);
  };
  Result r = RunFormel(nested(14), ftBoolean);
  ASSERT_EQ(r.compileError, 0) << r.errPos;
  EXPECT_EQ(r.value.Bool, 1);  // fourteen negations
  r = RunFormel(nested(15), ftBoolean);
  ASSERT_EQ(r.compileError, 0) << r.errPos;
  EXPECT_EQ(r.value.Bool, 0);
  // At 2 pending entries per IF, 16 levels need 32 entries, beyond the 30, and give feSyntax.
  r = RunFormel(nested(16), ftBoolean);
  EXPECT_EQ(r.compileError, feSyntax);
}

TEST(FormelUnit, StartUpSeedsTheGeneratorBetweenItsTraceLines) {
  QTemporaryDir dir;
  const QString log = dir.filePath(QStringLiteral("trace.log"));
  // The trace goes to a file in a temporary directory that is removed with dir. Tracing is
  // switched on at level 1 only around InitFormelUnit, and the seed is set to 0 first so the test
  // can see that start-up sets a nonzero one.
  SetLogFileName(log);
  SetLogLevel(1);
  SetLogSwitch(true);
  SetFormelRandomSeed(0);
  InitFormelUnit();
  SetLogSwitch(false);
  EXPECT_NE(FormelRandomSeed(), 0u);
  QFile f(log);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // The log bytes are converted with Latin1252ToUnicode before the search. The start marker must
  // come before the end marker, and on failure the whole log is printed.
  const QString text = Latin1252ToUnicode(f.readAll());
  const qsizetype begin = text.indexOf(QStringLiteral("\u00B7 JOX_Formel ..."));
  const qsizetype end = text.indexOf(QStringLiteral("\u00B7 ... JOX_Formel"));
  EXPECT_GE(begin, 0) << text.toStdString();
  EXPECT_GT(end, begin) << text.toStdString();
}

}  // namespace
