/*
 * Loads an object file (an optional length-prefixed header, a root object and, for whole-file
 * layouts, a check of what follows the root) and turns the outcome into German messages.
 * LoadObjectFile picks a cached or a plain file stream and hands it to loadFrom, which records the
 * failed step and the stream status in a tObjectFileResult. StreamFailureReason and
 * ObjectFileFailureReason derive a reason from that result, and tObjectFileMessages::Text joins it
 * to the caller's message for the step. SaveStreamFile builds contents in memory and writes them
 * with platform::WriteFileSafely.
 */
#include "base/stream/objectfile.h"

#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>

#include "base/stream/cachedstream.h"
#include "base/stream/exceptions.h"
#include "platform/safefile.h"
#include "platform/systemerror.h"

namespace {

tObjectFileResult loadFrom(tTVStream& s, const tObjectFileLayout& layout,
                           const std::function<bool(const tStreamable&)>& isClass) {
  tObjectFileResult r;
  // Drops any partly read root and hands back r; r is not used after a fail.
  auto fail = [&r](tObjectFileStep step, int16_t status) {
    r.Root.reset();
    r.Failed = step;
    r.Status = status;
    return std::move(r);
  };
  if (s.GetStatus() != 0) return fail(tObjectFileStep::Open, s.GetStatus());
  if (!layout.Header.isEmpty()) {
    const uint32_t length = s.ReadU32();
    // Checked before the length test: a file whose first 4 bytes equal OldSignature reports
    // OldFormat with status 0. The status test keeps a short file from matching.
    if (layout.OldSignature != 0 && length == layout.OldSignature && s.GetStatus() == 0)
      return fail(tObjectFileStep::OldFormat, 0);
    // A length beyond the end of the file cannot be this kind's header.
    const int64_t left = s.GetSize() - s.GetPosition();
    // Keeps ReadBytes from being asked for more than the file holds.
    if (s.GetStatus() != 0 || length == 0 || static_cast<int64_t>(length) > left)
      return fail(tObjectFileStep::Header, 0);
    const QByteArray header = s.ReadBytes(static_cast<int32_t>(length));
    if (s.GetStatus() != 0 ||
        QString::fromLatin1(header).compare(QString::fromLatin1(layout.Header), Qt::CaseInsensitive) != 0)
      return fail(tObjectFileStep::Header, 0);
  }
  // Set only around reading the root, so the scan of trailing bytes below reads zeros without
  // refusing them.
  s.RefuseZeroBytesInText = layout.WholeFile;
  r.Root = layout.ReadRoot ? layout.ReadRoot(s) : s.Get();
  s.RefuseZeroBytesInText = false;
  if (s.GetStatus() != 0) {
    // The ErrorInfo separates a file that ended early, and zeros inside text, from other read
    // errors.
    r.EndedEarly = s.GetStatus() == streamstatus::ReadError && s.ErrorInfo == streaminfo::EndOfData;
    r.ZeroBytesInText = s.GetStatus() == streamstatus::ReadError && s.ErrorInfo == streaminfo::ZeroBytesInText;
    return fail(tObjectFileStep::Read, s.GetStatus());
  }
  // A nil root or one of the wrong class fails with status 0.
  if (!r.Root || !isClass(*r.Root)) return fail(tObjectFileStep::Class, 0);
  if (layout.WholeFile) {
    // Zeros only after the root object are what a copy leaves that stopped inside a file
    // already at its full size: the readers take zeros as empty strings, nil items and zero
    // counts, so the root may have been read with its end missing. Any other byte after the
    // root shows that the zeros (if any) began after it: the content is whole, and what follows
    // (a line end, an end-of-file mark, text another tool added) is left unread.
    const int64_t left = s.GetSize() - s.GetPosition();
    constexpr int64_t kChunk = 64 * 1024;
    bool zerosOnly = true;
    // Reads in 64 KiB pieces and stops at the first piece with a nonzero byte: 100 KiB left are
    // read as 64 KiB and then 36 KiB.
    for (int64_t seen = 0; zerosOnly && seen < left;) {
      const QByteArray chunk = s.ReadBytes(static_cast<int32_t>(std::min(left - seen, kChunk)));
      // An empty piece with status 0 means the stream gave less than its size promised; this is
      // reported as ended early with a read error.
      if (s.GetStatus() != 0 || chunk.isEmpty()) {
        r.EndedEarly = s.GetStatus() == 0 || s.ErrorInfo == streaminfo::EndOfData;
        return fail(tObjectFileStep::Read, s.GetStatus() != 0 ? s.GetStatus() : streamstatus::ReadError);
      }
      zerosOnly = chunk.count('\0') == chunk.size();
      seen += chunk.size();
    }
    // With 10 zero bytes after the root, TrailingZeros is 10 and the load fails.
    if (left > 0 && zerosOnly) {
      r.TrailingZeros = left;
      return fail(tObjectFileStep::Read, streamstatus::ReadError);
    }
  }
  return r;
}

// "%D" and "%S" replaced in one pass, so that a file name holding "%D" stays as it is.
QString fillIn(const QString& text, int16_t status, const QString& fileName) {
  QString out;
  out.reserve(text.size() + fileName.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    // A lone '%' at the end is copied. "Fehler %D in %S" with status -3 and file "a%Db" gives
    // "Fehler -3 in a%Db".
    if (text[i] == u'%' && i + 1 < text.size()) {
      if (text[i + 1] == u'D') {
        out += QString::number(status);
        ++i;
        continue;
      }
      if (text[i + 1] == u'S') {
        out += fileName;
        ++i;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

}  // namespace

tObjectFileResult LoadObjectFile(const QString& fileName, const tObjectFileLayout& layout,
                                 const std::function<bool(const tStreamable&)>& isClass) {
  if (layout.Cached) {
    // The whole file is loaded into memory without checksum or write-back; the destructor closes
    // it.
    tCachedStream s(fileName, tTVFileStream::ModeRead, false, false);
    return loadFrom(s, layout, isClass);
  }
  tTVFileStream s(fileName, tTVFileStream::ModeRead);
  tObjectFileResult r = loadFrom(s, layout, isClass);
  s.CloseFile();
  return r;
}

QString StreamFailureReason(int16_t status, bool endedEarly, const QString& fileName) {
  switch (status) {
    case streamstatus::Ok: return QString();
    case streamstatus::OpenError: {
      const QFileInfo info(fileName);
      // A directory is reported with the system text for EISDIR.
      if (info.isDir()) return platform::SystemErrorText(EISDIR);
      // access tells a missing file or permission failure through errno; a readable file falls
      // through to the general text.
      if (::access(QFile::encodeName(fileName).constData(), R_OK) != 0) return platform::SystemErrorText(errno);
      return QStringLiteral("Die Datei lässt sich nicht öffnen.");
    }
    case streamstatus::ReadError:
      // An empty regular file is named as such before early end or damage is considered.
      if (const QFileInfo info(fileName); info.isFile() && info.size() == 0) return QStringLiteral("Die Datei ist leer.");
      return endedEarly ? QStringLiteral("Die Datei ist unvollständig: sie endet mitten in ihrem Inhalt.")
                        : QStringLiteral("Der Inhalt der Datei ist beschädigt.");
    case streamstatus::UnregisteredClass:
      return QStringLiteral("Die Datei enthält Daten einer unbekannten Art: sie ist beschädigt oder stammt von "
                            "einer anderen Programmversion.");
    case streamstatus::ChecksumError:
      return QStringLiteral("Die Prüfsumme stimmt nicht: die Datei ist beschädigt oder unvollständig.");
    default: return QStringLiteral("Die Datei lässt sich nicht lesen.");
  }
}

QString ObjectFileFailureReason(const tObjectFileResult& result, const QString& fileName) {
  // Only Open and Read failures get a reason; the messages for header, old format and class stand
  // alone.
  if (result.Failed != tObjectFileStep::Open && result.Failed != tObjectFileStep::Read) return QString();
  // Zeros inside text are checked first, then zeros after the root, then the stream status.
  if (result.Failed == tObjectFileStep::Read && result.ZeroBytesInText)
    return QStringLiteral("Die Datei ist beschädigt: ein Text in ihr enthält Nullbytes (eine abgebrochene Kopie).");
  if (result.Failed == tObjectFileStep::Read && result.TrailingZeros > 0)
    return QStringLiteral("Die Datei ist beschädigt: ihr Inhalt endet vorzeitig, die übrigen %1 Bytes sind "
                          "Nullbytes (eine abgebrochene Kopie).")
        .arg(result.TrailingZeros);
  return StreamFailureReason(result.Status, result.EndedEarly, fileName);
}

QString tObjectFileMessages::Text(const tObjectFileResult& result, const QString& fileName) const {
  QString text;
  switch (result.Failed) {
    case tObjectFileStep::None: return QString();
    case tObjectFileStep::Open: text = Open; break;
    // Empty OldFormat and Class messages fall back to the Header message.
    case tObjectFileStep::OldFormat: text = OldFormat.isEmpty() ? Header : OldFormat; break;
    case tObjectFileStep::Header: text = Header; break;
    case tObjectFileStep::Read: text = Read; break;
    case tObjectFileStep::Class: text = Class.isEmpty() ? Header : Class; break;
  }
  text = fillIn(text, result.Status, fileName);
  const QString reason = ObjectFileFailureReason(result, fileName);
  return reason.isEmpty() ? text : text + u' ' + reason;
}

void tObjectFileMessages::Check(const tObjectFileResult& result, const QString& fileName) const {
  // Throws the full text, reason included, when the result is not Ok.
  if (!result.Ok()) throw Exception(Text(result, fileName));
}

int16_t SaveStreamFile(const QString& fileName, const std::function<void(tTVStream&)>& write,
                       QString* reason) {
  tTVMemoryStream s;
  // The contents are built in memory first, so a failure while putting them together never touches
  // the file.
  write(s);
  if (s.Status != 0) {
    if (reason) {
      *reason = ShortStrProblemText(s.ErrorInfo);
      if (reason->isEmpty()) *reason = QStringLiteral("Die Daten konnten nicht vollständig zusammengestellt werden.");
    }
    return s.Status;
  }
  // A nonzero system error becomes its system text and status -4.
  if (const int error = platform::WriteFileSafely(fileName, s.Data()); error != 0) {
    if (reason) *reason = platform::SystemErrorText(error);
    return streamstatus::WriteError;
  }
  return streamstatus::Ok;
}
