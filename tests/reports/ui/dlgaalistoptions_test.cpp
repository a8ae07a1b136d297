// The column choice of the sequence-section list printout, offscreen, driven through its boxes.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <memory>

#include "base/lang/languagetexts.h"
#include "base/stream/exceptions.h"
#include "common/testsupport.h"
#include "frame/dialogscript.h"
#include "platform/printing/printerdevice.h"
#include "printing/extendedprinter.h"
#include "printing/printingservices.h"
#include "reports/ui/dlgaalistoptions.h"
#include "study/studysupport.h"

namespace {

// A4 with 100 unprintable on every side is installed before any dialog runs, since the dialog
// reads the print width from it. The presenter is cleared so only this test's messages are
// checked.
class DlgAAListOptions : public ::testing::Test {
 protected:
  void SetUp() override {
    studysupport::PrepareOnce();
    testsupport::presenter().clear();
    printer = std::make_unique<tExtendedPrinter>(
        std::make_unique<platform::tLoggingPrinterDevice>(QSizeF(2100, 2970), 100, 100, 100, 100));
    SetApplicationPrinter(printer.get());
  }
  void TearDown() override {
    SetApplicationPrinter(nullptr);
    testsupport::presenter().clear();
  }
  std::unique_ptr<tExtendedPrinter> printer;
  tAAListSettings settings;
};

TEST_F(DlgAAListOptions, FullWidthDisablesTheOtherBoxesUntilOneIsUnchecked) {
  // Every column chosen: the last ones are dropped first, with the information.
  settings.Spalten.fill(1);
  // Answers the information shown when chosen columns do not fit.
  testsupport::presenter().enqueue(platform::mrOk);
  DialogScript script({[this](QDialog* d) {
    auto* dlg = qobject_cast<tDlgAAListOptions*>(d);
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->windowTitle(), GetLanguageText(1635));
    EXPECT_EQ(dlg->HelpContext(), 22010);
    EXPECT_EQ(dlg->EditSpace->text(), settings.GetRestBreiteStr());
    // Searches from the last column down for an unchecked one that no longer fits in the free
    // width. One must exist, since all columns were chosen and some were dropped, and its box must
    // be disabled.
    int aus = -1;
    for (int i = kAAListSpalten - 1; i >= 0; --i)
      if (!dlg->Boxes[static_cast<size_t>(i)]->isChecked() &&
          settings.GetBelegteBreite() + tAAListSettings::GetSpaltenBreite(i) > settings.GetDruckbreite()) {
        aus = i;
        break;
      }
    ASSERT_GE(aus, 0);
    EXPECT_FALSE(dlg->Boxes[static_cast<size_t>(aus)]->isEnabled());
    // Unchecking the widest chosen column frees room for it.
    int breit = -1;
    for (int i = 0; i < kAAListSpalten; ++i)
      if (dlg->Boxes[static_cast<size_t>(i)]->isChecked() &&
          (breit < 0 || tAAListSettings::GetSpaltenBreite(i) > tAAListSettings::GetSpaltenBreite(breit)))
        breit = i;
    ASSERT_GE(breit, 0);
    const QString vorher = dlg->EditSpace->text();
    // The click changes the bound settings at once: the column is off and the free-width field is
    // refreshed from the settings.
    dlg->Boxes[static_cast<size_t>(breit)]->click();
    EXPECT_FALSE(settings.IsSpalte(breit));
    EXPECT_NE(dlg->EditSpace->text(), vorher);
    EXPECT_EQ(dlg->EditSpace->text(), settings.GetRestBreiteStr());
    // The freed width is at least the dropped column's width only when that column is no wider.
    // Only then must its box come back enabled.
    if (tAAListSettings::GetSpaltenBreite(aus) <= tAAListSettings::GetSpaltenBreite(breit)) {
      EXPECT_TRUE(dlg->Boxes[static_cast<size_t>(aus)]->isEnabled());
    }
    dlg->NFieldDigits->setValue(4);
    dlg->CBoxDisableOuts->setChecked(true);
    dlg->BtnClose->click();
  }});
  RunAAListOptions(settings, nullptr);
  EXPECT_TRUE(script.Done());
  // The first message joins texts 1700 and 1701 with a carriage return.
  ASSERT_FALSE(testsupport::presenter().texts().isEmpty());
  EXPECT_EQ(testsupport::presenter().texts()[0], GetLanguageText(1700) + QStringLiteral("\r") + GetLanguageText(1701));
  EXPECT_EQ(settings.Kommastellen, 4);
  EXPECT_EQ(settings.AusreisserAusblenden, 1);
  // After the dialog returns, the settings are no longer bound to it.
  EXPECT_FALSE(settings.OnChange);
}

TEST_F(DlgAAListOptions, FreeWidthAndNoMessageWhenTheColumnsFit) {
  settings.SetSpalte(0, true);
  settings.SetSpalte(3, true);
  // The free width is printed in units of 100 with two decimals; a rest of 1234 would read
  // "12.34".
  const double erwartet = (settings.GetDruckbreite() - settings.GetBelegteBreite()) / 100.0;
  EXPECT_EQ(settings.GetRestBreiteStr(), QString::asprintf("%2.2f", erwartet));
  DialogScript script({[](QDialog* d) {
    auto* dlg = qobject_cast<tDlgAAListOptions*>(d);
    EXPECT_TRUE(dlg->Boxes[0]->isChecked());
    EXPECT_TRUE(dlg->Boxes[3]->isChecked());
    EXPECT_FALSE(dlg->Boxes[1]->isChecked());
    EXPECT_EQ(dlg->NFieldDigits->value(), 2);
    dlg->BtnClose->click();
  }});
  RunAAListOptions(settings, nullptr);
  EXPECT_TRUE(script.Done());
  EXPECT_TRUE(testsupport::presenter().texts().isEmpty());
  EXPECT_EQ(settings.Kommastellen, 2);
}

// A printer that went away while the options are shown: asking it for its page raises.
class GonePrinterDevice : public platform::tLoggingPrinterDevice {
 public:
  QRectF PrintableArea() const override { throw Exception(QStringLiteral("Kein Drucker vorhanden.")); }
};

// The exception is caught and shown as one message: the dialog's name, a newline, then the
// exception's text. The columns stay as they were and the settings are left unbound.
TEST_F(DlgAAListOptions, AFailureIsShownWithTheDialogsNameAndLeavesTheSettingsUnbound) {
  tExtendedPrinter gone(std::make_unique<GonePrinterDevice>());
  SetApplicationPrinter(&gone);
  settings.SetSpalte(0, true);
  const auto vorher = settings.Spalten;
  RunAAListOptions(settings, nullptr);
  ASSERT_EQ(testsupport::presenter().texts().size(), 1);
  EXPECT_EQ(testsupport::presenter().texts()[0],
            QStringLiteral("Fehler beim Anzeigen des Dialogs (Optionsauswahl).\nKein Drucker vorhanden."));
  EXPECT_EQ(settings.Spalten, vorher);
  EXPECT_FALSE(settings.OnChange);
}

}  // namespace
