/*
 * Page records for continued long texts. tExtTextInfos holds one tExtTextInfo per qualifying data
 * field of a printing version, built by Rebuild. Each tExtTextInfo holds page entries kept sorted
 * by page number. The page loop calls AddPage on the collection for each new page before the
 * page's parts are placed. Parts then look up their field's entry for that page through
 * FindPageInfo.
 */
#include "dataengine/formprint/exttextinfos.h"

#include <algorithm>

#include "base/fields/datavalue.h"
#include "base/stream/exceptions.h"
#include "dataengine/formprint/layoutwalk.h"
#include "dataengine/forms/printingversion.h"
#include "dataengine/printlayout/printingfield.h"

// ------------------------------------------------------------------ tExtTextInfo

tExtTextInfo::tExtTextInfo(tPrintingField* field) : Field(field) {
  if (!field) throw EDevException(QStringLiteral("Ungültiges Druckobjekt."), QStringLiteral("tExtTextInfo.Create"));
}

tExtTextPageInfo* tExtTextInfo::FindPage(int32_t pageNo) {
  // Binary search relies on pages_ staying sorted, which AddPage keeps by inserting at the lower
  // bound.
  auto at = std::lower_bound(pages_.begin(), pages_.end(), pageNo,
                             [](const std::unique_ptr<tExtTextPageInfo>& p, int32_t n) { return p->PageNo < n; });
  return at != pages_.end() && (*at)->PageNo == pageNo ? at->get() : nullptr;
}

void tExtTextInfo::AddPage(int32_t pageNo) {
  auto at = std::lower_bound(pages_.begin(), pages_.end(), pageNo,
                             [](const std::unique_ptr<tExtTextPageInfo>& p, int32_t n) { return p->PageNo < n; });
  // A page that already has an entry is not added a second time, so calling AddPage twice for the
  // same page is harmless.
  if (at != pages_.end() && (*at)->PageNo == pageNo) return;
  pages_.insert(at, std::make_unique<tExtTextPageInfo>(pageNo));
}

// ------------------------------------------------------------------ tExtTextInfos

tExtTextInfos::tExtTextInfos(tPrintingVersion* version) : PrintingVersion(version) {
  if (!version)
    throw EDevException(QStringLiteral("Ungültige Druckausgabeversion."), QStringLiteral("tExtTextInfos.Create"));
}

tExtTextInfos::~tExtTextInfos() = default;

// Fields are matched by pointer identity with a linear search; a field without an info gives nil.
tExtTextInfo* tExtTextInfos::FindInfo(const tPrintingField* field) const {
  for (const auto& i : items_)
    if (i->Field == field) return i.get();
  return nullptr;
}

tExtTextPageInfo* tExtTextInfos::FindPageInfo(const tPrintingField* field, int32_t pageNo) const {
  tExtTextInfo* info = FindInfo(field);
  return info ? info->FindPage(pageNo) : nullptr;
}

void tExtTextInfos::Rebuild() {
  // Clearing first means a second Rebuild does not duplicate infos.
  Clear();
  WalkPrintingLayout(*PrintingVersion, false, [this](tPrintingObject& o) {
    // Only data fields with ContinueText on and a long-text data type get an info; all other
    // layout objects are skipped.
    if (auto* f = dynamic_cast<tPrintingField*>(&o); f && f->ContinueText && f->PathDataType() == dtFliesstext)
      items_.push_back(std::make_unique<tExtTextInfo>(f));
  });
}

void tExtTextInfos::AddPage(int32_t pageNo) {
  // Every info gets the page, whether or not its text reaches that far.
  for (auto& i : items_) i->AddPage(pageNo);
}
