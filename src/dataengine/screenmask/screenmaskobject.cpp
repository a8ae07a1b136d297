#include "dataengine/screenmask/screenmaskobject.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "base/fields/datavalue.h"
#include "base/stream/exceptions.h"
#include "base/stream/tvstream.h"
#include "dataengine/formgeometry.h"
#include "platform/hooks.h"

using platform::tRect;

namespace {

int32_t Sat(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

tRect Normalized(tRect r) {
  NormalizeRect(r);
  return r;
}

// Groups nest only as deep as a mask can be drawn; deeper is a damaged file.
constexpr int kMaxDepth = 64;
thread_local int gDepth = 0;

struct DepthGuard {
  bool ok;
  DepthGuard() : ok(++gDepth <= kMaxDepth) {}
  ~DepthGuard() { --gDepth; }
};

// round(a x b / c) for non-negative values, as the window system's MulDiv.
int64_t MulDiv(int64_t a, int64_t b, int64_t c) { return (a * b + c / 2) / c; }

}  // namespace

int32_t ScreenFontHeight(uint8_t size) {
  return -static_cast<int32_t>(MulDiv(size, kScreenPixelsPerInch, 72));
}

uint8_t ScreenFontSizeFromHeight(int32_t height) {
  const int64_t h = std::abs(static_cast<int64_t>(height));
  return static_cast<uint8_t>(std::min<int64_t>(MulDiv(h, 72, kScreenPixelsPerInch), 255));
}

QColor MaskColor(int32_t colorRef) {
  const auto c = static_cast<uint32_t>(colorRef);
  return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                static_cast<int>((c >> 16) & 0xFF));
}

uint32_t MaskTextFlags(uint8_t horzAlign, uint8_t vertAlign) {
  uint32_t flags = platform::DT_NOPREFIX | platform::DT_SINGLELINE;
  if (horzAlign == 1) flags |= platform::DT_CENTER;
  if (horzAlign == 2) flags |= platform::DT_RIGHT;
  if (vertAlign == 1) flags |= platform::DT_VCENTER;
  if (vertAlign == 2) flags |= platform::DT_BOTTOM;
  return flags;
}

void SetMaskErrorFont(platform::tCanvasFont& font) {
  font.Color = MaskColor(0x0000FF);
  font.Name = QStringLiteral("Arial");
  font.Height = ScreenFontHeight(8);
  font.Style = 0;
}

// ------------------------------------------------------------------ tScreenMaskObject

tScreenMaskObject::tScreenMaskObject(tScreenMaskVersion* version)
    : tExtFormularObject(version), MaskVersion(version) {}

void tScreenMaskObject::InitAfterLoad(tFormularVersion* version) {
  tExtFormularObject::InitAfterLoad(version);
  auto* mv = dynamic_cast<tScreenMaskVersion*>(version);
  if (!mv)
    throw EDevException(QStringLiteral("Ungültige Typumwandlung."),
                        QStringLiteral("tScreenMaskObject.InitAfterLoad"));
  MaskVersion = mv;
}

void tScreenMaskObject::InvalidateOld(const tRect& old) {
  if (MaskVersion) MaskVersion->InvalidateRange(old);
}

void tScreenMaskObject::SetBounds(const tRect& rect) {
  tRect old;
  GetInvalidRect(old);
  Bounds = rect;
  DragRect = rect;
  InvalidateOld(old);
  Invalidate();
}

void tScreenMaskObject::Invalidate() {
  if (!MaskVersion) return;
  tRect r;
  GetInvalidRect(r);
  MaskVersion->InvalidateRange(Normalized(r));
}

bool tScreenMaskObject::GetAttributes(const tAttributeSet& set, tFormularObjectAttributesRec& rec) {
  return GetBoundsAttributes(set, rec);
}

bool tScreenMaskObject::SetAttributes(const tAttributeSet& set,
                                      const tFormularObjectAttributesRec& rec) {
  return SetBoundsAttributes(set, rec);
}

void tScreenMaskObject::ExecuteMenuItem(int index) {
  if (index == 0) ExecuteObjectDlg();
}

