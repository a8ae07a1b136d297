#include "dataengine/btrieveapp.h"

#include "base/settings/tracelog.h"
#include "dataengine/recordmanageraccess.h"

tBtrieveApp::~tBtrieveApp() {
  if (Started) {
    BtrvReset();
    BtrvStop();
  }
}

void tBtrieveApp::StartBtrieve() {
  WriteLog(QStringLiteral("· tBtrieveApp.StartBtrieve ..."), tracelog::kBegin, true);
  ::StartBtrieve();
  Started = true;  // also when the registry check was refused
  WriteLog(QStringLiteral("· ... tBtrieveApp.StartBtrieve"), tracelog::kEnd, true);
}
