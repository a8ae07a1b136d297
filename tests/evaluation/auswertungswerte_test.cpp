// The evaluation of a work place: class sums, surcharge amounts, te and tr; the working
// values of the parameters; the time-kind accumulators and group sums; te or tr of a section.
#include <gtest/gtest.h>

#include <functional>

#include "base/settings/tedisplaysettings.h"
#include "evaluation/auswertungswerte.h"
#include "evaluationsupport.h"
#include "masterdata/loadingscopes.h"
#include "masterdata/parameter.h"
#include "masterdata/zaliste.h"
#include "study/ablaufabschnitt.h"
#include "study/aplatz.h"
#include "study/auswertung.h"
#include "study/zeitstudie.h"
#include "study/zuszeiten.h"

using namespace evalsupport;

namespace {

// tnb 100, thb 200, tnu 50, thu 50 and trg 100, plus a waiting time when tw > 0.
std::vector<Abschnitt> Grundfall(int32_t tw = 0) {
  // Each pair is a class number and a time; class 4 feeds tnb, 5 thb, 9 tnu, 10 thu and 1 trg, as
  // the checks in FillAuswertungAPTable show.
  std::vector<Abschnitt> a = {{4, 100}, {5, 200}, {9, 50}, {10, 50}, {1, 100}};
  // The class 14 waiting-time section exists only for a positive tw, so every case with tw 0
  // reports a.tw of 0.
  if (tw > 0) a.push_back({14, tw});
  return a;
}

// Zer 10, Zvp 5, Zvs 3, Zsonst 2, Zunbe 4 (no tariff ranges), Zrer 10, Zrv 5, no flex.
void Zuschlaege(tParameter& p) {
  // Clearing first leaves only these surcharges in force; a case's setzen runs afterwards so its
  // switches and options are not wiped.
  p.Clear();
  p.SetZer(10);
  p.SetZvp(5);
  p.SetZvs(3);
  p.SetZsonst(2);
  p.SetZunbe(4);
  p.SetZrer(10);
  p.SetZrv(5);
}

// Expected outputs of one case, checked field by field after FillAuswertungAP.
struct Erwartet {
  float tg, ter, tvp, tvs, tsonst, tflex, tunbe, te, tr;
};

// One table row: g is the work place kind handed to BaueStudie (0 human, 1 machine in the cases
// below), tw the waiting time for Grundfall, setzen the extra settings applied after Zuschlaege.
struct Fall {
  const char* name;
  uint8_t g;
  int32_t tw;
  std::function<void(tParameter&, tZeitstudie&)> setzen;
  Erwartet e;
};

TEST_F(Evaluation, FillAuswertungAPTable) {
  const auto nichts = [](tParameter&, tZeitstudie&) {};
  // Zflex 10 with the chosen switches. Switches 0 and 1 give 10 % of tnb + thb = 10 + 20 = 30;
  // with switch 5 added, tflex becomes 10 % of the 484 total, 48.4, rather than 30 more; switch 6
  // leaves te alone and adds 10 % of trg to tr, 115 + 10 = 125.
  const auto flex = [](std::vector<int> schalter) {
    return [schalter](tParameter& p, tZeitstudie&) {
      p.SetZflex(10);
      for (int s : schalter) p.SetFlexSchalter(s, true);
    };
  };
  // Human case worked through: tg = 100 + 200 + 50 + 50 = 400; Zer 10 % gives 40, Zvp 5 % 20, Zvs
  // 3 % 12, Zsonst 2 % 8, Zunbe 4 % of tnu + thu = 4; te = 400 + 40 + 20 + 12 + 8 + 4 = 484; tr =
  // 100 + (10 + 5) % = 115. A machine drops ter, tvp and tunbe (te 420) and Zrer (tr 105).
  const Fall faelle[] = {
      {"human", 0, 0, nichts, {400, 40, 20, 12, 8, 0, 4, 484, 115}},
      {"Zunbe verzuschlagt", 0, 0, [](tParameter& p, tZeitstudie&) { p.SetZunbeVerzuschlagt(true); },
       {400, 40, 20, 12, 8, 0, 4, 484.8f, 115}},
      {"machine", 1, 0, nichts, {400, 0, 0, 12, 8, 0, 0, 420, 105}},
      {"deduction tw 20", 0, 20, [](tParameter& p, tZeitstudie&) { p.SetWartezeitAnrechnung(true); },
       {420, 22, 21, 12.6f, 8.4f, 0, 4, 488, 115}},
      {"deduction tw 50", 0, 50, [](tParameter& p, tZeitstudie&) { p.SetWartezeitAnrechnung(true); },
       {450, 0, 22.5f, 13.5f, 9, 0, 4, 499, 115}},
      {"Zunbe on waiting time", 0, 50, [](tParameter& p, tZeitstudie&) { p.Optionen |= 8; },
       {450, 45, 22.5f, 13.5f, 9, 0, 6, 546, 115}},
      {"flex 0 and 1", 0, 0, flex({0, 1}), {400, 40, 20, 12, 8, 30, 4, 514, 115}},
      {"flex 0, 1 and 5", 0, 0, flex({0, 1, 5}), {400, 40, 20, 12, 8, 48.4f, 4, 532.4f, 115}},
      {"flex 0, 1 and 6", 0, 0, flex({0, 1, 6}), {400, 40, 20, 12, 8, 30, 4, 514, 125}},
      {"flex 2, 3 and 7", 0, 20, flex({2, 3, 7}), {420, 42, 21, 12.6f, 8.4f, 12, 4, 520, 115}},
      {"additional times", 0, 0,
       [](tParameter&, tZeitstudie& z) {
         // The flag is needed besides the inserted times; the switched-off case inserts the same
         // tg time without it and keeps the plain 484.
         z.MitZusatzzeiten = 1;
         // tg 400 + 100 = 500 lifts every tg surcharge by a quarter: te = 500 + 50 + 25 + 15 + 10
         // + 4 = 604, with tunbe staying 4 because tnu and thu are unchanged.
         z.GetZusZeitenTg().Insert(std::make_unique<tZusZeiten>(QStringLiteral("Prüfen"), 100.0f, QString()));
         // The trg time enters tr but not trgOhneZusatz: (100 + 20) * 1.15 = 138, while the check
         // below still expects trgOhneZusatz 100.
         z.GetZusZeitenTrg().Insert(std::make_unique<tZusZeiten>(QStringLiteral("Lesen"), 20.0f, QString()));
       },
       {500, 50, 25, 15, 10, 0, 4, 604, 138}},
      {"negative additional times", 0, 0,
       [](tParameter&, tZeitstudie& z) {
         z.MitZusatzzeiten = 1;
         // Sums driven below zero come out as 0, so tg, its surcharges and tr are 0 and te is
         // tunbe 4 alone.
         z.GetZusZeitenTg().Insert(std::make_unique<tZusZeiten>(QStringLiteral("a"), -1000.0f, QString()));
         z.GetZusZeitenTrg().Insert(std::make_unique<tZusZeiten>(QStringLiteral("b"), -1000.0f, QString()));
       },
       {0, 0, 0, 0, 0, 0, 4, 4, 0}},
      {"additional times not for a machine", 1, 0,
       [](tParameter&, tZeitstudie& z) {
         // With g 1 the additional time is ignored and the result equals the plain machine case.
         z.MitZusatzzeiten = 1;
         z.GetZusZeitenTg().Insert(std::make_unique<tZusZeiten>(QStringLiteral("Prüfen"), 100.0f, QString()));
       },
       {400, 0, 0, 12, 8, 0, 0, 420, 105}},
      {"additional times switched off", 0, 0,
       [](tParameter&, tZeitstudie& z) {
         z.GetZusZeitenTg().Insert(std::make_unique<tZusZeiten>(QStringLiteral("Prüfen"), 100.0f, QString()));
       },
       {400, 40, 20, 12, 8, 0, 4, 484, 115}},
  };
  // Every case builds its own study, so no parameter or additional time carries over to the next.
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.name);
    auto z = BaueStudie(access.ownList, f.g, Grundfall(f.tw));
    Zuschlaege(z->GetParameter());
    f.setzen(z->GetParameter(), *z);
    tAuswertung a;
    FillAuswertungAP(z.get(), 1, a);
    EXPECT_FLOAT_EQ(a.tnb, 100);
    EXPECT_FLOAT_EQ(a.thb, 200);
    EXPECT_FLOAT_EQ(a.tnu, 50);
    EXPECT_FLOAT_EQ(a.thu, 50);
    // tw is reported as given whether or not it is deducted.
    EXPECT_FLOAT_EQ(a.tw, static_cast<float>(f.tw));
    EXPECT_FLOAT_EQ(a.trgOhneZusatz, 100);
    // tg includes tw: 400 + 20 = 420. With deduction on, ter loses tw (42 - 20 = 22), and at tw 50
    // it stops at 0 instead of 45 - 50; without deduction, as in flex 2, 3 and 7, ter keeps 42 and
    // tflex is 10 % of tnu + thu + tw = 12.
    EXPECT_FLOAT_EQ(a.tg, f.e.tg);
    EXPECT_FLOAT_EQ(a.ter, f.e.ter);
    EXPECT_FLOAT_EQ(a.tvp, f.e.tvp);
    EXPECT_FLOAT_EQ(a.tvs, f.e.tvs);
    EXPECT_FLOAT_EQ(a.tsonst, f.e.tsonst);
    EXPECT_FLOAT_EQ(a.tflex, f.e.tflex);
    // Option bit 8 counts the waiting time in the Zunbe base: 4 % of 50 + 50 + 50 = 6.
    EXPECT_FLOAT_EQ(a.tunbe, f.e.tunbe);
    // With Zunbe verzuschlagt the 4 of tunbe gets the tg surcharges 10 + 5 + 3 + 2 = 20 % inside
    // te, giving 484.8, while the tunbe field keeps 4.
    EXPECT_FLOAT_EQ(a.te, f.e.te);
    EXPECT_FLOAT_EQ(a.tr, f.e.tr);
    // The working values of the tariff rule.
    EXPECT_FLOAT_EQ(z->GetParameter().TarifBasis, f.e.tg);
    EXPECT_FLOAT_EQ(z->GetParameter().TarifAnteil, 100);
  }
}

