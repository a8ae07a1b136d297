// Evaluation of a compiled tFormel: dynamic type checks against the operation table and the
// guarded arithmetic on 32-bit integers and x87 extended reals. No operation may trap,
// overflow a conversion or run unbounded: every such case reports a code.
#include <QByteArray>
#include <cmath>
#include <limits>

#include "base/text/codepage.h"
#include "base/text/decimalseparator.h"
#include "base/text/pascalstr.h"
#include "masterdata/formula/formel.h"

namespace {

// These are limits for the product, quotient, logarithm and power checks below. A result beyond
// them is reported as feOverflow.
constexpr long double kMaxFactor = 1.1E4931L;
constexpr long double kMinPositive = 3.4E-4931L;
constexpr long double kPi = 3.14159265358979323846264338327950288L;
// RANDOM averages this many draws at most; beyond, the mean is drawn from its normal
// approximation (which the sum of that many uniform draws already follows to far below the
// generator's resolution).
constexpr int32_t kMaxRandomDraws = 100000;
// Widths and decimals of STR beyond this count as this (the result of a short string).
constexpr int32_t kMaxStrWidth = 255;

// Checks the range before each cast to int32_t, because converting an out-of-range value is
// undefined.
bool FitsInt32(long double x) { return x >= -2147483648.0L && x <= 2147483647.0L; }

// The arithmetic is done in uint32_t, which wraps modulo 2^32 without signed overflow. For
// example, WrapAdd(2147483647, 1) gives -2147483648.
int32_t WrapAdd(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
int32_t WrapSub(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
int32_t WrapMul(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}
// The most negative value negates to itself.
int32_t WrapNeg(int32_t a) { return static_cast<int32_t>(0u - static_cast<uint32_t>(a)); }

// Half to the even neighbour.
long double RoundHalfEven(long double x) {
  const long double f = std::floor(x);
  const long double diff = x - f;
  if (diff < 0.5L) return f;
  if (diff > 0.5L) return f + 1;
  return std::fmod(f, 2.0L) == 0 ? f : f + 1;
}

// The checked power.
int Power(long double base, long double exponent, long double& result) {
  if (base > 0) {
    if (base <= kMinPositive) return feOverflow;
    const long double p = exponent * std::log(base);
    if (!(std::fabs(p) <= 2839.0L)) return feOverflow;
    result = std::exp(p);
    return feOk;
  }
  if (base == 0) {
    // 0 to a positive power is 0, and 0^0 is 1. A negative exponent is reported as feDivByZero.
    if (exponent > 0) result = 0;
    else if (exponent == 0) result = 1;
    else return feDivByZero;
    return feOk;
  }
  if (base < 0) {
    // A negative base needs a finite, integral exponent. The sign comes from its parity, so (-2)^3
    // is -8 and (-2)^2 is 4.
    if (!std::isfinite(exponent) || std::trunc(exponent) != exponent) return feDomain;
    long double r = 0;
    if (int e = Power(-base, exponent, r)) return e;
    result = std::fmod(exponent, 2.0L) != 0 ? -r : r;
    return feOk;
  }
  return feDomain;  // not a number
}

// Both texts are converted to ANSI bytes and compared as unsigned bytes. If one is a prefix of the
// other, the shorter one sorts first, so "ab" sorts before "abc".
int CompareAnsi(const QString& a, const QString& b) {
  const QByteArray x = UnicodeToAnsi(a);
  const QByteArray y = UnicodeToAnsi(b);
  const int n = static_cast<int>(std::min(x.size(), y.size()));
  for (int i = 0; i < n; ++i) {
    const auto cx = static_cast<uint8_t>(x[i]);
    const auto cy = static_cast<uint8_t>(y[i]);
    if (cx != cy) return cx < cy ? -1 : 1;
  }
  return x.size() == y.size() ? 0 : (x.size() < y.size() ? -1 : 1);
}

// Only the upper bound is applied; negative widths pass through unchanged.
int32_t ClampWidth(int32_t w) { return w > kMaxStrWidth ? kMaxStrWidth : w; }

// Only the first '.' is replaced by the local decimal separator.
void ReplacePoint(QString& s) {
  const int i = static_cast<int>(s.indexOf(u'.'));
  if (i >= 0) s[i] = DecimalSeparator();
}

struct Operand {
  tFormelWert v;
  uint16_t type = 0;
};

}  // namespace

void tFormel::Evaluate(tFormelWert& buffer, uint16_t& resultType, int& error) {
  if (OpCode == 0) {
    error = feNotCompiled;
    return;
  }
  EvaluateOperation(buffer, resultType, error);
  // A node typed ftReal turns an integer result into a real, so its callers always see ftReal.
  if (!error && resultType == ftInteger && Type == ftReal) {
    buffer.Real = buffer.Int;
    resultType = ftReal;
  }
}

void tFormel::EvaluateOperation(tFormelWert& out, uint16_t& resultType, int& error) {
  const tFormelOperation& op = FormelOperation(OpCode);
  // The result type of the operation must fit the type of this node.
  if (!((Type & op.Result) || (Type == ftReal && op.Result == ftInteger))) {
    error = feTypeMismatch;
    return;
  }
  Operand a[3];
  // Children are evaluated in order, and the first error stops evaluation. A node with fewer
  // children than its arity fails with feUnknownIdent.
  for (int i = 0; i < op.Arity; ++i) {
    if (i >= static_cast<int>(Children.size())) {
      error = feUnknownIdent;
      return;
    }
    Operand& o = a[i];
    Children[static_cast<size_t>(i)]->Evaluate(o.v, o.type, error);
    if (error) return;
    // An integer operand's value is also written to Real, so x and y and the IF operations can
    // read every numeric operand from Real. The operand's type stays ftInteger.
    if (o.type == ftInteger) o.v.Real = o.v.Int;
    else if (o.type != ftReal && o.type != ftString && o.type != ftBoolean) {
      error = feTypeMismatch;
      return;
    }
    if (!(op.Operands[i] & o.type)) {
      error = feTypeMismatch;
      return;
    }
  }
  error = feOk;
  // bothInt chooses wrapped integer arithmetic for codes 2, 3 and 4. For example, 2+3 gives
  // integer 5, while 2+3.0 gives real 5.
  const bool bothInt = a[0].type == ftInteger && a[1].type == ftInteger;
  const long double x = a[0].v.Real;
  const long double y = a[1].v.Real;
  auto setInt = [&](int32_t v) {
    out.Int = v;
    resultType = ftInteger;
  };
  auto setReal = [&](long double v) {
    out.Real = v;
    resultType = ftReal;
  };
  auto setBool = [&](bool v) {
    out.Bool = v ? 1 : 0;
    resultType = ftBoolean;
  };
  auto setStr = [&](QString v) {
    out.Str = std::move(v);
    resultType = ftString;
  };
  switch (OpCode) {
    case 1:
      out = std::move(a[0].v);
      resultType = a[0].type;
      return;
    case 2:
      if (bothInt) setInt(WrapAdd(a[0].v.Int, a[1].v.Int));
      else setReal(x + y);
      return;
    case 3:
      if (bothInt) setInt(WrapSub(a[0].v.Int, a[1].v.Int));
      else setReal(x - y);
      return;
    case 4:
      if (bothInt) {
        setInt(WrapMul(a[0].v.Int, a[1].v.Int));
      } else {
        // The product is checked only when |y| > 1: the result is refused when |x| exceeds
        // kMaxFactor / |y|.
        if (std::fabs(y) > 1 && kMaxFactor / std::fabs(y) < std::fabs(x)) error = feOverflow;
        else setReal(x * y);
      }
      return;
    case 5:
      // Division always yields a real, so 7/2 gives 3.5. A zero divisor and an oversized quotient
      // are refused first.
      if (y == 0) error = feDivByZero;
      else if (std::fabs(y) < std::fabs(x) / kMaxFactor) error = feOverflow;
      else setReal(x / y);
      return;
    case 6:
    case 7: {
      const int32_t p = a[0].v.Int;
      const int32_t q = a[1].v.Int;
      if (q == 0) {
        error = feDivByZero;
      } else if (q == -1) {
        // The one quotient outside 32 bits wraps like the other integer operations.
        setInt(OpCode == 6 ? WrapNeg(p) : 0);
      } else {
        // C++ division truncates toward zero: -7 / 2 gives -3 and -7 % 2 gives -1.
        setInt(OpCode == 6 ? p / q : p % q);
      }
      return;
    }
    case 8: {
      long double r = 0;
      error = Power(x, y, r);
      if (!error) setReal(r);
      return;
    }
    case 9:
      // A NaN argument fails this test as well and is reported as feOverflow.
      if (!(std::fabs(x) <= 10000)) error = feOverflow;
      else setReal(std::exp(x));
      return;
    case 10:
    case 62:
    case 63:
      // A non-positive or NaN argument is a domain error. Code 62 divides by kFormelLn2 and code
      // 63 by kFormelLn10 to change the base of the logarithm.
      if (!(x > 0)) {
        error = feDomain;
      } else if (x <= kMinPositive) {
        error = feOverflow;
      } else {
        const long double l = std::log(x);
        setReal(OpCode == 10 ? l : OpCode == 62 ? l / kFormelLn2 : l / kFormelLn10);
      }
      return;
    case 12:
    case 15:
    case 18:
      // Both operands must have the same type. The operation works bitwise on Int.
      if (a[0].type != a[1].type) {
        error = feTypeMismatch;
        return;
      }
      setInt(OpCode == 12   ? (a[0].v.Int | a[1].v.Int)
             : OpCode == 15 ? (a[0].v.Int ^ a[1].v.Int)
                            : (a[0].v.Int & a[1].v.Int));
      return;
    case 13:
    case 16:
    case 19:
      if (a[0].type != a[1].type) {
        error = feTypeMismatch;
        return;
      }
      setBool(OpCode == 13   ? (a[0].v.Bool || a[1].v.Bool)
              : OpCode == 16 ? (a[0].v.Bool != a[1].v.Bool)
                             : (a[0].v.Bool && a[1].v.Bool));
      return;
    case 20:
      setStr(a[0].v.Str + a[1].v.Str);
      return;
    case 21: {
      const QString& s = a[0].v.Str;
      int64_t start = a[1].v.Int;
      const int64_t count = a[2].v.Int;
      if (start < 1) start = 1;
      // start is 1-based and raised to at least 1. For example, ("hello", 2, 3) gives "ell", and a
      // start past the end or a count ≤ 0 gives an empty string.
      if (start > s.size() || count <= 0) setStr(QString());
      else setStr(s.mid(static_cast<qsizetype>(start - 1), static_cast<qsizetype>(count)));
      return;
    }
    case 22:
    case 23: {
      const int32_t n = a[1].v.Int;
      // Counts outside 0..255 are refused with feDomain.
      if (n < 0 || n > 255) {
        error = feDomain;
        return;
      }
      setStr(OpCode == 22 ? a[0].v.Str.left(n) : a[0].v.Str.right(n));
      return;
    }
    case 25:
      setInt(~a[0].v.Int);
      return;
    case 26:
      setBool(!a[0].v.Bool);
      return;
    case 27: case 28: case 29: case 30: case 31: case 32: {
      int c = 0;
      const bool numeric0 = a[0].type & ftNumeric;
      const bool numeric1 = a[1].type & ftNumeric;
      // Any two numeric operands are compared as reals, whatever mix of integer and real they are.
      // Strings are compared by ANSI bytes, and for booleans false sorts before true.
      if (numeric0 && numeric1) {
        c = x < y ? -1 : (x > y ? 1 : 0);
        // c = 2 matches none of the other five tests, so only 28 is true for NaN.
        if (std::isnan(x) || std::isnan(y)) c = 2;  // unordered: only "<>" holds
      } else if (a[0].type != a[1].type) {
        error = feTypeMismatch;
        return;
      } else if (a[0].type == ftString) {
        c = CompareAnsi(a[0].v.Str, a[1].v.Str);
      } else {
        c = a[0].v.Bool == a[1].v.Bool ? 0 : (a[0].v.Bool < a[1].v.Bool ? -1 : 1);
      }
      bool r = false;
      switch (OpCode) {
        case 27: r = c == 0; break;
        case 28: r = c != 0; break;
        case 29: r = c == -1; break;
        case 30: r = c == 1; break;
        case 31: r = c == -1 || c == 0; break;
        case 32: r = c == 1 || c == 0; break;
      }
      setBool(r);
      return;
    }
    case 33:
      // The most negative integer stays unchanged, because the negation wraps.
      if (a[0].type == ftInteger) setInt(a[0].v.Int < 0 ? WrapNeg(a[0].v.Int) : a[0].v.Int);
      else setReal(std::fabs(x));
      return;
    case 34:
      // Tests the lowest bit of the integer.
      setBool(a[0].v.Int & 1);
      return;
    case 35:
      setReal(std::trunc(x));
      return;
    case 36:
      setReal(x - std::trunc(x));
      return;
    case 37:
    case 39: {
      // Code 37 rounds half to even and code 39 truncates. The result must fit 32 bits before the
      // cast.
      const long double r = OpCode == 37 ? RoundHalfEven(x) : std::trunc(x);
      if (!FitsInt32(r)) error = feOverflow;
      else setInt(static_cast<int32_t>(r));
      return;
    }
    case 38: {
      long double r;
      // Moves strictly away from zero to the next integer: 2.3 gives 3, -2.3 gives -3, 2 gives 3,
      // and 0 gives 1.
      if (x == 0) r = 1;
      else if (std::trunc(x) != x) r = x > 0 ? std::ceil(x) : std::floor(x);
      else r = x > 0 ? x + 1 : x - 1;
      if (!FitsInt32(r)) error = feOverflow;
      else setInt(static_cast<int32_t>(r));
      return;
    }
    case 40:
      setReal(std::cos(x));
      return;
    case 41:
      setReal(std::sin(x));
      return;
    case 42:
      setReal(std::atan(x));
      return;
    case 43:
      setReal(kPi);
      return;
    case 44:
      // The bound on |x| keeps the square within range.
      if (!(std::fabs(x) <= 1.3E19L)) error = feOverflow;
      else setReal(x * x);
      return;
    case 45:
      if (x < 0) error = feDomain;
      else setReal(std::sqrt(x));
      return;
    case 46:
      // Only the low byte of the integer is used, converted through the ANSI code page.
      setStr(AnsiToUnicode(QByteArray(1, static_cast<char>(a[0].v.Int & 0xFF))));
      return;
    case 47: {
      if (a[0].v.Str.isEmpty()) {
        error = feSyntax;
        return;
      }
      const QByteArray b = UnicodeToAnsi(a[0].v.Str.left(1));
      // Gives the ANSI byte of the first character, or 0 if the conversion produces no bytes.
      setInt(b.isEmpty() ? 0 : static_cast<uint8_t>(b[0]));
      return;
    }
    case 48:
      setInt(static_cast<int32_t>(a[0].v.Str.size()));
      return;
    case 49:
    case 50:
    case 51: {
      QString s;
      // Code 51 takes a width and a decimal count, and code 50 takes a width. With one argument,
      // an integer gets plain digits and a real gets width 23.
      if (OpCode == 51) {
        s = PascalStr(x, ClampWidth(a[1].v.Int), ClampWidth(a[2].v.Int));
      } else if (a[0].type == ftInteger) {
        s = OpCode == 49 ? QString::number(a[0].v.Int)
                         : PascalIntStr(a[0].v.Int, ClampWidth(a[1].v.Int));
      } else {
        s = PascalStr(x, OpCode == 49 ? 23 : ClampWidth(a[1].v.Int));
      }
      ReplacePoint(s);
      setStr(std::move(s));
      return;
    }
    case 52: {
      long double v = 0;
      // Text that PascalValReal rejects is reported as feNoNumber.
      if (!PascalValReal(a[0].v.Str, v)) error = feNoNumber;
      else setReal(v);
      return;
    }
    case 53:
      if (a[0].type == ftInteger) setInt(WrapNeg(a[0].v.Int));
      else setReal(-x);
      return;
    case 54:
      setInt(a[0].v.Bool ? 1 : 0);
      return;
    case 56:
      // This reads Real even for integer operands, which works because the operand loop copies
      // their value there. The result is always real.
      setReal(a[0].v.Bool ? a[1].v.Real : a[2].v.Real);
      return;
    case 57:
      setStr(a[0].v.Bool ? std::move(a[1].v.Str) : std::move(a[2].v.Str));
      return;
    case 58:
      setBool(a[0].v.Bool ? a[1].v.Bool : a[2].v.Bool);
      return;
    case 64:
    case 65:
      if (!(std::fabs(x) <= (OpCode == 64 ? 10000 : 4932))) error = feOverflow;
      else setReal(std::exp(x * (OpCode == 64 ? kFormelLn2 : kFormelLn10)));
      return;
    case 66: {
      // The count is rounded half to even, and a count ≤ 0 gives 0. Up to kMaxRandomDraws draws
      // are averaged directly; for example, a count of 2 gives the mean of two draws.
      const long double r = RoundHalfEven(x);
      if (!FitsInt32(r)) {
        error = feOverflow;
        return;
      }
      const auto n = static_cast<int32_t>(r);
      if (n <= 0) {
        setReal(0);
        return;
      }
      if (n <= kMaxRandomDraws) {
        long double sum = 0;
        for (int32_t i = 0; i < n; ++i) sum += FormelRandom();
        setReal(sum / n);
        return;
      }
      // Box-Muller: the mean of n uniform draws is normal with mean 1/2, variance 1/(12 n).
      const long double u1 = 1.0L - FormelRandom();
      const long double u2 = FormelRandom();
      const long double z = std::sqrt(-2.0L * std::log(u1)) * std::cos(2.0L * kPi * u2);
      long double m = 0.5L + z / std::sqrt(12.0L * n);
      // The approximation is clamped into [0, 1). A value at or above 1 becomes the largest long
      // double below 1.
      if (m < 0) m = 0;
      if (m >= 1) m = std::nextafter(1.0L, 0.0L);
      setReal(m);
      return;
    }
    case 67:
      // Gives the 1-based position of the first argument inside the second. "lo" in "hello" gives
      // 4. A missing match gives 0, because indexOf returns -1, and an empty first argument also
      // gives 0.
      if (a[0].v.Str.isEmpty()) setInt(0);
      else setInt(static_cast<int32_t>(a[1].v.Str.indexOf(a[0].v.Str) + 1));
      return;
    default:  // 0, 11, 14, 17, 24, 55, 59-61 and anything unknown
      error = feUnknownKeyword;
      return;
  }
}
