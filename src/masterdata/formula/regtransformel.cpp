/*
 * Computes the fixed transformations of regression terms by code and provides the variable X for
 * transformation formulas. tRegTransFormel accepts only X and creates a tRegTransVariable sharing
 * its pointer, so the owner writes the X value before each evaluation.
 */
#include "masterdata/formula/regtransformel.h"

#include <cmath>

namespace {

// Arguments closer to 0 than this count as zero for reciprocals and logarithms.
constexpr long double kSmall = 1E-20L;

bool Small(long double x) { return std::fabs(x) < kSmall; }

// e^(ln|x| / 3) with the sign of x; x must not be 0.
long double SignedCubeRoot(long double x) {
  const long double r = std::exp(std::log(std::fabs(x)) / 3);
  return x < 0 ? -r : r;
}

}  // namespace

long double TombelTransform(int code, long double x, int& error) {
  error = 0;
  auto fail = [&error](int e) {
    error = e;
    return 0.0L;
  };
  switch (code) {
    case 0:
    case 11: return x;
    case 1: return Small(x) ? fail(39) : 1 / (x * x * x * x);
    case 2: return Small(x) ? fail(39) : 1 / (x * x * x);
    case 3: return Small(x) ? fail(39) : 1 / (x * x);
    case 4: return Small(x) ? fail(39) : 1 / x;
    case 5:
      // The sign is checked first: a negative x gives 41, while 0 up to kSmall gives 39.
      if (x < 0) return fail(41);
      if (x <= kSmall) return fail(39);
      return 1 / std::sqrt(x);
    case 6: return Small(x) ? fail(39) : 1 / SignedCubeRoot(x);
    case 7:
      if (x < 0) return fail(41);
      if (x <= kSmall) return fail(39);
      return 1 / std::sqrt(std::sqrt(x));
    case 8: return x < 0 ? fail(41) : std::sqrt(std::sqrt(x));
    // A value near 0 gives 0 without error, so SignedCubeRoot never takes the logarithm of 0.
    case 9: return Small(x) ? 0 : SignedCubeRoot(x);
    case 10: return x < 0 ? fail(41) : std::sqrt(x);
    case 12: return x * x;
    case 13: return x * x * x;
    case 14: return x * x * x * x;
    // Any x below kSmall, including tiny positive values, is error 42.
    case 15: return x < kSmall ? fail(42) : std::log(x);
    case 16: return x < kSmall ? fail(42) : std::log(x) / std::log(10.0L);
    case 17: return x < kSmall ? fail(42) : std::log(x) / std::log(2.0L);
    case 18: return std::exp(x);
    case 19: return std::exp(-x);
    case 20: return Small(x) ? fail(39) : std::exp(1 / x);
    case 21: return Small(x) ? fail(39) : std::exp(-1 / x);
    default: break;
  }
  // sin and cos of x, 2x, 3x, 4x, x/2, x/3 and x/4.
  auto angle = [x](int i) { return i < 4 ? x * (i + 1) : x / (i - 2); };
  // Example: code 22 gives i 0 and sin x, code 25 gives i 3 and sin 4x, code 26 gives i 4 and sin
  // x/2, code 28 gives i 6 and sin x/4.
  if (code >= 22 && code <= 28) return std::sin(angle(code - 22));
  if (code >= 29 && code <= 35) return std::cos(angle(code - 29));
  return 0;
}

std::unique_ptr<tFormel> tRegTransFormel::FindVariable(const QString& name, const QString&, int&,
                                                       uint16_t, int& error, int&) {
  // Case and surrounding blanks are ignored, so " x" is accepted.
  if (name.trimmed().toUpper() != u"X") {
    error = feUnknownIdent;
    return nullptr;
  }
  error = feOk;
  return std::make_unique<tRegTransVariable>(XRef);
}

void tRegTransVariable::Evaluate(tFormelWert& buffer, uint16_t& resultType, int& error) {
  resultType = ftReal;
  if (!XRef) {
    buffer.Real = 0;
    error = feNoData;
    return;
  }
  buffer.Real = *XRef;
  error = feOk;
}
