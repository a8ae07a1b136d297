#include "platform/filelock.h"

#include <QLockFile>

namespace platform {

FileLock::FileLock(const QString& fileName, int waitMs)
    : lock_(std::make_unique<QLockFile>(LockFileName(fileName))) {
  // A write-back takes milliseconds: a lock older than a minute is left over, not in use.
  lock_->setStaleLockTime(60000);
  locked_ = lock_->tryLock(waitMs);
}

FileLock::~FileLock() {
  if (locked_) lock_->unlock();
}

}  // namespace platform
