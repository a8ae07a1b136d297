/*
 * Draws the list, grid and manual-table sheets on top of a shared area base. The base centres a
 * fixed-size area on the paper and derives each page's first sequence number from PerPage. It also
 * draws the common header (logo and title line) and then restores the origin. Each WritePage
 * starts its page through BeginSheet, draws lines and cells from Y + 140 downwards and ends the
 * page. Texts come from the record's callbacks, looked up by sequence number. The grid class
 * checks its flag combination when constructed, opens the remark file when remarks are wanted, and
 * fills its 30 boxes in one of three cell styles.
 */
#include "reports/erfassbogenprntp.h"

#include <algorithm>

#include "base/lang/languagetexts.h"
#include "base/stream/exceptions.h"
#include "printing/extendedprinter.h"
#include "study/ablauftext.h"

void PlaceErfassbogenArea(tErfassbogenPrinting& printing, int32_t width, int32_t height) {
  const tExtendedPrinter& p = printing.GetPrinter();
  // Centred; a paper smaller than the area puts the area at the paper's corner (never a
  // negative offset, which would move it inwards as if the paper were larger).
  int32_t x = std::max(0, (p.GetPhysicalWidth() - width) / 2);
  int32_t y = std::max(0, (p.GetPhysicalHeight() - height) / 2);
  x = std::max(x, p.GetPhysicalOffsetLeft());
  y = std::max(y, p.GetPhysicalOffsetTop());
  // SetOrigin subtracts the offsets again, so X and Y end up relative to the printable corner.
  printing.SetOrigin(x, y);
}

// ---------------------------------------------------------------------------------------------
// tErfassbogenPrnArea

tErfassbogenPrnArea::tErfassbogenPrnArea(const QString& fileName, const tErfassbogenInfo& info, bool logo,
                                         int32_t firstPage, bool rotate180, int32_t width, int32_t height)
    : tErfassbogenPrnEx(fileName, info, logo, firstPage, rotate180), AreaWidth(width), AreaHeight(height) {}

int64_t tErfassbogenPrnArea::FirstNumber(int32_t pageNo) const {
  // Example: FirstPage 1, page 3 and 30 per page give 2 * 30 + 1 = 61. The product is taken in 64
  // bits, so large page numbers cannot overflow it.
  return static_cast<int64_t>(pageNo - FirstPage) * PerPage() + 1;
}

void tErfassbogenPrnArea::WritePageList() {
  AddPages(PageCountFor(Info_.AnzahlAblaeufe, PerPage()));
  const tExtendedPrinter& p = GetPrinter();
  // The warning appears when the printable page is narrower or lower than the area.
  if (p.GetPageWidth() < AreaWidth || p.GetPageHeight() < AreaHeight) ShowMarginWarning();
}

void tErfassbogenPrnArea::SetPen(int width) {
  platform::tCanvasPen& pen = Recorder->GetPen();
  pen.Width = width;
  pen.Color = Qt::black;
  pen.Style = platform::tPenStyle::Solid;
  // The brush is cleared so that rectangles drawn afterwards stay hollow.
  Recorder->GetBrush().Style = platform::tBrushStyle::Clear;
}

void tErfassbogenPrnArea::SetFont(int height) {
  platform::tCanvasFont& f = Recorder->GetFont();
  f.Name = QStringLiteral("Arial");
  f.Height = height;
  f.Style = 0;
  f.Color = Qt::black;
  Recorder->GetBrush().Style = platform::tBrushStyle::Clear;
  // Every font change also resets the alignment to left, which undoes any alignment left over from
  // DrawTitle.
  Recorder->SetTextAlign(platform::TA_LEFT);
}

void tErfassbogenPrnArea::BeginSheet(int32_t pageNo, const QString& title) {
  Recorder->StartPage(pageNo);
  PlaceErfassbogenArea(*this, AreaWidth, AreaHeight);
  // The origin is saved because the title line is drawn 130 lower, below the logo box. Both
  // coordinates are restored afterwards, so the grid starts from the area origin.
  const int32_t x = X, y = Y;
  if (Logo) DrawLogo();
  Y = y + 130;
  DrawTitle(title, AreaWidth, pageNo, Logo);
  X = x;
  Y = y;
}

// ---------------------------------------------------------------------------------------------
// tErfassbogenPrnTP

