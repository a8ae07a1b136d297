#pragma once
// The widget layer of the data-description engine: installs the record-manager settings
// dialog that F12 of the information dialog opens.

// Called once at start-up.
void InstallDataengineUi();
