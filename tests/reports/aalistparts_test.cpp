// The list parts of the sequence sections: column widths and the text column, row heights
// from wrapped texts and remarks, code cells and the shares.
#include <gtest/gtest.h>

#include "base/text/numbertexts.h"
#include "partsupport.h"
#include "reports/aalistparts.h"
#include "samplestudies.h"
#include "study/aabemerkungen.h"
#include "study/aalistsettings.h"
#include "study/ablaufabschnitt.h"
#include "study/ablauftext.h"
#include "study/aplatz.h"
#include "study/zeiteinheiten.h"
#include "study/zeitstudie.h"

namespace {

// Holds the small sample study and list settings whose column selection Waehle replaces: it clears
// every column and then sets each listed index to 1, so Waehle({}) selects none.
class AAListParts : public partsupport::PartTest {
 protected:
  void SetUp() override {
    PartTest::SetUp();
    studie = samplestudies::KleineStudie();
    ASSERT_TRUE(studie && studie->GetAktAPlatz());
  }
  void Waehle(std::initializer_list<int> cols) {
    settings.Spalten.fill(0);
    for (int c : cols) settings.Spalten[static_cast<size_t>(c)] = 1;
  }
  std::unique_ptr<tZeitstudie> studie;
  tAAListSettings settings;
};

TEST_F(AAListParts, TextColumnTakesTheRestOfTheWidth) {
  // Columns 3, 4, 7, 8, 9, 10: 210 + 250 + 120 + 150 + 150 + 120 = 1000, on a width of 1800.
  auto narrow = std::make_unique<tExtendedPrinter>(
      std::make_unique<platform::tLoggingPrinterDevice>(QSizeF(2100, 2970), 150, 100, 150, 100));
  SetApplicationPrinter(narrow.get());
  // This device's client width is asserted to be 1800, so the remaining width for the text column
  // can be worked out exactly.
  ASSERT_EQ(narrow->GetClientWidth(), 1800);
  Waehle({3, 4, 7, 8, 9, 10});
  ASSERT_EQ(settings.GetBelegteBreite(), 1000);
  TALPartCaption caption(0, 2, doc.get(), &settings, studie.get());
  // 1050 = 250 + (1800 − 1000): column 4's own 250 plus the width the selected columns leave over,
  // so the text column runs from 210 to 1260.
  EXPECT_EQ(caption.TextBreite, 1050);
  EXPECT_EQ(caption.GetTabellenBreite(), 1800);
  EXPECT_EQ(caption.GetHeight(), 135);
  caption.Draw();
  // The vertical lines at the columns' right edges: 210, 1260, 1380, 1530, 1680, 1800.
  std::vector<int> xs;
  int dotted = 0;
  for (const auto& c : log.Of(QStringLiteral("MoveTo"))) {
    if (c.Args[1] == 0) xs.push_back(c.Args[0]);
    // The dotted line starts 5 inside the text column's left edge at 210, and 45 + 22 below the
    // top, where a downward y is negative.
    if (c.Args == std::vector<int>{215, -(45 + 22)}) ++dotted;
  }
  EXPECT_EQ(xs, (std::vector<int>{210, 1260, 1380, 1530, 1680, 1800}));
  EXPECT_EQ(dotted, 1);
  // Restores the fixture's printer before narrow is destroyed at the end of the test.
  SetApplicationPrinter(printer.get());
}

TEST_F(AAListParts, WithoutTheTextColumnRowsAreOneLineAndTheTableFitsItsColumns) {
  Waehle({0, 1, 6, 8});
  tALPartAA row(1, 2, doc.get(), 0, 100, 100, 1, &settings, studie.get());
  // Without column 4 the text width is the 250 of that column alone, the table is just the four
  // selected widths, 450, and each row is one line of 45.
  EXPECT_EQ(row.TextBreite, 250);
  EXPECT_EQ(row.GetTabellenBreite(), 100 + 100 + 100 + 150);
  EXPECT_EQ(row.GetHeight(), 45);
  row.Draw();
  bool rect = false;
  for (const auto& c : log.Of(QStringLiteral("Rectangle")))
    if (c.Args == std::vector<int>{0, 0, 450, -45}) rect = true;
  EXPECT_TRUE(rect);
}

TEST_F(AAListParts, TwoTextLinesAndAOneLineRemarkMakeFourRows) {
  tAPlatz* ap = studie->GetAktAPlatz();
  int pos = 0;
  // Looks for the first section with a non-empty remark under 50 characters, so the remark takes
  // one row.
  for (int i = 1; i <= ap->GetAnzahlAblaufabschnitte() && pos == 0; ++i) {
    tAblaufabschnitt* a = ap->GetAblaufabschnitt(i);
    const QString bem = studie->GetBemerkungen()->GetBemerkung(a->GetBemerkungNr());
    if (!bem.isEmpty() && bem.size() < 50) pos = i;
  }
  ASSERT_GT(pos, 0) << "the sample study has a section with a remark";
  tAblaufabschnitt* a = ap->GetAblaufabschnitt(pos);
  // 1890 wide at 20 a character: 150 characters in words take 2 lines.
  QString text;
  // Fifteen words of nine characters each, with the last blank trimmed away.
  for (int i = 0; i < 15; ++i) text += QStringLiteral("Wort%1 ").arg(i, 4, 10, QChar(u'0'));
  studie->GetAblauftext(a->GetAANr())->SetText(text.trimmed());
  Waehle({4});
  tALPartAA row(1, 2, doc.get(), 100, 100, 100, pos, &settings, studie.get());
  ASSERT_EQ(row.TextZeilen.size(), 2);
  ASSERT_EQ(row.BemerkungZeilen.size(), 1);
  // Two text lines, the remark row and one more row make four rows of 45.
  EXPECT_EQ(row.GetHeight(), 180);
  row.Draw();
  // The dotted line across the middle of the third row.
  bool dotted = false;
  for (const auto& c : log.Of(QStringLiteral("MoveTo")))
    if (c.Args == std::vector<int>{5, -(100 + 90 + 22)}) dotted = true;
  EXPECT_TRUE(dotted);
  EXPECT_NE(Text(row.BemerkungZeilen[0]), nullptr);
}

TEST_F(AAListParts, CodeInThreeCells) {
  QString a, b, c;
  // A first part of 2 splits "AB12345XY" into AB, 12345 and XY; a first part of 4 splits "ABCD1XY"
  // into ABCD, 1 and XY; "AB" leaves the middle empty.
  tALPartAA::SplitCode(QStringLiteral("AB12345XY"), 2, a, b, c);
  EXPECT_EQ(a, QStringLiteral("AB"));
  EXPECT_EQ(b, QStringLiteral("12345"));
  EXPECT_EQ(c, QStringLiteral("XY"));
  tALPartAA::SplitCode(QStringLiteral("ABCD1XY"), 4, a, b, c);
  EXPECT_EQ(a, QStringLiteral("ABCD"));
  EXPECT_EQ(b, QStringLiteral("1"));
  EXPECT_EQ(c, QStringLiteral("XY"));
  tALPartAA::SplitCode(QStringLiteral("AB"), 2, a, b, c);
  EXPECT_EQ(b, QString());
}

TEST_F(AAListParts, SingleTimeTotalZeroGivesZeroShares) {
  Waehle({0, 10});
  for (int i = 1; i <= std::min(3, studie->GetAktAPlatz()->GetAnzahlAblaufabschnitte()); ++i) {
    log.Clear();
    // Each row is built with a zero single-time total and must print its share as 0.00 in an
    // eight-character field, without raising anything.
    tALPartAA row(i, 2, doc.get(), 0, 100, 0, i, &settings, studie.get());
    row.Draw();
    EXPECT_NE(Text(QStringLiteral("    0.00")), nullptr) << i;
  }
}

TEST_F(AAListParts, CaptionRowsOfTheColumns) {
  Waehle({});
  TALPartCaption caption(0, 1, doc.get(), &settings, studie.get());
  QString sek;
  GetUnitName(1, true, sek);
  // Column 9's caption has two rows, the label and the seconds unit in brackets, while column 19's
  // has three.
  EXPECT_EQ(caption.GetCaption(9), (QStringList{QStringLiteral("Sum. EZ"), QStringLiteral("[%1]").arg(sek)}));
  EXPECT_EQ(caption.GetCaption(10)[0], QStringLiteral("EZ"));
  EXPECT_EQ(caption.GetCaption(13)[0], QStringLiteral("SZ"));
  EXPECT_EQ(caption.GetCaption(19).size(), 3);
}

}  // namespace
