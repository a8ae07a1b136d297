/*
 * Loads and prints the picture of an image item. tImageEnIO recognises a file by its first bytes
 * or through Qt's image reader, and decodes it under a size limit. The print path goes through an
 * installable loader, so a caller can show progress or cancel. tImageEnItem keeps the decoded
 * picture as its print bitmap and reuses it across Draw calls. The bitmap is dropped when the item
 * is loaded, its file name or an option is set, or its control is freed. InitImageEnItemUnit
 * registers the item class and its picture extensions.
 */
#include "media/imageenitem.h"
#include "platform/hooks.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include "base/stream/exceptions.h"
#include "base/lang/messages.h"
#include "base/settings/tracelog.h"
#include "media/jpeg2000.h"
#include "printing/metafilerecorder.h"
#include "base/stream/tvstream.h"

namespace {

const QString kUnsupported = QStringLiteral("Das Bildformat der Datei wird nicht unterstützt.");
// A damaged or hostile picture file must not make the reader allocate without bound.
constexpr int kPictureAllocationLimitMB = 256;
// The same limit expressed in pixels at 4 bytes each: 256 × 1024 × 1024 / 4 = 67,108,864 pixels.
// It is passed to the JPEG 2000 decoder.
constexpr int64_t kMaxPicturePixels = int64_t{kPictureAllocationLimitMB} * 1024 * 1024 / 4;
const QString kAborted = QStringLiteral("Abbruch bei Ladevorgang.");

tPrintPictureLoader& printPictureLoader() {
  static tPrintPictureLoader l;
  return l;
}

// Up to n leading bytes of the file. Empty when the file cannot be opened.
QByteArray fileHead(const QString& fileName, qint64 n) {
  QFile f(fileName);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.read(n);
}

}  // namespace

bool IsMetafileName(const QString& path) {
  const QString ext = QFileInfo(path).suffix().toUpper();
  return ext == QStringLiteral("WMF") || ext == QStringLiteral("EMF");
}

void SetPrintPictureLoader(tPrintPictureLoader loader) {
  platform::noteHook("SetPrintPictureLoader", static_cast<bool>(loader));
  printPictureLoader() = std::move(loader);
}

bool LoadPrintPicture(const QString& path, tImageEnIO& io) {
  // An installed loader replaces the direct load completely. Without one, the result is false only
  // if the IO object was told to abort.
  if (printPictureLoader()) return printPictureLoader()(path, io);
  io.LoadFromFile(path);
  return !io.Aborting();
}

namespace {
bool loadPrintPicture(const QString& path, tImageEnIO& io) { return LoadPrintPicture(path, io); }
}  // namespace

// ---------------------------------------------------------------- tImageEnIO

bool tImageEnIO::ReadFileParams(const QString& fileName) {
  // JPEG 2000 is tested on the first 16 bytes. Qt's reader is only asked about the other formats.
  if (IsJpeg2000Data(fileHead(fileName, 16))) return true;
  QImageReader reader(fileName);
  reader.setDecideFormatFromContent(true);
  return reader.canRead();
}

void tImageEnIO::LoadFromFile(const QString& fileName) {
  // Every load starts with the abort flag cleared. A progress handler may call Abort, and the
  // caller reads the flag after the load returns.
  aborting_ = false;
  if (onProgress_) onProgress_(0);
  QImage image;
  const QByteArray head = fileHead(fileName, 16);
  if (IsJpeg2000Data(head)) {
    QFile f(fileName);
    // If the file cannot be opened here, the image stays null and the check below raises.
    if (f.open(QIODevice::ReadOnly)) image = DecodeJpeg2000(f.readAll(), kMaxPicturePixels);
  } else {
    QImageReader reader(fileName);
    reader.setDecideFormatFromContent(true);
    reader.setAllocationLimit(kPictureAllocationLimitMB);
    image = reader.read();
  }
  // Any failed decode raises the unsupported message and keeps the previous image_. This includes
  // a read refused by the reader's allocation limit.
  if (image.isNull()) throw Exception(kUnsupported);
  image_ = image;
  if (onProgress_) onProgress_(100);
}

// ---------------------------------------------------------------- tImageEnItem

tImageEnItem::~tImageEnItem() = default;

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
  // The loaded item may name a different file, so the cached print bitmap is dropped.
  printBitmap_.reset();
}

void tImageEnItem::SetFileName(const QString& fileName) {
  printBitmap_.reset();
  tMediaItem::SetFileName(fileName);
}

void tImageEnItem::SetOption(int index, bool value) {
  // Every call drops the print bitmap, including the full-screen action. Only index 0 changes the
  // option word.
  printBitmap_.reset();
  if (index == 0) {
    Options = value ? (Options | 1) : (Options & ~1);
    if (tMediaItemView* view = ExistingView()) view->OptionsChanged();
    SetModified(true);
  } else if (index == 1) {
    ShowFullScreen();
  }
}

void tImageEnItem::AssignOptions(const tMediaItem* source) {
  // Old-format sources copy option 0 even when they do not report that option.
  if (source && (source->HasOption(0) || source->IsOldFormat())) SetOption(0, source->GetOption(0));
}

void tImageEnItem::FreeControl() {
  printBitmap_.reset();
  tMediaItem::FreeControl();
}

void tImageEnItem::CheckFile() const {
  tMediaItem::CheckFile();
  // The content is tested only when a viewer control exists, and metafiles are never tested.
  if (!ControlExists()) return;
  const QString path = GetFullPath();
  if (!IsMetafileName(path) && !tImageEnIO::ReadFileParams(path)) throw Exception(kUnsupported);
}

void tImageEnItem::Draw(tMetaFileRecorder* recorder, const platform::tRect& rect) {
  if (!recorder) return;
  if (!printBitmap_) {
    try {
      const QString path = GetFullPath();
      if (path.isEmpty()) throw EMediaException(QStringLiteral("Datei kann nicht geöffnet werden."));
      if (!IsMetafileName(path) && !tImageEnIO::ReadFileParams(path)) throw Exception(kUnsupported);
      printBitmap_ = std::make_unique<QImage>();
      tImageEnIO io;
      // Counts every load attempt, including ones that fail or are cancelled. A Draw that reuses
      // the bitmap does not count.
      ++printLoads_;
      if (!loadPrintPicture(path, io)) throw Exception(kAborted);
      *printBitmap_ = io.Image();
    } catch (const Exception&) {
      // Any load problem falls back to the base item's drawing rather than raising to the print
      // code.
      tMediaItem::Draw(recorder, rect);
      return;
    }
  }
  recorder->StretchDrawBitmapRect(*printBitmap_, true, rect);
}

void tImageEnItem::ShowFullScreen() {
  if (tMediaItemView* view = View()) view->ShowFullScreen();
}

// ---------------------------------------------------------------- unit initialisation

void InitImageEnItemUnit() {
  WriteLog(QStringLiteral("· JOX_ImageEnItem ..."), tracelog::kBegin, true);
  const tMediaItemClass* cls = MediaClassOf<tImageEnItem>();
  SetImageItemClass(cls);
  try {
    // Each row registers its extensions under one description. A failing row stops the rows after
    // it and is shown as an error message.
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
