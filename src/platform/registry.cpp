#include "platform/registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTextStream>
#include <cerrno>
#include <map>

#include <unistd.h>

#include "platform/filelock.h"
#include "platform/inifile.h"
#include "platform/safefile.h"
#include "platform/systemerror.h"

namespace platform {

namespace {

// Key file format (UTF-8 text, one key per section, as in an exported registry):
//   [HKEY_LOCAL_MACHINE\SOFTWARE\Maker\Settings]
//   "Name"="text"            "Name"=expand:"text"
//   "Name"=dword:00004000    "Name"=hex:01,02,ff
struct KeyData {
  QString path;  // as first written
  std::vector<tRegistry::Value> values;
};
using Store = std::map<QString, KeyData>;  // by upper-cased path

QString& StoragePath() {
  static QString path;
  return path;
}
bool& StorageReadOnly() {
  static bool ro = false;
  return ro;
}

QString DefaultStoragePath() {
  QString dir = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
  if (dir.isEmpty()) dir = QDir::homePath();
  return dir + QStringLiteral("/TALUViewer/registry.txt");
}

QString Quote(const QString& s) {
  QString out = QStringLiteral("\"");
  for (QChar c : s) {
    if (c == u'\\' || c == u'"') out += u'\\';
    if (c == u'\n') {
      out += QStringLiteral("\\n");
      continue;
    }
    out += c;
  }
  return out + u'"';
}

// Reads a quoted text starting at `pos` (at the opening quote); false when malformed.
bool Unquote(const QString& line, int& pos, QString& out) {
  if (pos >= line.size() || line[pos] != u'"') return false;
  ++pos;
  out.clear();
  while (pos < line.size()) {
    QChar c = line[pos++];
    if (c == u'"') return true;
    if (c == u'\\' && pos < line.size()) {
      QChar e = line[pos++];
      out += (e == u'n') ? QChar(u'\n') : e;
    } else {
      out += c;
    }
  }
  return false;
}

Store Load() {
  Store store;
  QFile f(tRegistry::StorageFile());
  if (!f.open(QIODevice::ReadOnly)) return store;
  QTextStream in(&f);
  in.setEncoding(QStringConverter::Utf8);
  KeyData* key = nullptr;
  while (!in.atEnd()) {
    const QString line = in.readLine();
    if (line.startsWith(u'[') && line.endsWith(u']')) {
      const QString path = line.mid(1, line.size() - 2);
      KeyData& k = store[path.toUpper()];
      if (k.path.isEmpty()) k.path = path;
      key = &k;
      continue;
    }
    if (!key || !line.startsWith(u'"')) continue;  // comments and stray lines
    int pos = 0;
    tRegistry::Value v;
    if (!Unquote(line, pos, v.name) || pos >= line.size() || line[pos] != u'=') continue;
    const QString rest = line.mid(pos + 1);
    if (rest.startsWith(u'"')) {
      int p = 0;
      if (!Unquote(rest, p, v.text)) continue;
      v.type = RegistryDataType::String;
    } else if (rest.startsWith(QStringLiteral("expand:"))) {
      int p = 7;
      if (!Unquote(rest, p, v.text)) continue;
      v.type = RegistryDataType::ExpandString;
    } else if (rest.startsWith(QStringLiteral("dword:"))) {
      bool ok = false;
      v.integer = static_cast<int>(rest.mid(6).toUInt(&ok, 16));
      if (!ok) continue;
      v.type = RegistryDataType::Integer;
    } else if (rest.startsWith(QStringLiteral("hex:"))) {
      v.binary = QByteArray::fromHex(rest.mid(4).remove(u',').toLatin1());
      v.type = RegistryDataType::Binary;
    } else {
      v.type = RegistryDataType::Unknown;
      v.text = rest;
    }
    key->values.push_back(std::move(v));
  }
  return store;
}

// A failed write of the key file: the file and why, in German, as the settings file says it.
QString WriteErrorText(const QString& path, const QString& reason) {
  return QStringLiteral("Fehler beim Schreiben der Registrierungsdatei \"%1\".").arg(path) + u'\n' + reason;
}

[[noreturn]] void RaiseWriteError(const QString& path, const QString& reason) {
  throw ERegistryException(WriteErrorText(path, reason));
}

void Save(const Store& store) {
  const QString path = tRegistry::StorageFile();
  QString text;
  for (const auto& [upper, key] : store) {
    text += u'[' + key.path + QStringLiteral("]\n");
    for (const auto& v : key.values) {
      text += Quote(v.name) + u'=';
      switch (v.type) {
        case RegistryDataType::String: text += Quote(v.text); break;
        case RegistryDataType::ExpandString: text += QStringLiteral("expand:") + Quote(v.text); break;
        case RegistryDataType::Integer:
          text += QStringLiteral("dword:%1").arg(static_cast<uint32_t>(v.integer), 8, 16, QChar(u'0'));
          break;
        case RegistryDataType::Binary: {
          QByteArray h = v.binary.toHex(',');
          text += QStringLiteral("hex:") + QString::fromLatin1(h);
          break;
        }
        case RegistryDataType::Unknown: text += v.text; break;
      }
      text += u'\n';
    }
    text += u'\n';
  }
  if (const int error = WriteFileSafely(path, text.toUtf8()); error != 0) RaiseWriteError(path, SystemErrorText(error));
}

// Reads the key file, lets `change` change it and writes it back, as one step between the
// processes of the program: under the file's lock (platform/filelock.h), on the file as it is
// now, so that a value another process wrote meanwhile is kept. `change` answers false when
// there is nothing to write. A failed lock or write raises ERegistryException naming the file
// and the reason.
template <class F>
bool Update(F change) {
  const QString path = tRegistry::StorageFile();
  // The lock file lies beside the key file: its folder is made first.
  const QString folder = QFileInfo(path).absolutePath();
  if (!QDir().mkpath(folder))
    RaiseWriteError(path, QStringLiteral("Der Ordner \"%1\" kann nicht angelegt werden.").arg(folder));
  FileLock lock(path);
  if (!lock.Locked()) RaiseWriteError(path, lock.FailureReason());
  // A key file that is there but cannot be read would be written over with this one change
  // alone, losing every other value in it.
  if (const QString why = IniFileNotRewritableReason(path); !why.isEmpty()) RaiseWriteError(path, why);
  Store store = Load();
  if (!change(store)) return false;
  Save(store);
  return true;
}

bool StorageWritable() {
  if (StorageReadOnly()) return false;
  const QFileInfo fi(tRegistry::StorageFile());
  if (fi.exists()) return fi.isWritable();
  QFileInfo dir(fi.absolutePath());
  while (!dir.exists() && !dir.isRoot()) dir = QFileInfo(dir.absolutePath());
  return dir.isWritable();
}

}  // namespace

ERegistryException::ERegistryException(const QString& message)
    : std::runtime_error(message.toStdString()) {}

tRegistry::tRegistry(RegistryRoot root) : root_(root) {}

void tRegistry::SetStorageFile(const QString& path, bool readOnly) {
  StoragePath() = path;
  StorageReadOnly() = readOnly;
}

QString tRegistry::StorageFile() {
  return StoragePath().isEmpty() ? DefaultStoragePath() : StoragePath();
}

QString tRegistry::StorageProblem() {
  if (StorageReadOnly()) return QStringLiteral("Die Datei ist schreibgeschützt.");
  // The file itself, else the nearest folder above it that exists (where it would be made).
  QString path = StorageFile();
  while (!QFileInfo::exists(path)) {
    const QString up = QFileInfo(path).absolutePath();
    if (up == path) return {};
    path = up;
  }
  if (::access(QFile::encodeName(path).constData(), W_OK) == 0) return {};
  const QString reason = SystemErrorText(errno);
  return path == StorageFile() ? reason
                               : QStringLiteral("Der Ordner \"%1\" kann nicht beschrieben werden: %2").arg(path, reason);
}

QString tRegistry::FullPath(const QString& key) const {
  QString k = key;
  QString base;
  if (k.startsWith(u'\\')) {
    k.remove(0, 1);
  } else if (!current_.isEmpty()) {
    base = current_;
  }
  if (base.isEmpty())
    base = root_ == RegistryRoot::LocalMachine ? QStringLiteral("HKEY_LOCAL_MACHINE")
                                               : QStringLiteral("HKEY_CURRENT_USER");
  while (k.endsWith(u'\\')) k.chop(1);
  return k.isEmpty() ? base : base + u'\\' + k;
}

bool tRegistry::KeyExists(const QString& key) const {
  const Store s = Load();
  return s.count(FullPath(key).toUpper()) > 0;
}

bool tRegistry::OpenKeyReadOnly(const QString& key) {
  const QString path = FullPath(key);
  const Store s = Load();
  if (!s.count(path.toUpper())) return false;
  current_ = path;
  writable_ = false;
  return true;
}

bool tRegistry::OpenKey(const QString& key, bool canCreate) {
  openFailure_.clear();
  if (!StorageWritable()) {
    const QString reason = StorageProblem();
    openFailure_ = WriteErrorText(StorageFile(), reason.isEmpty() ? QStringLiteral("Die Datei ist schreibgeschützt.") : reason);
    return false;
  }
  const QString path = FullPath(key);
  if (!Load().count(path.toUpper())) {
    if (!canCreate) return false;
    try {
      Update([&](Store& s) {
        KeyData& k = s[path.toUpper()];
        if (!k.path.isEmpty()) return false;  // made by another process meanwhile
        k.path = path;
        return true;
      });
    } catch (const ERegistryException& e) {
      openFailure_ = e.Message();
      return false;
    }
  }
  current_ = path;
  writable_ = true;
  return true;
}

void tRegistry::CloseKey() {
  current_.clear();
  writable_ = false;
}

const tRegistry::Value* tRegistry::Find(const QString& name) const {
  static thread_local Store cache;
  if (current_.isEmpty()) return nullptr;
  cache = Load();
  auto it = cache.find(current_.toUpper());
  if (it == cache.end()) return nullptr;
  for (const auto& v : it->second.values)
    if (v.name.compare(name, Qt::CaseInsensitive) == 0) return &v;
  return nullptr;
}

bool tRegistry::ValueExists(const QString& name) const { return Find(name) != nullptr; }

RegistryDataType tRegistry::GetDataType(const QString& name) const {
  const Value* v = Find(name);
  return v ? v->type : RegistryDataType::Unknown;
}

QStringList tRegistry::GetValueNames() const {
  QStringList names;
  if (current_.isEmpty()) return names;
  const Store s = Load();
  auto it = s.find(current_.toUpper());
  if (it == s.end()) return names;
  for (const auto& v : it->second.values) names << v.name;
  return names;
}

int tRegistry::ReadInteger(const QString& name) const {
  const Value* v = Find(name);
  if (!v || v->type != RegistryDataType::Integer)
    throw ERegistryException(QStringLiteral("Ungültiger Datentyp für: '%1'").arg(name));
  return v->integer;
}

QString tRegistry::ReadString(const QString& name) const {
  const Value* v = Find(name);
  if (!v) return {};  // a missing text reads as empty, as the original accessor did
  if (v->type != RegistryDataType::String && v->type != RegistryDataType::ExpandString)
    throw ERegistryException(QStringLiteral("Ungültiger Datentyp für: '%1'").arg(name));
  return v->text;
}

QByteArray tRegistry::ReadBinaryData(const QString& name) const {
  const Value* v = Find(name);
  if (!v || v->type != RegistryDataType::Binary)
    throw ERegistryException(QStringLiteral("Ungültiger Datentyp für: '%1'").arg(name));
  return v->binary;
}

void tRegistry::Write(Value v) {
  if (current_.isEmpty() || !writable_)
    throw ERegistryException(QStringLiteral("Fehler beim Setzen der Daten für: '%1'").arg(v.name));
  if (!StorageWritable()) {
    const QString reason = StorageProblem();
    RaiseWriteError(StorageFile(), reason.isEmpty() ? QStringLiteral("Die Datei ist schreibgeschützt.") : reason);
  }
  // Only this value changes, in the file as it is under the lock: the values other processes
  // wrote since this one last read it stay.
  Update([&](Store& s) {
    KeyData& k = s[current_.toUpper()];
    if (k.path.isEmpty()) k.path = current_;
    bool replaced = false;
    for (auto& old : k.values)
      if (old.name.compare(v.name, Qt::CaseInsensitive) == 0) {
        v.name = old.name;
        old = v;
        replaced = true;
      }
    if (!replaced) k.values.push_back(std::move(v));
    return true;
  });
}

void tRegistry::WriteInteger(const QString& name, int value) {
  Value v;
  v.name = name;
  v.type = RegistryDataType::Integer;
  v.integer = value;
  Write(std::move(v));
}

void tRegistry::WriteString(const QString& name, const QString& value) {
  Value v;
  v.name = name;
  v.type = RegistryDataType::String;
  v.text = value;
  Write(std::move(v));
}

void tRegistry::WriteExpandString(const QString& name, const QString& value) {
  Value v;
  v.name = name;
  v.type = RegistryDataType::ExpandString;
  v.text = value;
  Write(std::move(v));
}

void tRegistry::WriteBinaryData(const QString& name, const QByteArray& value) {
  Value v;
  v.name = name;
  v.type = RegistryDataType::Binary;
  v.binary = value;
  Write(std::move(v));
}

bool tRegistry::DeleteValue(const QString& name) {
  if (current_.isEmpty() || !writable_ || !StorageWritable()) return false;
  return Update([&](Store& s) {
    auto it = s.find(current_.toUpper());
    if (it == s.end()) return false;
    auto& vals = it->second.values;
    for (auto v = vals.begin(); v != vals.end(); ++v)
      if (v->name.compare(name, Qt::CaseInsensitive) == 0) {
        vals.erase(v);
        return true;
      }
    return false;
  });
}

}  // namespace platform
