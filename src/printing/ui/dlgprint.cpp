/*
 * Builds the modal print dialog, reads back the user's choice, and installs it and the preview
 * into the printing framework's hooks. The constructor lays out three group boxes (printer, page
 * range, options) plus OK and Cancel. It connects the range radio buttons to UpdateControls and
 * ends with SetTexts and UpdateControls, so the dialog opens with All checked and the range edit
 * disabled. RunDlgPrint, the print-dialog hook, creates the form on the main window when there is
 * one, centres it on its screen and runs it modally. Only on OK does it copy option, range text,
 * copies and reverse order into the caller's tPrintDialogChoice.
 */
#include "printing/ui/dlgprint.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QVBoxLayout>

#include "frame/breloxapp.h"
#include "printing/ui/dlgpreview.h"
#include "printing/printingtexts.h"
#include "printing/printing.h"
#include "printing/printingcontainer.h"
#include "printing/printingservices.h"

TDlgPrint::TDlgPrint(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("DlgPrint"));
  setModal(true);
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  auto* top = new QVBoxLayout(this);

  GBoxPrinter = new QGroupBox(this);
  GBoxPrinter->setObjectName(QStringLiteral("GBoxPrinter"));
  auto* pl = new QVBoxLayout(GBoxPrinter);
  LblPrinter = new QLabel(GBoxPrinter);
  LblPrinter->setObjectName(QStringLiteral("LblPrinter"));
  pl->addWidget(LblPrinter);
  top->addWidget(GBoxPrinter);

  GBoxRange = new QGroupBox(this);
  GBoxRange->setObjectName(QStringLiteral("GBoxRange"));
  auto* rl = new QVBoxLayout(GBoxRange);
  RBtnAll = new QRadioButton(GBoxRange);
  RBtnAll->setObjectName(QStringLiteral("RBtnAll"));
  RBtnPage = new QRadioButton(GBoxRange);
  RBtnPage->setObjectName(QStringLiteral("RBtnPage"));
  RBtnRange = new QRadioButton(GBoxRange);
  RBtnRange->setObjectName(QStringLiteral("RBtnRange"));
  EditRange = new QLineEdit(GBoxRange);
  EditRange->setObjectName(QStringLiteral("EditRange"));
  auto* rangeRow = new QHBoxLayout;
  rangeRow->addWidget(RBtnRange);
  rangeRow->addWidget(EditRange, 1);
  rl->addWidget(RBtnAll);
  rl->addWidget(RBtnPage);
  rl->addLayout(rangeRow);
  // Four labels under the range row hold the explanation of the page-list syntax. Their object
  // names run LblText1 to LblText4, one-based, while the array is zero-based.
  for (int i = 0; i < 4; ++i) {
    LblText[i] = new QLabel(GBoxRange);
    LblText[i]->setObjectName(QStringLiteral("LblText%1").arg(i + 1));
    rl->addWidget(LblText[i]);
  }
  top->addWidget(GBoxRange);

  GBoxOptions = new QGroupBox(this);
  GBoxOptions->setObjectName(QStringLiteral("GBoxOptions"));
  auto* ol = new QVBoxLayout(GBoxOptions);
  auto* copiesRow = new QHBoxLayout;
  LblCopies = new QLabel(GBoxOptions);
  LblCopies->setObjectName(QStringLiteral("LblCopies"));
  SEditCopies = new QSpinBox(GBoxOptions);
  SEditCopies->setObjectName(QStringLiteral("SEditCopies"));
  // The spin box limits copies to 1..99, so GetCopies never returns less than 1.
  SEditCopies->setRange(1, 99);
  SEditCopies->setValue(1);
  LblCopies->setBuddy(SEditCopies);
  copiesRow->addWidget(LblCopies);
  copiesRow->addWidget(SEditCopies);
  copiesRow->addStretch();
  CBoxInvertOrder = new QCheckBox(GBoxOptions);
  CBoxInvertOrder->setObjectName(QStringLiteral("CBoxInvertOrder"));
  ol->addLayout(copiesRow);
  ol->addWidget(CBoxInvertOrder);
  top->addWidget(GBoxOptions);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  BtnOk = new QPushButton(this);
  BtnOk->setObjectName(QStringLiteral("BtnOk"));
  BtnOk->setDefault(true);
  BtnCancel = new QPushButton(this);
  BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
  buttons->addWidget(BtnOk);
  buttons->addWidget(BtnCancel);
  top->addLayout(buttons);

  // All pages is the initial choice. Setting it here emits no clicked signal, so the explicit
  // UpdateControls at the end of the constructor gives the controls their matching state.
  RBtnAll->setChecked(true);
  connect(RBtnAll, &QRadioButton::clicked, this, [this] { UpdateControls(); });
  connect(RBtnPage, &QRadioButton::clicked, this, [this] { UpdateControls(); });
  // Choosing the page list also moves focus into the edit so the user can type at once.
  // UpdateControls runs first because a disabled edit cannot take focus.
  connect(RBtnRange, &QRadioButton::clicked, this, [this] {
    UpdateControls();
    EditRange->setFocus();
  });
  connect(BtnOk, &QPushButton::clicked, this, &QDialog::accept);
  connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);

  // SetTexts runs only after every widget exists, since it writes to all of them.
  SetTexts();
  UpdateControls();
}

