#pragma once
// Indexed colours: a running number 1, 2, 3 ... maps to a colour of a fixed palette (13
// colours up to 8 bits of display depth, 18 above) and, once the palette is used up, to the
// same colours with a white hatch, so bars and pie segments stay apart on poor screens and in
// print. Also the conversions of the stored colour and brush-style values to Qt and the
// rectangle fills on a painter.
#include <QColor>
#include <QRect>
#include <cstdint>
#include <functional>

class QPainter;

// A colour as stored: 0x00BBGGRR, or a system-colour constant (0x80000000 | index).
using tColorRef = uint32_t;

inline constexpr tColorRef RGBColor(int r, int g, int b) {
  return static_cast<tColorRef>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
inline constexpr tColorRef clBlack = 0x00000000;
inline constexpr tColorRef clWhite = 0x00FFFFFF;

// Brush styles in the stored numbering.
namespace brushstyle {
inline constexpr uint8_t Solid = 0;
inline constexpr uint8_t Clear = 1;
inline constexpr uint8_t Horizontal = 2;
inline constexpr uint8_t Vertical = 3;
inline constexpr uint8_t FDiagonal = 4;
inline constexpr uint8_t BDiagonal = 5;
inline constexpr uint8_t Cross = 6;
inline constexpr uint8_t DiagCross = 7;
}  // namespace brushstyle

QColor ColorRefToQColor(tColorRef color);
Qt::BrushStyle BrushStyleToQt(uint8_t style);

// The bits per pixel of the screen, from the installed source (the application object);
// without one, the depth of the primary screen, or 24 when there is no screen.
void SetColorDepthSource(std::function<int()> source);
int GetColorDepth();

// Palette size for a display depth: 13 up to 8 bits, 18 above.
int IndexPaletteSize(int colorDepth);

// Index below 1 gives black and solid.
tColorRef GetIndexColor(int32_t index, int colorDepth);
uint8_t GetIndexHatch(int32_t index, int colorDepth);
tColorRef GetIndexColor(int32_t index);
uint8_t GetIndexHatch(int32_t index);

// Fills a rectangle (left, top, right, bottom in the painter's pixels) in the colour; a hatch
// other than 0 draws white hatch lines over the fill. With penToo the pen takes the colour
// (keeping its other settings). A null painter raises "Ungültige tCanvas-Instanz.".
void DrawRectangleOnCanvas(QPainter* canvas, const QRect& rect, tColorRef color, uint8_t hatchStyle,
                           bool penToo);
void DrawIndexRectangleOnCanvas(QPainter* canvas, const QRect& rect, int32_t index, bool penToo);
