#pragma once
// The system's reason for a failed file operation, in German where the program has a text of
// its own for it, else introduced as the system's message (which is in the system's language).
#include <QString>

namespace platform {
QString SystemErrorText(int error);
// Why no file can be made in the folder (it is read-only, on a read-only medium, missing), in
// German; empty when files can be made there.
QString FolderNotWritableReason(const QString& folder);
// Why a file that was being written could not be written to its end: the reason a further
// write into it meets now (a full disk, a quota, a file-size limit), else that it was not
// written completely. The probe's bytes are cut off again.
QString FileWriteFailureReason(const QString& file);
// Why a file operation of Qt's file classes failed, in German: the system's error number taken
// right after the failure when there is one, else the kind of the failure.
QString FileErrorText(int savedErrno, int qtFileError);
}  // namespace platform
