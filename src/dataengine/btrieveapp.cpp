/*
 * Starts the record-manager engine for the application and checks the folders that hold its files.
 * On destruction it resets and then stops the engine, but only if a start was made.
 */
#include "dataengine/btrieveapp.h"

#include <QFile>

#include "base/lang/messages.h"
#include "base/settings/tracelog.h"
#include "dataengine/recordmanageraccess.h"
#include "frame/normpath.h"
#include "frame/pathkinds.h"
#include "frame/pathsettinglist.h"
#include "platform/recordmanager/folderchecks.h"

tBtrieveApp::~tBtrieveApp() {
  // Only an engine this object started is reset and stopped; without a StartBtrieve call the
  // destructor does nothing to it.
  if (Started) {
    BtrvReset();
    BtrvStop();
  }
}

void tBtrieveApp::StartBtrieve() {
  WriteLog(QStringLiteral("· tBtrieveApp.StartBtrieve ..."), tracelog::kBegin, true);
  ::StartBtrieve();
  Started = true;  // also when the registry check was refused
  CheckRecordManagerFolders();
  WriteLog(QStringLiteral("· ... tBtrieveApp.StartBtrieve"), tracelog::kEnd, true);
}

void tBtrieveApp::CheckRecordManagerFolders() {
  // The folders of the search paths that hold record-manager files: master data and calculation data.
  std::vector<std::string> folders;
  if (const TPathSettingList* paths = GetPathSettings()) {
    // Only the master-data and calculation paths are checked; an unset path or an empty directory
    // adds no folder.
    for (const int32_t kind : {pathkind::Stammdaten, pathkind::Kalkulation}) {
      if (const TNormPath* p = paths->GetPath(kind); p && !p->Directory.isEmpty())
        folders.push_back(QFile::encodeName(p->Directory).toStdString());
    }
  }
  const QStringList problems = platform::recordmanager::CheckRecordManagerFolders(folders);
  if (!problems.isEmpty()) ShowError(problems.join(QStringLiteral("\r\r")));
}