TEST_F(Evaluation, SectionsOfClassesNAndFAndOthers) {
  // N and F sections add their target times to SummeN and SummeF; Vsk and NZ add nothing.
  auto z = BaueStudie(access.ownList, 0, {{4, 100}, {11, 30}, {11, 7}, {12, 40}, {7, 25}, {0, 9}});
  Zuschlaege(z->GetParameter());
  tAuswertung a;
  FillAuswertungAP(z.get(), 1, a);
  EXPECT_FLOAT_EQ(a.tnb, 100);
  // Both class 11 sections add up, 30 + 7; class 12 alone gives SummeF.
  EXPECT_FLOAT_EQ(a.SummeN, 37);
  EXPECT_FLOAT_EQ(a.SummeF, 40);
  // Only the class 4 section reaches tg; the class 7 and class 0 sections show up in no sum
  // checked here, and trg stays 0 without a class 1 section.
  EXPECT_FLOAT_EQ(a.tg, 100);
  EXPECT_FLOAT_EQ(a.trg, 0);
}

TEST_F(Evaluation, WorkPlaceWithoutSectionsAndTheTariffRule) {
  tZeitstudie z(true);
  tAuswertung a;
  // Prefilled with non-zero values to show which fields are reset and which are kept when the work
  // place has no sections.
  a.tnb = a.thb = a.tnu = a.thu = a.tw = a.trg = a.trgOhneZusatz = a.SummeN = a.SummeF = 9;
  a.tg = 77;
  a.te = 55;
  a.tr = 33;
  a.ZyklusEpsilon = 2;
  z.GetParameter().TarifAnteil = 5;
  FillAuswertungAP(&z, 1, a);
  // The section sums are zeroed, while tg, te, tr and ZyklusEpsilon keep the values they held
  // before.
  for (float v : {a.tnb, a.thb, a.tnu, a.thu, a.tw, a.trg, a.trgOhneZusatz, a.SummeN, a.SummeF}) EXPECT_EQ(v, 0.0f);
  EXPECT_EQ(a.tg, 77);
  EXPECT_EQ(a.te, 55);
  EXPECT_EQ(a.tr, 33);
  EXPECT_EQ(a.ZyklusEpsilon, 2);
  // TarifBasis copies the kept tg; the preset TarifAnteil 5 is replaced by 0.
  EXPECT_EQ(z.GetParameter().TarifBasis, 77);
  EXPECT_EQ(z.GetParameter().TarifAnteil, 0);

  // Position 0 changes nothing.
  a.tnb = 3;
  // Position 0 addresses no work place and leaves a untouched.
  FillAuswertungAP(&z, 0, a);
  EXPECT_EQ(a.tnb, 3);

  // Tariff ranges: up to 10 % of tu in tg Zunbe 2, up to 50 % Zunbe 8. The first run reads the
  // working values left behind (tg 0: the first range); the second its own (25 %: 8).
  auto s = BaueStudie(access.ownList, 0, Grundfall());
  tParameter& p = s->GetParameter();
  Zuschlaege(p);
  p.TuVereinbart = true;
  p.Bereiche->Add(tLoadingScope::CreateGrenze(10, 2));
  p.Bereiche->Add(tLoadingScope::CreateGrenze(50, 8));
  tAuswertung b;
  FillAuswertungAP(s.get(), 1, b);
  EXPECT_FLOAT_EQ(b.tunbe, 2);
  // 480 plus tunbe 2, that is, the first range's Zunbe 2 % of tnu + thu 100.
  EXPECT_FLOAT_EQ(b.te, 482);
  FillAuswertungAP(s.get(), 1, b);
  // Now tu 100 of tg 400 is 25 %, beyond the 10 % limit, so the 50 % range's Zunbe 8 applies: 8 %
  // of 100 = 8 and te 488.
  EXPECT_FLOAT_EQ(b.tunbe, 8);
  EXPECT_FLOAT_EQ(b.te, 488);
}

