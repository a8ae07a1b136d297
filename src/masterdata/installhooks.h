#pragma once
// Starts the units of the master data that need it and installs the hooks this folder
// serves to the folders below it: the formula language's random generator and the
// computation of formula fields for the typed user data (SetClassFormulaProvider) and the
// time kinds of the value conversions (SetZeitartAccess). Called
// once at start-up (InitializeUnits).
void InstallMasterdataHooks();
