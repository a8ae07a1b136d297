/*
 * Shows a list of form versions beside their list options and a work-place tab bar, keeping
 * per-version options in tVersionInfo objects owned through Infos. Each tree item carries a raw
 * pointer to its info under kInfoRole, and the option controls mirror the focused item:
 * FocusChanged writes the controls into the previous item's info with ControlsToInfo before
 * loading the new one with InfoToControls. The time-kind class checks depend on the current work
 * place's list kind, so a tab switch saves under the old kind, refills the class list and reloads
 * for the new kind. done and the destructor write the focused info back, and the destructor stores
 * all infos through SaveSettings; UpdateControls reruns the enabling after each of these steps.
 */
#include "reports/ui/dlgversionproperties.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "base/lang/messages.h"
#include "base/settings/breloxinifile.h"
#include "base/stream/exceptions.h"
#include "base/ui/formini.h"
#include "dataengine/forms/formulartype.h"
#include "dataengine/forms/printingversion.h"
#include "dataengine/importexport/dbimportexport.h"
#include "dataengine/importexport/txtexport.h"
#include "frame/breloxapp.h"
#include "masterdata/stammapp.h"
#include "masterdata/zaliste.h"
#include "reports/versioninfos.h"
#include "study/aplatz.h"
#include "study/aplatzliste.h"
#include "study/freiesdeckblatt.h"
#include "study/zeitstudie.h"

namespace {

const QString kCR = QStringLiteral("\r");
// Routine name passed with the constructor's development exceptions.
const QString kRoutine = QStringLiteral("tDlgVersionProperties.Create");
// Item data roles: kInfoRole holds the tVersionInfo pointer of a version node, kClassRole the
// class number of a class item; kImageRole in the header takes UserRole + 2.
constexpr int kInfoRole = Qt::UserRole + 1;
constexpr int kClassRole = Qt::UserRole + 3;
// Class numbers 0 to 14 are probed by FillZAKenList; those without a name get no item.
constexpr int kClassCount = 15;

// The node pictures: 0 a print layout (a page), 4 a text export (lines), 5 a database export
// (a cylinder); the others stay empty.
QIcon NodeIcon(int index) {
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setPen(Qt::black);
  switch (index) {
    case 0:
      p.setBrush(Qt::white);
      p.drawRect(3, 1, 10, 13);
      p.drawLine(5, 4, 11, 4);
      break;
    case 4:
      for (int y = 3; y <= 13; y += 3) p.drawLine(2, y, 13, y);
      break;
    case 5:
      p.setBrush(QColor(255, 255, 192));
      p.drawRect(3, 4, 10, 9);
      p.drawEllipse(3, 1, 10, 5);
      break;
    default: break;
  }
  return QIcon(pixmap);
}

// The class actions' pictures: 0 all checked, 1 none checked, 2 inverted (half and half).
QIcon ActionIcon(int kind) {
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setPen(Qt::black);
  p.setBrush(Qt::white);
  p.drawRect(2, 2, 11, 11);
  if (kind == 0) {
    p.drawLine(4, 8, 7, 11);
    p.drawLine(7, 11, 12, 4);
  } else if (kind == 2) {
    p.fillRect(3, 3, 5, 10, Qt::black);
  }
  return QIcon(pixmap);
}

// The text-export test comes first; any other version, and a null one since dynamic_cast of null
// yields null, gets the print picture 0.
int ImageIndexOf(const tFormularVersion* version) {
  if (dynamic_cast<const tTxtExportVersion*>(version)) return 4;
  if (dynamic_cast<const tDBExportVersion*>(version)) return 5;
  return 0;
}

QGroupBox* Frame(const QString& title, QWidget* parent) {
  auto* box = new QGroupBox(title, parent);
  return box;
}

// Index 0 is progress times, 1 sequence numbers; ControlsToInfo and InfoToControls treat index 1
// as the SortAblaufNr flags, so the order must stay.
void FillSortList(QComboBox* box) {
  box->addItem(QStringLiteral("Fortschrittszeiten"));
  box->addItem(QStringLiteral("Ablaufnummern"));
}

}  // namespace

