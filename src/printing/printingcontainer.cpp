/*
 * Implements the document container. Documents are kept in insertion order, each with an optional
 * owning pointer, and each inserted document's total-page callback points at the container so its
 * page counts cover all documents. A page number resolves to the first document whose page list
 * holds it. Print checks the right, runs the print dialog and picks PrintAll, PrintSinglePage or
 * PrintRange. These open one printer job, pass each page to PrintPage for copies and page breaks,
 * and end the job through EndJob or abort it on an exception.
 */
#include "printing/printingcontainer.h"

#include <algorithm>
#include <functional>
#include <set>

#include "base/text/delphiformat.h"
#include "base/stream/exceptions.h"
#include "base/collections/itemcollection.h"
#include "base/lang/languagetexts.h"
#include "base/lang/messages.h"
#include "platform/hooks.h"
#include "platform/termination.h"
#include "printing/extendedprinter.h"
#include "printing/printing.h"
#include "printing/printingservices.h"

namespace {

std::function<bool(tPrintingContainer&)>& previewHook() {
  static std::function<bool(tPrintingContainer&)> hook;
  return hook;
}

}  // namespace

std::vector<int32_t> PageListFromRangeText(const QString& text) {
  tItemCollection list(50, 10);
  list.SetRangeText(text);
  std::vector<int32_t> out;
  out.reserve(static_cast<size_t>(list.Count()));
  // Numbers are taken in the order the collection holds them.
  for (int i = 0; i < list.Count(); ++i) out.push_back(list.GetInteger(i));
  return out;
}

void SetPrintingPreviewHook(std::function<bool(tPrintingContainer&)> hook) {
  platform::noteHook("SetPrintingPreviewHook", static_cast<bool>(hook));
  previewHook() = std::move(hook);
}

tPrintingContainer::tPrintingContainer() { documents_.reserve(10); }

tPrintingContainer::~tPrintingContainer() { FreeAll(); }

void tPrintingContainer::Append(tPrinting* doc, std::unique_ptr<tPrinting> owned) {
  if (!doc)
    throw EDevException(QStringLiteral("Ungültige Druckobjektinstanz."), QStringLiteral("tPrintingContainer.Insert"));
  // The callback captures this, so RemoveAll and FreeAll clear it for documents that live on.
  doc->OnGetTotalPageCount = [this] { return GetPageCount(); };
  documents_.push_back(Entry{doc, std::move(owned)});
}

void tPrintingContainer::Insert(std::unique_ptr<tPrinting> printing) {
  tPrinting* raw = printing.get();
  Append(raw, std::move(printing));
}

void tPrintingContainer::Insert(tPrinting* printing) { Append(printing, nullptr); }

std::vector<std::unique_ptr<tPrinting>> tPrintingContainer::RemoveAll() {
  std::vector<std::unique_ptr<tPrinting>> owned;
  for (Entry& e : documents_) {
    // The document no longer calls into the container once it is handed back or left with its
    // owner.
    e.doc->OnGetTotalPageCount = nullptr;
    if (e.owned) owned.push_back(std::move(e.owned));
  }
  documents_.clear();
  return owned;
}

void tPrintingContainer::FreeAll() {
  for (Entry& e : documents_)
    if (!e.owned) e.doc->OnGetTotalPageCount = nullptr;
  documents_.clear();
}

void tPrintingContainer::Refresh() {
  for (Entry& e : documents_) e.doc->Refresh();
}

bool tPrintingContainer::Preview() { return previewHook() ? previewHook()(*this) : false; }

tExtendedPrinter& tPrintingContainer::GetPrinter() const { return ApplicationPrinter(); }

int tPrintingContainer::GetPageCount() const {
  int n = 0;
  for (const Entry& e : documents_) n += e.doc->GetPageCount();
  return n;
}

tPrinting* tPrintingContainer::GetPrinting(int index) const {
  // Also catches the -1 from IndexOfPage, giving null.
  if (index < 0 || index >= GetCount()) return nullptr;
  return documents_[static_cast<size_t>(index)].doc;
}

int tPrintingContainer::IndexOfPage(int32_t pageNo) const {
  for (size_t i = 0; i < documents_.size(); ++i)
    if (documents_[i].doc->Pages.Contains(pageNo)) return static_cast<int>(i);
  return -1;
}

tPrinting* tPrintingContainer::DocumentOf(int32_t pageNo) const { return GetPrinting(IndexOfPage(pageNo)); }

