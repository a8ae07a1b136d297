#pragma once
// Modem lines of a pseudo-terminal served by another process over a Unix socket, so that the
// program can be tried against a recorder simulator running beside it. Lines of text in both
// directions: the program sends "DTR 0|1" and "RTS 0|1", the other side sends "CTS 0|1" and
// "DSR 0|1". The first read of CTS after a "CTS" line is answered with "CTS READ 0|1" (the level
// read), so the other side knows when the port has seen a change it waits for.
//
// The environment variable TALU_PTY_DEVICE="<port number>:<device>:<socket>" makes port
// <port number> name <device> and registers the socket's lines for it. Without the variable
// nothing is installed.

#include <QString>
#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/serial/portdevices.h"

namespace platform::serial {

class RemoteModemLines : public ModemLines {
 public:
  // Connects to the socket; Connected() tells whether that worked.
  explicit RemoteModemLines(const QString& socketPath);
  ~RemoteModemLines() override;
  RemoteModemLines(const RemoteModemLines&) = delete;
  RemoteModemLines& operator=(const RemoteModemLines&) = delete;

  bool Connected() const { return fd_ >= 0; }
  void SetDTR(bool on) override { send(on ? "DTR 1\n" : "DTR 0\n"); }
  void SetRTS(bool on) override { send(on ? "RTS 1\n" : "RTS 0\n"); }
  bool CTS() override;
  bool DSR() override { return dsr_; }
  void SetListener(std::function<void()> changed) override;

 private:
  void send(const char* line);
  void readLoop();

  int fd_ = -1;
  std::thread reader_;
  std::mutex mutex_;
  std::function<void()> listener_;
  std::atomic<bool> cts_{false}, dsr_{false};
  std::atomic<bool> ctsUnread_{false};  // a "CTS" line came in since CTS was last read
};

// Reads TALU_PTY_DEVICE and installs the port's device and its remote lines; false (with
// nothing installed) when the variable is missing or malformed or the socket does not answer.
bool InstallRemoteModemLinesFromEnvironment();

}  // namespace platform::serial
