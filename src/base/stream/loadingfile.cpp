/*
 * Keeps one process-wide file-name callback that loading code asks through GetLoadingFileName;
 * setting and clearing it also report the change through platform::noteHook.
 */
#include "base/stream/loadingfile.h"

#include "platform/hooks.h"

namespace {
tLoadingFileNameHook& Hook() {
  static tLoadingFileNameHook hook;
  return hook;
}
}  // namespace

void SetLoadingFileNameHook(tLoadingFileNameHook hook) {
  platform::noteHook("SetLoadingFileNameHook", static_cast<bool>(hook));
  Hook() = std::move(hook);
}
void ClearLoadingFileNameHook() {
  platform::noteHook("SetLoadingFileNameHook", false);
  Hook() = nullptr;
}

void GetLoadingFileName(QString& name) {
  name = Hook() ? Hook()() : QString();
}