tErfassbogenPrnTP::tErfassbogenPrnTP(const QString& fileName, const tErfassbogenInfo& info, bool logo,
                                     int32_t firstPage, bool rotate180)
    : tErfassbogenPrnArea(fileName, info, logo, firstPage, rotate180, kErfassbogenTPBreite, kErfassbogenTPHoehe) {}

void tErfassbogenPrnTP::WritePage(int32_t pageNo) {
  tMetaFileRecorder& r = *Recorder;
  BeginSheet(pageNo, GetLanguageText(764));
  const int w = AreaWidth;
  // The grid top is Y + 140. Below it come 10 blocks of 165 units, each with three rows of 55, so
  // a page lists 30 sequences.
  const int top = Y + 140;
  SetPen(5);
  r.MoveTo(X, top);
  r.LineTo(X + w, top);
  const int64_t first = FirstNumber(pageNo);
  for (int k = 0; k < 10; ++k) {
    const int bt = top + 165 * k;
    SetPen(5);
    r.MoveTo(X, bt);
    r.LineTo(X, bt + 165);
    r.LineTo(X + w, bt + 165);
    r.LineTo(X + w, bt);
    SetPen(1);
    r.MoveTo(X + 100, bt);
    r.LineTo(X + 100, bt + 165);
    for (int h : {55, 110}) {
      r.MoveTo(X, bt + h);
      r.LineTo(X + w, bt + h);
    }
    for (int row = 0; row < 3; ++row) {
      // Block k, row r shows sequence first + 3k + r. Example: with first 31, block 2 row 1 shows
      // 38.
      const int64_t s = first + 3 * k + row;
      const int rt = bt + 55 * row;
      SetFont(-30);
      tRect cell;
      SetCellRect(cell, X, rt, 100, 55);
      DrawTextCenter(cell, QString::number(s));
      bool exists = false;
      QString code, text;
      DoGetExtText(static_cast<int32_t>(s), exists, code, text);
      // A missing entry keeps only its number, and the rest of the row stays empty.
      if (!exists) continue;
      SetFont(-30);
      SetCellRect(cell, X + 100, rt, 200, 55);
      DrawTextLeft(cell, 10, code, false);
      // The code cell is 200 wide; the text and each EFG code follow in cells advanced by
      // NextCellColumn with widths 1200 and 80.
      NextCellColumn(cell, 1200);
      DrawTextLeft(cell, 10, text, false);
      // The six EFG codes are drawn only when the sequence has a text object.
      if (const tAblauftext* t = DoGetAblauftext(static_cast<int32_t>(s))) {
        for (int i = 1; i <= 6; ++i) {
          NextCellColumn(cell, 80);
          DrawTextLeft(cell, 10, t->GetEFGCodeFix(i), false);
        }
      }
    }
  }
  r.EndPage();
}

// ---------------------------------------------------------------------------------------------
// tErfassbogenPrnTPEx

tErfassbogenPrnTPEx::tErfassbogenPrnTPEx(const QString& fileName, const tErfassbogenInfo& info, bool logo,
                                         int32_t firstPage, bool rotate180, bool zlFrame, bool remarks,
                                         bool timeKind, int cellStyle)
    : tErfassbogenPrnArea(fileName, info, logo, firstPage, rotate180, kErfassbogenTPBreite, kErfassbogenTPHoehe),
      ZLRahmen(zlFrame),
      Bemerkungen(remarks),
      Zeitart(timeKind),
      Stil(cellStyle) {
  // Remarks need style 0, the only style with a free third row, and a time kind needs style 2. Any
  // other pairing throws before pages are drawn.
  if ((Bemerkungen && Stil != 0) || (Zeitart && Stil != 2))
    throw EDevException(QStringLiteral("Ungültige Parameterkombination."), QStringLiteral("tErfassbogenPrnTPEx.Create"));
  // The remark file is opened here once and stays open until the document is destroyed.
  if (Bemerkungen) OpenBemerkungen();
}

// A box holds one sequence in style 0, two in style 1 and three in style 2, so the 30 boxes give
// 30, 60 or 90 per page.
int32_t tErfassbogenPrnTPEx::PerPage() const {
  switch (Stil) {
    case 1: return 60;
    case 2: return 90;
    default: return 30;
  }
}

