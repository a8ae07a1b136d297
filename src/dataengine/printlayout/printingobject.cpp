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

int32_t Sat(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// Containers nest only as deep as a layout can be drawn; deeper is a damaged file.
constexpr int kMaxDepth = 64;
thread_local int gDepth = 0;

struct DepthGuard {
  bool ok;
  DepthGuard() : ok(++gDepth <= kMaxDepth) {}
  ~DepthGuard() { --gDepth; }
};

}  // namespace

int32_t PrintFontHeight(uint8_t size) { return -static_cast<int32_t>(size * 35 / 10); }

uint8_t PrintFontSizeFromHeight(int32_t height) {
  const int64_t h = std::abs(static_cast<int64_t>(height));
  return static_cast<uint8_t>(std::min<int64_t>(h * 10 / 35, 255));
}

QColor ColorFromColorRef(int32_t colorRef) {
  const auto c = static_cast<uint32_t>(colorRef);
  return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                static_cast<int>((c >> 16) & 0xFF));
}

tRect MoveRect(const tRect& r, int64_t dx, int64_t dy) {
  return tRect{Sat(r.Left + dx), Sat(r.Top + dy), Sat(r.Right + dx), Sat(r.Bottom + dy)};
}

tRect ShrinkRect(const tRect& r, int32_t inset) {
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
  const QString routine = QStringLiteral("tFormularPrintingPart.Create");
  if (!page) throw EDevException(QStringLiteral("Ungültiges Seitenobjekt."), routine);
  if (!printObject) throw EDevException(QStringLiteral("Ungültiges Druckausgabeobjekt."), routine);
}

void tFormularPrintingPart::Print() { PrintObject->Print(*this); }

bool tFormularPrintingPart::CheckSpace(bool first) {
  if (auto* field = dynamic_cast<tPrintingField*>(PrintObject)) return field->CheckSpace(*this, first);
  return true;
}

// ------------------------------------------------------------------ tPrintingObject

tPrintingObject::tPrintingObject(tPrintingVersion* version)
    : tExtFormularObject(version), PrintingVersion(version) {}

void tPrintingObject::InitAfterLoad(tFormularVersion* version) {
  tExtFormularObject::InitAfterLoad(version);
  auto* pv = dynamic_cast<tPrintingVersion*>(version);
  if (!pv)
    throw EDevException(QStringLiteral("Ungültige Typumwandlung."),
                       QStringLiteral("tPrintingObject.InitAfterLoad"));
  PrintingVersion = pv;
}

void tPrintingObject::InvalidateOld(const tRect& old) {
  if (PrintingVersion) PrintingVersion->InvalidateRange(old);
}

void tPrintingObject::SetBounds(const tRect& rect) {
  tRect old;
  GetInvalidRect(old);
  Bounds = rect;
  DragRect = rect;
  InvalidateOld(old);
  Invalidate();
}

void tPrintingObject::Invalidate() {
  if (!PrintingVersion) return;
  tRect r;
  GetInvalidRect(r);
  PrintingVersion->InvalidateRange(NormalizedRect(r));
}

void tPrintingObject::ExecuteMenuItem(int index) {
  if (index == 0) ExecuteObjectDlg();
}

bool tPrintingObject::ExecuteObjectDlg() {
  if (!PrintingVersion) return false;
  return PrintingVersion->ExecuteObjectDlg(this, GetObjectDlgKind());
}

bool tPrintingObject::GetAttributes(const tAttributeSet& set, tFormularObjectAttributesRec& rec) {
  return GetBoundsAttributes(set, rec);
}

