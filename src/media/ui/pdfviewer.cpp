/*
 * Shows PDF files through Qt Pdf. tPDFControl pairs a document and a multi-page view with a tool
 * bar for page stepping and zoom. tPDFViewer makes that control for an item and loads the item's
 * file into it behind a wait cursor and either a progress bar or an info window. It also maps the
 * item's toolbar option and options menu onto the control. tDlgFullScreenPDF opens the same file
 * in a maximised window with a control of its own. Load failures travel as exceptions to
 * LoadViewer or to the dialogs' handlers.
 */
#include "media/ui/pdfviewer.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QPdfDocument>
#include <QPdfPageNavigator>
#include <QPdfPageRenderer>
#include <QPdfView>
#include <QSpinBox>
#include <QToolBar>
#include <QVBoxLayout>

#include "base/lang/messages.h"
#include "base/stream/exceptions.h"
#include "base/text/delphiformat.h"
#include "frame/breloxapp.h"
#include "platform/messagepresenter.h"

namespace {

const QString kOpening = QStringLiteral("Datei wird geöffnet ...");

// Any other reason gives an empty string, and LoadFile then raises kPDFLoadError alone.
QString pdfErrorText(QPdfDocument::Error error) {
  switch (error) {
    case QPdfDocument::Error::IncorrectPassword: return QStringLiteral("Die Datei ist kennwortgeschützt.");
    case QPdfDocument::Error::UnsupportedSecurityScheme: return QStringLiteral("Die Verschlüsselung wird nicht unterstützt.");
    case QPdfDocument::Error::InvalidFileFormat: return QStringLiteral("Die Datei ist keine gültige PDF-Datei.");
    default: return QString();
  }
}

}  // namespace

// ---------------------------------------------------------------- tPDFControl

tPDFControl::tPDFControl(QWidget* parent) : QWidget(parent) {
  document_ = new QPdfDocument(this);
  toolBar_ = new QToolBar(this);
  toolBar_->setMovable(false);
  view_ = new QPdfView(this);
  view_->setDocument(document_);
  view_->setPageMode(QPdfView::PageMode::MultiPage);
  view_->setZoomMode(QPdfView::ZoomMode::FitToWidth);

  QAction* prev = toolBar_->addAction(QStringLiteral("◀"));
  prev->setToolTip(QStringLiteral("Vorherige Seite"));
  pageEdit_ = new QSpinBox(toolBar_);
  pageEdit_->setRange(1, 1);
  toolBar_->addWidget(pageEdit_);
  pageCount_ = new QLabel(toolBar_);
  toolBar_->addWidget(pageCount_);
  QAction* next = toolBar_->addAction(QStringLiteral("▶"));
  next->setToolTip(QStringLiteral("Nächste Seite"));
  toolBar_->addSeparator();
  QAction* zoomOut = toolBar_->addAction(QStringLiteral("−"));
  zoomOut->setToolTip(QStringLiteral("Verkleinern"));
  QAction* zoomIn = toolBar_->addAction(QStringLiteral("+"));
  zoomIn->setToolTip(QStringLiteral("Vergrößern"));
  QAction* fitWidth = toolBar_->addAction(QStringLiteral("Breite"));
  fitWidth->setToolTip(QStringLiteral("Seitenbreite"));
  QAction* fitPage = toolBar_->addAction(QStringLiteral("Seite"));
  fitPage->setToolTip(QStringLiteral("Ganze Seite"));

  // Pages are zero-based here and clamped into the document: with 5 pages, next on the last page
  // asks for 5 and stays on 4. An empty document ignores the jump.
  auto goTo = [this](int page) {
    if (document_->pageCount() <= 0) return;
    view_->pageNavigator()->jump(std::clamp(page, 0, document_->pageCount() - 1), QPointF(), view_->zoomFactor());
  };
  connect(prev, &QAction::triggered, this, [this, goTo] { goTo(view_->pageNavigator()->currentPage() - 1); });
  connect(next, &QAction::triggered, this, [this, goTo] { goTo(view_->pageNavigator()->currentPage() + 1); });
  // The spin box counts from 1. The comparison stops a loop with currentPageChanged, which writes
  // the box back after each jump.
  connect(pageEdit_, &QSpinBox::valueChanged, this, [this, goTo](int page) {
    if (page - 1 != view_->pageNavigator()->currentPage()) goTo(page - 1);
  });
  connect(view_->pageNavigator(), &QPdfPageNavigator::currentPageChanged, this,
          [this](int page) { pageEdit_->setValue(page + 1); });
  // The mode turns Custom first so that a fit mode does not override the factor. 1.25 followed by
  // 0.8 returns to the same zoom, and zooming in from 9.0 gives 11.25, clamped to 10.
  auto zoom = [this](double factor) {
    view_->setZoomMode(QPdfView::ZoomMode::Custom);
    view_->setZoomFactor(std::clamp(view_->zoomFactor() * factor, 0.1, 10.0));
  };
  connect(zoomIn, &QAction::triggered, this, [zoom] { zoom(1.25); });
  connect(zoomOut, &QAction::triggered, this, [zoom] { zoom(0.8); });
  connect(fitWidth, &QAction::triggered, this, [this] { view_->setZoomMode(QPdfView::ZoomMode::FitToWidth); });
  connect(fitPage, &QAction::triggered, this, [this] { view_->setZoomMode(QPdfView::ZoomMode::FitInView); });

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(toolBar_);
  layout->addWidget(view_, 1);
  // With no context menu of its own, the view leaves right clicks to this control, whose
  // contextMenuEvent pops up the popup menu.
  view_->setContextMenuPolicy(Qt::NoContextMenu);
}

