/*
 * Provides the shared print-layout helpers (font size and height, colours, saturating rectangle
 * moves) and the behaviour of the print part, the printing-object base, its object list, the
 * container and the group. A print part is built once per object and page, and its Print hands
 * itself to the object's virtual Print; a container passes that same part to every child.
 * Containers store their bounds and then their children, and they read them back in the same
 * order. A group recomputes its bounds from its children after loading, after InitAfterLoad, and
 * when a drag ends.
 */
#include "dataengine/printlayout/printingobject.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "base/fields/fieldpath.h"
#include "base/stream/exceptions.h"
#include "base/stream/tvstream.h"
#include "dataengine/formgeometry.h"
#include "dataengine/printlayout/printingfield.h"

using platform::tRect;

namespace {

int32_t Sat(int64_t v) { return layoutobj::Saturate(v); }

}  // namespace

// size * 35 is computed in int, so the largest size, 255, gives -8925 without overflow. For
// example, size 10 gives 350 / 10 = 35, and the result is -35.
int32_t PrintFontHeight(uint8_t size) { return -static_cast<int32_t>(size * 35 / 10); }

uint8_t PrintFontSizeFromHeight(int32_t height) {
  // The absolute value is taken in 64 bits so that INT32_MIN does not overflow. Truncation means a
  // round trip can lose a step: size 3 gives height -10, which reads back as 100 / 35 = 2.
  const int64_t h = std::abs(static_cast<int64_t>(height));
  return static_cast<uint8_t>(std::min<int64_t>(h * 10 / 35, 255));
}

QColor ColorFromColorRef(int32_t colorRef) { return layoutobj::ColorOf(colorRef); }

tRect MoveRect(const tRect& r, int64_t dx, int64_t dy) {
  // dx and dy are 64-bit, so each sum is exact before Sat clamps it. This way a coordinate near
  // the 32-bit limit cannot wrap around.
  return tRect{Sat(r.Left + dx), Sat(r.Top + dy), Sat(r.Right + dx), Sat(r.Bottom + dy)};
}

tRect ShrinkRect(const tRect& r, int32_t inset) {
  // Each side is widened to 64 bits before the inset is applied. A rectangle narrower than twice
  // the inset comes back with Left above Right, and nothing here normalises it.
  return tRect{Sat(static_cast<int64_t>(r.Left) + inset), Sat(static_cast<int64_t>(r.Top) + inset),
               Sat(static_cast<int64_t>(r.Right) - inset),
               Sat(static_cast<int64_t>(r.Bottom) - inset)};
}

tRect NormalizedRect(tRect r) {
  NormalizeRect(r);
  return r;
}

// ------------------------------------------------------------------ tFormularPrintingPart

tFormularPrintingPart::tFormularPrintingPart(IFormularPrintPage* page, tPrintingObject* printObject,
                                             tInstanceInfo* tag, int32_t x, int32_t y,
                                             int32_t listIndex, int32_t sumIndex)
    : Page(page), PrintObject(printObject), Tag(tag), X(x), Y(y), ListIndex(listIndex),
      SumIndex(sumIndex) {
  // The routine name travels with each exception's message. Members are already set when the
  // checks run, but a throw leaves no part.
  const QString routine = QStringLiteral("tFormularPrintingPart.Create");
  if (!page) throw EDevException(QStringLiteral("Ungültiges Seitenobjekt."), routine);
  if (!printObject) throw EDevException(QStringLiteral("Ungültiges Druckausgabeobjekt."), routine);
}

void tFormularPrintingPart::Print() { PrintObject->Print(*this); }

bool tFormularPrintingPart::CheckSpace(bool first) {
  // Only the part's own object is tested. A group or container answers true here even when it
  // holds a continued data field.
  if (auto* field = dynamic_cast<tPrintingField*>(PrintObject)) return field->CheckSpace(*this, first);
  return true;
}

// ------------------------------------------------------------------ tPrintingObject

void tPrintingObject::NotifyDesigner() {
  // An object with no version, or whose version has no designer, is changed silently.
  if (!PrintingVersion) return;
  if (tFormularDesigner* d = PrintingVersion->GetDesigner())
    d->ObjectAttributesChanged(this, GetObjectType());
}

