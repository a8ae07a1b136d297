// Times and costs of whole calculation hierarchies after a change below: a work plan over an
// operation with a setup and a basic section, and an article over a part, a plan and an
// operation with entered times. Every expected value is worked out by hand from the rates of
// cost centre K1 (labour 60, machine 30 per hour; no surcharges): a cost is time × rate ÷ 6000.
// Also: hierarchies read back from the database, the rounded work plan's costs, and inactive
// objects in the costs and in the cost-centre list.
#include <gtest/gtest.h>

#include <array>
#include <functional>

#include "masterdata/abschnittsupport.h"
#include "masterdata/kalk/kalkhierarchie.h"
#include "base/stream/tvstream.h"
#include "masterdata/kalk/kalksummen.h"
#include "masterdata/kalk/kstkosten.h"
#include "masterdata/kalk/stdtextauswahl.h"

using namespace abschnitttest;
using namespace calc;

namespace {

// trg, tr, tg, te, ta and cost kinds 1..9 of one object.
struct Werte {
  double trg, tr, tg, te, ta;
  std::array<double, 9> k;
};

void Pruefe(tKalkObject& o, const Werte& w, const char* ebene) {
  SCOPED_TRACE(ebene);
  EXPECT_NEAR(static_cast<double>(o.GetTrg()), w.trg, 1e-9);
  EXPECT_NEAR(static_cast<double>(o.GetTr()), w.tr, 1e-9);
  EXPECT_NEAR(static_cast<double>(o.GetTg()), w.tg, 1e-9);
  EXPECT_NEAR(static_cast<double>(o.GetTe()), w.te, 1e-9);
  EXPECT_NEAR(static_cast<double>(o.GetTa()), w.ta, 1e-9);
  for (int art = 1; art <= 9; ++art) EXPECT_NEAR(o.GetKosten(art), w.k[art - 1], 1e-9) << "Kostenart " << art;
}

constexpr std::array<double, 9> kKeineKosten{};

class KalkSummen : public Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    prov->klassen = {{1, 1}, {4, 4}};
    prov->AddKostenstelle(QStringLiteral("K1"), 60, 30);
  }
  void TearDown() override {
    SetArbeitsplanRundung(false);
    Fixture::TearDown();
  }
  static std::unique_ptr<tAblaufabschnitt> Hand(double ez, int zeitart) {
    auto a = MakeStreamable<tAblaufabschnitt>(std::unique_ptr<tSTDTextIdx>());
    a->SetZeitart(zeitart);
    a->SetEinzelzeit(ez);
    return a;
  }
  // Operation (cost centre K1, quantity 2) with a setup section (EZ 10) and a basic section
  // (EZ 20).
  static std::unique_ptr<tVorgang> Vorgang() {
    auto v = MakeStreamable<tVorgang>();
    v->KostenstellenCode = QStringLiteral("K1");
    v->SetStueckzahl(2);
    v->AddChildObject(Hand(10, 1));
    v->AddChildObject(Hand(20, 4));
    return v;
  }
  static tAblaufabschnitt* Abschnitt(tVorgang& v, int i) { return dynamic_cast<tAblaufabschnitt*>(v.GetChildObject(i)); }
};

}  // namespace

