// The plausibility-check dialogs, driven offscreen through their controls.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTest>
#include <QTabBar>
#include <QTimer>
#include <QTreeView>

#include "base/lang/languagetexts.h"
#include "common/testsupport.h"
#include "evaluation/evaluationsupport.h"
#include "evaluation/ui/dlgvaliditycheck.h"
#include "frame/dialogscript.h"
#include "masterdata/parameter.h"
#include "study/ablauftext.h"
#include "study/aplatz.h"
#include "study/messpunkt.h"
#include "study/mpliste.h"
#include "study/zeitstudie.h"

using namespace evalsupport;

namespace {

// The three display columns of one row: data kind, AA or point number, hint.
QStringList Row(const tDlgValidityCheck& dlg, int row) {
  QStringList out;
  const QAbstractItemModel* m = dlg.VTInfos->model();
  for (int c = 0; c < 3; ++c) out << m->index(row, c).data().toString();
  return out;
}

struct DlgValidityCheckTest : Evaluation {
  // Work place 1: point 2 rated 200, section 2 (remark 0) without a time kind; work place 5
  // empty; parameters of a cost centre that is not found.
  std::unique_ptr<tZeitstudie> Studie() {
    // Two sections of class 1, 100 each.
    auto z = BaueStudie(*access.zeitarten, 0, {{1, 100}, {1, 100}});
    LoadDefaultParameters(&z->GetParameter());
    // Individual parameters raise no parameter hint; tests switch to kHerkunftKostenstelle to get
    // it.
    z->GetParameter().Herkunft = kHerkunftIndividuell;
    z->GetAktAPlatz()->GetMPListe()->GetMesspunkt(2)->LG = 200;
    // Section 2 gets kind 19 in list 0, which the dialog reports as "keine Zeitart zugeordnet".
    z->GetAblauftext(2)->SetZeitart(0, 19);
    z->AddAPlatz(5, 0, 0, QStringLiteral("fünf"));
    return z;
  }
};

}  // namespace

