// The TRAXPAD list and grid, the manual table, their placement on the paper, the factory,
// the standard remarks, and the callbacks answered from a study.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <new>

#include "base/stream/exceptions.h"
#include "erfassbogensupport.h"
#include "printing/metafilerecorder.h"
#include "reports/erfassbogenprntp.h"
#include "reports/erfassbogenprnzl.h"
#include "reports/erfassbogenquellen.h"
#include "dataengine/recordmanageraccess.h"
#include "samplestudies.h"
#include "study/tastatur.h"
#include "study/zeitstudie.h"

using namespace erfassbogensupport;

namespace {

// Text returns the first TextRect or TextOut call whose text matches exactly. When there is none
// it returns a default call, so the tests check absence with Op.isEmpty().
struct Recording {
  platform::tCanvasLog log;
  platform::tCanvasCall Text(const QString& text) const {
    for (const auto& c : log.Calls)
      if ((c.Op == QStringLiteral("TextRect") || c.Op == QStringLiteral("TextOut")) && c.Text == text) return c;
    return {};
  }
  QStringList Texts() const { return log.Texts(); }
};

// The log scope is opened first and the recorder is then cleared, so rec.log holds only the calls
// made while this one page is written.
void Record(tPrinting& doc, int32_t page, Recording& rec) {
  platform::tCanvasLogScope scope(rec.log);
  doc.Recorder->Clear();
  doc.WritePage(page);
}

// The left and top of a TextRect's rectangle (top turned downward again).
std::pair<int, int> Cell(const platform::tCanvasCall& c) { return {c.Args.at(0), -c.Args.at(1)}; }

// The SheetTest fixture supplies the quellen object used in every test below, and the printer that
// UsePrinter sets up.
class TPSheet : public SheetTest {};

}  // namespace