// Sections S1 (setup, EZ 10) and S2 (basic, EZ 20) alone: trg 10 and tg 20 per unit; the
// operation's ta is te × 2 = 40. Its fixed costs come from tr 10, its variable ones from the
// sections' ta 20 times its quantity 2: labour 0.1 and 0.4, machine 0.05 and 0.2. The plan
// (quantity 1) sums the operation per order: tg 40.
TEST_F(KalkSummen, EveryChangeBelowAnOperationReachesTheWorkPlan) {
  const Werte vorgang{10, 10, 20, 20, 40, {0.1, 0.4, 0.5, 0.05, 0.2, 0.25, 0.15, 0.6, 0.75}};
  const Werte plan{10, 10, 40, 40, 40, vorgang.k};
  // Without the setup section's time: no trg, no fixed costs, anywhere.
  const Werte vorgangOhneRuest{0, 0, 20, 20, 40, {0, 0.4, 0.4, 0, 0.2, 0.2, 0, 0.6, 0.6}};
  const Werte planOhneRuest{0, 0, 40, 40, 40, vorgangOhneRuest.k};
  struct Fall {
    const char* name;
    std::function<void(tVorgang&)> aendere;
    Werte vorgang, plan;
  };
  const Fall faelle[] = {
      {"unverändert", [](tVorgang&) {}, vorgang, plan},
      {"Rüstabschnitt inaktiv", [](tVorgang& v) { Abschnitt(v, 1)->SetAktiv(false); }, vorgangOhneRuest,
       planOhneRuest},
      {"Rüstabschnitt EZ 0", [](tVorgang& v) { Abschnitt(v, 1)->SetEinzelzeit(0); }, vorgangOhneRuest,
       planOhneRuest},
      {"Rüstabschnitt Stückzahl 0", [](tVorgang& v) { Abschnitt(v, 1)->SetStueckzahl(0); }, vorgangOhneRuest,
       planOhneRuest},
      {"Rüstabschnitt entfernt", [](tVorgang& v) { v.DeleteChild(1); }, vorgangOhneRuest, planOhneRuest},
      // Setup time becomes basic time: tg 30 per unit, ta 60; variable labour 30 × 60 ÷ 6000 × 2.
      {"Rüstabschnitt Zeitart 4", [](tVorgang& v) { Abschnitt(v, 1)->SetZeitart(4); },
       {0, 0, 30, 30, 60, {0, 0.6, 0.6, 0, 0.3, 0.3, 0, 0.9, 0.9}},
       {0, 0, 60, 60, 60, {0, 0.6, 0.6, 0, 0.3, 0.3, 0, 0.9, 0.9}}},
      {"Rüstabschnitt Stückzahl 3", [](tVorgang& v) { Abschnitt(v, 1)->SetStueckzahl(3); },
       {30, 30, 20, 20, 40, {0.3, 0.4, 0.7, 0.15, 0.2, 0.35, 0.45, 0.6, 1.05}},
       {30, 30, 40, 40, 40, {0.3, 0.4, 0.7, 0.15, 0.2, 0.35, 0.45, 0.6, 1.05}}},
      {"Grundabschnitt inaktiv", [](tVorgang& v) { Abschnitt(v, 2)->SetAktiv(false); },
       {10, 10, 0, 0, 0, {0.1, 0, 0.1, 0.05, 0, 0.05, 0.15, 0, 0.15}},
       {10, 10, 0, 0, 0, {0.1, 0, 0.1, 0.05, 0, 0.05, 0.15, 0, 0.15}}},
      {"Vorgang Stückzahl 3", [](tVorgang& v) { v.SetStueckzahl(3); },
       {10, 10, 20, 20, 60, {0.1, 0.6, 0.7, 0.05, 0.3, 0.35, 0.15, 0.9, 1.05}},
       {10, 10, 60, 60, 60, {0.1, 0.6, 0.7, 0.05, 0.3, 0.35, 0.15, 0.9, 1.05}}},
      {"Vorgang inaktiv", [](tVorgang& v) { v.SetAktiv(false); }, {0, 0, 0, 0, 0, kKeineKosten},
       {0, 0, 0, 0, 0, kKeineKosten}},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.name);
    tArbeitsplan p;
    auto v = Vorgang();
    tVorgang* o = v.get();
    p.AddChildObject(std::move(v));
    // Every value is read once before the change, as a form showing them would.
    Pruefe(*o, vorgang, "Vorgang vorher");
    Pruefe(p, plan, "Arbeitsplan vorher");
    f.aendere(*o);
    Pruefe(*o, f.vorgang, "Vorgang");
    Pruefe(p, f.plan, "Arbeitsplan");
  }
}

