#include "platform/printing/printerdevice.h"

#include <QDir>
#include <QFile>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <cmath>

namespace platform {

// ---------------------------------------------------------------------------------------------
// tQtPrinterDevice

tQtPrinterDevice::tQtPrinterDevice() {
  names_ = QPrinterInfo::availablePrinterNames();
  const QString def = QPrinterInfo::defaultPrinterName();
  names_ << PdfPrinterName();
  index_ = def.isEmpty() ? static_cast<int>(names_.size()) - 1
                         : std::max(0, static_cast<int>(names_.indexOf(def)));
  MakePrinter();
}

tQtPrinterDevice::~tQtPrinterDevice() {
  if (printing_) Abort();
}

QString tQtPrinterDevice::PdfPrinterName() { return QStringLiteral("PDF-Datei"); }

bool tQtPrinterDevice::IsPdfPrinter() const { return index_ == names_.size() - 1; }

QString tQtPrinterDevice::PdfFileName() const {
  if (!pdfFileName_.isEmpty()) return pdfFileName_;
  // The job title becomes a plain file name: no folder parts, no characters that a file
  // system or a shell would treat specially.
  QString name = title_;
  name.replace(QRegularExpression(QStringLiteral("[^\\w \\-.()]")), QStringLiteral("_"));
  while (name.startsWith(u'.')) name.remove(0, 1);
  name = name.trimmed();
  if (name.isEmpty()) name = QStringLiteral("Druckauftrag");
  QString dir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (dir.isEmpty()) dir = QDir::homePath();
  return QDir(dir).filePath(name + QStringLiteral(".pdf"));
}

void tQtPrinterDevice::MakePrinter() {
  printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
  if (IsPdfPrinter()) {
    printer_->setOutputFormat(QPrinter::PdfFormat);
    printer_->setPageLayout(QPageLayout(QPageSize(QPageSize::A4),
                                        orientation_ ? QPageLayout::Landscape : QPageLayout::Portrait,
                                        QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
    printer_->setFullPage(true);
  } else {
    printer_->setPrinterName(names_.value(index_));
    QPageLayout l = printer_->pageLayout();
    l.setOrientation(orientation_ ? QPageLayout::Landscape : QPageLayout::Portrait);
    l.setUnits(QPageLayout::Millimeter);
    l.setMargins(l.minimumMargins());
    printer_->setPageLayout(l);
    printer_->setFullPage(false);
  }
}

bool tQtPrinterDevice::SetPrinterIndex(int index) {
  if (printing_ || index < 0 || index >= names_.size()) return false;
  if (index == index_) return true;
  index_ = index;
  MakePrinter();
  return true;
}

QSizeF tQtPrinterDevice::PaperSize() const {
  const QRectF full = printer_->pageLayout().fullRect(QPageLayout::Millimeter);
  return full.size() * 10.0;
}

QRectF tQtPrinterDevice::PrintableArea() const {
  const QPageLayout l = printer_->pageLayout();
  const QRectF paint = printer_->fullPage() ? l.fullRect(QPageLayout::Millimeter)
                                            : l.paintRect(QPageLayout::Millimeter);
  return QRectF(paint.topLeft() * 10.0, paint.size() * 10.0);
}

double tQtPrinterDevice::DpiX() const { return printer_->resolution(); }
double tQtPrinterDevice::DpiY() const { return printer_->resolution(); }

int tQtPrinterDevice::NumColors() const {
  // The platform reports -1 for devices with more than 256 colours.
  return printer_->colorMode() == QPrinter::Color ? -1 : 2;
}

QPageSize::PageSizeId tQtPrinterDevice::PageSizeId() const {
  return printer_->pageLayout().pageSize().id();
}

int tQtPrinterDevice::Orientation() const {
  return printer_->pageLayout().orientation() == QPageLayout::Landscape ? 1 : 0;
}

bool tQtPrinterDevice::SetOrientation(int orientation) {
  if (orientation != 0 && orientation != 1) return false;
  orientation_ = orientation;
  return printer_->setPageOrientation(orientation ? QPageLayout::Landscape : QPageLayout::Portrait);
}

bool tQtPrinterDevice::BeginDoc() {
  if (printing_) return false;
  printer_->setDocName(title_);
  if (IsPdfPrinter()) {
    jobFile_ = PdfFileName();
    printer_->setOutputFileName(jobFile_);
  }
  painter_ = std::make_unique<QPainter>();
  if (!painter_->begin(printer_.get())) {
    painter_.reset();
    return false;
  }
  canvas_ = tDeviceCanvas{painter_.get(), DpiX(), DpiY(), {}};
  printing_ = true;
  pageOpen_ = true;
  return true;
}

bool tQtPrinterDevice::NewPage() {
  if (!printing_) return false;
  if (!printer_->newPage()) return false;
  canvas_.DpiX = DpiX();
  canvas_.DpiY = DpiY();
  pageOpen_ = true;
  return true;
}

bool tQtPrinterDevice::EndPage() {
  if (!printing_) return false;
  pageOpen_ = false;
  return true;
}

bool tQtPrinterDevice::EndDoc() {
  if (!printing_) return false;
  const bool ok = painter_->end();
  painter_.reset();
  canvas_ = {};
  printing_ = false;
  pageOpen_ = false;
  return ok;
}

void tQtPrinterDevice::Abort() {
  if (!printing_) return;
  printer_->abort();
  if (painter_ && painter_->isActive()) painter_->end();
  painter_.reset();
  canvas_ = {};
  printing_ = false;
  pageOpen_ = false;
  if (IsPdfPrinter() && !jobFile_.isEmpty()) QFile::remove(jobFile_);
}

// ---------------------------------------------------------------------------------------------
// tLoggingPrinterDevice

tLoggingPrinterDevice::tLoggingPrinterDevice(QSizeF paper, double marginLeft, double marginTop,
                                             double marginRight, double marginBottom, double dpi)
    : paper_(paper), margins_{marginLeft, marginTop, marginRight, marginBottom}, dpi_(dpi) {
  canvas_.Log = [this](const QString& line) { Log << line; };
}

tLoggingPrinterDevice::~tLoggingPrinterDevice() = default;

QSizeF tLoggingPrinterDevice::PaperSize() const {
  return orientation_ ? paper_.transposed() : paper_;
}

QRectF tLoggingPrinterDevice::PrintableArea() const {
  // Landscape turns the paper a quarter to the left: the portrait top margin is now on the
  // left, the right margin at the top, and so on.
  const QSizeF p = PaperSize();
  double l = margins_[0], t = margins_[1], r = margins_[2], b = margins_[3];
  if (orientation_) { l = margins_[1]; t = margins_[2]; r = margins_[3]; b = margins_[0]; }
  return QRectF(l, t, p.width() - l - r, p.height() - t - b);
}

bool tLoggingPrinterDevice::SetOrientation(int orientation) {
  if (orientation != 0 && orientation != 1) return false;
  if (orientation != orientation_) Log << QStringLiteral("Orientation %1").arg(orientation);
  orientation_ = orientation;
  return true;
}

void tLoggingPrinterDevice::OpenPageImage() {
  const QSizeF p = PaperSize();
  current_ = QImage(static_cast<int>(std::lround(p.width() / 254.0 * dpi_)),
                    static_cast<int>(std::lround(p.height() / 254.0 * dpi_)), QImage::Format_RGB32);
  current_.fill(Qt::white);
  painter_ = std::make_unique<QPainter>(&current_);
  const QRectF area = PrintableArea();
  painter_->translate(area.left() / 254.0 * dpi_, area.top() / 254.0 * dpi_);
  canvas_.Painter = painter_.get();
  canvas_.DpiX = canvas_.DpiY = dpi_;
  pageOpen_ = true;
}

void tLoggingPrinterDevice::ClosePageImage() {
  if (!pageOpen_) return;
  painter_.reset();
  canvas_.Painter = nullptr;
  PageImages.push_back(current_);
  pageOpen_ = false;
}

bool tLoggingPrinterDevice::BeginDoc() {
  Log << QStringLiteral("BeginDoc %1").arg(title_);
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
