#pragma once
// The column legend of a chart's table: an ordered list of columns, each with a caption (which
// names it within its legend), a width in 0.1 mm, text-alignment flags, a visibility, a
// "fixed" flag (not offered in the column dialog) and a font, holding its cell texts row by
// row. The chart subclasses build it, the chart draws it, the column dialog shows and hides
// its columns.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/printing/canvas.h"

class tMetaFileRecorder;

class tSpaltenInfo {
 public:
  tSpaltenInfo(const QString& caption, uint16_t alignment, int32_t width, bool visible, bool fixed);

  QString Caption;
  uint16_t Alignment = 0;  // 0 left, 2 right (text-alignment flags of the page recorder)
  int32_t Width = 0;
  bool Visible = true;
  bool Fixed = false;
  platform::tCanvasFont Font;  // black, -35, "Arial", regular

  // Appends a cell text (cut to 255 characters); an empty text is kept as one blank so that
  // the row keeps its place.
  void AddText(const QString& text);
  // The text of that row; empty outside 0..Count()-1.
  QString GetText(int row) const;
  int Count() const { return static_cast<int>(texts_.size()); }
  bool IsLeftAligned() const { return (Alignment & 2) == 0; }
  // Fits the font to the width: height -35, then (with a recorder that has a page to measure
  // on) up to two steps of 4 smaller while the widest text is wider than the column; never
  // smaller than -27.
  void FitFont(tMetaFileRecorder* recorder);

 private:
  QStringList texts_;
};

class tSpaltenLegende {
 public:
  // True when a column has exactly this caption; index is the first one's position, -1 else.
  bool FindSpalte(const QString& caption, int& index) const;
  // Appends a new (not fixed) column; nullptr and no change when the caption exists already.
  tSpaltenInfo* AddSpalte(const QString& caption, uint16_t alignment, int32_t width, bool visible);
  // Appends a column as given (fixed ones included); nullptr when the caption exists already.
  tSpaltenInfo* Insert(std::unique_ptr<tSpaltenInfo> column);
  tSpaltenInfo* GetSpalte(int i) const;
  tSpaltenInfo* GetSpalteByName(const QString& caption) const;
  int Count() const { return static_cast<int>(columns_.size()); }
  // The largest number of texts of any column; 0 for an empty legend.
  int GetRowCount() const;
  // The sum of the widths of the visible columns.
  int32_t GetVisibleWidth() const;
  // AddText on the column with this caption; nothing when there is none.
  void AddSpaltenText(const QString& caption, const QString& text);

 private:
  std::vector<std::unique_ptr<tSpaltenInfo>> columns_;
};
