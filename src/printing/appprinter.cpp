#include "printing/appprinter.h"

#include "frame/dlgprogress.h"
#include "platform/printing/printerdevice.h"
#include "printing/dlgprint.h"
#include "printing/printingservices.h"

tExtendedAppPrinter::tExtendedAppPrinter(std::unique_ptr<tExtendedPrinter> printer) : printer_(std::move(printer)) {
  ApplyPrinterMargins(*printer_, tPrinterMargins{});
  SetApplicationPrinter(printer_.get());
}

tExtendedAppPrinter::~tExtendedAppPrinter() { SetApplicationPrinter(nullptr); }

void tExtendedAppPrinter::ReadMargins(tBreloxCustomIniFile& ini, bool keepCurrent) {
  if (keepCurrent)
    ReadPrinterMargins(ini, *printer_, GetPrinterMargins(*printer_));
  else
    ReadPrinterMargins(ini, *printer_);
}

void tExtendedAppPrinter::WriteMargins(tBreloxCustomIniFile& ini) { WritePrinterMargins(ini, *printer_); }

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

void InstallApplicationPrinting() {
  InstallPrintingDialogs();
  SetPrintProgressFactory([](int max, const QString& text, std::function<void()> onCancel) {
    return std::unique_ptr<tPrintProgress>(std::make_unique<tDlgPrintProgress>(max, text, std::move(onCancel)));
  });
  SetApplicationPrinterFactory([] {
    return std::make_unique<tExtendedAppPrinter>(
        std::make_unique<tExtendedPrinter>(platform::MakePrinterDevice()));
  });
  SetPrintingTitleSource([] { return BreloxApp() ? BreloxApp()->GetTitle() : QString(); });
  SetCustomerTextSource([] { return BreloxApp() ? BreloxApp()->GetKundentext() : QString(); });
  SetUserRightCheck([](uint32_t right, uint32_t subRight) {
    TUserList* users = BreloxApp() ? BreloxApp()->GetUserList() : nullptr;
    return !users || users->CheckUserRight(static_cast<int32_t>(right), static_cast<int32_t>(subRight));
  });
}
