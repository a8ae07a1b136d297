/*
 * Prints the evaluation chart page by page: a table of the visible legend columns at the left and,
 * to its right, either a bar chart or a pie chart. WritePageList computes RowsPerPage and the page
 * count from the client height. WritePage then records the header, the frame and the content of
 * each page between StartPage and EndPage. DrawContent copies the current chart choices into
 * members and draws the table first, because both charts take their left edge from Cell.Right, the
 * point where the table stopped. tBalkenCollection holds the values and maps them to x positions
 * in the area its SetArea receives. Preview goes through a hook set by SetChartPreviewHook;
 * without a hook nothing is shown and the result is false.
 */
#include "evaluation/awgrafprinting.h"

#include <algorithm>
#include <cmath>

#include "base/text/numbertexts.h"
#include "base/text/stringroutines.h"
#include "evaluation/evaluationaccess.h"
#include "platform/hooks.h"
#include "printing/chartgeometry.h"
#include "printing/extendedprinter.h"
#include "printing/header.h"
#include "printing/printingservices.h"
#include "printing/recordercolors.h"

namespace {

// Nearest integer, halves to the even neighbour.
int32_t RoundEven(double v) { return static_cast<int32_t>(std::nearbyint(v)); }

// A function-local static, so the single hook exists from its first use.
std::function<bool(tAWGrafPrintingContainer*)>& chartPreviewHook() {
  static std::function<bool(tAWGrafPrintingContainer*)> hook;
  return hook;
}

// Table and bars are drawn only on a client area of at least 1300 × 500; the pie additionally
// needs 1900 × 1000.
constexpr int32_t kMinClientWidth = 1300;
constexpr int32_t kMinClientHeight = 500;
constexpr int32_t kMinPieWidth = 1900;
constexpr int32_t kMinPieHeight = 1000;

}  // namespace

QString tRealWertElement::GetText() const { return TrimStr(Text); }

// ---------------------------------------------------------------------------------------------

tRealWertElement* tBalkenCollection::Add(int32_t index, const QString& text, double value) {
  // The collection owns the items; the returned pointer stays valid while the item is in the list.
  items_.push_back(std::make_unique<tRealWertElement>(index, text, value));
  return items_.back().get();
}

tRealWertElement* tBalkenCollection::GetElement(int i) const {
  // Index is 0-based; nullptr outside the list.
  return i >= 0 && i < Count() ? items_[static_cast<size_t>(i)].get() : nullptr;
}

double tBalkenCollection::GetSum() const {
  double s = 0;
  for (const auto& e : items_) s += e->Value;
  return s;
}

double tBalkenCollection::GetMax() const {
  // Starts at 0, so an empty list or only negative values give 0.
  double m = 0;
  for (const auto& e : items_) m = std::max(m, e->Value);
  return m;
}

// Keeps the leading digit of the rounded maximum, adds 1 and restores the magnitude. For example,
// 347.6 → 348 → 400, 9 → 10, and 0 → 1, so the result is at least 1.
int32_t tBalkenCollection::GetScaleMax() const {
  int64_t v = static_cast<int64_t>(std::nearbyint(GetMax()));
  int64_t power = 1;
  while (v >= 10) {
    v /= 10;
    power *= 10;
  }
  return static_cast<int32_t>((v + 1) * power);
}

void tBalkenCollection::SetArea(const tRect& area) {
  Area = area;
  const int32_t h = RoundEven((Area.Right - Area.Left) / 2.0);
  const int32_t k = RoundEven((Area.Bottom - Area.Top) / 2.0);
  // Radius is the smaller half-side minus 20; for example, an area of 800 × 600 gives a radius of
  // 280 around the centre.
  const int32_t r = std::min(h, k) - 20;
  const int32_t cx = Area.Left + RoundEven((Area.Right - Area.Left) / 2.0);
  const int32_t cy = Area.Top + RoundEven((Area.Bottom - Area.Top) / 2.0);
  PieRect = tRect{cx - r, cy - r, cx + r, cy + r};
}

