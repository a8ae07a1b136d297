// The print-time-study dialog, offscreen, driven through its controls with the scripted presenter.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QDir>
#include <QFile>
#include <QPdfDocument>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <functional>
#include <memory>

#include "base/lang/languagetexts.h"
#include "base/stream/exceptions.h"
#include "base/settings/breloxinifile.h"
#include "common/testsupport.h"
#include "evaluation/druckrechte.h"
#include "evaluation/evaluationaccess.h"
#include "masterdata/zaliste.h"
#include "platform/inifile.h"
#include "platform/printing/printerdevice.h"
#include "platform/ui/qtprinterdevice.h"
#include "base/stream/streamregistry.h"
#include "printing/commandlist.h"
#include "printing/extendedprinter.h"
#include "printing/printingcontainer.h"
#include "printing/printingservices.h"
#include "printing/ui/dlgpreview.h"
#include "reports/listpages.h"
#include "reports/templatepages.h"
#include "reports/zeitstudieprinting.h"
#include "reports/zsprintingcontainer.h"
#include "templatesource.h"
#include "reports/ui/dlgdruckzs.h"
#include "samplestudies.h"
#include "study/ablauftext.h"
#include "study/aplatz.h"
#include "study/aplatzliste.h"
#include "study/messpunkt.h"
#include "study/mpliste.h"
#include "study/studysupport.h"
#include "study/ui/unitcombobox.h"
#include "study/zeitstudie.h"

namespace {

// Section of the settings file that the dialog reads at construction and writes at destruction;
// Save and Saved below use it to seed settings and to read them back.
const QString kSec = QStringLiteral("Zeitaufnahmedaten_drucken");

// The main window as the dialog reads it: rights, cover-sheet switch and position.
class Fenster : public tEvaluationAccess {
 public:
  // Registers this object as the evaluation access for as long as the fixture lives, and
  // unregisters it on destruction, so every dialog built in a test reads the rights and switches
  // set on this member.
  Fenster() { SetEvaluationAccess(this); }
  ~Fenster() override { SetEvaluationAccess(nullptr); }
  bool GetLGmitTRG() const override { return true; }
  void SetAPlatzNrBeimLaden(uint16_t pos) override { beimLaden = pos; }
  uint16_t GetAPlatzNrBeimLaden() const override { return beimLaden; }
  bool GetAutoUpdateDeckblatt() const override { return autoUpdate; }
  uint32_t GetDruckrechte() const override { return rechte; }
  // Tests withdraw one right by clearing its bit from kDruckrechteDefault, as in
  // `kDruckrechteDefault & ~b.right`.
  uint32_t rechte = kDruckrechteDefault;
  // The cover-sheet hint stays silent while this is true and while beimLaden is 0, as
  // CoverSheetHint checks.
  bool autoUpdate = false;
  uint16_t beimLaden = 0;
};

class DlgDruckZS : public ::testing::Test {
 protected:
  // Each test gets its own settings file in a fresh temporary folder, because the factory makes
  // every settings object the dialog opens point at iniFile. The presenter is cleared so that
  // shown() starts empty. DeckblattHinweisAus is static and outlives dialogs, so it is reset here
  // so that one test switching the hint off cannot silence it in another.
  void SetUp() override {
    studysupport::PrepareOnce();
    ASSERT_TRUE(tmp.isValid());
    iniFile = tmp.filePath(QStringLiteral("TALUViewer.INI"));
    SetAppIniFileFactory([this] { return std::make_unique<tBreloxIniFile>(nullptr, iniFile); });
    testsupport::presenter().clear();
    tDlgDruckZS::DeckblattHinweisAus = false;
  }
  // Undoes SetUp's global state. Dialogs built in the test body are destroyed before this runs, so
  // their writes at close still go through the temporary file.
  void TearDown() override {
    SetAppIniFileFactory({});
    testsupport::presenter().clear();
    tDlgDruckZS::DeckblattHinweisAus = false;
  }
  // Writes straight into the file with platform::TIniFile, bypassing the dialog, so a value is in
  // place before the next dialog reads the section.
  void Save(const QString& key, const QString& value) {
    platform::TIniFile ini(iniFile);
    ini.WriteString(kSec, key, value);
  }
  // Returns "?" for an absent key, which lets TheSectionIsWrittenWholeAtClose tell that an unknown
  // key was dropped rather than kept.
  QString Saved(const QString& key) {
    platform::TIniFile ini(iniFile);
    return ini.ReadString(kSec, key, QStringLiteral("?"));
  }
  // The small sample study with a second, empty work place.
  std::unique_ptr<tZeitstudie> ZweiAPs() {
    // Adds work place 2, which has no measuring points, and then puts the first one back as
    // current. The dialog therefore opens on tab 0 and work place 1, which
    // WorkPlaceTabChangeFollowsTheSections and CoverSheetHint rely on.
    auto z = samplestudies::KleineStudie();
    tAPlatz* erster = z->GetAktAPlatz();
    z->AddAPlatz(2, 0, 0, QStringLiteral("Leer"));
    z->SetAktAPlatz(erster);
    return z;
  }
  // The dialog writes its settings section when it is destroyed. Tests therefore let the returned
  // pointer go out of an inner scope before calling Saved.
  std::unique_ptr<tDlgDruckZS> Make(tZeitstudie* z) { return std::make_unique<tDlgDruckZS>(z, nullptr); }

  QTemporaryDir tmp;
  QString iniFile;
  // Its ownList serves as the time-kind list that MitZeitarten fills and the dialog reads.
  studysupport::TestAccess studyAccess;
  Fenster fenster;
};

// Ties a check box, reached through a pointer to member, to its key in the settings section and to
// the right bit that gates it.
struct BoxRecht {
  QCheckBox* tDlgDruckZS::*box;
  const char* key;
  uint32_t right;
};

// Twelve gated boxes with their keys and right bits. CBoxZuszeit, CBoxAendProto and CBoxFormular
// are not listed and are not exercised by the rights test.
const BoxRecht kBoxen[] = {
    {&tDlgDruckZS::CBoxDeckblatt, "Deckblatt", 1},
    {&tDlgDruckZS::CBoxErfassbogen, "Erfassbogen", 16384},
    {&tDlgDruckZS::CBoxBemerkungsseite, "Bemerkungsseite", 4},
    {&tDlgDruckZS::CBoxStartEndTime, "Start_Ende_Zeiten", 8},
    {&tDlgDruckZS::CBoxErgebnisse, "Auswertungsergebnisse", 16},
    {&tDlgDruckZS::CBoxAbschnitte, "Ablaufabschnitte", 32},
    {&tDlgDruckZS::CBoxChronologie, "Messpunkte", 64},
    {&tDlgDruckZS::CBoxZAAnteil, "Zeitarten", 128},
    {&tDlgDruckZS::CBoxVerteilzeit, "Verteilzeiten", 256},
    {&tDlgDruckZS::CBoxKen, "Zeiten", 1024},
    {&tDlgDruckZS::CBoxUrprotokoll, "Urprotokoll", 4096},
    {&tDlgDruckZS::CBoxTextliste, "Textliste", 131072},
};

}  // namespace

// Without a settings file every control shows its built-in default, and no message is presented
// while the dialog is built.
TEST_F(DlgDruckZS, CaptionsAndDefaultsWithoutSettings) {
  auto z = samplestudies::KleineStudie();
  auto dlg = Make(z.get());
  EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Zeitaufnahmedaten drucken"));
  EXPECT_EQ(dlg->CBoxFormular->text(), QStringLiteral("freies Deckblatt / Formulare"));
  // The 180° turn of the data-entry sheets works here: nothing speaks of Windows.
  for (const QLabel* l : dlg->findChildren<QLabel*>()) EXPECT_FALSE(l->text().contains(u"Windows")) << l->text().toStdString();
  EXPECT_EQ(dlg->CBoxAblauftexte->text(), GetLanguageText(1597));
  // The sample study's raw-data protocol can be printed: at opening its sequence texts are
  // offered and ticked (the default), though the protocol's own box is not ticked.
  EXPECT_FALSE(dlg->CBoxUrprotokoll->isChecked());
  EXPECT_TRUE(dlg->CBoxAblauftexte->isEnabled());
  EXPECT_TRUE(dlg->CBoxAblauftexte->isChecked());
  EXPECT_TRUE(dlg->CBoxAAAll->isChecked());
  EXPECT_TRUE(dlg->CBoxAAList->isChecked());
  EXPECT_TRUE(dlg->CBoxKennzahlen->isChecked());
  EXPECT_TRUE(dlg->CBoxZAAnalyse->isChecked());
  // Without a stored value the NZ group opens on item 1 and the orientation group on item 0.
  EXPECT_EQ(dlg->RGrpNZ->ItemIndex(), 1);
  EXPECT_EQ(dlg->RGrpOrientation->ItemIndex(), 0);
  EXPECT_DOUBLE_EQ(dlg->KreissegFeld->value(), 5.0);
  // The unit combo has eight entries and opens on the first one.
  EXPECT_EQ(dlg->CBoxZE->count(), 8);
  EXPECT_EQ(dlg->CBoxZE->currentIndex(), 0);
  // With nothing stored, the print options hold the full sets of 15 section options and 7
  // measuring-point options.
  EXPECT_EQ(dlg->GetAAPrintingOptions().AAOptionen.size(), 15u);
  EXPECT_EQ(dlg->GetAAPrintingOptions().MPOptionen.size(), 7u);
  // None of the boxes that own a sheet is ticked by default, so the page control stays hidden.
  EXPECT_FALSE(dlg->IsPageCtrlShown());
  EXPECT_FALSE(dlg->APTabSet->isHidden());
  // One tab for the sample study's single work place; the tab bar shows even with just one.
  EXPECT_EQ(dlg->APTabSet->count(), 1);
  // Without form engine the forms box is off.
  EXPECT_FALSE(dlg->CBoxFormular->isEnabled());
  EXPECT_EQ(dlg->LblVersions->text(), QStringLiteral("(keine Formular ausgewählt)"));
  EXPECT_TRUE(testsupport::presenter().shown().empty());
}

