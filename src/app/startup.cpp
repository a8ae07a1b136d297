#include "app/startup.h"

#include "base/languagetexts.h"
#include "base/numbertexts.h"
#include "base/registerclasses.h"
#include "base/tracelog.h"
#include "dataengine/formvalueconvert.h"
#include "frame/registerclasses.h"

void InitializeUnits() {
  // The trace log starts first, so that every later unit can trace.
  InitTraceLog();
  InitNumberTexts();
  RegisterBaseClasses();
  InstallFormValueConversions();
}

void FinalizeUnits() {
  DoneLanguageTexts();
  DoneTraceLog();
  RegisterFrameClasses();
}
