/*
 * Installs the frame's hooks by installing its dialogs.
 */
#include "frame/installhooks.h"

#include "frame/framedialogs.h"

void InstallFrameHooks() { InstallFrameDialogs(); }
