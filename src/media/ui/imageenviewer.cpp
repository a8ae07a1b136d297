/*
 * Loads and shows pictures of the image kind. tImageView paints its picture centred on black,
 * scaled by Zoom, and passes double clicks, keys and the context menu to the hooks that are set on
 * it. tImageEnViewer creates that view and loads the item's file through the view's own imaging
 * object. It uses the application's progress bar when there is one, otherwise the loading dialog
 * reached through tImageEnIOLink, and it throws when the load is aborted. The full-screen window
 * builds its bar and view, then runs a tDlgProgressEx whose AfterShow loads the picture into that
 * view before the caller shows the window.
 */
#include "media/ui/imageenviewer.h"

#include <QApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

#include "base/lang/messages.h"
#include "base/stream/exceptions.h"
#include "media/ui/mediaui.h"

namespace {

// Message of the exception thrown when loading is aborted, on both the progress bar path and the
// loading dialog path.
const QString kAborted = QStringLiteral("Abbruch bei Ladevorgang.");

// What the loading dialog needs of the imaging object.
class tImageEnIOLink : public tImageIO {
 public:
  // Forwards each call to the wrapped imaging object, which must outlive the link; every use here
  // keeps the link on the stack next to its dialog.
  explicit tImageEnIOLink(tImageEnIO& io) : io_(io) {}
  void SetOnProgress(std::function<void(int32_t)> handler) override { io_.SetOnProgress(std::move(handler)); }
  void LoadFromFile(const QString& fileName) override { io_.LoadFromFile(fileName); }
  bool Aborting() const override { return io_.Aborting(); }

 private:
  tImageEnIO& io_;
};

}  // namespace

// Returns true only when the loading dialog ends Accepted; the dialog's loading goes to io through
// the link.
bool LoadPrintPictureWithProgress(const QString& fileName, tImageEnIO& io) {
  tImageEnIOLink link(io);
  tDlgImageEnProgress dlg(fileName, &link, true);
  return dlg.Execute() == QDialog::Accepted;
}

// ---------------------------------------------------------------- tImageView

tImageView::tImageView(QWidget* parent) : QWidget(parent) {
  // The background is filled black, so the area around a centred or fitted picture is black.
  // StrongFocus lets the view take keys, which then reach OnKeyDown.
  setAutoFillBackground(true);
  QPalette p = palette();
  p.setColor(QPalette::Window, Qt::black);
  setPalette(p);
  setFocusPolicy(Qt::StrongFocus);
}

void tImageView::SetImage(const QImage& image) {
  image_ = image;
  update();
}

void tImageView::SetAutoFit(bool value) {
  autoFit_ = value;
  update();
}

double tImageView::Zoom() const {
  // Fit uses the smaller of the two ratios so that the whole picture shows. For example, a 200x100
  // picture in a 400x400 view gives min(2, 4) = 2, that is 200 per cent. Without fit, with no
  // picture or with an empty view, the zoom is 100.
  if (!autoFit_ || image_.isNull() || width() <= 0 || height() <= 0) return 100.0;
  return 100.0 * std::min(double(width()) / image_.width(), double(height()) / image_.height());
}

