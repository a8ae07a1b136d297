#include "platform/safefile.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <limits>
#include <mutex>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/filelock.h"
#include "platform/systemerror.h"

namespace platform {

namespace {

std::atomic<int> gFailWrite{0};
std::atomic<bool> gFailFlush{false};
std::atomic<int64_t> gChunk{0};
std::atomic<int> gWrites{0};
std::atomic<bool> gRecording{false};
QStringList& committed() {
  static QStringList names;
  return names;
}

QByteArray nativePath(const QString& path) { return QFile::encodeName(path); }

// The target itself: a symbolic link is followed, so the file it names is replaced.
QString resolveTarget(const QString& fileName) {
  const QFileInfo info(fileName);
  if (info.isSymLink()) return ResolvedFilePath(fileName);  // the end of a chain of links, as the file's lock
  return fileName;
}

// When this run began: a temporary of a pattern without a lock or process id changed since then
// may be a write of a process that runs now.
const time_t kRunStart = ::time(nullptr);

// A temporary of a pattern that tells no writer ("<name>.~XXXXXX" of earlier versions, the raw-data
// save's ".zentralog-XXXXXX.tmp") is taken for left over only when it was last changed over a minute
// before this run began: a write takes milliseconds.
constexpr qint64 kUnmarkedAgeSeconds = 60;

// The temporaries of one target have fixed names ("<name>.~tmp0" to "<name>.~tmp7"), so that a
// write finds the left-overs of its own target without listing the folder. The file stays locked
// (flock) by its writer from before anyone can take it for a left-over until it is renamed or
// removed: an unlocked temporary of the pattern is one whose writer is gone.
constexpr int kSlots = 8;

// The name of a temporary with `suffix` beside `target`. A name that with the suffix would exceed
// the longest name of a folder entry is shortened: its beginning (whole characters), "~" and 16
// hex digits of a hash of the whole name, so that it stays recognisable and is the same for every
// run that writes this target.
QString temporaryName(const QString& target, const QString& suffix) {
  const qsizetype slash = target.lastIndexOf(u'/');
  const QString name = target.mid(slash + 1);
  const QByteArray encoded = nativePath(name);
  const qsizetype suffixBytes = nativePath(suffix).size();
  if (encoded.size() + suffixBytes <= NAME_MAX) return target + suffix;
  const QByteArray hash = QCryptographicHash::hash(encoded, QCryptographicHash::Sha256).toHex().left(16);
  const qsizetype room = NAME_MAX - suffixBytes - 1 - hash.size();
  QString start = name;
  while (!start.isEmpty() && nativePath(start).size() > room) start.chop(start.back().isLowSurrogate() ? 2 : 1);
  return target.left(slash + 1) + start + u'~' + QString::fromLatin1(hash) + suffix;
}

QString slotSuffix(int slot) { return QStringLiteral(".~tmp%1").arg(slot); }

// What a temporary's name tells about its writer.
enum class Kind {
  None,      // no temporary of a safe write
  Slot,      // "<name>.~tmpN": its lock tells whether its writer lives
  Process,   // "<name>.~<process id>-XXXXXX": the process named and the lock
  Unmarked,  // "<name>.~XXXXXX" (six hex digits), ".zentralog-XXXXXX.tmp": only its age
};

Kind temporaryKind(const QString& name, qint64& pid) {
  static const QRegularExpression slot(QStringLiteral("^.+\\.~tmp[0-7]$"));
  static const QRegularExpression process(QStringLiteral("^.+\\.~([0-9]{1,10})-[0-9a-f]{6}$"));
  static const QRegularExpression earlier(QStringLiteral("^.+\\.~[0-9a-f]{6}$"));
  // The received raw data of earlier versions went through a temporary file of their own.
  static const QRegularExpression rawData(QStringLiteral("^\\.zentralog-[A-Za-z0-9]{6}\\.tmp$"));
  pid = 0;
  if (slot.match(name).hasMatch()) return Kind::Slot;
  if (const QRegularExpressionMatch m = process.match(name); m.hasMatch()) {
    pid = m.captured(1).toLongLong();
    return Kind::Process;
  }
  if (earlier.match(name).hasMatch() || rawData.match(name).hasMatch()) return Kind::Unmarked;
  return Kind::None;
}

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// The temporaries this process writes now. They are never opened by its own look for left-overs:
// where locks are emulated per process (network file systems), the close of such a look would
// drop the writer's lock.
std::mutex gOwnMutex;
std::set<QByteArray>& ownTemporaries() {
  static std::set<QByteArray> names;
  return names;
}
bool isOwnTemporary(const QByteArray& path) {
  const std::lock_guard<std::mutex> lock(gOwnMutex);
  return ownTemporaries().count(path) != 0;
}
void noteOwnTemporary(const QByteArray& path, bool held) {
  const std::lock_guard<std::mutex> lock(gOwnMutex);
  if (held)
    ownTemporaries().insert(path);
  else
    ownTemporaries().erase(path);
}

// Removes the file at `path` when it is a temporary of `kind` that its writer left behind: a
// regular file of this user whose writer is gone (for a process temporary: the process named no
// longer runs; for an unmarked one: last changed well before this run) and whose lock no writer
// holds. The file is removed under its lock, and only while the name still stands for the file
// locked: a writer that made the name meanwhile keeps its own. True when removed.
bool removeIfStale(const QByteArray& path, Kind kind, qint64 pid) {
  if (kind == Kind::None || isOwnTemporary(path)) return false;
  struct stat st {};
  if (::lstat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) return false;
  if (kind == Kind::Process) {
    if (pid <= 0 || pid > std::numeric_limits<pid_t>::max() || pid == ::getpid()) return false;
    if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) return false;  // still running
  } else if (kind == Kind::Unmarked && qint64(kRunStart) - qint64(st.st_mtime) < kUnmarkedAgeSeconds) {
    return false;
  }
  const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  bool removed = false;
  struct stat locked {};
  struct stat named {};
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &locked) == 0 && ::lstat(path.constData(), &named) == 0 &&
      sameFile(locked, named))
    removed = ::unlink(path.constData()) == 0;
  ::close(fd);
  return removed;
}

