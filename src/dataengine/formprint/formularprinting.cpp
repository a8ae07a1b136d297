/*
 * Form print jobs in page mode. WritePageList clears the previous layout and asks the input
 * queries. It then picks one of three ways to lay out pages. In page mode each data object gets
 * its own pages. A table prints one row per data object or one row per list entry, grouped into
 * blocks with header, footer and frame. The parts record which layout object prints at which
 * offset for which data tag. Draw later prints them, fetching data objects through the job's
 * callback one tag at a time. A process-wide record saves the printer's extra offsets while form
 * jobs set margins, and restores them when the last such job is freed.
 */
#include "dataengine/formprint/formularprinting.h"

#include <QCoreApplication>
#include <algorithm>

#include "base/fields/datavalue.h"
#include "base/fields/fieldpath.h"
#include "base/stream/exceptions.h"
#include "dataengine/formgeometry.h"
#include "dataengine/formprint/exttextinfos.h"
#include "dataengine/formprint/formdatetexts.h"
#include "dataengine/formprint/layoutwalk.h"
#include "dataengine/formprint/printinginputqueryinfos.h"
#include "dataengine/formprint/sumobjectinfos.h"
#include "dataengine/formroutines.h"
#include "dataengine/forms/formularclass.h"
#include "dataengine/forms/formulartype.h"
#include "dataengine/forms/printingversion.h"
#include "dataengine/forms/subclassinfos.h"
#include "dataengine/printlayout/printingfield.h"
#include "dataengine/printlayout/printingtable.h"
#include "frame/userlist.h"
#include "media/mediaitem.h"
#include "printing/extendedprinter.h"
#include "printing/header.h"

using platform::tRect;

namespace {

// Exceptions raised while writing the page list, including by the table footer, use this name.
const QString kWritePageList = QStringLiteral("tFormularPrinting.WritePageList");

// The application printer's extra offsets as they were before the first job alive set its
// layout's margins; put back when the last such job is freed.
struct SavedOffsets {
  // The number of live jobs that set margins on printer; the offsets are restored when it drops to
  // 0.
  int live = 0;
  tExtendedPrinter* printer = nullptr;
  // Holds Left, Top, Right and Bottom, in that order.
  int32_t extra[4] = {};
};
SavedOffsets& savedOffsets() {
  static SavedOffsets s;
  return s;
}

// Taking the smaller value gives the upper edge even when Top and Bottom are reversed.
int32_t TopOf(const tPrintingObject& o) { return std::min(o.Bounds.Top, o.Bounds.Bottom); }

}  // namespace

// ------------------------------------------------------------------ parts

tFormularPrintingFramePart::tFormularPrintingFramePart(IFormularPrintPage* page, tPrintingObject* table,
                                                       const tRect& rect, int32_t color, int32_t width)
    : tFormularPrintingPart(page, table, nullptr, 0, 0, 0, -1), FrameRect(rect), FrameColor(color),
      FrameWidth(width) {}

void tFormularPrintingFramePart::Print() {
  tMetaFileRecorder* rec = Page->GetRecorder();
  // Without a recorder there is nothing to print into, so the frame is skipped.
  if (!rec) return;
  PrintFrame(rec, MoveRect(NormalizedRect(FrameRect), X, Y), ColorFromColorRef(FrameColor), FrameWidth);
}

void tFormularPrintingTablePart::Print() {
  // The table part object is shared by all rows, so this part's list index is set on it before the
  // base Print renders it.
  if (auto* part = dynamic_cast<tPrintingTablePart*>(PrintObject)) part->SetListIndex(ListIndex);
  tFormularPrintingPart::Print();
}

// ------------------------------------------------------------------ tFormularPrintingPage

tFormularPrintingPage::tFormularPrintingPage(tFormularPrinting* job, int32_t pageNo)
    : tPrintingPage(job, pageNo, 0), Job(job) {}

tFormularPrintingPage::~tFormularPrintingPage() {
  Parts.clear();
  // Drops the cached data object and frees it when the job owns data.
  ReleaseData();
}

uint8_t tFormularPrintingPage::GetOrientation() {
  // Without a printing version the page falls back to the base orientation.
  if (Job->PrintingVersion) return static_cast<uint8_t>(GetFormularOrientation(Job->PrintingVersion->Owner));
  return tPrintingPage::GetOrientation();
}

