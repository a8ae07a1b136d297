#pragma once
// Installs the hooks this folder serves to frame/ and to its own models: the application
// printer, the print services (title, customer text, user right, progress) and the print and
// preview dialogs. Called once at start-up (InitializeUnits).
void InstallPrintingHooks();