// For each box, a stored tick combined with a missing right gives a disabled, unticked box with
// the administrator tooltip. The forced untick is also written back as "0" at close. Once the
// right returns, a stored "1" opens ticked again.
TEST_F(DlgDruckZS, ARightMissingDisablesUnchecksAndStoresFalse) {
  auto z = samplestudies::KleineStudie();
  for (const BoxRecht& b : kBoxen) {
    SCOPED_TRACE(b.key);
    Save(QString::fromLatin1(b.key), QStringLiteral("1"));
    fenster.rechte = kDruckrechteDefault & ~b.right;
    {
      // Inner scope: the dialog must be destroyed, and so have written the section, before Saved
      // reads it.
      auto dlg = Make(z.get());
      QCheckBox* box = (*dlg).*(b.box);
      EXPECT_FALSE(box->isEnabled());
      EXPECT_FALSE(box->isChecked());
      EXPECT_EQ(box->toolTip(), QStringLiteral("Dieser Ausdruck wurde vom Administrator gesperrt."));
    }
    EXPECT_EQ(Saved(QString::fromLatin1(b.key)), QStringLiteral("0"));
    // With the right the stored true comes back checked.
    Save(QString::fromLatin1(b.key), QStringLiteral("1"));
    fenster.rechte = kDruckrechteDefault;
    auto dlg = Make(z.get());
    QCheckBox* box = (*dlg).*(b.box);
    EXPECT_TRUE(box->isEnabled());
    EXPECT_TRUE(box->isChecked());
  }
  // Clearing bit 8192 disables both the versions action and its button.
  fenster.rechte = kDruckrechteDefault & ~8192u;
  auto dlg = Make(z.get());
  EXPECT_FALSE(dlg->ActionVersions->isEnabled());
  EXPECT_FALSE(dlg->BtnVersions->isEnabled());
}

// A study with no work place at all: every section that needs one is greyed with the same tooltip
// and unticked even though its key is stored as "1". The cover sheet and the text list do not
// depend on work places.
TEST_F(DlgDruckZS, StudyWithoutWorkPlaces) {
  // The constructed study has work place 1, which is unset as current and deleted; the ASSERT
  // confirms that the list is then empty.
  auto z = std::make_unique<tZeitstudie>(true);
  z->SetAktAPlatz(nullptr);
  z->GetAPlatzListe().DeleteAPlatz(1);
  ASSERT_EQ(z->GetAPlatzListe().Count(), 0);
  // All keys are stored as ticked, so any unticked box below was unticked by the dialog and not by
  // the settings.
  for (const BoxRecht& b : kBoxen) Save(QString::fromLatin1(b.key), QStringLiteral("1"));
  Save(QStringLiteral("Taetigkeiten"), QStringLiteral("1"));
  Save(QStringLiteral("Protokoll"), QStringLiteral("1"));
  auto dlg = Make(z.get());
  EXPECT_TRUE(dlg->APTabSet->isHidden());
  // Eleven work-place sections, each greyed with the same tooltip.
  for (QCheckBox* b : {dlg->CBoxStartEndTime, dlg->CBoxErgebnisse, dlg->CBoxAbschnitte, dlg->CBoxChronologie,
                       dlg->CBoxZAAnteil, dlg->CBoxVerteilzeit, dlg->CBoxZuszeit, dlg->CBoxKen, dlg->CBoxAendProto,
                       dlg->CBoxUrprotokoll, dlg->CBoxAblauftexte}) {
    EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    EXPECT_EQ(b->toolTip(), QStringLiteral("Die Studie hat keinen Arbeitsplatz.")) << b->objectName().toStdString();
  }
  // The same boxes without CBoxAblauftexte: this one keeps its tick while greyed, as checked next.
  for (QCheckBox* b : {dlg->CBoxStartEndTime, dlg->CBoxErgebnisse, dlg->CBoxAbschnitte, dlg->CBoxChronologie,
                       dlg->CBoxZAAnteil, dlg->CBoxVerteilzeit, dlg->CBoxZuszeit, dlg->CBoxKen, dlg->CBoxAendProto,
                       dlg->CBoxUrprotokoll})
    EXPECT_FALSE(b->isChecked()) << b->objectName().toStdString();
  // Greyed, the sequence texts keep the user's tick (the default) for the next study.
  EXPECT_TRUE(dlg->CBoxAblauftexte->isChecked());
  // The cover sheet does not depend on a work place and keeps the stored tick.
  EXPECT_TRUE(dlg->CBoxDeckblatt->isChecked());
  // The text list depends on nothing but its right: a new study offers it, ticked as stored.
  EXPECT_TRUE(dlg->CBoxTextliste->isEnabled());
  EXPECT_TRUE(dlg->CBoxTextliste->isChecked());
  EXPECT_EQ(dlg->CBoxTextliste->toolTip(), QString());
}

// "Ablauftexte" is offered at opening when the study's raw-data protocol can be printed, then
// follows the protocol's box; the program never unticks it, so its tick is the user's choice.
TEST_F(DlgDruckZS, SequenceTextsFollowTheProtocolAndKeepTheUsersTick) {
  // One row per case: whether the study's raw-data protocol can be printed, the stored protocol
  // choice, and whether the sequence-text box is expected to be enabled.
  struct Fall {
    const char* name;
    bool urprotokoll;        // the study's raw-data protocol can be printed
    const char* gespeichert;  // "Urprotokoll" in the settings
    bool frei;               // "Ablauftexte" enabled at opening
  };
  const Fall faelle[] = {
      {"protocol ticked", true, "1", true},
      {"protocol not ticked", true, "0", true},
      {"no protocol to print", false, "1", false},
  };
  // Each case runs with both stored sequence-text choices, so 3 × 2 dialogs, each built from a
  // freshly deleted settings file.
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.name);
    for (const char* wahl : {"0", "1"}) {
      QFile::remove(iniFile);
      Save(QStringLiteral("Urprotokoll"), QString::fromLatin1(f.gespeichert));
      Save(QStringLiteral("Ablauftexte"), QString::fromLatin1(wahl));
      auto z = samplestudies::KleineStudie();
      // Marking the sample study modified makes HasUrprotokoll false, as the ASSERT on the next
      // line confirms.
      if (!f.urprotokoll) z->SetModified(true);
      ASSERT_EQ(z->HasUrprotokoll(), f.urprotokoll);
      {
        auto dlg = Make(z.get());
        EXPECT_EQ(dlg->CBoxAblauftexte->isEnabled(), f.frei);
        // The tick follows the stored choice whether or not the box is enabled, and the report
        // choices carry the same value.
        EXPECT_EQ(dlg->CBoxAblauftexte->isChecked(), wahl[0] == '1');
        EXPECT_EQ(dlg->GetChoices().CBoxAblauftexte, wahl[0] == '1');
      }
      // The value is written back unchanged even when the box was greyed for the whole lifetime of
      // the dialog.
      EXPECT_EQ(Saved(QStringLiteral("Ablauftexte")), QString::fromLatin1(wahl));
    }
  }
  // With the protocol's box: greyed while it is unticked, the tick kept; the user's untick stays.
  Save(QStringLiteral("Urprotokoll"), QStringLiteral("1"));
  Save(QStringLiteral("Ablauftexte"), QStringLiteral("1"));
  auto z = samplestudies::KleineStudie();
  {
    auto dlg = Make(z.get());
    ASSERT_TRUE(dlg->CBoxUrprotokoll->isChecked());
    // Unticking the protocol greys the sequence texts with the "only together" tooltip but leaves
    // their tick in place.
    dlg->CBoxUrprotokoll->click();
    EXPECT_FALSE(dlg->CBoxAblauftexte->isEnabled());
    EXPECT_EQ(dlg->CBoxAblauftexte->toolTip(), QStringLiteral("Nur zusammen mit dem Urprotokoll."));
    EXPECT_TRUE(dlg->CBoxAblauftexte->isChecked());
    dlg->CBoxUrprotokoll->click();
    EXPECT_TRUE(dlg->CBoxAblauftexte->isEnabled());
    EXPECT_TRUE(dlg->CBoxAblauftexte->isChecked());
    // The user unticks the sequence texts. Toggling the protocol off and on afterwards does not
    // tick them again, and the untick is what gets saved at close.
    dlg->CBoxAblauftexte->click();
    dlg->CBoxUrprotokoll->click();
    dlg->CBoxUrprotokoll->click();
    EXPECT_FALSE(dlg->CBoxAblauftexte->isChecked());
    EXPECT_FALSE(dlg->GetChoices().CBoxAblauftexte);
  }
  EXPECT_EQ(Saved(QStringLiteral("Ablauftexte")), QStringLiteral("0"));
}

