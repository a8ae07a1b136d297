// The cycle statistic against a cycle definition.
#include <gtest/gtest.h>

#include "common/testsupport.h"
#include "study/mpliste.h"
#include "study/zyklus.h"
#include "study/zyklusdefinition.h"
#include "studysupport.h"

namespace {

class Zyklus : public ::testing::Test {
 protected:
  void SetUp() override {
    studysupport::PrepareOnce();
    def.AddBereich(1, 3);
    def.AddBereich(5, 5);
  }
  // Appends a point (FZ 10 later than the last) and feeds it to the cycle.
  uint16_t Feed(tZyklus& z, uint16_t aa, uint16_t kennung = 0) {
    auto p = std::make_unique<tTaluMesspunkt>(aa, punkte.GetLetzteFZ() + 10, 100, 1.0f, 1.0f, 0);
    p->SetKennung(kennung);
    punkte.Insert(std::unique_ptr<tStreamable>(p.release()));
    return z.CheckAANr(punkte.Count(), &punkte);
  }

  tZyklusDefinition def{5, QStringLiteral("Z"), 5};
  tTaluMPListe punkte{20, 20};
};

TEST_F(Zyklus, CountsCompletePassesOnly) {
  tZyklus z(&def, nullptr, 0);
  EXPECT_EQ(def.GetUseCount(), 1);
  EXPECT_EQ(Feed(z, 1), 2);
  EXPECT_EQ(Feed(z, 2), 3);
  EXPECT_EQ(Feed(z, 3), 5);
  EXPECT_EQ(Feed(z, 5), 1);
  ASSERT_EQ(z.GetAnzahl(), 1);
  EXPECT_EQ(z.GetWert(1), 40);

  // 1, 2, 5: 5 lies ahead, the cycle is broken and not counted.
  Feed(z, 1);
  Feed(z, 2);
  EXPECT_EQ(Feed(z, 5), 1);
  EXPECT_EQ(z.GetAnzahl(), 1);

  // 1 restarts; 7 is nowhere in the definition and changes nothing.
  Feed(z, 1);
  EXPECT_EQ(Feed(z, 7), 2);
  Feed(z, 2);
  Feed(z, 3);
  Feed(z, 5);
  ASSERT_EQ(z.GetAnzahl(), 2);
  EXPECT_EQ(z.GetWert(2), 40);  // the time of the 7 is not part of the cycle
  EXPECT_EQ(z.GetSumme(), 80);

  // A fault mark breaks the running cycle.
  Feed(z, 1, 3);
  Feed(z, 2);
  Feed(z, 3);
  Feed(z, 5);
  EXPECT_EQ(z.GetAnzahl(), 2);

  // A number below the first "from" breaks it and expects its successor.
  tZyklusDefinition ab3(5, QString(), 5);
  ab3.AddBereich(3, 4);
  tZyklus z3(&ab3, nullptr, 1);
  EXPECT_EQ(z3.DefinitionNr, 2);
  EXPECT_EQ(Feed(z3, 1), 2);
  EXPECT_EQ(z3.Unterbrochen, 1);
}

TEST_F(Zyklus, WithoutDefinition) {
  tZyklus z(nullptr, nullptr, 0);
  EXPECT_FALSE(z.HasDefinition());
  EXPECT_EQ(z.DefinitionNr, 0);
  EXPECT_EQ(Feed(z, 41), 42);
  EXPECT_EQ(Feed(z, 9999), 1);
  EXPECT_EQ(z.GetAnzahl(), 0);
}

TEST_F(Zyklus, StoredAndConnected) {
  tZyklus z(&def, nullptr, 0);
  for (uint16_t aa : {1, 2, 3, 5, 1}) Feed(z, aa);
  tTVMemoryStream s;
  s.Put(&z);
  using namespace studysupport;
  const QByteArray expected = u16(20016) + u16(1) + u32(40) + u8(0) + u8(1) + f32(0) + u32(40) + f32(0) +
                              u16(1) + u16(10) + u16(10) + u32(40) + u8(1) + u16(2) + u16(0) + u32(10) +
                              u8(0) + u16(1) + u16(1) + u16(0) + u32(0) + u8(0);
  EXPECT_EQ(s.Data(), expected);

  s.SetPosition(0);
  auto back = s.GetAs<tZyklus>();
  ASSERT_TRUE(back);
  EXPECT_FALSE(back->HasDefinition());
  tCollection defs(5, 5);
  auto d = std::make_unique<tZyklusDefinition>(5, QStringLiteral("A"), 5);
  d->AddBereich(1, 3);
  d->AddBereich(5, 5);
  tZyklusDefinition* dp = d.get();
  defs.Insert(std::unique_ptr<tStreamable>(d.release()));
  back->Connect(&defs, nullptr);
  EXPECT_EQ(back->GetDefinition(), dp);
  EXPECT_EQ(dp->GetUseCount(), 1);
  // The running cycle goes on where it was.
  EXPECT_EQ(Feed(*back, 2), 3);

  // A definition number beyond the list binds nothing.
  back->DefinitionNr = 9;
  back->Connect(&defs, nullptr);
  EXPECT_FALSE(back->HasDefinition());

  // Switching the definition restarts empty and moves the use counts.
  z.SetDefinition(nullptr, 0);
  EXPECT_EQ(def.GetUseCount(), 0);
  EXPECT_EQ(z.GetAnzahl(), 0);
}

}  // namespace