int64_t tErfassbogenPrnTPEx::CellNumber(int32_t pageNo, int i, int j) const {
  const int64_t p = PerPage();
  // The numbers run down a column first. Example: style 2 (90 per page) with first 1 puts 1 + 90/3
  // + 2*90/30 = 37 in box i=1, j=2, which shows 37, 38 and 39.
  return FirstNumber(pageNo) + i * p / 3 + j * p / 30;
}

void tErfassbogenPrnTPEx::WritePage(int32_t pageNo) {
  tMetaFileRecorder& r = *Recorder;
  // The framed variant takes its title from text 877; the plain grid uses 764.
  BeginSheet(pageNo, GetLanguageText(ZLRahmen ? 877 : 764));
  const int w = AreaWidth;
  const int gy = Y + 140;
  SetPen(5);
  r.MoveTo(X, gy);
  r.LineTo(X + w, gy);
  // The bottom rule lies at 1650, the height of 10 rows of 165.
  r.MoveTo(X, gy + 1650);
  r.LineTo(X + w, gy + 1650);
  // The outer side lines are drawn only for the framed variant.
  if (ZLRahmen) {
    r.MoveTo(X, gy);
    r.LineTo(X, gy + 1650);
    r.MoveTo(X + w, gy);
    r.LineTo(X + w, gy + 1650);
  }
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 10; ++j) {
      // Boxes are 850 wide on an 880 pitch, so the three columns end at 2 * 880 + 850 = 2610, the
      // area width.
      const int b = X + 880 * i;
      const int a = gy + 165 * j;
      // In the framed variant the boxes are thin inside the thick frame; otherwise each box
      // carries its own thick border.
      SetPen(ZLRahmen ? 1 : 5);
      r.Rectangle(b, a, b + 850, a + 165);
      SetPen(1);
      r.MoveTo(b + 100, a);
      r.LineTo(b + 100, a + 165);
      DrawBox(b, a, CellNumber(pageNo, i, j));
    }
  }
  r.EndPage();
}

void tErfassbogenPrnTPEx::DrawBox(int b, int a, int64_t n) {
  tMetaFileRecorder& r = *Recorder;
  tRect cell;
  QString line, rest;
  switch (Stil) {
    // One sequence per box: the number fills the full 165 height, and the text is split for width
    // 740 across the first two rows of 55. The third row holds either a remark line or the EFG
    // row.
    case 0: {
      SetPen(1);
      r.MoveTo(b + 100, a + 110);
      r.LineTo(b + 850, a + 110);
      SetFont(-45);
      SetCellRect(cell, b, a, 100, 165);
      DrawTextCenter(cell, QString::number(n));
      SetFont(-30);
      SplitText(Text(n), 740, line, rest);
      SetCellRect(cell, b + 100, a, 750, 55);
      DrawTextLeft(cell, 10, line, false);
      NextCellRow(cell, 55);
      DrawTextLeft(cell, 10, rest, false);
      if (Bemerkungen) {
        const tAblauftext* t = DoGetAblauftext(static_cast<int32_t>(n));
        // When there is no sequence text or no stored remark, the third row stays empty.
        std::unique_ptr<tStdBemerkung> remark = t ? GetStdBemerkung(*t) : nullptr;
        if (remark) {
          SetFont(-30);
          SetCellRect(cell, b + 100, a + 110, 740, 55);
          DrawTextLeft(cell, 10, remark->GetLine(1), false);
        }
      } else {
        DrawEFGRow(b, a, n);
      }
      break;
    }
    // Two sequences per box, n and n + 1, each in a half of 82 with two text rows of 41.
    case 1: {
      SetPen(1);
      r.MoveTo(b, a + 82);
      r.LineTo(b + 850, a + 82);
      for (int k = 0; k < 2; ++k) {
        const int top = a + 82 * k;
        SetFont(-45);
        SetCellRect(cell, b, top, 100, 82);
        DrawTextCenter(cell, QString::number(n + k));
        SetFont(-30);
        SplitText(Text(n + k), 740, line, rest);
        SetCellRect(cell, b + 100, top, 750, 41);
        DrawTextLeft(cell, 10, line, false);
        NextCellRow(cell, 41);
        DrawTextLeft(cell, 10, rest, false);
      }
      break;
    }
    // Three sequences per box, one per row of 55. With a time kind, a 70-wide code column comes
    // first and narrows the text to 680.
    case 2: {
      SetPen(1);
      for (int h : {55, 110}) {
        r.MoveTo(b, a + h);
        r.LineTo(b + 850, a + h);
      }
      for (int k = 0; k < 3; ++k) {
        const int top = a + 55 * k;
        SetFont(-30);
        SetCellRect(cell, b, top, 100, 55);
        DrawTextCenter(cell, QString::number(n + k));
        if (Zeitart) {
          SetCellRect(cell, b + 100, top, 70, 55);
          DrawTextLeft(cell, 10, DoGetZA(static_cast<int32_t>(n + k)), false);
          SetCellRect(cell, b + 170, top, 680, 55);
        } else {
          SetCellRect(cell, b + 100, top, 750, 55);
        }
        DrawTextLeft(cell, 10, Text(n + k), false);
      }
      break;
    }
    default:
      // Any style other than 0, 1 or 2 throws here, when a page is drawn.
      throw EDevException::CreateFmt(QStringLiteral("Ungültiger Box-Stil (%D)."), {Stil},
                                     QStringLiteral("tErfassbogenPrnTPEx.DrawBox"));
  }
}

