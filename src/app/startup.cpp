#include "app/startup.h"

#include <QLocale>

#include "base/fields/datalink.h"
#include "base/lang/languagetexts.h"
#include "base/text/numbertexts.h"
#include "base/installhooks.h"
#include "base/ui/baseui.h"
#include "base/registerclasses.h"
#include "base/settings/tracelog.h"
#include "dataengine/installhooks.h"
#include "dataengine/recordmanageraccess.h"
#include "dataengine/registerclasses.h"
#include "dataengine/ui/dataengineui.h"
#include "frame/ui/breloxappforms.h"
#include "frame/ui/framedialogs.h"
#include "frame/registerclasses.h"
#include "printing/installhooks.h"
#include "printing/ui/printingui.h"
#include "platform/ui/platformui.h"
#include "transfer/ui/transferui.h"
#include "transfer/ui/dlgtransferfromzentralog.h"
#include "reports/urprotokoll.h"
#include "printing/commandlist.h"
#include "masterdata/installhooks.h"
#include "masterdata/registerclasses.h"
#include "masterdata/ui/dlgcodeeingabe.h"
#include "media/dmpitem.h"
#include "media/imageenitem.h"
#include "media/mediaitem.h"
#include "media/pdfitem.h"
#include "media/registerclasses.h"
#include "media/wmpitem.h"
#include "media/ui/mediaui.h"
#include "study/registerclasses.h"
#include "study/studyaccess.h"
#include "evaluation/ui/chartui.h"
#include "evaluation/kostenstellenzugriff.h"
#include "transfer/comportenumerator.h"
#include "platform/serial/remotemodemlines.h"

void InitializeUnits() {
  // The program is German whatever the environment's locale: dates, month names, decimal
  // points and the number fields of the dialogs take the German forms (docs/frame.md).
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  // The trace log starts first, so that every later unit can trace.
  InitTraceLog();
  InitNumberTexts();
  RegisterBaseClasses();
  // Each folder installs the hooks it serves to the folders below it, in the units' order: its
  // model's hooks, then its widget layer's. The application object adds the hooks bound to it
  // when it starts (tBreloxApp::Start).
  platform::InstallPlatformUi();
  InstallBaseHooks();
  InstallBaseUi();
  InstallDataengineHooks();
  InstallDataengineUi();
  RegisterDataengineClasses();
  RegisterFrameClasses();
  InstallFrameUi();
  InstallFrameDialogs();
  InstallPrintingHooks();
  InstallPrintingUi();
  RegisterPrintingClasses();
  RegisterMediaClasses();
  InitImageEnItemUnit();
  InitWMPItemUnit();
  InitPDFItemUnit();
  InitDMPItemUnit();
  InstallMediaUi();
  RegisterMasterdataClasses();
  InstallMasterdataHooks();
  InstallMasterdataUi();
  RegisterStudyClasses();
  InstallStudyHooks();
  InstallKostenstellenParameterAccess();
  InstallChartUi();
  InitComPortEnumeratorUnit();
  platform::serial::InstallRemoteModemLinesFromEnvironment();
  InstallTransferUi();
  // The receive dialogs preview the raw-data protocol of a received study.
  SetRawDataProtocolHandler([](tZeitstudie& studie, bool mitAblauftexten) {
    MakePrinting<tUPPrinting>(&studie, mitAblauftexten)->Preview();
  });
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