// Any style other than export maps to the _Print section.
QString tDlgVersionProperties::GetSectionName(int style) {
  return QStringLiteral("DlgVersionProperties") + (style == kVersionStyleExport ? QStringLiteral("_Export")
                                                                                : QStringLiteral("_Print"));
}

tDlgVersionProperties::tDlgVersionProperties(tZeitstudie* study, int style, bool viewOnly, QWidget* parent)
    : QDialog(parent), Study(study), Style(style), ViewOnly(viewOnly) {
  if (!study) throw EDevException(QStringLiteral("Ungültige Zeitstudieninstanz."), kRoutine);
  if (style != kVersionStylePrint && style != kVersionStyleExport)
    throw EDevException::CreateFmt(QStringLiteral("Ungültiger Dialogstil (%D)."), {style}, kRoutine);

  setObjectName(QStringLiteral("DlgVersionProperties"));
  setMinimumSize(530, 295);
  resize(600, 360);
  new TFormIni(this);

  auto* layout = new QVBoxLayout(this);
  TSetAP = new QTabBar(this);
  TSetAP->setObjectName(QStringLiteral("TSetAP"));
  TSetAP->setShape(QTabBar::RoundedNorth);
  // Many work places scroll in the tab bar instead of widening the options side, which would
  // squeeze the version list to its smallest width.
  TSetAP->setUsesScrollButtons(true);
  TSetAP->setExpanding(false);

  Splitter = new QSplitter(Qt::Horizontal, this);
  Splitter->setObjectName(QStringLiteral("Splitter"));
  // Together with the minimum widths of 101 and 201 this keeps either side from being collapsed to
  // nothing.
  Splitter->setChildrenCollapsible(false);
  layout->addWidget(Splitter, 1);

  VTVersions = new QTreeWidget(Splitter);
  VTVersions->setObjectName(QStringLiteral("VTVersions"));
  VTVersions->setColumnCount(2);
  VTVersions->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Typ/Format")});
  VTVersions->setRootIsDecorated(false);
  VTVersions->setSelectionMode(QAbstractItemView::SingleSelection);
  VTVersions->setEditTriggers(QAbstractItemView::NoEditTriggers);
  VTVersions->setMinimumWidth(101);
  VTVersions->setColumnWidth(0, 150);

  auto* right = new QWidget(Splitter);
  right->setMinimumWidth(201);
  auto* rightLayout = new QVBoxLayout(right);
  rightLayout->setContentsMargins(0, 0, 0, 0);
  PCtrlProperties = new QTabWidget(right);
  PCtrlProperties->setObjectName(QStringLiteral("PCtrlProperties"));
  rightLayout->addWidget(PCtrlProperties, 1);
  rightLayout->addWidget(TSetAP);
  Splitter->setStretchFactor(0, 1);
  Splitter->setStretchFactor(1, 1);
  // Half and half from the start, whatever the options side would like: the list shows its
  // two columns.
  Splitter->setSizes({300, 300});

  // Page "Meßpunkte".
  auto* mpPage = new QWidget(PCtrlProperties);
  // Tab order matters: this page is index 0 and the Ablaufabschnitte page index 1, which
  // ControlsToInfo stores as Page and InfoToControls restores.
  mpPage->setObjectName(QStringLiteral("TSheetMP"));
  auto* mpLayout = new QVBoxLayout(mpPage);
  QGroupBox* mpSort = Frame(QStringLiteral(" Sortierung nach "), mpPage);
  auto* mpSortLayout = new QVBoxLayout(mpSort);
  CBoxMPSort = new QComboBox(mpSort);
  CBoxMPSort->setObjectName(QStringLiteral("CBoxMPSort"));
  mpSortLayout->addWidget(CBoxMPSort);
  mpLayout->addWidget(mpSort);
  QGroupBox* mpView = Frame(QStringLiteral(" Darstellung "), mpPage);
  auto* mpViewLayout = new QVBoxLayout(mpView);
  CBoxMPUb = new QCheckBox(QStringLiteral("mit Unterbrechungen"), mpView);
  CBoxMPUb->setObjectName(QStringLiteral("CBoxMPUb"));
  mpViewLayout->addWidget(CBoxMPUb);
  mpLayout->addWidget(mpView);
  mpLayout->addStretch(1);
  PCtrlProperties->addTab(mpPage, QStringLiteral("Meßpunkte"));

  // Page "Ablaufabschnitte".
  auto* aaPage = new QWidget(PCtrlProperties);
  aaPage->setObjectName(QStringLiteral("TSheetAA"));
  auto* aaLayout = new QVBoxLayout(aaPage);
  QGroupBox* aaSort = Frame(QStringLiteral(" Sortierung nach "), aaPage);
  auto* aaSortLayout = new QVBoxLayout(aaSort);
  CBoxAASort = new QComboBox(aaSort);
  CBoxAASort->setObjectName(QStringLiteral("CBoxAASort"));
  aaSortLayout->addWidget(CBoxAASort);
  aaLayout->addWidget(aaSort);
  QGroupBox* zaKen = Frame(QStringLiteral(" Zeitartkennungen "), aaPage);
  auto* zaLayout = new QVBoxLayout(zaKen);
  ToolBarZAKen = new QToolBar(zaKen);
  ToolBarZAKen->setObjectName(QStringLiteral("ToolBarZAKen"));
  ActionSelectAll = new QAction(QStringLiteral("Alle &auswählen"), this);
  ActionSelectAll->setObjectName(QStringLiteral("ActionSelectAll"));
  ActionSelectNone = new QAction(QStringLiteral("Auswahl &löschen"), this);
  ActionSelectNone->setObjectName(QStringLiteral("ActionSelectNone"));
  ActionInvert = new QAction(QStringLiteral("Auswahl &invertieren"), this);
  ActionInvert->setObjectName(QStringLiteral("ActionInvert"));
  ActionSelectAll->setIcon(ActionIcon(0));
  ActionSelectNone->setIcon(ActionIcon(1));
  ActionInvert->setIcon(ActionIcon(2));
  ToolBarZAKen->setIconSize(QSize(16, 16));
  ToolBarZAKen->setToolButtonStyle(Qt::ToolButtonIconOnly);
  ToolBarZAKen->addAction(ActionSelectAll);
  ToolBarZAKen->addAction(ActionSelectNone);
  ToolBarZAKen->addAction(ActionInvert);
  zaLayout->addWidget(ToolBarZAKen);
  LViewZAKen = new QTreeWidget(zaKen);
  LViewZAKen->setObjectName(QStringLiteral("LViewZAKen"));
  LViewZAKen->setColumnCount(1);
  LViewZAKen->setHeaderLabels({QStringLiteral("Zeitartkennung")});
  LViewZAKen->setRootIsDecorated(false);
  // The request is answered at the connect below by popping up PopupZAKen.
  LViewZAKen->setContextMenuPolicy(Qt::CustomContextMenu);
  zaLayout->addWidget(LViewZAKen, 1);
  aaLayout->addWidget(zaKen, 1);
  PCtrlProperties->addTab(aaPage, QStringLiteral("Ablaufabschnitte"));
  // The menu shares the toolbar's three actions, so UpdateControls enables or disables both at
  // once.
  PopupZAKen = new QMenu(this);
  PopupZAKen->setObjectName(QStringLiteral("PopupZAKen"));
  PopupZAKen->addAction(ActionSelectAll);
  PopupZAKen->addAction(ActionSelectNone);
  PopupZAKen->addAction(ActionInvert);

  auto* bottom = new QHBoxLayout();
  CBoxEditProperties = new QCheckBox(QStringLiteral("allgemeine Einstellungen bearbeiten"), this);
  CBoxEditProperties->setObjectName(QStringLiteral("CBoxEditProperties"));
  bottom->addWidget(CBoxEditProperties);
  bottom->addStretch(1);
  BtnAction = new QPushButton(this);
  BtnAction->setObjectName(QStringLiteral("BtnAction"));
  BtnAction->setDefault(true);
  BtnCancel = new QPushButton(QStringLiteral("Abbrechen"), this);
  BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
  bottom->addWidget(BtnAction);
  bottom->addWidget(BtnCancel);
  layout->addLayout(bottom);

  // 1. Style.
  if (Style == kVersionStylePrint) {
    setWindowTitle(QStringLiteral("Formulare Drucken"));
    BtnAction->setText(QStringLiteral("Drucken"));
    // Only export style offers this box; UpdateControls enables it for a focused text-export
    // version.
    CBoxEditProperties->setVisible(false);
  } else {
    setWindowTitle(QStringLiteral("Daten exportieren"));
    BtnAction->setText(QStringLiteral("Export"));
  }
  // 2. View-only.
  if (ViewOnly) {
    // Hidden, so TreeDoubleClicked, which checks isHidden, does nothing either.
    BtnAction->setVisible(false);
    BtnCancel->setText(QStringLiteral("Schließen"));
  }

  // 3. Options, time kinds and the work-place tabs.
  Infos = std::make_unique<tVersionInfos>();
  if (tStammApp* app = StammApp()) app->LoadZeitarten();
  QStringList places;
  // One tab per name FillAPlatzListe returns; the tab for the study's current work place is then
  // found by CurrentWorkPlaceTab.
  Study->FillAPlatzListe(places, false);
  for (const QString& place : places) TSetAP->addTab(place);
  // shownTab_ is the tab whose work place the controls reflect; WorkPlaceTabChanged compares
  // against it.
  shownTab_ = CurrentWorkPlaceTab();
  if (shownTab_ >= 0) TSetAP->setCurrentIndex(shownTab_);

  // 4. Sort lists and the first page.
  FillSortList(CBoxMPSort);
  FillSortList(CBoxAASort);
  CBoxMPSort->setCurrentIndex(0);
  // Defaults until an info is loaded into the controls: progress times for Meßpunkte, sequence
  // numbers for Ablaufabschnitte.
  CBoxAASort->setCurrentIndex(1);
  PCtrlProperties->setCurrentIndex(0);

  // 5. The stored options.
  try {
    // Print style lists printing versions, export style text and database export versions.
    const std::vector<uint8_t> kinds = Style == kVersionStylePrint
                                           ? std::vector<uint8_t>{kFormularKindPrinting}
                                           : std::vector<uint8_t>{kFormularKindTextExport, kFormularKindDBExport};
    const tFreiesDeckblatt* deckblatt = Study->GetFreiesDeckblatt();
    // Without a free cover sheet in the study, kFreiesDeckblattClassID is used.
    Infos->Load(GetSectionName(Style), deckblatt ? deckblatt->GetClassID() : kFreiesDeckblattClassID, kinds);
  } catch (const Exception& e) {
    ShowError(QStringLiteral("Fehler beim Lesen der Einstellungen.") + kCR + e.Message());
  }

  // 6., 7. The class list and the tree.
  FillZAKenList();
  FillTree();

  // Signals are connected only after filling, so the steps above call no handler; setCurrentItem
  // in step 8 does run FocusChanged.
  connect(VTVersions, &QTreeWidget::currentItemChanged, this,
          [this](QTreeWidgetItem* current, QTreeWidgetItem* previous) { FocusChanged(current, previous); });
  connect(VTVersions, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int) { CheckChanged(item); });
  connect(VTVersions, &QTreeWidget::itemDoubleClicked, this, [this] { TreeDoubleClicked(); });
  // A double click toggles that class's check.
  connect(LViewZAKen, &QTreeWidget::itemDoubleClicked, this, [](QTreeWidgetItem* item, int) {
    item->setCheckState(0, item->checkState(0) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
  });
  connect(LViewZAKen, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& pos) { PopupZAKen->popup(LViewZAKen->viewport()->mapToGlobal(pos)); });
  connect(ActionSelectAll, &QAction::triggered, this, [this] { SelectAllClasses(); });
  connect(ActionSelectNone, &QAction::triggered, this, [this] { ClearClasses(); });
  connect(ActionInvert, &QAction::triggered, this, [this] { InvertClasses(); });
  connect(TSetAP, &QTabBar::currentChanged, this, [this](int index) { WorkPlaceTabChanged(index); });
  // accept and reject end in the overridden done, which saves the focused controls first.
  connect(BtnAction, &QPushButton::clicked, this, &QDialog::accept);
  connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);

  // 8. Export style: the chosen version is focused, else the first.
  if (Style == kVersionStyleExport) {
    // With no selected info the loop does not run and the first item becomes current; FocusChanged
    // then gets a null previous item, writes nothing, makes the new info the only selected one and
    // loads its options.
    const tVersionInfo* chosen = Infos->FirstSelected();
    for (int i = 0; chosen && i < VTVersions->topLevelItemCount(); ++i) {
      QTreeWidgetItem* item = VTVersions->topLevelItem(i);
      if (InfoOf(item) == chosen) {
        VTVersions->setCurrentItem(item);
        VTVersions->scrollToItem(item);
      }
    }
    if (!VTVersions->currentItem() && VTVersions->topLevelItemCount() > 0)
      VTVersions->setCurrentItem(VTVersions->topLevelItem(0));
  }
  // 9.
  UpdateControls();
}

