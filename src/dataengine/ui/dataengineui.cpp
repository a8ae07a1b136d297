#include "dataengine/ui/dataengineui.h"

#include <QApplication>

#include "dataengine/forms/inputqueryinfos.h"
#include "dataengine/ui/dlgtextobjects.h"

void InstallDataengineUi() {
  SetInputQueryDialog([](tInputQueryInfos& infos) {
    tDlgTextObjects dlg(&infos, QApplication::activeWindow());
    dlg.exec();
  });
}
