#pragma once
// Installs what the data-description engine's models reach the screen through: the
// input-query dialog of the form prints. Called once at start-up (InitializeUnits).
void InstallDataengineUi();
