#include "platform/serial/serialport.h"

#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/serial.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "platform/clock.h"
#include "platform/serial/portdevices.h"
#include "platform/serial/ticks.h"

namespace platform::serial {

namespace {

// Written by this code itself for receive flow control, since termios IXON and IXOFF are switched
// off.
constexpr char kXON = 0x11;
constexpr char kXOFF = 0x13;

// evAvail carries a byte count, evData the handle of a matched data trigger.
enum EventKind { evAvail, evData };

// Any rate not listed gives B0, which applyLineSettingsChecked rejects with an error.
speed_t speedFor(int baud) {
  switch (baud) {
    case 50: return B50;
    case 75: return B75;
    case 110: return B110;
    case 134: return B134;
    case 150: return B150;
    case 200: return B200;
    case 300: return B300;
    case 600: return B600;
    case 1200: return B1200;
    case 1800: return B1800;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    case 230400: return B230400;
    case 460800: return B460800;
    case 921600: return B921600;
    default: return B0;
  }
}

// Longest prefix of `pattern` that ends the text pattern[0..matched) + c.
int advanceMatch(const QByteArray& pattern, int matched, char c) {
  // Example: pattern "aab", 2 matched, c 'a': pattern[2] is 'b', so seen is "aaa"; k starts at 2
  // and "aaa" ends with "aa", so the result is 2 and the overlap is kept.
  if (matched < pattern.size() && pattern[matched] == c) return matched + 1;
  QByteArray seen = pattern.left(matched);
  seen.append(c);
  for (int k = std::min<int>(matched, pattern.size() - 1); k > 0; --k)
    if (seen.endsWith(pattern.left(k))) return k;
  return 0;
}

}  // namespace

SerialPort::SerialPort(QObject* parent) : QObject(parent) {}

SerialPort::~SerialPort() { Close(); }

void SerialPort::SetComNumber(int number) { comNumber_ = number; }

// Each line setter stores its value even while closed; when open, all line settings are reapplied
// and a failure shows only in ErrorString.
void SerialPort::SetBaud(int baud) {
  baud_ = baud;
  if (IsOpen()) applyLineSettings();
}
void SerialPort::SetDataBits(int bits) {
  // Out-of-range values are pulled in: 9 becomes 8, 4 becomes 5.
  dataBits_ = std::clamp(bits, 5, 8);
  if (IsOpen()) applyLineSettings();
}
void SerialPort::SetParity(Parity p) {
  parity_ = p;
  if (IsOpen()) applyLineSettings();
}
void SerialPort::SetStopBits(int bits) {
  // Any value other than 2, including 0 or 3, means one stop bit.
  stopBits_ = bits == 2 ? 2 : 1;
  if (IsOpen()) applyLineSettings();
}
// Sizes are kept between 16 bytes and 1 << 20; a smaller size does not trim bytes already
// buffered.
void SerialPort::SetInSize(int size) { inSize_ = std::clamp(size, 16, 1 << 20); }
void SerialPort::SetOutSize(int size) { outSize_ = std::clamp(size, 16, 1 << 20); }

QString SerialPort::DeviceName() const {
  return deviceName_.isEmpty() ? DeviceForPort(comNumber_) : deviceName_;
}

bool SerialPort::Open() {
  // Opening an open port succeeds without change, even when the device name was changed since.
  if (IsOpen()) return true;
  error_.clear();
  const QString device = DeviceName();
  if (device.isEmpty()) {
    error_ = QStringLiteral("Keine Schnittstelle COM%1").arg(comNumber_);
    return false;
  }
  const QByteArray path = device.toLocal8Bit();
  // O_NONBLOCK lets pullInput and pushOutput stop on EAGAIN instead of blocking the event loop;
  // O_NOCTTY keeps the device from becoming the controlling terminal.
  const int fd = ::open(path.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    error_ = QStringLiteral("%1: %2").arg(device, QString::fromLocal8Bit(std::strerror(errno)));
    return false;
  }
  termios tio{};
  // tcgetattr fails for files that are not terminals, so such a path is rejected before any lock
  // is taken.
  if (::tcgetattr(fd, &tio) != 0) {
    error_ = QStringLiteral("%1: keine serielle Schnittstelle").arg(device);
    ::close(fd);
    return false;
  }
  // Exclusive use: a second open of the same device (by us or a cooperating program) fails.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    error_ = QStringLiteral("%1: belegt").arg(device);
    ::close(fd);
    return false;
  }
  // fd_ must be set before applyLineSettingsChecked, which works on fd_; on failure Close releases
  // descriptor and lock while error_ keeps the apply message.
  fd_ = fd;
  openedDevice_ = device;
  if (!applyLineSettingsChecked()) {
    Close();
    return false;
  }
  int bits = 0;
  // Whether the device answers TIOCMGET decides hasModemIoctl_, on which HasModemLines and the
  // modem polling depend.
  hasModemIoctl_ = ::ioctl(fd_, TIOCMGET, &bits) == 0;
  standIn_ = ModemStandIn(device);
  if (standIn_) {
    QPointer<SerialPort> self(this);
    // The listener captures a QPointer, so a change posted after the port is destroyed is dropped.
    standIn_->SetListener([self]() {
      // Called from any thread: hand over to the main thread.
      if (self) QMetaObject::invokeMethod(self.data(), [self]() { if (self) self->modemStandInChanged(); },
                                          Qt::QueuedConnection);
    });
  }
  SetDTR(dtr_);
  SetRTS(rts_);
  serial_icounter_struct ic{};
  // The counters at open are the baseline, so only later errors are reported; without TIOCGICOUNT
  // line errors are never reported.
  haveCounts_ = ::ioctl(fd_, TIOCGICOUNT, &ic) == 0;
  if (haveCounts_) counts_ = {ic.frame, ic.overrun, ic.parity, ic.brk, ic.buf_overrun};
  in_.clear();
  out_.clear();
  unreportedAvail_ = 0;
  pendingLineError_ = 0;
  xoffSent_ = false;
  hangup_ = false;
  readNotifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
  connect(readNotifier_, &QSocketNotifier::activated, this, [this]() { pullInput(); });
  writeNotifier_ = new QSocketNotifier(fd_, QSocketNotifier::Write, this);
  connect(writeNotifier_, &QSocketNotifier::activated, this, [this]() { pushOutput(); });
  modemPoll_ = new QTimer(this);
  modemPoll_->setInterval(kTickMs);
  connect(modemPoll_, &QTimer::timeout, this, [this]() {
    checkLineErrors();
    checkModemStatus();
  });
  // Read notifier on, write notifier off since out_ was just emptied.
  updateNotifiers();
  updateModemPolling();
  return true;
}