// Switching the work-place tab changes the study's current work place and re-evaluates the boxes
// that need sequence sections.
TEST_F(DlgDruckZS, WorkPlaceTabChangeFollowsTheSections) {
  auto z = ZweiAPs();
  // Both keys are stored as ticked; Ablaufabschnitte's tick is visible before the switch.
  Save(QStringLiteral("Ablaufabschnitte"), QStringLiteral("1"));
  Save(QStringLiteral("Zeitarten"), QStringLiteral("1"));
  auto dlg = Make(z.get());
  // The six boxes that need sequence sections on the current work place.
  QCheckBox* const sechs[] = {dlg->CBoxErgebnisse, dlg->CBoxAbschnitte, dlg->CBoxChronologie,
                              dlg->CBoxZAAnteil,   dlg->CBoxVerteilzeit, dlg->CBoxKen};
  ASSERT_EQ(dlg->APTabSet->count(), 2);
  EXPECT_EQ(dlg->APTabSet->currentIndex(), 0);
  EXPECT_TRUE(dlg->CBoxAbschnitte->isChecked());
  // Tab index 1 is work place 2, the empty one; the study's current work place follows the tab.
  dlg->APTabSet->setCurrentIndex(1);
  EXPECT_EQ(z->GetAktAPlatz()->GetNr(), 2);
  for (QCheckBox* b : sechs) {
    EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    EXPECT_FALSE(b->isChecked()) << b->objectName().toStdString();
    EXPECT_EQ(b->toolTip(), QStringLiteral("Der Arbeitsplatz hat keine Ablaufabschnitte.")) << b->objectName().toStdString();
  }
  // The cover sheet does not depend on sequence sections and stays enabled on the empty place.
  EXPECT_TRUE(dlg->CBoxDeckblatt->isEnabled());
  // Back on work place 1 the six boxes are enabled again with no tooltip, but the ticks removed on
  // the empty place are not restored.
  dlg->APTabSet->setCurrentIndex(0);
  EXPECT_EQ(z->GetAktAPlatz()->GetNr(), 1);
  for (QCheckBox* b : sechs) {
    EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
    EXPECT_FALSE(b->isChecked()) << b->objectName().toStdString();
    EXPECT_EQ(b->toolTip(), QString()) << b->objectName().toStdString();
  }
}

// Each row stores a single key in an otherwise empty section and checks how the dialog reads it,
// covering malformed, negative and out-of-range values.
TEST_F(DlgDruckZS, SettingsAreReadAsTheTablesSay) {
  auto z = samplestudies::KleineStudie();
  struct Fall {
    const char* key;
    const char* value;
    std::function<void(tDlgDruckZS&)> check;
  };
  // AA_AA_Optionen: "6" gives exactly {aaoEZ, aaoSZ} and "1" gives none. Both "65535" and "-4"
  // give the full 15, as does unparsable "abc" for AA_MP_Optionen with its full 7.
  const Fall faelle[] = {
      {"AA_AA_Optionen", "6",
       [](tDlgDruckZS& d) { EXPECT_EQ(d.GetAAPrintingOptions().AAOptionen, (tAAPrintingAAOptions{aaoEZ, aaoSZ})); }},
      {"AA_AA_Optionen", "1", [](tDlgDruckZS& d) { EXPECT_TRUE(d.GetAAPrintingOptions().AAOptionen.empty()); }},
      {"AA_AA_Optionen", "65535",
       [](tDlgDruckZS& d) { EXPECT_EQ(d.GetAAPrintingOptions().AAOptionen.size(), 15u); }},
      {"AA_AA_Optionen", "-4", [](tDlgDruckZS& d) { EXPECT_EQ(d.GetAAPrintingOptions().AAOptionen.size(), 15u); }},
      {"AA_MP_Optionen", "2",
       [](tDlgDruckZS& d) { EXPECT_EQ(d.GetAAPrintingOptions().MPOptionen, (tAAPrintingMPOptions{mpoMP})); }},
      {"AA_MP_Optionen", "abc", [](tDlgDruckZS& d) { EXPECT_EQ(d.GetAAPrintingOptions().MPOptionen.size(), 7u); }},
      {"Ant_Grafikausgabe", "abc", [](tDlgDruckZS& d) { EXPECT_DOUBLE_EQ(d.KreissegFeld->value(), 5.0); }},
      {"Ant_Grafikausgabe", " 12.50 ", [](tDlgDruckZS& d) { EXPECT_DOUBLE_EQ(d.KreissegFeld->value(), 12.5); }},
      {"Ant_Grafikausgabe", "-3", [](tDlgDruckZS& d) { EXPECT_DOUBLE_EQ(d.KreissegFeld->value(), 5.0); }},
      {"Ant_Grafikausgabe", "250", [](tDlgDruckZS& d) { EXPECT_DOUBLE_EQ(d.KreissegFeld->value(), 5.0); }},
      {"Zeiteinheit", "5", [](tDlgDruckZS& d) { EXPECT_EQ(d.CBoxZE->currentIndex(), 5); }},
      {"Zeiteinheit", "12",
       [](tDlgDruckZS& d) {
         // Zeiteinheit "12" lies outside the eight combo entries, so the combo stays on index 0
         // and GetZeiteinheit also reports 0.
         EXPECT_EQ(d.CBoxZE->currentIndex(), 0);
         EXPECT_EQ(d.GetZeiteinheit(), 0);
       }},
      {"MP_Bemerkung", "7", [](tDlgDruckZS& d) { EXPECT_TRUE(d.CBoxMPBem->isChecked()); }},
      {"MP_Darstellung", "1",
       [](tDlgDruckZS& d) {
         // MP_Darstellung "1" selects item 1 and enables CBoxMPNr; "3" selects item 0 and leaves
         // it disabled.
         EXPECT_EQ(d.RGrpMitUB->ItemIndex(), 1);
         EXPECT_TRUE(d.CBoxMPNr->isEnabled());
       }},
      {"MP_Darstellung", "3",
       [](tDlgDruckZS& d) {
         EXPECT_EQ(d.RGrpMitUB->ItemIndex(), 0);
         EXPECT_FALSE(d.CBoxMPNr->isEnabled());
       }},
      {"ZA_Grafikausgabe", "-1", [](tDlgDruckZS& d) { EXPECT_EQ(d.RGrpNZ->ItemIndex(), 1); }},
      {"Ausrichtung", "1", [](tDlgDruckZS& d) { EXPECT_EQ(d.RGrpOrientation->ItemIndex(), 1); }},
      {"Ablauftexte", "0", [](tDlgDruckZS& d) { EXPECT_FALSE(d.CBoxAblauftexte->isChecked()); }},
  };
  // The settings file is deleted before each row so that only that row's key is present.
  for (const Fall& f : faelle) {
    SCOPED_TRACE(std::string(f.key) + "=" + f.value);
    QFile::remove(iniFile);
    Save(QString::fromLatin1(f.key), QString::fromLatin1(f.value));
    auto dlg = Make(z.get());
    f.check(*dlg);
  }
  // None of the bad values above led to a presented message.
  EXPECT_TRUE(testsupport::presenter().shown().empty());
}