// Each case gives family, ZENTRALOG layout, TRAXPAD layout and the expected class; a null kind
// means the factory must return nullptr. Family 0 chooses by the second number (0..6) and family 1
// by the third (0..4). Family 2 gives the manual sheet whatever the other two are. Family 3 or -1,
// and layouts out of range such as {0,7,0} or {1,0,5}, give nothing.
TEST_F(TPSheet, FactoryMakesTheClassOfEachFamilyAndLayout) {
  struct Case {
    int family, zl, tp;
    const char* kind;
  };
  const Case cases[] = {
      {0, 0, 9, "ZL3x10"}, {0, 1, 9, "ZL3x10Bem"}, {0, 2, 9, "ZL3x20"}, {0, 3, 9, "ZL3x30"},
      {0, 4, 9, "TPExZL"}, {0, 5, 9, "ZL1x10Bem"}, {0, 6, 9, "ZLHand"}, {0, 7, 0, nullptr},
      {0, -1, 0, nullptr}, {1, 9, 0, "TPEx0"},     {1, 9, 1, "TPEx0Bem"}, {1, 9, 2, "TPEx1"},
      {1, 9, 3, "TPEx2"},  {1, 9, 4, "TP"},        {1, 0, 5, nullptr},  {2, 7, 7, "Hand"},
      {2, -1, -1, "Hand"}, {3, 0, 0, nullptr},     {-1, 0, 0, nullptr},
  };
  for (const Case& k : cases) {
    // quellen.Info takes entries per sheet, first cell, last cell and sequence count, in the order
    // the ZENTRALOG page-count cases name them.
    auto doc = CreateErfassbogenPrinting(k.family, k.zl, k.tp, QStringLiteral("S.NVO"), quellen.Info(30, 1, 30, 10),
                                         true, true, 1, false);
    const std::string label = std::to_string(k.family) + "/" + std::to_string(k.zl) + "/" + std::to_string(k.tp);
    if (!k.kind) {
      EXPECT_EQ(doc, nullptr) << label;
      continue;
    }
    ASSERT_NE(doc, nullptr) << label;
    const QString kind = QString::fromLatin1(k.kind);
    auto* tpex = dynamic_cast<tErfassbogenPrnTPEx*>(doc.get());
    auto* zl3x10 = dynamic_cast<tErfassbogenPrnZL3x10*>(doc.get());
    // A TPEx kind's style is the digit after "TPEx", for example "TPEx0Bem" gives mid(4,1) = "0".
    // TPExZL is the exception: it has the ZENTRALOG frame, time kinds and style 2.
    if (kind.startsWith(QStringLiteral("TPEx"))) {
      ASSERT_NE(tpex, nullptr) << label;
      EXPECT_EQ(tpex->ZLRahmen, kind == QStringLiteral("TPExZL")) << label;
      EXPECT_EQ(tpex->Stil, kind == QStringLiteral("TPExZL") ? 2 : kind.mid(4, 1).toInt()) << label;
      EXPECT_EQ(tpex->Bemerkungen, kind.endsWith(QStringLiteral("Bem"))) << label;
      // The TRAXPAD family never prints time kinds; the continuous ZENTRALOG sheet does.
      EXPECT_EQ(tpex->Zeitart, kind == QStringLiteral("TPExZL")) << label;
    } else if (kind.startsWith(QStringLiteral("ZL3x10"))) {
      // The two ZL3x10 kinds differ only in remarks; both keep the time-kind option on.
      ASSERT_NE(zl3x10, nullptr) << label;
      EXPECT_EQ(zl3x10->Bemerkungen, kind.endsWith(QStringLiteral("Bem")));
      EXPECT_TRUE(zl3x10->ZeitartOption);
    } else if (kind == QStringLiteral("ZL3x20")) {
      EXPECT_NE(dynamic_cast<tErfassbogenPrnZL3x20*>(doc.get()), nullptr);
    } else if (kind == QStringLiteral("ZL3x30")) {
      EXPECT_NE(dynamic_cast<tErfassbogenPrnZL3x30*>(doc.get()), nullptr);
    } else if (kind == QStringLiteral("ZL1x10Bem")) {
      EXPECT_NE(dynamic_cast<tErfassbogenPrnZL1x10Bem*>(doc.get()), nullptr);
    } else if (kind == QStringLiteral("ZLHand")) {
      EXPECT_NE(dynamic_cast<tErfassbogenPrnZLHand*>(doc.get()), nullptr);
    } else if (kind == QStringLiteral("TP")) {
      EXPECT_NE(dynamic_cast<tErfassbogenPrnTP*>(doc.get()), nullptr);
    } else {
      EXPECT_NE(dynamic_cast<tErfassbogenPrnHand*>(doc.get()), nullptr);
    }
    // Common construction: landscape, heading 764, the file as source.
    EXPECT_EQ(doc->Orientation, 1);
    EXPECT_EQ(doc->Caption, GetLanguageText(764));
    EXPECT_EQ(doc->SourceFileName, QStringLiteral("S.NVO"));
    EXPECT_TRUE(doc->CustomerText.isEmpty());
  }
}

// Only two combinations reach construction: remarks with style 0, and time kind with style 2. Any
// other pairing of these two flags with a style makes the constructor throw.
TEST_F(TPSheet, InvalidParameterCombinationsAreRefused) {
  struct Case {
    bool remarks, timeKind;
    int style;
    bool ok;
  };
  const Case cases[] = {{true, false, 0, true},  {true, false, 1, false}, {true, false, 2, false},
                        {false, true, 0, false}, {false, true, 1, false}, {false, true, 2, true}};
  for (const Case& k : cases) {
    try {
      MakePrinting<tErfassbogenPrnTPEx>(QString(), quellen.Info(30, 1, 30, 3), false, 1, false, false, k.remarks,
                                        k.timeKind, k.style);
      EXPECT_TRUE(k.ok) << k.remarks << k.timeKind << k.style;
    } catch (const Exception& e) {
      EXPECT_FALSE(k.ok) << k.remarks << k.timeKind << k.style;
      EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Ungültige Parameterkombination.")));
    }
  }
  // With neither remarks nor time kind the constructor accepts even style 3; the bad style is only
  // refused when a page is drawn.
  auto bad = MakePrinting<tErfassbogenPrnTPEx>(QString(), quellen.Info(30, 1, 30, 3), false, 1, false, false, false,
                                               false, 3);
  Recording rec;
  try {
    Record(*bad, 1, rec);
    ADD_FAILURE() << "style 3 drawn";
  } catch (const Exception& e) {
    EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Ungültiger Box-Stil (3).")));
  }
}

