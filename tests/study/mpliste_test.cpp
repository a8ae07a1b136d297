/*
 * Checks the point lists tMPListe and tTaluMPListe. Positions are 1-based, and single times (EZ)
 * are the differences between the cumulative FZ values in the current order. A point's link field
 * chains it to a later position, and times, ratings, workers and quantity are summed or weighed
 * along that chain. The lists switch between FZ order and a stable AA order; before re-sorting
 * they save the single times, and RecalcFZ uses them to rebuild FZ. The stored forms of both list
 * generations are checked, along with damaged streams, conversion of an old list and overflow. The
 * helpers below build lists and read them out in position order.
 */
#include <gtest/gtest.h>

#include <vector>

#include "base/fields/beschreibung.h"
#include "base/stream/exceptions.h"
#include "common/testsupport.h"
#include "masterdata/zusatzdaten.h"
#include "study/mpliste.h"
#include "studysupport.h"

using namespace studysupport;

namespace {

struct MPListe : ::testing::Test {
  void SetUp() override { PrepareOnce(); }
  TestAccess access;
};

// A list of full points with the given FZ values and AA numbers 1, 2, 3, ...
std::unique_ptr<tTaluMPListe> MakeList(std::initializer_list<int32_t> fz) {
  // The two numbers are limit and delta, as Limit() and Delta() show in ConvertingAnOldList. Each
  // point gets LG 0, AK and BZM 1 and remark number 0.
  auto list = std::make_unique<tTaluMPListe>(10, 10);
  uint16_t aa = 1;
  for (int32_t v : fz) list->Insert(std::make_unique<tTaluMesspunkt>(aa++, v, 0, 1.0f, 1.0f, 0));
  return list;
}

std::vector<int32_t> FZs(const tMPListe& l) {
  std::vector<int32_t> out;
  // Positions run from 1 to Count, not from 0.
  for (int i = 1; i <= l.Count(); ++i) out.push_back(l.GetMesspunkt(i)->FZ);
  return out;
}

std::vector<int32_t> EZs(const tMPListe& l) {
  std::vector<int32_t> out;
  for (int i = 1; i <= l.Count(); ++i) out.push_back(l.GetEZ(i));
  return out;
}

std::vector<int> AANrs(const tMPListe& l) {
  std::vector<int> out;
  for (int i = 1; i <= l.Count(); ++i) out.push_back(l.GetMesspunkt(i)->GetAANr());
  return out;
}

// The link holds the 1-based position of the target point.
void Link(tMPListe& l, int from, int to) { l.GetMesspunkt(from)->SetVerkettung(static_cast<int16_t>(to)); }

}  // namespace

TEST_F(MPListe, SingleTimesAndZeroTimes) {
  auto list = MakeList({100, 250, 250, 400});
  // The first point's EZ is its own FZ and each later one is FZ minus the previous FZ; the
  // repeated 250 gives 0. The sum with hand-entered points included equals the last FZ, 400.
  EXPECT_EQ(EZs(*list), (std::vector<int32_t>{100, 150, 0, 150}));
  EXPECT_EQ(list->GetLetzteFZ(), 400);
  EXPECT_EQ(list->GetSummeEZ(true), 400);
  list->RemoveNullzeiten();
  EXPECT_EQ(FZs(*list), (std::vector<int32_t>{100, 250, 400}));
  // Only the point with EZ 0 (AA 3) is removed.
  EXPECT_EQ(AANrs(*list), (std::vector<int>{1, 2, 4}));

  auto one = MakeList({77});
  EXPECT_EQ(one->GetEZ(1), 77);
  EXPECT_EQ(one->GetLetzteFZ(), 77);
  auto none = MakeList({});
  EXPECT_EQ(none->GetLetzteFZ(), 0);
  // Position 0 and positions above Count return nullptr, and GetEZ returns 0 for them.
  EXPECT_EQ(none->GetMesspunkt(1), nullptr);
  EXPECT_EQ(one->GetMesspunkt(0), nullptr);
  EXPECT_EQ(one->GetMesspunkt(2), nullptr);
  EXPECT_EQ(one->GetEZ(2), 0);

  // A first point with FZ 0 has single time 0 and goes as well.
  auto zero = MakeList({0, 0, 50});
  // The EZs are 0, 0 and 50, so both leading points go.
  zero->RemoveNullzeiten();
  EXPECT_EQ(FZs(*zero), (std::vector<int32_t>{50}));
}

