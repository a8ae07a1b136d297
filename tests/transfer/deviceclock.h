#pragma once
// The program clock of the transfer tests. Like the virtual clock, its time moves only while
// the program waits, and a wait ends at once when the port reports data or a line change.
// The time moves on only when the simulated device waits for the program (see
// DeviceSimulator::WaitsForProgram) and nothing has woken the program for a few real
// milliseconds: a device that is merely slow on a loaded machine never lets a timeout of the
// program run out, while a device that waits for the program lets it run out at full speed.

#include <QtGlobal>
#include <atomic>
#include <functional>
#include <vector>

#include "platform/clock.h"

class DeviceSimulator;
class QEventLoop;

class DeviceClock : public platform::Clock {
 public:
  explicit DeviceClock(DeviceSimulator& device, int graceMs = 5);
  ~DeviceClock() override;
  DeviceClock(const DeviceClock&) = delete;
  DeviceClock& operator=(const DeviceClock&) = delete;

  qint64 Milliseconds() override { return now_; }
  void Pump(qint64 ms, bool wakeable) override;
  void Wake() override;
  int StartTimer(qint64 ms, std::function<void()> callback) override;
  void StopTimer(int handle) override;
  // Moves time on and fires the timers that fall due, in order of their deadlines.
  void Advance(qint64 ms);

 private:
  // Runs the event loop for up to one real millisecond; a wake ends it early.
  void runSlice();

  struct Timer { int handle; qint64 due; std::function<void()> fn; };
  DeviceSimulator& device_;
  int graceMs_;
  std::atomic<qint64> now_{1000000};
  int nextHandle_ = 1;
  bool woken_ = false;
  std::vector<QEventLoop*> loops_;
  std::vector<Timer> timers_;
};
