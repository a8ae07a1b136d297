// The single-evaluation dialog, driven offscreen through its controls: the values of the three
// list kinds, the tabs, the cycle combo, the outliers, the unit combo and the menu (the chart
// commands are tested in dlgawcharts_test.cpp, the sub-dialogs in dlgvz_test.cpp).
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTreeView>

#include "base/lang/languagetexts.h"
#include "base/settings/tedisplaysettings.h"
#include "common/testsupport.h"
#include "evaluation/druckrechte.h"
#include "evaluation/evaluationsupport.h"
#include "evaluation/ui/dlgaw.h"
#include "evaluation/ui/dlgvz.h"
#include "evaluation/ui/dlgzaanalyse.h"
#include "frame/dialogscript.h"
#include "masterdata/parameter.h"
#include "masterdata/transferable.h"
#include "masterdata/zaliste.h"
#include "study/ablauftext.h"
#include "study/aplatz.h"
#include "study/aplatzliste.h"
#include "study/messpunkt.h"
#include "study/mpliste.h"
#include "study/stoerungstexte.h"
#include "study/zeitstudie.h"
#include "study/zuszeiten.h"
#include "study/zyklusdefinition.h"
#include "dlgawsupport.h"

using namespace evalsupport;
using namespace awsupport;

namespace {

// Expected texts of the four label columns of one row in one box: caption, formula, value and
// percent.
struct Zelle {
  int box;
  int zeile;
  QString caption;
  QString formel;
  QString wert;
  QString prozent;
};

// Blank cells are padded to the field width. Values use width 8 in boxes 0, 2, 3 and 4 and width
// 10 in box 1, and percents use width 6.
QString B(int n) { return QString(n, QLatin1Char(' ')); }

void PruefeZellen(const TDlgAW& dlg, const std::vector<Zelle>& zellen) {
  for (const Zelle& z : zellen) {
    // The trace names the box, the row and the caption, so a failing cell can be found.
    SCOPED_TRACE(QStringLiteral("box %1 row %2 %3").arg(z.box).arg(z.zeile).arg(z.caption).toStdString());
    EXPECT_EQ(dlg.Label(z.box, z.zeile, 0)->text(), z.caption);
    EXPECT_EQ(dlg.Label(z.box, z.zeile, 1)->text(), z.formel);
    EXPECT_EQ(dlg.Label(z.box, z.zeile, 2)->text(), z.wert);
    EXPECT_EQ(dlg.Label(z.box, z.zeile, 3)->text(), z.prozent);
  }
}

using DlgAWTest = AWFixture;

}  // namespace

