// The form-version dialog, offscreen, driven through its controls.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>

#include "base/stream/exceptions.h"
#include "masterdata/zaliste.h"
#include "reports/formularsupport.h"
#include "reports/ui/dlgversionproperties.h"
#include "reports/versioninfos.h"
#include "study/aplatz.h"

using namespace formularsupport;

namespace {

// These are the ini section names that GetSectionName returns for style 0 (print) and style 1
// (export). The tests read and write them directly.
const QString kPrint = QStringLiteral("DlgVersionProperties_Print");
const QString kExport = QStringLiteral("DlgVersionProperties_Export");

// Each test gets a fresh study from MakeStudy together with the ini and dictionary set-up of
// FormFixture.
struct DlgVersionProperties : FormFixture {
  std::unique_ptr<tZeitstudie> z = MakeStudy({{1, 100}, {2, 250}}, 2);

  // Returns the column-0 texts of the class list's top-level rows in display order, for comparison
  // with ClassNames.
  static QStringList Classes(const tDlgVersionProperties& d) {
    QStringList l;
    for (int i = 0; i < d.LViewZAKen->topLevelItemCount(); ++i) l << d.LViewZAKen->topLevelItem(i)->text(0);
    return l;
  }
  // Linear search by column-0 text among the version tree's top-level nodes. The first match wins,
  // and nullptr means no such node.
  static QTreeWidgetItem* Node(const tDlgVersionProperties& d, const QString& name) {
    for (int i = 0; i < d.VTVersions->topLevelItemCount(); ++i)
      if (d.VTVersions->topLevelItem(i)->text(0) == name) return d.VTVersions->topLevelItem(i);
    return nullptr;
  }
  // Collects the non-empty names GetZAKlassenName gives for group g over class numbers 0 to 14, so
  // classes without a name are skipped.
  static QStringList ClassNames(uint8_t g) {
    QStringList l;
    for (uint8_t k = 0; k < 15; ++k) {
      QString n;
      GetZAKlassenName(g, k, n);
      if (!n.isEmpty()) l << n;
    }
    return l;
  }
};

// The message is not cleared between the two attempts, so the second expectation holds only if the
// null study also throws.
TEST_F(DlgVersionProperties, SectionNamesAndRefusals) {
  EXPECT_EQ(tDlgVersionProperties::GetSectionName(0), kPrint);
  EXPECT_EQ(tDlgVersionProperties::GetSectionName(1), kExport);
  QString message;
  try {
    tDlgVersionProperties d(z.get(), 2, false);
  } catch (const Exception& e) {
    message = e.Message();
  }
  EXPECT_EQ(message, QStringLiteral("Ungültiger Dialogstil (2)."));
  try {
    tDlgVersionProperties d(nullptr, 0, false);
  } catch (const Exception& e) {
    message = e.Message();
  }
  EXPECT_EQ(message, QStringLiteral("Ungültige Zeitstudieninstanz."));
}

TEST_F(DlgVersionProperties, ClosingKeepsTheLinesOfItsSectionThatItDoesNotChangeAndDropsASecondCopy) {
  { tDlgVersionProperties d(z.get(), 0, false); }
  QFile f(iniName);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  QByteArray before = f.readAll();
  f.close();
  // The header is matched with CRLF, the line ending the written file uses.
  const QByteArray header = "[" + kPrint.toLatin1() + "]\r\n";
  ASSERT_TRUE(before.contains(header));
  // A comment in the section stays; a second section of the same name, which no read sees, goes
  // with the rewrite of the section, so none of its keys can show later.
  before.replace(header, header + "; von Hand\r\n");
  // This is the expected file after the rewrite: the comment kept, and the duplicate section
  // appended below removed.
  const QByteArray kept = before;
  before += "\r\n" + header + "Fremd=1\r\n";
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(before);
  f.close();
  { tDlgVersionProperties d(z.get(), 0, false); }
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll().toStdString(), kept.toStdString());
}