void tFormularPrintingPage::Draw() {
  tPrintingVersion* version = Job->PrintingVersion;
  if (version) {
    // Copying the version's header texts into the job lets system fields 9 and 10 show them on
    // this page.
    Job->Caption = version->HeaderTitle;
    Job->Info = version->HeaderHeading;
  }
  // The data cache is released before drawing, on an exception before it is rethrown, and after
  // drawing. A data object therefore never outlives one Draw.
  ReleaseData();
  try {
    if (version && version->ShowHeader) {
      const tExtendedPrinter& printer = Job->GetPrinter();
      const int32_t pageWidth = version->Owner ? version->Owner->PageWidth : 0;
      // The header width is the page width minus the printer's left and right offsets. For
      // example, 2100 - 200 - 100 gives 1800.
      DrawBRELOXHeader(*Job, PageNo, pageWidth - printer.GetOffsetLeft() - printer.GetOffsetRight());
    }
    for (auto& part : Parts) part->Print();
  } catch (...) {
    ReleaseData();
    throw;
  }
  ReleaseData();
}

tStreamable* tFormularPrintingPage::GetDataObject(tInstanceInfo* tag) {
  // Parts with the same tag share one fetched object; a nil tag never matches and always fetches
  // again.
  if (tag && tag == CurrentTag) return CurrentData;
  ReleaseData();
  std::unique_ptr<tInstanceInfo> unused;
  // The callback is asked with next false; any new tag it hands back is dropped when unused goes
  // out of scope.
  CurrentData = Job->GetDataObject(tag, false, unused);
  CurrentTag = tag;
  // The page owns the object only when the job frees data; otherwise the callback keeps ownership.
  if (Job->FreeData) ownedData_.reset(CurrentData);
  return CurrentData;
}

void tFormularPrintingPage::ReleaseData() {
  ownedData_.reset();
  CurrentData = nullptr;
  CurrentTag = nullptr;
}

tFormularPrintingPart* tFormularPrintingPage::AddPart(tPrintingObject* object, tInstanceInfo* tag, int32_t x,
                                                      int32_t y, int32_t listIndex, int32_t sumIndex) {
  // Parts owns the part; the returned pointer stays valid while the page keeps its parts.
  Parts.push_back(std::make_unique<tFormularPrintingPart>(this, object, tag, x, y, listIndex, sumIndex));
  return Parts.back().get();
}

tFormularPrintingPart* tFormularPrintingPage::AddFramePart(tPrintingObject* object, const tRect& rect,
                                                           int32_t color, int32_t width) {
  Parts.push_back(std::make_unique<tFormularPrintingFramePart>(this, object, rect, color, width));
  return Parts.back().get();
}

tFormularPrintingPart* tFormularPrintingPage::AddTablePart(tPrintingObject* object, tInstanceInfo* tag, int32_t y,
                                                           int32_t listIndex, int32_t sumIndex) {
  // Table parts are always placed at x 0; only their vertical offset varies.
  Parts.push_back(std::make_unique<tFormularPrintingTablePart>(this, object, tag, 0, y, listIndex, sumIndex));
  return Parts.back().get();
}

tFormularPrintingPart* tFormularPrintingPage::GetPart(int index) const {
  if (index < 0 || index >= PartCount()) return nullptr;
  return Parts[static_cast<size_t>(index)].get();
}

tMetaFileRecorder* tFormularPrintingPage::GetRecorder() { return Job->Recorder.get(); }

bool tFormularPrintingPage::CheckFieldValue(tFieldPath* path, tDataFieldAttributes* attributes, QString& errorText,
                                            QString& errorCode) {
  return Job->CheckFieldValue(path, attributes, errorText, errorCode);
}

void tFormularPrintingPage::SystemFieldText(uint8_t number, QString& text) { Job->SystemFieldText(number, text); }

