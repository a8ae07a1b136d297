#include "app/startup.h"

#include "base/fields/datalink.h"
#include "base/lang/languagetexts.h"
#include "base/text/numbertexts.h"
#include "base/installhooks.h"
#include "base/registerclasses.h"
#include "base/settings/tracelog.h"
#include "dataengine/installhooks.h"
#include "dataengine/recordmanageraccess.h"
#include "dataengine/registerclasses.h"
#include "frame/installhooks.h"
#include "frame/registerclasses.h"
#include "printing/installhooks.h"
#include "printing/commandlist.h"
#include "masterdata/registerclasses.h"
#include "media/imageenitem.h"
#include "media/installhooks.h"
#include "media/mediaitem.h"
#include "media/registerclasses.h"
#include "transfer/comportenumerator.h"

void InitializeUnits() {
  // The trace log starts first, so that every later unit can trace.
  InitTraceLog();
  InitNumberTexts();
  RegisterBaseClasses();
  // Each folder installs the hooks it serves to the folders below it, in the units' order.
  // The application object adds the hooks bound to it when it starts (tBreloxApp::Start).
  InstallBaseHooks();
  InstallDataengineHooks();
  RegisterDataengineClasses();
  RegisterFrameClasses();
  InstallFrameHooks();
  InstallPrintingHooks();
  RegisterPrintingClasses();
  RegisterMediaClasses();
  InitImageEnItemUnit();
  InstallMediaHooks();
  RegisterMasterdataClasses();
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
