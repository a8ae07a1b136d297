/*
 * Times and waits in 55 ms ticks on the program clock: a timer stores its start in milliseconds
 * and its length in ticks, and both expiry and whole elapsed ticks are computed from the
 * difference to the current clock value.
 */
#include "platform/serial/ticks.h"

#include "platform/clock.h"

namespace platform::serial {

void TickTimer::NewTimer(int ticks) {
  start_ = clock().Milliseconds();
  ticks_ = ticks;
}

bool TickTimer::Expired() const { return clock().Milliseconds() - start_ >= qint64(ticks_) * kTickMs; }

int TickTimer::ElapsedTicks() const { return static_cast<int>((clock().Milliseconds() - start_) / kTickMs); }

void DelayTicks(int ticks) { clock().Pump(qint64(ticks) * kTickMs, false); }

void WaitTick() { clock().Pump(kTickMs, true); }

}  // namespace platform::serial
