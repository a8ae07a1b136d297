#include "platform/safefile.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
  if (info.isSymLink()) {
    const QString target = info.symLinkTarget();
    if (!target.isEmpty()) return target;
  }
  return fileName;
}

}  // namespace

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
  return error_ == 0 ? QString() : QString::fromLocal8Bit(std::strerror(error_));
}

bool SafeFile::Open() {
  if (fd_ >= 0) return true;
  if (error_ != 0) return false;
  // A unique name beside the target: the rename then stays inside one file system.
  for (int attempt = 0; attempt < 100; ++attempt) {
    const QString candidate = fileName_ + QStringLiteral(".~%1").arg(QRandomGenerator::global()->generate() & 0xFFFFFF,
                                                                      6, 16, QChar(u'0'));
    const int fd = ::open(nativePath(candidate).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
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
