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
#include "base/tracelog.h"
#include "base/datavalue.h"

void RegisterBaseClasses() {
  // The object-stream unit: code pages, its own stored classes and the data-link dispatcher.
  WriteLog(QStringLiteral("\u00B7 TVObject (initialization) ..."), tracelog::kBegin, true);
  SetOemCodePage(0);
  RegisterCollectionClasses();
  RegisterDataValueClasses();
  RegisterClassFieldClasses();
  RegisterClassInfoClasses();
  RegisterFieldPathClasses();
  RegisterDataLinkClasses();
  // The data-link dispatcher lives from the start of the object streams to their end
  // (DoneDataLinks at shutdown); database units add their handlers after this.
  InitDataLinks();
  WriteLog(QStringLiteral("\u00B7 ... TVobject (initialization)"), tracelog::kEnd, true);
  // The other units of this folder.
  RegisterBeschreibungClasses();
  RegisterTableGeneratorClasses();
  RegisterLanguageProjectClasses();
  RegisterLanguageFileClasses();
}
