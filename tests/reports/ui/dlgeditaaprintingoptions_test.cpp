// The check tree of the sequence-section printout options, offscreen, driven through its items.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTreeWidget>

#include "common/testsupport.h"
#include "frame/dialogscript.h"
#include "reports/ui/dlgeditaaprintingoptions.h"

namespace {

using Dlg = tDlgEditAAPrintingOptions;

// Each test starts with an empty presenter queue and an options record that has the EZ sum flag
// set, the SZ sum flag left as constructed, three sequence-section options (aaoEZ, aaoSZ, aaoN)
// and seven measuring-point options.
class DlgEditAAPrintingOptions : public ::testing::Test {
 protected:
  // The presenter is cleared so that message texts or queued answers from an earlier test cannot
  // leak into a later texts() check.
  void SetUp() override {
    testsupport::presenter().clear();
    options.EZMittelUndSumme = true;
    options.AAOptionen = {aaoEZ, aaoSZ, aaoN};
    options.MPOptionen = {mpoMP, mpoLG, mpoEZ, mpoFZ, mpoBZM, mpoAK, mpoKen};
  }
  void TearDown() override { testsupport::presenter().clear(); }
  tAAPrintingOptions options;
};

// Compares the four parts the dialog edits, field by field; used where the caller's record must
// come back exactly as it went in.
bool Gleich(const tAAPrintingOptions& a, const tAAPrintingOptions& b) {
  return a.EZMittelUndSumme == b.EZMittelUndSumme && a.SZMittelUndSumme == b.SZMittelUndSumme &&
         a.AAOptionen == b.AAOptionen && a.MPOptionen == b.MPOptionen;
}

// Only three sequence-section options are set, so the first root shows PartiallyChecked; the
// second root is expected to show Checked with the fixture's measuring-point options set.
TEST_F(DlgEditAAPrintingOptions, TreeShowsTheRecordAndTheRootsTheirMixedState) {
  Dlg dlg(options);
  EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Ausdruck der Ablaufabschnitte"));
  EXPECT_GE(dlg.minimumWidth(), 410);
  EXPECT_GE(dlg.minimumHeight(), 340);
  ASSERT_EQ(dlg.VTOptions->topLevelItemCount(), 2);
  EXPECT_EQ(dlg.VTOptions->topLevelItem(0)->childCount(), kAAPrintingAAOptionCount);
  EXPECT_EQ(dlg.VTOptions->topLevelItem(1)->childCount(), kAAPrintingMPOptionCount);
  EXPECT_EQ(dlg.VTOptions->topLevelItem(0)->checkState(0), Qt::PartiallyChecked);
  EXPECT_EQ(dlg.VTOptions->topLevelItem(1)->checkState(0), Qt::Checked);
  EXPECT_EQ(dlg.Item(Dlg::nkAA, aaoN)->checkState(0), Qt::Checked);
  EXPECT_EQ(dlg.Item(Dlg::nkAA, aaoLG)->checkState(0), Qt::Unchecked);
  // The two sum nodes follow the flags: EZMittelUndSumme was set in SetUp, SZMittelUndSumme was
  // not.
  EXPECT_EQ(dlg.Item(Dlg::nkEZSumme)->checkState(0), Qt::Checked);
  EXPECT_EQ(dlg.Item(Dlg::nkSZSumme)->checkState(0), Qt::Unchecked);
  EXPECT_EQ(dlg.Item(Dlg::nkEZSumme)->text(1), QStringLiteral("ØEZ und Sum. EZ"));
  // An option node's second column must match GetAAPrintingAAOptionStr with true as the second
  // argument.
  EXPECT_EQ(dlg.Item(Dlg::nkAA, aaoLG)->text(1), GetAAPrintingAAOptionStr(aaoLG, true));
}

// An OK with nothing toggled makes ShowEditAAPrintingOptions return false, just as cancel does,
// and the record stays equal to the copy taken before.
TEST_F(DlgEditAAPrintingOptions, OkWithoutChangeIsCancelAndKeepsTheRecord) {
  const tAAPrintingOptions vorher = options;
  // The script's one step gets the shown dialog and clicks OK; script.Done() below confirms that
  // the step ran.
  DialogScript script({[](QDialog* d) { qobject_cast<Dlg*>(d)->BtnOk->click(); }});
  EXPECT_FALSE(ShowEditAAPrintingOptions(options));
  EXPECT_TRUE(script.Done());
  EXPECT_TRUE(Gleich(options, vorher));
}

// Every toggle edits the dialog's working copy, which Options() returns. The record passed in
// takes the result only when OK is pressed: aaoEZ dropped, aaoLG added, mpoKen dropped, SZ flag
// set.
TEST_F(DlgEditAAPrintingOptions, CheckingChangesTheCopyAndOkCommits) {
  DialogScript script({[](QDialog* d) {
    auto* dlg = qobject_cast<Dlg*>(d);
    dlg->Item(Dlg::nkAA, aaoLG)->setCheckState(0, Qt::Checked);
    // The first change appends " [geändert]" to the title.
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Ausdruck der Ablaufabschnitte [geändert]"));
    // Unchecking the EZ node leaves its sum child and the EZ flag.
    dlg->Item(Dlg::nkAA, aaoEZ)->setCheckState(0, Qt::Unchecked);
    EXPECT_EQ(dlg->Item(Dlg::nkEZSumme)->checkState(0), Qt::Checked);
    EXPECT_TRUE(dlg->Options().EZMittelUndSumme);
    dlg->Item(Dlg::nkSZSumme)->setCheckState(0, Qt::Checked);
    dlg->Item(Dlg::nkMP, mpoKen)->setCheckState(0, Qt::Unchecked);
    // Unchecking one measuring-point child takes its root from Checked to PartiallyChecked.
    EXPECT_EQ(dlg->VTOptions->topLevelItem(1)->checkState(0), Qt::PartiallyChecked);
    dlg->BtnOk->click();
  }});
  EXPECT_TRUE(ShowEditAAPrintingOptions(options));
  EXPECT_TRUE(script.Done());
  EXPECT_EQ(options.AAOptionen, (tAAPrintingAAOptions{aaoSZ, aaoLG, aaoN}));
  EXPECT_EQ(options.MPOptionen, (tAAPrintingMPOptions{mpoMP, mpoLG, mpoEZ, mpoFZ, mpoBZM, mpoAK}));
  EXPECT_TRUE(options.EZMittelUndSumme);
  EXPECT_TRUE(options.SZMittelUndSumme);
}

TEST_F(DlgEditAAPrintingOptions, ClosingWithChangesAsks) {
  struct Fall {
    int answer;
    bool closes, taken;
  };
  // One case per answer: Yes closes and takes the changes, No closes without them, and Cancel
  // keeps the dialog open.
  for (const Fall f : {Fall{platform::mrYes, true, true}, Fall{platform::mrNo, true, false},
                       Fall{platform::mrCancel, false, false}}) {
    SCOPED_TRACE(f.answer);
    testsupport::presenter().clear();
    // The answer is queued before the close request so that the question it triggers is answered
    // with it.
    testsupport::presenter().enqueue(f.answer);
    Dlg dlg(options);
    // A change is needed, since only a changed record makes the close ask anything.
    dlg.Item(Dlg::nkAA, aaoVB)->setCheckState(0, Qt::Checked);
    // Shown first so that isVisible() tells whether the close request actually closed it.
    dlg.show();
    // A reject stands for closing the window; the dialog asks the queued question before deciding.
    dlg.done(QDialog::Rejected);
    EXPECT_EQ(testsupport::presenter().texts(),
              QStringList{QStringLiteral("Die Optionen wurden geändert. Sollen die Änderungen übernommen werden?")});
    EXPECT_EQ(dlg.isVisible(), !f.closes);
    if (f.closes) {
      // The result matters only once the dialog has closed: Yes turns the reject into Accepted.
      EXPECT_EQ(dlg.result(), f.taken ? QDialog::Accepted : QDialog::Rejected);
    }
  }
}

}  // namespace