void tBalkenCollection::SetBarMetrics(int32_t barHeight, int32_t barGap) {
  BarHeight = barHeight;
  BarGap = barGap;
}

int32_t tBalkenCollection::PercentToX(double percent) const {
  // 0 % maps to Area.Left and 100 % to Area.Right.
  return Area.Left + RoundEven((Area.Right - Area.Left) * percent / 100.0);
}

int32_t tBalkenCollection::ShareToX(double value) const {
  const double sum = GetSum();
  // A sum of 0 maps to the left edge instead of dividing by zero.
  if (sum == 0) return PercentToX(0);
  return PercentToX(value * 100.0 / sum);
}

int32_t tBalkenCollection::ValueToX(double value) const {
  // Relative to the scale maximum, which is at least 1; a value equal to it reaches Area.Right.
  return PercentToX(value * 100.0 / GetScaleMax());
}

int32_t tBalkenCollection::PieX(int angle) const {
  int x = 0, y = 0;
  // PieX and PieY each compute the whole end point and keep one coordinate.
  PieSegmentEndPoint(PieRect, angle, x, y);
  return x;
}

int32_t tBalkenCollection::PieY(int angle) const {
  int x = 0, y = 0;
  PieSegmentEndPoint(PieRect, angle, x, y);
  return y;
}

// ---------------------------------------------------------------------------------------------

tAWGrafPrinting::tAWGrafPrinting(uint8_t orientation, bool followPrinterOrientation, uint8_t marginMode)
    : tPrinting(orientation, followPrinterOrientation, marginMode) {}

tAWGrafPrinting::~tAWGrafPrinting() {
  // Releases the legend and then the bars before the base destructor runs.
  Legend.reset();
  Bars.reset();
}

int32_t tAWGrafPrinting::ClientWidth() const { return GetPrinter().GetClientWidth(); }
int32_t tAWGrafPrinting::ClientHeight() const { return GetPrinter().GetClientHeight(); }

bool tAWGrafPrinting::ColumnVisible(int32_t index) const {
  const tSpaltenInfo* c = Legend ? Legend->GetSpalte(index) : nullptr;
  // A column that doesn't exist counts as hidden.
  return c && c->Visible;
}

bool tAWGrafPrinting::SumRowVisible() const {
  // The sum row needs its label column plus a visible value or percent column.
  return Legend && ColumnVisible(SumLabelColumn) &&
         (ColumnVisible(SumValueColumn) || ColumnVisible(SumPercentColumn));
}

void tAWGrafPrinting::WritePageList() {
  // AdjustLayout comes first, so row height, row gap and header height are current.
  AdjustLayout();
  Pages.FreeAll();
  int32_t pageCount = 1;
  const int32_t cw = ClientWidth(), ch = ClientHeight();
  // Below the minimum size there is one page, and DrawContent draws nothing on it.
  if (ch >= kMinClientHeight && cw >= kMinClientWidth) {
    // At least one row per page, so that a row taller than the page cannot divide by zero.
    RowsPerPage = std::max<int32_t>(1, (ch - GetHeaderHeight() - 70) / std::max<int32_t>(1, RowHeight + RowGap));
    const int32_t rows = RowCount + (SumRowVisible() ? 1 : 0);
    // Rounds up; for example, 65 rows at 32 per page give 3 pages. The sum row counts as a row.
    pageCount = rows / RowsPerPage + (rows % RowsPerPage != 0 ? 1 : 0);
  }
  for (int32_t i = 1; i <= pageCount; ++i) Pages.AddPageNo(i);
}

void tAWGrafPrinting::WritePage(int32_t pageNo) {
  Recorder->StartPage(pageNo);
  DrawPageHeader(pageNo);
  DrawFrame();
  DrawContent(pageNo);
  Recorder->EndPage();
}