bool tScreenMaskObject::ExecuteObjectDlg() {
  if (!MaskVersion) return false;
  return MaskVersion->ExecuteObjectDlg(this, GetObjectDlgKind());
}

void tScreenMaskObject::GetObjectTypeName(QString& s) const {
  static const char* const kNames[] = {"Gruppe", "Markierung", "Rechteck", "Linie",
                                       "Text",   "Grafik",     "Datenfeld"};
  const int code = GetObjectType() % 128;
  if (code > maskobj::Field)
    throw EDevException(QStringLiteral("Unbekannter Objekttyp."),
                        QStringLiteral("tScreenMaskObject.GetObjectTypeName"));
  s = QString::fromUtf8(kNames[code]);
}

void tScreenMaskObject::DrawXOR(platform::tCanvas* canvas) {
  canvas->Brush().Style = platform::tBrushStyle::Clear;
  canvas->Pen().Color = MaskColor(0xFF0000);
  canvas->Pen().Style = platform::tPenStyle::Dot;
  canvas->Pen().Width = 1;
  DrawRectOutline(*canvas, DragRect);
}

void tScreenMaskObject::Paint(platform::tCanvas* canvas) {
  if (!canvas)
    throw EDevException(QStringLiteral("Ungültige Zeichenfläche."),
                        QStringLiteral("tScreenMaskObject.Paint"));
  Draw(canvas);
}

void tScreenMaskObject::PaintXOR(platform::tCanvas* canvas) {
  if (!canvas)
    throw EDevException(QStringLiteral("Ungültige Zeichenfläche."),
                        QStringLiteral("tScreenMaskObject.PaintXOR"));
  DrawXOR(canvas);
}

void tScreenMaskObject::DrawDragOutline(const tRect&) {
  if (MaskVersion) PaintXOR(MaskVersion->GetCanvas());
}

void tScreenMaskObject::NotifyDesigner(const tAttributeSet& set) {
  if (!MaskVersion) return;
  if (tFormularDesigner* d = MaskVersion->GetDesigner())
    d->MaskObjectAttributesChanged(this, GetObjectType(), set);
}

int32_t tScreenMaskObject::TextHeight(const QString& name, uint8_t style, uint8_t size) {
  if (!MaskVersion || !MaskVersion->OnGetCanvas) return std::abs(ScreenFontHeight(size));
  platform::tCanvas* c = MaskVersion->GetCanvas();
  c->Font().Name = name;
  c->Font().Style = style;
  c->Font().Height = ScreenFontHeight(size);
  return std::abs(c->Font().Height);
}

uint8_t tScreenMaskObject::SizeForHeight(int32_t height) {
  int32_t got = -height;
  if (MaskVersion && MaskVersion->OnGetCanvas) {
    platform::tCanvas* c = MaskVersion->GetCanvas();
    c->Font().Height = -height;
    got = c->Font().Height;
  }
  return ScreenFontSizeFromHeight(got);
}

void tScreenMaskObject::FitFontSize(const QString& name, uint8_t style, uint8_t& size) {
  const int32_t h = TextHeight(name, style, size);
  const int64_t height = GetHeight();
  if (height < h) size = SizeForHeight(static_cast<int32_t>(std::max<int64_t>(height - 1, 0)));
}

void tScreenMaskObject::GrowToTextHeight(const QString& name, uint8_t style, uint8_t size) {
  const int32_t h = TextHeight(name, style, size);
  if (GetHeight() >= h) return;
  tRect old;
  GetInvalidRect(old);
  if (Bounds.Top <= Bounds.Bottom)
    Bounds.Top = Sat(int64_t{Bounds.Bottom} - h);
  else
    Bounds.Bottom = Sat(int64_t{Bounds.Top} - h);
  DragRect = Bounds;
  InvalidateOld(old);
}

// ------------------------------------------------------------------ tScreenMaskObjectCollection

tScreenMaskObject* tScreenMaskObjectCollection::GetObject(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  return dynamic_cast<tScreenMaskObject*>(At(index));
}

bool tScreenMaskObjectCollection::Search(const tStreamable* obj, int& index) const {
  for (int i = 0; i < Count(); ++i)
    if (At(i) == obj) {
      index = i;
      return true;
    }
  index = -1;
  return false;
}