TEST_F(DlgVersionProperties, PrintStyleChecksVersionsAndNeedsOneToPrint) {
  // Both stored entries end in 1, and their two versions come up checked. The third version has no
  // entry and stays unchecked.
  Store(kPrint, QStringLiteral("Deckblatt_1"), QStringLiteral("0||0||0||1||32767||32767||32767||1"));
  Store(kPrint, QStringLiteral("Deckblatt_2"), QStringLiteral("0||0||0||1||32767||32767||32767||1"));
  tDlgVersionProperties d(z.get(), 0, false);
  EXPECT_EQ(d.windowTitle(), QStringLiteral("Formulare Drucken"));
  EXPECT_EQ(d.BtnAction->text(), QStringLiteral("Drucken"));
  EXPECT_TRUE(d.CBoxEditProperties->isHidden());
  EXPECT_GE(d.minimumWidth(), 530);
  EXPECT_GE(d.minimumHeight(), 295);
  // The print style lists three versions: Punkte, Kurz and Liste.
  ASSERT_EQ(d.VTVersions->topLevelItemCount(), 3);
  QTreeWidgetItem* punkte = Node(d, QStringLiteral("Punkte"));
  QTreeWidgetItem* kurz = Node(d, QStringLiteral("Kurz"));
  ASSERT_TRUE(punkte && kurz);
  EXPECT_EQ(punkte->checkState(0), Qt::Checked);
  EXPECT_EQ(Node(d, QStringLiteral("Liste"))->checkState(0), Qt::Unchecked);
  EXPECT_EQ(punkte->data(0, tDlgVersionProperties::kImageRole).toInt(), 0);
  EXPECT_EQ(punkte->text(1).isEmpty(), false);  // the page format
  EXPECT_TRUE(d.BtnAction->isEnabled());
  // Action stays enabled while at least one version is checked. Unchecking the last one disables
  // it and leaves zero selected.
  punkte->setCheckState(0, Qt::Unchecked);
  EXPECT_TRUE(d.BtnAction->isEnabled());
  kurz->setCheckState(0, Qt::Unchecked);
  EXPECT_FALSE(d.BtnAction->isEnabled());
  EXPECT_EQ(d.GetVersionInfos().SelectedCount(), 0);
  // No focused node: the options are off.
  EXPECT_FALSE(d.CBoxMPSort->isEnabled());
  EXPECT_FALSE(d.ActionInvert->isEnabled());
}

TEST_F(DlgVersionProperties, NoPrintingVersionGivesAnEmptyTreeAndNothingEnabled) {
  // With this dictionary the print style finds no version, so the tree is empty and every option
  // that needs a focused version stays off.
  LoadDictionary(BuildDictionary(false));
  tDlgVersionProperties d(z.get(), 0, false);
  EXPECT_EQ(d.VTVersions->topLevelItemCount(), 0);
  for (QWidget* w : std::initializer_list<QWidget*>{d.CBoxMPSort, d.CBoxMPUb, d.CBoxAASort, d.LViewZAKen, d.BtnAction})
    EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
  EXPECT_FALSE(d.ActionSelectAll->isEnabled());
}

// Options belong to the focused version. Moving the focus stores the shown options into the old
// version's info and loads the new version's info into the controls.
TEST_F(DlgVersionProperties, FocusedOptionsGoToTheirVersion) {
  tDlgVersionProperties d(z.get(), 0, false);
  d.VTVersions->setCurrentItem(Node(d, QStringLiteral("Punkte")));
  EXPECT_TRUE(d.CBoxMPSort->isEnabled());
  d.CBoxMPSort->setCurrentIndex(1);
  d.CBoxMPUb->setChecked(true);
  d.PCtrlProperties->setCurrentIndex(1);
  // Clearing and then checking only row 0 leaves exactly one class selected for Punkte.
  d.ClearClasses();
  d.LViewZAKen->topLevelItem(0)->setCheckState(0, Qt::Checked);
  d.VTVersions->setCurrentItem(Node(d, QStringLiteral("Kurz")));
  // The second version shows its own (default) options.
  EXPECT_EQ(d.CBoxMPSort->currentIndex(), 0);
  EXPECT_FALSE(d.CBoxMPUb->isChecked());
  EXPECT_EQ(d.PCtrlProperties->currentIndex(), 0);
  // Kurz shows row 1 checked by default. Invert flips it off and SelectAllClasses turns it back
  // on.
  EXPECT_EQ(d.LViewZAKen->topLevelItem(1)->checkState(0), Qt::Checked);
  d.InvertClasses();
  EXPECT_EQ(d.LViewZAKen->topLevelItem(1)->checkState(0), Qt::Unchecked);
  d.SelectAllClasses();
  EXPECT_EQ(d.LViewZAKen->topLevelItem(1)->checkState(0), Qt::Checked);
  // Punkte's options were stored when the focus moved away: the tab index 1 sets Page, combo index
  // 1 sets MPSortAblaufNr, and the check box sets MPMitUnterbrechungen.
  tVersionInfo* punkte = d.InfoOf(Node(d, QStringLiteral("Punkte")));
  EXPECT_TRUE(punkte->Page);
  EXPECT_TRUE(punkte->MPSortAblaufNr);
  EXPECT_TRUE(punkte->MPMitUnterbrechungen);
  // UserRole + 3 holds a row's class number. Group 0's class word has one bit per class, so only
  // that bit is set. For example, class 3 gives 8.
  const int firstClass = d.LViewZAKen->topLevelItem(0)->data(0, Qt::UserRole + 3).toInt();
  EXPECT_EQ(punkte->GetZAKenWord(0), 1 << firstClass);
}

