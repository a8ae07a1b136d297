// The ZENTRALOG key sheets: key letters, frame and cells where the layout puts them, the cell
// numbers by page, the key cells, the texts' places, and the sheet kinds' page counts.
#include <gtest/gtest.h>

#include <QFont>

#include "base/stream/exceptions.h"
#include "erfassbogensupport.h"
#include "printing/header.h"
#include "printing/metafilerecorder.h"
#include "reports/erfassbogenprnzl.h"
#include "reports/erfassbogenprntp.h"

using namespace erfassbogensupport;

namespace {

// The calls of one recorded page (y as recorded: negative, the page units grow upward).
struct Recording {
  // Texts gathers every TextRect and TextOut call in order; Has needs both the operation and all
  // arguments to match exactly.
  platform::tCanvasLog log;
  std::vector<platform::tCanvasCall> Texts() const {
    std::vector<platform::tCanvasCall> out;
    for (const auto& c : log.Calls)
      if (c.Op == QStringLiteral("TextRect") || c.Op == QStringLiteral("TextOut")) out.push_back(c);
    return out;
  }
  // The first text call with exactly this text; Op empty when none.
  platform::tCanvasCall Text(const QString& text) const {
    for (const auto& c : Texts())
      if (c.Text == text) return c;
    return {};
  }
  bool Has(const QString& op, std::vector<int> args) const {
    for (const auto& c : log.Calls)
      if (c.Op == op && c.Args == args) return true;
    return false;
  }
};

// Only the calls of this one page land in rec.log: the scope is opened before the recorder is
// cleared and the page written.
void Record(tPrinting& doc, int32_t page, Recording& rec) {
  platform::tCanvasLogScope scope(rec.log);
  doc.Recorder->Clear();
  doc.WritePage(page);
}

// The fixture supplies quellen and the printer set by UsePrinter.
class ZLSheet : public SheetTest {};

}  // namespace

// 20 entries per sheet, sequence cells 11..30 and no sequences, so the sheet shows only its fixed
// parts.
TEST_F(ZLSheet, KeyLettersCirclesFrameAndCellsOfAThreeColumnSheet) {
  auto doc = MakePrinting<tErfassbogenPrnZL3x10>(QStringLiteral("/daten/STUDIE.NVO"), quellen.Info(20, 11, 30, 0),
                                                 false, false, false, 1, false);
  Recording rec;
  Record(*doc, 1, rec);
  // Origin (70, 200) less the unprintable margins of 40.
  const int x = 30, y = 160;

  // Cells take the letters column by column, one each, so cell 30 gets the blank, which is not
  // drawn.
  const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ:*. ");
  const auto ellipses = rec.log.Of(QStringLiteral("Ellipse"));
  ASSERT_EQ(ellipses.size(), 30u);
  QString drawn;
  int i = 0;
  for (int c = 0; c < 3; ++c) {
    for (int r = 0; r < 10; ++r, ++i) {
      // Circles are 110 square, in columns 990 apart and rows 180 apart, 30 below the top. For
      // example c=1, r=2 gives sx = 1020 and sy = 550.
      const int sx = x + 990 * c, sy = y + 30 + 180 * r;
      EXPECT_EQ(ellipses[i].Args, (std::vector<int>{sx, -sy, sx + 110, -(sy + 110)})) << c << "/" << r;
      const QString letter = letters.mid(i, 1);
      const auto t = rec.Text(letter);
      if (letter != QStringLiteral(" ")) {
        ASSERT_FALSE(t.Op.isEmpty()) << letter.toStdString();
        EXPECT_EQ(t.FontName, QStringLiteral("Arial"));
        EXPECT_EQ(t.FontHeight, -60);
        EXPECT_EQ(t.FontStyle, platform::fsBold);
        // centred in the square
        EXPECT_GE(t.Args[0], sx);
        EXPECT_LE(t.Args[0], sx + 55);
        EXPECT_LE(t.Args[1], -sy);
      }
      drawn += letter;
    }
  }
  EXPECT_EQ(drawn, letters);

  // Grey circles (pen and brush 0x808080), white letters, on the recording itself.
  const tPage* page = doc->Recorder->FindPage(1);
  ASSERT_NE(page, nullptr);
  int circles = 0, white = 0;
  for (const auto& op : page->Metafile.Ops) {
    if (op.kind == platform::tDrawOp::Ellipse) {
      ++circles;
      EXPECT_EQ(op.brush.color(), QColor(0x80, 0x80, 0x80));
      EXPECT_EQ(op.pen.color(), QColor(0x80, 0x80, 0x80));
    }
    if (op.kind == platform::tDrawOp::Text && op.textColor == QColor(Qt::white)) ++white;
  }
  EXPECT_EQ(circles, 30);
  EXPECT_EQ(white, 30);

  // The outer frame is 2830 x 1790. Each column's cells start 110 right of the column origin, past
  // the circle, and are 745 wide and 179 high.
  EXPECT_TRUE(rec.Has(QStringLiteral("Rectangle"), {x, -y, x + 2830, -(y + 1790)}));
  for (int col = 1; col <= 3; ++col)
    for (int row = 1; row <= 10; ++row) {
      // For example col 2, row 3: b = 30+1980-880 = 1130 and c = 160+358 = 518.
      const int b = x + 990 * col - 880, c = y + 179 * (row - 1);
      EXPECT_TRUE(rec.Has(QStringLiteral("Rectangle"), {b, -c, b + 745, -(c + 179)})) << col << "/" << row;
    }
}

