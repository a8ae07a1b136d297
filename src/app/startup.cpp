#include "app/startup.h"

#include "base/decimalseparator.h"
#include "base/registerclasses.h"
#include "dataengine/formvalueconvert.h"

void InitializeUnits() {
  InitDecimalSeparatorFromLocale();
  RegisterBaseClasses();
  InstallFormValueConversions();
}
