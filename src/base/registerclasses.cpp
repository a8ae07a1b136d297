#include "base/registerclasses.h"

#include "base/codepage.h"
#include "base/datavalue.h"

void RegisterBaseClasses() {
  SetOemCodePage(0);
  RegisterDataValueClasses();
}
