#include "platform/inifile.h"

#include <sys/stat.h>

#include <QFile>
#include <QFileInfo>
#include <map>

#include "platform/safefile.h"

namespace platform {

namespace {

// Unicode code points of the bytes 0x80..0x9F in Windows-1252 (0 = not assigned).
constexpr char16_t k1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

struct Stamp {
  bool exists = false;
  dev_t dev = 0;
  ino_t ino = 0;
  off_t size = 0;
  int64_t mtimeSec = 0;
  int64_t mtimeNsec = 0;
  bool operator==(const Stamp&) const = default;
};

Stamp stampOf(const QString& fileName) {
  Stamp s;
  struct stat st {};
  if (::stat(QFile::encodeName(fileName).constData(), &st) != 0) return s;
  s.exists = true;
  s.dev = st.st_dev;
  s.ino = st.st_ino;
  s.size = st.st_size;
  s.mtimeSec = st.st_mtim.tv_sec;
  s.mtimeNsec = st.st_mtim.tv_nsec;
  return s;
}

enum class LineKind { Other, Section, Key };

struct ParsedLine {
  LineKind kind = LineKind::Other;
  QString name;   // section name or key
  QString value;  // value of a key line
};

ParsedLine parse(const QString& line) {
  ParsedLine p;
  const QString t = line.trimmed();
  if (t.isEmpty() || t.startsWith(u';')) return p;
  if (t.startsWith(u'[')) {
    p.kind = LineKind::Section;
    const qsizetype close = t.indexOf(u']');
    p.name = (close < 0 ? t.mid(1) : t.mid(1, close - 1)).trimmed();
    return p;
  }
  const qsizetype eq = t.indexOf(u'=');
  if (eq < 0) return p;
  p.kind = LineKind::Key;
  p.name = t.left(eq).trimmed();
  p.value = t.mid(eq + 1).trimmed();
  return p;
}

bool sameName(const QString& a, const QString& b) {
  return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool hasLineBreak(const QString& s) {
  return s.contains(u'\r') || s.contains(u'\n');
}

}  // namespace

QString DecodeWindows1252(const QByteArray& bytes) {
  QString out;
  out.reserve(bytes.size());
  for (char c : bytes) {
    const auto b = static_cast<uint8_t>(c);
    if (b >= 0x80 && b <= 0x9F && k1252High[b - 0x80] != 0)
      out.append(QChar(k1252High[b - 0x80]));
    else
      out.append(QChar(static_cast<char16_t>(b)));
  }
  return out;
}

QByteArray EncodeWindows1252(const QString& text) {
  QByteArray out;
  out.reserve(text.size());
  for (QChar ch : text) {
    const char16_t u = ch.unicode();
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
      out.append(static_cast<char>(u));
      continue;
    }
    char b = '?';
    for (int i = 0; i < 32; ++i) {
      if (k1252High[i] == u && u != 0) {
        b = static_cast<char>(0x80 + i);
        break;
      }
    }
    out.append(b);
  }
  return out;
}

// ---------------------------------------------------------------------------------------
// Typed reads and writes of the abstract file: all through ReadString and WriteString.

int32_t TCustomIniFile::ReadInteger(const QString& section, const QString& ident, int32_t def) {
  QString s = ReadString(section, ident, QString());
  int base = 10;
  if (s.size() > 2 && s[0] == u'0' && (s[1] == u'x' || s[1] == u'X')) {
    s = s.mid(2);
    base = 16;
  } else if (s.size() > 1 && s[0] == u'$') {
    s = s.mid(1);
    base = 16;
  }
  bool ok = false;
  const qlonglong v = s.toLongLong(&ok, base);
  if (!ok) return def;
  if (base == 16 && v >= 0 && v <= 0xFFFFFFFFLL) return static_cast<int32_t>(static_cast<uint32_t>(v));
  if (v < INT32_MIN || v > INT32_MAX) return def;
  return static_cast<int32_t>(v);
}

void TCustomIniFile::WriteInteger(const QString& section, const QString& ident, int32_t value) {
  WriteString(section, ident, QString::number(value));
}

bool TCustomIniFile::ReadBool(const QString& section, const QString& ident, bool def) {
  return ReadInteger(section, ident, def ? 1 : 0) != 0;
}

void TCustomIniFile::WriteBool(const QString& section, const QString& ident, bool value) {
  WriteString(section, ident, value ? QStringLiteral("1") : QStringLiteral("0"));
}

namespace {
const QString kDateFormat = QStringLiteral("dd.MM.yyyy");
const QString kTimeFormat = QStringLiteral("HH:mm:ss");
}  // namespace

QDate TCustomIniFile::ReadDate(const QString& section, const QString& ident, const QDate& def) {
  const QDate d = QDate::fromString(ReadString(section, ident, QString()), kDateFormat);
  return d.isValid() ? d : def;
}

QDateTime TCustomIniFile::ReadDateTime(const QString& section, const QString& ident,
                                       const QDateTime& def) {
  const QDateTime d = QDateTime::fromString(ReadString(section, ident, QString()),
                                            kDateFormat + u' ' + kTimeFormat);
  return d.isValid() ? d : def;
}

double TCustomIniFile::ReadFloat(const QString& section, const QString& ident, double def) {
  QString s = ReadString(section, ident, QString());
  s.replace(u',', u'.');
  bool ok = false;
  const double v = s.toDouble(&ok);
  return ok ? v : def;
}

QTime TCustomIniFile::ReadTime(const QString& section, const QString& ident, const QTime& def) {
  const QTime t = QTime::fromString(ReadString(section, ident, QString()), kTimeFormat);
  return t.isValid() ? t : def;
}

void TCustomIniFile::WriteDate(const QString& section, const QString& ident, const QDate& value) {
  WriteString(section, ident, value.toString(kDateFormat));
}

void TCustomIniFile::WriteDateTime(const QString& section, const QString& ident,
                                   const QDateTime& value) {
  WriteString(section, ident, value.toString(kDateFormat + u' ' + kTimeFormat));
}

void TCustomIniFile::WriteFloat(const QString& section, const QString& ident, double value) {
  WriteString(section, ident, QString::number(value, 'g', 15));
}

void TCustomIniFile::WriteTime(const QString& section, const QString& ident, const QTime& value) {
  WriteString(section, ident, value.toString(kTimeFormat));
}

bool TCustomIniFile::SectionExists(const QString& section) {
  return !ReadSection(section).isEmpty();
}

bool TCustomIniFile::ValueExists(const QString& section, const QString& ident) {
  for (const QString& key : ReadSection(section))
    if (sameName(key, ident)) return true;
  return false;
}

// ---------------------------------------------------------------------------------------
// The plain profile file.

struct TIniFile::Data {
  QStringList lines;
  Stamp stamp;
  bool loaded = false;

