/*
 * Builds printer devices through a replaceable factory and implements the logging test printer.
 * MakePrinterDevice uses the installed factory or falls back to tLoggingPrinterDevice. That device
 * keeps paper and portrait margins in 0.1 mm, paints each page into a white image at dpi_ through
 * a painter moved to the printable area, and appends every job step to Log. Steps run BeginDoc,
 * then EndPage and NewPage per page, then EndDoc; only an open page is stored as an image.
 */
#include "platform/printing/printerdevice.h"
#include "platform/hooks.h"

#include <QDir>
#include <QFile>
#include <QPageLayout>
#include <QPainter>
#include <QRegularExpression>
#include <QStandardPaths>
#include <cmath>

namespace platform {

namespace {
tPrinterDeviceFactory& deviceFactory() {
  // A function-local static exists on first use, whatever the order of static initialisation.
  static tPrinterDeviceFactory f;
  return f;
}
}  // namespace

void SetPrinterDeviceFactory(tPrinterDeviceFactory factory) {
  noteHook("SetPrinterDeviceFactory", static_cast<bool>(factory));
  deviceFactory() = std::move(factory);
}
std::unique_ptr<tPrinterDevice> MakePrinterDevice() {
  // Calls the factory each time, so each caller gets its own device.
  if (deviceFactory()) return deviceFactory()();
  // No widget layer (the build tools): a device that prints into page images only.
  return std::make_unique<tLoggingPrinterDevice>();
}

// ---------------------------------------------------------------------------------------------
// tLoggingPrinterDevice

tLoggingPrinterDevice::tLoggingPrinterDevice(QSizeF paper, double marginLeft, double marginTop,
                                             double marginRight, double marginBottom, double dpi)
    : paper_(paper), margins_{marginLeft, marginTop, marginRight, marginBottom}, dpi_(dpi) {
  // Replay lines land in the same Log as job steps, which is why Steps and PlayedPages filter by
  // prefix.
  canvas_.Log = [this](const QString& line) { Log << line; };
}

tLoggingPrinterDevice::~tLoggingPrinterDevice() = default;

bool tLoggingPrinterDevice::SetPageSizeId(QPageSize::PageSizeId id) {
  const QSizeF mm = QPageSize(id).size(QPageSize::Millimeter);
  if (printing_ || mm.isEmpty()) return false;
  SizeId = id;
  // Millimetres times 10 give 0.1 mm: A4 210 x 297 mm becomes 2100 x 2970. An empty size is
  // rejected above.
  paper_ = mm * 10.0;
  return true;
}

QSizeF tLoggingPrinterDevice::PaperSize() const {
  return orientation_ ? paper_.transposed() : paper_;
}

QRectF tLoggingPrinterDevice::PrintableArea() const {
  // Landscape turns the paper a quarter to the left: the portrait top margin is now on the
  // left, the right margin at the top, and so on.
  const QSizeF p = PaperSize();
  double l = margins_[0], t = margins_[1], r = margins_[2], b = margins_[3];
  // Margins l10 t20 r30 b40 in portrait become l20 t30 r40 b10 in landscape.
  if (orientation_) { l = margins_[1]; t = margins_[2]; r = margins_[3]; b = margins_[0]; }
  return QRectF(l, t, p.width() - l - r, p.height() - t - b);
}

bool tLoggingPrinterDevice::SetOrientation(int orientation) {
  if (orientation != 0 && orientation != 1) return false;
  // Logged only on a change, but still answers true.
  if (orientation != orientation_) Log << QStringLiteral("Orientation %1").arg(orientation);
  orientation_ = orientation;
  return true;
}

void tLoggingPrinterDevice::OpenPageImage() {
  const QSizeF p = PaperSize();
  // 254 tenths of a millimetre per inch: 2100 at 50 dpi gives 413 pixels, 2970 gives 585.
  current_ = QImage(static_cast<int>(std::lround(p.width() / 254.0 * dpi_)),
                    static_cast<int>(std::lround(p.height() / 254.0 * dpi_)), QImage::Format_RGB32);
  current_.fill(Qt::white);
  painter_ = std::make_unique<QPainter>(&current_);
  const QRectF area = PrintableArea();
  // Puts the device origin at the printable area's top-left corner, as Canvas() promises.
  painter_->translate(area.left() / 254.0 * dpi_, area.top() / 254.0 * dpi_);
  canvas_.Painter = painter_.get();
  canvas_.DpiX = canvas_.DpiY = dpi_;
  pageOpen_ = true;
}

void tLoggingPrinterDevice::ClosePageImage() {
  if (!pageOpen_) return;
  // The painter is destroyed before the image is stored, so its painting is finished.
  painter_.reset();
  canvas_.Painter = nullptr;
  PageImages.push_back(current_);
  pageOpen_ = false;
}

bool tLoggingPrinterDevice::BeginDoc() {
  Log << QStringLiteral("BeginDoc %1").arg(title_);
  // The step is logged even when it fails.
  if (FailBeginDoc || printing_) return false;
  printing_ = true;
  PageImages.clear();
  OpenPageImage();
  return true;
}

bool tLoggingPrinterDevice::NewPage() {
  Log << QStringLiteral("NewPage");
  if (!printing_) return false;
  ClosePageImage();
  OpenPageImage();
  return true;
}

bool tLoggingPrinterDevice::EndPage() {
  Log << QStringLiteral("EndPage");
  if (!printing_) return false;
  ClosePageImage();
  return true;
}

bool tLoggingPrinterDevice::EndDoc() {
  Log << QStringLiteral("EndDoc");
  if (!printing_) return false;
  ClosePageImage();
  printing_ = false;
  return true;
}

void tLoggingPrinterDevice::Abort() {
  Log << QStringLiteral("Abort");
  // The open page is dropped without being stored; earlier page images stay.
  painter_.reset();
  canvas_.Painter = nullptr;
  pageOpen_ = false;
  printing_ = false;
}

QStringList tLoggingPrinterDevice::Steps() const {
  QStringList out;
  for (const QString& l : Log)
    if (!l.startsWith(u"Play ") && !l.startsWith(u"Orientation ")) out << l;
  return out;
}

std::vector<int> tLoggingPrinterDevice::PlayedPages() const {
  std::vector<int> out;
  for (const QString& l : Log)
    if (l.startsWith(u"Play ")) out.push_back(l.section(u' ', 1, 1).toInt());
  return out;
}

}  // namespace platform