void tPrintingObject::GetObjectTypeName(QString& s) const {
  static const char* const kNames[] = {"Gruppe", "Markierung", "Rechteck", "Linie", "Text",
                                       "Grafik", "Datenfeld", "Systemfeld", "Tabelle"};
  // Codes are taken modulo 128, so 134 names the data field just like 6. Code 9 (TablePart) and
  // above raise.
  const int code = GetObjectType() % 128;
  if (code > 8)
    throw EDevException(QStringLiteral("Unbekannter Objekttyp."),
                        QStringLiteral("tPrintingObject.GetObjectTypeName"));
  s = QString::fromUtf8(kNames[code]);
}

void tPrintingObject::DrawXOR(platform::tCanvas* canvas) { DrawDragFrame(*canvas); }

void tPrintingObject::Paint(platform::tCanvas* canvas) {
  if (!canvas)
    throw EDevException(QStringLiteral("Ungültige Zeichenfläche."),
                        QStringLiteral("tPrintingObject.Paint"));
  if (PrintingVersion) PrintingVersion->SetMapMode();
  Draw(canvas);
}

void tPrintingObject::PaintXOR(platform::tCanvas* canvas) {
  if (!canvas)
    throw EDevException(QStringLiteral("Ungültige Zeichenfläche."),
                        QStringLiteral("tPrintingObject.PaintXOR"));
  if (PrintingVersion) PrintingVersion->SetMapMode();
  // The canvas has no XOR pen: drawing the outline again stands for erasing it.
  DrawXOR(canvas);
}

// The rectangle argument is ignored. The outline comes from DrawXOR on the version's canvas, and
// nothing is drawn without a version.
void tPrintingObject::DrawDragOutline(const tRect&) {
  if (PrintingVersion) PaintXOR(PrintingVersion->GetCanvas());
}

void tPrintingObject::PaintAfterMove() {
  if (PrintingVersion) Paint(PrintingVersion->GetCanvas());
}

void tPrintingObject::ResizeBy(int handle, int32_t dx, int32_t dy, int phase) {
  // The arguments are reordered into the base class's order: dx, dy, handle, phase.
  tExtFormularObject::ResizeBy(dx, dy, handle, phase);
}

tMetaFileRecorder* tPrintingObject::RecorderOf(tFormularPrintingPart& part) {
  return part.Page ? part.Page->GetRecorder() : nullptr;
}

tRect tPrintingObject::PrintRect(const tFormularPrintingPart& part) const {
  // Normalising before moving keeps swapped corners printing in the same place. For example,
  // bounds (50,40,10,20) with part offset (100,0) give (110,20,150,40).
  return MoveRect(NormalizedRect(Bounds), part.X, part.Y);
}

// ------------------------------------------------------------------ tPrintingObjectCollection

tExtFormularObject* tPrintingObjectListOf::ObjectAt(const QPoint& point) const {
  // The search runs from the end of the list, so where objects overlap, the one stored last is
  // returned.
  for (int i = list_.Count() - 1; i >= 0; --i)
    if (tPrintingObject* o = list_.GetObject(i); o && o->ContainsPoint(point)) return o;
  return nullptr;
}

bool tPrintingObjectListOf::ListInsert(std::unique_ptr<tStreamable> obj) {
  return list_.Insert(std::move(obj));
}

std::unique_ptr<tStreamable> tPrintingObjectListOf::ListDelete(const tStreamable* obj) {
  int i = -1;
  // An object not in the list gives nil. Otherwise ownership passes to the caller.
  if (!list_.Search(obj, i)) return nullptr;
  return list_.AtDelete(i);
}

// ------------------------------------------------------------------ tPrintingContainer

