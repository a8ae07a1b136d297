#pragma once
// Shared set-up of the printout-part tests: a printer whose client area is 1900 x 2770, a
// document whose measuring page records into a log with fixed text metrics (every character
// 20 wide, 30 high), and helpers to find what was drawn.
#include <gtest/gtest.h>

#include <memory>

#include "platform/printing/canvas.h"
#include "platform/printing/printerdevice.h"
#include "printing/extendedprinter.h"
#include "printing/printingex.h"
#include "printing/printingservices.h"
#include "study/studysupport.h"

namespace partsupport {

class Doc : public tPrintingEx {
 public:
  Doc() : tPrintingEx(0, false, 0) {}
  void WritePageList() override {}
};

class PartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    studysupport::PrepareOnce();
    log.Metrics.CharWidth = 20;
    log.Metrics.Height = 30;
    printer = std::make_unique<tExtendedPrinter>(
        std::make_unique<platform::tLoggingPrinterDevice>(QSizeF(2100, 2970), 100, 100, 100, 100));
    SetApplicationPrinter(printer.get());
    doc = MakePrinting<Doc>();
    doc->Recorder->StartTestPage();
  }
  void TearDown() override {
    doc->Recorder->EndTestPage();
    doc.reset();
    SetApplicationPrinter(nullptr);
  }
  // The first text call with this text; nullptr when there is none.
  const platform::tCanvasCall* Text(const QString& text) const {
    for (const auto& c : log.Calls)
      if ((c.Op == u"TextRect" || c.Op == u"TextOut") && c.Text == text) return &c;
    return nullptr;
  }
  int Count(const QString& text) const {
    int n = 0;
    for (const auto& c : log.Calls)
      if ((c.Op == u"TextRect" || c.Op == u"TextOut") && c.Text == text) ++n;
    return n;
  }
  platform::tCanvasLog log;
  platform::tCanvasLogScope scope{log};
  std::unique_ptr<tExtendedPrinter> printer;
  std::unique_ptr<Doc> doc;
  studysupport::TestAccess access;
};

}  // namespace partsupport