void tFormularPrintingPage::GetSystemFieldText(const tFormularPrintingPart& part, tPrintingSystemField* field,
                                               QString& text) {
  text.clear();
  if (!field) return;
  // Dates are taken when the page is drawn, while times come from the job's PrintTime. Fields 11
  // and 14 use this part's list and sum indexes. Unknown numbers leave the text empty.
  switch (field->SystemFieldNo) {
    case 0: text = FormDateText(QDate::currentDate(), false); break;
    case 1: text = FormDateText(QDate::currentDate(), true); break;
    case 2: text = FormTimeText(Job->PrintTime, false); break;
    case 3: text = FormTimeText(Job->PrintTime, true); break;
    case 4: text = QString::number(PageNo); break;
    case 5: text = QString::number(Job->GetTotalPageCount()); break;
    case 6: text = Job->SourceFileName; break;
    case 7: text = Job->CustomerText; break;
    case 8: text = Job->SubCaption; break;
    case 9: text = Job->Caption; break;
    case 10: text = Job->Info; break;
    case 11: text = QString::number(part.ListIndex); break;
    case 12:
      if (TUserList* users = ApplicationUserList()) text = users->GetCurrentUserName();
      break;
    case 13:
      if (Job->InputQueries) Job->InputQueries->GetText(field, text);
      break;
    case 14:
      if (Job->Sums) Job->Sums->GetText(field, part.SumIndex, text);
      break;
    default: break;
  }
}

tExtTextPageInfo* tFormularPrintingPage::FindExtTextPage(tPrintingField* field, int32_t pageNo) {
  return Job->ExtTexts ? Job->ExtTexts->FindPageInfo(field, pageNo) : nullptr;
}

void tFormularPrintingPage::KeepMediaItem(std::unique_ptr<tMediaItem> item) {
  // The job keeps the media items until it is destroyed; a nil item is ignored.
  if (item) Job->keptMedia_.push_back(std::move(item));
}

bool tFormularPrintingPage::FirstPictureError(const QString& fileName) {
  // True only the first time a file name is reported during this job.
  return Job->pictureErrors_.insert(fileName).second;
}

// ------------------------------------------------------------------ tFormularPrinting

tFormularPrinting::tFormularPrinting(uint8_t orientation, tPrintingVersion* printingVersion,
                                     tGetNextDataEvent onGetNextData, bool freeData,
                                     const tPageBreakList* pageBreakList, int32_t firstPageNo,
                                     bool keepBlockTogether, bool requireEvent)
    : tPrintingEx(orientation, true, 0) {
  // A job made without requireEvent may have no callback; it then gets no data objects and lays
  // out no data pages.
  if (requireEvent && !onGetNextData)
    throw EDevException(QStringLiteral("Ungültige Ereignisbearbeitungsfunktion."),
                        QStringLiteral("tFormularPrinting.CreateEx"));
  PrintingVersion = printingVersion;
  // The query, sum and long-text helpers exist only with a printing version. WritePageList raises
  // before using them when there is none.
  if (printingVersion) {
    InputQueries = tInputQueryInfos::Create<tPrintingInputQueryInfos>(printingVersion);
    Sums = std::make_unique<tSumObjectInfos>(printingVersion);
    ExtTexts = std::make_unique<tExtTextInfos>(printingVersion);
  }
  FreeData = freeData;
  // The vertical gap added after every table block before the next one starts.
  BlockGap = 50;
  PageBreakList = pageBreakList;
  KeepBlockTogether = keepBlockTogether;
  FirstPageNo = firstPageNo;
  nextPageNo_ = firstPageNo;
  OnGetNextData = std::move(onGetNextData);
}

std::unique_ptr<tFormularPrinting> tFormularPrinting::CreateEx(uint8_t orientation,
                                                               tPrintingVersion* printingVersion,
                                                               tGetNextDataEvent onGetNextData, bool freeData,
                                                               const tPageBreakList* pageBreakList,
                                                               int32_t firstPageNo, bool keepBlockTogether,
                                                               bool requireEvent) {
  std::unique_ptr<tFormularPrinting> job(new tFormularPrinting(orientation, printingVersion,
                                                               std::move(onGetNextData), freeData, pageBreakList,
                                                               firstPageNo, keepBlockTogether, requireEvent));
  // Layout and margin setup run in a separate step once the job object is fully constructed.
  job->FinishCreate();
  return job;
}

void tFormularPrinting::FinishCreate() {
  Layout();
  if (!PrintingVersion) return;
  tExtendedPrinter& printer = GetPrinter();
  SavedOffsets& saved = savedOffsets();
  // Offsets are saved only by the first live job on a printer. For example, job A saves and makes
  // live 1, and job B on the same printer only makes live 2. Freeing B gives 1, and freeing A
  // gives 0 and restores the saved offsets.
  if (saved.live == 0 || saved.printer != &printer) {
    saved.printer = &printer;
    saved.live = 0;
    saved.extra[0] = printer.ExtraLeft;
    saved.extra[1] = printer.ExtraTop;
    saved.extra[2] = printer.ExtraRight;
    saved.extra[3] = printer.ExtraBottom;
  }
  ++saved.live;
  offsetsTaken_ = true;
  // The version's margins become the printer's offsets for as long as this job lives.
  printer.SetOffsetLeft(PrintingVersion->MarginLeft);
  printer.SetOffsetTop(PrintingVersion->MarginTop);
  printer.SetOffsetRight(PrintingVersion->MarginRight);
  printer.SetOffsetBottom(PrintingVersion->MarginBottom);
}