TEST_F(Evaluation, GroupSumsByClass) {
  // One kind per class 0..14 in a list of its own, accumulator 2^class.
  tZAListe liste(false);
  // Powers of two make each class's share readable as one bit of a group sum.
  for (int k = 0; k <= 14; ++k) {
    auto za = std::make_unique<tZA>(QStringLiteral("K%1").arg(k), static_cast<uint8_t>(k), QString());
    za->Summe = static_cast<float>(1 << k);
    liste.AddZA(0, std::move(za));
  }
  // Class 15 carries 1e6 so that its presence in any group would show; no group checked below
  // contains it.
  auto klasse15 = std::make_unique<tZA>(QStringLiteral("X"), 15, QString());
  klasse15->Summe = 1e6f;
  liste.AddZA(0, std::move(klasse15));
  access.zeitarten = &liste;
  tZAGruppenSummen s;
  // The preset 99 is overwritten, not added to.
  s.G = 99;
  GetZAGruppenSummen(s, 0);
  const auto bits = [](std::initializer_list<int> ks) {
    float v = 0;
    for (int k : ks) v += static_cast<float>(1 << k);
    return v;
  };
  EXPECT_EQ(s.G, bits({1, 4, 5, 9, 10, 14}));
  EXPECT_EQ(s.Vsk, bits({7}));
  EXPECT_EQ(s.Vsv, bits({2, 6}));
  EXPECT_EQ(s.Vp, bits({3, 8}));
  EXPECT_EQ(s.Er, bits({13}));
  EXPECT_EQ(s.N, bits({11}));
  EXPECT_EQ(s.F, bits({12}));
  EXPECT_EQ(s.AZ, bits({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}));  // class 0 nowhere
  GetZAGruppenSummen(s, 1);  // an empty group
  EXPECT_EQ(s.AZ, 0);
  EXPECT_EQ(s.G, 0);
}

