#pragma once
// The drawing surface of printed pages. Page code draws through a `tCanvas` in the logical
// units of a Windows-style mapping mode; the page canvas turns every call into page units of
// 0.1 mm with y growing downward and stores it in a `tPageRecording`, which can be replayed
// onto any QPainter (preview widget, printer, PDF) through one paint path (`PlayRecording`).
//
// Every canvas can log its calls (what was drawn where, with which font and text) into a
// `tCanvasLog`, so page layouts are tested without looking at pixels. With fixed metrics set
// on the log, text widths and heights come from simple numbers instead of a real font.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPen>
#include <QBrush>
#include <QPoint>
#include <QPolygonF>
#include <QRect>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

class QPainter;

namespace platform {

// Windows mapping modes as the printing code uses them.
enum : int {
  MM_TEXT = 1,        // one logical unit per device unit, y downward
  MM_LOMETRIC = 2,    // 0.1 mm, y upward
  MM_HIMETRIC = 3,    // 0.01 mm, y upward
  MM_LOENGLISH = 4,   // 0.01 inch, y upward
  MM_HIENGLISH = 5,   // 0.001 inch, y upward
  MM_TWIPS = 6,       // 1/1440 inch, y upward
  MM_ISOTROPIC = 7,
  MM_ANISOTROPIC = 8,
};

// Page units (0.1 mm) per logical unit of a mapping mode; 1 for the modes without a metric.
double PageUnitsPerLogicalUnit(int mapMode);
// Whether the mapping mode's y axis points upward (modes 2 to 6).
bool MapModeHasUpwardY(int mapMode);

// Text-alignment flags of TextOut.
enum : uint16_t {
  TA_LEFT = 0, TA_RIGHT = 2, TA_CENTER = 6,
  TA_TOP = 0, TA_BOTTOM = 8, TA_BASELINE = 24,
};

// Flags of DrawTextEx.
enum : uint32_t {
  DT_LEFT = 0x0, DT_CENTER = 0x1, DT_RIGHT = 0x2, DT_VCENTER = 0x4, DT_BOTTOM = 0x8,
  DT_WORDBREAK = 0x10, DT_SINGLELINE = 0x20, DT_EXPANDTABS = 0x40, DT_NOCLIP = 0x100,
  DT_CALCRECT = 0x400, DT_NOPREFIX = 0x800, DT_END_ELLIPSIS = 0x8000,
};

enum class tPenStyle { Solid, Dash, Dot, DashDot, DashDotDot, Clear, InsideFrame };
enum class tBrushStyle { Solid, Clear, Horizontal, Vertical, FDiagonal, BDiagonal, Cross, DiagCross };

// Font style bits as stored in settings: bold 1, italic 2, underline 4, strikeout 8.
enum : int { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };

struct tCanvasPen {
  QColor Color = Qt::black;
  int Width = 1;  // logical units; 0 is one device pixel
  tPenStyle Style = tPenStyle::Solid;
};

struct tCanvasBrush {
  QColor Color = Qt::white;
  tBrushStyle Style = tBrushStyle::Solid;
};

struct tCanvasFont {
  QString Name = QStringLiteral("Arial");
  int Height = -40;  // logical units; negative: character (em) height, positive: cell height
  int Style = 0;     // fsBold | fsItalic | ...
  QColor Color = Qt::black;
};

// A rectangle as the platform gives it: Right and Bottom lie just outside (Right - Left is
// the width).
struct tRect {
  int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
  int32_t Width() const { return Right - Left; }
  int32_t Height() const { return Bottom - Top; }
  bool operator==(const tRect&) const = default;
};

// One logged call of a canvas. Coordinates are the logical values the canvas received.
struct tCanvasCall {
  int Page = -1;
  QString Op;
  std::vector<int> Args;
  QString Text;
  QString FontName;
  int FontHeight = 0;
  int FontStyle = 0;
  uint16_t TextAlign = 0;
  QString ToString() const;  // "TextOut(10,-100) 'Text' Arial/-40/0 a0"
};

// Text metrics that do not depend on a font: every character is CharWidth wide (in logical
// units, whatever the font), every text Height high.
struct tFixedMetrics {
  int CharWidth = 0;
  int Height = 0;
  bool Active() const { return CharWidth > 0; }
};

// Collects the calls of every canvas that logs into it.
class tCanvasLog {
 public:
  std::vector<tCanvasCall> Calls;
  tFixedMetrics Metrics;
  void Clear() { Calls.clear(); }
  // Calls with the given operation name, in order.
  std::vector<tCanvasCall> Of(const QString& op) const;
  // The texts of all TextOut/TextRect/DrawTextEx calls, in order.
  QStringList Texts() const;
};

// While an object of this class lives, every page canvas created logs into its log.
class tCanvasLogScope {
 public:
  explicit tCanvasLogScope(tCanvasLog& log);
  ~tCanvasLogScope();
  tCanvasLogScope(const tCanvasLogScope&) = delete;
  tCanvasLogScope& operator=(const tCanvasLogScope&) = delete;

