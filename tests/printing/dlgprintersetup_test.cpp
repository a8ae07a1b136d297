// The printer-setup dialog, driven offscreen through its controls.
#include <gtest/gtest.h>

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "base/lang/languagetexts.h"
#include "base/stream/exceptions.h"
#include "base/text/decimalseparator.h"
#include "platform/ui/qtprinterdevice.h"
#include "printing/printingcontainer.h"
#include "printing/ui/dlgpreview.h"
#include "printing/ui/dlgprintersetup.h"
#include "printing/ui/printingui.h"
#include "printingfixture.h"

namespace {

// The same lookup as in the dialog tests, but taking a QString name. EXPECT_NE keeps the function
// usable with a return value.
template <class T>
T* Child(QWidget* w, const QString& name) {
  T* c = w->findChild<T*>(name);
  EXPECT_NE(c, nullptr) << name.toStdString();
  return c;
}

// Runs `act` on the next modal dialog once it is shown; a safety timer rejects it.
void OnNextModal(std::function<void(QDialog*)> act) {
  // Polls for up to 30 s of real time (a count of polls would run out early on a loaded
  // machine); the safety also waits 30 s, far longer than any test keeps a dialog open.
  const QDeadlineTimer deadline(30000);
  // Only pending timer callbacks hold the function. The weak self-reference avoids a cycle, so
  // once the deadline passes or the dialog is found, nothing holds the function and it is freed.
  auto poll = std::make_shared<std::function<void()>>();
  std::weak_ptr<std::function<void()>> self = poll;
  *poll = [act, deadline, self] {
    auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (dlg && dlg->isVisible()) {
      // Guards the 30 s safety timer, which skips a dialog that has already been destroyed.
      QPointer<QDialog> guard(dlg);
      act(dlg);
      QTimer::singleShot(30000, [guard] {
        if (guard && guard->isVisible()) guard->reject();
      });
      return;
    }
    if (!deadline.hasExpired())
      if (auto next = self.lock()) QTimer::singleShot(10, [next] { (*next)(); });
  };
  // The first poll runs once the caller has entered the dialog's event loop, so this must be
  // called before the click that opens the dialog.
  QTimer::singleShot(0, [poll] { (*poll)(); });
}

class DlgPrinterSetup : public PrintingTest {
 protected:
  // Margins are formatted with the decimal separator, so the comma makes them read as "2,00". The
  // language file supplies the texts compared through GetLanguageText and is opened only once per
  // run.
  void SetUp() override {
    PrintingTest::SetUp();
    RegisterPrintingTestClasses();
    if (!IsLanguageFileOpen()) OpenLanguageFile(QStringLiteral(TALU_BIN_DIR "/TALUViewer.049"));
    SetDecimalSeparator(u',');
  }
  // Restores the point separator and removes any setup hook, so tests after this fixture see the
  // defaults.
  void TearDown() override {
    SetDecimalSeparator(u'.');
    SetPrinterSetupDialogHook(nullptr);
    PrintingTest::TearDown();
  }
  static QLineEdit* Edit(QWidget* dlg, const char* name) { return Child<QLineEdit>(dlg, QString::fromLatin1(name)); }
  static QToolButton* Spin(QWidget* dlg, const char* name) {
    return Child<QToolButton>(dlg, QString::fromLatin1(name));
  }
  // Enter and focus changes reach the edits only in an active window, which the focus tests below
  // need.
  static void ShowActive(QDialog& dlg) {
    dlg.show();
    dlg.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
  }
};

}  // namespace

