/*
 * Makes an extended printer the printing framework's application printer for as long as its
 * wrapper lives, and reads and writes that printer's margins through the printing services. The
 * install function registers a factory that builds this wrapper over the platform's printer
 * device. It also sets the title, customer-text and user-right hooks, which fall back to an empty
 * text, or to granting the right, when there is no application object.
 */
#include "printing/appprinter.h"

#include "platform/printing/printerdevice.h"
#include "printing/printingservices.h"

tExtendedAppPrinter::tExtendedAppPrinter(std::unique_ptr<tExtendedPrinter> printer) : printer_(std::move(printer)) {
  // The printer starts from default margins before it becomes the application printer.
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

void InstallApplicationPrinting() {
  SetApplicationPrinterFactory([] {
    return std::make_unique<tExtendedAppPrinter>(
        std::make_unique<tExtendedPrinter>(platform::MakePrinterDevice()));
  });
  SetPrintingTitleSource([] { return BreloxApp() ? BreloxApp()->GetTitle() : QString(); });
  SetCustomerTextSource([] { return BreloxApp() ? BreloxApp()->GetKundentext() : QString(); });
  SetUserRightCheck([](uint32_t right, uint32_t subRight) {
    TUserList* users = BreloxApp() ? BreloxApp()->GetUserList() : nullptr;
    // Without a user list every right is granted; the unsigned right values are cast to the signed
    // type the list takes.
    return !users || users->CheckUserRight(static_cast<int32_t>(right), static_cast<int32_t>(subRight));
  });
}
