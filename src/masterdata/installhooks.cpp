#include "masterdata/installhooks.h"

#include "dataengine/classformulaprovider.h"
#include "masterdata/formula/formel.h"
#include "masterdata/formula/kalkformel.h"

namespace {

class tKalkFormelProvider : public tClassFormulaProvider {
 public:
  int Calculate(uint16_t classNo, const QString& targetCaption, const QString& formulaText,
                tDataValue* value, tStreamable* data) const override {
    tClassFormelBerechnung calc(classNo);
    int errPos = 0;
    int errEnd = 0;
    const int result = calc.Compile(targetCaption, formulaText, errPos, errEnd);
    return result ? result : calc.Calc(value, data);
  }
  QString ErrorText(int code) const override {
    QString text;
    GetClassFormelFehlerText(code, text);
    return text;
  }
  QString ErrorShort(int code) const override {
    QString text;
    GetClassFormelFehlerKurz(code, text);
    return text;
  }
};

const tKalkFormelProvider gKalkFormelProvider;

}  // namespace

void InstallMasterdataHooks() {
  InitFormelUnit();
  SetClassFormulaProvider(&gKalkFormelProvider);
}
