#include "media/imageenitem.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

#include "base/stream/exceptions.h"
#include "base/lang/messages.h"
#include "base/stream/streamregistry.h"
#include "base/settings/tracelog.h"
#include "media/jpeg2000.h"
#include "printing/header.h"
#include "printing/metafilerecorder.h"

namespace {

const QString kUnsupported = QStringLiteral("Das Bildformat der Datei wird nicht unterstützt.");
const QString kAborted = QStringLiteral("Abbruch bei Ladevorgang.");

// Metafiles are never tested for their type before loading.
bool isMetafile(const QString& path) {
  const QString ext = QFileInfo(path).suffix().toUpper();
  return ext == QStringLiteral("WMF") || ext == QStringLiteral("EMF");
}

QByteArray fileHead(const QString& fileName, qint64 n) {
  QFile f(fileName);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.read(n);
}

}  // namespace

// ---------------------------------------------------------------- tImageEnIO

bool tImageEnIO::ReadFileParams(const QString& fileName) {
  if (IsJpeg2000Data(fileHead(fileName, 16))) return true;
  QImageReader reader(fileName);
  reader.setDecideFormatFromContent(true);
  return reader.canRead();
}

void tImageEnIO::LoadFromFile(const QString& fileName) {
  aborting_ = false;
  if (onProgress_) onProgress_(0);
  QImage image;
  const QByteArray head = fileHead(fileName, 16);
  if (IsJpeg2000Data(head)) {
    QFile f(fileName);
    if (f.open(QIODevice::ReadOnly)) image = DecodeJpeg2000(f.readAll());
  } else {
    QImageReader reader(fileName);
    reader.setDecideFormatFromContent(true);
    image = reader.read();
  }
  if (image.isNull()) throw Exception(kUnsupported);
  image_ = image;
  if (onProgress_) onProgress_(100);
}

// ---------------------------------------------------------------- tImageView

tImageView::tImageView(QWidget* parent) : QWidget(parent) {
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
  if (!autoFit_ || image_.isNull() || width() <= 0 || height() <= 0) return 100.0;
  return 100.0 * std::min(double(width()) / image_.width(), double(height()) / image_.height());
}

void tImageView::paintEvent(QPaintEvent*) {
  if (image_.isNull()) return;
  QPainter p(this);
  const double z = Zoom() / 100.0;
  const QSizeF size(image_.width() * z, image_.height() * z);
  const QRectF target(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.drawImage(target, image_);
}

void tImageView::mouseDoubleClickEvent(QMouseEvent* e) {
  if (OnDoubleClick) OnDoubleClick();
  QWidget::mouseDoubleClickEvent(e);
}

void tImageView::keyPressEvent(QKeyEvent* e) {
  if (OnKeyDown) OnKeyDown();
  else QWidget::keyPressEvent(e);
}

void tImageView::contextMenuEvent(QContextMenuEvent* e) {
  if (PopupMenu) PopupMenu->popup(e->globalPos());
}

// ---------------------------------------------------------------- tImageEnItem

tImageEnItem::~tImageEnItem() {
  printBitmap_.reset();
  if (!Owner) FreeControl();
}

std::unique_ptr<tImageEnItem> tImageEnItem::CreateForFile(const QString& fileName) {
  std::unique_ptr<tImageEnItem> p(new tImageEnItem());
  p->InitForFile(fileName);
  return p;
}

std::unique_ptr<tImageEnItem> tImageEnItem::CreateFrom(const tMediaItem* source) {
  std::unique_ptr<tImageEnItem> p(new tImageEnItem());
  p->InitFrom(source);
  return p;
}

void tImageEnItem::Store(tTVStream& s) const {
  tMediaItem::Store(s);
  s.WriteU16(Options);
}

void tImageEnItem::Load(tTVStream& s) {
  tMediaItem::Load(s);
  Options = s.ReadU16();
  printBitmap_.reset();
}

void tImageEnItem::SetFileName(const QString& fileName) {
  tMediaItem::SetFileName(fileName);
  printBitmap_.reset();
  if (viewer_) LoadViewer([this] { LoadPicture(); });
}

void tImageEnItem::SetOwner(QObject* owner) {
  QObject* old = Owner;
  tMediaItem::SetOwner(owner);
  if (viewer_ && old != owner) {
    const bool visible = IsVisible();
    FreeControl();
    if (owner) SetVisible(visible);
  }
}

void tImageEnItem::SetParent(QWidget* parent) {
  tMediaItem::SetParent(parent);
  if (viewer_) viewer_->setParent(parent);
}

void tImageEnItem::SetPopupMenu(QMenu* menu) {
  tMediaItem::SetPopupMenu(menu);
  if (viewer_) viewer_->PopupMenu = menu;
}

bool tImageEnItem::IsVisible() const { return viewer_ && viewer_->isVisible(); }

void tImageEnItem::SetVisible(bool value) {
  if (viewer_) {
    viewer_->setVisible(value);
  } else if (value) {
    CreateViewer();
    if (viewer_) viewer_->setVisible(true);
  }
}

void tImageEnItem::CreateViewer() {
  FreeControl();
  auto* v = new tImageView(Parent);
  v->hide();
  if (Owner) QObject::connect(Owner.data(), &QObject::destroyed, v, &QObject::deleteLater);
  if (Parent) v->setGeometry(Parent->rect());
  v->PopupMenu = PopupMenu;
  viewer_ = v;
  ApplyFit();
  LoadViewer([this] { LoadPicture(); });
}

void tImageEnItem::LoadPicture() {
  if (!viewer_) return;
  const QString path = GetFullPath();
  tImageEnIO& io = viewer_->IO();
  tBreloxApp* app = BreloxApp();
  if (app && app->HasProgressBar()) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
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
    io.SetOnProgress({});
    if (io.Aborting()) throw Exception(kAborted);
  } else {
    tDlgImageEnProgress dlg(path, &io, true);
    if (dlg.Execute() != QDialog::Accepted) throw Exception(kAborted);
  }
  if (viewer_) viewer_->SetImage(io.Image());
}

