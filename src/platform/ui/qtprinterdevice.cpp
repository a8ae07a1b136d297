#include "platform/ui/qtprinterdevice.h"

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

void InstallQtPrinterDevice() {
  SetPrinterDeviceFactory([] { return std::make_unique<tQtPrinterDevice>(); });
}

}  // namespace platform
