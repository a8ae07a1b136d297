/*
 * Starts the data-description engine's stored classes by calling, in one fixed sequence, the
 * dictionary and link unit starts and the settings, user-class, form, import-export, user-data,
 * object-database and data-entry sheet registrations.
 */
#include "dataengine/registerclasses.h"

#include "dataengine/classdictionary.h"
#include "dataengine/adolink.h"
#include "dataengine/dbsettings.h"
#include "dataengine/dbuserclassinfo.h"
#include "dataengine/forms/registerforms.h"
#include "dataengine/importexport/registerimportexport.h"
#include "dataengine/objectdb/objectdatenbank.h"
#include "dataengine/userdata.h"
// Data-entry sheets and their layouts.
#include "dataengine/sheets/erfbgprinting.h"

void RegisterDataengineClasses() {
  InitClassDictionaryUnit();
  RegisterDBSettingsClasses();
  RegisterDBUserClassInfoClasses();
  InitADOLinkUnit();
  RegisterFormularClasses();
  RegisterImportExportClasses();
  RegisterUserDataClasses();
  RegisterObjectDbClasses();
  // Data-entry sheets and their layouts.
  RegisterErfassbogenClasses();
}
