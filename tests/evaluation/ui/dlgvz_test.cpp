// The distribution-time evaluation and the time-kind analysis, opened from the evaluation
// dialog's menu and driven offscreen: values, tab changes, refusals and the guards.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QTabBar>
#include <QTreeWidget>

#include "base/lang/languagetexts.h"
#include "base/settings/tedisplaysettings.h"
#include "base/ui/formini.h"
#include "common/testsupport.h"
#include "dlgawsupport.h"
#include "evaluation/ui/dlgaw.h"
#include "evaluation/ui/dlgvz.h"
#include "evaluation/ui/dlgzaanalyse.h"
#include "frame/dialogscript.h"
#include "study/aplatz.h"
#include "study/zeiteinheiten.h"
#include "study/zeitstudie.h"

using namespace evalsupport;
using namespace awsupport;

namespace {

struct VZTest : AWFixture {
  // A human kind of class 3 (no default kind has it).
  void KlasseDrei() { access.ownList.AddZA(0, std::make_unique<tZA>(QStringLiteral("X3"), 3, QStringLiteral("drei"))); }

  // Runs the menu action with the steps for the sub-dialog it opens.
  static void Oeffne(QAction* a, std::deque<DialogScript::Step> steps) {
    DialogScript script(std::move(steps));
    a->trigger();
    EXPECT_TRUE(script.Done());
  }
};

// Returns the texts of the first four columns of top-level row `i`. A missing row gives an empty
// list, so comparing it with an expected row fails cleanly instead of crashing.
QStringList Zeile(const QTreeWidget* lv, int i) {
  QStringList out;
  const QTreeWidgetItem* item = lv->topLevelItem(i);
  if (!item) return out;
  for (int c = 0; c < 4; ++c) out << item->text(c);
  return out;
}

// Decodes the literal as UTF-8 so that texts with umlauts, such as "persönlich", compare equal to
// what the dialogs show.
QString T(const char* s) { return QString::fromUtf8(s); }

}  // namespace

// Uses the example study to check every derived figure of the distribution-time dialog, and checks
// that the dialog closes on OK.
TEST_F(VZTest, AllowancesOfTheExample) {
  // G 400, Vsk 20, Vsv 40, Vp 10, N 50, F 50: AZ 570.
  auto z = BaueStudie(access.ownList, 0, {{4, 400}, {7, 20}, {6, 40}, {8, 10}, {11, 50}, {12, 50}});
  // The evaluation dialog is built on the stack. Its Auswertung1 action opens the
  // distribution-time dialog modally, and the scripted step runs inside it.
  TDlgAW aw(z.get(), nullptr);
  bool gezeigt = false;
  Oeffne(aw.Auswertung1, {[&](QDialog* d) {
           auto* vz = qobject_cast<TDlgVZ*>(d);
           ASSERT_NE(vz, nullptr);
           // DlgVZ() must point at the open dialog while it is shown. After OK it must be null
           // again, as the check after Oeffne expects.
           ASSERT_EQ(DlgVZ(), vz);
           gezeigt = true;
           EXPECT_EQ(vz->windowTitle(), GetLanguageText(2781));
           EXPECT_EQ(vz->Caption[TDlgVZ::kF]->text(), GetLanguageText(1813));
           EXPECT_EQ(vz->Wert[TDlgVZ::kG]->text(), T("  400.00"));
           // Each share is the value over AZ times 100: G 400 * 100 / 570 = 70.18. AZ against
           // itself gives 100.00.
           EXPECT_EQ(vz->Anteil[TDlgVZ::kG]->text(), T("   70.18"));
           EXPECT_EQ(vz->Wert[TDlgVZ::kN]->text(), T("   50.00"));
           EXPECT_EQ(vz->Wert[TDlgVZ::kAZ]->text(), T("  570.00"));
           EXPECT_EQ(vz->Anteil[TDlgVZ::kAZ]->text(), T("  100.00"));
           // Vs is Vsk 20 + Vsv 40 = 60. V adds Vp 10 to get 70, and 70 * 100 / 570 = 12.28 %.
           EXPECT_EQ(vz->Wert[TDlgVZ::kVs]->text(), T("   60.00"));
           EXPECT_EQ(vz->Wert[TDlgVZ::kV]->text(), T("   70.00"));
           EXPECT_EQ(vz->Anteil[TDlgVZ::kV]->text(), T("   12.28"));
           // Zsk takes Vsk * 100 = 2000 over G + N + F = 500, which gives 4 %. Zsv takes 40 * 100
           // over G 400, which gives 10 %. Zp takes 10 * 100 / 500, which gives 2 %. Zv is their
           // sum, 16 %.
           EXPECT_EQ(vz->Zaehler[TDlgVZ::kZsk]->text(), T(" 2000.00"));
           EXPECT_EQ(vz->Nenner[TDlgVZ::kZsk]->text(), T("  500.00"));
           EXPECT_EQ(vz->Ergebnis[TDlgVZ::kZsk]->text(), T("    4.00 %"));
           EXPECT_EQ(vz->Nenner[TDlgVZ::kZsv]->text(), T("  400.00"));
           EXPECT_EQ(vz->Ergebnis[TDlgVZ::kZsv]->text(), T("   10.00 %"));
           EXPECT_EQ(vz->Ergebnis[TDlgVZ::kZp]->text(), T("    2.00 %"));
           EXPECT_EQ(vz->ZvErgebnis->text(), T("   16.00 %"));
           vz->OKBtn->click();
         }});
  EXPECT_TRUE(gezeigt);
  EXPECT_EQ(DlgVZ(), nullptr);
  // No message may appear along the way. If one does, the joined texts are printed as the failure
  // message.
  EXPECT_TRUE(Texts().isEmpty()) << Texts().join(u'|').toStdString();
}

