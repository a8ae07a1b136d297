/*
 * Turns drawing calls in logical units into page-unit draw operations and replays recorded pages
 * through QPainter. tCanvas holds pen, brush, font, mapping mode, text alignment and pen position.
 * Each drawing method first logs the call when a log is set, then converts coordinates with ToPage
 * and passes a tDrawOp to Emit, which does nothing in tCanvas and appends to the page recording in
 * tPageCanvas. PlayRecording later scales a recording into a target rectangle, optionally turned
 * by 180 degrees. Text measures go through a per-thread cache, unless the log's metrics are
 * active, which replace font measuring with fixed sizes.
 */
#include "platform/printing/canvas.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>
#include <QHash>
#include <cmath>
#include <numbers>

namespace platform {
namespace {

// Swapped by tCanvasLogScope and read only when a tPageCanvas is constructed, so the scope has to
// be open before the canvas is made.
tCanvasLog*& currentLog() {
  static tCanvasLog* log = nullptr;
  return log;
}

// Fonts are measured at this multiple of their page-unit size, so that small heights keep
// fractional advances.
constexpr double kMeasureScale = 16.0;

// InsideFrame draws as a solid line here; its effect is applied in Rectangle, which shrinks the
// box.
Qt::PenStyle qtPenStyle(tPenStyle s) {
  switch (s) {
    case tPenStyle::Dash: return Qt::DashLine;
    case tPenStyle::Dot: return Qt::DotLine;
    case tPenStyle::DashDot: return Qt::DashDotLine;
    case tPenStyle::DashDotDot: return Qt::DashDotDotLine;
    case tPenStyle::Clear: return Qt::NoPen;
    case tPenStyle::Solid:
    case tPenStyle::InsideFrame: break;
  }
  return Qt::SolidLine;
}

Qt::BrushStyle qtBrushStyle(tBrushStyle s) {
  switch (s) {
    case tBrushStyle::Clear: return Qt::NoBrush;
    case tBrushStyle::Horizontal: return Qt::HorPattern;
    case tBrushStyle::Vertical: return Qt::VerPattern;
    case tBrushStyle::FDiagonal: return Qt::FDiagPattern;
    case tBrushStyle::BDiagonal: return Qt::BDiagPattern;
    case tBrushStyle::Cross: return Qt::CrossPattern;
    case tBrushStyle::DiagCross: return Qt::DiagCrossPattern;
    case tBrushStyle::Solid: break;
  }
  return Qt::SolidPattern;
}

// Angle of a point seen from the centre, in degrees counter-clockwise as displayed (y down).
double displayAngle(const QPointF& centre, const QPointF& p) {
  // The y difference is negated because page y grows downward while the angle counts
  // counter-clockwise as seen; atan2 gives -180..180, shifted to 0..360. Example: centre (0,0),
  // point (0,-10), which is above it, gives 90.
  double a = std::atan2(-(p.y() - centre.y()), p.x() - centre.x()) * 180.0 / std::numbers::pi;
  if (a < 0) a += 360.0;
  return a;
}

// Removes '&' mnemonic markers: "&&" becomes one '&', a single '&' (also a trailing one) is
// dropped. Example: "&Save && Exit" gives "Save & Exit".
QString stripPrefix(const QString& s) {
  QString out;
  out.reserve(s.size());
  for (qsizetype i = 0; i < s.size(); ++i) {
    if (s[i] == u'&') {
      if (i + 1 < s.size() && s[i + 1] == u'&') { out += u'&'; ++i; }
      continue;
    }
    out += s[i];
  }
  return out;
}

}  // namespace

// The factors make the page unit 0.1 mm: a HIMETRIC unit of 0.01 mm is 0.1, a LOENGLISH unit of
// 0.01 inch is 2.54, a twip of 1/1440 inch is 254/1440. Any other mode counts one page unit per
// logical unit.
double PageUnitsPerLogicalUnit(int mapMode) {
  switch (mapMode) {
    case MM_LOMETRIC: return 1.0;
    case MM_HIMETRIC: return 0.1;
    case MM_LOENGLISH: return 2.54;
    case MM_HIENGLISH: return 0.254;
    case MM_TWIPS: return 254.0 / 1440.0;
    default: return 1.0;
  }
}

// Relies on the mode constants LOMETRIC through TWIPS being consecutive; in these modes y grows
// upward, so ToPage negates it.
bool MapModeHasUpwardY(int mapMode) { return mapMode >= MM_LOMETRIC && mapMode <= MM_TWIPS; }

// Example: a LineTo at 10,20 on page 3 with font Arial, height 12, style 0 and alignment 0 reads
// "p3 LineTo(10,20) Arial/12/0 a0"; an empty but non-null text still adds " ''".
QString tCanvasCall::ToString() const {
  QStringList a;
  for (int v : Args) a << QString::number(v);
  QString s = QStringLiteral("%1(%2)").arg(Op, a.join(u','));
  if (!Text.isNull()) s += QStringLiteral(" '%1'").arg(Text);
  s += QStringLiteral(" %1/%2/%3 a%4").arg(FontName).arg(FontHeight).arg(FontStyle).arg(TextAlign);
  if (Page >= 0) s = QStringLiteral("p%1 ").arg(Page) + s;
  return s;
}

std::vector<tCanvasCall> tCanvasLog::Of(const QString& op) const {
  std::vector<tCanvasCall> out;
  for (const auto& c : Calls)
    if (c.Op == op) out.push_back(c);
  return out;
}

// Only the three drawing operations that carry text count; measuring calls are never logged.
QStringList tCanvasLog::Texts() const {
  QStringList out;
  for (const auto& c : Calls)
    if (c.Op == u"TextOut" || c.Op == u"TextRect" || c.Op == u"DrawTextEx") out << c.Text;
  return out;
}

// Scopes nest: each puts back the log that was current before it, so they must end in reverse
// order of creation.
tCanvasLogScope::tCanvasLogScope(tCanvasLog& log) : previous_(currentLog()) { currentLog() = &log; }
tCanvasLogScope::~tCanvasLogScope() { currentLog() = previous_; }
tCanvasLog* CurrentCanvasLog() { return currentLog(); }

// ---------------------------------------------------------------------------------------------
// Replay

void PlayRecording(tDeviceCanvas& canvas, const tPageRecording& rec, const QRectF& target,
                   bool rotate180) {
  // The log line is written even when nothing is painted below (no painter or an empty recording
  // size).
  if (canvas.Log)
    canvas.Log(QStringLiteral("Play %1 %2,%3,%4,%5%6")
                   .arg(rec.PageNo)
                   .arg(std::lround(target.left()))
                   .arg(std::lround(target.top()))
                   .arg(std::lround(target.width()))
                   .arg(std::lround(target.height()))
                   .arg(rotate180 ? QStringLiteral(" rot180") : QString()));
  QPainter* p = canvas.Painter;
  // A zero recording size would divide by zero in the scale below.
  if (!p || rec.Size.width() <= 0 || rec.Size.height() <= 0) return;
  p->save();
  QTransform toTarget;
  toTarget.translate(target.left(), target.top());
  toTarget.scale(target.width() / rec.Size.width(), target.height() / rec.Size.height());
  QTransform t = toTarget;
  // The flip is applied before toTarget: a point (x,y) of the recording goes to (W-x, H-y) and
  // then into the same target, so the page turns about its own centre. Example: with width 2100, x
  // 0 lands at 2100.
  if (rotate180) t = QTransform(-1, 0, 0, -1, rec.Size.width(), rec.Size.height()) * toTarget;
  // combine true keeps whatever transform the caller had set on the painter.
  p->setWorldTransform(t, true);
  p->setRenderHint(QPainter::Antialiasing, true);
  p->setRenderHint(QPainter::SmoothPixmapTransform, true);
  for (const tDrawOp& op : rec.Ops) {
    const bool clip = op.clipped;
    if (clip) {
      // Each clipped op saves and restores around its clip, so clips of earlier ops do not narrow
      // later ones.
      p->save();
      p->setClipRect(op.clip, Qt::IntersectClip);
    }
    switch (op.kind) {
      case tDrawOp::Lines:
        p->setPen(op.pen);
        p->setBrush(Qt::NoBrush);
        p->drawPolyline(op.points);
        break;
      case tDrawOp::Rect:
        p->setPen(op.pen);
        p->setBrush(op.brush);
        p->drawRect(op.rect);
        break;
      case tDrawOp::Ellipse:
        p->setPen(op.pen);
        p->setBrush(op.brush);
        p->drawEllipse(op.rect);
        break;
      case tDrawOp::Pie:
        p->setPen(op.pen);
        p->setBrush(op.brush);
        // Angles are in sixteenths of a degree; Pie gives a full turn (5760) when the start and
        // end radials coincide, and that is drawn as the whole ellipse.
        if (op.spanAngle16 >= 360 * 16)
          p->drawEllipse(op.rect);
        else
          p->drawPie(op.rect, op.startAngle16, op.spanAngle16);
        break;
      case tDrawOp::FillRect:
        p->fillRect(op.rect, op.brush);
        break;
      case tDrawOp::Text:
        p->setFont(op.font);
        p->setPen(op.textColor);
        p->drawText(op.pos, op.text);
        break;
      case tDrawOp::Image:
        p->drawImage(op.rect, op.image);
        break;
    }
    if (clip) p->restore();
  }
  p->restore();
}

// ---------------------------------------------------------------------------------------------
// tCanvas

tCanvas::tCanvas(int pageNo) : pageNo_(pageNo) {}
tCanvas::~tCanvas() = default;

// Like the other setters below, returns the value it replaces so a caller can restore it.
int tCanvas::SetMapMode(int mode) {
  const int old = mapMode_;
  mapMode_ = mode;
  return old;
}

uint16_t tCanvas::SetTextAlign(uint16_t flags) {
  const uint16_t old = textAlign_;
  textAlign_ = flags;
  return old;
}

QColor tCanvas::SetBkColor(const QColor& color) {
  const QColor old = bkColor_;
  bkColor_ = color;
  return old;
}

// Font and alignment are copied at call time, so each entry shows the state in force for that
// call.
void tCanvas::LogCall(const QString& op, std::vector<int> args, const QString& text) {
  if (!log_) return;
  tCanvasCall c;
  c.Page = pageNo_;
  c.Op = op;
  c.Args = std::move(args);
  c.Text = text;
  c.FontName = font_.Name;
  c.FontHeight = font_.Height;
  c.FontStyle = font_.Style;
  c.TextAlign = textAlign_;
  log_->Calls.push_back(std::move(c));
}

// The plain canvas draws nothing; ops reach a page only through an overriding Emit.
void tCanvas::Emit(tDrawOp&&) {}

// Example: in LOENGLISH, (100, 50) maps to (254, -127) page units.
QPointF tCanvas::ToPage(int x, int y) const {
  const double f = PageUnitsPerLogicalUnit(mapMode_);
  return {x * f, (MapModeHasUpwardY(mapMode_) ? -y : y) * f};
}

QRectF tCanvas::ToPage(const tRect& r) const {
  // normalized because negating y in upward modes swaps top and bottom.
  return QRectF(ToPage(r.Left, r.Top), ToPage(r.Right, r.Bottom)).normalized();
}

QFont tCanvas::PageFont() const {
  QFont f(font_.Name);
  f.setHintingPreference(QFont::PreferNoHinting);
  f.setBold(font_.Style & fsBold);
  f.setItalic(font_.Style & fsItalic);
  f.setUnderline(font_.Style & fsUnderline);
  f.setStrikeOut(font_.Style & fsStrikeOut);
  // A negative height is taken as the em height directly (its absolute value).
  double em = std::abs(ToPageLength(font_.Height));
  if (font_.Height > 0) {
    // A positive height is the cell height (ascent + descent); find the em height for it.
    QFont probe(f);
    probe.setPixelSize(1000);
    QFontMetricsF m(probe);
    const double cell = m.ascent() + m.descent();
    // Example: if the probe's ascent plus descent is 1150 at 1000 px, a wanted cell of 115 page
    // units gives an em of 100.
    if (cell > 0) em = em * 1000.0 / cell;
  }
  // Pixel sizes are whole numbers and at least 1, so a tiny height never yields a zero-size font.
  f.setPixelSize(std::max(1, static_cast<int>(std::lrint(em))));
  return f;
}

namespace {
// Text measures repeat a lot in list printouts (the same numbers, codes and heads on every
// page), and shaping a text is the costly part of drawing it: widths, ascents and descents are
// kept per font (name, height, style and mapping mode, which fix the page font) and text. The
// font database does not change while the program runs, so a kept measure stays right; the
// store is emptied when it grows.
struct tMeasureKey {
  QString name;
  int height = 0;
  int style = 0;
  int mapMode = 0;
  QString text;
  // Compares the same five fields the hash below combines, so equal keys always hash alike.
  bool operator==(const tMeasureKey& o) const {
    return height == o.height && style == o.style && mapMode == o.mapMode && name == o.name && text == o.text;
  }
};
size_t qHash(const tMeasureKey& k, size_t seed = 0) {
  return qHashMulti(seed, k.name, k.height, k.style, k.mapMode, k.text);
}
struct tMeasureCache {
  QHash<tMeasureKey, double> widths;
  QHash<tMeasureKey, std::pair<double, double>> vertical;  // ascent, descent
};
tMeasureCache& measureCache() {
  // thread_local gives each thread its own store, so no locking is needed.
  thread_local tMeasureCache cache;
  return cache;
}
// On reaching this size the whole map is emptied, not trimmed.
constexpr qsizetype kMeasureCacheLimit = 100000;
}  // namespace

double tCanvas::TextWidthPage(const QString& text) const {
  // With fixed metrics every character counts CharWidth and the cache is bypassed. Example: "abc"
  // with CharWidth 10 in LOMETRIC is 30.
  if (log_ && log_->Metrics.Active()) return ToPageLength(log_->Metrics.CharWidth) * text.size();
  tMeasureCache& cache = measureCache();
  tMeasureKey key{font_.Name, font_.Height, font_.Style, mapMode_, text};
  if (auto it = cache.widths.constFind(key); it != cache.widths.constEnd()) return *it;
  QFont f = PageFont();
  // Measured at sixteen times the pixel size and divided back, because the integer pixel size
  // would otherwise lose fractional advances; a 12 px font is measured at 192 px.
  f.setPixelSize(static_cast<int>(f.pixelSize() * kMeasureScale));
  const double w = QFontMetricsF(f).horizontalAdvance(text) / kMeasureScale;
  if (cache.widths.size() >= kMeasureCacheLimit) cache.widths.clear();
  cache.widths.insert(std::move(key), w);
  return w;
}

std::pair<double, double> tCanvas::VerticalMeasures() const {
  tMeasureCache& cache = measureCache();
  // The text is left empty in the key because ascent and descent depend on the font alone.
  tMeasureKey key{font_.Name, font_.Height, font_.Style, mapMode_, QString()};
  if (auto it = cache.vertical.constFind(key); it != cache.vertical.constEnd()) return *it;
  QFont f = PageFont();
  f.setPixelSize(static_cast<int>(f.pixelSize() * kMeasureScale));
  const QFontMetricsF m(f);
  const std::pair<double, double> v{m.ascent() / kMeasureScale, m.descent() / kMeasureScale};
  if (cache.vertical.size() >= kMeasureCacheLimit) cache.vertical.clear();
  cache.vertical.insert(std::move(key), v);
  return v;
}

double tCanvas::AscentPage() const {
  // Fixed metrics split Height into 80 percent ascent and the rest descent; Height 50 in LOMETRIC
  // gives 40 and 10.
  if (log_ && log_->Metrics.Active()) return ToPageLength(log_->Metrics.Height) * 0.8;
  return VerticalMeasures().first;
}

double tCanvas::DescentPage() const {
  if (log_ && log_->Metrics.Active())
    return ToPageLength(log_->Metrics.Height) - ToPageLength(log_->Metrics.Height) * 0.8;
  return VerticalMeasures().second;
}

QPen tCanvas::PagePen() const {
  if (pen_.Style == tPenStyle::Clear) return QPen(Qt::NoPen);
  QPen p(pen_.Color);
  p.setStyle(qtPenStyle(pen_.Style));
  // A width of zero or below gives Qt a cosmetic pen, drawn one device pixel wide at any scale.
  p.setWidthF(pen_.Width <= 0 ? 0.0 : ToPageLength(pen_.Width));
  p.setCapStyle(Qt::FlatCap);
  p.setJoinStyle(Qt::MiterJoin);
  return p;
}

QBrush tCanvas::PageBrush() const {
  return QBrush(brush_.Color, qtBrushStyle(brush_.Style));
}

void tCanvas::MoveTo(int x, int y) {
  LogCall(QStringLiteral("MoveTo"), {x, y});
  // Draws nothing; the position is the start point of the next LineTo.
  penPos_ = {x, y};
}

void tCanvas::LineTo(int x, int y) {
  LogCall(QStringLiteral("LineTo"), {x, y});
  tDrawOp op;
  op.kind = tDrawOp::Lines;
  op.pen = PagePen();
  op.points << ToPage(penPos_.x(), penPos_.y()) << ToPage(x, y);
  // Moving the pen to the end lets consecutive LineTo calls chain into a path.
  penPos_ = {x, y};
  Emit(std::move(op));
}

namespace {
QRectF boxOf(const QPointF& a, const QPointF& b) { return QRectF(a, b).normalized(); }
}  // namespace

void tCanvas::Rectangle(int x1, int y1, int x2, int y2) {
  LogCall(QStringLiteral("Rectangle"), {x1, y1, x2, y2});
  tDrawOp op;
  op.kind = tDrawOp::Rect;
  op.pen = PagePen();
  op.brush = PageBrush();
  op.rect = boxOf(ToPage(x1, y1), ToPage(x2, y2));
  // Shrinks the box by half the pen width so the stroke stays inside it: a 4-unit pen on 0..100
  // draws the box 2..98.
  if (pen_.Style == tPenStyle::InsideFrame) {
    const double h = op.pen.widthF() / 2;
    op.rect.adjust(h, h, -h, -h);
  }
  Emit(std::move(op));
}

void tCanvas::Ellipse(int x1, int y1, int x2, int y2) {
  LogCall(QStringLiteral("Ellipse"), {x1, y1, x2, y2});
  tDrawOp op;
  op.kind = tDrawOp::Ellipse;
  op.pen = PagePen();
  op.brush = PageBrush();
  op.rect = boxOf(ToPage(x1, y1), ToPage(x2, y2));
  Emit(std::move(op));
}

void tCanvas::Pie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
  LogCall(QStringLiteral("Pie"), {x1, y1, x2, y2, x3, y3, x4, y4});
  tDrawOp op;
  op.kind = tDrawOp::Pie;
  op.pen = PagePen();
  op.brush = PageBrush();
  op.rect = boxOf(ToPage(x1, y1), ToPage(x2, y2));
  const QPointF c = op.rect.center();
  // The pie runs counter-clockwise (as seen on the page) from the start to the end radial.
  const double a1 = displayAngle(c, ToPage(x3, y3));
  const double a2 = displayAngle(c, ToPage(x4, y4));
  // A span of zero or less gets a full turn added, so equal radials give 360 and a1 350 with a2 10
  // gives 20.
  double span = a2 - a1;
  if (span <= 0) span += 360.0;
  op.startAngle16 = static_cast<int>(std::lrint(a1 * 16));
  op.spanAngle16 = static_cast<int>(std::lrint(span * 16));
  Emit(std::move(op));
}

