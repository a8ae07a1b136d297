#pragma once
// Qt's own texts (standard buttons, Qt's dialogs) in the program's language: loads Qt's
// translation "qtbase_<language>.qm" from Qt's translations folder (on Debian the package
// qt6-translations-l10n) and installs it in the application.
#include <QString>

namespace platform {

// `language` is an ISO 639 code ("de", "en", ...); an empty code, or one Qt has no
// translation for, leaves Qt's English texts. Replaces the translation loaded before.
// False when no translation was loaded.
bool LoadQtTranslation(const QString& language);

}  // namespace platform
