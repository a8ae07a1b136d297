#include "platform/inifile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <QHash>
#include <QSet>
#include <functional>
#include <list>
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

// The lines of a profile file with an index: the sections in file order (the first holds the
// lines before the first section head and has no head of its own), every section with its lines
// and, per key name, its key lines. Every edit of a write, of a batch and of the merge of a
// write-back touches only the lines it changes, so that writing many keys, one after the other,
// costs what the file's size costs once per key's line, not once per key.
struct IniLine {
  QString text;
  LineKind kind = LineKind::Other;
  QString name;   // section name or key
  QString value;  // value of a key line
  QString id;     // the key folded, for the lines of a section's keys
  bool blank = true;

  explicit IniLine(QString line) : text(std::move(line)) { reparse(); }
  void reparse() {
    ParsedLine p = parse(text);
    kind = p.kind;
    name = std::move(p.name);
    value = std::move(p.value);
    blank = text.trimmed().isEmpty();
  }
};

QString folded(const QString& name) { return name.toCaseFolded(); }

class IniLines {
 public:
  using LineIt = std::list<IniLine>::iterator;
  struct Section {
    std::optional<IniLine> head;  // none: the lines before the first section
    QString name;                 // folded
    std::list<IniLine> body;
    QHash<QString, std::vector<LineIt>> keys;  // folded key -> its lines, in file order
    int keyLines = 0;
  };
  using SectionIt = std::list<Section>::iterator;

  IniLines() { sections_.emplace_back(); }
  explicit IniLines(const QStringList& lines) : IniLines() {
    for (const QString& l : lines) Append(l);
  }
  IniLines(const IniLines&) = delete;
  IniLines& operator=(const IniLines&) = delete;
  IniLines(IniLines&&) = default;
  IniLines& operator=(IniLines&&) = default;

  QStringList Lines() const {
    QStringList out;
    for (const Section& s : sections_) {
      if (s.head) out << s.head->text;
      for (const IniLine& l : s.body) out << l.text;
    }
    return out;
  }

  std::list<Section>& Sections() { return sections_; }
  SectionIt End() { return sections_.end(); }
  // The section of the name that the reads see (the first), End() when there is none.
  SectionIt First(const QString& section) { return FirstFolded(folded(section)); }
  SectionIt FirstFolded(const QString& section) {
    const auto it = byName_.constFind(section);
    return it == byName_.constEnd() ? sections_.end() : it->front();
  }
  // Every section of the name, in file order.
  std::vector<SectionIt> All(const QString& section) const { return byName_.value(folded(section)); }
  // The first line of the key in the section, null when it has none.
  static IniLine* FirstKey(Section& s, const QString& key) { return FirstKeyFolded(s, folded(key)); }
  static IniLine* FirstKeyFolded(Section& s, const QString& key) {
    const auto it = s.keys.constFind(key);
    return it == s.keys.constEnd() ? nullptr : &*it->front();
  }
  static std::vector<LineIt> KeyLines(const Section& s, const QString& key) { return s.keys.value(folded(key)); }

