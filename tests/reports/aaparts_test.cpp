// The blocks of the complete sequence-section printout: heights before drawing, the places
// of values and influence factors, the measuring-point blocks and the guards.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "base/stream/exceptions.h"
#include "base/text/numbertexts.h"
#include "evaluation/auswertungswerte.h"
#include "masterdata/grundwerte.h"
#include "partsupport.h"
#include "reports/aaparts.h"
#include "samplestudies.h"
#include "study/ablaufabschnitt.h"
#include "study/aplatz.h"
#include "study/mpnrliste.h"
#include "base/fields/beschreibung.h"
#include "masterdata/zusatzdaten.h"
#include "study/ablauftext.h"
#include "study/zeiteinheiten.h"
#include "study/zeitstudie.h"

namespace {

using partsupport::PartTest;

// Builds printing options from a list of value options; ezBoth sets EZMittelUndSumme, and every
// other field keeps its default.
tAAPrintingOptions Opt(std::initializer_list<tAAPrintingAAOption> o, bool ezBoth = false) {
  tAAPrintingOptions r;
  r.AAOptionen = o;
  r.EZMittelUndSumme = ezBoth;
  return r;
}

class AAParts : public PartTest {
 protected:
  void SetUp() override {
    PartTest::SetUp();
    studie = samplestudies::KleineStudie();
    ASSERT_TRUE(studie && studie->GetAktAPlatz());
    ASSERT_GT(studie->GetAktAPlatz()->GetAnzahlAblaufabschnitte(), 0);
  }
  std::unique_ptr<tZeitstudie> studie;
};

TEST_F(AAParts, CaptionsAndTheirGuard) {
  // The short form gives the abbreviation and the long form the full name; the single time has no
  // short caption at all.
  EXPECT_EQ(GetAAPrintingAAOptionStr(aaoLG, true), QStringLiteral("ØLG"));
  EXPECT_EQ(GetAAPrintingAAOptionStr(aaoLG, false), QStringLiteral("Leistungsgrad"));
  EXPECT_EQ(GetAAPrintingAAOptionStr(aaoEZ, true), QString());
  EXPECT_EQ(GetAAPrintingAAOptionStr(aaoEFG, false), QStringLiteral("Einflußgrößen"));
  EXPECT_EQ(GetAAPrintingMPOptionStr(mpoKen, true), QStringLiteral("Ken"));
  EXPECT_EQ(GetAAPrintingMPOptionStr(mpoMP, false), QStringLiteral("Meßpunkt-Nr."));
  // 15 and 7 lie outside the two option ranges and must raise a developer exception rather than
  // return text.
  EXPECT_THROW(GetAAPrintingAAOptionStr(15, true), EDevException);
  EXPECT_THROW(GetAAPrintingMPOptionStr(7, false), EDevException);
}

TEST_F(AAParts, HeightsFromTheOptionsAlone) {
  struct Case {
    tAAPrintingOptions o;
    int32_t height;
  };
  // Rows are 35 high: EZ alone takes one row even with average and sum; fourteen values in four
  // columns take 4 rows; the influence factors take 3 rows by themselves or with five values, and
  // 6 rows with seven values; no options give height 0.
  const Case cases[] = {
      {Opt({aaoEZ}, true), 35},
      {Opt({aaoEZ}), 35},
      {Opt({aaoEZ, aaoSZ, aaoSZBZMAK, aaoTrTe, aaoLG, aaoBZM, aaoAK, aaoN, aaoNStrich, aaoVB, aaoEpsilon,
            aaoVarianz, aaoStdAbw, aaoVarKoeff}),
       140},  // 14 values: 4 rows
      {Opt({aaoEFG, aaoLG, aaoBZM, aaoAK, aaoN, aaoNStrich}), 105},
      {Opt({aaoEFG, aaoLG, aaoBZM, aaoAK, aaoN, aaoNStrich, aaoVB, aaoEpsilon}), 210},
      {Opt({aaoEFG}), 105},
      {Opt({}), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(tPartAA::GetHeight(c.o), c.height);
  // Every member counts once, the two time values twice with their flags: at most 16.
  tAAPrintingOptions alle = Opt({aaoEZ, aaoSZ, aaoSZBZMAK, aaoTrTe, aaoLG, aaoBZM, aaoAK, aaoN, aaoNStrich, aaoVB,
                                 aaoEpsilon, aaoVarianz, aaoStdAbw, aaoVarKoeff, aaoEFG},
                                true);
  // Fifteen options with the EZ flag give 15 lines, not 16; setting the SZ flag as well adds the
  // one missing line.
  EXPECT_EQ(tPartAA::GetLineCount(alle), 15);
  alle.SZMittelUndSumme = true;
  EXPECT_EQ(tPartAA::GetLineCount(alle), 16);
  // Sixteen lines give 6 rows, the same height as the influence factors with seven values.
  EXPECT_EQ(tPartAA::GetHeight(alle), 6 * 35);
}

TEST_F(AAParts, AverageAndSumOfTheSingleTimeSideBySide) {
  tPartAA part(500, 2, Opt({aaoEZ}, true), doc.get(), 1, studie.get());
  EXPECT_EQ(part.GetHeight(), 35);
  part.Draw();
  const auto* mean = Text(QStringLiteral("ØEZ"));
  const auto* sum = Text(QStringLiteral("Sum. EZ"));
  ASSERT_TRUE(mean && sum);
  // The average label stands in the first column at x 0 with its point at 10, and the sum label in
  // the next column at 410.
  EXPECT_EQ(mean->Args[0], 0);
  EXPECT_EQ(mean->Args[4], 10);
  EXPECT_EQ(sum->Args[0], 410);
  QString expected;
  // The section's mean is converted for unit 2 and printed eight characters wide with two
  // decimals, as the part should print it.
  FloatToStrWidth(8, 2, expected, ConvertHMValueUnit(2, part.Abschnitt->GetMittelwert()));
  EXPECT_NE(Text(expected), nullptr) << expected.toStdString();
  // The frame with pen width 4, the three column lines.
  bool frame = false;
  for (const auto& c : log.Of(QStringLiteral("Rectangle")))
    if (c.Args[0] == 0 && c.Args[2] == 1600) frame = true;
  EXPECT_TRUE(frame);
}

TEST_F(AAParts, FourteenValuesFillFourRowsInFourColumns) {
  tPartAA part(0, 2,
               Opt({aaoEZ, aaoSZ, aaoSZBZMAK, aaoTrTe, aaoLG, aaoBZM, aaoAK, aaoN, aaoNStrich, aaoVB, aaoEpsilon,
                    aaoVarianz, aaoStdAbw, aaoVarKoeff}),
               doc.get(), 1, studie.get());
  part.Draw();
  // Labels in table order down the columns: n is the 8th value (column 1, row 3).
  const auto* n = Text(QStringLiteral("n"));
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(n->Args[0], 410);
  EXPECT_EQ(n->Args[1], -105);
  const auto* var = Text(QStringLiteral("VarKoeff."));
  ASSERT_NE(var, nullptr);
  EXPECT_EQ(var->Args[0], 1230);
  EXPECT_EQ(var->Args[1], -35);
}

TEST_F(AAParts, InfluenceFactorsBesideFiveValues) {
  tPartAA part(0, 2, Opt({aaoEFG, aaoLG, aaoBZM, aaoAK, aaoN, aaoNStrich}), doc.get(), 1, studie.get());
  // Gives each influence factor a name made of a fixed prefix and its code, so the name cells
  // always have text.
  part.EFGCodeText = [](const QString& code) { return QStringLiteral("Faktor ") + code; };
  part.Draw();
  EXPECT_EQ(Text(QStringLiteral("n'"))->Args[0], 410);
  // Six name cells of 250: three at 820, three at 1210; their values right after them.
  std::vector<int> lefts;
  for (const auto& c : log.Of(QStringLiteral("TextRect")))
    if (c.Args[2] - c.Args[0] == 250 - 10) lefts.push_back(c.Args[0]);
  EXPECT_EQ(lefts, (std::vector<int>{820, 820, 820, 1210, 1210, 1210}));
  bool line1210 = false;
  for (const auto& c : log.Of(QStringLiteral("MoveTo")))
    if (c.Args[0] == 1210) line1210 = true;
  EXPECT_TRUE(line1210);
}

TEST_F(AAParts, VarianceInSecondsAndSumModeLabels) {
  // A standard deviation of 10 (1/100 min) is 6 s: the variance prints 36.00.
  QString v;
  const long double s6 = ConvertHMValueUnit(1, 10);
  FloatToStrWidth(8, 2, v, s6 * s6);
  EXPECT_EQ(v, QStringLiteral("   36.00"));
  tAblaufabschnitt* a = studie->GetAktAPlatz()->GetAblaufabschnitt(1);
  // The first section's standard deviation is converted to seconds and squared, the same way the
  // variance is expected on the page.
  const long double s = ConvertHMValueUnit(1, a->GetStdAbw());
  ASSERT_GT(s, 0);
  FloatToStrWidth(8, 2, v, s * s);
  tPartAA part(0, 1, Opt({aaoVarianz, aaoEZ, aaoSZ}), doc.get(), 1, studie.get());
  part.Draw();
  EXPECT_NE(Text(v), nullptr) << v.toStdString();
  QString unit;
  GetUnitName(1, true, unit);
  // The variance's unit is the seconds name with a squared sign after it.
  EXPECT_NE(Text(unit + QStringLiteral("²")), nullptr);
  // Mode word 2: both time values are sums.
  studie->GetGrundwerte().Modus = 2;
  log.Clear();
  part.Draw();
  EXPECT_NE(Text(QStringLiteral("Sum. EZ")), nullptr);
  EXPECT_NE(Text(QStringLiteral("Sum. SZ")), nullptr);
  EXPECT_EQ(Text(QStringLiteral("ØEZ")), nullptr);
  studie->GetGrundwerte().Modus = 1;
  log.Clear();
  part.Draw();
  EXPECT_NE(Text(QStringLiteral("ØEZ")), nullptr);
  EXPECT_NE(Text(QStringLiteral("ØSZ")), nullptr);
}

TEST_F(AAParts, MeasuringPointBlocksOfTenPoints) {
  // Empty point options are refused when the block is built; the second, caught call checks the
  // message's start.
  EXPECT_THROW(tPartMP(doc.get(), {}, 1, 1, 0, studie.get()), EDevException);
  try {
    tPartMP(doc.get(), {}, 1, 1, 0, studie.get());
  } catch (const Exception& e) {
    EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Ungültige Meßpunktoptionen."))) << e.Message().toStdString();
  }
  // Three point options give a height of 140.
  EXPECT_EQ(tPartMP::GetHeight({mpoMP, mpoEZ, mpoKen}), 140);
  // The section with the most points.
  tAPlatz* ap = studie->GetAktAPlatz();
  // Picks the section with the most points, so the block fills as many of its ten cells as it can.
  int best = 1;
  for (int i = 1; i <= ap->GetAnzahlAblaufabschnitte(); ++i)
    if (ap->GetAblaufabschnitt(i)->GetMPListe().GetAnzahl() > ap->GetAblaufabschnitt(best)->GetMPListe().GetAnzahl())
      best = i;
  const int anzahl = ap->GetAblaufabschnitt(best)->GetMPListe().GetAnzahl();
  ASSERT_GE(anzahl, 2);
  tPartMP part(doc.get(), {mpoMP, mpoFZ}, 1, best, 0, studie.get());
  part.Draw();
  // A block shows at most ten points, numbered from the first index, here 1.
  const int zellen = std::min(anzahl, 10);
  for (int n = 1; n <= zellen; ++n) EXPECT_NE(Text(QString::number(n)), nullptr) << n;
  EXPECT_NE(Text(QStringLiteral("MP")), nullptr);
  EXPECT_NE(Text(QStringLiteral("FZ")), nullptr);
  // A first index beyond the section's points draws nothing.
  log.Clear();
  // A first index one past the section's last point draws no text at all.
  tPartMP(doc.get(), {mpoMP}, anzahl + 1, best, 0, studie.get()).Draw();
  EXPECT_TRUE(log.Of(QStringLiteral("TextRect")).empty());
}

TEST_F(AAParts, MissingMeasuringPointIsReported) {
  tAPlatz* ap = studie->GetAktAPlatz();
  tAblaufabschnitt* a = ap->GetAblaufabschnitt(1);
  const int n = a->GetMPListe().GetAnzahl();
  ASSERT_GE(n, 1);
  // Remove every point of the work place: the section's numbers then point nowhere.
  while (ap->GetMPListe()->Count() > 0) ap->GetMPListe()->AtFree(0);
  tPartMP part(doc.get(), {mpoEZ}, 1, 1, 0, studie.get());
  try {
    part.Draw();
    ADD_FAILURE();
  } catch (const Exception& e) {
    // The message names the section's first point number, which no longer leads to a point.
    EXPECT_TRUE(e.Message().startsWith(
        QStringLiteral("Meßpunkt (1/%1) konnte nicht ermittelt werden.").arg(a->GetMPListe().GetNr(1))))
        << e.Message().toStdString();
  }
}

}  // namespace

namespace {

TEST_F(AAParts, SectionHeaderWithItsTextAndRemark) {
  tAPlatz* ap = studie->GetAktAPlatz();
  tAblaufabschnitt* a = ap->GetAblaufabschnitt(1);
  tAblauftext* text = studie->GetAblauftext(a->GetAANr());
  ASSERT_NE(text, nullptr);
  // 1130 wide at 20 a character: 56 characters a line; 80 characters give 2 lines.
  text->SetText(QString(40, u'A') + QStringLiteral(" ") + QString(39, u'B'));
  tPartOverview part(100, doc.get(), false, 1, nullptr, studie.get());
  const bool ownRemark = a->GetZusatz().GetBem().HasText();
  // The height is checked only when the section has no remark of its own, since a remark changes
  // the expected height.
  if (!ownRemark) {
    // 90 for the header plus two text lines of 45.
    EXPECT_EQ(part.GetHeight(), 90 + 2 * 45);
  }
  part.Draw();
  EXPECT_NE(Text(text->GetCode()), nullptr);
  EXPECT_NE(Text(QString(40, u'A') + QStringLiteral(" ")), nullptr);
  EXPECT_EQ(Text(QStringLiteral("Fortsetzung")), nullptr);
  const auto* pos = Text(QStringLiteral("1"));
  ASSERT_NE(pos, nullptr);
  // The position number 1 is drawn with its point at x 20.
  EXPECT_EQ(pos->Args[0], 20);
  // A continuation: "Fortsetzung", no remarks.
  log.Clear();
  tPartOverview cont(100, doc.get(), true, 1, nullptr, studie.get());
  // A continuation has the same height, because it drops the remarks and keeps the two text lines.
  EXPECT_EQ(cont.GetHeight(), 90 + 2 * 45);
  cont.Draw();
  EXPECT_NE(Text(QStringLiteral("Fortsetzung")), nullptr);
}

}  // namespace

#include "study/messpunkt.h"
#include "study/mpliste.h"

namespace {

TEST_F(AAParts, TwentyThreePointsMakeBlocksFromOneElevenAndTwentyOne) {
  // Builds a study from scratch: one text, and a work place numbered 7 with 23 points of that text
  // whose times rise by 100 each.
  auto z = std::make_unique<tZeitstudie>(true);
  tEFGCodes efg;
  z->GetAblauftextListe()->Insert(
      std::make_unique<tAblauftext>(1, QStringLiteral("K1"), QStringLiteral("Kurz"), 0, efg, 1, 1, 1, true));
  tTaluAPlatz* ap = z->AddAPlatz(7, 0, 0, QStringLiteral("AP"));
  ASSERT_NE(ap, nullptr);
  for (int i = 1; i <= 23; ++i)
    ap->GetMPListe()->Insert(std::make_unique<tTaluMesspunkt>(1, i * 100, 100, 1.0f, 1.0f, 0));
  // Rebuilding the sections groups all 23 points into one section, as the two asserts below
  // confirm.
  ap->RebuildAblaufabschnitte();
  z->SetAktAPlatz(ap);
  ASSERT_EQ(ap->GetAnzahlAblaufabschnitte(), 1);
  ASSERT_EQ(ap->GetAblaufabschnitt(1)->GetMPListe().GetAnzahl(), 23);
  for (int first : {1, 11, 21}) {
    log.Clear();
    tPartMP part(doc.get(), {mpoEZ}, first, 1, 0, z.get());
    part.Draw();
    // Blocks start at points 1, 11 and 21; the last block holds only the three points 21 to 23.
    const int cells = first == 21 ? 3 : 10;
    for (int n = first; n < first + 10; ++n) EXPECT_EQ(Text(QString::number(n)) != nullptr, n < first + cells) << n;
    // Vertical lines between the cells: one at each cell's right edge but the tenth's.
    int lines = 0;
    for (const auto& c : log.Of(QStringLiteral("MoveTo")))
      if (c.Args[1] == 0 && c.Args[0] > 100 && c.Args[0] < 1600) ++lines;
    // A full block has 9 lines between its ten cells, and the last block has one at each of its
    // three cells' right edges.
    EXPECT_EQ(lines, first == 21 ? 3 : 9) << first;
    EXPECT_EQ(Text(QStringLiteral("100")) != nullptr, true);  // every single time is 100
  }
}

}  // namespace
