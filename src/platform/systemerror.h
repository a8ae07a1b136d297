#pragma once
// The system's reason for a failed file operation, in German where the program has a text of
// its own for it, else introduced as the system's message (which is in the system's language).
#include <QString>

namespace platform {
QString SystemErrorText(int error);
// Why no file can be made in the folder (it is read-only, on a read-only medium, missing), in
// German; empty when files can be made there.
QString FolderNotWritableReason(const QString& folder);
}  // namespace platform