bool tAWGrafPrinting::Preview() {
  tAWGrafPrintingContainer container;
  // The container is emptied on both the normal and the exception path before it goes out of
  // scope.
  container.Insert(static_cast<tPrinting*>(this));
  bool printed = false;
  try {
    printed = RunChartPreview(&container);
  } catch (...) {
    container.RemoveAll();
    throw;
  }
  container.RemoveAll();
  return printed;
}

void tAWGrafPrinting::DrawPageHeader(int32_t pageNo) {
  // The header texts are read afresh for every page.
  Title = ApplicationTitle();
  CustomerText = ApplicationCustomerText();
  const tEvaluationAccess* access = EvaluationAccess();
  SourceFileName = access ? access->GetDateiname() : QString();
  DrawBRELOXHeader(*this, pageNo, -1);
}

void tAWGrafPrinting::RefreshChart() {
  Recorder->Clear();
  Pages.FreeAll();
  Layout();
}

int32_t tAWGrafPrinting::GetScaleTop() const {
  if (!Bars) return 0;
  // In percent mode the scale always ends at 100.
  if (PercentMode) return 100;
  return Bars->GetScaleMax();
}

void tAWGrafPrinting::DrawFrame() {
  // The frame starts 20 below the header.
  Recorder->Rectangle(0, GetHeaderHeight() + 20, ClientWidth(), ClientHeight());
}

void tAWGrafPrinting::SetLinePen(int style) {
  platform::tCanvasPen& pen = Recorder->GetPen();
  pen.Color = Qt::black;
  pen.Width = 1;
  // A negative style draws dotted lines (the grid); anything else draws solid lines.
  pen.Style = style < 0 ? platform::tPenStyle::Dot : platform::tPenStyle::Solid;
}

void tAWGrafPrinting::SetTextCell(bool centre) {
  // Text is inset by 5 on each side. Centring uses the height of "j0", which covers ascender and
  // descender; for example, a cell of 40 with text of 30 moves the text down by 5.
  TextRect = tRect{Cell.Left + 5, Cell.Top, Cell.Right - 5, Cell.Bottom};
  if (centre) {
    const int h = Recorder->TextHeight(QStringLiteral("j0"));
    const int d = (Cell.Height() - h) / 2;
    TextRect.Top += d;
    TextRect.Bottom -= d;
  }
}

int tAWGrafPrinting::GetDigitCount(double x) {
  // Digits of the rounded absolute value; 0 gives 1 and 347 gives 3.
  int64_t v = std::llabs(static_cast<int64_t>(std::nearbyint(x)));
  int n = 1;
  while (v >= 10) {
    v /= 10;
    ++n;
  }
  return n;
}

void tAWGrafPrinting::WriteCellText(const QString& text, uint16_t alignment) {
  Recorder->SetTextAlign(alignment);
  // With alignment bit 2 set the text is anchored at the right edge, otherwise at the left.
  const int x = (alignment & 2) != 0 ? TextRect.Right : TextRect.Left;
  Recorder->TextRect(TextRect, x, TextRect.Top, text);
}

void tAWGrafPrinting::DrawContent(int32_t pageNo) {
  // A page that starts exactly at the row count is still drawn, so the sum row can appear alone on
  // the last page.
  if (ClientHeight() < kMinClientHeight || ClientWidth() < kMinClientWidth || !Legend ||
      Legend->GetRowCount() < (pageNo - 1) * RowsPerPage)
    return;
  platform::tCanvasFont& font = Recorder->GetFont();
  font.Color = Qt::black;
  font.Height = -35;
  font.Name = QStringLiteral("Arial");
  font.Style = 0;
  const tChartChoices& choices = CurrentChoices();
  // The choices are read again on every page, so a change between pages takes effect.
  BarMode = choices.BarMode;
  ColourMode = choices.ColourMode;
  PercentMode = choices.PercentMode;
  DrawTable(pageNo);
  if (BarMode)
    DrawBarChart(pageNo);
  else
    DrawPieChart(pageNo);
}

