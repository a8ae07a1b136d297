/*
 * Page objects drive a tPrinting document, one object per page number, held in a tPrintingPages
 * list. tPrintingEx looks up the object for a page number to answer that page's orientation and
 * rotation and to record the page. Each page object sets the shared printer's orientation and
 * margin mode through its owner as soon as it is constructed. tPrintingPageEx draws a list of
 * positioned parts and admits only parts that fit the printer's client area. Pages must be in
 * PageObjects before WritePage or GetPageRotation asks for them, and Refresh drops them all.
 */
#include "printing/printingex.h"

#include <algorithm>
#include <new>

#include "base/stream/exceptions.h"
#include "base/lang/languagetexts.h"
#include "printing/extendedprinter.h"

// ---------------------------------------------------------------------------------------------
// tPrintingPage, tPrintingPages

tPrintingPage::tPrintingPage(tPrintingEx* owner, int32_t pageNo, uint8_t orientationCode)
    : Owner(owner), PageNo(pageNo), OrientationCode(orientationCode) {
  // The null check comes before the owner is used. Inside this base constructor a derived
  // GetOrientation override is not yet active, so SetPrinterSettings reads OrientationCode through
  // tPrintingPage::GetOrientation.
  if (!owner) throw Exception(QStringLiteral("Ungültige Typumwandlung."));
  owner->SetPrinterSettings(this);
}

tPrintingPage::~tPrintingPage() = default;

tPrintingPage* tPrintingPages::InsertPage(std::unique_ptr<tPrintingPage> page) {
  if (!page) return nullptr;
  const int32_t no = page->PageNo;
  // lower_bound keeps the list sorted by finding the first page not below the new number. With
  // pages 1 and 3 held, page 2 lands between them. If 3 is offered again, the match is found,
  // nullptr is answered and the page parameter frees the offered object on return.
  auto at = std::lower_bound(items_.begin(), items_.end(), no,
                             [](const std::unique_ptr<tPrintingPage>& p, int32_t n) { return p->PageNo < n; });
  if (at != items_.end() && (*at)->PageNo == no) return nullptr;
  tPrintingPage* raw = page.get();
  items_.insert(at, std::move(page));
  return raw;
}

tPrintingPage* tPrintingPages::FindPage(int32_t pageNo) const {
  // This is a binary search over the sorted list. A number without an object answers nullptr, and
  // after FreeAll every number does.
  auto at = std::lower_bound(items_.begin(), items_.end(), pageNo,
                             [](const std::unique_ptr<tPrintingPage>& p, int32_t n) { return p->PageNo < n; });
  return at != items_.end() && (*at)->PageNo == pageNo ? at->get() : nullptr;
}

// ---------------------------------------------------------------------------------------------
// tPrintingEx

namespace {
std::unique_ptr<tPrintingPages> makePageObjects() {
  try {
    // An allocation failure becomes the framework's Exception carrying a language text, so callers
    // see a single exception type.
    return std::make_unique<tPrintingPages>();
  } catch (const std::bad_alloc&) {
    throw Exception(GetLanguageText(384));
  }
}
}  // namespace

tPrintingEx::tPrintingEx(uint8_t orientation, bool followPrinterOrientation, uint8_t marginMode)
    : tPrinting(orientation, followPrinterOrientation, marginMode), PageObjects(makePageObjects()) {}

// The page objects are freed in the body, while the tPrintingEx they point back to through Owner
// is still fully intact.
tPrintingEx::~tPrintingEx() { PageObjects.reset(); }

uint8_t tPrintingEx::GetOrientation(int32_t pageNo) {
  return GetPageOrientation(PageObjects->FindPage(pageNo));
}

int32_t tPrintingEx::GetPageRotation(int32_t pageNo) {
  tPrintingPage* page = PageObjects->FindPage(pageNo);
  if (!page)
    throw EDevException::CreateFmt(
        QStringLiteral("Die Seitenobjekinstanz für Seite (%D) konnte nicht ermittelt werden."), {pageNo},
        QStringLiteral("tPrintingEx.GetPageOrientation"));
  return page->GetRotation();
}

