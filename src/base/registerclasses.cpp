#include "base/registerclasses.h"

#include "base/beschreibung.h"
#include "base/codepage.h"

void RegisterBaseClasses() {
  SetOemCodePage(0);
  RegisterBeschreibungClasses();
}