  // A line at the end of the file.
  void Append(QString text) {
    IniLine line(std::move(text));
    if (line.kind == LineKind::Section) {
      Section& s = sections_.emplace_back();
      s.name = folded(line.name);
      s.head.emplace(std::move(line));
      byName_[s.name].push_back(std::prev(sections_.end()));
      return;
    }
    Section& s = sections_.back();
    s.body.push_back(std::move(line));
    index(s, std::prev(s.body.end()));
  }
  // A key line at the end of the section's keys, before the blank lines that end it.
  void InsertKey(Section& s, QString text) {
    auto at = s.body.end();
    while (at != s.body.begin() && std::prev(at)->blank) --at;
    index(s, s.body.emplace(at, std::move(text)));
  }
  // A key line gets a new value; written as its stored name, "=" and the value, it stays the
  // line of its key.
  static void Replace(IniLine& line, QString text) {
    line.text = std::move(text);
    line.reparse();
  }
  void Erase(Section& s, LineIt line) {
    if (s.head && line->kind == LineKind::Key) {
      const QString key = folded(line->name);
      auto& lines = s.keys[key];
      lines.erase(std::find(lines.begin(), lines.end(), line));
      if (lines.empty()) s.keys.remove(key);
      --s.keyLines;
    }
    s.body.erase(line);
  }
  // Removes a section, its head and its lines; when it ended the file (`trimWhenLast`) or always
  // (`trimAlways`), the blank lines then ending the file go too.
  void EraseSection(SectionIt s, bool trimAlways = false) {
    const bool last = std::next(s) == sections_.end();
    auto& copies = byName_[s->name];
    copies.erase(std::find(copies.begin(), copies.end(), s));
    if (copies.empty()) byName_.remove(s->name);
    sections_.erase(s);
    if (last || trimAlways) TrimEnd();
  }
  // The blank lines at the end of the file go.
  void TrimEnd() {
    Section& s = sections_.back();
    while (!s.body.empty() && s.body.back().blank) Erase(s, std::prev(s.body.end()));
  }
  // True when the file ends with a line that is not blank.
  bool EndsWithText() const {
    const Section& s = sections_.back();
    if (!s.body.empty()) return !s.body.back().blank;
    return s.head.has_value();
  }
  static bool OnlyBlankLines(const Section& s) {
    return std::all_of(s.body.begin(), s.body.end(), [](const IniLine& l) { return l.blank; });
  }

 private:
  void index(Section& s, LineIt line) {
    // The lines before the first section belong to no section: no read finds them.
    if (!s.head || line->kind != LineKind::Key) return;
    line->id = folded(line->name);
    s.keys[line->id].push_back(line);
    ++s.keyLines;
  }

  std::list<Section> sections_;
  QHash<QString, std::vector<SectionIt>> byName_;
};

// Sets the key (trimmed, checked) to the one-line value `v` in the first section of the name; a
// new key goes behind the last key of the section, a new section to the end of the file.
void setValue(IniLines& lines, const QString& section, const QString& key, const QString& v) {
  const IniLines::SectionIt s = lines.First(section);
  if (s == lines.End()) {
    if (lines.EndsWithText()) lines.Append(QString());
    lines.Append(u'[' + section.trimmed() + u']');
    lines.Append(key + u'=' + v);
    return;
  }
  if (IniLine* line = IniLines::FirstKey(*s, key)) {
    // The stored spelling of the key stays.
    IniLines::Replace(*line, line->name + u'=' + v);
    return;
  }
  lines.InsertKey(*s, key + u'=' + v);
}

// Removes every line of the key (any letter case) from every section of that name: a later
// line or section that the reads did not see would otherwise show the key again.
bool deleteKey(IniLines& lines, const QString& section, const QString& ident) {
  bool changed = false;
  for (const IniLines::SectionIt s : lines.All(section))
    for (const IniLines::LineIt line : IniLines::KeyLines(*s, ident)) {
      lines.Erase(*s, line);
      changed = true;
    }
  return changed;
}

// Every section of the name after the first (the one the reads see) loses its keys, and goes
// when nothing but blank lines is left in it: a section written whole replaces all of them.
bool dropLaterSections(IniLines& lines, const QString& section) {
  const std::vector<IniLines::SectionIt> copies = lines.All(section);
  bool changed = false;
  for (size_t i = 1; i < copies.size(); ++i) {
    IniLines::Section& s = *copies[i];
    for (auto it = s.body.begin(); it != s.body.end();) {
      const auto line = it++;
      if (line->kind != LineKind::Key) continue;
      lines.Erase(s, line);
      changed = true;
    }
    if (IniLines::OnlyBlankLines(s)) {
      lines.EraseSection(copies[i]);
      changed = true;
    }
  }
  return changed;
}

