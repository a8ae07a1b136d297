#pragma once
// Transfer routines on top of the block protocol: the request exchange with 64-byte request
// and answer blocks, the reply words sent as blocks, the reception of a file the device
// announces with a 45-byte header, the program-wide block sizes and the progress hook.
// Results are the error numbers of breloxcomport.h plus 20 (answer to another request),
// -1 (no stream), -16 (block size below 1) and -32 (no port).

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>

class QObject;
class tTVMemoryStream;
class TBreloxComPort;

namespace transfererror {
inline constexpr int NoStream = -1;
inline constexpr int BadBlockSize = -16;
inline constexpr int NoPort = -32;
}  // namespace transfererror

inline constexpr int kRequestBlockLength = 64;
inline constexpr int kFileHeaderLength = 45;
inline constexpr int kMaxDeviceFileNameLength = 30;
inline constexpr uint16_t kDefaultTransferBlockSize = 4090;

// Request and answer block: u16 code at 0, u16 value at 2, u16 block size at 4, zeros.
struct tRequestBlock {
  std::array<uint8_t, kRequestBlockLength> Bytes{};
  uint16_t Code() const { return word(0); }
  uint16_t Value() const { return word(2); }
  uint16_t BlockSize() const { return word(4); }
  void SetCode(uint16_t v) { setWord(0, v); }
  void SetValue(uint16_t v) { setWord(2, v); }
  void SetBlockSize(uint16_t v) { setWord(4, v); }

 private:
  uint16_t word(int at) const { return static_cast<uint16_t>(Bytes[at] | (Bytes[at + 1] << 8)); }
  void setWord(int at, uint16_t v) {
    Bytes[at] = static_cast<uint8_t>(v & 0xFF);
    Bytes[at + 1] = static_cast<uint8_t>(v >> 8);
  }
};

// The 45-byte header in front of every file the device sends.
struct tFileHeader {
  QByteArray Raw;            // the header as received
  int32_t TotalLength = 0;   // bytes of file data that follow
  int32_t BlockSize = 0;     // the largest data block that follows
  QString FileName;          // the device's name, without any folder part
  // Reads the fields from 45 bytes; a name length above 30 counts as 30.
  static tFileHeader FromBytes(const QByteArray& raw);
};

// The device-proposed file name as a plain file name: folder parts (either slash, a drive)
// removed; "." and ".." give an empty name.
QString StripDeviceFileName(const QString& name);

// Program-wide block sizes (both default 4090): the receive size goes into request blocks;
// the send size is edited in the settings and used by no transfer of this edition.
uint16_t ReceiveBlockSize();
void SetReceiveBlockSize(uint16_t size);
uint16_t SendBlockSize();
void SetSendBlockSize(uint16_t size);

// Progress hook: one program-wide pair of callback and gauge; the callback gets the gauge
// and a percentage.
using tProgressCallback = std::function<void(QObject* gauge, int percent)>;
bool SetProgressHook(tProgressCallback callback, QObject* gauge);
void ClearProgressHook();

int Request(TBreloxComPort* port, tRequestBlock& req, tRequestBlock& answer);
int SendOkWord(TBreloxComPort* port);
int SendNoWord(TBreloxComPort* port);
int Exchange(TBreloxComPort* port, uint16_t& code, uint16_t& value);
// Receives header and data; creates a memory stream when `stream` is empty. The stream is
// set back to where it was before; a failure leaves what arrived in it.
int ReceiveFile(TBreloxComPort* port, std::unique_ptr<tTVMemoryStream>& stream, tFileHeader& header);
// The same; a stream it creates grows in steps of 4090 bytes.
int ReceiveObjectFile(TBreloxComPort* port, std::unique_ptr<tTVMemoryStream>& stream, tFileHeader& header);
