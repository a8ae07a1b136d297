#include "app/runviewer.h"

#include <QApplication>
#include <memory>

#include "app/taluapp.h"
#include "platform/termination.h"

int RunTaluViewer(const QString& exeDir, const QString& exeFile, const QStringList* parameters) {
  auto mainWindow = std::make_unique<tTaluApp>(exeDir, exeFile, parameters);
  // Freeing the main window frees the application object, also after a failed start.
  if (mainWindow->StartFailed()) return 1;
  // A request to terminate (SIGTERM, SIGINT, SIGHUP) closes the main window as the user
  // would, so the settings are written back.
  platform::InstallTerminationHandler([w = mainWindow.get()] { w->close(); });
  mainWindow->show();
  const int result = QApplication::exec();
  platform::InstallTerminationHandler({});
  return result;
}
