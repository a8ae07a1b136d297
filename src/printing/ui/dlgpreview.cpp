/*
 * A modal preview dialog shows one page of a tPrintingContainer at a time on a scrollable sheet.
 * Its tool row prints, opens the printer setup, changes the zoom and moves between pages. Page
 * units are scaled to screen pixels by the screen ppi and the zoom percent. The zoom is kept on
 * the application object when one exists and in a file-local value otherwise. Every page change
 * applies that page's printer settings and resizes the sheet when they changed.
 */
#include "printing/ui/dlgpreview.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QPixmap>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <cmath>

#include "base/stream/exceptions.h"
#include "base/lang/messages.h"
#include "frame/breloxapp.h"
#include "printing/extendedprinter.h"
#include "printing/printing.h"
#include "printing/printingcontainer.h"
#include "printing/printingtexts.h"
#include "printing/ui/previewsheet.h"

namespace {

int& OwnZoom() {
  // This zoom store is used only while no application object exists, and it starts at 60 percent.
  static int zoom = 60;
  return zoom;
}

// Under the default rounding mode, std::nearbyint sends halves to the even neighbour, so 2.5 gives
// 2 and 3.5 gives 4.
int RoundEven(double v) { return static_cast<int>(std::nearbyint(v)); }

}  // namespace

int PreviewZoom() {
  if (tBreloxApp* app = BreloxApp()) return app->Vorschauzoom;
  return OwnZoom();
}

void SetPreviewZoom(int zoom) {
  if (tBreloxApp* app = BreloxApp()) app->Vorschauzoom = static_cast<int16_t>(zoom);
  else OwnZoom() = zoom;
}

