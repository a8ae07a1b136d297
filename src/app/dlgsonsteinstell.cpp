/*
 * A settings dialog with six tabs (calculation, evaluation, serial port, logo and print texts,
 * language, display) that edits the calculation settings of the master-data app, flags of the main
 * window and the application, the port status and the file history. The constructor builds the
 * pages through a table of member-function pointers, then sets the texts, loads the values and
 * enables controls by the user's sub-rights, and hooks the port enumerator last. OK first
 * validates the two number fields, then writes every page back and accepts. Cancel or closing
 * restores only the logo file name, since nothing else is written before OK. The destructor
 * detaches the shared client logo and puts back the enumerator's previous change handler.
 */
#include "app/dlgsonsteinstell.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

#include "base/lang/languages.h"
#include "base/lang/languagetexts.h"
#include "base/lang/messages.h"
#include "base/stream/exceptions.h"
#include "base/text/decimalseparator.h"
#include "base/text/delphiformat.h"
#include "base/ui/zeitformatcombo.h"
#include "dataengine/ui/entryfields.h"
#include "frame/breloxapp.h"
#include "frame/ui/breloxappforms.h"
#include "frame/ui/filehistory.h"
#include "frame/userlist.h"
#include "masterdata/einstkalk.h"
#include "masterdata/stammapp.h"
#include "media/ui/imageenviewer.h"
#include "transfer/comportstatus.h"
#include "transfer/transferhelpers.h"
#include "transfer/ui/comportcontrols.h"
#include "transfer/ui/transfersizecombo.h"
#include "platform/messagepresenter.h"

namespace {

// The right passed to CheckUserRight together with each entry of kSubRights when the constructor
// fills Rights.
constexpr int32_t kSettingsRight = 0x4000;
// Rights[i] holds the answer for kSubRights[i]; the constructor and HasRight both index this array
// by positions in Rights, so Rights must not have more than six entries.
constexpr int kSubRights[6] = {1, 2, 4, 8, 16, 32};

// The language buttons: object name, caption (a language text, or the fixed German name) and
// language code.
struct tLanguageButton {
  // Object name given to the radio button.
  const char* Name;
  // Language-text number for the caption; 0 means Caption is used instead.
  int Text;
  // Fixed caption, as UTF-8, used only when Text is 0.
  const char* Caption;
  // Used as the button's id in LanguageGroup, so it is what LoadValues compares with the app
  // language and what OK stores.
  uint8_t Code;
};
// The codes do not follow the order of the entries (the fourth entry has code 2, the third code
// 3), so a button is found by its id, never by its position. The count must match LanguageButtons,
// which BuildPageSprache and SetCaptions index with the same positions.
constexpr tLanguageButton kLanguageButtons[12] = {
    {"rbDeutsch", 1872, "", 0},          {"rbEnglisch", 1873, "", 1},
    {"rbRussisch", 1874, "", 3},         {"rbPortugiesisch", 1875, "", 2},
    {"rbFranzoesisch", 1876, "", 4},     {"RBtnBulgarisch", 0, "Bulgarisch", 5},
    {"RBtnItalienisch", 0, "Italienisch", 6}, {"RBtnTuerkisch", 0, "Türkisch", 7},
    {"RBtnTschechisch", 0, "Tschechisch", 8}, {"RBtnSlowakisch", 0, "Slowakisch", 9},
    {"RBtnRumaenisch", 0, "Rumänisch", 10},   {"RBtnLitauisch", 0, "Litauisch", 11},
};

// The range of the target epsilon and of the rounding limit.
constexpr float kEpsVorgabeLo = 1.0f;
// These bounds feed RangeLo and RangeHi of the epsilon field and, through RangeText, its range
// message.
constexpr float kEpsVorgabeHi = 50.0f;
// The message in ReportEntryError writes this range as fixed text, so it does not follow a change
// to these two values.
constexpr long double kRundungLo = 0.0001L;
constexpr long double kRundungHi = 0.9999L;

// Sets the object name and returns the same pointer, so a widget can be made, named and stored in
// one expression; the name is read as Latin-1.
template <class W>
W* Named(W* w, const char* name) {
  w->setObjectName(QString::fromLatin1(name));
  return w;
}

// A radio-button set: a frame with one button per item, named <set><index>.
QGroupBox* RadioSet(QWidget* parent, const char* name, int items) {
  // The group box carries the set's name; the buttons get that name with their index appended,
  // which is how RadioItem finds them again.
  auto* box = Named(new QGroupBox(parent), name);
  auto* lay = new QVBoxLayout(box);
  // The button group is a child of the box, so RadioIndex finds it with findChild; each button's
  // id is its index, 0 to items - 1.
  auto* group = new QButtonGroup(box);
  for (int i = 0; i < items; ++i) {
    auto* b = new QRadioButton(box);
    b->setObjectName(QString::fromLatin1(name) + QString::number(i));
    group->addButton(b, i);
    lay->addWidget(b);
  }
  return box;
}
QRadioButton* RadioItem(QGroupBox* set, int i) {
  // Gives null for an index outside the set; SetCaptions uses the result directly, so it must only
  // ask for indexes that exist.
  return set->findChild<QRadioButton*>(set->objectName() + QString::number(i));
}
int RadioIndex(QGroupBox* set) {
  // checkedId gives -1 when no button is checked, and -1 is also returned when the box has no
  // group.
  const auto* group = set->findChild<QButtonGroup*>();
  return group ? group->checkedId() : -1;
}
void SetRadioIndex(QGroupBox* set, int i) {
  // An index with no button leaves the set unchanged; for example a stored BZMAKmitteln of 5 on
  // the three-item set checks nothing, and OK then reads -1 and stores 0.
  if (QRadioButton* b = RadioItem(set, i)) b->setChecked(true);
}

// A number as the range texts of a field show it, with the decimal separator in force.
QString RangeText(long double v, int decimals) {
  // Formats through double with a fixed number of decimals, then swaps the point for the separator
  // in force; for example 50.0 with one decimal gives "50.0", shown as "50,0" when the separator
  // is a comma.
  QString s = QString::number(static_cast<double>(v), 'f', decimals);
  return s.replace(u'.', DecimalSeparator());
}

tClientImage* ClientLogo() {
  // Null when there is no application or its client image is not a tClientImage; every logo step
  // below checks for this.
  tBreloxApp* app = BreloxApp();
  return app ? dynamic_cast<tClientImage*>(app->GetClientImage()) : nullptr;
}

}  // namespace

