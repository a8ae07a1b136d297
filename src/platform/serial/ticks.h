#pragma once
// The tick time base of the serial component: one tick is 55 ms (about 18.2 per second).
// Every wait goes through the program clock (platform/clock.h).

#include <QtGlobal>

namespace platform::serial {

inline constexpr int kTickMs = 55;

// s seconds as ticks: s x 1675 / 92 (10 s are 182 ticks).
constexpr int SecsToTicks(int secs) { return static_cast<int>(static_cast<qint64>(secs) * 1675 / 92); }
// Whole seconds of a tick count: (ticks + 9) x 92 / 1675.
constexpr int TicksToSecs(int ticks) { return static_cast<int>((static_cast<qint64>(ticks) + 9) * 92 / 1675); }

// A timer in ticks on the program clock.
class TickTimer {
 public:
  void NewTimer(int ticks);
  void NewTimerSecs(int secs) { NewTimer(SecsToTicks(secs)); }
  bool Expired() const;
  int ElapsedTicks() const;
  int ElapsedSecs() const { return TicksToSecs(ElapsedTicks()); }

 private:
  qint64 start_ = 0;
  int ticks_ = 0;
};

// Waits n ticks while window messages are processed.
void DelayTicks(int ticks);
// Waits at most one tick while window messages are processed; returns early when the
// port reports new data, drained output or a changed line.
void WaitTick();

}  // namespace platform::serial