tDlgPreviewEx::tDlgPreviewEx(tPrintingContainer* container)
    : QDialog(BreloxApp() ? BreloxApp()->GetMainForm() : nullptr), Container(container) {
  // A null container raises before any widget is built. The dialog's parent is the application's
  // main form when there is one.
  if (!container)
    throw EDevException(QStringLiteral("Ungültige Druckobjektinstanz."), QStringLiteral("tDlgPreviewEx.Create"));
  setObjectName(QStringLiteral("DlgPreviewEx"));
  setMinimumSize(540, 170);
  setWindowFlag(Qt::WindowMaximizeButtonHint, true);
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);

  auto* top = new QVBoxLayout(this);
  top->setContentsMargins(0, 0, 0, 0);
  top->setSpacing(0);
  panel_ = new QWidget(this);
  panel_->setObjectName(QStringLiteral("Panel"));
  panel_->setFixedHeight(36);
  auto* row = new QHBoxLayout(panel_);
  row->setContentsMargins(4, 2, 8, 2);
  auto tool = [this](const char* name, const QString& glyph) { return preview::NewToolButton(panel_, name, glyph); };
  BtnPrint = tool("BtnPrint", QString());
  BtnPrint->setIcon(preview::PrinterIcon());
  BtnPrnSetup = tool("BtnPrnSetup", QStringLiteral("\u2699"));
  LblZoom = new QLabel(QStringLiteral("Zoom (%)"), panel_);
  EditZoom = new QLineEdit(panel_);
  EditZoom->setObjectName(QStringLiteral("EditZoom"));
  EditZoom->setMaxLength(4);
  EditZoom->setFixedWidth(48);
  EditZoom->setText(QStringLiteral("60"));
  BtnZoomUp = tool("BtnZoomUp", QStringLiteral("\u25B2"));
  BtnZoomDown = tool("BtnZoomDown", QStringLiteral("\u25BC"));
  LblPage = new QLabel(panel_);
  EditPage = new QLineEdit(panel_);
  EditPage->setObjectName(QStringLiteral("EditPage"));
  EditPage->setMaxLength(8);
  EditPage->setFixedWidth(64);
  EditPage->setText(QStringLiteral("0"));
  BtnPageUp = tool("BtnPageUp", QStringLiteral("\u25B2"));
  BtnPageDown = tool("BtnPageDown", QStringLiteral("\u25BC"));
  LblPageCount = new QLabel(QStringLiteral("(von 0)"), panel_);
  LblPageCount->setObjectName(QStringLiteral("LblPageCount"));
  BtnClose = new QPushButton(panel_);
  BtnClose->setObjectName(QStringLiteral("BtnClose"));
  BtnClose->setAutoDefault(false);
  for (QWidget* w : std::initializer_list<QWidget*>{BtnPrint, BtnPrnSetup, LblZoom, EditZoom, BtnZoomUp,
                                                    BtnZoomDown, LblPage, EditPage, BtnPageUp,
                                                    BtnPageDown, LblPageCount})
    row->addWidget(w);
  row->addStretch();
  row->addWidget(BtnClose);  // kept at the right end, 8 pixels from the edge
  top->addWidget(panel_);

  // The paint callback routes the sheet's painting to PaintBoxPaint.
  sheet_ = preview::NewSheetArea(this, [this](QPainter& p) { PaintBoxPaint(p); });
  scrollBox_ = sheet_.scrollBox;
  content_ = sheet_.content;
  paintBox_ = sheet_.paintBox;
  top->addWidget(scrollBox_, 1);

  connect(BtnPrint, &QToolButton::clicked, this, [this] { BtnPrintClick(); });
  connect(BtnPrnSetup, &QToolButton::clicked, this, [this] { BtnPrnSetupClick(); });
  connect(BtnZoomUp, &QToolButton::clicked, this, [this] { ZoomIn(); });
  connect(BtnZoomDown, &QToolButton::clicked, this, [this] { ZoomOut(); });
  connect(BtnPageUp, &QToolButton::clicked, this, [this] { NextPage(); });
  connect(BtnPageDown, &QToolButton::clicked, this, [this] { PreviousPage(); });
  connect(BtnClose, &QPushButton::clicked, this, &QDialog::reject);
  connect(EditZoom, &QLineEdit::editingFinished, this, [this] { ReadEditZoom(); });
  connect(EditPage, &QLineEdit::editingFinished, this, [this] { ReadEditPage(); });

  SetTexts();
  resize(800, 600);
  ApplyPageSettings();
  if (!Container->CheckPaperSize())
    ShowInfo(QStringLiteral(
        "Das Papierformat stimmt nicht mit den aktuellen Druckereinstellungen überein. Dies kann zu "
        "Problemen bei der Druckaufbereitung führen."));
}

tDlgPreviewEx::~tDlgPreviewEx() {
  // The edits lose their focus while the form is taken down; that must not read them.
  EditZoom->disconnect(this);
  EditPage->disconnect(this);
}

void tDlgPreviewEx::SetTexts() {
  setWindowTitle(PrintingText(84, QStringLiteral("Seitenvorschau")));
  LblPage->setText(PrintingText(82, QStringLiteral("Seite")));
  BtnClose->setText(PrintingText(83, QStringLiteral("Schließen")));
  BtnPrint->setToolTip(PrintingText(68, QStringLiteral("Alle Seiten drucken")));
  BtnPrnSetup->setToolTip(PrintingText(69, QStringLiteral("Druckereinrichtung")));
}

int tDlgPreviewEx::Zoom() const { return PreviewZoom(); }

int tDlgPreviewEx::ScreenPpi() const { return preview::ScreenPpi(this); }

int tDlgPreviewEx::Scale(int32_t value) const {
  // Converts page units, 254 to the inch, to pixels. For example, 2100 units at 96 ppi and 60
  // percent give 2100 / 254 * 96 * 0.6 = 476.2, which rounds to 476.
  return RoundEven(value / 254.0 * ScreenPpi() * Zoom() / 100.0);
}

void tDlgPreviewEx::ApplyPageSettings() {
  // The sheet is resized only when SetPrinterSettings reports a change for the current page.
  if (Container->SetPrinterSettings(CurrentPage)) ResizePaintBox();
}