void SerialPort::Close() {
  if (fd_ < 0) return;
  // Triggers go first so their clock timers stop and cannot fire for a closed port.
  RemoveAllTriggers();
  if (standIn_) standIn_->SetListener({});
  standIn_ = nullptr;
  delete readNotifier_;
  readNotifier_ = nullptr;
  delete writeNotifier_;
  writeNotifier_ = nullptr;
  delete modemPoll_;
  modemPoll_ = nullptr;
  ::close(fd_);  // also releases the lock
  fd_ = -1;
  openedDevice_.clear();
  in_.clear();
  out_.clear();
  events_.clear();
}

void SerialPort::applyLineSettings() { applyLineSettingsChecked(); }

bool SerialPort::applyLineSettingsChecked() {
  termios tio{};
  if (::tcgetattr(fd_, &tio) != 0) {
    error_ = QStringLiteral("Leitungseinstellungen nicht lesbar");
    return false;
  }
  ::cfmakeraw(&tio);
  tio.c_cflag |= CLOCAL | CREAD;
  tio.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
  switch (dataBits_) {
    case 5: tio.c_cflag |= CS5; break;
    case 6: tio.c_cflag |= CS6; break;
    case 7: tio.c_cflag |= CS7; break;
    default: tio.c_cflag |= CS8; break;
  }
  switch (parity_) {
    case Parity::None: break;
    case Parity::Odd: tio.c_cflag |= PARENB | PARODD; break;
    case Parity::Even: tio.c_cflag |= PARENB; break;
    case Parity::Mark: tio.c_cflag |= PARENB | PARODD | CMSPAR; break;
    case Parity::Space: tio.c_cflag |= PARENB | CMSPAR; break;
  }
  if (stopBits_ == 2) tio.c_cflag |= CSTOPB;
  tio.c_iflag &= ~(IXON | IXOFF | IXANY);
  if (parity_ != Parity::None) tio.c_iflag |= INPCK;
  // VMIN and VTIME of 0 make read return at once with what is there, which pullInput takes as the
  // end of the data.
  tio.c_cc[VMIN] = 0;
  tio.c_cc[VTIME] = 0;
  const speed_t speed = speedFor(baud_);
  // The check comes before tcsetattr, so an unsupported rate leaves the device settings untouched.
  if (speed == B0) {
    error_ = QStringLiteral("Baudrate %1 nicht möglich").arg(baud_);
    return false;
  }
  ::cfsetispeed(&tio, speed);
  ::cfsetospeed(&tio, speed);
  if (::tcsetattr(fd_, TCSANOW, &tio) != 0) {
    error_ = QStringLiteral("Leitungseinstellungen nicht setzbar: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
    return false;
  }
  return true;
}

// --- data path ---

void SerialPort::pullInput() {
  if (fd_ < 0 || hangup_) return;
  char buf[4096];
  bool got = false;
  for (;;) {
    // Reads never exceed the free room of in_, so further bytes stay in the kernel; with in_ full,
    // updateNotifiers turns the read notifier off until GetBlock or FlushInBuffer makes room.
    const int room = inSize_ - static_cast<int>(in_.size());
    if (room <= 0) break;
    const ssize_t n = ::read(fd_, buf, std::min<size_t>(size_t(room), sizeof buf));
    if (n > 0) {
      in_.append(buf, static_cast<int>(n));
      scan(buf, static_cast<int>(n));
      got = true;
      continue;
    }
    // A terminal in raw mode with VMIN 0 reads 0 bytes when nothing is there.
    if (n == 0) break;
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) break;
    // EIO and the like: the line went away (the other side of a pseudo-terminal closed).
    // Stop listening, or the notifier would fire without end; data received so far stays.
    hangup_ = true;
    break;
  }
  if (got) {
    // Bytes counted by scan after the last trigger match are reported here as one evAvail.
    if (unreportedAvail_ > 0) queueEvent(evAvail, 0);
    // Example: with stop 3000 and resume 1000, one XOFF goes out when in_ reaches 3000 bytes;
    // xoffSent_ blocks repeats until GetBlock brings in_ to 1000 and sends XON.
    if (swFlow_ && !xoffSent_ && in_.size() >= swStop_) {
      const char c = kXOFF;
      if (::write(fd_, &c, 1) == 1) xoffSent_ = true;
    }
    checkLineErrors();
    clock().Wake();
  }
  updateNotifiers();
}