void tAWGrafPrinting::DrawTable(int32_t pageNo) {
  if (!Legend || Legend->Count() == 0) return;
  tMetaFileRecorder& r = *Recorder;
  const int32_t top = GetHeaderHeight();

  // Header row.
  Cell = tRect{10, top + 30, 10, top + 70};
  bool anyVisible = false;
  SetLinePen(0);
  for (int i = 0; i < Legend->Count(); ++i) {
    const tSpaltenInfo* c = Legend->GetSpalte(i);
    if (c->Visible) {
      Cell.Right = Cell.Left + c->Width;
      SetTextCell(false);
      // A caption wider than its cell is written smaller in the steps of FitFont (-31, -27)
      // rather than cut: the value captions with the unit "h/100" would lose their first letter
      // and read as another value ("Z/BZM*AK" for "SZ/BZM*AK").
      platform::tCanvasFont& font = r.GetFont();
      const int hoehe = font.Height;
      for (int k = 0; k < 2 && r.TextWidth(c->Caption) > TextRect.Right - TextRect.Left; ++k)
        font.Height += font.Height < 0 ? 4 : -4;
      WriteCellText(c->Caption, c->Alignment);
      font.Height = hoehe;
      // From the second visible column on, the top and bottom lines also cover the 10-unit gap to
      // the previous column.
      const int d = anyVisible ? 10 : 0;
      r.MoveTo(Cell.Left - d, Cell.Top);
      r.LineTo(Cell.Right, Cell.Top);
      r.MoveTo(Cell.Left - d, Cell.Bottom + RowGap);
      r.LineTo(Cell.Right, Cell.Bottom + RowGap);
      Cell.Left = Cell.Right + 10;
      anyVisible = true;
    }
    if (anyVisible) {
      // Inside the column loop, the outer borders are redrawn at x 10 and at the current right
      // edge, so the last pass leaves the right border at the last visible column.
      r.MoveTo(10, Cell.Top);
      r.LineTo(10, Cell.Bottom + RowGap);
      r.MoveTo(Cell.Right, Cell.Top);
      r.LineTo(Cell.Right, Cell.Bottom + RowGap);
    }
  }
  if (!anyVisible) return;

  Cell.Top = Cell.Bottom + RowGap;
  Cell.Bottom = Cell.Top + RowHeight;

  const int rowCount = Legend->GetRowCount();
  const int first = (pageNo - 1) * RowsPerPage;
  const int end = pageNo * RowsPerPage;
  bool lastWasData = false;
  // Runs over this page's rows; the index equal to the row count is the place of the sum row.
  for (int j = first; j < end && j <= rowCount; ++j) {
    try {
      Cell.Left = 10;
      // Vertical lines reach over the row gap except on the page's last row and the last data row.
      const int extra = (j == end - 1 || j == rowCount - 1) ? 0 : RowGap;
      if (j == rowCount) {
        // The row after the last data row: close the body and draw the sum row under it.
        if (lastWasData) {
          // Moves back by one gap, so the sum row begins at the bottom of the last data row.
          Cell.Top -= RowGap;
          Cell.Bottom -= RowGap;
        }
        lastWasData = false;
        SetLinePen(0);
        r.MoveTo(10, Cell.Top);
        r.LineTo(Cell.Right, Cell.Top);
        // Without a sum row, only the closing line is drawn; lastWasData is already false, so the
        // closing line below is not drawn again.
        if (!SumRowVisible()) continue;
        int startX = 10;
        int endX = 10;
        bool labelPassed = false;
        bool lastWasSumCell = false;
        for (int i = 0; i < Legend->Count(); ++i) {
          const tSpaltenInfo* c = Legend->GetSpalte(i);
          if (!c->Visible) continue;
          r.GetFont() = c->Font;
          Cell.Right = Cell.Left + c->Width;
          lastWasSumCell = false;
          QString text;
          bool sumCell = true;
          if (i == SumLabelColumn) {
            SetLinePen(0);
            r.MoveTo(startX, Cell.Top);
            r.LineTo(startX, Cell.Bottom);
            text = QStringLiteral("Summe: ");
          } else if (i == SumValueColumn) {
            // "#######0.00": two decimals, as many digits as the value needs.
            FloatToStrWidth(40, 2, text, SumValue);
            text = TrimStr(text);
          } else if (i == SumPercentColumn) {
            text = QStringLiteral("100 %");
          } else {
            sumCell = false;
          }
          if (sumCell) {
            SetTextCell(true);
            WriteCellText(text, 2);
            SetLinePen(0);
            r.MoveTo(Cell.Right, Cell.Top);
            r.LineTo(Cell.Right, Cell.Bottom);
            endX = Cell.Right;
            lastWasSumCell = true;
          }
          if (i == SumLabelColumn) labelPassed = true;
          // startX ends 10 left of the label cell, at the right edge of the last visible column
          // before it. For the first column it stays 10.
          if (!labelPassed) startX = Cell.Right;
          Cell.Left = Cell.Right + 10;
        }
        // The bottom line of the sum row is drawn only when the last visible column was a sum
        // cell.
        if (lastWasSumCell) {
          SetLinePen(0);
          r.MoveTo(startX, Cell.Bottom);
          r.LineTo(endX, Cell.Bottom);
        }
        continue;
      }
      // A data row.
      lastWasData = true;
      SetLinePen(0);
      r.MoveTo(10, Cell.Top);
      r.LineTo(10, Cell.Bottom + extra);
      for (int i = 0; i < Legend->Count(); ++i) {
        const tSpaltenInfo* c = Legend->GetSpalte(i);
        if (!c->Visible) continue;
        r.GetFont() = c->Font;
        Cell.Right = Cell.Left + c->Width;
        SetTextCell(true);
        WriteCellText(c->GetText(j), c->Alignment);
        SetLinePen(0);
        r.MoveTo(Cell.Right, Cell.Top);
        r.LineTo(Cell.Right, Cell.Bottom + extra);
        Cell.Left = Cell.Right + 10;
      }
      Cell.Top = Cell.Bottom + RowGap;
      Cell.Bottom = Cell.Top + RowHeight;
    } catch (const std::exception&) {
      // A row that cannot be drawn is left out; the next one is drawn.
    }
  }
  // Closes the body under the page's last data row.
  if (lastWasData) {
    SetLinePen(0);
    r.MoveTo(10, Cell.Top - RowGap);
    r.LineTo(Cell.Right, Cell.Top - RowGap);
  }
}

