/*
 * Gives a layout object its rectangle and the designer's handling of it. Bounds holds the stored
 * corners, which may be reversed. The getters and Normalized derive ordered edges and extents from
 * it, with edge arithmetic done in 64 bits and clamped back to 32. During a move or resize,
 * DragRect follows the pointer as an outline that is drawn a second time to erase it, and it ends
 * equal to Bounds. Changes to Bounds ask the version to repaint the old area.
 */
#include "dataengine/forms/extformularobject.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>

#include "dataengine/formgeometry.h"
#include "dataengine/forms/formularversion.h"
#include "base/stream/tvstream.h"

using platform::tRect;

namespace {

// Returns a normalised copy and leaves the caller's rectangle, such as Bounds, untouched.
tRect Normalized(tRect r) {
  NormalizeRect(r);
  return r;
}

// Whether point lies in the square of half-size hs around (x, y), borders included. The
// geometry works in 64 bits: bounds come from files and may lie anywhere in 32 bits.
bool InHandle(const QPoint& p, int64_t x, int64_t y, int64_t hs) {
  return p.x() >= x - hs && p.x() <= x + hs && p.y() >= y - hs && p.y() <= y + hs;
}

// The absolute extent between two coordinates, at most the largest 32-bit value.
int32_t Extent(int32_t a, int32_t b) {
  // Example: 10 and 4 give 6. INT32_MIN and INT32_MAX differ by 2^32 - 1, which is clamped to
  // INT32_MAX.
  const int64_t d = std::abs(static_cast<int64_t>(b) - a);
  return d > INT32_MAX ? INT32_MAX : static_cast<int32_t>(d);
}

}  // namespace

void tExtFormularObject::Store(tTVStream& s) const {
  s.WriteI32(Bounds.Left);
  s.WriteI32(Bounds.Top);
  s.WriteI32(Bounds.Right);
  s.WriteI32(Bounds.Bottom);
}

void tExtFormularObject::Load(tTVStream& s) {
  Bounds.Left = s.ReadI32();
  Bounds.Top = s.ReadI32();
  Bounds.Right = s.ReadI32();
  Bounds.Bottom = s.ReadI32();
  // A loaded object is at rest, so the drag rectangle starts equal to the bounds.
  DragRect = Bounds;
}

void tExtFormularObject::GetAttributeSet(tAttributeSet& set) const {
  set = MakeAttributeSet({formattr::Left, formattr::Top, formattr::Width, formattr::Height});
}

int32_t tExtFormularObject::GetLeft() const { return std::min(Bounds.Left, Bounds.Right); }
int32_t tExtFormularObject::GetTop() const { return std::min(Bounds.Top, Bounds.Bottom); }
int32_t tExtFormularObject::GetBottom() const { return std::max(Bounds.Top, Bounds.Bottom); }
int32_t tExtFormularObject::GetWidth() const { return Extent(Bounds.Left, Bounds.Right); }
int32_t tExtFormularObject::GetHeight() const { return Extent(Bounds.Top, Bounds.Bottom); }

bool tExtFormularObject::GetBoundsAttributes(const tAttributeSet& set,
                                             tFormularObjectAttributesRec& rec) const {
  tAttributeSet own;
  GetAttributeSet(own);
  bool any = false;
  auto wanted = [&](int n) { return set.Contains(n) && own.Contains(n); };
  // Only attributes that are both asked for and offered by GetAttributeSet are filled, and the
  // result tells whether any was.
  if (wanted(formattr::Left)) rec.Left = GetLeft(), any = true;
  if (wanted(formattr::Top)) rec.Top = GetTop(), any = true;
  if (wanted(formattr::Width)) rec.Width = GetWidth(), any = true;
  if (wanted(formattr::Height)) rec.Height = GetHeight(), any = true;
  return any;
}

