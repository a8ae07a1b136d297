#pragma once
// Requests to terminate the process (SIGTERM, SIGINT, SIGHUP) delivered on the main thread:
// the handler runs from the event loop, never inside the signal handler.
#include <functional>

namespace platform {
// Installs the handler; an empty one restores the default actions.
void InstallTerminationHandler(std::function<void()> handler);
// True once a request to terminate arrived (until the handler is removed): message boxes are
// then no longer shown but answered with their cancel answer.
bool TerminationRequested();
}  // namespace platform
