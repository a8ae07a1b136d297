// main() of every test program: an offscreen QApplication on a screen of 1280 x 800, a pinned
// locale and the scripted message presenter, then GoogleTest.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include "common/testsupport.h"
#include "platform/ui/platformui.h"

int main(int argc, char** argv) {
  // Offscreen, on one screen of 1280 x 800 at 96 dpi: the smallest screen the dialogs are
  // checked at (the plugin's own default screen is 800 x 800).
  QTemporaryDir screenDir;
  const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
  if (platform.isEmpty() || platform == "offscreen") {
    const QString config = screenDir.filePath(QStringLiteral("screen.json"));
    QFile file(config);
    if (file.open(QIODevice::WriteOnly)) {
      file.write(R"({"synchronousWindowSystemEvents": false, "windowFrameMargins": true, "screens": [)"
                 R"({"name": "", "x": 0, "y": 0, "width": 1280, "height": 800, "logicalDpi": 96,)"
                 R"( "logicalBaseDpi": 96, "dpr": 1.0}]})");
      file.close();
      qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(config));
    } else {
      qputenv("QT_QPA_PLATFORM", "offscreen");
    }
  }
  if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND")) qputenv("QT_MEDIA_BACKEND", "ffmpeg");
  QTemporaryDir runtimeDir;
  if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) qputenv("XDG_RUNTIME_DIR", runtimeDir.path().toLocal8Bit());
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  QApplication app(argc, argv);
  platform::InstallPlatformUi();
  platform::setMessagePresenter(&testsupport::presenter());
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
