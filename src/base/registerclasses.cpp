#include "base/registerclasses.h"

#include "base/beschreibung.h"
#include "base/codepage.h"
#include "base/collection.h"

void RegisterBaseClasses() {
  SetOemCodePage(0);
  RegisterCollectionClasses();
  RegisterBeschreibungClasses();
}
