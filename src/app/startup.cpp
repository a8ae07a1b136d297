#include "app/startup.h"

#include "base/datalink.h"
#include "base/languagetexts.h"
#include "base/numbertexts.h"
#include "base/registerclasses.h"
#include "base/tracelog.h"
#include "dataengine/formvalueconvert.h"
#include "dataengine/recordmanageraccess.h"
#include "dataengine/registerclasses.h"
#include "frame/framedialogs.h"
#include "frame/registerclasses.h"
#include "printing/appprinter.h"
#include "printing/commandlist.h"
#include "masterdata/registerclasses.h"
#include "media/imageenitem.h"
#include "media/mediaitem.h"
#include "media/registerclasses.h"
#include "study/registerclasses.h"
#include "transfer/comportenumerator.h"

void InitializeUnits() {
  // The trace log starts first, so that every later unit can trace.
  InitTraceLog();
  InitNumberTexts();
  RegisterBaseClasses();
  InstallFormValueConversions();
  RegisterDataengineClasses();
  RegisterFrameClasses();
  InstallFrameDialogs();
  InstallApplicationPrinting();
  RegisterPrintingClasses();
  RegisterMediaClasses();
  InitImageEnItemUnit();
  RegisterMasterdataClasses();
  RegisterStudyClasses();
  InitComPortEnumeratorUnit();
}

void FinalizeUnits() {
  ClearMediaFileTypes();
  DoneRecordManagerAccess();
  WriteLog(QStringLiteral("\u00B7 TVObject (finalization) ..."), tracelog::kBegin, true);
  DoneDataLinks();
  WriteLog(QStringLiteral("\u00B7 ... TVObject (finalization)"), tracelog::kEnd, true);
  DoneLanguageTexts();
  DoneTraceLog();
}
