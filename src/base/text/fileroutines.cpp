#include "base/text/fileroutines.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QSet>
#include <algorithm>
#include <cmath>

#include "base/text/codepage.h"
#include "base/text/numbertexts.h"
#include "base/text/stringroutines.h"
#include "platform/safefile.h"

namespace {
bool HasWildcards(const QString& path) { return path.contains(u'?') || path.contains(u'*'); }
bool IsSeparator(QChar c) { return c == u'/' || c == u'\\'; }
constexpr int kMaxEnvIndirections = 16;
}  // namespace

bool FileExistsEx(const QString& path) {
  if (path.isEmpty() || HasWildcards(path)) return false;
  return QFileInfo(path).isFile();
}

bool DirectoryExistsEx(const QString& path) {
  if (path.isEmpty() || HasWildcards(path)) return false;
  QString p = path;
  if (p.size() > 1 && IsSeparator(p.back())) p.chop(1);
  // Like the system's search for a directory entry, a file of that name counts too.
  return QFileInfo::exists(p);
}

QString AddBackslash(const QString& path) {
  if (!path.isEmpty() && IsSeparator(path.back())) return path;
  return path + u'/';
}

QString GetParentDir(const QString& path) {
  // The root has no parent.
  if (path.size() <= 1) return path;
  QString p = path;
  if (IsSeparator(p.back())) p.chop(1);
  while (!p.isEmpty() && !IsSeparator(p.back())) p.chop(1);
  if (p.isEmpty() || !DirectoryExistsEx(p)) return path;
  return p;
}

