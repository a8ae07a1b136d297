#include "platform/registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringConverter>
#include <cerrno>
#include <algorithm>
#include <map>
#include <optional>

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
// The file may also hold lines an administrator wrote by hand: comments, blank lines, lines of
// another form. A change keeps every line as it stands (its bytes, its line ending, its place)
// and changes only the lines of its own value or key.
struct KeyData {
  QString path;  // as first written
  std::vector<tRegistry::Value> values;
};
using Store = std::map<QString, KeyData>;  // by upper-cased path

// One line of the key file: its bytes as they stand, line ending included, and what a read
// makes of it.
struct Line {
  enum Kind { Other, Section, Entry };
  QByteArray bytes;
  Kind kind = Other;
  QString path;  // Section: the key's path as written; Entry: the path of the section it stands in
  tRegistry::Value value;  // Entry
};

struct KeyFile {
  std::vector<Line> lines;
  QByteArray newline = "\n";  // the file's own line ending (of its first line that has one)
};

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

// The line ending of a line of the key file ("\n" or "\r\n"); empty for a last line without one.
QByteArray LineEnding(const QByteArray& line) {
  return line.endsWith("\r\n") ? QByteArray("\r\n") : line.endsWith('\n') ? QByteArray("\n") : QByteArray();
}

// A value line ("Name"=...) read into `v`; false for any other line.
bool ParseValue(const QString& line, tRegistry::Value& v) {
  if (!line.startsWith(u'"')) return false;
  int pos = 0;
  if (!Unquote(line, pos, v.name) || pos >= line.size() || line[pos] != u'=') return false;
  const QString rest = line.mid(pos + 1);
  if (rest.startsWith(u'"')) {
    int p = 0;
    if (!Unquote(rest, p, v.text)) return false;
    v.type = RegistryDataType::String;
  } else if (rest.startsWith(QStringLiteral("expand:"))) {
    int p = 7;
    if (!Unquote(rest, p, v.text)) return false;
    v.type = RegistryDataType::ExpandString;
  } else if (rest.startsWith(QStringLiteral("dword:"))) {
    bool ok = false;
    v.integer = static_cast<int>(rest.mid(6).toUInt(&ok, 16));
    if (!ok) return false;
    v.type = RegistryDataType::Integer;
  } else if (rest.startsWith(QStringLiteral("hex:"))) {
    v.binary = QByteArray::fromHex(rest.mid(4).remove(u',').toLatin1());
    v.type = RegistryDataType::Binary;
  } else {
    v.type = RegistryDataType::Unknown;
    v.text = rest;
  }
  return true;
}

// The key file's lines, each with what a read makes of it. A line ends at "\n"; a "\r" before
// it belongs to the ending, as does one at the end of the file. The text is read as one stream, as a text stream reads it: a UTF-8
// byte-order mark at the start is no part of the first line (one further on is read as a
// character), and a file in UTF-16 or UTF-32 (marked so at its start) is read as its text and
// written back in UTF-8.
KeyFile Parse(QByteArray data) {
  KeyFile file;
  if (const auto encoding = QStringConverter::encodingForData(data); encoding && *encoding != QStringConverter::Utf8)
    data = QString(QStringDecoder(*encoding)(data)).toUtf8();
  QStringDecoder decode(QStringConverter::Utf8);
  file.lines.reserve(data.count('\n') + 1);
  bool newlineFound = false;
  bool inSection = false;
  QString section;  // the path of the section the lines stand in
  for (qsizetype from = 0; from < data.size();) {
    qsizetype end = data.indexOf('\n', from);
    end = end < 0 ? data.size() : end + 1;
    Line line;
    line.bytes = data.mid(from, end - from);
    from = end;
    const QByteArray ending = LineEnding(line.bytes);
    if (!newlineFound && !ending.isEmpty()) {
      file.newline = ending;
      newlineFound = true;
    }
    QString text = decode(line.bytes);
    // A "\r" at the very end of the file ends its last line too.
    text.chop(!ending.isEmpty() ? ending.size() : text.endsWith(u'\r') ? 1 : 0);
    if (text.startsWith(u'[') && text.endsWith(u']')) {
      line.kind = Line::Section;
      line.path = section = text.mid(1, text.size() - 2);
      inSection = true;
    } else if (inSection && ParseValue(text, line.value)) {
      line.kind = Line::Entry;
      line.path = section;
    }
    file.lines.push_back(std::move(line));
  }
  return file;
}

KeyFile ReadKeyFile() {
  QFile f(tRegistry::StorageFile());
  if (!f.open(QIODevice::ReadOnly)) return {};
  return Parse(f.readAll());
}

// The keys and values of the key file. A key whose section stands twice has the values of both.
Store Load() {
  Store store;
  KeyData* key = nullptr;
  KeyFile file = ReadKeyFile();
  for (Line& line : file.lines) {
    if (line.kind == Line::Section) {
      KeyData& k = store[line.path.toUpper()];
      if (k.path.isEmpty()) k.path = line.path;
      key = &k;
    } else if (line.kind == Line::Entry) {
      key->values.push_back(std::move(line.value));
    }
  }
  return store;
}

