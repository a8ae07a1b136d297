#pragma once
// The transformation of one TOMBEL regression term: one of 36 fixed functions by code, or a
// formula of the formula language in the single variable X.
#include <QString>
#include <cstdint>
#include <memory>

#include "masterdata/formula/formel.h"

// Codes 0..35; any other code gives 0. On an error (39 division by zero, 41 root of a negative
// number, 42 logarithm of zero or a negative number) the value is 0.
long double TombelTransform(int code, long double x, int& error);

// A formula in X (type real): X is the only variable; any other name is error 1006. XRef points
// at the X value of the term that owns the formula.
class tRegTransFormel : public tFormel {
 public:
  explicit tRegTransFormel(const long double* xRef) : tFormel(ftReal), XRef(xRef) {}
  std::unique_ptr<tFormel> FindVariable(const QString& name, const QString& text, int& pos,
                                        uint16_t typeMask, int& error, int& errPos) override;
  const long double* XRef;
};

// The variable X: the referenced value, or 0 with error 1014 without a reference.
class tRegTransVariable : public tFormel {
 public:
  explicit tRegTransVariable(const long double* xRef) : tFormel(ftReal, 1), XRef(xRef) {}
  void Evaluate(tFormelWert& buffer, uint16_t& resultType, int& error) override;
  const long double* XRef;
};
