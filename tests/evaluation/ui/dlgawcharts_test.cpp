// The chart commands of the evaluation dialog: the right, the chart each command builds, the
// display unit, the accumulators of the two share charts and the failure of "ti-Anteile...".
// The preview is a hook that records the chart it is given.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <functional>
#include <typeinfo>

#include "base/stream/exceptions.h"
#include "dlgawsupport.h"
#include "evaluation/awgrafprinting.h"
#include "evaluation/ui/dlgaw.h"
#include "evaluation/zeitprinting.h"
#include "study/aplatz.h"
#include "study/mpliste.h"
#include "study/zeitstudie.h"

using namespace evalsupport;
using namespace awsupport;

namespace {

// One record per call of the preview hook; art and unit keep their defaults when the hook gets no
// container or the chart is not a tZeitPrinting, so a null art means "no time chart".
struct Aufruf {
  const std::type_info* art = nullptr;
  int16_t unit = -1;
  float summe = -1;  // the accumulator of the tnb kind while the preview shows
};

struct ChartsTest : AWFixture {
  void SetUp() override {
    AWFixture::SetUp();
    // The hook captures this, records what it is shown and returns false; it is installed before
    // any dialog is built so every chart command in the tests ends in it.
    SetChartPreviewHook([this](tAWGrafPrintingContainer* c) -> bool {
      Aufruf a;
      if (auto* chart = dynamic_cast<tZeitPrinting*>(c ? c->GetChart() : nullptr)) {
        // typeid on the dereferenced polymorphic pointer yields the dynamic class, which is how
        // the seven chart classes are told apart although all pass through the same cast.
        a.art = &typeid(*chart);
        a.unit = chart->Unit;
      }
      // Read while the preview is open, so the test sees values a command adds to the accumulator
      // and removes again afterwards.
      a.summe = Summe();
      aufrufe.push_back(a);
      // The throw comes after the record is pushed, so a failing preview still counts as one call.
      if (vorschauFehler) throw Exception(QStringLiteral("Vorschau kaputt."));
      return false;
    });
  }
  void TearDown() override {
    // Removed before the fixture goes, because the hook holds this and would otherwise reach a
    // destroyed object.
    SetChartPreviewHook(nullptr);
    AWFixture::TearDown();
  }
  // Work place 1: tnb 100 and thb 50, plus a marked tnb point of 30.
  std::unique_ptr<tZeitstudie> Studie() {
    auto z = BaueStudie(access.ownList, 0, {{4, 100, "A", "eins"}, {5, 50, "B", "zwei"}});
    tAPlatz& ap = *z->GetAktAPlatz();
    // AA 1 of class 4 with fault mark 2, 30 HM after the last FZ; it does not enter the tnb
    // accumulator unless a share chart counts marked points.
    Punkt(access.ownList, ap, 1, 4, ap.GetMPListe()->GetLetzteFZ(), 30, 2);
    return z;
  }
  // The accumulator of list 0 for the kind of class 4; after Studie it is 100, the marked 30 left
  // out.
  float Summe() const { return access.ownList.GetZA(0, KindOfClass(access.ownList, 0, 4))->Summe; }

  std::vector<Aufruf> aufrufe;
  bool vorschauFehler = false;
};

}  // namespace

TEST_F(ChartsTest, EachCommandPreviewsItsChartInTheChosenUnit) {
  auto z = Studie();
  TDlgAW dlg(z.get(), nullptr);
  const std::pair<QAction*, const std::type_info*> befehle[] = {
      {dlg.IstZeiten1, &typeid(tIstZeitPrinting)},
      {dlg.Sollzeiten1, &typeid(tSollZeitPrinting)},
      {dlg.SZBZMAK1, &typeid(tSZBZMAKPrinting)},
      {dlg.MItemti, &typeid(tTiAnteilePrinting)},
      {dlg.MItemtg, &typeid(tTGAnteilePrinting)},
      {dlg.MitNZZeiten1, &typeid(tZeitAnteileMitNZPrinting)},
      {dlg.OhneNZZeiten1, &typeid(tZeitAnteileOhneNZPrinting)},
  };
  // Index 3 only reaches the chart once the printing-unit box is ticked; unticked, every chart
  // gets unit 0.
  dlg.ZEcombo->setCurrentIndex(3);
  for (bool ausdruckEinheit : {false, true}) {
    // Clicked in the second pass only; the box stays ticked for all seven commands of that pass.
    if (ausdruckEinheit) dlg.CBoxPrintingUnit->click();
    for (const auto& [action, art] : befehle) {
      SCOPED_TRACE(action->objectName().toStdString() + (ausdruckEinheit ? " unit 3" : " unit 0"));
      aufrufe.clear();
      action->trigger();
      ASSERT_EQ(aufrufe.size(), 1u);
      ASSERT_NE(aufrufe[0].art, nullptr);
      EXPECT_EQ(*aufrufe[0].art, *art);
      EXPECT_EQ(aufrufe[0].unit, ausdruckEinheit ? 3 : 0);
    }
  }
  // None of the fourteen triggers may leave a message.
  EXPECT_TRUE(Texts().isEmpty()) << Texts().join(u'|').toStdString();
}

