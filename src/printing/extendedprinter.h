#pragma once
// The printer as the printing framework sees it: every measure in page units of 0.1 mm
// (paper, printable area, the printer's unprintable margins, the user's extra margins and
// the client area inside them), orientation and paper-size codes, and the steps of a job.
// It wraps a platform printer device (QPrinter or a test stand-in).

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/printing/printerdevice.h"

class tExtendedPrinter {
 public:
  explicit tExtendedPrinter(std::unique_ptr<platform::tPrinterDevice> device);
  ~tExtendedPrinter();
  tExtendedPrinter(const tExtendedPrinter&) = delete;
  tExtendedPrinter& operator=(const tExtendedPrinter&) = delete;

  int32_t MeasureMapMode = 2;
  int32_t PrintMapMode = 2;
  uint8_t MarginMode = 1;
  int32_t ExtraLeft = 0, ExtraRight = 0, ExtraTop = 0, ExtraBottom = 0;
  // Fired with the margin index (0 left, 1 top, 2 right, 3 bottom) when a margin is refused.
  std::function<void(int)> OnInvalidOffset;

  platform::tPrinterDevice& Device() { return *device_; }
  const platform::tPrinterDevice& Device() const { return *device_; }

  QStringList GetPrinters() const { return device_->PrinterNames(); }
  int GetPrinterIndex() const { return device_->PrinterIndex(); }
  QString GetPrinterName() const { return GetPrinters().value(GetPrinterIndex()); }
  // Selects another printer; the four margins from the paper edge are kept where the new
  // printer allows them.
  bool SetPrinterIndex(int index);
  int GetNumColors() const { return device_->NumColors(); }
  int GetPixelsPerInchX() const;

  uint8_t GetOrientation() const;
  void SetOrientation(int orientation);
  // 1 A3, 2 A4, 3 A5, 0 any other.
  uint8_t GetPaperSize() const;
  QPageSize::PageSizeId GetPageSizeId() const { return device_->PageSizeId(); }
  // The paper the user chose in the page set-up (keeps the margins where the paper allows them);
  // a chosen paper is kept in the settings with the margins.
  bool SetPageSizeId(QPageSize::PageSizeId id);
  bool PaperChosen() const { return paperChosen_; }

  // The job canvas (device pixels, origin at the printable area); null outside a job.
  platform::tDeviceCanvas* GetCanvas() { return device_->Canvas(); }
  void SetTitle(const QString& title) { device_->SetTitle(title); }

  int32_t GetPhysicalWidth() const;
  int32_t GetPhysicalHeight() const;
  int32_t GetPageWidth() const;
  int32_t GetPageHeight() const;
  int32_t GetPageSize(bool horizontal) const { return horizontal ? GetPageWidth() : GetPageHeight(); }
  int32_t GetPhysicalOffsetLeft() const;
  int32_t GetPhysicalOffsetTop() const;
  int32_t GetPhysicalOffsetRight() const;
  int32_t GetPhysicalOffsetBottom() const;
  int32_t GetOffsetLeft() const { return GetPhysicalOffsetLeft() + ExtraLeft; }
  int32_t GetOffsetTop() const { return GetPhysicalOffsetTop() + ExtraTop; }
  int32_t GetOffsetRight() const { return GetPhysicalOffsetRight() + ExtraRight; }
  int32_t GetOffsetBottom() const { return GetPhysicalOffsetBottom() + ExtraBottom; }
  int32_t GetClientWidth() const { return GetPageWidth() - ExtraLeft - ExtraRight; }
  int32_t GetClientHeight() const { return GetPageHeight() - ExtraTop - ExtraBottom; }

  // Margins from the paper edge, 0.1 mm.
  void SetOffsetLeft(int32_t value);
  void SetOffsetTop(int32_t value);
  void SetOffsetRight(int32_t value);
  void SetOffsetBottom(int32_t value);
  // By margin index 0 left, 1 top, 2 right, 3 bottom.
  int32_t GetOffset(int index) const;
  void SetOffset(int index, int32_t value);
  int32_t GetPhysicalOffset(int index) const;

  int32_t ClipX(int32_t x) const;
  int32_t ClipY(int32_t y) const;

  // 0 selects MeasureMapMode, 1 PrintMapMode; returns the previous mode.
  int32_t SetPrnMapMode(int option);
  int32_t CurrentMapMode() const { return currentMapMode_; }

  void BeginDoc();
  void NewPage();
  void EndPage();
  void EndDoc();
  // Ends a job that failed half-way and discards it (nothing when no job runs).
  void Abort();
  void CheckPrinting() const;

  // The printer-setup dialog (installed by the dialog); true when the user confirmed. A
  // failure is shown as an error and answers false; without a dialog the answer is false.
  bool ExecuteSetupDialog(bool enableMargins, bool enablePrinterButton);
  bool Printing() const { return device_->Printing(); }

 private:
  std::unique_ptr<platform::tPrinterDevice> device_;
  int32_t currentMapMode_ = 2;
  bool paperChosen_ = false;
};

void SetPrinterSetupDialogHook(std::function<bool(tExtendedPrinter&, bool enableMargins, bool enablePrinterButton)> hook);

// The section of the settings file that holds the user's margins, its keys and defaults.
inline constexpr const char* kPrinterSettingsSection = "Druckereinstellungen";
struct tPrinterMargins {
  int32_t Left = 200, Top = 200, Right = 100, Bottom = 200;  // 0.1 mm from the paper edge
};
// Applies margins to the printer (SetOffsetLeft, -Top, -Right, -Bottom) and reads them back.
void ApplyPrinterMargins(tExtendedPrinter& printer, const tPrinterMargins& margins);
tPrinterMargins GetPrinterMargins(const tExtendedPrinter& printer);

class tBreloxCustomIniFile;
// The keys LinkerRand, ObererRand, RechterRand and UntererRand of section Druckereinstellungen
// (per user when the settings file has a user list); a missing key gives its default.
tPrinterMargins ReadPrinterMargins(tBreloxCustomIniFile& ini, const tPrinterMargins& defaults = {});
// Gives the printer the paper of key Papierformat (QPageSize's name, "A4", "Letter", ...; when
// present, known and taken by the printer, it counts as chosen), then the margins.
void ReadPrinterMargins(tBreloxCustomIniFile& ini, tExtendedPrinter& printer,
                        const tPrinterMargins& defaults = {});
// Erases the section and writes the printer's four margins from the paper edge, and the paper
// as Papierformat when the user chose one in the page set-up (or the settings held one).
void WritePrinterMargins(tBreloxCustomIniFile& ini, const tExtendedPrinter& printer);