// List 0 with surcharges. te 484 is 400 + 40 + 20 + 12 + 4 + 8, and tr 115 is 100 + 10 + 5.
TEST_F(DlgAWTest, HumanValuesAndCaptions) {
  auto z = BaueStudie(access.ownList, 0, Grundfall());
  Zuschlaege(z->GetParameter());
  z->SetMenge(2);
  TDlgAW dlg(z.get(), nullptr);
  EXPECT_EQ(dlg.windowTitle(), GetLanguageText(1550));
  EXPECT_EQ(dlg.GroupBox[awbGrundzeiten]->title(), GetLanguageText(2207));
  EXPECT_EQ(dlg.GroupBox[awbRuestzeiten]->title(), GetLanguageText(2208));
  EXPECT_EQ(dlg.GroupBox[awbHauptNeben]->title(), GetLanguageText(2209));
  EXPECT_EQ(dlg.GroupBox6->title(), GetLanguageText(2259));
  // te 484, tr 115, m 2: ta 968, T 1083, te' = 115 / 2 + 484.
  PruefeZellen(dlg, {
      {0, 0, "tt", "", "  400.00", ""},
      {0, 1, "tw", "", B(8), ""},
      {0, 2, GetLanguageText(2210), "", "  400.00", ""},
      {0, 3, GetLanguageText(2211), "", B(8), ""},
      {0, 4, "tg", "", "  400.00", ""},
      {0, 5, "ter", "", "   40.00", " 10.00"},
      {0, 6, "tvp", "", "   20.00", "  5.00"},
      {0, 7, "tvs", "", "   12.00", "  3.00"},
      {0, 8, GetLanguageText(2212), "", "    4.00", "  4.00"},
      {0, 9, GetLanguageText(1776), "", "    8.00", "  2.00"},
      {0, 10, GetLanguageText(2202), "", B(8), B(6)},
      {0, 11, GetLanguageText(2216), "", B(8), ""},
      {0, 12, GetLanguageText(2217), "", "", ""},
      {1, 0, "te", "", "    484.00", ""},
      {1, 1, "ta", "m * te", "    968.00", ""},
      {1, 2, "tr", "", "    115.00", ""},
      {1, 3, "T", "", "   1083.00", ""},
      {1, 4, GetLanguageText(2213), "", "      2.00", ""},
      {1, 5, QStringLiteral("te\u00B4 = tr / m + te"), "", "    541.50", ""},
      {2, 0, "trg", "", "  100.00", ""},
      {2, 1, GetLanguageText(2214), "", B(8), ""},
      {2, 2, "trer", "", "   10.00", " 10.00"},
      {2, 3, "trv", "", "    5.00", "  5.00"},
      {2, 4, "tr", "", "  115.00", ""},
      {3, 0, "tnb", "", "  100.00", " 25.00"},
      {3, 1, "thb", "", "  200.00", " 50.00"},
      {3, 2, "tnu", "", "   50.00", " 12.50"},
      {3, 3, "thu", "", "   50.00", " 12.50"},
      {3, 4, GetLanguageText(2215), "", "  400.00", "100.00"},
      {4, 0, "tb", "", "  300.00", " 75.00"},
      {4, 1, "tu", "", "  100.00", " 25.00"},
      {4, 2, "tn", "", "  150.00", " 37.50"},
      {4, 3, "th", "", "  250.00", " 62.50"},
  });
  // Found by caption.
  ASSERT_NE(dlg.WertLabel(QStringLiteral("m * te")), nullptr);
  // WertLabel also finds a caption in the formula column. An optional column index (3 here) picks
  // the percent column. An unknown caption gives nullptr.
  EXPECT_EQ(dlg.WertLabel(QStringLiteral("m * te"))->text(), QStringLiteral("    968.00"));
  EXPECT_EQ(dlg.WertLabel(QStringLiteral("thb"), 3)->text(), QStringLiteral(" 50.00"));
  EXPECT_EQ(dlg.WertLabel(QStringLiteral("gibt es nicht")), nullptr);
  EXPECT_TRUE(dlg.LabelHinweis->text().isEmpty());
}

// List 1 uses captions with a B suffix. Rows 2 and 3 of box 0 and rows 1 and 2 of box 2 are fully
// empty. Other rows without a caption still show blank-padded values.
TEST_F(DlgAWTest, MachineCaptionsAndEmptyHumanOnlyCells) {
  auto z = BaueStudie(access.ownList, 1, Grundfall());
  Zuschlaege(z->GetParameter());
  z->GetParameter().SetZunbeVerzuschlagt(true);
  TDlgAW dlg(z.get(), nullptr);
  // teB 420 is 400 + 12 + 8. No amount is set, so taB equals teB. TB is 420 + 105 = 525, and teB´
  // is 105 / 1 + 420 = 525.
  PruefeZellen(dlg, {
      {0, 0, "tn+th", "", "  400.00", ""},
      {0, 1, "tbB", "", B(8), ""},
      {0, 2, "", "", "", ""},
      {0, 3, "", "", "", ""},
      {0, 4, "tgB", "", "  400.00", ""},
      {0, 5, "", "", B(8), ""},
      {0, 6, "", "", B(8), ""},
      {0, 7, "tvB", "", "   12.00", "  3.00"},
      {0, 8, "", "", B(8), ""},
      {0, 9, GetLanguageText(2218), "", "    8.00", "  2.00"},
      {0, 10, GetLanguageText(2203), "", B(8), B(6)},
      {0, 11, "", "", B(8), ""},
      {0, 12, "", "", B(8), ""},
      {1, 0, "teB", "", "    420.00", ""},
      {1, 1, "taB", "m*teB", "    420.00", ""},
      {1, 2, "trB", "", "    105.00", ""},
      {1, 3, "TB", "", "    525.00", ""},
      {1, 5, QStringLiteral("teB\u00B4 = trB / m + teB"), "", "    525.00", ""},
      {2, 0, "trgB", "", "  100.00", ""},
      {2, 1, "", "", "", ""},
      {2, 2, "", "", "", ""},
      {2, 3, "trvB", "", "    5.00", "  5.00"},
      {2, 4, "trB", "", "  105.00", ""},
      {3, 0, "tnb", "", "  100.00", " 25.00"},
      {3, 4, GetLanguageText(2215), "", "  400.00", "100.00"},
  });
}

