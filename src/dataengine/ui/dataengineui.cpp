/*
 * Registers this layer's dialogs with hooks held elsewhere: the record-manager settings dialog,
 * the input-query dialog, the field-path information dialog for printing and erfbg fields, and the
 * screen-mask controls.
 */
#include "dataengine/ui/dataengineui.h"

#include <QApplication>

#include "dataengine/forms/inputqueryinfos.h"
#include "dataengine/printlayout/printingfield.h"
#include "dataengine/sheets/erfbgprintingfield.h"
#include "dataengine/ui/dlgfieldpathinfo.h"
#include "dataengine/ui/dlgbtrvinfo.h"
#include "dataengine/ui/dlgtextobjects.h"
#include "dataengine/ui/screenmaskcontrols.h"
#include "frame/ui/dlgabout.h"

void InstallDataengineUi() {
  SetBtrvInfoDialogHook(ShowBtrvInfoDialog);
  SetInputQueryDialog([](tInputQueryInfos& infos) {
    // Each query opens its own modal dialog over the active window, which may be none.
    tDlgTextObjects dlg(&infos, QApplication::activeWindow());
    dlg.exec();
  });
  SetPrintingFieldPathInfoDialog([](tFieldPath* path) { ShowFieldPathInfo(path); });
  SetErfbgFieldPathInfoDialog([](tFieldPath* path) { ShowFieldPathInfo(path); });
  InstallScreenMaskControls();
}