tPDFControl::~tPDFControl() {
  // The view renders its pages in a thread of its page renderer, which ends that thread when it
  // is destroyed but never deletes it (Qt 6.4): switching the renderer to rendering in this
  // thread ends and deletes the render thread before the view goes.
  for (QPdfPageRenderer* renderer : view_->findChildren<QPdfPageRenderer*>())
    renderer->setRenderMode(QPdfPageRenderer::RenderMode::SingleThreaded);
  view_->setDocument(nullptr);
  document_->close();
}

void tPDFControl::LoadFile(const QString& fileName) {
  // The old document is closed first, so a failed load leaves the control empty instead of showing
  // the previous file.
  document_->close();
  if (fileName.isEmpty() || !QFileInfo(fileName).isFile())
    throw EMediaException(QStringLiteral("Datei kann nicht geöffnet werden."));
  // The load result tells whether the document can be shown: a damaged, encrypted or
  // foreign file is the item's error.
  const QPdfDocument::Error error = document_->load(fileName);
  // A file that loads without error but has no pages is refused as well.
  if (error != QPdfDocument::Error::None || document_->pageCount() <= 0) {
    document_->close();
    const QString reason = pdfErrorText(error);
    throw Exception(reason.isEmpty() ? kPDFLoadError : kPDFLoadError + u'\r' + reason);
  }
  // Setting the value can fire valueChanged, which jumps to the first page.
  pageEdit_->setRange(1, document_->pageCount());
  pageEdit_->setValue(1);
  pageCount_->setText(QStringLiteral(" / %1 ").arg(document_->pageCount()));
}

void tPDFControl::SetShowToolbar(bool value) { toolBar_->setVisible(value); }
// isHidden reads the tool bar's own flag, so the answer holds even while the control itself is
// hidden.
bool tPDFControl::GetShowToolbar() const { return !toolBar_->isHidden(); }

void tPDFControl::Reactivate() {
  // Focus is given only when the control has a parent and is shown.
  if (parentWidget() && isVisible()) view_->setFocus(Qt::OtherFocusReason);
}

void tPDFControl::contextMenuEvent(QContextMenuEvent* event) {
  if (popupMenu_) popupMenu_->popup(event->globalPos());
}

// ---------------------------------------------------------------- tPDFViewer

tPDFControl* tPDFViewer::PDFControl() const { return static_cast<tPDFControl*>(Control()); }

QWidget* tPDFViewer::CreateControl(QWidget* parent) {
  auto* control = new tPDFControl(parent);
  // The toolbar option is applied as the control is made, before the base class shows it.
  control->SetShowToolbar(PDFItem().GetOption(moToolbar));
  return control;
}

void tPDFViewer::ApplyPopupMenu(QMenu* menu) {
  if (tPDFControl* c = PDFControl()) c->SetPopupMenu(menu);
}

void tPDFViewer::OptionsChanged() {
  if (tPDFControl* c = PDFControl()) c->SetShowToolbar(PDFItem().GetOption(moToolbar));
}

void tPDFViewer::SetVisible(bool value) {
  tMediaViewer::SetVisible(value);
  // Each show applies the toolbar option again to the control the base class made or kept.
  if (value)
    if (tPDFControl* c = PDFControl()) c->SetShowToolbar(PDFItem().GetOption(moToolbar));
}

void tPDFViewer::FocusControl() {
  // Undoes the disabling done by LoadControl.
  if (tPDFControl* c = PDFControl()) c->setEnabled(true);
}

