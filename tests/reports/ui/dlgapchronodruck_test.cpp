// The print dialog of the chronology of all work places, offscreen, driven through its controls.
#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include "base/settings/breloxinifile.h"
#include "common/testsupport.h"
#include "frame/dialogscript.h"
#include "platform/inifile.h"
#include "platform/printing/printerdevice.h"
#include "printing/extendedprinter.h"
#include "printing/printingservices.h"
#include "reports/ui/dlgapchronodruck.h"
#include "samplestudies.h"
#include "study/studysupport.h"
#include "study/zeitstudie.h"

namespace {

// The settings section is named after the current user: this name, upper-cased, ends kUserSection.
struct tUser : tIniUserList {
  QString name = QStringLiteral("Anna");
  QString GetCurrentUserName() const override { return name; }
};

class DlgAPChronoDruck : public ::testing::Test {
 protected:
  // Every dialog in these tests reads and writes its settings through this factory, so they go to
  // an ini file in the temporary folder.
  void SetUp() override {
    studysupport::PrepareOnce();
    ASSERT_TRUE(tmp.isValid());
    iniFile = tmp.filePath(QStringLiteral("TALUViewer.INI"));
    SetAppIniFileFactory([this] { return std::make_unique<tBreloxIniFile>(&user, iniFile); });
    printer = std::make_unique<tExtendedPrinter>(std::make_unique<platform::tLoggingPrinterDevice>());
    SetApplicationPrinter(printer.get());
    testsupport::presenter().clear();
  }
  // The factory, preview hook and printer are reset so no later test inherits them.
  void TearDown() override {
    SetAppIniFileFactory({});
    SetPrintingPreviewDocumentHook(nullptr);
    SetApplicationPrinter(nullptr);
    testsupport::presenter().clear();
  }
  // The user's section of the settings file.
  void Save(const char* key, const QString& value) {
    platform::TIniFile ini(iniFile);
    ini.WriteString(kUserSection, QString::fromLatin1(key), value);
  }
  // "?" as the default tells a missing key apart from a written empty value.
  QString Saved(const char* key) {
    platform::TIniFile ini(iniFile);
    return ini.ReadString(kUserSection, QString::fromLatin1(key), QStringLiteral("?"));
  }
  const QString kUserSection = QStringLiteral("Einstellungen_APChronologie_ANNA");
  QTemporaryDir tmp;
  QString iniFile;
  tUser user;
  std::unique_ptr<tExtendedPrinter> printer;
  studysupport::TestAccess access;
};

TEST_F(DlgAPChronoDruck, CaptionsAndDefaults) {
  TDlgAPChronoDruck dlg;
  EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Arbeitsplatzplatz-Chronologie drucken"));
  EXPECT_EQ(dlg.GroupBox1->title(), QStringLiteral(" Arbeitsplätze-Auswahl "));
  EXPECT_EQ(dlg.RadioGroupMitUB->title(), QStringLiteral(" Darstellung "));
  EXPECT_EQ(dlg.rgrpOrientation->title(), QStringLiteral(" Ausrichtung "));
  EXPECT_EQ(dlg.PrintButton->text(), QStringLiteral("&Drucken"));
  EXPECT_EQ(dlg.CloseButton->text(), QStringLiteral("&Schließen"));
  EXPECT_EQ(dlg.HelpButton->text(), QStringLiteral("&Hilfe"));
  EXPECT_EQ(dlg.EditAPAuswahl->toolTip(), QStringLiteral("Zahlen durch Komma oder Bindestrich getrennt eingeben"));
  EXPECT_EQ(dlg.RBAlleARbeitsplaetze->toolTip(), QStringLiteral("MPs aller Arbeitsplätze drucken"));
  EXPECT_EQ(dlg.RBAPAuswahl->toolTip(), QStringLiteral("Nur MPs ausgewählter Arbeitsplätze drucken"));
  EXPECT_EQ(dlg.RadioGroupMitUB->toolTip(), QStringLiteral("Einstellen der Unterbrechungsdarstellung"));
  EXPECT_EQ(dlg.rgrpOrientation->toolTip(), QStringLiteral("Einstellen der Papier-Ausrichtung"));
  // Id 0 of each group is the default: portrait and with interruptions, so GetPara gives
  // MitUnterbrechungen true.
  EXPECT_EQ(dlg.OrientationGroup->checkedId(), 0);
  EXPECT_EQ(dlg.MitUBGroup->checkedId(), 0);
  EXPECT_TRUE(dlg.RBAlleARbeitsplaetze->isChecked());
  EXPECT_FALSE(dlg.RBAPAuswahl->isChecked());
  EXPECT_TRUE(dlg.EditAPAuswahl->text().isEmpty());
  const tMPChronoAPAllPara p = dlg.GetPara();
  EXPECT_FALSE(p.NurAusgewaehlte);
  EXPECT_TRUE(p.MitUnterbrechungen);
}

TEST_F(DlgAPChronoDruck, SettingsRoundTripAndOutOfRangeValuesTakeDefaults) {
  {
    TDlgAPChronoDruck dlg;
    dlg.OrientationGroup->button(1)->setChecked(true);
    dlg.MitUBGroup->button(1)->setChecked(true);
    dlg.RBAPAuswahl->setChecked(true);
    dlg.EditAPAuswahl->setText(QStringLiteral("1-3, 5"));
    // Closing writes the choices. With the selection radio chosen, APAuswahl holds "0".
    dlg.CloseButton->click();
  }
  EXPECT_EQ(Saved("Format"), QStringLiteral("1"));
  EXPECT_EQ(Saved("MitUB"), QStringLiteral("1"));
  EXPECT_EQ(Saved("APAuswahl"), QStringLiteral("0"));
  EXPECT_EQ(Saved("Auswahl"), QStringLiteral("1-3, 5"));
  {
    TDlgAPChronoDruck dlg;
    EXPECT_EQ(dlg.OrientationGroup->checkedId(), 1);
    EXPECT_EQ(dlg.MitUBGroup->checkedId(), 1);
    EXPECT_TRUE(dlg.RBAPAuswahl->isChecked());
    EXPECT_FALSE(dlg.RBAlleARbeitsplaetze->isChecked());
    EXPECT_EQ(dlg.EditAPAuswahl->text(), QStringLiteral("1-3, 5"));
    const tMPChronoAPAllPara p = dlg.GetPara();
    EXPECT_TRUE(p.NurAusgewaehlte);
    EXPECT_FALSE(p.MitUnterbrechungen);
    EXPECT_EQ(p.Auswahl, QStringLiteral("1-3, 5"));
  }  // destroyed without closing: the settings are written all the same
  // "2" and "-1" are outside both groups, "abc" is not a number and "99999999999" overflows 32
  // bits. In each case the groups fall back to id 0.
  for (const char* v : {"2", "-1", "abc", "99999999999"}) {
    SCOPED_TRACE(v);
    Save("Format", QString::fromLatin1(v));
    Save("MitUB", QString::fromLatin1(v));
    TDlgAPChronoDruck dlg;
    EXPECT_EQ(dlg.OrientationGroup->checkedId(), 0);
    EXPECT_EQ(dlg.MitUBGroup->checkedId(), 0);
  }
}

TEST_F(DlgAPChronoDruck, SelectionFieldTakesOnlyDigitsSeparatorsAndBlanks) {
  // The key filter also takes backspace (8), so editing keys still pass.
  for (QChar c : QStringLiteral("0123456789 ,;-")) EXPECT_TRUE(TDlgAPChronoDruck::EditAPAuswahlKeyPress(c)) << int(c.unicode());
  EXPECT_TRUE(TDlgAPChronoDruck::EditAPAuswahlKeyPress(QChar(8)));
  for (QChar c : QStringLiteral("a/.xÄ+")) EXPECT_FALSE(TDlgAPChronoDruck::EditAPAuswahlKeyPress(c)) << int(c.unicode());
  TDlgAPChronoDruck dlg;
  dlg.show();
  dlg.EditAPAuswahl->setFocus();
  // Only the rejected keys are dropped, so "1a-3/, 5x;b" becomes "1-3, 5;".
  QTest::keyClicks(dlg.EditAPAuswahl, QStringLiteral("1a-3/, 5x;b"));
  EXPECT_EQ(dlg.EditAPAuswahl->text(), QStringLiteral("1-3, 5;"));
  QTest::keyClick(dlg.EditAPAuswahl, Qt::Key_Backspace);
  EXPECT_EQ(dlg.EditAPAuswahl->text(), QStringLiteral("1-3, 5"));
  // Left puts the cursor before the 5 and Delete removes it, so deletion is not blocked by the
  // filter.
  QTest::keyClick(dlg.EditAPAuswahl, Qt::Key_Left);
  QTest::keyClick(dlg.EditAPAuswahl, Qt::Key_Delete);
  EXPECT_EQ(dlg.EditAPAuswahl->text(), QStringLiteral("1-3, "));
}

TEST_F(DlgAPChronoDruck, PrintPreviewsTheChronologyAndClosesWhenPrinted) {
  auto studie = samplestudies::KleineStudie();
  ASSERT_TRUE(studie);
  std::vector<int> pages;
  std::vector<uint8_t> orientations;
  bool printed = false;
  // The hook stands in for the preview and returns whether it was printed. It records each job's
  // page count and orientation, and checks that id 1 of the interruption group turns
  // MitUnterbrechungen off.
  SetPrintingPreviewDocumentHook([&](tPrinting& doc) {
    auto* job = dynamic_cast<tChronoAllAPPrinting*>(&doc);
    EXPECT_NE(job, nullptr);
    pages.push_back(doc.GetPageCount());
    orientations.push_back(doc.Orientation);
    if (job) {
      EXPECT_FALSE(job->MitUnterbrechungen);
    }
    return printed;
  });
  TDlgAPChronoDruck dlg(nullptr, studie.get());
  dlg.MitUBGroup->button(1)->setChecked(true);
  dlg.OrientationGroup->button(1)->setChecked(true);
  dlg.show();
  // A preview closed unprinted leaves the dialog open; once printed, the dialog is accepted and
  // hidden. That makes two previews in all.
  dlg.PrintButton->click();  // closed without printing: the dialog stays
  EXPECT_TRUE(dlg.isVisible());
  printed = true;
  dlg.PrintButton->click();
  EXPECT_FALSE(dlg.isVisible());
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_GE(pages[0], 1);
  EXPECT_EQ(orientations[0], 1);
}

TEST_F(DlgAPChronoDruck, NoPointsInTheSelectionGiveThePreviewsMessage) {
  // One work place with no points, so the chronology has no pages.
  auto studie = std::make_unique<tZeitstudie>(true);
  studie->AddAPlatz(1, 0, 0, QStringLiteral("Leer"));
  int previews = 0;
  SetPrintingPreviewDocumentHook([&](tPrinting& doc) {
    ++previews;
    EXPECT_EQ(doc.GetPageCount(), 0);
    return false;
  });
  TDlgAPChronoDruck dlg(nullptr, studie.get());
  // Called directly on a dialog never shown; the preview must still be reached exactly once, with
  // zero pages.
  dlg.PrintButtonClick();
  EXPECT_EQ(previews, 1);
}

}  // namespace
