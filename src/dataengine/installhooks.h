#pragma once
// Installs the hooks this folder serves to base/: the value conversions and the pattern
// texts of typed values. The time-kind source of the value conversions (SetZeitartAccess) is
// the master-data application object's. Called once at start-up (InitializeUnits).
void InstallDataengineHooks();