QByteArray ValueLine(const tRegistry::Value& v) {
  QString text = Quote(v.name) + u'=';
  switch (v.type) {
    case RegistryDataType::String: text += Quote(v.text); break;
    case RegistryDataType::ExpandString: text += QStringLiteral("expand:") + Quote(v.text); break;
    case RegistryDataType::Integer:
      text += QStringLiteral("dword:%1").arg(static_cast<uint32_t>(v.integer), 8, 16, QChar(u'0'));
      break;
    case RegistryDataType::Binary: text += QStringLiteral("hex:") + QString::fromLatin1(v.binary.toHex(',')); break;
    case RegistryDataType::Unknown: text += v.text; break;
  }
  return text.toUtf8();
}

// Whether the line is a section of the key `upperPath` or a value in one (keys compare as the read compares them).
bool InKey(const Line& line, const QString& upperPath) {
  return line.kind != Line::Other && line.path.toUpper() == upperPath;
}

// Gives the file's last line its line ending, so that a line can follow it (after a "\r" that
// ends it, only the "\n").
void EndLastLine(KeyFile& file) {
  if (file.lines.empty()) return;
  QByteArray& last = file.lines.back().bytes;
  if (!last.endsWith('\n')) last += last.endsWith('\r') ? QByteArray("\n") : file.newline;
}

// Adds the section of `path` at the end of the file, after a blank line, followed by one; its index.
size_t AppendSection(KeyFile& file, const QString& path) {
  EndLastLine(file);
  if (!file.lines.empty() && !file.lines.back().bytes.trimmed().isEmpty())
    file.lines.push_back({file.newline, Line::Other, {}, {}});
  file.lines.push_back({('[' + path + u']').toUtf8() + file.newline, Line::Section, path, {}});
  file.lines.push_back({file.newline, Line::Other, {}, {}});
  return file.lines.size() - 2;
}

// Adds the section of the key `path` unless the file has one; false when it has.
bool AddKey(KeyFile& file, const QString& path) {
  const QString upper = path.toUpper();
  for (const Line& line : file.lines)
    if (line.kind == Line::Section && InKey(line, upper)) return false;
  AppendSection(file, path);
  return true;
}

// Sets the value `v` of the key `path`: on the line the read takes it from, which keeps its
// name as written and its line ending, else on a new line after the key's last value (in the
// key's last section), else in a new section of the key.
void SetValue(KeyFile& file, const QString& path, tRegistry::Value v) {
  const QString upper = path.toUpper();
  std::optional<size_t> after;
  for (size_t i = 0; i < file.lines.size(); ++i) {
    Line& line = file.lines[i];
    if (!InKey(line, upper)) continue;
    if (line.kind == Line::Entry && line.value.name.compare(v.name, Qt::CaseInsensitive) == 0) {
      v.name = line.value.name;
      line.bytes = ValueLine(v) + LineEnding(line.bytes);
      line.value = std::move(v);
      return;
    }
    after = i;
  }
  if (!after) after = AppendSection(file, path);
  if (*after + 1 == file.lines.size()) EndLastLine(file);
  Line line{ValueLine(v) + LineEnding(file.lines[*after].bytes), Line::Entry, file.lines[*after].path, std::move(v)};
  file.lines.insert(file.lines.begin() + static_cast<std::ptrdiff_t>(*after) + 1, std::move(line));
}

// Removes every line of the value `name` of the key `path`, so that no copy of it written twice
// comes up in its place; false when there is none.
bool RemoveValue(KeyFile& file, const QString& path, const QString& name) {
  const QString upper = path.toUpper();
  const auto gone = std::remove_if(file.lines.begin(), file.lines.end(), [&](const Line& line) {
    return line.kind == Line::Entry && InKey(line, upper) && line.value.name.compare(name, Qt::CaseInsensitive) == 0;
  });
  if (gone == file.lines.end()) return false;
  file.lines.erase(gone, file.lines.end());
  return true;
}

// A failed write of the key file: the file and why, in German, as the settings file says it.
QString WriteErrorText(const QString& path, const QString& reason) {
  return QStringLiteral("Fehler beim Schreiben der Registrierungsdatei \"%1\".").arg(path) + u'\n' + reason;
}

[[noreturn]] void RaiseWriteError(const QString& path, const QString& reason) {
  throw ERegistryException(WriteErrorText(path, reason));
}

void Save(const KeyFile& file) {
  const QString path = tRegistry::StorageFile();
  QByteArray data;
  for (const Line& line : file.lines) data += line.bytes;
  if (const int error = WriteFileSafely(path, data); error != 0) RaiseWriteError(path, SystemErrorText(error));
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
  KeyFile file = ReadKeyFile();
  if (!change(file)) return false;
  Save(file);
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
      // False when another process made the key meanwhile.
      Update([&](KeyFile& file) { return AddKey(file, path); });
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
  // Only this value's line changes, in the file as it is under the lock: the values other
  // processes wrote since this one last read it stay, and so does every other line.
  Update([&](KeyFile& file) {
    SetValue(file, current_, std::move(v));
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
  return Update([&](KeyFile& file) { return RemoveValue(file, current_, name); });
}

}  // namespace platform
