// TALUViewer: the program entry.
#include <QApplication>

#include "app/runviewer.h"
#include "app/startup.h"

// Defaults the Qt media backend to ffmpeg unless it is already set, before the QApplication is
// built, then runs the viewer between unit initialisation and finalisation and returns its result.
int main(int argc, char* argv[]) {
  if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND")) qputenv("QT_MEDIA_BACKEND", "ffmpeg");
  QApplication app(argc, argv);
  InitializeUnits();
  const int result = RunTaluViewer();
  FinalizeUnits();
  return result;
}
