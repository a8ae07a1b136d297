#pragma once
// The printing document, base of every printout. A document owns a page recorder, knows its
// page numbers, orientation and the texts of the page header, lays out its page list when it
// is made and on Refresh, and records a page only when the preview or the printer asks for it.
//
// Documents are made through MakePrinting<T>(...), which constructs the object and then lays
// it out (the layout calls the subclass's WritePageList, which a constructor cannot).

#include <QDate>
#include <QString>
#include <QStringList>
#include <QTime>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "printing/metafilerecorder.h"

class tExtendedPrinter;

// The page numbers of one document in registration order.
class tPages {
 public:
  void AddPageNo(int32_t pageNo) { items_.push_back(pageNo); }
  int32_t GetPageNo(int index) const { return items_.at(static_cast<size_t>(index)); }
  int Count() const { return static_cast<int>(items_.size()); }
  bool Contains(int32_t pageNo) const;
  void FreeAll() { items_.clear(); }
  const std::vector<int32_t>& Items() const { return items_; }

 private:
  std::vector<int32_t> items_;
};

class tPrinting {
 public:
  tPrinting(uint8_t orientation, bool followPrinterOrientation, uint8_t marginMode);
  virtual ~tPrinting();
  tPrinting(const tPrinting&) = delete;
  tPrinting& operator=(const tPrinting&) = delete;

  QString Title;
  tPages Pages;
  std::unique_ptr<tMetaFileRecorder> Recorder;
  QString CustomerText;
  QString Caption;
  QString SubCaption;
  QString Info;  // free text for form fields; the page header does not print it
  QString SourceFileName;
  QTime PrintTime;
  QDate PrintDate;
  bool FollowPrinterOrientation = false;
  uint8_t MarginMode = 1;
  std::function<int()> OnGetTotalPageCount;
  uint8_t Orientation = 0;
  uint8_t SavedPrinterOrientation = 0;

  virtual uint8_t GetOrientation(int32_t pageNo);
  virtual int32_t GetPageRotation(int32_t pageNo);
  virtual uint8_t GetPaperSize();
  virtual QString GetTitle();
  // Registers the page numbers; runs while the measuring page is current.
  virtual void WritePageList() = 0;
  // Records one page; installed as the recorder's page request.
  virtual void WritePage(int32_t pageNo) = 0;
  virtual void Refresh();
  // Shows this document alone in the print preview; true when it was printed from there.
  virtual bool Preview();

  // Lays the document out: WritePageList on the measuring page.
  void Layout();

  tExtendedPrinter& GetPrinter() const;
  int GetPageCount() const { return Pages.Count(); }
  int GetTotalPageCount() const;
  bool SetPrinterSettings(int32_t pageNo);
  int32_t MMToPrinterPixels(double value) const;
  int32_t GetPrintOffsetX() const;
  int32_t GetPrintOffsetY() const;

  void SplitText(const QString& text, int width, QString& line, QString& rest);
  void SplitTextToList(const QString& text, int width, QStringList& lines);
  void DrawTextCenter(const tRect& rect, const QString& text);
  void DrawTextLeft(const tRect& rect, int indent, const QString& text, bool shorten);
  void DrawTextRight(const tRect& rect, int indent, const QString& text);
};

template <class T, class... Args>
std::unique_ptr<T> MakePrinting(Args&&... args) {
  auto p = std::make_unique<T>(std::forward<Args>(args)...);
  p->Layout();
  return p;
}

// The preview of a single document (installed by the print and preview dialogs); without it
// Preview shows nothing and answers false.
void SetPrintingPreviewDocumentHook(std::function<bool(tPrinting&)> hook);

// Layout cells.
void SetCellRect(tRect& rect, int x, int y, int width, int height);
void NextCellRow(tRect& rect, int height);
void NextCellColumn(tRect& rect, int width);