// i is the column and j the row. Style 0 holds one number per cell, so 30 per page, and column 1
// starts at 11. Style 1 holds two per cell, 60 per page: row 1 shows 3 and column 1 starts at 21.
// Style 2 holds three per cell, 90 per page, so page 3 starts at 2*90+1 = 181, and cell (2,9)
// shows 61 + 9*3 = 88.
TEST_F(TPSheet, GridNumbersByCellStyle) {
  struct Case {
    int style;
    int32_t page;
    int i, j;
    int64_t number;
  };
  const Case cases[] = {
      {0, 1, 0, 0, 1},  {0, 1, 0, 1, 2},   {0, 1, 1, 0, 11},  {0, 1, 2, 9, 30},   {0, 2, 0, 0, 31},
      {1, 1, 0, 0, 1},  {1, 1, 0, 1, 3},   {1, 1, 1, 0, 21},  {1, 1, 2, 9, 59},   {1, 2, 0, 0, 61},
      {2, 1, 0, 0, 1},  {2, 1, 0, 1, 4},   {2, 1, 1, 0, 31},  {2, 1, 2, 9, 88},   {2, 3, 0, 0, 181},
  };
  for (const Case& k : cases) {
    auto doc = MakePrinting<tErfassbogenPrnTPEx>(QString(), quellen.Info(30, 1, 30, 500), false, 1, false, false,
                                                 false, false, k.style);
    EXPECT_EQ(doc->CellNumber(k.page, k.i, k.j), k.number) << k.style << " " << k.page << " " << k.i << "/" << k.j;
  }
  // The page count is the sequence count divided by the numbers per page, rounded up, with at
  // least one page. For example 65535 / 30 = 2184.5 gives 2185, while 0 or -7 sequences still give
  // 1.
  struct Pages {
    int style, sequences, pages;
  };
  for (const Pages k : {Pages{0, 0, 1}, Pages{0, 30, 1}, Pages{0, 31, 2}, Pages{1, 61, 2}, Pages{2, 90, 1},
                        Pages{2, 91, 2}, Pages{0, 65535, 2185}, Pages{0, -7, 1}}) {
    auto doc = MakePrinting<tErfassbogenPrnTPEx>(QString(), quellen.Info(30, 1, 30, k.sequences), false, 4, false,
                                                 false, false, false, k.style);
    EXPECT_EQ(doc->GetPageCount(), k.pages) << k.style << " " << k.sequences;
    // The fourth MakePrinting argument, 4, becomes the number of the first page.
    EXPECT_EQ(doc->Pages.GetPageNo(0), 4);
  }
}

// In style 1 the two numbers of a cell are 82 apart, cells are 165 apart and columns 880 apart.
// The text follows its number 100 to the right, on the same line.
TEST_F(TPSheet, GridStyleOneDrawsTwoNumbersPerCell) {
  auto doc = MakePrinting<tErfassbogenPrnTPEx>(QString(), quellen.Info(30, 1, 30, 100), false, 1, false, false,
                                               false, false, 1);
  Recording rec;
  Record(*doc, 1, rec);
  // Area 2610 x 1800 centred on 2970 x 2100: (180, 150); less the margins 40: (140, 110).
  const int x = 140, gy = 110 + 140;
  EXPECT_EQ(Cell(rec.Text(QStringLiteral("1"))), std::make_pair(x, gy));
  EXPECT_EQ(Cell(rec.Text(QStringLiteral("2"))), std::make_pair(x, gy + 82));
  EXPECT_EQ(Cell(rec.Text(QStringLiteral("3"))), std::make_pair(x, gy + 165));
  EXPECT_EQ(Cell(rec.Text(QStringLiteral("4"))), std::make_pair(x, gy + 165 + 82));
  EXPECT_EQ(Cell(rec.Text(QStringLiteral("21"))), std::make_pair(x + 880, gy));
  EXPECT_EQ(Cell(rec.Text(QStringLiteral("22"))), std::make_pair(x + 880, gy + 82));
  // Numbers are drawn at the recorded font height -45.
  EXPECT_EQ(rec.Text(QStringLiteral("21")).FontHeight, -45);
  EXPECT_EQ(Cell(rec.Text(QStringLiteral("Text 2"))), std::make_pair(x + 100, gy + 82));
  // Page 1 stops at 60 in style 1, so 61 only appears on page 2, at the first cell.
  EXPECT_TRUE(rec.Text(QStringLiteral("61")).Op.isEmpty());
  Recording second;
  Record(*doc, 2, second);
  EXPECT_EQ(Cell(second.Text(QStringLiteral("61"))), std::make_pair(x, gy));
}

