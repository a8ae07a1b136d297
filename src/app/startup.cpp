#include "app/startup.h"

#include "base/decimalseparator.h"
#include "base/registerclasses.h"
#include "frame/registerclasses.h"

void InitializeUnits() {
  InitDecimalSeparatorFromLocale();
  RegisterBaseClasses();
  RegisterFrameClasses();
}
