/*
 * Wraps a platform printer device and adds several things on top of it. Margins are measured from
 * the paper edge on top of the device's unprintable ones. A two-value map-mode switch is kept. Job
 * steps raise exceptions on failure. The setup dialog is replaceable, and margins and paper are
 * read from and written to the settings file. Each margin is stored as the extra beyond the
 * device's physical offset. When the printer, paper or orientation changes, the four margins are
 * read before the change and set again afterwards, so the extras are recomputed against the new
 * physical offsets. Sizes come from the device's paper and printable rectangles, rounded and made
 * non-negative.
 */
#include "printing/extendedprinter.h"

#include <cmath>

#include "base/settings/breloxinifile.h"
#include "base/text/delphiformat.h"
#include "base/stream/exceptions.h"
#include "base/lang/messages.h"
#include "platform/hooks.h"

namespace {
std::function<bool(tExtendedPrinter&, bool, bool)>& setupDialogHook() {
  // Empty until SetPrinterSetupDialogHook installs one; a function-local static exists before any
  // caller needs it.
  static std::function<bool(tExtendedPrinter&, bool, bool)> hook;
  return hook;
}
// Rounds to the nearest unit after dropping the sign, so -3.6 gives 4.
int32_t units(double v) { return static_cast<int32_t>(std::lrint(std::abs(v))); }
}  // namespace

tExtendedPrinter::tExtendedPrinter(std::unique_ptr<platform::tPrinterDevice> device)
    : device_(std::move(device)) {
  // Because a null device is refused here, the other methods use device_ without a check.
  if (!device_) throw Exception(QStringLiteral("Kein Drucker vorhanden."));
}

tExtendedPrinter::~tExtendedPrinter() {
  // A job still running when the wrapper is destroyed is aborted.
  if (device_ && device_->Printing()) device_->Abort();
}

int tExtendedPrinter::GetPixelsPerInchX() const {
  return static_cast<int>(std::lrint(device_->DpiX()));
}

bool tExtendedPrinter::SetPrinterIndex(int index) {
  const int32_t l = GetOffsetLeft(), t = GetOffsetTop(), r = GetOffsetRight(), b = GetOffsetBottom();
  // A refused printer index returns false before the margins are touched, so the extras stay as
  // they were.
  if (!device_->SetPrinterIndex(index)) return false;
  SetOffsetLeft(l);
  SetOffsetTop(t);
  SetOffsetRight(r);
  SetOffsetBottom(b);
  return true;
}

bool tExtendedPrinter::SetPageSizeId(QPageSize::PageSizeId id) {
  const int32_t l = GetOffsetLeft(), t = GetOffsetTop(), r = GetOffsetRight(), b = GetOffsetBottom();
  if (!device_->SetPageSizeId(id)) return false;
  // Only a paper set here marks the paper as chosen, which later decides whether it is written to
  // the settings.
  paperChosen_ = true;
  SetOffsetLeft(l);
  SetOffsetTop(t);
  SetOffsetRight(r);
  SetOffsetBottom(b);
  return true;
}

int32_t tExtendedPrinter::GetPhysicalWidth() const { return units(device_->PaperSize().width()); }
int32_t tExtendedPrinter::GetPhysicalHeight() const { return units(device_->PaperSize().height()); }
int32_t tExtendedPrinter::GetPageWidth() const { return units(device_->PrintableArea().width()); }
int32_t tExtendedPrinter::GetPageHeight() const { return units(device_->PrintableArea().height()); }
int32_t tExtendedPrinter::GetPhysicalOffsetLeft() const { return units(device_->PrintableArea().left()); }
int32_t tExtendedPrinter::GetPhysicalOffsetTop() const { return units(device_->PrintableArea().top()); }
int32_t tExtendedPrinter::GetPhysicalOffsetRight() const {
  // The right offset is what is left of the paper width: paper 2100, left 50 and page 2000 give
  // 50.
  return GetPhysicalWidth() - GetPhysicalOffsetLeft() - GetPageWidth();
}
int32_t tExtendedPrinter::GetPhysicalOffsetBottom() const {
  return GetPhysicalHeight() - GetPhysicalOffsetTop() - GetPageHeight();
}

int32_t tExtendedPrinter::GetPhysicalOffset(int index) const {
  switch (index) {
    case 0: return GetPhysicalOffsetLeft();
    case 1: return GetPhysicalOffsetTop();
    case 2: return GetPhysicalOffsetRight();
    // Any index other than 0 to 2 is treated as the bottom.
    default: return GetPhysicalOffsetBottom();
  }
}

int32_t tExtendedPrinter::GetOffset(int index) const {
  switch (index) {
    case 0: return GetOffsetLeft();
    case 1: return GetOffsetTop();
    case 2: return GetOffsetRight();
    default: return GetOffsetBottom();
  }
}

