#pragma once
// What the three families of positioned layout objects share: the print-layout objects, the
// screen-mask objects and the objects of a data-entry sheet layout. Each family ties its
// objects to a version of its own kind and keeps owned members in groups; the code that does
// not depend on the kind lives here once.
//
// tLayoutObjectOf<Link> is the base of a family's object class. The link names the family's
// version type and holds the typed version pointer under the family's own member name
// (PrintingVersion, MaskVersion, ErfbgVersion), so callers keep reading it by that name.
// tLayoutObjectList<T> is the owned member list of a family's containers; it is stored inline
// as a collection (Count, Limit, Delta, then every member with its class id).
#include <QColor>
#include <QPoint>
#include <QString>
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "base/collections/collection.h"
#include "base/stream/exceptions.h"
#include "base/stream/tvstream.h"
#include "dataengine/formgeometry.h"
#include "dataengine/forms/extformularobject.h"

namespace layoutobj {

// v limited to the 32-bit range.
inline int32_t Saturate(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// The colour of a stored Windows colour value (0x00BBGGRR); the high byte is ignored.
inline QColor ColorOf(int32_t colorRef) {
  const auto c = static_cast<uint32_t>(colorRef);
  return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                static_cast<int>((c >> 16) & 0xFF));
}

// The text-drawing flags of one line without prefix processing, aligned as the bytes say (0
// left or top, 1 centre, 2 right or bottom).
inline uint32_t SingleLineFlags(uint8_t horzAlign, uint8_t vertAlign) {
  uint32_t flags = platform::DT_NOPREFIX | platform::DT_SINGLELINE;
  if (horzAlign == 1) flags |= platform::DT_CENTER;
  if (horzAlign == 2) flags |= platform::DT_RIGHT;
  if (vertAlign == 1) flags |= platform::DT_VCENTER;
  if (vertAlign == 2) flags |= platform::DT_BOTTOM;
  return flags;
}

// Whether both extents of a normalised rectangle fit into 32 bits (canvas and recorder
// measure them in int).
inline bool DrawableRect(const platform::tRect& r) {
  return static_cast<int64_t>(r.Right) - r.Left <= INT32_MAX &&
         static_cast<int64_t>(r.Bottom) - r.Top <= INT32_MAX;
}

// The pen and brush of the designer's drag feedback: a dotted blue one-pixel outline.
inline void SetDragPen(platform::tCanvas& canvas) {
  canvas.Brush().Style = platform::tBrushStyle::Clear;
  canvas.Pen().Color = QColor(0, 0, 255);
  canvas.Pen().Style = platform::tPenStyle::Dot;
  canvas.Pen().Width = 1;
}

}  // namespace layoutobj

template <class Link>
class tLayoutObjectOf : public tExtFormularObject, public Link {
 public:
  using VersionType = typename Link::VersionType;

  explicit tLayoutObjectOf(VersionType* version) : tExtFormularObject(version) {
    this->LinkedVersion() = version;
  }
  explicit tLayoutObjectOf(LoadingTag t) : tExtFormularObject(t) {}

  // Also links the typed version; a version of another kind raises "Ungültige
  // Typumwandlung.".
  void InitAfterLoad(tFormularVersion* version) override {
    tExtFormularObject::InitAfterLoad(version);
    auto* v = dynamic_cast<VersionType*>(version);
    if (!v)
      throw EDevException(QStringLiteral("Ungültige Typumwandlung."),
                          QString::fromLatin1(Link::kObjectClassName) +
                              QStringLiteral(".InitAfterLoad"));
    this->LinkedVersion() = v;
  }

  // New bounds (and drag rectangle); the old and the new area are invalidated.
  void SetBounds(const platform::tRect& rect) override {
    platform::tRect old;
    GetInvalidRect(old);
    Bounds = rect;
    DragRect = rect;
    InvalidateOld(old);
    Invalidate();
  }

  // Invalidates the normalised GetInvalidRect through the version.
  virtual void Invalidate() {
    VersionType* v = this->LinkedVersion();
    if (!v) return;
    platform::tRect r;
    GetInvalidRect(r);
    NormalizeRect(r);
    v->InvalidateRange(r);
  }

  // The one menu entry of a plain object opens its property dialog.
  void ExecuteMenuItem(int index) override {
    if (index == 0) ExecuteObjectDlg();
  }
  // The version's property dialog of the object's kind; false without a version.
  bool ExecuteObjectDlg() override {
    VersionType* v = this->LinkedVersion();
    if (!v) return false;
    return v->ExecuteObjectDlg(this, GetObjectDlgKind());
  }
  bool GetAttributes(const tAttributeSet& set, tFormularObjectAttributesRec& rec) override {
    return GetBoundsAttributes(set, rec);
  }
  bool SetAttributes(const tAttributeSet& set, const tFormularObjectAttributesRec& rec) override {
    return SetBoundsAttributes(set, rec);
  }

