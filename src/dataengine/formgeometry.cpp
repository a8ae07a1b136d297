/*
 * Rectangle frames and small geometry helpers for layout objects. DrawFrame and PrintFrame share
 * one pen-and-brush setup: DrawFrame draws through a canvas outline, and PrintFrame draws through
 * the recorder's rectangle call. The other helpers are pure functions on rectangles and lines.
 * They normalise and compare rectangles, hit-test points, move edges for a resize handle, and
 * measure the length and direction of a line.
 */
#include "dataengine/formgeometry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

#include "base/stream/exceptions.h"
#include "printing/metafilerecorder.h"

namespace {

// Both frame functions use the clear brush so that the frame's inside is left as it is and only
// the outline is drawn.
void SetFramePen(platform::tCanvasPen& pen, platform::tCanvasBrush& brush, const QColor& color,
                 int penWidth) {
  brush.Style = platform::tBrushStyle::Clear;
  pen.Color = color;
  pen.Style = platform::tPenStyle::Solid;
  pen.Width = penWidth;
}

}  // namespace

void DrawFrame(platform::tCanvas* canvas, const platform::tRect& rect, const QColor& color,
               int penWidth) {
  if (!canvas)
    throw EDevException(QStringLiteral("Ungültige Zeichenfläche."), QStringLiteral("DrawFrame"));
  // The rectangle is normalised on a copy, so the caller's rectangle keeps its order.
  platform::tRect r = rect;
  NormalizeRect(r);
  SetFramePen(canvas->Pen(), canvas->Brush(), color, penWidth);
  DrawRectOutline(*canvas, r);
}

void PrintFrame(tMetaFileRecorder* recorder, const platform::tRect& rect, const QColor& color,
                int penWidth) {
  if (!recorder)
    throw EDevException(QStringLiteral("Ungültiger Zeichenflächenrekorder."),
                        QStringLiteral("PrintFrame"));
  // Here the rectangle is not normalised; the recorder gets it exactly as passed.
  SetFramePen(recorder->GetPen(), recorder->GetBrush(), color, penWidth);
  recorder->RectangleRect(rect);
}

void DrawRectOutline(platform::tCanvas& canvas, const platform::tRect& r) {
  DrawRectOutlineXY(canvas, r.Left, r.Top, r.Right, r.Bottom);
}

void DrawRectOutlineXY(platform::tCanvas& canvas, int32_t left, int32_t top, int32_t right,
                       int32_t bottom) {
  // Five points close the outline. For {0,0,10,5} the points are (0,0), (10,0), (10,5), (0,5),
  // (0,0).
  canvas.Polyline({QPoint(left, top), QPoint(right, top), QPoint(right, bottom),
                   QPoint(left, bottom), QPoint(left, top)});
}

void FillRectPolygon(platform::tCanvas& canvas, const platform::tRect& rect, bool inclusive) {
  platform::tRect r = rect;
  // With inclusive, {0,0,9,9} becomes {0,0,10,10}, so the edge pixels at 9 are covered.
  if (inclusive) {
    ++r.Right;
    ++r.Bottom;
  }
  // The four corners of an axis-parallel rectangle: the canvas's filled rectangle draws exactly
  // that polygon, outline with the pen and inside with the brush.
  canvas.Rectangle(r.Left, r.Top, r.Right, r.Bottom);
}

void NormalizeRect(platform::tRect& r) {
  // Example: {10,0,2,5} becomes {2,0,10,5}; a rectangle already in order is left unchanged.
  if (r.Right < r.Left) std::swap(r.Left, r.Right);
  if (r.Bottom < r.Top) std::swap(r.Top, r.Bottom);
}

bool RectEqual(const platform::tRect& a, const platform::tRect& b) {
  return a.Left == b.Left && a.Top == b.Top && a.Right == b.Right && a.Bottom == b.Bottom;
}

bool PointInRect(const platform::tRect& r, const QPoint& p) {
  return r.Left <= p.x() && p.x() <= r.Right && r.Top <= p.y() && p.y() <= r.Bottom;
}

platform::tRect ResizeRectByHandle(const platform::tRect& rect, int handle, int32_t dx, int32_t dy) {
  platform::tRect result = rect;
  // The result is not normalised, so edges may cross. Example: handle 2 with dx -3 and dy 4 turns
  // {10,10,20,20} into {7,10,20,24}.
  switch (handle) {
    case 1: result.Left += dx; result.Top += dy; break;
    case 2: result.Left += dx; result.Bottom += dy; break;
    case 3: result.Right += dx; result.Top += dy; break;
    case 4: result.Right += dx; result.Bottom += dy; break;
    case 5: result.Left += dx; break;
    case 6: result.Top += dy; break;
    case 7: result.Right += dx; break;
    case 8: result.Bottom += dy; break;
    default: break;
  }
  return result;
}

int32_t GetLineLength(const tLine& l) {
  // The differences are taken in double, so coordinates at opposite ends of the 32-bit range
  // cannot overflow.
  const double dx = std::fabs(double(l.X1) - double(l.X2));
  const double dy = std::fabs(double(l.Y1) - double(l.Y2));
  // Corners far apart (a damaged file) give a length beyond 32 bits: it stops at the limit.
  return static_cast<int32_t>(std::min(std::nearbyint(std::sqrt(dx * dx + dy * dy)), 2147483647.0));
}

int32_t GetLineAngle(const tLine& l) {
  const double dx = std::fabs(double(l.X1) - double(l.X2));
  const double dy = std::fabs(double(l.Y1) - double(l.Y2));
  // A vertical line, or a zero-length one, gets 90 before the quadrant is chosen. Otherwise the
  // atan result is turned from radians to degrees; for example dx 10 and dy 10 give 45.
  const int32_t base =
      dx == 0 ? 90 : static_cast<int32_t>(std::nearbyint(std::atan(dy / dx) * 57.29577951308232));
  // With y growing downward: (0,0) to (-10,-10) gives 180-45 = 135, (0,0) to (0,10) gives 180+90 =
  // 270, and (0,0) to (10,10) gives 360-45 = 315. A zero-length line falls through and returns 90.
  if (l.X2 < l.X1 && l.Y2 <= l.Y1) return 180 - base;
  if (l.X2 <= l.X1 && l.Y2 > l.Y1) return 180 + base;
  if (l.X2 > l.X1 && l.Y2 > l.Y1) return 360 - base;
  return base;
}
