/*
 * Installs a Qt save dialog as the system file save dialog: it opens at the proposed name, asks
 * before overwriting, and returns the first chosen path, or an empty string when cancelled.
 */
#include "transfer/ui/transferui.h"

#include <QFileDialog>

#include "transfer/systemfile.h"

void InstallTransferUi() {
  SetSystemFileSaveDialog([](QWidget* owner, const QString& proposedName) {
    QFileDialog dialog(owner);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
    dialog.selectFile(proposedName);
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
      return dialog.selectedFiles().constFirst();
    return QString();
  });
}
