/*
 * Turns a data-entry sheet layout and an optional sheet into a paged print job. The factory finds
 * the layout, checks that its form type is of the sheet kind, refreshes its field paths and builds
 * the job through MakePrinting. WritePageList then makes one page per EntriesPerPage entries and
 * gives each page one part per top-level layout object. Drawing a page first sets the sheet's
 * EntryOffset, so the list indices the fields ask for fall on that page's entries, and then lets
 * each object print itself through its part. The job also holds the prompt values, the copies of
 * printed media items and the picture files already reported.
 */
#include "dataengine/sheets/erfbgprinting.h"

#include <algorithm>

#include "base/stream/exceptions.h"
#include "base/stream/streamregistry.h"
#include "dataengine/classdictionary.h"
#include "dataengine/formroutines.h"
#include "dataengine/formularclasslist.h"
#include "dataengine/forms/formulartype.h"
#include "dataengine/sheets/erfassbogen.h"
#include "dataengine/sheets/erfbgprintingfield.h"
#include "dataengine/sheets/erfbgprintingobject.h"
#include "media/mediaitem.h"

// ------------------------------------------------------------------ tFormularErfbgPrintingPart

tFormularErfbgPrintingPart::tFormularErfbgPrintingPart(tFormularErfbgPrintingPage* page,
                                                       tErfbgPrintingObject* object)
    : Page(page), Object(object) {
  const QString routine = QStringLiteral("tFormularErfbgPrintingPart.Create");
  if (!page) throw EDevException(QStringLiteral("Ungültige Seiteninstanz."), routine);
  if (!object) throw EDevException(QStringLiteral("Ungültige Druckausgabeobjektinstanz."), routine);
}

// Page was checked non-nil when the part was made, and the page's Job is set from its owner, so
// the part reaches its job through the page.
tFormularErfbgPrinting& tFormularErfbgPrintingPart::Job() const { return *Page->Job; }

// ------------------------------------------------------------------ tFormularErfbgPrintingPage

tFormularErfbgPrintingPage::tFormularErfbgPrintingPage(tFormularErfbgPrinting* owner,
                                                       int32_t pageNo)
    // The page's orientation is given to the base already: it sets the printer up with it.
    : tPrintingPage(owner, pageNo, static_cast<uint8_t>(GetFormularOrientation(owner->Version->Owner))),
      Job(owner) {}

// Read from the layout's form type, the same value the constructor already handed to the base.
uint8_t tFormularErfbgPrintingPage::GetOrientation() {
  return static_cast<uint8_t>(GetFormularOrientation(Job->Version->Owner));
}

void tFormularErfbgPrintingPage::Draw() {
  // Without a sheet no offset is set; data fields then print their values without a transfer from
  // a sheet.
  if (Job->Sheet) {
    // Worked example: with 20 entries per page, page 3 gives 20 x (3 - 1) = 40, so list element 1
    // shows entry 41. The product is formed in 64 bits and clamped into the int32 range, so large
    // page numbers cannot overflow it.
    const int64_t offset = int64_t{Job->Version->EntriesPerPage} * (int64_t{PageNo} - 1);
    // Without a usable number of entries per page all entries stand on the one page.
    Job->Sheet->EntryOffset = Job->Version->EntriesPerPage > 0
                                  ? static_cast<int32_t>(std::clamp<int64_t>(offset, INT32_MIN, INT32_MAX))
                                  : 0;
  }
  // Parts print in layout order, so where objects overlap the later one is drawn last.
  for (const auto& part : Parts) part->Object->Print(part.get());
}

// ------------------------------------------------------------------ input queries

tErfbgPrintingInputQueryInfo::tErfbgPrintingInputQueryInfo(tErfbgPrintingSystemField* field)
    : tInputQueryInfo(field), SystemField(field) {
  // Only kind 13 fields carry a default value and a description (attributes 46 and 47), so any
  // other kind is refused.
  if (!field || field->Kind != 13)
    throw EDevException(QStringLiteral("Ungültiges Systemfeldobjekt."),
                        QStringLiteral("tErfbgPrintingInputQueryInfo.Create"));
  // The prompt's value starts as the field's default; Value() hands out this same string for
  // editing.
  Answer = field->DefaultValue;
}

void tErfbgPrintingInputQueryInfo::GetDescription(QString& text) const {
  text = SystemField->Description;
}

