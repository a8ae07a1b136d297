/*
 * Implements the column legend. Each column keeps its cell texts row by row and can shrink its
 * font to fit its width. The legend keeps its columns in insertion order, unique by caption, and
 * answers lookups by position or caption, the row count and the visible width. Texts reach a
 * column by caption through AddSpaltenText, and FitFont needs a recorder with a page to measure
 * on.
 */
#include "evaluation/spalteninfo.h"

#include <algorithm>

#include "printing/metafilerecorder.h"

namespace {
constexpr int kMaxTextLength = 255;  // cell texts are kept as short strings
// Font heights are negative, so a larger value means a smaller font.
constexpr int kFontHeight = -35;
constexpr int kSmallestFontHeight = -27;
}  // namespace

tSpaltenInfo::tSpaltenInfo(const QString& caption, uint16_t alignment, int32_t width, bool visible,
                           bool fixed)
    : Caption(caption), Alignment(alignment), Width(width), Visible(visible), Fixed(fixed) {
  Font.Name = QStringLiteral("Arial");
  Font.Height = kFontHeight;
  Font.Style = 0;
  Font.Color = Qt::black;
}

void tSpaltenInfo::AddText(const QString& text) {
  // Texts longer than 255 characters are cut rather than refused.
  texts_.append(text.isEmpty() ? QStringLiteral(" ") : text.left(kMaxTextLength));
}

QString tSpaltenInfo::GetText(int row) const {
  return row >= 0 && row < texts_.size() ? texts_.at(row) : QString();
}

void tSpaltenInfo::FitFont(tMetaFileRecorder* recorder) {
  Font.Height = kFontHeight;
  // Without a recorder or a page to measure on, the font stays at the default height.
  if (!recorder || (!recorder->CurrentPage() && !recorder->TestPage())) return;
  // The recorder measures with the column's font, so that font is set before each measurement.
  recorder->GetFont() = Font;
  // At most two steps, so the widest text may still overflow after reaching -27.
  for (int step = 0; step < 2; ++step) {
    int widest = 0;
    for (const QString& t : texts_) widest = std::max(widest, recorder->TextWidth(t));
    if (widest <= Width) break;
    // Adding 4 shrinks the font: -35 becomes -31, then -27. The min keeps it at -27, so the loop
    // never goes past that.
    Font.Height = std::min(Font.Height + 4, kSmallestFontHeight);
    recorder->GetFont() = Font;
  }
}

bool tSpaltenLegende::FindSpalte(const QString& caption, int& index) const {
  for (size_t i = 0; i < columns_.size(); ++i) {
    if (columns_[i]->Caption == caption) {
      index = static_cast<int>(i);
      return true;
    }
  }
  index = -1;
  return false;
}

tSpaltenInfo* tSpaltenLegende::AddSpalte(const QString& caption, uint16_t alignment, int32_t width,
                                        bool visible) {
  return Insert(std::make_unique<tSpaltenInfo>(caption, alignment, width, visible, false));
}

tSpaltenInfo* tSpaltenLegende::Insert(std::unique_ptr<tSpaltenInfo> column) {
  if (!column) return nullptr;
  int index = -1;
  // A duplicate caption is refused; the passed column is destroyed when the function returns.
  if (FindSpalte(column->Caption, index)) return nullptr;
  columns_.push_back(std::move(column));
  return columns_.back().get();
}

tSpaltenInfo* tSpaltenLegende::GetSpalte(int i) const {
  return i >= 0 && i < Count() ? columns_[static_cast<size_t>(i)].get() : nullptr;
}

tSpaltenInfo* tSpaltenLegende::GetSpalteByName(const QString& caption) const {
  int index = -1;
  return FindSpalte(caption, index) ? GetSpalte(index) : nullptr;
}

int tSpaltenLegende::GetRowCount() const {
  int rows = 0;
  // Columns may hold different numbers of texts; the longest column decides.
  for (const auto& c : columns_) rows = std::max(rows, c->Count());
  return rows;
}

int32_t tSpaltenLegende::GetVisibleWidth() const {
  int32_t w = 0;
  for (const auto& c : columns_)
    if (c->Visible) w += c->Width;
  return w;
}

void tSpaltenLegende::AddSpaltenText(const QString& caption, const QString& text) {
  if (tSpaltenInfo* c = GetSpalteByName(caption)) c->AddText(text);
}
