// libFuzzer target for the formula language: arbitrary bytes, read as Windows-1252 text, are
// compiled as formulas of every type and over the fields of a small test class, and what
// compiles is evaluated. Nothing may crash, hang or leak.
#include <QByteArray>
#include <cstddef>
#include <cstdint>

#include "base/registerclasses.h"
#include "base/text/codepage.h"
#include "masterdata/formula/formel.h"
#include "masterdata/formula/kalkformel.h"
#include "tests/masterdata/formula/classformeltestclass.h"

namespace {

class Variable : public tFormel {
 public:
  Variable(uint16_t type, const tFormelWert* value) : tFormel(type, 1), value_(value) {}
  void Evaluate(tFormelWert& buffer, uint16_t& resultType, int& error) override {
    buffer = *value_;
    resultType = Type;
    error = 0;
  }

 private:
  const tFormelWert* value_;
};

// Variables X (integer), R (real), S (string) and B (boolean).
class FuzzFormel : public tFormel {
 public:
  explicit FuzzFormel(uint16_t type) : tFormel(type) {
    x.Int = -7;
    r.Real = 0.5L;
    s.Str = QStringLiteral("Wert");
    b.Bool = 1;
  }
  std::unique_ptr<tFormel> FindVariable(const QString& name, const QString&, int&, uint16_t,
                                        int& error, int&) override {
    error = 0;
    if (name == u"X") return std::make_unique<Variable>(ftInteger, &x);
    if (name == u"R") return std::make_unique<Variable>(ftReal, &r);
    if (name == u"S") return std::make_unique<Variable>(ftString, &s);
    if (name == u"B") return std::make_unique<Variable>(ftBoolean, &b);
    return nullptr;
  }
  tFormelWert x, r, s, b;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  RegisterBaseClasses();
  SetFormelRandomSeed(1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static classformeltest::Dictionary dictionary;
  static classformeltest::Beleg beleg;
  const QString text =
      Latin1252ToUnicode(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
  for (uint16_t type : {ftInteger, ftReal, ftNumeric, ftString, ftBoolean}) {
    FuzzFormel f(type);
    int error = 0;
    int errPos = 0;
    f.Compile(text, error, errPos);
    if (error) continue;
    tFormelWert value;
    uint16_t resultType = 0;
    f.Evaluate(value, resultType, error);
  }
  for (const char* target : {"Ergebnis", "Summe", "Text", "Ok"}) {
    tClassFormelBerechnung calc(classformeltest::kBeleg);
    int errPos = 0;
    int errEnd = 0;
    if (calc.Compile(QString::fromLatin1(target), text, errPos, errEnd)) continue;
    tDataValue value(dtInt32);
    calc.Calc(&value, &beleg);
  }
  return 0;
}
