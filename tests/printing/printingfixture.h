#pragma once
// Shared set-up of the printing tests: the application printer is an extended printer over a
// logging printer device (A4, unprintable margins of 40 all round, the default user margins),
// the hooks of the application object are reset, and the scripted presenter is cleared.

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "common/testsupport.h"
#include "platform/printing/canvas.h"
#include "platform/printing/printerdevice.h"
#include "printing/extendedprinter.h"
#include "printing/printing.h"
#include "printing/printingex.h"
#include "printing/printingservices.h"
#include "base/registerclasses.h"
#include "printing/commandlist.h"

// Registers the stored classes (base and page templates) once for the whole test program.
inline void RegisterPrintingTestClasses() {
  static bool done = false;
  if (done) return;
  done = true;
  RegisterBaseClasses();
  RegisterPrintingClasses();
}

class PrintingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto dev = std::make_unique<platform::tLoggingPrinterDevice>();
    device = dev.get();
    printer = std::make_unique<tExtendedPrinter>(std::move(dev));
    ApplyPrinterMargins(*printer, tPrinterMargins{});
    SetApplicationPrinter(printer.get());
    SetPrintingTitleSource([] { return QStringLiteral("TALU Viewer"); });
    SetCustomerTextSource([] { return QStringLiteral("Musterfirma"); });
    SetUserRightCheck(nullptr);
    SetPrintProgressFactory(nullptr);
    SetPrintDialogHook(nullptr);
    testsupport::presenter().clear();
  }
  void TearDown() override {
    SetApplicationPrinter(nullptr);
    SetPrintingTitleSource(nullptr);
    SetCustomerTextSource(nullptr);
    SetUserRightCheck(nullptr);
    SetPrintProgressFactory(nullptr);
    SetPrintDialogHook(nullptr);
  }

  platform::tLoggingPrinterDevice* device = nullptr;
  std::unique_ptr<tExtendedPrinter> printer;
};

// A page that writes "Seite <n>" and can be made to fail while drawing.
class TextPage : public tPrintingPage {
 public:
  TextPage(tPrintingEx* owner, int32_t pageNo, uint8_t orientationCode = 0, int32_t rotation = 0,
           bool fail = false)
      : tPrintingPage(owner, pageNo, orientationCode), fail_(fail) {
    Rotation = rotation;
  }
  void Draw() override {
    tMetaFileRecorder& r = *Owner->Recorder;
    r.GetFont().Height = -40;
    r.SetTextAlign(0);
    r.TextOut(100, 100, QStringLiteral("Seite %1").arg(PageNo));
    if (fail_) throw Exception(QStringLiteral("Zeichenfehler"));
    r.MoveTo(100, 200);
    r.LineTo(1000, 200);
  }

 private:
  bool fail_;
};

// A document of page objects with the given page numbers; Setup may adjust each page.
class TextDocument : public tPrintingEx {
 public:
  TextDocument(std::vector<int32_t> pages, uint8_t orientation = 0, bool follow = false,
               std::function<std::unique_ptr<tPrintingPage>(TextDocument*, int32_t)> make = nullptr)
      : tPrintingEx(orientation, follow, 1), numbers_(std::move(pages)), make_(std::move(make)) {}
  void WritePageList() override {
    ++layouts;
    for (int32_t n : numbers_) {
      Pages.AddPageNo(n);
      PageObjects->InsertPage(make_ ? make_(this, n) : std::make_unique<TextPage>(this, n));
    }
  }
  int layouts = 0;

 private:
  std::vector<int32_t> numbers_;
  std::function<std::unique_ptr<tPrintingPage>(TextDocument*, int32_t)> make_;
};