TEST_F(Evaluation, SumZAZeitenCountsMarkedPointsOnlyWhenAsked) {
  auto z = BaueStudie(access.ownList, 0, {{4, 100}, {4, 10}, {5, 200}, {11, 30}});
  tAPlatz* ap = z->GetAktAPlatz();
  // A second measurement of section 1 with a fault mark.
  ap->AddMesspunkt(std::make_unique<tTaluMesspunkt>(1, 400, 100, 1.0f, 1.0f, 0), 3);
  ap->GetMPListe()->GetMesspunkt(5)->SetKennung(1);
  // The sections are rebuilt so that they see the added point and its mark.
  ap->RebuildAblaufabschnitte();
  tAblaufabschnitt* erster = ap->GetAblaufabschnitt(1);
  ASSERT_TRUE(erster);
  // Kept to check that SumZAZeiten restores the section's mark flag after each run.
  const bool eigen = erster->GetMitKennung();
  const tZAListe& za = access.ownList;
  const auto summe = [&](uint8_t klasse) { return za.GetZA(0, KindOfClass(za, 0, klasse))->Summe; };

  // A stale trg value: a non-accumulating run resets it to 0 although no class 1 section exists.
  access.ownList.GetZA(0, 1)->Summe = 5;  // trg: reset without accumulation
  SumZAZeiten(ap, false, false);
  // Without marked points the class 4 sum is 100 + 10.
  EXPECT_FLOAT_EQ(summe(4), 110);
  EXPECT_FLOAT_EQ(summe(5), 200);
  EXPECT_FLOAT_EQ(summe(11), 30);
  EXPECT_FLOAT_EQ(summe(1), 0);
  EXPECT_EQ(erster->GetMitKennung(), eigen);

  SumZAZeiten(ap, false, true);
  // Counting marked points adds 60 for the extra measurement of section 1.
  EXPECT_FLOAT_EQ(summe(4), 110 + 60);
  EXPECT_EQ(erster->GetMitKennung(), eigen);

  SumZAZeiten(ap, true, false);  // accumulating
  // Accumulating adds the unmarked 110 to the 170 left by the previous run.
  EXPECT_FLOAT_EQ(summe(4), 170 + 110);
  // A null work place changes no sum.
  SumZAZeiten(nullptr, false, false);
  EXPECT_FLOAT_EQ(summe(4), 280);

  tZAGruppenSummen s;
  SumZAZeiten(ap, false, false);
  GetZAGruppenSummen(s, 0);
  // G holds classes 4 and 5, 110 + 200; AZ adds N's 30 for 340.
  EXPECT_FLOAT_EQ(s.G, 310);
  EXPECT_FLOAT_EQ(s.N, 30);
  EXPECT_FLOAT_EQ(s.AZ, 340);
}

