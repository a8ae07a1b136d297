/*
 * Installs the login, path-settings and user dialogs, in that order.
 */
#include "frame/framedialogs.h"

#include "frame/dlglogin.h"
#include "frame/dlgpathsettings.h"
#include "frame/dlguseroverview.h"

void InstallFrameDialogs() {
  InstallLoginDialog();
  InstallPathSettingsDialog();
  InstallUserDialogs();
}
