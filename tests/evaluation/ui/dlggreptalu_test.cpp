// The search dialog, driven offscreen through its controls.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include "base/lang/languagetexts.h"
#include "common/testsupport.h"
#include "evaluation/evaluationsupport.h"
#include "evaluation/talugrep.h"
#include "evaluation/ui/dlggreptalu.h"
#include "evaluation/ui/dlgvaliditycheck.h"
#include "frame/dialogscript.h"

using namespace evalsupport;

namespace {

// Each test sets fields of grep before building a dialog on it, since the dialog reads the object
// when constructed.
struct DlgGrepTaluTest : Evaluation {
  void SetUp() override {
    Evaluation::SetUp();
    testsupport::presenter().clear();
  }
  void TearDown() override { testsupport::presenter().clear(); }
  tTaluGrepClass grep{QString(), QString(), QString(), 0, false, false};
};

}  // namespace

// Rows fix when Suchen is enabled: text search needs a non-empty second edit and, for element
// search, the section box; fault search needs non-zero options; with both on both must hold; with
// neither it is off. Example: text and fault with options 0 is off, with options 1 on.
TEST_F(DlgGrepTaluTest, EnablingRules) {
  struct Case {
    bool text, fehler;
    const char* edit;
    bool elemente, teil;
    uint8_t optionen;
    bool suchen;
  } cases[] = {
      {true, false, "x", false, false, 31, true},  {true, false, "", false, false, 31, false},
      {true, false, "x", true, false, 31, false},  {true, false, "x", true, true, 31, true},
      {false, true, "", false, false, 31, true},   {false, true, "", false, false, 0, false},
      {true, true, "x", false, false, 0, false},   {true, true, "x", false, false, 1, true},
      {false, false, "x", false, false, 31, false}, {true, false, "x", false, false, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "text " << c.text << " errors " << c.fehler << " edit '" << c.edit
                                    << "' elements " << c.elemente << " part " << c.teil << " options "
                                    << int(c.optionen));
    // Set before the dialog exists, as the options are read at construction.
    grep.PruefOptionen = c.optionen;
    tDlgGrepTalu dlg(&grep);
    dlg.CBoxTextsuche->setChecked(c.text);
    dlg.CBoxFehlersuche->setChecked(c.fehler);
    dlg.EditText2->setText(QString::fromLatin1(c.edit));
    (c.elemente ? dlg.RBtnElemente : dlg.RBtnKomplett)->setChecked(true);
    dlg.CBoxAblauftexte->setChecked(c.teil);
    // Called directly so the enabling reflects the states just set, whatever signals the setters
    // raise.
    dlg.UpdateControls();
    EXPECT_EQ(dlg.BtnSuchen->isEnabled(), c.suchen);
    EXPECT_EQ(dlg.BtnEinstellungen->isEnabled(), c.fehler);
    EXPECT_EQ(dlg.EditText1->isReadOnly(), !c.text);
    EXPECT_EQ(dlg.RGroupVerknuepfung->isEnabled(), c.text);
    EXPECT_EQ(dlg.CBoxMatchCase->isEnabled(), c.text);
    EXPECT_EQ(dlg.RBtnKomplett->isEnabled(), c.text);
    // The topic box needs both text search and element search.
    EXPECT_EQ(dlg.CBoxThema->isEnabled(), c.text && c.elemente);
  }
}

TEST_F(DlgGrepTaluTest, LoadsAndStoresTheSearchObject) {
  grep.SearchText1 = QStringLiteral("eins");
  grep.Combination = 1;
  grep.MatchCase = true;
  grep.SucheKomplett = false;
  grep.SucheBemerkung = true;
  // Suchart 3 ticks both the text and the fault box; after the fault box is cleared it reads 1, so
  // the text search is bit 1 and the fault search bit 2.
  grep.Suchart = 3;
  // The dialog's options are taken from the object, not reset.
  grep.PruefOptionen = 5;
  tDlgGrepTalu dlg(&grep);
  EXPECT_EQ(dlg.windowTitle(), GetLanguageText(1995));
  EXPECT_EQ(dlg.EditText1->text(), QStringLiteral("eins"));
  EXPECT_TRUE(dlg.RBtnOder->isChecked());
  EXPECT_TRUE(dlg.CBoxMatchCase->isChecked());
  EXPECT_TRUE(dlg.RBtnElemente->isChecked());
  EXPECT_TRUE(dlg.CBoxBemerkung->isChecked());
  EXPECT_TRUE(dlg.CBoxTextsuche->isChecked());
  EXPECT_TRUE(dlg.CBoxFehlersuche->isChecked());
  EXPECT_EQ(dlg.GetPruefOptionen(), 5);

  dlg.EditText3->setText(QStringLiteral("Drei"));
  dlg.RBtnUnd->click();
  dlg.CBoxMatchCase->click();
  dlg.RBtnKomplett->click();
  dlg.CBoxFehlersuche->click();
  dlg.CBoxProtokoll->click();
  dlg.BtnSuchen->click();
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  EXPECT_EQ(grep.SearchText3, QStringLiteral("Drei"));
  // SuchText3 is the upper-case form of what was typed: "Drei" gives "DREI".
  EXPECT_EQ(grep.SuchText3, QStringLiteral("DREI"));
  EXPECT_EQ(grep.Combination, 0);
  EXPECT_FALSE(grep.MatchCase);
  EXPECT_TRUE(grep.SucheKomplett);
  EXPECT_TRUE(grep.ProtocolOn);
  EXPECT_EQ(grep.Suchart, 1);
  // Still 5, as no options dialog was opened.
  EXPECT_EQ(grep.PruefOptionen, 5);
}