// The focused controls are written first so SaveSettings also stores them when the dialog was
// never executed.
tDlgVersionProperties::~tDlgVersionProperties() {
  ControlsToInfo(FocusedInfo());
  SaveSettings();
}

void tDlgVersionProperties::SaveSettings() {
  try {
    std::unique_ptr<tBreloxIniFile> ini = CreateAppIniFile();
    // Without an ini file nothing is stored and no error is shown.
    if (!ini) return;
    // These older sections are erased on every save.
    for (const char* old : {"Dialog_Formulareinstellungen", "Dialog_FormulareinstellungenEx",
                            "Dialog_FormulareinstellungenDruck", "Dialog_FormulareinstellungenExport"})
      ini->EraseSection(QString::fromLatin1(old));
    // The section gets the versions' keys in place: unchanged lines stay as they are.
    platform::TIniSectionValues values;
    for (tVersionInfo* info : Infos->All()) values.WriteString(info->GetKey(), info->GetAsString());
    ini->WriteSectionValues(GetSectionName(Style), values.Lines());
    ini->UpdateFile();
  } catch (const Exception& e) {
    ShowError(QStringLiteral("Fehler beim Speichern der Einstellungen.") + kCR + e.Message());
  }
}

tVersionInfo* tDlgVersionProperties::InfoOf(QTreeWidgetItem* item) const {
  return item ? static_cast<tVersionInfo*>(item->data(0, kInfoRole).value<void*>()) : nullptr;
}

