/*
 * Builds the search dialog's controls, loads them from the search object, and calls UpdateControls
 * after every click or text change so that "Suchen" and the dependent controls are enabled only
 * for a consistent choice. The check options live in the local copy PruefOptionen, which the
 * settings button edits. Suchen copies every control into the search object, lets it prepare its
 * texts, and accepts only when it reports search criteria. ShowGrepDialog runs the dialog modally
 * and turns any exception from construction or execution into an error message and a false answer.
 */
#include "evaluation/ui/dlggreptalu.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "base/lang/languagetexts.h"
#include "base/lang/messages.h"
#include "base/stream/exceptions.h"
#include "evaluation/talugrep.h"
#include "evaluation/ui/dlgvaliditycheck.h"
#include "frame/breloxapp.h"

namespace {

// The parent of the modal dialog; without an application object the dialog gets no parent.
QWidget* mainForm() { return BreloxApp() ? BreloxApp()->GetMainForm() : nullptr; }

template <class W>
W* named(W* w, const char* name) {
  w->setObjectName(QString::fromLatin1(name));
  return w;
}

}  // namespace

tDlgGrepTalu::tDlgGrepTalu(tTaluGrepClass* grep, QWidget* parent) : QDialog(parent), Grep(grep) {
  // Checked before any widget is built, because the constructor reads the search object's fields
  // below and Suchen writes to them.
  if (!grep)
    throw EDevException(QStringLiteral("Ungültige Hilfsobjektinstanz."), QStringLiteral("tDlgGrepTalu.Create"));
  setObjectName(QStringLiteral("DlgGrepTalu"));
  setWindowTitle(GetLanguageText(1995));
  // A copy, so the options dialog can change the check options without touching the search object;
  // Cancel drops the copy.
  PruefOptionen = grep->PruefOptionen;

  auto* layout = new QVBoxLayout(this);

  auto* allgemein = new QGroupBox(QStringLiteral(" allgemeine Optionen "), this);
  auto* allgemeinLayout = new QGridLayout(allgemein);
  CBoxTextsuche = named(new QCheckBox(QStringLiteral("Textsuche"), allgemein), "CBoxTextsuche");
  LblTextsuche = named(new QLabel(QStringLiteral("(Einstellungen siehe unten)"), allgemein), "LblTextsuche");
  CBoxFehlersuche =
      named(new QCheckBox(QStringLiteral("Suche nach logischen Fehlern"), allgemein), "CBoxFehlersuche");
  BtnEinstellungen = named(new QPushButton(QStringLiteral("Einstellungen"), allgemein), "BtnEinstellungen");
  allgemeinLayout->addWidget(CBoxTextsuche, 0, 0);
  allgemeinLayout->addWidget(LblTextsuche, 0, 1);
  allgemeinLayout->addWidget(CBoxFehlersuche, 1, 0);
  allgemeinLayout->addWidget(BtnEinstellungen, 1, 1);
  layout->addWidget(allgemein);

  GroupTextsuche = named(new QGroupBox(QStringLiteral(" Einstellungen Textsuche "), this), "GroupTextsuche");
  auto* textLayout = new QVBoxLayout(GroupTextsuche);
  auto* suchtexte = new QGroupBox(QStringLiteral(" Suchtexte "), GroupTextsuche);
  auto* suchLayout = new QGridLayout(suchtexte);
  EditText1 = named(new QLineEdit(suchtexte), "EditText1");
  EditText2 = named(new QLineEdit(suchtexte), "EditText2");
  EditText3 = named(new QLineEdit(suchtexte), "EditText3");
  suchLayout->addWidget(new QLabel(GetLanguageText(1993), suchtexte), 0, 0);
  suchLayout->addWidget(EditText1, 0, 1);
  suchLayout->addWidget(new QLabel(GetLanguageText(1992), suchtexte), 1, 0);
  suchLayout->addWidget(EditText2, 1, 1);
  suchLayout->addWidget(new QLabel(GetLanguageText(1991), suchtexte), 2, 0);
  suchLayout->addWidget(EditText3, 2, 1);
  textLayout->addWidget(suchtexte);

  auto* mitte = new QHBoxLayout;
  RGroupVerknuepfung = named(new QGroupBox(QStringLiteral(" Verknüpfung "), GroupTextsuche), "RGroupVerknuepfung");
  auto* verkLayout = new QVBoxLayout(RGroupVerknuepfung);
  RBtnUnd = named(new QRadioButton(GetLanguageText(1989), RGroupVerknuepfung), "RBtnUnd");
  RBtnOder = named(new QRadioButton(GetLanguageText(1988), RGroupVerknuepfung), "RBtnOder");
  verkLayout->addWidget(RBtnUnd);
  verkLayout->addWidget(RBtnOder);
  mitte->addWidget(RGroupVerknuepfung);
  GroupSonstige = named(new QGroupBox(QStringLiteral(" sonstige Einstellungen "), GroupTextsuche), "GroupSonstige");
  auto* sonstLayout = new QVBoxLayout(GroupSonstige);
  CBoxImmerAktiv = named(new QCheckBox(GetLanguageText(1987), GroupSonstige), "CBoxImmerAktiv");
  CBoxMatchCase = named(new QCheckBox(QStringLiteral("&Groß-, Kleinschreibung"), GroupSonstige), "CBoxMatchCase");
  sonstLayout->addWidget(CBoxImmerAktiv);
  sonstLayout->addWidget(CBoxMatchCase);
  mitte->addWidget(GroupSonstige);
  textLayout->addLayout(mitte);

  GroupSuchenIn = named(new QGroupBox(QStringLiteral("suchen in"), GroupTextsuche), "GroupSuchenIn");
  auto* inLayout = new QVBoxLayout(GroupSuchenIn);
  RBtnKomplett = named(new QRadioButton(GetLanguageText(1984), GroupSuchenIn), "RBtnKomplett");
  RBtnElemente = named(new QRadioButton(GetLanguageText(1983), GroupSuchenIn), "RBtnElemente");
  CBoxThema = named(new QCheckBox(GetLanguageText(1982), GroupSuchenIn), "CBoxThema");
  CBoxDeckblatt = named(new QCheckBox(QStringLiteral("Deckblatt / Formulare"), GroupSuchenIn), "CBoxDeckblatt");
  CBoxBemerkung = named(new QCheckBox(GetLanguageText(1663), GroupSuchenIn), "CBoxBemerkung");
  CBoxAblauftexte = named(new QCheckBox(GetLanguageText(1597), GroupSuchenIn), "CBoxAblauftexte");
  CBoxAbschnitte = named(new QCheckBox(QStringLiteral("Ablaufabschnitte"), GroupSuchenIn), "CBoxAbschnitte");
  for (QWidget* w : std::initializer_list<QWidget*>{RBtnKomplett, RBtnElemente, CBoxThema, CBoxDeckblatt,
                                                    CBoxBemerkung, CBoxAblauftexte, CBoxAbschnitte})
    inLayout->addWidget(w);
  textLayout->addWidget(GroupSuchenIn);
  layout->addWidget(GroupTextsuche);

  CBoxProtokoll = named(new QCheckBox(QStringLiteral("Protokolldatei anlegen"), this), "CBoxProtokoll");
  layout->addWidget(CBoxProtokoll);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  BtnSuchen = named(new QPushButton(QStringLiteral("Suchen"), this), "BtnSuchen");
  BtnSuchen->setDefault(true);
  BtnCancel = named(new QPushButton(GetLanguageText(2797), this), "BtnCancel");
  buttons->addWidget(BtnSuchen);
  buttons->addWidget(BtnCancel);
  layout->addLayout(buttons);

  // The controls from the search object.
  EditText1->setText(grep->SearchText1);
  EditText2->setText(grep->SearchText2);
  EditText3->setText(grep->SearchText3);
  (grep->Combination == 1 ? RBtnOder : RBtnUnd)->setChecked(true);
  CBoxImmerAktiv->setChecked(grep->Active);
  CBoxMatchCase->setChecked(grep->MatchCase);
  CBoxProtokoll->setChecked(grep->ProtocolOn);
  (grep->SucheKomplett ? RBtnKomplett : RBtnElemente)->setChecked(true);
  CBoxThema->setChecked(grep->SucheThema);
  CBoxDeckblatt->setChecked(grep->SucheDeckblatt);
  CBoxBemerkung->setChecked(grep->SucheBemerkung);
  CBoxAblauftexte->setChecked(grep->SucheAblauftexte);
  CBoxAbschnitte->setChecked(grep->SucheAbschnitte);
  // Suchart is a bit set with one flag per checkbox, so text search and error search can both be
  // on.
  CBoxTextsuche->setChecked(grep->Suchart & kSucheText);
  CBoxFehlersuche->setChecked(grep->Suchart & kSucheFehler);

  // Every control that takes part in the enabling rules triggers UpdateControls; the edits use
  // textChanged, so the Suchen button follows each keystroke.
  for (QCheckBox* b : {CBoxTextsuche, CBoxFehlersuche, CBoxImmerAktiv, CBoxMatchCase, CBoxThema, CBoxDeckblatt,
                       CBoxBemerkung, CBoxAblauftexte, CBoxAbschnitte, CBoxProtokoll})
    connect(b, &QCheckBox::clicked, this, &tDlgGrepTalu::UpdateControls);
  for (QRadioButton* b : {RBtnUnd, RBtnOder, RBtnKomplett, RBtnElemente})
    connect(b, &QRadioButton::clicked, this, &tDlgGrepTalu::UpdateControls);
  for (QLineEdit* e : {EditText1, EditText2, EditText3})
    connect(e, &QLineEdit::textChanged, this, &tDlgGrepTalu::UpdateControls);
  connect(BtnEinstellungen, &QPushButton::clicked, this, &tDlgGrepTalu::ShowOptions);
  connect(BtnSuchen, &QPushButton::clicked, this, &tDlgGrepTalu::Suchen);
  connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
  // Applies the enabling rules to the loaded values; without this call the controls would ignore
  // the ticks until the first click.
  UpdateControls();
}

