#pragma once
// Frames and the small rectangle and line geometry of the layout objects. Rectangles are
// {Left, Top, Right, Bottom}, points {X, Y}, lines {X1, Y1, X2, Y2}, all 32-bit; page code
// draws in 0.1 mm with y growing downward.

#include <QColor>
#include <QPoint>
#include <cstdint>

#include "platform/printing/canvas.h"

class tMetaFileRecorder;

struct tLine {
  int32_t X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
};

// The normalised rectangle's outline with a clear brush and a solid pen of the colour and
// width. A nil canvas raises "Ungültige Zeichenfläche.", a nil recorder "Ungültiger
// Zeichenflächenrekorder.".
void DrawFrame(platform::tCanvas* canvas, const platform::tRect& rect, const QColor& color,
               int penWidth);
void PrintFrame(tMetaFileRecorder* recorder, const platform::tRect& rect, const QColor& color,
                int penWidth);
// One polyline with the canvas's pen through the four corners and back to the first, so the
// right and bottom edges are drawn too.
void DrawRectOutline(platform::tCanvas& canvas, const platform::tRect& rect);
void DrawRectOutlineXY(platform::tCanvas& canvas, int32_t left, int32_t top, int32_t right,
                       int32_t bottom);
// A filled polygon through the four corners with the canvas's pen and brush; with inclusive
// the right and bottom coordinates are first increased by 1.
void FillRectPolygon(platform::tCanvas& canvas, const platform::tRect& rect, bool inclusive);

// Swaps Left and Right when Right < Left, Top and Bottom when Bottom < Top.
void NormalizeRect(platform::tRect& rect);
bool RectEqual(const platform::tRect& a, const platform::tRect& b);
// Borders count as inside.
bool PointInRect(const platform::tRect& rect, const QPoint& point);
// The rectangle with the edges of a resize handle moved: 1 left and top, 2 left and bottom,
// 3 right and top, 4 right and bottom, 5 left, 6 top, 7 right, 8 bottom; others leave it.
platform::tRect ResizeRectByHandle(const platform::tRect& rect, int handle, int32_t dx, int32_t dy);
// Length rounded to the nearest whole number (halves to even).
int32_t GetLineLength(const tLine& line);
// Direction from (X1, Y1) to (X2, Y2) in whole degrees, counter-clockwise from the positive x
// axis with y growing downward: right 0, up 90, left 180, down 270.
int32_t GetLineAngle(const tLine& line);
