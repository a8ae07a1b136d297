/*
 * Colour fills on a page recorder are drawn by one shared routine in up to two passes. The first
 * pass fills solidly in the colour. For a non-zero hatch, a second pass draws the same shape with
 * a white hatch brush. The public rectangle and pie functions only supply the shape as a callback
 * and a routine name for the error. The indexed forms first derive the colour and hatch from
 * GetIndexColor and GetIndexHatch.
 */
#include "printing/recordercolors.h"

#include <functional>

#include "base/stream/exceptions.h"

namespace {

// The draw callback captures the caller's coordinates by reference, so both passes repeat exactly
// the same shape. Without penToo the outline keeps whatever pen colour the recorder already has.
void FillTwice(tMetaFileRecorder* recorder, tColorRef color, uint8_t hatchStyle, bool penToo,
               const QString& routine, const std::function<void()>& draw) {
  if (!recorder)
    throw EDevException(QStringLiteral("Ungültige tMetaFileRecorder-Instanz."), routine);
  const QColor c = ColorRefToQColor(color);
  if (penToo) recorder->GetPen().Color = c;
  platform::tCanvasBrush& brush = recorder->GetBrush();
  brush.Color = c;
  brush.Style = platform::tBrushStyle::Solid;
  draw();
  if (hatchStyle != 0) {
    // The stored brush numbering (0 solid .. 7 diagonal cross) is the order of tBrushStyle.
    platform::tCanvasBrush& hatch = recorder->GetBrush();
    hatch.Color = Qt::white;
    hatch.Style = hatchStyle <= 7 ? static_cast<platform::tBrushStyle>(hatchStyle)
                                  : platform::tBrushStyle::Solid;
    // Before the hatched pass, the recorder's background colour is set to the fill colour, and it
    // is not restored afterwards.
    recorder->SetBkColor(c);
    draw();
  }
}

}  // namespace

void DrawRectangle(tMetaFileRecorder* recorder, const tRect& rect, tColorRef color, uint8_t hatchStyle,
                   bool penToo) {
  DrawRectangleXY(recorder, rect.Left, rect.Top, rect.Right, rect.Bottom, color, hatchStyle, penToo);
}

void DrawRectangleXY(tMetaFileRecorder* recorder, int x1, int y1, int x2, int y2, tColorRef color,
                     uint8_t hatchStyle, bool penToo) {
  FillTwice(recorder, color, hatchStyle, penToo, QStringLiteral("JOX_Colors.DrawRectangle"),
            [&] { recorder->Rectangle(x1, y1, x2, y2); });
}

void DrawIndexRectangle(tMetaFileRecorder* recorder, const tRect& rect, int32_t index, bool penToo) {
  DrawRectangle(recorder, rect, GetIndexColor(index), GetIndexHatch(index), penToo);
}

void DrawIndexRectangleXY(tMetaFileRecorder* recorder, int x1, int y1, int x2, int y2, int32_t index,
                          bool penToo) {
  DrawRectangleXY(recorder, x1, y1, x2, y2, GetIndexColor(index), GetIndexHatch(index), penToo);
}

void DrawPie(tMetaFileRecorder* recorder, int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4,
             tColorRef color, uint8_t hatchStyle, bool penToo) {
  FillTwice(recorder, color, hatchStyle, penToo, QStringLiteral("JOX_Colors.DrawPie"),
            [&] { recorder->Pie(x1, y1, x2, y2, x3, y3, x4, y4); });
}

void DrawIndexPie(tMetaFileRecorder* recorder, int x1, int y1, int x2, int y2, int x3, int y3, int x4,
                  int y4, int32_t index, bool penToo) {
  DrawPie(recorder, x1, y1, x2, y2, x3, y3, x4, y4, GetIndexColor(index), GetIndexHatch(index), penToo);
}