// Without a parent the dialog sits over the application's main form, or has no parent when there
// is no application.
tDlgSonstEinstell::tDlgSonstEinstell(tTALUComPortStatus* portStatus, tSonstEinstellMainWindow& mainWindow,
                                     QWidget* parent)
    : QDialog(parent ? parent : (BreloxApp() ? BreloxApp()->GetMainForm() : nullptr)),
      PortStatus(portStatus),
      MainWindow(mainWindow) {
  // Thrown before any widget is made or the enumerator touched, so nothing has to be undone.
  if (!portStatus)
    throw EDevException(QStringLiteral("Ungültige Schnittstellenstatusinstanz."),
                        QStringLiteral("tDlgSonstEinstell.Create"));
  setObjectName(QStringLiteral("DlgSonstEinstell"));
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);

  // Refreshed here so that LoadValues fills the port box from an up-to-date list.
  tComPortEnumerator& en = Enumerator();
  if (en.NeedsUpdate) UpdateComPorts(&en);

  // A sub-right is granted when there is no application or user list, otherwise only when the user
  // holds it.
  for (size_t i = 0; i < Rights.size(); ++i) {
    TUserList* users = BreloxApp() ? BreloxApp()->GetUserList() : nullptr;
    Rights[i] = !users || users->CheckUserRight(kSettingsRight, kSubRights[i]);
  }
  setProperty("helpContext", kDlgSonstEinstellHelpContext);

  auto* top = new QVBoxLayout(this);
  PageControl = Named(new QTabWidget(this), "PageControl");
  // Every tab shows whole: the dialog is as wide as the tab row, without scroll arrows.
  PageControl->setUsesScrollButtons(false);
  top->addWidget(PageControl);
  // The order here fixes the tab indexes: SetCaptions sets tab texts by index, and
  // CheckNumberField switches to tab 0 for the number fields, so a reordering must be followed
  // there.
  const std::array<void (tDlgSonstEinstell::*)(QWidget*), 6> builders = {
      &tDlgSonstEinstell::BuildPageKalk, &tDlgSonstEinstell::BuildPageAuswertung,
      &tDlgSonstEinstell::BuildPageSchnittstelle, &tDlgSonstEinstell::BuildPageLogo,
      &tDlgSonstEinstell::BuildPageSprache, &tDlgSonstEinstell::BuildPageAnzeige};
  // Each page is named TabSheet0 to TabSheet5 and added with an empty title, which SetCaptions
  // fills.
  for (size_t i = 0; i < builders.size(); ++i) {
    auto* page = new QWidget(PageControl);
    page->setObjectName(QStringLiteral("TabSheet%1").arg(i));
    (this->*builders[i])(page);
    PageControl->addTab(page, QString());
  }

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  // OK is the default button; the other two are not auto-default, so Enter in a field presses OK.
  BtnOk = Named(new QPushButton(this), "BtnOk");
  BtnOk->setDefault(true);
  BtnCancel = Named(new QPushButton(this), "BtnCancel");
  BtnCancel->setAutoDefault(false);
  BtnHelp = Named(new QPushButton(this), "BtnHelp");
  BtnHelp->setAutoDefault(false);
  buttons->addWidget(BtnOk);
  buttons->addWidget(BtnCancel);
  buttons->addWidget(BtnHelp);
  top->addLayout(buttons);
  connect(BtnOk, &QPushButton::clicked, this, [this] { BtnOkClick(); });
  connect(BtnCancel, &QPushButton::clicked, this, [this] { BtnCancelClick(); });
  // Help shows only the text for a missing help file, with this dialog's help context.
  connect(BtnHelp, &QPushButton::clicked, this, [] {
    ShowInfo(platform::NoHelpFileText(kDlgSonstEinstellHelpContext));
  });

  // Texts need every widget, so they come after all pages are built; LoadValues comes before
  // EnableByRights, which reads the filled port box and the loaded epsilon box.
  SetCaptions();
  LoadValues();

  // These controls are built, loaded and enabled by rights like the rest, but never shown.
  LblAutoValidityCheck->hide();
  BtnAutoValidityCheck->hide();
  CBoxShowFileInfo->hide();
  CBoxFlatFormularEdits->hide();
  PageControl->setCurrentIndex(0);

  EnableByRights();
  // Only user clicks change these two dependencies; the loaded state was already applied by
  // EnableByRights.
  connect(CBEpsilon, &QCheckBox::clicked, this, [this] { UpdateEpsilonControls(); });
  connect(CBoxLGRundungInaktiv, &QCheckBox::clicked, this, [this] { UpdateRundungControls(); });

  // The port list follows devices that come and go while the dialog is open. Hooked last, so
  // that a failure above leaves no handler pointing at a dialog that was never made.
  previousOnChange_ = en.OnChange;
  // This replaces the enumerator's handler, so the previous one is not called while the dialog is
  // open; with automatic update off, changes are ignored until the user refreshes by hand.
  en.OnChange = [this](tComPortEnumerator*) {
    if (CBoxAutoUpdate->isChecked()) UpdateComPortList();
  };
}

// LoadValues made the dialog the logo's owner and PnlLogo its parent; both are cleared before the
// widgets go, so the logo outlives the dialog hidden and unattached.
tDlgSonstEinstell::~tDlgSonstEinstell() {
  if (tClientImage* logo = ClientLogo()) {
    logo->Show(false);
    logo->SetParent(nullptr);
    logo->SetOwner(nullptr);
  }
  // Puts the saved handler back, so the enumerator no longer calls into this dialog.
  Enumerator().OnChange = previousOnChange_;
}

// PortStatus is never null here: the constructor refuses a null status.
tComPortEnumerator& tDlgSonstEinstell::Enumerator() const { return PortStatus->Enumerator(); }

// Finds the position of the sub-right in kSubRights and returns the matching entry of Rights; a
// value not in the table gives false, which keeps the controls it guards disabled.
bool tDlgSonstEinstell::HasRight(int subRight) const {
  for (size_t i = 0; i < Rights.size(); ++i)
    if (kSubRights[i] == subRight) return Rights[i];
  return false;
}

