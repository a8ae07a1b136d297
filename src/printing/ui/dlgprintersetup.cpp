/*
 * Builds the printer-setup dialog around a tPrinterSetupModel, plus the smaller page set-up dialog
 * for paper and orientation. The form only shows and forwards. The margin edits go through
 * FillOffsetEdit and ReadNewOffset, and spinner clicks go through model_.Spin, each followed by a
 * refill of that edit from the model. Choosing another printer or leaving the page set-up runs
 * PrinterChanged, which redraws the printer section, lets the model adopt the change and refills
 * all four margins. OK reads all four edits into the model before model_.Apply and accept.
 * InstallPrinterSetupDialog hands the dialog to the framework through SetPrinterSetupDialogHook.
 */
#include "printing/ui/dlgprintersetup.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "base/lang/messages.h"
#include "frame/breloxapp.h"
#include "printing/extendedprinter.h"
#include "printing/printingtexts.h"

namespace {

// Object names by margin index: 0 left, 1 top, 2 right, 3 bottom. Each spinner button appends Up
// or Down to the matching kSpinNames entry.
const char* const kEditNames[4] = {"EditLeft", "EditTop", "EditRight", "EditBottom"};
const char* const kSpinNames[4] = {"SpLeft", "SpTop", "SpRight", "SpBottom"};

// A page with its four margins drawn as dashed lines: portrait or landscape.
QPixmap OffsetsPicture(bool landscape) {
  // The pixmap is 8 pixels larger than the page: the sheet sits at (2,2) and its grey shadow at
  // (6,6). A 60×84 portrait sheet therefore lands in a 68×92 pixmap.
  const QSize page = landscape ? QSize(84, 60) : QSize(60, 84);
  QPixmap pm(page + QSize(8, 8));
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setPen(Qt::gray);
  p.setBrush(Qt::gray);
  p.drawRect(QRect(QPoint(6, 6), page));  // shadow
  p.setPen(Qt::black);
  p.setBrush(Qt::white);
  const QRect sheet(QPoint(2, 2), page);
  p.drawRect(sheet);
  QPen dash(Qt::darkBlue);
  dash.setStyle(Qt::DashLine);
  p.setPen(dash);
  p.setBrush(Qt::NoBrush);
  // The dashed rectangle stands 9 pixels inside each edge of the sheet and pictures the margins.
  p.drawRect(sheet.adjusted(9, 9, -9, -9));
  // A few lines of text inside the margins.
  p.setPen(Qt::lightGray);
  // Grey rule lines every 5 pixels, indented 13 pixels from the sides, fill the area inside the
  // dashed frame.
  for (int y = sheet.top() + 14; y < sheet.bottom() - 12; y += 5)
    p.drawLine(sheet.left() + 13, y, sheet.right() - 13, y);
  return pm;
}

}  // namespace

