#pragma once
// The parts of the application object that work on widgets: the form adaptation, the main
// window, the active window for the idle procedures and the page-header style combo boxes.
#include "frame/breloxapp.h"

class QComboBox;

// Installs the form adaptation, the active-window source and the progress windows into the
// hooks of the frame's model (the dialogs come with InstallFrameDialogs(), framedialogs.h).
// Called once at start-up, before the application object is made.
void InstallFrameUi();

void FillHeaderStyle(QComboBox* comboBox);
int GetHeaderStyle(QComboBox* comboBox);
void SetHeaderStyle(QComboBox* comboBox, int style);