TEST_F(Evaluation, GetTeTrAAByClass) {
  auto z = BaueStudie(access.ownList, 0, {{4, 100}});
  tParameter& p = z->GetParameter();
  Zuschlaege(p);
  tAblaufabschnitt* a = z->GetAktAPlatz()->GetAblaufabschnitt(1);
  ASSERT_TRUE(a);
  // Only the classes 1, 4, 5, 9, 10 and 14 get a value, namely their time per BZM times AK plus
  // surcharges; every other class gives 0.
  for (int k = 0; k <= 14; ++k) {
    SCOPED_TRACE(k);
    const auto klasse = static_cast<uint8_t>(k);
    const float t = a->GetSollzeit(klasse) / a->GetBZM(klasse) * a->GetAK(klasse);
    const bool mitZuschlag = k == 1 || k == 4 || k == 5 || k == 9 || k == 10 || k == 14;
    EXPECT_FLOAT_EQ(GetTeTrAA(*a, klasse, p), mitZuschlag ? static_cast<float>(p.AddZuschlaege(klasse, t)) : 0.0f);
  }
  // Zer 10 + Zvp 5 + Zvs 3 + Zsonst 2 = 20 %.
  EXPECT_FLOAT_EQ(GetTeTrAA(*a, 4, p), 120);  // 100 + 20 %
  // trg takes Zrer 10 + Zrv 5 = 15 %.
  EXPECT_FLOAT_EQ(GetTeTrAA(*a, 1, p), 115);  // 100 + 15 %
  // A fixed BZM of 0 makes the result exactly 0.
  a->BZMFest = 1;
  a->BZM = 0;
  EXPECT_EQ(GetTeTrAA(*a, 4, p), 0.0f);
}

