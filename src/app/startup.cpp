#include "app/startup.h"

#include "base/decimalseparator.h"
#include "base/registerclasses.h"
#include "transfer/comportenumerator.h"

void InitializeUnits() {
  InitDecimalSeparatorFromLocale();
  RegisterBaseClasses();
  InitComPortEnumeratorUnit();
}
