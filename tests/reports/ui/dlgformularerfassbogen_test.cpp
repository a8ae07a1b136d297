// The user-defined data-entry sheet dialog, offscreen, driven through its controls.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTreeWidget>

#include "base/stream/exceptions.h"
#include "frame/dialogscript.h"
#include "printing/printing.h"
#include "reports/formularsupport.h"
#include "reports/ui/dlgformularerfassbogen.h"
#include "study/taluerfassbogen.h"

using namespace formularsupport;

namespace {

// Ini section in which the dialog keeps the chosen version number.
const QString kSection = QStringLiteral("Dialog_Erfassbogendruckausgaben");

// Adds a reset of the preview hook in front of the base TearDown, so no hook outlives a test.
// sheet is the entry-sheet object handed to most dialogs here.
struct DlgFormularErfassbogen : FormFixture {
  void TearDown() override {
    SetPrintingPreviewDocumentHook(nullptr);
    FormFixture::TearDown();
  }
  tErfassbogen sheet;
};

// A stored 3 selects the "Bogen" version. The print button follows the selection. Once item 0 is
// selected and the block ends, the dialog stores 1.
TEST_F(DlgFormularErfassbogen, ListsTheKind7VersionsAndSelectsTheStoredOne) {
  Store(kSection, QStringLiteral("Version"), QStringLiteral("3"));
  {
    tDlgFormularErfassbogen dlg(kErfassbogenClassID, &sheet);
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Erfaßbogenausdruck (benutzerdefiniert)"));
    ASSERT_EQ(dlg.LViewVersions->topLevelItemCount(), 2);
    EXPECT_EQ(dlg.LViewVersions->topLevelItem(0)->text(0), QStringLiteral("Standard"));
    EXPECT_EQ(dlg.LViewVersions->topLevelItem(0)->text(1), QStringLiteral("Bogen"));
    EXPECT_EQ(dlg.SelectedVersion(), Version(kErfassbogenClassID, "Bogen", 3));
    EXPECT_TRUE(dlg.BtnPrint->isEnabled());
    dlg.LViewVersions->clearSelection();
    EXPECT_FALSE(dlg.BtnPrint->isEnabled());
    dlg.LViewVersions->topLevelItem(0)->setSelected(true);
    EXPECT_TRUE(dlg.BtnPrint->isEnabled());
  }
  EXPECT_EQ(Stored(kSection, QStringLiteral("Version")), QStringLiteral("1"));
}

// A stored 2 matches no listed version: nothing is selected, printing is disabled, and closing
// stores 1.
TEST_F(DlgFormularErfassbogen, AStoredNumberNoEntryHasLeavesNoSelectionAndStores1) {
  Store(kSection, QStringLiteral("Version"), QStringLiteral("2"));
  {
    tDlgFormularErfassbogen dlg(kErfassbogenClassID, &sheet);
    EXPECT_EQ(dlg.SelectedVersion(), nullptr);
    EXPECT_FALSE(dlg.BtnPrint->isEnabled());
  }
  EXPECT_EQ(Stored(kSection, QStringLiteral("Version")), QStringLiteral("1"));
}

TEST_F(DlgFormularErfassbogen, WithoutKind7VersionsTheListIsEmpty) {
  // The dictionary built with false has no kind-7 versions, so no version is listed.
  LoadDictionary(BuildDictionary(false));
  tDlgFormularErfassbogen dlg(kErfassbogenClassID, &sheet);
  EXPECT_EQ(dlg.LViewVersions->topLevelItemCount(), 0);
  EXPECT_FALSE(dlg.BtnPrint->isEnabled());
  tDlgFormularErfassbogen other(kStudie, &sheet);  // a class with forms, but none of kind 7
  EXPECT_EQ(other.LViewVersions->topLevelItemCount(), 0);
}

// Five entries at three a page give two pages. The first preview returns false and the dialog
// stays, the second returns true and closes it. The stored version 3 is kept.
TEST_F(DlgFormularErfassbogen, PreviewWithoutPrintingKeepsTheDialogPrintingClosesIt) {
  auto z = MakeStudy({{1, 100}}, 5);
  // The bound tTALUErfassbogen over the study stands in for the fixture's sheet.
  auto bound = MakeStreamable<tTALUErfassbogen>(z.get(), nullptr);
  Store(kSection, QStringLiteral("Version"), QStringLiteral("3"));
  bool printed = false;
  QStringList firstPage;
  int previews = 0;
  SetPrintingPreviewDocumentHook([&](tPrinting& doc) {
    ++previews;
    EXPECT_EQ(doc.GetPageCount(), 2);  // 5 entries, 3 a page
    return printed;
  });
  DialogScript script({[&](QDialog* d) {
    auto* print = d->findChild<QPushButton*>(QStringLiteral("BtnPrint"));
    print->click();
    EXPECT_TRUE(d->isVisible());
    printed = true;
    print->click();
  }});
  EXPECT_TRUE(ShowFormularErfassbogenDialog(kErfassbogenClassID, bound.get()));
  EXPECT_TRUE(script.Done());
  EXPECT_EQ(previews, 2);
  EXPECT_TRUE(testsupport::presenter().texts().isEmpty());
  EXPECT_EQ(Stored(kSection, QStringLiteral("Version")), QStringLiteral("3"));
}

TEST_F(DlgFormularErfassbogen, FailuresAreReported) {
  // A failing preview: the dialog stays.
  SetPrintingPreviewDocumentHook([](tPrinting&) -> bool { throw Exception(QStringLiteral("kaputt")); });
  {
    tDlgFormularErfassbogen dlg(kErfassbogenClassID, &sheet);
    // A version must be selected so that BtnPrintClick has something to print.
    dlg.LViewVersions->topLevelItem(0)->setSelected(true);
    dlg.BtnPrintClick();
    // This message separates its two parts with "\r" only, unlike the entry-sheet dialog's "\n\r".
    EXPECT_EQ(testsupport::presenter().texts(), QStringList{QStringLiteral("Fehler bei der Druckaufbereitung.\rkaputt")});
    EXPECT_EQ(dlg.result(), 0);
  }
  testsupport::presenter().clear();
  // A dialog that cannot be made.
  EXPECT_FALSE(ShowFormularErfassbogenDialog(kErfassbogenClassID, nullptr));
  EXPECT_EQ(testsupport::presenter().texts(),
            QStringList{QStringLiteral("Fehler bei der Anzeige des Dialogs (Erfaßbogendruckausgabe).\r"
                                       "Ungültige Erfaßbogeninstanz.")});
}

}  // namespace