// ---- pages ---------------------------------------------------------------------------------

void tDlgSonstEinstell::BuildPageKalk(QWidget* page) {
  auto* lay = new QVBoxLayout(page);
  auto* epsRow = new QHBoxLayout;
  LblEpsVorgabe = Named(new QLabel(page), "LblEpsVorgabe");
  FeldEpsVorgabe = Named(new TBreloxSimpleField(page), "FeldEpsVorgabe");
  // A single-precision field with at most four characters and one decimal, accepting 1.0 to 50.0.
  FeldEpsVorgabe->SetDataType(sftSingle);
  FeldEpsVorgabe->SetMaxLengthEx(4);  // "##.#"
  FeldEpsVorgabe->SetDecimalPlacesEx(1);
  FeldEpsVorgabe->RangeLo = kEpsVorgabeLo;
  FeldEpsVorgabe->RangeHi = kEpsVorgabeHi;
  FeldEpsVorgabe->setFixedWidth(56);
  // Entry errors of the field go to ReportEntryError, which picks the message by field and code.
  FeldEpsVorgabe->OnError = [this](int code) { ReportEntryError(FeldEpsVorgabe, code); };
  LblEpsProzent = Named(new QLabel(page), "LblEpsProzent");
  epsRow->addWidget(LblEpsVorgabe);
  epsRow->addWidget(FeldEpsVorgabe);
  epsRow->addWidget(LblEpsProzent);
  epsRow->addStretch();
  lay->addLayout(epsRow);
  CBEpsilon = Named(new QCheckBox(page), "CBEpsilon");
  lay->addWidget(CBEpsilon);
  // Both two-item sets map a stored flag to index 0 when true and 1 when false.
  RGEpsilon = RadioSet(page, "RGEpsilon", 2);
  rgEpsBerechnung = RadioSet(page, "rgEpsBerechnung", 2);
  auto* epsSets = new QHBoxLayout;
  epsSets->addWidget(RGEpsilon);
  epsSets->addWidget(rgEpsBerechnung);
  lay->addLayout(epsSets);
  RGBZMAK = RadioSet(page, "RGBZMAK", 3);
  lay->addWidget(RGBZMAK);
  GBoxLGRundung = Named(new QGroupBox(page), "GBoxLGRundung");
  auto* r = new QHBoxLayout(GBoxLGRundung);
  CBoxLGRundungInaktiv = Named(new QCheckBox(GBoxLGRundung), "CBoxLGRundungInaktiv");
  LblLGRundungsgrenze = Named(new QLabel(GBoxLGRundung), "LblLGRundungsgrenze");
  // Eight characters with four decimals, accepting 0.0001 to 0.9999.
  SFieldLGRundungsgrenze = Named(new TBreloxSimpleField(GBoxLGRundung), "SFieldLGRundungsgrenze");
  SFieldLGRundungsgrenze->SetDataType(sftExtended);
  SFieldLGRundungsgrenze->SetMaxLengthEx(8);
  SFieldLGRundungsgrenze->SetDecimalPlacesEx(4);
  SFieldLGRundungsgrenze->RangeLo = kRundungLo;
  SFieldLGRundungsgrenze->RangeHi = kRundungHi;
  SFieldLGRundungsgrenze->setFixedWidth(80);
  SFieldLGRundungsgrenze->OnError = [this](int code) { ReportEntryError(SFieldLGRundungsgrenze, code); };
  r->addWidget(CBoxLGRundungInaktiv);
  r->addStretch();
  r->addWidget(LblLGRundungsgrenze);
  r->addWidget(SFieldLGRundungsgrenze);
  lay->addWidget(GBoxLGRundung);
  lay->addStretch();
}

void tDlgSonstEinstell::BuildPageAuswertung(QWidget* page) {
  auto* lay = new QVBoxLayout(page);
  GBoxAlleMesspunkte = Named(new QGroupBox(page), "GBoxAlleMesspunkte");
  auto* g = new QVBoxLayout(GBoxAlleMesspunkte);
  cbVerteil = Named(new QCheckBox(GBoxAlleMesspunkte), "cbVerteil");
  cbKenn = Named(new QCheckBox(GBoxAlleMesspunkte), "cbKenn");
  cbZa = Named(new QCheckBox(GBoxAlleMesspunkte), "cbZa");
  g->addWidget(cbVerteil);
  g->addWidget(cbKenn);
  g->addWidget(cbZa);
  lay->addWidget(GBoxAlleMesspunkte);
  CBLGStudie = Named(new QCheckBox(page), "CBLGStudie");
  CBoxLGAnalyseTRG = Named(new QCheckBox(page), "CBoxLGAnalyseTRG");
  cbMengeDeckblatt = Named(new QCheckBox(page), "cbMengeDeckblatt");
  CBoxLGAffectsTw = Named(new QCheckBox(page), "CBoxLGAffectsTw");
  cbAWEinhFormular = Named(new QCheckBox(page), "cbAWEinhFormular");
  CBoxAutoUpdateDeckblatt = Named(new QCheckBox(page), "CBoxAutoUpdateDeckblatt");
  for (QWidget* w : std::initializer_list<QWidget*>{CBLGStudie, CBoxLGAnalyseTRG, cbMengeDeckblatt, CBoxLGAffectsTw,
                                                    cbAWEinhFormular, CBoxAutoUpdateDeckblatt})
    lay->addWidget(w);
  auto* row = new QHBoxLayout;
  // The label and button of this row are hidden by the constructor.
  LblAutoValidityCheck = Named(new QLabel(page), "LblAutoValidityCheck");
  BtnAutoValidityCheck = Named(new QPushButton(page), "BtnAutoValidityCheck");
  BtnAutoValidityCheck->setAutoDefault(false);
  row->addWidget(LblAutoValidityCheck);
  row->addWidget(BtnAutoValidityCheck);
  row->addStretch();
  lay->addLayout(row);
  lay->addStretch();
}