TEST_F(DlgAWTest, SurchargedZunbeAndTheWaitingTimeNote) {
  struct Fall {
    const char* name;
    uint8_t g;
    int32_t tw;
    bool anrechnung;
    bool hinweis;
  };
  const Fall faelle[] = {
      {"human, deduction, tw 20", 0, 20, true, true},
      {"human, deduction, no tw", 0, 0, true, false},
      {"human, no deduction, tw 20", 0, 20, false, false},
      {"machine, deduction, tw 20", 1, 20, true, false},
  };
  // The note (text 1772) appears only for list 0 with deduction switched on and a tw above 0. The
  // other three cases each drop one of these conditions.
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.name);
    auto z = BaueStudie(access.ownList, f.g, Grundfall(f.tw));
    Zuschlaege(z->GetParameter());
    z->GetParameter().SetWartezeitAnrechnung(f.anrechnung);
    TDlgAW dlg(z.get(), nullptr);
    EXPECT_EQ(dlg.LabelHinweis->text(), f.hinweis ? GetLanguageText(1772) : QString());
  }
  // Zunbe 4 surcharged by Zer + Zvs + Zvp + Zsonst = 20 %: U' 4.80, of which 4.00 Zunbe and
  // 0.80 surcharges.
  auto z = BaueStudie(access.ownList, 0, Grundfall());
  Zuschlaege(z->GetParameter());
  z->GetParameter().SetZunbeVerzuschlagt(true);
  TDlgAW dlg(z.get(), nullptr);
  // The 0.80 of surcharge also raises te from 484 to 484.80.
  PruefeZellen(dlg, {
      {0, 8, GetLanguageText(2212), "", "    4.80", "  4.00"},
      {0, 11, GetLanguageText(2216), "", "    4.00", ""},
      {0, 12, GetLanguageText(2217), "", "    0.80", ""},
      {1, 0, "te", "", "    484.80", ""},
  });
}

TEST_F(DlgAWTest, FlexCaptionFollowsSwitchFive) {
  for (uint8_t g : {0, 1}) {
    for (bool schalter5 : {false, true}) {
      SCOPED_TRACE(QStringLiteral("list %1 switch 5 %2").arg(g).arg(schalter5).toStdString());
      auto z = BaueStudie(access.ownList, g, Grundfall());
      Zuschlaege(z->GetParameter());
      z->GetParameter().SetZflex(10);
      z->GetParameter().SetFlexSchalter(0, true);
      z->GetParameter().SetFlexSchalter(5, schalter5);
      TDlgAW dlg(z.get(), nullptr);
      // Without switch 5 the caption is text 2202 or 2203, and with switch 5 it is text 2204 or
      // 2205. The first of each pair is for list 0 and the second for list 1. The percent column
      // shows Zflex, 10.
      const int text = schalter5 ? (g == 0 ? 2204 : 2205) : (g == 0 ? 2202 : 2203);
      EXPECT_EQ(dlg.Label(awbGrundzeiten, 10, 0)->text(), GetLanguageText(text));
      EXPECT_EQ(dlg.Label(awbGrundzeiten, 10, 3)->text(), QStringLiteral(" 10.00"));
    }
  }
}