tVersionInfo* tDlgVersionProperties::FocusedInfo() const { return InfoOf(VTVersions->currentItem()); }

// Work places are numbered from 1; null entries are skipped and get no tab. Example: entries 1 and
// 3 present, 2 null, current entry 3 gives tab 1. Returns -1 when the current place is not found.
int tDlgVersionProperties::CurrentWorkPlaceTab() const {
  const tAPlatz* current = Study->GetAktAPlatz();
  tAPlatzListe& list = Study->GetAPlatzListe();
  for (int i = 1, tab = 0; i <= list.Count(); ++i) {
    const tAPlatz* ap = list.GetAPlatz(i);
    if (!ap) continue;
    if (ap == current) return tab;
    ++tab;
  }
  return -1;
}

// The list kind keys both the class names and the class word kept per kind in each info.
int tDlgVersionProperties::ListKind() const {
  const tAPlatz* ap = Study->GetAktAPlatz();
  return ap ? ap->GetZAListe() : 0;
}

// filling_ makes FocusChanged and CheckChanged ignore signals raised while the items are built.
void tDlgVersionProperties::FillTree() {
  filling_ = true;
  VTVersions->clear();
  for (tVersionInfo* info : Infos->All()) {
    tFormularVersion* version = info->GetVersion();
    auto* item = new QTreeWidgetItem(VTVersions);
    QString name;
    version->GetName(name);
    item->setText(0, name);
    QString format;
    // Column 1 shows the page format of a printing version, otherwise the owner's name, or stays
    // empty without an owner.
    if (const auto* printing = dynamic_cast<const tPrintingVersion*>(version)) printing->GetPageFormatStr(format);
    else if (version->Owner) version->Owner->GetName(format);
    item->setText(1, format);
    const int image = ImageIndexOf(version);
    item->setIcon(0, NodeIcon(image));
    item->setData(0, kImageRole, image);
    item->setData(0, kInfoRole, QVariant::fromValue<void*>(info));
    // Only print style gives nodes check boxes, taken from the info's Selected flag.
    if (Style == kVersionStylePrint) item->setCheckState(0, info->Selected ? Qt::Checked : Qt::Unchecked);
  }
  filling_ = false;
}