void tDlgSonstEinstell::BuildPageSchnittstelle(QWidget* page) {
  auto* lay = new QVBoxLayout(page);
  // The info labels are named Label1 upward; SetCaptions gives label i the language text 1866 + i.
  for (size_t i = 0; i < LblSchnittstelleInfo.size(); ++i) {
    LblSchnittstelleInfo[i] = new QLabel(page);
    LblSchnittstelleInfo[i]->setObjectName(QStringLiteral("Label%1").arg(i + 1));
    lay->addWidget(LblSchnittstelleInfo[i]);
  }
  auto* portRow = new QHBoxLayout;
  auto* lblPort = Named(new QLabel(QStringLiteral("Schnittstelle"), page), "LblSchnittstelle");
  ComboBox1 = Named(new QComboBox(page), "ComboBox1");
  ComboBox1->setMinimumWidth(180);
  BtnUpdateComPorts = Named(new QToolButton(page), "BtnUpdateComPorts");
  BtnUpdateComPorts->setText(QStringLiteral("..."));
  BtnUpdateComPorts->setToolTip(QStringLiteral("Schnittstellenliste aktualisieren"));
  // A manual refresh works whether or not automatic update is checked.
  connect(BtnUpdateComPorts, &QToolButton::clicked, this, [this] { UpdateComPortList(); });
  lblPort->setBuddy(ComboBox1);
  portRow->addWidget(lblPort);
  portRow->addWidget(ComboBox1);
  portRow->addWidget(BtnUpdateComPorts);
  portRow->addStretch();
  lay->addLayout(portRow);
  // While checked, the enumerator's change handler refreshes the port list.
  CBoxAutoUpdate = Named(new QCheckBox(QStringLiteral("Liste automatisch aktualisieren"), page), "CBoxAutoUpdate");
  lay->addWidget(CBoxAutoUpdate);
  auto* panel = Named(new QFrame(page), "PnlProtokoll");
  panel->setFrameShape(QFrame::StyledPanel);
  auto* p = new QVBoxLayout(panel);
  p->addWidget(Named(new QLabel(QStringLiteral("Nur für ZENTRALOG/FENOBAND"), panel), "LblProtokoll"));
  // Both boxes show the opposite of the port status flags for the old protocols, both when loading
  // and on OK.
  CheckBox1 = Named(new QCheckBox(QStringLiteral("Neues Installationsprotokoll"), panel), "CheckBox1");
  CheckBox2 = Named(new QCheckBox(QStringLiteral("Neues Datenübertragungsprotokoll"), panel), "CheckBox2");
  p->addWidget(CheckBox1);
  p->addWidget(CheckBox2);
  lay->addWidget(panel);
  auto* sizes = new QGridLayout;
  CBoxTransferSizeSend = Named(new QComboBox(page), "CBoxTransferSizeSend");
  CBoxTransferSizeReceive = Named(new QComboBox(page), "CBoxTransferSizeReceive");
  sizes->addWidget(new QLabel(QStringLiteral("Blockgröße Senden"), page), 0, 0);
  sizes->addWidget(CBoxTransferSizeSend, 0, 1);
  sizes->addWidget(new QLabel(QStringLiteral("Blöckgröße Empfangen"), page), 1, 0);
  sizes->addWidget(CBoxTransferSizeReceive, 1, 1);
  sizes->setColumnStretch(2, 1);
  lay->addLayout(sizes);
  lay->addStretch();
}

void tDlgSonstEinstell::BuildPageLogo(QWidget* page) {
  auto* lay = new QVBoxLayout(page);
  auto* logoBox = Named(new QGroupBox(QStringLiteral(" Firmenlogo für Ausdrucke "), page), "GBoxLogo");
  auto* l = new QHBoxLayout(logoBox);
  PnlLogo = Named(new QFrame(logoBox), "PnlLogo");
  PnlLogo->setFrameShape(QFrame::StyledPanel);
  // The panel has a fixed size and hosts the client logo, which LoadValues moves into it; the
  // "(leer)" label stands in when no logo is shown.
  PnlLogo->setFixedSize(120, 80);
  auto* pl = new QVBoxLayout(PnlLogo);
  pl->setContentsMargins(1, 1, 1, 1);
  LblLogoLeer = Named(new QLabel(QStringLiteral("(leer)"), PnlLogo), "LblLogoLeer");
  LblLogoLeer->setAlignment(Qt::AlignCenter);
  pl->addWidget(LblLogoLeer);
  auto* right = new QVBoxLayout;
  EditLogo = Named(new QLineEdit(logoBox), "EditLogo");
  // Read-only: the file name changes only through the select and delete buttons.
  EditLogo->setReadOnly(true);
  auto* btns = new QHBoxLayout;
  BtnSelectLogo = Named(new QToolButton(logoBox), "BtnSelectLogo");
  BtnSelectLogo->setText(QStringLiteral("..."));
  BtnDeleteLogo = Named(new QToolButton(logoBox), "BtnDeleteLogo");
  BtnDeleteLogo->setText(QStringLiteral("X"));
  BtnDeleteLogo->setToolTip(QStringLiteral("Löschen"));
  connect(BtnSelectLogo, &QToolButton::clicked, this, [this] { BtnSelectLogoClick(); });
  connect(BtnDeleteLogo, &QToolButton::clicked, this, [this] { BtnDeleteLogoClick(); });
  btns->addWidget(BtnSelectLogo);
  btns->addWidget(BtnDeleteLogo);
  btns->addStretch();
  right->addWidget(EditLogo);
  right->addLayout(btns);
  right->addStretch();
  l->addWidget(PnlLogo);
  l->addLayout(right, 1);
  lay->addWidget(logoBox);

  auto* textBox = Named(new QGroupBox(QStringLiteral(" Benutzerdef. Texte für Ausdrucke "), page), "GBoxTexte");
  auto* t = new QGridLayout(textBox);
  EditTextLeft = Named(new QLineEdit(textBox), "EditTextLeft");
  EditTextRight = Named(new QLineEdit(textBox), "EditTextRight");
  t->addWidget(new QLabel(QStringLiteral("Links"), textBox), 0, 0);
  t->addWidget(EditTextLeft, 0, 1);
  t->addWidget(new QLabel(QStringLiteral("Rechts"), textBox), 1, 0);
  t->addWidget(EditTextRight, 1, 1);
  lay->addWidget(textBox);
  CBoxShowClient = Named(new QCheckBox(QStringLiteral("Kundentext im Ausdruck"), page), "CBoxShowClient");
  lay->addWidget(CBoxShowClient);
  auto* styleBox = Named(new QGroupBox(QStringLiteral(" Stil des Druckkopfes "), page), "GBoxHeaderStyle");
  auto* s = new QHBoxLayout(styleBox);
  CBoxHeaderStyle = Named(new QComboBox(styleBox), "CBoxHeaderStyle");
  s->addWidget(CBoxHeaderStyle);
  s->addStretch();
  lay->addWidget(styleBox);
  lay->addStretch();
}

