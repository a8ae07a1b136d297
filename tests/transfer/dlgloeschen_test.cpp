// Deleting parts of a study: the check-box rules and the deletion with its protection of work
// places that hold device data, driven through the dialog's controls.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>
#include <vector>

#include "base/fields/beschreibung.h"
#include "base/lang/languagetexts.h"
#include "common/testsupport.h"
#include "masterdata/lgeinstellung.h"
#include "study/agendaitem.h"
#include "study/aplatz.h"
#include "study/aplatzliste.h"
#include "study/deckblatt.h"
#include "study/messpunkt.h"
#include "study/mpliste.h"
#include "study/protokollitem.h"
#include "study/protokollliste.h"
#include "study/zuszeiten.h"
#include "study/studysupport.h"
#include "study/zeitstudie.h"
#include "transfer/ui/dlgloeschen.h"

using namespace platform;

namespace {

// The question asked before one chosen work place with device data goes; the presenter records its
// two lines joined by \r, and the answer queued beforehand decides whether deletion goes on.
const QString kEinzeln = QStringLiteral("Der Arbeitsplatz enthält Daten vom Erfaßgerät.\rWirklich löschen ?");
// The refusal shown when all work places are to go and any of them holds device data: nothing is
// asked, and the dialog reports that nothing was deleted.
const QString kAlle =
    QStringLiteral("Einer der Arbeitsplätze enthält Daten vom Erfaßgerät. Bitte die Plätze einzeln löschen!");

// A study whose work places (numbered as given, or 1, 2, ...) hold three points each: entered
// by hand (true) or by a device.
std::unique_ptr<tZeitstudie> Studie(std::initializer_list<bool> handeingabe, std::vector<uint16_t> nummern = {}) {
  // A new study already has a work place 1; the loop below reuses it or deletes it, so the study
  // ends with exactly the listed numbers.
  auto z = std::make_unique<tZeitstudie>(true);
  // Fills in 1, 2, ... only while numbers are missing: three flags without numbers give {1, 2, 3}.
  for (uint16_t nr = 1; nummern.size() < handeingabe.size(); ++nr) nummern.push_back(nr);
  // With numbers such as {2, 5}, the built-in work place 1 is removed first, so Nummern() later
  // gives {2, 5} and not {1, 2, 5}.
  if (nummern.front() != 1) z->GetAPlatzListe().DeleteAPlatz(1);
  auto nummer = nummern.begin();
  for (bool hand : handeingabe) {
    const uint16_t nr = *nummer++;
    // Work place 1 exists from the constructor, so it is fetched; any other number is added with
    // the name "AP" and its number.
    tAPlatz* ap = nr == 1 ? z->GetAPlatzListe().GetAPlatz(1) : z->AddAPlatz(nr, 0, 0, QStringLiteral("AP %1").arg(nr));
    for (int i = 1; i <= 3; ++i) {
      auto mp = std::make_unique<tTaluMesspunkt>(static_cast<uint16_t>(i), i * 100, 100, 1.0f, 1.0f, 0);
      // A point counts as hand-entered only with kHandeingabe; 0 marks it as device data, the case
      // the dialog protects.
      mp->SetHandeingabeKennung(hand ? kHandeingabe : 0);
      ap->AddMesspunkt(std::move(mp), 1);
    }
    // Sections are rebuilt from the points just added; HasAblaufabschnitte() later tells whether a
    // work place was emptied.
    ap->RebuildAblaufabschnitte();
  }
  // GetAPlatz takes a position, not a number: this makes the first work place in the list current.
  z->SetAktAPlatz(z->GetAPlatzListe().GetAPlatz(1));
  // Setup must not leave the study modified, because a modified study makes the dialog ask first
  // (see AModifiedStudyAsksFirst) and the tests check that the dialog sets the flag.
  z->ClearModified();
  return z;
}

// Work-place numbers in list order, read by position 1 to Count(); gaps stay visible, e.g. {1, 3,
// 4}.
std::vector<uint16_t> Nummern(const tZeitstudie& z) {
  std::vector<uint16_t> n;
  for (int i = 1; i <= z.GetAPlatzListe().Count(); ++i) n.push_back(z.GetAPlatzListe().GetAPlatzNr(i));
  return n;
}

class Loeschen : public ::testing::Test {
 protected:
  void SetUp() override {
    // Shared study setup runs only once per process; the presenter is cleared so that Texte()
    // holds only this test's messages.
    studysupport::PrepareOnce();
    testsupport::presenter().clear();
  }
  void TearDown() override { testsupport::presenter().clear(); }
  QStringList Texte() const { return testsupport::presenter().texts(); }
  studysupport::TestAccess access;
};

// A bare study has no points, so the dialog offers only all work places and the cover sheet.
TEST_F(Loeschen, AStudyWithoutSectionsAllowsOnlyAllWorkPlacesAndResetsItsParameters) {
  auto z = std::make_unique<tZeitstudie>(true);
  // Each of these settings is expected to be reset after OK, whatever the check boxes say.
  z->SetErfassungstyp(4);
  z->GetDeckblatt().SetFeld(47, QStringLiteral("Erfassung"));
  z->GetDeckblatt().SetFeld(20, QStringLiteral("Ergebnis"));
  z->GetDeckblatt().SetFeld(3, QStringLiteral("Auftrag"));
  z->GetPerioden().Insert(std::make_unique<tAgendaItem>(tDatumRec{1, 3, 2024}, tUhrzeitRec{0, 0, 0, 8}));
  z->GetLGEinstellung().SetStandardLG(77);
  z->GetProtokoll().Add(std::make_unique<tProtokollItemInfo>(1, QStringLiteral("Änderung")));
  z->GetZusZeitenTrg().Insert(std::make_unique<tZusZeiten>(QStringLiteral("a"), 1.0f, QStringLiteral("b")));
  z->GetZusZeitenTg().Insert(std::make_unique<tZusZeiten>(QStringLiteral("c"), 2.0f, QStringLiteral("d")));
  z->ClearModified();
  tDlgLoeschen dlg(*z);
  EXPECT_FALSE(dlg.HasData);
  EXPECT_FALSE(dlg.MPCheck->isEnabled());
  EXPECT_TRUE(dlg.AlleAPRbtn->isChecked());
  EXPECT_FALSE(dlg.AlleAPRbtn->isEnabled());
  EXPECT_FALSE(dlg.EinAPRBtn->isEnabled());
  EXPECT_FALSE(dlg.APCombo->isEnabled());
  EXPECT_TRUE(dlg.Deckblattcheck->isChecked());
  EXPECT_FALSE(dlg.BemSeiteCheck->isEnabled());  // no description
  EXPECT_EQ(dlg.windowTitle(), GetLanguageText(1827));
  EXPECT_EQ(dlg.Deckblattcheck->text(), GetLanguageText(1662));

  // Only the cover sheet checked: OK still deletes the (empty) work places and resets.
  ASSERT_TRUE(dlg.LoeschenDurchfuehren());
  EXPECT_TRUE(Texte().isEmpty());
  // Deleting all work places leaves one fresh work place numbered 1, and it is current.
  EXPECT_EQ(z->GetAPlatzListe().Count(), 1);
  ASSERT_TRUE(z->GetAktAPlatz());
  EXPECT_EQ(z->GetAktAPlatz()->GetNr(), 1);
  EXPECT_EQ(z->GetErfassungstyp(), 0);
  EXPECT_EQ(z->GetDeckblatt().GetFeld(47), QString());
  EXPECT_EQ(z->GetDeckblatt().GetFeld(20), QString());
  EXPECT_EQ(z->GetDeckblatt().GetFeld(3), QString());
  EXPECT_EQ(z->GetPerioden().Count(), 0);
  EXPECT_EQ(z->GetProtokoll().Count(), 0);
  EXPECT_EQ(z->GetZusZeitenTrg().Count(), 0);
  EXPECT_EQ(z->GetZusZeitenTg().Count(), 0);
  EXPECT_EQ(z->GetZyklusDefinitionen().Count(), 0);
  // The recorder settings are compared with the loaded defaults rather than with a fixed number.
  tLGEinstellung vorgabe;
  LoadDefaultLGEinstellung(&vorgabe);
  EXPECT_EQ(z->GetLGEinstellung().StandardLG, vorgabe.StandardLG);
  EXPECT_TRUE(z->IsModified());
}

TEST_F(Loeschen, OneOfThreeManualWorkPlacesGoesWithoutAQuestion) {
  // Three hand-entered work places; with 2 selected, the combo box preselects position 1.
  auto z = Studie({true, true, true});
  z->SelectAPlatzNr(2);
  tDlgLoeschen dlg(*z);
  EXPECT_TRUE(dlg.HasData);
  EXPECT_TRUE(dlg.MPCheck->isChecked());
  EXPECT_EQ(dlg.APCombo->count(), 3);
  EXPECT_EQ(dlg.APCombo->currentIndex(), 1);
  // With the cover sheet unchecked, only the chosen work place goes.
  dlg.Deckblattcheck->setChecked(false);
  dlg.EinAPRBtn->click();
  EXPECT_TRUE(dlg.APCombo->isEnabled());
  dlg.APCombo->setCurrentIndex(1);
  ASSERT_TRUE(dlg.LoeschenDurchfuehren());
  // No question is asked, because none of the points came from a device.
  EXPECT_TRUE(Texte().isEmpty());
  ASSERT_EQ(z->GetAPlatzListe().Count(), 2);
  EXPECT_EQ(z->GetAPlatzListe().GetAPlatzNr(1), 1);
  EXPECT_EQ(z->GetAPlatzListe().GetAPlatzNr(2), 3);
  // After the deletion the first remaining work place becomes current.
  EXPECT_EQ(z->GetAktAPlatz(), z->GetAPlatzListe().GetAPlatz(1));
  EXPECT_TRUE(z->IsModified());
}

// Gaps in the numbering are normal (this dialog makes them): the list shows the work places
// by position, the current one is preselected, and OK deletes exactly the chosen one.
TEST_F(Loeschen, WorkPlacesWithNumberingGapsAreChosenByPosition) {
  const std::vector<uint16_t> nummern{1, 3, 4};
  // Every pair of current and chosen position is tried: nine dialogs over the numbers {1, 3, 4}.
  for (int aktuell = 0; aktuell < 3; ++aktuell) {
    for (int gewaehlt = 0; gewaehlt < 3; ++gewaehlt) {
      SCOPED_TRACE(testing::Message() << "current " << nummern[aktuell] << ", chosen " << nummern[gewaehlt]);
      auto z = Studie({true, true, true}, nummern);
      z->SelectAPlatzNr(nummern[aktuell]);
      // Cleared again after the selection, so that the modified-study question cannot come in
      // between.
      z->ClearModified();
      tDlgLoeschen dlg(*z);
      ASSERT_EQ(dlg.APCombo->count(), 3);
      EXPECT_EQ(dlg.APCombo->currentIndex(), aktuell);
      // The entry starts with the language text, the number and ": "; for number 3 that is the
      // text followed by "3: ".
      EXPECT_TRUE(dlg.APCombo->currentText().startsWith(GetLanguageText(1023) + QString::number(nummern[aktuell]) +
                                                        QStringLiteral(": ")))
          << dlg.APCombo->currentText().toStdString();
      dlg.EinAPRBtn->click();
      dlg.APCombo->setCurrentIndex(gewaehlt);
      ASSERT_TRUE(dlg.LoeschenDurchfuehren());
      // The expected rest drops the chosen position: chosen 1 (number 3) leaves {1, 4}.
      std::vector<uint16_t> rest = nummern;
      rest.erase(rest.begin() + gewaehlt);
      EXPECT_EQ(Nummern(*z), rest);
      EXPECT_EQ(z->GetAktAPlatz(), z->GetAPlatzListe().GetAPlatz(1));
    }
  }
}

// Nothing is cleared when no work place goes: no choice, the device-data question answered
// no, or device data among all work places.
TEST_F(Loeschen, ARefusalClearsNothing) {
  // Work place 2 holds device data and work place 5 was entered by hand; neither number is 1.
  auto z = Studie({false, true}, {2, 5});
  z->GetDeckblatt().SetFeld(3, QStringLiteral("Auftrag"));
  // A description with one character enables the remarks box, which the dialog then checks.
  z->GetBeschreibung().AddChar('B');
  // Checks that the cover sheet, the description, both work places and the unmodified state
  // survived.
  const auto bleibt = [&] {
    EXPECT_EQ(z->GetDeckblatt().GetFeld(3), QStringLiteral("Auftrag"));
    EXPECT_TRUE(z->GetBeschreibung().HasText());
    EXPECT_EQ(Nummern(*z), (std::vector<uint16_t>{2, 5}));
    EXPECT_FALSE(z->IsModified());
  };
  {
    tDlgLoeschen dlg(*z);
    ASSERT_TRUE(dlg.Deckblattcheck->isChecked());
    ASSERT_TRUE(dlg.BemSeiteCheck->isChecked());
    EXPECT_FALSE(dlg.LoeschenDurchfuehren());  // all: work place 2 holds device data
    EXPECT_EQ(Texte(), QStringList{kAlle});
    bleibt();
    dlg.EinAPRBtn->click();
    // Index -1 means no work place chosen: refused with no message, so Texte() still holds only
    // kAlle.
    dlg.APCombo->setCurrentIndex(-1);
    EXPECT_FALSE(dlg.LoeschenDurchfuehren());
    bleibt();
    dlg.APCombo->setCurrentIndex(0);
    // No to the device-data question: the cover sheet and the description stay as well.
    testsupport::presenter().enqueue(mrNo);
    EXPECT_FALSE(dlg.LoeschenDurchfuehren());
    EXPECT_EQ(Texte(), (QStringList{kAlle, kEinzeln}));
    bleibt();
    // Yes: the cover sheet, the description and work place 2 go.
    testsupport::presenter().enqueue(mrYes);
    EXPECT_TRUE(dlg.LoeschenDurchfuehren());
  }
  // The checks run after the dialog is gone, so they show the state the deletion left.
  EXPECT_EQ(z->GetDeckblatt().GetFeld(3), QString());
  EXPECT_FALSE(z->GetBeschreibung().HasText());
  EXPECT_EQ(Nummern(*z), std::vector<uint16_t>{5});
}

TEST_F(Loeschen, DeviceDataAreDeletedOnlySinglyAndOnTheUsersWord) {
  // Work place 1 holds device data and work place 2 was entered by hand.
  auto z = Studie({false, true});
  {
    tDlgLoeschen dlg(*z);
    dlg.Deckblattcheck->setChecked(false);
    ASSERT_TRUE(dlg.AlleAPRbtn->isChecked());
    // All work places is the preselected choice, and it is refused because work place 1 holds
    // device data.
    EXPECT_FALSE(dlg.LoeschenDurchfuehren());
    EXPECT_EQ(Texte(), QStringList{kAlle});
    EXPECT_EQ(z->GetAPlatzListe().Count(), 2);
  }
  // A second dialog on the same study; the presenter is cleared so the later check counts only its
  // two questions.
  testsupport::presenter().clear();
  tDlgLoeschen dlg(*z);
  dlg.Deckblattcheck->setChecked(false);
  dlg.EinAPRBtn->click();
  dlg.APCombo->setCurrentIndex(0);
  testsupport::presenter().enqueue(mrNo);
  EXPECT_FALSE(dlg.LoeschenDurchfuehren());
  EXPECT_EQ(z->GetAPlatzListe().Count(), 2);
  // The dialog stays usable after a refusal: the same call with yes now deletes work place 1.
  testsupport::presenter().enqueue(mrYes);
  EXPECT_TRUE(dlg.LoeschenDurchfuehren());
  EXPECT_EQ(Texte(), (QStringList{kEinzeln, kEinzeln}));
  ASSERT_EQ(z->GetAPlatzListe().Count(), 1);
  // Position 0 was work place 1, so only the hand-entered work place 2 remains.
  EXPECT_EQ(z->GetAPlatzListe().GetAPlatzNr(1), 2);
  // The manual one then goes with all work places, and the study is reset.
  testsupport::presenter().clear();
  tDlgLoeschen alle(*z);
  alle.Deckblattcheck->setChecked(false);
  testsupport::presenter().enqueue(mrYes);  // the study is modified by now
  EXPECT_TRUE(alle.LoeschenDurchfuehren());
  // Deleting all work places of a modified study asks this question first; answered yes above.
  EXPECT_EQ(Texte(), QStringList{GetLanguageText(1835) + QStringLiteral("\r") + GetLanguageText(1836)});
  ASSERT_EQ(z->GetAPlatzListe().Count(), 1);
  // All work places went, yet one stays in the list; it has no sections left.
  EXPECT_FALSE(z->GetAPlatzListe().GetAPlatz(1)->HasAblaufabschnitte());
}

TEST_F(Loeschen, CheckBoxRules) {
  auto z = Studie({true, true});
  tDlgLoeschen dlg(*z);
  dlg.EinAPRBtn->click();
  ASSERT_TRUE(dlg.EinAPRBtn->isChecked());
  // The box is forced to a known state so that the click below checks it, whatever the dialog
  // enabled.
  dlg.TexteCheck->setEnabled(true);
  dlg.TexteCheck->setChecked(false);
  // Checking texts forces all work places and the points: the single choice and its list are
  // disabled.
  dlg.TexteCheck->click();
  EXPECT_TRUE(dlg.TexteCheck->isChecked());
  EXPECT_TRUE(dlg.AlleAPRbtn->isChecked());
  EXPECT_TRUE(dlg.MPCheck->isChecked());
  EXPECT_FALSE(dlg.EinAPRBtn->isEnabled());
  EXPECT_FALSE(dlg.APCombo->isEnabled());
  // Unchecking texts gives the single choice back.
  dlg.TexteCheck->click();
  EXPECT_TRUE(dlg.EinAPRBtn->isEnabled());
  // Unchecking the points unchecks texts and remarks and disables the work-place choice.
  dlg.TexteCheck->click();
  dlg.MPCheck->click();
  EXPECT_FALSE(dlg.MPCheck->isChecked());
  EXPECT_FALSE(dlg.TexteCheck->isChecked());
  EXPECT_FALSE(dlg.AlleAPRbtn->isEnabled());
  EXPECT_FALSE(dlg.EinAPRBtn->isEnabled());
  // Nothing selected: the dialog stays open and nothing is asked.
  dlg.Deckblattcheck->setChecked(false);
  EXPECT_FALSE(dlg.LoeschenDurchfuehren());
  EXPECT_TRUE(Texte().isEmpty());
}

TEST_F(Loeschen, AModifiedStudyAsksFirst) {
  auto z = Studie({true});
  // Marked modified after Studie() cleared it, so the dialog asks before deleting.
  z->SetModified(true);
  tDlgLoeschen dlg(*z);
  testsupport::presenter().enqueue(mrNo);
  EXPECT_FALSE(dlg.LoeschenDurchfuehren());
  EXPECT_EQ(Texte(), QStringList{GetLanguageText(1835) + QStringLiteral("\r") + GetLanguageText(1836)});
  // Answered no: the work place keeps its sections.
  EXPECT_TRUE(z->GetAPlatzListe().GetAPlatz(1)->HasAblaufabschnitte());
}

}  // namespace
