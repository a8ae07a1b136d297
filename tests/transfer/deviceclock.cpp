#include "deviceclock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>

#include "devicesimulator.h"

namespace {
// A device that never waits for the program (a fault of the test): time goes on after this.
constexpr qint64 kBusyGuardMs = 30000;
}  // namespace

DeviceClock::DeviceClock(DeviceSimulator& device, int graceMs) : device_(device), graceMs_(graceMs) {
  device_.SetProgramTime([this] { return Milliseconds(); });
}

DeviceClock::~DeviceClock() { device_.SetProgramTime({}); }

void DeviceClock::runSlice() {
  QEventLoop loop;
  QTimer timer;
  timer.setSingleShot(true);
  timer.setTimerType(Qt::PreciseTimer);
  QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
  timer.start(1);
  loops_.push_back(&loop);
  loop.exec(QEventLoop::AllEvents);
  loops_.erase(std::remove(loops_.begin(), loops_.end(), &loop), loops_.end());
}

void DeviceClock::Pump(qint64 ms, bool wakeable) {
  woken_ = false;
  QElapsedTimer real;
  real.start();
  if (ms <= 0) {
    // A poll: the pending messages once; while the device works, time stands still.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    while (!woken_ && !device_.WaitsForProgram() && real.elapsed() < kBusyGuardMs) runSlice();
    Advance(1);
    return;
  }
  qint64 idleSince = -1;
  for (;;) {
    runSlice();
    if (wakeable && woken_) return;  // the party answered "at once": no time passes
    if (real.elapsed() >= kBusyGuardMs) break;
    if (!device_.WaitsForProgram()) {
      idleSince = -1;
      continue;
    }
    if (idleSince < 0) idleSince = real.elapsed();
    // A short grace while the device waits, for bytes still on their way through the kernel.
    if (real.elapsed() - idleSince >= graceMs_) break;
  }
  Advance(ms);
}

void DeviceClock::Wake() {
  woken_ = true;
  if (!loops_.empty()) loops_.back()->quit();
}

int DeviceClock::StartTimer(qint64 ms, std::function<void()> callback) {
  const int handle = nextHandle_++;
  timers_.push_back({handle, now_ + std::max<qint64>(ms, 0), std::move(callback)});
  return handle;
}

void DeviceClock::StopTimer(int handle) {
  timers_.erase(std::remove_if(timers_.begin(), timers_.end(), [handle](const Timer& t) { return t.handle == handle; }),
                timers_.end());
}

void DeviceClock::Advance(qint64 ms) {
  const qint64 target = now_ + std::max<qint64>(ms, 0);
  for (;;) {
    auto next = std::min_element(timers_.begin(), timers_.end(),
                                 [](const Timer& a, const Timer& b) { return a.due < b.due; });
    if (next == timers_.end() || next->due > target) break;
    now_ = std::max<qint64>(now_, next->due);
    Timer t = std::move(*next);
    timers_.erase(next);
    t.fn();
  }
  now_ = target;
}