void tImageEnItem::ApplyFit() {
  if (viewer_) viewer_->SetAutoFit(GetOption(0));
}

void tImageEnItem::SetOption(int index, bool value) {
  printBitmap_.reset();
  if (index == 0) {
    Options = value ? (Options | 1) : (Options & ~1);
    ApplyFit();
    SetModified(true);
  } else if (index == 1) {
    ShowFullScreen();
  }
}

void tImageEnItem::AssignOptions(const tMediaItem* source) {
  if (source && (source->HasOption(0) || source->IsOldFormat())) SetOption(0, source->GetOption(0));
}

void tImageEnItem::FreeControl() {
  printBitmap_.reset();
  if (viewer_) delete viewer_.data();
  viewer_ = nullptr;
}

void tImageEnItem::FillOptionsMenu(QMenu* menu) {
  if (!menu) return;
  QAction* fit = menu->addAction(QStringLiteral("Größe anpassen"));
  fit->setData(1);
  fit->setCheckable(true);
  QObject::connect(fit, &QAction::triggered, [this] { ToggleOption(0); });
  QAction* full = menu->addAction(QStringLiteral("Vollbild anzeigen..."));
  full->setData(2);
  QObject::connect(full, &QAction::triggered, [this] { ShowFullScreen(); });
}

void tImageEnItem::UpdateOptionsMenu(QMenu* menu, bool) {
  if (!menu) return;
  for (QAction* a : menu->actions())
    if (a->data().toInt() == 1) a->setChecked(GetOption(0));
}

void tImageEnItem::CheckFile() const {
  tMediaItem::CheckFile();
  if (!viewer_) return;
  const QString path = GetFullPath();
  if (!isMetafile(path) && !tImageEnIO::ReadFileParams(path)) throw Exception(kUnsupported);
}

void tImageEnItem::Draw(tMetaFileRecorder* recorder, const platform::tRect& rect) {
  if (!recorder) return;
  if (!printBitmap_) {
    try {
      const QString path = GetFullPath();
      if (path.isEmpty()) throw EMediaException(QStringLiteral("Datei kann nicht geöffnet werden."));
      if (!isMetafile(path) && !tImageEnIO::ReadFileParams(path)) throw Exception(kUnsupported);
      printBitmap_ = std::make_unique<QImage>();
      tImageEnIO io;
      tDlgImageEnProgress dlg(path, &io, true);
      ++printLoads_;
      if (dlg.Execute() != QDialog::Accepted) throw Exception(kAborted);
      *printBitmap_ = io.Image();
    } catch (const Exception&) {
      tMediaItem::Draw(recorder, rect);
      return;
    }
  }
  recorder->StretchDrawBitmapRect(*printBitmap_, true, rect);
}

