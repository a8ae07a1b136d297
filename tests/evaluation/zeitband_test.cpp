// Bands, legend and the screen scale helpers of the time-band chart.
#include "evaluation/zeitband.h"

#include <gtest/gtest.h>

#include "evaluationsupport.h"
#include "frame/colorallocation.h"
#include "masterdata/transferable.h"
#include "study/ablauftext.h"
#include "study/aplatz.h"
#include "study/aplatzliste.h"
#include "study/messpunkt.h"
#include "study/mpliste.h"
#include "study/zeitstudie.h"

namespace {

using evalsupport::Evaluation;

struct Punkt {
  uint16_t nr;
  int32_t fz;       // running time; a single time of 0 or less comes from an equal or smaller value
  int16_t link = 0;  // chain link to this position (with interruption mark 1), 0 for none
};

// Adds the points to the work place.
void Fill(tAPlatz* ap, const std::vector<Punkt>& punkte) {
  // Points go in first. Links are set in a second pass on positions counted from 1, each with
  // interruption mark 1.
  for (const Punkt& p : punkte) ap->AddMesspunkt(std::make_unique<tTaluMesspunkt>(p.nr, p.fz, 100, 1.0f, 1.0f, 0), 0);
  for (size_t i = 0; i < punkte.size(); ++i)
    if (punkte[i].link) ap->GetMPListe()->SetVerkettung(static_cast<int>(i + 1), punkte[i].link, 1, 1, 1.0f);
}

struct Seg {
  uint16_t nr;
  double dauer;
  bool operator==(const Seg&) const = default;
};
// Also checks that each element's Index matches its position in the band.
std::vector<Seg> Segments(const tZeitBandElemente& b) {
  std::vector<Seg> out;
  for (int i = 0; i < b.GetCount(); ++i) {
    EXPECT_EQ(b.GetElement(i)->Index, i);
    out.push_back({b.GetElement(i)->Nummer, b.GetElement(i)->Dauer});
  }
  return out;
}
// Lets gtest print a Seg when a comparison fails.
void PrintTo(const Seg& s, std::ostream* os) { *os << "{" << s.nr << ", " << s.dauer << "}"; }

struct BandCase {
  const char* name;
  std::vector<Punkt> punkte;
  bool merge;
  std::vector<Seg> expected;
};

TEST_F(Evaluation, ZeitbandBuildsOneSegmentPerPointOrMergedChain) {
  // Trace of the second case: running times 5, 5, 3 and 10 give single times 5, 0, -2 and 7. Point
  // 4 is measured from the smaller running time 3, which is why it gets 7.
  const std::vector<BandCase> cases = {
      {"no points", {}, false, {}},
      {"zero and negative single times give no segment",
       {{1, 5}, {2, 5}, {3, 3}, {4, 10}},
       false,
       {{1, 5}, {4, 7}}},
      {"without merging a chain stays apart",
       {{1, 10, 2}, {2, 25, 3}, {3, 30}, {4, 40}},
       false,
       {{1, 10}, {2, 15}, {3, 5}, {4, 10}}},
      {"a chain linked position by position becomes one segment with the first number",
       {{1, 10, 2}, {2, 25, 3}, {3, 30}, {4, 40}},
       true,
       {{1, 30}, {4, 10}}},
      {"a link that skips a position ends the merge",
       {{1, 10, 2}, {2, 25, 4}, {3, 30}, {4, 40}},
       true,
       {{1, 25}, {3, 5}, {4, 10}}},
      {"merged single times below 1 are not added",
       {{1, 10, 2}, {2, 8, 3}, {3, 12}},
       true,
       {{1, 14}}},
      {"a chain at the last position ends there",
       {{1, 10}, {2, 20, 3}},
       true,
       {{1, 10}, {2, 10}}},
  };
  for (const BandCase& c : cases) {
    SCOPED_TRACE(c.name);
    tZeitstudie z(true);
    Fill(z.GetAktAPlatz(), c.punkte);
    tZeitBandElemente band(z.GetAktAPlatz(), c.merge);
    EXPECT_EQ(Segments(band), c.expected);
    double sum = 0;
    for (const Seg& s : c.expected) sum += s.dauer;
    // The band total equals the sum of its segment durations.
    EXPECT_DOUBLE_EQ(band.Summe, sum);
    EXPECT_EQ(band.GetElement(-1), nullptr);
    EXPECT_EQ(band.GetElement(band.GetCount()), nullptr);
    // Rebuilding with the other setting and back gives the same band.
    band.Build(!c.merge);
    band.Build(c.merge);
    EXPECT_EQ(Segments(band), c.expected);
  }
}

TEST_F(Evaluation, ZeitbandKeepsEmptyWorkPlacesAndFindsTheLongestBand) {
  tZeitstudie z(true);
  Fill(z.GetAktAPlatz(), {{1, 30}, {2, 50}});
  z.AddAPlatz(2, 0, 0, QStringLiteral("leer"));
  Fill(z.AddAPlatz(3, 1, 0, QStringLiteral("AP3")), {{3, 70}});
  // Band indexes start at 0, and an empty work place keeps its band with no elements.
  tZeitBaender bands(&z.GetAPlatzListe(), false);
  ASSERT_EQ(bands.GetCount(), 3);
  EXPECT_EQ(bands.GetBand(1)->GetCount(), 0);
  EXPECT_EQ(bands.GetBand(1)->APlatz, z.GetAPlatzListe().GetAPlatz(2));
  // The longest band is work place 3's with 70, against 50 for the first.
  EXPECT_DOUBLE_EQ(bands.GetMaxSumme(), 70);
  EXPECT_EQ(bands.GetBand(3), nullptr);
  EXPECT_EQ(bands.GetBand(-1), nullptr);
  tZeitBaender none(nullptr, false);
  EXPECT_EQ(none.GetCount(), 0);
  EXPECT_DOUBLE_EQ(none.GetMaxSumme(), 0);
}

TEST_F(Evaluation, ZeitbandLegendIsAscendingUniqueAndCoversTheGivenBands) {
  tZeitstudie z(true);
  z.GetAblauftextListe()->Insert(
      std::make_unique<tAblauftext>(7, QStringLiteral("C7"), QStringLiteral("Greifen"), 0, tEFGCodes{}, 1, 1, 1, true));
  // Number 7 appears twice and gets one legend entry.
  Fill(z.GetAktAPlatz(), {{7, 10}, {3, 20}, {7, 30}, {5, 40}});
  Fill(z.AddAPlatz(2, 1, 0, QStringLiteral("AP2")), {{9, 10}, {1, 20}});
  z.AddAPlatz(3, 2, 0, QStringLiteral("AP3"));
  tZeitBaender bands(&z.GetAPlatzListe(), false);
  tLegende legend(&bands, &z);

  auto numbers = [&] {
    std::vector<int> out;
    for (int i = 0; i < legend.GetCount(); ++i) out.push_back(legend.GetEntry(i)->Nummer);
    return out;
  };
  // Build(0, 1) takes only band 0's numbers, sorted ascending. Only 7 has a sequence text; 3 gets
  // an empty one.
  legend.Build(0, 1);
  EXPECT_EQ(numbers(), (std::vector<int>{3, 5, 7}));
  EXPECT_EQ(legend.FindNummer(7)->Text, QStringLiteral("Greifen"));
  EXPECT_EQ(legend.FindNummer(3)->Text, QString());
  EXPECT_EQ(legend.FindNummer(9), nullptr);
  // The lists are those of all work places, whatever the range.
  EXPECT_EQ(legend.Lists, 0b111);
  EXPECT_EQ(legend.GetListCount(), 3);

  // Build(1, 20) reaches past the last band and gives bands 1 and 2. Build(-1, 0) takes all bands.
  legend.Build(1, 20);
  EXPECT_EQ(numbers(), (std::vector<int>{1, 9}));
  legend.Build(-1, 0);
  EXPECT_EQ(numbers(), (std::vector<int>{1, 3, 5, 7, 9}));
  EXPECT_EQ(legend.GetEntry(5), nullptr);
}

TEST(Zeitband, LegendeGenutztKeepsNumbersOnceInOrder) {
  const tLegendeElement a(4, {}), b(2, {}), c(9, {}), a2(4, QStringLiteral("x"));
  // Compare orders by number only and ignores the text. A null on either side gives 1.
  EXPECT_EQ(tLegendeGenutzt::Compare(&a, &b), 1);
  EXPECT_EQ(tLegendeGenutzt::Compare(&b, &a), -1);
  EXPECT_EQ(tLegendeGenutzt::Compare(&a, &a2), 0);
  EXPECT_EQ(tLegendeGenutzt::Compare(nullptr, &a), 1);
  EXPECT_EQ(tLegendeGenutzt::Compare(&a, nullptr), 1);
  tLegendeGenutzt used;
  EXPECT_TRUE(used.Insert(&a));
  EXPECT_TRUE(used.Insert(&c));
  EXPECT_TRUE(used.Insert(&b));
  // Insert rejects an equal number and null, and keeps the entries ascending.
  EXPECT_FALSE(used.Insert(&a2));
  EXPECT_FALSE(used.Insert(nullptr));
  ASSERT_EQ(used.GetCount(), 3);
  EXPECT_EQ(used.At(0), &b);
  EXPECT_EQ(used.At(1), &a);
  EXPECT_EQ(used.At(2), &c);
}

TEST(Zeitband, FaktorRangeAndUnits) {
  // From the table: the upper factor is 10 at least and 10000 at most. 99 falls to 90 and 3456
  // falls to 3000.
  const std::vector<std::pair<double, int>> cases = {
      {0, 10}, {10.4, 10}, {11, 10}, {99, 90}, {3456, 3000}, {10000, 10000}, {10001, 10000}, {123456, 10000}};
  for (const auto& [summe, hi] : cases) EXPECT_EQ(ZeitbandFaktorHi(summe), hi) << summe;
  // Unit factors by index: 1, 0.6, 0.01 and 1/6000. Index 7 falls back to 1.
  EXPECT_DOUBLE_EQ(ZeitbandUnitFactor(0), 1);
  EXPECT_DOUBLE_EQ(ZeitbandUnitFactor(1), 0.6);
  EXPECT_DOUBLE_EQ(ZeitbandUnitFactor(2), 0.01);
  EXPECT_DOUBLE_EQ(ZeitbandUnitFactor(3), 1.0 / 6000);
  EXPECT_DOUBLE_EQ(ZeitbandUnitFactor(7), 1);
}

TEST_F(Evaluation, ZeitbandFaktorErrorCentresTheBoundsUnderTheRangeText) {
  QString range;
  GetRangeErrorText(range);
  ASSERT_FALSE(range.isEmpty());
  // The text is the range text, a blank line and the bounds line.
  const QString text = ZeitbandFaktorFehlerText(1, 3000);
  const QStringList lines = text.split(QLatin1Char('\n'));
  ASSERT_EQ(lines.size(), 3);
  EXPECT_EQ(lines[0], range);
  EXPECT_EQ(lines[1], QString());
  EXPECT_EQ(lines[2].trimmed(), QStringLiteral("1  <=  X  <=  3000"));
  // Only when the range text is longer than 18 characters is the bounds line padded to its width
  // and centred within one character.
  if (range.size() > 18) {
    EXPECT_EQ(lines[2].size(), range.size());
    EXPECT_LE(std::abs((lines[2].size() - lines[2].trimmed().size()) / 2 - lines[2].indexOf(QLatin1Char('1'))), 1);
  }
}

TEST_F(Evaluation, ZeitbandSegmentColourNeedsUserColoursTextAndAllocation) {
  tZeitstudie z(true);
  z.GetAblauftextListe()->Insert(
      std::make_unique<tAblauftext>(4, QStringLiteral("C"), QStringLiteral("T"), 0, tEFGCodes{}, 2, 3, 1, true));
  tZAListe& liste = *access.zeitarten;
  liste.Farben = std::make_unique<tColorAllocations>();
  // Only list 1, through the key GetColorKey(1, 3) registered here, resolves to a colour.
  liste.Farben->Add(std::make_unique<tColorAllocation>(tZAListe::GetColorKey(1, 3), 0x00FF00, 2));
  // Without the user-colour flag no colour is returned, even for a known text.
  EXPECT_FALSE(SegmentColour(&z, false, 4, 1).has_value());
  EXPECT_FALSE(SegmentColour(&z, true, 5, 1).has_value());  // no such text
  EXPECT_FALSE(SegmentColour(&z, true, 4, 0).has_value());  // no colour for kind 2 of list 0
  const auto c = SegmentColour(&z, true, 4, 1);
  ASSERT_TRUE(c.has_value());
  EXPECT_EQ(c->Color, 0x00FF00u);
  EXPECT_EQ(c->HatchStyle, 2);
}

}  // namespace