// Gives the first section of the name exactly the keys of `values` (pairs of a checked key and a
// one-line value), changing only the lines whose key goes or whose value differs; every later
// section of the name loses its keys.
bool rewriteSection(IniLines& lines, const QString& section,
                    const std::vector<std::pair<QString, QString>>& values) {
  const IniLines::SectionIt s = lines.First(section);
  if (s == lines.End() && values.empty()) return false;
  QHash<QString, const QString*> wanted;  // the first value of each name
  for (const auto& [k, v] : values)
    if (!wanted.contains(folded(k))) wanted.insert(folded(k), &v);
  bool changed = false;
  QSet<QString> present;  // the keys the reads see in the section (the first line of a name)
  if (s != lines.End()) {
    for (auto it = s->body.begin(); it != s->body.end();) {
      const auto line = it++;
      if (line->kind != LineKind::Key) continue;
      const QString key = folded(line->name);
      const bool seen = present.contains(key);
      // A later line of a key goes in any case: a kept key keeps its first line only, and a
      // dropped key must not come back through a line that the reads would see next.
      const QString* v = seen ? nullptr : wanted.value(key, nullptr);
      if (!seen) present.insert(key);
      if (!v) {
        lines.Erase(*s, line);
        changed = true;
      } else if (line->value != v->trimmed()) {
        IniLines::Replace(*line, line->name + u'=' + *v);
        changed = true;
      }
    }
  }
  for (const auto& [k, v] : values) {
    if (present.contains(folded(k))) continue;
    present.insert(folded(k));
    setValue(lines, section, k, v);
    changed = true;
  }
  if (s != lines.End()) {
    if (dropLaterSections(lines, section)) changed = true;
    // Nothing left to keep: the section goes when it holds no other line either.
    if (values.empty() && IniLines::OnlyBlankLines(*s)) {
      lines.EraseSection(s);
      changed = true;
    }
  }
  return changed;
}

bool eraseSection(IniLines& lines, const QString& section) {
  const std::vector<IniLines::SectionIt> copies = lines.All(section);
  if (copies.empty()) return false;
  for (const IniLines::SectionIt s : copies) lines.EraseSection(s);
  // The blank line that separated an erased last section goes with it.
  lines.TrimEnd();
  return true;
}

// The key's value in the section, with the second form where it belongs.
std::optional<QString> readValue(IniLines::Section& s, const QString& ident) {
  const IniLine* key = IniLines::FirstKey(s, ident);
  if (!key) return std::nullopt;
  if (const IniLine* second = IniLines::FirstKey(s, unicodeKey(key->name)))
    if (const auto value = unicodeValue(key->value, second->value)) return value;
  return key->value;
}

// True when the key line `name` of the section is the second form of another key there.
bool isUnicodeForm(IniLines::Section& s, const QString& name) {
  if (!name.endsWith(kUnicodeSuffix, Qt::CaseInsensitive)) return false;
  const IniLine* key = IniLines::FirstKey(s, name.chopped(kUnicodeSuffix.size()));
  const IniLine* second = IniLines::FirstKey(s, name);
  return key && second && unicodeValue(key->value, second->value).has_value();
}

// A value as the reads see it: in the first section of its name, from the first line of its key
// there. A key and its UTF-8 second form are one value (the second form is no key of its own); a
// "_UTF8" line that is no second form of its key is a key like any other.
struct Value {
  QString section;                // as the section's head spells it
  QString key;                    // as the key's line spells it
  QString value;                  // as the reads answer it
  QString plain;                  // the key's line's value
  std::optional<QString> second;  // the second form's line's value, when it belongs to the key
  QString sectionId, keyId;       // both names folded
};

// The value whose key's first line in the section `s` (the first of its name) is `line`.
std::optional<Value> valueIn(IniLines::Section& s, const IniLine& line) {
  static const QString suffix = QString(kUnicodeSuffix).toCaseFolded();
  if (line.id.endsWith(suffix))
    if (const IniLine* owner = IniLines::FirstKeyFolded(s, line.id.chopped(suffix.size()));
        owner && unicodeValue(owner->value, line.value))
      return std::nullopt;  // the second form of another key
  Value v{s.head->name, line.name, line.value, line.value, std::nullopt, s.name, line.id};
  if (const IniLine* second = IniLines::FirstKeyFolded(s, line.id + suffix))
    if (const auto value = unicodeValue(line.value, second->value)) {
      v.value = *value;
      v.second = second->value;
    }
  return v;
}

