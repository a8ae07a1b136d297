/*
 * Supplies the two hook objects this folder hands to the lower folders: a formula provider that
 * compiles and then evaluates a class formula, and a time-kind access that forwards to the
 * master-data application's time-kind list. InstallMasterdataHooks starts the formula unit first
 * and then registers both objects. Both are namespace-scope constants, so the pointers handed over
 * stay valid for the whole run of the program.
 */
#include "masterdata/installhooks.h"

#include "dataengine/classformulaprovider.h"
#include "dataengine/formvalueconvert.h"
#include "masterdata/formula/formel.h"
#include "masterdata/formula/kalkformel.h"
#include "masterdata/stammapp.h"
#include "masterdata/zaliste.h"

namespace {

class tKalkFormelProvider : public tClassFormulaProvider {
 public:
  // A non-zero compile result is returned as it is, and Calc is then not run; only a formula that
  // compiled is calculated. The error positions that Compile fills are not passed on.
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

// The time kinds of the value conversions: the master-data application object's list while it
// lives and holds one; no kinds otherwise.
class tStammAppZeitarten : public tZeitartAccess {
 public:
  int GetCount(uint8_t list) const override { return Liste() ? Liste()->GetCount(list) : 0; }
  QString GetCode(uint8_t list, int number) const override {
    return Liste() ? Liste()->GetCode(list, number) : QString();
  }
  QString GetName(uint8_t list, int number) const override {
    return Liste() ? Liste()->GetName(list, number) : QString();
  }
  int FindCode(uint8_t list, const QString& code) const override {
    return Liste() ? Liste()->FindCode(list, code) : 0;
  }

 private:
  // Looked up on every call rather than kept, so the hooks follow the application object and its
  // list as they come and go. Without an application or a list, each method gives zero or an empty
  // string.
  static const tZAListe* Liste() { return StammApp() ? StammApp()->Zeitarten.get() : nullptr; }
};

const tStammAppZeitarten gZeitarten;

}  // namespace

void InstallMasterdataHooks() {
  InitFormelUnit();
  SetClassFormulaProvider(&gKalkFormelProvider);
  SetZeitartAccess(&gZeitarten);
}
