/*
 * Builds and runs the delete dialog for a study. The constructor creates the widgets, wires the
 * clicks and calls FormCreate, which sets captions and the first enable and check states from what
 * the study holds. The click handlers keep boxes and radio buttons consistent with what the
 * deletion can do. accept closes the dialog only when LoeschenDurchfuehren returns true. The
 * deletion first settles which work places go, clears the cover sheet and description, deletes the
 * work places, and finally lets ResetStudie restore defaults once none remain.
 */
#include "transfer/ui/dlgloeschen.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QVBoxLayout>

#include "base/fields/beschreibung.h"
#include "base/lang/languagetexts.h"
#include "base/lang/messages.h"
#include "masterdata/grundwerte.h"
#include "masterdata/lgeinstellung.h"
#include "masterdata/parameter.h"
#include "study/aabemerkungen.h"
#include "study/ablauftext.h"
#include "study/aplatz.h"
#include "study/aplatzliste.h"
#include "study/deckblatt.h"
#include "study/protokollliste.h"
#include "study/zeitstudie.h"
#include "study/zuszeiten.h"

// Takes a list position, not a work-place number: GetAPlatzNr maps the position to the number that
// IsAPlatzLeer is asked about. Positions outside 1..Count give false, so an empty list never
// reports device data.
bool HatGeraetedaten(const tZeitstudie& studie, int position) {
  const tAPlatzListe& liste = studie.GetAPlatzListe();
  if (position < 1 || position > liste.Count()) return false;
  return !liste.IsAPlatzLeer(liste.GetAPlatzNr(position));
}

tDlgLoeschen::tDlgLoeschen(tZeitstudie& studie, QWidget* owner) : QDialog(owner), studie_(studie) {
  setObjectName(QStringLiteral("DlgLoeschen"));
  auto* main = new QVBoxLayout(this);
  GroupBox1 = new QGroupBox(this);
  auto* doku = new QVBoxLayout(GroupBox1);
  Deckblattcheck = new QCheckBox(GroupBox1);
  BemSeiteCheck = new QCheckBox(GroupBox1);
  doku->addWidget(Deckblattcheck);
  doku->addWidget(BemSeiteCheck);
  main->addWidget(GroupBox1);

  GroupBox2 = new QGroupBox(this);
  auto* ablauf = new QVBoxLayout(GroupBox2);
  AlleAPRbtn = new QRadioButton(GroupBox2);
  // All work places is the starting choice.
  AlleAPRbtn->setChecked(true);
  EinAPRBtn = new QRadioButton(GroupBox2);
  APCombo = new QComboBox(GroupBox2);
  MPCheck = new QCheckBox(GroupBox2);
  TexteCheck = new QCheckBox(GroupBox2);
  BemCheck = new QCheckBox(GroupBox2);
  for (QWidget* w : std::initializer_list<QWidget*>{AlleAPRbtn, EinAPRBtn, APCombo, MPCheck, TexteCheck, BemCheck})
    ablauf->addWidget(w);
  main->addWidget(GroupBox2);

  auto* buttons = new QHBoxLayout;
  OKBtn = new QPushButton(this);
  CancelBtn = new QPushButton(this);
  HelpBtn = new QPushButton(this);
  buttons->addStretch(1);
  buttons->addWidget(OKBtn);
  buttons->addWidget(CancelBtn);
  buttons->addWidget(HelpBtn);
  main->addLayout(buttons);

  // OK goes through the overridden accept, which may keep the dialog open.
  connect(OKBtn, &QPushButton::clicked, this, &tDlgLoeschen::accept);
  connect(CancelBtn, &QPushButton::clicked, this, &tDlgLoeschen::reject);
  connect(MPCheck, &QCheckBox::clicked, this, &tDlgLoeschen::MPCheckClick);
  connect(TexteCheck, &QCheckBox::clicked, this, &tDlgLoeschen::TexteCheckClick);
  connect(BemCheck, &QCheckBox::clicked, this, &tDlgLoeschen::bemcheckClick);
  connect(EinAPRBtn, &QRadioButton::clicked, this, &tDlgLoeschen::EinAPRBtnClick);
  connect(AlleAPRbtn, &QRadioButton::clicked, this, &tDlgLoeschen::AlleAPRbtnClick);
  // FormCreate runs last because it uses every widget created above.
  FormCreate();
}

void tDlgLoeschen::setCaptions() {
  setWindowTitle(GetLanguageText(1827));
  GroupBox1->setTitle(GetLanguageText(1828));
  GroupBox2->setTitle(GetLanguageText(1829));
  Deckblattcheck->setText(GetLanguageText(1662));
  BemSeiteCheck->setText(GetLanguageText(1663));
  MPCheck->setText(GetLanguageText(1830));
  TexteCheck->setText(GetLanguageText(1597));
  BemCheck->setText(GetLanguageText(1831));
  AlleAPRbtn->setText(GetLanguageText(1832));
  EinAPRBtn->setText(GetLanguageText(1833));
  OKBtn->setText(GetLanguageText(289));
  CancelBtn->setText(GetLanguageText(43));
  HelpBtn->setText(GetLanguageText(44));
}