// In export style the nodes have no check boxes; the focused node alone is the selection.
TEST_F(DlgVersionProperties, ExportStyleSelectsTheFocusedVersionOnly) {
  {
    tDlgVersionProperties d(z.get(), 1, false);
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Daten exportieren"));
    EXPECT_EQ(d.BtnAction->text(), QStringLiteral("Export"));
    EXPECT_FALSE(d.CBoxEditProperties->isHidden());
    ASSERT_EQ(d.VTVersions->topLevelItemCount(), 2);
    QTreeWidgetItem* text = Node(d, QStringLiteral("Textexport"));
    QTreeWidgetItem* db = Node(d, QStringLiteral("Tabelle"));
    EXPECT_EQ(text->data(0, tDlgVersionProperties::kImageRole).toInt(), 4);
    EXPECT_EQ(db->data(0, tDlgVersionProperties::kImageRole).toInt(), 5);
    EXPECT_EQ(text->data(0, Qt::CheckStateRole), QVariant());  // no check boxes
    // Nothing chosen before: the first node is focused.
    EXPECT_EQ(d.VTVersions->currentItem(), text);
    EXPECT_TRUE(d.CBoxEditProperties->isEnabled());
    EXPECT_TRUE(d.BtnAction->isEnabled());
    d.VTVersions->setCurrentItem(db);
    // Edit properties is enabled for Textexport and disabled once Tabelle is focused.
    EXPECT_FALSE(d.CBoxEditProperties->isEnabled());
    EXPECT_EQ(d.GetVersionInfos().SelectedCount(), 1);
    EXPECT_EQ(d.GetVersionInfos().FirstSelected(), d.InfoOf(db));
  }
  // Closing stores 1 as the last field of the focused version's entry and 0 for the other, so a
  // reopened dialog focuses Tabelle again.
  EXPECT_EQ(Stored(kExport, QStringLiteral("Datenbank_1")).right(1), QStringLiteral("1"));
  EXPECT_EQ(Stored(kExport, QStringLiteral("Export_1")).right(1), QStringLiteral("0"));
  tDlgVersionProperties again(z.get(), 1, false);
  EXPECT_EQ(again.VTVersions->currentItem(), Node(again, QStringLiteral("Tabelle")));
}

TEST_F(DlgVersionProperties, WorkPlaceTabChangesTheClassesAndStaysCurrent) {
  tAPlatz* second = z->AddAPlatz(2, 1, 0, QStringLiteral("Maschine"));
  ASSERT_NE(second, nullptr);
  // 32767 sets the low 15 bits, one for each class 0 to 14 that ClassNames scans. The 1 in one
  // field keeps only class 0, which the loop below checks in the second work place's list.
  Store(kPrint, QStringLiteral("Deckblatt_1"), QStringLiteral("0||0||0||1||32767||1||32767||1"));
  tDlgVersionProperties d(z.get(), 0, false);
  ASSERT_EQ(d.TSetAP->count(), 2);
  EXPECT_EQ(d.TSetAP->currentIndex(), 0);
  EXPECT_EQ(Classes(d), ClassNames(0));
  d.VTVersions->setCurrentItem(Node(d, QStringLiteral("Punkte")));
  // Switching the tab also makes the second work place current in the study, so the class list
  // reloads with that work place's class names.
  d.TSetAP->setCurrentIndex(1);
  EXPECT_EQ(d.TSetAP->currentIndex(), 1);
  EXPECT_EQ(z->GetAktAPlatz(), second);
  EXPECT_EQ(Classes(d), ClassNames(1));
  EXPECT_NE(Classes(d), ClassNames(0));
  // The machine list's filter holds class 0 only.
  for (int i = 0; i < d.LViewZAKen->topLevelItemCount(); ++i) {
    QTreeWidgetItem* item = d.LViewZAKen->topLevelItem(i);
    const bool classZero = item->data(0, Qt::UserRole + 3).toInt() == 0;
    EXPECT_EQ(item->checkState(0), classZero ? Qt::Checked : Qt::Unchecked) << item->text(0).toStdString();
  }
}