TEST_F(ZLSheet, InnerLinesOfTheBoxStyles) {
  auto doc = MakePrinting<tErfassbogenPrnZL3x20>(QString(), quellen.Info(10, 1, 30, 0), false, false, 1, false);
  struct Case {
    int style;
    int vertical;
    std::vector<int> horizontal;
  };
  const std::vector<Case> cases = {{0, 0, {}}, {1, 70, {89}}, {2, 70, {59, 118}}, {3, 70, {132}}, {4, 150, {}}};
  const int b = 500, c = 300;
  for (const Case& k : cases) {
    platform::tCanvasLog log;
    {
      platform::tCanvasLogScope scope(log);
      doc->Recorder->Clear();
      doc->Recorder->StartPage(1);
      doc->DrawBox(b, c, k.style);
      doc->Recorder->EndPage();
    }
    std::vector<std::vector<int>> lines;
    const auto moves = log.Of(QStringLiteral("MoveTo"));
    const auto tos = log.Of(QStringLiteral("LineTo"));
    ASSERT_EQ(moves.size(), tos.size());
    // MoveTo and LineTo calls pair up by index into lines, with y negated back to page units.
    for (size_t i = 0; i < moves.size(); ++i)
      lines.push_back({moves[i].Args[0], -moves[i].Args[1], tos[i].Args[0], -tos[i].Args[1]});
    std::vector<std::vector<int>> expected;
    if (k.vertical) expected.push_back({b + k.vertical, c, b + k.vertical, c + 179});
    for (int h : k.horizontal) expected.push_back({b + k.vertical, c + h, b + 745, c + h});
    EXPECT_EQ(lines, expected) << "style " << k.style;
  }
  {
    // A style-0 text starts 10 inside the cell (left-aligned: anchored at the right it would
    // lie outside its own rectangle).
    platform::tCanvasLog log;
    {
      platform::tCanvasLogScope scope(log);
      doc->Recorder->StartPage(1);
      doc->DrawText(2, 3, 0, 0, 1, QStringLiteral("frei"));
      doc->Recorder->EndPage();
    }
    const int cb = doc->CellLeft(2), cc = doc->CellTop(3);
    ASSERT_EQ(log.Calls.size(), 1u);
    // The rectangle ends 10 before the cell's 745 width, and the anchor lies at cb+10, 70 below
    // the top.
    EXPECT_EQ(log.Calls[0].Args, (std::vector<int>{cb, -cc, cb + 735, -(cc + 179), cb + 10, -(cc + 70)}));
    EXPECT_EQ(log.Calls[0].TextAlign, platform::TA_LEFT);
  }
  // The invalid arguments are tried inside an open page, and the page is ended afterwards.
  doc->Recorder->StartPage(1);
  try {
    doc->DrawBox(b, c, 5);
    FAIL() << "style 5 accepted";
  } catch (const Exception& e) {
    EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Ungültiger Box-Stil (5).")));
  }
  try {
    doc->DrawText(1, 1, 4, 1, 1, QStringLiteral("x"));
    FAIL() << "position 4 accepted";
  } catch (const Exception& e) {
    EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Ungültige Positionsoption (4).")));
  }
  try {
    doc->DrawText(1, 1, 0, 7, 1, QStringLiteral("x"));
    FAIL() << "style 7 accepted";
  } catch (const Exception& e) {
    EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Ungültiger Box-Stil (7).")));
  }
  doc->Recorder->EndPage();
}

