#include "platform/inifile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "platform/filelock.h"
#include "platform/safefile.h"
#include "platform/systemerror.h"

#include <cerrno>

namespace platform {

namespace {

// Unicode code points of the bytes 0x80..0x9F in Windows-1252. The five bytes the code page
// leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) stand for the C1 controls of the same number,
// as in the program's code-page layer: every byte of a file survives reading and writing back.
constexpr char16_t k1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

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

// A value the code page cannot hold is stored twice: under its key as the code page holds it
// (every other character a '?'), which is what an older program reads, and under the key with
// "_UTF8" appended, percent-encoded UTF-8, as the recent files are kept. The second belongs to
// the first only while the first still is the code page's form of it: a key written since by a
// program that knows nothing of the second wins.
constexpr QLatin1String kUnicodeSuffix("_UTF8");

QString unicodeKey(const QString& key) { return key + kUnicodeSuffix; }

bool fitsCodePage(const QString& value) { return DecodeWindows1252(EncodeWindows1252(value)) == value; }

QString codePageForm(const QString& value) { return DecodeWindows1252(EncodeWindows1252(value)); }

QString unicodeForm(const QString& value) {
  return QString::fromLatin1(value.toUtf8().toPercentEncoding("/ "));
}

// The value kept beside `plain` (a key's value as read), when `stored` is its second form.
std::optional<QString> unicodeValue(const QString& plain, const QString& stored) {
  const QString value = QString::fromUtf8(QByteArray::fromPercentEncoding(stored.toLatin1())).trimmed();
  if (value.isEmpty() || fitsCodePage(value) || codePageForm(value) != plain) return std::nullopt;
  return value;
}

}  // namespace

QString DecodeWindows1252(const QByteArray& bytes) {
  QString out;
  out.reserve(bytes.size());
  for (char c : bytes) {
    const auto b = static_cast<uint8_t>(c);
    if (b >= 0x80 && b <= 0x9F)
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
      if (k1252High[i] == u) {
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
  // Settings written by the earlier program hold the German decimal comma. Infinity,
  // not-a-number and a value beyond the double range are no number, as in every number
  // read from a file.
  QString s = ReadString(section, ident, QString());
  s.replace(u',', u'.');
  bool ok = false;
  const double v = s.toDouble(&ok);
  return ok && std::isfinite(v) ? v : def;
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

// A file that is there but cannot be read, or that is read-only, is never written over: its
// contents would be replaced by what this process could make of it.
QString IniFileNotRewritableReason(const QString& fileName) {
  const QByteArray path = QFile::encodeName(fileName);
  struct stat st {};
  if (::stat(path.constData(), &st) != 0) return {};  // a new file
  const int fd = ::open(path.constData(), O_RDONLY);
  if (fd < 0) return SystemErrorText(errno);
  // A settings file is text that ends with its last line: a zero byte at its end is what a copy
  // that stopped inside a file already at its full size leaves (zero bytes inside a line may be
  // another program's and are kept). Such a file is kept as it is for a repair, never rewritten
  // from what could be read of it.
  char last = 1;
  const bool zeros = st.st_size > 0 && ::lseek(fd, -1, SEEK_END) >= 0 && ::read(fd, &last, 1) == 1 && last == 0;
  ::close(fd);
  if (zeros) return QStringLiteral("Die Datei ist beschädigt: sie enthält Nullbytes (eine abgebrochene Kopie).");
  if ((st.st_mode & 0222) == 0 || ::access(path.constData(), W_OK) != 0)
    return QStringLiteral("Die Datei ist schreibgeschützt.");
  return {};
}

namespace {

// Line editing shared by the profile file, the batch and the merge of a write-back.

// Index of the header line of the first section with that name, -1 when absent.
qsizetype findSection(const QStringList& lines, const QString& section) {
  for (qsizetype i = 0; i < lines.size(); ++i) {
    const ParsedLine p = parse(lines[i]);
    if (p.kind == LineKind::Section && sameName(p.name, section)) return i;
  }
  return -1;
}

// One past the last line belonging to the section whose header is at `header`.
qsizetype sectionEnd(const QStringList& lines, qsizetype header) {
  for (qsizetype i = header + 1; i < lines.size(); ++i)
    if (parse(lines[i]).kind == LineKind::Section) return i;
  return lines.size();
}

// Index of the key's line inside the section, -1 when absent.
qsizetype findKey(const QStringList& lines, qsizetype header, const QString& ident) {
  const qsizetype end = sectionEnd(lines, header);
  for (qsizetype i = header + 1; i < end; ++i) {
    const ParsedLine p = parse(lines[i]);
    if (p.kind == LineKind::Key && sameName(p.name, ident)) return i;
  }
  return -1;
}

// Sets the key (trimmed, checked) to the one-line value `v`.
void setValue(QStringList& lines, const QString& section, const QString& key, const QString& v) {
  const qsizetype h = findSection(lines, section);
  if (h < 0) {
    if (!lines.isEmpty() && !lines.back().trimmed().isEmpty()) lines.append(QString());
    lines.append(u'[' + section.trimmed() + u']');
    lines.append(key + u'=' + v);
    return;
  }
  const qsizetype k = findKey(lines, h, key);
  if (k >= 0) {
    // The stored spelling of the key stays.
    const ParsedLine old = parse(lines[k]);
    lines[k] = old.name + u'=' + v;
    return;
  }
  // Behind the last key of the section, before the blank lines that end it.
  qsizetype at = sectionEnd(lines, h);
  while (at > h + 1 && lines[at - 1].trimmed().isEmpty()) --at;
  lines.insert(at, key + u'=' + v);
}

// Removes the lines [from, end) of a section; when they ended the file, the blank lines before
// them go too.
void removeLines(QStringList& lines, qsizetype from, qsizetype end) {
  const bool last = end == lines.size();
  lines.remove(from, end - from);
  if (last)
    while (!lines.isEmpty() && lines.back().trimmed().isEmpty()) lines.removeLast();
}

// Removes every line of the key (any letter case) from every section of that name: a later
// line or section that the reads did not see would otherwise show the key again.
bool deleteKey(QStringList& lines, const QString& section, const QString& ident) {
  bool changed = false;
  bool inSection = false;
  for (qsizetype i = 0; i < lines.size(); ++i) {
    const ParsedLine p = parse(lines[i]);
    if (p.kind == LineKind::Section) {
      inSection = sameName(p.name, section);
    } else if (inSection && p.kind == LineKind::Key && sameName(p.name, ident)) {
      lines.removeAt(i--);
      changed = true;
    }
  }
  return changed;
}

// Every section of the name after the first (`first`, the one the reads see) loses its keys, and
// goes when nothing but blank lines is left in it: a section written whole replaces all of them.
bool dropLaterSections(QStringList& lines, const QString& section, qsizetype first) {
  bool changed = false;
  for (qsizetype h = first < 0 ? -1 : sectionEnd(lines, first); h >= 0 && h < lines.size();) {
    const ParsedLine head = parse(lines[h]);
    if (head.kind != LineKind::Section || !sameName(head.name, section)) {
      h = sectionEnd(lines, h);
      continue;
    }
    qsizetype end = sectionEnd(lines, h);
    bool empty = true;
    for (qsizetype i = h + 1; i < end; ++i) {
      const ParsedLine p = parse(lines[i]);
      if (p.kind == LineKind::Key) {
        lines.removeAt(i--);
        --end;
        changed = true;
      } else if (!lines[i].trimmed().isEmpty()) {
        empty = false;
      }
    }
    if (empty) {
      removeLines(lines, h, end);
      changed = true;
      continue;
    }
    h = end;
  }
  return changed;
}

// Gives the first section of the name exactly the keys of `values` (pairs of a checked key and a
// one-line value), changing only the lines whose key goes or whose value differs; every later
// section of the name loses its keys.
bool rewriteSection(QStringList& lines, const QString& section,
                    const std::vector<std::pair<QString, QString>>& values) {
  const qsizetype h = findSection(lines, section);
  if (h < 0 && values.empty()) return false;
  const auto wanted = [&](const QString& key) -> const QString* {
    for (const auto& [k, v] : values)
      if (sameName(k, key)) return &v;
    return nullptr;
  };
  bool changed = false;
  std::vector<QString> present;  // the keys the reads see in the section (the first line of a name)
  if (h >= 0) {
    qsizetype end = sectionEnd(lines, h);
    for (qsizetype i = h + 1; i < end; ++i) {
      const ParsedLine p = parse(lines[i]);
      if (p.kind != LineKind::Key) continue;
      bool seen = false;
      for (const QString& k : present) seen = seen || sameName(k, p.name);
      // A later line of a key goes in any case: a kept key keeps its first line only, and a
      // dropped key must not come back through a line that the reads would see next.
      const QString* v = seen ? nullptr : wanted(p.name);
      if (!seen) present.push_back(p.name);
      if (!v) {
        lines.removeAt(i);
        --i;
        --end;
        changed = true;
      } else if (p.value != v->trimmed()) {
        lines[i] = p.name + u'=' + *v;
        changed = true;
      }
    }
  }
  for (const auto& [k, v] : values) {
    bool seen = false;
    for (const QString& p : present) seen = seen || sameName(p, k);
    if (seen) continue;
    present.push_back(k);
    setValue(lines, section, k, v);
    changed = true;
  }
  if (h >= 0 && dropLaterSections(lines, section, h)) changed = true;
  if (values.empty()) {
    // Nothing left to keep: the section goes when it holds no other line either.
    const qsizetype end = sectionEnd(lines, h);
    bool empty = true;
    for (qsizetype i = h + 1; i < end && empty; ++i) empty = lines[i].trimmed().isEmpty();
    if (empty) {
      removeLines(lines, h, end);
      changed = true;
    }
  }
  return changed;
}

bool eraseSection(QStringList& lines, const QString& section) {
  qsizetype h = findSection(lines, section);
  if (h < 0) return false;
  while (h >= 0) {
    const qsizetype end = sectionEnd(lines, h);
    lines.remove(h, end - h);
    h = findSection(lines, section);
  }
  // The blank line that separated an erased last section goes with it.
  while (!lines.isEmpty() && lines.back().trimmed().isEmpty()) lines.removeLast();
  return true;
}

// The keys of a file as the reads see them: the first section of a name, the first key of a
// name in it. Names are compared ignoring case.
struct KeyMap {
  struct Entry {
    QString section;
    QString key;
    QString value;
  };
  std::vector<Entry> entries;  // in file order
  std::map<QString, size_t> index;

  static QString id(const QString& section, const QString& key) {
    return section.toCaseFolded() + u'\n' + key.toCaseFolded();
  }
  explicit KeyMap(const QStringList& lines) {
    std::map<QString, bool> seenSection;
    bool inFirst = false;
    QString current;
    for (const QString& l : lines) {
      const ParsedLine p = parse(l);
      if (p.kind == LineKind::Section) {
        current = p.name;
        const QString folded = p.name.toCaseFolded();
        inFirst = seenSection.count(folded) == 0;
        seenSection[folded] = true;
      } else if (p.kind == LineKind::Key && inFirst) {
        const QString k = id(current, p.name);
        if (index.count(k) != 0) continue;
        index[k] = entries.size();
        entries.push_back({current, p.name, p.value});
      }
    }
  }
  const Entry* find(const QString& section, const QString& key) const {
    const auto it = index.find(id(section, key));
    return it == index.end() ? nullptr : &entries[it->second];
  }
  bool hasSection(const QString& section) const {
    for (const Entry& e : entries)
      if (sameName(e.section, section)) return true;
    return false;
  }
};

// The values of a file as the reads see them: a key and its UTF-8 second form are one value
// (the second form is no key of its own here); a "_UTF8" line that is no second form of its key
// is a key like any other.
struct ValueMap {
  struct Entry {
    QString section;
    QString key;
    QString value;                  // as the reads answer it
    QString plain;                  // the key's line's value
    std::optional<QString> second;  // the second form's line's value, when it belongs to the key
  };
  std::vector<Entry> entries;  // in file order
  std::map<QString, size_t> index;
  std::map<QString, bool> rawKeys;  // every key line the reads see, second forms included

  explicit ValueMap(const QStringList& lines) {
    const KeyMap keys(lines);
    for (const KeyMap::Entry& e : keys.entries) rawKeys[KeyMap::id(e.section, e.key)] = true;
    for (const KeyMap::Entry& e : keys.entries) {
      if (e.key.endsWith(kUnicodeSuffix, Qt::CaseInsensitive))
        if (const KeyMap::Entry* owner = keys.find(e.section, e.key.chopped(kUnicodeSuffix.size()));
            owner && unicodeValue(owner->value, e.value))
          continue;  // the second form of `owner`
      Entry v{e.section, e.key, e.value, e.value, std::nullopt};
      if (const KeyMap::Entry* u = keys.find(e.section, unicodeKey(e.key)))
        if (const auto value = unicodeValue(e.value, u->value)) {
          v.value = *value;
          v.second = u->value;
        }
      index[KeyMap::id(e.section, e.key)] = entries.size();
      entries.push_back(std::move(v));
    }
  }
  const Entry* find(const QString& section, const QString& key) const {
    const auto it = index.find(KeyMap::id(section, key));
    return it == index.end() ? nullptr : &entries[it->second];
  }
  bool hasLine(const QString& section, const QString& key) const {
    return rawKeys.count(KeyMap::id(section, key)) != 0;
  }
  // True when the line of `key` is the second form of another key.
  bool isSecondForm(const QString& section, const QString& key) const {
    return hasLine(section, key) && !find(section, key);
  }
};

// Carries this process's changes (base -> mine) over to the file as it is now (theirs): a key
// this process set or changed gets its value, a key it removed goes, and every other key keeps
// what is in the file, whoever wrote it, or stays away when another process removed it. Lines
// nobody changed stay as they are. `read` is the file as this process read it (the sections it
// held more than once, the keys another process can have removed since). A key and its UTF-8
// second form are one value throughout: both lines are taken, kept or removed together, so that
// no key ends with one process's line and the other's second form.
QStringList mergeLines(const QStringList& read, const QStringList& base, const QStringList& mine,
                       const QStringList& theirs) {
  const ValueMap b(base), m(mine), r(read);
  QStringList result = theirs;
  // A section this process made single (written whole or erased) is single in the result too,
  // so that no key of a later copy shows once the first is gone.
  const auto headers = [](const QStringList& lines) {
    std::map<QString, int> count;
    for (const QString& l : lines)
      if (const ParsedLine p = parse(l); p.kind == LineKind::Section) ++count[p.name.toCaseFolded()];
    return count;
  };
  const std::map<QString, int> inBase = headers(read), inMine = headers(mine);
  for (const auto& [name, n] : inBase) {
    const auto it = inMine.find(name);
    const int left = it == inMine.end() ? 0 : it->second;
    if (n > 1 && left <= 1) dropLaterSections(result, name, findSection(result, name));
  }
  const auto changedHere = [&](const QString& section, const QString& key) {
    const ValueMap::Entry* before = b.find(section, key);
    const ValueMap::Entry* now = m.find(section, key);
    return !before != !now || (before && before->value != now->value);
  };
  for (const ValueMap::Entry& e : m.entries) {
    const ValueMap now(result);
    const ValueMap::Entry* there = now.find(e.section, e.key);
    if (there && there->value == e.value) continue;  // already so: the lines stay as they are
    // Not changed here: theirs stays, both lines of it, and so does a removal of a key the file
    // held when read (a delete, an erased section, a section written whole without it).
    if (!changedHere(e.section, e.key) && (there || r.find(e.section, e.key))) continue;
    setValue(result, e.section, e.key, e.plain);
    // The second form goes with it: this process's, or none (one another process wrote beside
    // the key meanwhile would be read in its place). A "_UTF8" key of its own here is left to
    // its own turn.
    const QString second = unicodeKey(e.key);
    if (e.second)
      setValue(result, e.section, second, *e.second);
    else if (!m.hasLine(e.section, second))
      deleteKey(result, e.section, second);
  }
  for (const ValueMap::Entry& e : b.entries) {
    if (m.find(e.section, e.key)) continue;
    // Removed here. A "_UTF8" line that is now the second form of another process's value
    // belongs to that value and stays.
    if (!ValueMap(result).isSecondForm(e.section, e.key)) deleteKey(result, e.section, e.key);
    if (!m.hasLine(e.section, unicodeKey(e.key))) deleteKey(result, e.section, unicodeKey(e.key));
    // A section this process erased goes when nothing else keeps a key in it.
    const auto inSection = [&](const ValueMap::Entry& x) { return sameName(x.section, e.section); };
    if (std::any_of(m.entries.begin(), m.entries.end(), inSection) || KeyMap(result).hasSection(e.section)) continue;
    const qsizetype h = findSection(result, e.section);
    if (h < 0) continue;
    const qsizetype end = sectionEnd(result, h);
    bool empty = true;
    for (qsizetype i = h + 1; i < end && empty; ++i) empty = result[i].trimmed().isEmpty();
    if (!empty) continue;
    result.remove(h, end - h);
    while (!result.isEmpty() && result.back().trimmed().isEmpty()) result.removeLast();
  }
  return result;
}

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

[[noreturn]] void raiseWriteError(const QString& fileName, const QString& reason) {
  throw IniFileError(QStringLiteral("Fehler beim Schreiben der Einstellungsdatei \"%1\".").arg(fileName), reason,
                     fileName);
}

void checkRewritable(const QString& fileName) {
  const QString reason = IniFileNotRewritableReason(fileName);
  if (!reason.isEmpty()) raiseWriteError(fileName, reason);
}

void writeLines(const QString& fileName, const QStringList& lines) {
  checkRewritable(fileName);
  QByteArray bytes;
  for (const QString& l : lines) {
    bytes += EncodeWindows1252(l);
    bytes += "\r\n";
  }
  if (const int error = WriteFileSafely(fileName, bytes); error != 0) raiseWriteError(fileName, SystemErrorText(error));
}

QString batchKey(const QString& fileName) { return QFileInfo(fileName).absoluteFilePath(); }

}  // namespace

// ---------------------------------------------------------------------------------------
// Snapshot and batch.

TIniFileSnapshot TIniFileSnapshot::Read(const QString& fileName) {
  TIniFileSnapshot s;
  s.lines_ = readLines(fileName);
  s.taken_ = true;
  return s;
}

struct TIniFileBatch::Data {
  QString fileName;
  QStringList lines;
  QStringList read;         // the file as this process read it (a snapshot)
  QStringList base;         // what the merge compares against: the snapshot's own values, else `read`
  QStringList loadedLines;  // the file as the batch first read it
  bool hasBase = false;
  bool loaded = false;
  bool dirty = false;
};

void TIniFileSnapshot::SetOwnValues(const TIniFileBatch& batch) {
  own_ = batch.d_->lines;
  hasOwn_ = true;
}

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

TIniFileBatch::TIniFileBatch(const QString& fileName, const TIniFileSnapshot& base) : d_(new Data) {
  d_->fileName = fileName;
  if (base.Taken()) {
    d_->read = base.lines_;
    d_->base = base.hasOwn_ ? base.own_ : base.lines_;
    d_->hasBase = true;
  }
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
  FileLock lock(d_->fileName);
  if (!lock.Locked()) raiseWriteError(d_->fileName, lock.FailureReason());
  const QStringList theirs = readLines(d_->fileName);
  // Unchanged since this process read it: its own contents go out as they are.
  const bool unchanged = theirs == (d_->hasBase ? d_->read : d_->loadedLines);
  const QStringList& base = d_->hasBase ? d_->base : d_->loadedLines;
  QStringList result =
      unchanged ? d_->lines : mergeLines(d_->hasBase ? d_->read : d_->loadedLines, base, d_->lines, theirs);
  writeLines(d_->fileName, result);
}

// ---------------------------------------------------------------------------------------
// The plain profile file.

struct TIniFile::Data {
  QStringList lines;
  Stamp stamp;
  bool loaded = false;
};

TIniFile::TIniFile(const QString& fileName) : TCustomIniFile(fileName), d_(new Data) {}
TIniFile::~TIniFile() = default;

void TIniFile::refresh() {
  if (TIniFileBatch::Data* batch = batchOf(FileName())) {
    // The batch holds the file as this and every other object on it has changed it.
    if (!batch->loaded) {
      batch->lines = readLines(FileName());
      batch->loadedLines = batch->lines;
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

void TIniFile::change(const std::function<bool(QStringList&)>& edit) {
  if (TIniFileBatch::Data* batch = batchOf(FileName())) {
    refresh();
    if (!edit(d_->lines)) return;
    batch->lines = d_->lines;
    batch->dirty = true;
    return;
  }
  // Read, change and write as one step between processes: the change goes into the file as
  // it is now, so that no other process's change made in the meantime is lost.
  FileLock lock(FileName());
  if (!lock.Locked()) raiseWriteError(FileName(), lock.FailureReason());
  d_->loaded = false;
  refresh();
  if (!edit(d_->lines)) return;
  // Whatever happens, the next read looks at the file again.
  d_->loaded = false;
  writeLines(FileName(), d_->lines);
}

namespace {

// The key's value in the section whose header is at `h`, with the second form where it belongs.
std::optional<QString> readValue(const QStringList& lines, qsizetype h, const QString& ident) {
  const qsizetype k = findKey(lines, h, ident);
  if (k < 0) return std::nullopt;
  const QString plain = parse(lines[k]).value;
  const qsizetype u = findKey(lines, h, unicodeKey(parse(lines[k]).name));
  if (u >= 0)
    if (const auto value = unicodeValue(plain, parse(lines[u]).value)) return value;
  return plain;
}

// True when the key line `name` of the section at `h` is the second form of another key there.
bool isUnicodeForm(const QStringList& lines, qsizetype h, const QString& name) {
  if (!name.endsWith(kUnicodeSuffix, Qt::CaseInsensitive)) return false;
  const QString key = name.chopped(kUnicodeSuffix.size());
  const qsizetype k = findKey(lines, h, key);
  const qsizetype u = findKey(lines, h, name);
  return k >= 0 && u >= 0 && unicodeValue(parse(lines[k]).value, parse(lines[u]).value).has_value();
}

}  // namespace

QString TIniFile::ReadString(const QString& section, const QString& ident, const QString& def) {
  refresh();
  const qsizetype h = findSection(d_->lines, section);
  if (h < 0) return def;
  return readValue(d_->lines, h, ident).value_or(def);
}

namespace {

void checkSectionName(const QString& section) {
  if (section.trimmed().isEmpty() || hasLineBreak(section) || section.contains(u']'))
    throw IniFileError(QStringLiteral("Ungültiger Abschnittsname \"%1\".").arg(section));
}

// The key as stored: trimmed; refused when it could not be read back as this key.
QString checkedKey(const QString& ident) {
  const QString key = ident.trimmed();
  if (key.isEmpty() || hasLineBreak(ident) || key.contains(u'=') || key.startsWith(u'[') ||
      key.startsWith(u';'))
    throw IniFileError(QStringLiteral("Ungültiger Schlüsselname \"%1\".").arg(ident));
  return key;
}

// A value is one line: line breaks would split it and could forge keys or sections. Blanks
// around it are not read back either.
QString oneLine(const QString& value) {
  QString v = value;
  v.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
  v.replace(u'\r', u' ');
  v.replace(u'\n', u' ');
  return v;
}

}  // namespace

void TIniFile::WriteString(const QString& section, const QString& ident, const QString& value) {
  checkSectionName(section);
  const QString key = checkedKey(ident);
  const QString v = oneLine(value);
  change([&](QStringList& lines) {
    if (fitsCodePage(v)) {
      setValue(lines, section, key, v);
      deleteKey(lines, section, unicodeKey(key));
    } else {
      setValue(lines, section, key, codePageForm(v));
      setValue(lines, section, unicodeKey(key), unicodeForm(v));
    }
    return true;
  });
}

void TIniFile::WriteSectionValues(const QString& section, const QStringList& values) {
  checkSectionName(section);
  std::vector<std::pair<QString, QString>> pairs;
  for (const QString& line : values) {
    const qsizetype eq = line.indexOf(u'=');
    if (eq < 0) throw IniFileError(QStringLiteral("Ungültiger Schlüsselname \"%1\".").arg(line));
    pairs.emplace_back(checkedKey(line.left(eq)), oneLine(line.mid(eq + 1)));
  }
  // A value the code page cannot hold gets its second form beside it (unless listed itself).
  for (size_t i = 0, n = pairs.size(); i < n; ++i) {
    const auto [key, value] = pairs[i];
    if (fitsCodePage(value)) continue;
    pairs[i].second = codePageForm(value);
    bool listed = false;
    for (const auto& p : pairs) listed = listed || sameName(p.first, unicodeKey(key));
    if (!listed) pairs.emplace_back(unicodeKey(key), unicodeForm(value));
  }
  change([&](QStringList& lines) { return rewriteSection(lines, section, pairs); });
}

QStringList TIniFile::ReadSection(const QString& section) {
  refresh();
  QStringList keys;
  const qsizetype h = findSection(d_->lines, section);
  if (h < 0) return keys;
  const qsizetype end = sectionEnd(d_->lines, h);
  for (qsizetype i = h + 1; i < end; ++i) {
    const ParsedLine p = parse(d_->lines[i]);
    if (p.kind == LineKind::Key && !isUnicodeForm(d_->lines, h, p.name)) keys << p.name;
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
  const qsizetype h = findSection(d_->lines, section);
  if (h < 0) return values;
  const qsizetype end = sectionEnd(d_->lines, h);
  for (qsizetype i = h + 1; i < end; ++i) {
    const ParsedLine p = parse(d_->lines[i]);
    if (p.kind != LineKind::Key || isUnicodeForm(d_->lines, h, p.name)) continue;
    // A later line of a key shows its own value; the first shows what the reads see.
    const bool first = findKey(d_->lines, h, p.name) == i;
    values << p.name + u'=' + (first ? readValue(d_->lines, h, p.name).value_or(p.value) : p.value);
  }
  return values;
}

void TIniFile::EraseSection(const QString& section) {
  change([&](QStringList& lines) { return eraseSection(lines, section); });
}

void TIniFile::DeleteKey(const QString& section, const QString& ident) {
  change([&](QStringList& lines) {
    const bool plain = deleteKey(lines, section, ident);
    return deleteKey(lines, section, unicodeKey(ident.trimmed())) || plain;
  });
}

void TIniFile::UpdateFile() {}

}  // namespace platform
