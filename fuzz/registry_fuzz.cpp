// libFuzzer target for the registry key file: random bytes are written as the key file, one
// change (a value written in one of four types, a value deleted, a key made) is made through the
// accessor, and the file is read again. What the change did not touch must read as before and
// stand as before, byte for byte and in its order; what it wrote must read as written.
// Input: byte 0 the change, byte 1 the key, then the value's name and its data, each as a length
// byte and that many bytes; the rest is the key file.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringConverter>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <vector>

#include "platform/registry.h"

using platform::RegistryDataType;
using platform::RegistryRoot;
using platform::tRegistry;

namespace {

// The keys a change goes to; the second is the first in other case.
const char* const kKeys[] = {"\\K", "\\k", "\\L", "\\SOFTWARE\\Neu"};

struct Read {
  RegistryDataType type = RegistryDataType::Unknown;
  QString text;
  int integer = 0;
  QByteArray binary;
  bool operator==(const Read&) const = default;
};

struct KeyView {
  QStringList names;           // as listed, a value written twice twice
  std::map<QString, Read> by;  // by case-folded name: what a read of that name gives
  bool operator==(const KeyView&) const = default;
};

using View = std::map<QString, std::optional<KeyView>>;  // by upper-cased key, none when missing

Read ReadValue(const tRegistry& reg, const QString& name) {
  Read r;
  r.type = reg.GetDataType(name);
  switch (r.type) {
    case RegistryDataType::String:
    case RegistryDataType::ExpandString: r.text = reg.ReadString(name); break;
    case RegistryDataType::Integer: r.integer = reg.ReadInteger(name); break;
    case RegistryDataType::Binary: r.binary = reg.ReadBinaryData(name); break;
    case RegistryDataType::Unknown: break;
  }
  return r;
}

View ReadView() {
  View view;
  for (const char* key : kKeys) {
    const QString k = QString::fromLatin1(key);
    tRegistry reg(RegistryRoot::LocalMachine);
    std::optional<KeyView>& kv = view[k.toUpper()];
    if (!reg.OpenKeyReadOnly(k)) continue;
    kv.emplace();
    kv->names = reg.GetValueNames();
    for (const QString& n : kv->names) kv->by[n.toCaseFolded()] = ReadValue(reg, n);
  }
  return view;
}

std::vector<QByteArray> Lines(const QByteArray& data) {
  std::vector<QByteArray> lines;
  for (qsizetype from = 0; from < data.size();) {
    qsizetype end = data.indexOf('\n', from);
    end = end < 0 ? data.size() : end + 1;
    lines.push_back(data.mid(from, end - from));
    from = end;
  }
  return lines;
}

bool IsLineEnding(QByteArrayView tail) { return tail == "\n" || tail == "\r\n"; }

// Whether the old lines stand in the new file in their order, except at most `skips` of them
// (the longest common subsequence); the last old line may have got a line ending.
bool KeptInOrder(const std::vector<QByteArray>& before, const std::vector<QByteArray>& after, int skips) {
  auto same = [&](size_t i, size_t k) {
    if (after[k] == before[i]) return true;
    return i + 1 == before.size() && !before[i].endsWith('\n') && after[k].startsWith(before[i]) &&
           IsLineEnding(QByteArrayView(after[k]).sliced(before[i].size()));
  };
  std::vector<std::vector<int>> kept(before.size() + 1, std::vector<int>(after.size() + 1, 0));
  for (size_t i = 1; i <= before.size(); ++i)
    for (size_t k = 1; k <= after.size(); ++k)
      kept[i][k] = same(i - 1, k - 1) ? kept[i - 1][k - 1] + 1 : std::max(kept[i - 1][k], kept[i][k - 1]);
  return kept[before.size()][after.size()] + skips >= static_cast<int>(before.size());
}

[[noreturn]] void Fail(const char* what, const QByteArray& before, const QByteArray& after) {
  std::fprintf(stderr, "%s\n--- before ---\n%s\n--- after ---\n%s\n", what, before.toPercentEncoding(" \n\"[]=").constData(),
               after.toPercentEncoding(" \n\"[]=").constData());
  std::abort();
}

// The key file's folder, in memory where the machine has a memory file system; removed at the end.
QString Folder() {
  const QString base = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
  static QTemporaryDir folder(base + QStringLiteral("/talu-registry-fuzz-XXXXXX"));
  if (!folder.isValid()) std::abort();
  return folder.path();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const QString file = Folder() + QStringLiteral("/registry.txt");
  tRegistry::SetStorageFile(file);
  auto take = [&](QByteArray& out) {
    if (size == 0) return false;
    const size_t n = std::min<size_t>(data[0], size - 1);
    out = QByteArray(reinterpret_cast<const char*>(data) + 1, static_cast<qsizetype>(n));
    data += n + 1;
    size -= n + 1;
    return true;
  };
  if (size < 2) return 0;
  const int change = data[0] % 6;
  const QString key = QString::fromLatin1(kKeys[data[1] % 4]);
  data += 2;
  size -= 2;
  QByteArray nameBytes, value;
  if (!take(nameBytes) || !take(value)) return 0;
  const QString name = QString::fromUtf8(nameBytes);
  const QByteArray before(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  {
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(before) != before.size()) std::abort();
  }
  const View old = ReadView();

  // A key file that ends in a zero byte is what a copy that stopped leaves: it is never written.
  if (before.endsWith('\0')) {
    try {
      tRegistry reg(RegistryRoot::LocalMachine);
      if (reg.OpenKey(key, true)) reg.WriteInteger(QStringLiteral("A"), 1);
    } catch (const platform::ERegistryException&) {
    }
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly) || f.readAll() != before) Fail("a cut-off key file was written", before, before);
    return 0;
  }

  View expected = old;
  std::optional<KeyView>& kv = expected[key.toUpper()];
  // A missing key is made first: its section, with a blank line before and after it.
  qsizetype allowed = kv ? 0 : 3;
  if (!kv) kv.emplace();
  Read written;
  tRegistry reg(RegistryRoot::LocalMachine);
  if (!reg.OpenKey(key, true)) Fail("the key cannot be opened", before, before);
  int skips = 0;
  switch (change) {
    case 0:
      written = {RegistryDataType::String, QString::fromUtf8(value), 0, {}};
      reg.WriteString(name, written.text);
      break;
    case 1:
      written = {RegistryDataType::ExpandString, QString::fromUtf8(value), 0, {}};
      reg.WriteExpandString(name, written.text);
      break;
    case 2: {
      int32_t i = 0;
      std::memcpy(&i, value.leftJustified(4, '\0').constData(), 4);
      written = {RegistryDataType::Integer, {}, i, {}};
      reg.WriteInteger(name, i);
      break;
    }
    case 3:
      written = {RegistryDataType::Binary, {}, 0, value};
      reg.WriteBinaryData(name, value);
      break;
    case 4: {
      const qsizetype had = kv->names.size();
      kv->names.removeIf([&](const QString& n) { return n.compare(name, Qt::CaseInsensitive) == 0; });
      kv->by.erase(name.toCaseFolded());
      skips = static_cast<int>(had - kv->names.size());
      if (reg.DeleteValue(name) != (skips > 0)) Fail("the deletion answers wrong", before, before);
      break;
    }
    case 5: break;
  }
  if (change < 4) {
    const bool there = std::any_of(kv->names.begin(), kv->names.end(),
                                   [&](const QString& n) { return n.compare(name, Qt::CaseInsensitive) == 0; });
    if (!there) kv->names << name;
    skips = there ? 1 : 0;
    kv->by[name.toCaseFolded()] = written;
  }

  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) std::abort();
  const QByteArray after = f.readAll();
  const View now = ReadView();
  if (now != expected) Fail("the file reads otherwise than written", before, after);
  // A file in UTF-16 or UTF-32 is written back in UTF-8: its lines are compared only as read.
  const auto encoding = QStringConverter::encodingForData(before);
  if (encoding && *encoding != QStringConverter::Utf8) return 0;
  if (!KeptInOrder(Lines(before), Lines(after), skips)) Fail("a line not written was changed or moved", before, after);
  const qsizetype added = qsizetype(Lines(after).size()) + skips - qsizetype(Lines(before).size());
  if (change < 4) ++allowed;
  if (added > allowed) Fail("lines were added", before, after);
  return 0;
}
