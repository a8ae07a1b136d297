/*
 * Builds the list of serial ports the user can pick from. Update takes the port numbers either by
 * probing each number through the device source or from the source's system device list, as the
 * Methode and Ausnahmen settings read from BRELOX.ini direct, and then sorts them by number. The
 * built-in Linux source opens device nodes and reads /sys/class/tty; SetComPortDeviceSource can
 * install another. A watcher on /dev marks the list stale and, when Ereignis allows, calls
 * OnChange.
 */
#include "transfer/comportenumerator.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <algorithm>
#include <fcntl.h>
#include <linux/serial.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "base/stream/exceptions.h"
#include "base/lang/messages.h"
#include "base/collections/range.h"
#include "base/settings/tracelog.h"
#include "base/text/fileroutines.h"
#include "platform/hooks.h"
#include "platform/inifile.h"
#include "platform/serial/portdevices.h"

namespace {

tComPortListSettings& listSettings() {
  // A function-local static, so the settings exist before any INI file is read and keep their
  // defaults until a read succeeds.
  static tComPortListSettings s;
  return s;
}

// Not owned; null selects the built-in Linux source.
tComPortDeviceSource* installedSource = nullptr;

tLinuxComPortSource& linuxSource() {
  static tLinuxComPortSource s;
  return s;
}

QStringList currentTtyDevices() {
  // QDir counts device nodes as system files, so System is needed to list them; sorting by name
  // makes two lists of the same nodes compare equal.
  return QDir(QStringLiteral("/dev")).entryList({QStringLiteral("tty*")}, QDir::System | QDir::Files, QDir::Name);
}

}  // namespace

const tComPortListSettings& ComPortListSettings() { return listSettings(); }
void SetComPortListSettings(const tComPortListSettings& settings) { listSettings() = settings; }

void ReadComPortListSettings(const QString& breloxIniFileName) {
  tComPortListSettings s;
  try {
    platform::TIniFile ini(breloxIniFileName);
    const QString section = QStringLiteral("Schnittstellen");
    s.Ausnahmen = ini.ReadString(section, QStringLiteral("Ausnahmen"), QString());
    s.Methode = ini.ReadInteger(section, QStringLiteral("Methode"), 0);
    // Missing keys keep their defaults: no exclusions, method 0 and change events on.
    s.Ereignis = ini.ReadBool(section, QStringLiteral("Ereignis"), true);
  } catch (...) {
    s = tComPortListSettings{};  // a failure while reading keeps the defaults
  }
  listSettings() = s;
}

void InitComPortEnumeratorUnit() {
  // The INI file is looked for in the executable's directory.
  ReadComPortListSettings(
      FindFileAnyCase(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("BRELOX.ini"))));
}

// --- the Linux device source ---

bool tLinuxComPortSource::Probe(int number) {
  const QString device = platform::serial::DeviceForPort(number);
  if (device.isEmpty()) return false;
  // Non-blocking, so a port without carrier cannot hang the open, and O_NOCTTY keeps it from
  // becoming the controlling terminal.
  const int fd = ::open(QFile::encodeName(device).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = false;
  termios tio{};
  // A port counts when it is a terminal and nobody else holds an exclusive flock on it; close
  // releases the lock again.
  if (::tcgetattr(fd, &tio) == 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
    ok = true;
    // Legacy UART nodes exist whether or not hardware is behind them.
    serial_struct ss{};
    // A device that cannot answer TIOCGSERIAL still counts; only a reported PORT_UNKNOWN rejects
    // it.
    if (::ioctl(fd, TIOCGSERIAL, &ss) == 0 && ss.type == PORT_UNKNOWN) ok = false;
  }
  ::close(fd);
  return ok;
}

bool tLinuxComPortSource::SystemListAvailable() { return QFileInfo(QStringLiteral("/sys/class/tty")).isDir(); }

bool tLinuxComPortSource::SystemList(QStringList& friendlyNames) {
  friendlyNames.clear();
  QDir dir(QStringLiteral("/sys/class/tty"));
  if (!dir.exists()) return false;
  for (const QString& name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System, QDir::Name)) {
    const QString base = dir.filePath(name);
    if (!QFileInfo(base + QStringLiteral("/device/driver")).exists()) continue;  // virtual terminals
    if (name.startsWith(QLatin1String("ttyS"))) {
      // Legacy UART nodes without hardware report the type 0.
      QFile type(base + QStringLiteral("/type"));
      if (type.open(QIODevice::ReadOnly) && type.readAll().trimmed() == "0") continue;
    }
    QString product;
    // The first non-empty of these files names the product; the relative paths reach the device's
    // parent and grandparent.
    for (const char* rel : {"/device/../product", "/device/../../product", "/device/interface"}) {
      QFile f(base + QLatin1String(rel));
      if (f.open(QIODevice::ReadOnly)) {
        product = QString::fromUtf8(f.readAll()).trimmed();
        if (!product.isEmpty()) break;
      }
    }
    const int number = platform::serial::DefaultPortForDevice(QStringLiteral("/dev/") + name);
    if (product.isEmpty()) product = QStringLiteral("Serielle Schnittstelle");
    // Nodes without a COM number are listed under their tty name; systemList can read no number
    // from such a name and marks it unreadable, which lets Update fall back to probing.
    friendlyNames << (number > 0 ? QStringLiteral("%1 (COM%2)").arg(product).arg(number)
                                 : QStringLiteral("%1 (%2)").arg(product, name));
  }
  return true;
}