 private:
  tCanvasLog* previous_;
};
tCanvasLog* CurrentCanvasLog();

// One recorded drawing operation in page units (0.1 mm, y downward).
struct tDrawOp {
  enum Kind : uint8_t { Lines, Rect, Ellipse, Pie, Text, FillRect, Image };
  Kind kind = Lines;
  QPen pen;
  QBrush brush;
  QFont font;  // pixel size in page units
  QColor textColor;
  QPolygonF points;  // Lines: a polyline
  QRectF rect;       // Rect, Ellipse, Pie box, FillRect, Image destination
  int startAngle16 = 0, spanAngle16 = 0;
  QPointF pos;       // Text: left end of the baseline
  QString text;
  bool clipped = false;
  QRectF clip;
  QImage image;
};

// The recording of one page: its size in page units and its drawing operations.
class tPageRecording {
 public:
  int PageNo = 0;
  QSizeF Size;  // page units
  std::vector<tDrawOp> Ops;
  void Clear() { Ops.clear(); }
};

// Where a recording is replayed: a painter and the resolution of its device. The optional
// log receives one line per replayed page (printer fakes use it).
struct tDeviceCanvas {
  QPainter* Painter = nullptr;
  double DpiX = 96.0;
  double DpiY = 96.0;
  std::function<void(const QString&)> Log;
};

// Replays a recording so that its page rectangle (0, 0, Size) fills Target (device units of
// the painter); Rotate180 turns the page by 180 degrees inside Target.
void PlayRecording(tDeviceCanvas& canvas, const tPageRecording& recording, const QRectF& target,
                   bool rotate180 = false);

// The canvas base: state of pen, brush, font, text alignment, background colour and pen
// position; the drawing calls take logical coordinates of the canvas's mapping mode.
class tCanvas {
 public:
  explicit tCanvas(int pageNo = -1);
  virtual ~tCanvas();
  tCanvas(const tCanvas&) = delete;
  tCanvas& operator=(const tCanvas&) = delete;

  tCanvasPen& Pen() { return pen_; }
  tCanvasBrush& Brush() { return brush_; }
  tCanvasFont& Font() { return font_; }
  int MapMode() const { return mapMode_; }
  // Sets the mapping mode and returns the previous one.
  int SetMapMode(int mode);
  uint16_t TextAlign() const { return textAlign_; }
  uint16_t SetTextAlign(uint16_t flags);
  QColor BkColor() const { return bkColor_; }
  QColor SetBkColor(const QColor& color);

  void MoveTo(int x, int y);
  void LineTo(int x, int y);
  void Rectangle(int x1, int y1, int x2, int y2);
  void Ellipse(int x1, int y1, int x2, int y2);
  void Pie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
  void Polyline(const std::vector<QPoint>& points);
  void TextOut(int x, int y, const QString& text);
  void TextRect(const tRect& rect, int x, int y, const QString& text);
  int TextWidth(const QString& text);
  int TextHeight(const QString& text);  // positive in every mapping mode
  // DrawTextEx with the flags above; with DT_CALCRECT only Rect is adjusted. Returns the
  // number of characters drawn.
  int DrawTextEx(const QString& text, tRect& rect, uint32_t format);
  // Stretches an image into the box; a negative height in y-up modes is turned upright.
  void StretchImage(const QImage& image, int x, int y, int width, int height);

  void SetLog(tCanvasLog* log) { log_ = log; }
  tCanvasLog* Log() const { return log_; }

 protected:
  // Page-unit metrics of the current font (real or fixed).
  double TextWidthPage(const QString& text) const;
  double AscentPage() const;
  double DescentPage() const;
  std::pair<double, double> VerticalMeasures() const;  // ascent and descent of the real font
  QFont PageFont() const;  // the QFont in page units
  QPointF ToPage(int x, int y) const;
  QRectF ToPage(const tRect& r) const;
  double ToPageLength(int v) const { return v * PageUnitsPerLogicalUnit(mapMode_); }
  QPen PagePen() const;
  QBrush PageBrush() const;

  // Output in page units; the base discards it (a log-only canvas).
  virtual void Emit(tDrawOp&& op);

 private:
  void LogCall(const QString& op, std::vector<int> args, const QString& text = {});
  void TextAt(QPointF pagePos, const QString& text, const QRectF* clip, const QRectF* opaqueRect);

  int pageNo_;
  tCanvasPen pen_;
  tCanvasBrush brush_;
  tCanvasFont font_;
  int mapMode_ = MM_TEXT;
  uint16_t textAlign_ = 0;
  QColor bkColor_ = Qt::white;
  QPoint penPos_;
  tCanvasLog* log_ = nullptr;
};

// A canvas that only logs (layout tests).
class tRecordingCanvas : public tCanvas {
 public:
  explicit tRecordingCanvas(tCanvasLog& log, int mapMode = MM_LOMETRIC);
};

// A canvas that records into a page recording (and logs into the current log scope).
class tPageCanvas : public tCanvas {
 public:
  tPageCanvas(tPageRecording& recording, int mapMode);

 protected:
  void Emit(tDrawOp&& op) override;

 private:
  tPageRecording& recording_;
};

}  // namespace platform
