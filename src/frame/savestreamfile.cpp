/*
 * Collects the whole content in a memory stream first, so a failing write callback leaves the file
 * untouched, and only then lets QSaveFile replace the file when it commits.
 */
#include "frame/savestreamfile.h"

#include <QSaveFile>

#include "base/stream/tvstream.h"

int16_t SaveStreamFile(const QString& fileName, const std::function<void(tTVStream&)>& write) {
  tTVMemoryStream s;
  write(s);
  if (s.Status != 0) return s.Status;
  QSaveFile file(fileName);
  if (!file.open(QIODevice::WriteOnly)) return streamstatus::WriteError;
  const QByteArray data = s.Data();
  // A short write or a failed commit returns a write error; QSaveFile discards its temporary file
  // when it is not committed.
  if (file.write(data) != data.size() || !file.commit()) return streamstatus::WriteError;
  return streamstatus::Ok;
}
