#include "devicesimulator.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

DeviceSimulator::DeviceSimulator() {
  termios raw{};
  ::cfmakeraw(&raw);
  char name[256] = {};
  if (::openpty(&master_, &slave_, name, &raw, nullptr) != 0) return;
  ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
  slavePath_ = QString::fromLocal8Bit(name);
  platform::serial::SetModemStandIn(slavePath_, this);
}

DeviceSimulator::~DeviceSimulator() {
  stop_ = true;
  linesChanged_.notify_all();
  if (thread_.joinable()) thread_.join();
  platform::serial::SetModemStandIn(slavePath_, nullptr);
  if (master_ >= 0) ::close(master_);
  if (slave_ >= 0) ::close(slave_);
}

void DeviceSimulator::Run(std::function<void(DeviceSimulator&)> script) {
  if (thread_.joinable()) thread_.join();
  failure_.clear();
  done_ = false;
  thread_ = std::thread([this, script = std::move(script)]() {
    try {
      script(*this);
    } catch (const ScriptFailed&) {
    }
    done_ = true;
  });
}

QString DeviceSimulator::Join(int guardMs) {
  QElapsedTimer t;
  t.start();
  while (!done_ && t.elapsed() < guardMs) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    QThread::usleep(200);
  }
  if (!done_) {
    stop_ = true;
    linesChanged_.notify_all();
    if (thread_.joinable()) thread_.join();
    stop_ = false;
    return QStringLiteral("device script did not finish");
  }
  if (thread_.joinable()) thread_.join();
  QCoreApplication::processEvents();
  return failure_;
}

void DeviceSimulator::Fail(const QString& what) {
  failure_ = what;
  throw ScriptFailed{};
}

// --- modem lines ---

void DeviceSimulator::notify() {
  std::function<void()> l;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    l = listener_;
  }
  if (l) l();
}

void DeviceSimulator::SetListener(std::function<void()> changed) {
  std::lock_guard<std::mutex> lock(mutex_);
  listener_ = std::move(changed);
}

void DeviceSimulator::SetCTS(bool on) {
  cts_ = on;
  notify();
}

void DeviceSimulator::SetDSR(bool on) {
  dsr_ = on;
  notify();
}

void DeviceSimulator::SetCtsFollowsRts(bool on) {
  ctsFollowsRts_ = on;
  if (on) cts_ = rts_.load();
}

void DeviceSimulator::SetDTR(bool on) {
  dtr_ = on;
  linesChanged_.notify_all();
}

void DeviceSimulator::SetRTS(bool on) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    rts_ = on;
    if (ctsFollowsRts_) cts_ = on;
  }
  linesChanged_.notify_all();
}

void DeviceSimulator::WaitRTS(bool on, int guardMs) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (!linesChanged_.wait_for(lock, std::chrono::milliseconds(guardMs), [&] { return rts_ == on || stop_; }) || stop_)
    Fail(QStringLiteral("RTS did not become %1").arg(on));
}

// --- bytes ---

QByteArray DeviceSimulator::Read(int n, int guardMs) {
  QByteArray got;
  QElapsedTimer t;
  t.start();
  while (got.size() < n) {
    if (stop_ || t.elapsed() > guardMs)
      Fail(QStringLiteral("expected %1 bytes, got %2").arg(n).arg(got.size()));
    pollfd p{master_, POLLIN, 0};
    if (::poll(&p, 1, 10) <= 0) continue;
    char buf[65536];
    const ssize_t r = ::read(master_, buf, std::min<size_t>(sizeof buf, size_t(n - got.size())));
    if (r > 0) got.append(buf, int(r));
  }
  return got;
}

QByteArray DeviceSimulator::ReadFor(int ms) {
  QByteArray got;
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms && !stop_) {
    pollfd p{master_, POLLIN, 0};
    if (::poll(&p, 1, 5) <= 0) continue;
    char buf[4096];
    const ssize_t r = ::read(master_, buf, sizeof buf);
    if (r > 0) got.append(buf, int(r));
  }
  return got;
}

void DeviceSimulator::Write(const QByteArray& bytes) {
  int done = 0;
  QElapsedTimer t;
  t.start();
  while (done < bytes.size()) {
    if (stop_ || t.elapsed() > 10000) Fail(QStringLiteral("could not send, %1 bytes left").arg(bytes.size() - done));
    const ssize_t w = ::write(master_, bytes.constData() + done, size_t(bytes.size() - done));
    if (w > 0) {
      done += int(w);
      continue;
    }
    pollfd p{master_, POLLOUT, 0};
    ::poll(&p, 1, 10);
  }
}

// --- blocks ---

uint32_t DeviceSimulator::Checksum(const QByteArray& data) {
  uint32_t sum = static_cast<uint32_t>(data.size());
  for (char c : data) sum += static_cast<uint8_t>(c);
  return sum;
}

QByteArray DeviceSimulator::U16(uint16_t v) {
  QByteArray b(2, '\0');
  b[0] = char(v & 0xFF);
  b[1] = char(v >> 8);
  return b;
}

QByteArray DeviceSimulator::U32(uint32_t v) {
  QByteArray b(4, '\0');
  for (int i = 0; i < 4; ++i) b[i] = char((v >> (8 * i)) & 0xFF);
  return b;
}

QByteArray DeviceSimulator::ReceiveBlock(QByteArray* reply, const uint32_t* checksum) {
  const QByteArray len = Read(2);
  const int n = uint8_t(len[0]) | (uint8_t(len[1]) << 8);
  const QByteArray data = Read(n);
  Write(U32(checksum ? *checksum : Checksum(data)));
  const QByteArray r = Read(2);
  if (reply) *reply = r;
  return data;
}

void DeviceSimulator::SendBlock(const QByteArray& data, uint32_t* checksum, const QByteArray& reply) {
  Write(U16(uint16_t(data.size())) + data);
  const QByteArray c = Read(4);
  const uint32_t got = uint32_t(uint8_t(c[0])) | (uint32_t(uint8_t(c[1])) << 8) | (uint32_t(uint8_t(c[2])) << 16) |
                       (uint32_t(uint8_t(c[3])) << 24);
  if (checksum) *checksum = got;
  if (!reply.isEmpty())
    Write(reply);
  else
    Write(got == Checksum(data) ? QByteArray("OK") : QByteArray("NO"));
}

void DeviceSimulator::SendBlockHandshake(const QByteArray& data, uint32_t* checksum, const QByteArray& reply) {
  SetCTS(true);
  WaitRTS(true);
  SendBlock(data, checksum, reply);
  WaitRTS(false);
  SetCTS(false);
}

QByteArray DeviceSimulator::ReceiveBlockHandshake(QByteArray* reply, const uint32_t* checksum) {
  WaitRTS(true);
  SetCTS(true);
  const QByteArray data = ReceiveBlock(reply, checksum);
  WaitRTS(false);
  SetCTS(false);
  return data;
}
