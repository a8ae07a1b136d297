/*
 * Carries data blocks over the serial link in the framed protocol described with the class.
 * SendBlock and ReceiveBlock build on WriteBytes and ReadBytes, which poll the port's buffers tick
 * by tick within the timeOut limit, and on waitForCts for the RTS/CTS handshake. WaitDeviceReady
 * and ReleaseDevice raise and drop RTS with an 18-tick pause. Every routine returns a
 * transfererror number, which TransferErrorText turns into a German message.
 */
#include "transfer/breloxcomport.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "base/lang/messages.h"
#include "base/settings/tracelog.h"
#include "platform/clock.h"
#include "platform/serial/ticks.h"

using platform::serial::DelayTicks;
using platform::serial::TickTimer;
using platform::serial::WaitTick;
namespace te = transfererror;

TBreloxComPort::TBreloxComPort(QObject* owner) : SerialPort(owner) {
  WriteLog(QStringLiteral("· tBreloxComPort.Create ..."), tracelog::kBegin, false);
  // The pack's defaults: 19200 baud 8N1, 4096-byte buffers; DTR and RTS off.
  SetBaud(19200);
  SetDTR(false);
  SetRTS(false);
  WriteLog(QStringLiteral("· ... tBreloxComPort.Create"), tracelog::kEnd, false);
}

TBreloxComPort::~TBreloxComPort() = default;

void TBreloxComPort::SetOpen(bool open) {
  if (!open) {
    Close();
    return;
  }
  // A failed open turns the port's error string into an EComPortError.
  if (!Open()) throw EComPortError(ErrorString());
}

int TBreloxComPort::lineErrorResult() {
  switch (LineError()) {
    case platform::serial::leBuffer: return te::Overflow;
    case platform::serial::leOverrun: return te::Overrun;
    case platform::serial::leParity: return te::Parity;
    case platform::serial::leFraming: return te::Framing;
    default: return te::Ok;  // a break and no error
  }
}

int TBreloxComPort::ReadBytes(void* buffer, uint16_t count) {
  // What we sent must be on its way before the answer can come.
  TickTimer timer;
  // The timer restarts whenever the output count changes, so timeOut bounds a stall, not the whole
  // drain.
  int waiting = OutBuffUsed();
  timer.NewTimerSecs(timeOut);
  while (waiting > 0 && !timer.Expired()) {
    WaitTick();
    const int now = OutBuffUsed();
    if (now != waiting) {
      waiting = now;
      timer.NewTimerSecs(timeOut);
    }
  }
  if (waiting > 0) return te::WriteTimeout;

  // The read itself gets one timeOut in total; count must fit the input buffer, or this wait
  // cannot succeed.
  timer.NewTimerSecs(timeOut);
  while (InBuffUsed() < count && !timer.Expired()) WaitTick();
  if (InBuffUsed() < count) return te::ReadTimeout;
  GetBlock(buffer, count);
  // A line error seen after the bytes arrived still fails the read, although the buffer has been
  // filled.
  return lineErrorResult();
}

int TBreloxComPort::WriteBytes(const void* buffer, uint16_t count, bool waitEmpty) {
  // With waitEmpty the whole output buffer must be free, that is, everything written before has
  // left.
  const int needed = waitEmpty ? OutSize() : count;
  TickTimer timer;
  int room = OutBuffFree();
  timer.NewTimerSecs(timeOut);
  while (room < needed && !timer.Expired()) {
    WaitTick();
    const int now = OutBuffFree();
    if (now != room) {
      room = now;
      timer.NewTimerSecs(timeOut);
    }
  }
  if (room < needed) return te::WriteTimeout;
  return PutBlock(buffer, count) ? te::Ok : te::WriteTimeout;
}

bool TBreloxComPort::waitForCts(bool on) {
  TickTimer timer;
  timer.NewTimerSecs(timeOut);
  while (CTS() != on && !timer.Expired()) {
    // The first two seconds poll without pausing; then one tick between polls.
    if (timer.ElapsedSecs() < 2)
      platform::clock().Pump(0, false);
    else
      WaitTick();
  }
  return CTS() == on;
}