void tImageView::paintEvent(QPaintEvent*) {
  if (image_.isNull()) return;
  QPainter p(this);
  const double z = Zoom() / 100.0;
  const QSizeF size(image_.width() * z, image_.height() * z);
  // Centres the scaled size. When the picture is larger than the view, the offsets turn negative
  // and both edges are clipped equally.
  const QRectF target(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.drawImage(target, image_);
}

void tImageView::mouseDoubleClickEvent(QMouseEvent* e) {
  // The hook runs first, and the base handling still follows.
  if (OnDoubleClick) OnDoubleClick();
  QWidget::mouseDoubleClickEvent(e);
}

void tImageView::keyPressEvent(QKeyEvent* e) {
  // When a hook is set it takes every key and the base handler is skipped; the full-screen window
  // relies on this to close on any key.
  if (OnKeyDown) OnKeyDown();
  else QWidget::keyPressEvent(e);
}

void tImageView::contextMenuEvent(QContextMenuEvent* e) {
  // Pops up only when a menu has been applied; the QPointer becomes null if that menu is deleted.
  if (PopupMenu) PopupMenu->popup(e->globalPos());
}

// ---------------------------------------------------------------- tImageEnViewer

tImageView* tImageEnViewer::ImageView() const { return static_cast<tImageView*>(Control()); }

QWidget* tImageEnViewer::CreateControl(QWidget* parent) { return new tImageView(parent); }

void tImageEnViewer::ApplyPopupMenu(QMenu* menu) {
  if (tImageView* view = ImageView()) view->PopupMenu = menu;
}

void tImageEnViewer::FileChanged() {
  // Reloads only a control that already exists, handing LoadControl to LoadViewer.
  if (ControlExists()) LoadViewer([this] { LoadControl(); });
}

void tImageEnViewer::OptionsChanged() {
  // Option 0 of the item is the fit flag; the options menu toggles the same index.
  if (tImageView* view = ImageView()) view->SetAutoFit(ImageItem().GetOption(0));
}

void tImageEnViewer::LoadControl() {
  if (!ImageView()) return;
  const QString path = Item().GetFullPath();
  tImageEnIO& io = ImageView()->IO();
  tBreloxApp* app = BreloxApp();
  // Shows a wait cursor and sets the bar to 0, then processes events so the bar paints before the
  // blocking load.
  if (app && app->HasProgressBar()) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // This guard hides the bar and restores the cursor on every exit, including the abort throw
    // and exceptions from LoadFromFile.
    struct tRestore {
      tBreloxApp* app;
      ~tRestore() {
        app->SetProgressBarVisible(false);
        QApplication::restoreOverrideCursor();
      }
    } restore{app};
    app->SetProgressBarVisible(true);
    app->SetProgressBarPosition(0);
    app->SetProgressBarText(QStringLiteral("Bild wird geöffnet ..."));
    QApplication::processEvents();
    io.SetOnProgress([app](int32_t percent) { app->SetProgressBarPosition(percent); });
    io.LoadFromFile(path);
    // Clears the progress handler, which captures app, once the load has returned.
    io.SetOnProgress({});
    if (io.Aborting()) throw Exception(kAborted);
  } else {
    // Without a progress bar the loading dialog drives the load through the link; any result other
    // than Accepted counts as aborted.
    tImageEnIOLink link(io);
    tDlgImageEnProgress dlg(path, &link, true);
    if (dlg.Execute() != QDialog::Accepted) throw Exception(kAborted);
  }
  // ImageView is fetched again after the load, because events were processed during it.
  if (ImageView()) ImageView()->SetImage(io.Image());
}

void tImageEnViewer::FillOptionsMenu(QMenu* menu) {
  if (!menu) return;
  tImageEnItem* item = &ImageItem();
  QAction* fit = menu->addAction(QStringLiteral("Größe anpassen"));
  // Data 1 marks the fit entry that UpdateOptionsMenu looks for, and data 2 marks the full-screen
  // entry.
  fit->setData(1);
  fit->setCheckable(true);
  // The entries act on the item pointer captured here, not on the viewer.
  QObject::connect(fit, &QAction::triggered, [item] { item->ToggleOption(0); });
  QAction* full = menu->addAction(QStringLiteral("Vollbild anzeigen..."));
  full->setData(2);
  QObject::connect(full, &QAction::triggered, [item] { item->ShowFullScreen(); });
}

void tImageEnViewer::UpdateOptionsMenu(QMenu* menu, bool) {
  if (!menu) return;
  // Only the entry with data 1 is checked, against option 0; the read-only flag has no effect
  // here.
  for (QAction* a : menu->actions())
    if (a->data().toInt() == 1) a->setChecked(ImageItem().GetOption(0));
}

void tImageEnViewer::ShowFullScreen() {
  try {
    const QString path = Item().GetFullPath();
    // An empty path is reported through the same error message as a failing dialog.
    if (path.isEmpty()) throw Exception(QStringLiteral("Datei kann nicht geöffnet werden."));
    // The window always opens without fit, whatever the item's option 0 says.
    tDlgFullScreenImage dlg(path, false);
    dlg.exec();
  } catch (const Exception& e) {
    ShowError(QStringLiteral("Fehler beim Anzeigen des Dialogs (Vollbildansicht).\r\n") + e.Message());
  }
}

// ---------------------------------------------------------------- full-screen view

