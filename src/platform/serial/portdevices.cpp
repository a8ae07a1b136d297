#include "platform/serial/portdevices.h"

#include <QHash>
#include <QRegularExpression>

#include "platform/hooks.h"

namespace platform::serial {

namespace {

struct Range {
  int first;      // first port number
  int count;      // devices in the range
  const char* prefix;
};
constexpr Range kRanges[] = {
    {1, 32, "/dev/ttyS"},
    {33, 64, "/dev/ttyUSB"},
    {97, 64, "/dev/ttyACM"},
    {161, 32, "/dev/ttyAMA"},
};

std::function<QString(int)>& resolver() {
  static std::function<QString(int)> r;
  return r;
}

QHash<QString, ModemLines*>& standIns() {
  static QHash<QString, ModemLines*> h;
  return h;
}

}  // namespace

// Port 40 falls in the range starting at 33 and gives the ttyUSB prefix with index 7; numbers in
// no range, including 0 and negatives, give an empty string.
QString DefaultDeviceForPort(int number) {
  for (const Range& r : kRanges)
    if (number >= r.first && number < r.first + r.count)
      return QString::fromLatin1(r.prefix) + QString::number(number - r.first);
  return QString();
}

int DefaultPortForDevice(const QString& device) {
  static const QRegularExpression re(QStringLiteral("^(/dev/tty(?:S|USB|ACM|AMA))(\\d{1,3})$"));
  const auto m = re.match(device);
  if (!m.hasMatch()) return 0;
  const int index = m.captured(2).toInt();
  for (const Range& r : kRanges)
    if (m.captured(1) == QLatin1String(r.prefix) && index < r.count) return r.first + index;
  return 0;
}

QString DeviceForPort(int number) {
  if (resolver()) return resolver()(number);
  return DefaultDeviceForPort(number);
}

void SetPortDeviceResolver(std::function<QString(int)> r) {
  noteHook("SetPortDeviceResolver", static_cast<bool>(r));
  resolver() = std::move(r);
}

void SetModemStandIn(const QString& device, ModemLines* lines) {
  if (lines)
    standIns().insert(device, lines);
  else
    standIns().remove(device);
}

ModemLines* ModemStandIn(const QString& device) { return standIns().value(device, nullptr); }

}  // namespace platform::serial