tFormularPrinting::~tFormularPrinting() {
  // The pages refer to the tags and the layout infos: they go first.
  PageObjects->FreeAll();
  DataTags.clear();
  InputQueries.reset();
  Sums.reset();
  ExtTexts.reset();
  if (offsetsTaken_) {
    SavedOffsets& saved = savedOffsets();
    // Offsets are restored only by the last live job, and only if the saved printer is still this
    // job's printer.
    if (saved.live > 0 && --saved.live == 0 && saved.printer == &GetPrinter()) {
      tExtendedPrinter& printer = GetPrinter();
      printer.ExtraLeft = saved.extra[0];
      printer.ExtraTop = saved.extra[1];
      printer.ExtraRight = saved.extra[2];
      printer.ExtraBottom = saved.extra[3];
    }
  }
}

uint8_t tFormularPrinting::GetPaperSize() {
  // Without a printing version the base paper size is used.
  if (PrintingVersion) return static_cast<uint8_t>(GetFormularPaperSize(PrintingVersion->Owner));
  return tPrintingEx::GetPaperSize();
}

tStreamable* tFormularPrinting::GetDataObject(tInstanceInfo* tag, bool next, std::unique_ptr<tInstanceInfo>& newTag) {
  return OnGetNextData ? OnGetNextData(tag, next, newTag) : nullptr;
}

bool tFormularPrinting::CheckFieldValue(tFieldPath* path, tDataFieldAttributes* attributes, QString& errorText,
                                        QString& errorCode) {
  // Without a check handler every field value passes.
  return OnCheckFieldValue ? OnCheckFieldValue(path, attributes, errorText, errorCode) : true;
}

void tFormularPrinting::SystemFieldText(uint8_t number, QString& text) {
  if (OnGetSystemFieldText) OnGetSystemFieldText(number, text);
}

tFormularPrintingPage* tFormularPrinting::NewPage(int32_t& pageNo) {
  auto page = std::make_unique<tFormularPrintingPage>(this, pageNo);
  // The page's own orientation (the form type's) was not yet known while its base was made.
  SetPrinterSettings(page.get());
  // The number is registered in Pages before PageObjects takes ownership of the page. Because
  // pageNo is a reference, a call with 3 makes page 3 and leaves the caller's counter at 4.
  Pages.AddPageNo(pageNo);
  auto* raw = static_cast<tFormularPrintingPage*>(PageObjects->InsertPage(std::move(page)));
  ++pageNo;
  return raw;
}

bool tFormularPrinting::AsksPageBreak(uint16_t classNo) const {
  if (!PageBreakList) return false;
  // The first item for the class decides; a nil list or no matching item means no page break.
  for (const tPageBreakItem& item : *PageBreakList)
    if (item.ClassNo == classNo) return item.PageBreak != 0;
  return false;
}

void tFormularPrinting::InsertFrameParts(tFormularPrintingPage* page, tInstanceInfo* tag) {
  if (!page || !PrintingVersion) return;
  // Every layout object gets a part at offset 0, list index 0 and no sum index; these parts form
  // the page's fixed content around a table.
  WalkPrintingLayout(*PrintingVersion, false, [&](tPrintingObject& o) { page->AddPart(&o, tag, 0, 0, 0, -1); });
}

bool tFormularPrinting::InsertPageParts(tFormularPrintingPage* page, tInstanceInfo* tag, bool first) {
  if (!page || !PrintingVersion) return true;
  bool all = true;
  WalkPrintingLayout(*PrintingVersion, false, [&](tPrintingObject& o) {
    // Every object gets its part even after one has failed; the result is true only when all parts
    // report that they fit.
    if (!page->AddPart(&o, tag, 0, 0, 0, -1)->CheckSpace(first)) all = false;
  });
  return all;
}

void tFormularPrinting::TakeTag(std::unique_ptr<tInstanceInfo>& tag) {
  if (tag) DataTags.push_back(std::move(tag));
}

