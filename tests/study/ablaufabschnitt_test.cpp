// Sequence sections: the rating and target time, workers and reference quantity, filling
// missing ratings, the chain-error box and the stored layouts old and new.
#include <gtest/gtest.h>

#include <cmath>

#include "base/stream/loadingfile.h"
#include "common/testsupport.h"
#include "masterdata/grundwerte.h"
#include "masterdata/lgeinstellung.h"
#include "masterdata/zusatzdaten.h"
#include "study/ablaufabschnitt.h"
#include "study/ablauftext.h"
#include "study/mpliste.h"
#include "studysupport.h"

using namespace studysupport;

namespace {

class Abschnitt : public ::testing::Test {
 protected:
  void SetUp() override {
    PrepareOnce();
    testsupport::presenter().clear();
  }
  void TearDown() override { testsupport::presenter().clear(); }

  // Appends a point; its single time is ez. lg 0 leaves it without its own rating.
  tTaluMesspunkt* Punkt(int32_t ez, uint8_t lg, uint16_t aa = 1, uint16_t kennung = 0) {
    auto p = std::make_unique<tTaluMesspunkt>(aa, punkte.GetLetzteFZ() + ez, lg, 1.0f, 1.0f, 0);
    p->SetKennung(kennung);
    tTaluMesspunkt* raw = p.get();
    punkte.Insert(std::unique_ptr<tStreamable>(p.release()));
    return raw;
  }
  std::unique_ptr<tAblaufabschnitt> Abschnitt1() {
    auto a = std::make_unique<tAblaufabschnitt>(1, 0, &punkte, nullptr, 1.0f, 1.0f, &gw, &lg);
    for (int k = 1; k <= punkte.Count(); ++k) a->AddMesspunkt(k);
    return a;
  }
  // The example series: chain times 60, 40, 50 with ratings 110, 90, 100.
  void Beispiel() {
    Punkt(60, 110);
    Punkt(40, 90);
    Punkt(50, 100);
  }