void tDlgSonstEinstell::BuildPageSprache(QWidget* page) {
  auto* lay = new QGridLayout(page);
  LanguageGroup = new QButtonGroup(page);
  for (size_t i = 0; i < LanguageButtons.size(); ++i) {
    // Each button's id is its language code, so checkedId on LanguageGroup gives the chosen code
    // directly.
    auto* b = Named(new QRadioButton(page), kLanguageButtons[i].Name);
    LanguageGroup->addButton(b, kLanguageButtons[i].Code);
    LanguageButtons[i] = b;
    // Six rows per column: entry 7 goes to row 1 of column 1, entry 5 to row 5 of column 0.
    lay->addWidget(b, static_cast<int>(i % 6), static_cast<int>(i / 6));
  }
  lay->setRowStretch(6, 1);
}

void tDlgSonstEinstell::BuildPageAnzeige(QWidget* page) {
  auto* lay = new QVBoxLayout(page);
  auto* history = Named(new QGroupBox(QStringLiteral(" Liste zuletzt geöffneter Dateien "), page), "GBoxHistory");
  auto* h = new QGridLayout(history);
  NFieldFileHistoryCount = Named(new QSpinBox(history), "NFieldFileHistoryCount");
  // Wrapping makes a step past the maximum go back to 1, and a step below 1 go to the maximum.
  NFieldFileHistoryCount->setRange(1, tFileHistory::kMaxCountLimit);
  NFieldFileHistoryCount->setWrapping(true);
  NFieldFileHistoryCount->setSingleStep(1);
  NFieldFileHistoryCharCount = Named(new QSpinBox(history), "NFieldFileHistoryCharCount");
  // Between 20 and 255 characters, with accelerated stepping for long holds.
  NFieldFileHistoryCharCount->setRange(20, 255);
  NFieldFileHistoryCharCount->setWrapping(true);
  NFieldFileHistoryCharCount->setAccelerated(true);
  h->addWidget(new QLabel(QStringLiteral("Einträge"), history), 0, 0);
  h->addWidget(NFieldFileHistoryCount, 0, 1);
  h->addWidget(new QLabel(QStringLiteral("max. Zeichenanzahl"), history), 1, 0);
  h->addWidget(NFieldFileHistoryCharCount, 1, 1);
  h->setColumnStretch(2, 1);
  lay->addWidget(history);
  auto* unit = Named(new QGroupBox(QStringLiteral(" Zeiteinheit Medienwiedergabe "), page), "GBoxTimeUnit");
  auto* u = new QHBoxLayout(unit);
  CBoxTimeUnit = Named(new QComboBox(unit), "CBoxTimeUnit");
  u->addWidget(CBoxTimeUnit);
  u->addStretch();
  lay->addWidget(unit);
  CBoxShowFileInfo = Named(new QCheckBox(page), "CBoxShowFileInfo");
  CBoxFlatFormularEdits = Named(new QCheckBox(page), "CBoxFlatFormularEdits");
  lay->addWidget(CBoxShowFileInfo);
  lay->addWidget(CBoxFlatFormularEdits);
  lay->addStretch();
}

// ---- texts, values, enabling -----------------------------------------------------------------

void tDlgSonstEinstell::SetCaptions() {
  setWindowTitle(GetLanguageText(1844));
  const int pageTexts[5] = {1845, 1493, 1846, 1847, 1848};
  for (int i = 0; i < 5; ++i) PageControl->setTabText(i, GetLanguageText(pageTexts[i]));
  // The sixth tab has a fixed title with an & mnemonic; the other five come from language texts.
  PageControl->setTabText(5, QStringLiteral("A&nzeige"));
  LblEpsVorgabe->setText(QStringLiteral("Zielvorgabe-Epsilon für n'"));
  LblEpsProzent->setText(QStringLiteral("%"));
  CBEpsilon->setText(GetLanguageText(1849));
  RGEpsilon->setTitle(GetLanguageText(1850));
  RadioItem(RGEpsilon, 0)->setText(GetLanguageText(1851));
  RadioItem(RGEpsilon, 1)->setText(GetLanguageText(1852));
  rgEpsBerechnung->setTitle(QStringLiteral("Epsilonberechnung"));
  RadioItem(rgEpsBerechnung, 0)->setText(QStringLiteral("auf Basis EZ"));
  RadioItem(rgEpsBerechnung, 1)->setText(QStringLiteral("auf Basis EZ/BZM"));
  RGBZMAK->setTitle(GetLanguageText(1853));
  for (int i = 0; i < 3; ++i) RadioItem(RGBZMAK, i)->setText(GetLanguageText(1854 + i));
  GBoxLGRundung->setTitle(GetLanguageText(1857));
  CBoxLGRundungInaktiv->setText(QStringLiteral("keine Rundung"));
  LblLGRundungsgrenze->setText(QStringLiteral("Rundungsgrenze"));

  GBoxAlleMesspunkte->setTitle(GetLanguageText(1861));
  cbVerteil->setText(GetLanguageText(1862));
  cbKenn->setText(GetLanguageText(1863));
  cbZa->setText(GetLanguageText(1864));
  CBLGStudie->setText(GetLanguageText(1865));
  CBoxLGAnalyseTRG->setText(QStringLiteral("trg Berücksichtigung bei LG-Studie"));
  cbMengeDeckblatt->setText(QStringLiteral("Mengenübernahme ins Deckblatt"));
  CBoxLGAffectsTw->setText(QStringLiteral("LG wirkt auf tw"));
  cbAWEinhFormular->setText(QStringLiteral("Formularzeitfelder an Auswertung anpassen"));
  CBoxAutoUpdateDeckblatt->setText(QStringLiteral("automatische Aktualisierung des Deckblattes"));
  LblAutoValidityCheck->setText(QStringLiteral("automatische Plausibilitätskontrolle"));
  BtnAutoValidityCheck->setText(QStringLiteral("Einstellungen"));

  for (size_t i = 0; i < LblSchnittstelleInfo.size(); ++i)
    LblSchnittstelleInfo[i]->setText(GetLanguageText(1866 + static_cast<int>(i)));
  BtnSelectLogo->setToolTip(GetLanguageText(1871));
  for (size_t i = 0; i < LanguageButtons.size(); ++i) {
    const tLanguageButton& b = kLanguageButtons[i];
    // Buttons with text number 0 use their fixed caption, read as UTF-8 for the umlauts.
    LanguageButtons[i]->setText(b.Text ? GetLanguageText(b.Text) : QString::fromUtf8(b.Caption));
  }
  BtnOk->setText(GetLanguageText(289));
  BtnCancel->setText(GetLanguageText(43));
  BtnHelp->setText(GetLanguageText(44));
}