uint8_t tPrintingEx::GetPageOrientation(tPrintingPage* page) {
  if (!page)
    throw EDevException(QStringLiteral("Ungültige Seitenobjekinstanz"),
                        QStringLiteral("tPrintingEx.GetPageOrientation"));
  const uint8_t code = page->GetOrientation();
  // Code 0 follows the document's Orientation. Codes 1 and 2 are shifted down by one to the
  // printer's numbering, so code 2 answers 1. Any other code raises, as does a null page, so
  // GetOrientation(pageNo) raises for a page number without an object.
  switch (code) {
    case 0: return Orientation;
    case 1: return 0;
    case 2: return 1;
    default:
      throw EDevException::CreateFmt(QStringLiteral("Ungültige Seitenausrichting (%D)."), {code},
                                     QStringLiteral("tPrintingEx.GetPageOrientation"));
  }
}

void tPrintingEx::WritePage(int32_t pageNo) {
  // A page number without an object still gets StartPage and EndPage, which records an empty page.
  // EndPage runs only after Draw has returned normally.
  Recorder->StartPage(pageNo);
  try {
    if (tPrintingPage* page = PageObjects->FindPage(pageNo)) page->Draw();
  } catch (...) {
    // A page that failed half-way is dropped, so that the recorder can record later pages.
    Recorder->DiscardPage();
    throw;
  }
  Recorder->EndPage();
}

void tPrintingEx::Refresh() {
  PageObjects->FreeAll();
  tPrinting::Refresh();
}

// Only differing values are written. The result is true when the orientation or the margin mode
// was changed, so a caller can skip rework when nothing changed.
bool tPrintingEx::SetPrinterSettings(tPrintingPage* page) {
  if (!page)
    throw EDevException(QStringLiteral("Ungültige Seitenobjektinstanz."),
                        QStringLiteral("tPrintingEx.SetPrinterSettings"));
  tExtendedPrinter& printer = GetPrinter();
  bool changed = false;
  const uint8_t o = GetPageOrientation(page);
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

// ---------------------------------------------------------------------------------------------
// Parts

tPrintingPart::tPrintingPart(tPrinting* printing, int32_t x, int32_t y) : Printing(printing), X(x), Y(y) {
  if (!printing) throw Exception(QStringLiteral("Ungültiges tPrinting-Objekt (tPrintingPart.CreateAt)."));
}

tPrintingPart::~tPrintingPart() = default;

tPrintingPageEx::tPrintingPageEx(tPrintingEx* owner, int32_t pageNo) : tPrintingPage(owner, pageNo, 0) {}

tPrintingPageEx::~tPrintingPageEx() = default;

bool tPrintingPageEx::AddPart(std::unique_ptr<tPrintingPart>& part, bool freeIfRejected) {
  if (!part) return false;
  const tExtendedPrinter& printer = Owner->GetPrinter();
  const int32_t x = part->X, y = part->Y, w = part->GetWidth(), h = part->GetHeight();
  // The part must start at or after the origin and end within the client width and height. For
  // example, with a client width of 1900, a part at X 1500 with width 500 ends at 2000 and is
  // refused. At X 1400 it ends at 1900 and is taken.
  if (x >= 0 && y >= 0 && x + w <= printer.GetClientWidth() && y + h <= printer.GetClientHeight()) {
    Parts.push_back(std::move(part));
    // PartsRight and PartsBottom hold the edges of the most recently accepted part, not a running
    // maximum.
    PartsRight = x + w;
    PartsBottom = y + h;
    return true;
  }
  if (freeIfRejected) part.reset();
  return false;
}

void tPrintingPageEx::Draw() {
  // Parts are drawn in the order they were accepted.
  for (auto& part : Parts) part->Draw();
}