 protected:
  void InvalidateOld(const platform::tRect& old) {
    if (VersionType* v = this->LinkedVersion()) v->InvalidateRange(old);
  }
  // When the object is lower than height, its upper edge moves up so that it is that high
  // (the lower edge stays) and the old area is invalidated.
  void GrowToHeight(int32_t height) {
    if (GetHeight() >= height) return;
    platform::tRect old;
    GetInvalidRect(old);
    if (Bounds.Top <= Bounds.Bottom)
      Bounds.Top = layoutobj::Saturate(int64_t{Bounds.Bottom} - height);
    else
      Bounds.Bottom = layoutobj::Saturate(int64_t{Bounds.Top} - height);
    DragRect = Bounds;
    InvalidateOld(old);
  }
  // Moves the members of a container along when set and rec move the container (Left, Top):
  // every member gets the position attributes {Left, Top}, or with changedOnly those of the
  // edges that move.
  template <class List>
  void ShiftMembers(const List& members, const tAttributeSet& set,
                    const tFormularObjectAttributesRec& rec, bool changedOnly) const {
    const int64_t dx = set.Contains(formattr::Left) ? int64_t{rec.Left} - GetLeft() : 0;
    const int64_t dy = set.Contains(formattr::Top) ? int64_t{rec.Top} - GetTop() : 0;
    if (dx == 0 && dy == 0) return;
    tAttributeSet pos;
    if (!changedOnly || dx != 0) pos.Include(formattr::Left);
    if (!changedOnly || dy != 0) pos.Include(formattr::Top);
    members.ShiftBy(dx, dy, pos);
  }
  // The absolute height a font of that point size gets on the version's canvas; the link's
  // plain conversion when the version has no canvas to ask. (Links with FontHeight.)
  int32_t CanvasTextHeight(const QString& name, uint8_t style, uint8_t size) {
    VersionType* v = this->LinkedVersion();
    if (!v || !v->OnGetCanvas) return std::abs(Link::FontHeight(size));
    platform::tCanvas* c = v->GetCanvas();
    c->Font().Name = name;
    c->Font().Style = style;
    c->Font().Height = Link::FontHeight(size);
    return std::abs(c->Font().Height);
  }
  // The point size the version's canvas gives a font of that height (the link's conversion
  // of the height the canvas takes). (Links with FontSizeFromHeight.)
  uint8_t CanvasSizeForHeight(int32_t height) {
    int32_t got = -height;
    VersionType* v = this->LinkedVersion();
    if (v && v->OnGetCanvas) {
      platform::tCanvas* c = v->GetCanvas();
      c->Font().Height = -height;
      got = c->Font().Height;
    }
    return Link::FontSizeFromHeight(got);
  }
  // The dotted blue outline of the drag rectangle.
  void DrawDragFrame(platform::tCanvas& canvas) const {
    layoutobj::SetDragPen(canvas);
    DrawRectOutline(canvas, DragRect);
  }
};

// The owned members of a layout container, all of them objects of one family (T).
template <class T>
class tLayoutObjectList : public tCollection {
 public:
  tLayoutObjectList() : tCollection(10, 5) {}
  explicit tLayoutObjectList(LoadingTag t) : tCollection(t) {}

  // Nil outside 0..Count-1 and for an entry of another kind.
  T* GetObject(int index) const {
    if (index < 0 || index >= Count()) return nullptr;
    return dynamic_cast<T*>(At(index));
  }
  // The index of the identical object; false and -1 when absent.
  bool Search(const tStreamable* obj, int& index) const {
    for (int i = 0; i < Count(); ++i)
      if (At(i) == obj) {
        index = i;
        return true;
      }
    index = -1;
    return false;
  }

  // f(member) for every member, in order.
  template <class F>
  void ForEach(F&& f) const {
    for (int i = 0; i < Count(); ++i)
      if (T* o = GetObject(i)) f(*o);
  }
  // Whether pred(member) holds for a member; stops at the first.
  template <class F>
  bool Any(F&& pred) const {
    for (int i = 0; i < Count(); ++i)
      if (T* o = GetObject(i); o && pred(*o)) return true;
    return false;
  }

  // Reads the members. Containers nest only as deep as a layout can be drawn, and anything
  // but a member of this family is a damaged file: either sets status -3 (the foreign entries
  // are dropped). False when the nesting was too deep and nothing was read.
  bool LoadMembers(tTVStream& s) {
    NestingGuard guard;
    if (!guard.ok) {
      s.SetError(-3, 0);
      return false;
    }
    Load(s);
    for (int i = Count() - 1; i >= 0; --i)
      if (!GetObject(i)) {
        AtFree(i);
        if (s.GetStatus() == 0) s.SetError(-3, 0);
      }
    return true;
  }
  // Replaces the members of target by copies of these.
  void CopyTo(tLayoutObjectList& target) const {
    target.FreeAll();
    ForEach([&](T& o) { target.Insert(o.Clone()); });
  }
  void InitAfterLoad(tFormularVersion* version) const {
    ForEach([&](T& o) { o.InitAfterLoad(version); });
  }

