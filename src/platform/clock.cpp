/*
 * Both clocks wait by running a nested Qt event loop through runLoop, and clock() hands out the
 * installed clock or a RealClock that is built on first use. Wakeable loops are kept on a shared
 * stack, so Wake quits only the innermost one. RealClock measures wall time and backs its timers
 * with QTimer objects kept by handle. VirtualClock keeps its own list of deadlines and moves time
 * forward only in Pump or Advance.
 */
#include "platform/clock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <map>
#include <memory>

#include "platform/hooks.h"

namespace platform {

namespace {

RealClock& realClock() {
  static RealClock c;
  return c;
}
Clock* installed = nullptr;

// The wakeable waits in progress, innermost last; Wake() ends the innermost.
std::vector<QEventLoop*>& wakeableLoops() {
  static std::vector<QEventLoop*> loops;
  return loops;
}

// Runs the event loop for up to `ms` real milliseconds; a wakeable run ends at Wake().
void runLoop(qint64 ms, bool wakeable) {
  // A wait that is not positive handles the pending events once without a nested loop, so it is
  // never put on the wake stack.
  if (ms <= 0) {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    return;
  }
  QEventLoop loop;
  QTimer timer;
  timer.setSingleShot(true);
  timer.setTimerType(Qt::PreciseTimer);
  QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
  // QTimer takes an int, so a longer wait is cut to 2^30 ms; RealClock::Pump then waits again for
  // the time that is left.
  timer.start(static_cast<int>(std::min<qint64>(ms, 1 << 30)));
  if (wakeable) wakeableLoops().push_back(&loop);
  loop.exec(QEventLoop::AllEvents);
  if (wakeable) {
    auto& loops = wakeableLoops();
    // Erased by address rather than popped, so the stack stays right even when a nested loop has
    // already removed itself.
    loops.erase(std::remove(loops.begin(), loops.end(), &loop), loops.end());
  }
}

void quitInnermost() {
  auto& loops = wakeableLoops();
  if (!loops.empty()) loops.back()->quit();
}

}  // namespace

Clock& clock() { return installed ? *installed : realClock(); }
void setClock(Clock* c) {
  noteHook("setClock", static_cast<bool>(c));
  installed = c;
}

// --- RealClock ---

struct RealClock::Impl {
  QElapsedTimer elapsed;
  int nextHandle = 1;
  std::map<int, std::unique_ptr<QTimer>> timers;
  bool woken = false;
};

RealClock::RealClock() : impl_(std::make_unique<Impl>()) { impl_->elapsed.start(); }
RealClock::~RealClock() = default;

qint64 RealClock::Milliseconds() { return impl().elapsed.elapsed(); }

void RealClock::Pump(qint64 ms, bool wakeable) {
  Impl& d = impl();
  // Cleared first, so that a Wake meant for an earlier wait cannot end this one.
  d.woken = false;
  if (ms <= 0) {
    runLoop(0, false);
    return;
  }
  // Wakes may come from events handled inside a nested wait; check after each run.
  const qint64 end = Milliseconds() + ms;
  // A run can end before the deadline without a wake, for example at the 2^30 cap, so the time
  // left is worked out again on each pass.
  for (;;) {
    const qint64 left = end - Milliseconds();
    if (left <= 0) return;
    runLoop(left, wakeable);
    if (wakeable && d.woken) return;
  }
}

void RealClock::Wake() {
  impl().woken = true;
  quitInnermost();
}

int RealClock::StartTimer(qint64 ms, std::function<void()> callback) {
  Impl& d = impl();
  const int handle = d.nextHandle++;
  auto timer = std::make_unique<QTimer>();
  timer->setSingleShot(true);
  QObject::connect(timer.get(), &QTimer::timeout, [this, handle, cb = std::move(callback)]() {
    auto& timers = impl().timers;
    auto it = timers.find(handle);
    if (it == timers.end()) return;
    // Taken out of the map before the callback runs, and deleted later because its own timeout
    // signal is still being delivered. A callback that starts or stops timers therefore finds the
    // map consistent.
    it->second.release()->deleteLater();
    timers.erase(it);
    cb();
  });
  // A negative delay becomes 0, so the timer fires on the next pass of the event loop.
  timer->start(static_cast<int>(std::clamp<qint64>(ms, 0, 1 << 30)));
  d.timers.emplace(handle, std::move(timer));
  return handle;
}

// Erasing destroys the QTimer, so its timeout never fires; an unknown handle is ignored.
void RealClock::StopTimer(int handle) { impl().timers.erase(handle); }

// --- VirtualClock ---

void VirtualClock::Pump(qint64 ms, bool wakeable) {
  woken_ = false;
  if (ms > 0) {
    ++wakeableDepth_;
    // Real waiting is capped at the grace period. Example: Pump(10000, true) with a graceMs of 2
    // runs the loop for at most 2 ms and, when nothing woke it, then advances virtual time by
    // 10000 ms.
    runLoop(std::min<qint64>(ms, graceMs_), wakeable);
    --wakeableDepth_;
    if (wakeable && woken_) return;  // the party answered "at once": no time passes
  } else {
    runLoop(0, false);
  }
  Advance(ms > 0 ? ms : 1);
}

void VirtualClock::Wake() {
  woken_ = true;
  quitInnermost();
}

int VirtualClock::StartTimer(qint64 ms, std::function<void()> callback) {
  const int handle = nextHandle_++;
  // A negative delay counts as due now. The callback runs only when Advance reaches its due time.
  timers_.push_back({handle, now_ + std::max<qint64>(ms, 0), std::move(callback)});
  return handle;
}

void VirtualClock::StopTimer(int handle) {
  timers_.erase(std::remove_if(timers_.begin(), timers_.end(),
                               [handle](const Timer& t) { return t.handle == handle; }),
                timers_.end());
}

void VirtualClock::Advance(qint64 ms) {
  // Timers run in order of their deadlines, each with now_ set to its own due time. A timer that a
  // callback adds is also run in this call if it falls due by the target. Example: with now_ at
  // 1000000 and timers at +5 and +3, Advance(10) runs +3, then +5, and ends at 1000010.
  const qint64 target = now_ + std::max<qint64>(ms, 0);
  for (;;) {
    auto next = std::min_element(timers_.begin(), timers_.end(),
                                 [](const Timer& a, const Timer& b) { return a.due < b.due; });
    if (next == timers_.end() || next->due > target) break;
    now_ = std::max(now_, next->due);
    Timer t = std::move(*next);
    timers_.erase(next);
    t.fn();
  }
  now_ = target;
}

}  // namespace platform
