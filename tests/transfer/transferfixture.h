#pragma once
// A port under test on the slave side of a simulated device, with the device's clock.
#include <gtest/gtest.h>

#include <memory>

#include "deviceclock.h"
#include "devicesimulator.h"
#include "platform/clock.h"
#include "transfer/breloxcomport.h"

class TransferTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::setClock(&clock);
    ASSERT_FALSE(sim.SlavePath().isEmpty());
    port = std::make_unique<TBreloxComPort>();
    port->SetDeviceName(sim.SlavePath());
    port->SetOpen(true);
    start = clock.Milliseconds();
  }
  void TearDown() override {
    port.reset();
    platform::setClock(nullptr);
  }
  // Virtual milliseconds since the test began.
  qint64 Elapsed() { return clock.Milliseconds() - start; }

  DeviceSimulator sim;
  DeviceClock clock{sim};
  std::unique_ptr<TBreloxComPort> port;
  qint64 start = 0;
};