// The operation alone has entered times trg 10 and tg 20 and quantity 2: ta 40. Plan, part and
// article (quantity 1 each) carry its times per order and its costs.
TEST_F(KalkSummen, EveryChangeOfAnEnteredOperationReachesTheArticle) {
  const std::array<double, 9> kosten{0.1, 0.4, 0.5, 0.05, 0.2, 0.25, 0.15, 0.6, 0.75};
  const Werte vorgang{10, 10, 20, 20, 40, kosten};
  const Werte oben{10, 10, 40, 40, 40, kosten};
  const Werte leer{0, 0, 0, 0, 0, kKeineKosten};
  struct Fall {
    const char* name;
    std::function<void(tArtikel&, tBauteil&, tArbeitsplan&, tVorgang&)> aendere;
    Werte vorgang, plan, bauteil, artikel;
    bool entfernen = false;  // the operation is taken out of the plan instead
  };
  const Werte ohneRuest{0, 0, 20, 20, 40, {0, 0.4, 0.4, 0, 0.2, 0.2, 0, 0.6, 0.6}};
  const Werte obenOhneRuest{0, 0, 40, 40, 40, ohneRuest.k};
  const Werte ohneGrund{10, 10, 0, 0, 0, {0.1, 0, 0.1, 0.05, 0, 0.05, 0.15, 0, 0.15}};
  const std::array<double, 9> dreifach{0.1, 0.6, 0.7, 0.05, 0.3, 0.35, 0.15, 0.9, 1.05};
  const Fall faelle[] = {
      {"unverändert", [](tArtikel&, tBauteil&, tArbeitsplan&, tVorgang&) {}, vorgang, oben, oben, oben},
      {"Vorgang inaktiv", [](tArtikel&, tBauteil&, tArbeitsplan&, tVorgang& v) { v.SetAktiv(false); }, leer, leer,
       leer, leer},
      {"trg 0", [](tArtikel&, tBauteil&, tArbeitsplan&, tVorgang& v) { v.SetTrg(0); }, ohneRuest, obenOhneRuest,
       obenOhneRuest, obenOhneRuest},
      {"tg 0", [](tArtikel&, tBauteil&, tArbeitsplan&, tVorgang& v) { v.SetTg(0); }, ohneGrund, ohneGrund, ohneGrund,
       ohneGrund},
      {"Vorgang Stückzahl 3", [](tArtikel&, tBauteil&, tArbeitsplan&, tVorgang& v) { v.SetStueckzahl(3); },
       {10, 10, 20, 20, 60, dreifach}, {10, 10, 60, 60, 60, dreifach}, {10, 10, 60, 60, 60, dreifach},
       {10, 10, 60, 60, 60, dreifach}},
      // The part's quantity 2 doubles its ta and its variable costs; the article sums per order.
      {"Bauteil Stückzahl 2", [](tArtikel&, tBauteil& b, tArbeitsplan&, tVorgang&) { b.SetStueckzahl(2); }, vorgang,
       oben, {10, 10, 40, 40, 80, {0.1, 0.8, 0.9, 0.05, 0.4, 0.45, 0.15, 1.2, 1.35}},
       {10, 10, 80, 80, 80, {0.1, 0.8, 0.9, 0.05, 0.4, 0.45, 0.15, 1.2, 1.35}}},
      {"Arbeitsplan inaktiv", [](tArtikel&, tBauteil&, tArbeitsplan& p, tVorgang&) { p.SetAktiv(false); }, vorgang,
       leer, leer, leer},
      // The plan without operations has no cost centre of its own: no costs. The operation taken
      // out keeps its own values.
      {"Vorgang entfernt", {}, vorgang, leer, leer, leer, true},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.name);
    tArtikel artikel;
    auto bauteil = MakeStreamable<tBauteil>();
    auto plan = MakeStreamable<tArbeitsplan>();
    auto v = MakeStreamable<tVorgang>();
    v->KostenstellenCode = QStringLiteral("K1");
    v->SetStueckzahl(2);
    v->SetTrg(10);
    v->SetTg(20);
    tVorgang* o = v.get();
    tArbeitsplan* p = plan.get();
    tBauteil* b = bauteil.get();
    plan->AddChildObject(std::move(v));
    bauteil->AddChildObject(std::move(plan));
    artikel.AddChildObject(std::move(bauteil));
    Pruefe(*o, vorgang, "Vorgang vorher");
    Pruefe(artikel, oben, "Artikel vorher");
    std::unique_ptr<tKalkObject> entfernt;
    if (f.entfernen) {
      entfernt = p->RemoveChild(1, true);
      o = dynamic_cast<tVorgang*>(entfernt.get());
      ASSERT_TRUE(o);
    } else {
      f.aendere(artikel, *b, *p, *o);
    }
    Pruefe(*o, f.vorgang, "Vorgang");
    Pruefe(*p, f.plan, "Arbeitsplan");
    Pruefe(*b, f.bauteil, "Bauteil");
    Pruefe(artikel, f.artikel, "Artikel");
  }
}