TEST_F(DlgPrinterSetup, OpensWithThePrintersMarginsInCentimetres) {
  // Without a printer the constructor throws, and its message names the class and the constructor.
  EXPECT_THROW(tDlgPrinterSetup(true, true, nullptr), Exception);
  try {
    tDlgPrinterSetup dlg(true, true, nullptr);
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Ungültiger Drucker (tDlgPrinterSetup.Create)."));
  }
  // The first flag opens the margins and the second the printer choice. With the second false, the
  // settings button and the printer box are disabled.
  tDlgPrinterSetup dlg(true, false, printer.get());
  EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Drucker einrichten"));
  EXPECT_EQ(dlg.property("helpContext").toInt(), 61200);
  EXPECT_EQ(Child<QLabel>(&dlg, QStringLiteral("LblPrinter"))->text(), QStringLiteral("Testdrucker"));
  EXPECT_EQ(Child<QPushButton>(&dlg, QStringLiteral("BtnSettings"))->text(), QStringLiteral("Optionen"));
  EXPECT_FALSE(Child<QPushButton>(&dlg, QStringLiteral("BtnSettings"))->isEnabled());
  EXPECT_FALSE(Child<QComboBox>(&dlg, QStringLiteral("CBoxPrinter"))->isEnabled());
  // Margins are held in hundredths of a centimetre, so the printer's 200 shows as "2,00" and the
  // right margin as "1,00".
  EXPECT_EQ(Edit(&dlg, "EditLeft")->text(), QStringLiteral("2,00"));
  EXPECT_EQ(Edit(&dlg, "EditTop")->text(), QStringLiteral("2,00"));
  EXPECT_EQ(Edit(&dlg, "EditRight")->text(), QStringLiteral("1,00"));
  EXPECT_EQ(Edit(&dlg, "EditBottom")->text(), QStringLiteral("2,00"));
  EXPECT_EQ(Edit(&dlg, "EditLeft")->maxLength(), 5);
  for (const char* edit : {"EditLeft", "EditTop", "EditRight", "EditBottom"})
    EXPECT_EQ(Child<QLabel>(&dlg, QString::fromLatin1(edit) + QStringLiteral("Unit"))->text(), QStringLiteral("cm"));
  // The portrait picture shows and the landscape one is hidden, following the printer's
  // orientation.
  EXPECT_FALSE(Child<QLabel>(&dlg, QStringLiteral("ImgOffsetsP"))->isHidden());
  EXPECT_TRUE(Child<QLabel>(&dlg, QStringLiteral("ImgOffsetsL"))->isHidden());

  // Margins locked: neither edits nor spinners take input; the printer choice is open.
  tDlgPrinterSetup locked(false, true, printer.get());
  EXPECT_FALSE(Edit(&locked, "EditTop")->isEnabled());
  EXPECT_FALSE(Spin(&locked, "SpTopUp")->isEnabled());
  EXPECT_TRUE(Child<QPushButton>(&locked, QStringLiteral("BtnSettings"))->isEnabled());
  EXPECT_TRUE(Child<QComboBox>(&locked, QStringLiteral("CBoxPrinter"))->isEnabled());
}

TEST_F(DlgPrinterSetup, SpinnersAndEnterChangeOnlyTheWorkingMargins) {
  tDlgPrinterSetup dlg(true, true, printer.get());
  // Each spinner click moves a margin by 0,10 cm, 2,00 to 1,90 and 2,00 to 2,10, and raises no
  // message.
  QTest::mouseClick(Spin(&dlg, "SpLeftDown"), Qt::LeftButton);
  EXPECT_EQ(Edit(&dlg, "EditLeft")->text(), QStringLiteral("1,90"));
  QTest::mouseClick(Spin(&dlg, "SpTopUp"), Qt::LeftButton);
  EXPECT_EQ(Edit(&dlg, "EditTop")->text(), QStringLiteral("2,10"));
  EXPECT_TRUE(testsupport::presenter().texts().isEmpty());

  // Enter reads the edit and is consumed (the dialog stays open).
  ShowActive(dlg);
  QLineEdit* bottom = Edit(&dlg, "EditBottom");
  bottom->setFocus();
  bottom->setText(QStringLiteral("1,5"));
  // The edit takes Return itself instead of triggering the default button, so the dialog stays
  // open. The value is reformatted with two decimals and stored as 150.
  QTest::keyClick(bottom, Qt::Key_Return);
  EXPECT_TRUE(dlg.isVisible());
  EXPECT_EQ(bottom->text(), QStringLiteral("1,50"));
  EXPECT_EQ(dlg.Model().Margins[3], 150);

  // A text that is no number: the message names the margin, the edit shows the old value.
  bottom->setText(QStringLiteral("x"));
  // Keypad Enter is handled like Return.
  QTest::keyClick(bottom, Qt::Key_Enter);
  ASSERT_EQ(testsupport::presenter().texts().size(), 1);
  // The message is built from language texts around the refused entry itself, and the edit then
  // goes back to its last valid value.
  EXPECT_EQ(testsupport::presenter().texts().first(),
            GetLanguageText(47) + QStringLiteral("x\"\r\n") + GetLanguageText(48) + u' ' + GetLanguageText(56) +
                GetLanguageText(46));
  EXPECT_EQ(bottom->text(), QStringLiteral("1,50"));

  // The printer keeps its margins until OK.
  EXPECT_EQ(printer->GetOffsetLeft(), 200);
  // The working margins live in the dialog's model. The printer still reports 200 for left and
  // bottom, and rejecting the dialog leaves it that way.
  EXPECT_EQ(printer->GetOffsetBottom(), 200);
  dlg.reject();
  EXPECT_EQ(printer->GetOffsetBottom(), 200);
}

