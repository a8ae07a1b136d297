#include "app/startup.h"

#include "base/decimalseparator.h"
#include "base/languagetexts.h"
#include "base/registerclasses.h"
#include "base/tracelog.h"

void InitializeUnits() {
  // The trace log starts first, so that every later unit can trace.
  InitTraceLog();
  InitDecimalSeparatorFromLocale();
  RegisterBaseClasses();
}

void FinalizeUnits() {
  DoneLanguageTexts();
  DoneTraceLog();
}
