/*
 * Shows one check box per printing-right bit, loads a rights word into the boxes and reads the
 * checked boxes back as a word. The constructor builds the boxes in bit order from kBoxes into a
 * two-column grid and connects each click to CBoxClick, which sets Changed and marks the title;
 * FormShow, run on each show, clears both. OK, Cancel and reject end in the overridden done, where
 * FormCloseQuery can veto a cancel after a change.
 */
#include "reports/ui/dlgprintingrights.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

#include "base/lang/messages.h"
#include "base/stream/exceptions.h"
#include "frame/breloxapp.h"

namespace {
// Object name and caption of one box; kBoxes is indexed by bit number, so its order fixes which
// bit each caption stands for.
struct BoxInfo {
  const char* name;
  const char* caption;
};
// In bit order: box i guards bit i.
constexpr BoxInfo kBoxes[kDruckrechteAnzahl] = {
    {"CBoxDeckblatt", "Deckblatt"},
    {"CBoxFormulare", "freies Deckblatt / Formulare"},
    {"CBoxBemerkung", "Bemerkungsseite"},
    {"CBoxStartEndeZeiten", "Start- / Ende-Zeiten"},
    {"CBoxErgebnisse", "Auswertungsergebnisse"},
    {"CBoxAA", "Ablaufabschnitte"},
    {"CBoxMP", "Meßpunkte"},
    {"CBoxZeitarten", "Zeitarten"},
    {"CBoxVerteilzeiten", "Verteilzeiten und Kennzahlen"},
    {"CBoxTaetigkeiten", "zusätzliche Tätigkeiten"},
    {"CBoxAusgeblendeteZeiten", "ausgeblendete Zeiten"},
    {"CBoxAenderungsprotokoll", "Änderungsprotokoll"},
    {"CBoxUrprotokoll", "Urprotokoll"},
    {"CBoxVersionWaehlbar", "Version auswählbar"},
    {"CBoxErfassbogen", "Erfaßbogen"},
    {"CBoxErfassbogen2", "Erfaßbogen (benutzerdefiniert)"},
    {"CBoxAuswertung", "Auswertungsausdrucke"},
    {"CBoxTextliste", "Textliste"},
};
// Base window title; CBoxClick appends a change marker and FormShow restores it.
const QString kCaption = QStringLiteral("Druckrechte");
}  // namespace

tDlgPrintingRights::tDlgPrintingRights(bool editable, QWidget* parent) : QDialog(parent), Editable(editable) {
  setObjectName(QStringLiteral("DlgPrintingRights"));
  setWindowTitle(kCaption);
  auto* top = new QVBoxLayout(this);
  PanelBack = new QFrame(this);
  PanelBack->setObjectName(QStringLiteral("PanelBack"));
  PanelBack->setFrameShape(QFrame::StyledPanel);
  auto* grid = new QGridLayout(PanelBack);
  // Rows per column, rounded up: with 18 boxes kRows is 9, so box i sits at row i % 9, column i /
  // 9, e.g. box 10 at row 1 of the second column.
  constexpr int kRows = (kDruckrechteAnzahl + 1) / 2;
  for (int i = 0; i < kDruckrechteAnzahl; ++i) {
    auto* box = new QCheckBox(QString::fromUtf8(kBoxes[i].caption), PanelBack);
    box->setObjectName(QString::fromLatin1(kBoxes[i].name));
    grid->addWidget(box, i % kRows, i / kRows);
    // clicked is raised only by the user, not by setChecked, so SetRights leaves Changed false.
    connect(box, &QCheckBox::clicked, this, [this] { CBoxClick(); });
    Boxes[static_cast<size_t>(i)] = box;
  }
  CBoxDeckblatt = Boxes[0];
  CBoxFormulare = Boxes[1];
  CBoxBemerkung = Boxes[2];
  CBoxStartEndeZeiten = Boxes[3];
  CBoxErgebnisse = Boxes[4];
  CBoxAA = Boxes[5];
  CBoxMP = Boxes[6];
  CBoxZeitarten = Boxes[7];
  CBoxVerteilzeiten = Boxes[8];
  CBoxTaetigkeiten = Boxes[9];
  CBoxAusgeblendeteZeiten = Boxes[10];
  CBoxAenderungsprotokoll = Boxes[11];
  CBoxUrprotokoll = Boxes[12];
  CBoxVersionWaehlbar = Boxes[13];
  CBoxErfassbogen = Boxes[14];
  CBoxErfassbogen2 = Boxes[15];
  CBoxAuswertung = Boxes[16];
  CBoxTextliste = Boxes[17];
  // Disabled boxes cannot be clicked, so Changed stays false; OK and Cancel lie outside PanelBack
  // and stay usable.
  if (!Editable)
    for (QWidget* w : PanelBack->findChildren<QWidget*>()) w->setEnabled(false);
  top->addWidget(PanelBack);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  BtnOk = new QPushButton(QStringLiteral("OK"), this);
  BtnOk->setObjectName(QStringLiteral("BtnOk"));
  BtnOk->setDefault(true);
  BtnCancel = new QPushButton(QStringLiteral("Abbrechen"), this);
  BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
  buttons->addWidget(BtnOk);
  buttons->addWidget(BtnCancel);
  top->addLayout(buttons);
  // Both buttons go through the overridden done so that FormCloseQuery is asked.
  connect(BtnOk, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
  connect(BtnCancel, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
}

void tDlgPrintingRights::SetRights(uint32_t rights) {
  // Bit i drives box i; for example 5 checks boxes 0 and 2.
  for (int i = 0; i < kDruckrechteAnzahl; ++i) Boxes[static_cast<size_t>(i)]->setChecked((rights >> i) & 1u);
}

uint32_t tDlgPrintingRights::GetRights() const {
  uint32_t rights = 0;
  for (int i = 0; i < kDruckrechteAnzahl; ++i)
    if (Boxes[static_cast<size_t>(i)]->isChecked()) rights |= 1u << i;
  return rights;
}

void tDlgPrintingRights::showEvent(QShowEvent* event) {
  FormShow();
  QDialog::showEvent(event);
}

void tDlgPrintingRights::FormShow() {
  if (BreloxApp()) BreloxApp()->AdjustFormFont(this);
  setWindowTitle(kCaption);
  Changed = false;
}

void tDlgPrintingRights::CBoxClick() {
  Changed = true;
  setWindowTitle(kCaption + QStringLiteral(" - [geändert]"));
}

bool tDlgPrintingRights::FormCloseQuery(int result) {
  // OK always closes; a cancel only asks after a box was clicked.
  if (!Changed || result == QDialog::Accepted) return true;
  return AskYesNo(QStringLiteral("Druckrechte wurden geändert. Wirklich Abbrechen?"));
}

void tDlgPrintingRights::done(int result) {
  // A done call arriving while FormCloseQuery runs, such as during its question, is ignored.
  if (closing_) return;
  closing_ = true;
  const bool close = FormCloseQuery(result);
  closing_ = false;
  if (close) QDialog::done(result);
}

bool ShowPrintingRightsDialog(uint32_t& rights, bool editable) {
  try {
    auto dlg = std::make_unique<tDlgPrintingRights>(editable, BreloxApp() ? BreloxApp()->GetMainForm() : nullptr);
    dlg->SetRights(rights);
    if (dlg->exec() != QDialog::Accepted) return false;
    rights = dlg->GetRights();
    return true;
  } catch (const Exception& e) {
    ShowError(QStringLiteral("Fehler bei der Anzeige des Dialogs (Druckrechte).\n") + e.Message());
  }
  return false;
}