void tDlgLoeschen::FormCreate() {
  setCaptions();
  // HasData is set only here; the handlers and the deletion read it afterwards.
  HasData = studie_.HasAblaufabschnitte();
  Deckblattcheck->setEnabled(true);
  BemSeiteCheck->setEnabled(studie_.GetBeschreibung().HasText());
  TexteCheck->setEnabled(studie_.GetAblauftextListe() && studie_.GetAblauftextListe()->Count() > 0);
  BemCheck->setEnabled(studie_.GetBemerkungen() && studie_.GetBemerkungen()->Count() > 0);
  // Each of these four boxes starts checked exactly when it is enabled. The cover sheet box is
  // always enabled, so it always starts checked.
  for (QCheckBox* b : {Deckblattcheck, BemSeiteCheck, TexteCheck, BemCheck}) b->setChecked(b->isEnabled());

  QStringList namen;
  studie_.FillAPlatzListe(namen, false);
  APCombo->addItems(namen);
  // The list holds the work places by position, and numbers may have gaps.
  if (tAPlatz* ap = studie_.GetAktAPlatz())
    if (const int pos = studie_.GetAPlatzListe().IndexOfAPlatz(ap->GetNr()); pos > 0) APCombo->setCurrentIndex(pos - 1);

  // Without sequence sections the points box stays unchecked and the work-place choice is locked
  // to all. With HasData false, LoeschenDurchfuehren still takes the all-work-places branch.
  if (HasData) {
    MPCheck->setChecked(true);
  } else {
    MPCheck->setEnabled(false);
    AlleAPRbtn->setChecked(true);
    AlleAPRbtn->setEnabled(false);
    EinAPRBtn->setChecked(false);
    EinAPRBtn->setEnabled(false);
    APCombo->setEnabled(false);
  }
  // The combo box is usable only while the single-work-place button is checked.
  if (HasData) APCombo->setEnabled(EinAPRBtn->isChecked());
  setProperty("helpContext", kLoeschenHelpContext);
}

// ------------------------------------------------------------------ check-box rules

void tDlgLoeschen::MPCheckClick() {
  // Without data FormCreate has locked these controls, so there is nothing to adjust.
  if (!HasData) return;
  // Texts and remarks are deleted only in the all-work-places branch, so unchecking the points
  // unchecks them as well.
  if (!MPCheck->isChecked()) {
    TexteCheck->setChecked(false);
    BemCheck->setChecked(false);
  }
  AlleAPRbtn->setEnabled(MPCheck->isChecked());
  EinAPRBtn->setEnabled(MPCheck->isChecked());
  APCombo->setEnabled(EinAPRBtn->isChecked());
}

// Checking texts or remarks forces the points box (when there is data) and the all-work-places
// choice, which is the only branch that deletes them. While either box is checked, the
// single-work-place button stays disabled.
void tDlgLoeschen::textOderBemClick(QCheckBox* box) {
  if (box->isChecked()) {
    // With HasData false the points box stays unchecked. All work places are still deleted,
    // because alle holds whenever HasData is false.
    MPCheck->setChecked(HasData);
    AlleAPRbtn->setChecked(true);
  }
  if (HasData) EinAPRBtn->setEnabled(!TexteCheck->isChecked() && !BemCheck->isChecked());
  APCombo->setEnabled(EinAPRBtn->isChecked());
}

void tDlgLoeschen::TexteCheckClick() { textOderBemClick(TexteCheck); }
void tDlgLoeschen::bemcheckClick() { textOderBemClick(BemCheck); }
void tDlgLoeschen::EinAPRBtnClick() { APCombo->setEnabled(EinAPRBtn->isChecked()); }
void tDlgLoeschen::AlleAPRbtnClick() { APCombo->setEnabled(EinAPRBtn->isChecked()); }

// ------------------------------------------------------------------ the deletion

void tDlgLoeschen::accept() {
  // A refusal or an empty selection keeps the dialog open.
  if (LoeschenDurchfuehren()) QDialog::accept();
}