TEST_F(MPListe, SumLeavesHandEnteredPointsOutOnRequest) {
  auto list = MakeList({100, 250, 400});
  list->GetMesspunkt(2)->SetHandeingabeKennung(8);
  EXPECT_EQ(list->GetSummeEZ(true), 400);
  // Leaving out point 2 (kind 8, EZ 150) gives 400 - 150 = 250.
  EXPECT_EQ(list->GetSummeEZ(false), 250);
}

TEST_F(MPListe, ChainWalksOnlyForward) {
  auto list = MakeList({10, 30, 60, 100, 150});  // single times 10, 20, 30, 40, 50
  Link(*list, 2, 5);
  Link(*list, 5, 3);
  // The walk follows a link only to a later position, so the link 5→3 ends it.
  EXPECT_EQ(list->GetEZKette(2), 20 + 50);  // 2 and 5; 3 lies behind 5
  EXPECT_EQ(list->GetEZKette(1), 10);
  // Positions outside 1..Count give 0.
  EXPECT_EQ(list->GetEZKette(0), 0);
  EXPECT_EQ(list->GetEZKette(6), 0);
  // A link beyond the end ends the walk after the last valid point.
  Link(*list, 1, 40);
  EXPECT_EQ(list->GetEZKette(1), 10);
  // A point that links to itself does not loop.
  Link(*list, 4, 4);
  EXPECT_EQ(list->GetEZKette(4), 40);
}

TEST_F(MPListe, DeletingMovesLinksDown) {
  auto list = MakeList({10, 20, 30, 40, 50});
  Link(*list, 1, 4);
  Link(*list, 2, 3);
  // Links above the deleted position drop by one (1→4 becomes 1→3), and the link to the deleted
  // point drops too (2→3 becomes 2→2). Point 3, formerly 4, never had a link and stays at 0.
  list->DeleteMesspunkt(3);
  ASSERT_EQ(list->Count(), 4);
  EXPECT_EQ(list->GetMesspunkt(1)->GetVerkettung(), 3);
  EXPECT_EQ(list->GetMesspunkt(2)->GetVerkettung(), 2);
  EXPECT_EQ(list->GetMesspunkt(3)->GetVerkettung(), 0);
  EXPECT_EQ(list->GetEZKette(2), list->GetEZ(2));  // visits only 2 now
  list->DeleteMesspunkt(0);
  // Both positions are outside 1..4, so nothing is deleted.
  list->DeleteMesspunkt(5);
  EXPECT_EQ(list->Count(), 4);
}

TEST_F(MPListe, RatingAlongAChain) {
  auto list = MakeList({60, 100});  // single times 60 and 40
  Link(*list, 1, 2);
  list->GetMesspunkt(1)->LG = 110;
  list->GetMesspunkt(2)->LG = 90;
  // The rating is weighted by EZ: (110·60 + 90·40) / 100 = 102. Class 2 does not use the points'
  // own LG, so each counts as 100.
  EXPECT_FLOAT_EQ(list->GetLGKette(1, 0), 102.0f);
  EXPECT_FLOAT_EQ(list->GetLGKette(1, 2), 100.0f);
  EXPECT_FLOAT_EQ(list->GetLGKette(1, 14), 100.0f);
  access.lgWirktAufTw = true;
  EXPECT_FLOAT_EQ(list->GetLGKette(1, 14), 102.0f);
  EXPECT_FLOAT_EQ(list->GetLGKette(2, 0), 90.0f);
  // Point 1 got its LG by direct assignment, so its own-rating bit is clear. The chain counts as
  // set once point 2 has the bit, and position 3 is outside the list.
  EXPECT_FALSE(list->IsLGGesetztKette(1));
  list->GetMesspunkt(2)->SetLGGesetzt(true);
  EXPECT_TRUE(list->IsLGGesetztKette(1));
  EXPECT_FALSE(list->IsLGGesetztKette(3));

  // Only the second part carries a rating: that rating, weighted over its own time.
  list->GetMesspunkt(1)->LG = 0;
  // Only point 2 counts: 90·40 / 40 = 90.
  EXPECT_FLOAT_EQ(list->GetLGKette(1, 0), 90.0f);
  list->GetMesspunkt(2)->LG = 0;
  EXPECT_FLOAT_EQ(list->GetLGKette(1, 0), 0.0f);

  // Rated parts without time: the last rating, no division by zero.
  auto still = MakeList({0, 0});
  Link(*still, 1, 2);
  still->GetMesspunkt(1)->LG = 80;
  still->GetMesspunkt(2)->LG = 120;
  // Both EZs are 0, so the last rating in the chain is returned.
  EXPECT_FLOAT_EQ(still->GetLGKette(1, 0), 120.0f);
}

