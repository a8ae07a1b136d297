#include "app/startup.h"

#include "base/numbertexts.h"
#include "base/registerclasses.h"

void InitializeUnits() {
  InitNumberTexts();
  RegisterBaseClasses();
}
