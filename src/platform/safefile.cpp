#include "platform/safefile.h"

#include <QFile>
#include <QFileInfo>
#include <QDateTime>
#include <QDir>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <csignal>
#include <fcntl.h>
#include <limits>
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

// When this run began: a temporary of the earlier name pattern changed since then may be a write
// of a process that runs now.
const QDateTime kRunStart = QDateTime::currentDateTimeUtc();

// A temporary of the earlier name pattern ("<name>.~XXXXXX", six hex digits, without the writer's
// process id) is taken for left over only when it was last changed over a minute before this
// run began: a write takes milliseconds (the lock files of the program hold to the same minute).
constexpr qint64 kEarlierPatternAgeSeconds = 60;

// The process id in the name of a temporary of a safe write ("<name>.~<process id>-XXXXXX");
// 0 for a temporary of the earlier pattern, -1 for any other file.
qint64 temporaryProcess(const QString& name) {
  static const QRegularExpression current(QStringLiteral("^.+\\.~([0-9]{1,10})-[0-9a-f]{6}$"));
  static const QRegularExpression earlier(QStringLiteral("^.+\\.~[0-9a-f]{6}$"));
  if (const QRegularExpressionMatch m = current.match(name); m.hasMatch()) return m.captured(1).toLongLong();
  return earlier.match(name).hasMatch() ? 0 : -1;
}

// Removes the file when it is a temporary of a safe write that its writer left behind: the
// name has the pattern, the file belongs to this user, the process named in it no longer runs
// (for the earlier pattern: it was last changed well before this run) and no writer holds its
// lock (a writer holds it from the moment it made the file until the rename). True when removed.
bool removeIfStale(const QFileInfo& entry) {
  const qint64 pid = temporaryProcess(entry.fileName());
  if (pid < 0) return false;
  const QByteArray path = nativePath(entry.absoluteFilePath());
  struct stat st {};
  if (::lstat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) return false;
  if (pid > 0) {
    if (pid > std::numeric_limits<pid_t>::max() || pid == ::getpid()) return false;
    if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) return false;  // still running
  } else if (entry.lastModified().toUTC().secsTo(kRunStart) < kEarlierPatternAgeSeconds) {
    return false;
  }
  const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  bool removed = false;
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) removed = ::unlink(path.constData()) == 0;
  ::close(fd);
  return removed;
}

// The stale temporaries of safe writes into the folder; with `target`, only those of that file.
int removeStaleTemporaries(const QString& folder, const QString& target) {
  const QDir dir(folder);
  int removed = 0;
  for (const QFileInfo& entry : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks)) {
    if (!target.isEmpty() && !entry.fileName().startsWith(target + QStringLiteral(".~"))) continue;
    if (removeIfStale(entry)) ++removed;
  }
  return removed;
}

}  // namespace

int RemoveStaleTemporaries(const QString& folder) { return removeStaleTemporaries(folder, QString()); }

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
  // What an earlier write of this file left behind when its process was killed goes first.
  const QFileInfo target(fileName_);
  removeStaleTemporaries(target.absolutePath(), target.fileName());
  // A unique name beside the target: the rename then stays inside one file system. The name
  // carries this process's id, and the file is locked while it exists, so that no other run
  // takes it for a left-over (RemoveStaleTemporaries).
  for (int attempt = 0; attempt < 100; ++attempt) {
    const QString candidate =
        fileName_ + QStringLiteral(".~%1-%2").arg(::getpid()).arg(QRandomGenerator::global()->generate() & 0xFFFFFF, 6,
                                                                  16, QChar(u'0'));
    const int fd = ::open(nativePath(candidate).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      ::flock(fd, LOCK_EX | LOCK_NB);
      fd_ = fd;
      tempName_ = candidate;
      return true;
    }
    if (errno != EEXIST) return fail(errno);
  }
  return fail(EEXIST);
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
  tempName_.clear();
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
  if (!tempName_.isEmpty()) {
    ::unlink(nativePath(tempName_).constData());
    tempName_.clear();
  }
}

int WriteFileSafely(const QString& fileName, const QByteArray& data) {
  SafeFile f(fileName);
  if (f.Open() && f.Write(data) && f.Commit()) return 0;
  return f.Error();
}

}  // namespace platform