// Class 2 time (40) goes into Vsv, and the class-3 kind X3 (10) goes into Vp. With no Vsk, Zsk is
// 0. Zsv is 40 * 100 / 400 = 10 %, Zp is 10 * 100 / 500 = 2 %, and Zv is 12 %.
TEST_F(VZTest, SetupDistributionCountsIntoVsvAndClassThreeIntoVp) {
  KlasseDrei();
  auto z = BaueStudie(access.ownList, 0, {{4, 400}, {2, 40}, {3, 10}, {11, 50}, {12, 50}});
  TDlgAW aw(z.get(), nullptr);
  Oeffne(aw.Auswertung1, {[&](QDialog* d) {
           auto* vz = qobject_cast<TDlgVZ*>(d);
           ASSERT_NE(vz, nullptr);
           EXPECT_EQ(vz->Wert[TDlgVZ::kVsv]->text(), T("   40.00"));
           EXPECT_EQ(vz->Wert[TDlgVZ::kVp]->text(), T("   10.00"));
           EXPECT_EQ(vz->Ergebnis[TDlgVZ::kZsk]->text(), T("    0.00 %"));
           EXPECT_EQ(vz->Ergebnis[TDlgVZ::kZsv]->text(), T("   10.00 %"));
           EXPECT_EQ(vz->Ergebnis[TDlgVZ::kZp]->text(), T("    2.00 %"));
           EXPECT_EQ(vz->ZvErgebnis->text(), T("   12.00 %"));
           d->accept();
         }});
}

