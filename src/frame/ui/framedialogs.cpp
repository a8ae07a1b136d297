/*
 * Installs the login, search-path settings and user dialogs, in that order, with one call.
 */
#include "frame/ui/framedialogs.h"

#include "frame/ui/dlglogin.h"
#include "frame/ui/dlgpathsettings.h"
#include "frame/ui/dlguseroverview.h"

void InstallFrameDialogs() {
  InstallLoginDialog();
  InstallPathSettingsDialog();
  InstallUserDialogs();
}
