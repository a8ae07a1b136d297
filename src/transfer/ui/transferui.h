#pragma once
// The widget layer of the device transfer: installs the save dialog of a device system file.

// Called once at start-up.
void InstallTransferUi();