// A hierarchy read back from the database: whether its times were summed or entered is not
// stored; it is settled from the children before the first of them can change.
TEST_F(KalkSummen, AHierarchyReadBackLetsGoOfSumsAndKeepsEnteredTimes) {
  auto db = OpenDb();
  auto plan = MakeStreamable<tArbeitsplan>();
  plan->AddChildObject(Vorgang());
  // A second operation with basic sections only and an entered trg.
  auto zweiter = MakeStreamable<tVorgang>();
  zweiter->AddChildObject(Hand(5, 4));
  zweiter->SetTrg(7);
  plan->AddChildObject(std::move(zweiter));
  EXPECT_DOUBLE_EQ(static_cast<double>(plan->GetTrg()), 17.0);
  db->InsertObject(plan.get(), true);

  std::unique_ptr<tDbObject> back = db->GetObject(plan->GetRecordNo(), false);
  auto* p = dynamic_cast<tArbeitsplan*>(back.get());
  ASSERT_TRUE(p);
  EXPECT_DOUBLE_EQ(static_cast<double>(p->GetTrg()), 17.0);
  auto* o = dynamic_cast<tVorgang*>(p->GetChildObject(1));
  ASSERT_TRUE(o);
  Abschnitt(*o, 1)->SetAktiv(false);
  EXPECT_EQ(o->GetTrg(), 0);
  EXPECT_DOUBLE_EQ(static_cast<double>(p->GetTrg()), 7.0);
  auto* z = dynamic_cast<tVorgang*>(p->GetChildObject(2));
  ASSERT_TRUE(z);
  Abschnitt(*z, 1)->SetEinzelzeit(6);
  EXPECT_DOUBLE_EQ(static_cast<double>(z->GetTrg()), 7.0);
  EXPECT_DOUBLE_EQ(static_cast<double>(p->GetTrg()), 7.0);
  EXPECT_DOUBLE_EQ(static_cast<double>(p->GetTg()), 2 * 20.0 + 6.0);

  // A copy knows where its times came from as its original does.
  std::unique_ptr<tDbObject> kopie = o->CreateCopy();
  auto* k = dynamic_cast<tVorgang*>(kopie.get());
  ASSERT_TRUE(k);
  Abschnitt(*k, 2)->SetAktiv(false);
  EXPECT_EQ(k->GetTg(), 0);
}

// A plan whose operation record changed on its own before the plan was read back: its trg was
// the operation's sum and stays one, so it follows the operation down to 0 once recomputed; an
// entered time stays entered across the reload. Only a summed time marks its record's OK byte.
TEST_F(KalkSummen, ASumReadBackStaysASumWhenItsChildChangedOnItsOwn) {
  auto db = OpenDb();
  auto plan = MakeStreamable<tArbeitsplan>();
  plan->AddChildObject(Vorgang());
  EXPECT_DOUBLE_EQ(static_cast<double>(plan->GetTrg()), 10.0);
  db->InsertObject(plan.get(), true);
  const int32_t vorgangNr = dynamic_cast<tVorgang*>(plan->GetChildObject(1))->GetRecordNo();
  {
    std::unique_ptr<tDbObject> o = db->GetObject(vorgangNr, false);
    auto* v = dynamic_cast<tVorgang*>(o.get());
    ASSERT_TRUE(v);
    v->RemoveChild(1, false);  // the setup section goes
    EXPECT_EQ(v->GetTrg(), 0);
    ASSERT_TRUE(db->UpdateObject(v, true, false));
  }
  std::unique_ptr<tDbObject> back = db->GetObject(plan->GetRecordNo(), false);
  auto* p = dynamic_cast<tArbeitsplan*>(back.get());
  ASSERT_TRUE(p);
  ASSERT_TRUE(p->GetChildObject(1));
  p->Invalidate(true);
  EXPECT_EQ(p->GetTrg(), 0);
  EXPECT_DOUBLE_EQ(static_cast<double>(p->GetTg()), 2 * 20.0);

  // An operation with basic sections only and an entered trg keeps it across a reload.
  auto eigen = MakeStreamable<tVorgang>();
  eigen->AddChildObject(Hand(5, 4));
  eigen->SetTrg(7);
  db->InsertObject(eigen.get(), true);
  std::unique_ptr<tDbObject> wieder = db->GetObject(eigen->GetRecordNo(), false);
  auto* w = dynamic_cast<tVorgang*>(wieder.get());
  ASSERT_TRUE(w);
  ASSERT_TRUE(w->GetChildObject(1));
  w->Invalidate(true);
  EXPECT_DOUBLE_EQ(static_cast<double>(w->GetTrg()), 7.0);

  // The OK byte of record 0 (after the record index): bit 1 a summed trg, bit 2 a summed tg.
  (void)plan->GetTg();
  (void)eigen->GetTg();
  tTVMemoryStream s;
  plan->GetZeitSummen()->Store(s);
  EXPECT_EQ(static_cast<uint8_t>(s.Data().at(1)) & 6, kTrgSumme | kTgSumme);
  tTVMemoryStream e;
  eigen->GetZeitSummen()->Store(e);
  EXPECT_EQ(static_cast<uint8_t>(e.Data().at(1)) & 6, kTgSumme);
}

