#include "dataengine/registerclasses.h"

#include "dataengine/classdictionary.h"
#include "dataengine/dbsettings.h"
#include "dataengine/dbuserclassinfo.h"
#include "dataengine/forms/registerforms.h"
#include "dataengine/importexport/registerimportexport.h"
#include "dataengine/userdata.h"

void RegisterDataengineClasses() {
  InitClassDictionaryUnit();
  RegisterDBSettingsClasses();
  RegisterDBUserClassInfoClasses();
  RegisterFormularClasses();
  RegisterImportExportClasses();
  RegisterUserDataClasses();
}
