/*
 * Implements the base printing document. The constructor configures the shared application printer
 * and a page recorder whose page requests call the subclass's WritePage. Layout runs WritePageList
 * on the recorder's measuring page, and Refresh clears both and lays out again. The printer
 * orientation in force when the document was made is saved, and the destructor restores it. The
 * remaining methods convert measures and place or wrap text in cell rectangles, with the
 * recorder's text metrics deciding every width.
 */
#include "printing/printing.h"

#include <algorithm>
#include <cmath>

#include "base/text/fileroutines.h"
#include "base/stream/exceptions.h"
#include "platform/hooks.h"
#include "printing/extendedprinter.h"
#include "printing/printingservices.h"

namespace {
std::function<bool(tPrinting&)>& previewDocumentHook() {
  // A function-local static, so the single hook shared by all documents exists on first use.
  static std::function<bool(tPrinting&)> hook;
  return hook;
}
}  // namespace

void SetPrintingPreviewDocumentHook(std::function<bool(tPrinting&)> hook) {
  platform::noteHook("SetPrintingPreviewDocumentHook", static_cast<bool>(hook));
  previewDocumentHook() = std::move(hook);
}

bool tPages::Contains(int32_t pageNo) const {
  return std::find(items_.begin(), items_.end(), pageNo) != items_.end();
}

tPrinting::tPrinting(uint8_t orientation, bool followPrinterOrientation, uint8_t marginMode) {
  CustomerText = ApplicationCustomerText();
  tExtendedPrinter& printer = GetPrinter();
  printer.MarginMode = marginMode;
  printer.MeasureMapMode = 2;
  printer.PrintMapMode = 1;
  Recorder = std::make_unique<tMetaFileRecorder>();
  // The recorder uses the measuring map mode set on the printer just above.
  Recorder->MapMode = printer.MeasureMapMode;
  Recorder->Printer = &printer;
  // The callback captures this; the recorder is owned by the document and is reset first in the
  // destructor.
  Recorder->OnRequestPage = [this](int32_t pageNo) {
    try {
      WritePage(pageNo);
    } catch (...) {
      // A page that failed half-way is dropped, so that later pages can still be recorded.
      Recorder->DiscardPage();
      throw;
    }
  };
  Title = ApplicationTitle();
  Orientation = orientation;
  FollowPrinterOrientation = followPrinterOrientation;
  MarginMode = marginMode;
  PrintTime = QTime::currentTime();
  PrintDate = QDate::currentDate();
  // The printer's orientation is saved before the document's own is forced on it; the destructor
  // puts it back.
  SavedPrinterOrientation = printer.GetOrientation();
  printer.SetOrientation(orientation);
}

tPrinting::~tPrinting() {
  // The recorder, which holds the page callback, goes before the pages and the orientation are
  // touched.
  Recorder.reset();
  Pages.FreeAll();
  try {
    GetPrinter().SetOrientation(SavedPrinterOrientation);
  } catch (const std::exception&) {
    // A destructor reports nothing; the printer keeps the orientation it has.
  }
}

void tPrinting::Layout() {
  Recorder->StartTestPage();
  try {
    WritePageList();
  } catch (...) {
    // The measuring page is closed on both paths, and the exception is passed on.
    Recorder->EndTestPage();
    throw;
  }
  Recorder->EndTestPage();
}

tExtendedPrinter& tPrinting::GetPrinter() const { return ApplicationPrinter(); }

uint8_t tPrinting::GetOrientation(int32_t) { return Orientation; }
int32_t tPrinting::GetPageRotation(int32_t) { return 0; }
uint8_t tPrinting::GetPaperSize() { return 2; }

QString tPrinting::GetTitle() {
  // Tries the source file name without its folder, then the application title, then the fixed
  // text.
  QString t = FileNameWithoutFolder(SourceFileName);
  if (t.isEmpty()) t = ApplicationTitle();
  if (t.isEmpty()) t = QStringLiteral("BRELOX Druckauftrag");
  return t;
}

void tPrinting::Refresh() {
  Recorder->Clear();
  Pages.FreeAll();
  tExtendedPrinter& printer = GetPrinter();
  // When following the printer, its orientation becomes both the document's and the one restored
  // later; otherwise the document's orientation is forced back onto the printer.
  if (FollowPrinterOrientation) {
    Orientation = printer.GetOrientation();
    SavedPrinterOrientation = printer.GetOrientation();
  } else {
    printer.SetOrientation(Orientation);
  }
  Layout();
}

bool tPrinting::Preview() {
  return previewDocumentHook() ? previewDocumentHook()(*this) : false;
}

int tPrinting::GetTotalPageCount() const {
  // Inside a container the callback answers the container's total, and alone the document's own
  // count.
  return OnGetTotalPageCount ? OnGetTotalPageCount() : GetPageCount();
}

bool tPrinting::SetPrinterSettings(int32_t pageNo) {
  tExtendedPrinter& printer = GetPrinter();
  // True only when the orientation or the margin mode had to be changed.
  bool changed = false;
  const uint8_t o = GetOrientation(pageNo);
  if (printer.GetOrientation() != o) {
    printer.SetOrientation(o);
    changed = true;
  }
  if (printer.MarginMode != MarginMode) {
    printer.MarginMode = MarginMode;
    changed = true;
  }
  return changed;
}

