#pragma once
// A set of printing documents treated as one: pages numbered as one sequence over all
// documents (each document registers its own, distinct numbers), one print job for all
// pages, one page or a page list, forward or reversed, with copies. Printing needs the
// printing right of the current user.

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/printing/canvas.h"

class tPrinting;
class tExtendedPrinter;

class tPrintingContainer {
 public:
  tPrintingContainer();
  virtual ~tPrintingContainer();
  tPrintingContainer(const tPrintingContainer&) = delete;
  tPrintingContainer& operator=(const tPrintingContainer&) = delete;

  bool Printing = false;
  bool Aborted = false;
  bool Printed = false;
  // The job's title (the PDF printer's file name); empty: the first document's title.
  QString Title;

  virtual void Refresh();
  // The print preview of the container (installed by the preview dialog); false without it.
  virtual bool Preview();
  virtual bool Print(int32_t pageNo);

  // Appends a document the container owns from now on.
  void Insert(std::unique_ptr<tPrinting> printing);
  // Appends a document that stays with its owner; the owner calls RemoveAll before freeing it.
  void Insert(tPrinting* printing);
  // Forgets every document without freeing those that belong to someone else; the documents
  // the container owned are handed back.
  std::vector<std::unique_ptr<tPrinting>> RemoveAll();
  // Frees the documents the container owns and forgets the others.
  void FreeAll();

  tExtendedPrinter& GetPrinter() const;
  int GetPageCount() const;
  int GetCount() const { return static_cast<int>(documents_.size()); }
  tPrinting* GetPrinting(int index) const;
  int IndexOfPage(int32_t pageNo) const;
  QString GetTitle() const;
  bool SetPrinterSettings(int32_t pageNo);
  void StretchDrawPage(platform::tDeviceCanvas* canvas, int32_t pageNo, const platform::tRect& rect);
  // Whether every document's paper-size code is the printer's (true without documents); a paper
  // chosen in the page set-up counts like any other.
  bool CheckPaperSize() const;
  void Abort() { Aborted = true; }

  // Prints the copies of one page inside a running job. FirstInJob: the job's first page,
  // opened when the job began; LastInJob: the job's last page, closed when the job ends.
  void PrintPage(int32_t pageNo, bool firstInJob, bool lastInJob, int copies, tPrinting* printing);
  bool PrintSinglePage(int copies, int32_t pageNo);
  bool PrintRange(bool reverse, int copies, const QString& pageList);
  bool PrintAll(bool reverse, int copies);

 private:
  struct Entry {
    tPrinting* doc;
    std::unique_ptr<tPrinting> owned;
  };
  void Append(tPrinting* doc, std::unique_ptr<tPrinting> owned);
  tPrinting* DocumentOf(int32_t pageNo) const;
  bool PrintList(bool reverse, int copies, const std::vector<int32_t>& list, const QString& routine);
  // Ends the running job; false when a request to terminate the program cancelled it instead.
  bool EndJob(tExtendedPrinter& printer);

  std::vector<Entry> documents_;
};

// The page numbers of a page-list text: sections separated by ";", a section "a-b" adds a to
// b in ascending order, a single number adds itself; in the order written.
std::vector<int32_t> PageListFromRangeText(const QString& text);

// The preview of a container (installed by the preview dialog).
void SetPrintingPreviewHook(std::function<bool(tPrintingContainer&)> hook);
