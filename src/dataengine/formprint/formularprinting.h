#pragma once
// The form print engine: a print layout and a sequence of data objects become a print
// document of the printing framework. The data objects come one after the other from the
// caller's OnGetNextData. Without a table every data object gets pages of its own with all of
// the layout's objects (long texts continue on further pages); with a table the rows are the
// data objects (data-row mode) or the list entries of each data object (list-row mode), with
// block headers, footers carrying running sums over page breaks, and frames around blocks.
// Input queries are asked once before the first page.
//
// A job is made in two phases, because the layout needs the complete object (a subclass's
// data supplier included): the constructor only stores the fields, CreateEx / Create<T> then
// lays out the pages and sets the application printer's offsets from the layout's margins.
// Those offsets are restored when the last job alive is freed.
//
// Coordinates are tenths of a millimetre, y downward. A row, a block header and a footer
// below the rows are printed moved by a vertical offset Y measured from their designed place.
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "dataengine/printlayout/printingobject.h"
#include "printing/printingex.h"

class tPrintingVersion;
class tPrintingTableObject;
class tPrintingTablePart;
class tPrintingInputQueryInfos;
class tSumObjectInfos;
class tExtTextInfos;
class tFormularPrinting;

// Per data class: whether a new block of that class starts a new page. The first item with a
// class number decides; a class without an item never breaks.
struct tPageBreakItem {
  uint16_t ClassNo = 0;
  uint8_t PageBreak = 0;
};
using tPageBreakList = std::vector<tPageBreakItem>;

// Delivers the data objects. next true: the object after the one of tag (tag nil: the first)
// with a new tag for it put into newTag, nil when there is none. next false: the object of
// tag again, nil when it cannot be delivered. With FreeData the job takes over every object
// delivered and frees it after use; otherwise the objects stay the caller's.
using tGetNextDataEvent =
    std::function<tStreamable*(tInstanceInfo* tag, bool next, std::unique_ptr<tInstanceInfo>& newTag)>;
// May replace the text of a system field after the job computed it.
using tGetSystemFieldTextEvent = std::function<void(uint8_t number, QString& text)>;
// May veto a field value: false with an error text and code.
using tCheckFieldValueEvent =
    std::function<bool(tFieldPath* path, tDataFieldAttributes* attributes, QString& errorText, QString& errorCode)>;

// One page of a form print job: the print parts placed on it, and a cache of the data object
// of the last tag asked for while the page is drawn.
class tFormularPrintingPage : public tPrintingPage, public IFormularPrintPage {
 public:
  tFormularPrintingPage(tFormularPrinting* job, int32_t pageNo);
  ~tFormularPrintingPage() override;

  // The orientation code of the layout's form type (1 portrait, 2 landscape).
  uint8_t GetOrientation() override;
  // Sets the job's title and info texts from the layout, draws the page header when the
  // layout asks for it and prints every part in order; the data cache is released before and
  // after, also after an error.
  void Draw() override;

  // The data object of tag: the cached one when tag is the cached tag, else fetched again
  // through the job (the cached object is freed first when the job frees data).
  tStreamable* GetDataObject(tInstanceInfo* tag) override;
  void ReleaseData();

  tFormularPrintingPart* AddPart(tPrintingObject* object, tInstanceInfo* tag, int32_t x, int32_t y,
                                 int32_t listIndex, int32_t sumIndex);
  tFormularPrintingPart* AddFramePart(tPrintingObject* object, const platform::tRect& rect, int32_t color,
                                      int32_t width);
  tFormularPrintingPart* AddTablePart(tPrintingObject* object, tInstanceInfo* tag, int32_t y, int32_t listIndex,
                                      int32_t sumIndex);
  // Nil outside the list.
  tFormularPrintingPart* GetPart(int index) const;
  int PartCount() const { return static_cast<int>(Parts.size()); }

  // IFormularPrintPage
  tMetaFileRecorder* GetRecorder() override;
  int32_t GetPageNo() const override { return PageNo; }
  bool CheckFieldValue(tFieldPath* path, tDataFieldAttributes* attributes, QString& errorText,
                       QString& errorCode) override;
  void SystemFieldText(uint8_t number, QString& text) override;
  void GetSystemFieldText(const tFormularPrintingPart& part, tPrintingSystemField* field, QString& text) override;
  tExtTextPageInfo* FindExtTextPage(tPrintingField* field, int32_t pageNo) override;
  void KeepMediaItem(std::unique_ptr<tMediaItem> item) override;
  bool FirstPictureError(const QString& fileName) override;

  tFormularPrinting* Job;
  std::vector<std::unique_ptr<tFormularPrintingPart>> Parts;
  tStreamable* CurrentData = nullptr;
  tInstanceInfo* CurrentTag = nullptr;