int TBreloxComPort::ReceiveBlock(void* buffer, uint16_t& length) {
  const uint16_t capacity = length;
  uint32_t sum = 0;
  LineError();  // a stale error belongs to no block
  // Without handshake there is no wait, so CTS must already be up.
  if (UseHandshake) waitForCts(true);
  if (!CTS()) {
    SetRTS(false);
    return te::NotReady;
  }
  if (UseHandshake) SetRTS(true);

  int result = te::Ok;
  bool replyRead = false;
  uint8_t word[2];
  result = ReadBytes(word, 2);
  if (result == te::Ok) {
    // The length arrives low byte first and also starts the checksum.
    length = static_cast<uint16_t>(word[0] | (word[1] << 8));
    sum += length;
    if (length > capacity) result = te::Overflow;  // no data read, no checksum sent
  }
  if (result == te::Ok) {
    auto* data = static_cast<uint8_t*>(buffer);
    // Chunks are kept to the input buffer's size because ReadBytes waits until its whole count is
    // buffered.
    const int chunkMax = std::max(1, InSize());
    for (int pos = 0; pos < length && result == te::Ok;) {
      const int chunk = std::min(int(length) - pos, chunkMax);
      result = ReadBytes(data + pos, static_cast<uint16_t>(chunk));
      if (result != te::Ok) break;
      for (int i = 0; i < chunk; ++i) sum += data[pos + i];
      pos += chunk;
    }
  }
  // The abort value replaces the real checksum, so the sender sees the abort as the answer to this
  // block.
  if (AbortRequested) sum = kAbortChecksum;
  if (result == te::Ok) {
    // Byte by byte, each after the output drained, so the device can keep up.
    for (int i = 0; i < 4 && result == te::Ok; ++i) {
      // The checksum goes out low byte first. Example: a block of the 3 bytes 1, 2, 3 has the sum
      // 3 + 6 = 9, sent as 09 00 00 00.
      const uint8_t b = static_cast<uint8_t>(sum >> (8 * i));
      result = WriteBytes(&b, 1, true);
    }
  }
  if (result == te::Ok) {
    char reply[2];
    result = ReadBytes(reply, 2);
    if (result == te::Ok) {
      replyRead = true;
      // Any reply other than OK or BK, NO among them, counts as a bad checksum.
      if (std::memcmp(reply, "OK", 2) == 0)
        result = te::Ok;
      else if (std::memcmp(reply, "BK", 2) == 0)
        result = te::UserAbort;
      else
        result = te::BadChecksum;
    }
  }
  if (UseHandshake) {
    SetRTS(false);
    // A CTS still up after RTS dropped fails only an otherwise good block; an earlier error is
    // kept.
    if (result == te::Ok && !waitForCts(false)) result = te::CtsAfterReceive;
    DelayTicks(1);
  }
  // Our abort ends the block as aborted whatever the device replied to the abort value.
  if (AbortRequested && (result == te::Ok || replyRead)) result = te::UserAbort;
  return result;
}

