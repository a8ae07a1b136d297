// The port component's buffers and triggers against the simulated device.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <QThread>

#include "deviceclock.h"
#include "devicesimulator.h"
#include "platform/clock.h"
#include "platform/serial/serialport.h"

using platform::serial::SerialPort;

namespace {

// Opens the port on the slave side with the virtual clock installed; each test drives the device
// end directly.
class PortTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::setClock(&clock);
    port.SetDeviceName(sim.SlavePath());
    ASSERT_TRUE(port.Open()) << port.ErrorString().toStdString();
  }
  void TearDown() override {
    port.Close();
    platform::setClock(nullptr);
  }
  // Processes events until the condition holds (real-time guard far above a loaded machine's delays).
  bool Until(const std::function<bool()>& cond) {
    QElapsedTimer t;
    t.start();
    while (!cond() && t.elapsed() < DeviceSimulator::kGuardMs) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return cond();
  }
  DeviceSimulator sim;
  DeviceClock clock{sim};
  SerialPort port;
};

}  // namespace

// Each data trigger's event must follow the TriggerAvail for the bytes up to and including it.
// "xx\x11\x11" gives 4 before start, "abc\r\n" and "\ndef\r\n" give 5 each, "\x13\x13" gives 2,
// and "zz" is announced without a trigger.
TEST_F(PortTest, DataTriggersFireAfterTheBytesBeforeThemWereAnnounced) {
  const int start = port.AddDataTrigger("\x11\x11");
  const int lineEnd = port.AddDataTrigger("\r\n");
  const int end = port.AddDataTrigger("\x13\x13");
  QStringList log;
  int avail = 0;
  QObject::connect(&port, &SerialPort::TriggerAvail, [&](int n) { avail += n; });
  QObject::connect(&port, &SerialPort::TriggerData, [&](int h) {
    log << QStringLiteral("%1:%2").arg(avail).arg(h == start ? "start" : h == lineEnd ? "line" : h == end ? "end" : "?");
    avail = 0;
  });
  // Split so that triggers straddle the writes.
  sim.Run([](DeviceSimulator& d) {
    d.Write("xx\x11");
    QThread::msleep(5);
    d.Write("\x11" "abc\r");
    QThread::msleep(5);
    d.Write("\ndef\r\n\x13\x13" "zz");
  });
  EXPECT_EQ(sim.Join(), QString());
  ASSERT_TRUE(Until([&] { return log.size() == 4 && avail == 2; })) << log.join(' ').toStdString();
  EXPECT_EQ(log, (QStringList{"4:start", "5:line", "5:line", "2:end"}));
  // 3 + 5 + 10 bytes are written; the triggers only announce them and do not take them from the
  // buffer.
  EXPECT_EQ(port.InBuffUsed(), 18);
  port.RemoveTrigger(lineEnd);
  // With the line trigger removed, another "\r\n" is buffered (20 bytes) without adding a log
  // entry.
  sim.Run([](DeviceSimulator& d) { d.Write("\r\n"); });
  EXPECT_EQ(sim.Join(), QString());
  ASSERT_TRUE(Until([&] { return port.InBuffUsed() == 20; }));
  QCoreApplication::processEvents();
  EXPECT_EQ(log.size(), 4);
}

TEST_F(PortTest, TimerTriggersRunOnTheProgramClock) {
  const int t = port.AddTimerTrigger();
  int fired = 0;
  QObject::connect(&port, &SerialPort::TriggerTimer, [&](int h) {
    EXPECT_EQ(h, t);
    ++fired;
  });
  // The count is in 55 ms ticks: 180 × 55 = 9900 ms.
  port.SetTimerTrigger(t, 180, true);  // ten seconds
  // 179 ticks do not fire; the 180th does.
  clock.Advance(179 * 55);
  EXPECT_EQ(fired, 0);
  clock.Advance(55);
  EXPECT_EQ(fired, 1);
  clock.Advance(100000);
  EXPECT_EQ(fired, 1);  // once per arming
  // Re-arming and then disarming with false cancels it, so nothing fires in the next 10 s.
  port.SetTimerTrigger(t, 10, true);
  port.SetTimerTrigger(t, 10, false);
  clock.Advance(10000);
  EXPECT_EQ(fired, 1);
}