// A study without any class-4 time is refused. First an information message (2777) appears, then
// an error that names the dialog and adds text 2778. The empty script and an Overrun of 0 show
// that no dialog came up.
TEST_F(VZTest, WithoutBasicTimeTheDialogRefusesToOpen) {
  KlasseDrei();
  // Only classes that are not basic time.
  auto z = BaueStudie(access.ownList, 0, {{2, 10}, {3, 10}, {6, 10}, {7, 10}, {8, 10}, {11, 10}, {12, 10}, {13, 10}});
  TDlgAW aw(z.get(), nullptr);
  DialogScript script({});
  aw.Auswertung1->trigger();
  EXPECT_EQ(script.Overrun(), 0);
  // Exactly two messages appear, in this order: the information first, then the error.
  ASSERT_EQ(testsupport::presenter().shown().size(), 2u);
  EXPECT_EQ(testsupport::presenter().shown()[0].text, GetLanguageText(2777));
  EXPECT_EQ(testsupport::presenter().shown()[0].kind, platform::MessageKind::Information);
  EXPECT_EQ(testsupport::presenter().shown()[1].text,
            QStringLiteral("Fehler bei der Anzeige des Dialogs (Verteilzeitauswertung).\r") + GetLanguageText(2778));
  EXPECT_EQ(testsupport::presenter().shown()[1].kind, platform::MessageKind::Error);
  EXPECT_EQ(DlgVZ(), nullptr);
  // The evaluation dialog lives on with its data.
  EXPECT_EQ(aw.WertLabel(QStringLiteral("tt"))->text(), QString(8, QLatin1Char(' ')));
}

// Work place 2 holds only N time, and work place 3 has G 200 and Vp 20. The distribution-time tabs
// move the study's current work place, and the evaluation dialog takes it over afterwards.
TEST_F(VZTest, TabWithoutBasicTimeIsRefusedAndAChangedWorkPlaceFollowsInTheEvaluationDialog) {
  auto z = BaueStudie(access.ownList, 0, {{4, 400}, {7, 20}});
  tAPlatz* zwei = z->AddAPlatz(2, 0, 0, QStringLiteral("nur N"));
  Abschnitte(*z, *zwei, access.ownList, 10, {{11, 50}});
  tAPlatz* drei = z->AddAPlatz(3, 0, 0, QStringLiteral("drei"));
  Abschnitte(*z, *drei, access.ownList, 20, {{4, 200}, {8, 20}});
  TDlgAW aw(z.get(), nullptr);
  ASSERT_EQ(aw.APTabSet->count(), 3);
  Oeffne(aw.Auswertung1, {[&](QDialog* d) {
           auto* vz = qobject_cast<TDlgVZ*>(d);
           ASSERT_NE(vz, nullptr);
           ASSERT_EQ(vz->APTabSet->count(), 3);
           EXPECT_EQ(vz->APTabSet->currentIndex(), 0);
           // The presenter is cleared so that the next check sees only the refusal message caused
           // by the tab change.
           testsupport::presenter().clear();
           vz->APTabSet->setCurrentIndex(1);
           EXPECT_EQ(Texts(), QStringList{GetLanguageText(2779) + QLatin1Char('\r') + GetLanguageText(2780)});
           EXPECT_EQ(testsupport::presenter().shown()[0].kind, platform::MessageKind::Information);
           // After the refusal the tab goes back to index 0, and the current work place stays
           // number 1 with its values unchanged.
           EXPECT_EQ(vz->APTabSet->currentIndex(), 0);
           EXPECT_EQ(z->GetAktAPlatz()->GetNr(), 1);
           EXPECT_EQ(vz->Wert[TDlgVZ::kG]->text(), T("  400.00"));
           // Work place 3 has basic time.
           vz->APTabSet->setCurrentIndex(2);
           EXPECT_EQ(z->GetAktAPlatz()->GetNr(), 3);
           EXPECT_EQ(vz->Wert[TDlgVZ::kG]->text(), T("  200.00"));
           // Work place 3 has no N or F, so Zp is 20 * 100 / G 200 = 10 %.
           EXPECT_EQ(vz->Ergebnis[TDlgVZ::kZp]->text(), T("   10.00 %"));
           d->accept();
         }});
  // The evaluation dialog now shows work place 3.
  EXPECT_EQ(aw.APTabSet->currentIndex(), 2);
  // After the dialog closes, the evaluation dialog shows tab 2, and its basic-time total tnb is
  // work place 3's 200.
  EXPECT_FLOAT_EQ(aw.GetAuswertung().tnb, 200);
}

