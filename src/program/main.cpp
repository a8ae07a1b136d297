// TALUViewer: the program entry.
#include <QApplication>

#include "app/runviewer.h"
#include "app/startup.h"
#include "platform/heap.h"

int main(int argc, char* argv[]) {
  // Before anything takes memory, so that the first open of a large study finds its memory
  // ready instead of faulting it in page by page (see heap.h).
  platform::PrepareHeap();
  if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND")) qputenv("QT_MEDIA_BACKEND", "ffmpeg");
  QApplication app(argc, argv);
  InitializeUnits();
  const int result = RunTaluViewer();
  FinalizeUnits();
  return result;
}