// The per-section te (and tr) takes the surcharges of the work place's kind, so that the
// sections add up to the work place's te and tr: a machine or material work place takes
// neither Zer, Zvp and Zunbe nor Zrer. Grundfall with Zvs 3 and Zsonst 2 (+ 5 %) on a machine:
// 105 + 210 + 52.5 + 52.5 = 420, tr 100 + Zrv 5 % = 105.
TEST_F(Evaluation, SectionTeAddUpToTheWorkPlaceTe) {
  struct Case {
    const char* name;
    uint8_t g;
    std::vector<int> flex;  // switched on, with Zflex 10
    float te, tr;
  };
  const Case cases[] = {
      {"human", 0, {}, 484, 115},  // 120 + 240 + 62 + 62 (Zunbe 4 % on tnu, thu)
      {"machine", 1, {}, 420, 105},
      {"material", 2, {}, 420, 0},  // the material list has no setup kind
      {"machine, flex 0 and 1", 1, {0, 1}, 450, 105},  // + 10 + 20
      {"machine, flex 5", 1, {5}, 462, 105},           // 420 + 10 %
      {"machine, flex 6", 1, {6}, 420, 115},           // tr + 10 % of trg
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto z = BaueStudie(access.ownList, c.g, Grundfall());
    tParameter& p = z->GetParameter();
    Zuschlaege(p);
    if (!c.flex.empty()) p.SetZflex(10);
    for (int s : c.flex) p.SetFlexSchalter(s, true);
    tAuswertung a;
    FillAuswertungAP(z.get(), 1, a);
    EXPECT_NEAR(a.te, c.te, 1e-3);
    EXPECT_NEAR(a.tr, c.tr, 1e-3);
    tAPlatz* ap = z->GetAktAPlatz();
    float te = 0, tr = 0;
    for (int i = 1; i <= ap->GetAnzahlAblaufabschnitte(); ++i) {
      tAblaufabschnitt* s = ap->GetAblaufabschnitt(i);
      // Each section's class is taken under the work place's own kind g, so class 1 goes to tr and
      // the rest to te.
      const uint8_t klasse = access.ownList.GetKlasse(c.g, s->GetZeitart(c.g));
      (klasse == 1 ? tr : te) += GetTeTrAA(*s, klasse, p, c.g);
    }
    EXPECT_NEAR(te, c.te, 1e-3);
    EXPECT_NEAR(tr, c.tr, 1e-3);
  }
  // Without the kind the section counts as human.
  auto z = BaueStudie(access.ownList, 1, {{9, 100}});
  Zuschlaege(z->GetParameter());
  tAblaufabschnitt* s = z->GetAktAPlatz()->GetAblaufabschnitt(1);
  // Without the kind argument, class 9 takes all human surcharges, 10 + 5 + 3 + 2 + 4 = 24 %; as a
  // machine it takes only Zvs and Zsonst, 5 %.
  EXPECT_FLOAT_EQ(GetTeTrAA(*s, 9, z->GetParameter()), 124);
  EXPECT_FLOAT_EQ(GetTeTrAA(*s, 9, z->GetParameter(), 1), 105);
}

TEST_F(Evaluation, ConversionsIntoTheTeUnit) {
  tTeDisplaySettings& te = TeDisplaySettings();
  const tTeDisplaySettings alt = te;
  te.teeinheit = 2;
  // Unit 2 turns 484 into 4.84 and unit 1 turns 100 into 60.
  EXPECT_FLOAT_EQ(ConvertToTeEinheit(484), 4.84f);
  te.teeinheit = 1;
  EXPECT_FLOAT_EQ(ConvertToTeEinheit(100), 60);
  // ConvertFormularZeit applies the unit only when EinheitinFormular is set.
  access.einstKalk.EinheitinFormular = false;
  EXPECT_FLOAT_EQ(static_cast<float>(ConvertFormularZeit(100)), 100);
  access.einstKalk.EinheitinFormular = true;
  EXPECT_FLOAT_EQ(static_cast<float>(ConvertFormularZeit(100)), 60);
  EXPECT_FLOAT_EQ(static_cast<float>(ConvertHMValueUnit(3, 6000)), 1);
  te.teeinheit = 8;
  // An unknown unit raises an error whose message names the unit.
  const QString msg = MessageOf([] { ConvertToTeEinheit(1); });
  EXPECT_TRUE(msg.startsWith(QStringLiteral("Ungültige Einheit (8)"))) << msg.toStdString();
  EXPECT_TRUE(MessageOf([] { ConvertHMValueUnit(9, 1); }).startsWith(QStringLiteral("Ungültige Einheit (9)")));
  // Restores the global display settings for the tests that follow.
  te = alt;

  QString s;
  FormatAuswertungWert(8, 2, s, 3.14159);
  // Width 8 with two decimals, padded on the left.
  EXPECT_EQ(s, QStringLiteral("    3.14"));
  FormatAuswertungWert(100, 1, s, 1.0);
  // The width is capped: 100 is asked for and 80 characters come back.
  EXPECT_EQ(s.size(), 80);
}

}  // namespace
