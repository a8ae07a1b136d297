#pragma once
// The lock that makes a read-merge-write of a shared file one step between the processes of
// the program: a lock file "<file>.lock" beside the file the path reaches (symbolic links of the
// file and of its folders followed, as the safe write follows them), so that every path to one
// file takes the one lock.
//
// The processes that want the lock take their turns in the order they asked for it: each draws a
// number from the lock file and waits until no lower number is still held, so that no writer
// starves however often the others write. Numbers and the lock itself are record locks of the
// system on the lock file's bytes; the system drops them when their process ends (crash, kill),
// so that a lock of a process that has ended is taken over at once. A process that holds it
// longer than the wait makes the lock fail, and the caller then reports its write as failed. The
// last holder removes the lock file.
#include <QString>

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
  // The lock file of `fileName`: beside the file the path reaches, named after it.
  static QString LockFileName(const QString& fileName);

 private:
  QString lockFile_;
  int fd_ = -1;
  bool locked_ = false;
  bool busy_ = false;    // the wait ended while other processes held the lock or waited before this one
  int systemError_ = 0;  // why the lock file could not be made or used
};

// The file a path reaches: symbolic links of the file (also chains) and of its folders resolved,
// absolute; a file that does not exist yet is resolved through its folder.
QString ResolvedFilePath(const QString& fileName);

namespace filelocktest {
// While not 0, every lock fails as if making its file had failed with this errno (a full
// disk, a read-only medium); 0 restores the real locks.
void SetCreationError(int error);
}  // namespace filelocktest

}  // namespace platform