bool tPrintingObject::SetAttributes(const tAttributeSet& requested,
                                    const tFormularObjectAttributesRec& rec) {
  tRect old;
  GetInvalidRect(old);
  tAttributeSet own;
  GetAttributeSet(own);
  bool changed = false;
  if (requested.Contains(formattr::Left) && own.Contains(formattr::Left)) {
    const int64_t d = static_cast<int64_t>(std::min(Bounds.Left, Bounds.Right)) - rec.Left;
    if (d != 0) {
      Bounds.Left = Sat(Bounds.Left - d);
      Bounds.Right = Sat(Bounds.Right - d);
      changed = true;
    }
  }
  if (requested.Contains(formattr::Top) && own.Contains(formattr::Top)) {
    const int64_t d = static_cast<int64_t>(std::min(Bounds.Top, Bounds.Bottom)) - rec.Top;
    if (d != 0) {
      Bounds.Top = Sat(Bounds.Top - d);
      Bounds.Bottom = Sat(Bounds.Bottom - d);
      changed = true;
    }
  }
  if (requested.Contains(formattr::Width) && own.Contains(formattr::Width)) {
    const int32_t right = Bounds.Right < Bounds.Left
                              ? Sat(static_cast<int64_t>(Bounds.Left) - rec.Width)
                              : Sat(static_cast<int64_t>(Bounds.Left) + rec.Width);
    if (right != Bounds.Right) Bounds.Right = right, changed = true;
  }
  if (requested.Contains(formattr::Height) && own.Contains(formattr::Height)) {
    const int32_t bottom = Bounds.Bottom < Bounds.Top
                               ? Sat(static_cast<int64_t>(Bounds.Top) - rec.Height)
                               : Sat(static_cast<int64_t>(Bounds.Top) + rec.Height);
    if (bottom != Bounds.Bottom) Bounds.Bottom = bottom, changed = true;
  }
  DragRect = Bounds;
  if (changed) InvalidateOld(old);
  return changed;
}

void tPrintingObject::NotifyDesigner() {
  if (!PrintingVersion) return;
  if (tFormularDesigner* d = PrintingVersion->GetDesigner())
    d->ObjectAttributesChanged(this, GetObjectType());
}

void tPrintingObject::GetObjectTypeName(QString& s) const {
  static const char* const kNames[] = {"Gruppe", "Markierung", "Rechteck", "Linie", "Text",
                                       "Grafik", "Datenfeld", "Systemfeld", "Tabelle"};
  const int code = GetObjectType() % 128;
  if (code > 8)
    throw EDevException(QStringLiteral("Unbekannter Objekttyp."),
                        QStringLiteral("tPrintingObject.GetObjectTypeName"));
  s = QString::fromUtf8(kNames[code]);
}

void tPrintingObject::DrawXOR(platform::tCanvas* canvas) {
  canvas->Brush().Style = platform::tBrushStyle::Clear;
  canvas->Pen().Color = ColorFromColorRef(0xFF0000);
  canvas->Pen().Style = platform::tPenStyle::Dot;
  canvas->Pen().Width = 1;
  const tRect& r = DragRect;
  canvas->Polyline({QPoint(r.Left, r.Top), QPoint(r.Right, r.Top), QPoint(r.Right, r.Bottom),
                    QPoint(r.Left, r.Bottom), QPoint(r.Left, r.Top)});
}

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

void tPrintingObject::DrawDragOutline(const tRect&) {
  if (PrintingVersion) PaintXOR(PrintingVersion->GetCanvas());
}

void tPrintingObject::PaintAfterMove() {
  if (PrintingVersion) Paint(PrintingVersion->GetCanvas());
}

void tPrintingObject::ResizeBy(int handle, int32_t dx, int32_t dy, int phase) {
  tExtFormularObject::ResizeBy(dx, dy, handle, phase);
}

tMetaFileRecorder* tPrintingObject::RecorderOf(tFormularPrintingPart& part) {
  return part.Page ? part.Page->GetRecorder() : nullptr;
}

tRect tPrintingObject::PrintRect(const tFormularPrintingPart& part) const {
  return MoveRect(NormalizedRect(Bounds), part.X, part.Y);
}

// ------------------------------------------------------------------ tPrintingObjectCollection

tPrintingObject* tPrintingObjectCollection::GetObject(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  return dynamic_cast<tPrintingObject*>(At(index));
}

bool tPrintingObjectCollection::Search(const tStreamable* obj, int& index) const {
  for (int i = 0; i < Count(); ++i)
    if (At(i) == obj) {
      index = i;
      return true;
    }
  index = -1;
  return false;
}

void tPrintingObjectCollection::InitAfterLoad(tFormularVersion* version) {
  for (int i = 0; i < Count(); ++i)
    if (tPrintingObject* o = GetObject(i)) o->InitAfterLoad(version);
}

