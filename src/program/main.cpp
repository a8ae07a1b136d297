// TALUViewer: the program entry.
#include <QApplication>

#include "app/runviewer.h"
#include "app/startup.h"
#include "platform/heap.h"

int main(int argc, char* argv[]) {
  // Before anything takes memory: the first open of a large study then faults in its memory in
  // huge pages (see heap.h).
  platform::PrepareHeap();
  if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND")) qputenv("QT_MEDIA_BACKEND", "ffmpeg");
  QApplication app(argc, argv);
  InitializeUnits();
  const int result = RunTaluViewer();
  FinalizeUnits();
  return result;
}