TEST_F(ChartsTest, WithoutTheRightNothingIsBuilt) {
  auto z = Studie();
  TDlgAW dlg(z.get(), nullptr);
  // A rights value one below kDruckAuswertungen, which every command here must treat as lacking
  // the right.
  rechte.rechte = kDruckAuswertungen - 1;
  for (QAction* a : {dlg.IstZeiten1, dlg.Sollzeiten1, dlg.SZBZMAK1, dlg.MItemti, dlg.MItemtg, dlg.MitNZZeiten1,
                     dlg.OhneNZZeiten1}) {
    SCOPED_TRACE(a->objectName().toStdString());
    testsupport::presenter().clear();
    const float vorher = Summe();
    a->trigger();
    EXPECT_EQ(Texts(), QStringList{QStringLiteral("Dieser Ausdruck wurde vom Administrator gesperrt.")});
    // The refusal comes before any work on the accumulators.
    EXPECT_EQ(Summe(), vorher);
  }
  EXPECT_TRUE(aufrufe.empty());
}

TEST_F(ChartsTest, ShareChartsCountMarkedPointsWithARZAGrafAndRefillWithoutThem) {
  auto z = Studie();
  TDlgAW dlg(z.get(), nullptr);
  // Precondition for the "during" values: 100 without the marked point.
  ASSERT_FLOAT_EQ(Summe(), 100);
  struct Fall {
    const char* name;
    bool arZAGraf;
    bool fehler;
    float waehrend;
  };
  // waehrend is the accumulator while the preview shows: with ARZAGraf 100 plus the marked 30
  // gives 130, without it stays 100; afterwards it is back to 100 in every case, even when the
  // preview throws.
  const Fall faelle[] = {
      {"ARZAGraf on", true, false, 130},
      {"ARZAGraf off", false, false, 100},
      {"ARZAGraf on, preview fails", true, true, 130},
  };
  for (const Fall& f : faelle) {
    for (QAction* a : {dlg.MitNZZeiten1, dlg.OhneNZZeiten1}) {
      SCOPED_TRACE(std::string(f.name) + " " + a->objectName().toStdString());
      access.einstKalk.ARZAGraf = f.arZAGraf;
      vorschauFehler = f.fehler;
      aufrufe.clear();
      testsupport::presenter().clear();
      a->trigger();
      ASSERT_EQ(aufrufe.size(), 1u);
      EXPECT_FLOAT_EQ(aufrufe[0].summe, f.waehrend);
      EXPECT_FLOAT_EQ(Summe(), 100);
      // The preview's exception text reaches the presenter unchanged.
      EXPECT_EQ(Texts(), f.fehler ? QStringList{QStringLiteral("Vorschau kaputt.")} : QStringList{});
    }
  }
  // The section charts leave the accumulators alone.
  access.einstKalk.ARZAGraf = true;
  vorschauFehler = false;
  aufrufe.clear();
  dlg.IstZeiten1->trigger();
  ASSERT_EQ(aufrufe.size(), 1u);
  // 100 although ARZAGraf is on: only the two share charts add marked points.
  EXPECT_FLOAT_EQ(aufrufe[0].summe, 100);
}

TEST_F(ChartsTest, FailureOfTheTiChartIsReported) {
  auto z = Studie();
  TDlgAW dlg(z.get(), nullptr);
  // A unit the charts do not know (only a damaged combo could offer it).
  dlg.ZEcombo->addItem(QStringLiteral("?"));
  dlg.ZEcombo->setCurrentIndex(8);
  dlg.CBoxPrintingUnit->click();
  // Confirms the appended item sits at index 8 and that, with the box ticked, the combo index is
  // passed on as the chart unit.
  ASSERT_EQ(dlg.GrafikEinheit(), 8);
  dlg.MItemti->trigger();
  // The ti chart fails before any preview.
  EXPECT_TRUE(aufrufe.empty());
  EXPECT_EQ(Texts(), QStringList{QStringLiteral("Fehler bei der Druckaufbereitung.\rUngültige Einheit (8).")});
  // The tg chart keeps the rows it built and shows its preview; nothing is reported.
  testsupport::presenter().clear();
  dlg.MItemtg->trigger();
  // One preview call, even with the unknown unit 8.
  EXPECT_EQ(aufrufe.size(), 1u);
  EXPECT_TRUE(Texts().isEmpty()) << Texts().join(u'|').toStdString();
}
