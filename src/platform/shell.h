#pragma once
// The desktop shell as the media attachments need it: starting a file with its associated
// application, the type name and icon of a file kind, and the text of a system error code.
// Tests install their own executor so that no application is started.
#include <QIcon>
#include <QString>
#include <functional>

namespace platform {

struct tShellExecuteRequest {
  QString Verb;        // empty: the default verb
  QString File;        // the file or program to start
  QString Parameters;  // command-line parameters
};

// Answers a result above 32 on success, otherwise an error code (2: file not found) and
// sets the last error reported by ShellLastError().
using tShellExecutor = std::function<int(const tShellExecuteRequest&)>;
void SetShellExecutor(tShellExecutor executor);  // empty restores the default
int ShellExecute(const tShellExecuteRequest& request);
int ShellLastError();
void SetShellLastError(int code);
QString SystemErrorMessage(int code);

// The shell's type name of a file, asked by its extension only (the file need not exist);
// empty when the shell knows none.
QString ShellTypeName(const QString& fileName);
// The shell's icon of an existing file; a null icon when there is none. The widget layer
// installs the desktop's file-icon provider (platform/ui/platformui.h).
QIcon ShellFileIcon(const QString& path);
void SetShellIconProvider(std::function<QIcon(const QString&)> provider);

}  // namespace platform