TEST_F(PortTest, ModemStatusTriggerWatchesDsrUntilReArmed) {
  const int m = port.AddModemStatusTrigger();
  int fired = 0;
  QObject::connect(&port, &SerialPort::TriggerModemStatus, [&] { ++fired; });
  // Only DSR is in the mask, so the CTS change below must not fire.
  port.SetStatusTrigger(m, platform::serial::msDSRMask, true);
  sim.SetCTS(true);  // not watched
  QCoreApplication::processEvents();
  EXPECT_EQ(fired, 0);
  sim.SetDSR(true);
  ASSERT_TRUE(Until([&] { return fired == 1; }));
  EXPECT_TRUE(port.DSR());
  sim.SetDSR(false);
  QCoreApplication::processEvents();
  // The trigger fires once per arming; a further DSR change counts only after it is armed again.
  EXPECT_EQ(fired, 1);  // not re-armed
  port.SetStatusTrigger(m, platform::serial::msDSRMask, true);
  sim.SetDSR(true);
  ASSERT_TRUE(Until([&] { return fired == 2; }));
}

TEST_F(PortTest, AFullInputBufferLosesNothing) {
  QByteArray sent(10000, '\0');
  // The pattern repeats every 251 bytes, so a lost or doubled chunk would shift it and fail the
  // comparison.
  for (int i = 0; i < sent.size(); ++i) sent[i] = char(i % 251);
  sim.Run([&](DeviceSimulator& d) { d.Write(sent); });
  QByteArray got;
  // Each round takes whatever is buffered. The 10000 bytes exceed the buffer, so reading must keep
  // pace while the level never passes InSize.
  ASSERT_TRUE(Until([&] {
    const int n = port.InBuffUsed();
    EXPECT_LE(n, port.InSize());
    QByteArray chunk(n, '\0');
    if (n > 0 && port.GetBlock(chunk.data(), n)) got += chunk;
    return got.size() == sent.size();
  }));
  EXPECT_EQ(sim.Join(), QString());
  EXPECT_EQ(got, sent);
}

TEST_F(PortTest, SoftwareFlowControlStopsAndResumesTheDevice) {
  // XOFF above 3072 buffered bytes, XON at 1024 or fewer.
  port.SetSWFlowReceive(true, 3072, 1024);
  QByteArray xoff, xon;
  sim.Run([&](DeviceSimulator& d) {
    // The device thread writes 3500 bytes, then blocks until it reads XOFF and then XON.
    d.Write(QByteArray(3500, 'a'));
    xoff = d.Read(1);
    xon = d.Read(1);
  });
  ASSERT_TRUE(Until([&] { return port.InBuffUsed() == 3500; }));
  QByteArray buf(3000, '\0');
  // 3500 - 3000 leaves 500, below 1024, which releases the device with XON.
  ASSERT_TRUE(port.GetBlock(buf.data(), 3000));
  EXPECT_EQ(sim.Join(), QString());
  EXPECT_EQ(xoff, QByteArray("\x13"));
  EXPECT_EQ(xon, QByteArray("\x11"));
}

TEST_F(PortTest, LinesOfAPtyWithoutStandInAreOffButDataFlows) {
  port.Close();
  platform::serial::SetModemStandIn(sim.SlavePath(), nullptr);
  ASSERT_TRUE(port.Open());
  port.SetRTS(true);
  EXPECT_FALSE(port.CTS());
  EXPECT_FALSE(port.DSR());
  EXPECT_FALSE(sim.RTS());
  ASSERT_TRUE(port.PutBlock("hi", 2));
  sim.Run([](DeviceSimulator& d) {
    if (d.Read(2) != "hi") d.Fail("wrong bytes");
  });
  EXPECT_EQ(sim.Join(), QString());
}