// The value of the key (both names folded) as the reads see it, none when there is none.
std::optional<Value> valueOfFolded(IniLines& lines, const QString& section, const QString& key) {
  const IniLines::SectionIt s = lines.FirstFolded(section);
  if (s == lines.End()) return std::nullopt;
  const IniLine* line = IniLines::FirstKeyFolded(*s, key);
  return line ? valueIn(*s, *line) : std::nullopt;
}

std::optional<Value> valueOf(IniLines& lines, const Value& v) { return valueOfFolded(lines, v.sectionId, v.keyId); }

// True when the first section of the name holds a line of the key (a second form too).
bool hasLine(IniLines& lines, const QString& section, const QString& key) {
  const IniLines::SectionIt s = lines.First(section);
  return s != lines.End() && IniLines::FirstKey(*s, key);
}

// Every value of the file, in file order.
std::vector<Value> valuesOf(IniLines& lines) {
  std::vector<Value> values;
  for (auto s = lines.Sections().begin(); s != lines.Sections().end(); ++s) {
    if (!s->head || lines.First(s->head->name) != s) continue;
    for (const IniLine& l : s->body)
      if (l.kind == LineKind::Key && IniLines::FirstKeyFolded(*s, l.id) == &l)
        if (auto v = valueIn(*s, l)) values.push_back(std::move(*v));
  }
  return values;
}

// Carries this process's changes (base -> mine) over to the file as it is now (theirs): a key
// this process set or changed gets its value, a key it removed goes, and every other key keeps
// what is in the file, whoever wrote it, or stays away when another process removed it. Lines
// nobody changed stay as they are. `read` is the file as this process read it (the sections it
// held more than once, the keys another process can have removed since). A key and its UTF-8
// second form are one value throughout: both lines are taken, kept or removed together, so that
// no key ends with one process's line and the other's second form. A key is looked up in the
// first section of its name, as the reads look it up: a later section of that name, which the
// reads do not see, never comes up through the merge.
//
// Everything that depends only on this process's files is prepared when made (outside the
// file's lock); Into() then costs one pass over the file's lines and one step per key.
class Merge {
 public:
  Merge(const QStringList& read, const QStringList& base, IniLines& mine)
      : read_(read),
        base_(base == read ? nullptr : std::make_unique<IniLines>(base)),
        mine_(mine),
        mineValues_(valuesOf(mine)) {
    for (const Value& v : mineValues_) mineSections_.insert(v.sectionId);
    QHash<QString, int> inRead;
    for (const QString& l : read)
      if (const ParsedLine p = parse(l); p.kind == LineKind::Section) ++inRead[folded(p.name)];
    // A section this process made single (written whole or erased) is single in the result too,
    // so that no key of a later copy shows once the first is gone.
    for (auto it = inRead.constBegin(); it != inRead.constEnd(); ++it)
      if (it.value() > 1 && mine.All(it.key()).size() <= 1) madeSingle_ << it.key();
    // The values this process removed.
    for (Value& v : valuesOf(base_ ? *base_ : readLines()))
      if (!valueOf(mine_, v)) removed_.push_back(std::move(v));
  }