void tExtendedPrinter::SetOffset(int index, int32_t value) {
  // The extra margin beyond the unprintable one; refused (0) when negative or wider than the
  // printable size in its direction.
  const bool horizontal = index == 0 || index == 2;
  int32_t extra = value - GetPhysicalOffset(index);
  // With a physical left offset of 50, a value of 200 stores an extra of 150. A value of 30 gives
  // -20, so 0 is stored and OnInvalidOffset(0) is called.
  if (extra < 0 || extra > GetPageSize(horizontal)) {
    extra = 0;
    if (OnInvalidOffset) OnInvalidOffset(index);
  }
  switch (index) {
    case 0: ExtraLeft = extra; break;
    case 1: ExtraTop = extra; break;
    case 2: ExtraRight = extra; break;
    default: ExtraBottom = extra; break;
  }
}

void tExtendedPrinter::SetOffsetLeft(int32_t value) { SetOffset(0, value); }
void tExtendedPrinter::SetOffsetTop(int32_t value) { SetOffset(1, value); }
void tExtendedPrinter::SetOffsetRight(int32_t value) { SetOffset(2, value); }
void tExtendedPrinter::SetOffsetBottom(int32_t value) { SetOffset(3, value); }

int32_t tExtendedPrinter::ClipX(int32_t x) const {
  const int32_t limit = MarginMode == 1 ? GetClientWidth() : GetPageWidth();
  // With a limit of 2000, x = 2500 becomes 1999. Negative values pass through unchanged.
  return x < limit ? x : limit - 1;
}

int32_t tExtendedPrinter::ClipY(int32_t y) const {
  const int32_t limit = MarginMode == 1 ? GetClientHeight() : GetPageHeight();
  return y < limit ? y : limit - 1;
}

int32_t tExtendedPrinter::SetPrnMapMode(int option) {
  int32_t mode;
  // Option 0 selects the measuring mode and 1 the printing mode. The previous mode is returned so
  // the caller can restore it.
  if (option == 0) mode = MeasureMapMode;
  else if (option == 1) mode = PrintMapMode;
  else throw Exception(DelphiFormat(QStringLiteral("Ungültige Option %D (tExtendedPrinter.SetPrnMapMode)."), {option}));
  const int32_t old = currentMapMode_;
  if (currentMapMode_ != mode) currentMapMode_ = mode;
  return old;
}

// Any device orientation other than 1 counts as 0.
uint8_t tExtendedPrinter::GetOrientation() const { return device_->Orientation() == 1 ? 1 : 0; }

void tExtendedPrinter::SetOrientation(int orientation) {
  if (orientation != 0 && orientation != 1)
    throw EDevException::CreateFmt(QStringLiteral("Ungültige Seitenausrichtung (%D)."), {orientation},
                                   QStringLiteral("tExtendedPrinter.SetOrientation"));
  // When the orientation is unchanged, the call returns before the margins are recomputed.
  if (GetOrientation() == orientation) return;
  // The margins from the paper edge stay; the extra margins follow the new unprintable ones.
  const int32_t l = GetOffsetLeft(), t = GetOffsetTop(), r = GetOffsetRight(), b = GetOffsetBottom();
  // A refused orientation throws after the margins were read, leaving the extras unchanged.
  if (!device_->SetOrientation(orientation))
    throw EDevException::CreateFmt(QStringLiteral("Ungültige Seitenausrichtung (%D)."), {orientation},
                                   QStringLiteral("tExtendedPrinter.SetOrientation"));
  SetOffsetLeft(l);
  SetOffsetTop(t);
  SetOffsetRight(r);
  SetOffsetBottom(b);
}

uint8_t tExtendedPrinter::GetPaperSize() const {
  // A3, A4 and A5 give 1, 2 and 3; every other paper gives 0.
  switch (device_->PageSizeId()) {
    case QPageSize::A3: return 1;
    case QPageSize::A4: return 2;
    case QPageSize::A5: return 3;
    default: return 0;
  }
}

namespace {

// The message of a failed job step, followed by the device's own reason where it gives one.
QString WithDeviceReason(const QString& message, const platform::tPrinterDevice& device) {
  const QString reason = device.LastError();
  return reason.isEmpty() ? message : message + QStringLiteral("\n") + reason;
}

}  // namespace

void tExtendedPrinter::CheckPrinting() const {
  // Page and end steps need a job started by BeginDoc.
  if (!device_->Printing()) throw Exception(QStringLiteral("Kein Druckauftrag begonnen."));
}

void tExtendedPrinter::BeginDoc() {
  if (!device_->BeginDoc())
    throw Exception(WithDeviceReason(QStringLiteral("Der Druckauftrag konnte nicht begonnen werden."), *device_));
  // Setting the measuring mode first and then the print mode starts each job in the printing mode.
  // NewPage restores that mode for every page.
  currentMapMode_ = MeasureMapMode;
  SetPrnMapMode(1);
}

void tExtendedPrinter::NewPage() {
  CheckPrinting();
  if (!device_->NewPage())
    throw Exception(WithDeviceReason(QStringLiteral("Die Seite konnte nicht begonnen werden."), *device_));
  SetPrnMapMode(1);
}

