/*
 * Draws the ZENTRALOG key sheets. Each page records the grey lettered key circles, the frame, a
 * grid of cells, any sheet-specific extras, then the logo and title. For every cell, CellNumber
 * decides whether it is a key cell (-1) or which first sequence number it carries. DrawCell draws
 * the box for the cell's style, and DrawKeyCell fills key cells. The sheet subclasses fill
 * sequence cells through DrawSequenceCell, built on DrawSequenceLine, DrawEFGLine and DrawText.
 * All texts come through the record's callbacks (DoGetText, DoGetZA, DoGetAblauftext, DoGetMakro).
 * The hand sheet is a separate single page with two empty tables sized to the paper.
 */
#include "reports/erfassbogenprnzl.h"

#include <algorithm>

#include "base/lang/languagetexts.h"
#include "base/stream/exceptions.h"
#include "printing/extendedprinter.h"
#include "study/ablauftext.h"

namespace {

// Ten cell rows of 179 give the frame's 1790 height.
constexpr int kFrameWidth = 2830;
constexpr int kFrameHeight = 1790;
constexpr int kCellWidth = 745;
constexpr int kCellHeight = 179;
// Diameter of a key circle; its letter is centred inside by measured text size.
constexpr int kCircle = 110;
const QColor kGrey(0x80, 0x80, 0x80);

// Pen width, colour and solid style are all set every time, so no earlier pen setting leaks into a
// line.
void SetPen(tMetaFileRecorder& r, int width, const QColor& color = Qt::black) {
  r.GetPen().Width = width;
  r.GetPen().Color = color;
  r.GetPen().Style = platform::tPenStyle::Solid;
}

// Also clears the brush, so text drawn after a filled shape such as a key circle needs no separate
// brush reset.
void SetTextFont(tMetaFileRecorder& r, int height, int style = 0, const QColor& color = Qt::black) {
  platform::tCanvasFont& f = r.GetFont();
  f.Name = QStringLiteral("Arial");
  f.Height = height;
  f.Style = style;
  f.Color = color;
  r.GetBrush().Style = platform::tBrushStyle::Clear;
}

QString Number(int64_t n) { return QString::number(n); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// tErfassbogenPrnZL

tErfassbogenPrnZL::tErfassbogenPrnZL(const QString& fileName, const tErfassbogenInfo& info, bool logo,
                                     bool timeKind, int32_t firstPage, bool rotate180)
    : tErfassbogenPrnEx(fileName, info, logo, firstPage, rotate180), ZeitartOption(timeKind) {}

// A..Y step to the next letter; Z is followed by ':', '*', '.', ' '. Any other character,
// including ' ', restarts at 'A', so the cycle has 30 keys, e.g. 'Y' -> 'Z' -> ':'.
QChar tErfassbogenPrnZL::NextDeviceKey(QChar key) {
  const char16_t c = key.unicode();
  if (c >= u'A' && c < u'Z') return QChar(c + 1);
  switch (c) {
    case u'Z': return QChar(u':');
    case u':': return QChar(u'*');
    case u'*': return QChar(u'.');
    case u'.': return QChar(u' ');
    default: return QChar(u'A');
  }
}

// Cell index runs down each column, e.g. column 2, row 3 -> 13. With ErsteZelle 11 and LetzteZelle
// 20, all of column 1 shows keys and column 2 shows sequences. With no entries per sheet every
// cell is a key cell, so no numbers appear.
bool tErfassbogenPrnZL::IsKeyCell(int column, int row) const {
  if (Info_.EintraegeProBogen <= 0) return true;
  const int index = 10 * (column - 1) + row;
  return index < Info_.ErsteZelle || index > Info_.LetzteZelle;
}

// Pages count from FirstPage, computed in 64 bits; with 30 per page, page FirstPage + 2 starts at
// 61.
int64_t tErfassbogenPrnZL::FirstNumber(int32_t pageNo) const {
  return static_cast<int64_t>(pageNo - FirstPage) * PerPage() + 1;
}

// Counts the sequence cells before this one in column order: every row of earlier columns plus the
// rows above in this column. Example with cells 11..30 as sequences: cell (3, 2), index 22, has
// column 2's 10 cells and cell 21 before it, so it gets FirstNumber + 11.
int64_t tErfassbogenPrnZL::CellNumber(int32_t pageNo, int column, int row) const {
  if (IsKeyCell(column, row)) return -1;
  int64_t before = 0;
  for (int c = 1; c <= column; ++c)
    for (int r = 1; r <= 10 && (c < column || r < row); ++r)
      if (!IsKeyCell(c, r)) ++before;
  return FirstNumber(pageNo) + before;
}

// Right and bottom edges go through the printer so that no shape extends past the printable area.
int tErfassbogenPrnZL::ClipX(int x) const { return GetPrinter().ClipX(x); }
int tErfassbogenPrnZL::ClipY(int y) const { return GetPrinter().ClipY(y); }

// Page count is the ceiling of sequences over PerPage, e.g. 65 sequences at 30 per page -> 64 / 30
// + 1 = 3. With no entries, no sequences or zero per page it stays 1, and the division is never
// reached.
void tErfassbogenPrnZL::WritePageList() {
  int64_t pages = 1;
  if (Info_.EintraegeProBogen > 0 && Info_.AnzahlAblaeufe > 0 && PerPage() > 0)
    pages = (static_cast<int64_t>(Info_.AnzahlAblaeufe) - 1) / PerPage() + 1;
  AddPages(static_cast<int32_t>(pages));
  const tExtendedPrinter& p = GetPrinter();
  // The limits equal the x origin of the grid (70) and the y origin of the title (190) used in
  // WritePage.
  if (p.GetPhysicalOffsetLeft() > 70 || p.GetPhysicalOffsetTop() > 190) ShowMarginWarning();
}

void tErfassbogenPrnZL::WritePage(int32_t pageNo) {
  tMetaFileRecorder& r = *Recorder;
  r.StartPage(pageNo);
  // All grid positions below (circles, frame, CellLeft, CellTop) derive from X and Y as set here.
  SetOrigin(70, 200);
  DrawKeyLetters();

  SetPen(r, 5);
  r.GetBrush().Style = platform::tBrushStyle::Clear;
  // The frame spans all three columns even on the one-column sheet, where DrawExtra fills the
  // space beside the cells.
  r.Rectangle(X, Y, ClipX(X + kFrameWidth), ClipY(Y + kFrameHeight));

  // Rows are always 10; only the column count varies by sheet.
  for (int column = 1; column <= Columns(); ++column) {
    for (int row = 1; row <= 10; ++row) {
      const int64_t n = CellNumber(pageNo, column, row);
      if (n < 0) {
        // Key cells always use box style 4: a wide label column of 150 and the key name beside it.
        DrawCell(column, row, 4);
        DrawKeyCell(column, row);
      } else {
        // Sequence cells take the subclass's style (1, 2 or 3) for both box lines and text
        // positions.
        DrawCell(column, row, SequenceStyle());
        DrawSequenceCell(column, row, n);
      }
    }
  }
  DrawExtra(pageNo);

  const tExtendedPrinter& p = GetPrinter();
  // The logo sits at y 60, so it is drawn only when the top unprintable margin stays below that;
  // the title is told whether it must make room.
  const bool logo = Logo && p.GetPhysicalOffsetTop() < 60;
  if (logo) {
    SetOrigin(70, 60);
    DrawLogo();
  }
  SetOrigin(70, 190);
  DrawTitle(GetLanguageText(877), kFrameWidth, pageNo, logo);
  r.EndPage();
}

void tErfassbogenPrnZL::DrawKeyLetters() {
  tMetaFileRecorder& r = *Recorder;
  // Clamped to 1..3 so an overridden column count cannot draw circles past the grid.
  const int columns = std::clamp(Columns(), 1, 3);
  QChar key(u'A');
  for (int c = 0; c < columns; ++c) {
    for (int row = 0; row < 10; ++row) {
      // Circle column c sits directly left of cell column c + 1: circle x + 990c .. + 110 meets
      // CellLeft(c + 1) = x + 990c + 110.
      const int sx = X + 990 * c;
      const int sy = Y + 30 + 180 * row;
      // Pen and brush are reset each pass because SetTextFont below clears the brush the circle
      // needs.
      SetPen(r, 1, kGrey);
      r.GetBrush().Style = platform::tBrushStyle::Solid;
      r.GetBrush().Color = kGrey;
      r.Ellipse(sx, sy, ClipX(sx + kCircle), ClipY(sy + kCircle));
      SetTextFont(r, -60, platform::fsBold, Qt::white);
      r.SetTextAlign(platform::TA_LEFT | platform::TA_TOP);
      const QString text(key);
      const int tw = r.TextWidth(text);
      const int th = r.TextHeight(text);
      r.TextOut(sx + (kCircle - tw) / 2, sy + (kCircle - th) / 2, text);
      // Letters run down each column then across: column 2 starts at 'K', column 3 at 'U' and ends
      // with ':', '*', '.', ' '.
      key = NextDeviceKey(key);
    }
  }
}

void tErfassbogenPrnZL::DrawCell(int column, int row, int style) {
  tMetaFileRecorder& r = *Recorder;
  const int b = CellLeft(column);
  const int c = CellTop(row);
  SetPen(r, 5);
  r.GetBrush().Style = platform::tBrushStyle::Clear;
  // Outer rectangle first; DrawBox then adds the inner lines.
  r.Rectangle(b, c, ClipX(b + kCellWidth), ClipY(c + kCellHeight));
  DrawBox(b, c, style);
}

// The vertical line separates the number or label column; horizontal lines start at it, so the
// left column stays one undivided area.
void tErfassbogenPrnZL::DrawBox(int b, int c, int style) {
  tMetaFileRecorder& r = *Recorder;
  int vertical = 0;
  std::vector<int> horizontal;
  switch (style) {
    case 0: return;
    case 1: vertical = 70; horizontal = {89}; break;
    case 2: vertical = 70; horizontal = {59, 118}; break;
    case 3: vertical = 70; horizontal = {132}; break;
    case 4: vertical = 150; break;
    default:
      throw EDevException::CreateFmt(QStringLiteral("Ungültiger Box-Stil (%D)."), {style},
                                     QStringLiteral("tErfassbogenPrnZL.DrawBox"));
  }
  SetPen(r, 1);
  r.MoveTo(b + vertical, c);
  r.LineTo(b + vertical, ClipY(c + kCellHeight));
  for (int h : horizontal) {
    r.MoveTo(b + vertical, c + h);
    r.LineTo(ClipX(b + kCellWidth), c + h);
  }
}

// Rectangle and anchor of a text, with b the cell's left and c its top:
//   style 0       any  b .. b + 735        left-aligned at b + 10
//   styles 1, 2   0    b .. b + 70         right-aligned at b + 60 (number)
//                 1    b + 70 .. b + 735   left-aligned at b + 80 (text)
//                 2    b + 70 .. b + 140   left-aligned at b + 80 (time kind)
//                 3    b + 140 .. b + 735  left-aligned at b + 150 (text beside a time kind)
//   style 3       0    b .. b + 70         right-aligned at b + 60
//                 1    b + 80 .. b + 745   word-wrapped
//                 2    b + 80 .. b + 150   word-wrapped
//                 3    b + 160 .. b + 745  word-wrapped
//   style 4       0    b .. b + 150        right-aligned at b + 140 (key label)
//                 1    b + 150 .. b + 735  left-aligned at b + 160 (key name)
// Lines: style 0 and 4 the whole cell (text top c + 70, c + 60); style 1 lines of 89 (text
// 25 below the line's top), style 2 lines of 59 (10 below), style 3 lines of 44 (10 below),
// lines 1 to 3 reaching down to c + 132 so that a text of line 1 wraps over lines 2 and 3.
void tErfassbogenPrnZL::DrawText(int column, int row, int position, int style, int line, const QString& text) {
  static const QString routine = QStringLiteral("tErfassbogenPrnZL.DrawText");
  tMetaFileRecorder& r = *Recorder;
  const int b = CellLeft(column);
  const int c = CellTop(row);

  int lineTop = c, lineBottom = c + kCellHeight, textTop = c;
  switch (style) {
    case 0: textTop = c + 70; break;
    case 4: textTop = c + 60; break;
    case 1:
      lineTop = c + 89 * (line - 1);
      lineBottom = lineTop + 89;
      textTop = lineTop + 25;
      break;
    case 2:
      lineTop = c + 59 * (line - 1);
      lineBottom = lineTop + 59;
      textTop = lineTop + 10;
      break;
    case 3:
      lineTop = c + 44 * (line - 1);
      lineBottom = line <= 3 ? c + 132 : lineTop + 44;
      textTop = lineTop + 10;
      break;
    default:
      // Only this first switch rejects an unknown style, so the second switch needs no default.
      throw EDevException::CreateFmt(QStringLiteral("Ungültiger Box-Stil (%D)."), {style}, routine);
  }

  int left = 0, right = 0, anchor = 0;
  bool rightAligned = false, wrapped = false;
  auto badPosition = [&] {
    return EDevException::CreateFmt(QStringLiteral("Ungültige Positionsoption (%D)."), {position}, routine);
  };
  switch (style) {
    case 0:
      left = b; right = b + 735; anchor = b + 10;
      break;
    case 1:
    case 2:
      switch (position) {
        case 0: left = b; right = b + 70; anchor = b + 60; rightAligned = true; break;
        case 1: left = b + 70; right = b + 735; anchor = b + 80; break;
        case 2: left = b + 70; right = b + 140; anchor = b + 80; break;
        case 3: left = b + 140; right = b + 735; anchor = b + 150; break;
        default: throw badPosition();
      }
      break;
    case 3:
      switch (position) {
        case 0: left = b; right = b + 70; anchor = b + 60; rightAligned = true; break;
        case 1: left = b + 80; right = b + 745; wrapped = true; break;
        case 2: left = b + 80; right = b + 150; wrapped = true; break;
        case 3: left = b + 160; right = b + 745; wrapped = true; break;
        default: throw badPosition();
      }
      break;
    case 4:
      switch (position) {
        case 0: left = b; right = b + 150; anchor = b + 140; rightAligned = true; break;
        case 1: left = b + 150; right = b + 735; anchor = b + 160; break;
        default: throw badPosition();
      }
      break;
  }

  const bool large = style == 3 && position >= 1 && position <= 3 && line >= 1 && line <= 3;
  SetTextFont(r, style == 4 ? -45 : (large ? -35 : -30));
  const tRect rect{left, lineTop, ClipX(right), ClipY(lineBottom)};
  // Wrapped text is laid out by WrapTextOut inside the rectangle, so anchor, textTop and alignment
  // are unused for it.
  if (wrapped) {
    int lines = 0;
    r.WrapTextOut(text, rect, 42, true, lines);
    return;
  }
  r.SetTextAlign(rightAligned ? platform::TA_RIGHT : platform::TA_LEFT);
  r.TextRect(rect, anchor, textTop, text);
  // Restored to left so later text does not inherit right alignment.
  r.SetTextAlign(platform::TA_LEFT);
}

// DoGetMakro leaves the character 0 when the keyboard has no key at this index; the cell then
// keeps just its box.
void tErfassbogenPrnZL::DrawKeyCell(int column, int row) {
  QChar key;
  QString label, name;
  // Same cell index as IsKeyCell, so each key cell asks for the key at its own position.
  DoGetMakro(10 * (column - 1) + row, key, label, name);
  if (key.unicode() == 0) return;
  DrawText(column, row, 0, 4, 1, label);
  DrawText(column, row, 1, 4, 1, name);
}

void tErfassbogenPrnZL::DrawSequenceLine(int column, int row, int style, int line, int64_t n) {
  // Callbacks take 32-bit numbers, while the printed number uses the full 64-bit value.
  const int32_t nr = static_cast<int32_t>(n);
  DrawText(column, row, 0, style, line, Number(n));
  // With time kinds the line splits into a narrow time-kind column (position 2) and the text (3);
  // otherwise the text takes position 1.
  if (ZeitartOption) {
    DrawText(column, row, 2, style, line, DoGetZA(nr));
    DrawText(column, row, 3, style, line, DoGetText(nr));
  } else {
    DrawText(column, row, 1, style, line, DoGetText(nr));
  }
}

void tErfassbogenPrnZL::DrawEFGLine(int column, int row, int64_t n, bool remark) {
  const tAblauftext* text = DoGetAblauftext(static_cast<int32_t>(n));
  if (!text) return;
  if (!remark) {
    QString codes;
    // Each code is trimmed and preceded by three spaces, spacing the codes out on one line.
    for (int i = 1; i <= text->GetEFGAnzahl(); ++i) codes += QStringLiteral("   ") + text->GetEFGCode(i).trimmed();
    DrawText(column, row, 1, 3, 4, codes);
  } else if (BemerkungenOffen()) {
    if (std::unique_ptr<tStdBemerkung> b = GetStdBemerkung(*text)) DrawText(column, row, 1, 3, 4, b->GetLine(1));
  }
}

// ---------------------------------------------------------------------------------------------
// The sheet kinds

tErfassbogenPrnZL3x10::tErfassbogenPrnZL3x10(const QString& fileName, const tErfassbogenInfo& info, bool logo,
                                             bool timeKind, bool remarks, int32_t firstPage, bool rotate180)
    : tErfassbogenPrnZL(fileName, info, logo, timeKind, firstPage, rotate180), Bemerkungen(remarks) {
  // Remarks are opened only when chosen; DrawEFGLine checks BemerkungenOffen before using them.
  if (Bemerkungen) OpenBemerkungen();
}

// A negative entry count gives 0 per page, so WritePageList falls back to one page.
int64_t tErfassbogenPrnZL3x10::PerPage() const { return std::max<int64_t>(0, Info_.EintraegeProBogen); }

void tErfassbogenPrnZL3x10::DrawSequenceCell(int column, int row, int64_t n) {
  DrawSequenceLine(column, row, 3, 1, n);
  DrawEFGLine(column, row, n, Bemerkungen);
}

// Each sequence cell holds two numbers. With 20 entries, cell number 5 shows 5 and 25, so a page
// covers 40 and the next starts at 41.
int64_t tErfassbogenPrnZL3x20::PerPage() const { return 2 * std::max<int64_t>(0, Info_.EintraegeProBogen); }

void tErfassbogenPrnZL3x20::DrawSequenceCell(int column, int row, int64_t n) {
  const int64_t e = Info_.EintraegeProBogen;
  DrawSequenceLine(column, row, 1, 1, n);
  DrawSequenceLine(column, row, 1, 2, n + e);
}

int64_t tErfassbogenPrnZL3x30::PerPage() const { return 3 * std::max<int64_t>(0, Info_.EintraegeProBogen); }

void tErfassbogenPrnZL3x30::DrawSequenceCell(int column, int row, int64_t n) {
  const int64_t e = Info_.EintraegeProBogen;
  for (int line = 1; line <= 3; ++line) DrawSequenceLine(column, row, 2, line, n + (line - 1) * e);
}

tErfassbogenPrnZL1x10Bem::tErfassbogenPrnZL1x10Bem(const QString& fileName, const tErfassbogenInfo& info,
                                                   bool logo, bool timeKind, int32_t firstPage, bool rotate180)
    : tErfassbogenPrnZL(fileName, info, logo, timeKind, firstPage, rotate180) {
  // This sheet always shows remarks, so they are opened unconditionally.
  OpenBemerkungen();
}

int64_t tErfassbogenPrnZL1x10Bem::CellNumber(int32_t pageNo, int column, int row) const {
  if (IsKeyCell(column, row)) return -1;
  // Row 3 gives FirstNumber + 2 even when rows above are key cells; those rows' numbers are simply
  // not shown.
  return FirstNumber(pageNo) + row - 1;
}

void tErfassbogenPrnZL1x10Bem::DrawSequenceCell(int column, int row, int64_t n) {
  DrawSequenceLine(column, row, 3, 1, n);
  DrawEFGLine(column, row, n, false);

  const tAblauftext* text = DoGetAblauftext(static_cast<int32_t>(n));
  if (!text || !BemerkungenOffen()) return;
  std::unique_ptr<tStdBemerkung> remark = GetStdBemerkung(*text);
  if (!remark) return;
  tMetaFileRecorder& r = *Recorder;
  SetTextFont(r, -35);
  r.SetTextAlign(platform::TA_LEFT);
  const int top = CellTop(row);
  // Cell column 1 ends at X + 855; the remark area starts 10 to the right and spans the rest of
  // the frame within the row's band.
  tRect rect{X + 865, top + 10, ClipX(X + 2820), ClipY(top + 169)};
  r.DrawTextEx(remark->GetText(), rect, platform::DT_WORDBREAK | platform::DT_EXPANDTABS | platform::DT_NOPREFIX);
}

void tErfassbogenPrnZL1x10Bem::DrawExtra(int32_t) {
  tMetaFileRecorder& r = *Recorder;
  SetPen(r, 5);
  // Nine lines at 179 steps split the remark area into rows level with the cells.
  for (int row = 1; row <= 9; ++row) {
    const int y = Y + 179 * row;
    r.MoveTo(X + 855, y);
    r.LineTo(ClipX(X + 2830), y);
  }
}

// ---------------------------------------------------------------------------------------------
// tErfassbogenPrnZLHand

void tErfassbogenPrnZLHand::WritePageList() { AddPages(1); }

void tErfassbogenPrnZLHand::WritePage(int32_t pageNo) {
  tMetaFileRecorder& r = *Recorder;
  r.StartPage(pageNo);
  const tExtendedPrinter& p = GetPrinter();
  // 120 from every paper edge, less the unprintable margin (none once that reaches 100).
  auto inset = [](int32_t unprintable) { return unprintable >= 100 ? 0 : 120 - unprintable; };
  const int left = inset(p.GetPhysicalOffsetLeft());
  const int top = inset(p.GetPhysicalOffsetTop());
  const int right = p.GetPageWidth() - inset(p.GetPhysicalOffsetRight());
  const int bottom = p.GetPageHeight() - inset(p.GetPhysicalOffsetBottom());
  const int width = right - left;
  const int height = bottom - top;

  // X and Y are set directly, so DrawLogo draws at the content's top-left corner.
  X = left;
  Y = top;
  if (Logo) DrawLogo();

  SetPen(r, 5);
  platform::tCanvasFont& font = r.GetFont();
  font.Name = TitleFontName();
  font.Height = -55;
  font.Style = 0;
  font.Color = Qt::black;
  r.GetBrush().Style = platform::tBrushStyle::Clear;
  r.SetTextAlign(platform::TA_LEFT | platform::TA_BASELINE);
  // The title moves 170 to the right when a logo occupies the corner; the file text is
  // right-aligned on the same baseline.
  r.TextOut(left + (Logo ? 170 : 0), top + 130, GetLanguageText(877));
  r.SetTextAlign(platform::TA_RIGHT | platform::TA_BASELINE);
  r.TextOut(right, top + 130, FileText());
  r.SetTextAlign(platform::TA_LEFT);

  const int tableTop = top + 140;
  // Two tables of this width at the left and right edges leave a gap of about 200. For example,
  // width 2800 gives 1300 per table, and 2800 - 2600 = 200.
  const int tableWidth = 200 + (width - 600) / 2;
  // The table fills the height below the title band of 140 in ten equal rows; the remainder of the
  // division is left unused at the bottom.
  const int rowHeight = (height - 140) / 10;
  SetPen(r, 5);
  r.GetBrush().Style = platform::tBrushStyle::Clear;
  for (int tableLeft : {left, right - tableWidth}) {
    r.Rectangle(tableLeft, tableTop, tableLeft + tableWidth, tableTop + 10 * rowHeight);
    // The first 200 of each table form its number column.
    r.MoveTo(tableLeft + 200, tableTop);
    r.LineTo(tableLeft + 200, tableTop + 10 * rowHeight);
    for (int row = 1; row < 10; ++row) {
      r.MoveTo(tableLeft, tableTop + row * rowHeight);
      r.LineTo(tableLeft + tableWidth, tableTop + row * rowHeight);
    }
  }
  r.EndPage();
}
