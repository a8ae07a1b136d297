#pragma once
// The chart printing: one series of values shown as a table of columns on the left of a
// landscape page and, right of it, a horizontal bar chart or a pie chart. The table is a
// column legend (spalteninfo.h); bar r, or pie slice r, belongs to table row r. The chart kind,
// fill, bar scale and grid step are the current choices of the chart preview, read afresh for
// every page drawn; the concrete charts (zeitprinting.h) fill the table and the values.
//
// All coordinates are page units of the recorder: 0.1 mm, y downward, origin at the top left
// of the printer's client area.
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "evaluation/spalteninfo.h"
#include "printing/printing.h"
#include "printing/printingcontainer.h"

// One value of a chart: Index selects the palette colour or hatch of its bar, slice and
// legend box; Text is a short label that only the pie chart prints.
class tRealWertElement {
 public:
  tRealWertElement(int32_t index, const QString& text, double value)
      : Index(index), Value(value), Text(text) {}
  int32_t Index = 0;
  double Value = 0;
  QString Text;

  int32_t GetIndex() const { return Index; }
  void SetIndex(int32_t index) { Index = index; }
  double GetValue() const { return Value; }
  void SetValue(double value) { Value = value; }
  QString GetText() const;  // trimmed
  void SetText(const QString& text) { Text = text; }
};

// The values of one chart and the geometry of its drawing area.
class tBalkenCollection {
 public:
  tBalkenCollection(int32_t barHeight, int32_t barGap) : BarHeight(barHeight), BarGap(barGap) {}

  tRect Area;     // where the bars are drawn, or which contains the pie
  tRect PieRect;  // the square bounding the pie (SetArea)
  int32_t BarHeight = 0;
  int32_t BarGap = 0;

  tRealWertElement* Add(int32_t index, const QString& text, double value);
  // nullptr outside 0..Count()-1.
  tRealWertElement* GetElement(int i) const;
  int Count() const { return static_cast<int>(items_.size()); }
  double GetSum() const;
  // The largest value, starting from 0.
  double GetMax() const;
  // The rounded top of the absolute scale: (leading digit of round(GetMax) + 1) x 10^(digits-1).
  int32_t GetScaleMax() const;
  // Stores the area and derives the pie square: radius the smaller half side - 20, centred.
  void SetArea(const tRect& area);
  tRect GetPieRect() const { return PieRect; }
  void SetBarMetrics(int32_t barHeight, int32_t barGap);
  int32_t GetBarTop(int r) const { return Area.Top + r * (BarHeight + BarGap); }
  int32_t GetBarBottom(int r) const { return GetBarTop(r) + BarHeight; }
  int32_t GetLeft() const { return Area.Left; }
  int32_t GetRight() const { return Area.Right; }
  int32_t PercentToX(double percent) const;
  // A bar of length 0 when the sum is 0 (no division).
  int32_t ShareToX(double value) const;
  int32_t ValueToX(double value) const;
  int32_t PieX(int angle) const;
  int32_t PieY(int angle) const;

 private:
  std::vector<std::unique_ptr<tRealWertElement>> items_;
};

// The choices of the chart preview that the chart reads for every page it draws.
struct tChartChoices {
  bool BarMode = true;      // bar chart, else pie chart
  bool ColourMode = true;   // palette colours, else black hatches on white
  bool PercentMode = true;  // bars as share of the total, else absolute values
  int32_t GridStep = 50;    // of the bar scale; 0 draws no grid
};

class tAWGrafPrinting : public tPrinting {
 public:
  tAWGrafPrinting(uint8_t orientation, bool followPrinterOrientation, uint8_t marginMode);
  ~tAWGrafPrinting() override;

  tRect Cell;      // the table cell being drawn; after the table Cell.Right is its right edge
  tRect TextRect;  // the cell's text area
  float SumValue = 0;
  int32_t SumLabelColumn = -1, SumValueColumn = -1, SumPercentColumn = -1;
  int32_t RowCount = 0;
  int32_t RowsPerPage = 0;
  std::unique_ptr<tSpaltenLegende> Legend;
  std::unique_ptr<tBalkenCollection> Bars;
  bool BarMode = true, ColourMode = true, PercentMode = true;
  int32_t RowHeight = 0, RowGap = 0;

  // The choices read while a page is drawn: those of the chart preview while it shows this
  // chart (not owned), else OwnChoices.
  const tChartChoices* Choices = nullptr;
  tChartChoices OwnChoices;
  const tChartChoices& CurrentChoices() const { return Choices ? *Choices : OwnChoices; }

  void WritePageList() override;
  void WritePage(int32_t pageNo) override;
  bool Preview() override;

  virtual void DrawTable(int32_t pageNo);
  // Creates Legend and Bars and fills them; empty here.
  virtual void BuildData() {}
  // Adapts column widths before the pages are laid out; empty here.
  virtual void AdjustLayout() {}
  virtual void DrawPageHeader(int32_t pageNo);
  virtual void DrawBarChart(int32_t pageNo);
  virtual void DrawPieChart(int32_t pageNo);

  // Empties the recorder and the page list and lays the pages out again.
  void RefreshChart();
  // 0 without Bars, 100 in PercentMode, else Bars->GetScaleMax().
  int32_t GetScaleTop() const;
  void DrawFrame();
  void SetLinePen(int style);
  void SetTextCell(bool centre);
  static int GetDigitCount(double x);
  void DrawContent(int32_t pageNo);

  int32_t ClientWidth() const;
  int32_t ClientHeight() const;
  // The sum row is shown: label column and value or percent column exist and are visible.
  bool SumRowVisible() const;

 private:
  void WriteCellText(const QString& text, uint16_t alignment);
  bool ColumnVisible(int32_t index) const;
};

// Builds a chart: constructs it, fills its data (BuildData) and lays its pages out. A failure
// of BuildData reaches the caller.
template <class T, class... Args>
std::unique_ptr<T> MakeAWGrafPrinting(Args&&... args) {
  auto p = std::make_unique<T>(std::forward<Args>(args)...);
  p->SumLabelColumn = p->SumValueColumn = p->SumPercentColumn = -1;
  p->BuildData();
  p->Layout();
  return p;
}

class tAWGrafPrintingContainer : public tPrintingContainer {
 public:
  // The container's first document when it is a chart, else nullptr.
  tAWGrafPrinting* GetChart() const;
  // Opens the chart preview on the container.
  bool Preview() override;
};

// The chart preview (installed by the chart dialogs at start-up): answers whether the container
// was printed. Without it a preview shows nothing and answers false.
void SetChartPreviewHook(std::function<bool(tAWGrafPrintingContainer*)> hook);
bool RunChartPreview(tAWGrafPrintingContainer* container);
