/*
 * Sends shell start requests to an installed executor or, when none is set, to a default that
 * opens an existing local file with the desktop's opener. Each failure records an errno-style code
 * that ShellLastError reads back. Type names come from the MIME database by extension. File icons
 * come from an installed provider or from the icon theme. The executor and the provider live in
 * function-local statics that the setters replace, and each replacement is reported to noteHook.
 */
#include "platform/shell.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QUrl>
#include <cerrno>
#include <cstring>

#include "platform/hooks.h"

namespace platform {
namespace {

tShellExecutor& executor() {
  static tShellExecutor e;
  return e;
}
int gLastError = 0;

// "rundll32.exe shell32.dll,OpenAs_RunDLL <file>" asks for an application; the desktop here
// has no such choice, so the file is handed to the desktop's opener like the default verb.
int defaultExecute(const tShellExecuteRequest& r) {
  QString file = r.File;
  // Example: File "rundll32.exe" with Parameters "shell32.dll,OpenAs_RunDLL a.txt" turns into file
  // "a.txt", which is then opened like any other file.
  static const QString kOpenAs = QStringLiteral("shell32.dll,OpenAs_RunDLL ");
  if (file.compare(QStringLiteral("rundll32.exe"), Qt::CaseInsensitive) == 0 && r.Parameters.startsWith(kOpenAs))
    file = r.Parameters.mid(kOpenAs.size());
  if (file.isEmpty() || !QFileInfo::exists(file)) {
    gLastError = ENOENT;
    return 2;
  }
  if (!QDesktopServices::openUrl(QUrl::fromLocalFile(file))) {
    gLastError = EIO;
    // 31 is not above 32, so callers read it as a failure, with EIO as the last error.
    return 31;
  }
  // 42 is above 32, so callers read it as success; the last error is left as it was.
  return 42;
}

}  // namespace

void SetShellExecutor(tShellExecutor e) {
  noteHook("SetShellExecutor", static_cast<bool>(e));
  executor() = std::move(e);
}
int ShellExecute(const tShellExecuteRequest& request) {
  return executor() ? executor()(request) : defaultExecute(request);
}
int ShellLastError() { return gLastError; }
void SetShellLastError(int code) { gLastError = code; }
QString SystemErrorMessage(int code) { return QString::fromLocal8Bit(std::strerror(code)); }

QString ShellTypeName(const QString& fileName) {
  const QString name = QFileInfo(fileName).fileName();
  // A name without a dot has no extension to match, so the answer is empty without asking the
  // database.
  if (!name.contains(u'.')) return {};
  static QMimeDatabase db;
  const QMimeType t = db.mimeTypeForFile(name, QMimeDatabase::MatchExtension);
  if (!t.isValid() || t.isDefault()) return {};
  return t.comment();
}

namespace {
std::function<QIcon(const QString&)>& iconProvider() {
  static std::function<QIcon(const QString&)> provider;
  return provider;
}
}  // namespace

void SetShellIconProvider(std::function<QIcon(const QString&)> provider) {
  noteHook("SetShellIconProvider", static_cast<bool>(provider));
  iconProvider() = std::move(provider);
}

QIcon ShellFileIcon(const QString& path) {
  if (path.isEmpty() || !QFileInfo(path).isFile()) return {};
  if (iconProvider()) return iconProvider()(path);
  // Without the widget layer: the icon theme's icon of the file's type.
  static QMimeDatabase db;
  return QIcon::fromTheme(db.mimeTypeForFile(path).iconName());
}

}  // namespace platform