void tAWGrafPrinting::DrawBarChart(int32_t pageNo) {
  if (!Bars || Bars->Count() == 0) return;
  tMetaFileRecorder& r = *Recorder;
  tRect area;
  // The bars start 70 to the right of the table's last column.
  area.Left = Cell.Right + 70;
  area.Top = GetHeaderHeight() + 70 + Bars->BarGap;
  area.Right = ClientWidth() - 70;
  // The area is tall enough for a full page of bars.
  area.Bottom = area.Top + (Bars->BarHeight + Bars->BarGap) * RowsPerPage;
  Bars->SetArea(area);

  const int first = (pageNo - 1) * RowsPerPage;
  // q is the number of bars on this page; the last page may hold fewer.
  const int end = std::min(pageNo * RowsPerPage, Bars->Count());
  const int q = std::max(0, end - first);
  // A page without bars (the sum row alone) has no frame and no scale.
  if (q == 0) return;

  SetLinePen(0);
  r.GetBrush().Color = Qt::white;
  r.GetBrush().Style = platform::tBrushStyle::Clear;
  r.Rectangle(Bars->GetLeft(), Bars->GetBarTop(0), Bars->GetRight(), Bars->GetBarBottom(q - 1));

  // Grid and scale. A step of 0 (or less) has no division: no grid, nothing else changes.
  const int32_t step = CurrentChoices().GridStep;
  const int32_t top = GetScaleTop();
  if (step > 0) {
    // Half the width of the scale maximum's digits minus one. A label is written only if it clears
    // the previous label, so crowded labels are skipped while the grid lines stay.
    const int halfLabel = (r.TextWidth(QStringLiteral("0")) * (GetDigitCount(top) - 1)) / 2;
    int lastRight = 0;
    r.SetTextAlign(10);
    // For example, top 400 with step 50 gives 9 lines (0..400), and step 150 gives lines at 0, 150
    // and 300.
    const int32_t last = RoundEven(top) / step;
    for (int32_t k = 0; k <= last; ++k) {
      const int32_t v = step * k;
      const int x = PercentMode ? Bars->PercentToX(v) : Bars->ValueToX(v);
      SetLinePen(-1);
      r.MoveTo(x, Bars->GetBarTop(0));
      r.LineTo(x, Bars->GetBarBottom(q - 1));
      if (x - halfLabel > lastRight) {
        const QString label = QString::number(v);
        const int lx = x + r.TextWidth(label) / 2;
        r.TextOut(lx, Bars->GetBarTop(0), label);
        // In percent mode the last label gets a % sign.
        if (PercentMode && k == last) {
          r.SetTextAlign(8);
          r.TextOut(lx, Bars->GetBarTop(0), QStringLiteral("%"));
          r.SetTextAlign(10);
        }
        lastRight = x + halfLabel;
      }
    }
  }

  for (int row = 0; row < q; ++row) {
    try {
      const tRealWertElement* e = Bars->GetElement(first + row);
      if (!e) continue;
      SetLinePen(0);
      // In percent mode a bar is its share of the sum of all bars, not only those on this page;
      // otherwise it is relative to the scale maximum.
      const int x = PercentMode ? Bars->ShareToX(e->Value) : Bars->ValueToX(e->Value);
      if (ColourMode) {
        DrawIndexRectangleXY(&r, Bars->GetLeft(), Bars->GetBarTop(row), x, Bars->GetBarBottom(row), e->Index,
                             false);
      } else {
        r.GetBrush().Color = Qt::black;
        r.GetBrush().Style = static_cast<platform::tBrushStyle>(HatchStyleForIndex(e->Index));
        r.SetBkColor(Qt::white);
        r.Rectangle(Bars->GetLeft(), Bars->GetBarTop(row), x, Bars->GetBarBottom(row));
      }
    } catch (const std::exception&) {
      // A bar that cannot be drawn is left out.
    }
  }
}

