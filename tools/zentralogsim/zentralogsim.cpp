// zentralogsim: plays a ZENTRALOG recorder on a pseudo-terminal for a running viewer. The
// recorder's modem lines go over a Unix socket to the viewer, which finds the pty and the socket
// through the environment variable this tool prints (TALU_PTY_DEVICE).
//
//   zentralogsim <raw-data file> [--old] [--port <n>]
//
// The raw-data file is a study file as the program writes it; its contents (without the
// checksum frame) are sent, under the file's own name, once the viewer starts the transfer.
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <atomic>
#include <cstdio>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

#include "base/stream/cachedstream.h"
#include "devicesimulator.h"

namespace {

int fail(const char* text) {
  std::fprintf(stderr, "zentralogsim: %s\n", text);
  return 1;
}

void sendLine(int fd, const QByteArray& line) { [[maybe_unused]] ssize_t w = ::send(fd, line.constData(), size_t(line.size()), MSG_NOSIGNAL); }

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QStringList args = app.arguments().mid(1);
  const bool oldProtocol = args.removeAll(QStringLiteral("--old")) > 0;
  int port = 42;
  if (const qsizetype i = args.indexOf(QStringLiteral("--port")); i >= 0 && i + 1 < args.size()) {
    port = args[i + 1].toInt();
    args.remove(i, 2);
  }
  if (args.size() != 1 || port < 1 || port > 255) return fail("usage: zentralogsim <raw-data file> [--old] [--port <n>]");

  tCachedStream file(args[0], 0, true, false);
  if (file.GetStatus() != 0) return fail("the raw-data file cannot be read");
  const QByteArray data = file.Data();
  const QByteArray name = QFileInfo(args[0]).fileName().toUpper().toLatin1();

  DeviceSimulator sim;
  if (sim.SlavePath().isEmpty()) return fail("no pseudo-terminal");
  const QByteArray socketPath =
      QDir::temp().filePath(QStringLiteral("zentralogsim-%1.sock").arg(::getpid())).toLocal8Bit();
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  if (socketPath.size() >= int(sizeof addr.sun_path)) return fail("socket path too long");
  std::copy(socketPath.begin(), socketPath.end(), addr.sun_path);
  const int server = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ::unlink(socketPath.constData());
  if (server < 0 || ::bind(server, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0 || ::listen(server, 1) != 0)
    return fail("cannot listen on the socket");
  std::printf("Start the viewer with\n  TALU_PTY_DEVICE=%d:%s:%s\nand choose COM%d in the transfer dialog.\n", port,
              sim.SlavePath().toLocal8Bit().constData(), socketPath.constData(), port);
  std::fflush(stdout);
  const int fd = ::accept(server, nullptr, nullptr);
  if (fd < 0) return fail("no viewer connected");

  // The viewer's DTR and RTS come in as lines; our CTS and DSR go out the same way.
  sim.SetListener([&] {
    sendLine(fd, QByteArray("CTS ") + (sim.CtsLevel() ? "1" : "0") + "\nDSR " + (sim.DSR() ? "1" : "0") + "\n");
  });
  std::atomic<bool> connected{true};
  std::thread reader([&] {
    QByteArray pending;
    char buf[256];
    ssize_t r;
    while ((r = ::recv(fd, buf, sizeof buf, 0)) > 0) {
      pending.append(buf, int(r));
      qsizetype end;
      while ((end = pending.indexOf('\n')) >= 0) {
        const QByteArray line = pending.left(end).trimmed();
        pending.remove(0, end + 1);
        if (line.startsWith("CTS READ")) sim.CtsRead(line.endsWith('1'));  // the viewer read our CTS
        if (line.startsWith("DTR")) sim.SetDTR(line.endsWith('1'));
        if (line.startsWith("RTS")) sim.SetRTS(line.endsWith('1'));
      }
    }
    connected = false;
  });

  std::printf("Recorder ready (%s protocol, %s, %lld bytes).\n", oldProtocol ? "old" : "new", name.constData(),
              static_cast<long long>(data.size()));
  std::fflush(stdout);
  sim.Run([&](DeviceSimulator& d) {
    d.SetDSR(true);
    // The viewer raises DTR when it starts the transfer.
    while (!d.DTR()) {
      if (!connected) d.Fail(QStringLiteral("the viewer went away"));
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (oldProtocol) {
      d.SendOldHeader(DeviceSimulator::OldNameString(name), int32_t(data.size()), 512);
      d.SendDataBlocks(data, 512, true);
    } else {
      d.AnswerVersionRequest(513);
      d.SendBlock(DeviceSimulator::FileHeader(int32_t(data.size()), 1024, name));
      d.SendDataBlocks(data, 1024, false);
      d.Release();
    }
    d.SetDSR(false);
  });
  const QString failure = sim.Join(24 * 3600 * 1000);
  std::printf("%s\n", failure.isEmpty() ? "Transfer done." : failure.toLocal8Bit().constData());
  ::shutdown(fd, SHUT_RDWR);
  reader.join();
  ::close(fd);
  ::close(server);
  ::unlink(socketPath.constData());
  return failure.isEmpty() ? 0 : 1;
}
