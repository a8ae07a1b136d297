#include "app/runviewer.h"

#include <QApplication>
#include <QDialog>
#include <memory>

#include "app/taluapp.h"
#include "platform/termination.h"

namespace {

// Answers every open dialog and message box with its cancel answer, innermost first.
void closeModalWindows() {
  for (int guard = 0; guard < 100; ++guard) {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal) return;
    if (auto* dialog = qobject_cast<QDialog*>(modal))
      dialog->reject();
    else
      modal->close();
    if (QApplication::activeModalWidget() == modal) modal->hide();
  }
}

}  // namespace

int RunTaluViewer(const QString& exeDir, const QString& exeFile, const QStringList* parameters) {
  // A request to terminate (SIGTERM, SIGINT, SIGHUP), also while the start still shows a
  // message: every open dialog and box gets its cancel answer (later ones are no longer shown),
  // the main window closes as the user would close it and every event loop ends (loops started
  // later return at once: exit, unlike quit, holds also before the main loop runs), so that
  // freeing the main window writes the settings back.
  tTaluApp* window = nullptr;
  platform::InstallTerminationHandler([&window] {
    closeModalWindows();
    if (window) window->close();
    QCoreApplication::exit(0);
  });
  auto mainWindow = std::make_unique<tTaluApp>(exeDir, exeFile, parameters);
  window = mainWindow.get();
  int result = 1;
  // Freeing the main window frees the application object, also after a failed start.
  if (!mainWindow->StartFailed()) {
    result = 0;
    if (!platform::TerminationRequested()) {
      mainWindow->show();
      result = QApplication::exec();
    }
  }
  mainWindow.reset();
  platform::InstallTerminationHandler({});
  return result;
}
