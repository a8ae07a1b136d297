#include "platform/termination.h"

#include <QSocketNotifier>
#include <csignal>
#include <memory>
#include <sys/socket.h>
#include <unistd.h>

namespace platform {
namespace {

int gPipe[2] = {-1, -1};
std::function<void()> gHandler;
std::unique_ptr<QSocketNotifier> gNotifier;
bool gRequested = false;
// Set in the signal handler itself: work that runs without pumping events for a while (a
// print) sees the request before the handler had its turn.
volatile std::sig_atomic_t gSignalled = 0;
constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

void onSignal(int) {
  const char b = 1;
  gSignalled = 1;
  // Only async-signal-safe work here: the flag and one byte to the notifier's socket.
  [[maybe_unused]] const ssize_t n = ::write(gPipe[0], &b, 1);
}

}  // namespace

void InstallTerminationHandler(std::function<void()> handler) {
  if (!handler) {
    for (int sig : kSignals) std::signal(sig, SIG_DFL);
    gNotifier.reset();
    gHandler = {};
    gRequested = false;
    gSignalled = 0;
    return;
  }
  gHandler = std::move(handler);
  // A write beyond a file-size limit then fails with EFBIG and is reported like a full disk,
  // instead of ending the process.
  std::signal(SIGXFSZ, SIG_IGN);
  if (gPipe[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM, 0, gPipe) != 0) return;
  gNotifier = std::make_unique<QSocketNotifier>(gPipe[1], QSocketNotifier::Read);
  QObject::connect(gNotifier.get(), &QSocketNotifier::activated, [] {
    char b = 0;
    [[maybe_unused]] const ssize_t n = ::read(gPipe[1], &b, 1);
    gRequested = true;
    if (gHandler) gHandler();
  });
  struct sigaction sa {};
  sa.sa_handler = onSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  for (int sig : kSignals) sigaction(sig, &sa, nullptr);
}

bool TerminationRequested() { return gRequested || gSignalled != 0; }

}  // namespace platform
