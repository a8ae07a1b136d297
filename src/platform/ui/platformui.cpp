#include "platform/ui/platformui.h"

#include <QApplication>
#include <QFileIconProvider>
#include <QFileInfo>

#include "platform/beep.h"
#include "platform/qttranslation.h"
#include "platform/shell.h"
#include "platform/ui/qtmessagepresenter.h"
#include "platform/ui/qtprinterdevice.h"

namespace platform {

void InstallPlatformUi() {
  InstallQtMessagePresenter();
  // Qt's own texts in German until the settings name the language in force.
  LoadQtTranslation(QStringLiteral("de"));
  InstallQtPrinterDevice();
  SetBeepHandler([] {
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) QApplication::beep();
  });
  SetShellIconProvider([](const QString& path) {
    static QFileIconProvider provider;
    return provider.icon(QFileInfo(path));
  });
}

}  // namespace platform