QString FileNameWithoutFolder(const QString& path) {
  const bool drive = path.size() >= 2 && path[1] == u':' && path[0].isLetter();
  if (!drive && !path.startsWith(u'\\')) return path.mid(path.lastIndexOf(u'/') + 1);
  const qsizetype cut = std::max({path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'), drive ? qsizetype{1} : qsizetype{-1}});
  return path.mid(cut + 1);
}

void FileSizeToStr(bool withUnit, QString& s, int64_t size) {
  static const char* const kUnits[] = {" Bytes", " KB", " MB", " GB"};
  long double x = static_cast<long double>(size);
  int divisions = 0;
  while (x > 1024 && divisions < 3) {
    x /= 1024;
    ++divisions;
  }
  if (divisions == 0) {
    s = QString::number(size);
  } else {
    FloatToStrSci(15, 2, s, x);
    s = TrimStr(s);
  }
  if (withUnit) s += QLatin1String(kUnits[divisions]);
}

QString FileSizeKBText(int64_t size) {
  const auto kb = static_cast<int64_t>(std::llround(static_cast<double>(size) / 1024.0 + 0.4999));
  return QString::number(kb) + QStringLiteral(" KB");
}

void GetEnvVar(const QString& name, bool expand, QString& value) {
  const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  value = env.value(name);
  if (!expand) return;
  for (int step = 0; step < kMaxEnvIndirections; ++step) {
    if (value.size() < 2 || !value.startsWith(u'%') || !value.endsWith(u'%')) return;
    value = env.value(value.mid(1, value.size() - 2));
  }
}

namespace {

// The entry of `folder` (files, or folders) whose name equals `name` without regard to case,
// the first in code-point order; empty when there is none.
QString EntryAnyCase(const QString& folder, const QString& name, QDir::Filters kind) {
  const QString wanted = UpperCaseGerman(name);
  QString found;
  const QDir dir(folder.isEmpty() ? QStringLiteral(".") : folder);
  for (const QString& entry : dir.entryList(kind | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Unsorted)) {
    if (UpperCaseGerman(entry) != wanted) continue;
    if (found.isEmpty() || entry < found) found = entry;
  }
  return found;
}

// `folder` (empty, or ending in a separator) as it is spelt on the disk: each folder of it
// that does not exist as written is looked up without regard to case in the one above it.
// Unchanged when a folder is found in no spelling.
QString FolderAnyCase(const QString& folder) {
  if (folder.isEmpty() || QFileInfo(folder).isDir()) return folder;
  const QString bare = folder.left(folder.size() - 1);
  const qsizetype cut = bare.lastIndexOf(u'/');
  const QString name = bare.mid(cut + 1);
  if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) return folder;
  const QString parent = FolderAnyCase(bare.left(cut + 1));
  if (!parent.isEmpty() && !QFileInfo(parent).isDir()) return folder;
  const QString found = EntryAnyCase(parent, name, QDir::Dirs);
  return found.isEmpty() ? folder : parent + found + u'/';
}

}  // namespace

QString FolderInOtherCase(const QString& dir) {
  if (dir.isEmpty() || DirectoryExistsEx(dir)) return QString();
  const QString folder = AddBackslash(dir);
  // The whole path in another spelling.
  const QString whole = FolderAnyCase(folder);
  if (whole != folder && QFileInfo(whole).isDir()) return whole;
  // Else the first folder that does not exist as written, when it does in another spelling.
  QString path = folder.startsWith(u'/') ? QStringLiteral("/") : QString();
  for (const QString& part : folder.split(u'/', Qt::SkipEmptyParts)) {
    if (QFileInfo(path + part).isDir()) {
      path += part + u'/';
      continue;
    }
    if (part == QLatin1String(".") || part == QLatin1String("..")) return QString();
    const QString found = EntryAnyCase(path, part, QDir::Dirs);
    return found.isEmpty() ? QString() : path + found + u'/';
  }
  return QString();
}

QString FindFileAnyCase(const QString& path) {
  const QFileInfo exact(path);
  if (path.isEmpty() || exact.exists() || exact.isSymLink()) return path;
  const QString name = exact.fileName();
  if (name.isEmpty()) return path;
  const QString folder = FolderAnyCase(path.left(path.size() - name.size()));
  if (QFileInfo(folder + name).isFile()) return folder + name;
  const QString found = EntryAnyCase(folder, name, QDir::Files);
  return found.isEmpty() ? path : folder + found;
}

QString FindCompanionAnyCase(const QString& dataFile, const QString& suffix) {
  const QString path = dataFile + suffix;
  const QFileInfo exact(path);
  if (dataFile.isEmpty() || exact.exists() || exact.isSymLink()) return path;
  const QString name = exact.fileName();
  const QString dataName = QFileInfo(dataFile).fileName();
  if (name.isEmpty() || dataName.isEmpty() || name.size() != dataName.size() + suffix.size()) return path;
  const QString folder = path.left(path.size() - name.size());
  const QString wanted = UpperCaseGerman(name);
  QString found;
  bool foundExactData = false;
  const QDir dir(folder.isEmpty() ? QStringLiteral(".") : folder);
  for (const QString& entry : dir.entryList(QDir::Files | QDir::Hidden, QDir::Unsorted)) {
    if (UpperCaseGerman(entry) != wanted) continue;
    const QString dataPart = entry.left(dataName.size());
    const bool exactData = dataPart == dataName;
    // The companion of another data file of the folder stays with that file.
    if (!exactData && QFileInfo(folder + dataPart).isFile()) continue;
    if (found.isEmpty() || (exactData && !foundExactData) || (exactData == foundExactData && entry < found)) {
      found = entry;
      foundExactData = exactData;
    }
  }
  return found.isEmpty() ? path : folder + found;
}

void ExpandFileNameIn(const QString& dir, const QString& fileName, QString& full) {
  full = QDir::cleanPath(QDir(dir).absoluteFilePath(fileName));
}

namespace {
// Depth-first search; `visited` holds the canonical folders already searched, so that a
// symbolic link back up the tree cannot make the search endless.
// With anyCase, fileName becomes the name as the folder spells it.
bool FindFileInTreeImpl(QString& dir, QString& fileName, QSet<QString>& visited, bool anyCase) {
  dir = AddBackslash(dir);
  if (FileExistsEx(dir + fileName)) return true;
  if (anyCase && !HasWildcards(fileName)) {
    const QString found = EntryAnyCase(dir, fileName, QDir::Files);
    if (!found.isEmpty()) {
      fileName = found;
      return true;
    }
  }
  const QString canonical = QFileInfo(dir).canonicalFilePath();
  if (canonical.isEmpty() || visited.contains(canonical)) return false;
  visited.insert(canonical);
  const QStringList subDirs =
      QDir(dir).entryList(QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
  const QString start = dir;
  for (const QString& sub : subDirs) {
    if (sub.startsWith(u'.')) continue;
    dir = start + sub;
    if (FindFileInTreeImpl(dir, fileName, visited, anyCase)) return true;
  }
  return false;
}
}  // namespace

bool FindFileInTree(QString& dir, const QString& fileName) {
  QSet<QString> visited;
  QString name = fileName;
  return FindFileInTreeImpl(dir, name, visited, false);
}

QString FindFileInTreeAnyCase(const QString& dir, const QString& fileName) {
  QSet<QString> visited;
  // The start folder as the disk spells it: a setting may name it in another case.
  QString folder = dir.isEmpty() ? dir : FolderAnyCase(AddBackslash(dir));
  QString name = fileName;
  if (!FindFileInTreeImpl(folder, name, visited, true)) return QString();
  return folder + name;
}

QString BackupFileName(const QString& fileName) {
  int nameStart = 0;
  for (int i = static_cast<int>(fileName.size()) - 1; i >= 0; --i)
    if (IsSeparator(fileName[i])) {
      nameStart = i + 1;
      break;
    }
  const auto dot = fileName.lastIndexOf(u'.');
  if (dot < nameStart) return fileName + QStringLiteral(".~");
  return fileName.left(dot + 1) + u'~' + fileName.mid(dot + 1);
}

bool MakeBackupCopy(const QString& fileName) {
  const QString backup = BackupFileName(fileName);
  if (!QFileInfo(fileName).isFile()) return false;
  // The copy replaces the backup in one step, so a failed copy leaves an older backup whole.
  QFile in(fileName);
  if (!in.open(QIODevice::ReadOnly)) return false;
  platform::SafeFile out(backup);
  if (!out.Open()) return false;
  QByteArray block(1 << 16, Qt::Uninitialized);
  for (;;) {
    const qint64 n = in.read(block.data(), block.size());
    if (n < 0) return false;  // the temporary file goes with `out`
    if (n == 0) break;
    if (!out.Write(block.constData(), n)) return false;
  }
  return out.Commit();
}