TEST_F(DlgAWTest, MaterialSums) {
  // Each pair is a section code and its time; the codes are summed into the captions below.
  auto z = BaueStudie(access.ownList, 2,
                      {{5, 10}, {10, 20}, {4, 30}, {9, 40}, {11, 50}, {12, 60}, {14, 70}, {6, 80}, {13, 90}, {0, 5}});
  TDlgAW dlg(z.get(), nullptr);
  EXPECT_EQ(dlg.GroupBox[awbGrundzeiten]->title(), GetLanguageText(2219));
  EXPECT_EQ(dlg.GroupBox[awbRuestzeiten]->title(), GetLanguageText(2220));
  EXPECT_EQ(dlg.GroupBox[awbHauptNeben]->title(), GetLanguageText(2221));
  const std::pair<QString, const char*> summen[] = {
      {"AEF", "   10.00"},         {"AEZ", "   20.00"},   {"AE", "   30.00"},
      {"AFH", "   30.00"},         {"AFT", "   40.00"},   {"AF", "   70.00"},
      {"AZ", "   50.00"},          {"A", "  150.00"},     {"AE+AF+AZ", "  150.00"},
      {"AA", "   70.00"},          {GetLanguageText(2225), "   80.00"},   {"AA+AS", "  150.00"},
      {GetLanguageText(2226), "   60.00"}, {GetLanguageText(2227), "   90.00"}, {"AP+AL", "  150.00"},
      {"AX", "    5.00"},          {GetLanguageText(2215), "  455.00"},
  };
  for (const auto& [caption, wert] : summen) {
    SCOPED_TRACE(caption.toStdString());
    QLabel* l = dlg.WertLabel(caption);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->text(), QString::fromLatin1(wert));
  }
  // The headings carry no value; the human and machine cells are blank.
  EXPECT_EQ(dlg.Label(awbGrundzeiten, 0, 0)->text(), GetLanguageText(2222));
  EXPECT_EQ(dlg.Label(awbGrundzeiten, 0, 2)->text(), QString());
  for (int r = 0; r < kAWZeilen[awbErgebnis]; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_EQ(dlg.Label(awbErgebnis, r, c)->text(), QString());
  for (int r = 0; r < kAWZeilen[awbTeilzeiten]; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_EQ(dlg.Label(awbTeilzeiten, r, c)->text(), QString());
  EXPECT_EQ(dlg.WertLabel(QStringLiteral("tg")), nullptr);
}

TEST_F(DlgAWTest, SharesOnlyWithActivityTime) {
  // Only setup and waiting time: tt is 0, the shares stay empty, the zero values blank.
  auto z = BaueStudie(access.ownList, 0, {{1, 100}, {14, 30}});
  TDlgAW dlg(z.get(), nullptr);
  for (int r = 0; r < kAWZeilen[awbHauptNeben]; ++r) {
    // Values of 0 show as eight blanks.
    EXPECT_EQ(dlg.Label(awbHauptNeben, r, 2)->text(), B(8));
    EXPECT_EQ(dlg.Label(awbHauptNeben, r, 3)->text(), QString());
  }
  for (int r = 0; r < kAWZeilen[awbTeilzeiten]; ++r) EXPECT_EQ(dlg.Label(awbTeilzeiten, r, 3)->text(), QString());
  EXPECT_EQ(dlg.WertLabel(QStringLiteral("tw"))->text(), QStringLiteral("   30.00"));
}

TEST_F(DlgAWTest, StudyRatingAndCycleEpsilon) {
  auto z = ZyklusStudie(access.ownList);
  for (bool lgStudie : {true, false}) {
    SCOPED_TRACE(lgStudie);
    access.einstKalk.LGStudie = lgStudie;
    TDlgAW dlg(z.get(), nullptr);
    // The LGStudie setting alone decides whether the rating label and its value are shown.
    EXPECT_EQ(dlg.LabelLG->text(), lgStudie ? GetLanguageText(2206) : QString());
    EXPECT_EQ(dlg.LabelLGWert->text(), lgStudie ? QStringLiteral("100.0 %") : QString());
    // No cycle definition: no epsilon.
    EXPECT_EQ(dlg.LabelEps->text(), QString());
    EXPECT_EQ(dlg.LabelEpsWert->text(), QString());
  }
  access.einstKalk.LGStudie = true;
  // With the definition the epsilon of the cycle times shows, trimmed.
  tAPlatz* ap = z->GetAktAPlatz();
  // Definition 0 is assigned and CalcZyklus is run, so the work place gets a cycle epsilon before
  // the dialog is built.
  ap->SetZyklusDefinition(z->GetZyklusDefinitionen().AtAs<tZyklusDefinition>(0), 0);
  ap->CalcZyklus();
  const float eps = ap->GetZyklusEpsilon();
  // The epsilon must be above 0, so the formatted text is not blank and the comparison tests
  // something.
  ASSERT_GT(eps, 0.0f);
  TDlgAW dlg(z.get(), nullptr);
  EXPECT_EQ(dlg.LabelEps->text(), QStringLiteral("e"));
  QString erwartet;
  // The expected text uses the same formatter with width 10 and 2 decimals. The dialog trims it
  // and appends " %".
  FloatToStrAutoBlankZero(10, 2, erwartet, eps);
  EXPECT_EQ(dlg.LabelEpsWert->text(), erwartet.trimmed() + QStringLiteral(" %"));
  EXPECT_FLOAT_EQ(dlg.GetAuswertung().ZyklusEpsilon, eps);
}

namespace {

// Work place 1 (human, the base case), work place 2 without sections, work place 3 (machine,
// tnb 40 and thb 60, one outlier at FZ 130, cycle definition "Zyklus A" assigned).
std::unique_ptr<tZeitstudie> DreiPlaetze(const tZAListe& liste) {
  // The cycle study supplies work place 1 and the cycle definitions.
  auto z = ZyklusStudie(liste);
  Zuschlaege(z->GetParameter());
  z->AddAPlatz(2, 0, 0, QStringLiteral("leer"));
  tAPlatz* drei = z->AddAPlatz(3, 1, 0, QStringLiteral("Presse"));
  Abschnitte(*z, *drei, liste, 10, {{4, 40}, {5, 60}});
  Punkt(liste, *drei, 10, 4, drei->GetMPListe()->GetLetzteFZ(), 30, 2);
  drei->SetZyklusDefinition(z->GetZyklusDefinitionen().AtAs<tZyklusDefinition>(0), 0);
  drei->CalcZyklus();
  return z;
}

}  // namespace

TEST_F(DlgAWTest, TabsListWorkPlacesWithSectionsAndRefillEverything) {
  auto z = DreiPlaetze(access.ownList);
  TDlgAW dlg(z.get(), nullptr);
  // Only work places with sections get a tab, so work place 2 is left out and 3 places give 2
  // tabs.
  ASSERT_EQ(dlg.APTabSet->count(), 2);
  EXPECT_EQ(dlg.APTabSet->tabText(0), GetLanguageText(1023) + QStringLiteral("1: ") + z->GetAktAPlatz()->GetName());
  EXPECT_EQ(dlg.APTabSet->tabText(1), GetLanguageText(1023) + QStringLiteral("3: Presse"));
  EXPECT_EQ(dlg.APTabSet->currentIndex(), 0);
  EXPECT_EQ(dlg.AusrListbox->model()->rowCount(), 0);
  EXPECT_EQ(dlg.Zykluscombo->currentIndex(), 0);
  const QString tt1 = dlg.WertLabel(QStringLiteral("tt"))->text();
  EXPECT_FALSE(tt1.trimmed().isEmpty());

  // Changing the tab makes that work place current and refills the record, the fields, the outlier
  // list, the cycle combo and the epsilon.
  dlg.APTabSet->setCurrentIndex(1);
  EXPECT_EQ(z->GetAktAPlatz()->GetNr(), 3);
  // Record and fields of the machine work place; its outlier; its cycle definition.
  EXPECT_FLOAT_EQ(dlg.GetAuswertung().tnb, 40);
  EXPECT_EQ(dlg.WertLabel(QStringLiteral("tn+th"))->text(), QStringLiteral("  100.00"));
  ASSERT_EQ(dlg.AusrListbox->model()->rowCount(), 1);
  EXPECT_EQ(dlg.AusrListbox->model()->index(0, 0).data().toString(),
            QStringLiteral("  1   10    30   2 Material fehlt  100     130"));
  EXPECT_EQ(dlg.AusrListbox->model()->headerData(0, Qt::Horizontal).toString(), GetLanguageText(2255));
  // Index 1 is definition 0, the one assigned to work place 3.
  EXPECT_EQ(dlg.Zykluscombo->currentIndex(), 1);
  EXPECT_EQ(dlg.LabelEps->text(), QStringLiteral("e"));

  dlg.APTabSet->setCurrentIndex(0);
  EXPECT_EQ(z->GetAktAPlatz()->GetNr(), 1);
  EXPECT_EQ(dlg.AusrListbox->model()->rowCount(), 0);
  EXPECT_EQ(dlg.Zykluscombo->currentIndex(), 0);
  // Going back to tab 0 refills from work place 1, and its values match those from before the
  // switch.
  EXPECT_EQ(dlg.WertLabel(QStringLiteral("tt"))->text(), tt1);
}

TEST_F(DlgAWTest, CurrentWorkPlaceWithoutSectionsSelectsTheFirstTab) {
  auto z = DreiPlaetze(access.ownList);
  // Work place 2 has no sections and therefore no tab.
  z->SelectAPlatzNr(2);
  TDlgAW dlg(z.get(), nullptr);
  EXPECT_EQ(dlg.APTabSet->count(), 2);
  EXPECT_EQ(dlg.APTabSet->currentIndex(), 0);
  // The work place stays current; its record has no times.
  EXPECT_EQ(z->GetAktAPlatz()->GetNr(), 2);
  // Work place 2 has no sections, so its record is all zero.
  EXPECT_FLOAT_EQ(dlg.GetAuswertung().tnb, 0);
  EXPECT_FLOAT_EQ(dlg.GetAuswertung().te, 0);
}

TEST_F(DlgAWTest, CycleCombo) {
  auto z = DreiPlaetze(access.ownList);
  TDlgAW dlg(z.get(), nullptr);
  QComboBox* c = dlg.Zykluscombo;
  // Item 0 is "none" (text 1773). Item i ≥ 1 is definition i − 1.
  ASSERT_EQ(c->count(), 3);
  EXPECT_EQ(c->itemText(0), GetLanguageText(1773));
  EXPECT_EQ(c->itemText(1), QStringLiteral("Zyklus A"));
  EXPECT_EQ(c->itemText(2), QStringLiteral("Zyklus B"));
  tAPlatz* ap = z->GetAktAPlatz();
  EXPECT_FALSE(ap->HasZyklus());

  // Item 1 gives definition 0 and runs the cycle: six cycles, an epsilon.
  c->setCurrentIndex(1);
  ASSERT_TRUE(ap->HasZyklus());
  EXPECT_EQ(ap->GetZyklusDefinition(), z->GetZyklusDefinitionen().At(0));
  EXPECT_EQ(ap->GetZyklus()->GetAnzahl(), 6);
  EXPECT_EQ(dlg.LabelEps->text(), QStringLiteral("e"));
  EXPECT_FLOAT_EQ(dlg.GetAuswertung().ZyklusEpsilon, ap->GetZyklusEpsilon());

  // The assigned item again recomputes nothing: neither the cycle nor the record.
  z->GetParameter().TarifBasis = 12345;
  ap->GetZyklus()->Anzahl = 77;
  {
    // The blocker moves the combo to 0 without running its handler, so the assignment of
    // definition 0 stays.
    const QSignalBlocker block(c);
    c->setCurrentIndex(0);
  }
  // Choosing the definition already assigned leaves both markers unchanged.
  c->setCurrentIndex(1);
  EXPECT_EQ(ap->GetZyklus()->GetAnzahl(), 77);
  EXPECT_FLOAT_EQ(z->GetParameter().TarifBasis, 12345);

  // Item 2: definition 1; item 0: none, and no epsilon.
  c->setCurrentIndex(2);
  EXPECT_EQ(ap->GetZyklusDefinition(), z->GetZyklusDefinitionen().At(1));
  // A different definition recomputes the record, which overwrites the TarifBasis marker.
  EXPECT_NE(z->GetParameter().TarifBasis, 12345.0f);
  // Item 0 removes the cycle and clears both epsilon labels.
  c->setCurrentIndex(0);
  EXPECT_FALSE(ap->HasZyklus());
  EXPECT_EQ(dlg.LabelEps->text(), QString());
  EXPECT_EQ(dlg.LabelEpsWert->text(), QString());
}

TEST_F(DlgAWTest, UnitComboAndPrintingUnit) {
  // The unit index 3 comes from TeDisplaySettings and is set before the dialog is built, because
  // the combo takes it on construction.
  TeDisplaySettings().teeinheit = 3;
  auto z = BaueStudie(access.ownList, 0, Grundfall());
  TDlgAW dlg(z.get(), nullptr);
  EXPECT_EQ(dlg.ZEcombo->count(), 8);
  EXPECT_EQ(dlg.ZEcombo->currentIndex(), 3);
  EXPECT_EQ(dlg.CBoxPrintingUnit->text(), QStringLiteral("Einheit Ausdrucke"));
  // GrafikEinheit is 0 until CBoxPrintingUnit is ticked. After that it follows the combo index: 3,
  // then 1.
  EXPECT_EQ(dlg.GrafikEinheit(), 0);
  dlg.CBoxPrintingUnit->click();
  EXPECT_EQ(dlg.GrafikEinheit(), 3);
  dlg.ZEcombo->setCurrentIndex(1);
  EXPECT_EQ(dlg.GrafikEinheit(), 1);
  EXPECT_EQ(dlg.LabelDatei->text(), z->GetDateinameKurz());
}

TEST_F(DlgAWTest, MenuTexts) {
  auto z = BaueStudie(access.ownList, 0, Grundfall());
  TDlgAW dlg(z.get(), nullptr);
  EXPECT_EQ(dlg.Uebersicht1->title(), GetLanguageText(2243));
  EXPECT_EQ(dlg.Zeitanteile1->title(), GetLanguageText(2244));
  EXPECT_EQ(dlg.ZAAnteile1->title(), GetLanguageText(2248));
  EXPECT_EQ(dlg.Verteilzeiten1->title(), GetLanguageText(2250));
  QStringList zeitanteile;
  // Separators are recorded as "-" so the order of the entries can be compared as a single list.
  for (QAction* a : dlg.Zeitanteile1->actions()) zeitanteile << (a->isSeparator() ? QStringLiteral("-") : a->text());
  EXPECT_EQ(zeitanteile, (QStringList{GetLanguageText(2245), GetLanguageText(2246), GetLanguageText(2253),
                                      QStringLiteral("-"), QStringLiteral("ti-Anteile..."),
                                      QStringLiteral("tg-Anteile...")}));
  EXPECT_EQ(dlg.MitNZZeiten1->text(), GetLanguageText(2249));
  EXPECT_EQ(dlg.OhneNZZeiten1->text(), GetLanguageText(2252));
  EXPECT_EQ(dlg.Auswertung1->text(), QStringLiteral("Auswertung"));
  EXPECT_EQ(dlg.ZAAnalyse1->text(), QStringLiteral("ZA-Analyse"));
  EXPECT_EQ(dlg.CancelBtn->text(), GetLanguageText(43));
  EXPECT_EQ(dlg.HelpBtn->text(), GetLanguageText(44));
  EXPECT_EQ(dlg.LabelAusreisser->text(), GetLanguageText(2254));
  EXPECT_EQ(dlg.LabelZyklus->text(), GetLanguageText(2260));
  EXPECT_EQ(dlg.property("helpContext").toInt(), 23100);
}

TEST_F(DlgAWTest, EntryFieldRangeErrorAndHelp) {
  auto z = BaueStudie(access.ownList, 0, Grundfall());
  TDlgAW dlg(z.get(), nullptr);
  // 255 gives no message. 256 gives the range error text from GetRangeErrorText.
  dlg.OvcController1Error(255);
  EXPECT_TRUE(Texts().isEmpty());
  dlg.OvcController1Error(256);
  QString bereich;
  GetRangeErrorText(bereich);
  EXPECT_EQ(Texts(), QStringList{bereich});
  testsupport::presenter().clear();
  // With no help file, the help button reports help context 23100, which is also the dialog's
  // helpContext property.
  dlg.HelpBtn->click();
  EXPECT_EQ(Texts(), QStringList{QStringLiteral("Zu diesem Programm gibt es keine Hilfedatei (Hilfethema 23100).")});
  // The texts again after the language file was compiled: fields and combo unchanged.
  const QString tt = dlg.WertLabel(QStringLiteral("tt"))->text();
  // Recompiling the language texts re-labels the dialog but leaves the shown values and the combo
  // entries unchanged.
  dlg.LanguageProjectEditorCompiled();
  EXPECT_EQ(dlg.WertLabel(QStringLiteral("tt"))->text(), tt);
  EXPECT_EQ(dlg.Zykluscombo->itemText(0), GetLanguageText(1773));
}
