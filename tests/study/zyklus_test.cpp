// The cycle statistic against a cycle definition.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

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

// The cycle step as the rules state it, with the search ahead walked step by step: a model
// to hold the program's cycle against.
struct tZyklusModell {
  tZyklusModell(const tZyklusDefinition& d, int16_t pos, uint16_t n) : def(d), position(pos), naechste(n) {}
  bool Schritt(int16_t& pos, uint16_t& n) const {
    if (pos < 0) {
      ++n;
      return false;
    }
    if (def.GetBis(pos) <= n) {
      if (++pos >= def.Count()) {
        pos = 0;
        n = def.GetVon(0);
        return true;
      }
      n = def.GetVon(pos);
      return false;
    }
    ++n;
    return false;
  }
  void AddWert() {
    if (!unterbrochen) zeiten.push_back(laufzeit);
    laufzeit = 0;
    unterbrochen = false;
  }
  void Punkt(int32_t ez, bool kennung) {
    if (kennung) unterbrochen = true;
    laufzeit += ez;
    if (Schritt(position, naechste)) AddWert();
  }
  uint16_t Check(uint16_t a, int32_t ez, bool kennung) {
    if (position < 0) {
      position = 0;
      naechste = def.GetVon(0);
    }
    const uint16_t erster = def.GetVon(0);
    if (a == naechste) {
      if (position == 0 && naechste == erster) {
        laufzeit = 0;
        unterbrochen = false;
      }
      Punkt(ez, kennung);
      return naechste;
    }
    if (a == erster) {
      position = 0;
      naechste = erster;
      laufzeit = 0;
      unterbrochen = false;
      Punkt(ez, kennung);
      return naechste;
    }
    // Step by step until a turns up or the walk is back at its start. A walk that never comes
    // back goes round the same states again: the bound covers every state it can reach once
    // (a position of the list or the starting one, a value up to the largest in sight).
    int16_t pos = position;
    uint16_t n = naechste;
    long groesster = naechste;
    for (int k = 0; k < def.Count(); ++k) groesster = std::max<long>({groesster, def.GetVon(k), def.GetBis(k)});
    const long bound = (def.Count() + 2L) * (groesster + 2);
    for (long i = 0; i < bound; ++i) {
      Schritt(pos, n);
      if (n == a) {
        position = pos;
        naechste = n;
        unterbrochen = true;
        if (Schritt(position, naechste)) AddWert();
        return naechste;
      }
      if (pos == position && n == naechste) break;
    }
    if (a < erster) {
      unterbrochen = true;
      return static_cast<uint16_t>(a + 1);
    }
    return naechste;
  }

  const tZyklusDefinition& def;
  int16_t position;
  uint16_t naechste;
  int32_t laufzeit = 0;
  bool unterbrochen = false;
  std::vector<int32_t> zeiten;
};

// Random small definitions (ranges with "to" below, at and above "from"), random starting
// states (also outside the definition) and random AA numbers: the cycle answers and moves as
// the step-by-step model does.
TEST_F(Zyklus, TheSearchAheadMeetsWhatTheStepByStepWalkMeets) {
  std::mt19937 zufall(4711);
  const auto wert = [&](int bis) { return static_cast<uint16_t>(std::uniform_int_distribution<int>(0, bis)(zufall)); };
  for (int lauf = 0; lauf < 400; ++lauf) {
    tZyklusDefinition d(5, QString(), 5);
    const int bereiche = 1 + wert(4);
    for (int b = 0; b < bereiche; ++b) d.AddBereich(wert(20), wert(24));
    tZyklus z(&d, nullptr, 0);
    z.Position = static_cast<int16_t>(static_cast<int>(wert(bereiche + 2)) - 1);
    z.NaechsteAANr = wert(26);
    tZyklusModell m(d, z.Position, z.NaechsteAANr);
    tTaluMPListe liste(20, 20);
    for (int i = 1; i <= 40; ++i) {
      const uint16_t aa = wert(26);
      const bool kennung = wert(9) == 0;
      auto p = std::make_unique<tTaluMesspunkt>(aa, liste.GetLetzteFZ() + 1 + wert(30), 100, 1.0f, 1.0f, 0);
      p->SetKennung(kennung ? 1 : 0);
      liste.Insert(std::unique_ptr<tStreamable>(p.release()));
      SCOPED_TRACE(testing::Message() << "run " << lauf << ", point " << i << ", AA " << aa);
      ASSERT_EQ(z.CheckAANr(i, &liste), m.Check(aa, liste.GetEZKette(i), kennung));
      ASSERT_EQ(z.Position, m.position);
      ASSERT_EQ(z.NaechsteAANr, m.naechste);
      ASSERT_EQ(z.Unterbrochen != 0, m.unterbrochen);
      ASSERT_EQ(z.Laufzeit, m.laufzeit);
      ASSERT_EQ(z.GetAnzahl(), m.zeiten.size());
      for (size_t k = 0; k < m.zeiten.size(); ++k) ASSERT_EQ(z.GetWert(static_cast<int>(k + 1)), m.zeiten[k]);
    }
  }
}

// A number lies ahead however far the walk has to go: here millions of steps behind ranges of
// the full width.
TEST_F(Zyklus, ANumberFarAheadIsFound) {
  tZyklusDefinition d(100, QString(), 10);
  for (int b = 0; b < 100; ++b) d.AddBereich(10, 65535);
  d.AddBereich(3, 5);
  tZyklus z(&d, nullptr, 0);
  EXPECT_EQ(Feed(z, 4), 5);  // ahead in the last range: broken, and one step on
  EXPECT_EQ(z.Position, 100);
  EXPECT_EQ(Feed(z, 5), 10);  // completes the (broken) cycle
  EXPECT_EQ(z.GetAnzahl(), 0);
  EXPECT_EQ(z.Position, 0);
  // A number in no range and below the first "from" breaks the cycle and changes nothing else.
  EXPECT_EQ(Feed(z, 1), 2);
  EXPECT_EQ(z.Position, 0);
  EXPECT_EQ(z.NaechsteAANr, 10);
}

// The search ahead looks into the definition's index, not along its ranges: with 16,380
// points (the most a work place holds) against 1, 1,000 and 16,380 ranges, the looks grow with
// the ranges once (building the index) and with the points by a few each.
TEST_F(Zyklus, TheSearchAheadCostsLittlePerPointHoweverManyRanges) {
  constexpr int kPunkte = 16380;
  for (int bereiche : {1, 1000, 16380}) {
    SCOPED_TRACE(bereiche);
    tZyklusDefinition d(bereiche, QString(), 10);
    for (int b = 0; b < bereiche; ++b) d.AddBereich(static_cast<uint16_t>(2 + b % 7), 65535);
    tZyklus z(&d, nullptr, 0);
    tTaluMPListe liste(kPunkte, 10);
    for (int i = 1; i <= kPunkte; ++i) {
      // Numbers ahead in some range, behind the first and in none, in turn.
      const uint16_t aa = static_cast<uint16_t>(i % 3 == 0 ? 1 : 9 + i % 5);
      liste.Insert(std::unique_ptr<tStreamable>(std::make_unique<tTaluMesspunkt>(aa, i * 10, 100, 1.0f, 1.0f, 0).release()));
      z.CheckAANr(i, &liste);
    }
    EXPECT_LE(d.GetIndexBlicke(), bereiche + int64_t{kPunkte} * 2 * 20);
  }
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