// Without an explicit parent, the dialog is parented to the application's main form when an
// application object exists, else it has none.
tDlgPrinterSetup::tDlgPrinterSetup(bool enableMargins, bool enablePrinterButton, tExtendedPrinter* printer,
                                   QWidget* parent)
    : QDialog(parent ? parent : (BreloxApp() ? BreloxApp()->GetMainForm() : nullptr)), model_(printer) {
  setObjectName(QStringLiteral("DlgPrinterSetup"));
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  setProperty("helpContext", kDlgPrinterSetupHelpContext);

  auto* top = new QVBoxLayout(this);
  GBoxPrinter = new QGroupBox(this);
  GBoxPrinter->setObjectName(QStringLiteral("GBoxPrinter"));
  auto* printerRow = new QVBoxLayout(GBoxPrinter);
  LblPrinter = new QLabel(GBoxPrinter);
  LblPrinter->setObjectName(QStringLiteral("LblPrinter"));
  CBoxPrinter = new QComboBox(GBoxPrinter);
  CBoxPrinter->setObjectName(QStringLiteral("CBoxPrinter"));
  printerRow->addWidget(LblPrinter);
  printerRow->addWidget(CBoxPrinter);
  top->addWidget(GBoxPrinter);

  GBoxOffset = new QGroupBox(this);
  GBoxOffset->setObjectName(QStringLiteral("GBoxOffset"));
  auto* grid = new QGridLayout(GBoxOffset);
  // Builds one margin cell: a right-aligned edit of at most five characters, an auto-repeating
  // up/down button pair and the unit label. It records the edit in Edits[i] and the buttons in
  // Spins[i]. The edit gets this dialog as event filter, which turns Enter and leaving the field
  // into ReadNewOffset. Edits and buttons are enabled only when enableMargins is true.
  auto marginControl = [this, enableMargins](int i) {
    auto* box = new QWidget(GBoxOffset);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(1);
    auto* edit = new QLineEdit(box);
    edit->setObjectName(QString::fromLatin1(kEditNames[i]));
    edit->setMaxLength(5);
    edit->setFixedWidth(56);
    edit->setAlignment(Qt::AlignRight);
    edit->installEventFilter(this);
    row->addWidget(edit);
    auto* spin = new QVBoxLayout;
    spin->setSpacing(0);
    for (int k = 0; k < 2; ++k) {
      auto* b = new QToolButton(box);
      b->setObjectName(QString::fromLatin1(kSpinNames[i]) + (k == 0 ? QStringLiteral("Up") : QStringLiteral("Down")));
      b->setArrowType(k == 0 ? Qt::UpArrow : Qt::DownArrow);
      b->setFixedSize(16, 11);
      b->setAutoRepeat(true);
      b->setAutoRepeatDelay(500);
      // The spinner buttons take no focus, so clicking them leaves focus in the edit and triggers
      // no focus-out read.
      b->setFocusPolicy(Qt::NoFocus);
      b->setEnabled(enableMargins);
      connect(b, &QToolButton::clicked, this, [this, i, k] { SpinClick(i, k == 0); });
      spin->addWidget(b);
      Spins[static_cast<size_t>(i)][static_cast<size_t>(k)] = b;
    }
    row->addLayout(spin);
    // The fields show the margins in centimetres (the printer keeps tenths of a millimetre).
    auto* unit = new QLabel(QStringLiteral("cm"), box);
    unit->setObjectName(QString::fromLatin1(kEditNames[i]) + QStringLiteral("Unit"));
    row->addSpacing(3);
    row->addWidget(unit);
    edit->setEnabled(enableMargins);
    Edits[static_cast<size_t>(i)] = edit;
    return box;
  };
  ImgOffsetsP = new QLabel(GBoxOffset);
  ImgOffsetsP->setObjectName(QStringLiteral("ImgOffsetsP"));
  ImgOffsetsP->setPixmap(OffsetsPicture(false));
  ImgOffsetsL = new QLabel(GBoxOffset);
  ImgOffsetsL->setObjectName(QStringLiteral("ImgOffsetsL"));
  ImgOffsetsL->setPixmap(OffsetsPicture(true));
  auto* pictures = new QHBoxLayout;
  pictures->addWidget(ImgOffsetsP, 0, Qt::AlignCenter);
  pictures->addWidget(ImgOffsetsL, 0, Qt::AlignCenter);
  // The cells surround the pictures in a 3×3 grid: top above, left and right beside, bottom below.
  // Placement is by row and column, so the order of these calls does not matter.
  grid->addWidget(marginControl(tPrinterSetupModel::kTop), 0, 1, Qt::AlignCenter);
  grid->addWidget(marginControl(tPrinterSetupModel::kLeft), 1, 0, Qt::AlignCenter);
  grid->addLayout(pictures, 1, 1);
  grid->addWidget(marginControl(tPrinterSetupModel::kRight), 1, 2, Qt::AlignCenter);
  grid->addWidget(marginControl(tPrinterSetupModel::kBottom), 2, 1, Qt::AlignCenter);
  top->addWidget(GBoxOffset);

  auto* buttons = new QHBoxLayout;
  BtnSettings = new QPushButton(this);
  BtnSettings->setObjectName(QStringLiteral("BtnSettings"));
  // Only OK is the default button; the others have auto-default off so they never take over Enter.
  // Enter inside a margin edit is consumed by eventFilter instead.
  BtnSettings->setAutoDefault(false);
  BtnSettings->setEnabled(enablePrinterButton);
  CBoxPrinter->setEnabled(enablePrinterButton);
  BtnOk = new QPushButton(this);
  BtnOk->setObjectName(QStringLiteral("BtnOk"));
  BtnOk->setDefault(true);
  BtnCancel = new QPushButton(this);
  BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
  BtnCancel->setAutoDefault(false);
  buttons->addWidget(BtnSettings);
  buttons->addStretch();
  buttons->addWidget(BtnOk);
  buttons->addWidget(BtnCancel);
  top->addLayout(buttons);

  connect(BtnOk, &QPushButton::clicked, this, [this] { BtnOkClick(); });
  connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(BtnSettings, &QPushButton::clicked, this, [this] { BtnSettingsClick(); });

  // The default page set-up runs tDlgPageSetup modally on the same printer. Its result is not
  // looked at, because BtnSettingsClick refreshes from the printer either way.
  RunPageSetup = [this](tExtendedPrinter& p) {
    tDlgPageSetup dlg(p, this);
    dlg.exec();
  };

  // The texts and the printer list are filled before the activated signal is connected, and
  // activated only follows user choices.
  SetTexts();
  ShowPrinter();
  connect(CBoxPrinter, &QComboBox::activated, this, [this](int index) { CBoxPrinterChange(index); });
  // Edits is filled only by the marginControl calls above, so the margins are written last.
  for (int i = 0; i < 4; ++i) FillOffsetEdit(i);
}