TEST_F(DlgPrinterSetup, LeavingAnEditChecksItUnlessOkOrCancelIsEntered) {
  tDlgPrinterSetup dlg(true, true, printer.get());
  ShowActive(dlg);
  QLineEdit* left = Edit(&dlg, "EditLeft");
  QLineEdit* top = Edit(&dlg, "EditTop");

  // To Cancel: no check, no message.
  left->setFocus();
  // Moving the focus to Cancel skips the check, so the invalid 0,1 stays in the edit and no
  // message appears.
  left->setText(QStringLiteral("0,1"));
  Child<QPushButton>(&dlg, QStringLiteral("BtnCancel"))->setFocus();
  EXPECT_TRUE(testsupport::presenter().texts().isEmpty());
  EXPECT_EQ(left->text(), QStringLiteral("0,1"));

  // To another edit: the margin inside the unprintable area is refused by name.
  left->setFocus();
  // Leaving for another edit checks the entry. 0,1 cm lies inside the area the printer cannot
  // print, so it is refused and the edit goes back to 2,00.
  top->setFocus();
  ASSERT_EQ(testsupport::presenter().texts().size(), 1);
  EXPECT_EQ(testsupport::presenter().texts().first(),
            GetLanguageText(45) + u' ' + GetLanguageText(54) + GetLanguageText(46));
  EXPECT_EQ(left->text(), QStringLiteral("2,00"));

  // A valid entry is taken when the edit is left.
  left->setFocus();
  left->setText(QStringLiteral("2,5"));
  top->setFocus();
  // Taken on leaving: reformatted to 2,50 and stored as 250 in the left margin, index 0.
  EXPECT_EQ(left->text(), QStringLiteral("2,50"));
  EXPECT_EQ(dlg.Model().Margins[0], 250);
}

TEST_F(DlgPrinterSetup, OkReadsEveryEditAndSetsTheMarginsOnThePrinter) {
  tDlgPrinterSetup dlg(true, true, printer.get());
  Edit(&dlg, "EditLeft")->setText(QStringLiteral("3"));
  Edit(&dlg, "EditTop")->setText(QStringLiteral("0,2"));  // refused: keeps 2,00 with a message
  Edit(&dlg, "EditRight")->setText(QStringLiteral("1,25"));
  Edit(&dlg, "EditBottom")->setText(QStringLiteral("2,75"));
  // OK reads all four edits. The refused one keeps its old value with one message, the dialog is
  // still accepted, and the other three are applied.
  QTest::mouseClick(Child<QPushButton>(&dlg, QStringLiteral("BtnOk")), Qt::LeftButton);
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  EXPECT_EQ(testsupport::presenter().texts().size(), 1);
  // 3 becomes 300, 1,25 becomes 125 and 2,75 becomes 275 hundredths of a centimetre.
  EXPECT_EQ(GetPrinterMargins(*printer).Left, 300);
  EXPECT_EQ(GetPrinterMargins(*printer).Top, 200);
  EXPECT_EQ(GetPrinterMargins(*printer).Right, 125);
  EXPECT_EQ(GetPrinterMargins(*printer).Bottom, 275);
}

TEST_F(DlgPrinterSetup, PrinterOptionsShowTheNewOrientationAndKeepWhatThePrinterAllows) {
  tDlgPrinterSetup dlg(true, true, printer.get());
  Edit(&dlg, "EditBottom")->setText(QStringLiteral("25"));
  // Index 3 is the bottom edit. 25 cm is 2500 and fits the portrait page.
  dlg.ReadNewOffset(3);
  EXPECT_EQ(dlg.Model().Margins[3], 2500);  // fits the portrait height
  int runs = 0;
  // Replaces the printer's page setup with a handler that turns the printer to landscape.
  dlg.RunPageSetup = [&](tExtendedPrinter& p) {
    ++runs;
    p.SetOrientation(1);
  };
  QTest::mouseClick(Child<QPushButton>(&dlg, QStringLiteral("BtnSettings")), Qt::LeftButton);
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(Child<QLabel>(&dlg, QStringLiteral("ImgOffsetsP"))->isHidden());
  EXPECT_FALSE(Child<QLabel>(&dlg, QStringLiteral("ImgOffsetsL"))->isHidden());
  // 25 cm do not fit the landscape height: the bottom margin takes the printer's.
  EXPECT_EQ(dlg.Model().Margins[3], printer->GetOffsetBottom());
  // A margin that still fits, like the left one, keeps its shown value.
  EXPECT_EQ(Edit(&dlg, "EditLeft")->text(), QStringLiteral("2,00"));
}