// Cells 1..10 are key cells, marked -1, and 20 sequences fill cells 11..30. So 45 sequences need 3
// pages, and each further page adds 20 to the numbers.
TEST_F(ZLSheet, ThreeByTenWithKeyCellsThenTwentySequencesPerSheet) {
  auto doc = MakePrinting<tErfassbogenPrnZL3x10>(QString(), quellen.Info(20, 11, 30, 45), false, false, false, 1,
                                                 false);
  ASSERT_EQ(doc->GetPageCount(), 3);
  for (int row = 1; row <= 10; ++row) EXPECT_EQ(doc->CellNumber(1, 1, row), -1);
  for (int col = 2; col <= 3; ++col)
    for (int row = 1; row <= 10; ++row) {
      EXPECT_EQ(doc->CellNumber(1, col, row), 10 * (col - 2) + row);
      EXPECT_EQ(doc->CellNumber(2, col, row), 20 + 10 * (col - 2) + row);
    }

  Recording rec;
  Record(*doc, 1, rec);
  const int x = 30, y = 160;
  // Key cell 3: label right-aligned at b + 140, name left-aligned at b + 160, 4.5 mm, top c + 60.
  {
    // Column 1's cells start at x+110; row 3 is two rows of 179 down.
    const int b = x + 110, c = y + 179 * 2;
    const auto label = rec.Text(QStringLiteral("K3"));
    EXPECT_EQ(label.Args, (std::vector<int>{b, -c, b + 150, -(c + 179), b + 140, -(c + 60)}));
    EXPECT_EQ(label.TextAlign, platform::TA_RIGHT);
    EXPECT_EQ(label.FontHeight, -45);
    const auto name = rec.Text(QStringLiteral("Taste 3"));
    EXPECT_EQ(name.Args, (std::vector<int>{b + 150, -c, b + 735, -(c + 179), b + 160, -(c + 60)}));
  }
  // Sequence 1 in cell 11: number right-aligned at b + 60 on line 1, the text wrapped from
  // b + 80, the EFG codes on line 4.
  {
    // Cell 11 is column 2, row 1: b = x + 1980 - 880 = x + 1100.
    const int b = x + 990 * 2 - 880, c = y;
    const auto number = rec.Text(QStringLiteral("1"));
    EXPECT_EQ(number.Args, (std::vector<int>{b, -c, b + 70, -(c + 132), b + 60, -(c + 10)}));
    const auto text = rec.Text(QStringLiteral("Text 1"));
    ASSERT_EQ(text.Op, QStringLiteral("TextOut"));
    EXPECT_EQ(text.Args[0], b + 80);
    EXPECT_EQ(text.FontHeight, -35);
    // The EFG line lies below the number's rectangle, which ends at c+132, and uses a smaller
    // font.
    const auto efg = rec.Text(QStringLiteral("   E1   F"));
    ASSERT_EQ(efg.Op, QStringLiteral("TextOut"));
    EXPECT_EQ(efg.Args[0], b + 80);
    EXPECT_LE(efg.Args[1], -(c + 132));
    EXPECT_EQ(efg.FontHeight, -30);
  }
  // Page 1 shows sequences 1..20 only; 21 starts page 2.
  EXPECT_FALSE(rec.Text(QStringLiteral("20")).Op.isEmpty());
  EXPECT_TRUE(rec.Text(QStringLiteral("21")).Op.isEmpty());
  Recording second;
  Record(*doc, 2, second);
  EXPECT_FALSE(second.Text(QStringLiteral("21")).Op.isEmpty());
  EXPECT_TRUE(second.Text(QStringLiteral("1")).Op.isEmpty());
}