namespace formlayout {

tPrintingContainer::tPrintingContainer(tPrintingVersion* version) : tPrintingObject(version) {}

// Only the loading constructor hands the tag on to Children.
tPrintingContainer::tPrintingContainer(LoadingTag t) : tPrintingObject(t), Children(t) {}

void tPrintingContainer::Store(tTVStream& s) const {
  tExtFormularObject::Store(s);
  // The bounds go first and the children second; Load reads them in that same order.
  Children.Store(s);
}

void tPrintingContainer::Load(tTVStream& s) {
  tExtFormularObject::Load(s);
  // DragRect starts equal to the loaded bounds.
  DragRect = Bounds;
  Children.LoadMembers(s);
}

void tPrintingContainer::GetAttributeSet(tAttributeSet& set) const {
  // Only Left and Top are offered, so a container can be moved through attributes but not sized.
  set = MakeAttributeSet({formattr::Left, formattr::Top});
}

void tPrintingContainer::InitAfterLoad(tFormularVersion* version) {
  tPrintingObject::InitAfterLoad(version);
  // The base is set up first; then OwnerList is pointed at the version before the children are
  // initialised.
  OwnerList = PrintingVersion;
  Children.InitAfterLoad(version);
}

std::unique_ptr<tStreamable> tPrintingContainer::Clone() const {
  std::unique_ptr<tStreamable> copy = tPrintingObject::Clone();
  // The base clone carries the container's own fields, and the children are copied into the
  // clone's list.
  if (auto* c = dynamic_cast<tPrintingContainer*>(copy.get())) Children.CopyTo(c->Children);
  return copy;
}

void tPrintingContainer::AddChild(std::unique_ptr<tPrintingObject> child) {
  Children.Insert(std::unique_ptr<tStreamable>(std::move(child)));
}

int32_t tPrintingContainer::GetListEntryCount(const tFieldPath* path) {
  return Children.MaxListEntryCount(path);
}

void tPrintingContainer::Draw(platform::tCanvas* canvas) {
  Children.ForEach([&](tPrintingObject& o) { o.Draw(canvas); });
}

void tPrintingContainer::MoveBy(int32_t dx, int32_t dy, int phase) {
  // The container moves first, then each child moves by the same delta and phase. Children
  // therefore keep layout coordinates rather than offsets from the container.
  tPrintingObject::MoveBy(dx, dy, phase);
  Children.ForEach([&](tPrintingObject& o) { o.MoveBy(dx, dy, phase); });
}

bool tPrintingContainer::SetAttributes(const tAttributeSet& set,
                                       const tFormularObjectAttributesRec& rec) {
  // Children are shifted while the container's own bounds still hold their old values.
  ShiftMembers(Children, set, rec, false);
  return tPrintingObject::SetAttributes(set, rec);
}

tFormularObjectEx* tPrintingContainer::FindByFieldPath(const tFieldPath* path, bool checkListIndex) {
  return Children.FindByFieldPath(path, checkListIndex);
}

bool tPrintingContainer::UsesListEntry(const tFieldPath* listPath, int32_t index) {
  return Children.UsesListEntry(listPath, index);
}

void tPrintingContainer::RefreshFieldPath() { Children.RefreshFieldPaths(); }

bool tPrintingContainer::ReplaceFieldID(uint32_t oldID, uint32_t newID) {
  return Children.ReplaceFieldID(oldID, newID);
}

void tPrintingContainer::Print(tFormularPrintingPart& part) {
  // Every child gets the same part, with the same offset, tag, row and sum index.
  Children.ForEach([&](tPrintingObject& o) { o.Print(part); });
}

}  // namespace formlayout

// ------------------------------------------------------------------ tPrintingGroup

void tPrintingGroup::RecalcBounds() {
  Bounds = Children.UnionBounds(Bounds);
  DragRect = Bounds;
}

void tPrintingGroup::Load(tTVStream& s) {
  tPrintingContainer::Load(s);
  // Bounds are recomputed from the children instead of relying on the stored rectangle.
  RecalcBounds();
}

void tPrintingGroup::InitAfterLoad(tFormularVersion* version) {
  tPrintingContainer::InitAfterLoad(version);
  // The bounds are computed again once the children are initialised.
  RecalcBounds();
}

bool tPrintingGroup::ContainsPoint(const QPoint& point) const {
  // Hits are tested only on the children, so empty space inside the group's bounds does not count
  // as a hit.
  return Children.Any([&](tPrintingObject& o) { return o.ContainsPoint(point); });
}

bool tPrintingGroup::IsInRect(const tRect& rect) const {
  return Children.Any([&](tPrintingObject& o) { return o.IsInRect(rect); });
}

bool tPrintingGroup::HasValidSize(const tRect& rect) const {
  // A group with a single child takes that child's size rule.
  if (Children.Count() == 1)
    if (tPrintingObject* o = Children.GetObject(0)) return o->HasValidSize(rect);
  return tPrintingContainer::HasValidSize(rect);
}

void tPrintingGroup::MoveBy(int32_t dx, int32_t dy, int phase) {
  tPrintingContainer::MoveBy(dx, dy, phase);
  // During a drag the bounds only shift by MoveBy; they are rebuilt from the children at kDragEnd.
  if (phase == kDragEnd) RecalcBounds();
}