TEST_F(DlgPrinterSetup, ListsThePlatformPrintersWithThePdfPrinterLast) {
  // Uses a printer on the platform's Qt device, so the box lists real printers. Default margins
  // are applied before the dialog reads them.
  tExtendedPrinter qtPrinter(std::make_unique<platform::tQtPrinterDevice>());
  ApplyPrinterMargins(qtPrinter, tPrinterMargins{});
  tDlgPrinterSetup dlg(true, true, &qtPrinter);
  auto* box = Child<QComboBox>(&dlg, QStringLiteral("CBoxPrinter"));
  ASSERT_GE(box->count(), 1);
  EXPECT_EQ(box->itemText(box->count() - 1), QStringLiteral("PDF-Datei"));
  // The combo box starts on the printer's own index, and the PDF entry comes after all platform
  // printers.
  EXPECT_EQ(box->currentIndex(), qtPrinter.GetPrinterIndex());
  EXPECT_EQ(Child<QLabel>(&dlg, QStringLiteral("LblPrinter"))->text(), qtPrinter.GetPrinterName());

  // "Optionen" opens the program's page set-up for that printer; landscape and Letter chosen
  // there show, and the printer keeps them.
  bool seen = false;
  // Registered before the Options click, which opens the page set-up modally and returns once this
  // callback has pressed OK.
  OnNextModal([&](QDialog* d) {
    seen = qobject_cast<tDlgPageSetup*>(d) != nullptr;
    Child<QRadioButton>(d, QStringLiteral("RBtnLandscape"))->click();
    auto* paper = Child<QComboBox>(d, QStringLiteral("CBoxPaper"));
    // MatchStartsWith is needed because each entry carries its size after the name, as in "A4 (210
    // × 297 mm)".
    paper->setCurrentIndex(paper->findText(QStringLiteral("Letter"), Qt::MatchStartsWith));
    QTest::mouseClick(Child<QPushButton>(d, QStringLiteral("BtnOk")), Qt::LeftButton);
  });
  QTest::mouseClick(Child<QPushButton>(&dlg, QStringLiteral("BtnSettings")), Qt::LeftButton);
  EXPECT_TRUE(seen);
  EXPECT_EQ(qtPrinter.GetOrientation(), 1);
  EXPECT_EQ(qtPrinter.GetPageSizeId(), QPageSize::Letter);
  EXPECT_FALSE(Child<QLabel>(&dlg, QStringLiteral("ImgOffsetsL"))->isHidden());
  EXPECT_EQ(Edit(&dlg, "EditLeft")->text(), QStringLiteral("2,00"));
}

