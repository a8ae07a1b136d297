#pragma once
// Whole-file writes that cannot leave a half file behind. The new contents go to a temporary
// file in the folder of the target, under the first free one of the target's fixed names
// "<name>.~tmp0" to "<name>.~tmp7" (a name too long for that is shortened: see below), locked
// while it exists; every write and the final flush to the disk are checked here (a full disk
// often shows only there), and only a completely written and synced file is renamed over the old
// one. On any failure the temporary file is removed, the old file stays as it was, and the
// failure goes back to the caller.
//
// Before it writes, a SafeFile removes what a killed earlier write of the same target left under
// those names (unlocked files of this user); it looks at those names only and never lists the
// folder. When the target's name and the temporary's ending would exceed the longest name a
// folder entry can have, the temporary is named by the name's beginning, "~" and 16 hex digits of
// a hash of the whole name. Should all eight names be in use by running writes, the temporary is
// "<name>.~<process id>-XXXXXX".
//
// (QSaveFile is not used: Qt 6.4's commit() answers true when its buffered flush failed,
// and so renames an empty or cut file over a good one.)
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>

namespace platform {

class SafeFile {
 public:
  explicit SafeFile(QString fileName);
  // Removes the temporary file unless Commit() succeeded.
  ~SafeFile();
  SafeFile(const SafeFile&) = delete;
  SafeFile& operator=(const SafeFile&) = delete;

  const QString& FileName() const { return fileName_; }

  // Creates the temporary file beside the target. False (and Error() set) when it cannot.
  bool Open();
  // Appends bytes; false once any write failed (later writes do nothing).
  bool Write(const void* data, int64_t size);
  bool Write(const QByteArray& data) { return Write(data.constData(), data.size()); }
  // Flushes and syncs the temporary file, gives it the old file's permissions and renames it
  // over the target. False when any step (or an earlier write) failed: the target is then
  // unchanged and the temporary file gone.
  bool Commit();
  // Drops what was written; the target stays unchanged.
  void Discard();

  // The system error number of the first failure (0: none).
  int Error() const { return error_; }
  // Why Error() happened, in German (SystemErrorText).
  QString ErrorString() const;

 private:
  bool fail(int error);
  void releaseLock();

  QString fileName_;
  QString tempName_;
  int fd_ = -1;
  int lockFd_ = -1;  // holds the temporary's lock until it is renamed or removed
  int error_ = 0;
  bool committed_ = false;
};

// Removes from the folder the temporaries of safe writes that an earlier run left behind when it
// was killed during a write: regular files of this user whose lock no writer holds, named
// "<name>.~tmpN", or "<name>.~<process id>-XXXXXX" when that process no longer runs, or of a
// pattern that names no writer ("<name>.~XXXXXX" of earlier versions, ".zentralog-XXXXXX.tmp" of
// the raw-data save of earlier versions) when last changed over a minute before this run began.
// The folder is read once, entry by entry. Answers how many were removed.
int RemoveStaleTemporaries(const QString& folder);

// Writes `data` as the whole new contents of `fileName` through a SafeFile. Returns 0 when
// the file was replaced, else the system error number (the old file is then unchanged).
int WriteFileSafely(const QString& fileName, const QByteArray& data);

// Test seam: makes safe writes fail as on a full disk (ENOSPC), counted over every SafeFile
// from the moment it is set. Writes are cut into pieces of at most `chunk` bytes, each one
// write of its own, so that a small file gives many writes to fail.
namespace safefiletest {
struct Faults {
  int failWrite = 0;       // the n-th write (1-based) fails; 0: none
  bool failFlush = false;  // the final flush and sync fails
  int64_t chunk = 0;       // the largest single write (0: no limit)
};
void Set(const Faults& faults);
// Back to normal writes; the counter starts again at 0.
void Reset();
// Writes done (or failed) since Set or Reset.
int WriteCount();
// The files replaced since Set, in order (a file replaced twice is named twice); recorded
// only between Set and Reset.
QStringList Committed();
// Sets the faults for its lifetime and resets them afterwards.
class Scope {
 public:
  explicit Scope(const Faults& faults) { Set(faults); }
  ~Scope() { Reset(); }
  Scope(const Scope&) = delete;
  Scope& operator=(const Scope&) = delete;
};
}  // namespace safefiletest

}  // namespace platform