int TBreloxComPort::SendBlock(const void* buffer, uint16_t length) {
  // The checksum starts with the length and then adds every data byte, matching what the receiver
  // computes.
  uint32_t sum = length;
  LineError();
  int result = te::Ok;
  if (UseHandshake) {
    SetRTS(true);
    waitForCts(true);
  }
  if (!CTS()) {
    result = te::NotReady;
  } else {
    const uint8_t word[2] = {static_cast<uint8_t>(length & 0xFF), static_cast<uint8_t>(length >> 8)};
    result = WriteBytes(word, 2, false);
    const auto* data = static_cast<const uint8_t*>(buffer);
    // Chunks are kept to the output buffer's size because WriteBytes waits for room for the whole
    // chunk.
    const int chunkMax = std::max(1, OutSize());
    // A failed length write skips the data, since the loop runs only while result is Ok.
    for (int pos = 0; pos < length && result == te::Ok;) {
      const int chunk = std::min(int(length) - pos, chunkMax);
      result = WriteBytes(data + pos, static_cast<uint16_t>(chunk), false);
      if (result != te::Ok) break;
      for (int i = 0; i < chunk; ++i) sum += data[pos + i];
      pos += chunk;
    }
    uint8_t c[4];
    if (result == te::Ok) result = ReadBytes(c, 4);
    if (result == te::Ok) {
      const uint32_t device = uint32_t(c[0]) | (uint32_t(c[1]) << 8) | (uint32_t(c[2]) << 16) | (uint32_t(c[3]) << 24);
      // The real sum is compared first, so a sum that happens to equal the abort value counts as a
      // match.
      if (device == sum) {
        // A match is answered with BK instead of OK while our own abort is pending, and the end of
        // the method then reports UserAbort.
        result = WriteBytes(AbortRequested ? "BK" : "OK", 2, false);
      } else if (device == kAbortChecksum) {
        // The answer to an abort or a mismatch is sent without checking its result, because the
        // block fails either way.
        WriteBytes("BK", 2, false);
        result = te::UserAbort;
      } else {
        WriteBytes("NO", 2, false);
        result = te::BadChecksum;
      }
    }
  }
  if (UseHandshake) {
    SetRTS(false);
    if (result == te::Ok && !waitForCts(false)) result = te::CtsAfterSend;
    DelayTicks(1);
  }
  // RTS is dropped on failure even when the handshake is off.
  if (result != te::Ok) SetRTS(false);
  if (AbortRequested && result == te::Ok) result = te::UserAbort;
  return result;
}

int TBreloxComPort::ReceiveString(QByteArray& text, int maxLength) {
  uint8_t buffer[255];
  // The capacity is clamped to the 255-byte local buffer, so a longer incoming block fails with
  // Overflow and leaves the text empty.
  uint16_t length = static_cast<uint16_t>(std::clamp(maxLength, 0, 255));
  const int result = ReceiveBlock(buffer, length);
  text = result == te::Ok ? QByteArray(reinterpret_cast<const char*>(buffer), length) : QByteArray();
  return result;
}

bool TBreloxComPort::WaitDeviceReady() {
  SetRTS(true);
  waitForCts(true);
  const bool ready = CTS();
  if (ready) {
    FlushInBuffer();
    FlushOutBuffer();
    // Both buffers are emptied of anything received or queued before, then 18 ticks pass before
    // the caller goes on.
    DelayTicks(18);
  }
  return ready;
}

bool TBreloxComPort::ReleaseDevice() {
  // The pause comes before RTS drops; the result is true once CTS has followed it down.
  DelayTicks(18);
  SetRTS(false);
  waitForCts(false);
  return !CTS();
}

QString TransferErrorText(int number) {
  switch (number) {
    case te::Timeout: return QStringLiteral("Timeout !");
    case te::ReadTimeout: return QStringLiteral("Zeitüberlauf beim Lesen von der seriellen Schnittstelle !");
    case te::WriteTimeout: return QStringLiteral("Zeitüberlauf beim Schreiben auf die serielle Schnittstelle !");
    case te::BadTransfer: return QStringLiteral("Fehlerhafte Übertragung !");
    case te::BadChecksum: return QStringLiteral("Fehlerhafte Prüfsumme !");
    case te::NotReady: return QStringLiteral("Zentralog nicht zur Datenübertragung bereit !");
    case te::UserAbort: return QStringLiteral("Abbruch durch Benutzer !");
    // Numbers without a text of their own, such as Overflow or the CTS and line errors, show as
    // unknown together with their number.
    default: return QStringLiteral("Unbekannter Fehler Nr. %1 !").arg(number);
  }
}

void TBreloxComPort::ShowTransferError(int number) {
  if (number == 0) return;
  ShowInfo(TransferErrorText(number));
}
