#pragma once
// Fixtures of the evaluation-record tests: the prepared study units with the test access
// point, and the list-column settings over a fixed application printer.
#include <gtest/gtest.h>

#include <memory>

#include "base/stream/exceptions.h"
#include "base/text/decimalseparator.h"
#include "platform/printing/printerdevice.h"
#include "printing/extendedprinter.h"
#include "printing/printingservices.h"
#include "study/studysupport.h"

namespace studysupport {

struct Auswertung : ::testing::Test {
  void SetUp() override { PrepareOnce(); }
  TestAccess access;
};

// The message of an exception raised by `f`, with the routine name shown.
template <class F>
inline QString MessageOf(F f) {
  SetDebugSettingSource([] { return true; });
  QString message;
  try {
    f();
  } catch (const Exception& e) {
    message = e.Message();
  }
  SetDebugSettingSource(nullptr);
  return message;
}

// The application printer: 1880 x 2970 paper with 40 unprintable all round, so the client
// width is 1800 in portrait and 2890 in landscape.
struct AAList : Auswertung {
  void SetUp() override {
    Auswertung::SetUp();
    printer = std::make_unique<tExtendedPrinter>(
        std::make_unique<platform::tLoggingPrinterDevice>(QSizeF(1880, 2970)));
    SetApplicationPrinter(printer.get());
    oldSeparator = DecimalSeparator();
    SetDecimalSeparator(u',');
  }
  void TearDown() override {
    SetApplicationPrinter(nullptr);
    SetDecimalSeparator(oldSeparator);
  }
  QChar oldSeparator;
  std::unique_ptr<tExtendedPrinter> printer;
};

}  // namespace studysupport