void tErfassbogenPrnTPEx::DrawEFGRow(int b, int a, int64_t n) {
  tMetaFileRecorder& r = *Recorder;
  // The separators split the bottom row, from b + 100 to b + 850, into six EFG columns of 125
  // each.
  static constexpr int kSeparators[] = {225, 350, 475, 600, 725, 850};
  SetPen(1);
  for (int s : kSeparators) {
    r.MoveTo(b + s, a + 110);
    r.LineTo(b + s, a + 165);
  }
  const tAblauftext* t = DoGetAblauftext(static_cast<int32_t>(n));
  // The separators are drawn even without a sequence text, which leaves the columns empty.
  if (!t) return;
  SetFont(-30);
  int left = b + 100;
  for (int i = 0; i < 6; ++i) {
    // Each text box is inset 10 from the separator on its right, and the next box starts 10 right
    // of that separator.
    const int right = b + kSeparators[i] - 10;
    tRect cell{left, a + 110, right, a + 165};
    DrawTextLeft(cell, 10, GetEFGText(t->GetEFGCode(i + 1).trimmed()), false);
    left = b + kSeparators[i] + 10;
  }
}

// ---------------------------------------------------------------------------------------------
// tErfassbogenPrnHand

namespace {

// Column widths of the manual table: number, text, two halves, EFG 1-4, quarters, EFG 5-8,
// quarters, the labelled column, then 20 columns of 75.
constexpr int kHandColumns[] = {110, 465, 85, 125, 85, 125, 85, 80};
// The eight fixed columns add up to 1160, and the separator at that point is thick. With 20
// columns of 75 the total is 2660, the area width.
constexpr int kHandFixedWidth = 1160;

}  // namespace

tErfassbogenPrnHand::tErfassbogenPrnHand(const QString& fileName, const tErfassbogenInfo& info, bool logo,
                                         int32_t firstPage, bool rotate180)
    : tErfassbogenPrnArea(fileName, info, logo, firstPage, rotate180, kErfassbogenHandBreite,
                          kErfassbogenHandHoehe) {}

void tErfassbogenPrnHand::WritePage(int32_t pageNo) {
  BeginSheet(pageNo, GetLanguageText(893));
  DrawHeader(Y + 140);
  const int64_t first = FirstNumber(pageNo);
  // The header is 80 high at Y + 140. The rows start at Y + 220 and are 160 high, so ten rows end
  // at Y + 1820, inside the area height of 1830.
  for (int row = 0; row < 10; ++row) DrawRow(Y + 220 + 160 * row, first + row);
  Recorder->EndPage();
}

void tErfassbogenPrnHand::DrawSeparators(int top, int height, bool) {
  tMetaFileRecorder& r = *Recorder;
  int x = X;
  for (int w : kHandColumns) {
    x += w;
    // Among the fixed columns, only the separator that ends them is thick.
    SetPen(x == X + kHandFixedWidth ? 5 : 1);
    r.MoveTo(x, top);
    r.LineTo(x, top + height);
  }
  // Nineteen inner separators divide the 20 columns, and every fifth one is thick. The row border
  // closes the last column at X + 2660.
  for (int k = 1; k < 20; ++k) {
    x += 75;
    SetPen(k % 5 == 0 ? 5 : 1);
    r.MoveTo(x, top);
    r.LineTo(x, top + height);
  }
}

