#pragma once
// The printer under the printing framework. `tPrinterDevice` is what the extended printer
// needs of a printer: the list of printers and the selected one, paper and printable area in
// page units (0.1 mm), resolution, orientation, paper size, and the steps of a job with a
// canvas to replay recorded pages on.
//
// The real one on QPrinter lives in the widget layer (platform/ui/qtprinterdevice.h), since
// Qt's print support brings the widgets along. `tLoggingPrinterDevice` is a stand-in that paints each printed page into
// an image and logs every job step (for tests of the printing code above it).

#include <QImage>
#include <QPageSize>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "platform/printing/canvas.h"

class QPainter;
class QPrinter;

namespace platform {

class tPrinterDevice {
 public:
  virtual ~tPrinterDevice() = default;

  virtual QStringList PrinterNames() const = 0;
  virtual int PrinterIndex() const = 0;
  // Selects a printer of the list; false for an index outside it or during a job.
  virtual bool SetPrinterIndex(int index) = 0;

  // Paper size and printable area in 0.1 mm for the current orientation; the printable area
  // is relative to the top-left corner of the paper.
  virtual QSizeF PaperSize() const = 0;
  virtual QRectF PrintableArea() const = 0;
  virtual double DpiX() const = 0;
  virtual double DpiY() const = 0;
  virtual int NumColors() const = 0;
  virtual QPageSize::PageSizeId PageSizeId() const = 0;
  // Sets the paper by its size; the device keeps it across a change of printer. False during a
  // job or for a size the device cannot take.
  virtual bool SetPageSizeId(QPageSize::PageSizeId id) = 0;

  // 0 portrait, 1 landscape. During a job the change applies from the next page on.
  virtual int Orientation() const = 0;
  virtual bool SetOrientation(int orientation) = 0;

  virtual void SetTitle(const QString& title) = 0;
  virtual QString Title() const = 0;

  // Job steps in the platform's sense: BeginDoc opens the first page, NewPage opens a further
  // page after EndPage closed the previous one, EndDoc closes the last page and the job.
  // Abort ends the job and discards what was printed. A failed step answers false.
  virtual bool BeginDoc() = 0;
  virtual bool NewPage() = 0;
  virtual bool EndPage() = 0;
  virtual bool EndDoc() = 0;
  virtual void Abort() = 0;
  virtual bool Printing() const = 0;
  // The job canvas: the device origin is the top-left corner of the printable area; units are
  // device pixels. Null outside a job.
  virtual tDeviceCanvas* Canvas() = 0;
  // Why the last job step failed, in words for the user (a path and the system's reason);
  // empty when the device cannot tell.
  virtual QString LastError() const { return QString(); }
};

// Makes the real printer device (installed by the widget layer; see platform/ui/qtprinterdevice.h).
// Without a factory (no widget layer), MakePrinterDevice() answers a logging device.
using tPrinterDeviceFactory = std::function<std::unique_ptr<tPrinterDevice>()>;
void SetPrinterDeviceFactory(tPrinterDeviceFactory factory);
std::unique_ptr<tPrinterDevice> MakePrinterDevice();

// A printer for tests: fixed paper and unprintable margins, one image per printed page at a
// low resolution, and a log of every job step ("BeginDoc <title>", "NewPage", "EndPage",
// "EndDoc", "Abort", "Orientation <n>", "Play <page> x,y,w,h").
class tLoggingPrinterDevice : public tPrinterDevice {
 public:
  // Paper and margins in 0.1 mm for portrait; A4 with 40 all round unless set otherwise.
  tLoggingPrinterDevice(QSizeF paper = QSizeF(2100, 2970), double marginLeft = 40,
                        double marginTop = 40, double marginRight = 40, double marginBottom = 40,
                        double dpi = 50);
  ~tLoggingPrinterDevice() override;

  QStringList Log;
  std::vector<QImage> PageImages;
  QPageSize::PageSizeId SizeId = QPageSize::A4;
  bool FailBeginDoc = false;
  // The colour count the device reports (-1: more than 256, as the platform says).
  int Colors = -1;

  QStringList PrinterNames() const override { return {QStringLiteral("Testdrucker")}; }
  int PrinterIndex() const override { return 0; }
  bool SetPrinterIndex(int index) override { return index == 0; }
  QSizeF PaperSize() const override;
  QRectF PrintableArea() const override;
  double DpiX() const override { return dpi_; }
  double DpiY() const override { return dpi_; }
  int NumColors() const override { return Colors; }
  QPageSize::PageSizeId PageSizeId() const override { return SizeId; }
  // The paper becomes the size's (portrait, 0.1 mm); the margins stay.
  bool SetPageSizeId(QPageSize::PageSizeId id) override;
  int Orientation() const override { return orientation_; }
  bool SetOrientation(int orientation) override;
  void SetTitle(const QString& title) override { title_ = title; }
  QString Title() const override { return title_; }
  bool BeginDoc() override;
  bool NewPage() override;
  bool EndPage() override;
  bool EndDoc() override;
  void Abort() override;
  bool Printing() const override { return printing_; }
  tDeviceCanvas* Canvas() override { return printing_ ? &canvas_ : nullptr; }

  // The job steps only (without "Play" and "Orientation" lines).
  QStringList Steps() const;
  // The page numbers replayed, in order.
  std::vector<int> PlayedPages() const;

 private:
  void OpenPageImage();
  void ClosePageImage();

  QSizeF paper_;
  double margins_[4];  // left, top, right, bottom in portrait
  double dpi_;
  int orientation_ = 0;
  QString title_;
  bool printing_ = false;
  bool pageOpen_ = false;
  QImage current_;
  std::unique_ptr<QPainter> painter_;
  tDeviceCanvas canvas_;
};

}  // namespace platform