// Each shown class starts checked; InfoToControls later overwrites the checks from the focused
// info.
void tDlgVersionProperties::FillZAKenList() {
  LViewZAKen->clear();
  const int listKind = ListKind();
  for (uint8_t klasse = 0; klasse < kClassCount; ++klasse) {
    QString name;
    GetZAKlassenName(static_cast<uint8_t>(listKind), klasse, name);
    if (name.isEmpty()) continue;
    auto* item = new QTreeWidgetItem(LViewZAKen);
    item->setText(0, name);
    // The class number is stored because skipped classes leave gaps: if class 2 has no name, row 2
    // holds class 3.
    item->setData(0, kClassRole, static_cast<int>(klasse));
    item->setCheckState(0, Qt::Checked);
  }
}

void tDlgVersionProperties::ControlsToInfo(tVersionInfo* info) {
  if (!info) return;
  info->Page = PCtrlProperties->currentIndex() == 1;
  info->MPSortAblaufNr = CBoxMPSort->currentIndex() == 1;
  info->MPMitUnterbrechungen = CBoxMPUb->isChecked();
  info->AASortAblaufNr = CBoxAASort->currentIndex() == 1;
  uint16_t word = 0;
  for (int i = 0; i < LViewZAKen->topLevelItemCount(); ++i) {
    QTreeWidgetItem* item = LViewZAKen->topLevelItem(i);
    if (item->checkState(0) == Qt::Checked) BuildZAKenWord(static_cast<uint8_t>(item->data(0, kClassRole).toInt()), word);
  }
  // Stored under the current list kind only; the words of other kinds stay as they were, and with
  // no class checked the stored word is 0.
  info->SetZAKenWord(ListKind(), word);
}

