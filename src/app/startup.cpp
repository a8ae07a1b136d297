#include "app/startup.h"

#include "base/decimalseparator.h"
#include "base/registerclasses.h"

void InitializeUnits() {
  InitDecimalSeparatorFromLocale();
  RegisterBaseClasses();
}
