// TALUViewer: the program entry.
#include <QApplication>
#include <memory>

#include "app/startup.h"
#include "app/taluapp.h"
#include "platform/termination.h"

int main(int argc, char* argv[]) {
  if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND")) qputenv("QT_MEDIA_BACKEND", "ffmpeg");
  QApplication app(argc, argv);
  InitializeUnits();
  int result = 1;
  {
    auto mainWindow = std::make_unique<tTaluApp>();
    // Without a language file or after a failed start the program ends before its message
    // loop; freeing the main window frees the application object.
    if (!mainWindow->StartFailed()) {
      // A request to terminate (SIGTERM, SIGINT, SIGHUP) closes the main window like the user
      // would, so the settings are written back.
      platform::InstallTerminationHandler([w = mainWindow.get()] { w->close(); });
      mainWindow->show();
      result = app.exec();
      platform::InstallTerminationHandler({});
    }
  }
  FinalizeUnits();
  return result;
}