  TestAccess access;
  tEinstKalk& einst = access.einstKalk;
  tGrundwerte gw;
  tLGEinstellung lg;
  tTaluMPListe punkte{20, 20};
};

TEST_F(Abschnitt, TimeWeightedRatingAndTarget) {
  Beispiel();
  gw.Modus = 1;
  auto a = Abschnitt1();
  EXPECT_EQ(a->GetAnzahl(), 3);
  EXPECT_FLOAT_EQ(a->GetMittelwert(), 50.0f);
  EXPECT_NEAR(a->GetSollzeit(0), 50.667f, 0.001f);
  EXPECT_NEAR(a->GetLG(0), 101.333f, 0.001f);
  // Cached: another class answers the same target until reset.
  EXPECT_NEAR(a->GetSollzeit(2), 50.667f, 0.001f);

  einst.LGRundungAktiv = true;
  einst.LGRundungsgrenze = 0.5L;
  a->ResetSollzeit();
  EXPECT_EQ(a->GetSollzeit(0), 50.5f);
  EXPECT_EQ(a->GetLG(0), 101.0f);

  // Mode word 0 multiplies by the count for classes 0 and 2, not for class 4.
  gw.Modus = 0;
  struct Case {
    uint8_t klasse;
    float soll;
    float lg;
  };
  for (const Case& c : {Case{0, 151.5f, 101.0f}, Case{4, 50.5f, 101.0f}, Case{2, 150.0f, 100.0f}}) {
    a->ResetSollzeit();
    EXPECT_FLOAT_EQ(a->GetSollzeit(c.klasse), c.soll) << "class " << int(c.klasse);
    a->ResetSollzeit();
    EXPECT_FLOAT_EQ(a->GetLG(c.klasse), c.lg) << "class " << int(c.klasse);
  }
  // Limit 0.3: 101.33 rounds up.
  einst.LGRundungsgrenze = 0.3L;
  a->ResetSollzeit();
  EXPECT_FLOAT_EQ(a->GetLG(0), 102.0f);
}

TEST_F(Abschnitt, PlainMeanOfRatings) {
  Beispiel();
  gw.Modus = 1;
  gw.Byte0 = 1;
  auto a = Abschnitt1();
  EXPECT_FLOAT_EQ(a->GetLG(0), 100.0f);
  EXPECT_FLOAT_EQ(a->GetSollzeit(0), 50.0f);
}

// Every expression of the rating and target time is evaluated in extended precision and stored
// once: at rating 100 the target time is the mean to the last bit, whichever way it is reached.
TEST_F(Abschnitt, RatingHundredGivesTheMeanBitForBit) {
  for (int32_t ez : {200, 203, 205}) Punkt(ez, 100);
  gw.Modus = 1;
  auto a = Abschnitt1();
  // 608 / 3 as a single.
  ASSERT_EQ(a->GetMittelwert(), 202.6666717529296875f);
  struct Case {
    const char* weg;
    uint8_t byte0;
    bool runden;
    uint16_t fuellModus;
  };
  for (const Case& c : {Case{"time-weighted", 0, false, 1}, Case{"mean of ratings", 1, false, 1},
                        Case{"rounded", 0, true, 1}, Case{"fill mode 5", 0, false, 5},
                        Case{"fill mode 6", 1, true, 6}}) {
    SCOPED_TRACE(c.weg);
    gw.Byte0 = c.byte0;
    einst.LGRundungAktiv = c.runden;
    einst.LGRundungsgrenze = 0.5L;
    lg.AuffuellModus = c.fuellModus;
    a->ResetSollzeit();
    EXPECT_EQ(a->GetSollzeit(0), 202.6666717529296875f);
    EXPECT_EQ(a->GetLG(0), 100.0f);
  }
  // Mode word 0 multiplies by the count: 3 x 202.66667 rounds to the sum itself.
  gw.Modus = 0;
  gw.Byte0 = 0;
  einst.LGRundungAktiv = false;
  lg.AuffuellModus = 1;
  a->ResetSollzeit();
  EXPECT_EQ(a->GetSollzeit(0), 608.0f);
}

// Time-weighted over five measurements with sum(time x rating) = 23443: p = 234.43 / 5 taken in
// one step is 46.886 as a single (46.88600158...); dividing by 100 and by 5 as singles would give
// 46.88599777. The rating follows from that p: 46.886001587 / 48 x 100.
TEST_F(Abschnitt, TimeWeightedTargetIsRoundedOnce) {
  // 30 x 80 + 43 x 101 + (50 + 55 + 62) x 100 = 23443; the times sum to 240, mean 48.
  Punkt(30, 80);
  Punkt(43, 101);
  for (int32_t ez : {50, 55, 62}) Punkt(ez, 100);
  gw.Modus = 1;
  auto a = Abschnitt1();
  ASSERT_EQ(a->GetMittelwert(), 48.0f);
  EXPECT_EQ(a->GetSollzeit(0), 46.886001586914062f);
  EXPECT_EQ(a->GetLG(0), 97.67916870117188f);
  // The same section under the rating rounding: 97.68 becomes 98 and p = 48 x 98 / 100.
  einst.LGRundungAktiv = true;
  einst.LGRundungsgrenze = 0.5L;
  a->ResetSollzeit();
  EXPECT_EQ(a->GetLG(0), 98.0f);
  EXPECT_EQ(a->GetSollzeit(0), 47.04f);
}

TEST_F(Abschnitt, EpsilonSurcharge) {
  for (int32_t ez : {90, 110, 95, 105, 100}) Punkt(ez, 100);
  gw.Modus = 1;
  auto a = Abschnitt1();
  const float e = a->CalcEpsilon();
  ASSERT_NEAR(e, 9.8536f, 0.001f);
  einst.Epsilonausgleich = true;
  einst.Epsilonvorgabe = e - 3.0f;  // three points above the target

  einst.Diffzuschlag = true;
  a->ResetSollzeit();
  EXPECT_NEAR(a->GetSollzeit(4), 100.0f * 1.03f, 0.01f);
  einst.Diffzuschlag = false;
  a->ResetSollzeit();
  EXPECT_NEAR(a->GetSollzeit(4), 100.0f * (1.0f + e / 100.0f), 0.01f);
  // Class 0 takes no surcharge; nor does any class with the statistics off.
  a->ResetSollzeit();
  EXPECT_FLOAT_EQ(a->GetSollzeit(0), 100.0f);
  gw.SetOhneEpsilon(true);
  a->ResetSollzeit();
  EXPECT_FLOAT_EQ(a->GetSollzeit(4), 100.0f);
  EXPECT_FLOAT_EQ(a->CalcEpsilon(), 0.0f);
}

TEST_F(Abschnitt, AllMarkedWithoutMitKennung) {
  Punkt(60, 110, 1, 5);
  Punkt(40, 90, 1, 7);
  auto a = Abschnitt1();
  EXPECT_EQ(a->GetAnzahlMP(), 2);
  EXPECT_EQ(a->GetAnzahlMitKennung(), 2);
  EXPECT_EQ(a->GetAnzahl(), 0);
  EXPECT_TRUE(a->IsLeer());
  EXPECT_FLOAT_EQ(a->GetLG(0), 100.0f);
  a->ResetSollzeit();
  EXPECT_FLOAT_EQ(a->GetSollzeit(0), 0.0f);
  EXPECT_FALSE(a->SetMitKennung(true));
  EXPECT_EQ(a->GetAnzahl(), 2);
  EXPECT_EQ(a->GetSumme(), 100);
}

TEST_F(Abschnitt, MeanZeroGivesRatingHundred) {
  // Single times 0 (a file can hold them): no division by the mean of 0.
  Punkt(0, 110);
  Punkt(0, 90);
  auto a = Abschnitt1();
  EXPECT_FLOAT_EQ(a->GetLG(0), 100.0f);
  EXPECT_TRUE(std::isfinite(a->GetSollzeit(0)));
}

TEST_F(Abschnitt, WorkersAndQuantity) {
  gw.AnzahlVorgabe = 2;
  gw.MengeVorgabe = 0.0f;  // counts as 1.0
  Punkt(60, 100)->BZM = 3.0f;
  Punkt(40, 100)->BZM = -4.0f;  // a negative quantity v stands for 1/|v|
  auto a = Abschnitt1();
  EXPECT_FLOAT_EQ(a->GetAK(0), 1.0f);
  EXPECT_FLOAT_EQ(a->GetBZM(0), (3.0f + 0.25f) / 2.0f);

  // Weighted averaging with option bit 3 and a chain quantity of 0: BZM 1.0, never NaN.
  gw.Byte1 = 1;
  gw.SetOptionBit3(true);
  punkte.GetMesspunkt(2)->SetBZM(0.0f);
  a->ResetAKBZM();
  EXPECT_FLOAT_EQ(a->GetBZM(0), 1.0f);
  EXPECT_TRUE(std::isfinite(a->GetAK(0)));

  // A fixed value is not recomputed.
  a->BZMFest = 1;
  a->BZM = 7.0f;
  a->ResetAKBZM();
  EXPECT_FLOAT_EQ(a->GetBZM(0), 7.0f);
}

std::vector<int> Ratings(const std::vector<tMesspunkt*>& l) {
  std::vector<int> v;
  for (const tMesspunkt* p : l) v.push_back(p->LG);
  return v;
}

TEST_F(Abschnitt, FillForwardAndBackwardByVariant) {
  // Forward: [-, 100, -, 101]: the rated run sums 100 + 100 + 101 = 301 / 3 = 100.33 -> 100.
  // Backward: [100, -, 101, -]: 100 + 101 + 101 = 302 / 3 = 100.67 -> 101.
  // Halves go to the even neighbour: 100.5 -> 100, 101.5 -> 102.
  struct Case {
    bool vorwaerts;
    std::vector<int> lg;  // 0: unrated
    uint16_t variante;
    std::vector<int> erwartet;
  };
  const std::vector<Case> cases = {
      {true, {0, 100, 0, 101}, 0, {95, 100, 100, 101}},
      {true, {0, 100, 0, 101}, 1, {100, 100, 100, 101}},
      {true, {0, 100, 0, 101}, 2, {100, 100, 100, 101}},
      {true, {0, 120, 0, 100}, 3, {120, 120, 120, 100}},
      {true, {0, 120, 0, 100}, 2, {113, 120, 120, 100}},
      {true, {0, 100, 101}, 2, {100, 100, 101}},
      {true, {0, 101, 102}, 2, {102, 101, 102}},
      {true, {0, 0}, 2, {100, 100}},
      {true, {0, 0}, 0, {95, 95}},
      {false, {100, 0, 101, 0}, 2, {100, 101, 101, 101}},
      {false, {100, 0, 101, 0}, 3, {100, 101, 101, 101}},
      {false, {110, 0, 90, 0}, 3, {110, 90, 90, 90}},
      {false, {110, 0, 90, 0}, 1, {110, 90, 90, 100}},
      {false, {110, 0, 90, 0}, 0, {110, 90, 90, 95}},
      {false, {0, 0, 0}, 1, {100, 100, 100}},
      {false, {100, 101, 0}, 2, {100, 101, 100}},
      {true, {0, 100}, 7, {0, 100}},
  };
  for (const Case& c : cases) {
    tTaluMPListe l(10, 10);
    std::vector<tMesspunkt*> v;
    for (int r : c.lg) {
      auto p = std::make_unique<tTaluMesspunkt>(1, 10, static_cast<uint8_t>(r), 1.0f, 1.0f, 0);
      v.push_back(p.get());
      l.Insert(std::unique_ptr<tStreamable>(p.release()));
    }
    LGListeAuffuellen(v, c.vorwaerts, c.variante, 95);
    EXPECT_EQ(Ratings(v), c.erwartet) << (c.vorwaerts ? "forward" : "backward") << " variant " << c.variante;
    for (size_t i = 0; i < v.size(); ++i) EXPECT_EQ(v[i]->IsLGGesetzt(), c.lg[i] != 0);
  }
}

TEST_F(Abschnitt, SectionFillsItsPointsOnce) {
  Punkt(10, 0);
  Punkt(10, 120);
  Punkt(10, 0, 2);  // another AA: not in the section
  Punkt(10, 0);
  auto a = std::make_unique<tAblaufabschnitt>(1, 0, &punkte, nullptr, 1.0f, 1.0f, &gw, &lg);
  for (int k : {1, 2, 4}) a->AddMesspunkt(k);
  lg.AuffuellModus = 3;
  lg.AuffuellVariante = 3;
  a->LGAuffuellen();
  EXPECT_EQ(punkte.GetMesspunkt(1)->LG, 120);
  EXPECT_EQ(punkte.GetMesspunkt(3)->LG, 0);
  EXPECT_EQ(punkte.GetMesspunkt(4)->LG, 120);
  // Once until reset.
  punkte.GetMesspunkt(1)->LG = 0;
  a->LGAuffuellen();
  EXPECT_EQ(punkte.GetMesspunkt(1)->LG, 0);
  a->ResetLGAuffuellen();
  lg.AuffuellModus = 5;
  a->LGAuffuellen();
  EXPECT_EQ(punkte.GetMesspunkt(4)->LG, 0);
  EXPECT_EQ(punkte.GetMesspunkt(2)->LG, 120);
  EXPECT_FALSE(a->GetMitKennung());
}

TEST_F(Abschnitt, ChainErrorIsReportedAndTheFillGoesOn) {
  Punkt(10, 0);
  tTaluMesspunkt* p2 = Punkt(10, 0);
  Punkt(10, 100);
  p2->SetUBKennung(1);
  p2->SetVerkettung(1);  // back before the measurement's first point
  lg.AuffuellModus = 1;
  lg.AuffuellVariante = 1;
  const QString text = QStringLiteral(
      "Ablaufabschnitt: 1\r\rEs wurde ein Fehler bei der Verkettung der Unterbrechungen festgestellt. "
      "Bitte wenden Sie sich an die BRELOX-Hotline.");
  {
    auto a = std::make_unique<tAblaufabschnitt>(1, 0, &punkte, nullptr, 1.0f, 1.0f, &gw, &lg);
    a->AddMesspunkt(2);
    a->AddMesspunkt(3);
    a->LGAuffuellen();
    EXPECT_EQ(testsupport::presenter().texts(), QStringList{text});
    EXPECT_EQ(testsupport::presenter().shown().at(0).kind, platform::MessageKind::Error);
    EXPECT_EQ(p2->LG, 100);
  }
  testsupport::presenter().clear();
  tLoadingFileNameScope scope([] { return QStringLiteral("/daten/STUDIE.NVO"); });
  auto b = std::make_unique<tAblaufabschnitt>(1, 0, &punkte, nullptr, 1.0f, 1.0f, &gw, &lg);
  b->AddMesspunkt(2);
  b->LGAuffuellen();
  EXPECT_EQ(testsupport::presenter().texts(),
            QStringList{QStringLiteral("Zeitstudie: /daten/STUDIE.NVO\r") + text});
}

TEST_F(Abschnitt, BackAndForthLinksEndTheWalks) {
  // 1 -> 3 -> 2 -> 3 ...: every link beyond the first point, never ending under a rule that
  // compares with the first point only.
  Punkt(10, 0)->SetVerkettung(3);
  Punkt(10, 0)->SetVerkettung(3);
  Punkt(10, 90)->SetVerkettung(2);
  lg.AuffuellModus = 1;
  lg.AuffuellVariante = 3;
  auto a = std::make_unique<tAblaufabschnitt>(1, 0, &punkte, nullptr, 1.0f, 1.0f, &gw, &lg);
  a->AddMesspunkt(1);
  a->UebertrageAKBZM();
  a->LGAuffuellen();
  EXPECT_EQ(punkte.GetMesspunkt(1)->LG, 90);
  EXPECT_FLOAT_EQ(punkte.GetMesspunkt(3)->GetAK(), 1.0f);
  // MP numbers beyond the point list answer 0.
  a->MPListe.Add(40);
  a->Connect(&punkte, nullptr, &gw, &lg);
  a->SetMitKennung(true);
  EXPECT_EQ(a->GetWert(2), 0);
  a->ResetSollzeit();
  a->ResetAKBZM();
  EXPECT_TRUE(std::isfinite(a->GetSollzeit(0)));
  EXPECT_TRUE(std::isfinite(a->GetBZM(0)));
}

TEST_F(Abschnitt, OwnTimeKindWithoutTexts) {
  Punkt(10, 100, 4);
  tAblaufabschnittZA a(4, 0, &punkte, 1.0f, 1.0f, 7, &gw, &lg);
  EXPECT_EQ(a.GetZeitart(0), 7);
  EXPECT_EQ(a.GetZeitart(1), 19);
  a.SetZeitart(0, 8);
  EXPECT_EQ(a.Zeitart, 8);
  // Connected to a study's empty text list it creates the blank text with its kind.
  tAblauftextListe texte(20, 20);
  a.Connect(&punkte, &texte, &gw, &lg);
  ASSERT_TRUE(texte.FindNr(4));
  EXPECT_TRUE(texte.FindNr(4)->IsLeer());
  EXPECT_EQ(texte.GetZeitart(4, 0), 8);
  EXPECT_EQ(a.GetZeitart(0), 8);
  a.SetZeitart(0, 9);
  EXPECT_EQ(texte.GetZeitart(4, 0), 9);
}

TEST_F(Abschnitt, EFGValues) {
  tAblaufabschnitt a(1, 0, &punkte, nullptr, 1.0f, 1.0f, &gw, &lg);
  a.SetEFGWert(3, 2.5f);
  EXPECT_EQ(a.GetEFGAnzahl(), 3);
  EXPECT_FLOAT_EQ(a.GetEFGWert(3), 2.5f);
  EXPECT_FLOAT_EQ(a.GetEFGWert(1), 0.0f);
  a.SetEFGWert(7, 1.0f);
  a.SetEFGWert(5, 0.0f);
  EXPECT_EQ(a.GetEFGAnzahl(), 3);
  a.SetEFGWert(3, 0.0f);
  EXPECT_EQ(a.GetEFGAnzahl(), 0);
  EXPECT_FLOAT_EQ(a.GetEFGWert(9), 0.0f);
}

// ---------------------------------------------------------------- stored layouts

QByteArray Kopf(int aa) {
  // reserved, SummeAlle, berechnet, undo, EpsilonCache, LetzterWert, NStrich, AANr
  return u16(0) + u32(150) + u8(0) + u8(1) + f32(0) + u32(50) + f32(0) + u16(aa);
}
QByteArray NrListe(std::initializer_list<int> nrs) {
  QByteArray b = u16((static_cast<int>(nrs.size()) + 1) / 2) + u16(10) + u16(10);
  std::vector<int> v(nrs);
  for (size_t i = 0; i < v.size(); i += 2) b += u16(v[i]) + u16(i + 1 < v.size() ? v[i + 1] : 0);
  return b;
}
QByteArray Layout21006(int aa) {
  return Kopf(aa) + f32(2.0f) + f32(1.5f) + u32(150) + u8(1) + u8(2) + f32(1.0f) + f32(2.0f) +
         NrListe({1, 2, 3}) + u16(0) + f32(1.0f) + u16(4) + u32(0);
}
QByteArray Layout20010(int aa) {
  return Kopf(aa) + u16(2) + f32(1.5f) + u32(150) + u8(1) + u8(0) + NrListe({1, 4}) + NrListe({2, 4});
}

TEST_F(Abschnitt, OldLayoutsAreReadAndStoredAsCurrent) {
  struct Case {
    int id;
    QByteArray body;
    bool za;
  };
  const std::vector<Case> cases = {
      {21006, Layout21006(7), false},
      {20010, Layout20010(7), false},
      {21007, Layout21006(7) + u8(4), true},
      {20027, Layout20010(7) + u8(4), true},
  };
  for (const Case& c : cases) {
    tTVMemoryStream s;
    s.SetData(u16(c.id) + c.body);
    auto obj = s.Get();
    ASSERT_EQ(s.GetStatus(), 0) << c.id;
    EXPECT_EQ(s.GetPosition(), s.Size) << c.id;
    auto* a = dynamic_cast<tAblaufabschnitt*>(obj.get());
    ASSERT_TRUE(a) << c.id;
    EXPECT_EQ(a->GetClassID(), c.za ? 21018 : 21017);
    EXPECT_EQ(a->GetAANr(), 7);
    EXPECT_FLOAT_EQ(a->AKKey, 2.0f);
    EXPECT_FLOAT_EQ(a->BZMKey, 1.5f);
    EXPECT_EQ(a->AKFest, 0);
    EXPECT_EQ(a->BZMFest, 0);
    EXPECT_FLOAT_EQ(a->ReserveF, 1.0f);
    if (c.za) {
      EXPECT_EQ(dynamic_cast<tAblaufabschnittZA*>(a)->Zeitart, 4);
    }
    std::vector<int> nrs;
    for (int i = 1; i <= a->GetMPListe().GetAnzahl(); ++i) nrs.push_back(a->GetMPListe().GetNr(i));
    if (c.id == 20010 || c.id == 20027) {
      EXPECT_EQ(nrs, (std::vector<int>{1, 2, 4}));
      EXPECT_EQ(a->GetBemerkungNr(), 0);
      // A stored EFG count of 0 gives six values of 0.0.
      EXPECT_EQ(a->GetEFGAnzahl(), 6);
      EXPECT_FLOAT_EQ(a->GetEFGWert(6), 0.0f);
    } else {
      EXPECT_EQ(nrs, (std::vector<int>{1, 2, 3}));
      EXPECT_EQ(a->GetBemerkungNr(), 4);
      EXPECT_EQ(a->GetEFGAnzahl(), 2);
    }
    // Stored again: the current layout under the current id.
    tTVMemoryStream out;
    out.Put(a);
    QByteArray expected = u16(c.za ? 21018 : 21017) + Kopf(7) + f32(2.0f) + f32(1.5f) + u32(150) + u8(1);
    if (c.id == 20010 || c.id == 20027)
      expected += u8(6) + QByteArray(24, 0) + NrListe({1, 2, 4}) + u16(0) + f32(1.0f) + u16(0);
    else
      expected += u8(2) + f32(1.0f) + f32(2.0f) + NrListe({1, 2, 3}) + u16(0) + f32(1.0f) + u16(4);
    expected += StoreBytes(tZusatzAAErgaenzung()) + u8(0) + u8(0) + f32(a->AK) + f32(a->BZM);
    if (c.za) expected += u8(4);
    EXPECT_EQ(out.Data(), expected) << c.id;
  }
}

TEST_F(Abschnitt, CurrentLayoutRoundTrip) {
  Beispiel();
  auto a = Abschnitt1();
  a->AKFest = 1;
  a->AK = 3.0f;
  a->SetEFGWert(2, 1.5f);
  auto bem = std::make_unique<tBeschreibung>();
  a->GetZusatz().SetBem(std::move(bem));
  tTVMemoryStream s;
  s.Put(a.get());
  s.SetPosition(0);
  auto back = s.GetAs<tAblaufabschnitt>();
  ASSERT_TRUE(back);
  EXPECT_EQ(s.GetPosition(), s.Size);
  EXPECT_EQ(back->SummeAlle, 150);
  EXPECT_EQ(back->AKFest, 1);
  EXPECT_FLOAT_EQ(back->AK, 3.0f);
  EXPECT_FLOAT_EQ(back->GetEFGWert(2), 1.5f);
  back->Connect(&punkte, nullptr, &gw, &lg);
  EXPECT_EQ(back->GetAnzahl(), 3);
  EXPECT_EQ(back->GetWert(2), 40);
  tTVMemoryStream again;
  again.Put(back.get());
  EXPECT_EQ(again.Data(), s.Data());

  // An EFG count above 6 damages the stream; nothing is read beyond it.
  tTVMemoryStream bad;
  bad.SetData(u16(21017) + Kopf(1) + f32(1) + f32(1) + u32(0) + u8(0) + u8(7) + QByteArray(40, 0));
  bad.Get();
  EXPECT_NE(bad.GetStatus(), 0);
}

}  // namespace
