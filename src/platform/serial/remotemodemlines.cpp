#include "platform/serial/remotemodemlines.h"

#include <QByteArray>
#include <QStringList>
#include <memory>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform::serial {

RemoteModemLines::RemoteModemLines(const QString& socketPath) {
  const QByteArray path = socketPath.toLocal8Bit();
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // The zeroed sun_path must keep at least one byte as its terminating NUL; an empty or too long
  // path leaves fd_ at -1, so Connected() is false.
  if (path.isEmpty() || path.size() >= int(sizeof addr.sun_path)) return;
  std::copy(path.begin(), path.end(), addr.sun_path);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return;
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    return;
  }
  fd_ = fd;
  reader_ = std::thread([this] { readLoop(); });
}

RemoteModemLines::~RemoteModemLines() {
  // Shutting the socket down makes the blocking recv in readLoop return, so the join can finish;
  // the descriptor is closed only once the thread is gone.
  if (fd_ >= 0) ::shutdown(fd_, SHUT_RDWR);
  if (reader_.joinable()) reader_.join();
  if (fd_ >= 0) ::close(fd_);
}

void RemoteModemLines::SetListener(std::function<void()> changed) {
  std::lock_guard<std::mutex> lock(mutex_);
  listener_ = std::move(changed);
}

void RemoteModemLines::send(const char* line) {
  if (fd_ < 0) return;
  const size_t n = std::char_traits<char>::length(line);
  // MSG_NOSIGNAL turns a write to a closed peer into an error return instead of SIGPIPE; the
  // result is ignored.
  [[maybe_unused]] const ssize_t w = ::send(fd_, line, n, MSG_NOSIGNAL);
}

bool RemoteModemLines::CTS() {
  // The flag is taken before the level: a "CTS" line that comes in between is read at the next call.
  if (!ctsUnread_.exchange(false)) return cts_;
  const bool on = cts_;
  send(on ? "CTS READ 1\n" : "CTS READ 0\n");
  return on;
}

void RemoteModemLines::readLoop() {
  QByteArray pending;
  char buf[256];
  for (;;) {
    const ssize_t r = ::recv(fd_, buf, sizeof buf, 0);
    if (r <= 0) break;
    pending.append(buf, int(r));
    qsizetype end;
    while ((end = pending.indexOf('\n')) >= 0) {
      const QByteArray line = pending.left(end).trimmed();
      pending.remove(0, end + 1);
      // Only the last character decides the level; lines starting with neither prefix are skipped
      // without calling the listener.
      const bool on = line.endsWith('1');
      if (line.startsWith("CTS")) {
        cts_ = on;
        ctsUnread_ = true;
      }
      else if (line.startsWith("DSR"))
        dsr_ = on;
      else
        continue;
      std::function<void()> l;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        l = listener_;
      }
      if (l) l();
    }
  }
  // The other side went away: the device is no longer ready.
  cts_ = false;
  dsr_ = false;
  std::lock_guard<std::mutex> lock(mutex_);
  if (listener_) listener_();
}

bool InstallRemoteModemLinesFromEnvironment() {
  static std::unique_ptr<RemoteModemLines> lines;
  // Exactly three colon-separated fields are accepted, so neither the device nor the socket path
  // can contain a colon.
  const QStringList parts = qEnvironmentVariable("TALU_PTY_DEVICE").split(QLatin1Char(':'));
  if (parts.size() != 3) return false;
  bool ok = false;
  const int port = parts[0].toInt(&ok);
  if (!ok || port < 1 || port > kMaxPortNumber || parts[1].isEmpty()) return false;
  auto remote = std::make_unique<RemoteModemLines>(parts[2]);
  if (!remote->Connected()) return false;
  const QString device = parts[1];
  SetPortDeviceResolver([port, device](int n) { return n == port ? device : DefaultDeviceForPort(n); });
  SetModemStandIn(device, remote.get());
  lines = std::move(remote);
  return true;
}

}  // namespace platform::serial
