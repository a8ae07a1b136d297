// The printing-rights dialog, offscreen, driven through its check boxes and buttons.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>

#include "common/testsupport.h"
#include "frame/dialogscript.h"
#include "reports/ui/dlgprintingrights.h"

namespace {

// Each test starts and ends with an empty shared presenter, so shown() and texts() hold only the
// message boxes raised during that test.
class DlgPrintingRights : public ::testing::Test {
 protected:
  void SetUp() override { testsupport::presenter().clear(); }
  void TearDown() override { testsupport::presenter().clear(); }
};

// Worked value: 0xFFFC0005 sets bits 0 and 2 plus bits 18 to 31. Deckblatt (bit 0) and Bemerkung
// (bit 2) come up checked, while Formulare (bit 1) and Textliste (bit 17) stay clear. Ok returns
// just 0x5.
TEST_F(DlgPrintingRights, PresetShowsTheEighteenBitsAndOkKeepsOnlyThem) {
  // Bits above 17 are neither shown nor kept.
  uint32_t rights = 0xFFFC0005u;
  // The script's single step runs against the modal dialog that ShowPrintingRightsDialog opens.
  // Done() afterwards confirms the step was reached.
  DialogScript script({[](QDialog* d) {
    auto* dlg = qobject_cast<tDlgPrintingRights*>(d);
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Druckrechte"));
    EXPECT_TRUE(dlg->CBoxDeckblatt->isChecked());
    EXPECT_FALSE(dlg->CBoxFormulare->isChecked());
    EXPECT_TRUE(dlg->CBoxBemerkung->isChecked());
    EXPECT_FALSE(dlg->CBoxTextliste->isChecked());
    dlg->BtnOk->click();
  }});
  // Ok makes the call return true and write the masked value back into rights. With no change
  // made, no confirmation box is shown.
  EXPECT_TRUE(ShowPrintingRightsDialog(rights, true));
  EXPECT_TRUE(script.Done());
  EXPECT_EQ(rights, 0x5u);
  EXPECT_TRUE(testsupport::presenter().shown().empty());
}

TEST_F(DlgPrintingRights, BoxesFollowTheirBitsInOrder) {
  tDlgPrintingRights dlg(true);
  // The array index is the bit number, so this list fixes the order of the boxes: bit 0 is
  // Deckblatt and bit 17 is Textliste.
  const char* names[] = {"CBoxDeckblatt",       "CBoxFormulare",       "CBoxBemerkung",
                         "CBoxStartEndeZeiten", "CBoxErgebnisse",      "CBoxAA",
                         "CBoxMP",              "CBoxZeitarten",       "CBoxVerteilzeiten",
                         "CBoxTaetigkeiten",    "CBoxAusgeblendeteZeiten", "CBoxAenderungsprotokoll",
                         "CBoxUrprotokoll",     "CBoxVersionWaehlbar", "CBoxErfassbogen",
                         "CBoxErfassbogen2",    "CBoxAuswertung",      "CBoxTextliste"};
  for (int bit = 0; bit < 18; ++bit) {
    SCOPED_TRACE(names[bit]);
    // Setting a single bit must check exactly its box and round-trip unchanged through GetRights,
    // so a box bound to the wrong bit fails under its own name.
    dlg.SetRights(1u << bit);
    auto* box = dlg.findChild<QCheckBox*>(QString::fromLatin1(names[bit]));
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isChecked());
    EXPECT_EQ(dlg.GetRights(), 1u << bit);
  }
  dlg.SetRights(kDruckrechteDefault);
  // 262143 is 2^18 - 1, all eighteen bits set.
  EXPECT_EQ(dlg.GetRights(), 262143u);
  EXPECT_EQ(dlg.CBoxErfassbogen2->text(), QStringLiteral("Erfaßbogen (benutzerdefiniert)"));
}

TEST_F(DlgPrintingRights, ClickMarksTheCaptionAndCancelAsksFirst) {
  // The answers are consumed in queue order, one per confirmation the dialog asks for.
  uint32_t rights = kDruckrechteDefault;
  // First Cancel: answered No, the dialog stays; second Cancel: Yes, it closes unchanged.
  testsupport::presenter().enqueue(platform::mrNo);
  testsupport::presenter().enqueue(platform::mrYes);
  bool stayed = false;
  DialogScript script({[&](QDialog* d) {
    auto* dlg = qobject_cast<tDlgPrintingRights*>(d);
    ASSERT_NE(dlg, nullptr);
    // Toggling one box changes the value, which marks the caption as changed and makes Cancel ask
    // before closing.
    dlg->CBoxMP->click();
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Druckrechte - [geändert]"));
    dlg->BtnCancel->click();
    // This is read between the two clicks. After the No answer the dialog must still be visible.
    stayed = dlg->isVisible();
    dlg->BtnCancel->click();
  }});
  // Cancel makes the call return false and leaves rights as passed in, even though a box was
  // toggled.
  EXPECT_FALSE(ShowPrintingRightsDialog(rights, true));
  EXPECT_TRUE(stayed);
  EXPECT_EQ(rights, kDruckrechteDefault);
  // Two boxes, one per Cancel click, both carrying the same question.
  ASSERT_EQ(testsupport::presenter().shown().size(), 2u);
  EXPECT_EQ(testsupport::presenter().shown()[0].text,
            QStringLiteral("Druckrechte wurden geändert. Wirklich Abbrechen?"));
}

TEST_F(DlgPrintingRights, CancelWithoutChangeAsksNothing) {
  uint32_t rights = 0x123;
  // With nothing toggled, Cancel closes at once: no question is asked and the value is unchanged.
  DialogScript script({[](QDialog* d) { qobject_cast<tDlgPrintingRights*>(d)->BtnCancel->click(); }});
  EXPECT_FALSE(ShowPrintingRightsDialog(rights, true));
  EXPECT_EQ(rights, 0x123u);
  EXPECT_TRUE(testsupport::presenter().shown().empty());
}

TEST_F(DlgPrintingRights, NonAdministratorSeesDisabledBoxesAndOkKeepsTheValue) {
  // 0x2A sets bits 1, 3 and 5.
  uint32_t rights = 0x2A;
  bool allDisabled = false;
  DialogScript script({[&](QDialog* d) {
    auto* dlg = qobject_cast<tDlgPrintingRights*>(d);
    // Starts true and is ANDed with each box, so a single enabled box makes it false.
    allDisabled = true;
    for (QCheckBox* b : dlg->Boxes) allDisabled = allDisabled && !b->isEnabled();
    EXPECT_TRUE(dlg->BtnOk->isEnabled());
    dlg->BtnOk->click();
  }});
  // A false second argument leaves every box disabled, yet Ok still returns true and passes the
  // value through untouched.
  EXPECT_TRUE(ShowPrintingRightsDialog(rights, false));
  EXPECT_TRUE(allDisabled);
  EXPECT_EQ(rights, 0x2Au);
}

}  // namespace