// ------------------------------------------------------------------ tScreenMaskGroup

void tScreenMaskGroup::Store(tTVStream& s) const { Members.Store(s); }

void tScreenMaskGroup::Load(tTVStream& s) {
  DepthGuard guard;
  if (!guard.ok) {
    s.SetError(-3, 0);
    return;
  }
  Members.Load(s);
  // Anything but a screen-mask object inside a group is a damaged file.
  for (int i = Members.Count() - 1; i >= 0; --i)
    if (!Members.GetObject(i)) {
      Members.AtFree(i);
      if (s.GetStatus() == 0) s.SetError(-3, 0);
    }
  RecalcBounds();
}

void tScreenMaskGroup::InitAfterLoad(tFormularVersion* version) {
  tScreenMaskObject::InitAfterLoad(version);
  for (int i = 0; i < Members.Count(); ++i)
    if (tScreenMaskObject* o = Members.GetObject(i)) o->InitAfterLoad(version);
  RecalcBounds();
}

std::unique_ptr<tStreamable> tScreenMaskGroup::Clone() const {
  // The stream copy holds copies of every member, linked to the same version.
  return tScreenMaskObject::Clone();
}

void tScreenMaskGroup::GetAttributeSet(tAttributeSet& set) const {
  set = MakeAttributeSet({formattr::Left, formattr::Top});
}

void tScreenMaskGroup::AddMember(std::unique_ptr<tScreenMaskObject> member) {
  Members.Insert(std::unique_ptr<tStreamable>(std::move(member)));
  RecalcBounds();
}