tDlgPrinterSetup::~tDlgPrinterSetup() {
  // The filters are removed so that events the edits receive during their destruction no longer
  // reach this dialog's eventFilter.
  for (QLineEdit* e : Edits) e->removeEventFilter(this);
}

void tDlgPrinterSetup::SetTexts() {
  setWindowTitle(PrintingText(57, QStringLiteral("Drucker einrichten")));
  GBoxPrinter->setTitle(PrintingText(58, QStringLiteral(" Drucker ")));
  GBoxOffset->setTitle(PrintingText(59, QStringLiteral(" &Ränder ")));
  BtnOk->setText(QStringLiteral("&OK"));
  BtnCancel->setText(PrintingText(27, QStringLiteral("&Abbruch")));
  BtnSettings->setText(PrintingText(60, QStringLiteral("Optionen")));
}

void tDlgPrinterSetup::ShowPrinter() {
  tExtendedPrinter& p = *model_.Printer;
  // Orientation 1 is landscape here as in tDlgPageSetup, and only the matching picture is shown.
  const bool landscape = p.GetOrientation() == 1;
  ImgOffsetsP->setVisible(!landscape);
  ImgOffsetsL->setVisible(landscape);
  LblPrinter->setText(p.GetPrinterName());
  // Signals are blocked while the list is cleared, refilled and set to the printer's current
  // index.
  const QSignalBlocker block(CBoxPrinter);
  CBoxPrinter->clear();
  CBoxPrinter->addItems(p.GetPrinters());
  CBoxPrinter->setCurrentIndex(p.GetPrinterIndex());
}

void tDlgPrinterSetup::PrinterChanged() {
  ShowPrinter();
  // The model adopts the change before the edits are refilled, so the fields show what the model
  // kept for the new printer or options.
  model_.AdoptPrinterChange();
  for (int i = 0; i < 4; ++i) FillOffsetEdit(i);
}

void tDlgPrinterSetup::FillOffsetEdit(int i) {
  const QString text = model_.FillOffsetEdit(i);
  Edits[static_cast<size_t>(i)]->setText(text);
}

// The edit is refilled right after the read, so the field shows the model's value afterwards,
// whatever the model made of the text.
void tDlgPrinterSetup::ReadNewOffset(int i) {
  model_.ReadNewOffset(i, Edits[static_cast<size_t>(i)]->text());
  FillOffsetEdit(i);
}