void tDlgVersionProperties::InfoToControls(tVersionInfo* info) {
  if (!info) return;
  PCtrlProperties->setCurrentIndex(info->Page ? 1 : 0);
  CBoxMPSort->setCurrentIndex(info->MPSortAblaufNr ? 1 : 0);
  CBoxMPUb->setChecked(info->MPMitUnterbrechungen);
  CBoxAASort->setCurrentIndex(info->AASortAblaufNr ? 1 : 0);
  // The word is read for the current list kind, so after a tab switch the checks follow the new
  // work place's kind.
  const uint16_t word = info->GetZAKenWord(ListKind());
  for (int i = 0; i < LViewZAKen->topLevelItemCount(); ++i) {
    QTreeWidgetItem* item = LViewZAKen->topLevelItem(i);
    const bool on = CheckZAKenWord(static_cast<uint8_t>(item->data(0, kClassRole).toInt()), word);
    item->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
  }
}

void tDlgVersionProperties::UpdateControls() {
  tVersionInfo* focused = FocusedInfo();
  const bool hasFocus = focused != nullptr;
  // The && chain stops at hasFocus before focused is dereferenced.
  CBoxEditProperties->setEnabled(Style == kVersionStyleExport && hasFocus &&
                                 dynamic_cast<tTxtExportVersion*>(focused->GetVersion()) != nullptr);
  CBoxMPSort->setEnabled(hasFocus);
  CBoxAASort->setEnabled(hasFocus);
  CBoxMPUb->setEnabled(hasFocus);
  LViewZAKen->setEnabled(hasFocus);
  ActionSelectAll->setEnabled(hasFocus);
  ActionSelectNone->setEnabled(hasFocus);
  ActionInvert->setEnabled(hasFocus);
  // Print style needs at least one checked version, whatever has focus; export needs a focused
  // info with a version.
  if (Style == kVersionStylePrint) BtnAction->setEnabled(Infos->SelectedCount() > 0);
  else BtnAction->setEnabled(hasFocus && focused->GetVersion() != nullptr);
}