void SerialPort::pushOutput() {
  if (fd_ < 0) return;
  bool wrote = false;
  while (!out_.isEmpty()) {
    // Partial writes remove only the bytes sent, so the rest keeps its order for the next write
    // notification.
    const ssize_t n = ::write(fd_, out_.constData(), size_t(out_.size()));
    if (n > 0) {
      out_.remove(0, static_cast<int>(n));
      wrote = true;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    break;  // EAGAIN: the device is full; other errors: the bytes stay and time out
  }
  updateNotifiers();
  if (wrote) clock().Wake();
}

void SerialPort::updateNotifiers() {
  // The write notifier is on only while out_ holds bytes; the read notifier stays off after a
  // hangup or with in_ full.
  if (readNotifier_) readNotifier_->setEnabled(!hangup_ && in_.size() < inSize_);
  if (writeNotifier_) writeNotifier_->setEnabled(!out_.isEmpty());
}

int SerialPort::InBuffUsed() {
  // Reading the device first makes the count current even when the event loop has not run.
  pullInput();
  return static_cast<int>(in_.size());
}

int SerialPort::OutBuffUsed() {
  pushOutput();
  int kernel = 0;
  // Bytes still in the kernel queue are added, so the count reaches 0 only once the device has
  // taken them; a failed ioctl counts as 0.
  if (fd_ >= 0 && ::ioctl(fd_, TIOCOUTQ, &kernel) != 0) kernel = 0;
  return static_cast<int>(out_.size()) + std::max(kernel, 0);
}

int SerialPort::OutBuffFree() { return std::max(0, outSize_ - OutBuffUsed()); }

bool SerialPort::GetBlock(void* buffer, int count) {
  if (count < 0) return false;
  // A count of 0 succeeds and takes nothing; otherwise nothing is taken unless all bytes are
  // there.
  if (in_.size() < count) pullInput();
  if (in_.size() < count) return false;
  std::memcpy(buffer, in_.constData(), size_t(count));
  in_.remove(0, count);
  if (swFlow_ && xoffSent_ && in_.size() <= swResume_ && fd_ >= 0) {
    const char c = kXON;
    if (::write(fd_, &c, 1) == 1) xoffSent_ = false;
  }
  updateNotifiers();
  return true;
}

bool SerialPort::PutBlock(const void* buffer, int count) {
  if (fd_ < 0 || count < 0) return false;
  if (count > OutBuffFree()) return false;
  out_.append(static_cast<const char*>(buffer), count);
  pushOutput();
  return true;
}

void SerialPort::FlushInBuffer() {
  if (fd_ >= 0) ::tcflush(fd_, TCIFLUSH);
  in_.clear();
  unreportedAvail_ = 0;
  // Partial matches are reset because the bytes they counted are gone; XON is sent even if swFlow_
  // was switched off since the XOFF.
  for (auto& [h, t] : triggers_) t.matched = 0;
  if (xoffSent_ && fd_ >= 0) {
    const char c = kXON;
    if (::write(fd_, &c, 1) == 1) xoffSent_ = false;
  }
  updateNotifiers();
}

void SerialPort::FlushOutBuffer() {
  if (fd_ >= 0) ::tcflush(fd_, TCOFLUSH);
  out_.clear();
  updateNotifiers();
}

// --- modem lines and line errors ---

void SerialPort::SetDTR(bool on) {
  // The level is stored even when closed, so Open can apply it.
  dtr_ = on;
  if (fd_ < 0) return;
  if (standIn_) {
    standIn_->SetDTR(on);
    return;
  }
  int bit = TIOCM_DTR;
  ::ioctl(fd_, on ? TIOCMBIS : TIOCMBIC, &bit);
}

void SerialPort::SetRTS(bool on) {
  rts_ = on;
  if (fd_ < 0) return;
  if (standIn_) {
    standIn_->SetRTS(on);
    return;
  }
  int bit = TIOCM_RTS;
  ::ioctl(fd_, on ? TIOCMBIS : TIOCMBIC, &bit);
}

bool SerialPort::CTS() {
  if (fd_ < 0) return false;
  if (standIn_) return standIn_->CTS();
  int bits = 0;
  // A failing ioctl reads as the line being off.
  return ::ioctl(fd_, TIOCMGET, &bits) == 0 && (bits & TIOCM_CTS);
}

bool SerialPort::DSR() {
  if (fd_ < 0) return false;
  if (standIn_) return standIn_->DSR();
  int bits = 0;
  return ::ioctl(fd_, TIOCMGET, &bits) == 0 && (bits & TIOCM_DSR);
}

int SerialPort::LineError() {
  checkLineErrors();
  // Only the latest kind is kept, so reading returns the last reported error and clears it.
  const int e = pendingLineError_;
  pendingLineError_ = leNoError;
  return e;
}

void SerialPort::checkLineErrors() {
  if (fd_ < 0 || !haveCounts_) return;
  serial_icounter_struct ic{};
  if (::ioctl(fd_, TIOCGICOUNT, &ic) != 0) return;
  const Counts now{ic.frame, ic.overrun, ic.parity, ic.brk, ic.buf_overrun};
  int kind = leNoError;
  int bit = 0;
  // One kind per check, in the order buffer, overrun, parity, framing, break; counts_ is rebased
  // for all counters, so other kinds changed in the same interval are not reported. Buffer
  // overflow has bit 0, which passes every mask.
  if (now.bufOverrun != counts_.bufOverrun) kind = leBuffer, bit = 0;
  else if (now.overrun != counts_.overrun) kind = leOverrun, bit = lsOverrun;
  else if (now.parity != counts_.parity) kind = leParity, bit = lsParity;
  else if (now.frame != counts_.frame) kind = leFraming, bit = lsFraming;
  else if (now.brk != counts_.brk) kind = leBreak, bit = lsBreak;
  counts_ = now;
  if (kind == leNoError) return;
  pendingLineError_ = kind;
  QPointer<SerialPort> self(this);
  // Only the first armed line trigger, in handle order, whose mask holds the bit fires; it stays
  // disarmed until SetStatusTrigger arms it again.
  for (auto& [h, t] : triggers_) {
    if (t.kind != TriggerKind::Line || !t.armed) continue;
    if (bit != 0 && !(t.mask & bit)) continue;
    t.armed = false;
    QMetaObject::invokeMethod(this, [self, kind]() { if (self) emit self->TriggerLineError(kind); },
                              Qt::QueuedConnection);
    break;
  }
}

void SerialPort::modemStandInChanged() {
  checkModemStatus();
  clock().Wake();
}

void SerialPort::checkModemStatus() {
  if (fd_ < 0) return;
  bool fire = false;
  for (auto& [h, t] : triggers_) {
    if (t.kind != TriggerKind::Modem || !t.armed) continue;
    const bool dsr = DSR();
    const bool cts = CTS();
    // Fires for lines in the mask that differ from the level stored when armed; every such trigger
    // is disarmed, then a single signal goes out.
    if (((t.mask & msDSRMask) && dsr != t.lastDSR) || ((t.mask & msCTSMask) && cts != t.lastCTS)) {
      t.armed = false;
      fire = true;
    }
  }
  updateModemPolling();
  if (fire) emit TriggerModemStatus();
}

void SerialPort::updateModemPolling() {
  if (!modemPoll_) return;
  bool poll = haveCounts_;
  if (hasModemIoctl_ && !standIn_)
    for (const auto& [h, t] : triggers_)
      if (t.kind == TriggerKind::Modem && t.armed) poll = true;
  if (poll && !modemPoll_->isActive()) modemPoll_->start();
  if (!poll && modemPoll_->isActive()) modemPoll_->stop();
}

void SerialPort::SetSWFlowReceive(bool on, int stop, int resume) {
  // Values are stored unchecked; since in_ never exceeds inSize_, a stop above it never sends
  // XOFF.
  swFlow_ = on;
  swStop_ = stop;
  swResume_ = resume;
}

// --- triggers ---

int SerialPort::addTrigger(Trigger t) {
  // Handles start at 1 and only grow, so 0, returned for an empty data pattern, is never a valid
  // handle and removed handles are not reused.
  const int handle = nextTrigger_++;
  triggers_.emplace(handle, std::move(t));
  return handle;
}

int SerialPort::AddDataTrigger(const QByteArray& bytes) {
  if (bytes.isEmpty()) return 0;
  Trigger t;
  t.bytes = bytes;
  return addTrigger(std::move(t));
}

int SerialPort::AddTimerTrigger() {
  Trigger t;
  t.kind = TriggerKind::Timer;
  return addTrigger(std::move(t));
}
int SerialPort::AddModemStatusTrigger() {
  Trigger t;
  t.kind = TriggerKind::Modem;
  return addTrigger(std::move(t));
}
int SerialPort::AddLineStatusTrigger() {
  Trigger t;
  t.kind = TriggerKind::Line;
  return addTrigger(std::move(t));
}

void SerialPort::SetTimerTrigger(int handle, int ticks, bool enabled) {
  auto it = triggers_.find(handle);
  if (it == triggers_.end() || it->second.kind != TriggerKind::Timer) return;
  Trigger& t = it->second;
  // Re-arming stops the previous clock timer, so only the latest setting can fire.
  if (t.clockTimer) clock().StopTimer(t.clockTimer);
  t.clockTimer = 0;
  t.armed = enabled;
  if (!enabled) return;
  QPointer<SerialPort> self(this);
  // Negative ticks count as 0; the callback looks the handle up again because the trigger may have
  // been removed or disarmed meanwhile.
  t.clockTimer = clock().StartTimer(qint64(std::max(ticks, 0)) * kTickMs, [self, handle]() {
    if (!self) return;
    auto it2 = self->triggers_.find(handle);
    if (it2 == self->triggers_.end() || !it2->second.armed) return;
    it2->second.armed = false;
    it2->second.clockTimer = 0;
    emit self->TriggerTimer(handle);
  });
}

void SerialPort::SetStatusTrigger(int handle, int mask, bool enabled) {
  auto it = triggers_.find(handle);
  if (it == triggers_.end()) return;
  Trigger& t = it->second;
  if (t.kind != TriggerKind::Modem && t.kind != TriggerKind::Line) return;
  t.mask = mask;
  t.armed = enabled;
  if (t.kind == TriggerKind::Modem) {
    // The current levels become the reference, so only a change after this call fires the trigger.
    t.lastDSR = DSR();
    t.lastCTS = CTS();
    updateModemPolling();
  }
}

void SerialPort::RemoveTrigger(int handle) {
  auto it = triggers_.find(handle);
  if (it == triggers_.end()) return;
  // The clock timer is stopped before erasing, so its callback cannot outlive the trigger.
  if (it->second.clockTimer) clock().StopTimer(it->second.clockTimer);
  triggers_.erase(it);
  updateModemPolling();
}

void SerialPort::RemoveAllTriggers() {
  for (auto& [h, t] : triggers_)
    if (t.clockTimer) clock().StopTimer(t.clockTimer);
  triggers_.clear();
  updateModemPolling();
}

void SerialPort::scan(const char* data, int n) {
  bool anyData = false;
  for (const auto& [h, t] : triggers_)
    if (t.kind == TriggerKind::Data) anyData = true;
  // Without data triggers bytes are only counted; pullInput reports them as one evAvail.
  if (!anyData) {
    unreportedAvail_ += n;
    return;
  }
  // Example: trigger CR LF and input "ab\r\n": at the LF four unreported bytes are queued as
  // evAvail 4, then evData with the handle, so TriggerAvail comes before TriggerData.
  for (int i = 0; i < n; ++i) {
    ++unreportedAvail_;
    for (auto& [h, t] : triggers_) {
      if (t.kind != TriggerKind::Data) continue;
      t.matched = advanceMatch(t.bytes, t.matched, data[i]);
      if (t.matched == t.bytes.size()) {
        t.matched = 0;
        queueEvent(evAvail, 0);
        queueEvent(evData, h);
      }
    }
  }
}

// Signals from the data path are queued and sent from the event loop, never from inside a
// call of the program (InBuffUsed, GetBlock), so that handlers do not run re-entrantly.
void SerialPort::queueEvent(int kind, int value) {
  if (kind == evAvail) {
    // All unreported bytes go into one evAvail, which is skipped when there are none.
    if (unreportedAvail_ <= 0) return;
    value = unreportedAvail_;
    unreportedAvail_ = 0;
  }
  events_.push_back({kind, value});
  // Only one dispatch is posted at a time; events added before it runs go out with it.
  if (!dispatchQueued_) {
    dispatchQueued_ = true;
    QMetaObject::invokeMethod(this, [this]() { dispatch(); }, Qt::QueuedConnection);
  }
}

void SerialPort::dispatch() {
  dispatchQueued_ = false;
  QPointer<SerialPort> self(this);
  // self is checked each round because a slot may delete the port; events queued by a slot are
  // sent in the same run.
  while (self && !events_.empty()) {
    const Event ev = events_.front();
    events_.erase(events_.begin());
    if (ev.kind == evAvail) {
      // GetBlock or FlushInBuffer may have taken bytes after queuing, so the count is clamped to
      // in_.size() and 0 sends nothing.
      const int count = std::min<int>(ev.value, static_cast<int>(in_.size()));
      if (count > 0) emit TriggerAvail(count);
    } else {
      emit TriggerData(ev.value);
    }
  }
}

}  // namespace platform::serial