tErfbgPrintingInputQueryInfos::tErfbgPrintingInputQueryInfos(tErfbgPrintingVersion* version)
    : Version(version) {
  if (!version)
    throw EDevException(QStringLiteral("Ungültige Druckausgabeversion."),
                        QStringLiteral("tErfbgPrintingInputQueryInfos.Create"));
}

namespace {

void AddPrompts(tInputQueryInfos& list, tErfbgPrintingObject* obj, int depth) {
  // Depth 64 caps the recursion through nested groups; an object that is neither a system field
  // nor a container is skipped.
  if (!obj || depth > 64) return;
  if (auto* field = dynamic_cast<tErfbgPrintingSystemField*>(obj)) {
    if (field->Kind == 13) list.Insert(std::make_unique<tErfbgPrintingInputQueryInfo>(field));
  } else if (auto* group = dynamic_cast<tErfbgPrintingContainer*>(obj)) {
    for (int i = 0; i < group->MemberCount(); ++i) AddPrompts(list, group->Member(i), depth + 1);
  }
}

}  // namespace

void tErfbgPrintingInputQueryInfos::Fill() {
  // Top-level objects are walked in layout order, and group members in member order, so the
  // prompts appear in that order.
  for (int i = 0; i < Version->Count(); ++i) AddPrompts(*this, Version->ObjectAt(i), 0);
}

// ------------------------------------------------------------------ tFormularErfbgPrinting

namespace {

// Runs inside the member initializers, before InputQueries is built from the same version, so a
// nil version fails before anything uses it.
tErfbgPrintingVersion* CheckedVersion(tErfbgPrintingVersion* version) {
  if (!version)
    throw EDevException(QStringLiteral("Ungültige Erfaßbogendruckausgabeversion."),
                        QStringLiteral("tFormularErfbgPrinting.Create"));
  return version;
}

}  // namespace

tFormularErfbgPrinting::tFormularErfbgPrinting(tErfbgPrintingVersion* version, tErfassbogen* sheet,
                                               int32_t firstPageNo)
    : tPrintingEx(1, false, 0), Version(CheckedVersion(version)), Sheet(sheet),
      FirstPageNo(firstPageNo),
      InputQueries(tInputQueryInfos::Create<tErfbgPrintingInputQueryInfos>(version)) {
  Title = Version->Name;
}

// Releases the kept media copies first and then the prompt list, before the remaining members and
// the base are destroyed.
tFormularErfbgPrinting::~tFormularErfbgPrinting() {
  MediaCopies.clear();
  InputQueries.reset();
}

uint8_t tFormularErfbgPrinting::GetPaperSize() {
  return static_cast<uint8_t>(GetFormularPaperSize(Version->Owner));
}

// This is a ceiling division: with 20 per page, 40 entries give (39 / 20) + 1 = 2 pages and 41
// entries give 3. No entries still yields one page.
int32_t tFormularErfbgPrinting::PageCountFor(int32_t entries) const {
  if (entries <= 0) return 1;
  // No usable number of entries per page: one page holds them all.
  if (Version->EntriesPerPage <= 0) return 1;
  return (entries - 1) / Version->EntriesPerPage + 1;
}

void tFormularErfbgPrinting::WritePageList() {
  // A nil sheet counts as zero entries, which gives one page.
  const int32_t entries = Sheet ? Sheet->GetAnzahlEintraege() : 0;
  const int32_t count = PageCountFor(entries);
  for (int32_t i = 0; i < count; ++i) {
    // Draw derives the entry offset from PageNo, so with FirstPageNo 3 and 20 per page the first
    // page already starts at entry 41.
    const int32_t pageNo = FirstPageNo + i;
    auto page = std::make_unique<tFormularErfbgPrintingPage>(this, pageNo);
    // The raw pointer is kept because the page itself is moved into PageObjects.
    tFormularErfbgPrintingPage* raw = page.get();
    Pages.AddPageNo(pageNo);
    // Parts are added only when InsertPage reports that it took the page.
    if (PageObjects->InsertPage(std::move(page))) InsertPageParts(raw);
  }
}

void tFormularErfbgPrinting::InsertPageParts(tFormularErfbgPrintingPage* page) {
  // One part per top-level object, with nil slots skipped; a group gets a single part.
  for (int i = 0; i < Version->Count(); ++i)
    if (tErfbgPrintingObject* obj = Version->ObjectAt(i))
      page->Parts.push_back(std::make_unique<tFormularErfbgPrintingPart>(page, obj));
}