void tFormularPrinting::WritePageList() {
  if (!PrintingVersion || !PrintingVersion->GetClassInfo())
    throw EDevException(QStringLiteral("Ungültige Druckausgabeversion."), kWritePageList);
  // A new layout (the printer changed) starts from no pages and no tags.
  PageObjects->FreeAll();
  Pages.FreeAll();
  DataTags.clear();
  // Input queries are answered before the layout so that their texts are known; processEvents then
  // handles pending events.
  if (InputQueries) InputQueries->Execute();
  QCoreApplication::processEvents();
  Sums->Reset();
  auto* table = dynamic_cast<tPrintingTableObject*>(PrintingVersion->FindTable());
  // No table means pages per data object. A table with no field paths or with option 0 means one
  // row per data object. Any other option means one row per list entry.
  if (!table)
    nextPageNo_ = WritePages();
  else if (!table->DataFields || !table->DataFields->FieldPaths || table->DataFields->FieldPaths->Option == 0)
    nextPageNo_ = WriteDataRows(*table);
  else
    nextPageNo_ = WriteListRows(*table);
}

int32_t tFormularPrinting::WritePages() {
  int32_t pageNo = FirstPageNo;
  ExtTexts->Rebuild();
  tInstanceInfo* tag = nullptr;
  std::unique_ptr<tInstanceInfo> newTag;
  std::unique_ptr<tStreamable> owned;
  // The first fetch passes a nil tag; each later fetch passes the tag of the object just laid out.
  tStreamable* data = GetDataObject(tag, true, newTag);
  while (data) {
    if (FreeData) owned.reset(data);
    // The raw tag is taken before TakeTag moves ownership into DataTags, which keeps it alive for
    // the parts.
    tag = newTag.get();
    TakeTag(newTag);
    bool first = true;
    for (;;) {
      // The long-text entries for this page must exist before the parts check space, so continued
      // texts can record what fits here.
      ExtTexts->AddPage(pageNo);
      const int32_t thisPage = pageNo;
      tFormularPrintingPage* page = NewPage(pageNo);
      const bool done = InsertPageParts(page, tag, first);
      // The page's data cache is not needed until the page is drawn.
      if (page) page->ReleaseData();
      first = false;
      if (done) break;
      // A page on which no continued text took a character would repeat without end.
      bool progress = false;
      // For example, a text needing three pages takes characters on pages 1 and 2, and page 3
      // reports done. If no entry counted any characters, the loop would stop instead of adding
      // empty pages.
      for (int i = 0; i < ExtTexts->Count() && !progress; ++i)
        if (tExtTextPageInfo* e = ExtTexts->At(i)->FindPage(thisPage); e && e->Count > 0) progress = true;
      if (!progress) break;
    }
    // The data object is freed before the next one is fetched.
    owned.reset();
    data = GetDataObject(tag, true, newTag);
  }
  // Returns the first page number not yet used.
  return pageNo;
}

// The running state of a table layout: the page being filled, the next page number, the
// vertical offset Y of the next row from the row's designed top, and the top of the block.
struct tFormularPrinting::TableLayout {
  tFormularPrinting& job;
  tPrintingTableObject& table;
  bool listRows;
  int32_t pageNo;
  tFormularPrintingPage* page = nullptr;
  int32_t y = 0;
  int32_t blockTop = 0;