void tDlgSonstEinstell::LoadValues() {
  tBreloxApp* app = BreloxApp();
  tStammApp* stamm = StammApp();
  const tEinstKalk defaults;
  // Without the master-data app or its settings, a default-constructed tEinstKalk is shown; OK
  // then writes none of these values back.
  const tEinstKalk& k = stamm && stamm->EinstKalk ? *stamm->EinstKalk : defaults;

  // Page 0.
  FeldEpsVorgabe->SetValue(&k.Epsilonvorgabe);
  CBEpsilon->setChecked(k.Epsilonausgleich);
  // A true flag checks item 0, a false one item 1; OK reverses this by comparing the index with 0.
  SetRadioIndex(RGEpsilon, k.Diffzuschlag ? 0 : 1);
  SetRadioIndex(rgEpsBerechnung, k.EpsBerechnung ? 0 : 1);
  SetRadioIndex(RGBZMAK, k.BZMAKmitteln);
  // The box shows the inverse of LGRundungAktiv.
  CBoxLGRundungInaktiv->setChecked(!k.LGRundungAktiv);
  SFieldLGRundungsgrenze->SetValue(&k.LGRundungsgrenze);
  // Page 1.
  cbVerteil->setChecked(k.ARVerteil);
  cbKenn->setChecked(k.ARkenn);
  cbZa->setChecked(k.ARZAGraf);
  CBLGStudie->setChecked(k.LGStudie);
  CBoxLGAnalyseTRG->setChecked(MainWindow.LGmitTRG);
  cbMengeDeckblatt->setChecked(k.MengeInDeckblatt);
  // Unchecked when there is no application.
  CBoxLGAffectsTw->setChecked(app && app->LG_wirkt_auf_tw);
  cbAWEinhFormular->setChecked(k.EinheitinFormular);
  CBoxAutoUpdateDeckblatt->setChecked(MainWindow.AutoUpdateDeckblatt);
  // Page 2.
  FillCBoxComPort(ComboBox1, &Enumerator());
  SetCBoxComPort(ComboBox1, PortStatus->PortNumber);
  CBoxAutoUpdate->setChecked(PortStatus->Aktualisierung);
  CheckBox1->setChecked(!PortStatus->AltesInstallationsprotokoll);
  CheckBox2->setChecked(!PortStatus->AltesDatenuebertragungsprotokoll);
  FillCBoxTransferSize(CBoxTransferSizeSend);
  SetCBoxTransferSize(CBoxTransferSizeSend, SendBlockSize());
  FillCBoxTransferSize(CBoxTransferSizeReceive);
  SetCBoxTransferSize(CBoxTransferSizeReceive, ReceiveBlockSize());
  // Page 3.
  LogoFileAtStart = app ? app->GetClientLogoFileName() : QString();
  if (tClientImage* logo = ClientLogo()) {
    // The shared client image is shown inside PnlLogo while the dialog is open; the destructor
    // undoes both settings.
    logo->SetOwner(this);
    logo->SetParent(PnlLogo);
  }
  ShowLogo();
  EditTextLeft->setText(app ? app->Kopftext1 : QString());
  EditTextRight->setText(app ? app->Kopftext2 : QString());
  // Checked when there is no application.
  CBoxShowClient->setChecked(app ? app->GetKundentextAnzeige() : true);
  FillHeaderStyle(CBoxHeaderStyle);
  SetHeaderStyle(CBoxHeaderStyle, app ? app->Druckkopf : 0);
  // Page 4.
  const uint8_t language = app ? app->GetLanguage() : kLanguageNone;
  // Checks the button whose code equals the app language; if no code matches, none is checked and
  // OK stores kLanguageNone.
  for (QRadioButton* b : LanguageButtons) b->setChecked(LanguageGroup->id(b) == language);
  // Page 5.
  NFieldFileHistoryCount->setValue(MainWindow.FileHistory ? MainWindow.FileHistory->GetMaxCount()
                                                          : tFileHistory::kMaxCountLimit);
  NFieldFileHistoryCharCount->setValue(MainWindow.FileHistory ? MainWindow.FileHistory->GetMaxChars() : 20);
  FillCBoxZeitFormat(CBoxTimeUnit);
  SetCBoxZeitFormat(CBoxTimeUnit, app ? app->MedienZeiteinheit : 1);
}

