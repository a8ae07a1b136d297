#include "masterdata/registerclasses.h"

#include "masterdata/formula/zeitformelarten.h"
#include "masterdata/kalk/kalkdatenbank.h"
#include "masterdata/kalk/stammkalkobject.h"
#include "masterdata/parameter.h"
#include "masterdata/zaliste.h"
#include "masterdata/zusatzdaten.h"

void RegisterMasterdataClasses() {
  RegisterZAClasses();
  RegisterZusatzDatenClasses();
  RegisterParameterClasses();
  RegisterStammKalkClasses();
  RegisterKalkDatenbankClasses();
  RegisterZeitformelArtenClasses();
}