// Makes the temporary `path` (it must not exist) and locks it. Answers the descriptor, or -1 with
// errno set; EEXIST also when another run took the name meanwhile.
int createLocked(const QByteArray& path) {
  const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return -1;
  // Between the open and the lock a cleaner may have taken the new file for a left-over and
  // removed it (or hold it to remove it): then the name is not ours.
  bool ours = true;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ours = errno != EWOULDBLOCK;  // no locks on this file system: nobody can remove it unlocked
  } else {
    struct stat made {};
    struct stat named {};
    ours = ::fstat(fd, &made) == 0 && ::lstat(path.constData(), &named) == 0 && sameFile(made, named);
  }
  if (ours) return fd;
  ::close(fd);
  errno = EEXIST;
  return -1;
}

// The stale temporaries of safe writes in the folder, by its entries' names; the folder is read
// entry by entry, and only names of a temporary's pattern are looked at further.
int removeStaleTemporaries(const QString& folder) {
  const QByteArray dirPath = nativePath(folder.isEmpty() ? QStringLiteral(".") : folder);
  DIR* dir = ::opendir(dirPath.constData());
  if (!dir) return 0;
  int removed = 0;
  while (const dirent* entry = ::readdir(dir)) {
    const char* name = entry->d_name;
    if (entry->d_type != DT_REG && entry->d_type != DT_UNKNOWN) continue;
    if (!std::strstr(name, ".~") && std::strncmp(name, ".zentralog-", 11) != 0) continue;
    qint64 pid = 0;
    const Kind kind = temporaryKind(QFile::decodeName(name), pid);
    if (kind != Kind::None && removeIfStale(dirPath + '/' + name, kind, pid)) ++removed;
  }
  ::closedir(dir);
  return removed;
}

}  // namespace

int RemoveStaleTemporaries(const QString& folder) { return removeStaleTemporaries(folder); }

namespace safefiletest {
void Set(const Faults& faults) {
  gFailWrite = faults.failWrite;
  gFailFlush = faults.failFlush;
  gChunk = faults.chunk;
  gWrites = 0;
  committed().clear();
  gRecording = true;
}
void Reset() {
  Set(Faults{});
  gRecording = false;
}
int WriteCount() { return gWrites; }
QStringList Committed() { return committed(); }
}  // namespace safefiletest

SafeFile::SafeFile(QString fileName) : fileName_(resolveTarget(fileName)) {}

SafeFile::~SafeFile() {
  if (!committed_) Discard();
}

bool SafeFile::fail(int error) {
  if (error_ == 0) error_ = error != 0 ? error : EIO;
  return false;
}

QString SafeFile::ErrorString() const {
  return error_ == 0 ? QString() : SystemErrorText(error_);
}