void tScreenMaskGroup::RecalcBounds() {
  if (Members.Count() == 0) {
    Bounds = tRect{};
  } else if (Members.Count() == 1) {
    if (tScreenMaskObject* o = Members.GetObject(0)) Bounds = o->Bounds;
  } else {
    bool first = true;
    tRect u;
    for (int i = 0; i < Members.Count(); ++i) {
      tScreenMaskObject* o = Members.GetObject(i);
      if (!o) continue;
      const tRect r = Normalized(o->Bounds);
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

bool tScreenMaskGroup::SetAttributes(const tAttributeSet& set,
                                     const tFormularObjectAttributesRec& rec) {
  const int64_t dx = set.Contains(formattr::Left) ? int64_t{rec.Left} - GetLeft() : 0;
  const int64_t dy = set.Contains(formattr::Top) ? int64_t{rec.Top} - GetTop() : 0;
  if (dx != 0 || dy != 0) {
    tAttributeSet pos;
    if (dx != 0) pos.Include(formattr::Left);
    if (dy != 0) pos.Include(formattr::Top);
    for (int i = 0; i < Members.Count(); ++i) {
      tScreenMaskObject* o = Members.GetObject(i);
      if (!o) continue;
      tFormularObjectAttributesRec r;
      o->GetAttributes(pos, r);
      r.Left = Sat(r.Left + dx);
      r.Top = Sat(r.Top + dy);
      o->SetAttributes(pos, r);
    }
  }
  return tScreenMaskObject::SetAttributes(set, rec);
}

bool tScreenMaskGroup::ContainsPoint(const QPoint& point) const {
  for (int i = 0; i < Members.Count(); ++i)
    if (tScreenMaskObject* o = Members.GetObject(i); o && o->ContainsPoint(point)) return true;
  return false;
}

bool tScreenMaskGroup::IsInRect(const tRect& rect) const {
  for (int i = 0; i < Members.Count(); ++i)
    if (tScreenMaskObject* o = Members.GetObject(i); o && o->IsInRect(rect)) return true;
  return false;
}

bool tScreenMaskGroup::HasValidSize(const tRect& rect) const {
  if (Members.Count() == 1)
    if (tScreenMaskObject* o = Members.GetObject(0)) return o->HasValidSize(rect);
  return tScreenMaskObject::HasValidSize(rect);
}

int32_t tScreenMaskGroup::GetListEntryCount(const tFieldPath* listPath) {
  int32_t best = -1;
  if (!listPath) return -1;
  for (int i = 0; i < Members.Count(); ++i)
    if (tScreenMaskObject* o = Members.GetObject(i))
      best = std::max(best, o->GetListEntryCount(listPath));
  return best;
}

tFormularObjectEx* tScreenMaskGroup::FindByFieldPath(const tFieldPath* path, bool checkListIndex) {
  if (!path) return nullptr;
  for (int i = 0; i < Members.Count(); ++i)
    if (tScreenMaskObject* o = Members.GetObject(i))
      if (tFormularObjectEx* f = o->FindByFieldPath(path, checkListIndex)) return f;
  return nullptr;
}

bool tScreenMaskGroup::UsesListEntry(const tFieldPath* listPath, int32_t index) {
  if (!listPath) return false;
  for (int i = 0; i < Members.Count(); ++i)
    if (tScreenMaskObject* o = Members.GetObject(i); o && o->UsesListEntry(listPath, index))
      return true;
  return false;
}

void tScreenMaskGroup::RefreshFieldPath() {
  for (int i = 0; i < Members.Count(); ++i)
    if (tScreenMaskObject* o = Members.GetObject(i)) o->RefreshFieldPath();
}

bool tScreenMaskGroup::ReplaceFieldID(uint32_t oldID, uint32_t newID) {
  bool any = false;
  for (int i = 0; i < Members.Count(); ++i)
    if (tScreenMaskObject* o = Members.GetObject(i); o && o->ReplaceFieldID(oldID, newID))
      any = true;
  return any;
}

void tScreenMaskGroup::Draw(platform::tCanvas* canvas) {
  for (int i = 0; i < Members.Count(); ++i)
    if (tScreenMaskObject* o = Members.GetObject(i)) o->Draw(canvas);
}

void tScreenMaskGroup::DrawXOR(platform::tCanvas* canvas) {
  // The members themselves stand for the drag image of a group.
  for (int i = 0; i < Members.Count(); ++i)
    if (tScreenMaskObject* o = Members.GetObject(i)) o->Draw(canvas);
}

void tScreenMaskGroup::MoveBy(int32_t dx, int32_t dy, int phase) {
  // Every member draws its own drag outline; the group's rectangle only follows.
  for (int i = 0; i < Members.Count(); ++i)
    if (tScreenMaskObject* o = Members.GetObject(i)) o->MoveBy(dx, dy, phase);
  DragRect = tRect{Sat(int64_t{Bounds.Left} + dx), Sat(int64_t{Bounds.Top} + dy),
                   Sat(int64_t{Bounds.Right} + dx), Sat(int64_t{Bounds.Bottom} + dy)};
  if (phase == kDragEnd) RecalcBounds();
}

// ---- Run-time controls ----------------------------------------------------------------------
namespace {
tScreenMaskControlFactory* gControlFactory = nullptr;
}  // namespace

void SetScreenMaskControlFactory(tScreenMaskControlFactory* factory) {
  gControlFactory = factory;
  platform::noteHook("SetScreenMaskControlFactory", factory != nullptr);
}

tScreenMaskControlFactory* ScreenMaskControlFactory() { return gControlFactory; }

maskctrl::tFieldKind maskctrl::FieldKindOf(uint8_t dataType) {
  switch (dataType % 128) {
    case dtByte: case dtWord: case dtInt16: case dtInt32: case dtSingle: case dtDouble: case dtExtended:
      return tFieldKind::Num;
    case dtShortString: case dtPShortString: case dtPChar: case dtChar: return tFieldKind::Str;
    case dtMediaItems: return tFieldKind::MediaPanel;
    case dtBoolean: return tFieldKind::CheckBox;
    case dtUhrzeit: return tFieldKind::Time;
    case dtDatum: return tFieldKind::Date;
    case dtZeit8: case dtZeit10: return tFieldKind::Zeit;
    case dtFliesstext: return tFieldKind::Memo;
    case dtZeitart: return tFieldKind::ZABox;
    case dtDateTime: return tFieldKind::DateTime;
    case dtAddition: return tFieldKind::Addition;
    default: return tFieldKind::None;
  }
}

void tScreenMaskGroup::CreateControl(tScreenMaskHost* host) {
  for (int i = 0; i < Members.Count(); ++i)
    if (tScreenMaskObject* m = Members.GetObject(i)) m->CreateControl(host);
}