// Same pattern as ReadNewOffset: the model changes the margin, then the edit shows the model's
// value.
void tDlgPrinterSetup::SpinClick(int i, bool up) {
  model_.Spin(i, up);
  FillOffsetEdit(i);
}

void tDlgPrinterSetup::CBoxPrinterChange(int index) {
  // The printer index is written only when it differs, but PrinterChanged runs in both cases.
  if (index != model_.Printer->GetPrinterIndex()) model_.Printer->SetPrinterIndex(index);
  PrinterChanged();
}

void tDlgPrinterSetup::BtnSettingsClick() {
  // RunPageSetup may have been replaced or left empty. The form refreshes from the printer even
  // when nothing ran.
  if (RunPageSetup) RunPageSetup(*model_.Printer);
  PrinterChanged();
}

void tDlgPrinterSetup::BtnOkClick() {
  // All four edits are read in left, top, right, bottom order before Apply, because moving focus
  // to OK skips the edit's own focus-out read.
  for (int i : {tPrinterSetupModel::kLeft, tPrinterSetupModel::kTop, tPrinterSetupModel::kRight,
                tPrinterSetupModel::kBottom})
    ReadNewOffset(i);
  model_.Apply();
  accept();
}

void tDlgPrinterSetup::showEvent(QShowEvent* event) {
  if (tBreloxApp* app = BreloxApp()) app->AdjustFormFont(this);
  QDialog::showEvent(event);
}

// Only the four margin edits are handled. Enter reads the value and is consumed. Focus-out reads
// it only when focus goes to another control of this dialog. Every other event, and all events of
// other objects, go on to QDialog::eventFilter.
bool tDlgPrinterSetup::eventFilter(QObject* watched, QEvent* event) {
  for (int i = 0; i < 4; ++i) {
    if (watched != Edits[static_cast<size_t>(i)]) continue;
    if (event->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent*>(event)->key();
      if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        ReadNewOffset(i);
        return true;  // consumed: Enter does not close the dialog here
      }
    } else if (event->type() == QEvent::FocusOut) {
      // Only a move to another control of this form counts as leaving the edit; going to OK
      // or Cancel does not check the entry (OK reads all four itself).
      QWidget* next = QApplication::focusWidget();
      if (next && next->window() == this && next != BtnOk && next != BtnCancel) ReadNewOffset(i);
    }
    // The watched object was the edit with index i, so the search ends here.
    break;
  }
  return QDialog::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------
// tDlgPageSetup

namespace {

// The five listed sizes get a name with millimetres; any other id uses Qt's own name for that
// size.
QString PaperName(QPageSize::PageSizeId id) {
  switch (id) {
    case QPageSize::A3: return QStringLiteral("A3 (297 × 420 mm)");
    case QPageSize::A4: return QStringLiteral("A4 (210 × 297 mm)");
    case QPageSize::A5: return QStringLiteral("A5 (148 × 210 mm)");
    case QPageSize::Letter: return QStringLiteral("Letter (216 × 279 mm)");
    case QPageSize::Legal: return QStringLiteral("Legal (216 × 356 mm)");
    default: return QPageSize(id).name();
  }
}

}  // namespace

// One list is built on first use and shared. Each dialog copies it into papers_, so appending the
// printer's own size never changes the list seen by later dialogs.
const std::vector<QPageSize::PageSizeId>& tDlgPageSetup::Papers() {
  static const std::vector<QPageSize::PageSizeId> papers{QPageSize::A4, QPageSize::A3, QPageSize::A5,
                                                         QPageSize::Letter, QPageSize::Legal};
  return papers;
}