void tImageEnItem::ShowFullScreen() {
  try {
    const QString path = GetFullPath();
    if (path.isEmpty()) throw Exception(QStringLiteral("Datei kann nicht geöffnet werden."));
    tDlgFullScreenImage dlg(path, false);
    dlg.exec();
  } catch (const Exception& e) {
    ShowError(QStringLiteral("Fehler beim Anzeigen des Dialogs (Vollbildansicht).\r\n") + e.Message());
  }
}

// ---------------------------------------------------------------- full-screen view

tDlgFullScreenImage::tDlgFullScreenImage(const QString& fileName, bool autoFit)
    : QDialog(QApplication::activeWindow()), fileName_(fileName) {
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
  view_->OnDoubleClick = [this] { close(); };
  view_->OnKeyDown = [this] { close(); };
  QObject::connect(btnClose_, &QToolButton::clicked, this, &QDialog::close);
  QObject::connect(btnStretch_, &QToolButton::clicked, this, [this] { SetAutoFit(!view_->AutoFit()); });
  SetAutoFit(autoFit);
  if (!isMetafile(fileName) && !tImageEnIO::ReadFileParams(fileName))
    throw EDevException::CreateFmt(QStringLiteral("Das Bildformat der Datei %S wird nicht unterstützt."), {fileName},
                                   QStringLiteral("tDlgFullScreenImage.Create"));
  tDlgProgressEx progress;
  progress.ActionShow = this;
  progress.exec();
}

void tDlgFullScreenImage::SetAutoFit(bool value) {
  view_->SetAutoFit(value);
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
  if (!ActionShow) throw EDevException(QStringLiteral("Ungültiger Dialog."), QStringLiteral("tDlgProgressEx.ActionShow"));
}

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
  io.SetOnProgress({});
  QApplication::restoreOverrideCursor();
  done(result);
}

// ---------------------------------------------------------------- client logo

tClientImage::tClientImage() : item_(tImageEnItem::CreateForFile(QString())) {}

QString tClientImage::GetFileName() const { return item_->GetFullPath(); }
void tClientImage::SetFileName(const QString& fileName) { item_->SetFileName(fileName); }

void tClientImage::Show(bool value) {
  if (value) item_->SetVisible(true);
  else item_->FreeControl();
}

bool tClientImage::Exists() const {
  const QString f = GetFileName();
  return !f.isEmpty() && QFileInfo(f).isFile();
}

bool tClientImage::SelectFile() {
  try {
    QString chosen;
    tOpenMediaRequest request{GetImageFileFilter(), MediaBasePath()};
    chosen = RunOpenMediaDialog(request);
    if (chosen.isEmpty()) return false;
    SetFileName(chosen);
    return true;
  } catch (const Exception& e) {
    ShowError(QStringLiteral("Fehler beim Anzeigen des Dialogs (Bildauswahl).\r") + e.Message());
    return false;
  }
}

// ---------------------------------------------------------------- unit initialisation

void InitImageEnItemUnit() {
  WriteLog(QStringLiteral("· JOX_ImageEnItem ..."), tracelog::kBegin, true);
  const tMediaItemClass* cls = MediaClassOf<tImageEnItem>();
  SetImageItemClass(cls);
  try {
    const struct {
      QStringList ext;
      const char* description;
    } types[] = {
        {{"TIF", "TIFF"}, "TIFF Bitmap"},
        {{"GIF"}, "CompuServe Bitmap"},
        {{"JPG", "JPEG", "JPE"}, "JPEG Bitmap"},
        {{"PCX"}, "PaintBrush"},
        {{"BMP", "DIB", "RLE"}, "Windows Bitmap"},
        {{"ICO"}, "Windows Icon"},
        {{"CUR"}, "Windows Cursor"},
        {{"PNG"}, "Portable Network Graphics"},
        {{"WMF"}, "Windows Metafile"},
        {{"EMF"}, "Enhanced Windows Metafile"},
        {{"TGA", "TARGA", "VDA", "ICB", "VST"}, "Targa Bitmap"},
    };
    for (const auto& t : types) RegisterMediaFileType(t.ext, QString::fromLatin1(t.description), cls);
  } catch (const Exception& e) {
    ShowError(QStringLiteral("Fehler beim Registrieren der Bildformate.\r\n") + e.Message());
  }
  WriteLog(QStringLiteral("· ... JOX_ImageEnItem"), tracelog::kEnd, true);
}
