#pragma once
// The real printer on QPrinter: the CUPS printers when there are any, and always a PDF printer
// that writes a file, so that preview and printing work on a machine without printers.
// InstallQtPrinterDevice() makes it the device MakePrinterDevice() answers.

#include <QPainter>
#include <memory>

#include "platform/printing/printerdevice.h"

class QPrinter;

namespace platform {

// QPrinter over the installed printers plus the PDF printer (always last in the list).
class tQtPrinterDevice : public tPrinterDevice {
 public:
  tQtPrinterDevice();
  ~tQtPrinterDevice() override;

  static QString PdfPrinterName();  // "PDF-Datei"
  // The folder PDF files go into: the documents folder that ~/.config/user-dirs.dirs names
  // (what `xdg-user-dir DOCUMENTS` answers); without that entry an existing ~/Dokumente, else
  // ~/Documents.
  static QString DocumentsFolder();

  // The file the PDF printer writes; empty chooses <Documents>/<job title>.pdf, in the documents
  // folder of the desktop's settings (created when missing). The PDF is written beside that name
  // and renamed to it only when it is complete. A name chosen by the printer never replaces a
  // file: the first free one of "<title>.pdf", "<title> (2).pdf", ... is taken, and the user is
  // told which.
  void SetPdfFileName(const QString& fileName) { pdfFileName_ = fileName; }
  QString PdfFileName() const;
  // The file the last finished PDF job wrote; empty before one.
  QString LastPdfFile() const { return lastPdfFile_; }
  QString LastError() const override { return error_; }
  bool IsPdfPrinter() const;

  QStringList PrinterNames() const override { return names_; }
  int PrinterIndex() const override { return index_; }
  bool SetPrinterIndex(int index) override;
  QSizeF PaperSize() const override;
  QRectF PrintableArea() const override;
  double DpiX() const override;
  double DpiY() const override;
  int NumColors() const override;
  QPageSize::PageSizeId PageSizeId() const override;
  bool SetPageSizeId(QPageSize::PageSizeId id) override;
  int Orientation() const override;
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

  QPrinter& Printer() { return *printer_; }

 private:
  void MakePrinter();
  bool BeginPdfFile();
  bool FinishPdfFile();
  QString PlaceUnderFreeName(QString& reason);
  void DropPartFile();
  void ReleasePartLock();
  // The first of <name>.pdf, <name> (2).pdf, ... that is free now: the file a job whose name the
  // printer chooses would write.
  QString FirstFreeName() const;
  // The file a message about the running job names.
  QString ShownJobFile() const;

  QStringList names_;
  int index_ = 0;
  std::unique_ptr<QPrinter> printer_;
  std::unique_ptr<QPainter> painter_;
  tDeviceCanvas canvas_;
  QString title_;
  QString pdfFileName_;
  QString jobFile_;   // the final name of the running PDF job
  QString partFile_;  // the file the running PDF job writes, renamed to jobFile_ when complete
  int partLock_ = -1;  // a descriptor of partFile_ holding its lock while the job runs
  QString lastPdfFile_;
  QString error_;
  bool printing_ = false;
  bool pageOpen_ = false;
  int orientation_ = 0;
  // The paper the user chose (QPageSize::Custom: none; the PDF printer takes A4, a printer its own).
  QPageSize::PageSizeId pageSize_ = QPageSize::Custom;
};

void InstallQtPrinterDevice();

}  // namespace platform
