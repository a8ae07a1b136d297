/*
 * Registers a lookup with the plausibility check that turns a cost-centre code into that cost
 * centre's parameter record, or nullptr when FindKostenstelle finds none or it has no parameters.
 */
#include "evaluation/kostenstellenzugriff.h"

#include "evaluation/validitycheck.h"
#include "masterdata/kalk/kostenstelle.h"
#include "masterdata/kalk/stammdatenalt.h"
#include "masterdata/parameter.h"

void InstallKostenstellenParameterAccess() {
  SetKostenstellenParameterAccess([](const QString& code) -> std::unique_ptr<tParameter> {
    std::shared_ptr<tKostenstelle> k = FindKostenstelle(code);
    tParameter* p = k ? k->GetParameter() : nullptr;
    if (!p) return nullptr;
    // Clone yields a tStreamable; its ownership is moved into a tParameter pointer through
    // static_cast, which relies on the clone being a tParameter.
    std::unique_ptr<tStreamable> c = p->Clone();
    return std::unique_ptr<tParameter>(static_cast<tParameter*>(c.release()));
  });
}