bool tExtFormularObject::SetBoundsAttributes(const tAttributeSet& set,
                                             const tFormularObjectAttributesRec& rec) {
  tAttributeSet own;
  GetAttributeSet(own);
  auto wanted = [&](int n) { return set.Contains(n) && own.Contains(n); };
  // The edges are computed in 64 bits and limited to 32: bounds come from files and may lie
  // anywhere in 32 bits.
  auto sat = [](int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
  };
  tRect before;
  // The old area is taken before any change so that it can be repainted after the bounds move.
  GetInvalidRect(before);
  const tRect old = Bounds;
  if (wanted(formattr::Left)) {
    // Left and Top move the whole rectangle by the difference to the current smaller edge, keeping
    // its size and direction. Example: Left 50, Right 10 and rec.Left 20 give d 10, so Left
    // becomes 60 and Right 20.
    const int64_t d = int64_t{rec.Left} - GetLeft();
    if (d != 0) Bounds.Left = sat(Bounds.Left + d), Bounds.Right = sat(Bounds.Right + d);
  }
  if (wanted(formattr::Top)) {
    const int64_t d = int64_t{rec.Top} - GetTop();
    if (d != 0) Bounds.Top = sat(Bounds.Top + d), Bounds.Bottom = sat(Bounds.Bottom + d);
  }
  // Width and Height are measured from Left or Top in the rectangle's current direction. With
  // Right below Left, a width of 30 from Left 60 gives Right 30.
  if (wanted(formattr::Width))
    Bounds.Right = Bounds.Right < Bounds.Left ? sat(int64_t{Bounds.Left} - rec.Width)
                                              : sat(int64_t{Bounds.Left} + rec.Width);
  if (wanted(formattr::Height))
    Bounds.Bottom = Bounds.Bottom < Bounds.Top ? sat(int64_t{Bounds.Top} - rec.Height)
                                               : sat(int64_t{Bounds.Top} + rec.Height);
  DragRect = Bounds;
  // An unchanged rectangle returns false and repaints nothing.
  if (Bounds == old) return false;
  if (Version) Version->InvalidateRange(before);
  return true;
}

void tExtFormularObject::GetInvalidRect(tRect& rect) const {
  const tRect b = Normalized(Bounds);
  // The margin covers the handles drawn around the edges: a handle size of 3 gives 8 units on each
  // side.
  const int64_t d = 2 * int64_t{GetHandleSize()} + 2;
  auto clamp = [](int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
  };
  rect = {clamp(b.Left - d), clamp(b.Top - d), clamp(b.Right + d), clamp(b.Bottom + d)};
}

void tExtFormularObject::GetPositionText(int kind, QString& s) const {
  const char* prefix = nullptr;
  int32_t value = 0;
  switch (kind) {
    case 1: prefix = "X"; value = DragRect.Left; break;
    case 2: prefix = "Y"; value = DragRect.Top; break;
    case 3: prefix = "B"; value = Extent(DragRect.Left, DragRect.Right); break;
    case 4: prefix = "H"; value = Extent(DragRect.Top, DragRect.Bottom); break;
    default: s.clear(); return;
  }
  // Coordinates are shown divided by the version's factor and truncated, so 250 with factor 10
  // shows 25. A zero factor or no version divides by 1, and no version shows the unit Pixel.
  const int32_t factor = Version && Version->GetCoordFactor() != 0 ? Version->GetCoordFactor() : 1;
  const QString unit = Version ? Version->GetCoordUnitName() : QStringLiteral("Pixel");
  s = QStringLiteral("%1 %2 [%3]").arg(QString::fromLatin1(prefix)).arg(value / factor).arg(unit);
}

tHandleSet tExtFormularObject::GetResizeHandles() const {
  tHandleSet h = 0;
  // Setting bits 2 to 8 gives 0x1FC.
  for (int i = 2; i <= 8; ++i) h |= HandleBit(i);
  return h;
}

int tExtFormularObject::HitTestHandle(const QPoint& p) const {
  const int32_t hs = GetHandleSize();
  const tRect& b = Bounds;
  // The tests use the stored corners, so the number names the handle at a stored corner, not at a
  // place on screen. Corners are tried before edge midpoints, and the first match wins when
  // handles overlap on a small object.
  const int64_t w2 = (int64_t{b.Right} - b.Left) / 2, h2 = (int64_t{b.Bottom} - b.Top) / 2;
  if (InHandle(p, b.Left, b.Top, hs)) return 1;
  if (InHandle(p, b.Right, b.Bottom, hs)) return 4;
  if (InHandle(p, b.Right, b.Top, hs)) return 3;
  if (InHandle(p, b.Left, b.Bottom, hs)) return 2;
  if (InHandle(p, b.Left + w2, b.Top, hs)) return 6;
  if (InHandle(p, b.Left + w2, b.Bottom, hs)) return 8;
  if (InHandle(p, b.Right, b.Top + h2, hs)) return 7;
  if (InHandle(p, b.Left, b.Top + h2, hs)) return 5;
  return 0;
}