// Work place 2 has sections with G 100 plus a marked class-4 point worth 50. The marked point
// counts only when ARVerteil is set: 100 + 50 = 150.
TEST_F(VZTest, MarkedPointsCountOnATabChangeWithARVerteil) {
  auto z = BaueStudie(access.ownList, 0, {{4, 400}});
  tAPlatz* zwei = z->AddAPlatz(2, 0, 0, QStringLiteral("zwei"));
  Abschnitte(*z, *zwei, access.ownList, 10, {{4, 100}});
  Punkt(access.ownList, *zwei, 10, 4, zwei->GetMPListe()->GetLetzteFZ(), 50, 2);
  for (bool arVerteil : {false, true}) {
    SCOPED_TRACE(arVerteil);
    access.einstKalk.ARVerteil = arVerteil;
    // A tab change in the previous pass leaves work place 2 current. Selecting number 1 again
    // gives each pass the same starting tab.
    z->SelectAPlatzNr(1);
    TDlgAW aw(z.get(), nullptr);
    Oeffne(aw.Auswertung1, {[&](QDialog* d) {
             auto* vz = qobject_cast<TDlgVZ*>(d);
             ASSERT_NE(vz, nullptr);
             vz->APTabSet->setCurrentIndex(1);
             EXPECT_EQ(vz->Wert[TDlgVZ::kG]->text(), arVerteil ? T("  150.00") : T("  100.00"));
             d->accept();
           }});
  }
}

// The setting decides in every view: the first look at a work place and the look after a tab
// change give the same Zv. Work place 1: G 400, Vsk 20 and a marked Vsk point of 20 more, so
// Zsk (and Zv) is 20 * 100 / 400 = 5 % without the marked point and 40 * 100 / 400 = 10 % with it.
TEST_F(VZTest, ZvIsTheSameBeforeAndAfterATabChange) {
  auto z = BaueStudie(access.ownList, 0, {{4, 400}, {7, 20}});
  tAPlatz* eins = z->GetAktAPlatz();
  Punkt(access.ownList, *eins, 2, 7, eins->GetMPListe()->GetLetzteFZ(), 20, 2);
  tAPlatz* zwei = z->AddAPlatz(2, 0, 0, QStringLiteral("zwei"));
  Abschnitte(*z, *zwei, access.ownList, 10, {{4, 100}});
  for (bool arVerteil : {false, true}) {
    SCOPED_TRACE(arVerteil);
    access.einstKalk.ARVerteil = arVerteil;
    const QString zv = arVerteil ? T("   10.00 %") : T("    5.00 %");
    const QString vsk = arVerteil ? T("   40.00") : T("   20.00");
    // The previous pass ended on tab 0, but the selection is reset anyway so that each pass starts
    // from work place 1 whatever the dialog left behind.
    z->SelectAPlatzNr(1);
    TDlgAW aw(z.get(), nullptr);
    Oeffne(aw.Auswertung1, {[&](QDialog* d) {
             auto* vz = qobject_cast<TDlgVZ*>(d);
             ASSERT_NE(vz, nullptr);
             EXPECT_EQ(vz->Wert[TDlgVZ::kVsk]->text(), vsk);
             EXPECT_EQ(vz->ZvErgebnis->text(), zv);
             vz->APTabSet->setCurrentIndex(1);
             // Work place 2 has only basic time, so every Zv part there is zero.
             EXPECT_EQ(vz->ZvErgebnis->text(), T("    0.00 %"));
             vz->APTabSet->setCurrentIndex(0);
             EXPECT_EQ(vz->Wert[TDlgVZ::kVsk]->text(), vsk);
             EXPECT_EQ(vz->ZvErgebnis->text(), zv);
             d->accept();
           }});
  }
}

