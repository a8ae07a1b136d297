#pragma once
// The serial port component on POSIX termios. It owns the device file, keeps an input and
// an output buffer of its own (4096 bytes each by default), moves bytes between them and
// the device from the Qt event loop (socket notifiers, no polling of the data path), and
// delivers what happens on the line as signals on the main thread: bytes waiting, a
// matched data trigger (byte strings compared exactly; a line end is the trigger CR LF),
// a line error, a modem-status change and timer triggers.
//
// Modem lines (DTR, RTS out; CTS, DSR in) go through ioctl where the device has them; a
// device without them (a pseudo-terminal) uses a registered stand-in (portdevices.h).
// Waiting code reads the buffer counts and pumps messages through the program clock.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <map>
#include <vector>
#include <memory>

class QSocketNotifier;
class QTimer;

namespace platform::serial {

class ModemLines;

enum class Parity { None, Odd, Even, Mark, Space };

// Line errors as reported by LineError() and TriggerLineError.
enum LineErrorKind : int {
  leNoError = 0,
  leBuffer = 1,   // receive buffer overflow
  leOverrun = 2,
  leParity = 3,
  leFraming = 4,
  leBreak = 5,
};

// Modem-status bits for status triggers (mask 32 watches DSR).
enum ModemStatusBit : int { msCTSMask = 16, msDSRMask = 32 };
// Line-status mask bits (mask 7: overrun, parity, framing; buffer overflow always reports).
enum LineStatusBit : int { lsOverrun = 1, lsParity = 2, lsFraming = 4, lsBreak = 8 };

class SerialPort : public QObject {
  Q_OBJECT
 public:
  explicit SerialPort(QObject* parent = nullptr);
  ~SerialPort() override;

  // --- settings (take effect at once when the port is open) ---
  int ComNumber() const { return comNumber_; }
  void SetComNumber(int number);
  int Baud() const { return baud_; }
  void SetBaud(int baud);
  int DataBits() const { return dataBits_; }
  void SetDataBits(int bits);
  Parity GetParity() const { return parity_; }
  void SetParity(Parity p);
  int StopBits() const { return stopBits_; }
  void SetStopBits(int bits);
  int InSize() const { return inSize_; }
  void SetInSize(int size);
  int OutSize() const { return outSize_; }
  void SetOutSize(int size);
  // Device file of the port: DeviceForPort(ComNumber()) unless set explicitly.
  QString DeviceName() const;
  void SetDeviceName(const QString& device) { deviceName_ = device; }

  // --- open and close ---
  // Opens the device for exclusive use; false with ErrorString() on failure.
  bool Open();
  void Close();
  bool IsOpen() const { return fd_ >= 0; }
  QString ErrorString() const { return error_; }

  // --- buffers ---
  int InBuffUsed();
  int OutBuffUsed();
  int OutBuffFree();
  // Takes `count` bytes from the input buffer; false (nothing taken) when fewer are there.
  bool GetBlock(void* buffer, int count);
  // Queues bytes for sending; false (nothing queued) when the output buffer lacks room.
  bool PutBlock(const void* buffer, int count);
  bool PutChar(char c) { return PutBlock(&c, 1); }
  void FlushInBuffer();
  void FlushOutBuffer();

  // --- modem lines ---
  void SetDTR(bool on);
  void SetRTS(bool on);
  bool DTR() const { return dtr_; }
  bool RTS() const { return rts_; }
  bool CTS();
  bool DSR();
  // Whether the modem lines can be read: the open device has them, or a stand-in serves them.
  bool HasModemLines() const { return fd_ >= 0 && (hasModemIoctl_ || standIn_ != nullptr); }

  // The pending line error, cleared when read.
  int LineError();

  // Software flow control on receiving: XOFF when the input buffer reaches `stop` bytes,
  // XON when it falls back to `resume` bytes.
  void SetSWFlowReceive(bool on, int stop, int resume);

  // --- triggers ---
  int AddDataTrigger(const QByteArray& bytes);
  int AddTimerTrigger();
  // Arms (or disarms) a timer trigger for `ticks` ticks of 55 ms.
  void SetTimerTrigger(int handle, int ticks, bool enabled);
  // Status triggers: modem (armed with a mask of ModemStatusBit) or line (LineStatusBit).
  int AddModemStatusTrigger();
  int AddLineStatusTrigger();
  void SetStatusTrigger(int handle, int mask, bool enabled);
  void RemoveTrigger(int handle);
  void RemoveAllTriggers();

 signals:
  void TriggerAvail(int count);
  void TriggerData(int handle);
  void TriggerLineError(int kind);
  void TriggerModemStatus();
  void TriggerTimer(int handle);

 private:
  enum class TriggerKind { Data, Timer, Modem, Line };
  struct Trigger {
    TriggerKind kind = TriggerKind::Data;
    QByteArray bytes;      // data trigger
    int matched = 0;       // data trigger: bytes of it matched so far
    int mask = 0;          // status trigger
    bool armed = false;    // timer and status triggers
    int clockTimer = 0;    // timer trigger: handle on the program clock
    bool lastDSR = false;  // modem trigger: state when armed
    bool lastCTS = false;
  };
  struct Event { int kind; int value; };  // queued signals, see dispatch()

  void applyLineSettings();
  bool applyLineSettingsChecked();
  void pullInput();           // reads what the device has into the input buffer
  void pushOutput();          // writes what the device takes from the output buffer
  void scan(const char* data, int n);
  void queueEvent(int kind, int value);
  void dispatch();
  void checkLineErrors();
  void checkModemStatus();
  void modemStandInChanged();
  void updateNotifiers();
  void updateModemPolling();
  int addTrigger(Trigger t);

  int comNumber_ = 1;
  int baud_ = 19200;
  int dataBits_ = 8;
  Parity parity_ = Parity::None;
  int stopBits_ = 1;
  int inSize_ = 4096;
  int outSize_ = 4096;
  QString deviceName_;
  QString openedDevice_;
  QString error_;

  int fd_ = -1;
  QSocketNotifier* readNotifier_ = nullptr;
  QSocketNotifier* writeNotifier_ = nullptr;
  QTimer* modemPoll_ = nullptr;
  ModemLines* standIn_ = nullptr;
  bool hasModemIoctl_ = false;
  bool hangup_ = false;

  QByteArray in_;
  QByteArray out_;
  int unreportedAvail_ = 0;
  bool dtr_ = false;
  bool rts_ = false;
  int pendingLineError_ = 0;
  struct Counts { int frame = 0, overrun = 0, parity = 0, brk = 0, bufOverrun = 0; };
  Counts counts_;
  bool haveCounts_ = false;

  bool swFlow_ = false;
  int swStop_ = 0;
  int swResume_ = 0;
  bool xoffSent_ = false;

  std::map<int, Trigger> triggers_;
  int nextTrigger_ = 1;
  std::vector<Event> events_;
  bool dispatchQueued_ = false;
};

}  // namespace platform::serial
