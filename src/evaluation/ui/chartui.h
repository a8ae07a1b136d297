#pragma once
// Installs the chart preview dialog as the charts' preview (SetChartPreviewHook); called at
// start-up.
void InstallChartUi();
