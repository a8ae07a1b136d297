#pragma once
// The widget layer of the data-description engine: installs the record-manager settings
// dialog that F12 of the information dialog opens and the input-query dialog of the form
// prints. Called once at start-up (InitializeUnits).
void InstallDataengineUi();
