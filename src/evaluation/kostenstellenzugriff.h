#pragma once
// Connects the plausibility check's cost-centre question to the master data: the surcharges
// of a cost centre come from FindKostenstelle. Called once at start-up (InitializeUnits).
void InstallKostenstellenParameterAccess();