// ---------------------------------------------------------------- time-kind analysis

TEST_F(VZTest, TimeKindAnalysisGroupsInTheirOrder) {
  // G1 appears twice (300 and 60), and its two entries must merge into one row. Classes 7, 6, 8,
  // 11, 4 and 5 feed the Vsk, Vsv, Vp, N and G groups.
  auto z = BaueStudie(access.ownList, 0,
                      {{7, 20, "V1", "sachlich"}, {6, 40, "V2", "variabel"}, {8, 10, "V3", "persönlich"},
                       {11, 50, "N1", "Nebenbei"}, {4, 300, "G1", "Grund"}, {5, 100, "G2", "Haupt"},
                       {4, 60, "G1", "Grund noch einmal"}});
  TDlgAW aw(z.get(), nullptr);
  Oeffne(aw.ZAAnalyse1, {[&](QDialog* d) {
           auto* za = qobject_cast<TDlgZAAnalyse*>(d);
           ASSERT_NE(za, nullptr);
           ASSERT_EQ(DlgZAAnalyse(), za);
           // The analysis dialog must open checked for per-group shares and must own a TFormIni
           // child. The check looks only at its direct children.
           EXPECT_EQ(za->windowTitle(), T("Verteilzeiten - Zeitartanalyse"));
           EXPECT_EQ(za->minimumSize(), QSize(620, 460));
           EXPECT_TRUE(za->CBAnteileeinzeln->isChecked());
           EXPECT_EQ(za->CBAnteileeinzeln->text(), T("%-Anteile pro ZA-Gruppe"));
           bool formIni = false;
           for (QObject* o : za->children()) formIni = formIni || dynamic_cast<TFormIni*>(o) != nullptr;
           EXPECT_TRUE(formIni);
           const QTreeWidget* g = za->LV[TDlgZAAnalyse::zaG];
           EXPECT_EQ(g->objectName(), T("LVG"));
           QString einheit;
           // The heading of column 2 is the display unit name that GetUnitName gives for the te
           // unit in TeDisplaySettings.
           GetUnitName(static_cast<uint16_t>(TeDisplaySettings().teeinheit), true, einheit);
           EXPECT_EQ(g->headerItem()->text(2), einheit);
           EXPECT_EQ(g->headerItem()->text(0), T("Code"));
           EXPECT_EQ(g->headerItem()->text(3), T("%"));
           // Minutes: 360 HM of G1 (merged) and 100 of G2; group total 460.
           ASSERT_EQ(g->topLevelItemCount(), 3);
           // Group shares use the group total 460: 360 / 460 = 78.26 and 100 / 460 = 21.74. The
           // sum row shows the total as 4.60.
           EXPECT_EQ(Zeile(g, 0), (QStringList{T("G1"), T("Grund"), T("   3.60"), T(" 78.26")}));
           EXPECT_EQ(Zeile(g, 1), (QStringList{T("G2"), T("Haupt"), T("   1.00"), T(" 21.74")}));
           EXPECT_EQ(Zeile(g, 2), (QStringList{T("_________"), T("Summe"), T("   4.60"), T("100.00")}));
           // The order of the lists: Vsk, Vsv, Vp, N, F, G, Er.
           const char* codes[] = {"V1", "V2", "V3", "N1", nullptr, "G1", nullptr};
           // Each list's first entry (index 1) must carry the code of the first time kind given
           // for that group. The F and Er groups have no time.
           for (int i = 0; i < TDlgZAAnalyse::kGruppen; ++i) {
             SCOPED_TRACE(i);
             ASSERT_NE(za->Liste(i), nullptr);
             if (codes[i]) {
               ASSERT_GE(za->Liste(i)->Count(), 1);
               EXPECT_EQ(za->Liste(i)->GetInfo(1)->GetCode(), T(codes[i]));
             } else {
               // No time in the group: only the sum line, with 0.
               EXPECT_EQ(za->Liste(i)->Count(), 0);
               EXPECT_EQ(Zeile(za->LV[i], 0), (QStringList{T("_________"), T("Summe"), T("   0.00"), T("  0.00")}));
               EXPECT_EQ(za->LV[i]->topLevelItemCount(), 1);
             }
           }
           // Shares of AZ (580) when the switch is off.
           za->CBAnteileeinzeln->click();
           EXPECT_EQ(Zeile(g, 0), (QStringList{T("G1"), T("Grund"), T("   3.60"), T(" 62.07")}));
           EXPECT_EQ(Zeile(g, 2), (QStringList{T("_________"), T("Summe"), T("   4.60"), T(" 79.31")}));
           za->BtnClose->click();
         }});
  EXPECT_EQ(DlgZAAnalyse(), nullptr);
  EXPECT_TRUE(Texts().isEmpty()) << Texts().join(u'|').toStdString();
}

