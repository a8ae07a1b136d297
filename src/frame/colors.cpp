/*
 * Maps stored colour and brush-style values to Qt, derives an indexed colour and hatch from a
 * running number, and paints filled and hatched rectangles. The palette size follows the display
 * depth, taken from an installed source, then the primary screen, then a fallback of 24.
 * GetIndexColor and GetIndexHatch therefore agree only when they see the same depth. The index
 * drawing function combines both: a solid fill in the colour, then a white hatch over it.
 */
#include "frame/colors.h"

#include <QBrush>
#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QPen>
#include <QScreen>

#include "base/stream/exceptions.h"
#include "platform/hooks.h"

namespace {

constexpr tColorRef kPalette13[13] = {
    0x00FFFF00,  // aqua
    0x00FF0000,  // blue
    0x00FF00FF,  // fuchsia
    0x00008000,  // green
    0x0000FF00,  // lime
    0x00008080,  // olive
    0x000000FF,  // red
    0x00808000,  // teal
    0x0000FFFF,  // yellow
    0x00C0C0C0,  // silver
    0x00808080,  // gray
    0x00000080,  // maroon
    0x00800080,  // purple
};

constexpr tColorRef kPalette18[18] = {
    RGBColor(205, 163, 144), RGBColor(120, 198, 182), RGBColor(91, 106, 178),
    RGBColor(203, 106, 114), RGBColor(173, 197, 78),  RGBColor(233, 175, 61),
    RGBColor(240, 208, 47),  RGBColor(112, 135, 169), RGBColor(146, 142, 188),
    RGBColor(88, 160, 87),   RGBColor(186, 70, 73),   RGBColor(197, 103, 162),
    RGBColor(0, 146, 178),   RGBColor(173, 172, 173), RGBColor(129, 96, 82),
    RGBColor(103, 121, 81),  RGBColor(107, 74, 122),  RGBColor(99, 99, 99),
};

// One hatch per cycle through the palette.
constexpr uint8_t kHatchSequence[7] = {brushstyle::Solid,    brushstyle::BDiagonal, brushstyle::FDiagonal,
                                       brushstyle::Cross,    brushstyle::DiagCross, brushstyle::Horizontal,
                                       brushstyle::Vertical};

// The source lives in a function-local static, so it exists on first use; it stays empty until
// SetColorDepthSource installs one.
std::function<int()>& depthSource() {
  static std::function<int()> source;
  return source;
}

// Any index not listed falls back to the window colour.
QColor systemColor(uint32_t index) {
  const QPalette pal = QGuiApplication::palette();
  switch (index) {
    case 5: return pal.color(QPalette::Base);              // window background
    case 8: return pal.color(QPalette::Text);              // window text
    case 13: return pal.color(QPalette::Highlight);
    case 14: return pal.color(QPalette::HighlightedText);
    case 15: return pal.color(QPalette::Button);           // button face
    case 16: return pal.color(QPalette::Dark);             // button shadow
    case 17: return pal.color(QPalette::Disabled, QPalette::Text);
    case 18: return pal.color(QPalette::ButtonText);
    case 20: return pal.color(QPalette::Light);
    case 21: return pal.color(QPalette::Shadow);
    case 23: return pal.color(QPalette::ToolTipText);
    case 24: return pal.color(QPalette::ToolTipBase);
    default: return pal.color(QPalette::Window);
  }
}

}  // namespace

// The top bit marks a system colour whose low byte selects the palette role. Otherwise red is the
// low byte: 0x000080FF gives red 255, green 128 and blue 0.
QColor ColorRefToQColor(tColorRef color) {
  if (color & 0x80000000u) return systemColor(color & 0xFFu);
  return QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                static_cast<int>((color >> 16) & 0xFF));
}

// Unknown style values map to a solid fill, as Solid does.
Qt::BrushStyle BrushStyleToQt(uint8_t style) {
  switch (style) {
    case brushstyle::Solid: return Qt::SolidPattern;
    case brushstyle::Clear: return Qt::NoBrush;
    case brushstyle::Horizontal: return Qt::HorPattern;
    case brushstyle::Vertical: return Qt::VerPattern;
    case brushstyle::FDiagonal: return Qt::FDiagPattern;
    case brushstyle::BDiagonal: return Qt::BDiagPattern;
    case brushstyle::Cross: return Qt::CrossPattern;
    case brushstyle::DiagCross: return Qt::DiagCrossPattern;
    default: return Qt::SolidPattern;
  }
}

void SetColorDepthSource(std::function<int()> source) {
  platform::noteHook("SetColorDepthSource", static_cast<bool>(source));
  depthSource() = std::move(source);
}

// An installed source is used as it is, even when there is no GUI application.
int GetColorDepth() {
  if (const auto& source = depthSource()) return source();
  if (QGuiApplication::instance())
    if (const QScreen* screen = QGuiApplication::primaryScreen()) return screen->depth();
  return 24;
}

int IndexPaletteSize(int colorDepth) { return colorDepth <= 8 ? 13 : 18; }

// Entries cycle through the palette. At depth 24, index 1 gives the first entry and index 19 wraps
// back to it, since (19-1) % 18 = 0.
tColorRef GetIndexColor(int32_t index, int colorDepth) {
  if (index < 1) return clBlack;
  const int n = IndexPaletteSize(colorDepth);
  const int entry = (index - 1) % n;
  return n == 13 ? kPalette13[entry] : kPalette18[entry];
}

// The hatch advances once per full palette cycle and repeats after 7 cycles. At depth 24, indices
// 1-18 are solid and 19-36 backward diagonal; index 127 is solid again, since (126/18) % 7 = 0.
uint8_t GetIndexHatch(int32_t index, int colorDepth) {
  if (index < 1) return brushstyle::Solid;
  const int n = IndexPaletteSize(colorDepth);
  return kHatchSequence[((index - 1) / n) % 7];
}

tColorRef GetIndexColor(int32_t index) { return GetIndexColor(index, GetColorDepth()); }
uint8_t GetIndexHatch(int32_t index) { return GetIndexHatch(index, GetColorDepth()); }

void DrawRectangleOnCanvas(QPainter* canvas, const QRect& rect, tColorRef color, uint8_t hatchStyle,
                           bool penToo) {
  if (!canvas)
    throw EDevException(QStringLiteral("Ungültige tCanvas-Instanz."),
                        QStringLiteral("JOX_Colors.DrawRectangle"));
  const QColor c = ColorRefToQColor(color);
  if (penToo) {
    QPen pen = canvas->pen();
    pen.setColor(c);
    canvas->setPen(pen);
  }
  // The solid pass comes first so the hatch has a coloured base; this brush is always solid,
  // whatever hatchStyle is.
  canvas->setBrush(QBrush(c, Qt::SolidPattern));
  canvas->drawRect(rect);
  // The second pass draws white hatch lines; the background set to the fill colour fills the gaps
  // between them when the painter's background mode is opaque.
  if (hatchStyle != 0) {
    canvas->setBrush(QBrush(Qt::white, BrushStyleToQt(hatchStyle)));
    canvas->setBackground(QBrush(c));
    canvas->drawRect(rect);
  }
}

void DrawIndexRectangleOnCanvas(QPainter* canvas, const QRect& rect, int32_t index, bool penToo) {
  DrawRectangleOnCanvas(canvas, rect, GetIndexColor(index), GetIndexHatch(index), penToo);
}
