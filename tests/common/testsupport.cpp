#include "common/testsupport.h"

namespace testsupport {

platform::ScriptedPresenter& presenter() {
  static platform::ScriptedPresenter p;
  return p;
}

QByteArray bytes(std::initializer_list<int> values) {
  QByteArray out;
  for (int v : values) out.append(static_cast<char>(v));
  return out;
}

QString hex(const QByteArray& data) {
  return QString::fromLatin1(data.toHex(' ').toUpper());
}

QByteArray fromHex(const char* text) { return QByteArray::fromHex(QByteArray(text)); }

}  // namespace testsupport

void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
void PrintTo(const QByteArray& b, std::ostream* os) { *os << '[' << b.toHex(' ').toStdString() << ']'; }