// With time kinds on, the time-kind code takes b+80 and the sequence text moves to b+160.
TEST_F(ZLSheet, TimeKindsStandBesideTheNumber) {
  auto doc = MakePrinting<tErfassbogenPrnZL3x10>(QString(), quellen.Info(30, 1, 30, 5), false, true, false, 1,
                                                 false);
  Recording rec;
  Record(*doc, 1, rec);
  const int b = 30 + 110, c = 160 + 179;  // cell 2
  const auto za = rec.Text(QStringLiteral("Z2"));
  ASSERT_EQ(za.Op, QStringLiteral("TextOut"));
  EXPECT_EQ(za.Args[0], b + 80);
  const auto text = rec.Text(QStringLiteral("Text 2"));
  ASSERT_EQ(text.Op, QStringLiteral("TextOut"));
  EXPECT_EQ(text.Args[0], b + 160);
  EXPECT_LE(text.Args[1], -c);
}

// With 10 entries per sheet, each cell holds two numbers 10 apart, so a page takes 20 and 45
// sequences need 3 pages. The second number and its text use the lower half, from c+89.
TEST_F(ZLSheet, ThreeByTwentyShowsTheSecondNumberOnLineTwo) {
  auto doc = MakePrinting<tErfassbogenPrnZL3x20>(QString(), quellen.Info(10, 1, 30, 45), false, false, 1, false);
  EXPECT_EQ(doc->GetPageCount(), 3);
  Recording rec;
  Record(*doc, 1, rec);
  const int b = 140, c = 160;
  EXPECT_EQ(rec.Text(QStringLiteral("1")).Args, (std::vector<int>{b, -c, b + 70, -(c + 89), b + 60, -(c + 25)}));
  EXPECT_EQ(rec.Text(QStringLiteral("11")).Args,
            (std::vector<int>{b, -(c + 89), b + 70, -(c + 178), b + 60, -(c + 89 + 25)}));
  EXPECT_EQ(rec.Text(QStringLiteral("Text 11")).Args,
            (std::vector<int>{b + 70, -(c + 89), b + 745 - 10, -(c + 178), b + 80, -(c + 89 + 25)}));
}

TEST_F(ZLSheet, PageCountsOfTheKeySheets) {
  struct Case {
    int layout;  // factory layout of family 0
    int perSheet, first, last, sequences;
    int pages;
  };
  // A page holds entries per sheet times 1, 2 or 3 for layouts 0, 2 and 3, and 10 for layout 5.
  // For example 255*3 = 765 and 65535/765 gives 86. Entries of 0 or less, and layout 6, give 1
  // page.
  const Case cases[] = {
      {0, 20, 11, 30, 0, 1},   {0, 20, 11, 30, 20, 1},  {0, 20, 11, 30, 21, 2},    {0, 0, 11, 30, 500, 1},
      {0, -5, 11, 30, 500, 1}, {2, 10, 1, 30, 45, 3},   {2, 10, 1, 30, 40, 2},     {3, 10, 1, 30, 91, 4},
      {5, 30, 1, 30, 25, 3},   {5, 0, 1, 30, 25, 1},    {0, 30, 1, 30, 65535, 2185}, {3, 255, 1, 30, 65535, 86},
      {6, 30, 1, 30, 500, 1},
  };
  for (const Case& k : cases) {
    auto doc = CreateErfassbogenPrinting(0, k.layout, 0, QString(), quellen.Info(k.perSheet, k.first, k.last, k.sequences),
                                         false, false, 1, false);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->GetPageCount(), k.pages) << "layout " << k.layout << " E " << k.perSheet << " n " << k.sequences;
    EXPECT_EQ(doc->Pages.GetPageNo(0), 1);
  }
}

