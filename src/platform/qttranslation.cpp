/*
 * Keeps at most one Qt translator of Qt's own texts installed: each call first removes the one the
 * previous call installed, then loads and installs the requested language's.
 */
#include "platform/qttranslation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <memory>

namespace platform {

bool LoadQtTranslation(const QString& language) {
  static std::unique_ptr<QTranslator> installed;
  // Removed before any check, so even a refused language undoes the earlier translation.
  if (installed) {
    QCoreApplication::removeTranslator(installed.get());
    installed.reset();
  }
  if (language.isEmpty() || language == QStringLiteral("en") || !QCoreApplication::instance()) return false;
  auto translator = std::make_unique<QTranslator>();
  if (!translator->load(QStringLiteral("qtbase_") + language, QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    return false;
  QCoreApplication::installTranslator(translator.get());
  installed = std::move(translator);
  return true;
}

}  // namespace platform