tExtFormularObject* tPrintingObjectListOf::ObjectAt(const QPoint& point) const {
  for (int i = list_.Count() - 1; i >= 0; --i)
    if (tPrintingObject* o = list_.GetObject(i); o && o->ContainsPoint(point)) return o;
  return nullptr;
}

bool tPrintingObjectListOf::ListInsert(std::unique_ptr<tStreamable> obj) {
  return list_.Insert(std::move(obj));
}

std::unique_ptr<tStreamable> tPrintingObjectListOf::ListDelete(const tStreamable* obj) {
  int i = -1;
  if (!list_.Search(obj, i)) return nullptr;
  return list_.AtDelete(i);
}

// ------------------------------------------------------------------ tPrintingContainer

namespace formlayout {

tPrintingContainer::tPrintingContainer(tPrintingVersion* version) : tPrintingObject(version) {}

tPrintingContainer::tPrintingContainer(LoadingTag t) : tPrintingObject(t), Children(t) {}

void tPrintingContainer::Store(tTVStream& s) const {
  tExtFormularObject::Store(s);
  Children.Store(s);
}

void tPrintingContainer::Load(tTVStream& s) {
  tExtFormularObject::Load(s);
  DragRect = Bounds;
  DepthGuard guard;
  if (!guard.ok) {
    s.SetError(-3, 0);
    return;
  }
  Children.Load(s);
  // Anything but a printing object inside a layout container is a damaged file.
  for (int i = Children.Count() - 1; i >= 0; --i)
    if (!Children.GetObject(i)) {
      Children.AtFree(i);
      if (s.GetStatus() == 0) s.SetError(-3, 0);
    }
}

void tPrintingContainer::GetAttributeSet(tAttributeSet& set) const {
  set = MakeAttributeSet({formattr::Left, formattr::Top});
}

void tPrintingContainer::InitAfterLoad(tFormularVersion* version) {
  tPrintingObject::InitAfterLoad(version);
  OwnerList = PrintingVersion;
  Children.InitAfterLoad(version);
}

std::unique_ptr<tStreamable> tPrintingContainer::Clone() const {
  std::unique_ptr<tStreamable> copy = tPrintingObject::Clone();
  auto* c = dynamic_cast<tPrintingContainer*>(copy.get());
  if (!c) return copy;
  c->Children.FreeAll();
  for (int i = 0; i < Children.Count(); ++i)
    if (tPrintingObject* o = Children.GetObject(i)) c->Children.Insert(o->Clone());
  return copy;
}

void tPrintingContainer::AddChild(std::unique_ptr<tPrintingObject> child) {
  Children.Insert(std::unique_ptr<tStreamable>(std::move(child)));
}

int32_t tPrintingContainer::GetListEntryCount(const tFieldPath* path) {
  int32_t best = -1;
  if (!path) return -1;
  for (int i = 0; i < Children.Count(); ++i)
    if (tPrintingObject* o = Children.GetObject(i)) best = std::max(best, o->GetListEntryCount(path));
  return best;
}

void tPrintingContainer::Draw(platform::tCanvas* canvas) {
  for (int i = 0; i < Children.Count(); ++i)
    if (tPrintingObject* o = Children.GetObject(i)) o->Draw(canvas);
}

void tPrintingContainer::MoveBy(int32_t dx, int32_t dy, int phase) {
  tPrintingObject::MoveBy(dx, dy, phase);
  for (int i = 0; i < Children.Count(); ++i)
    if (tPrintingObject* o = Children.GetObject(i)) o->MoveBy(dx, dy, phase);
}

bool tPrintingContainer::SetAttributes(const tAttributeSet& set,
                                       const tFormularObjectAttributesRec& rec) {
  if (set.Contains(formattr::Left) || set.Contains(formattr::Top)) {
    const int64_t dx = set.Contains(formattr::Left)
                           ? static_cast<int64_t>(rec.Left) - std::min(Bounds.Left, Bounds.Right)
                           : 0;
    const int64_t dy = set.Contains(formattr::Top)
                           ? static_cast<int64_t>(rec.Top) - std::min(Bounds.Top, Bounds.Bottom)
                           : 0;
    if (dx != 0 || dy != 0) {
      const tAttributeSet pos = MakeAttributeSet({formattr::Left, formattr::Top});
      for (int i = 0; i < Children.Count(); ++i) {
        tPrintingObject* o = Children.GetObject(i);
        if (!o) continue;
        tFormularObjectAttributesRec r;
        o->GetAttributes(pos, r);
        r.Left = Sat(r.Left + dx);
        r.Top = Sat(r.Top + dy);
        o->SetAttributes(pos, r);
      }
    }
  }
  return tPrintingObject::SetAttributes(set, rec);
}

tFormularObjectEx* tPrintingContainer::FindByFieldPath(const tFieldPath* path, bool checkListIndex) {
  for (int i = 0; i < Children.Count(); ++i)
    if (tPrintingObject* o = Children.GetObject(i))
      if (tFormularObjectEx* f = o->FindByFieldPath(path, checkListIndex)) return f;
  return nullptr;
}

bool tPrintingContainer::UsesListEntry(const tFieldPath* listPath, int32_t index) {
  for (int i = 0; i < Children.Count(); ++i)
    if (tPrintingObject* o = Children.GetObject(i); o && o->UsesListEntry(listPath, index))
      return true;
  return false;
}

void tPrintingContainer::RefreshFieldPath() {
  for (int i = 0; i < Children.Count(); ++i)
    if (tPrintingObject* o = Children.GetObject(i)) o->RefreshFieldPath();
}

bool tPrintingContainer::ReplaceFieldID(uint32_t oldID, uint32_t newID) {
  bool any = false;
  for (int i = 0; i < Children.Count(); ++i)
    if (tPrintingObject* o = Children.GetObject(i); o && o->ReplaceFieldID(oldID, newID))
      any = true;
  return any;
}

void tPrintingContainer::Print(tFormularPrintingPart& part) {
  for (int i = 0; i < Children.Count(); ++i)
    if (tPrintingObject* o = Children.GetObject(i)) o->Print(part);
}

}  // namespace formlayout

