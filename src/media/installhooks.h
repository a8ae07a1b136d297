#pragma once
// Installs the hooks this folder serves to frame/ and printing/: the application object's
// client image (the customer logo) and the page header's logo drawer. Called once at
// start-up (InitializeUnits).
void InstallMediaHooks();
