#pragma once
// Port numbers and the Linux devices behind them, and stand-ins for modem lines.
//
// Port number n ("COMn") names a Linux serial device by a fixed rule:
//   COM1   .. COM32   /dev/ttyS0   .. /dev/ttyS31    (on-board and PCI UARTs)
//   COM33  .. COM96   /dev/ttyUSB0 .. /dev/ttyUSB63  (USB serial adapters)
//   COM97  .. COM160  /dev/ttyACM0 .. /dev/ttyACM63  (USB modem-class devices)
//   COM161 .. COM192  /dev/ttyAMA0 .. /dev/ttyAMA31  (ARM on-chip UARTs)
// Numbers outside these ranges name no device. A resolver can be installed in place of
// the rule (tests map ports onto pseudo-terminals).

#include <QString>
#include <functional>

namespace platform::serial {

inline constexpr int kMaxPortNumber = 255;

// The device of port n by the rule above; empty for none.
QString DefaultDeviceForPort(int number);
// The port number of a device path by the rule above; 0 for none.
int DefaultPortForDevice(const QString& device);

// The device of port n through the installed resolver, else by the rule.
QString DeviceForPort(int number);
// Installs a resolver; an empty function restores the rule.
void SetPortDeviceResolver(std::function<QString(int)> resolver);

// Modem lines of a device that has none of its own (a pseudo-terminal): something on the
// other side stands in for them. Calls come from the main thread; the stand-in reports its
// own changes (CTS, DSR) through the listener, from any thread.
class ModemLines {
 public:
  virtual ~ModemLines() = default;
  virtual void SetDTR(bool on) = 0;
  virtual void SetRTS(bool on) = 0;
  virtual bool CTS() = 0;
  virtual bool DSR() = 0;
  // Installed by the port while it is open; cleared (empty) when it closes.
  virtual void SetListener(std::function<void()> changed) = 0;
};

// Registers a stand-in for a device path (nullptr removes it). Not owned.
void SetModemStandIn(const QString& device, ModemLines* lines);
ModemLines* ModemStandIn(const QString& device);

}  // namespace platform::serial