 private:
  std::unique_ptr<tStreamable> ownedData_;  // CurrentData when the job frees data
};

// A frame around a table block.
class tFormularPrintingFramePart : public tFormularPrintingPart {
 public:
  tFormularPrintingFramePart(IFormularPrintPage* page, tPrintingObject* table, const platform::tRect& rect,
                             int32_t color, int32_t width);
  // Frames the normalised FrameRect moved by (X, Y).
  void Print() override;

  platform::tRect FrameRect;
  int32_t FrameColor;
  int32_t FrameWidth;
};

// A header, row or footer of a list-row table: its data fields show list entry ListIndex.
class tFormularPrintingTablePart : public tFormularPrintingPart {
 public:
  using tFormularPrintingPart::tFormularPrintingPart;
  void Print() override;
};

class tFormularPrinting : public tPrintingEx {
 public:
  // Makes and lays out a job. RequireEvent without OnGetNextData raises "Ungültige
  // Ereignisbearbeitungsfunktion.". The page-break list is not owned and may be nil.
  static std::unique_ptr<tFormularPrinting> CreateEx(uint8_t orientation, tPrintingVersion* printingVersion,
                                                     tGetNextDataEvent onGetNextData, bool freeData,
                                                     const tPageBreakList* pageBreakList, int32_t firstPageNo,
                                                     bool keepBlockTogether, bool requireEvent);
  // The same for a subclass: constructs T from args, then lays it out.
  template <class T, class... Args>
  static std::unique_ptr<T> Create(Args&&... args) {
    std::unique_ptr<T> job(new T(std::forward<Args>(args)...));
    static_cast<tFormularPrinting*>(job.get())->FinishCreate();
    return job;
  }
  ~tFormularPrinting() override;

  // The paper size of the layout's form type.
  uint8_t GetPaperSize() override;
  void WritePageList() override;
  // The page number after the last page of the last layout (FirstPageNo without data).
  int32_t GetNextPageNo() const { return nextPageNo_; }

  virtual void InsertFrameParts(tFormularPrintingPage* page, tInstanceInfo* tag);
  virtual bool InsertPageParts(tFormularPrintingPage* page, tInstanceInfo* tag, bool first);
  tStreamable* GetDataObject(tInstanceInfo* tag, bool next, std::unique_ptr<tInstanceInfo>& newTag);
  bool CheckFieldValue(tFieldPath* path, tDataFieldAttributes* attributes, QString& errorText, QString& errorCode);
  void SystemFieldText(uint8_t number, QString& text);
  tFormularPrintingPage* NewPage(int32_t& pageNo);
  // Whether the page-break list asks a new page for a class.
  bool AsksPageBreak(uint16_t classNo) const;

  tPrintingVersion* PrintingVersion = nullptr;  // not owned
  std::vector<std::unique_ptr<tInstanceInfo>> DataTags;
  bool FreeData = false;
  int32_t BlockGap = 50;
  const tPageBreakList* PageBreakList = nullptr;  // not owned
  bool KeepBlockTogether = false;
  std::unique_ptr<tPrintingInputQueryInfos> InputQueries;
  std::unique_ptr<tSumObjectInfos> Sums;
  std::unique_ptr<tExtTextInfos> ExtTexts;
  int32_t FirstPageNo = 0;
  tGetNextDataEvent OnGetNextData;
  tGetSystemFieldTextEvent OnGetSystemFieldText;
  tCheckFieldValueEvent OnCheckFieldValue;

 protected:
  // The first phase: the fields and the empty document; no layout yet.
  tFormularPrinting(uint8_t orientation, tPrintingVersion* printingVersion, tGetNextDataEvent onGetNextData,
                    bool freeData, const tPageBreakList* pageBreakList, int32_t firstPageNo, bool keepBlockTogether,
                    bool requireEvent);
  // The second phase: the layout, then the printer's offsets from the layout's margins.
  void FinishCreate();

 private:
  friend class tFormularPrintingPage;
  struct TableLayout;
  int32_t WritePages();
  int32_t WriteDataRows(tPrintingTableObject& table);
  int32_t WriteListRows(tPrintingTableObject& table);
  int32_t ListEntryCount(tPrintingTableObject& table, tStreamable* data);
  void TakeTag(std::unique_ptr<tInstanceInfo>& tag);

  int32_t nextPageNo_ = 0;
  bool offsetsTaken_ = false;  // this job set the printer's offsets and restores them
  std::vector<std::unique_ptr<tMediaItem>> keptMedia_;
  std::set<QString> pictureErrors_;
};
