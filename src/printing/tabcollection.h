#pragma once
// Text in tab-separated fields, drawn into a rectangle of any canvas: each field in its own
// cell between tab stops, with the alignment of its tab stop.
#include <QString>
#include <cstdint>
#include <vector>

#include "platform/printing/canvas.h"

struct tTabInfo {
  int16_t Position = 0;   // distance of the tab stop from the rectangle's left edge
  uint8_t Alignment = 0;  // 0 left, 1 right, 2 centre
};

// The tab stops sorted by position; a second stop at a position already held is discarded.
class tTabCollection {
 public:
  tTabCollection() { items_.reserve(10); }

  void AddTab(int16_t position, uint8_t alignment);
  int Count() const { return static_cast<int>(items_.size()); }
  // Index 0 to 255 below Count; otherwise "Tabulatorindex ausserhalb des gültigen Bereichs.".
  int16_t GetTabPos(int index) const;
  // 0 for an empty collection; an index beyond the stops raises as GetTabPos.
  uint8_t GetTabAlign(int index) const;

 private:
  void CheckIndex(int index) const;
  std::vector<tTabInfo> items_;
};

// Draws the fields of Text (separated by tab characters) into Rect on the canvas; each field
// is clipped to its cell when ClipToCell, else to Rect. The canvas's text alignment is kept.
void DrawTabbedText(platform::tCanvas& canvas, const platform::tRect& rect, const tTabCollection& tabs,
                    const QString& text, bool clipToCell);