TEST_F(MPListe, WorkersAndQuantityAlongAChain) {
  auto list = MakeList({10, 20, 30});
  Link(*list, 1, 2);
  Link(*list, 2, 3);
  list->GetMesspunkt(1)->SetBZM(4);
  list->GetMesspunkt(2)->SetBZM(5);
  list->GetMesspunkt(3)->SetBZM(0);
  list->GetMesspunkt(1)->SetAK(2);
  list->GetMesspunkt(2)->SetAK(0);
  list->GetMesspunkt(3)->SetAK(0);
  // Along the chain 1-2-3, BZM values 4, 5, 0 give 5 and AK values 2, 0, 0 give 2; starting at 2
  // gives AK 0.
  EXPECT_FLOAT_EQ(list->GetBZMKette(1), 5.0f);
  EXPECT_FLOAT_EQ(list->GetAKKette(1), 2.0f);
  EXPECT_FLOAT_EQ(list->GetAKKette(2), 0.0f);
  EXPECT_FLOAT_EQ(list->GetBZMKette(9), 0.0f);
}

TEST_F(MPListe, SetVerkettungConvertsAPlainPoint) {
  tMPListe list(5, 5);
  list.Insert(std::make_unique<tMesspunkt>(3, 100, 0, 0x05));
  list.GetMesspunkt(1)->LG = 95;  // a rating that is not its own
  list.Insert(std::make_unique<tAkBzmMesspunkt>(4, 200, 0, 0, 7.0f, 3.0f));
  // The arguments are position, link target, mark, AK and BZM. A plain point is replaced by a
  // tAkBzmMesspunkt that keeps its AA, FZ, LG and flags.
  list.SetVerkettung(1, 2, 1, 2, 1.5f);
  const auto* p = dynamic_cast<const tAkBzmMesspunkt*>(list.GetMesspunkt(1));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->GetAANr(), 3);
  EXPECT_EQ(p->FZ, 100);
  EXPECT_EQ(p->LG, 95);
  EXPECT_EQ(p->Flags, 0x05 | kMPFlagUBA);  // own-rating bit still clear
  EXPECT_FLOAT_EQ(p->GetAK(), 2.0f);
  EXPECT_FLOAT_EQ(p->GetBZM(), 1.5f);
  EXPECT_EQ(p->GetVerkettung(), 2);
  EXPECT_EQ(p->GetUBKennung(), 1);

  // The point already has workers, so the AK and BZM arguments are ignored and only the link and
  // mark change.
  list.SetVerkettung(2, 0, 3, 9, 9.0f);
  EXPECT_FLOAT_EQ(list.GetMesspunkt(2)->GetAK(), 7.0f);
  EXPECT_FLOAT_EQ(list.GetMesspunkt(2)->GetBZM(), 3.0f);
  EXPECT_EQ(list.GetMesspunkt(2)->GetUBKennung(), 3);
  list.SetVerkettung(3, 1, 1, 1, 1);  // outside: nothing
  EXPECT_EQ(list.Count(), 2);
}

TEST_F(MPListe, StandardRatingFillsOnlyPointsWithoutOwnRating) {
  auto list = MakeList({10, 20});
  list->GetMesspunkt(2)->LG = 120;
  list->GetMesspunkt(2)->SetLGGesetzt(true);
  // Only points without the own-rating bit get 95, and the bit stays clear on them.
  list->SetStandardLG(95);
  EXPECT_EQ(list->GetMesspunkt(1)->LG, 95);
  EXPECT_FALSE(list->GetMesspunkt(1)->IsLGGesetzt());
  EXPECT_EQ(list->GetMesspunkt(2)->LG, 120);
}