// At close the dialog writes the whole section from its controls: keys it does not know are
// removed and stored values are rewritten in the dialog's own form.
TEST_F(DlgDruckZS, TheSectionIsWrittenWholeAtClose) {
  auto z = samplestudies::KleineStudie();
  // "Unbekannt" is not a key of the dialog; after close Saved reports it as absent ("?").
  Save(QStringLiteral("Unbekannt"), QStringLiteral("x"));
  // Stored as "7", this comes back as "1" after the round trip through the check box.
  Save(QStringLiteral("MP_Bemerkung"), QStringLiteral("7"));
  {
    auto dlg = Make(z.get());
    dlg->KreissegFeld->setValue(12.5);
    dlg->CBoxZE->setCurrentIndex(3);
    dlg->RGrpOrientation->Item(1)->click();
    dlg->CBoxAbschnitte->click();
  }
  EXPECT_EQ(Saved(QStringLiteral("Unbekannt")), QStringLiteral("?"));
  EXPECT_EQ(Saved(QStringLiteral("MP_Bemerkung")), QStringLiteral("1"));
  // The spin value is written with two decimals: 12.5 becomes "12.50" and 5 becomes "5.00".
  EXPECT_EQ(Saved(QStringLiteral("Ant_Grafikausgabe")), QStringLiteral("12.50"));
  EXPECT_EQ(Saved(QStringLiteral("Zeiteinheit")), QStringLiteral("3"));
  EXPECT_EQ(Saved(QStringLiteral("Ausrichtung")), QStringLiteral("1"));
  // Ablaufabschnitte starts unticked without a stored value, so the click above ticks it and "1"
  // is saved.
  EXPECT_EQ(Saved(QStringLiteral("Ablaufabschnitte")), QStringLiteral("1"));
  // The option sets, left untouched, are still written: 65534 and 254.
  EXPECT_EQ(Saved(QStringLiteral("AA_AA_Optionen")), QStringLiteral("65534"));
  EXPECT_EQ(Saved(QStringLiteral("AA_MP_Optionen")), QStringLiteral("254"));
  EXPECT_EQ(Saved(QStringLiteral("ZA_Grafikausgabe")), QStringLiteral("1"));
  EXPECT_EQ(Saved(QStringLiteral("Ablauftexte")), QStringLiteral("1"));
  {
    // The second dialog reads what the first one wrote; clicking CBoxMPBem unticks the restored
    // "1", so "0" is saved.
    auto dlg = Make(z.get());
    dlg->KreissegFeld->setValue(5);
    dlg->CBoxMPBem->click();
  }
  EXPECT_EQ(Saved(QStringLiteral("Ant_Grafikausgabe")), QStringLiteral("5.00"));
  EXPECT_EQ(Saved(QStringLiteral("MP_Bemerkung")), QStringLiteral("0"));
}

// Every settings file the dialog opens throws. Both the read at construction and the write at
// destruction present a message with the heading, "\r" and the exception text, and the dialog
// still opens with its defaults in between.
TEST_F(DlgDruckZS, ReadAndWriteFailuresAreShownAndTheDialogGoesOn) {
  auto z = samplestudies::KleineStudie();
  SetAppIniFileFactory([]() -> std::unique_ptr<tBreloxIniFile> {
    throw Exception(QStringLiteral("Datei gesperrt"));
  });
  {
    auto dlg = Make(z.get());
    EXPECT_TRUE(dlg->CBoxAAAll->isEnabled());
    EXPECT_EQ(dlg->RGrpNZ->ItemIndex(), 1);
  }
  const QStringList texte = testsupport::presenter().texts();
  ASSERT_EQ(texte.size(), 2);
  EXPECT_EQ(texte[0], QStringLiteral("Fehler beim Lesen der Einstellungen.\rDatei gesperrt"));
  EXPECT_EQ(texte[1], QStringLiteral("Fehler beim Speichern der Einstellungen.\rDatei gesperrt"));
}

// Only boxes that own a sheet (Erfassbogen, Abschnitte, Textliste among them) add a page to
// PageCtrl. The sheets keep a fixed order regardless of click order, and the page control is
// hidden when none is ticked.
TEST_F(DlgDruckZS, PageControlFollowsTheSevenBoxes) {
  auto z = samplestudies::KleineStudie();
  auto dlg = Make(z.get());
  EXPECT_FALSE(dlg->IsPageCtrlShown());
  // Textliste alone: the control appears with a single sheet, which is current.
  dlg->CBoxTextliste->click();
  EXPECT_TRUE(dlg->IsPageCtrlShown());
  EXPECT_EQ(dlg->PageCtrl->currentWidget(), dlg->TSheetTextliste);
  EXPECT_EQ(dlg->PageCtrl->count(), 1);
  dlg->CBoxAbschnitte->click();
  dlg->CBoxErfassbogen->click();
  // The last shown in the fixed order is active.
  EXPECT_EQ(dlg->PageCtrl->currentWidget(), dlg->TSheetTextliste);
  ASSERT_EQ(dlg->PageCtrl->count(), 3);
  EXPECT_EQ(dlg->PageCtrl->widget(0), dlg->TSheetErfassbogen);
  EXPECT_EQ(dlg->PageCtrl->widget(1), dlg->TSheetAA);
  // Unticking the current, last sheet leaves the one before it (AA) current.
  dlg->CBoxTextliste->click();
  EXPECT_EQ(dlg->PageCtrl->currentWidget(), dlg->TSheetAA);
  dlg->CBoxAbschnitte->click();
  dlg->CBoxErfassbogen->click();
  EXPECT_FALSE(dlg->IsPageCtrlShown());
  // Boxes without a sheet leave the page control alone.
  dlg->CBoxDeckblatt->click();
  dlg->CBoxKen->click();
  EXPECT_FALSE(dlg->IsPageCtrlShown());
}

// Controls that other controls enable: the sequence texts follow the protocol box, the
// measuring-point number follows the second display item, and each options button follows its
// section box.
TEST_F(DlgDruckZS, DependentOptionControls) {
  auto z = samplestudies::KleineStudie();
  auto dlg = Make(z.get());
  // The sample study keeps its raw-data protocol: the sequence texts follow the protocol's box.
  ASSERT_TRUE(dlg->CBoxUrprotokoll->isEnabled());
  // The starting tick depends on the stored setting, so the protocol box is ticked explicitly
  // before toggling.
  if (!dlg->CBoxUrprotokoll->isChecked()) dlg->CBoxUrprotokoll->click();
  EXPECT_TRUE(dlg->CBoxAblauftexte->isEnabled());
  dlg->CBoxUrprotokoll->click();
  EXPECT_FALSE(dlg->CBoxAblauftexte->isEnabled());
  EXPECT_EQ(dlg->CBoxAblauftexte->toolTip(), QStringLiteral("Nur zusammen mit dem Urprotokoll."));

  EXPECT_FALSE(dlg->CBoxMPNr->isEnabled());
  // RGrpMitUB item 1 enables CBoxMPNr. Returning to item 0 disables it and also clears the tick
  // the user set.
  dlg->RGrpMitUB->Item(1)->click();
  EXPECT_TRUE(dlg->CBoxMPNr->isEnabled());
  dlg->CBoxMPNr->click();
  EXPECT_TRUE(dlg->CBoxMPNr->isChecked());
  dlg->RGrpMitUB->Item(0)->click();
  EXPECT_FALSE(dlg->CBoxMPNr->isEnabled());
  EXPECT_FALSE(dlg->CBoxMPNr->isChecked());

  // BtnAAListOptions follows CBoxAAList both ways; BtnAAAllOptions goes off with CBoxAAAll.
  EXPECT_TRUE(dlg->BtnAAListOptions->isEnabled());
  dlg->CBoxAAList->click();
  EXPECT_FALSE(dlg->BtnAAListOptions->isEnabled());
  dlg->CBoxAAList->click();
  EXPECT_TRUE(dlg->BtnAAListOptions->isEnabled());
  dlg->CBoxAAAll->click();
  EXPECT_FALSE(dlg->BtnAAAllOptions->isEnabled());
}

// The hint appears only when the cover sheet is ticked, a load-time work place is recorded, the
// current work place differs from it and automatic update is off. It can be switched off through
// its check box for the rest of the run.
TEST_F(DlgDruckZS, CoverSheetHint) {
  auto z = ZweiAPs();
  const QString hinweis = QStringLiteral(
      "Der Arbeitsplatz wurde seit der letzten Aktualisierung des Deckblattes gewechselt. Die Daten im Deckblatt "
      "sind nicht mehr aktuell.\r\rFür eine Aktualisierung der Daten führen Sie bitte eine erneute Auswertung "
      "für den aktuellen Arbeitsplatz durch oder aktivieren Sie die automatische Aktualisierung des Deckblattes "
      "in den Einstellungen.");
  auto& p = testsupport::presenter();
  // Work place 1 is recorded as the one at load time, and the dialog opens on it.
  fenster.beimLaden = 1;
  {
    // Same work place: silent; and silent while the dialog is built with the box checked.
    Save(QStringLiteral("Deckblatt"), QStringLiteral("1"));
    auto dlg = Make(z.get());
    EXPECT_TRUE(p.shown().empty());
    // Changing to work place 2 with the cover sheet ticked presents the hint, offering a check box
    // with it.
    dlg->APTabSet->setCurrentIndex(1);
    ASSERT_EQ(p.texts().size(), 1);
    EXPECT_EQ(p.texts()[0], hinweis);
    EXPECT_FALSE(p.shown()[0].checkBoxText.isEmpty());
    // The automatic update switched on: silent.
    fenster.autoUpdate = true;
    // Two clicks untick and re-tick the box; the re-tick would trigger the hint, were automatic
    // update not on.
    dlg->CBoxDeckblatt->click();
    dlg->CBoxDeckblatt->click();
    EXPECT_EQ(p.texts().size(), 1);
    fenster.autoUpdate = false;
    // No position recorded: silent.
    fenster.beimLaden = 0;
    dlg->CBoxDeckblatt->click();
    dlg->CBoxDeckblatt->click();
    EXPECT_EQ(p.texts().size(), 1);
    fenster.beimLaden = 1;
    // Box unchecked: silent.
    dlg->CBoxDeckblatt->click();
    EXPECT_FALSE(dlg->CBoxDeckblatt->isChecked());
    EXPECT_EQ(p.texts().size(), 1);
    // Checked again: the hint, switched off this time.
    p.enqueue(platform::mrOk, true);
    dlg->CBoxDeckblatt->click();
    EXPECT_EQ(p.texts().size(), 2);
    EXPECT_TRUE(tDlgDruckZS::DeckblattHinweisAus);
  }
  // Never again in this run.
  auto dlg = Make(z.get());
  dlg->APTabSet->setCurrentIndex(0);
  dlg->APTabSet->setCurrentIndex(1);
  EXPECT_EQ(p.texts().size(), 2);
}