tDlgPageSetup::tDlgPageSetup(tExtendedPrinter& printer, QWidget* parent)
    : QDialog(parent), printer_(printer), papers_(Papers()) {
  setObjectName(QStringLiteral("DlgPageSetup"));
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  setWindowTitle(QStringLiteral("Seite einrichten"));
  auto* top = new QVBoxLayout(this);
  auto* paperBox = new QGroupBox(QStringLiteral(" Papier "), this);
  auto* paperRow = new QVBoxLayout(paperBox);
  CBoxPaper = new QComboBox(paperBox);
  CBoxPaper->setObjectName(QStringLiteral("CBoxPaper"));
  // A size outside the list is appended so the current paper can be shown and kept; Custom is
  // never added. A Custom or unfound size selects index 0 (A4). For example, a printer on Letter
  // selects index 3.
  const QPageSize::PageSizeId current = printer.GetPageSizeId();
  if (std::find(papers_.begin(), papers_.end(), current) == papers_.end() && current != QPageSize::Custom)
    papers_.push_back(current);
  for (QPageSize::PageSizeId id : papers_) CBoxPaper->addItem(PaperName(id));
  const auto at = std::find(papers_.begin(), papers_.end(), current);
  CBoxPaper->setCurrentIndex(at == papers_.end() ? 0 : static_cast<int>(at - papers_.begin()));
  paperRow->addWidget(CBoxPaper);
  top->addWidget(paperBox);
  auto* orientationBox = new QGroupBox(QStringLiteral(" Ausrichtung "), this);
  auto* orientationRow = new QHBoxLayout(orientationBox);
  RBtnPortrait = new QRadioButton(QStringLiteral("&Hochformat"), orientationBox);
  RBtnPortrait->setObjectName(QStringLiteral("RBtnPortrait"));
  RBtnLandscape = new QRadioButton(QStringLiteral("&Querformat"), orientationBox);
  RBtnLandscape->setObjectName(QStringLiteral("RBtnLandscape"));
  (printer.GetOrientation() == 1 ? RBtnLandscape : RBtnPortrait)->setChecked(true);
  orientationRow->addWidget(RBtnPortrait);
  orientationRow->addWidget(RBtnLandscape);
  top->addWidget(orientationBox);
  auto* hint = new QLabel(QStringLiteral("Die Ränder stellen Sie unter \"Drucker einrichten\" ein."), this);
  hint->setObjectName(QStringLiteral("LblMargins"));
  top->addWidget(hint);
  auto* buttons = new QHBoxLayout;
  BtnOk = new QPushButton(QStringLiteral("&OK"), this);
  BtnOk->setObjectName(QStringLiteral("BtnOk"));
  BtnOk->setDefault(true);
  BtnCancel = new QPushButton(PrintingText(27, QStringLiteral("&Abbruch")), this);
  BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
  BtnCancel->setAutoDefault(false);
  buttons->addStretch();
  buttons->addWidget(BtnOk);
  buttons->addWidget(BtnCancel);
  top->addLayout(buttons);
  connect(BtnOk, &QPushButton::clicked, this, [this] { BtnOkClick(); });
  connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void tDlgPageSetup::BtnOkClick() {
  const int i = CBoxPaper->currentIndex();
  // An index outside the list skips the paper and only sets the orientation. A paper the printer
  // refuses keeps the dialog open with an error, before the orientation is touched.
  if (i >= 0 && i < static_cast<int>(papers_.size()) && !printer_.SetPageSizeId(papers_[static_cast<size_t>(i)])) {
    ShowError(QStringLiteral("Der Drucker nimmt das Papierformat \"%1\" nicht an.").arg(CBoxPaper->currentText()));
    return;
  }
  // The orientation is set after the paper: 1 for landscape, 0 for portrait.
  printer_.SetOrientation(RBtnLandscape->isChecked() ? 1 : 0);
  accept();
}

void InstallPrinterSetupDialog() {
  // The hook builds the dialog on the printer it is given, with the margin and printer-choice
  // switches passed through. It reports whether the user closed it with OK.
  SetPrinterSetupDialogHook([](tExtendedPrinter& printer, bool enableMargins, bool enablePrinterButton) {
    tDlgPrinterSetup dlg(enableMargins, enablePrinterButton, &printer);
    return dlg.exec() == QDialog::Accepted;
  });
}