  // Index of the header line of the first section with that name, -1 when absent.
  qsizetype findSection(const QString& section) const {
    for (qsizetype i = 0; i < lines.size(); ++i) {
      const ParsedLine p = parse(lines[i]);
      if (p.kind == LineKind::Section && sameName(p.name, section)) return i;
    }
    return -1;
  }
  // One past the last line belonging to the section whose header is at `header`.
  qsizetype sectionEnd(qsizetype header) const {
    for (qsizetype i = header + 1; i < lines.size(); ++i)
      if (parse(lines[i]).kind == LineKind::Section) return i;
    return lines.size();
  }
  // Index of the key's line inside the section, -1 when absent.
  qsizetype findKey(qsizetype header, const QString& ident) const {
    const qsizetype end = sectionEnd(header);
    for (qsizetype i = header + 1; i < end; ++i) {
      const ParsedLine p = parse(lines[i]);
      if (p.kind == LineKind::Key && sameName(p.name, ident)) return i;
    }
    return -1;
  }
};

TIniFile::TIniFile(const QString& fileName) : TCustomIniFile(fileName), d_(new Data) {}
TIniFile::~TIniFile() = default;

namespace {

QStringList readLines(const QString& fileName) {
  QFile f(fileName);
  if (!f.open(QIODevice::ReadOnly)) return {};
  const QString text = DecodeWindows1252(f.readAll());
  QStringList lines = text.split(u'\n');
  for (QString& l : lines)
    if (l.endsWith(u'\r')) l.chop(1);
  // A final line break leaves one empty piece behind: it is not a line of its own.
  if (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();
  return lines;
}

void writeLines(const QString& fileName, const QStringList& lines) {
  QByteArray bytes;
  for (const QString& l : lines) {
    bytes += EncodeWindows1252(l);
    bytes += "\r\n";
  }
  if (WriteFileSafely(fileName, bytes) != 0)
    throw IniFileError(QStringLiteral("Fehler beim Schreiben der Einstellungsdatei \"%1\".").arg(fileName));
}

QString batchKey(const QString& fileName) { return QFileInfo(fileName).absoluteFilePath(); }

}  // namespace

struct TIniFileBatch::Data {
  QString fileName;
  QStringList lines;
  bool loaded = false;
  bool dirty = false;
};

namespace {
// The open batches by absolute file name (main thread only, like the settings themselves).
std::map<QString, TIniFileBatch::Data*>& batches() {
  static std::map<QString, TIniFileBatch::Data*> open;
  return open;
}
TIniFileBatch::Data* batchOf(const QString& fileName) {
  auto& open = batches();
  if (open.empty()) return nullptr;
  const auto it = open.find(batchKey(fileName));
  return it == open.end() ? nullptr : it->second;
}
}  // namespace

TIniFileBatch::TIniFileBatch(const QString& fileName) : d_(new Data) {
  d_->fileName = fileName;
  const QString key = batchKey(fileName);
  if (batches().count(key) != 0)
    throw IniFileError(QStringLiteral("Die Einstellungsdatei \"%1\" wird bereits gesammelt geschrieben.").arg(fileName));
  batches()[key] = d_.get();
}

TIniFileBatch::~TIniFileBatch() { batches().erase(batchKey(d_->fileName)); }

bool TIniFileBatch::Pending() const { return d_->dirty; }

void TIniFileBatch::Commit() {
  if (!d_->dirty) return;
  d_->dirty = false;  // a failed write is not tried again by a later commit
  writeLines(d_->fileName, d_->lines);
}

void TIniFile::refresh() {
  if (TIniFileBatch::Data* batch = batchOf(FileName())) {
    // The batch holds the file as this and every other object on it has changed it.
    if (!batch->loaded) {
      batch->lines = readLines(FileName());
      batch->loaded = true;
    }
    d_->lines = batch->lines;
    d_->loaded = false;  // after the batch, the file is read again
    return;
  }
  const Stamp now = stampOf(FileName());
  if (d_->loaded && now == d_->stamp) return;
  d_->lines.clear();
  d_->stamp = now;
  d_->loaded = true;
  if (!now.exists) return;
  d_->lines = readLines(FileName());
}

void TIniFile::save() {
  if (TIniFileBatch::Data* batch = batchOf(FileName())) {
    batch->lines = d_->lines;
    batch->loaded = true;
    batch->dirty = true;
    return;
  }
  // Whatever happens, the next read looks at the file again.
  d_->loaded = false;
  writeLines(FileName(), d_->lines);
}

QString TIniFile::ReadString(const QString& section, const QString& ident, const QString& def) {
  refresh();
  const qsizetype h = d_->findSection(section);
  if (h < 0) return def;
  const qsizetype k = d_->findKey(h, ident);
  if (k < 0) return def;
  return parse(d_->lines[k]).value;
}

void TIniFile::WriteString(const QString& section, const QString& ident, const QString& value) {
  if (section.trimmed().isEmpty() || hasLineBreak(section) || section.contains(u']'))
    throw IniFileError(QStringLiteral("Ungültiger Abschnittsname \"%1\".").arg(section));
  const QString key = ident.trimmed();
  if (key.isEmpty() || hasLineBreak(ident) || key.contains(u'=') || key.startsWith(u'[') ||
      key.startsWith(u';'))
    throw IniFileError(QStringLiteral("Ungültiger Schlüsselname \"%1\".").arg(ident));
  // A value is one line: line breaks would split it and could forge keys or sections.
  QString v = value;
  v.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
  v.replace(u'\r', u' ');
  v.replace(u'\n', u' ');
  const QString line = key + u'=' + v;

  refresh();
  const qsizetype h = d_->findSection(section);
  if (h < 0) {
    if (!d_->lines.isEmpty() && !d_->lines.back().trimmed().isEmpty()) d_->lines.append(QString());
    d_->lines.append(u'[' + section.trimmed() + u']');
    d_->lines.append(line);
  } else {
    const qsizetype k = d_->findKey(h, ident);
    if (k >= 0) {
      // The stored spelling of the key stays.
      const ParsedLine old = parse(d_->lines[k]);
      d_->lines[k] = old.name + u'=' + v;
    } else {
      // Behind the last key of the section, before the blank lines that end it.
      qsizetype at = d_->sectionEnd(h);
      while (at > h + 1 && d_->lines[at - 1].trimmed().isEmpty()) --at;
      d_->lines.insert(at, line);
    }
  }
  save();
}

QStringList TIniFile::ReadSection(const QString& section) {
  refresh();
  QStringList keys;
  const qsizetype h = d_->findSection(section);
  if (h < 0) return keys;
  const qsizetype end = d_->sectionEnd(h);
  for (qsizetype i = h + 1; i < end; ++i) {
    const ParsedLine p = parse(d_->lines[i]);
    if (p.kind == LineKind::Key) keys << p.name;
  }
  return keys;
}

QStringList TIniFile::ReadSections() {
  refresh();
  QStringList names;
  for (const QString& l : d_->lines) {
    const ParsedLine p = parse(l);
    if (p.kind == LineKind::Section) names << p.name;
  }
  return names;
}

QStringList TIniFile::ReadSectionValues(const QString& section) {
  refresh();
  QStringList values;
  const qsizetype h = d_->findSection(section);
  if (h < 0) return values;
  const qsizetype end = d_->sectionEnd(h);
  for (qsizetype i = h + 1; i < end; ++i) {
    const ParsedLine p = parse(d_->lines[i]);
    if (p.kind == LineKind::Key) values << p.name + u'=' + p.value;
  }
  return values;
}

void TIniFile::EraseSection(const QString& section) {
  refresh();
  qsizetype h = d_->findSection(section);
  if (h < 0) return;
  while (h >= 0) {
    const qsizetype end = d_->sectionEnd(h);
    d_->lines.remove(h, end - h);
    h = d_->findSection(section);
  }
  // The blank line that separated an erased last section goes with it.
  while (!d_->lines.isEmpty() && d_->lines.back().trimmed().isEmpty()) d_->lines.removeLast();
  save();
}

void TIniFile::DeleteKey(const QString& section, const QString& ident) {
  refresh();
  const qsizetype h = d_->findSection(section);
  if (h < 0) return;
  const qsizetype k = d_->findKey(h, ident);
  if (k < 0) return;
  d_->lines.removeAt(k);
  save();
}

void TIniFile::UpdateFile() {}

}  // namespace platform