namespace {

// A study whose first work place uses `klassen.size()` time kinds of group 0, kind i + 1 with
// class klassen[i]; the list holds 30 kinds.
std::unique_ptr<tZeitstudie> MitZeitarten(tZAListe& liste, const std::vector<uint8_t>& klassen) {
  // The list is shared between calls through studyAccess, so it is filled up to 30 kinds only
  // once. Each call then resets the class of all 30 kinds, so classes from an earlier call do not
  // carry over.
  while (liste.GetCount(0) < 30)
    liste.AddZA(0, std::make_unique<tZA>(QStringLiteral("Z%1").arg(liste.GetCount(0) + 1), 1, QStringLiteral("x")));
  for (int n = 1; n <= 30; ++n) liste.GetZA(0, n)->Klasse = n <= static_cast<int>(klassen.size()) ? klassen[n - 1] : 1;
  // A fresh study; for each entry in klassen it gets a sequence text with that kind and a
  // measuring point 100 later than the previous one (100, 200, …).
  auto z = std::make_unique<tZeitstudie>(true);
  tAPlatz* ap = z->GetAktAPlatz();
  int32_t fz = 0;
  for (int nr = 1; nr <= static_cast<int>(klassen.size()); ++nr) {
    z->GetAblauftextListe()->Insert(std::make_unique<tAblauftext>(static_cast<uint16_t>(nr), QStringLiteral("A%1").arg(nr),
                                                                  QStringLiteral("T%1").arg(nr), 0, tEFGCodes{},
                                                                  static_cast<uint8_t>(nr), 1, 1, true));
    fz += 100;
    ap->AddMesspunkt(std::make_unique<tTaluMesspunkt>(static_cast<uint16_t>(nr), fz, 100, 1.0f, 1.0f, 0),
                     static_cast<uint8_t>(nr));
  }
  // The sequence sections are rebuilt from the new points so that the dialog sees them as used
  // kinds.
  ap->RebuildAblaufabschnitte();
  return z;
}

}  // namespace

// The bar limit is the number of used time kinds, capped at 20. Kinds of class 0 count only while
// RGrpNZ is on item 0. The spin maximum follows the limit, and a value above a lowered maximum is
// clamped.
TEST_F(DlgDruckZS, BarLimitCountsTheUsedTimeKinds) {
  {
    // 25 used kinds of class 1 exceed the cap, so the limit, maximum and value all read 20 and the
    // label ends in "20)".
    auto z = MitZeitarten(studyAccess.ownList, std::vector<uint8_t>(25, 1));
    auto dlg = Make(z.get());
    EXPECT_EQ(dlg->GetBalkenLimit(), 20);
    EXPECT_EQ(dlg->Balkenfeld->maximum(), 20);
    EXPECT_EQ(dlg->Balkenfeld->value(), 20);
    EXPECT_EQ(dlg->Label1->text(), GetLanguageText(1699) + QStringLiteral("20)"));
  }
  {
    // Three kinds, one of class 0: without NZ times two count, with them three.
    auto z = MitZeitarten(studyAccess.ownList, {1, 0, 4});
    auto dlg = Make(z.get());
    EXPECT_EQ(dlg->GetBalkenLimit(), 2);
    EXPECT_EQ(dlg->Balkenfeld->value(), 2);
    // Item 0 includes the class-0 kind: limit and maximum rise from 2 to 3, but the value stays at
    // 2.
    dlg->RGrpNZ->Item(0)->click();
    EXPECT_EQ(dlg->GetBalkenLimit(), 3);
    EXPECT_EQ(dlg->Balkenfeld->maximum(), 3);
    EXPECT_EQ(dlg->Balkenfeld->value(), 2);
    dlg->Balkenfeld->setValue(3);
    // Back to item 1 the maximum drops to 2, so the value of 3 set just before is clamped to 2.
    dlg->RGrpNZ->Item(1)->click();
    EXPECT_EQ(dlg->Balkenfeld->value(), 2);
  }
  {
    // A stored "0" opens the NZ group on item 0; three class-1 kinds give a limit of 3 either way.
    Save(QStringLiteral("ZA_Grafikausgabe"), QStringLiteral("0"));
    auto z = MitZeitarten(studyAccess.ownList, {1, 1, 1});
    auto dlg = Make(z.get());
    EXPECT_EQ(dlg->GetBalkenLimit(), 3);
    EXPECT_EQ(dlg->Balkenfeld->value(), 3);
  }
}

// ---------------------------------------------------------------- the report's choices

namespace {

// Pairs a check box with the tReportChoices field that mirrors it.
struct BoxWahl {
  QCheckBox* tDlgDruckZS::*box;
  bool tReportChoices::*wahl;
};

// 25 pairs, including boxes not gated by rights such as CBoxFormular, CBoxRotateErfassbogen and
// the option boxes.
const BoxWahl kBoxWahlen[] = {
    {&tDlgDruckZS::CBoxDeckblatt, &tReportChoices::CBoxDeckblatt},
    {&tDlgDruckZS::CBoxFormular, &tReportChoices::CBoxFormular},
    {&tDlgDruckZS::CBoxErfassbogen, &tReportChoices::CBoxErfassbogen},
    {&tDlgDruckZS::CBoxBemerkungsseite, &tReportChoices::CBoxBemerkungsseite},
    {&tDlgDruckZS::CBoxStartEndTime, &tReportChoices::CBoxStartEndTime},
    {&tDlgDruckZS::CBoxErgebnisse, &tReportChoices::CBoxErgebnisse},
    {&tDlgDruckZS::CBoxAbschnitte, &tReportChoices::CBoxAbschnitte},
    {&tDlgDruckZS::CBoxChronologie, &tReportChoices::CBoxChronologie},
    {&tDlgDruckZS::CBoxZAAnteil, &tReportChoices::CBoxZAAnteil},
    {&tDlgDruckZS::CBoxVerteilzeit, &tReportChoices::CBoxVerteilzeit},
    {&tDlgDruckZS::CBoxZuszeit, &tReportChoices::CBoxZuszeit},
    {&tDlgDruckZS::CBoxKen, &tReportChoices::CBoxKen},
    {&tDlgDruckZS::CBoxAendProto, &tReportChoices::CBoxAendProto},
    {&tDlgDruckZS::CBoxUrprotokoll, &tReportChoices::CBoxUrprotokoll},
    {&tDlgDruckZS::CBoxAblauftexte, &tReportChoices::CBoxAblauftexte},
    {&tDlgDruckZS::CBoxTextliste, &tReportChoices::CBoxTextliste},
    {&tDlgDruckZS::CBoxRotateErfassbogen, &tReportChoices::CBoxRotateErfassbogen},
    {&tDlgDruckZS::CBoxAAAll, &tReportChoices::CBoxAAAll},
    {&tDlgDruckZS::CBoxAAList, &tReportChoices::CBoxAAList},
    {&tDlgDruckZS::CBoxBasicTimesOnly, &tReportChoices::CBoxBasicTimesOnly},
    {&tDlgDruckZS::CBoxMPBem, &tReportChoices::CBoxMPBem},
    {&tDlgDruckZS::CBoxMPNr, &tReportChoices::CBoxMPNr},
    {&tDlgDruckZS::CBoxTextlisteBemerkungen, &tReportChoices::CBoxTextlisteBemerkungen},
    {&tDlgDruckZS::CBoxKennzahlen, &tReportChoices::CBoxKennzahlen},
    {&tDlgDruckZS::CBoxZAAnalyse, &tReportChoices::CBoxZAAnalyse},
};

// Pairs a radio group with the tReportChoices index field that mirrors it.
struct RadioWahl {
  tDruckZSRadioGroup* tDlgDruckZS::*group;
  int tReportChoices::*wahl;
};

const RadioWahl kRadioWahlen[] = {
    {&tDlgDruckZS::RGrpOrder, &tReportChoices::RGrpOrder},
    {&tDlgDruckZS::RGrpMitUB, &tReportChoices::RGrpMitUB},
    {&tDlgDruckZS::RGrpMPOrder, &tReportChoices::RGrpMPOrder},
    {&tDlgDruckZS::RGrpNZ, &tReportChoices::RGrpNZ},
    {&tDlgDruckZS::RGrpVerteilzeit, &tReportChoices::RGrpVerteilzeit},
    {&tDlgDruckZS::RGrpOrientation, &tReportChoices::RGrpOrientation},
};

}  // namespace

