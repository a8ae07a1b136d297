#include "masterdata/registerclasses.h"

#include "masterdata/parameter.h"
#include "masterdata/zaliste.h"
#include "masterdata/zusatzdaten.h"

void RegisterMasterdataClasses() {
  RegisterZAClasses();
  RegisterZusatzDatenClasses();
  RegisterParameterClasses();
}