void tDlgGrepTalu::UpdateControls() {
  const bool text = CBoxTextsuche->isChecked();
  const bool fehler = CBoxFehlersuche->isChecked();
  // The settings button serves only the error search.
  BtnEinstellungen->setEnabled(fehler);
  for (QLineEdit* e : {EditText1, EditText2, EditText3}) {
    // Without text search the edits become read-only instead of disabled, and their base colour
    // switches to the dialog's button colour so they look inactive while their text stays
    // readable.
    e->setReadOnly(!text);
    QPalette p = e->palette();
    p.setColor(QPalette::Base, palette().color(text ? QPalette::Base : QPalette::Button));
    e->setPalette(p);
  }
  for (QWidget* w : std::initializer_list<QWidget*>{RGroupVerknuepfung, CBoxImmerAktiv, CBoxMatchCase, RBtnKomplett,
                                                    RBtnElemente})
    w->setEnabled(text);
  // The part checkboxes matter only for a search in elements; with RBtnKomplett they are disabled.
  const bool elemente = text && RBtnElemente->isChecked();
  for (QCheckBox* b : {CBoxThema, CBoxDeckblatt, CBoxBemerkung, CBoxAblauftexte, CBoxAbschnitte})
    b->setEnabled(elemente);
  const bool irgendeinTeil = CBoxThema->isChecked() || CBoxDeckblatt->isChecked() || CBoxBemerkung->isChecked() ||
                             CBoxAblauftexte->isChecked() || CBoxAbschnitte->isChecked();
  // A text search needs at least one non-empty search text and a place to search: the whole file,
  // or at least one ticked part.
  const bool texteOk = (!EditText1->text().isEmpty() || !EditText2->text().isEmpty() || !EditText3->text().isEmpty()) &&
                       (RBtnKomplett->isChecked() || irgendeinTeil);
  // Suchen needs at least one kind of search, texteOk for a text search and nonzero check options
  // for an error search. Example: with only Fehlersuche ticked and PruefOptionen 0 the button is
  // off; ticking Textsuche with all three texts empty also keeps it off.
  BtnSuchen->setEnabled((text || fehler) && (texteOk || !text) && (PruefOptionen != 0 || !fehler));
}

