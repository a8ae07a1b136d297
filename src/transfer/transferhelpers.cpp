/*
 * Builds the transfer steps on a port's SendBlock and ReceiveBlock. Request sends a 64-byte
 * request block and checks that the answer carries the same code; Exchange adds the OK reply.
 * receiveFile reads the 45-byte header, then data blocks of at most the header's block size, and
 * writes them to a memory stream while reporting percentages through the single program-wide
 * progress hook. Block sizes and the hook are file-level state shared by every caller.
 */
#include "transfer/transferhelpers.h"

#include <QObject>
#include <algorithm>
#include <vector>

#include "base/text/codepage.h"
#include "base/stream/tvstream.h"
#include "platform/serial/ticks.h"
#include "transfer/breloxcomport.h"

using platform::serial::DelayTicks;
namespace te = transfererror;

namespace {

// Program-wide values read through ReceiveBlockSize and SendBlockSize; the setters change them for
// every later transfer.
uint16_t receiveBlockSize = kDefaultTransferBlockSize;
uint16_t sendBlockSize = kDefaultTransferBlockSize;

struct ProgressHook {
  tProgressCallback callback;
  QObject* gauge = nullptr;
};
// A function-local static; SetProgressHook and ClearProgressHook change it and reportProgress
// reads it.
ProgressHook& progressHook() {
  static ProgressHook hook;
  return hook;
}

void reportProgress(int percent) {
  const ProgressHook& h = progressHook();
  if (h.callback) h.callback(h.gauge, percent);
}

// Little-endian: bytes 01 00 00 00 read as 1.
int32_t readI32(const QByteArray& b, int at) {
  return static_cast<int32_t>(uint32_t(uint8_t(b[at])) | (uint32_t(uint8_t(b[at + 1])) << 8) |
                              (uint32_t(uint8_t(b[at + 2])) << 16) | (uint32_t(uint8_t(b[at + 3])) << 24));
}

int sendWord(TBreloxComPort* port, const char* word) {
  DelayTicks(1);
  return port->SendBlock(word, 2);
}

int receiveFile(TBreloxComPort* port, std::unique_ptr<tTVMemoryStream>& stream, tFileHeader& header,
                int32_t growth) {
  DelayTicks(5);
  if (!port) return te::NoPort;
  if (!stream) stream = std::make_unique<tTVMemoryStream>(growth);
  if (!stream) return te::NoStream;
  if (progressHook().callback) reportProgress(0);
  const int64_t start = stream->GetPosition();

  QByteArray raw(kFileHeaderLength, '\0');
  uint16_t length = kFileHeaderLength;
  // length is in/out: it holds the wanted size on entry and, as with capacity below, the received
  // count afterwards.
  int result = port->ReceiveBlock(raw.data(), length);
  if (result != te::Ok) return result;
  header = tFileHeader::FromBytes(raw);

  // The header comes from outside: a negative total or a block size that no 16-bit block
  // can carry is a broken transfer, not a reason to divide by zero or allocate gigabytes.
  if (header.TotalLength < 0 || header.BlockSize > 65535) {
    reportProgress(100);
    stream->SetPosition(start);
    return te::BadTransfer;
  }
  int64_t remaining = header.TotalLength;
  int64_t done = kFileHeaderLength;
  const int64_t grandTotal = int64_t(header.TotalLength) + kFileHeaderLength;
  // Example: TotalLength 955 gives grandTotal 1000, and the header alone reports 45 * 100 / 1000 =
  // 4 percent.
  reportProgress(static_cast<int>(done * 100 / grandTotal));
  if (header.BlockSize < 1) return te::BadBlockSize;

  std::vector<uint8_t> buffer(static_cast<size_t>(header.BlockSize));
  while (result == te::Ok && remaining > 0) {
    // Example: 5000 bytes left with block size 4090 asks for 4090, then 910.
    uint16_t capacity = static_cast<uint16_t>(std::min<int64_t>(remaining, header.BlockSize));
    result = port->ReceiveBlock(buffer.data(), capacity);
    if (result != te::Ok) break;
    // An empty block before the announced total would keep this loop turning for ever.
    if (capacity == 0) {
      result = te::BadTransfer;
      break;
    }
    done += capacity;
    // The done count is capped at grandTotal so the percentage never passes 100.
    reportProgress(static_cast<int>(std::min<int64_t>(done, grandTotal) * 100 / grandTotal));
    stream->Write(buffer.data(), capacity);
    remaining -= capacity;
  }
  reportProgress(100);
  // The stream is rewound to the start so the caller reads the file from its first byte.
  stream->SetPosition(start);
  return result;
}

}  // namespace