TEST_F(ZLSheet, WithoutEntriesPerSheetEveryCellShowsItsKey) {
  // With no entries per sheet there is one page, every cell shows its key label K1..K30, and no
  // sequence text is drawn.
  for (int perSheet : {0, -3}) {
    auto doc = MakePrinting<tErfassbogenPrnZL3x10>(QString(), quellen.Info(perSheet, 11, 30, 45), false, false,
                                                   false, 1, false);
    ASSERT_EQ(doc->GetPageCount(), 1);
    Recording rec;
    Record(*doc, 1, rec);
    for (int cell = 1; cell <= 30; ++cell) EXPECT_FALSE(rec.Text(QStringLiteral("K%1").arg(cell)).Op.isEmpty());
    EXPECT_TRUE(rec.Text(QStringLiteral("Text 1")).Op.isEmpty());
  }
  // Cells outside 1..30 or reversed: every cell is a key cell.
  auto reversed = MakePrinting<tErfassbogenPrnZL3x10>(QString(), quellen.Info(20, 30, 11, 45), false, false, false,
                                                      1, false);
  for (int col = 1; col <= 3; ++col)
    for (int row = 1; row <= 10; ++row) EXPECT_EQ(reversed->CellNumber(1, col, row), -1);
  // With a range beyond 1..30 the last cell still gets number 30.
  auto wide = MakePrinting<tErfassbogenPrnZL3x10>(QString(), quellen.Info(20, -4, 99, 45), false, false, false, 1,
                                                  false);
  EXPECT_EQ(wide->CellNumber(1, 3, 10), 30);
}

TEST_F(ZLSheet, AKeyWithoutCharacterLeavesItsCellEmpty) {
  tErfassbogenInfo info = quellen.Info(0, 1, 30, 0);
  // A key character of 0 for cell 2 must suppress that cell's label, while the other cells keep
  // theirs.
  info.DoGetMakro = [](int32_t cell, QChar& key, QString& label, QString&) {
    key = cell == 2 ? QChar(0) : QChar(u'X');
    label = QStringLiteral("L%1").arg(cell);
  };
  auto doc = MakePrinting<tErfassbogenPrnZL3x10>(QString(), info, false, false, false, 1, false);
  Recording rec;
  Record(*doc, 1, rec);
  EXPECT_FALSE(rec.Text(QStringLiteral("L1")).Op.isEmpty());
  EXPECT_TRUE(rec.Text(QStringLiteral("L2")).Op.isEmpty());
}

// One column of ten rows: page 2 starts at 11 and page 3 ends at 30. There are ten circles per
// page, with separators at rows 1..9 running to x+2830. Only the letters A..J are drawn, so K is
// absent.
TEST_F(ZLSheet, OneByTenNumbersFollowTheRowsAndDrawsSeparators) {
  auto doc = MakePrinting<tErfassbogenPrnZL1x10Bem>(QString(), quellen.Info(30, 1, 30, 25), false, false, 1, false);
  ASSERT_EQ(doc->GetPageCount(), 3);
  EXPECT_EQ(doc->CellNumber(2, 1, 1), 11);
  EXPECT_EQ(doc->CellNumber(3, 1, 10), 30);
  Recording rec;
  Record(*doc, 2, rec);
  EXPECT_EQ(rec.log.Of(QStringLiteral("Ellipse")).size(), 10u);
  for (int row = 1; row <= 9; ++row)
    EXPECT_TRUE(rec.Has(QStringLiteral("LineTo"), {30 + 2830, -(160 + 179 * row)})) << row;
  EXPECT_FALSE(rec.Text(QStringLiteral("Text 11")).Op.isEmpty());
  EXPECT_FALSE(rec.Text(QStringLiteral("J")).Op.isEmpty());
  EXPECT_TRUE(rec.Text(QStringLiteral("K")).Op.isEmpty());
}

TEST_F(ZLSheet, TitleLineAndTheLogoOnlyWithASmallTopMargin) {
  struct Case {
    double top;
    bool logo;
    bool drawn;
  };
  // The logo is drawn only when asked for and the top margin is under 60; it then moves the title
  // 150 to the right. The title's baseline is 190 on the paper, so with top 40 the baseline is at
  // 150.
  for (const Case k : {Case{40, true, true}, Case{59, true, true}, Case{60, true, false}, Case{40, false, false}}) {
    UsePrinter(40, k.top, 40, 40);
    auto doc = MakePrinting<tErfassbogenPrnZL3x10>(QStringLiteral("C:\\Daten\\ABC.NVO"), quellen.Info(30, 1, 30, 5),
                                                   k.logo, false, false, 7, false);
    Recording rec;
    Record(*doc, 7, rec);
    const int y = 190 - static_cast<int>(k.top);
    const auto title = rec.Text(GetLanguageText(877));
    ASSERT_FALSE(title.Op.isEmpty());
    EXPECT_EQ(title.Args[4], 30 + (k.drawn ? 150 : 0)) << k.top;
    EXPECT_EQ(title.Args[5], -y);
    EXPECT_EQ(title.TextAlign, platform::TA_BASELINE);
    EXPECT_EQ(title.FontHeight, -55);
    // Only the file's name is shown, without its path, 1850 right of the origin.
    const auto file = rec.Text(QStringLiteral("Datei: ABC.NVO"));
    EXPECT_EQ(file.Args[4], 30 + 1850);
    EXPECT_EQ(file.FontHeight, -35);
    const auto page = rec.Text(QStringLiteral("Seite 7"));
    EXPECT_EQ(page.Args, (std::vector<int>{30 + 2830, -y}));
    EXPECT_EQ(page.TextAlign, platform::TA_RIGHT | platform::TA_BASELINE);
    // The maker's symbol (no customer logo installed) is an image at (70, 60) on the paper.
    EXPECT_EQ(rec.log.Of(QStringLiteral("StretchImage")).size(), k.drawn ? 1u : 0u) << k.top;
  }
}

