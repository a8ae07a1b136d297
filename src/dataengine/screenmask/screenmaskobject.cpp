/*
 * Converts between point sizes and screen pixel heights with rounding integer arithmetic. It also
 * implements the shared naming, painting and font fitting of the screen-mask objects, and the
 * group, which hands most queries and actions to its member list and keeps its bounds as the
 * members' union. Run-time controls are made through one process-wide factory pointer set by the
 * widget layer. FieldKindOf maps a data type to the control kind a field asks that factory for.
 */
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

int32_t Sat(int64_t v) { return layoutobj::Saturate(v); }

// round(a x b / c) for non-negative values, as the window system's MulDiv.
int64_t MulDiv(int64_t a, int64_t b, int64_t c) { return (a * b + c / 2) / c; }

}  // namespace

// Example: size 8 gives (768 + 36) / 72 = 11, returned as -11.
int32_t ScreenFontHeight(uint8_t size) {
  return -static_cast<int32_t>(MulDiv(size, kScreenPixelsPerInch, 72));
}

// Reverses ScreenFontHeight: -11 gives (792 + 48) / 96 = 8, so size 8 comes back as 8. The abs is
// taken in 64 bits, so the lowest int32 cannot overflow.
uint8_t ScreenFontSizeFromHeight(int32_t height) {
  const int64_t h = std::abs(static_cast<int64_t>(height));
  return static_cast<uint8_t>(std::min<int64_t>(MulDiv(h, 72, kScreenPixelsPerInch), 255));
}

QColor MaskColor(int32_t colorRef) { return layoutobj::ColorOf(colorRef); }

uint32_t MaskTextFlags(uint8_t horzAlign, uint8_t vertAlign) {
  return layoutobj::SingleLineFlags(horzAlign, vertAlign);
}

void SetMaskErrorFont(platform::tCanvasFont& font) {
  font.Color = MaskColor(0x0000FF);
  font.Name = QStringLiteral("Arial");
  font.Height = ScreenFontHeight(8);
  font.Style = 0;
}

// ------------------------------------------------------------------ tScreenMaskObject

void tScreenMaskObject::GetObjectTypeName(QString& s) const {
  // Indexed by the type codes 0 to 6; the check below keeps a larger code from reading past the
  // table.
  static const char* const kNames[] = {"Gruppe", "Markierung", "Rechteck", "Linie",
                                       "Text",   "Grafik",     "Datenfeld"};
  const int code = GetObjectType() % 128;
  if (code > maskobj::Field)
    throw EDevException(QStringLiteral("Unbekannter Objekttyp."),
                        QStringLiteral("tScreenMaskObject.GetObjectTypeName"));
  s = QString::fromUtf8(kNames[code]);
}

void tScreenMaskObject::DrawXOR(platform::tCanvas* canvas) { DrawDragFrame(*canvas); }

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
  // Ignores the rectangle passed in and draws the object's own XOR image; without a version
  // nothing is drawn.
  if (MaskVersion) PaintXOR(MaskVersion->GetCanvas());
}

void tScreenMaskObject::NotifyDesigner(const tAttributeSet& set) {
  if (!MaskVersion) return;
  if (tFormularDesigner* d = MaskVersion->GetDesigner())
    d->MaskObjectAttributesChanged(this, GetObjectType(), set);
}

// Only ever shrinks the size. Example: height 10 and text height 13 give the size for height 9. A
// text that fits leaves the size alone, and a zero height asks for height 0.
void tScreenMaskObject::FitFontSize(const QString& name, uint8_t style, uint8_t& size) {
  const int32_t h = CanvasTextHeight(name, style, size);
  const int64_t height = GetHeight();
  if (height < h) size = CanvasSizeForHeight(static_cast<int32_t>(std::max<int64_t>(height - 1, 0)));
}

void tScreenMaskObject::GrowToTextHeight(const QString& name, uint8_t style, uint8_t size) {
  GrowToHeight(CanvasTextHeight(name, style, size));
}

// ------------------------------------------------------------------ tScreenMaskGroup

void tScreenMaskGroup::Store(tTVStream& s) const { Members.Store(s); }

// Bounds are recomputed only when LoadMembers reports success.
void tScreenMaskGroup::Load(tTVStream& s) {
  if (!Members.LoadMembers(s)) return;
  RecalcBounds();
}

// Members get their version link too, then the bounds are recomputed from the linked members.
void tScreenMaskGroup::InitAfterLoad(tFormularVersion* version) {
  tScreenMaskObject::InitAfterLoad(version);
  Members.InitAfterLoad(version);
  RecalcBounds();
}

std::unique_ptr<tStreamable> tScreenMaskGroup::Clone() const {
  // The stream copy holds copies of every member, linked to the same version.
  return tScreenMaskObject::Clone();
}

