/*
 * Tests how tZaAnteilCollection builds a ranked share list of time kinds from the sums held in the
 * test-access master list. The fixture writes sums into the first kinds of a group. Each test then
 * constructs a collection for one group, reads its total, calls BuildAnteile with a maximum count
 * and a minimum, and reads the entries back in order. A last test checks ConvertZANrAlt over its
 * whole input range.
 */
#include <gtest/gtest.h>

#include <vector>

#include "base/lang/languagetexts.h"
#include "study/zaanteil.h"
#include "studysupport.h"

using namespace studysupport;

namespace {

struct ZaAnteil : ::testing::Test {
  void SetUp() override { PrepareOnce(); }
  // Sums of the first kinds of the human group (trg, trv, tnb, thb, Vsv, Vsk, ...; none of
  // class 0); the others stay 0.
  void SetSums(std::initializer_list<float> sums, uint8_t g = 0) {
    // Kind numbers count from 1, so the first sum goes to kind 1, the second to kind 2, and so on.
    int n = 1;
    for (float v : sums) access.ownList.GetZA(g, n++)->Summe = v;
  }
  struct Entry {
    QString code;
    float sum;
  };
  // Copies code and sum of every entry of group g, in the order the collection holds them.
  static std::vector<Entry> Entries(const tZaAnteilCollection& c, uint8_t g = 0) {
    std::vector<Entry> out;
    for (int n = 1; n <= c.GetCount(g); ++n) out.push_back({c.GetZA(g, n)->Code, c.GetZA(g, n)->Summe});
    return out;
  }
  TestAccess access;
};

}  // namespace

TEST_F(ZaAnteil, DescendingWithTheLaterOfEqualSumsFirst) {
  // Kinds 1 to 4 get 30, 50, 50 and 10, so the total is 140; the two 50s are kinds 2 and 3, and
  // kind 3 is expected first.
  SetSums({30, 50, 50, 10});
  tZaAnteilCollection c(0, false);
  EXPECT_FLOAT_EQ(c.Summe, 140.0f);
  c.BuildAnteile(0, 10, 0.0);
  const auto e = Entries(c);
  ASSERT_EQ(e.size(), 4u);
  EXPECT_EQ(e[0].code, "tnb");
  EXPECT_EQ(e[1].code, "trv");
  EXPECT_EQ(e[2].code, "trg");
  EXPECT_EQ(e[3].code, "thb");
  EXPECT_FLOAT_EQ(e[0].sum, 50);
  EXPECT_FLOAT_EQ(e[2].sum, 30);
  EXPECT_FLOAT_EQ(e[3].sum, 10);
  // The first entry is kind 3, so its class and name come from master entry 3.
  EXPECT_EQ(c.GetKlasse(0, 1), 4);
  EXPECT_EQ(c.GetName(0, 1), access.ownList.GetName(0, 3));
  // The master list is not touched.
  EXPECT_EQ(access.ownList.GetCount(0), 19);
  // A rebuild starts afresh.
  c.BuildAnteile(0, 10, 0.0);
  EXPECT_EQ(c.GetCount(0), 4);
}

TEST_F(ZaAnteil, SmallEntriesMergeIntoTheRest) {
  SetSums({50, 40, 30, 20, 10});
  tZaAnteilCollection c(0, false);
  // With at most three entries the first two stay and the other three, 30 + 20 + 10 = 60, merge
  // into a rest entry with code " ", class 0 and text 1375 as its name.
  c.BuildAnteile(0, 3, 1.0);
  auto e = Entries(c);
  ASSERT_EQ(e.size(), 3u);
  EXPECT_FLOAT_EQ(e[0].sum, 50);
  EXPECT_FLOAT_EQ(e[1].sum, 40);
  EXPECT_EQ(e[2].code, " ");
  EXPECT_FLOAT_EQ(e[2].sum, 60);
  EXPECT_EQ(c.GetKlasse(0, 3), 0);
  EXPECT_EQ(c.GetZA(0, 3)->Name, GetLanguageText(1375));
  EXPECT_FALSE(GetLanguageText(1375).isEmpty());

  // Below the minimum from the fourth entry on.
  c.BuildAnteile(0, 10, 25.0);
  e = Entries(c);
  ASSERT_EQ(e.size(), 4u);
  EXPECT_FLOAT_EQ(e[3].sum, 30);
  EXPECT_EQ(e[3].code, " ");
}

TEST_F(ZaAnteil, ASingleSmallEntryStaysOnItsOwn) {
  SetSums({60, 50, 40, 30, 20, 5});
  tZaAnteilCollection c(0, false);
  // The last entry, 5, is below the minimum of 10, but it is the only one below, so it keeps its
  // own code rather than becoming a rest entry.
  c.BuildAnteile(0, 10, 10.0);
  const auto e = Entries(c);
  ASSERT_EQ(e.size(), 6u);
  EXPECT_FLOAT_EQ(e[5].sum, 5);
  EXPECT_NE(e[5].code, " ");
}

TEST_F(ZaAnteil, NothingToShare) {
  {
    tZaAnteilCollection c(0, false);
    EXPECT_EQ(c.Summe, 0.0f);
    c.BuildAnteile(0, 10, 0.0);
    EXPECT_EQ(c.GetCount(0), 0);
  }
  // Only the NZ kind (class 0, number 19) has time.
  access.ownList.GetZA(0, 19)->Summe = 25;
  {
    tZaAnteilCollection c(0, false);
    // Without the flag the NZ kind counts neither in the total nor among the entries; with the
    // flag set, below, it does both.
    EXPECT_EQ(c.Summe, 0.0f);
    c.BuildAnteile(0, 10, 0.0);
    EXPECT_EQ(c.GetCount(0), 0);
  }
  {
    tZaAnteilCollection c(0, true);
    EXPECT_FLOAT_EQ(c.Summe, 25.0f);
    c.BuildAnteile(0, 10, 0.0);
    ASSERT_EQ(c.GetCount(0), 1);
    EXPECT_EQ(c.GetZA(0, 1)->Code, "NZ ");
  }
  // Without a time-kind list there is nothing at all.
  access.zeitarten = nullptr;
  // With the time-kind list pointer cleared the collection stays empty even when the flag is set.
  tZaAnteilCollection none(0, true);
  none.BuildAnteile(0, 10, 0.0);
  EXPECT_EQ(none.GetCount(0), 0);
}

TEST_F(ZaAnteil, MaterialGroupIsCountedApart) {
  SetSums({7, 3}, 2);
  // Group 0's sum of 100 does not enter the group-2 collection, whose total is 7 + 3 = 10.
  SetSums({100});
  tZaAnteilCollection c(2, false);
  EXPECT_FLOAT_EQ(c.Summe, 10.0f);
  c.BuildAnteile(2, 10, 0.0);
  EXPECT_EQ(c.GetCount(2), 2);
  EXPECT_EQ(c.GetCount(0), 0);
}

TEST(ConvertZANrAlt, WholeRule) {
  // Old number -> current number of the human group, for 0..17.
  const int expected[] = {19, 1, 2, 2, 3, 4, 5, 6, 7, 8, 9, 10, 13, 17, 18, 3, 8, 19};
  for (int nr = 0; nr < 18; ++nr) EXPECT_EQ(ConvertZANrAlt(static_cast<uint8_t>(nr)), expected[nr]) << nr;
  // Every number from 18 upward maps to 19.
  for (int nr : {18, 19, 100, 255}) EXPECT_EQ(ConvertZANrAlt(static_cast<uint8_t>(nr)), 19) << nr;
}
