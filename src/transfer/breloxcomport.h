#pragma once
// The serial port of the device link: the block protocol with a length field, a 32-bit
// checksum and two-letter reply words, the RTS/CTS handshake around every block, a timeout
// in seconds, the user's abort and the error numbers with their German texts.
//
// Block on the wire (little-endian): sender u16 length N, sender N data bytes, receiver
// u32 checksum (N + sum of the bytes, mod 2^32; 0x7F000000 aborts), sender reply "OK",
// "NO" or "BK". Every wait pumps window messages so the dialog stays responsive.

#include <QByteArray>
#include <QString>
#include <cstdint>

#include "base/stream/exceptions.h"
#include "platform/serial/serialport.h"

// Results of the transfer routines (0 is success).
namespace transfererror {
inline constexpr int Ok = 0;
inline constexpr int Timeout = 1;
inline constexpr int ReadTimeout = 2;
inline constexpr int WriteTimeout = 3;
inline constexpr int BadTransfer = 4;
inline constexpr int BadChecksum = 5;
inline constexpr int NotReady = 6;
inline constexpr int Overflow = 7;
inline constexpr int CtsAfterReceive = 11;
inline constexpr int CtsAfterSend = 12;
inline constexpr int Overrun = 13;
inline constexpr int Parity = 14;
inline constexpr int Framing = 15;
inline constexpr int WrongAnswer = 20;
inline constexpr int UserAbort = 214;
}  // namespace transfererror

// The checksum a receiver sends in place of the real one to abort the block.
inline constexpr uint32_t kAbortChecksum = 0x7F000000u;

// A port that could not be opened.
TALU_DECLARE_EXCEPTION(EComPortError)

class TBreloxComPort : public platform::serial::SerialPort {
  Q_OBJECT
 public:
  explicit TBreloxComPort(QObject* owner = nullptr);
  ~TBreloxComPort() override;

  int timeOut = 10;             // seconds, for every wait of the protocol
  bool UseHandshake = true;     // RTS/CTS around every block
  bool AbortRequested = false;  // set by the dialog's abort button

  // Reading gives DSR (the device is connected and ready); writing sets DTR.
  bool Connected() { return DSR(); }
  void SetConnected(bool on) { SetDTR(on); }

  // Opens (raising EComPortError when the device cannot be opened) or closes the port.
  void SetOpen(bool open);

  int ReadBytes(void* buffer, uint16_t count);
  int WriteBytes(const void* buffer, uint16_t count, bool waitEmpty);
  // `length`: the capacity of `buffer` on entry, the received data length on return.
  int ReceiveBlock(void* buffer, uint16_t& length);
  int SendBlock(const void* buffer, uint16_t length);
  // One block of at most maxLength (at most 255) bytes as the characters of a short string.
  int ReceiveString(QByteArray& text, int maxLength);
  bool WaitDeviceReady();
  bool ReleaseDevice();

  // Shows the text of an error number in an information box; 0 shows nothing.
  static void ShowTransferError(int number);

 private:
  // Waits up to timeOut seconds for CTS to reach the state; true when it did.
  bool waitForCts(bool on);
  int lineErrorResult();
};

// The German text of a transfer error number.
QString TransferErrorText(int number);