// Records as an earlier version stored them: no origin marks in the OK bytes. A plan whose
// operation record changed on its own before the plan was read back: its stored cost sums show
// that its trg was the operation's (fixed costs come only from setup times), so it follows the
// operation down to 0 and times and costs agree. An operation with basic sections only and an
// entered trg keeps it across a reload and a change below it.
TEST_F(KalkSummen, ARecordOfAnEarlierVersionKeepsItsSumsSumsAndItsEnteredTimes) {
  // What an earlier version stored: the origin of no time marked.
  std::function<void(tKalkObject*)> ohneMarken = [&](tKalkObject* o) {
    auto* c = dynamic_cast<tKalkObjectContainer*>(o);
    if (!c) return;
    for (tZeitSatz& r : c->GetZeitSummen()->Saetze) {
      r.TrgHerkunft = tZeitHerkunft::Unbekannt;
      r.TgHerkunft = tZeitHerkunft::Unbekannt;
    }
    for (int i = 1; i <= c->GetChildCount(); ++i) ohneMarken(c->GetChildObject(i));
  };
  const Werte vorgang{10, 10, 20, 20, 40, {0.1, 0.4, 0.5, 0.05, 0.2, 0.25, 0.15, 0.6, 0.75}};
  const Werte planOhneRuest{0, 0, 40, 40, 40, {0, 0.4, 0.4, 0, 0.2, 0.2, 0, 0.6, 0.6}};
  auto db = OpenDb();
  auto plan = MakeStreamable<tArbeitsplan>();
  plan->AddChildObject(Vorgang());
  Pruefe(*plan, {10, 10, 40, 40, 40, vorgang.k}, "Arbeitsplan gespeichert");
  ohneMarken(plan.get());
  db->InsertObject(plan.get(), true);
  tTVMemoryStream bytes;
  plan->GetZeitSummen()->Store(bytes);
  EXPECT_EQ(static_cast<uint8_t>(bytes.Data().at(1)), 1);  // OK, nothing else
  const int32_t vorgangNr = dynamic_cast<tVorgang*>(plan->GetChildObject(1))->GetRecordNo();
  {
    std::unique_ptr<tDbObject> o = db->GetObject(vorgangNr, false);
    auto* v = dynamic_cast<tVorgang*>(o.get());
    ASSERT_TRUE(v);
    v->RemoveChild(1, false);  // the setup section goes
    ASSERT_TRUE(db->UpdateObject(v, true, false));
  }
  std::unique_ptr<tDbObject> back = db->GetObject(plan->GetRecordNo(), false);
  auto* p = dynamic_cast<tArbeitsplan*>(back.get());
  ASSERT_TRUE(p);
  p->Invalidate(true);
  Pruefe(*p, planOhneRuest, "Arbeitsplan gelesen");

  // The entered trg of an operation whose sections give basic time only.
  auto eigen = MakeStreamable<tVorgang>();
  eigen->KostenstellenCode = QStringLiteral("K1");
  eigen->AddChildObject(Hand(5, 4));
  eigen->SetTrg(7);
  // Its costs are its section's: variable only.
  Pruefe(*eigen, {7, 7, 5, 5, 5, {0, 0.05, 0.05, 0, 0.025, 0.025, 0, 0.075, 0.075}}, "Vorgang gespeichert");
  ohneMarken(eigen.get());
  db->InsertObject(eigen.get(), true);
  std::unique_ptr<tDbObject> wieder = db->GetObject(eigen->GetRecordNo(), false);
  auto* w = dynamic_cast<tVorgang*>(wieder.get());
  ASSERT_TRUE(w);
  Abschnitt(*w, 1)->SetEinzelzeit(6);
  w->Invalidate(true);
  Pruefe(*w, {7, 7, 6, 6, 6, {0, 0.06, 0.06, 0, 0.03, 0.03, 0, 0.09, 0.09}}, "Vorgang gelesen");
}

