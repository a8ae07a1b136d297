#include "printing/ui/printingui.h"

#include <functional>
#include <memory>

#include "frame/ui/dlgprogress.h"
#include "printing/printingservices.h"
#include "printing/ui/dlgprint.h"
#include "printing/ui/dlgprintersetup.h"

namespace {
// The progress of a print run in the frame's progress dialog, shown non-modally while the
// run steps it; its cancel button asks the run to stop.
class tDlgPrintProgress : public tPrintProgress {
 public:
  tDlgPrintProgress(int max, const QString& text, std::function<void()> onCancel)
      : dlg_(std::make_unique<tDlgProgress>(0, max, QString(), text, 1, true)) {
    dlg_->OnCancel = [cancel = std::move(onCancel)](tDlgProgress*) {
      if (cancel) cancel();
    };
    dlg_->show();
  }
  void SetCaption(const QString& caption) override { dlg_->setWindowTitle(caption); }
  void SetText(const QString& text) override { dlg_->SetText(text); }
  void Step() override { dlg_->StepIt(); }
  tDlgProgress& Dialog() { return *dlg_; }

 private:
  std::unique_ptr<tDlgProgress> dlg_;
};
}  // namespace

void InstallPrintingUi() {
  InstallPrintingDialogs();
  InstallPrinterSetupDialog();
  SetPrintProgressFactory([](int max, const QString& text, std::function<void()> onCancel) {
    return std::unique_ptr<tPrintProgress>(std::make_unique<tDlgPrintProgress>(max, text, std::move(onCancel)));
  });
}
