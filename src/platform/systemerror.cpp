#include "platform/systemerror.h"

#include <unistd.h>

#include <QFile>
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
  if (::access(QFile::encodeName(folder).constData(), W_OK | X_OK) == 0) return {};
  return SystemErrorText(errno);
}

}  // namespace platform
