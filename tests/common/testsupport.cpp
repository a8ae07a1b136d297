#include "common/testsupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/safefile.h"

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

QStringList namesIn(const QString& folder) {
  return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

namespace {
QByteArray readFile(const QString& file) {
  QFile f(file);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
}  // namespace

int expectFullDiskKeepsFile(const QString& file, const std::function<bool()>& save, int64_t chunk) {
  using platform::safefiletest::Faults;
  using platform::safefiletest::Scope;
  const QString folder = QFileInfo(file).absolutePath();
  EXPECT_TRUE(QFileInfo::exists(file)) << file.toStdString();
  const QByteArray old = readFile(file);
  const QStringList names = namesIn(folder);
  int count = 0;
  {
    Scope counting(Faults{0, false, chunk});
    EXPECT_FALSE(save()) << "the write without faults failed";
    count = platform::safefiletest::WriteCount();
  }
  EXPECT_GT(count, 0);
  EXPECT_NE(readFile(file), old) << "the check needs a write that changes the file";
  auto putBack = [&] {
    QFile f(file);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(old);
  };
  putBack();
  for (int n = 1; n <= count + 1; ++n) {
    const bool flush = n == count + 1;
    {
      Scope fault(Faults{flush ? 0 : n, flush, chunk});
      EXPECT_TRUE(save()) << "failure not reported, write " << n << (flush ? " (flush)" : "");
    }
    EXPECT_EQ(readFile(file), old) << "write " << n << (flush ? " (flush)" : "");
    EXPECT_EQ(namesIn(folder), names) << "write " << n << (flush ? " (flush)" : "");
    if (readFile(file) != old) putBack();
  }
  return count;
}

}  // namespace testsupport

void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
void PrintTo(const QByteArray& b, std::ostream* os) { *os << '[' << b.toHex(' ').toStdString() << ']'; }