// Sequence 1 gets a short text and all others a long one, to show how style 0 fills its 55-high
// text rows.
TEST_F(TPSheet, GridStyleZeroSplitsTheTextAndShowsTheEFGTexts) {
  tErfassbogenInfo info = quellen.Info(30, 1, 30, 30);
  info.DoGetText = [](int32_t n) {
    return n == 1 ? QStringLiteral("kurz") : QStringLiteral("ein langer Ablauftext der in der Zelle nicht Platz hat und weiter geht");
  };
  auto doc = MakePrinting<tErfassbogenPrnTPEx>(QString(), info, false, 1, false, false, false, false, 0);
  Recording rec;
  Record(*doc, 1, rec);
  const int x = 140, gy = 250;
  // Number 4.5 mm in the whole number column; the short text alone in the first row, the
  // second row empty.
  EXPECT_EQ(rec.Text(QStringLiteral("1")).Args.at(3), -(gy + 165));
  EXPECT_EQ(Cell(rec.Text(QStringLiteral("kurz"))), std::make_pair(x + 100, gy));
  bool secondRowOfCellOne = false;
  // Cell 1's second text row lies at gy+55. The short text fits in the first row, so this row must
  // carry no text.
  for (const auto& c : rec.log.Of(QStringLiteral("TextRect")))
    if (c.Args[0] == x + 100 && -c.Args[1] == gy + 55 && !c.Text.isEmpty()) secondRowOfCellOne = true;
  EXPECT_FALSE(secondRowOfCellOne);
  // The long text of number 2 goes on in the second row.
  int rowsOfTwo = 0;
  // Number 2's cell starts one cell lower, at gy+165. Its long text fills both rows, at +0 and
  // +55.
  for (const auto& c : rec.log.Of(QStringLiteral("TextRect")))
    if (c.Args[0] == x + 100 && (-c.Args[1] == gy + 165 || -c.Args[1] == gy + 220) && !c.Text.isEmpty()) ++rowsOfTwo;
  EXPECT_EQ(rowsOfTwo, 2);
  // EFG cells of number 1: codes "E1" and "F" looked up in the (empty) catalogue: blanks.
  const auto efg = rec.log.Of(QStringLiteral("TextRect"));
  int efgCells = 0;
  // Cell 1's EFG row lies at gy+110, between the text column and the next column. It must hold six
  // TextRect calls, each 20 blanks.
  for (const auto& c : efg)
    if (-c.Args[1] == gy + 110 && c.Args[0] >= x + 100 && c.Args[0] < x + 850) {
      ++efgCells;
      EXPECT_EQ(c.Text, QString(20, u' '));
    }
  EXPECT_EQ(efgCells, 6);
}

