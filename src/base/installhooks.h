#pragma once
// Installs the hooks this folder serves to the folders below it and between its own parts:
// the stream's error report goes to the message layer's error box. Called once at start-up
// (InitializeUnits), after RegisterBaseClasses.
void InstallBaseHooks();