  // A table without a row has height and spacing 0.
  int32_t rowHeight() const { return table.Row ? table.Row->GetHeight() : 0; }
  int32_t rowSpacing() const { return table.Row ? table.Row->Spacing : 0; }
  bool headerVisible() const { return table.Header && table.Header->Visible; }
  // The height rows and footer may use below the header part.
  int32_t available() const { return table.GetHeight() - table.HeaderPart(); }
  bool rowFits() const {
    // The sum is taken in 64 bits. Example: with available 1000, footer 100 and row 200, y 700
    // fits and y 701 does not.
    return int64_t{rowHeight()} + y + table.FooterPart() <= available();
  }
  bool blockFits() const {
    // Unlike rowFits, this also counts the header part that a new block needs for its own header.
    return int64_t{table.HeaderPart()} + y + rowHeight() + table.FooterPart() <= available();
  }
  void addHeader(tInstanceInfo* tag, int32_t offset) {
    if (!headerVisible()) return;
    // List rows use table parts with list index 1; data rows use plain parts at x 0.
    if (listRows)
      page->AddTablePart(table.Header.get(), tag, offset, 1, -1);
    else
      page->AddPart(table.Header.get(), tag, 0, offset, 0, -1);
  }
  void startPage(tInstanceInfo* tag, bool withHeader) {
    page = job.NewPage(pageNo);
    job.InsertFrameParts(page, tag);
    if (withHeader) addHeader(tag, 0);
    // A new page's block starts at the table's designed top with no rows placed.
    blockTop = table.GetTop();
    y = 0;
  }
  // Footer, then frame.
  void finishBlock(tInstanceInfo* tag) {
    if (table.Footer && table.Footer->Visible) {
      tPrintingTableFooter& footer = *table.Footer;
      int32_t offset = 0;
      // Placement 1 leaves the footer at its designed position and fills the table, so nothing
      // more fits below it. Placement 0 puts the footer right after the last row. Example: with
      // the spacing already removed, a row top of 500, y 300, footer spacing 20 and a designed
      // footer top of 900 give an offset of 500+300+20-900 = -80.
      switch (footer.Placement) {
        case 1:
          offset = 0;
          break;
        case 0: {
          y -= rowSpacing();
          const int32_t rowTop = table.Row ? TopOf(*table.Row) : table.GetTop() + table.HeaderPart();
          offset = rowTop + y + footer.Spacing - TopOf(footer);
          break;
        }
        default:
          throw EDevException(QStringLiteral("Ungültige Tabellenfußplazierung."), kWritePageList);
      }
      if (listRows)
        page->AddTablePart(&footer, tag, offset, 1, job.Sums->CurrentIndex);
      else
        page->AddPart(&footer, tag, 0, offset, 0, job.Sums->CurrentIndex);
      if (footer.Placement == 1)
        y = available();
      else
        y += footer.GetHeight() + footer.Spacing;
    }
    if (table.FrameOn) {
      const int32_t left = table.GetLeft();
      // The frame spans the table's width, from the block's top to the end of the last row or
      // footer.
      page->AddFramePart(&table, tRect{left, blockTop, left + table.GetWidth(), table.GetTop() + y + table.HeaderPart()},
                         table.FrameColor, table.FrameWidth);
    }
  }
};

int32_t tFormularPrinting::WriteDataRows(tPrintingTableObject& table) {
  TableLayout t{*this, table, false, FirstPageNo};
  // Data objects of the form's own class never start a new block; when the owner chain is missing
  // the class is 0.
  const uint16_t formClassID = PrintingVersion->Owner && PrintingVersion->Owner->Owner
                                   ? PrintingVersion->Owner->Owner->ClassID
                                   : 0;
  int32_t rowNo = 1;
  tInstanceInfo* tag = nullptr;
  std::unique_ptr<tInstanceInfo> newTag;
  std::unique_ptr<tStreamable> owned;
  tStreamable* data = GetDataObject(tag, true, newTag);
  // Without any data object no page is made and the first page number comes back.
  if (!data) return t.pageNo;
  tag = newTag.get();
  Sums->NewSum(false);
  t.startPage(tag, true);
  // The block is closed only after the next object has been fetched, so prevTag keeps the tag
  // whose footer closes it.
  tInstanceInfo* prevTag = tag;
  while (data) {
    if (FreeData) owned.reset(data);
    TakeTag(newTag);
    // A row that does not fit closes the block on this page and continues it on a new page with a
    // header; the row number is kept.
    if (!t.rowFits()) {
      t.finishBlock(tag);
      Sums->NewSum(true);
      t.startPage(tag, true);
    }
    t.page->AddPart(table.Row.get(), tag, 0, t.y, rowNo, -1);
    t.y += t.rowHeight() + t.rowSpacing();
    Sums->AddData(data, 0);
    owned.reset();
    prevTag = tag;
    data = GetDataObject(tag, true, newTag);
    if (data) tag = newTag.get();
    // The block continues when data ends, the tag is nil, NewGroup is 0, or the tag's class is the
    // form's class.
    if (!data || !tag || tag->NewGroup == 0 || static_cast<uint16_t>(tag->ClassNo) == formClassID) {
      ++rowNo;
      continue;
    }
    // The new data object starts a new block.
    t.finishBlock(prevTag);
    Sums->NewSum(false);
    t.y += BlockGap;
    // A class that asks for a page break, or a block that does not fit, starts a new page.
    // Otherwise the header goes below the gap on the same page and the block's top moves there.
    if (AsksPageBreak(static_cast<uint16_t>(tag->ClassNo)) || !t.blockFits()) {
      t.startPage(tag, true);
    } else {
      t.addHeader(tag, table.HeaderPart() + t.y);
      t.blockTop = table.GetTop() + table.HeaderPart() + t.y;
      t.y += table.HeaderPart();
    }
    rowNo = 1;
  }
  // The last block is closed with the tag of its last row.
  t.finishBlock(prevTag);
  return t.pageNo;
}