// In the list every sequence takes one row, 55 high, so 30 rows fit a page and 45 sequences need 2
// pages. Sequence 60 is row 29: 29*55 = 1595 = 165*9 + 110.
TEST_F(TPSheet, ListSecondPageStartsWithThirtyOne) {
  auto doc = MakePrinting<tErfassbogenPrnTP>(QString(), quellen.Info(30, 1, 30, 45), false, 1, false);
  ASSERT_EQ(doc->GetPageCount(), 2);
  Recording rec;
  Record(*doc, 2, rec);
  const int x = 140, top = 110 + 140;
  EXPECT_EQ(Cell(rec.Text(QStringLiteral("31"))), std::make_pair(x, top));
  EXPECT_EQ(Cell(rec.Text(QStringLiteral("32"))), std::make_pair(x, top + 55));
  EXPECT_EQ(Cell(rec.Text(QStringLiteral("33"))), std::make_pair(x, top + 110));
  EXPECT_EQ(Cell(rec.Text(QStringLiteral("34"))), std::make_pair(x, top + 165));
  EXPECT_EQ(Cell(rec.Text(QStringLiteral("60"))), std::make_pair(x, top + 165 * 9 + 110));
  // Sequences 31.. have no text: only their numbers.
  EXPECT_EQ(rec.Texts().filter(QStringLiteral("Text")).size(), 0);

  Recording first;
  Record(*doc, 1, first);
  // The code stands 100 and the text 300 right of the number. Sequence 5 is row 4, at top + 220.
  EXPECT_EQ(Cell(first.Text(QStringLiteral("C5"))), std::make_pair(x + 100, top + 165 + 55));
  EXPECT_EQ(Cell(first.Text(QStringLiteral("Text 5"))), std::make_pair(x + 300, top + 165 + 55));
  // The six EFG codes in key form, 80 wide each from +1500.
  const auto e = first.Text(QStringLiteral("E5"));
  EXPECT_EQ(Cell(e), std::make_pair(x + 1500, top + 165 + 55));
  // The second EFG code of sequence 5 lies 80 right of the first, in the form the sheet draws it.
  bool fifthSecondCode = false;
  for (const auto& c : first.log.Of(QStringLiteral("TextRect")))
    if (c.Text == QStringLiteral("F\u00B7") && Cell(c) == std::make_pair(x + 1580, top + 165 + 55)) fifthSecondCode = true;
  EXPECT_TRUE(fifthSecondCode);
  // Number 21 has no sequence text (the table holds 1..20): the number alone.
  EXPECT_FALSE(first.Text(QStringLiteral("21")).Op.isEmpty());
  EXPECT_TRUE(first.Text(QStringLiteral("C21")).Op.isEmpty());
  EXPECT_TRUE(first.Text(QStringLiteral("Text 21")).Op.isEmpty());
}

// The manual table has ten rows per page, so 25 sequences need 3 pages. Page 3 still numbers all
// ten rows, 21..30, 160 apart from y+220.
TEST_F(TPSheet, HandTableForTwentyFiveSequences) {
  auto doc = MakePrinting<tErfassbogenPrnHand>(QString(), quellen.Info(30, 1, 30, 25), false, 1, false);
  ASSERT_EQ(doc->GetPageCount(), 3);
  Recording rec;
  Record(*doc, 3, rec);
  // Area 2660 x 1830 centred: (155, 135); less the margins: (115, 95).
  const int x = 115, y = 95;
  for (int row = 0; row < 10; ++row) {
    const auto n = rec.Text(QString::number(21 + row));
    ASSERT_FALSE(n.Op.isEmpty()) << row;
    EXPECT_EQ(Cell(n), std::make_pair(x, y + 220 + 160 * row));
    EXPECT_EQ(n.FontHeight, -45);
  }
  // Column headings from language texts 882, 883 and 884 lie at y+140; text 887 lies lower, at
  // y+180.
  EXPECT_EQ(Cell(rec.Text(GetLanguageText(882))), std::make_pair(x, y + 140));
  EXPECT_EQ(Cell(rec.Text(GetLanguageText(883))), std::make_pair(x + 110, y + 140));
  EXPECT_EQ(Cell(rec.Text(GetLanguageText(884))), std::make_pair(x + 575, y + 140));
  EXPECT_EQ(Cell(rec.Text(GetLanguageText(887))), std::make_pair(x + 660, y + 180));
  // The column labels 1..20 start at x+1160 and are 75 apart, so "20" sits at x+1160+19*75.
  EXPECT_EQ(Cell(rec.Text(QStringLiteral("20"))).first, x + 1160 + 19 * 75);
  // Language text 890 appears once in each of the ten rows.
  const QStringList labels = rec.Texts().filter(GetLanguageText(890));
  EXPECT_EQ(labels.size(), 10);

  Recording first;
  Record(*doc, 1, first);
  EXPECT_EQ(Cell(first.Text(QStringLiteral("Text 3"))), std::make_pair(x + 110, y + 220 + 320));
}