Qt::CursorShape tExtFormularObject::GetCursor(const QPoint& p) const {
  const int32_t hs = GetHandleSize();
  // Unlike HitTestHandle, the cursor uses the normalised rectangle, so its diagonal matches where
  // the corner lies on screen.
  const tRect b = Normalized(Bounds);
  const int64_t w2 = (int64_t{b.Right} - b.Left) / 2, h2 = (int64_t{b.Bottom} - b.Top) / 2;
  if (InHandle(p, b.Left, b.Top, hs) || InHandle(p, b.Right, b.Bottom, hs))
    return Qt::SizeFDiagCursor;
  if (InHandle(p, b.Right, b.Top, hs) || InHandle(p, b.Left, b.Bottom, hs))
    return Qt::SizeBDiagCursor;
  if (InHandle(p, b.Left + w2, b.Top, hs) || InHandle(p, b.Left + w2, b.Bottom, hs))
    return Qt::SizeVerCursor;
  if (InHandle(p, b.Right, b.Top + h2, hs) || InHandle(p, b.Left, b.Top + h2, hs))
    return Qt::SizeHorCursor;
  return Qt::CrossCursor;
}

bool tExtFormularObject::ContainsPoint(const QPoint& p) const {
  const tRect r = Normalized(Bounds);
  const int64_t hs = GetHandleSize();
  // The rectangle grows by the handle size, so handles just outside the border still hit.
  return p.x() >= r.Left - hs && p.x() <= r.Right + hs && p.y() >= r.Top - hs &&
         p.y() <= r.Bottom + hs;
}

bool tExtFormularObject::IsInRect(const tRect& rect) const {
  const tRect r = Normalized(Bounds), outer = Normalized(rect);
  // Borders count as inside. Both rectangles are normalised, so either may be given reversed.
  return r.Left >= outer.Left && r.Top >= outer.Top && r.Right <= outer.Right &&
         r.Bottom <= outer.Bottom;
}

void tExtFormularObject::GetMenuItemText(int index, QString& s) const {
  s = index == 0 ? QStringLiteral("Objekteigenschaften ...") : QString();
}

bool tExtFormularObject::HasValidSize(const tRect& rect) const {
  // Each extent must be at least 1 unit, so a rectangle of zero width or zero height is refused.
  return Extent(rect.Left, rect.Right) >= 1 && Extent(rect.Top, rect.Bottom) >= 1;
}

void tExtFormularObject::DrawDragOutline(const tRect& rect) {
  if (!Version) return;
  DrawRectOutline(*Version->GetCanvas(), rect);
}

void tExtFormularObject::PaintAfterMove() {
  if (!Version) return;
  tRect r;
  GetInvalidRect(r);
  Version->InvalidateRange(r);
}

void tExtFormularObject::MoveBy(int32_t dx, int32_t dy, int phase) {
  // dx and dy are offsets from the drag start, so the target is always computed from the unchanged
  // Bounds.
  const tRect target{Bounds.Left + dx, Bounds.Top + dy, Bounds.Right + dx, Bounds.Bottom + dy};
  switch (phase) {
    case kDragStart:
      Dragged = 0;
      DragRect = target;
      DrawDragOutline(DragRect);
      break;
    case kDragMove:
      // An unchanged target skips erasing and redrawing the same outline. The first real movement
      // sets Dragged.
      if (target == DragRect) return;
      Dragged = 1;
      DrawDragOutline(DragRect);
      DragRect = target;
      DrawDragOutline(DragRect);
      break;
    case kDragEnd:
      // Drawing the last outline again erases it before the object is repainted.
      DrawDragOutline(DragRect);
      // A press and release without movement leaves Bounds untouched. After a move, the old area
      // is repainted first, and then PaintAfterMove repaints the new one.
      if (Dragged) {
        tRect before;
        GetInvalidRect(before);
        Bounds = target;
        DragRect = target;
        if (Version) Version->InvalidateRange(before);
        PaintAfterMove();
      } else {
        DragRect = Bounds;
      }
      break;
    default:
      break;
  }
}

void tExtFormularObject::ResizeBy(int32_t dx, int32_t dy, int handle, int phase) {
  const tRect target = ResizeRectByHandle(Bounds, handle, dx, dy);
  switch (phase) {
    case kDragStart:
      Dragged = 0;
      DragRect = target;
      DrawDragOutline(DragRect);
      break;
    case kDragMove:
      // Unlike MoveBy, every move event erases and redraws the outline, even when the target is
      // unchanged.
      Dragged = 1;
      DrawDragOutline(DragRect);
      DragRect = target;
      DrawDragOutline(DragRect);
      break;
    case kDragEnd:
      DrawDragOutline(DragRect);
      // A resize that ends at a rectangle under one unit in either direction is dropped and the
      // drag rectangle is set back. A valid one goes through SetBounds and then the BoundsChanged
      // hook.
      if (Dragged && HasValidSize(target)) {
        SetBounds(target);
        BoundsChanged();
      } else {
        DragRect = Bounds;
      }
      break;
    default:
      break;
  }
}