QString tPrintingContainer::GetTitle() const {
  // Falls back to the first document's title, to the application title without documents, then to
  // the fixed text.
  if (!Title.isEmpty()) return Title;
  QString t = documents_.empty() ? ApplicationTitle() : documents_.front().doc->GetTitle();
  return t.isEmpty() ? QStringLiteral("BRELOX Druckauftrag") : t;
}

bool tPrintingContainer::SetPrinterSettings(int32_t pageNo) {
  tPrinting* doc = DocumentOf(pageNo);
  return doc ? doc->SetPrinterSettings(pageNo) : false;
}

void tPrintingContainer::StretchDrawPage(platform::tDeviceCanvas* canvas, int32_t pageNo,
                                         const platform::tRect& rect) {
  tPrinting* doc = DocumentOf(pageNo);
  if (!doc)
    throw EDevException::CreateFmt(
        QStringLiteral("Die Druckobjektinstanz für Seite (%D) konnte nicht ermittelt werden."), {pageNo},
        QStringLiteral("tPrintingContainer.StretchDrawPage"));
  doc->Recorder->StretchDrawPage(canvas, pageNo, rect);
}

bool tPrintingContainer::CheckPaperSize() const {
  // Also after a paper was chosen in the page set-up: a layout made for another paper is cut or
  // left short on it, and the preview says so.
  const uint8_t code = GetPrinter().GetPaperSize();
  // Every document must match the printer's current code; with no documents, all_of answers true.
  return std::all_of(documents_.begin(), documents_.end(),
                     [code](const Entry& e) { return e.doc->GetPaperSize() == code; });
}

void tPrintingContainer::PrintPage(int32_t pageNo, bool firstInJob, bool lastInJob, int copies,
                                   tPrinting* printing) {
  if (!printing)
    throw EDevException(QStringLiteral("Ungültige Druckobjektinstanz."), QStringLiteral("tPrintingContainer.PrintPage"));
  tExtendedPrinter& printer = GetPrinter();
  // Copy counts below one print one copy.
  copies = std::max(copies, 1);
  // Aborting or a termination request stops before the next copy.
  for (int copy = 1; copy <= copies && !Aborted && !platform::TerminationRequested(); ++copy) {
    // Every copy but the job's first applies the page's settings and starts a new page. With 2
    // copies of a single-page job, copy 1 ends its page and copy 2 starts a new one, leaving its
    // own end to EndDoc.
    if (!(firstInJob && copy == 1)) {
      printing->SetPrinterSettings(pageNo);
      printer.NewPage();
    }
    const int32_t rotation = printing->GetPageRotation(pageNo);
    // Only rotations 0 and 180 are drawn; any other value throws.
    if (rotation == 0)
      printing->Recorder->DrawPage(printer.GetCanvas(), pageNo, printing->GetPrintOffsetX(), printing->GetPrintOffsetY());
    else if (rotation == 180)
      printing->Recorder->RotateDrawPage(printer.GetCanvas(), pageNo, printing->GetPrintOffsetX(),
                                         printing->GetPrintOffsetY());
    else
      throw EDevException::CreateFmt(QStringLiteral("Ungültige Seitendrehung (%D)."), {rotation},
                                     QStringLiteral("tPrintingContainer.PrintPage"));
    if (!(lastInJob && copy == copies)) printer.EndPage();
  }
}

bool tPrintingContainer::EndJob(tExtendedPrinter& printer) {
  // A request to terminate the program cancels the job: nothing of it is kept (no part of a
  // PDF file, no earlier file of that name replaced), and the program ends at once.
  if (platform::TerminationRequested()) {
    // The job is aborted instead of ended, so the printer keeps nothing of it.
    printer.Abort();
    return false;
  }
  printer.EndDoc();
  return true;
}

bool tPrintingContainer::PrintSinglePage(int copies, int32_t pageNo) {
  Printing = true;
  Aborted = false;
  tExtendedPrinter& printer = GetPrinter();
  // Tracks whether the info window was opened, so the error path closes it only then.
  bool infoShown = false;
  try {
    tPrinting* doc = DocumentOf(pageNo);
    if (!doc)
      throw EDevException::CreateFmt(
          QStringLiteral("Die Druckobjektinstanz für Seite (%D) konnte nicht ermittelt werden."), {pageNo},
          QStringLiteral("tPrintingContainer.PrintSinglePage"));
    ShowInfoWindow(QStringLiteral("Dokument wird gedruckt ..."));
    infoShown = true;
    // Settings go before BeginDoc, because PrintPage skips them for the job's first copy.
    doc->SetPrinterSettings(pageNo);
    printer.BeginDoc();
    PrintPage(pageNo, true, true, copies, doc);
    // Printed is set even when termination cancelled the job.
    if (!EndJob(printer)) Aborted = true;
    Printed = true;
  } catch (...) {
    // A job that began is never left open.
    printer.Abort();
    Printing = false;
    if (infoShown) CloseInfoWindow();
    throw;
  }
  Printing = false;
  CloseInfoWindow();
  return !Aborted;
}