void tPDFViewer::LoadControl() {
  tPDFControl* c = PDFControl();
  if (!c) return;
  // Disabled until the media panel takes the focus.
  c->setEnabled(false);
  const QString path = Item().GetFullPath();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  tBreloxApp* app = BreloxApp();
  // The load is shown in the application's progress bar when there is one, otherwise in an info
  // window. In both branches a guard hides that display and restores the cursor even when LoadFile
  // raises, and the exception goes on to the caller.
  if (app && app->HasProgressBar()) {
    struct tRestore {
      tBreloxApp* app;
      ~tRestore() {
        app->SetProgressBarVisible(false);
        QApplication::restoreOverrideCursor();
      }
    } restore{app};
    app->SetProgressBarVisible(true);
    app->SetProgressBarPosition(0);
    app->SetProgressBarText(kOpening);
    // Lets the progress bar and its text paint before the blocking load.
    QApplication::processEvents();
    c->LoadFile(path);
    app->SetProgressBarPosition(100);
  } else {
    struct tRestore {
      ~tRestore() {
        CloseInfoWindow();
        QApplication::restoreOverrideCursor();
      }
    } restore;
    ShowInfoWindow(kOpening);
    c->LoadFile(path);
  }
}

void tPDFViewer::FileChanged() {
  // Without a control nothing loads now; the first SetVisible(true) makes the control and loads
  // the current file.
  if (ControlExists()) LoadViewer([this] { LoadControl(); });
}

void tPDFViewer::ShowFullScreen() {
  try {
    const QString path = Item().GetFullPath();
    if (path.isEmpty()) throw EMediaException(QStringLiteral("Datei kann nicht geöffnet werden."));
    // The window loads the path into its own control, apart from the item's control.
    tDlgFullScreenPDF dlg(path);
    dlg.exec();
  } catch (const Exception& e) {
    ShowError(QStringLiteral("Fehler beim Anzeigen des Dialogs (Vollbildansicht).\r\n") + e.Message());
  }
}

void tPDFViewer::FillOptionsMenu(QMenu* menu) {
  if (!menu) return;
  tPDFItem* item = &PDFItem();
  QAction* toolbar = menu->addAction(QStringLiteral("Werzeugleiste"));
  // The tags 1 and 2 let UpdateOptionsMenu find the toolbar entry among the menu's actions.
  toolbar->setData(1);
  toolbar->setCheckable(true);
  // The menu is the connection's context, so the handlers go with the menu; they hold the item by
  // pointer.
  QObject::connect(toolbar, &QAction::triggered, menu, [item] { item->ToggleOption(moToolbar); });
  QAction* full = menu->addAction(QStringLiteral("Vollbild anzeigen..."));
  full->setData(2);
  QObject::connect(full, &QAction::triggered, menu, [item] { item->ShowFullScreen(); });
}

void tPDFViewer::UpdateOptionsMenu(QMenu* menu, bool) {
  if (!menu) return;
  for (QAction* a : menu->actions())
    if (a->data().toInt() == 1) a->setChecked(PDFItem().GetOption(moToolbar));
}

// ---------------------------------------------------------------- tDlgFullScreenPDF

tDlgFullScreenPDF::tDlgFullScreenPDF(const QString& fileName)
    : QDialog(QApplication::activeWindow()), fileName_(fileName) {
  setWindowTitle(DelphiFormat(QStringLiteral("Vollbildanzeige - %S"), {fileName}));
  resize(523, 447);
  setWindowState(Qt::WindowMaximized);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
}

tDlgFullScreenPDF::~tDlgFullScreenPDF() = default;

void tDlgFullScreenPDF::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Loading starts once the window is on the screen.
  if (!loadPosted_) {
    // The flag posts the load only once, however often the window is shown again.
    loadPosted_ = true;
    QMetaObject::invokeMethod(this, [this] { load(); }, Qt::QueuedConnection);
  }
}

void tDlgFullScreenPDF::load() {
  control_ = new tPDFControl(this);
  layout()->addWidget(control_);
  control_->SetShowToolbar(true);
  // The control stays hidden until the file is loaded; after a failure it stays hidden and the
  // error is shown.
  control_->hide();
  platform::MessagePresenter& presenter = platform::messagePresenter();
  presenter.showInfoWindow(QStringLiteral("Hinweis"), kOpening);
  QApplication::setOverrideCursor(Qt::WaitCursor);
  QApplication::processEvents();
  try {
    control_->LoadFile(fileName_);
    control_->show();
    control_->SetShowToolbar(true);
  } catch (const Exception& e) {
    ShowError(QStringLiteral("Fehler beim Anzeigen des Dialogs (Vollbildansicht).\r\n") + e.Message());
  }
  // The cursor and the info window are restored on both paths, since the exception is caught
  // above.
  QApplication::restoreOverrideCursor();
  QApplication::processEvents();
  presenter.closeInfoWindow();
}

void tDlgFullScreenPDF::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  // Each resize gives the keyboard focus back to the view.
  if (control_) control_->Reactivate();
}