void tDlgGrepTalu::ShowOptions() {
  // UpdateControls runs again only when the options dialog answers true, since the new
  // PruefOptionen may now be zero or nonzero and that decides the Suchen button.
  if (ShowValidityCheckOptionsDialog(PruefOptionen)) UpdateControls();
}

void tDlgGrepTalu::Suchen() {
  // Every control is written into the search object before the criteria check, so a refused set of
  // settings still remains in the object while the dialog stays open.
  Grep->SearchText1 = EditText1->text();
  Grep->SearchText2 = EditText2->text();
  Grep->SearchText3 = EditText3->text();
  Grep->Combination = RBtnOder->isChecked() ? 1 : 0;
  Grep->Active = CBoxImmerAktiv->isChecked();
  Grep->MatchCase = CBoxMatchCase->isChecked();
  Grep->ProtocolOn = CBoxProtokoll->isChecked();
  Grep->SucheKomplett = RBtnKomplett->isChecked();
  Grep->SucheThema = CBoxThema->isChecked();
  Grep->SucheDeckblatt = CBoxDeckblatt->isChecked();
  Grep->SucheBemerkung = CBoxBemerkung->isChecked();
  Grep->SucheAblauftexte = CBoxAblauftexte->isChecked();
  Grep->SucheAbschnitte = CBoxAbschnitte->isChecked();
  Grep->PruefOptionen = PruefOptionen;
  // The flag byte is rebuilt from both ticks; an unticked box clears its flag.
  Grep->Suchart = static_cast<uint8_t>((CBoxTextsuche->isChecked() ? kSucheText : 0) |
                                       (CBoxFehlersuche->isChecked() ? kSucheFehler : 0));
  // PrepareTexts is called before HasSearchCriteria; when the check fails the dialog is neither
  // accepted nor closed.
  Grep->PrepareTexts();
  if (!Grep->HasSearchCriteria()) {
    ShowError(QStringLiteral("Bitte überpüfen Sie die Sucheinstellungen."));
    // The focus moves to the first text edit only when text search is on, because otherwise the
    // edits are read-only.
    if (CBoxTextsuche->isChecked()) EditText1->setFocus();
    return;
  }
  accept();
}

bool ShowGrepDialog(tTaluGrepClass* grep) {
  try {
    // The dialog is built inside the try, so the exception for a nil search object is reported as
    // well.
    tDlgGrepTalu dlg(grep, mainForm());
    return dlg.exec() == QDialog::Accepted;
  } catch (const std::exception& e) {
    // For the program's own Exception type its Message is shown; any other exception shows what(),
    // decoded as local 8-bit text.
    const auto* own = dynamic_cast<const Exception*>(&e);
    ShowError(QStringLiteral("Fehler bei der Anzeige des Dialogs (Suchen).\r") +
              (own ? own->Message() : QString::fromLocal8Bit(e.what())));
    return false;
  }
}
