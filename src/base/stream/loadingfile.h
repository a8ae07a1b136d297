#pragma once
// The loading-file hook: while a time-study file is read, code deep inside the loading can
// ask for its name to put it into messages. The main window sets the hook before it reads
// a study and clears it afterwards, also after a failure.
#include <QString>
#include <functional>

using tLoadingFileNameHook = std::function<QString()>;

void SetLoadingFileNameHook(tLoadingFileNameHook hook);
void ClearLoadingFileNameHook();
// The name the hook returns; empty when no hook is set.
void GetLoadingFileName(QString& name);

// Sets the hook for the lifetime of the guard and clears it on leaving, also by an exception.
class tLoadingFileNameScope {
 public:
  explicit tLoadingFileNameScope(tLoadingFileNameHook hook) { SetLoadingFileNameHook(std::move(hook)); }
  ~tLoadingFileNameScope() { ClearLoadingFileNameHook(); }
  tLoadingFileNameScope(const tLoadingFileNameScope&) = delete;
  tLoadingFileNameScope& operator=(const tLoadingFileNameScope&) = delete;
};