bool SafeFile::Open() {
  if (fd_ >= 0) return true;
  if (error_ != 0) return false;
  // The temporary takes the first free one of the target's fixed names; what an earlier write of
  // this file left behind under any of them when its process was killed goes first. The folder
  // is not listed: the cost of a write does not depend on what else lies beside the target.
  for (int slot = 0; slot < kSlots; ++slot) {
    const QString candidate = temporaryName(fileName_, slotSuffix(slot));
    const QByteArray path = nativePath(candidate);
    if (fd_ >= 0) {
      removeIfStale(path, Kind::Slot, 0);
      continue;
    }
    int fd = createLocked(path);
    int error = fd < 0 ? errno : 0;
    if (error == EEXIST && removeIfStale(path, Kind::Slot, 0)) {
      fd = createLocked(path);
      error = fd < 0 ? errno : 0;
    }
    if (fd >= 0) {
      fd_ = fd;
      tempName_ = candidate;
    } else if (error != EEXIST) {
      return fail(error);
    }
  }
  // Every fixed name is taken by a running write: a unique name that carries this process's id,
  // so that no other run takes it for a left-over (RemoveStaleTemporaries).
  for (int attempt = 0; fd_ < 0 && attempt < 100; ++attempt) {
    const QString candidate = temporaryName(
        fileName_, QStringLiteral(".~%1-%2").arg(::getpid()).arg(QRandomGenerator::global()->generate() & 0xFFFFFF,
                                                                   6, 16, QChar(u'0')));
    const int fd = createLocked(nativePath(candidate));
    const int error = fd < 0 ? errno : 0;
    if (fd >= 0) {
      fd_ = fd;
      tempName_ = candidate;
    } else if (error != EEXIST) {
      return fail(error);
    }
  }
  if (fd_ < 0) return fail(EEXIST);
  noteOwnTemporary(nativePath(tempName_), true);
  // A second descriptor holds the lock from the close of the written file until the rename.
  lockFd_ = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
  return true;
}

bool SafeFile::Write(const void* data, int64_t size) {
  if (error_ != 0) return false;
  if (fd_ < 0) return fail(EBADF);
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    int64_t piece = size;
    const int64_t chunk = gChunk;
    if (chunk > 0 && piece > chunk) piece = chunk;
    const int n = ++gWrites;
    if (gFailWrite != 0 && n == gFailWrite) return fail(ENOSPC);
    const ssize_t written = ::write(fd_, p, static_cast<size_t>(piece));
    if (written < 0) {
      if (errno == EINTR) continue;
      return fail(errno);
    }
    if (written == 0) return fail(ENOSPC);
    p += written;
    size -= written;
  }
  return true;
}

bool SafeFile::Commit() {
  if (committed_) return true;
  if (error_ == 0 && fd_ < 0) Open();
  if (error_ != 0) {
    Discard();
    return false;
  }
  // The file gets the permissions of the one it replaces; a new file keeps those of its
  // creation (0666 less the umask).
  struct stat old {};
  if (::stat(nativePath(fileName_).constData(), &old) == 0 && ::fchmod(fd_, old.st_mode & 07777) != 0) fail(errno);
  if (error_ == 0 && gFailFlush) fail(ENOSPC);
  if (error_ == 0 && ::fsync(fd_) != 0) fail(errno);
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) fail(errno);
  if (error_ == 0 && ::rename(nativePath(tempName_).constData(), nativePath(fileName_).constData()) != 0)
    fail(errno);
  if (error_ != 0) {
    Discard();
    return false;
  }
  noteOwnTemporary(nativePath(tempName_), false);
  tempName_.clear();
  releaseLock();
  committed_ = true;
  if (gRecording) committed().append(fileName_);
  // The new directory entry reaches the disk too; a folder that cannot be synced is no
  // failure of the file.
  const int dir = ::open(nativePath(QFileInfo(fileName_).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

void SafeFile::Discard() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  // Removed while still locked: once the lock is free, the name may be another write's.
  if (!tempName_.isEmpty()) {
    ::unlink(nativePath(tempName_).constData());
    noteOwnTemporary(nativePath(tempName_), false);
    tempName_.clear();
  }
  releaseLock();
}

void SafeFile::releaseLock() {
  if (lockFd_ >= 0) ::close(lockFd_);
  lockFd_ = -1;
}

int WriteFileSafely(const QString& fileName, const QByteArray& data) {
  SafeFile f(fileName);
  if (f.Open() && f.Write(data) && f.Commit()) return 0;
  return f.Error();
}

}  // namespace platform