tFileHeader tFileHeader::FromBytes(const QByteArray& raw) {
  tFileHeader h;
  // A short input is padded with zeros to 45 bytes, so the fixed offsets below stay inside Raw.
  h.Raw = raw.left(kFileHeaderLength);
  if (h.Raw.size() < kFileHeaderLength) h.Raw.append(QByteArray(kFileHeaderLength - h.Raw.size(), '\0'));
  h.TotalLength = readI32(h.Raw, 0);
  h.BlockSize = readI32(h.Raw, 4);
  // The length byte sits at offset 14 and the name starts at 15; the cap of 30 ends the name at
  // byte 44, the last header byte.
  const int nameLength = std::min<int>(uint8_t(h.Raw[14]), kMaxDeviceFileNameLength);
  h.FileName = StripDeviceFileName(AnsiToUnicode(h.Raw.mid(15, nameLength)));
  return h;
}

QString StripDeviceFileName(const QString& name) {
  QString n = name;
  // The last of "/", "\" or ":" cuts the name: "C:\DIR\X.DAT" becomes "X.DAT".
  const int cut = std::max({n.lastIndexOf(QLatin1Char('/')), n.lastIndexOf(QLatin1Char('\\')),
                            n.lastIndexOf(QLatin1Char(':'))});
  if (cut >= 0) n = n.mid(cut + 1);
  n.remove(QChar(0));
  if (n == QLatin1String(".") || n == QLatin1String("..")) n.clear();
  return n;
}

uint16_t ReceiveBlockSize() { return receiveBlockSize; }
void SetReceiveBlockSize(uint16_t size) { receiveBlockSize = size; }
uint16_t SendBlockSize() { return sendBlockSize; }
void SetSendBlockSize(uint16_t size) { sendBlockSize = size; }

// Only one hook at a time: a second call fails until ClearProgressHook has run.
bool SetProgressHook(tProgressCallback callback, QObject* gauge) {
  ProgressHook& h = progressHook();
  if (h.callback) return false;
  h.callback = std::move(callback);
  h.gauge = gauge;
  return true;
}

void ClearProgressHook() { progressHook() = ProgressHook{}; }

int Request(TBreloxComPort* port, tRequestBlock& req, tRequestBlock& answer) {
  if (!port) return te::NoPort;
  DelayTicks(1);
  // A request without a block size gets the program-wide receive size.
  if (req.BlockSize() == 0) req.SetBlockSize(ReceiveBlockSize());
  int result = port->SendBlock(req.Bytes.data(), kRequestBlockLength);
  if (result != te::Ok) return result;
  DelayTicks(5);
  uint16_t length = kRequestBlockLength;
  result = port->ReceiveBlock(answer.Bytes.data(), length);
  if (result != te::Ok) return result;
  // An answer is accepted only when it echoes the request's code; otherwise the result is
  // WrongAnswer.
  return answer.Code() != req.Code() ? te::WrongAnswer : te::Ok;
}

int SendOkWord(TBreloxComPort* port) { return port ? sendWord(port, "OK") : te::NoPort; }
int SendNoWord(TBreloxComPort* port) { return port ? sendWord(port, "NO") : te::NoPort; }

int Exchange(TBreloxComPort* port, uint16_t& code, uint16_t& value) {
  tRequestBlock req;
  tRequestBlock answer;
  req.SetCode(code);
  req.SetValue(value);
  const int result = Request(port, req, answer);
  // code and value take the answer's fields even when the request failed.
  code = answer.Code();
  value = answer.Value();
  if (result != te::Ok) return result;
  DelayTicks(5);
  return SendOkWord(port);
}

int ReceiveFile(TBreloxComPort* port, std::unique_ptr<tTVMemoryStream>& stream, tFileHeader& header) {
  return receiveFile(port, stream, header, 0);
}

int ReceiveObjectFile(TBreloxComPort* port, std::unique_ptr<tTVMemoryStream>& stream, tFileHeader& header) {
  return receiveFile(port, stream, header, kDefaultTransferBlockSize);
}