void tDlgPreviewEx::ResizePaintBox() {
  const tExtendedPrinter& printer = Container->GetPrinter();
  const double f = Zoom() / 100.0 / 254.0 * ScreenPpi();
  // The sheet is the scaled physical paper size plus 5 pixels in each direction.
  const int w = RoundEven(f * printer.GetPhysicalWidth()) + 5;
  const int h = RoundEven(f * printer.GetPhysicalHeight()) + 5;
  paintBox_->resize(w, h);
  CenterPaintBox();
}

void tDlgPreviewEx::CenterPaintBox() { preview::CenterSheet(sheet_); }

void tDlgPreviewEx::ScrollHome() { preview::ScrollHome(sheet_); }

QRect tDlgPreviewEx::PageRect() const {
  return preview::PageRect(Container->GetPrinter(), paintBox_->size(), [this](int32_t v) { return Scale(v); });
}

void tDlgPreviewEx::PaintBoxPaint(QPainter& p) {
  // Nothing is painted while the container's Printing flag is set. Each paint rewrites the zoom,
  // page and page-count fields, which replaces any text typed into them but not yet confirmed.
  if (Container->Printing) return;
  preview::PaintSheet(p, paintBox_->size(), Container, CurrentPage, PageRect(), ScreenPpi() * Zoom() / 100.0);
  EditZoom->setText(QString::number(Zoom()));
  LblPageCount->setText(PrintingText(70, QStringLiteral("(von")) + QLatin1Char(' ') +
                        QString::number(Container->GetPageCount()) + QLatin1Char(')'));
  EditPage->setText(QString::number(CurrentPage));
}

void tDlgPreviewEx::ChangeZoom(int zoom) {
  SetPreviewZoom(zoom);
  EditZoom->setText(QString::number(zoom));
  ResizePaintBox();
  paintBox_->update();
}

// Steps snap to multiples of 10 within 10 to 500. From 65, ZoomIn gives 70 and ZoomOut gives 50,
// because both first round down to 60.
void tDlgPreviewEx::ZoomIn() { ChangeZoom(std::min(Zoom() / 10 * 10 + 10, 500)); }
void tDlgPreviewEx::ZoomOut() { ChangeZoom(std::max(Zoom() / 10 * 10 - 10, 10)); }

void tDlgPreviewEx::GoToPage(int32_t page) {
  // CurrentPage is set first so that ApplyPageSettings and the repaint use the new page. The view
  // then scrolls back to the sheet's start.
  CurrentPage = page;
  EditPage->setText(QString::number(CurrentPage));
  ApplyPageSettings();
  paintBox_->update();
  ScrollHome();
}

void tDlgPreviewEx::PreviousPage() {
  // Page numbers run from 1 to GetPageCount, and these steps stop at either end instead of
  // wrapping.
  if (CurrentPage >= 2) GoToPage(CurrentPage - 1);
}
void tDlgPreviewEx::NextPage() {
  if (CurrentPage < Container->GetPageCount()) GoToPage(CurrentPage + 1);
}
void tDlgPreviewEx::FirstPage() { GoToPage(1); }
void tDlgPreviewEx::LastPage() { GoToPage(std::max(1, Container->GetPageCount())); }

void tDlgPreviewEx::ReadEditZoom() {
  int z = 0;
  // Only a value the edit parser accepts that also differs from the current zoom triggers a
  // resize.
  if (preview::ReadZoomEdit(EditZoom, Zoom(), z) && z != Zoom()) ChangeZoom(z);
}

void tDlgPreviewEx::ReadEditPage() {
  int n = 0;
  if (preview::ReadPageEdit(EditPage, CurrentPage, Container->GetPageCount(), n) && n != CurrentPage) GoToPage(n);
}

void tDlgPreviewEx::BtnPrintClick() {
  // A successful print closes the dialog as accepted. Otherwise the current page's settings are
  // applied again and the sheet is repainted.
  if (Container->Print(CurrentPage)) {
    accept();
    return;
  }
  ApplyPageSettings();
  paintBox_->update();
}