// The choices record starts from the stored settings and then tracks every control as it changes,
// whether the user or the program changes it.
TEST_F(DlgDruckZS, TheChoicesStartAsTheSettingsAndFollowEveryControl) {
  Save(QStringLiteral("Ausrichtung"), QStringLiteral("1"));
  Save(QStringLiteral("Kennzahlen"), QStringLiteral("0"));
  Save(QStringLiteral("Messpunkte"), QStringLiteral("1"));
  Save(QStringLiteral("Zeiteinheit"), QStringLiteral("2"));
  Save(QStringLiteral("Ant_Grafikausgabe"), QStringLiteral("12.50"));
  Save(QStringLiteral("AA_AA_Optionen"), QStringLiteral("6"));
  auto z = samplestudies::KleineStudie();
  auto dlg = Make(z.get());
  // A reference kept across all the changes below: the checks only hold if the dialog updates this
  // same record in place.
  const tReportChoices& c = dlg->GetChoices();
  EXPECT_EQ(c.RGrpOrientation, 1);
  EXPECT_FALSE(c.CBoxKennzahlen);
  EXPECT_TRUE(c.CBoxChronologie);
  EXPECT_EQ(c.Zeiteinheit, 2);
  EXPECT_FLOAT_EQ(c.KreissegFeld, 12.5f);
  EXPECT_EQ(c.Balkenfeld, dlg->Balkenfeld->value());
  EXPECT_EQ(c.AAPrintingOptions.AAOptionen, (tAAPrintingAAOptions{aaoEZ, aaoSZ}));

  for (const BoxWahl& b : kBoxWahlen) {
    QCheckBox* box = (*dlg).*(b.box);
    SCOPED_TRACE(box->objectName().toStdString());
    EXPECT_EQ(c.*(b.wahl), box->isChecked());
    // Two toggles per box return it to its starting state for the boxes that follow. The box is
    // clicked when enabled; otherwise setChecked stands in for a program change, such as
    // CBoxFormular without a form engine.
    for (int i = 0; i < 2; ++i) {
      // A disabled box is changed by the program; the choice follows as well.
      if (box->isEnabled())
        box->click();
      else
        box->setChecked(!box->isChecked());
      EXPECT_EQ(c.*(b.wahl), box->isChecked());
    }
  }
  for (const RadioWahl& r : kRadioWahlen) {
    tDruckZSRadioGroup* g = (*dlg).*(r.group);
    SCOPED_TRACE(g->objectName().toStdString());
    EXPECT_EQ(c.*(r.wahl), g->ItemIndex());
    // The sequence 1, 0, 1 forces at least two real changes whatever item the group started on.
    for (int item : {1, 0, 1}) {
      g->Item(item)->click();
      EXPECT_EQ(c.*(r.wahl), item);
    }
  }
  // A handler that changes another control: back to "with interruptions" unchecks CBoxMPNr.
  dlg->RGrpMitUB->Item(1)->click();
  dlg->CBoxMPNr->click();
  ASSERT_TRUE(c.CBoxMPNr);
  dlg->RGrpMitUB->Item(0)->click();
  EXPECT_FALSE(dlg->CBoxMPNr->isChecked());
  EXPECT_FALSE(c.CBoxMPNr);

  dlg->CBoxZE->setCurrentIndex(5);
  EXPECT_EQ(c.Zeiteinheit, dlg->GetZeiteinheit());
  // The stored unit is what GetComboBoxUnit reads from the combo, and it matches GetZeiteinheit.
  EXPECT_EQ(c.Zeiteinheit, GetComboBoxUnit(dlg->CBoxZE));
  dlg->KreissegFeld->setValue(33.25);
  EXPECT_FLOAT_EQ(c.KreissegFeld, 33.25f);
  dlg->Balkenfeld->setValue(1);
  EXPECT_EQ(c.Balkenfeld, 1);
  // The sequence-section print options record edited by its dialog is the choices' record.
  dlg->AAPrintingOptionsRef().MPOptionen.clear();
  EXPECT_TRUE(c.AAPrintingOptions.MPOptionen.empty());
}

// ---------------------------------------------------------------- printing

namespace {

// The dialog with a printer, the report's templates and a preview that the test plays.
class DlgDruckZSPrint : public DlgDruckZS {
 protected:
  // Printing classes are registered only if the command-list class is not yet known, so later
  // tests in the same run do not register them twice.
  void SetUp() override {
    DlgDruckZS::SetUp();
    if (!FindStreamClass(kCommandListClassID, true)) RegisterPrintingClasses();
    // The report opens the standard-remark file of the master-data folder: the working folder.
    previous = QDir::currentPath();
    QDir::setCurrent(tmp.path());
    // The four report templates are written from the source tree into the temporary folder as .CFM
    // files, and that folder is set as the template folder. A failed write stops the test with its
    // error text.
    for (const char* n : {"DECK", "ERGBFORM", "ERGMFORM", "ERGAFORM"}) {
      QString fehler;
      ASSERT_TRUE(templatesource::Write(
          QStringLiteral(TALU_SOURCE_DIR "/data/templates/%1.tpl").arg(QLatin1String(n)),
          tmp.filePath(QStringLiteral("%1.CFM").arg(QLatin1String(n))), fehler))
          << fehler.toStdString();
    }
    SetVorlagenVerzeichnis(tmp.path());
    // Every printing test starts on the logging device; some switch devices through UsePrinter.
    UsePrinter(std::make_unique<platform::tLoggingPrinterDevice>());
  }
  // The hook and the application printer are cleared before the printer member is destroyed with
  // the fixture, so the global never points at a destroyed printer.
  void TearDown() override {
    SetPrintingPreviewHook(nullptr);
    SetApplicationPrinter(nullptr);
    SetVorlagenVerzeichnis(QString());
    QDir::setCurrent(previous);
    DlgDruckZS::TearDown();
  }
  // The old printer is unregistered before the member is replaced, since the assignment destroys
  // the printer that the global still names.
  void UsePrinter(std::unique_ptr<platform::tPrinterDevice> dev) {
    SetApplicationPrinter(nullptr);
    printer = std::make_unique<tExtendedPrinter>(std::move(dev));
    SetApplicationPrinter(printer.get());
  }
  // The container's last printing as the time-study report, or nullptr when the container is empty
  // or that printing is of another type.
  static tZeitstudiePrinting* Report(tPrintingContainer& c) {
    return c.GetCount() > 0 ? dynamic_cast<tZeitstudiePrinting*>(c.GetPrinting(c.GetCount() - 1)) : nullptr;
  }
  // The pages of a report built apart from the dialog for the same choices.
  static std::vector<uint8_t> PlannedOrientations(const tReportChoices& choices, uint8_t orientation,
                                                  tZeitstudie* z, int& containerPages) {
    tZSPrintingContainer c(&choices, z);
    c.InsertReport(orientation);
    containerPages = c.GetPageCount();
    std::vector<uint8_t> out;
    for (int32_t p = 1; p <= containerPages; ++p) {
      tPrinting* doc = c.GetPrinting(c.IndexOfPage(p));
      out.push_back(doc ? doc->GetOrientation(p) : 255);
    }
    return out;
  }

  QString previous;
  std::unique_ptr<tExtendedPrinter> printer;
};

}  // namespace