void tDlgSonstEinstell::EnableByRights() {
  const bool kalk = HasRight(kRightKalk);
  // RGEpsilon is not in this list: UpdateEpsilonControls enables it from CBEpsilon's state set
  // here, so it must be called after this loop.
  for (QWidget* w : std::initializer_list<QWidget*>{LblEpsVorgabe, FeldEpsVorgabe, LblEpsProzent, CBEpsilon,
                                                    rgEpsBerechnung, RGBZMAK, CBoxLGRundungInaktiv,
                                                    LblLGRundungsgrenze})
    w->setEnabled(kalk);
  // At opening the limit follows the right alone, whatever "keine Rundung" shows.
  SFieldLGRundungsgrenze->setEnabled(kalk);
  UpdateEpsilonControls();

  const bool auswertung = HasRight(kRightAuswertung);
  for (QWidget* w : std::initializer_list<QWidget*>{cbVerteil, cbKenn, cbZa, CBLGStudie, CBoxLGAnalyseTRG,
                                                    cbMengeDeckblatt, CBoxLGAffectsTw, cbAWEinhFormular,
                                                    CBoxAutoUpdateDeckblatt})
    w->setEnabled(auswertung);

  const bool port = HasRight(kRightSchnittstelle);
  for (QWidget* w : std::initializer_list<QWidget*>{BtnUpdateComPorts, CBoxAutoUpdate, CheckBox1, CheckBox2,
                                                    CBoxTransferSizeSend, CBoxTransferSizeReceive})
    w->setEnabled(port);
  // An empty port list stays disabled even with the right.
  ComboBox1->setEnabled(port && ComboBox1->count() > 0);

  const bool logo = HasRight(kRightLogo);
  for (QWidget* w : std::initializer_list<QWidget*>{BtnSelectLogo, BtnDeleteLogo, EditTextLeft, EditTextRight,
                                                    CBoxShowClient, CBoxHeaderStyle})
    w->setEnabled(logo);

  const bool sprache = HasRight(kRightSprache);
  tBreloxApp* app = BreloxApp();
  for (QRadioButton* b : LanguageButtons) {
    const int code = LanguageGroup->id(b);
    // A language button is enabled only with the right, an application and an existing language
    // file for its code; the checked language may therefore be disabled.
    b->setEnabled(sprache && app && app->LanguageFileExists(static_cast<uint8_t>(code)));
  }

  const bool anzeige = HasRight(kRightAnzeige);
  for (QWidget* w : std::initializer_list<QWidget*>{NFieldFileHistoryCount, NFieldFileHistoryCharCount,
                                                    CBoxShowFileInfo, CBoxTimeUnit})
    w->setEnabled(anzeige);
}

void tDlgSonstEinstell::UpdateEpsilonControls() {
  // Enabled only when the box is both enabled (the user has the calculation right) and checked.
  RGEpsilon->setEnabled(CBEpsilon->isEnabled() && CBEpsilon->isChecked());
}

void tDlgSonstEinstell::UpdateRundungControls() {
  // Runs only on clicks of "keine Rundung": the limit is enabled when the right is held and
  // rounding is not switched off.
  SFieldLGRundungsgrenze->setEnabled(HasRight(kRightKalk) && !CBoxLGRundungInaktiv->isChecked());
}

// ---- ports ----------------------------------------------------------------------------------

void tDlgSonstEinstell::UpdateComPortList() {
  // The current choice is kept; when the box gives 0, the stored port number stands in.
  int remembered = GetCBoxComPort(ComboBox1);
  if (remembered == 0) remembered = PortStatus->PortNumber;
  tComPortEnumerator& en = Enumerator();
  UpdateComPorts(&en);
  ComboBox1->clear();
  FillCBoxComPort(ComboBox1, &en);
  // The stored port wins whenever it is still listed. Example: stored port 3, user picked 5; after
  // the refresh the box shows 3 if port 3 is still there, otherwise 5.
  SetCBoxComPort(ComboBox1, en.IndexOfPort(PortStatus->PortNumber) >= 0 ? PortStatus->PortNumber : remembered);
  // The same enabling rule as EnableByRights, applied again because the list may have become empty
  // or filled.
  ComboBox1->setEnabled(ComboBox1->count() > 0 && HasRight(kRightSchnittstelle));
}

// ---- logo -----------------------------------------------------------------------------------

void tDlgSonstEinstell::ShowLogo() {
  tBreloxApp* app = BreloxApp();
  const QString file = app ? app->GetClientLogoFileName() : QString();
  EditLogo->setText(file);
  tClientImage* logo = ClientLogo();
  // The logo is shown only when its image exists; otherwise the placeholder label is visible.
  const bool shown = logo && logo->Exists();
  if (logo) logo->Show(shown);
  LblLogoLeer->setVisible(!shown);
}

void tDlgSonstEinstell::BtnSelectLogoClick() {
  tClientImage* logo = ClientLogo();
  if (!logo) return;
  // The display is refreshed only when a file was actually selected.
  if (logo->SelectFile()) ShowLogo();
}

void tDlgSonstEinstell::BtnDeleteLogoClick() {
  tBreloxApp* app = BreloxApp();
  if (!app) return;
  // With a logo object the image is cleared through it; without one only the app's file name is
  // emptied. Cancel restores either from LogoFileAtStart.
  if (tClientImage* logo = ClientLogo()) {
    logo->Show(false);
    logo->Clear();
  } else {
    app->SetClientLogoFileName(QString());
  }
  EditLogo->clear();
  LblLogoLeer->setVisible(true);
}

// ---- entry errors ------------------------------------------------------------------------------

void tDlgSonstEinstell::ReportEntryError(TBreloxSimpleField* field, int code) {
  // OK checks the fields again: an entry just reported as it was left is not reported twice.
  if (okCheck_ && field == lastErrorField_ && field->text() == lastErrorText_) return;
  // The last reported field and its text are remembered at every report, not only during OK, so a
  // report made on leaving the field counts as the earlier one.
  lastErrorField_ = field;
  lastErrorText_ = field->text();
  // The epsilon range message is built from the bounds; with a comma separator it reads "1,0 bis
  // 50,0".
  if (code == kEntryErrorRange && field == FeldEpsVorgabe)
    ShowError(DelphiFormat(QStringLiteral("Index liegt nicht innerhalb des gültigen Bereichs (%s bis %s)."),
                           {RangeText(kEpsVorgabeLo, 1), RangeText(kEpsVorgabeHi, 1)}));
  else if (code == kEntryErrorRange && field == SFieldLGRundungsgrenze)
    ShowError(QStringLiteral("Die Rundungsgrenze liegt nicht innerhalb des gültigen Bereichs (0,0001 bis 0,9999)."));
  else
    ShowError(QStringLiteral("Fehler bei der Überprüfung der Eingabe.\r") + field->Error());
}

