#pragma once
// The application object's printer: an extended printer over the platform's printers, made
// by the application object's start through the frame's printer factory, and the printing
// framework's hooks that ask the application object (title, customer text, printing right).
#include <memory>

#include "frame/breloxapp.h"
#include "printing/extendedprinter.h"

class tExtendedAppPrinter : public tApplicationPrinter {
 public:
  // Becomes the printing framework's application printer while it lives.
  explicit tExtendedAppPrinter(std::unique_ptr<tExtendedPrinter> printer);
  ~tExtendedAppPrinter() override;

  tExtendedPrinter* Printer() override { return printer_.get(); }
  void ReadMargins(tBreloxCustomIniFile& ini, bool keepCurrent) override;
  void WriteMargins(tBreloxCustomIniFile& ini) override;

 private:
  std::unique_ptr<tExtendedPrinter> printer_;
};

// Installs the printer factory of the application object (printers of the platform) and
// points the printing framework's title, customer-text and rights hooks at the application
// object.
void InstallApplicationPrinting();