// The hook stands in for the preview window, and its return value decides whether the report
// counts as printed. On the first click it only looks, so the dialog stays open; on the second it
// prints every page, and the dialog is accepted.
TEST_F(DlgDruckZSPrint, ThePreviewShowsTheReportClosedWithoutPrintingTheDialogStaysPrintingClosesIt) {
  auto z = samplestudies::KleineStudie();
  auto dlg = Make(z.get());
  dlg->CBoxErgebnisse->click();
  dlg->CBoxChronologie->click();
  int previews = 0, pages = 0;
  bool bitmaps = false, print = false;
  // In the container the choices are the dialog's own record, not a copy; the address comparisons
  // below check this.
  SetPrintingPreviewHook([&](tPrintingContainer& c) {
    ++previews;
    auto* zs = dynamic_cast<tZSPrintingContainer*>(&c);
    EXPECT_NE(zs, nullptr);
    EXPECT_EQ(zs ? zs->GetChoices() : nullptr, &dlg->GetChoices());
    tZeitstudiePrinting* report = Report(c);
    EXPECT_NE(report, nullptr);
    if (report) {
      EXPECT_EQ(report->GetStudie(), z.get());
      EXPECT_EQ(report->GetChoices(), &dlg->GetChoices());
      EXPECT_EQ(report->Orientation, 0);
    }
    pages = c.GetPageCount();
    // The three bitmaps are loaded into the choices for the duration of the preview and are null
    // again once the dialog regains control.
    bitmaps = !dlg->GetChoices().BmpArbeitsgegenstand.isNull() && !dlg->GetChoices().BmpMensch.isNull() &&
              !dlg->GetChoices().BmpBetriebsmittel.isNull();
    if (print) {
      EXPECT_TRUE(c.PrintAll(false, 1));
    }
    return c.Printed;
  });
  dlg->BtnPrint->click();
  EXPECT_EQ(previews, 1);
  EXPECT_GE(pages, 2);  // the results page and at least one chronology page
  EXPECT_TRUE(bitmaps);
  EXPECT_TRUE(dlg->GetChoices().BmpMensch.isNull());  // freed after the preview
  EXPECT_EQ(dlg->result(), 0);                         // closed without printing: the dialog stays
  EXPECT_TRUE(testsupport::presenter().shown().empty()) << testsupport::presenter().texts().join(u'|').toStdString();

  print = true;
  dlg->BtnPrint->click();
  EXPECT_EQ(previews, 2);
  EXPECT_EQ(dlg->result(), QDialog::Accepted);
  auto* dev = static_cast<platform::tLoggingPrinterDevice*>(&printer->Device());
  // The same choices printed on the second click, so the logging device played exactly the page
  // count seen in the first preview.
  EXPECT_EQ(static_cast<int>(dev->PlayedPages().size()), pages);
  EXPECT_TRUE(dlg->GetChoices().BmpMensch.isNull());
}

// "Textliste" depends on its right alone and "Verdeckte Zeiten" on sequence sections: a study
// without sequence texts of its own and without a marked point offers both, ticked as the user
// left them, and printing it stores the user's choice unchanged.
TEST_F(DlgDruckZSPrint, TextListAndHiddenTimesAreOfferedByThePrintTableAloneAndKeepTheUsersChoice) {
  // The sample study with its sequence texts removed and every measuring point's mark cleared; the
  // ASSERTs confirm it still has sequence sections and no marked points.
  auto z = samplestudies::KleineStudie();
  z->GetAblauftextListe()->FreeAll();
  tMPListe* mp = z->GetAktAPlatz()->GetMPListe();
  for (int i = 1; i <= mp->Count(); ++i) mp->GetMesspunkt(i)->SetKennung(0);
  ASSERT_TRUE(z->GetAktAPlatz()->HasAblaufabschnitte());
  ASSERT_TRUE(TPageMPKen::KenPunkte(z.get()).empty());
  // Every preview prints at once, so each round closes the dialog as accepted.
  SetPrintingPreviewHook([](tPrintingContainer& c) { return c.PrintAll(false, 1) && c.Printed; });
  for (const char* wahl : {"1", "0"}) {
    SCOPED_TRACE(wahl);
    const bool an = wahl[0] == '1';
    Save(QStringLiteral("Textliste"), QString::fromLatin1(wahl));
    Save(QStringLiteral("Zeiten"), QString::fromLatin1(wahl));
    // The cover sheet is ticked in both rounds, so the report still has pages when text list and
    // hidden times are off.
    Save(QStringLiteral("Deckblatt"), QStringLiteral("1"));
    {
      auto dlg = Make(z.get());
      for (QCheckBox* b : {dlg->CBoxTextliste, dlg->CBoxKen}) {
        EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
        EXPECT_EQ(b->isChecked(), an) << b->objectName().toStdString();
        EXPECT_EQ(b->toolTip(), QString()) << b->objectName().toStdString();
      }
      EXPECT_EQ(dlg->GetChoices().CBoxTextliste, an);
      dlg->BtnPrint->click();
      EXPECT_EQ(dlg->result(), QDialog::Accepted);
      EXPECT_TRUE(testsupport::presenter().shown().empty()) << testsupport::presenter().texts().join(u'|').toStdString();
    }
    EXPECT_EQ(Saved(QStringLiteral("Textliste")), QString::fromLatin1(wahl));
    EXPECT_EQ(Saved(QStringLiteral("Zeiten")), QString::fromLatin1(wahl));
  }
  // Without sequence sections (an empty second work place) the hidden times are greyed; the
  // text list stays offered.
  auto zwei = ZweiAPs();
  // Work place 2 is made current before the dialog opens, so the dialog starts on the empty place.
  zwei->SelectAPlatzNr(2);
  Save(QStringLiteral("Textliste"), QStringLiteral("1"));
  Save(QStringLiteral("Zeiten"), QStringLiteral("1"));
  auto dlg = Make(zwei.get());
  EXPECT_FALSE(dlg->CBoxKen->isEnabled());
  EXPECT_EQ(dlg->CBoxKen->toolTip(), QStringLiteral("Der Arbeitsplatz hat keine Ablaufabschnitte."));
  EXPECT_TRUE(dlg->CBoxTextliste->isEnabled());
  EXPECT_TRUE(dlg->CBoxTextliste->isChecked());
}

// With the defaults the sample study's report has no pages; the real preview presents text 383,
// and the dialog is not accepted.
TEST_F(DlgDruckZSPrint, AReportWithoutPagesShowsThePreviewsTextAndTheDialogStays) {
  auto z = samplestudies::KleineStudie();
  auto dlg = Make(z.get());
  SetPrintingPreviewHook([](tPrintingContainer& c) { return PrintingPreview(&c); });
  dlg->BtnPrint->click();
  EXPECT_EQ(testsupport::presenter().texts(), QStringList{GetLanguageText(383)});
  EXPECT_EQ(dlg->result(), 0);
}

// The logging device's page is too short for the section overview with its blocks, so building
// fails before any preview. The dialog presents the heading, "\r" and the reason, stays open and
// has freed the bitmaps.
TEST_F(DlgDruckZSPrint, ABuildFailureIsShownWithItsTextAndTheDialogStays) {
  // A page far too short for a section's overview with its blocks: the report refuses to build.
  UsePrinter(std::make_unique<platform::tLoggingPrinterDevice>(QSizeF(2100, 800)));
  auto z = samplestudies::KleineStudie();
  auto dlg = Make(z.get());
  dlg->CBoxAbschnitte->click();
  ASSERT_TRUE(dlg->CBoxAAAll->isChecked());
  int previews = 0;
  SetPrintingPreviewHook([&](tPrintingContainer&) { return ++previews, true; });
  dlg->BtnPrint->click();
  EXPECT_EQ(previews, 0);
  EXPECT_EQ(testsupport::presenter().texts(),
            QStringList{QStringLiteral("Fehler bei der Druckaufbereitung.\rDer Abschnitt für die "
                                       "Ablaufabschnittübersicht ist größer als der zur Verfügung stehende Platz.")});
  EXPECT_EQ(dlg->result(), 0);
  EXPECT_TRUE(dlg->GetChoices().BmpMensch.isNull());
}

// Refresh inside the preview rebuilds the report in place from the printer's current orientation
// and from the choices as they are at that moment, not as they were when printing started.
TEST_F(DlgDruckZSPrint, ARefreshAfterTheOrientationChangedRebuildsFromTheCurrentChoices) {
  auto z = samplestudies::KleineStudie();
  auto dlg = Make(z.get());
  dlg->CBoxErgebnisse->click();
  dlg->CBoxChronologie->click();
  std::vector<uint8_t> vorher, nachher;
  bool ergebnisseNachher = true;
  SetPrintingPreviewHook([&](tPrintingContainer& c) {
    tZeitstudiePrinting* report = Report(c);
    if (!report) return false;
    for (int32_t p = 1; p <= c.GetPageCount(); ++p) vorher.push_back(report->GetOrientation(p));
    // The printer set to landscape in the preview, and a choice changed meanwhile.
    c.GetPrinter().SetOrientation(1);
    dlg->CBoxErgebnisse->setChecked(false);
    c.Refresh();
    report = Report(c);
    EXPECT_EQ(c.GetCount(), 1);
    if (!report) return false;
    // The rebuilt report takes orientation 1 from the printer, and its choices already show the
    // untick made during the preview.
    EXPECT_EQ(report->Orientation, 1);
    ergebnisseNachher = report->GetChoices()->CBoxErgebnisse;
    for (int32_t p = 1; p <= c.GetPageCount(); ++p) nachher.push_back(report->GetOrientation(p));
    // Returning false leaves the report unprinted; the test only examines the pages.
    return false;
  });
  dlg->BtnPrint->click();
  ASSERT_GE(vorher.size(), 2u);
  // Before the refresh the default orientation is portrait, so every page is 0.
  EXPECT_EQ(vorher[0], 0);  // the results page: portrait always
  for (size_t i = 1; i < vorher.size(); ++i) EXPECT_EQ(vorher[i], 0) << i;
  // Without the results page (always portrait) every page is a chronology page, now in landscape.
  EXPECT_FALSE(ergebnisseNachher);
  ASSERT_FALSE(nachher.empty());
  for (uint8_t o : nachher) EXPECT_EQ(o, 1);
  EXPECT_TRUE(testsupport::presenter().shown().empty()) << testsupport::presenter().texts().join(u'|').toStdString();
}

