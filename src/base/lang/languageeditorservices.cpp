/*
 * Keeps the language editor's frame services, the cached keyboard-redirection switch and the
 * deactivation callback in function-local statics, each built on first use. The program directory
 * comes from the ProgramDirectory service when set, else from the executable's folder, and gets a
 * trailing '/' either way. The redirection setting is read from the ini file on the first query,
 * unless SetKeyboardRedirection ran first.
 */
#include "base/lang/languageeditorservices.h"

#include <QCoreApplication>
#include <optional>

#include "base/text/fileroutines.h"
#include "platform/hooks.h"
#include "platform/inifile.h"

namespace {

tLanguageEditorServices& services() {
  static tLanguageEditorServices s;
  return s;
}

std::optional<bool>& redirection() {
  static std::optional<bool> value;
  return value;
}

std::function<void()>& deactivator() {
  static std::function<void()> f;
  return f;
}

// An empty directory stays empty rather than becoming a bare '/'; "C:/x" becomes "C:/x/".
QString WithSep(const QString& dir) {
  if (dir.isEmpty() || dir.endsWith(QLatin1Char('/'))) return dir;
  return dir + QLatin1Char('/');
}

}  // namespace

void SetLanguageEditorServices(tLanguageEditorServices s) {
  platform::noteHook("SetLanguageEditorServices", static_cast<bool>(s.ProgramDirectory));
  services() = std::move(s);
}
const tLanguageEditorServices& LanguageEditorServices() { return services(); }

QString LanguageEditorProgramDirectory() {
  if (services().ProgramDirectory) return WithSep(services().ProgramDirectory());
  return WithSep(QCoreApplication::applicationDirPath());
}

bool KeyboardRedirection() {
  // Cached after the first read, so later edits to the ini file are not seen until
  // SetKeyboardRedirection overrides the value.
  if (!redirection()) {
    bool on = true;
    try {
      platform::TIniFile ini(FindFileAnyCase(LanguageEditorProgramDirectory() + QStringLiteral("BRELOX.ini")));
      on = ini.ReadBool(QStringLiteral("Einstellungen"), QStringLiteral("Tastaturumleitung"), true);
    } catch (...) {
      on = true;
    }
    redirection() = on;
  }
  return *redirection();
}

void SetKeyboardRedirection(bool on) { redirection() = on; }

void SetLanguageEditorDeactivator(std::function<void()> f) {
  platform::noteHook("SetLanguageEditorDeactivator", static_cast<bool>(f));
  deactivator() = std::move(f);
}
void DeactivateAllLanguageEditors() {
  if (deactivator()) deactivator()();
}
