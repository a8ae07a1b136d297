#include "platform/filelock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <thread>
#include <vector>

#include "platform/systemerror.h"

namespace platform {

namespace {

std::atomic<int>& creationErrorSeam() {
  static std::atomic<int> error{0};
  return error;
}

// The lock file's bytes as the record locks use them. The file itself holds the next number to
// draw in its first 8 bytes.
constexpr off_t kDispenser = 0;  // locked while a number is drawn, and while the file is removed
constexpr off_t kHold = 1;       // locked by the holder of the lock
constexpr off_t kNumbers = 16;   // byte kNumbers + n: locked by the process that drew number n
constexpr uint64_t kNumberLimit = uint64_t{1} << 40;

// A record lock of this open file (not of the process: two locks of one process exclude each
// other too); false when another holds a conflicting one (errno EAGAIN) or on an error.
bool lockBytes(int fd, short type, off_t start, off_t length) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = start;
  lock.l_len = length;
  return ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

// True when another open file holds a lock on the bytes from `start` (`length` 0: to the end).
bool heldByOthers(int fd, off_t start, off_t length) {
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = start;
  lock.l_len = length;
  if (::fcntl(fd, F_OFD_GETLK, &lock) != 0) return true;
  return lock.l_type != F_UNLCK;
}

bool busyError(int error) { return error == EAGAIN || error == EACCES || error == EINTR; }

// True while the name still leads to the open file (it is not removed, nor made anew).
bool sameFile(int fd, const QByteArray& path) {
  struct stat open {}, named {};
  return ::fstat(fd, &open) == 0 && ::stat(path.constData(), &named) == 0 && open.st_dev == named.st_dev &&
         open.st_ino == named.st_ino;
}

// Waits between two looks at a lock: short at first, never long, so that a waiter whose turn
// has come takes it at once.
class Pause {
 public:
  void operator()() {
    std::this_thread::sleep_for(next_);
    next_ = std::min(next_ * 2, std::chrono::microseconds(1000));
  }

 private:
  std::chrono::microseconds next_{50};
};

// Whoever may write the file may open its lock: a new lock file gets the read and write rights
// for group and others that the file grants them for writing (a settings file that several
// accounts share).
void grantRightsOfTarget(int fd, const QString& target) {
  struct stat file {}, lock {};
  if (::stat(QFile::encodeName(target).constData(), &file) != 0 || ::fstat(fd, &lock) != 0) return;
  mode_t wanted = lock.st_mode & 07777;
  if (file.st_mode & S_IWGRP) wanted |= S_IRGRP | S_IWGRP;
  if (file.st_mode & S_IWOTH) wanted |= S_IROTH | S_IWOTH;
  if (wanted != (lock.st_mode & 07777)) ::fchmod(fd, wanted);
}

// An existing lock file this process may not open for writing (another account's). Answers 0
// when it is gone now (it was left over: nobody holds or waits on it), -1 while it is in use,
// else the errno why it cannot be removed.
int removeLeftOver(const QByteArray& path) {
  const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? 0 : errno;
  int result = -1;
  // One remover at a time, and no number drawn nor lock file removed meanwhile.
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && lockBytes(fd, F_RDLCK, kDispenser, 1) && sameFile(fd, path) &&
      !heldByOthers(fd, kHold, 0))
    result = ::unlink(path.constData()) == 0 || errno == ENOENT ? 0 : errno;
  ::close(fd);
  return result;
}

}  // namespace

void filelocktest::SetCreationError(int error) { creationErrorSeam() = error; }

