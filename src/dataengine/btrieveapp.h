#pragma once
// The application object for programs that use the record manager: it starts the engine on
// request (checking and repairing its settings) and resets and stops it when destroyed.
//
// The application object of the frame is its base in the complete program; until that
// class is there, tBtrieveApp stands on its own and keeps only its record-manager duties.

class tBtrieveApp {
 public:
  tBtrieveApp() = default;
  virtual ~tBtrieveApp();
  tBtrieveApp(const tBtrieveApp&) = delete;
  tBtrieveApp& operator=(const tBtrieveApp&) = delete;

  // Trace "· tBtrieveApp.StartBtrieve ...", StartBtrieve, Started := true, trace the end.
  void StartBtrieve();
  bool IsStarted() const { return Started; }

 private:
  bool Started = false;
};
