// TALUViewer: the program entry.
#include <QApplication>
#include <QTextStream>

#include "app/startup.h"

int main(int argc, char* argv[]) {
  if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND")) qputenv("QT_MEDIA_BACKEND", "ffmpeg");
  QApplication app(argc, argv);
  InitializeUnits();
  // The application object and the main window are not built yet: say so instead of
  // showing an empty window.
  QTextStream(stderr) << "TALUViewer: base services initialised; the main window is not built yet.\n";
  FinalizeUnits();
  return 1;
}