QString ResolvedFilePath(const QString& fileName) {
  QString path = QDir::isAbsolutePath(fileName) ? fileName : QDir::currentPath() + u'/' + fileName;
  std::vector<char> buffer(PATH_MAX + 1);
  // A chain of links ends after as many steps as the system follows.
  for (int step = 0; step < 40; ++step) {
    const qsizetype slash = path.lastIndexOf(u'/');
    QString folder = path.left(slash);
    const QString name = path.mid(slash + 1);
    if (::realpath(QFile::encodeName(folder.isEmpty() ? QStringLiteral("/") : folder).constData(), buffer.data()))
      folder = QFile::decodeName(buffer.data());
    else
      folder = QDir::cleanPath(folder.isEmpty() ? QStringLiteral("/") : folder);
    if (folder.endsWith(u'/')) folder.chop(1);
    path = folder + u'/' + name;
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    if (::lstat(native.constData(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
    const ssize_t n = ::readlink(native.constData(), buffer.data(), buffer.size() - 1);
    if (n <= 0) break;
    const QString target = QFile::decodeName(QByteArray(buffer.data(), n));
    path = target.startsWith(u'/') ? target : folder + u'/' + target;
  }
  return path;
}

QString FileLock::LockFileName(const QString& fileName) { return ResolvedFilePath(fileName) + QStringLiteral(".lock"); }

FileLock::FileLock(const QString& fileName, int waitMs) : lockFile_(LockFileName(fileName)) {
  if (const int seam = creationErrorSeam().load(); seam != 0) {
    systemError_ = seam;
    return;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  const QByteArray path = QFile::encodeName(lockFile_);
  uint64_t number = 0;
  // Draws a number from the lock file as it is now.
  for (Pause pause;;) {
    bool created = true;
    int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno == EEXIST) {
      created = false;
      fd = ::open(path.constData(), O_RDWR | O_CLOEXEC);
      if (fd < 0 && errno == ENOENT) continue;  // removed by its last holder meanwhile
      if (fd < 0 && errno == EACCES) {
        const int left = removeLeftOver(path);
        if (left > 0) {
          systemError_ = left;
          return;
        }
        if (left < 0) {
          if (std::chrono::steady_clock::now() >= deadline) {
            busy_ = true;
            return;
          }
          pause();
        }
        continue;
      }
    }
    if (fd < 0) {
      systemError_ = errno;
      return;
    }
    if (created) grantRightsOfTarget(fd, lockFile_.chopped(5));
    bool drawing = false;
    for (Pause wait; !(drawing = lockBytes(fd, F_WRLCK, kDispenser, 1));) {
      if (!busyError(errno)) {
        systemError_ = errno;
        break;
      }
      if (std::chrono::steady_clock::now() >= deadline) {
        busy_ = true;
        break;
      }
      wait();
    }
    if (!drawing) {
      ::close(fd);
      return;
    }
    // Removed by its last holder (and perhaps made anew) between the opening and now.
    if (!sameFile(fd, path)) {
      ::close(fd);
      continue;
    }
    uint64_t next = 0;
    if (::pread(fd, &next, sizeof next, 0) != static_cast<ssize_t>(sizeof next) || next >= kNumberLimit) next = 0;
    // A number still held is passed over (a count that was lost).
    bool drawn = false;
    for (number = next; number < kNumberLimit; ++number) {
      if ((drawn = lockBytes(fd, F_WRLCK, kNumbers + static_cast<off_t>(number), 1)) || !busyError(errno)) break;
    }
    const uint64_t after = number + 1;
    if (!drawn && errno == 0) errno = ENOLCK;
    if (drawn) errno = 0;
    if (!drawn || ::pwrite(fd, &after, sizeof after, 0) != static_cast<ssize_t>(sizeof after)) {
      // A full disk or a read-only medium: the lock file made for nothing goes again.
      systemError_ = errno != 0 ? errno : ENOSPC;
      if (!heldByOthers(fd, kHold, 0)) ::unlink(path.constData());
      ::close(fd);
      return;
    }
    lockBytes(fd, F_UNLCK, kDispenser, 1);
    fd_ = fd;
    break;
  }
  // The turn comes when no lower number is held any more (their processes have written, given
  // up or ended); the hold byte keeps two holders apart whatever the numbers say.
  for (Pause pause;;) {
    if (number == 0 || !heldByOthers(fd_, kNumbers, static_cast<off_t>(number))) {
      if (lockBytes(fd_, F_WRLCK, kHold, 1)) {
        locked_ = true;
        return;
      }
      if (!busyError(errno)) systemError_ = errno;
    }
    if (systemError_ != 0 || std::chrono::steady_clock::now() >= deadline) {
      busy_ = systemError_ == 0;
      ::close(fd_);
      fd_ = -1;
      return;
    }
    pause();
  }
}

QString FileLock::FailureReason() const {
  if (locked_) return {};
  if (busy_) return QStringLiteral("Die Datei wird von einem anderen Prozess des Programms geschrieben.");
  if (systemError_ == EACCES || systemError_ == EPERM)
    return QStringLiteral("Im Ordner der Datei kann keine Datei angelegt werden: ") + SystemErrorText(EACCES);
  const QString what = QStringLiteral("Die Sperrdatei \"%1\" kann nicht angelegt werden").arg(lockFile_);
  if (systemError_ != 0) return what + QStringLiteral(": ") + SystemErrorText(systemError_);
  return what + QStringLiteral(": Das System nennt keinen Grund.");
}

FileLock::~FileLock() {
  if (fd_ < 0) return;
  // The last holder removes the lock file: under the dispenser, when no other process holds or
  // waits on it. One that opened it meanwhile sees it removed and makes it anew.
  const QByteArray path = QFile::encodeName(lockFile_);
  using std::chrono::steady_clock;
  const auto until = steady_clock::now() + std::chrono::seconds(1);
  bool drawing = false;
  for (Pause pause; !(drawing = lockBytes(fd_, F_WRLCK, kDispenser, 1)) && busyError(errno) && steady_clock::now() < until;)
    pause();
  if (drawing && !heldByOthers(fd_, kHold, 0) && sameFile(fd_, path)) ::unlink(path.constData());
  ::close(fd_);
}

}  // namespace platform