int32_t tPrinting::MMToPrinterPixels(double value) const {
  // The value is taken in tenths of a millimetre, and dividing by 254 gives inches: 254 at 600
  // pixels per inch gives 600 pixels.
  return static_cast<int32_t>(std::lrint(value / 254.0 * GetPrinter().GetPixelsPerInchX()));
}

int32_t tPrinting::GetPrintOffsetX() const {
  const tExtendedPrinter& p = GetPrinter();
  // Only margin mode 1 shifts the output by the printer's extra margin.
  return p.MarginMode == 1 ? MMToPrinterPixels(p.ExtraLeft) : 0;
}

int32_t tPrinting::GetPrintOffsetY() const {
  const tExtendedPrinter& p = GetPrinter();
  return p.MarginMode == 1 ? MMToPrinterPixels(p.ExtraTop) : 0;
}

void tPrinting::SplitText(const QString& text, int width, QString& line, QString& rest) {
  line = text;
  rest.clear();
  // When the whole text fits, line holds all of it and rest is empty.
  if (Recorder->TextWidth(text) <= width) return;
  while (!line.isEmpty() && Recorder->TextWidth(line) > width) line.chop(1);
  // A head of two characters or fewer is not used, and the whole text is returned as one overlong
  // line.
  if (line.size() <= 2) {
    line = text;
    rest.clear();
    return;
  }
  // 1-based position of the last separator; the separator stays at the end of the line.
  const qsizetype p = std::max({line.lastIndexOf(u' '), line.lastIndexOf(u'-'), line.lastIndexOf(u'.')}) + 1;
  // With no separator, p is 0 and the line stays cut mid-word. For a head "abc def-g", p is 8, so
  // the line becomes "abc def-".
  if (p > 2 && p <= line.size()) line.truncate(p);
  // The rest starts right after the kept line, so no character is lost or repeated.
  rest = text.mid(line.size());
}

void tPrinting::SplitTextToList(const QString& text, int width, QStringList& lines) {
  QString remaining = text;
  for (;;) {
    // Each pass measures the remaining text, and the loop ends once it fits.
    if (Recorder->TextWidth(remaining) <= width) {
      lines << remaining;
      return;
    }
    QString line, rest;
    SplitText(remaining, width, line, rest);
    lines << line;
    if (rest.isEmpty()) return;  // a head of 2 characters or fewer took the whole text
    remaining = rest;
  }
}

void tPrinting::DrawTextCenter(const tRect& rect, const QString& text) {
  // Absolute sizes let rectangles with swapped edges measure the same.
  const int cw = std::abs(rect.Right - rect.Left);
  const int ch = std::abs(rect.Bottom - rect.Top);
  const int tw = Recorder->TextWidth(text);
  const int th = Recorder->TextHeight(text);
  // Vertically centred: the top plus half the free height.
  const int y = rect.Top + std::abs(ch - th) / 2;
  // Text wider than the cell less 10 units on each side starts at the left inset instead of being
  // centred.
  if (tw > cw - 20) {
    const tRect r{rect.Left + 10, rect.Top, rect.Right - 10, rect.Bottom};
    Recorder->TextRect(r, r.Left, y, text);
  } else {
    // A cell 200 wide with text 100 wide starts the text at Left + 50.
    Recorder->TextRect(rect, rect.Left + std::abs(cw - tw) / 2, y, text);
  }
}

void tPrinting::DrawTextLeft(const tRect& rect, int indent, const QString& text, bool shorten) {
  tRect r = rect;
  // The indent is taken off the right edge and added to the left start, so both sides keep it.
  r.Right -= indent;
  QString t = text;
  // The shortened text gets one unit less than the narrowed width.
  if (shorten) Recorder->ShortenText(text, std::abs(r.Right - r.Left) - 1, t);
  const int ch = std::abs(rect.Bottom - rect.Top);
  Recorder->TextRect(r, r.Left + indent, rect.Top + std::abs(ch - Recorder->TextHeight(t)) / 2, t);
}

void tPrinting::DrawTextRight(const tRect& rect, int indent, const QString& text) {
  tRect r = rect;
  r.Left += indent;
  const int ch = std::abs(rect.Bottom - rect.Top);
  // The reference point is the right edge of the narrowed rectangle, less the indent once more.
  Recorder->TextRect(r, r.Right - indent, rect.Top + std::abs(ch - Recorder->TextHeight(text)) / 2, text);
}

void SetCellRect(tRect& rect, int x, int y, int width, int height) {
  // Turns an origin and a size into edges.
  rect = tRect{x, y, x + width, y + height};
}

void NextCellRow(tRect& rect, int height) {
  // The next row starts at the previous bottom edge, so rows join without gaps.
  rect.Top = rect.Bottom;
  rect.Bottom += height;
}

void NextCellColumn(tRect& rect, int width) {
  rect.Left = rect.Right;
  rect.Right += width;
}