QString tFormularErfbgPrinting::GetInputQueryValue(const tErfbgPrintingSystemField* field) const {
  QString text;
  // Without a prompt list the value stays empty.
  if (InputQueries) InputQueries->GetText(field, text);
  return text;
}

void tFormularErfbgPrinting::KeepMediaCopy(std::unique_ptr<tMediaItem> item) {
  if (item) MediaCopies.push_back(std::move(item));
}

bool tFormularErfbgPrinting::FirstPictureError(const QString& fileName) {
  // std::set::insert reports true only for a name not yet present, so each failing file is
  // reported once per job.
  return pictureErrors_.insert(fileName).second;
}

// ------------------------------------------------------------------ factory

std::unique_ptr<tFormularErfbgPrinting> CreateFormularErfbgPrinting(
    const tFormularClassList* classes, uint16_t classNo, const QString& typeName,
    uint16_t versionNo, tErfassbogen* sheet, int32_t firstPageNo) {
  // The same description goes into both error messages.
  const QString which = QStringLiteral("(Klasse: %1, Type: %2, Version: %3)")
                            .arg(classNo)
                            .arg(typeName)
                            .arg(versionNo);
  // A nil class list counts as not found.
  tFormularVersion* found = classes ? classes->FindVersion(classNo, typeName, versionNo) : nullptr;
  if (!found) throw Exception(QStringLiteral("Erfaßbogendruckausgabe ") + which + QStringLiteral(" nicht gefunden."));
  auto* version = dynamic_cast<tErfbgPrintingVersion*>(found);
  // The version must be an Erfassbogen printing version and also belong to a form type of kind
  // kFormularKindErfassbogen.
  if (!version || !found->Owner || found->Owner->Kind != kFormularKindErfassbogen)
    throw Exception(QStringLiteral("Angegebene Version ") + which +
                    QStringLiteral(" ist keine Erfassbogendruckausgabe."));
  // The layout's field paths are refreshed before the job is built.
  version->RefreshFieldPaths();
  auto job = MakePrinting<tFormularErfbgPrinting>(version, sheet, firstPageNo);
  job->Title = version->Name;
  return job;
}

std::unique_ptr<tFormularErfbgPrinting> CreateFormularErfbgPrinting(uint16_t classNo,
                                                                     const QString& typeName,
                                                                     uint16_t versionNo,
                                                                     tErfassbogen* sheet,
                                                                     int32_t firstPageNo) {
  // Without a class dictionary the list is nil, which raises the not-found exception.
  const tFormularClassList* classes =
      ClassDictionary ? ClassDictionary->FormularClasses.get() : nullptr;
  return CreateFormularErfbgPrinting(classes, classNo, typeName, versionNo, sheet, firstPageNo);
}

// ------------------------------------------------------------------ registration

void RegisterErfassbogenClasses() {
  // Each class ID is bound to its stream factory, so stored objects of these classes can be read
  // back by ID.
  RegisterStreamClass({kErfassbogenClassID, &CreateFromStream<tErfassbogen>});
  RegisterStreamClass({kErfbgItemExClassID, &CreateFromStream<tErfbgItemEx>});
  RegisterStreamClass({kErfbgMakroItemClassID, &CreateFromStream<tErfbgMakroItem>});
  RegisterStreamClass({kErfbgPrintingVersionClassID, &CreateFromStream<tErfbgPrintingVersion>});
  RegisterStreamClass({kErfbgPrintingGroupClassID, &CreateFromStream<tErfbgPrintingGroup>});
  RegisterStreamClass({kErfbgPrintingButtonClassID, &CreateFromStream<tErfbgPrintingButton>});
  RegisterStreamClass({kErfbgPrintingLineClassID, &CreateFromStream<tErfbgPrintingLine>});
  RegisterStreamClass({kErfbgPrintingRectClassID, &CreateFromStream<tErfbgPrintingRect>});
  RegisterStreamClass({kErfbgPrintingTextClassID, &CreateFromStream<tErfbgPrintingText>});
  RegisterStreamClass({kErfbgPrintingImageClassID, &CreateFromStream<tErfbgPrintingImage>});
  RegisterStreamClass({kErfbgPrintingFieldClassID, &CreateFromStream<tErfbgPrintingField>});
  RegisterStreamClass(
      {kErfbgPrintingSystemFieldClassID, &CreateFromStream<tErfbgPrintingSystemField>});
}