int32_t tFormularPrinting::ListEntryCount(tPrintingTableObject& table, tStreamable* data) {
  // The row count is MinRowCount raised to the largest item count reported by any field in the
  // row. For example, MinRowCount 3 with fields reporting 5 and 2 gives 5.
  int32_t count = table.MinRowCount;
  if (!table.Row || !data) return count;
  std::function<void(formlayout::tPrintingContainer&, int)> walk = [&](formlayout::tPrintingContainer& c, int depth) {
    // Containers nested deeper than 64 levels are not searched.
    if (depth > 64) return;
    for (int i = 0; i < c.Children.Count(); ++i) {
      tPrintingObject* o = c.Children.GetObject(i);
      if (auto* f = dynamic_cast<tPrintingField*>(o)) {
        if (!f->Path) continue;
        tItemCountDataValue items;
        // A field that transfers no value leaves HasValue false and does not change the count.
        items.SetHasValue(false);
        data->TransferFieldData(f->Path.get(), &items, false, 0);
        if (items.HasValue()) count = std::max(count, items.GetCount());
      } else if (auto* sub = dynamic_cast<formlayout::tPrintingContainer*>(o)) {
        walk(*sub, depth + 1);
      }
    }
  };
  walk(*table.Row, 0);
  return count;
}

int32_t tFormularPrinting::WriteListRows(tPrintingTableObject& table) {
  TableLayout t{*this, table, true, FirstPageNo};
  const uint16_t formClassID = PrintingVersion->Owner && PrintingVersion->Owner->Owner
                                   ? PrintingVersion->Owner->Owner->ClassID
                                   : 0;
  tInstanceInfo* tag = nullptr;
  std::unique_ptr<tInstanceInfo> newTag;
  std::unique_ptr<tStreamable> owned;
  tStreamable* data = GetDataObject(tag, true, newTag);
  if (!data) return t.pageNo;
  tag = newTag.get();
  // The first page gets no header here, because y is 0 and the loop adds the first block's header.
  t.startPage(tag, false);
  while (data) {
    if (FreeData) owned.reset(data);
    TakeTag(newTag);
    const int32_t count = ListEntryCount(table, data);
    Sums->NewSum(false);
    // The block header. A block at the top of a page starts there: its header is the page's.
    if (t.y == 0) {
      t.addHeader(tag, 0);
    } else if (!t.blockFits()) {
      t.startPage(tag, true);
    } else if (KeepBlockTogether && int64_t{table.HeaderPart()} + t.y + table.RowsHeight(count) + table.FooterPart() >
                                        t.available()) {
      t.startPage(tag, true);
    } else {
      t.addHeader(tag, table.HeaderPart() + t.y);
      t.blockTop = table.GetTop() + table.HeaderPart() + t.y;
      t.y += table.HeaderPart();
    }
    // Rows are numbered from 1 as the list index; a count of 0 places no rows, only header and
    // footer.
    for (int32_t i = 1; i <= count; ++i) {
      if (!t.rowFits()) {
        t.finishBlock(tag);
        Sums->NewSum(true);
        t.startPage(tag, true);
      }
      t.page->AddTablePart(table.Row.get(), tag, t.y, i, -1);
      t.y += t.rowHeight() + t.rowSpacing();
      Sums->AddData(data, i);
    }
    owned.reset();
    t.finishBlock(tag);
    t.y += BlockGap;
    data = GetDataObject(tag, true, newTag);
    if (!data) break;
    tag = newTag.get();
    // A new group whose class asks for a page break, or a form class that asks for one, starts a
    // new page without a header. The next pass then adds the header because y is 0.
    if (tag && PageBreakList && ((tag->NewGroup && AsksPageBreak(static_cast<uint16_t>(tag->ClassNo))) ||
                          AsksPageBreak(formClassID)))
      t.startPage(tag, false);
  }
  // Returns the page number after the last page used.
  return t.pageNo;
}
