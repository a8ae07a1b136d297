/*
 * A single function-local static record holds every hook the application installs, and it is
 * created on first use. Each setter replaces its hook, and each query falls back to a default
 * while its hook is empty. The fallback printer is built lazily once and then kept, so repeated
 * lookups without an installed printer return the same object.
 */
#include "printing/printingservices.h"

#include "platform/hooks.h"
#include "platform/printing/printerdevice.h"
#include "printing/extendedprinter.h"

namespace {

struct Services {
  tExtendedPrinter* printer = nullptr;
  std::unique_ptr<tExtendedPrinter> fallbackPrinter;
  std::function<QString()> title;
  std::function<QString()> customerText;
  std::function<bool(uint32_t, uint32_t)> rightCheck;
  tPrintProgressFactory progress;
  tPrintDialogHook dialog;
};

Services& services() {
  static Services s;
  return s;
}

}  // namespace

tExtendedPrinter& ApplicationPrinter() {
  Services& s = services();
  // An installed printer always wins. After it is removed with nullptr, calls return the fallback
  // again. The fallback is built on the first such call with default tPrinterMargins and is never
  // replaced.
  if (s.printer) return *s.printer;
  if (!s.fallbackPrinter) {
    s.fallbackPrinter = std::make_unique<tExtendedPrinter>(platform::MakePrinterDevice());
    ApplyPrinterMargins(*s.fallbackPrinter, tPrinterMargins{});
  }
  return *s.fallbackPrinter;
}

void SetApplicationPrinter(tExtendedPrinter* printer) { services().printer = printer; }

void SetPrintingTitleSource(std::function<QString()> source) {
  platform::noteHook("SetPrintingTitleSource", static_cast<bool>(source));
  services().title = std::move(source);
}
QString ApplicationTitle() { return services().title ? services().title() : QString(); }
void SetCustomerTextSource(std::function<QString()> source) {
  platform::noteHook("SetCustomerTextSource", static_cast<bool>(source));
  services().customerText = std::move(source);
}
QString ApplicationCustomerText() {
  return services().customerText ? services().customerText() : QString();
}

void SetUserRightCheck(std::function<bool(uint32_t, uint32_t)> check) {
  platform::noteHook("SetUserRightCheck", static_cast<bool>(check));
  services().rightCheck = std::move(check);
}
bool CheckUserRight(uint32_t right, uint32_t subRight) {
  // Every right is granted while no check is installed, so CanPrint then answers true.
  return services().rightCheck ? services().rightCheck(right, subRight) : true;
}
bool CanPrint() { return CheckUserRight(kPrintRight, kPrintSubRight); }


void SetPrintProgressFactory(tPrintProgressFactory factory) {
  platform::noteHook("SetPrintProgressFactory", static_cast<bool>(factory));
  services().progress = std::move(factory);
}
std::unique_ptr<tPrintProgress> CreatePrintProgress(int max, const QString& text,
                                                    std::function<void()> onCancel) {
  // Without a factory this answers nullptr, so callers must accept a run that has no progress
  // object.
  if (!services().progress) return nullptr;
  return services().progress(max, text, std::move(onCancel));
}

void SetPrintDialogHook(tPrintDialogHook hook) {
  platform::noteHook("SetPrintDialogHook", static_cast<bool>(hook));
  services().dialog = std::move(hook);
}
bool RunPrintDialog(const QString& printerName, tPrintDialogChoice& choice) {
  if (!services().dialog) return true;
  return services().dialog(printerName, choice);
}