void tScreenMaskGroup::GetAttributeSet(tAttributeSet& set) const {
  set = MakeAttributeSet({formattr::Left, formattr::Top});
}

// Ownership passes to the member list.
void tScreenMaskGroup::AddMember(std::unique_ptr<tScreenMaskObject> member) {
  Members.Insert(std::unique_ptr<tStreamable>(std::move(member)));
  RecalcBounds();
}

void tScreenMaskGroup::RecalcBounds() {
  // DragRect is reset to the new bounds, so no offset from a drag remains.
  Bounds = Members.UnionBounds(Bounds);
  DragRect = Bounds;
}

bool tScreenMaskGroup::SetAttributes(const tAttributeSet& set,
                                     const tFormularObjectAttributesRec& rec) {
  // Members are shifted with the same request before the group's own attributes are applied.
  ShiftMembers(Members, set, rec, true);
  return tScreenMaskObject::SetAttributes(set, rec);
}

bool tScreenMaskGroup::ContainsPoint(const QPoint& point) const {
  // A point inside the group's rectangle but between members is not a hit.
  return Members.Any([&](tScreenMaskObject& o) { return o.ContainsPoint(point); });
}

bool tScreenMaskGroup::IsInRect(const tRect& rect) const {
  return Members.Any([&](tScreenMaskObject& o) { return o.IsInRect(rect); });
}

bool tScreenMaskGroup::HasValidSize(const tRect& rect) const {
  // With exactly one member, that member's size check decides. Otherwise, or if that slot is
  // empty, the base rule applies.
  if (Members.Count() == 1)
    if (tScreenMaskObject* o = Members.GetObject(0)) return o->HasValidSize(rect);
  return tScreenMaskObject::HasValidSize(rect);
}

int32_t tScreenMaskGroup::GetListEntryCount(const tFieldPath* listPath) {
  return Members.MaxListEntryCount(listPath);
}

tFormularObjectEx* tScreenMaskGroup::FindByFieldPath(const tFieldPath* path, bool checkListIndex) {
  // A null path finds nothing without asking the members.
  if (!path) return nullptr;
  return Members.FindByFieldPath(path, checkListIndex);
}

bool tScreenMaskGroup::UsesListEntry(const tFieldPath* listPath, int32_t index) {
  if (!listPath) return false;
  return Members.UsesListEntry(listPath, index);
}

void tScreenMaskGroup::RefreshFieldPath() { Members.RefreshFieldPaths(); }

bool tScreenMaskGroup::ReplaceFieldID(uint32_t oldID, uint32_t newID) {
  return Members.ReplaceFieldID(oldID, newID);
}

void tScreenMaskGroup::Draw(platform::tCanvas* canvas) {
  Members.ForEach([&](tScreenMaskObject& o) { o.Draw(canvas); });
}

void tScreenMaskGroup::DrawXOR(platform::tCanvas* canvas) {
  // The members themselves stand for the drag image of a group.
  Members.ForEach([&](tScreenMaskObject& o) { o.Draw(canvas); });
}

void tScreenMaskGroup::MoveBy(int32_t dx, int32_t dy, int phase) {
  // Every member draws its own drag outline; the group's rectangle only follows.
  Members.ForEach([&](tScreenMaskObject& o) { o.MoveBy(dx, dy, phase); });
  // Sums are formed in 64 bits before Sat, so the int32 addition cannot overflow.
  DragRect = tRect{Sat(int64_t{Bounds.Left} + dx), Sat(int64_t{Bounds.Top} + dy),
                   Sat(int64_t{Bounds.Right} + dx), Sat(int64_t{Bounds.Bottom} + dy)};
  // Only at kDragEnd do the bounds take the members' final positions; in between only DragRect
  // moves.
  if (phase == kDragEnd) RecalcBounds();
}

// ---- Run-time controls ----------------------------------------------------------------------
namespace {
// Not owned; set and cleared only through SetScreenMaskControlFactory.
tScreenMaskControlFactory* gControlFactory = nullptr;
}  // namespace

void SetScreenMaskControlFactory(tScreenMaskControlFactory* factory) {
  gControlFactory = factory;
  platform::noteHook("SetScreenMaskControlFactory", factory != nullptr);
}

tScreenMaskControlFactory* ScreenMaskControlFactory() { return gControlFactory; }

maskctrl::tFieldKind maskctrl::FieldKindOf(uint8_t dataType) {
  // Taken modulo 128, so a type with the high bit set maps like its plain type; both short time
  // types share the Zeit kind.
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
  // Nested groups recurse, so every leaf object gets its own chance to create a control.
  Members.ForEach([&](tScreenMaskObject& m) { m.CreateControl(host); });
}