// An installed logo drawer gets a rectangle 10 inside the 130 frame, and the frame itself is
// drawn. No stock image follows.
TEST_F(ZLSheet, ACustomerLogoIsFramed) {
  std::vector<tRect> drawnInto;
  SetClientLogoDrawer([&](tMetaFileRecorder&, const tRect& r) {
    drawnInto.push_back(r);
    return true;
  });
  auto doc = MakePrinting<tErfassbogenPrnZL3x10>(QString(), quellen.Info(30, 1, 30, 5), true, false, false, 1, false);
  Recording rec;
  Record(*doc, 1, rec);
  // The drawer is removed again so later tests see the stock symbol.
  SetClientLogoDrawer(nullptr);
  // Origin (70, 60) less the margins: (30, 20); the logo inset by 10 in its 130 frame.
  ASSERT_EQ(drawnInto.size(), 1u);
  EXPECT_EQ(drawnInto[0], (tRect{40, 30, 150, 140}));
  EXPECT_TRUE(rec.Has(QStringLiteral("Rectangle"), {30, -20, 160, -150}));
  EXPECT_TRUE(rec.log.Of(QStringLiteral("StretchImage")).empty());
}

// With a right margin of 400, the frame and the third column stop at 2529, one short of the
// printable width.
TEST_F(ZLSheet, GridIsClippedToThePrintableArea) {
  UsePrinter(40, 40, 400, 40);  // printable width 2970 - 440 = 2530
  auto doc = MakePrinting<tErfassbogenPrnZL3x10>(QString(), quellen.Info(30, 1, 30, 5), false, false, false, 1,
                                                 false);
  Recording rec;
  Record(*doc, 1, rec);
  EXPECT_TRUE(rec.Has(QStringLiteral("Rectangle"), {30, -160, 2529, -(160 + 1790)}));
  // The third column's cells end at the printable edge.
  EXPECT_TRUE(rec.Has(QStringLiteral("Rectangle"), {30 + 2090, -160, 2529, -(160 + 179)}));
  // Every line, circle and rectangle of the grid stays inside.
  for (const auto& c : rec.log.Calls) {
    if (c.Op != QStringLiteral("Rectangle") && c.Op != QStringLiteral("LineTo") && c.Op != QStringLiteral("MoveTo") &&
        c.Op != QStringLiteral("Ellipse"))
      continue;
    // Even-index arguments are x values; all must stay under 2530.
    for (size_t i = 0; i < c.Args.size(); i += 2) EXPECT_LT(c.Args[i], 2530) << c.ToString().toStdString();
  }
}

TEST_F(ZLSheet, MarginWarningForKeySheets) {
  struct Case {
    double left, top;
    bool warned;
  };
  // This layout warns when the left margin passes 70 or the top passes 190.
  for (const Case k : {Case{70, 190, false}, Case{71, 40, true}, Case{40, 191, true}}) {
    UsePrinter(k.left, k.top, 40, 40);
    testsupport::presenter().clear();
    auto doc = MakePrinting<tErfassbogenPrnZL3x30>(QString(), quellen.Info(10, 1, 30, 5), false, false, 1, false);
    const QStringList shown = testsupport::presenter().texts();
    if (k.warned)
      EXPECT_EQ(shown, QStringList{GetLanguageText(880) + u' ' + GetLanguageText(881)}) << k.left << "/" << k.top;
    else
      EXPECT_TRUE(shown.isEmpty()) << k.left << "/" << k.top;
  }
}

