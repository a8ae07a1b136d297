#include "base/registerclasses.h"

#include "base/fields/beschreibung.h"
#include "base/fields/classfield.h"
#include "base/fields/classinfo.h"
#include "base/fields/datalink.h"
#include "base/fields/fieldpath.h"
#include "base/text/codepage.h"
#include "base/collections/collection.h"
#include "base/lang/languagefile.h"
#include "base/lang/languageproject.h"
#include "base/collections/tablegenerator.h"
#include "base/settings/tracelog.h"
#include "base/fields/datavalue.h"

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
