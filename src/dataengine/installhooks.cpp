/*
 * Installs this folder's hooks by installing the form value conversions.
 */
#include "dataengine/installhooks.h"

#include "dataengine/formvalueconvert.h"

void InstallDataengineHooks() { InstallFormValueConversions(); }
