// A 1 MB file received in 4090-byte blocks over a pseudo-terminal. A pty carries bytes as
// fast as the code moves them, so this measures the protocol code itself (block framing,
// checksums, reply words, buffer handling and waiting), not a line speed.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <atomic>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

#include "base/stream/tvstream.h"
#include "platform/serial/portdevices.h"
#include "transfer/breloxcomport.h"
#include "transfer/transferhelpers.h"

namespace {

constexpr int kTotal = 1 << 20;
constexpr int kBlock = 4090;

// The device is always ready: CTS and DSR on.
class ReadyLines : public platform::serial::ModemLines {
 public:
  void SetDTR(bool) override {}
  void SetRTS(bool) override {}
  bool CTS() override { return true; }
  bool DSR() override { return true; }
  void SetListener(std::function<void()>) override {}
};

bool readAll(int fd, char* buf, int n) {
  int got = 0;
  while (got < n) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 5000) <= 0) return false;
    const ssize_t r = ::read(fd, buf + got, size_t(n - got));
    if (r > 0) got += int(r);
  }
  return true;
}

bool writeAll(int fd, const char* buf, int n) {
  int done = 0;
  while (done < n) {
    const ssize_t w = ::write(fd, buf + done, size_t(n - done));
    if (w > 0) {
      done += int(w);
      continue;
    }
    pollfd p{fd, POLLOUT, 0};
    if (::poll(&p, 1, 5000) <= 0) return false;
  }
  return true;
}

// The device's side: header block, then the data in blocks, each answered with "OK".
void sendFile(int fd, const QByteArray& data) {
  auto block = [fd](const QByteArray& b) {
    QByteArray wire;
    wire.append(char(b.size() & 0xFF)).append(char(b.size() >> 8)).append(b);
    char sum[4];
    return writeAll(fd, wire.constData(), int(wire.size())) && readAll(fd, sum, 4) && writeAll(fd, "OK", 2);
  };
  QByteArray header(45, '\0');
  header[0] = char(kTotal & 0xFF);
  header[1] = char((kTotal >> 8) & 0xFF);
  header[2] = char((kTotal >> 16) & 0xFF);
  header[4] = char(kBlock & 0xFF);
  header[5] = char(kBlock >> 8);
  header[14] = 9;
  header.replace(15, 9, "BENCH.KWS");
  if (!block(header)) return;
  for (int pos = 0; pos < kTotal; pos += kBlock)
    if (!block(data.mid(pos, kBlock))) return;
}

void BM_ReceiveFile1MB(benchmark::State& state) {
  termios raw{};
  ::cfmakeraw(&raw);
  int master = -1, slave = -1;
  char name[256] = {};
  if (::openpty(&master, &slave, name, &raw, nullptr) != 0) {
    state.SkipWithError("no pseudo-terminal");
    return;
  }
  ReadyLines lines;
  platform::serial::SetModemStandIn(QString::fromLocal8Bit(name), &lines);
  QByteArray data(kTotal, '\0');
  for (int i = 0; i < kTotal; ++i) data[i] = char(i * 31);
  {
    TBreloxComPort port;
    port.SetDeviceName(QString::fromLocal8Bit(name));
    port.SetBaud(57600);
    port.SetOpen(true);
    port.UseHandshake = false;
    for (auto _ : state) {
      std::thread device(sendFile, master, std::cref(data));
      std::unique_ptr<tTVMemoryStream> stream;
      tFileHeader header;
      const int result = ReceiveFile(&port, stream, header);
      device.join();
      if (result != 0 || !stream || stream->Size != kTotal) {
        state.SkipWithError(QStringLiteral("transfer failed: %1, %2 bytes").arg(result).arg(stream ? stream->Size : -1).toUtf8().constData());
        break;
      }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kTotal);
  }
  platform::serial::SetModemStandIn(QString::fromLocal8Bit(name), nullptr);
  ::close(master);
  ::close(slave);
}
// Wall time, including the five-tick (275 ms) pause the routine makes before it starts.
BENCHMARK(BM_ReceiveFile1MB)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
