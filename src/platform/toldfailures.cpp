/*
 * Keeps three sets of absolute, cleaned paths for failures already told: folders, files, and keys
 * made of file and reason joined by a newline. IniWriteFailureTold honours a folder or file entry
 * only while a fresh check still finds that condition, so a folder that was fixed and then fails
 * again is told again. Entries stay until ForgetToldIniWriteFailures resets all three sets.
 */
#include "platform/toldfailures.h"

#include <QDir>
#include <QFileInfo>
#include <set>

#include "platform/inifile.h"
#include "platform/systemerror.h"

namespace platform {

namespace {

struct ToldFailures {
  std::set<QString> folders;   // no file can be made in them
  std::set<QString> files;     // they cannot be written over
  std::set<QString> failures;  // file and reason
};
ToldFailures& told() {
  static ToldFailures t;
  return t;
}
// cleanPath makes "a/./b.ini" and "a/b.ini" the same key.
QString absolutePath(const QString& path) { return QDir::cleanPath(QFileInfo(path).absoluteFilePath()); }

}  // namespace

void NoteFolderNotWritableTold(const QString& folder) { told().folders.insert(absolutePath(folder)); }

void NoteIniFileNotRewritableTold(const QString& fileName) { told().files.insert(absolutePath(fileName)); }

void NoteIniWriteFailureTold(const QString& fileName, const QString& reason) {
  told().failures.insert(absolutePath(fileName) + u'\n' + reason);
}

void ForgetToldIniWriteFailures() { told() = ToldFailures{}; }

bool IniWriteFailureTold(const QString& fileName, const QString& reason) {
  const QString file = absolutePath(fileName);
  const QString folder = QFileInfo(file).absolutePath();
  if (told().folders.count(folder) != 0 && !FolderNotWritableReason(folder).isEmpty()) return true;
  if (told().files.count(file) != 0 && !IniFileNotRewritableReason(file).isEmpty()) return true;
  return told().failures.count(file + u'\n' + reason) != 0;
}

}  // namespace platform