TEST_F(MPListe, OrderByAANumberAndBack) {
  auto list = std::make_unique<tTaluMPListe>(10, 10);
  const int aa[] = {5, 2, 5, 1, 2};
  int32_t fz = 0;
  for (int a : aa) {
    // FZ runs 50, 70, 120, 130, 150 for AA 5, 2, 5, 1, 2.
    fz += 10 * a;
    list->Insert(std::make_unique<tTaluMesspunkt>(static_cast<uint16_t>(a), fz, 0, 1.0f, 1.0f, 0));
  }
  // Interruption bit B must not take part in the AA order.
  list->GetMesspunkt(2)->SetUBKennung(2);
  const std::vector<int32_t> recorded = FZs(*list);
  const std::vector<int32_t> single = EZs(*list);

  list->SetIndex(mpiAA);
  EXPECT_EQ(list->GetIndex(), mpiAA);
  EXPECT_EQ(AANrs(*list), (std::vector<int>{1, 2, 2, 5, 5}));
  // Stable: equal numbers keep their recording order.
  EXPECT_EQ(FZs(*list), (std::vector<int32_t>{recorded[3], recorded[1], recorded[4], recorded[0],
                                              recorded[2]}));
  // The single times of recording order were saved before the re-sort.
  const auto* first = static_cast<const tTaluMesspunkt*>(list->GetMesspunkt(1));
  // The first point in AA order is recorded point 4, whose single time was 130 - 120 = 10.
  EXPECT_EQ(first->SavedEZ, single[3]);

  int pos = -1;
  const uint16_t key = 2;
  EXPECT_TRUE(list->search(&key, pos));
  EXPECT_EQ(list->GetMesspunkt(pos + 1)->GetAANr(), 2);
  const uint16_t absent = 3;
  EXPECT_FALSE(list->search(&absent, pos));
  // search reports 0-based positions; a missing key leaves pos at the slot where it would go,
  // after the two 2s in [1, 2, 2, 5, 5].
  EXPECT_EQ(pos, 3);

  // The same index again does not re-sort.
  list->GetMesspunkt(1)->Nummer = 0x8009;
  list->SetIndex(mpiAA);
  EXPECT_EQ(list->GetMesspunkt(1)->GetAANr(), 9);
  // Restores AA 1 so that later order checks see the original numbers.
  list->GetMesspunkt(1)->Nummer = 0x8001;

  list->SetIndex(mpiFZ);
  EXPECT_EQ(FZs(*list), recorded);
  EXPECT_EQ(AANrs(*list), (std::vector<int>{5, 2, 5, 1, 2}));
}

TEST_F(MPListe, RecalcFZRebuildsCumulativeTimesInTheNewOrder) {
  auto list = MakeList({100, 250, 250, 400});  // AA 1..4; single times 100, 150, 0, 150
  list->GetMesspunkt(1)->Nummer = 0x8003;
  list->GetMesspunkt(3)->Nummer = 0x8001;
  // RecalcFZ accumulates the saved single times in the current order: 0, 150, 100, 150 give 0,
  // 150, 250, 400. Passing true also drops the zero-time point.
  list->SetIndex(mpiAA);  // order: old 3 (EZ 0), 2 (150), 1 (100), 4 (150)
  list->RecalcFZ(false);
  EXPECT_EQ(FZs(*list), (std::vector<int32_t>{0, 150, 250, 400}));
  list->RecalcFZ(true);
  EXPECT_EQ(FZs(*list), (std::vector<int32_t>{150, 250, 400}));
}

TEST_F(MPListe, InvalidIndexRaises) {
  auto list = MakeList({10});
  try {
    list->SetIndex(static_cast<tMPIndex>(2));
    FAIL();
  } catch (const EDevException& e) {
    EXPECT_EQ(e.Message(), "Ungültiger Meßpunktlistenindex \"2\".");
  }
  // When the debug setting reads true, the message adds the method name; the source is reset to
  // nullptr afterward so that later tests are not affected.
  SetDebugSettingSource([] { return true; });
  try {
    list->SetIndex(static_cast<tMPIndex>(7));
    FAIL();
  } catch (const EDevException& e) {
    EXPECT_EQ(e.Message(), "Ungültiger Meßpunktlistenindex \"7\" (tMPListe.SetIndex).");
  }
  SetDebugSettingSource(nullptr);
  // A rejected index leaves the current index unchanged.
  EXPECT_EQ(list->GetIndex(), mpiFZ);
}

