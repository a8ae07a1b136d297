#include "app/startup.h"

#include "base/fields/datalink.h"
#include "base/lang/languagetexts.h"
#include "base/text/numbertexts.h"
#include "base/registerclasses.h"
#include "base/ui/baseui.h"
#include "base/settings/tracelog.h"
#include "dataengine/formvalueconvert.h"
#include "dataengine/recordmanageraccess.h"
#include "dataengine/registerclasses.h"
#include "frame/ui/framedialogs.h"
#include "frame/registerclasses.h"
#include "frame/ui/breloxappforms.h"
#include "printing/appprinter.h"
#include "printing/commandlist.h"
#include "printing/ui/printingui.h"
#include "platform/ui/platformui.h"
#include "transfer/ui/transferui.h"
#include "masterdata/registerclasses.h"
#include "media/imageenitem.h"
#include "media/mediaitem.h"
#include "media/registerclasses.h"
#include "transfer/comportenumerator.h"

void InitializeUnits() {
  // The trace log starts first, so that every later unit can trace.
  InitTraceLog();
  InitNumberTexts();
  // The widget layers fill the hooks their models reach the screen through.
  platform::InstallPlatformUi();
  InstallBaseUi();
  InstallFrameUi();
  InstallTransferUi();
  RegisterBaseClasses();
  InstallFormValueConversions();
  RegisterDataengineClasses();
  RegisterFrameClasses();
  InstallFrameDialogs();
  InstallApplicationPrinting();
  InstallPrintingUi();
  RegisterPrintingClasses();
  RegisterMediaClasses();
  InitImageEnItemUnit();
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
