#pragma once
// The positioned layout object: a bounding rectangle in the version's coordinate unit and
// the interactive editing geometry (resize handles, hit tests, cursors, the context menu,
// position texts and the move and resize drags).
//
// Bounds are stored unnormalised: a line keeps its direction, so Right may be less than
// Left. Stored: Left, Top, Right, Bottom (4 bytes each, little-endian).
#include <QPoint>
#include <Qt>
#include <cstdint>

#include "dataengine/forms/formularobject.h"
#include "platform/printing/canvas.h"

// Handle numbers: 0 none, 1 top-left, 2 bottom-left, 3 top-right, 4 bottom-right, 5 left
// edge, 6 top edge, 7 right edge, 8 bottom edge. A set of handles holds handle n in bit n.
using tHandleSet = uint16_t;
inline constexpr tHandleSet HandleBit(int handle) { return static_cast<tHandleSet>(1u << handle); }

// Phases of a drag.
inline constexpr int kDragStart = 0, kDragMove = 1, kDragEnd = 2;

class tExtFormularObject : public tFormularObjectEx {
 public:
  explicit tExtFormularObject(tFormularVersion* version) : tFormularObjectEx(version) {}
  explicit tExtFormularObject(LoadingTag t) : tFormularObjectEx(t) {}

  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;

  void GetAttributeSet(tAttributeSet& set) const override;  // 0-3

  virtual void SetBounds(const platform::tRect& rect) = 0;
  // The normalised bounds inflated by 2 x hs + 2.
  virtual void GetInvalidRect(platform::tRect& rect) const;
  // 1 "X", 2 "Y", 3 "B", 4 "H" of DragRect in displayed units; other kinds empty.
  virtual void GetPositionText(int kind, QString& s) const;
  virtual bool IsResizable() const { return true; }
  virtual tHandleSet GetResizeHandles() const;  // every handle but the top-left one
  virtual int HitTestHandle(const QPoint& point) const;
  virtual Qt::CursorShape GetCursor(const QPoint& point) const;
  virtual bool ContainsPoint(const QPoint& point) const;
  virtual bool IsInRect(const platform::tRect& rect) const;
  virtual int32_t GetHandleSize() const = 0;
  virtual int GetMenuItemCount() const { return 1; }
  virtual void GetMenuItemText(int index, QString& s) const;
  virtual bool IsMenuItemEnabled(int) const { return true; }
  virtual void BoundsChanged() {}
  virtual bool HasValidSize(const platform::tRect& rect) const;
  virtual void ExecuteMenuItem(int index) = 0;
  virtual bool ExecuteObjectDlg() = 0;

  // The drags of the designer, with the offsets from the drag start (see Phase above).
  virtual void MoveBy(int32_t dx, int32_t dy, int phase);
  virtual void ResizeBy(int32_t dx, int32_t dy, int handle, int phase);

  // The smaller x and y, the larger y, and the absolute extents of Bounds.
  int32_t GetLeft() const;
  int32_t GetTop() const;
  int32_t GetBottom() const;
  int32_t GetWidth() const;
  int32_t GetHeight() const;

  platform::tRect Bounds;
  platform::tRect DragRect;  // equals Bounds at rest
  uint8_t Dragged = 0;

 protected:
  // Attributes 0-3 of a positioned object (the screen-mask and print-layout bases read and
  // write them alike).
  bool GetBoundsAttributes(const tAttributeSet& set, tFormularObjectAttributesRec& rec) const;
  bool SetBoundsAttributes(const tAttributeSet& set, const tFormularObjectAttributesRec& rec);
  // Draws the drag outline of rect on the version's canvas; drawing it again erases it.
  virtual void DrawDragOutline(const platform::tRect& rect);
  // Paints the object after a move; the base asks the version to repaint its new area.
  virtual void PaintAfterMove();
};
