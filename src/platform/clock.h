#pragma once
// The program's one source of elapsed time, waiting and timers. Code that waits for an
// outside party (a serial device, a slow dialog step) asks this clock for the time and
// pumps window messages through it, so that a test can install a virtual clock and run a
// ten-second timeout without waiting ten seconds.

#include <QtGlobal>
#include <functional>
#include <memory>
#include <vector>

namespace platform {

class Clock {
 public:
  virtual ~Clock() = default;
  // Monotonic milliseconds since an arbitrary start.
  virtual qint64 Milliseconds() = 0;
  // Processes window messages for `ms` milliseconds. A wakeable wait returns early as soon as
  // Wake() is called (new data arrived, output drained, a line changed). `ms` <= 0 processes
  // the pending messages once and returns.
  virtual void Pump(qint64 ms, bool wakeable) = 0;
  // Ends the innermost wakeable Pump early.
  virtual void Wake() = 0;
  // One-shot timer; the callback runs on the main thread. Returns a handle > 0.
  virtual int StartTimer(qint64 ms, std::function<void()> callback) = 0;
  virtual void StopTimer(int handle) = 0;
};

// The clock in force; never null (the real clock unless another was installed).
Clock& clock();
// Installs a clock (not owned); nullptr restores the real clock.
void setClock(Clock* c);

// Wall-clock time and the Qt event loop.
class RealClock : public Clock {
 public:
  RealClock();
  ~RealClock() override;
  qint64 Milliseconds() override;
  void Pump(qint64 ms, bool wakeable) override;
  void Wake() override;
  int StartTimer(qint64 ms, std::function<void()> callback) override;
  void StopTimer(int handle) override;

 private:
  struct Impl;
  Impl& impl() { return *impl_; }
  std::unique_ptr<Impl> impl_;
};

// A clock for tests: its time moves only while the program waits. A wait first gives the
// outside party (another thread, the kernel's pty) a short real grace period to deliver;
// when nothing woke it by then, the clock jumps ahead by the whole wait. A wait of 0 ms (a
// poll that does not pause) still lets one virtual millisecond pass, so polling loops end.
class VirtualClock : public Clock {
 public:
  explicit VirtualClock(int graceMs = 2) : graceMs_(graceMs) {}
  qint64 Milliseconds() override { return now_; }
  void Pump(qint64 ms, bool wakeable) override;
  void Wake() override;
  int StartTimer(qint64 ms, std::function<void()> callback) override;
  void StopTimer(int handle) override;
  // Moves time on and fires the timers that fall due, in order of their deadlines.
  void Advance(qint64 ms);

 private:
  struct Timer { int handle; qint64 due; std::function<void()> fn; };
  int graceMs_;
  qint64 now_ = 1000000;
  int nextHandle_ = 1;
  bool woken_ = false;
  int wakeableDepth_ = 0;
  std::vector<Timer> timers_;
};

}  // namespace platform