void tCanvas::Polyline(const std::vector<QPoint>& points) {
  std::vector<int> args;
  // Points are logged as one flat list x1,y1,x2,y2,...
  for (const QPoint& p : points) { args.push_back(p.x()); args.push_back(p.y()); }
  LogCall(QStringLiteral("Polyline"), std::move(args));
  tDrawOp op;
  op.kind = tDrawOp::Lines;
  op.pen = PagePen();
  for (const QPoint& p : points) op.points << ToPage(p.x(), p.y());
  Emit(std::move(op));
}

void tCanvas::TextAt(QPointF pos, const QString& text, const QRectF* clip,
                     const QRectF* opaqueRect) {
  const double w = TextWidthPage(text), a = AscentPage(), d = DescentPage();
  // Masks 6 and 24 pick the horizontal and vertical alignment bits; top alignment, the default,
  // moves down by the ascent because QPainter draws text at its baseline.
  switch (textAlign_ & 6) {
    case TA_RIGHT: pos.rx() -= w; break;
    case TA_CENTER: pos.rx() -= w / 2; break;
    default: break;
  }
  switch (textAlign_ & 24) {
    case TA_BASELINE: break;
    case TA_BOTTOM: pos.ry() -= d; break;
    default: pos.ry() += a; break;
  }
  // The background is filled in the brush colour, solid whatever the brush pattern, and even for
  // an empty text; without an opaque rectangle it covers the text cell from ascent to descent.
  if (brush_.Style != tBrushStyle::Clear) {
    tDrawOp fill;
    fill.kind = tDrawOp::FillRect;
    fill.brush = QBrush(brush_.Color);
    fill.rect = opaqueRect ? *opaqueRect : QRectF(pos.x(), pos.y() - a, w, a + d);
    if (clip) { fill.clipped = true; fill.clip = *clip; }
    Emit(std::move(fill));
  }
  if (text.isEmpty()) return;
  tDrawOp op;
  op.kind = tDrawOp::Text;
  op.font = PageFont();
  op.textColor = font_.Color;
  op.pos = pos;
  op.text = text;
  if (clip) { op.clipped = true; op.clip = *clip; }
  Emit(std::move(op));
}

