#pragma once
// The lock that makes a read-merge-write of a shared file one step between the processes of
// the program: a lock file "<file>.lock" beside the file, created exclusively. A lock whose
// process has ended (crash, kill) is taken over; a process that holds it longer than the wait
// makes the lock fail, and the caller then reports its write as failed.
#include <QString>
#include <memory>

class QLockFile;

namespace platform {

class FileLock {
 public:
  // Waits up to `waitMs` for the lock of `fileName`.
  explicit FileLock(const QString& fileName, int waitMs = 10000);
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  bool Locked() const { return locked_; }
  // Why the lock was not taken, in German with the system's reason (empty while it is held).
  QString FailureReason() const;
  static QString LockFileName(const QString& fileName) { return fileName + QStringLiteral(".lock"); }

 private:
  std::unique_ptr<QLockFile> lock_;
  bool locked_ = false;
  int systemError_ = 0;  // why the lock file could not be made, when known
};

namespace filelocktest {
// While not 0, every lock fails as if making its file had failed with this errno (a full
// disk, a read-only medium); 0 restores the real locks.
void SetCreationError(int error);
}  // namespace filelocktest

}  // namespace platform
