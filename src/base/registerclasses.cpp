#include "base/registerclasses.h"

#include "base/codepage.h"

void RegisterBaseClasses() {
  SetOemCodePage(0);
}
