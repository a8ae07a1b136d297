/*
 * Keeps one process-wide beep handler in a function-local static; Beep calls it when one is set
 * and otherwise does nothing.
 */
#include "platform/beep.h"
#include "platform/hooks.h"

namespace platform {
namespace {
std::function<void()>& beepHandler() {
  static std::function<void()> handler;
  return handler;
}
}  // namespace

void SetBeepHandler(std::function<void()> handler) {
  noteHook("SetBeepHandler", static_cast<bool>(handler));
  beepHandler() = std::move(handler);
}
void Beep() {
  if (beepHandler()) beepHandler()();
}
}  // namespace platform