// One page set-up and one margin unit: "Optionen" opens the program's page set-up (paper and
// orientation, no margins of its own), Cancel there changes nothing; after Letter was chosen
// there the margins show in centimetres as before, and the preview of an A4 layout says that
// the paper differs: a chosen paper silences no warning.
TEST_F(DlgPrinterSetup, OptionsChooseThePaperWithoutSecondMarginsAndThePreviewWarnsOfTheOtherPaper) {
  tPrintingContainer container;
  container.Insert(MakePrinting<TextDocument>(std::vector<int32_t>{1}));
  tDlgPrinterSetup dlg(true, true, printer.get());
  const QString left = Edit(&dlg, "EditLeft")->text();
  EXPECT_EQ(left, QStringLiteral("2,00"));
  // Runs the page set-up once, picks Letter and closes it with the given button. title and
  // numberFields are captured by reference, and they stay valid because the click blocks until the
  // callback has run.
  auto choose = [&](const char* button) {
    QString title;
    int numberFields = -1;
    OnNextModal([&, button](QDialog* d) {
      title = d->windowTitle();
      // Counts every line edit and spin box; zero means the page set-up has no margin fields of
      // its own.
      numberFields = static_cast<int>(d->findChildren<QLineEdit*>().size() + d->findChildren<QAbstractSpinBox*>().size());
      auto* paper = Child<QComboBox>(d, QStringLiteral("CBoxPaper"));
      EXPECT_EQ(paper->currentText(), QStringLiteral("A4 (210 × 297 mm)"));
      paper->setCurrentIndex(paper->findText(QStringLiteral("Letter"), Qt::MatchStartsWith));
      QTest::mouseClick(Child<QPushButton>(d, QString::fromLatin1(button)), Qt::LeftButton);
    });
    QTest::mouseClick(Child<QPushButton>(&dlg, QStringLiteral("BtnSettings")), Qt::LeftButton);
    EXPECT_EQ(title, QStringLiteral("Seite einrichten"));
    EXPECT_EQ(numberFields, 0) << "the page set-up shows margins of its own";
  };
  // Cancel discards the Letter choice: the printer stays on A4 and PaperChosen stays false.
  choose("BtnCancel");
  EXPECT_EQ(printer->GetPageSizeId(), QPageSize::A4);
  EXPECT_FALSE(printer->PaperChosen());
  choose("BtnOk");
  EXPECT_EQ(printer->GetPageSizeId(), QPageSize::Letter);
  // Letter is 215.9 mm wide, reported here in tenths of a millimetre.
  EXPECT_EQ(printer->GetPhysicalWidth(), 2159);
  // The paper choice touches neither the margins nor their units.
  EXPECT_EQ(Edit(&dlg, "EditLeft")->text(), left);
  for (const char* unit : {"EditLeftUnit", "EditTopUnit", "EditRightUnit", "EditBottomUnit"})
    EXPECT_EQ(Child<QLabel>(&dlg, QString::fromLatin1(unit))->text(), QStringLiteral("cm"));
  QTest::mouseClick(Child<QPushButton>(&dlg, QStringLiteral("BtnOk")), Qt::LeftButton);
  EXPECT_EQ(printer->GetOffsetLeft(), 200);

  testsupport::presenter().clear();
  // The A4 layout no longer matches the Letter printer, so the check fails and the preview
  // constructor warns once.
  EXPECT_FALSE(container.CheckPaperSize());
  tDlgPreviewEx preview(&container);
  EXPECT_EQ(testsupport::presenter().texts(),
            QStringList{QStringLiteral("Das Papierformat stimmt nicht mit den aktuellen Druckereinstellungen überein. "
                                       "Dies kann zu Problemen bei der Druckaufbereitung führen.")});
  // A4 chosen again: the layout's own paper, no box.
  printer->SetPageSizeId(QPageSize::A4);
  // Setting A4 explicitly marks the paper as chosen. It matches the layout, so the next preview
  // shows nothing.
  EXPECT_TRUE(printer->PaperChosen());
  testsupport::presenter().clear();
  tDlgPreviewEx onA4(&container);
  EXPECT_TRUE(testsupport::presenter().texts().isEmpty()) << testsupport::presenter().texts().join(u'|').toStdString();
}

TEST_F(DlgPrinterSetup, TheStartUpInstallsItForThePreviewsSetupButton) {
  // Puts the printer-setup dialog behind the preview's setup button; the globals it sets are reset
  // at the end of the test.
  InstallPrintingUi();
  tPrintingContainer container;
  container.Insert(MakePrinting<TextDocument>(std::vector<int32_t>{1}));
  tDlgPreviewEx preview(&container);
  QString title;
  OnNextModal([&](QDialog* d) {
    title = d->windowTitle();
    Child<QLineEdit>(d, QStringLiteral("EditLeft"))->setText(QStringLiteral("3,5"));
    QTest::mouseClick(Child<QPushButton>(d, QStringLiteral("BtnOk")), Qt::LeftButton);
  });
  // The setup button opens the dialog modally. The queued callback enters 3,5 and confirms, which
  // sets 350 on the printer.
  QTest::mouseClick(Child<QToolButton>(&preview, QStringLiteral("BtnPrnSetup")), Qt::LeftButton);
  EXPECT_EQ(title, QStringLiteral("Drucker einrichten"));
  EXPECT_EQ(printer->GetOffsetLeft(), 350);

  // Cancel leaves the printer as it was.
  OnNextModal([&](QDialog* d) {
    Child<QLineEdit>(d, QStringLiteral("EditLeft"))->setText(QStringLiteral("5"));
    QTest::mouseClick(Child<QPushButton>(d, QStringLiteral("BtnCancel")), Qt::LeftButton);
  });
  // Cancel makes ExecuteSetupDialog return false and leaves the 5 cm entry unapplied.
  EXPECT_FALSE(printer->ExecuteSetupDialog(true, true));
  EXPECT_EQ(printer->GetOffsetLeft(), 350);
  // Resets the globals installed at the start, so later tests do not open these dialogs.
  SetPrintProgressFactory(nullptr);
  SetPrintingPreviewHook(nullptr);
  SetPrintingPreviewDocumentHook(nullptr);
}