  // A group's bounds: (0, 0, 0, 0) without members, the member's bounds as stored with one
  // (unchanged when that entry is no member), else the union of the members' normalised
  // bounds.
  platform::tRect UnionBounds(const platform::tRect& current) const {
    if (Count() == 0) return platform::tRect{};
    if (Count() == 1) {
      const T* o = GetObject(0);
      return o ? o->Bounds : current;
    }
    bool first = true;
    platform::tRect u;
    ForEach([&](T& o) {
      platform::tRect r = o.Bounds;
      NormalizeRect(r);
      if (first) {
        u = r;
        first = false;
      } else {
        u.Left = std::min(u.Left, r.Left);
        u.Top = std::min(u.Top, r.Top);
        u.Right = std::max(u.Right, r.Right);
        u.Bottom = std::max(u.Bottom, r.Bottom);
      }
    });
    return u;
  }
  // Moves every member by (dx, dy) through its position attributes pos.
  void ShiftBy(int64_t dx, int64_t dy, const tAttributeSet& pos) const {
    ForEach([&](T& o) {
      tFormularObjectAttributesRec r;
      o.GetAttributes(pos, r);
      r.Left = layoutobj::Saturate(r.Left + dx);
      r.Top = layoutobj::Saturate(r.Top + dy);
      o.SetAttributes(pos, r);
    });
  }

  // The field-path questions of a container, put to every member.
  // The largest answer of the members; -1 without a path.
  int32_t MaxListEntryCount(const tFieldPath* path) const {
    int32_t best = -1;
    if (!path) return -1;
    ForEach([&](T& o) { best = std::max(best, o.GetListEntryCount(path)); });
    return best;
  }
  tFormularObjectEx* FindByFieldPath(const tFieldPath* path, bool checkListIndex) const {
    for (int i = 0; i < Count(); ++i)
      if (T* o = GetObject(i))
        if (tFormularObjectEx* f = o->FindByFieldPath(path, checkListIndex)) return f;
    return nullptr;
  }
  bool UsesListEntry(const tFieldPath* listPath, int32_t index) const {
    return Any([&](T& o) { return o.UsesListEntry(listPath, index); });
  }
  void RefreshFieldPaths() const {
    ForEach([](T& o) { o.RefreshFieldPath(); });
  }
  // Every member is asked; true when one of them changed.
  bool ReplaceFieldID(uint32_t oldID, uint32_t newID) const {
    bool any = false;
    ForEach([&](T& o) {
      if (o.ReplaceFieldID(oldID, newID)) any = true;
    });
    return any;
  }

 private:
  // The nesting depth of the containers of this family being read on this thread.
  struct NestingGuard {
    static constexpr int kMaxDepth = 64;
    static int& Depth() {
      thread_local int depth = 0;
      return depth;
    }
    bool ok;
    NestingGuard() : ok(++Depth() <= kMaxDepth) {}
    ~NestingGuard() { --Depth(); }
    NestingGuard(const NestingGuard&) = delete;
    NestingGuard& operator=(const NestingGuard&) = delete;
  };
};

// A line of any family: its handles are its two end points, the start (Left, Top) handle 1
// and the end (Right, Bottom) handle 4, and only the end is dragged to resize it.
template <class Base>
class tLayoutLineOf : public Base {
 public:
  using Base::Base;

  tHandleSet GetResizeHandles() const override { return HandleBit(4); }
  // 1 on the start point, 4 on the end point, else 0.
  int HitTestHandle(const QPoint& p) const override {
    const int64_t hs = this->GetHandleSize();
    if (InHandleSquare(p, this->Bounds.Left, this->Bounds.Top, hs)) return 1;
    if (InHandleSquare(p, this->Bounds.Right, this->Bounds.Bottom, hs)) return 4;
    return 0;
  }
  Qt::CursorShape GetCursor(const QPoint& p) const override {
    return HitTestHandle(p) != 0 ? Qt::SizeAllCursor : Qt::CrossCursor;
  }
  // A line needs a length of at least 1 in one direction.
  bool HasValidSize(const platform::tRect& r) const override {
    const int64_t w = std::abs(static_cast<int64_t>(r.Right) - r.Left);
    const int64_t h = std::abs(static_cast<int64_t>(r.Bottom) - r.Top);
    return w >= 1 || h >= 1;
  }

 protected:
  // The drag line from the start to the end of DragRect, with the canvas's pen.
  void DrawDragLine(platform::tCanvas& canvas) const {
    const platform::tRect& r = this->DragRect;
    canvas.Polyline({QPoint(r.Left, r.Top), QPoint(r.Right, r.Bottom)});
  }

 private:
  // Whether point lies in the square of half-size hs around (x, y), borders included.
  static bool InHandleSquare(const QPoint& p, int64_t x, int64_t y, int64_t hs) {
    return p.x() >= x - hs && p.x() <= x + hs && p.y() >= y - hs && p.y() <= y + hs;
  }
};
