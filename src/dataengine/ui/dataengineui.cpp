#include "dataengine/ui/dataengineui.h"

#include "dataengine/ui/dlgbtrvinfo.h"
#include "frame/ui/dlgabout.h"

void InstallDataengineUi() { SetBtrvInfoDialogHook(ShowBtrvInfoDialog); }