// With the rounding on, te 89 becomes 60: ta and the variable costs follow (0.89 → 0.60).
TEST_F(KalkSummen, TheRoundedWorkPlanCostsWhatItsRoundedTimeCosts) {
  struct Fall {
    double te;
    bool rundung;
    double ta, k2, k5, k8;
  };
  for (const Fall& f : {Fall{89, false, 89, 0.89, 0.445, 1.335}, Fall{89, true, 60, 0.6, 0.3, 0.9},
                        Fall{150, true, 120, 1.2, 0.6, 1.8}, Fall{20, true, 0, 0, 0, 0}}) {
    SCOPED_TRACE(testing::Message() << f.te << (f.rundung ? " gerundet" : ""));
    SetArbeitsplanRundung(f.rundung);
    tArbeitsplan plan;
    auto v = MakeStreamable<tVorgang>();
    v->KostenstellenCode = QStringLiteral("K1");
    v->AddChildObject(Hand(f.te, 4));
    v->AddChildObject(Hand(10, 1));
    plan.AddChildObject(std::move(v));
    EXPECT_DOUBLE_EQ(static_cast<double>(plan.GetTa()), f.ta);
    EXPECT_NEAR(plan.GetKosten(2), f.k2, 1e-9);
    EXPECT_NEAR(plan.GetKosten(5), f.k5, 1e-9);
    EXPECT_NEAR(plan.GetKosten(8), f.k8, 1e-9);
    // The fixed costs (tr 10) are not rounded.
    EXPECT_NEAR(plan.GetKosten(7), 0.15, 1e-9);
    EXPECT_NEAR(plan.GetKosten(9), f.k8 + 0.15, 1e-9);
    EXPECT_NEAR(plan.GetKosten(3), f.k2 + 0.1, 1e-9);
    // A part above sums the rounded costs.
    tBauteil bauteil;
    auto p = MakeStreamable<tArbeitsplan>();
    p->AddChildObject(MakeStreamable<tVorgang>());
    dynamic_cast<tVorgang*>(p->GetChildObject(1))->KostenstellenCode = QStringLiteral("K1");
    dynamic_cast<tVorgang*>(p->GetChildObject(1))->AddChildObject(Hand(f.te, 4));
    bauteil.AddChildObject(std::move(p));
    EXPECT_NEAR(bauteil.GetKosten(2), f.k2, 1e-9);
  }
  // A plan without operations costs its own rounded ta.
  SetArbeitsplanRundung(true);
  tArbeitsplan allein;
  allein.KostenstellenCode = QStringLiteral("K1");
  allein.SetTg(89);
  EXPECT_DOUBLE_EQ(static_cast<double>(allein.GetTa()), 60.0);
  EXPECT_NEAR(allein.GetKosten(2), 0.6, 1e-9);
}

// Two equal operations cost 0.90 together; one deactivated leaves 0.45, in the sums and in the
// cost-centre list, and its missing cost centre does not make the calculation fail.
TEST_F(KalkSummen, AnInactiveOperationCostsNothing) {
  tArbeitsplan plan;
  for (int i = 0; i < 2; ++i) {
    auto v = MakeStreamable<tVorgang>();
    v->KostenstellenCode = QStringLiteral("K1");
    v->AddChildObject(Hand(10, 1));
    v->AddChildObject(Hand(20, 4));
    plan.AddChildObject(std::move(v));
  }
  EXPECT_NEAR(plan.GetKosten(9), 0.9, 1e-9);
  ASSERT_TRUE(plan.GetKSTKostenListe());
  ASSERT_EQ(plan.GetKSTKostenListe()->Count(), 1);
  EXPECT_NEAR(plan.GetKSTKostenListe()->GetEintrag(0)->Lohnkosten, 0.6, 1e-9);

  auto* zweiter = dynamic_cast<tVorgang*>(plan.GetChildObject(2));
  zweiter->SetAktiv(false);
  EXPECT_DOUBLE_EQ(static_cast<double>(plan.GetTg()), 20.0);
  EXPECT_NEAR(plan.GetKosten(9), 0.45, 1e-9);
  EXPECT_EQ(zweiter->GetKosten(9), 0.0);
  ASSERT_EQ(plan.GetKSTKostenListe()->Count(), 1);
  EXPECT_NEAR(plan.GetKSTKostenListe()->GetEintrag(0)->Lohnkosten, 0.3, 1e-9);

  // An inactive operation without cost centre keeps the plan's costs calculable.
  zweiter->SetKostenstellenCode(QString());
  EXPECT_TRUE(zweiter->IsKostenberechnungOK());
  EXPECT_TRUE(plan.IsKostenberechnungOK());
  zweiter->SetAktiv(true);
  EXPECT_FALSE(plan.IsKostenberechnungOK());
}