bool tDlgLoeschen::LoeschenDurchfuehren() {
  const bool ausgewaehlt = Deckblattcheck->isChecked() || BemSeiteCheck->isChecked() || MPCheck->isChecked() ||
                           TexteCheck->isChecked() || BemCheck->isChecked();
  // 1, 2.
  if (ausgewaehlt && studie_.IsModified() &&
      !AskYesNo(GetLanguageText(1835) + QStringLiteral("\r") + GetLanguageText(1836)))
    return false;
  // With nothing selected the dialog stays open, and the unsaved-changes question above is not
  // asked.
  if (!ausgewaehlt) return false;

  // Which work places go is settled before anything is deleted: a refusal (no work place
  // chosen, the device-data question answered no, device data among all of them) leaves the
  // study as it was and the dialog open.
  tAPlatzListe& liste = studie_.GetAPlatzListe();
  // The points box checked together with the single-work-place choice deletes just that one work
  // place.
  const bool einzeln = EinAPRBtn->isChecked() && MPCheck->isChecked();
  // All work places go when the points box is checked with the all choice, or when the study has
  // no sequence sections. With data and the points box unchecked, neither branch runs and only the
  // cover sheet and description can change.
  const bool alle = !einzeln && (!HasData || MPCheck->isChecked());
  // The number is read while positions still map to the work places as they were before any
  // deletion.
  uint16_t einzelNr = 0;
  if (einzeln) {
    // 5: the work place at the chosen list position.
    const int pos = APCombo->currentIndex() + 1;
    // A combo index of -1 gives position 0, and the deletion is refused.
    if (pos < 1 || pos > liste.Count()) return false;
    if (HatGeraetedaten(studie_, pos) &&
        !AskYesNo(QStringLiteral("Der Arbeitsplatz enthält Daten vom Erfaßgerät.\rWirklich löschen ?")))
      return false;
    einzelNr = liste.GetAPlatzNr(pos);
  } else if (alle) {
    // 6: every work place, unless one holds device data.
    for (int i = 1; i <= liste.Count(); ++i) {
      if (HatGeraetedaten(studie_, i)) {
        ShowError(QStringLiteral(
            "Einer der Arbeitsplätze enthält Daten vom Erfaßgerät. Bitte die Plätze einzeln löschen!"));
        return false;
      }
    }
  }

  // 3, 4.
  if (Deckblattcheck->isChecked()) {
    // The cover sheet and description are cleared no matter which work-place branch follows.
    studie_.GetDeckblatt().ClearFelder(false);
    studie_.SetModified(true);
  }
  if (BemSeiteCheck->isChecked()) {
    studie_.GetBeschreibung().Clear();
    studie_.SetModified(true);
  }

  if (einzeln) {
    // The current work place is unset before the delete, and ResetStudie sets it again afterwards.
    studie_.SetAktAPlatz(nullptr);
    liste.DeleteAPlatz(einzelNr);
    ResetStudie();
    studie_.SetModified(true);
  } else if (alle) {
    studie_.SetAktAPlatz(nullptr);
    // Deleting from the last position down keeps positions 1..i-1 valid while the list shrinks.
    // Deleting upward would skip entries as the positions shift.
    for (int i = liste.Count(); i >= 1; --i) liste.DeleteAPlatz(liste.GetAPlatzNr(i));
    if (tAblauftextListe* texte = studie_.GetAblauftextListe())
      for (int i = 0; i < texte->Count(); ++i)
        if (auto* t = texte->AtAs<tAblauftext>(i)) t->Benutzt = 0;
    ResetStudie();
    studie_.SetModified(true);
    // Texts and remarks are freed only here, after the work places themselves.
    if (TexteCheck->isChecked() && studie_.GetAblauftextListe()) studie_.GetAblauftextListe()->FreeAll();
    if (BemCheck->isChecked() && studie_.GetBemerkungen()) studie_.GetBemerkungen()->FreeAll();
  }
  return true;
}

// When work places are left, the first by position becomes current and nothing else changes. When
// none are left, the study goes back to its starting state: work place 1 selected, Erfassungstyp
// 0, the evaluation and lists freed, and fresh default base values, LG settings and parameters.
void tDlgLoeschen::ResetStudie() {
  tAPlatzListe& liste = studie_.GetAPlatzListe();
  if (liste.Count() > 0) {
    studie_.SetAktAPlatz(liste.GetAPlatz(1));
    return;
  }
  studie_.SelectAPlatzNr(1);
  tDeckblatt& deckblatt = studie_.GetDeckblatt();
  // Cover fields 47 and 48 are emptied only when the Erfassungstyp actually changes.
  if (studie_.GetErfassungstyp() != 0) {
    studie_.SetErfassungstyp(0);
    deckblatt.SetFeld(47, QString());
    deckblatt.SetFeld(48, QString());
  }
  deckblatt.ClearAuswertung();
  studie_.GetProtokoll().FreeAll();
  studie_.GetPerioden().FreeAll();
  studie_.GetZyklusDefinitionen().FreeAll();
  studie_.GetZusZeitenTrg().FreeAll();
  studie_.GetZusZeitenTg().FreeAll();
  // Each fresh object is filled with defaults before the study takes it over through its
  // unique_ptr.
  auto grundwerte = std::make_unique<tGrundwerte>();
  LoadDefaultGrundwerte(grundwerte.get());
  studie_.SetGrundwerte(std::move(grundwerte));
  auto lg = std::make_unique<tLGEinstellung>();
  LoadDefaultLGEinstellung(lg.get());
  studie_.SetLGEinstellung(std::move(lg));
  LoadDefaultParameters(&studie_.GetParameter());
}