TEST_F(MPListe, HandEnteredPointsAtTheEnd) {
  struct Case {
    std::vector<int> kinds;
    int expected;
  };
  const Case cases[] = {{{}, 0},        {{0, 0, 8, 8}, 2}, {{0, 8, 0}, 0},
                        {{8, 0, 0}, 3}, {{0, 0, 0}, 0},    {{8}, 1}};
  for (const Case& c : cases) {
    tTaluMPListe list(10, 10);
    int32_t fz = 0;
    for (int k : c.kinds) {
      const auto aa = static_cast<uint16_t>(10 - fz / 10);  // descending, so AA order reverses
      fz += 10;
      auto p = std::make_unique<tTaluMesspunkt>(aa, fz, 0, 1.0f, 1.0f, 0);
      p->SetHandeingabeKennung(static_cast<uint16_t>(k));
      list.Insert(std::move(p));
    }
    list.SetIndex(mpiAA);
    // Each case lists the hand-entry kinds in recording order, with the expected count beside it.
    // The call must leave the AA index in place.
    EXPECT_EQ(list.GetAnzahlHandeingabeEnde(), c.expected) << c.kinds.size();
    EXPECT_EQ(list.GetIndex(), mpiAA);
  }
  // Old points know no input kind: the error leaves with the index restored.
  tMPListe old(5, 5);
  old.Insert(std::make_unique<tMesspunkt>(2, 10, 0, 0));
  old.Insert(std::make_unique<tMesspunkt>(1, 20, 0, 0));
  old.SetIndex(mpiAA);
  EXPECT_THROW(old.GetAnzahlHandeingabeEnde(), Exception);
  EXPECT_EQ(old.GetIndex(), mpiAA);
  // The order is unchanged as well: AA 1 is still first.
  EXPECT_EQ(old.GetMesspunkt(1)->GetAANr(), 1);
}

// ---------------------------------------------------------------- stored forms

TEST_F(MPListe, FirstGenerationListMixesPointClasses) {
  tMPListe list(4, 2);
  list.Insert(std::make_unique<tMesspunkt>(1, 100, 90, 0));
  list.Insert(std::make_unique<tAkBzmMesspunkt>(2, 250, 0, 0, 2.0f, 1.5f));
  list.Insert(std::make_unique<tMesspunkt>(3, 400, 0, 0x01));
  list.Reserve32 = 0xA1B2C3D4;
  list.Reserve16 = 0x0102;
  // The list stores u16 count, limit and delta, then each point in its own layout with no tag,
  // then Reserve32 and Reserve16. The first point's LG 90 sets flag 0x80, and bit 15 of 0x8002
  // marks the point with workers.
  const QByteArray expected = u16(3) + u16(4) + u16(2) +                               //
                              u16(1) + u32(100) + u8(90) + u8(0x80) +                  //
                              u16(0x8002) + u32(250) + u8(0) + u8(0) + u16(0) + u16(2) + f32(1.5f) +
                              u16(3) + u32(400) + u8(0) + u8(0x01) +                   //
                              u32(0xA1B2C3D4) + u16(0x0102);
  EXPECT_EQ(StoreBytes(list), expected);
  EXPECT_EQ(PutBytes(list), u16(20017) + expected);

  tTVMemoryStream s;
  s.SetData(u16(20017) + expected);
  auto back = s.GetAs<tMPListe>();
  ASSERT_TRUE(back);
  EXPECT_EQ(s.Status, 0);
  ASSERT_EQ(back->Count(), 3);
  EXPECT_EQ(typeid(*back->GetMesspunkt(1)), typeid(tMesspunkt));
  EXPECT_EQ(typeid(*back->GetMesspunkt(2)), typeid(tAkBzmMesspunkt));
  // Loading builds each point's class from its stored number, so the mixed classes come back.
  EXPECT_EQ(typeid(*back->GetMesspunkt(3)), typeid(tMesspunkt));
  EXPECT_EQ(back->Reserve32, 0xA1B2C3D4u);
  EXPECT_EQ(back->Reserve16, 0x0102);
  EXPECT_EQ(StoreBytes(*back), expected);
}

TEST_F(MPListe, CurrentListRoundTripKeepsTheSupplement) {
  tTaluMPListe list(10, 5);
  auto p = std::make_unique<tTaluMesspunkt>(1, 100, 0, 1.0f, 1.0f, 0);
  auto bem = std::make_unique<tBeschreibung>();
  for (char c : QByteArray("Ergänzung ab")) bem->AddChar(static_cast<uint8_t>(c));
  bem->AddChar(0);
  p->GetZusatz().SetBem(std::move(bem));
  list.Insert(std::move(p));
  list.Insert(std::make_unique<tTaluMesspunkt>(2, 200, 0, 1.0f, 1.0f, 0));

  const QByteArray data = PutBytes(list);
  // The current list starts with 21004 and count, limit and delta, and writes each point with its
  // own 21003 ahead of it. It ends with Reserve32 and Reserve16, here both zero.
  EXPECT_EQ(data.left(8), u16(21004) + u16(2) + u16(10) + u16(5));
  EXPECT_EQ(data.mid(8, 2), u16(21003));
  EXPECT_EQ(data.right(6), u32(0) + u16(0));

  tTVMemoryStream s;
  s.SetData(data);
  auto back = s.GetAs<tTaluMPListe>();
  ASSERT_TRUE(back);
  EXPECT_EQ(s.Status, 0);
  ASSERT_EQ(back->Count(), 2);
  const auto* first = dynamic_cast<const tTaluMesspunkt*>(back->GetMesspunkt(1));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetZusatz().GetBem().Bytes(), QByteArray("Ergänzung ab") + '\0');
  EXPECT_EQ(PutBytes(*back), data);
}

