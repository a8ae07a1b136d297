/*
 * Plays the recorder's end of a serial line over a raw pseudo-terminal pair, and hands itself to
 * platform::serial::SetModemStandIn for the slave path so that the port under test sees its CTS
 * and DSR and sets its RTS and DTR. A test's script runs on a thread of its own, reading and
 * writing the master side and waiting for line changes. Every wait stores its kind in wait_ and
 * counts in steps_; WaitsForProgram reads these so DeviceClock moves program time on only while
 * the script is blocked on the program. Failures throw ScriptFailed, which Run swallows, leaving
 * the message for Join. Blocks travel as a 16-bit little-endian length, the data, a 32-bit
 * checksum and a 2-byte reply.
 */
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
  // Raw mode, so the pty neither echoes nor translates bytes. The master is made non-blocking so
  // the read and write loops poll instead of hanging. If openpty fails, slavePath_ stays empty and
  // nothing is registered.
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
  // Joins any earlier script first, so only one script thread exists at a time and its state can
  // be reset.
  if (thread_.joinable()) thread_.join();
  failure_.clear();
  wait_ = Wait::None;
  done_ = false;
  // Only ScriptFailed is caught. done_ is set after both a normal and a failed end, and Join
  // relies on that.
  thread_ = std::thread([this, script = std::move(script)]() {
    try {
      script(*this);
    } catch (const ScriptFailed&) {
    }
    done_ = true;
  });
}

void DeviceSimulator::enter(Wait w) {
  // Counts a step only when the kind of wait actually changes, so a Read loop re-entering
  // Wait::Input does not look like progress.
  if (wait_.exchange(w) != w) ++steps_;
}

bool DeviceSimulator::WaitsForProgram() const {
  // A finished script can only wait for the program.
  if (done_) return true;
  // The state is read twice around the check of its condition: a step of the script in
  // between (bytes taken, a wait ended) makes it count as working.
  const uint64_t before = steps_;
  bool waits = false;
  switch (wait_.load()) {
    case Wait::None: break;
    case Wait::Input: {
      // A zero timeout just samples: the device waits only while no byte from the program is
      // pending.
      pollfd p{master_, POLLIN, 0};
      waits = ::poll(&p, 1, 0) == 0;
      break;
    }
    case Wait::Room: {
      pollfd p{master_, POLLOUT, 0};
      waits = ::poll(&p, 1, 0) == 0;
      break;
    }
    case Wait::Rts: waits = rts_ != wantedRts_; break;
    case Wait::CtsRead: waits = !ctsRead_; break;
    case Wait::ProgramTime: {
      std::lock_guard<std::mutex> lock(mutex_);
      // Waits until the program's clock reaches the target set by AwaitProgramTime.
      waits = programTime_ && programTime_() < programTarget_;
      break;
    }
  }
  return waits && steps_ == before;
}

void DeviceSimulator::SetProgramTime(std::function<qint64()> now) {
  std::lock_guard<std::mutex> lock(mutex_);
  programTime_ = std::move(now);
}

