#include "dataengine/registerclasses.h"

#include "dataengine/classdictionary.h"
#include "dataengine/dbsettings.h"

void RegisterDataengineClasses() {
  InitClassDictionaryUnit();
  RegisterDBSettingsClasses();
}