// The data-entry-sheet section is read into the choices only when printing starts. If that read
// fails, a message is presented and printing goes on to the preview.
TEST_F(DlgDruckZSPrint, TheDataEntrySheetsSettingsAreReadWhenPrintingStartsAndAFailureDoesNotStopIt) {
  auto z = samplestudies::KleineStudie();
  {
    platform::TIniFile ini(iniFile);
    ini.WriteString(QStringLiteral("DlgErfassbogen"), QStringLiteral("Logo"), QStringLiteral("0"));
    ini.WriteString(QStringLiteral("DlgErfassbogen"), QStringLiteral("Zeitart"), QStringLiteral("1"));
    ini.WriteString(QStringLiteral("DlgErfassbogen"), QStringLiteral("Erfassung1"), QStringLiteral("2"));
    // Erfassung2 is not written; the check at 911 shows it reads as 0.
    ini.WriteString(QStringLiteral("DlgErfassbogen"), QStringLiteral("Erfassung3"), QStringLiteral("1"));
  }
  auto dlg = Make(z.get());
  // Before printing the choices hold the defaults.
  EXPECT_TRUE(dlg->GetChoices().ErfassbogenLogo);
  EXPECT_EQ(dlg->GetChoices().Erfassung1, 0);
  dlg->CBoxErfassbogen->click();
  int docs = 0, previews = 0;
  SetPrintingPreviewHook([&](tPrintingContainer& c) {
    ++previews;
    docs = c.GetCount();
    return false;
  });
  dlg->BtnPrint->click();
  const tReportChoices& c = dlg->GetChoices();
  EXPECT_FALSE(c.ErfassbogenLogo);
  EXPECT_TRUE(c.ErfassbogenZeitart);
  EXPECT_EQ(c.Erfassung1, 2);
  EXPECT_EQ(c.Erfassung2, 0);
  EXPECT_EQ(c.Erfassung3, 1);
  // With the data-entry sheet ticked the container holds two printings.
  EXPECT_EQ(docs, 2);  // the sheet and the report
  EXPECT_TRUE(testsupport::presenter().shown().empty()) << testsupport::presenter().texts().join(u'|').toStdString();

  SetAppIniFileFactory([]() -> std::unique_ptr<tBreloxIniFile> { throw Exception(QStringLiteral("Datei gesperrt")); });
  dlg->BtnPrint->click();
  // The sheet's settings first; the report's remarks font reads the settings file as well and
  // says so in the same words.
  const QString fehler = QStringLiteral("Fehler beim Lesen der Einstellungen.\rDatei gesperrt");
  // Two identical messages: one for the sheet's section and one from the report's remarks font,
  // which also opens the settings file.
  EXPECT_EQ(testsupport::presenter().texts(), (QStringList{fehler, fehler}));
  EXPECT_EQ(previews, 2);
  EXPECT_EQ(docs, 2);
  testsupport::presenter().clear();
  // The working factory is restored before dlg goes out of scope, so the write at destruction
  // succeeds and presents nothing.
  SetAppIniFileFactory([this] { return std::make_unique<tBreloxIniFile>(nullptr, iniFile); });
}

// End to end: the small sample study, sections and options chosen through the controls, printed
// from the preview onto the PDF printer; the file has the pages the report plans for the same
// choices, in their orientations.
TEST_F(DlgDruckZSPrint, TheReportChosenThroughTheDialogPrintedToPdf) {
  // End to end: the dialog's choices, set through its controls, printed as a PDF into the
  // temporary folder, then compared page by page with a plan built separately for the same
  // choices.
  const QString pdf = tmp.filePath(QStringLiteral("zeitaufnahmedaten.pdf"));
  {
    auto dev = std::make_unique<platform::tQtPrinterDevice>();
    // The last printer the device lists, given a PDF file name for its output.
    dev->SetPrinterIndex(static_cast<int>(dev->PrinterNames().size()) - 1);
    dev->SetPdfFileName(pdf);
    UsePrinter(std::move(dev));
  }
  {
    // The data-entry-sheet setting is written before printing so that the print-time read brings 2
    // into the choices; this is checked at 972.
    platform::TIniFile ini(iniFile);
    ini.WriteString(QStringLiteral("DlgErfassbogen"), QStringLiteral("Erfassung1"), QStringLiteral("2"));
  }
  auto z = samplestudies::KleineStudie();
  ASSERT_TRUE(z && z->GetAktAPlatz());
  auto dlg = Make(z.get());
  for (QCheckBox* b : {dlg->CBoxDeckblatt, dlg->CBoxErfassbogen, dlg->CBoxErgebnisse, dlg->CBoxAbschnitte,
                       dlg->CBoxChronologie, dlg->CBoxZAAnteil, dlg->CBoxVerteilzeit, dlg->CBoxKen}) {
    // The ASSERT makes sure each click really toggles the box, since a disabled box would ignore
    // it.
    ASSERT_TRUE(b->isEnabled()) << b->objectName().toStdString();
    b->click();
  }
  dlg->RGrpOrientation->Item(1)->click();
  // Item 1 enables CBoxMPNr, so the click on the next line is accepted.
  dlg->RGrpMitUB->Item(1)->click();
  dlg->CBoxMPNr->click();
  dlg->RGrpOrder->Item(1)->click();
  dlg->KreissegFeld->setValue(2.5);
  dlg->CBoxZE->setCurrentIndex(1);
  int seiten = 0;
  SetPrintingPreviewHook([&](tPrintingContainer& c) {
    seiten = c.GetPageCount();
    // Prints straight from the hook, so the dialog is accepted once the hook returns.
    return c.Print(1);
  });
  dlg->BtnPrint->click();
  ASSERT_EQ(dlg->result(), QDialog::Accepted) << testsupport::presenter().texts().join(u'|').toStdString();
  EXPECT_TRUE(testsupport::presenter().shown().empty()) << testsupport::presenter().texts().join(u'|').toStdString();
  // The PDF device is released before the plan is built on a fresh logging printer.
  SetApplicationPrinter(nullptr);
  printer.reset();

  // The plan of the report for the same choices (on the test printer).
  UsePrinter(std::make_unique<platform::tLoggingPrinterDevice>());
  // A copy taken after printing, so it includes the data-entry settings read when printing
  // started.
  tReportChoices choices = dlg->GetChoices();
  EXPECT_EQ(choices.RGrpOrientation, 1);
  EXPECT_EQ(choices.Erfassung1, 2);
  int geplant = 0;
  const std::vector<uint8_t> plan = PlannedOrientations(choices, 1, z.get(), geplant);
  EXPECT_EQ(seiten, geplant);

  QPdfDocument doc;
  ASSERT_EQ(doc.load(pdf), QPdfDocument::Error::None);
  ASSERT_EQ(doc.pageCount(), geplant);
  // A page counts as landscape (1) when its width exceeds its height, and must match the plan for
  // that page.
  for (int i = 0; i < doc.pageCount(); ++i) {
    const QSizeF size = doc.pagePointSize(i);
    EXPECT_EQ(size.width() > size.height() ? 1 : 0, plan[static_cast<size_t>(i)]) << "Seite " << i + 1;
  }
  // Whitespace is removed on both sides so that line breaks and spacing in the extracted text do
  // not affect the match.
  auto dicht = [](QString t) { return t.remove(QRegularExpression(QStringLiteral("\\s"))); };
  // The cover sheet first (portrait), then the data-entry sheet, then the results page.
  EXPECT_TRUE(dicht(doc.getAllText(0).text()).contains(dicht(GetLanguageText(1662))));
  // The cover sheet is planned in portrait even though landscape was chosen.
  EXPECT_EQ(plan[0], 0);
  const QString keep = QStringLiteral(TALU_BIN_DIR "/../test-artifacts");
  QDir().mkpath(keep);
  // QFile::copy does not overwrite an existing file, so an older copy is removed first.
  QFile::remove(keep + QStringLiteral("/zeitaufnahmedaten.pdf"));
  QFile::copy(pdf, keep + QStringLiteral("/zeitaufnahmedaten.pdf"));
}