// Uses long descriptions and a large basic time (3000) to check that the analysis fits 1280 by 800
// and that cutTexts finds no clipped text in either share mode.
TEST_F(VZTest, TimeKindAnalysisShowsEveryColumnWholeOnAScreenOf1280By800) {
  auto z = BaueStudie(access.ownList, 0,
                      {{7, 20, "V1", "Auftragspapiere lesen und abzeichnen"}, {6, 40, "V2", "variabel"},
                       {4, 3000, "G1", "Werkstück einlegen, spannen und ausrichten"}, {5, 100, "G2", "Haupt"}});
  TDlgAW aw(z.get(), nullptr);
  Oeffne(aw.ZAAnalyse1, {[&](QDialog* d) {
           auto* za = qobject_cast<TDlgZAAnalyse*>(d);
           ASSERT_NE(za, nullptr);
           // Pending layout and resize events are processed first, so that sizes and clipping are
           // measured on the settled layout.
           QApplication::processEvents();
           EXPECT_LE(za->width(), 1280);
           EXPECT_LE(za->height(), 800);
           EXPECT_EQ(testsupport::cutTexts(za), QStringList());
           // Shares of AZ, then the group shares again.
           za->CBAnteileeinzeln->click();
           QApplication::processEvents();
           EXPECT_EQ(testsupport::cutTexts(za), QStringList());
           d->accept();
         }});
}

// Classes 2 and 3 add to the group totals but get no rows. The Vsv sum row shows 0.30 from V2
// alone, yet its share is 30 / (40 + 30) = 42.86. Vp's V3 gets 20 / (10 + 20) = 66.67.
TEST_F(VZTest, TimeKindAnalysisLeavesOutClassesTwoAndThree) {
  KlasseDrei();
  auto z = BaueStudie(access.ownList, 0, {{4, 100, "G1", "Grund"}, {2, 40, "R1", "Rüst"}, {3, 10, "X3", "drei"},
                                          {6, 30, "V2", "variabel"}, {8, 20, "V3", "persönlich"}});
  TDlgAW aw(z.get(), nullptr);
  Oeffne(aw.ZAAnalyse1, {[&](QDialog* d) {
           auto* za = qobject_cast<TDlgZAAnalyse*>(d);
           ASSERT_NE(za, nullptr);
           // Vsv holds 40 + 30, Vp 10 + 20; only V2 and V3 are listed.
           const QTreeWidget* vsv = za->LV[TDlgZAAnalyse::zaVsv];
           ASSERT_EQ(vsv->topLevelItemCount(), 2);
           EXPECT_EQ(Zeile(vsv, 0), (QStringList{T("V2"), T("variabel"), T("   0.30"), T(" 42.86")}));
           EXPECT_EQ(Zeile(vsv, 1), (QStringList{T("_________"), T("Summe"), T("   0.30"), T(" 42.86")}));
           const QTreeWidget* vp = za->LV[TDlgZAAnalyse::zaVp];
           ASSERT_EQ(vp->topLevelItemCount(), 2);
           EXPECT_EQ(Zeile(vp, 0), (QStringList{T("V3"), T("persönlich"), T("   0.20"), T(" 66.67")}));
           d->accept();
         }});
}

