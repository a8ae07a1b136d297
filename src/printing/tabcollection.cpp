/*
 * Tab stops, kept sorted by position, give each tab-separated field of a line its own cell.
 * DrawTabbedText walks the text once, cuts it at tab characters and hands each non-empty field to
 * a helper that places it by the alignment of its stop.
 */
#include "printing/tabcollection.h"

#include <algorithm>
#include <cstdlib>

#include "base/stream/exceptions.h"

void tTabCollection::AddTab(int16_t position, uint8_t alignment) {
  auto it = std::lower_bound(items_.begin(), items_.end(), position,
                             [](const tTabInfo& t, int16_t p) { return t.Position < p; });
  // A duplicate position is ignored, so the first alignment given for a position stays.
  if (it != items_.end() && it->Position == position) return;
  items_.insert(it, tTabInfo{position, alignment});
}

void tTabCollection::CheckIndex(int index) const {
  if (index < 0 || index > 255 || index >= Count())
    throw Exception(QStringLiteral("Tabulatorindex ausserhalb des gültigen Bereichs."));
}

int16_t tTabCollection::GetTabPos(int index) const {
  CheckIndex(index);
  return items_[static_cast<size_t>(index)].Position;
}

uint8_t tTabCollection::GetTabAlign(int index) const {
  // The empty case answers left alignment before the index check, which lets DrawTabbedText draw a
  // line when there are no stops.
  if (items_.empty()) return 0;
  CheckIndex(index);
  return items_[static_cast<size_t>(index)].Alignment;
}

namespace {

void DrawField(platform::tCanvas& canvas, const platform::tRect& cell, const platform::tRect& rect,
               uint8_t alignment, const QString& field, bool clipToCell) {
  const uint16_t saved = canvas.TextAlign();
  const platform::tRect& clip = clipToCell ? cell : rect;
  // The reference point lies one unit inside the cell: its left edge for left alignment, its right
  // edge for right alignment, its middle for centre. Any other alignment value draws nothing.
  switch (alignment) {
    case 0:
      canvas.SetTextAlign(platform::TA_LEFT);
      canvas.TextRect(clip, cell.Left + 1, cell.Top + 1, field);
      break;
    case 1:
      canvas.SetTextAlign(platform::TA_RIGHT);
      canvas.TextRect(clip, cell.Right - 1, cell.Top + 1, field);
      break;
    case 2:
      canvas.SetTextAlign(platform::TA_CENTER);
      canvas.TextRect(clip, cell.Left + std::abs(cell.Right - cell.Left) / 2, cell.Top + 1, field);
      break;
    default:
      break;
  }
  canvas.SetTextAlign(saved);
}

}  // namespace

void DrawTabbedText(platform::tCanvas& canvas, const platform::tRect& rect, const tTabCollection& tabs,
                    const QString& text, bool clipToCell) {
  platform::tRect cell = rect;
  const int n = tabs.Count();
  // Example: Rect runs from 100 to 1000 with stops at 0 and 300. The first field's cell runs from
  // 100 to 400. After the first tab the cell runs from 400 to 1000, because no third stop exists.
  // Stops beyond the rectangle are clamped to its right edge.
  if (n >= 1) cell.Left = std::min(rect.Right, rect.Left + tabs.GetTabPos(0));
  if (n >= 2) cell.Right = std::min(rect.Right, rect.Left + tabs.GetTabPos(1));
  int i = 0;
  QString field;
  for (const QChar ch : text) {
    if (ch != QLatin1Char('\t')) {
      field += ch;
      continue;
    }
    // An empty field, such as between two adjacent tabs, draws nothing but still moves on to the
    // next stop.
    if (!field.isEmpty()) DrawField(canvas, cell, rect, tabs.GetTabAlign(i), field, clipToCell);
    ++i;
    field.clear();
    if (i < n) {
      cell.Left = std::min(rect.Right, rect.Left + tabs.GetTabPos(i));
      cell.Right = i + 1 < n ? std::min(rect.Right, rect.Left + tabs.GetTabPos(i + 1)) : rect.Right;
    } else {
      cell.Right = rect.Right;
    }
  }
  if (!field.isEmpty()) DrawField(canvas, cell, rect, tabs.GetTabAlign(i), field, clipToCell);
}
