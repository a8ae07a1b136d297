#include "dataengine/registerclasses.h"

#include "dataengine/classdictionary.h"

void RegisterDataengineClasses() { InitClassDictionaryUnit(); }