TEST_F(DlgValidityCheckTest, HintsOfTheCurrentWorkPlaceAndTabs) {
  auto z = Studie();
  // All five options, style 0 and -1, which leaves the current work place on the first tab.
  tDlgValidityCheck dlg(z.get(), 0x1F, 0, -1);
  EXPECT_EQ(dlg.windowTitle(), GetLanguageText(2549));
  EXPECT_EQ(dlg.minimumSize(), QSize(370, 320));
  EXPECT_EQ(dlg.TabSet->count(), 2);
  EXPECT_EQ(dlg.TabSet->currentIndex(), 0);
  const QAbstractItemModel* m = dlg.VTInfos->model();
  EXPECT_EQ(m->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Datenart"));
  EXPECT_EQ(m->headerData(1, Qt::Horizontal).toString(), QStringLiteral("AA- / MP-Nr"));
  EXPECT_EQ(m->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Hinweis"));
  // Point 2 with rating 200 and section 2 without a time kind; point 1 at 100 gives no hint.
  ASSERT_EQ(m->rowCount(), 2);
  EXPECT_EQ(Row(dlg, 0), (QStringList{QStringLiteral("Meßpunkt"), QStringLiteral("2"),
                                      QStringLiteral("Leistungsgrad außerhalb [70..160]")}));
  EXPECT_EQ(Row(dlg, 1), (QStringList{QStringLiteral("Ablaufabschnitt"), QStringLiteral("2.0"),
                                      QStringLiteral("keine Zeitart zugeordnet")}));

  // The other tab makes its work place current; the parameter hint stands in the first column.
  z->GetParameter().Herkunft = kHerkunftKostenstelle;
  dlg.TabSet->setCurrentIndex(1);
  EXPECT_EQ(z->GetAktAPlatz()->GetNr(), 5);
  ASSERT_EQ(m->rowCount(), 1);
  EXPECT_EQ(Row(dlg, 0), (QStringList{QStringLiteral("Zuschlagsparameter sind nicht mehr aktuell"), {}, {}}));

  // Options 0: the single no-error line.
  tDlgValidityCheck leer(z.get(), 0, 0, 1);
  EXPECT_EQ(leer.TabSet->currentIndex(), 0);
  EXPECT_EQ(z->GetAktAPlatz()->GetNr(), 1);
  ASSERT_EQ(leer.VTInfos->model()->rowCount(), 1);
  EXPECT_EQ(Row(leer, 0), (QStringList{QStringLiteral("(es wurden keine Fehler gefunden)"), {}, {}}));
}

TEST_F(DlgValidityCheckTest, EveryHintShowsWholeOnAScreenOf1280By800) {
  auto z = Studie();
  z->GetParameter().Herkunft = kHerkunftKostenstelle;
  // Style 3 shows both extra buttons, so the widest button row is measured too.
  tDlgValidityCheck dlg(z.get(), 0x1F, 3, -1);
  dlg.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
  // Returning to tab 0 checks that the first tab still fits after the other was shown.
  for (int tab : {0, 1, 0}) {
    dlg.TabSet->setCurrentIndex(tab);
    // Lets the layout settle before texts are checked for being cut.
    QApplication::processEvents();
    ASSERT_GT(dlg.VTInfos->model()->rowCount(), 0);
    EXPECT_EQ(testsupport::cutTexts(&dlg), QStringList()) << tab;
    EXPECT_LE(dlg.width(), 1280);
    EXPECT_LE(dlg.height(), 800);
  }
}

TEST_F(DlgValidityCheckTest, SectionNumberJoinsAANumberAndRemark) {
  auto z = BaueStudie(*access.zeitarten, 0, {{1, 100}});
  LoadDefaultParameters(&z->GetParameter());
  z->GetParameter().Herkunft = kHerkunftIndividuell;
  // AA 12 with remark 3.
  tAPlatz* ap = z->GetAktAPlatz();
  // AA 12 with remark 3 and kind 19, that is without a time kind.
  ap->AddMesspunkt(std::make_unique<tTaluMesspunkt>(12, 500, 100, 1.0f, 1.0f, 3), 19);
  // Options 4 is bit 2 alone, the sections without a time kind.
  tDlgValidityCheck dlg(z.get(), 4, 0, 1);
  bool found = false;
  // Searched over all rows, as the order of hints is not fixed here.
  for (int r = 0; r < dlg.VTInfos->model()->rowCount(); ++r)
    if (Row(dlg, r)[1] == QStringLiteral("12.3")) found = true;
  EXPECT_TRUE(found) << Row(dlg, 0).join(u'|').toStdString();
}

TEST_F(DlgValidityCheckTest, StyleChoosesTheButtons) {
  auto z = Studie();
  struct Case {
    uint8_t style;
    bool einstellungen, ok;
    const char* cancel;
  } cases[] = {{0, false, false, "Schließen"}, {1, true, false, "Schließen"}, {2, false, true, "Abbrechen"},
               {3, true, true, "Abbrechen"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.style));
    tDlgValidityCheck dlg(z.get(), 7, c.style, -1);
    EXPECT_EQ(!dlg.BtnEinstellungen->isHidden(), c.einstellungen);
    EXPECT_EQ(!dlg.BtnOK->isHidden(), c.ok);
    EXPECT_EQ(dlg.BtnCancel->text(), QString::fromUtf8(c.cancel));
    if (c.ok) {
      EXPECT_EQ(dlg.BtnOK->text(), QStringLiteral("OK"));
    }
  }
}

TEST_F(DlgValidityCheckTest, ShowDialogReturnsTheOptionsAndReportsFailures) {
  auto z = Studie();
  // 3 is bits 0 and 1, the rating checks, so only the rating 200 appears at first.
  uint8_t options = 3;
  {
    DialogScript script({[](QDialog* d) {
                           auto* dlg = qobject_cast<tDlgValidityCheck*>(d);
                           ASSERT_NE(dlg, nullptr);
                           EXPECT_EQ(dlg->VTInfos->model()->rowCount(), 1);  // only the rating 200
                           // Clicked after this step returns: the options dialog is the next step.
                           QTimer::singleShot(0, dlg->BtnEinstellungen, &QPushButton::click);
                         },
                         [](QDialog* d) {
                           auto* o = qobject_cast<tDlgValidityCheckOptions*>(d);
                           ASSERT_NE(o, nullptr);
                           EXPECT_EQ(o->GetOptions(), 3);
                           o->ActionSelectAll->trigger();
                           o->BtnOK->click();
                         },
                         [](QDialog* d) {
                           auto* dlg = qobject_cast<tDlgValidityCheck*>(d);
                           ASSERT_NE(dlg, nullptr);
                           // After select all the section hint is added; the parameter hint stays
                           // away as the study keeps individual parameters.
                           EXPECT_EQ(dlg->VTInfos->model()->rowCount(), 2);
                           dlg->BtnCancel->click();
                         }});
    // Cancel returns false, yet the options chosen meanwhile are written back into options.
    EXPECT_FALSE(ShowValidityCheckDialog(z.get(), options, 1, -1));
    EXPECT_TRUE(script.Done());
  }
  EXPECT_EQ(options, 0x1F);
  {
    // Style 2 shows OK; clicking it returns true.
    DialogScript script({[](QDialog* d) { qobject_cast<tDlgValidityCheck*>(d)->BtnOK->click(); }});
    EXPECT_TRUE(ShowValidityCheckDialog(z.get(), options, 2, -1));
  }
  testsupport::presenter().clear();
  // A null study gives false and exactly one message naming the dialog.
  EXPECT_FALSE(ShowValidityCheckDialog(nullptr, options, 1, -1));
  const QStringList texts = testsupport::presenter().texts();
  ASSERT_EQ(texts.size(), 1);
  EXPECT_TRUE(texts[0].startsWith(QStringLiteral("Fehler bei der Anzeige des Dialogs (Plausibilitätskontrolle).")));
  EXPECT_TRUE(texts[0].contains(QStringLiteral("Ungültige Zeitstudieninstanz.")));
  testsupport::presenter().clear();
}

TEST_F(DlgValidityCheckTest, OptionsDialogBoxesAndActions) {
  tDlgValidityCheckOptions dlg;
  EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Einstellungen Plausibilitätskontrolle"));
  QCheckBox* boxes[] = {dlg.CBoxMPLGUnequal100, dlg.CBoxMPLGInvalid, dlg.CBoxAANoTimeType, dlg.CBoxAANoEFGValues,
                        dlg.CBoxParametersChanged};
  // 0x15 ticks boxes 0, 2 and 4; box order matches the bit order.
  dlg.SetOptions(0x15);
  for (int bit = 0; bit < 5; ++bit) EXPECT_EQ(boxes[bit]->isChecked(), bool((0x15 >> bit) & 1)) << bit;
  boxes[1]->click();
  // Ticking box 1 adds 0x02: 0x15 becomes 0x17.
  EXPECT_EQ(dlg.GetOptions(), 0x17);
  dlg.ActionDeselectAll->trigger();
  EXPECT_EQ(dlg.GetOptions(), 0);
  dlg.ActionSelectAll->trigger();
  EXPECT_EQ(dlg.GetOptions(), 0x1F);

  uint8_t options = 7;
  {
    DialogScript script({[](QDialog* d) {
      auto* o = qobject_cast<tDlgValidityCheckOptions*>(d);
      o->ActionDeselectAll->trigger();
      o->BtnCancel->click();
    }});
    EXPECT_FALSE(ShowValidityCheckOptionsDialog(options));
  }
  // Cancel leaves the options as passed in.
  EXPECT_EQ(options, 7);
  {
    DialogScript script({[](QDialog* d) {
      auto* o = qobject_cast<tDlgValidityCheckOptions*>(d);
      o->CBoxParametersChanged->click();
      o->BtnOK->click();
    }});
    EXPECT_TRUE(ShowValidityCheckOptionsDialog(options));
  }
  // CBoxParametersChanged is bit 4: 7 plus 0x10 gives 0x17.
  EXPECT_EQ(options, 0x17);
}