void tExtendedPrinter::EndPage() {
  CheckPrinting();
  if (!device_->EndPage()) throw Exception(QStringLiteral("Die Seite konnte nicht beendet werden."));
}

void tExtendedPrinter::EndDoc() {
  CheckPrinting();
  if (!device_->EndDoc())
    throw Exception(WithDeviceReason(QStringLiteral("Der Druckauftrag konnte nicht abgeschlossen werden."), *device_));
}

void tExtendedPrinter::Abort() {
  // Without a running job this does nothing.
  if (device_->Printing()) device_->Abort();
}

void ApplyPrinterMargins(tExtendedPrinter& printer, const tPrinterMargins& m) {
  // Each margin is checked on its own, so a refused one becomes an extra of 0 without affecting
  // the others.
  printer.SetOffsetLeft(m.Left);
  printer.SetOffsetTop(m.Top);
  printer.SetOffsetRight(m.Right);
  printer.SetOffsetBottom(m.Bottom);
}

tPrinterMargins GetPrinterMargins(const tExtendedPrinter& printer) {
  return {printer.GetOffsetLeft(), printer.GetOffsetTop(), printer.GetOffsetRight(),
          printer.GetOffsetBottom()};
}

void SetPrinterSetupDialogHook(std::function<bool(tExtendedPrinter&, bool, bool)> hook) {
  platform::noteHook("SetPrinterSetupDialogHook", static_cast<bool>(hook));
  setupDialogHook() = std::move(hook);
}

bool tExtendedPrinter::ExecuteSetupDialog(bool enableMargins, bool enablePrinterButton) {
  // Without a hook there is no dialog, and false is returned.
  if (!setupDialogHook()) return false;
  try {
    return setupDialogHook()(*this, enableMargins, enablePrinterButton);
  } catch (const Exception& e) {
    // An Exception from the hook is shown and ends as false; other exception types propagate to
    // the caller.
    ShowError(QStringLiteral("Fehler beim Anzeigen des Dialogs (Druckereinrichtung).\r") + e.Message());
  }
  return false;
}

namespace {
const QString kSection = QString::fromLatin1(kPrinterSettingsSection);
}  // namespace

tPrinterMargins ReadPrinterMargins(tBreloxCustomIniFile& ini, const tPrinterMargins& d) {
  // Each missing key falls back to the matching default.
  return {ini.ReadInteger(kSection, QStringLiteral("LinkerRand"), d.Left),
          ini.ReadInteger(kSection, QStringLiteral("ObererRand"), d.Top),
          ini.ReadInteger(kSection, QStringLiteral("RechterRand"), d.Right),
          ini.ReadInteger(kSection, QStringLiteral("UntererRand"), d.Bottom)};
}

namespace {
const QString kPaperKey = QStringLiteral("Papierformat");

// The paper of a stored name (QPageSize's key, "A4", "Letter", ...); Custom for an unknown one.
QPageSize::PageSizeId PaperOfKey(const QString& key) {
  // Every page size except Custom is compared case-insensitively, so "a4" finds A4. The first
  // match in id order wins.
  for (int id = 0; id <= QPageSize::LastPageSize; ++id) {
    const auto paper = static_cast<QPageSize::PageSizeId>(id);
    if (paper != QPageSize::Custom && QPageSize::key(paper).compare(key, Qt::CaseInsensitive) == 0) return paper;
  }
  return QPageSize::Custom;
}
}  // namespace

void ReadPrinterMargins(tBreloxCustomIniFile& ini, tExtendedPrinter& printer, const tPrinterMargins& defaults) {
  // The paper first: the margins are kept where its printable area allows them. An unknown name
  // or a paper the printer refuses leaves the paper as it is.
  const QString paper = ini.ReadString(kSection, kPaperKey, QString()).trimmed();
  if (!paper.isEmpty()) {
    const QPageSize::PageSizeId id = PaperOfKey(paper);
    if (id != QPageSize::Custom) printer.SetPageSizeId(id);
  }
  // The paper is set before the margins so each margin is checked against the new printable area.
  ApplyPrinterMargins(printer, ReadPrinterMargins(ini, defaults));
}

void WritePrinterMargins(tBreloxCustomIniFile& ini, const tExtendedPrinter& printer) {
  // The four margins, and the paper when it applies, are collected first and written to the
  // section in one call.
  platform::TIniSectionValues values;
  values.WriteInteger(QStringLiteral("LinkerRand"), printer.GetOffsetLeft());
  values.WriteInteger(QStringLiteral("ObererRand"), printer.GetOffsetTop());
  values.WriteInteger(QStringLiteral("RechterRand"), printer.GetOffsetRight());
  values.WriteInteger(QStringLiteral("UntererRand"), printer.GetOffsetBottom());
  // The paper is stored only when it was set through SetPageSizeId and is not Custom.
  if (printer.PaperChosen() && printer.GetPageSizeId() != QPageSize::Custom)
    values.WriteString(kPaperKey, QPageSize::key(printer.GetPageSizeId()));
  ini.WriteSectionValues(kSection, values.Lines());
}
