#pragma once
// The list of serial ports present on the machine, found either by opening every port
// number in turn ("probing") or from the system's device list, minus the port numbers that
// BRELOX.ini excludes. It learns of ports that come and go and tells the dialog showing it.
//
// Port numbers map onto Linux devices by the rule of platform/serial/portdevices.h. The
// devices come from a replaceable source, so tests can list pseudo-terminals or a fixed set.

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class QFileSystemWatcher;

struct tPortInfo {
  int Number = 0;  // the n of COMn
  QString Name;    // "COMn", or the device's friendly name from the system list
};

// Port-list settings of BRELOX.ini, section "Schnittstellen", read once at start-up.
struct tComPortListSettings {
  QString Ausnahmen;    // excluded port numbers as a number-range text ("1-2;5")
  int Methode = 0;      // 1 probe, 2 system list only, else automatic
  bool Ereignis = true; // pass device changes on to OnChange
};
const tComPortListSettings& ComPortListSettings();
void SetComPortListSettings(const tComPortListSettings& settings);
// Reads the section from the file; a failure keeps the defaults.
void ReadComPortListSettings(const QString& breloxIniFileName);
// Start-up of the port list: reads the section from BRELOX.ini beside the program.
void InitComPortEnumeratorUnit();

// Where the enumerator finds devices.
class tComPortDeviceSource {
 public:
  virtual ~tComPortDeviceSource() = default;
  // True when port n exists and can be opened for exclusive use now (the port is closed
  // again at once). A port that another program holds open is not found.
  virtual bool Probe(int number) = 0;
  // Whether a system device list exists on this machine.
  virtual bool SystemListAvailable() = 0;
  // The friendly names of the serial devices of the system list, each naming its port as
  // "COMn" somewhere ("USB Serial Port (COM12)"); false when the list could not be read.
  virtual bool SystemList(QStringList& friendlyNames) = 0;
};

// The Linux source: probing opens the device of each port number; the system list is
// /sys/class/tty (devices with a driver behind them), named "<product> (COMn)" or the
// device name when it has no port number.
class tLinuxComPortSource : public tComPortDeviceSource {
 public:
  bool Probe(int number) override;
  bool SystemListAvailable() override;
  bool SystemList(QStringList& friendlyNames) override;
};

tComPortDeviceSource& ComPortDeviceSource();
// Installs a source (not owned); nullptr restores the Linux source.
void SetComPortDeviceSource(tComPortDeviceSource* source);

class tComPortEnumerator {
 public:
  tComPortEnumerator();
  ~tComPortEnumerator();
  tComPortEnumerator(const tComPortEnumerator&) = delete;
  tComPortEnumerator& operator=(const tComPortEnumerator&) = delete;

  int Count() const { return static_cast<int>(items_.size()); }
  // The entry at index, nullptr outside 0..Count-1.
  const tPortInfo* Items(int index) const;
  int IndexOfPort(int number) const;
  static QString PortLabel(int number) { return QStringLiteral("COM%1").arg(number); }

  // Rebuilds the list. An exclusion text that cannot be read raises the range's exception.
  void Update();

  // A port arrived or went away: the list needs an update, and OnChange hears of it when
  // the settings say so.
  void DeviceChanged();

  bool NeedsUpdate = true;
  std::function<void(tComPortEnumerator*)> OnChange;

 private:
  void probe(const std::function<bool(int)>& excluded);
  bool systemList(const std::function<bool(int)>& excluded, bool& nameUnreadable);
  void watchDevices();

  std::vector<tPortInfo> items_;
  std::unique_ptr<QFileSystemWatcher> watcher_;
  QStringList ttyDevices_;
};

// Rebuilds the list while "Schnittstellenliste wird aktualisiert ..." is shown.
void UpdateComPorts(tComPortEnumerator* enumerator);