TEST_F(MPListe, ConvertingAnOldList) {
  tMPListe old(7, 3);
  old.Insert(std::make_unique<tMesspunkt>(1, 100, 90, 0));
  old.Insert(std::make_unique<tAkBzmMesspunkt>(2, 250, 0, 0, 2.0f, 1.5f));
  old.Reserve32 = 5;
  old.Reserve16 = 6;
  const QByteArray before = StoreBytes(old);
  auto list = tTaluMPListe::CreateFrom(old);
  // Converting copies the old list and leaves it unchanged.
  EXPECT_EQ(StoreBytes(old), before);
  EXPECT_EQ(list->Limit(), 7);
  EXPECT_EQ(list->Delta(), 3);
  EXPECT_EQ(list->Reserve32, 5u);
  EXPECT_EQ(list->Reserve16, 6);
  ASSERT_EQ(list->Count(), 2);
  for (int i = 1; i <= 2; ++i) {
    const auto* p = dynamic_cast<const tTaluMesspunkt*>(list->GetMesspunkt(i));
    ASSERT_NE(p, nullptr);
    // Every converted point comes back with hand-entry kind 3.
    EXPECT_EQ(p->GetHandeingabeKennung(), 3);
    EXPECT_EQ(p->FZ, old.GetMesspunkt(i)->FZ);
  }
  EXPECT_FLOAT_EQ(list->GetMesspunkt(2)->GetAK(), 2.0f);
}

TEST_F(MPListe, DamagedListsLeaveTheStatusSet) {
  // A count that runs past the end of the data: the complete points stay, nothing else.
  {
    // The count says 5, but the data holds one complete plain point followed by only the number
    // and FZ of a second.
    const QByteArray data = u16(20017) + u16(5) + u16(5) + u16(5) + u16(1) + u32(100) + u8(0) +
                            u8(0) + u16(2) + u32(200);
    tTVMemoryStream s;
    s.SetData(data);
    auto back = s.GetAs<tMPListe>();
    EXPECT_NE(s.Status, 0);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Count(), 1);
    EXPECT_EQ(back->GetMesspunkt(1)->FZ, 100);
  }
  // A count beyond what any list can hold.
  {
    tTVMemoryStream s;
    // OverflowRaises shows that 16380 points fill a list, so a count of 20000 cannot load; any
    // list returned must be empty.
    s.SetData(u16(21004) + u16(20000) + u16(20000) + u16(5));
    auto back = s.GetAs<tTaluMPListe>();
    EXPECT_NE(s.Status, 0);
    if (back) {
      EXPECT_EQ(back->Count(), 0);
    }
  }
  // An object that is no point inside the current list.
  {
    tBeschreibung text;
    tTVMemoryStream s;
    s.WriteU16(21004);
    s.WriteU16(1);
    s.WriteU16(1);
    s.WriteU16(1);
    // A description object stands where a point is expected.
    s.Put(&text);
    s.WriteU32(0);
    s.WriteU16(0);
    // The stream is rewound so that GetAs reads from the start of what was just written.
    s.SetPosition(0);
    auto back = s.GetAs<tTaluMPListe>();
    EXPECT_EQ(s.Status, streamstatus::ReadError);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Count(), 0);
  }
}

TEST_F(MPListe, OverflowRaises) {
  tMPListe list(16380, 0);
  // With limit 16380 and delta 0, every one of these inserts succeeds, and the next insert throws.
  for (int i = 0; i < 16380; ++i) list.Insert(std::make_unique<tMesspunkt>(1, i, 0, 0));
  EXPECT_THROW(list.Insert(std::make_unique<tMesspunkt>(1, 0, 0, 0)), ECollectionOverflow);
}
