/*
 * Turns errno values and Qt file errors into German messages, and probes the file system to find
 * out why a folder or file cannot be written. The probes call POSIX directly, so errno comes from
 * the failing call itself and goes straight to SystemErrorText. For unknown codes SystemErrorText
 * falls back to strerror's message. FileWriteFailureReason appends a zeroed block at the end of an
 * existing file and then truncates the file back to the size it had before.
 */
#include "platform/systemerror.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileDevice>
#include <cerrno>
#include <cstring>

namespace platform {

QString SystemErrorText(int error) {
  switch (error) {
    case ENOSPC: return QStringLiteral("Auf dem Datenträger ist nicht genügend Speicherplatz frei.");
    case EDQUOT: return QStringLiteral("Das Speicherkontingent auf dem Datenträger ist erschöpft.");
    case EFBIG: return QStringLiteral("Die Datei überschreitet die zulässige Größe.");
    case EACCES:
    case EPERM: return QStringLiteral("Zugriff verweigert.");
    case EROFS: return QStringLiteral("Der Datenträger ist schreibgeschützt.");
    case ENOENT: return QStringLiteral("Die Datei oder der Ordner existiert nicht.");
    case ENOTDIR: return QStringLiteral("Ein Teil des Pfades ist kein Ordner.");
    case EISDIR: return QStringLiteral("Der Name bezeichnet einen Ordner.");
    case EEXIST: return QStringLiteral("Die Datei existiert bereits.");
    case ENAMETOOLONG: return QStringLiteral("Der Dateiname ist zu lang.");
    case EIO: return QStringLiteral("Ein-/Ausgabefehler des Datenträgers.");
    case EMFILE:
    case ENFILE: return QStringLiteral("Es sind zu viele Dateien geöffnet.");
    default:
      return QStringLiteral("Meldung des Systems: %1").arg(QString::fromLocal8Bit(std::strerror(error)));
  }
}

QString FolderNotWritableReason(const QString& folder) {
  // Making a file needs both write and search permission on the folder; errno is read right after
  // the failed call, before anything else can change it.
  if (::access(QFile::encodeName(folder).constData(), W_OK | X_OK) == 0) return {};
  return SystemErrorText(errno);
}

QString FileWriteFailureReason(const QString& file) {
  // Without O_CREAT a missing file gives ENOENT instead of being created by the probe.
  const int fd = ::open(QFile::encodeName(file).constData(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return SystemErrorText(errno);
  struct stat st {};
  // The size is taken before writing so that the probe can be cut off again; if fstat fails,
  // nothing is written and nothing is truncated.
  const bool sized = ::fstat(fd, &st) == 0;
  static const char probe[65536] = {};
  int error = 0;
  // The probe goes to the end so that existing contents are never overwritten, and errno is saved
  // before ftruncate and close can replace it.
  if (!sized || ::lseek(fd, 0, SEEK_END) < 0)
    error = errno;
  else if (::write(fd, probe, sizeof probe) < 0 || ::fsync(fd) != 0)
    error = errno;
  // The original length is restored even after a partly failed write; the result of ftruncate is
  // ignored on purpose.
  if (sized) (void)!::ftruncate(fd, st.st_size);
  ::close(fd);
  // When the probe write and fsync both succeed, the disk takes more data now, so only the generic
  // "not written completely" text is left.
  return error != 0 ? SystemErrorText(error) : QStringLiteral("Die Datei wurde nicht vollständig geschrieben.");
}

QString FileErrorText(int savedErrno, int qtFileError) {
  // An errno saved at the failure takes precedence over Qt's error kind.
  if (savedErrno != 0) return SystemErrorText(savedErrno);
  switch (qtFileError) {
    case QFileDevice::ReadError: return QStringLiteral("Die Datei kann nicht gelesen werden.");
    case QFileDevice::WriteError: return QStringLiteral("Die Datei kann nicht geschrieben werden.");
    case QFileDevice::PermissionsError: return SystemErrorText(EACCES);
    case QFileDevice::ResourceError: return QStringLiteral("Dem System fehlen Mittel (Speicher oder Platz auf dem Datenträger).");
    case QFileDevice::RenameError: return QStringLiteral("Die Datei kann nicht umbenannt werden.");
    case QFileDevice::RemoveError: return QStringLiteral("Die Datei kann nicht entfernt werden.");
    case QFileDevice::CopyError: return QStringLiteral("Die Datei kann nicht kopiert werden.");
    default: return QStringLiteral("Die Datei lässt sich nicht öffnen.");
  }
}

}  // namespace platform
