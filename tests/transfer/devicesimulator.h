#pragma once
// A simulated recorder on the master side of a pseudo-terminal pair. It speaks the block
// protocol as the device: it receives our blocks and answers with the checksum (or a wrong
// one, or the abort value), sends blocks and reply words, can stall in the middle of a block
// or announce more than we can take, and stands in for the modem lines a pty does not have
// (it registers itself for the slave device, so the port under test uses its CTS and DSR).
//
// Scripts run on the simulator's own thread with blocking reads, so a test reads as the
// device's side of the conversation. Every wait of the simulator has a real-time guard; a
// failed expectation ends the script and is reported by Join(). WaitsForProgram() tells the
// test clock (deviceclock.h) whether the device can go on by itself or waits for the program,
// so that the program's timeouts never run out while the device is merely slow.

#include <QByteArray>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/serial/portdevices.h"

class DeviceSimulator : public platform::serial::ModemLines {
 public:
  // The real-time guard of the device's waits: far above any delay of a loaded machine.
  static constexpr int kGuardMs = 30000;

  DeviceSimulator();
  ~DeviceSimulator() override;

  QString SlavePath() const { return slavePath_; }

  // Starts a script on the simulator's thread.
  void Run(std::function<void(DeviceSimulator&)> script);
  // Waits (pumping events) until the script ended; returns its failure text, empty if none.
  // The guard lies above every guard of the script's own waits.
  QString Join(int guardMs = 120000);

  // True when the device cannot go on without the program: no script runs, or the script
  // waits for bytes that have not come, for room to write, for a line change or for the
  // program's clock. Called on the program's thread.
  bool WaitsForProgram() const;
  // The program's clock, for waits on it (see AwaitProgramTime); empty: real time only.
  void SetProgramTime(std::function<qint64()> now);
  // Waits until the program's clock has gone on by more than `ms` milliseconds: the program
  // has then passed every step that comes before a wait of its own. Without a program clock
  // (the program runs on real time, in this process or another) it waits until the port has
  // read CTS at its present level, which is what the callers need it to have passed.
  void AwaitProgramTime(qint64 ms);

  // --- device side of the modem lines ---
  void SetCTS(bool on);
  void SetDSR(bool on);
  bool RTS() const { return rts_; }
  bool DTR() const { return dtr_; }
  // When set, CTS follows our RTS at once (the device answers "ready" to every request).
  void SetCtsFollowsRts(bool on);
  // Waits until our RTS has the state; fails the script after the guard.
  void WaitRTS(bool on, int guardMs = kGuardMs);

  // --- bytes on the master side ---
  QByteArray Read(int n, int guardMs = kGuardMs);  // exactly n bytes, or the script fails
  // Reads what arrives within `ms` real milliseconds (for "nothing more was sent").
  QByteArray ReadFor(int ms);
  // Outside a script: reads until n bytes have come or the guard ran out; gives what came.
  QByteArray Await(int n, int guardMs = kGuardMs);
  void Write(const QByteArray& bytes);

  // --- the device's side of a block ---
  static uint32_t Checksum(const QByteArray& data);
  static QByteArray U16(uint16_t v);
  static QByteArray U32(uint32_t v);
  // Receives a block we send: length, data, then answers the checksum (or `checksum`
  // when given) and returns the data; the reply word we sent lands in *reply.
  QByteArray ReceiveBlock(QByteArray* reply = nullptr, const uint32_t* checksum = nullptr);
  // Sends a block: length and data, reads our checksum into *checksum, answers `reply`
  // (empty: "OK" when our checksum is right, else "NO").
  void SendBlock(const QByteArray& data, uint32_t* checksum = nullptr, const QByteArray& reply = {});
  // The same with the handshake of the old protocol: CTS up, wait for RTS, block, then wait
  // for RTS to drop and take CTS down.
  void SendBlockHandshake(const QByteArray& data, uint32_t* checksum = nullptr, const QByteArray& reply = {});
  QByteArray ReceiveBlockHandshake(QByteArray* reply = nullptr, const uint32_t* checksum = nullptr);

  // --- the recorder's side of the ZENTRALOG receive dialog ---
  // Old protocol: the string whose characters 5 to 16 name the file ("ZLOG" + the name
  // padded to 12 characters + "  ").
  static QByteArray OldNameString(const QByteArray& fileName);
  // Old protocol: the name string, the total (signed 32-bit) and the block size (16-bit),
  // each as a handshake block. The data blocks follow with SendDataBlocks.
  void SendOldHeader(const QByteArray& nameString, int32_t total, uint16_t blockSize);
  // Sends the data in blocks of at most blockSize bytes, with or without the handshake. A
  // block `faultAt` (0-based) gets the reply `faultReply` ("NO", "BK") in place of "OK" and
  // ends the sending; `stallAt` sends only half of that block and stops talking.
  void SendDataBlocks(const QByteArray& data, int blockSize, bool handshake, int faultAt = -1,
                      const QByteArray& faultReply = {}, int stallAt = -1);
  // New protocol: waits for our RTS and answers "ready" on CTS; then takes the 64-byte
  // request (its code and version land in *code and *version), answers it with the request
  // code and `value` (a version or a message code with bit 15) and takes our "OK" block.
  void AnswerVersionRequest(uint16_t value, uint16_t* code = nullptr, uint16_t* version = nullptr);
  // New protocol: the 45-byte header announcing the file (total, block size, name).
  static QByteArray FileHeader(int32_t total, int32_t blockSize, const QByteArray& fileName);
  // New protocol: the end of the transfer: waits for our RTS to drop and drops CTS.
  void Release();

  // Fails the running script with a message.
  [[noreturn]] void Fail(const QString& what);

  // ModemLines (called by the port under test, main thread).
  void SetDTR(bool on) override;
  void SetRTS(bool on) override;
  bool CTS() override {
    const bool on = cts_;
    CtsRead(on);
    return on;
  }
  // The port has read CTS at `level` (called by CTS(), or by a tool whose program reads CTS in
  // another process); CtsLevel() reads it without counting as the port's read.
  void CtsRead(bool level);
  bool CtsLevel() const { return cts_; }
  bool DSR() override { return dsr_; }
  void SetListener(std::function<void()> changed) override;

 private:
  struct ScriptFailed {};
  // What a blocked script waits for (see WaitsForProgram).
  enum class Wait { None, Input, Room, Rts, ProgramTime, CtsRead };
  void notify();
  void enter(Wait w);
  void leave() { enter(Wait::None); }

  int master_ = -1;
  int slave_ = -1;  // kept open so the pty stays alive while the port opens and closes
  QString slavePath_;
  std::thread thread_;
  std::atomic<bool> done_{true};
  std::atomic<bool> stop_{false};
  QString failure_;
  mutable std::mutex mutex_;
  std::condition_variable linesChanged_;
  std::function<void()> listener_;
  std::atomic<bool> cts_{false}, dsr_{false}, rts_{false}, dtr_{false}, ctsFollowsRts_{false};
  std::atomic<bool> ctsRead_{false};  // the port has read CTS since its last change
  std::atomic<Wait> wait_{Wait::None};
  std::atomic<uint64_t> steps_{0};  // counts every change of wait_
  std::atomic<bool> wantedRts_{false};
  std::atomic<qint64> programTarget_{0};
  std::function<qint64()> programTime_;
};