  QStringList Into(const QStringList& theirs) {
    IniLines result(theirs);
    IniLines& base = base_ ? *base_ : readLines();
    for (const QString& name : madeSingle_) dropLaterSections(result, name);
    // `e` is this process's value: changed here when the base holds none or another.
    const auto changedHere = [&](const Value& e) {
      const std::optional<Value> before = valueOf(base, e);
      return !before || before->value != e.value;
    };
    for (const Value& e : mineValues_) {
      const std::optional<Value> there = valueOf(result, e);
      if (there && there->value == e.value) continue;  // already so: the lines stay as they are
      // Not changed here: theirs stays, both lines of it, and so does a removal of a key the file
      // held when read (a delete, an erased section, a section written whole without it).
      if (!changedHere(e) && (there || valueOf(readLines(), e))) continue;
      setValue(result, e.section, e.key, e.plain);
      // The second form goes with it: this process's, or none (one another process wrote beside
      // the key meanwhile would be read in its place). A "_UTF8" key of its own here is left to
      // its own turn.
      const QString second = unicodeKey(e.key);
      if (e.second)
        setValue(result, e.section, second, *e.second);
      else if (!hasLine(mine_, e.section, second))
        deleteKey(result, e.section, second);
    }
    for (const Value& e : removed_) {
      // Removed here. A "_UTF8" line that is now the second form of another process's value
      // belongs to that value and stays.
      const IniLines::SectionIt s = result.First(e.section);
      const bool secondForm = hasLine(result, e.section, e.key) && !valueOf(result, e);
      if (!secondForm) deleteKey(result, e.section, e.key);
      if (!hasLine(mine_, e.section, unicodeKey(e.key))) deleteKey(result, e.section, unicodeKey(e.key));
      // A section this process erased goes when nothing else keeps a key in it, and when no later
      // section of the name would come up in its place.
      if (s == result.End() || mineSections_.contains(e.sectionId) || s->keyLines > 0) continue;
      const std::vector<IniLines::SectionIt> copies = result.All(e.section);
      if (std::any_of(copies.begin() + 1, copies.end(), [](IniLines::SectionIt c) { return c->keyLines > 0; }) ||
          !IniLines::OnlyBlankLines(*s))
        continue;
      result.EraseSection(s, true);
    }
    return result.Lines();
  }

 private:
  // The file as this process read it, made when first needed.
  IniLines& readLines() {
    if (!readLines_) readLines_ = std::make_unique<IniLines>(read_);
    return *readLines_;
  }

  QStringList read_;
  std::unique_ptr<IniLines> base_;  // null: the same as `read`
  std::unique_ptr<IniLines> readLines_;
  IniLines& mine_;
  std::vector<Value> mineValues_;
  std::vector<Value> removed_;  // the values of the base that this process's file lacks
  QSet<QString> mineSections_;  // the sections with a value, folded
  QStringList madeSingle_;
};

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

QByteArray encodeLines(const QStringList& lines) {
  QByteArray bytes;
  for (const QString& l : lines) {
    bytes += EncodeWindows1252(l);
    bytes += "\r\n";
  }
  return bytes;
}

void writeBytes(const QString& fileName, const QByteArray& bytes) {
  checkRewritable(fileName);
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
  IniLines lines;
  QStringList read;         // the file as this process read it (a snapshot)
  QStringList base;         // what the merge compares against: the snapshot's own values, else `read`
  QStringList loadedLines;  // the file as the batch first read it
  bool hasBase = false;
  bool loaded = false;
  bool dirty = false;
};

void TIniFileSnapshot::SetOwnValues(const TIniFileBatch& batch) {
  own_ = batch.d_->lines.Lines();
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
  const QStringList& read = d_->hasBase ? d_->read : d_->loadedLines;
  const QStringList& base = d_->hasBase ? d_->base : d_->loadedLines;
  // Everything that needs no look at the file as it is now is made before its lock is taken:
  // the lock is held for the merge and the write only.
  const QStringList mine = d_->lines.Lines();
  const QByteArray bytes = encodeLines(mine);
  std::optional<Merge> merge;
  if (readLines(d_->fileName) != read) merge.emplace(read, base, d_->lines);  // changed by another process
  FileLock lock(d_->fileName);
  if (!lock.Locked()) raiseWriteError(d_->fileName, lock.FailureReason());
  const QStringList theirs = readLines(d_->fileName);
  // Unchanged since this process read it: its own contents go out as they are.
  if (theirs == read) {
    writeBytes(d_->fileName, bytes);
    return;
  }
  if (!merge) merge.emplace(read, base, d_->lines);
  writeBytes(d_->fileName, encodeLines(merge->Into(theirs)));
}

// ---------------------------------------------------------------------------------------
// The plain profile file.

struct TIniFile::Data {
  IniLines own;              // the file as last read, when no batch is open on it
  IniLines* lines = nullptr;  // what the reads and writes see: `own`, or the open batch's
  Stamp stamp;
  bool loaded = false;
};

TIniFile::TIniFile(const QString& fileName) : TCustomIniFile(fileName), d_(new Data) {}
TIniFile::~TIniFile() = default;