tComPortDeviceSource& ComPortDeviceSource() { return installedSource ? *installedSource : linuxSource(); }
void SetComPortDeviceSource(tComPortDeviceSource* source) {
  // Passing nullptr restores the Linux source; the pointer is kept but not owned, so the source
  // must outlive its use.
  platform::noteHook("SetComPortDeviceSource", static_cast<bool>(source));
  installedSource = source;
}

// --- the enumerator ---

tComPortEnumerator::tComPortEnumerator() { watchDevices(); }

tComPortEnumerator::~tComPortEnumerator() = default;

const tPortInfo* tComPortEnumerator::Items(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  // The pointer stays valid only until the next Update, which clears and refills items_.
  return &items_[size_t(index)];
}

int tComPortEnumerator::IndexOfPort(int number) const {
  for (int i = 0; i < Count(); ++i)
    if (items_[size_t(i)].Number == number) return i;
  return -1;
}

void tComPortEnumerator::Update() {
  WriteLog(QStringLiteral("· tComPortEnumerator.Update ..."), tracelog::kBegin, false);
  items_.clear();
  const tComPortListSettings& s = ComPortListSettings();
  tIntegerRange exclusions;
  exclusions.SetAsString(s.Ausnahmen);
  const auto excluded = [&exclusions](int n) { return exclusions.Contains(n); };
  tComPortDeviceSource& source = ComPortDeviceSource();
  // Methode 1 always probes and Methode 2 uses only the system list; any other value uses the list
  // when available and probes otherwise. Example: Methode 2 without /sys/class/tty gets a failing
  // list and ends with no ports.
  if (s.Methode == 1 || (!source.SystemListAvailable() && s.Methode != 2)) {
    probe(excluded);
  } else {
    bool nameUnreadable = false;
    const bool ok = systemList(excluded, nameUnreadable);
    if ((!ok || nameUnreadable) && s.Methode != 2) {
      // After an unreadable name the ports already listed stay and probing adds only missing
      // numbers; a failed list starts over empty.
      if (!ok) items_.clear();
      probe(excluded);
    }
  }
  // Probed and listed ports can arrive in mixed order, so the list is sorted by port number.
  std::stable_sort(items_.begin(), items_.end(),
                   [](const tPortInfo& a, const tPortInfo& b) { return a.Number < b.Number; });
  NeedsUpdate = false;
  WriteLog(QStringLiteral("· ... tComPortEnumerator.Update"), tracelog::kEnd, false);
}

void tComPortEnumerator::probe(const std::function<bool(int)>& excluded) {
  WriteLog(QStringLiteral("(Methode: CreateFile)"), tracelog::kPlain, false);
  tComPortDeviceSource& source = ComPortDeviceSource();
  for (int n = 1; n <= platform::serial::kMaxPortNumber; ++n) {
    // Ports already taken from the system list are not probed again.
    if (excluded(n) || IndexOfPort(n) >= 0) continue;
    const QString name = PortLabel(n);
    WriteLog(QStringLiteral("CreateFile(%1)").arg(name), tracelog::kPlain, false);
    if (source.Probe(n)) items_.push_back({n, name});
  }
}

bool tComPortEnumerator::systemList(const std::function<bool(int)>& excluded, bool& nameUnreadable) {
  WriteLog(QStringLiteral("(Methode: SetupDI-API)"), tracelog::kPlain, false);
  QStringList names;
  if (!ComPortDeviceSource().SystemList(names)) return false;
  for (const QString& friendly : names) {
    // The number is the run of digits right after the first "COM".
    const int at = friendly.indexOf(QLatin1String("COM"));
    int end = at < 0 ? -1 : at + 3;
    while (end >= 0 && end < friendly.size() && friendly[end].isDigit() && friendly[end].unicode() < 128) ++end;
    // No COM, no digit after it, or more than nine digits marks the name unreadable; nine digits
    // still fit an int. Example: "USB Serial (COM12)" yields 12.
    if (at < 0 || end == at + 3 || end - at - 3 > 9) {
      nameUnreadable = true;
      continue;
    }
    const int number = friendly.mid(at + 3, end - at - 3).toInt();
    // A number seen earlier keeps its first name.
    if (excluded(number) || IndexOfPort(number) >= 0) continue;
    items_.push_back({number, friendly});
  }
  return true;
}

// Stands in for the system's device-change broadcasts: a tty device node that appears in or
// leaves /dev.
void tComPortEnumerator::watchDevices() {
  if (!QFileInfo(QStringLiteral("/dev")).isDir()) return;
  watcher_ = std::make_unique<QFileSystemWatcher>(QStringList{QStringLiteral("/dev")});
  ttyDevices_ = currentTtyDevices();
  QObject::connect(watcher_.get(), &QFileSystemWatcher::directoryChanged, [this]() {
    const QStringList now = currentTtyDevices();
    // Any change in /dev fires the signal; only a change in the list of tty nodes counts as a
    // device change.
    if (now == ttyDevices_) return;
    ttyDevices_ = now;
    DeviceChanged();
  });
}

void tComPortEnumerator::DeviceChanged() {
  NeedsUpdate = true;
  // NeedsUpdate is set even when Ereignis is off or no handler is set.
  if (ComPortListSettings().Ereignis && OnChange) OnChange(this);
}

void UpdateComPorts(tComPortEnumerator* enumerator) {
  if (!enumerator)
    throw EDevException(QStringLiteral("Ungültige Schnittstellenaufzählungsinstanz."), QStringLiteral("UpdateComPorts"));
  ShowInfoWindow(QStringLiteral("Schnittstellenliste wird aktualisiert ..."));
  try {
    enumerator->Update();
  } catch (...) {
    CloseInfoWindow();
    throw;
  }
  CloseInfoWindow();
}
