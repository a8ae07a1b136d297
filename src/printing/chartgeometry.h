#pragma once
// Geometry of the bar and pie charts: the hatch of a data series, sine and cosine of whole
// degrees, the end point of a pie segment on the pie's bounding square and the place and
// text alignment of a segment's label. Angles grow anticlockwise from the right (90 is up).
#include <cstdint>

#include "platform/printing/canvas.h"

// The brush style (stored numbering, frame/colors.h) of a data series: backward diagonal,
// forward diagonal, cross, diagonal cross, horizontal, vertical by Index mod 6; clear for a
// negative remainder.
uint8_t HatchStyleForIndex(int32_t index);

double SinDeg(int angle);
double CosDeg(int angle);

// The pie is the square of side 2R at (Rect.Left, Rect.Top), R = round(width / 2).
void PieSegmentEndPoint(const platform::tRect& rect, int angle, int& x, int& y);
// A point 10 units outside the circle in the middle direction of the segment, with the text
// alignment that keeps a label there clear of the pie.
void PieLabelPosition(const platform::tRect& rect, int startAngle, int endAngle, int& x, int& y,
                      uint16_t& textAlign);