bool tPrintingContainer::PrintList(bool reverse, int copies, const std::vector<int32_t>& list,
                                   const QString& routine) {
  // An empty list starts no job: a message is shown and the flags are reset.
  if (list.empty()) {
    ShowError(GetLanguageText(378));
    Printing = false;
    return false;
  }
  tExtendedPrinter& printer = GetPrinter();
  const int n = static_cast<int>(list.size());
  std::unique_ptr<tPrintProgress> progress;
  try {
    // The progress window's cancel sets Aborted, which the loop checks before each step.
    progress = CreatePrintProgress(n, QStringLiteral("Dokument wird gedruckt ..."), [this] { Abort(); });
    // The job is framed by list position: the entry walked first begins it, the entry walked
    // last ends it, even when their page numbers occur again inside the list.
    for (int step = 0; step < n && !Aborted && !platform::TerminationRequested(); ++step) {
      // Reverse walks the list from its end: {1, 2, 3} prints 3, 2, 1.
      const int32_t p = list[static_cast<size_t>(reverse ? n - 1 - step : step)];
      tPrinting* doc = DocumentOf(p);
      if (!doc)
        throw EDevException::CreateFmt(
            QStringLiteral("Die Druckobjektinstanz für Seite (%D) konnte nicht ermittelt werden."), {p}, routine);
      if (progress) {
        progress->SetCaption(doc->Title);
        progress->SetText(DelphiFormat(QStringLiteral("Seite %D wird gedruckt ..."), {p}));
        progress->Step();
      }
      // The first step applies its page's settings and opens the job.
      if (step == 0) {
        doc->SetPrinterSettings(p);
        printer.BeginDoc();
      }
      PrintPage(p, step == 0, step == n - 1, copies, doc);
    }
    // If the loop stopped before any page, no job began, so only a job the printer reports as
    // running is ended.
    if (printer.Printing() && !EndJob(printer)) Aborted = true;
    Printed = true;
  } catch (...) {
    printer.Abort();
    Printing = false;
    throw;
  }
  Printing = false;
  return !Aborted;
}

bool tPrintingContainer::PrintRange(bool reverse, int copies, const QString& pageList) {
  Printing = true;
  Aborted = false;
  std::vector<int32_t> list;
  try {
    // On a parse failure, Printing is cleared and the exception is passed on.
    list = PageListFromRangeText(pageList.trimmed());
  } catch (...) {
    Printing = false;
    throw;
  }
  return PrintList(reverse, copies, list, QStringLiteral("tPrintingContainer.PrintRange"));
}

bool tPrintingContainer::PrintAll(bool reverse, int copies) {
  Printing = true;
  Aborted = false;
  // The set drops duplicates and sorts, so PrintAll prints each page number once in ascending
  // order, not in document order.
  std::set<int32_t> all;
  for (const Entry& e : documents_)
    for (int32_t p : e.doc->Pages.Items()) all.insert(p);
  return PrintList(reverse, copies, std::vector<int32_t>(all.begin(), all.end()),
                   QStringLiteral("tPrintingContainer.PrintAll"));
}

bool tPrintingContainer::Print(int32_t pageNo) {
  if (!CanPrint()) {
    ShowInfo(QStringLiteral("Sie besitzen keine Berechtigung zum Ausdrucken."));
    return false;
  }
  try {
    tPrintDialogChoice choice;
    // A cancelled dialog prints nothing and answers false.
    if (!RunPrintDialog(GetPrinter().GetPrinterName(), choice)) return false;
    // The title is set before the job begins.
    GetPrinter().SetTitle(GetTitle());
    // 0 prints all pages, 1 the page passed in, and 2 the range text.
    switch (choice.Option) {
      case 0: return PrintAll(choice.Reverse, choice.Copies);
      case 1: return PrintSinglePage(choice.Copies, pageNo);
      case 2: return PrintRange(choice.Reverse, choice.Copies, choice.RangeText);
      default:
        throw Exception(DelphiFormat(QStringLiteral("Ungültige Option %D (tPrintingContainer.Print)."), {choice.Option}));
    }
  } catch (const Exception& e) {
    ShowError(QStringLiteral("Fehler beim Drucken.\r") + e.Message());
  } catch (const std::exception& e) {
    ShowError(QStringLiteral("Fehler beim Drucken.\r") + QString::fromUtf8(e.what()));
  }
  return false;
}