bool tDlgSonstEinstell::CheckNumberField(TBreloxSimpleField* field) {
  // A disabled field is not checked: without the right its value is neither validated nor written
  // by OK.
  if (!field->isEnabled()) return true;
  // okCheck_ is true only while ValidateField runs, so only an error reported during that call can
  // be skipped as a repeat.
  okCheck_ = true;
  const int code = field->ValidateField();
  okCheck_ = false;
  if (code == 0) return true;
  // Any failure switches to the first tab and focuses the field, whether or not the message was
  // skipped.
  PageControl->setCurrentIndex(0);  // both number fields are on the calculation page
  field->setFocus();
  return false;
}

// ---- OK and Cancel --------------------------------------------------------------------------------

void tDlgSonstEinstell::BtnOkClick() {
  // The epsilon field is checked first; if it fails, the rounding limit is not checked until the
  // next OK.
  if (!CheckNumberField(FeldEpsVorgabe) || !CheckNumberField(SFieldLGRundungsgrenze)) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // The destructor restores the cursor on every way out of this method, including exceptions.
  struct RestoreCursor {
    ~RestoreCursor() { QApplication::restoreOverrideCursor(); }
  } restore;

  tBreloxApp* app = BreloxApp();
  tStammApp* stamm = StammApp();
  if (stamm && stamm->EinstKalk) {
    tEinstKalk& k = *stamm->EinstKalk;
    // A disabled field leaves the stored epsilon as it was.
    if (FeldEpsVorgabe->isEnabled()) FeldEpsVorgabe->GetValue(&k.Epsilonvorgabe);
    k.Epsilonausgleich = CBEpsilon->isChecked();
    k.Diffzuschlag = RadioIndex(RGEpsilon) == 0;
    k.EpsBerechnung = RadioIndex(rgEpsBerechnung) == 0;
    const int bzmak = RadioIndex(RGBZMAK);
    // An empty selection (-1) is stored as 0.
    k.BZMAKmitteln = static_cast<uint16_t>(bzmak < 0 ? 0 : bzmak);
    k.LGRundungAktiv = !CBoxLGRundungInaktiv->isChecked();
    // The limit is read only when the field is enabled, so after "keine Rundung" is clicked the
    // earlier limit stays stored.
    if (SFieldLGRundungsgrenze->isEnabled()) SFieldLGRundungsgrenze->GetValue(&k.LGRundungsgrenze);
    k.ARVerteil = cbVerteil->isChecked();
    k.ARkenn = cbKenn->isChecked();
    k.ARZAGraf = cbZa->isChecked();
    k.LGStudie = CBLGStudie->isChecked();
    k.EinheitinFormular = cbAWEinhFormular->isChecked();
    k.MengeInDeckblatt = cbMengeDeckblatt->isChecked();
  }
  // These are written even when their controls were disabled, which then still hold the values
  // LoadValues put there.
  MainWindow.LGmitTRG = CBoxLGAnalyseTRG->isChecked();
  MainWindow.AutoUpdateDeckblatt = CBoxAutoUpdateDeckblatt->isChecked();
  if (app) app->LG_wirkt_auf_tw = CBoxLGAffectsTw->isChecked();

  // Written even when the list is empty, as whatever GetCBoxComPort gives for it.
  PortStatus->PortNumber = GetCBoxComPort(ComboBox1);
  PortStatus->Aktualisierung = CBoxAutoUpdate->isChecked();
  PortStatus->AltesInstallationsprotokoll = !CheckBox1->isChecked();
  PortStatus->AltesDatenuebertragungsprotokoll = !CheckBox2->isChecked();

  SetSendBlockSize(static_cast<uint16_t>(GetCBoxTransferSize(CBoxTransferSizeSend)));
  SetReceiveBlockSize(static_cast<uint16_t>(GetCBoxTransferSize(CBoxTransferSizeReceive)));

  if (app) {
    app->SetKundentextAnzeige(CBoxShowClient->isChecked());
    app->Kopftext1 = EditTextLeft->text();
    app->Kopftext2 = EditTextRight->text();
    app->Druckkopf = static_cast<uint8_t>(GetHeaderStyle(CBoxHeaderStyle));
    const int language = LanguageGroup->checkedId();
    // No checked language (-1) is stored as kLanguageNone.
    app->SetLanguage(static_cast<uint8_t>(language < 0 ? kLanguageNone : language));
  }

  if (MainWindow.FileHistory) {
    // The spin-box ranges bound both values before the narrowing casts.
    MainWindow.FileHistory->SetMaxCount(static_cast<int16_t>(NFieldFileHistoryCount->value()));
    MainWindow.FileHistory->SetMaxChars(static_cast<int16_t>(NFieldFileHistoryCharCount->value()));
  }
  if (app) app->MedienZeiteinheit = GetCBoxZeitFormat(CBoxTimeUnit, 1);
  // Accepting comes last, after every value has been written.
  accept();
}

void tDlgSonstEinstell::BtnCancelClick() { reject(); }

// Overrides QDialog::reject, so Escape and closing the window restore the logo file just like the
// Cancel button.
void tDlgSonstEinstell::reject() {
  // Whatever the logo buttons did is undone; nothing else was written yet.
  if (tBreloxApp* app = BreloxApp()) {
    if (tClientImage* logo = ClientLogo()) logo->SetFileName(LogoFileAtStart);
    else app->SetClientLogoFileName(LogoFileAtStart);
  }
  QDialog::reject();
}

void tDlgSonstEinstell::showEvent(QShowEvent* event) {
  // The form font is adjusted before the dialog first shows.
  if (tBreloxApp* app = BreloxApp()) app->AdjustFormFont(this);
  QDialog::showEvent(event);
}

// Returns true only when the dialog was accepted; an Exception from building or running it is
// shown as an error and gives false, and the dialog on the stack is destroyed on every way out.
bool ExecuteDlgSonstEinstell(tTALUComPortStatus* portStatus, tSonstEinstellMainWindow& mainWindow,
                             QWidget* parent) {
  try {
    tDlgSonstEinstell dlg(portStatus, mainWindow, parent);
    return dlg.exec() == QDialog::Accepted;
  } catch (const Exception& e) {
    ShowError(QStringLiteral("Fehler bei der Anzeige des Dialogs (Sontiges Einstellungen).\r") + e.Message());
  }
  return false;
}