void tDlgVersionProperties::FocusChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous) {
  if (filling_) return;
  // The previous info is written before the current one is loaded, otherwise edits made for it
  // would be lost.
  ControlsToInfo(InfoOf(previous));
  tVersionInfo* info = InfoOf(current);
  // In export style the focused version becomes the only selected one.
  if (Style == kVersionStyleExport && info) Infos->SelectOnly(info);
  InfoToControls(info);
  UpdateControls();
}

void tDlgVersionProperties::CheckChanged(QTreeWidgetItem* item) {
  if (filling_ || Style != kVersionStylePrint) return;
  // Keeps Selected in step with the check box; UpdateControls then enables the print button once
  // one version is checked.
  if (tVersionInfo* info = InfoOf(item)) info->Selected = item->checkState(0) == Qt::Checked;
  UpdateControls();
}

void tDlgVersionProperties::TreeDoubleClicked() {
  // Double click is a shortcut for Export; view-only or a disabled button makes it do nothing.
  if (Style == kVersionStyleExport && BtnAction->isEnabled() && !BtnAction->isHidden()) BtnAction->click();
}

void tDlgVersionProperties::WorkPlaceTabChanged(int index) {
  if (index == shownTab_ || index < 0) return;
  // The change is taken back until the study has switched to that work place.
  TSetAP->blockSignals(true);
  TSetAP->setCurrentIndex(shownTab_);
  TSetAP->blockSignals(false);
  // Saved under the old list kind, before the study switches.
  ControlsToInfo(FocusedInfo());
  // The study numbers work places from 1; if it refuses, the tab bar stays on the old tab and
  // nothing else changes.
  if (!Study->SelectAPlatzIndex(index + 1, false)) return;
  shownTab_ = index;
  TSetAP->blockSignals(true);
  TSetAP->setCurrentIndex(index);
  TSetAP->blockSignals(false);
  // The new work place may have another list kind, so classes are refilled and the focused info's
  // word for that kind is loaded.
  FillZAKenList();
  InfoToControls(FocusedInfo());
  UpdateControls();
}

// Class actions only set checks; the word is built later by ControlsToInfo.
void tDlgVersionProperties::SelectAllClasses() {
  for (int i = 0; i < LViewZAKen->topLevelItemCount(); ++i) LViewZAKen->topLevelItem(i)->setCheckState(0, Qt::Checked);
}

void tDlgVersionProperties::ClearClasses() {
  for (int i = 0; i < LViewZAKen->topLevelItemCount(); ++i)
    LViewZAKen->topLevelItem(i)->setCheckState(0, Qt::Unchecked);
}

void tDlgVersionProperties::InvertClasses() {
  for (int i = 0; i < LViewZAKen->topLevelItemCount(); ++i) {
    QTreeWidgetItem* item = LViewZAKen->topLevelItem(i);
    item->setCheckState(0, item->checkState(0) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
  }
}

// The focused controls are saved before closing, so a caller reading GetVersionInfos after exec
// sees them.
void tDlgVersionProperties::done(int result) {
  ControlsToInfo(FocusedInfo());
  QDialog::done(result);
}

void tDlgVersionProperties::showEvent(QShowEvent* event) {
  if (tBreloxApp* app = BreloxApp()) app->AdjustFormFont(this);
  QDialog::showEvent(event);
}