void TDlgPrint::SetTexts() {
  setWindowTitle(PrintingText(420, QStringLiteral("Drucken")));
  GBoxPrinter->setTitle(PrintingText(58, QStringLiteral(" Drucker ")));
  GBoxRange->setTitle(PrintingText(422, QStringLiteral(" Bereich ")));
  RBtnAll->setText(PrintingText(423, QStringLiteral("  &Alles")));
  RBtnPage->setText(PrintingText(424, QStringLiteral("  A&ktuelle Seite")));
  RBtnRange->setText(PrintingText(425, QStringLiteral("  &Seiten")));
  LblText[0]->setText(PrintingText(426, QStringLiteral("Einzelseiten oder Seitenbereiche müssen durch")));
  LblText[1]->setText(PrintingText(427, QStringLiteral("Semikolon getrennt werden, Seitenbereiche ")));
  LblText[2]->setText(PrintingText(428, QStringLiteral("werden durch Bindestriche angegeben.")));
  LblText[3]->setText(PrintingText(429, QStringLiteral("Beispiel: 1-5;10;6")));
  GBoxOptions->setTitle(PrintingText(430, QStringLiteral(" Optionen ")));
  LblCopies->setText(PrintingText(431, QStringLiteral("&Exemplare")));
  CBoxInvertOrder->setText(PrintingText(432, QStringLiteral("  &Umgekehrte Reihenfolge")));
  // The OK caption is not looked up, so it is the same in every language.
  BtnOk->setText(QStringLiteral("&OK"));
  BtnCancel->setText(PrintingText(27, QStringLiteral("Abbrechen")));
}

void TDlgPrint::showEvent(QShowEvent* event) {
  // When an application object exists it adjusts the form's font each time the dialog is shown.
  // Without one the dialog keeps its default font.
  if (tBreloxApp* app = BreloxApp()) app->AdjustFormFont(this);
  QDialog::showEvent(event);
}

void TDlgPrint::SetPrinterName(const QString& name) { LblPrinter->setText(name); }

// With three exclusive buttons only one branch applies. 0 (all pages) is also the result if
// neither of the other two is checked.
int TDlgPrint::GetOption() const {
  if (RBtnPage->isChecked()) return 1;
  if (RBtnRange->isChecked()) return 2;
  return 0;
}

QString TDlgPrint::GetRangeText() const { return EditRange->text(); }
int TDlgPrint::GetCopies() const { return SEditCopies->value(); }
bool TDlgPrint::GetReverseOrder() const { return CBoxInvertOrder->isChecked(); }

// The range edit is enabled only for the page-list choice, and its background switches between the
// base colour and the window colour. The Disabled group gets the window colour as well, so the
// disabled edit looks like the surrounding form. Reverse order is disabled for the current page,
// since a single page has no order to reverse.
void TDlgPrint::UpdateControls() {
  const bool range = RBtnRange->isChecked();
  EditRange->setEnabled(range);
  QPalette pal = EditRange->palette();
  pal.setColor(QPalette::Base, range ? palette().color(QPalette::Active, QPalette::Base)
                                     : palette().color(QPalette::Active, QPalette::Window));
  pal.setColor(QPalette::Disabled, QPalette::Base, palette().color(QPalette::Active, QPalette::Window));
  EditRange->setPalette(pal);
  CBoxInvertOrder->setEnabled(!RBtnPage->isChecked());
}

namespace {

bool RunDlgPrint(const QString& printerName, tPrintDialogChoice& choice) {
  tBreloxApp* app = BreloxApp();
  TDlgPrint dlg(app ? app->GetMainForm() : nullptr);
  dlg.SetPrinterName(printerName);
  // adjustSize runs first so rect() has the laid-out size before centring. For example, a
  // 1920×1080 screen and a 300×240 dialog give a top-left of about (810, 420).
  if (QScreen* screen = dlg.screen()) {
    dlg.adjustSize();
    dlg.move(screen->geometry().center() - dlg.rect().center());
  }
  // On Cancel or close the choice is left untouched and false is returned.
  if (dlg.exec() != QDialog::Accepted) return false;
  choice.Option = dlg.GetOption();
  choice.RangeText = dlg.GetRangeText();
  choice.Copies = dlg.GetCopies();
  choice.Reverse = dlg.GetReverseOrder();
  return true;
}

}  // namespace

// The lambdas adapt the hooks' reference parameters to the pointer-taking preview functions, so
// those functions never see a null pointer from here.
void InstallPrintingDialogs() {
  SetPrintDialogHook(&RunDlgPrint);
  SetPrintingPreviewHook([](tPrintingContainer& c) { return PrintingPreview(&c); });
  SetPrintingPreviewDocumentHook([](tPrinting& p) { return PrintingPreviewDocument(&p); });
}