TEST_F(DlgGrepTaluTest, NoCriteriaKeepsTheDialogOpenAndFocusesTheFirstEdit) {
  tDlgGrepTalu dlg(&grep);
  dlg.show();
  // Needed offscreen so focusWidget reports the focus inside this dialog.
  QApplication::setActiveWindow(&dlg);
  dlg.RBtnElemente->click();
  dlg.EditText1->setText(QStringLiteral("x"));
  dlg.BtnSuchen->setEnabled(true);  // no part is ticked: the object has no criteria
  dlg.BtnSuchen->setFocus();
  dlg.BtnSuchen->click();
  // Still visible: Suchen did not accept the dialog.
  EXPECT_TRUE(dlg.isVisible());
  EXPECT_EQ(testsupport::presenter().texts(), QStringList{QStringLiteral("Bitte überpüfen Sie die Sucheinstellungen.")});
  EXPECT_EQ(QApplication::focusWidget(), dlg.EditText1);
  dlg.close();
}

TEST_F(DlgGrepTaluTest, ShowDialogAndTheOptionsButton) {
  // Suchart 2 is the fault search alone, so Suchen depends only on the options.
  grep.Suchart = 2;
  {
    DialogScript script({[](QDialog* d) {
                           auto* dlg = qobject_cast<tDlgGrepTalu*>(d);
                           ASSERT_NE(dlg, nullptr);
                           // Deferred so the click, and the options dialog it opens, happen once
                           // this step has returned to the event loop.
                           QTimer::singleShot(0, dlg->BtnEinstellungen, &QPushButton::click);
                         },
                         [](QDialog* d) {
                           auto* o = qobject_cast<tDlgValidityCheckOptions*>(d);
                           ASSERT_NE(o, nullptr);
                           // 31 is all five option bits.
                           EXPECT_EQ(o->GetOptions(), 31);
                           o->ActionDeselectAll->trigger();
                           o->BtnOK->click();
                         },
                         [](QDialog* d) {
                           auto* dlg = qobject_cast<tDlgGrepTalu*>(d);
                           ASSERT_NE(dlg, nullptr);
                           // With all options cleared and only fault search on, Suchen turns off.
                           EXPECT_FALSE(dlg->BtnSuchen->isEnabled());
                           dlg->BtnCancel->click();
                         }});
    // Cancel makes ShowGrepDialog return false.
    EXPECT_FALSE(ShowGrepDialog(&grep));
    EXPECT_TRUE(script.Done());
  }
  EXPECT_EQ(grep.PruefOptionen, 31);  // changed only with "Suchen"
  {
    // A single step: Suchen accepts at once, so the call returns true.
    DialogScript script({[](QDialog* d) { qobject_cast<tDlgGrepTalu*>(d)->BtnSuchen->click(); }});
    EXPECT_TRUE(ShowGrepDialog(&grep));
  }
  // A null object gives false and exactly one error message naming the dialog.
  EXPECT_FALSE(ShowGrepDialog(nullptr));
  const QStringList texts = testsupport::presenter().texts();
  ASSERT_EQ(texts.size(), 1);
  EXPECT_TRUE(texts[0].startsWith(QStringLiteral("Fehler bei der Anzeige des Dialogs (Suchen).")));
  EXPECT_TRUE(texts[0].contains(QStringLiteral("Ungültige Hilfsobjektinstanz")));
}