// Ten work places scroll in their tab bar: the version list keeps room for both its columns.
TEST_F(DlgVersionProperties, ManyWorkPlacesLeaveTheVersionListItsColumns) {
  // The second argument cycles through 1, 2, 0, so the work places spread over three class groups.
  for (uint16_t n = 2; n <= 10; ++n)
    ASSERT_NE(z->AddAPlatz(n, static_cast<uint8_t>((n - 1) % 3), 0, QStringLiteral("Arbeitsplatz %1").arg(n)), nullptr);
  tDlgVersionProperties d(z.get(), 0, false);
  ASSERT_EQ(d.TSetAP->count(), 10);
  // The dialog is shown and events are processed so that the layout assigns real widths before the
  // header and viewport are measured.
  d.show();
  QApplication::processEvents();
  QHeaderView* header = d.VTVersions->header();
  const int needed = d.VTVersions->fontMetrics().horizontalAdvance(QStringLiteral("Typ/Format"));
  // The second column must start far enough left for its caption to fit inside the viewport.
  EXPECT_LE(header->sectionViewportPosition(1) + needed, d.VTVersions->viewport()->width());
  EXPECT_GE(d.VTVersions->width(), d.width() / 3);
}

TEST_F(DlgVersionProperties, CancelStillStoresAndRemovesTheOldSections) {
  for (const char* old : {"Dialog_Formulareinstellungen", "Dialog_FormulareinstellungenEx",
                          "Dialog_FormulareinstellungenDruck", "Dialog_FormulareinstellungenExport"})
    Store(QString::fromLatin1(old), QStringLiteral("Alt"), QStringLiteral("1"));
  // An entry for a version that does not exist must be dropped when the section is rewritten.
  Store(kPrint, QStringLiteral("Verwaist_9"), QStringLiteral("1"));
  {
    tDlgVersionProperties d(z.get(), 0, false);
    Node(d, QStringLiteral("Liste"))->setCheckState(0, Qt::Checked);
    // Rejecting still stores the selection: Liste was checked, which shows as the 1 ending
    // Abschnitte_1.
    d.reject();
  }
  EXPECT_EQ(Stored(kPrint, QStringLiteral("Abschnitte_1")), QStringLiteral("0||0||0||1||32767||32767||32767||1"));
  EXPECT_EQ(Stored(kPrint, QStringLiteral("Deckblatt_2")), QStringLiteral("0||0||0||1||32767||32767||32767||0"));
  EXPECT_EQ(Stored(kPrint, QStringLiteral("Verwaist_9")), QStringLiteral("<none>"));
  for (const char* old : {"Dialog_Formulareinstellungen", "Dialog_FormulareinstellungenEx",
                          "Dialog_FormulareinstellungenDruck", "Dialog_FormulareinstellungenExport"})
    EXPECT_EQ(Stored(QString::fromLatin1(old), QStringLiteral("Alt")), QStringLiteral("<none>")) << old;
}

TEST_F(DlgVersionProperties, AFaultyStoredValueIsShownOnceAndNothingIsLost) {
  // "9" cannot be parsed. The dialog reports it once, in a three-part message joined by \r, while
  // the valid entry still loads and is written back unchanged.
  Store(kPrint, QStringLiteral("Abschnitte_1"), QStringLiteral("9"));
  Store(kPrint, QStringLiteral("Deckblatt_2"), QStringLiteral("1||1||1||1||5||6||7||1"));
  {
    tDlgVersionProperties d(z.get(), 0, false);
    EXPECT_EQ(testsupport::presenter().texts(),
              QStringList{QStringLiteral("Fehler beim Lesen der Einstellungen.\rDie Zeichenkette \"9\" konnte nicht "
                                         "als Formularinformation ausgewertet werden.\rFalscher Aufbau der "
                                         "Formularinformationen.")});
    EXPECT_EQ(Node(d, QStringLiteral("Kurz"))->checkState(0), Qt::Checked);
  }
  EXPECT_EQ(Stored(kPrint, QStringLiteral("Deckblatt_2")), QStringLiteral("1||1||1||1||5||6||7||1"));
}

TEST_F(DlgVersionProperties, ViewOnlyHidesTheActionButton) {
  // The third argument set to true hides Action and renames Cancel to Schließen.
  tDlgVersionProperties d(z.get(), 0, true);
  EXPECT_TRUE(d.BtnAction->isHidden());
  EXPECT_EQ(d.BtnCancel->text(), QStringLiteral("Schließen"));
}

}  // namespace
