#include "platform/filelock.h"

#include <fcntl.h>
#include <unistd.h>

#include <QFile>
#include <QLockFile>
#include <atomic>
#include <cerrno>

#include "platform/systemerror.h"

namespace platform {

namespace {

std::atomic<int>& creationErrorSeam() {
  static std::atomic<int> error{0};
  return error;
}

// QLockFile tells a full disk or a read-only medium only as an unknown error. The reason is
// found by doing what it did: making a file beside the lock file and writing a process id's
// worth of bytes into it. Answers the errno, 0 when that works now.
int lockFileCreationError(const QString& lockFile) {
  QByteArray pattern = QFile::encodeName(lockFile) + ".XXXXXX";
  const int fd = ::mkstemp(pattern.data());
  if (fd < 0) return errno;
  static const char kProbe[] = "0000000000\nTALU\nlocalhost\n";
  int error = 0;
  if (::write(fd, kProbe, sizeof kProbe - 1) != static_cast<ssize_t>(sizeof kProbe - 1))
    error = errno != 0 ? errno : ENOSPC;
  else if (::fsync(fd) != 0)
    error = errno;
  ::close(fd);
  ::unlink(pattern.constData());
  return error;
}

}  // namespace

void filelocktest::SetCreationError(int error) { creationErrorSeam() = error; }

FileLock::FileLock(const QString& fileName, int waitMs)
    : lock_(std::make_unique<QLockFile>(LockFileName(fileName))) {
  if (const int seam = creationErrorSeam().load(); seam != 0) {
    systemError_ = seam;
    return;
  }
  // A write-back takes milliseconds: a lock older than a minute is left over, not in use.
  lock_->setStaleLockTime(60000);
  locked_ = lock_->tryLock(waitMs);
  if (!locked_ && lock_->error() != QLockFile::LockFailedError)
    systemError_ = lockFileCreationError(lock_->fileName());
}

QString FileLock::FailureReason() const {
  if (locked_) return {};
  if (systemError_ == 0 && lock_->error() == QLockFile::LockFailedError)
    return QStringLiteral("Die Datei wird von einem anderen Prozess des Programms geschrieben.");
  if (systemError_ == EACCES || systemError_ == EPERM ||
      (systemError_ == 0 && lock_->error() == QLockFile::PermissionError))
    return QStringLiteral("Im Ordner der Datei kann keine Datei angelegt werden: ") + SystemErrorText(EACCES);
  const QString what = QStringLiteral("Die Sperrdatei \"%1\" kann nicht angelegt werden").arg(lock_->fileName());
  if (systemError_ != 0) return what + QStringLiteral(": ") + SystemErrorText(systemError_);
  return what + QStringLiteral(": Das System nennt keinen Grund.");
}

FileLock::~FileLock() {
  if (locked_) lock_->unlock();
}

}  // namespace platform
