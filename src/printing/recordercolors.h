#pragma once
// Rectangles and pie segments filled in a colour and hatch on a page recorder (page units of
// 0.1 mm). A hatch other than 0 draws white hatch lines over the filled colour; the indexed
// variants take the colour and hatch of a running number (frame/colors.h).
#include <cstdint>

#include "frame/colors.h"
#include "printing/metafilerecorder.h"

// A null recorder raises "Ungültige tMetaFileRecorder-Instanz." (JOX_Colors.DrawRectangle).
void DrawRectangle(tMetaFileRecorder* recorder, const tRect& rect, tColorRef color, uint8_t hatchStyle,
                   bool penToo);
void DrawRectangleXY(tMetaFileRecorder* recorder, int x1, int y1, int x2, int y2, tColorRef color,
                     uint8_t hatchStyle, bool penToo);
void DrawIndexRectangle(tMetaFileRecorder* recorder, const tRect& rect, int32_t index, bool penToo);
void DrawIndexRectangleXY(tMetaFileRecorder* recorder, int x1, int y1, int x2, int y2, int32_t index,
                          bool penToo);
// A pie segment with the bounding box (x1, y1)-(x2, y2), from the radial end point (x3, y3) to
// (x4, y4); a null recorder raises "Ungültige tMetaFileRecorder-Instanz." (JOX_Colors.DrawPie).
void DrawPie(tMetaFileRecorder* recorder, int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4,
             tColorRef color, uint8_t hatchStyle, bool penToo);
void DrawIndexPie(tMetaFileRecorder* recorder, int x1, int y1, int x2, int y2, int x3, int y3, int x4,
                  int y4, int32_t index, bool penToo);
