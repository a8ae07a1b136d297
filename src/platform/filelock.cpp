#include "platform/filelock.h"

#include <QLockFile>
#include <cerrno>

#include "platform/systemerror.h"

namespace platform {

FileLock::FileLock(const QString& fileName, int waitMs)
    : lock_(std::make_unique<QLockFile>(LockFileName(fileName))) {
  // A write-back takes milliseconds: a lock older than a minute is left over, not in use.
  lock_->setStaleLockTime(60000);
  locked_ = lock_->tryLock(waitMs);
}

QString FileLock::FailureReason() const {
  if (locked_) return {};
  switch (lock_->error()) {
    case QLockFile::LockFailedError:
      return QStringLiteral("Die Datei wird von einem anderen Prozess des Programms geschrieben.");
    case QLockFile::PermissionError:
      return QStringLiteral("Im Ordner der Datei kann keine Datei angelegt werden: ") + SystemErrorText(EACCES);
    default:
      return QStringLiteral("Die Sperrdatei \"%1\" kann nicht angelegt werden.").arg(lock_->fileName());
  }
}

FileLock::~FileLock() {
  if (locked_) lock_->unlock();
}

}  // namespace platform