void tErfassbogenPrnHand::DrawHeader(int top) {
  tMetaFileRecorder& r = *Recorder;
  const int w = AreaWidth;
  SetPen(5);
  r.Rectangle(X, top, X + w, top + 80);
  DrawSeparators(top, 80, true);
  SetFont(-30);
  auto centre = [&](int left, int width, int t, int h, const QString& text) {
    tRect cell;
    SetCellRect(cell, left, t, width, h);
    DrawTextCenter(cell, text);
  };
  // Splits a header column at top + 40 and centres one text in each half.
  auto doubled = [&](int left, int width, int upper, int lower) {
    SetPen(1);
    r.MoveTo(left, top + 40);
    r.LineTo(left + width, top + 40);
    SetFont(-30);
    centre(left, width, top, 40, GetLanguageText(upper));
    centre(left, width, top + 40, 40, GetLanguageText(lower));
  };
  int x = X;
  centre(x, 110, top, 80, GetLanguageText(882));
  x += 110;
  centre(x, 465, top, 80, GetLanguageText(883));
  x += 465;
  doubled(x, 85, 884, 885);
  x += 85;
  doubled(x, 125, 886, 887);
  x += 125;
  // The two quarter columns use text 458 over the full header height.
  centre(x, 85, top, 80, GetLanguageText(458));
  x += 85;
  doubled(x, 125, 886, 887);
  x += 125;
  centre(x, 85, top, 80, GetLanguageText(458));
  x += 85;
  doubled(x, 80, 888, 889);
  x += 80;
  SetFont(-30);
  // The labels 1 to 20 fill only the upper half of the header, 40 units high.
  for (int k = 1; k <= 20; ++k, x += 75) centre(x, 75, top, 40, QString::number(k));
}

void tErfassbogenPrnHand::DrawRow(int top, int64_t n) {
  tMetaFileRecorder& r = *Recorder;
  const int w = AreaWidth;
  const int right = X + w;
  SetPen(5);
  r.MoveTo(X, top);
  r.LineTo(X, top + 160);
  r.LineTo(right, top + 160);
  r.LineTo(right, top);
  DrawSeparators(top, 160, false);
  SetPen(1);
  // The text column gets a rule at 120. From X + 575 rightwards there is a rule at 80, and from X
  // + 660 rules at 40 and 120 make four rows of 40 for the EFG and quarter columns.
  r.MoveTo(X + 110, top + 120);
  r.LineTo(X + 575, top + 120);
  r.MoveTo(X + 575, top + 80);
  r.LineTo(right, top + 80);
  for (int h : {40, 120}) {
    r.MoveTo(X + 660, top + h);
    r.LineTo(right, top + h);
  }

  tRect cell;
  SetFont(-45);
  SetCellRect(cell, X, top, 110, 160);
  DrawTextCenter(cell, QString::number(n));

  SetFont(-30);
  QString line, rest;
  // The text is split for width 455, with the first part drawn above the rest in rows of 60.
  SplitText(Text(n), 455, line, rest);
  SetCellRect(cell, X + 110, top, 465, 60);
  DrawTextLeft(cell, 10, line, false);
  NextCellRow(cell, 60);
  DrawTextLeft(cell, 10, rest, false);

  // EFG codes 1 to 4 go in the column at X + 660 and codes 5 to 8 in the column at X + 870, one
  // per 40-high row.
  if (const tAblauftext* t = DoGetAblauftext(static_cast<int32_t>(n))) {
    for (int q = 0; q < 4; ++q) {
      SetCellRect(cell, X + 660, top + 40 * q, 115, 40);
      DrawTextLeft(cell, 10, GetEFGText(t->GetEFGCode(q + 1).trimmed()), false);
      SetCellRect(cell, X + 870, top + 40 * q, 115, 40);
      DrawTextLeft(cell, 10, GetEFGText(t->GetEFGCode(q + 5).trimmed()), false);
    }
  }
  // Rows 2 to 4 of the labelled column get texts 890 to 892; its first row stays blank.
  for (int q = 1; q <= 3; ++q) {
    SetCellRect(cell, X + 1080, top + 40 * q, 80, 40);
    DrawTextLeft(cell, 10, GetLanguageText(889 + q), false);
  }
}