tDlgFullScreenImage::tDlgFullScreenImage(const QString& fileName, bool autoFit)
    : QDialog(QApplication::activeWindow()), fileName_(fileName) {
  // A borderless window that is maximised and has no frame to drag.
  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  setWindowState(Qt::WindowMaximized);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto* bar = new QWidget(this);
  bar->setAutoFillBackground(true);
  QPalette p = bar->palette();
  p.setColor(QPalette::Window, Qt::black);
  bar->setPalette(p);
  bar->setMinimumHeight(20);
  auto* barLayout = new QHBoxLayout(bar);
  barLayout->setContentsMargins(0, 0, 0, 0);
  barLayout->addStretch();
  btnStretch_ = new QToolButton(bar);
  btnStretch_->setToolTip(QStringLiteral("Größe anpassen"));
  btnStretch_->setCheckable(true);
  btnStretch_->setAutoRaise(true);
  btnClose_ = new QToolButton(bar);
  btnClose_->setToolTip(QStringLiteral("Schließen"));
  btnClose_->setAutoRaise(true);
  barLayout->addWidget(btnStretch_);
  barLayout->addWidget(btnClose_);
  view_ = new tImageView(this);
  layout->addWidget(bar);
  layout->addWidget(view_, 1);
  // A double click or any key on the view closes the window, the same as these events on the
  // dialog itself.
  view_->OnDoubleClick = [this] { close(); };
  view_->OnKeyDown = [this] { close(); };
  QObject::connect(btnClose_, &QToolButton::clicked, this, &QDialog::close);
  QObject::connect(btnStretch_, &QToolButton::clicked, this, [this] { SetAutoFit(!view_->AutoFit()); });
  SetAutoFit(autoFit);
  // Metafile names skip the format check. Any other file must pass ReadFileParams, or construction
  // throws before any loading.
  if (!IsMetafileName(fileName) && !tImageEnIO::ReadFileParams(fileName))
    throw EDevException::CreateFmt(QStringLiteral("Das Bildformat der Datei %S wird nicht unterstützt."), {fileName},
                                   QStringLiteral("tDlgFullScreenImage.Create"));
  // The constructor blocks in this modal loading dialog, so the picture is in the view before the
  // caller shows the window; an aborted or failed load leaves the view empty.
  tDlgProgressEx progress;
  progress.ActionShow = this;
  progress.exec();
}

void tDlgFullScreenImage::SetAutoFit(bool value) {
  view_->SetAutoFit(value);
  // Keeps the stretch button's check in step with the view's fit.
  btnStretch_->setChecked(value);
}

void tDlgFullScreenImage::keyPressEvent(QKeyEvent*) { close(); }
void tDlgFullScreenImage::mouseDoubleClickEvent(QMouseEvent*) { close(); }

void tDlgFullScreenImage::showEvent(QShowEvent* e) {
  if (BreloxApp()) BreloxApp()->AdjustFormFont(this);
  QDialog::showEvent(e);
}

tDlgProgressEx::tDlgProgressEx() : tDlgProgress(0, 100, QStringLiteral("Bild wird geladen ..."), QString(), 1, true) {}

void tDlgProgressEx::BeforeShow() {
  tDlgProgress::BeforeShow();
  // Refuses to show without a target window, so nothing is loaded.
  if (!ActionShow) throw EDevException(QStringLiteral("Ungültiger Dialog."), QStringLiteral("tDlgProgressEx.ActionShow"));
}

// Runs while this dialog is visible: it loads the target window's file into its view and then
// closes itself, Accepted after success or Rejected after an abort or an Exception.
void tDlgProgressEx::AfterShow() {
  if (!ActionShow) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  tImageEnIO& io = ActionShow->View()->IO();
  io.SetOnProgress([this](int32_t percent) { ProgressEvent(nullptr, percent); });
  int result = QDialog::Accepted;
  try {
    io.LoadFromFile(ActionShow->FileName());
    if (io.Aborting()) result = QDialog::Rejected;
    else ActionShow->View()->SetImage(io.Image());
  } catch (const Exception&) {
    result = QDialog::Rejected;
  }
  // The handler captures this, so it is cleared before the dialog finishes.
  io.SetOnProgress({});
  QApplication::restoreOverrideCursor();
  done(result);
}

// ---------------------------------------------------------------- client logo

tClientImage::tClientImage() : item_(tImageEnItem::CreateForFile(QString())) {}

QString tClientImage::GetFileName() const { return item_->GetFullPath(); }
void tClientImage::SetFileName(const QString& fileName) { item_->SetFileName(fileName); }
// Owner and parent go to the viewer of the wrapped item.
void tClientImage::SetOwner(QObject* owner) { MediaViewer(*item_).SetOwner(owner); }
void tClientImage::SetParent(QWidget* parent) { MediaViewer(*item_).SetParent(parent); }

void tClientImage::Show(bool value) {
  // Showing makes the item visible, while hiding frees its control rather than only hiding it.
  if (value) item_->SetVisible(true);
  else item_->FreeControl();
}

bool tClientImage::Exists() const {
  const QString f = GetFileName();
  // True only for a non-empty name that refers to an existing regular file.
  return !f.isEmpty() && QFileInfo(f).isFile();
}

bool tClientImage::SelectFile() {
  try {
    QString chosen;
    tOpenMediaRequest request{GetImageFileFilter(), MediaBasePath()};
    chosen = RunOpenMediaDialog(request);
    // An empty choice leaves the file name as it was and returns false.
    if (chosen.isEmpty()) return false;
    SetFileName(chosen);
    return true;
  } catch (const Exception& e) {
    ShowError(QStringLiteral("Fehler beim Anzeigen des Dialogs (Bildauswahl).\r") + e.Message());
    return false;
  }
}
