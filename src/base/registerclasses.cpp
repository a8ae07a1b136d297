#include "base/registerclasses.h"

#include "base/beschreibung.h"
#include "base/classfield.h"
#include "base/classinfo.h"
#include "base/datalink.h"
#include "base/fieldpath.h"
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
  RegisterClassFieldClasses();
  RegisterClassInfoClasses();
  RegisterFieldPathClasses();
  RegisterDataLinkClasses();
  // The data-link dispatcher lives from the start of the object streams to their end
  // (DoneDataLinks at shutdown); database units add their handlers after this.
  InitDataLinks();
}