void TIniFile::refresh() {
  if (TIniFileBatch::Data* batch = batchOf(FileName())) {
    // The batch holds the file as this and every other object on it has changed it.
    if (!batch->loaded) {
      batch->loadedLines = readLines(FileName());
      batch->lines = IniLines(batch->loadedLines);
      batch->loaded = true;
    }
    d_->lines = &batch->lines;
    d_->loaded = false;  // after the batch, the file is read again
    return;
  }
  d_->lines = &d_->own;
  const Stamp now = stampOf(FileName());
  if (d_->loaded && now == d_->stamp) return;
  d_->own = now.exists ? IniLines(readLines(FileName())) : IniLines();
  d_->stamp = now;
  d_->loaded = true;
}

void TIniFile::change(const std::function<bool(Data&)>& edit) {
  if (TIniFileBatch::Data* batch = batchOf(FileName())) {
    refresh();
    if (edit(*d_)) batch->dirty = true;
    return;
  }
  // Read, change and write as one step between processes: the change goes into the file as
  // it is now, so that no other process's change made in the meantime is lost.
  FileLock lock(FileName());
  if (!lock.Locked()) raiseWriteError(FileName(), lock.FailureReason());
  d_->loaded = false;
  refresh();
  if (!edit(*d_)) return;
  // Whatever happens, the next read looks at the file again.
  d_->loaded = false;
  writeBytes(FileName(), encodeLines(d_->own.Lines()));
}

QString TIniFile::ReadString(const QString& section, const QString& ident, const QString& def) {
  refresh();
  const IniLines::SectionIt s = d_->lines->First(section);
  if (s == d_->lines->End()) return def;
  return readValue(*s, ident).value_or(def);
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
  change([&](Data& d) {
    if (fitsCodePage(v)) {
      setValue(*d.lines, section, key, v);
      deleteKey(*d.lines, section, unicodeKey(key));
    } else {
      setValue(*d.lines, section, key, codePageForm(v));
      setValue(*d.lines, section, unicodeKey(key), unicodeForm(v));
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
  QSet<QString> listed;
  for (const auto& p : pairs) listed.insert(folded(p.first));
  for (size_t i = 0, n = pairs.size(); i < n; ++i) {
    const auto [key, value] = pairs[i];
    if (fitsCodePage(value)) continue;
    pairs[i].second = codePageForm(value);
    if (!listed.contains(folded(unicodeKey(key)))) pairs.emplace_back(unicodeKey(key), unicodeForm(value));
  }
  change([&](Data& d) { return rewriteSection(*d.lines, section, pairs); });
}

QStringList TIniFile::ReadSection(const QString& section) {
  refresh();
  QStringList keys;
  const IniLines::SectionIt s = d_->lines->First(section);
  if (s == d_->lines->End()) return keys;
  for (const IniLine& l : s->body)
    if (l.kind == LineKind::Key && !isUnicodeForm(*s, l.name)) keys << l.name;
  return keys;
}

QStringList TIniFile::ReadSections() {
  refresh();
  QStringList names;
  for (const IniLines::Section& s : d_->lines->Sections())
    if (s.head) names << s.head->name;
  return names;
}

QStringList TIniFile::ReadSectionValues(const QString& section) {
  refresh();
  QStringList values;
  const IniLines::SectionIt s = d_->lines->First(section);
  if (s == d_->lines->End()) return values;
  for (const IniLine& l : s->body) {
    if (l.kind != LineKind::Key || isUnicodeForm(*s, l.name)) continue;
    // A later line of a key shows its own value; the first shows what the reads see.
    const bool first = IniLines::FirstKey(*s, l.name) == &l;
    values << l.name + u'=' + (first ? readValue(*s, l.name).value_or(l.value) : l.value);
  }
  return values;
}

void TIniFile::EraseSection(const QString& section) {
  change([&](Data& d) { return eraseSection(*d.lines, section); });
}

void TIniFile::DeleteKey(const QString& section, const QString& ident) {
  change([&](Data& d) {
    const bool plain = deleteKey(*d.lines, section, ident);
    return deleteKey(*d.lines, section, unicodeKey(ident.trimmed())) || plain;
  });
}

void TIniFile::UpdateFile() {}

}  // namespace platform
