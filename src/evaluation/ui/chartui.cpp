/*
 * Routes chart preview requests to the preview dialog through PrintingPreview.
 */
#include "evaluation/ui/chartui.h"

#include "evaluation/awgrafprinting.h"
#include "evaluation/ui/dlgauswgrafik.h"

void InstallChartUi() {
  SetChartPreviewHook([](tAWGrafPrintingContainer* container) { return PrintingPreview(container); });
}
