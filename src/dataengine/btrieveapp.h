#pragma once
// The application object for programs that use the record manager: it starts the engine on
// request (checking and repairing its settings) and resets and stops it when destroyed,
// before the frame's application object writes its settings back.
#include "frame/breloxapp.h"

class tBtrieveApp : public tBreloxApp {
 public:
  explicit tBtrieveApp(tBreloxAppParams params = {}) : tBreloxApp(std::move(params)) {}
  ~tBtrieveApp() override;

  // Trace "· tBtrieveApp.StartBtrieve ...", StartBtrieve, Started := true, trace the end.
  void StartBtrieve();
  bool IsStarted() const { return Started; }
  // The start's check of the folders that keep record-manager files (folders set to a database
  // server that are missing or hold local files, folders on a network file system): one error
  // box naming each folder with a problem, none when all is well.
  void CheckRecordManagerFolders();

 private:
  bool Started = false;
};