// The portrait paper is turned, so 2100 x 2970 becomes a landscape area of 2970 x 2100. The sheet
// area is centred, but never lies left of or above the left and top margins. For example, a left
// margin of 200 beats the centred 180, and on 2500 x 2000 the width does not fit, so x stays at
// the margin 40 while y is (2000-1800)/2 = 100. X and Y are kept relative to the printable origin,
// hence less left and top.
TEST_F(TPSheet, PlacementOnTheLandscapePaper) {
  struct Case {
    QSizeF paper;  // portrait
    double left, top;
    int kind;  // 0 list, 1 grid, 2 manual
    int x, y;  // paper coordinates of the area
  };
  const Case cases[] = {
      {{2100, 2970}, 40, 40, 0, 180, 150},   {{2100, 2970}, 40, 40, 1, 180, 150},
      {{2100, 2970}, 40, 40, 2, 155, 135},   {{2100, 2970}, 200, 170, 0, 200, 170},
      {{2000, 2500}, 40, 40, 0, 40, 100},    {{1700, 2500}, 10, 5, 1, 10, 5},
      {{1700, 2500}, 0, 0, 2, 0, 0},
  };
  for (const Case& k : cases) {
    UsePrinter(k.left, k.top, 40, 40, k.paper);
    std::unique_ptr<tErfassbogenPrinting> doc;
    if (k.kind == 0) doc = MakePrinting<tErfassbogenPrnTP>(QString(), quellen.Info(30, 1, 30, 3), false, 1, false);
    if (k.kind == 1)
      doc = MakePrinting<tErfassbogenPrnTPEx>(QString(), quellen.Info(30, 1, 30, 3), false, 1, false, false, false, false, 0);
    if (k.kind == 2) doc = MakePrinting<tErfassbogenPrnHand>(QString(), quellen.Info(30, 1, 30, 3), false, 1, false);
    // The list and the grid use a 2610 x 1800 area; the manual table uses 2660 x 1830.
    const int w = k.kind == 2 ? 2660 : 2610, h = k.kind == 2 ? 1830 : 1800;
    PlaceErfassbogenArea(*doc, w, h);
    EXPECT_EQ(doc->X, k.x - static_cast<int>(k.left)) << k.paper.width() << " kind " << k.kind;
    EXPECT_EQ(doc->Y, k.y - static_cast<int>(k.top)) << k.paper.width() << " kind " << k.kind;
    EXPECT_GE(doc->X, 0);
    EXPECT_GE(doc->Y, 0);
  }
}

// Margins equal to the centred offsets just fit, for example 180 + 2610 + 180 = 2970. One unit
// more on any side shows one warning made of texts 880 and 881. The manual area needs 155/135, so
// the list's margins 180/150 already warn for it.
TEST_F(TPSheet, MarginWarningWhenTheAreaDoesNotFit) {
  struct Case {
    double left, top, right, bottom;
    int kind;
    bool warned;
  };
  // Printable 2970 - left - right by 2100 - top - bottom.
  const Case cases[] = {
      {180, 150, 180, 150, 0, false}, {181, 150, 180, 150, 0, true}, {180, 150, 180, 151, 1, true},
      {155, 135, 155, 135, 2, false}, {155, 136, 155, 135, 2, true}, {180, 150, 180, 150, 2, true},
  };
  for (const Case& k : cases) {
    UsePrinter(k.left, k.top, k.right, k.bottom);
    testsupport::presenter().clear();
    if (k.kind == 0) MakePrinting<tErfassbogenPrnTP>(QString(), quellen.Info(30, 1, 30, 3), false, 1, false);
    if (k.kind == 1)
      MakePrinting<tErfassbogenPrnTPEx>(QString(), quellen.Info(30, 1, 30, 3), false, 1, false, false, false, false, 1);
    if (k.kind == 2) MakePrinting<tErfassbogenPrnHand>(QString(), quellen.Info(30, 1, 30, 3), false, 1, false);
    const QStringList shown = testsupport::presenter().texts();
    EXPECT_EQ(shown.size(), k.warned ? 1 : 0) << k.left << " " << k.top << " kind " << k.kind;
    if (k.warned && !shown.isEmpty()) {
      EXPECT_EQ(shown[0], GetLanguageText(880) + u' ' + GetLanguageText(881));
    }
  }
}

