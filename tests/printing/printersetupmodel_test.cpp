/*
 * Checks the printer set-up model, whose margins are kept in tenths of a millimetre, so 200 shows
 * as "2,00" cm. Entered text is read with the current decimal separator and must lie between the
 * unprintable margin and the paper edge. Spinners step whole millimetres, and the printer receives
 * the margins only on Apply. TearDown resets the separator to '.' so a test that switches it
 * cannot affect later tests.
 */
#include <gtest/gtest.h>

#include "base/text/decimalseparator.h"
#include "base/stream/exceptions.h"
#include "printing/printersetupmodel.h"
#include "printingfixture.h"

class PrinterSetup : public PrintingTest {
 protected:
  void TearDown() override {
    SetDecimalSeparator(u'.');
    PrintingTest::TearDown();
  }
};

TEST_F(PrinterSetup, ShowsAndReadsCentimetresWithTheDecimalSeparator) {
  SetDecimalSeparator(u',');
  tPrinterSetupModel m(printer.get());
  // Defaults from the fixture's user margins; index 0 (kLeft) is the left margin.
  EXPECT_EQ(m.Margins, (std::array<int32_t, 4>{200, 200, 100, 200}));
  EXPECT_EQ(m.FillOffsetEdit(tPrinterSetupModel::kLeft), QStringLiteral("2,00"));
  struct Case {
    const char* text;
    int result;
    int32_t margin;
  } cases[] = {
      {"1,5", 0, 150},   {" 3 ", 0, 300},    {"1,125", 0, 112},  // 112.5 rounds to the even 112
      {"1.5", 1, 200},   {"abc", 1, 200},    {"", 1, 200},
      {"0,2", 2, 200},   {"300", 2, 200},    // inside the unprintable margin / beyond the paper
  };
  // Result 0 means accepted, 1 unreadable and 2 outside the allowed range. The margin is reset to
  // 200 before each case, so a refused entry must leave it at 200.
  for (const Case& c : cases) {
    int32_t margin = 200;
    EXPECT_EQ(m.ConvertOffsetString(0, QString::fromUtf8(c.text), margin), c.result) << c.text;
    EXPECT_EQ(margin, c.margin) << c.text;
  }
  // The working margin itself, with the messages of refused entries.
  testsupport::presenter().clear();
  EXPECT_EQ(m.ReadNewOffset(0, QStringLiteral("1,5")), 0);
  EXPECT_EQ(m.Margins[0], 150);
  // Each refused entry shows one message, hence two after these calls, while Margins[0] keeps the
  // accepted 150.
  EXPECT_EQ(m.ReadNewOffset(0, QStringLiteral("x")), 1);
  EXPECT_EQ(m.ReadNewOffset(0, QStringLiteral("0,1")), 2);
  EXPECT_EQ(m.Margins[0], 150);
  EXPECT_EQ(testsupport::presenter().shown().size(), 2u);
  // The printer's margins are untouched until Apply.
  EXPECT_EQ(printer->GetOffsetLeft(), 200);
  m.Apply();
  EXPECT_EQ(printer->GetOffsetLeft(), 150);
}

TEST_F(PrinterSetup, SpinnersStepWholeMillimetresWithinThePrintableArea) {
  tPrinterSetupModel m(printer.get());
  m.Margins[0] = 205;
  // 205 steps down to 190 and 195 up to 200; both results land on a multiple of 10, one
  // millimetre.
  m.Spin(0, false);
  EXPECT_EQ(m.Margins[0], 190);
  m.Margins[0] = 195;
  m.Spin(0, true);
  EXPECT_EQ(m.Margins[0], 200);
  m.Margins[0] = 40;  // the unprintable margin
  m.Spin(0, false);
  EXPECT_EQ(m.Margins[0], 40);
  // A step beyond the printable width is refused with a message and undone.
  testsupport::presenter().clear();
  m.Margins[2] = 40 + 2020;
  m.Spin(2, true);
  EXPECT_EQ(m.Margins[2], 2060);
  EXPECT_EQ(testsupport::presenter().shown().size(), 1u);
  try {
    // Only indexes 0 to 3 name a margin, so 4 throws with the method named in the message.
    m.IncOffset(4);
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Rand 4 ist ungültig (tDlgPrinterSetup.IncOffset)"));
  }
  EXPECT_THROW(tPrinterSetupModel(nullptr), Exception);
}

TEST_F(PrinterSetup, AnotherPrinterKeepsOnlyTheMarginsItAccepts) {
  tPrinterSetupModel m(printer.get());
  m.Margins[1] = 10;  // not possible with an unprintable margin of 40
  m.Margins[3] = 300;
  // Top 10 lies inside the unprintable margin of 40 and is replaced by the printer's top offset;
  // bottom 300 is kept.
  m.AdoptPrinterChange();
  EXPECT_EQ(m.Margins[1], printer->GetOffsetTop());
  EXPECT_EQ(m.Margins[3], 300);
}

TEST_F(PrinterSetup, TheSetupDialogHookReportsFailures) {
  // Without a hook the dialog reports false. A throwing hook also gives false, plus a message that
  // joins the heading and the exception text with \r.
  EXPECT_FALSE(printer->ExecuteSetupDialog(true, true));
  SetPrinterSetupDialogHook([](tExtendedPrinter&, bool, bool) -> bool { throw Exception(QStringLiteral("kaputt")); });
  EXPECT_FALSE(printer->ExecuteSetupDialog(true, true));
  EXPECT_EQ(testsupport::presenter().texts().back(),
            QStringLiteral("Fehler beim Anzeigen des Dialogs (Druckereinrichtung).\rkaputt"));
  SetPrinterSetupDialogHook([](tExtendedPrinter&, bool margins, bool) { return margins; });
  EXPECT_TRUE(printer->ExecuteSetupDialog(true, false));
  SetPrinterSetupDialogHook(nullptr);
}