TEST_F(ZLSheet, HandSheetHasTwoTablesInsideTheMargins) {
  UsePrinter(40, 150, 40, 40);
  // The manual sheet takes a file name and no info record; it always has one page.
  auto doc = MakePrinting<tErfassbogenPrnZLHand>(QStringLiteral("x/Y.NVO"), false, 1, false);
  ASSERT_EQ(doc->GetPageCount(), 1);
  Recording rec;
  Record(*doc, 1, rec);
  // Printable 2890 x 1910; margins 80 left and right, 0 top (unprintable 150), 80 bottom.
  const int left = 80, top = 0, right = 2890 - 80, bottom = 1910 - 80;
  const int width = right - left, height = bottom - top;
  // Each table gets 200 plus half of what remains after 600; the ten rows share the height below
  // the 140-high head.
  const int tableWidth = 200 + (width - 600) / 2, rowHeight = (height - 140) / 10;
  EXPECT_TRUE(rec.Has(QStringLiteral("Rectangle"), {left, -(top + 140), left + tableWidth, -(top + 140 + 10 * rowHeight)}));
  EXPECT_TRUE(rec.Has(QStringLiteral("Rectangle"),
                      {right - tableWidth, -(top + 140), right, -(top + 140 + 10 * rowHeight)}));
  EXPECT_EQ(rec.Text(GetLanguageText(877)).Args, (std::vector<int>{left, -(top + 130)}));
  EXPECT_EQ(rec.Text(QStringLiteral("Datei: Y.NVO")).Args, (std::vector<int>{right, -(top + 130)}));
}

// A sheet without pages, to call the callbacks directly.
struct Bare : tErfassbogenPrnEx {
  using tErfassbogenPrnEx::tErfassbogenPrnEx;
  // With both writers empty the sheet draws nothing, so the callbacks can be called on their own.
  void WritePageList() override {}
  void WritePage(int32_t) override {}
};

TEST_F(ZLSheet, UnassignedCallbacksAreNamed) {
  // Turning the debug setting on adds the routine name to the messages, so the text can be
  // compared exactly.
  SetDebugSettingSource([] { return true; });  // routine names in the messages
  const QString message = QStringLiteral("Ereignis nicht zugeordnet.");
  tErfassbogenInfo info = quellen.Info(30, 1, 30, 3);
  // With DoGetText cleared, drawing the page throws the unassigned-event message naming
  // tErfassbogenPrnEx.DoGetText.
  info.DoGetText = nullptr;
  auto doc = MakePrinting<tErfassbogenPrnZL3x10>(QString(), info, false, false, false, 1, false);
  try {
    Recording rec;
    Record(*doc, 1, rec);
    ADD_FAILURE() << "drawn without DoGetText";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), AddMethodNameToMessage(message, QStringLiteral("tErfassbogenPrnEx.DoGetText")));
  }
  // Bare has a default-constructed tErfassbogenInfo, so none of its five callbacks is assigned.
  // Each direct call must throw the same message, named after the callback, instead of doing
  // nothing.
  Bare bare(QString(), tErfassbogenInfo{}, false, 1, false);
  const char* names[] = {"DoGetText", "DoGetZA", "DoGetExtText", "DoGetAblauftext", "DoGetMakro"};
  bool exists = false;
  QChar key;
  QString a, b;
  std::function<void()> calls[] = {[&] { bare.DoGetText(1); }, [&] { bare.DoGetZA(1); },
                                   [&] { bare.DoGetExtText(1, exists, a, b); },
                                   [&] { bare.DoGetAblauftext(1); }, [&] { bare.DoGetMakro(1, key, a, b); }};
  for (int i = 0; i < 5; ++i) {
    try {
      calls[i]();
      ADD_FAILURE() << names[i];
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), AddMethodNameToMessage(message, QStringLiteral("tErfassbogenPrnEx.") +
                                                                 QString::fromLatin1(names[i])));
    }
  }
  // The debug setting source is reset so later tests get messages without routine names.
  SetDebugSettingSource(nullptr);
}