// ------------------------------------------------------------------ tPrintingGroup

void tPrintingGroup::RecalcBounds() {
  if (Children.Count() == 0) {
    Bounds = tRect{};
  } else if (Children.Count() == 1) {
    if (tPrintingObject* o = Children.GetObject(0)) Bounds = o->Bounds;
  } else {
    bool first = true;
    tRect u;
    for (int i = 0; i < Children.Count(); ++i) {
      tPrintingObject* o = Children.GetObject(i);
      if (!o) continue;
      const tRect r = NormalizedRect(o->Bounds);
      if (first) {
        u = r;
        first = false;
      } else {
        u.Left = std::min(u.Left, r.Left);
        u.Top = std::min(u.Top, r.Top);
        u.Right = std::max(u.Right, r.Right);
        u.Bottom = std::max(u.Bottom, r.Bottom);
      }
    }
    Bounds = u;
  }
  DragRect = Bounds;
}

void tPrintingGroup::Load(tTVStream& s) {
  tPrintingContainer::Load(s);
  RecalcBounds();
}

void tPrintingGroup::InitAfterLoad(tFormularVersion* version) {
  tPrintingContainer::InitAfterLoad(version);
  RecalcBounds();
}

bool tPrintingGroup::ContainsPoint(const QPoint& point) const {
  for (int i = 0; i < Children.Count(); ++i)
    if (tPrintingObject* o = Children.GetObject(i); o && o->ContainsPoint(point)) return true;
  return false;
}

bool tPrintingGroup::IsInRect(const tRect& rect) const {
  for (int i = 0; i < Children.Count(); ++i)
    if (tPrintingObject* o = Children.GetObject(i); o && o->IsInRect(rect)) return true;
  return false;
}

bool tPrintingGroup::HasValidSize(const tRect& rect) const {
  if (Children.Count() == 1)
    if (tPrintingObject* o = Children.GetObject(0)) return o->HasValidSize(rect);
  return tPrintingContainer::HasValidSize(rect);
}

void tPrintingGroup::MoveBy(int32_t dx, int32_t dy, int phase) {
  tPrintingContainer::MoveBy(dx, dy, phase);
  if (phase == kDragEnd) RecalcBounds();
}
