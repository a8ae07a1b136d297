#include "base/stream/loadingfile.h"

namespace {
tLoadingFileNameHook& Hook() {
  static tLoadingFileNameHook hook;
  return hook;
}
}  // namespace

void SetLoadingFileNameHook(tLoadingFileNameHook hook) { Hook() = std::move(hook); }
void ClearLoadingFileNameHook() { Hook() = nullptr; }

void GetLoadingFileName(QString& name) {
  name = Hook() ? Hook()() : QString();
}