TEST_F(TPSheet, StandardRemarksAndAnUnreadableOne) {
  // A remark file with a remark for code "C1" and, for "C2", a record longer than a remark:
  // found by its key, but the record manager cannot read it into a remark.
  tBemerkungDatei pb{};
  int result = -1;
  // The remark file is opened into pb's buffer; a result of 0 means it opened.
  OpenStdBemerkungDatei(0, pb.data(), result);
  ASSERT_EQ(result, 0);
  tStdBemerkung one(QStringLiteral("C1"));
  one.SetText(QStringLiteral("Erste Zeile\r\nzweite Zeile"));
  ASSERT_TRUE(one.Write(pb.data()));
  {
    const tStdBemerkung probe(QStringLiteral("C2"));
    std::vector<uint8_t> record(5000, 'x');
    // Copying the first 8 bytes of C2's remark record into the oversized record gives it C2's key,
    // so the lookup finds it.
    std::copy_n(probe.Satz().begin(), 8, record.begin());
    uint16_t len = static_cast<uint16_t>(record.size());
    ASSERT_EQ(BtrvCall(2, pb.data(), record.data(), len, record.data(), 255, 0), 0);
  }
  // The file is closed again so the sheet opens it on its own when remarks are on.
  CloseStdBemerkungDatei(pb.data(), result);
  testsupport::presenter().clear();

  // The arguments turn remarks on, leave time kind off and use style 0, one of the two
  // combinations that are allowed.
  auto doc = MakePrinting<tErfassbogenPrnTPEx>(QString(), quellen.Info(30, 1, 30, 3), false, 1, false, false, true,
                                               false, 0);
  ASSERT_TRUE(doc->BemerkungenOffen());
  Recording rec;
  Record(*doc, 1, rec);
  // Only the first line of C1's remark is drawn, in the cell's third row at gy+110.
  EXPECT_EQ(Cell(rec.Text(QStringLiteral("Erste Zeile"))), std::make_pair(140 + 100, 250 + 110));
  EXPECT_TRUE(rec.Text(QStringLiteral("zweite Zeile")).Op.isEmpty());
  // Number 2's remark: the error box with the status and the key; its remark row stays empty.
  const QStringList shown = testsupport::presenter().texts();
  ASSERT_EQ(shown.size(), 1);
  // Text 876 gets the key padded to seven characters in place of %S. Splitting at %D gives the
  // parts before and after the status, so the status is whatever the shown message holds between
  // them.
  const QStringList parts = GetLanguageText(876).replace(QStringLiteral("%S"), QStringLiteral("C2     "))
                                .split(QStringLiteral("%D"));
  ASSERT_EQ(parts.size(), 2);
  ASSERT_TRUE(shown[0].startsWith(parts[0])) << shown[0].toStdString();
  ASSERT_TRUE(shown[0].endsWith(parts[1])) << shown[0].toStdString();
  const QString status = shown[0].mid(parts[0].size(), shown[0].size() - parts[0].size() - parts[1].size());
  EXPECT_GT(status.toInt(), 0) << status.toStdString();
  // Number 2's remark row, at 250+165+110, must not have been drawn.
  for (const auto& c : rec.log.Of(QStringLiteral("TextRect")))
    if (c.Args[0] == 140 + 100 && -c.Args[1] == 250 + 165 + 110) ADD_FAILURE() << c.ToString().toStdString();
}

