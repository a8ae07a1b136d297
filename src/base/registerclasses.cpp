#include "base/registerclasses.h"

#include "base/beschreibung.h"
#include "base/codepage.h"
#include "base/collection.h"
#include "base/languagefile.h"
#include "base/languageproject.h"
#include "base/tablegenerator.h"
#include "base/datavalue.h"

void RegisterBaseClasses() {
  SetOemCodePage(0);
  RegisterCollectionClasses();
  RegisterBeschreibungClasses();
  RegisterTableGeneratorClasses();
  RegisterLanguageProjectClasses();
  RegisterLanguageFileClasses();
  RegisterDataValueClasses();
}