void DeviceSimulator::AwaitProgramTime(qint64 ms) {
  bool clocked = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The target is now + ms + 1, so more than ms must pass: from 1000000 with 55 it is 1000056.
    if (programTime_) programTarget_ = programTime_() + ms + 1;
    clocked = bool(programTime_);
  }
  // Without a program clock, the script falls back to waiting until the port has read CTS at its
  // current level.
  if (!clocked) {
    enter(Wait::CtsRead);
    QElapsedTimer t;
    t.start();
    while (!ctsRead_) {
      if (stop_ || t.elapsed() > kGuardMs) {
        leave();
        Fail(QStringLiteral("the port did not read CTS"));
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    leave();
    return;
  }
  enter(Wait::ProgramTime);
  QElapsedTimer t;
  t.start();
  for (;;) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (!programTime_ || programTime_() >= programTarget_) break;
    }
    if (stop_ || t.elapsed() > kGuardMs) {
      leave();
      Fail(QStringLiteral("the program's clock did not go on"));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  leave();
}

// Pumps Qt events on the calling thread while waiting, since the port and the clock run there.
QString DeviceSimulator::Join(int guardMs) {
  QElapsedTimer t;
  t.start();
  while (!done_ && t.elapsed() < guardMs) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    QThread::usleep(200);
  }
  if (!done_) {
    // (A script stuck in a wait of its own ends at that wait's guard.)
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
  // The message is stored before the throw, so Join can return it once Run has caught the
  // exception.
  failure_ = what;
  throw ScriptFailed{};
}

// --- modem lines ---

void DeviceSimulator::notify() {
  // The listener is copied under the lock and called outside it, so it can call back into the
  // simulator without deadlocking on the non-recursive mutex.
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
  // Clearing ctsRead_ makes the fallback in AwaitProgramTime wait until the port reads this new
  // level.
  ctsRead_ = false;
  cts_ = on;
  notify();
}

void DeviceSimulator::CtsRead(bool level) {
  // Only a read that sees the current level counts.
  if (level == cts_) ctsRead_ = true;
}

void DeviceSimulator::SetDSR(bool on) {
  dsr_ = on;
  notify();
}

void DeviceSimulator::SetCtsFollowsRts(bool on) {
  ctsFollowsRts_ = on;
  // When switched on, CTS copies RTS right away rather than waiting for the next RTS change.
  if (on) cts_ = rts_.load();
}

void DeviceSimulator::SetDTR(bool on) {
  dtr_ = on;
  linesChanged_.notify_all();
}

void DeviceSimulator::SetRTS(bool on) {
  {
    // RTS and the following CTS change together under the mutex, so WaitRTS's predicate never sees
    // one without the other.
    std::lock_guard<std::mutex> lock(mutex_);
    rts_ = on;
    if (ctsFollowsRts_) cts_ = on;
  }
  linesChanged_.notify_all();
}

void DeviceSimulator::WaitRTS(bool on, int guardMs) {
  std::unique_lock<std::mutex> lock(mutex_);
  wantedRts_ = on;
  enter(Wait::Rts);
  // reached is false both on the guard timeout and when stop_ ends the wait.
  const bool reached =
      linesChanged_.wait_for(lock, std::chrono::milliseconds(guardMs), [&] { return rts_ == on || stop_; }) && !stop_;
  leave();
  if (!reached) Fail(QStringLiteral("RTS did not become %1").arg(on));
}

// --- bytes ---

QByteArray DeviceSimulator::Read(int n, int guardMs) {
  // Fails if n bytes do not arrive within guardMs, or once stop_ is set.
  QByteArray got;
  QElapsedTimer t;
  t.start();
  while (got.size() < n) {
    if (stop_ || t.elapsed() > guardMs) {
      leave();
      Fail(QStringLiteral("expected %1 bytes, got %2").arg(n).arg(got.size()));
    }
    enter(Wait::Input);
    pollfd p{master_, POLLIN, 0};
    // Each 10 ms poll with nothing to read goes round again and rechecks the guard.
    if (::poll(&p, 1, 10) <= 0) continue;
    leave();  // before the bytes are taken, so that the program never sees them gone while we wait
    char buf[65536];
    const ssize_t r = ::read(master_, buf, std::min<size_t>(sizeof buf, size_t(n - got.size())));
    if (r > 0) got.append(buf, int(r));
  }
  leave();
  return got;
}

// Like Read, but it never fails and never marks a wait: it returns whatever arrived, possibly
// fewer than n bytes.
QByteArray DeviceSimulator::Await(int n, int guardMs) {
  QByteArray got;
  QElapsedTimer t;
  t.start();
  while (got.size() < n && t.elapsed() <= guardMs) {
    pollfd p{master_, POLLIN, 0};
    if (::poll(&p, 1, 10) <= 0) continue;
    char buf[4096];
    const ssize_t r = ::read(master_, buf, std::min<size_t>(sizeof buf, size_t(n - got.size())));
    if (r > 0) got.append(buf, int(r));
  }
  return got;
}

// Collects everything arriving for ms real milliseconds, so an empty result shows the program sent
// nothing.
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

// Keeps writing until all bytes are out, since the pty may take only part of them at a time.
void DeviceSimulator::Write(const QByteArray& bytes) {
  int done = 0;
  QElapsedTimer t;
  t.start();
  while (done < bytes.size()) {
    if (stop_ || t.elapsed() > kGuardMs) {
      leave();
      Fail(QStringLiteral("could not send, %1 bytes left").arg(bytes.size() - done));
    }
    const ssize_t w = ::write(master_, bytes.constData() + done, size_t(bytes.size() - done));
    if (w > 0) {
      done += int(w);
      continue;
    }
    // The pty is full: the program has to read first.
    enter(Wait::Room);
    pollfd p{master_, POLLOUT, 0};
    ::poll(&p, 1, 10);
    leave();
  }
}

// --- blocks ---

uint32_t DeviceSimulator::Checksum(const QByteArray& data) {
  // Length plus the unsigned byte sum, wrapping modulo 2^32. For "ABC" that is 3 + 65 + 66 + 67 =
  // 201.
  uint32_t sum = static_cast<uint32_t>(data.size());
  for (char c : data) sum += static_cast<uint8_t>(c);
  return sum;
}

// Low byte first: 300 gives 2C 01.
QByteArray DeviceSimulator::U16(uint16_t v) {
  QByteArray b(2, '\0');
  b[0] = char(v & 0xFF);
  b[1] = char(v >> 8);
  return b;
}

QByteArray DeviceSimulator::U32(uint32_t v) {
  QByteArray b(4, '\0');
  // Little-endian, byte i holding bits 8i to 8i + 7.
  for (int i = 0; i < 4; ++i) b[i] = char((v >> (8 * i)) & 0xFF);
  return b;
}

QByteArray DeviceSimulator::ReceiveBlock(QByteArray* reply, const uint32_t* checksum) {
  const QByteArray len = Read(2);
  // Reassembles the little-endian length written by the port.
  const int n = uint8_t(len[0]) | (uint8_t(len[1]) << 8);
  const QByteArray data = Read(n);
  // A given checksum replaces the computed one, so tests can send a wrong or abort value.
  Write(U32(checksum ? *checksum : Checksum(data)));
  const QByteArray r = Read(2);
  if (reply) *reply = r;
  return data;
}

void DeviceSimulator::SendBlock(const QByteArray& data, uint32_t* checksum, const QByteArray& reply) {
  Write(U16(uint16_t(data.size())) + data);
  // Decodes the port's 4-byte little-endian checksum.
  const QByteArray c = Read(4);
  const uint32_t got = uint32_t(uint8_t(c[0])) | (uint32_t(uint8_t(c[1])) << 8) | (uint32_t(uint8_t(c[2])) << 16) |
                       (uint32_t(uint8_t(c[3])) << 24);
  if (checksum) *checksum = got;
  // A given reply is sent whatever the checksum; otherwise "OK" or "NO" depending on whether the
  // sum matches.
  if (!reply.isEmpty())
    Write(reply);
  else
    Write(got == Checksum(data) ? QByteArray("OK") : QByteArray("NO"));
}

void DeviceSimulator::SendBlockHandshake(const QByteArray& data, uint32_t* checksum, const QByteArray& reply) {
  // Sending device: CTS goes up before waiting for RTS. Afterwards RTS must fall first, then CTS
  // drops.
  SetCTS(true);
  WaitRTS(true);
  SendBlock(data, checksum, reply);
  WaitRTS(false);
  SetCTS(false);
}

QByteArray DeviceSimulator::ReceiveBlockHandshake(QByteArray* reply, const uint32_t* checksum) {
  // Receiving device: it waits for the program's RTS before offering CTS.
  WaitRTS(true);
  SetCTS(true);
  const QByteArray data = ReceiveBlock(reply, checksum);
  WaitRTS(false);
  SetCTS(false);
  return data;
}

// --- the recorder's side of the ZENTRALOG dialog ---

QByteArray DeviceSimulator::OldNameString(const QByteArray& fileName) {
  // The name is cut or space-padded to 12 bytes and framed by "ZLOG" and two spaces, 18 bytes in
  // all.
  QByteArray name = fileName.left(12);
  name.append(QByteArray(12 - name.size(), ' '));
  return QByteArray("ZLOG") + name + QByteArray("  ");
}

namespace {
// After a handshake block CTS stays down until the port has seen it fall: the port's clock
// goes on by more than one tick (55 ms) only after its wait for the fall has ended.
void settle(DeviceSimulator& d) { d.AwaitProgramTime(55); }
}  // namespace

// Name, total as 4 bytes and block size as 2 bytes, each as its own handshake block and each
// followed by a settle.
void DeviceSimulator::SendOldHeader(const QByteArray& nameString, int32_t total, uint16_t blockSize) {
  SendBlockHandshake(nameString);
  settle(*this);
  SendBlockHandshake(U32(uint32_t(total)));
  settle(*this);
  SendBlockHandshake(U16(blockSize));
  settle(*this);
}

void DeviceSimulator::SendDataBlocks(const QByteArray& data, int blockSize, bool handshake, int faultAt,
                                     const QByteArray& faultReply, int stallAt) {
  int block = 0;
  // Splits the data into pieces of blockSize; the last piece may be shorter.
  for (int at = 0; at < data.size(); at += blockSize, ++block) {
    const QByteArray part = data.mid(at, blockSize);
    // The stalled block announces its full length but delivers only half of it, then the script
    // ends, leaving the port to run into its read timeout.
    if (block == stallAt) {
      if (handshake) {
        SetCTS(true);
        WaitRTS(true);
      }
      Write(U16(uint16_t(part.size())) + part.left(part.size() / 2));
      return;
    }
    if (handshake) {
      SetCTS(true);
      WaitRTS(true);
    }
    Write(U16(uint16_t(part.size())) + part);
    const QByteArray c = Read(4);
    const uint32_t got = uint32_t(uint8_t(c[0])) | (uint32_t(uint8_t(c[1])) << 8) |
                         (uint32_t(uint8_t(c[2])) << 16) | (uint32_t(uint8_t(c[3])) << 24);
    // The port aborts with its checksum: the device confirms with "BK" and stops.
    const bool aborted = got == 0x7F000000u;
    const bool fault = block == faultAt;
    // An abort is confirmed with "BK"; the faultAt block gets faultReply; any other block gets
    // "OK" or "NO" by its checksum.
    Write(aborted ? QByteArray("BK") : fault ? faultReply : got == Checksum(part) ? QByteArray("OK") : QByteArray("NO"));
    if (handshake) {
      WaitRTS(false);
      SetCTS(false);
      settle(*this);
    }
    // Both an abort and a fault end the transfer after the handshake has been released.
    if (aborted || fault) return;
  }
}

void DeviceSimulator::AnswerVersionRequest(uint16_t value, uint16_t* code, uint16_t* version) {
  WaitRTS(true);
  SetCTS(true);
  const QByteArray request = ReceiveBlock();
  // The request must be 64 bytes: code in bytes 0–1 and version in bytes 2–3, little-endian.
  if (request.size() != 64) Fail(QStringLiteral("request of %1 bytes").arg(request.size()));
  const uint16_t c = uint16_t(uint8_t(request[0]) | (uint8_t(request[1]) << 8));
  if (code) *code = c;
  if (version) *version = uint16_t(uint8_t(request[2]) | (uint8_t(request[3]) << 8));
  QByteArray answer(64, '\0');
  // The answer echoes the code and carries value in bytes 2–3; the rest stays zero. The port must
  // then send an "OK" block.
  answer.replace(0, 2, U16(c));
  answer.replace(2, 2, U16(value));
  SendBlock(answer);
  const QByteArray ok = ReceiveBlock();
  if (ok != "OK") Fail(QStringLiteral("expected the OK block, got %1").arg(QString::fromLatin1(ok.toHex())));
}

QByteArray DeviceSimulator::FileHeader(int32_t total, int32_t blockSize, const QByteArray& fileName) {
  // 45 bytes: total at 0, block size at 4, zeros at 8 to 13, name length at 14, name from 15. At
  // most 30 name bytes fit, ending exactly at 45.
  QByteArray h(45, '\0');
  h.replace(0, 4, U32(uint32_t(total)));
  h.replace(4, 4, U32(uint32_t(blockSize)));
  const QByteArray name = fileName.left(30);
  h[14] = char(name.size());
  h.replace(15, name.size(), name);
  return h;
}

void DeviceSimulator::Release() {
  // Waits for the program to drop RTS, then lowers CTS.
  WaitRTS(false);
  SetCTS(false);
}