// A sample study and a key layout answer the callbacks. Erste = 11 becomes the first sequence
// cell, the last is 30, and a present layout gives 30 entries per sheet.
TEST_F(TPSheet, TheStudysTextsAndKeysAnswerTheCallbacks) {
  studysupport::TestAccess access;
  std::unique_ptr<tZeitstudie> study = samplestudies::KleineStudie();
  ASSERT_NE(study, nullptr);
  tTastatur layout;
  layout.GetTasten().GetTaste(3)->Text = QStringLiteral("RÜST");
  layout.GetTasten().GetTaste(3)->Name = QStringLiteral("Rüsten");
  layout.Erste = 11;
  const tErfassbogenQuellen quellen(study.get(), &layout);
  const tErfassbogenInfo info = quellen.MakeInfo();
  EXPECT_EQ(info.EintraegeProBogen, 30);
  EXPECT_EQ(info.ErsteZelle, 11);
  EXPECT_EQ(info.LetzteZelle, 30);
  EXPECT_EQ(info.AnzahlAblaeufe, study->GetMaxAblaufNr());
  ASSERT_GT(info.AnzahlAblaeufe, 0);

  const uint16_t nr = study->GetAblauftextListe()->GetAblauftext(1)->GetNr();
  const tAblauftext* t = study->GetAblauftext(nr);
  EXPECT_EQ(info.DoGetText(nr), t->GetText());
  EXPECT_EQ(info.DoGetAblauftext(nr), t);
  bool found = false;
  QString code, text;
  info.DoGetExtText(nr, found, code, text);
  EXPECT_TRUE(found);
  EXPECT_EQ(code, t->GetCode());
  EXPECT_EQ(text, t->GetText());
  // DoGetZA gives the code of the sequence's first time kind, taken from the own time-kind list.
  EXPECT_EQ(info.DoGetZA(nr), access.ownList.GetCode(0, t->GetZeitarten()[0]));
  // Numbers the study lacks answer with not found, an empty text, nullptr or an empty time-kind
  // code.
  info.DoGetExtText(60000, found, code, text);
  EXPECT_FALSE(found);
  EXPECT_TRUE(info.DoGetText(-1).isEmpty());
  EXPECT_EQ(info.DoGetAblauftext(70000), nullptr);
  EXPECT_TRUE(info.DoGetZA(60000).isEmpty());

  // Cell 3 gets the key letter C and the key's text and name from the layout; cell 30 gets a
  // blank. Cells outside 1..30 give character 0 and empty strings.
  QChar key;
  QString label, name;
  info.DoGetMakro(3, key, label, name);
  EXPECT_EQ(key, QChar(u'C'));
  EXPECT_EQ(label, QStringLiteral("RÜST"));
  EXPECT_EQ(name, QStringLiteral("Rüsten"));
  info.DoGetMakro(30, key, label, name);
  EXPECT_EQ(key, QChar(u' '));
  for (int outside : {0, -1, 31, 1000}) {
    info.DoGetMakro(outside, key, label, name);
    EXPECT_EQ(key.unicode(), 0) << outside;
    EXPECT_TRUE(label.isEmpty());
    EXPECT_TRUE(name.isEmpty());
  }
  // Without a layout: no keys and no entries per sheet.
  const tErfassbogenQuellen ohne(study.get(), nullptr);
  const tErfassbogenInfo none = ohne.MakeInfo();
  EXPECT_EQ(none.EintraegeProBogen, 0);
  none.DoGetMakro(1, key, label, name);
  EXPECT_EQ(key.unicode(), 0);
}

// A print dialog fills the record from a short-lived local: the callbacks must still answer from
// the study after that object is gone and its storage is used for another one.
TEST_F(TPSheet, TheCallbacksOutliveTheObjectThatMadeThem) {
  studysupport::TestAccess access;
  std::unique_ptr<tZeitstudie> study = samplestudies::KleineStudie();
  ASSERT_NE(study, nullptr);
  tTastatur layout;
  layout.GetTasten().GetTaste(3)->Text = QStringLiteral("RÜST");
  // The sources object lives in raw storage, so it can be destroyed and the same bytes overwritten
  // and reused. The callbacks pass only if they reach study and layout without going through that
  // object.
  alignas(tErfassbogenQuellen) unsigned char storage[sizeof(tErfassbogenQuellen)];
  auto* quellen = new (storage) tErfassbogenQuellen(study.get(), &layout);
  const tErfassbogenInfo info = quellen->MakeInfo();
  quellen->~tErfassbogenQuellen();
  // Overwrite the storage: a pointer into it would now see neither study nor layout.
  std::memset(storage, 0xA5, sizeof storage);
  quellen = new (storage) tErfassbogenQuellen(nullptr, nullptr);

  const uint16_t nr = study->GetAblauftextListe()->GetAblauftext(1)->GetNr();
  const tAblauftext* t = study->GetAblauftext(nr);
  EXPECT_EQ(info.DoGetText(nr), t->GetText());
  EXPECT_EQ(info.DoGetAblauftext(nr), t);
  bool found = false;
  QString code, text;
  info.DoGetExtText(nr, found, code, text);
  EXPECT_TRUE(found);
  EXPECT_EQ(code, t->GetCode());
  QChar key;
  QString label, name;
  info.DoGetMakro(3, key, label, name);
  EXPECT_EQ(label, QStringLiteral("RÜST"));
  // An object made by placement new must be destroyed explicitly.
  quellen->~tErfassbogenQuellen();
}