void tDlgPreviewEx::BtnPrnSetupClick() {
  // After the setup dialog, pending events run and OnRefresh is called. A current page beyond the
  // new page count falls back to 1. The sheet is resized even when ApplyPageSettings reports no
  // change, since the setup may have altered the paper.
  Container->GetPrinter().ExecuteSetupDialog(true, true);
  QApplication::processEvents();
  if (OnRefresh) OnRefresh();
  if (Container->GetPageCount() < CurrentPage) CurrentPage = 1;
  ApplyPageSettings();
  ResizePaintBox();
  scrollBox_->update();
  paintBox_->update();
}

void tDlgPreviewEx::showEvent(QShowEvent* event) {
  // The form font is adjusted before the base show, and the sheet size is recomputed on every
  // show.
  if (tBreloxApp* app = BreloxApp()) app->AdjustFormFont(this);
  QDialog::showEvent(event);
  ResizePaintBox();
}

void tDlgPreviewEx::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  CenterPaintBox();
  preview::RecentreAfterRestore(this, WasMaximized);
}

void tDlgPreviewEx::keyPressEvent(QKeyEvent* event) {
  const bool keypad = event->modifiers() & Qt::KeypadModifier;
  // Scroll keys go to the sheet first. Of the remaining keys only keypad plus and minus zoom, so
  // the main-row plus and minus reach QDialog's default handling.
  if (preview::ScrollKey(sheet_, event->key())) {
    event->accept();
    return;
  }
  switch (event->key()) {
    case Qt::Key_PageUp: PreviousPage(); break;
    case Qt::Key_PageDown: NextPage(); break;
    case Qt::Key_Home: FirstPage(); break;
    case Qt::Key_End: LastPage(); break;
    case Qt::Key_Plus:
      if (!keypad) return QDialog::keyPressEvent(event);
      ZoomIn();
      break;
    case Qt::Key_Minus:
      if (!keypad) return QDialog::keyPressEvent(event);
      ZoomOut();
      break;
    // Accepting Enter here keeps QDialog's own Enter handling, which presses a default button,
    // from running.
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // Enter in the zoom or page edit is read there and consumed.
      if (EditZoom->hasFocus()) ReadEditZoom();
      else if (EditPage->hasFocus()) ReadEditPage();
      break;
    default: QDialog::keyPressEvent(event); return;
  }
  event->accept();
}

void tDlgPreviewEx::wheelEvent(QWheelEvent* event) {
  const bool ctrl = event->modifiers() & Qt::ControlModifier;
  const int dy = event->angleDelta().y();
  // Wheeling towards the user (a negative delta) goes to the next page, and wheeling away goes to
  // the previous one. With Ctrl held it zooms out or in instead. A zero delta only accepts the
  // event.
  if (dy < 0) ctrl ? ZoomOut() : NextPage();
  else if (dy > 0) ctrl ? ZoomIn() : PreviousPage();
  event->accept();
}

bool tDlgPreviewEx::eventFilter(QObject* watched, QEvent* event) {
  // Wheel events on the scroll area's viewport become page or zoom steps and are consumed, so the
  // viewport never scrolls by wheel. A viewport resize recentres the sheet.
  if (watched == scrollBox_->viewport()) {
    if (event->type() == QEvent::Wheel) {
      wheelEvent(static_cast<QWheelEvent*>(event));
      return true;
    }
    if (event->type() == QEvent::Resize) CenterPaintBox();
  }
  return QDialog::eventFilter(watched, event);
}

bool PrintingPreview(tPrintingContainer* container) {
  // The dialog lives only inside the RunPreview callback. OnRefresh makes a printer setup call the
  // container's Refresh.
  return preview::RunPreview(container, [container] {
    tDlgPreviewEx dlg(container);
    dlg.OnRefresh = [container] { container->Refresh(); };
    dlg.exec();
  });
}

bool PrintingPreviewDocument(tPrinting* printing) {
  // A container local to this call wraps the document for the preview and is destroyed when the
  // call returns.
  tPrintingContainer container;
  return preview::PreviewDocument(container, printing, [](tPrintingContainer* c) { PrintingPreview(c); });
}