// The study is built straight from points rather than through BaueStudie. Every group list then
// holds just the sum row at 0.00, although the study has sequence sections.
TEST_F(VZTest, TimeKindAnalysisOfAStudyOnMasterDataTextsShowsOnlySumLines) {
  auto z = std::make_unique<tZeitstudie>(false);
  tAPlatz& ap = *z->GetAktAPlatz();
  // The first point's end time is passed on, so the second point (class 6, 30) follows it.
  int32_t fz = Punkt(access.ownList, ap, 1, 4, 0, 100);
  Punkt(access.ownList, ap, 2, 6, fz, 30);
  ASSERT_TRUE(z->HasAblaufabschnitte());
  TDlgAW aw(z.get(), nullptr);
  Oeffne(aw.ZAAnalyse1, {[&](QDialog* d) {
           auto* za = qobject_cast<TDlgZAAnalyse*>(d);
           ASSERT_NE(za, nullptr);
           for (int i = 0; i < TDlgZAAnalyse::kGruppen; ++i) {
             SCOPED_TRACE(i);
             ASSERT_EQ(za->LV[i]->topLevelItemCount(), 1);
             EXPECT_EQ(za->LV[i]->topLevelItem(0)->text(0), T("_________"));
             EXPECT_EQ(za->LV[i]->topLevelItem(0)->text(2), T("   0.00"));
           }
           d->accept();
         }});
}

// A tab change in the analysis moves the current work place to 2, and the G list shows G2. After
// the dialog closes, the evaluation dialog sits on tab 1 with tnb 200.
TEST_F(VZTest, TimeKindAnalysisTabsAndItsFailure) {
  auto z = BaueStudie(access.ownList, 0, {{4, 100, "G1", "eins"}});
  tAPlatz* zwei = z->AddAPlatz(2, 0, 0, QStringLiteral("zwei"));
  Abschnitte(*z, *zwei, access.ownList, 10, {{4, 200, "G2", "zwei"}});
  TDlgAW aw(z.get(), nullptr);
  Oeffne(aw.ZAAnalyse1, {[&](QDialog* d) {
           auto* za = qobject_cast<TDlgZAAnalyse*>(d);
           ASSERT_NE(za, nullptr);
           ASSERT_EQ(za->TSetAP->count(), 2);
           za->TSetAP->setCurrentIndex(1);
           EXPECT_EQ(z->GetAktAPlatz()->GetNr(), 2);
           EXPECT_EQ(Zeile(za->LV[TDlgZAAnalyse::zaG], 0).value(0), T("G2"));
           d->accept();
         }});
  // This is checked after the dialog has closed: the evaluation dialog follows the work place
  // chosen in the analysis.
  EXPECT_EQ(aw.APTabSet->currentIndex(), 1);
  EXPECT_FLOAT_EQ(aw.GetAuswertung().tnb, 200);

  // An invalid te unit makes the list fail: the evaluation dialog reports it.
  TeDisplaySettings().teeinheit = 9;
  testsupport::presenter().clear();
  // The empty script with an Overrun of 0 confirms the failing list opens no dialog. The
  // evaluation dialog shows one error that names the analysis and quotes the invalid unit.
  DialogScript script({});
  aw.ZAAnalyse1->trigger();
  EXPECT_EQ(script.Overrun(), 0);
  ASSERT_EQ(Texts().size(), 1);
  EXPECT_TRUE(Texts()[0].startsWith(QStringLiteral("Fehler bei der Anzeige des Dialogs (Zeitartanalyse).\r")))
      << Texts()[0].toStdString();
  EXPECT_TRUE(Texts()[0].contains(QStringLiteral("Ungültige Einheit (9).")));
}