void tCanvas::TextOut(int x, int y, const QString& text) {
  LogCall(QStringLiteral("TextOut"), {x, y}, text);
  TextAt(ToPage(x, y), text, nullptr, nullptr);
}

void tCanvas::TextRect(const tRect& rect, int x, int y, const QString& text) {
  LogCall(QStringLiteral("TextRect"), {rect.Left, rect.Top, rect.Right, rect.Bottom, x, y}, text);
  const QRectF r = ToPage(rect);
  // The rectangle serves both as clip and as the filled background.
  TextAt(ToPage(x, y), text, &r, &r);
}

int tCanvas::TextWidth(const QString& text) {
  // Converted back to logical units and rounded to the nearest whole unit.
  return static_cast<int>(std::lrint(TextWidthPage(text) / PageUnitsPerLogicalUnit(mapMode_)));
}

// The text is ignored: the height depends on the font alone.
int tCanvas::TextHeight(const QString&) {
  if (log_ && log_->Metrics.Active()) return log_->Metrics.Height;
  return static_cast<int>(
      std::lrint((AscentPage() + DescentPage()) / PageUnitsPerLogicalUnit(mapMode_)));
}

int tCanvas::DrawTextEx(const QString& source, tRect& rect, uint32_t format) {
  LogCall(QStringLiteral("DrawTextEx"),
          {rect.Left, rect.Top, rect.Right, rect.Bottom, static_cast<int>(format)}, source);
  QString text = (format & DT_NOPREFIX) ? source : stripPrefix(source);
  if (format & DT_EXPANDTABS) {
    // Tab stops every 8 average character widths.
    const double tabW = 8 * TextWidthPage(QStringLiteral("x"));
    QString out;
    double x = 0;
    for (QChar ch : text) {
      if (ch == u'\t' && tabW > 0) {
        // The next stop lies strictly beyond x: at 0 it is tabW, at exactly tabW it is 2 tabW. The
        // 0.01 tolerance and the 0.1 minimum space width keep the loop finite when a space
        // measures zero.
        const double next = (std::floor(x / tabW) + 1) * tabW;
        while (x < next - 0.01) { out += u' '; x += std::max(TextWidthPage(QStringLiteral(" ")), 0.1); }
      } else {
        out += ch;
        // A line break restarts the column, so tabs after it count from the left edge.
        x = (ch == u'\n' || ch == u'\r') ? 0 : x + TextWidthPage(QString(ch));
      }
    }
    text = out;
  }
  const QRectF box = ToPage(rect);
  const double lineH = AscentPage() + DescentPage();
  // Break into lines.
  QStringList lines;
  // In single-line mode line breaks become blanks; otherwise CR LF and lone CR become LF before
  // splitting into paragraphs.
  const QStringList paragraphs = (format & DT_SINGLELINE)
                                     ? QStringList{QString(text).replace(u'\r', u' ').replace(u'\n', u' ')}
                                     : QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
                                           .replace(u'\r', u'\n').split(u'\n');
  for (const QString& para : paragraphs) {
    // Greedy wrapping at blanks: a word wider than the box still starts a line of its own and is
    // never split.
    if (!(format & DT_WORDBREAK) || (format & DT_SINGLELINE)) { lines << para; continue; }
    QString line;
    const QStringList words = para.split(u' ');
    for (qsizetype i = 0; i < words.size(); ++i) {
      const QString candidate = line.isEmpty() ? words[i] : line + u' ' + words[i];
      if (!line.isEmpty() && TextWidthPage(candidate) > box.width()) {
        lines << line;
        line = words[i];
      } else {
        line = candidate;
      }
    }
    lines << line;
  }
  double maxW = 0;
  for (const QString& l : lines) maxW = std::max(maxW, TextWidthPage(l));
  const double totalH = lineH * lines.size();
  // Measures only: Right and Bottom are set from the widest line and the line count, nothing is
  // drawn and the source length is returned; Bottom lies below Top in page terms, so upward-y
  // modes subtract.
  if (format & DT_CALCRECT) {
    const double f = PageUnitsPerLogicalUnit(mapMode_);
    const int wLog = static_cast<int>(std::lrint(maxW / f));
    const int hLog = static_cast<int>(std::lrint(totalH / f));
    rect.Right = rect.Left + wLog;
    rect.Bottom = MapModeHasUpwardY(mapMode_) ? rect.Top - hLog : rect.Top + hLog;
    return static_cast<int>(source.size());
  }
  double y = box.top();
  // Vertical centring and bottom placement apply only to single-line text; several lines always
  // start at the top.
  if (format & DT_SINGLELINE) {
    if (format & DT_VCENTER) y = box.top() + (box.height() - lineH) / 2;
    else if (format & DT_BOTTOM) y = box.bottom() - lineH;
  }
  const QRectF* clip = (format & DT_NOCLIP) ? nullptr : &box;
  int drawn = 0;
  for (QString l : lines) {
    if ((format & DT_END_ELLIPSIS) && TextWidthPage(l) > box.width()) {
      while (!l.isEmpty() && TextWidthPage(l + QStringLiteral("...")) > box.width()) l.chop(1);
      l += QStringLiteral("...");
    }
    double x = box.left();
    const double w = TextWidthPage(l);
    if (format & DT_CENTER) x = box.left() + (box.width() - w) / 2;
    else if (format & DT_RIGHT) x = box.right() - w;
    if (!l.isEmpty()) {
      tDrawOp op;
      op.kind = tDrawOp::Text;
      op.font = PageFont();
      op.textColor = font_.Color;
      // Adding the ascent turns the line's top into the baseline that drawText expects.
      op.pos = QPointF(x, y + AscentPage());
      op.text = l;
      if (clip) { op.clipped = true; op.clip = *clip; }
      Emit(std::move(op));
    }
    // Counts the characters of the lines as drawn, after ellipsis and without line breaks, so it
    // can differ from the source length.
    drawn += static_cast<int>(l.size());
    y += lineH;
  }
  return drawn;
}

void tCanvas::StretchImage(const QImage& image, int x, int y, int width, int height) {
  LogCall(QStringLiteral("StretchImage"), {x, y, width, height});
  if (image.isNull()) return;
  tDrawOp op;
  op.kind = tDrawOp::Image;
  // The box runs from (x,y) to (x+width, y+height) in logical units, normalized after mapping.
  op.rect = boxOf(ToPage(x, y), ToPage(x + width, y + height));
  op.image = image;
  Emit(std::move(op));
}

tRecordingCanvas::tRecordingCanvas(tCanvasLog& log, int mapMode) {
  // Uses the given log, not the current scope's, with the mapping mode set from the start.
  SetLog(&log);
  SetMapMode(mapMode);
}

tPageCanvas::tPageCanvas(tPageRecording& recording, int mapMode)
    : tCanvas(recording.PageNo), recording_(recording) {
  SetMapMode(mapMode);
  // Takes the log of the innermost scope open at construction; a scope opened later is not seen by
  // this canvas.
  SetLog(CurrentCanvasLog());
}

// The ops collect in the page recording, which PlayRecording later replays in order.
void tPageCanvas::Emit(tDrawOp&& op) { recording_.Ops.push_back(std::move(op)); }

}  // namespace platform