void tAWGrafPrinting::DrawPieChart(int32_t pageNo) {
  if (ClientHeight() < kMinPieHeight || ClientWidth() < kMinPieWidth || !Bars || Bars->Count() == 0) return;
  tMetaFileRecorder& r = *Recorder;
  tRect area;
  area.Left = Cell.Right + 260;
  area.Top = GetHeaderHeight() + 220 + Bars->BarGap;
  area.Right = ClientWidth() - 200;
  area.Bottom = ClientHeight() - 150;
  Bars->SetArea(area);
  const tRect pie = Bars->GetPieRect();

  // The slices: the same pie on every page.
  const double sum = Bars->GetSum();
  double start = 0;
  double sweep = 0;
  for (int i = 0; i < Bars->Count(); ++i) {
    try {
      const tRealWertElement* e = Bars->GetElement(i);
      // Zero and negative values get no slice.
      if (!e || !(e->Value > 0)) continue;
      const double share = e->Value * 100.0 / sum;
      // sweep collects degrees; for example, a share of 0.2 % is 0.72° and is carried into the
      // next slice. The label shows only the current element's share.
      sweep += share * 360.0 / 100.0;
      // A slice of 1 degree or less is carried into the next drawn one.
      if (sweep <= 1) continue;
      double endAngle = start + sweep;
      // Closes the pie at 360 when the angle overshoots or when the last element is drawn, so
      // rounding leaves no gap.
      if (endAngle > 360 || i == Bars->Count() - 1) endAngle = 360;
      if (endAngle > 0 && endAngle <= 360) {
        const int a1 = RoundEven(start), a2 = RoundEven(endAngle);
        SetLinePen(0);
        r.GetBrush().Color = Qt::white;
        r.GetBrush().Style = platform::tBrushStyle::Clear;
        int lx = 0, ly = 0;
        uint16_t align = 0;
        PieLabelPosition(pie, a1, a2, lx, ly, align);
        r.SetTextAlign(align);
        // Only shares above 1 % get a label.
        if (share > 1) {
          QString label;
          FloatToStrWidth(6, 2, label, share);
          label = TrimStr(label) + QStringLiteral("%");
          const QString text = e->GetText();
          if (!text.isEmpty()) label += QStringLiteral(" (") + text + QStringLiteral(")");
          r.TextOut(lx, ly, label);
        }
        SetLinePen(0);
        const int x3 = Bars->PieX(a1), y3 = Bars->PieY(a1), x4 = Bars->PieX(a2), y4 = Bars->PieY(a2);
        if (ColourMode) {
          DrawIndexPie(&r, pie.Left, pie.Top, pie.Right, pie.Bottom, x3, y3, x4, y4, e->Index, false);
        } else {
          r.GetBrush().Color = Qt::black;
          r.GetBrush().Style = static_cast<platform::tBrushStyle>(HatchStyleForIndex(e->Index));
          r.SetBkColor(Qt::white);
          r.Pie(pie.Left, pie.Top, pie.Right, pie.Bottom, x3, y3, x4, y4);
        }
      }
      start = endAngle;
      sweep = 0;
    } catch (const std::exception&) {
      // A slice that cannot be drawn is left out.
      sweep = 0;
    }
  }

  // The legend boxes of the page, level with the table rows.
  const int first = (pageNo - 1) * RowsPerPage;
  const int end = std::min(pageNo * RowsPerPage, Bars->Count());
  for (int row = 0; first + row < end; ++row) {
    try {
      const tRealWertElement* e = Bars->GetElement(first + row);
      if (!e) continue;
      // The legend boxes sit 250 to 200 left of the chart area and 150 above their row positions.
      const int x1 = Bars->GetLeft() - 250, x2 = Bars->GetLeft() - 200;
      const int y1 = Bars->GetBarTop(row) - 150, y2 = Bars->GetBarBottom(row) - 150;
      SetLinePen(0);
      if (ColourMode) {
        DrawIndexRectangleXY(&r, x1, y1, x2, y2, e->Index, false);
      } else {
        r.GetBrush().Color = Qt::black;
        r.GetBrush().Style = static_cast<platform::tBrushStyle>(HatchStyleForIndex(e->Index));
        r.SetBkColor(Qt::white);
        r.Rectangle(x1, y1, x2, y2);
      }
    } catch (const std::exception&) {
      // A legend box that cannot be drawn is left out.
    }
  }
}

// ---------------------------------------------------------------------------------------------

tAWGrafPrinting* tAWGrafPrintingContainer::GetChart() const {
  // The chart is the container's first printing; nullptr if that printing is not a
  // tAWGrafPrinting.
  return dynamic_cast<tAWGrafPrinting*>(GetPrinting(0));
}

bool tAWGrafPrintingContainer::Preview() { return RunChartPreview(this); }

void SetChartPreviewHook(std::function<bool(tAWGrafPrintingContainer*)> hook) {
  platform::noteHook("SetChartPreviewHook", static_cast<bool>(hook));
  chartPreviewHook() = std::move(hook);
}

bool RunChartPreview(tAWGrafPrintingContainer* container) {
  // Without a hook the result is false.
  return chartPreviewHook() ? chartPreviewHook()(container) : false;
}
