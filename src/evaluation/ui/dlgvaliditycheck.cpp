/*
 * Builds the two plausibility-check dialogs and their modal entry points. The options dialog maps
 * its five check boxes to the low five bits of an options byte, bit 0 first, and reads them back
 * the same way. The result dialog keeps its own copy of that byte, runs ValidityCheck on the
 * study's current work place into its own info list and shows one model row per hint. Changing the
 * tab selects that work place in the study and runs the check again; the Einstellungen button
 * opens the options dialog and runs the check again only on OK. Both Show functions catch
 * std::exception, report it through ShowError and return false.
 */
#include "evaluation/ui/dlgvaliditycheck.h"

#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStringList>
#include <QTabBar>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>

#include "base/lang/languagetexts.h"
#include "base/lang/messages.h"
#include "base/stream/exceptions.h"
#include "base/ui/formini.h"
#include "base/ui/formwidth.h"
#include "frame/breloxapp.h"
#include "study/aplatz.h"
#include "study/aplatzliste.h"
#include "study/zeitstudie.h"

namespace {

// Parent for the modal dialogs; without an application object the dialogs get no parent.
QWidget* mainForm() { return BreloxApp() ? BreloxApp()->GetMainForm() : nullptr; }

QString exceptionText(const std::exception& e) {
  // The project's own exceptions carry their text in Message(); any other std::exception falls
  // back to what(), read in the local 8-bit encoding.
  if (const auto* own = dynamic_cast<const Exception*>(&e)) return own->Message();
  return QString::fromLocal8Bit(e.what());
}

}  // namespace

// ------------------------------------------------------------------ options

tDlgValidityCheckOptions::tDlgValidityCheckOptions(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("DlgValidityCheckOptions"));
  setWindowTitle(QStringLiteral("Einstellungen Plausibilitätskontrolle"));
  auto* layout = new QVBoxLayout(this);

  auto* toolBar = new QToolBar(this);
  ActionSelectAll = toolBar->addAction(QStringLiteral("alle auswählen"));
  ActionSelectAll->setObjectName(QStringLiteral("ActionSelectAll"));
  ActionDeselectAll = toolBar->addAction(QStringLiteral("alle abwählen"));
  ActionDeselectAll->setObjectName(QStringLiteral("ActionDeselectAll"));
  layout->addWidget(toolBar);

  LblPruefen = new QLabel(QStringLiteral("Zeitstudien auf folgende logische Fehler prüfen"), this);
  layout->addWidget(LblPruefen);
  auto makeBox = [&](const char* name, const QString& text) {
    auto* b = new QCheckBox(text, this);
    b->setObjectName(QString::fromLatin1(name));
    layout->addWidget(b);
    return b;
  };
  // The boxes are created in the bit order that box() uses, so the layout shows bit 0 first and
  // bit 4 last.
  CBoxMPLGUnequal100 = makeBox("CBoxMPLGUnequal100",
                               QStringLiteral("Leistungsgrad ungleich 100% bei unbeeinflußbaren Tätigkeiten"));
  CBoxMPLGInvalid = makeBox("CBoxMPLGInvalid", QStringLiteral("Leistungsgrad kleiner 70% oder größer 160%"));
  CBoxAANoTimeType = makeBox("CBoxAANoTimeType", QStringLiteral("Ablaufabschnitt enthält keine Zeitart"));
  CBoxAANoEFGValues =
      makeBox("CBoxAANoEFGValues", QStringLiteral("Ablaufabschnitt auf fehlende Einflußgrößenwerte prüfen"));
  CBoxParametersChanged = makeBox("CBoxParametersChanged", QStringLiteral("Zuschläge auf Änderungen prüfen"));

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  BtnOK = new QPushButton(QStringLiteral("OK"), this);
  BtnOK->setObjectName(QStringLiteral("BtnOK"));
  BtnOK->setDefault(true);
  BtnCancel = new QPushButton(QStringLiteral("Abbrechen"), this);
  BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
  buttons->addWidget(BtnOK);
  buttons->addWidget(BtnCancel);
  layout->addLayout(buttons);

  connect(BtnOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
  // 0x1F has bits 0 to 4 set, so every one of the five boxes is ticked; 0 clears them all.
  connect(ActionSelectAll, &QAction::triggered, this, [this] { SetOptions(0x1F); });
  connect(ActionDeselectAll, &QAction::triggered, this, [this] { SetOptions(0); });
}

// Maps a bit position to its check box; any bit above 3 yields CBoxParametersChanged, so callers
// stay within 0..4 to keep the mapping one to one.
QCheckBox* tDlgValidityCheckOptions::box(int bit) const {
  switch (bit) {
    case 0: return CBoxMPLGUnequal100;
    case 1: return CBoxMPLGInvalid;
    case 2: return CBoxAANoTimeType;
    case 3: return CBoxAANoEFGValues;
    default: return CBoxParametersChanged;
  }
}

void tDlgValidityCheckOptions::SetOptions(uint8_t options) {
  // Bits above bit 4 are ignored. Example: 0x05 ticks the boxes of bits 0 and 2 and clears the
  // other three.
  for (int bit = 0; bit < 5; ++bit) box(bit)->setChecked((options >> bit) & 1);
}

uint8_t tDlgValidityCheckOptions::GetOptions() const {
  // Starting from zero, the result holds only the five box bits; its upper three bits are always
  // clear, whatever SetOptions received.
  uint8_t options = 0;
  for (int bit = 0; bit < 5; ++bit)
    if (box(bit)->isChecked()) options |= static_cast<uint8_t>(1 << bit);
  return options;
}

void tDlgValidityCheckOptions::showEvent(QShowEvent* event) {
  // The form font is adjusted before the base show, so the dialog appears with it.
  if (BreloxApp()) BreloxApp()->AdjustFormFont(this);
  QDialog::showEvent(event);
}

bool ShowValidityCheckOptionsDialog(uint8_t& options) {
  try {
    tDlgValidityCheckOptions dlg(mainForm());
    dlg.SetOptions(options);
    // On cancel the caller's options stay untouched.
    if (dlg.exec() != QDialog::Accepted) return false;
    options = dlg.GetOptions();
    return true;
  } catch (const std::exception& e) {
    // The exception text follows the fixed heading after a carriage return.
    ShowError(QStringLiteral("Fehler bei der Anzeige des Dialogs (Einstellungen Plausibilitätskontrolle).\r") +
              exceptionText(e));
    return false;
  }
}

// ------------------------------------------------------------------ result

tDlgValidityCheck::tDlgValidityCheck(tZeitstudie* studie, uint8_t options, uint8_t style, int32_t aplatzNr,
                                     QWidget* parent)
    : QDialog(parent), Studie(studie), Style(style), Options(options) {
  // The study is used by the tab setup and by every Refresh, so a null study is refused before any
  // widget is built.
  if (!studie)
    throw EDevException(QStringLiteral("Ungültige Zeitstudieninstanz."), QStringLiteral("tDlgValidityCheck.Create"));
  setObjectName(QStringLiteral("DlgValidityCheck"));
  setMinimumSize(370, 320);
  new TFormIni(this);  // keeps the window's size and position
  Infos = std::make_unique<tValidityCheckInfos>();

  auto* layout = new QVBoxLayout(this);
  TabSet = new QTabBar(this);
  TabSet->setObjectName(QStringLiteral("TabSet"));
  layout->addWidget(TabSet);
  PanelHinweise = new QLabel(this);
  PanelHinweise->setObjectName(QStringLiteral("PanelHinweise"));
  layout->addWidget(PanelHinweise);
  VTInfos = new QTreeView(this);
  VTInfos->setObjectName(QStringLiteral("VTInfos"));
  VTInfos->setRootIsDecorated(false);
  VTInfos->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Three columns: data kind, section or point number, hint text; the first two take their
  // contents' width.
  Model = new QStandardItemModel(0, 3, this);
  VTInfos->setModel(Model);
  VTInfos->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
  VTInfos->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
  layout->addWidget(VTInfos, 1);

  auto* buttons = new QHBoxLayout;
  BtnEinstellungen = new QPushButton(this);
  BtnEinstellungen->setObjectName(QStringLiteral("BtnEinstellungen"));
  buttons->addWidget(BtnEinstellungen);
  buttons->addStretch();
  BtnOK = new QPushButton(this);
  BtnOK->setObjectName(QStringLiteral("BtnOK"));
  BtnCancel = new QPushButton(this);
  BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
  buttons->addWidget(BtnOK);
  buttons->addWidget(BtnCancel);
  layout->addLayout(buttons);

  // Style is a bit set; without kVCStyleOK only the cancel button stays, and SetTexts labels it as
  // a close button.
  BtnEinstellungen->setVisible(Style & kVCStyleEinstellungen);
  BtnOK->setVisible(Style & kVCStyleOK);
  connect(BtnOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(BtnEinstellungen, &QPushButton::clicked, this, &tDlgValidityCheck::ShowOptions);

  // One tab per work place, in list order; the tab of the asked work place is chosen.
  QStringList namen;
  Studie->FillAPlatzListe(namen, false);
  for (const QString& n : namen) TabSet->addTab(n);
  tAPlatzListe& liste = Studie->GetAPlatzListe();
  int index = -1;
  // The list is 1-based and the tabs 0-based, so entry i belongs to tab i - 1. With aplatzNr -1
  // the current work place is searched, otherwise the one with that number; e.g. aplatzNr 7 held
  // by the third entry selects tab 2.
  for (int i = 1; i <= liste.Count(); ++i) {
    tAPlatz* ap = liste.GetAPlatz(i);
    if (!ap) continue;
    if (aplatzNr == -1 ? ap == Studie->GetAktAPlatz() : ap->GetNr() == aplatzNr) {
      index = i - 1;
      break;
    }
  }
  // When no entry matches, the tab bar keeps its own default choice and the study's current work
  // place is left as it is.
  if (index >= 0) {
    TabSet->setCurrentIndex(index);
    // The study is switched only when the chosen work place is not already current, so the check
    // below runs on the work place the tab shows.
    if (Studie->GetAktAPlatz() != liste.GetAPlatz(index + 1)) Studie->SelectAPlatzIndex(index + 1, false);
  }
  // The last accepted tab, used by TabChanged to go back when the study refuses a switch.
  TabIndex = TabSet->currentIndex();
  // Connected only after the initial selection, so the setup does not trigger TabChanged and an
  // extra Refresh.
  connect(TabSet, &QTabBar::currentChanged, this, &tDlgValidityCheck::TabChanged);

  SetTexts();
  Refresh();
}

tDlgValidityCheck::~tDlgValidityCheck() = default;

void tDlgValidityCheck::SetTexts() {
  setWindowTitle(GetLanguageText(2549));
  PanelHinweise->setText(QStringLiteral("Hinweise"));
  Model->setHorizontalHeaderLabels(
      {QStringLiteral("Datenart"), QStringLiteral("AA- / MP-Nr"), QStringLiteral("Hinweis")});
  BtnEinstellungen->setText(QStringLiteral("Einstellungen"));
  if (Style & kVCStyleOK) {
    BtnOK->setText(QStringLiteral("OK"));
    BtnCancel->setText(QStringLiteral("Abbrechen"));
  } else {
    BtnCancel->setText(QStringLiteral("Schließen"));
  }
}

void tDlgValidityCheck::Refresh() {
  // Cleared each time, so hints of an earlier work place or earlier options never remain.
  Infos->Clear();
  ValidityCheck(Studie, Infos.get(), kVCAktuellerAPlatz, Options);
  // An empty result gets one kVCKeineFehler entry with zero numbers, so the tree always shows at
  // least one row.
  if (Infos->Count() == 0) Infos->AddHint(0, 0, 0, kVCKeineFehler);
  Model->removeRows(0, Model->rowCount());
  for (int i = 0; i < Infos->Count(); ++i) {
    const tValidityCheckInfo* info = Infos->Info(i);
    QString hinweis;
    GetValidityCheckHint(info->Typ, hinweis);
    QList<QStandardItem*> row;
    // These two hints refer to no section or point, so only the hint text is shown, in the first
    // column.
    if (info->Typ == kVCKeineFehler || info->Typ == kVCParameterGeaendert) {
      row = {new QStandardItem(hinweis), new QStandardItem(), new QStandardItem()};
    } else {
      QString art;
      GetValidityCheckDataType(info->Typ, art);
      // The two Leistungsgrad hints show the number alone; the others join number and remark
      // number with a dot, e.g. Nr 4 with BemerkungNr 2 gives "4.2".
      const QString nr = (info->Typ == kVCLGUngleich100 || info->Typ == kVCLGUngueltig)
                             ? QString::number(info->Nr)
                             : QString::number(info->Nr) + QLatin1Char('.') + QString::number(info->BemerkungNr);
      row = {new QStandardItem(art), new QStandardItem(nr), new QStandardItem(hinweis)};
    }
    Model->appendRow(row);
  }
  // Each refill may bring longer hints, so the width is fitted again.
  FitColumns();
}

void tDlgValidityCheck::FitColumns() {
  // The first columns take their contents' width, the hint column the rest; the dialog grows
  // until the hint column holds its longest hint, as far as the screen allows.
  WidenShownForm(this, MissingColumnWidth(VTInfos));
}

void tDlgValidityCheck::showEvent(QShowEvent* event) {
  // Refresh in the constructor ran before the dialog was shown, so the columns are fitted once
  // more now that it is shown.
  QDialog::showEvent(event);
  FitColumns();
}

void tDlgValidityCheck::TabChanged(int index) {
  // QTabBar reports -1 when it has no current tab; there is no work place to select then.
  if (index < 0) return;
  if (!Studie->SelectAPlatzIndex(index + 1, false)) {
    // The blocker keeps the restoring setCurrentIndex from re-entering TabChanged; the tab snaps
    // back and the hints stay those of the last accepted work place.
    const QSignalBlocker block(TabSet);
    TabSet->setCurrentIndex(TabIndex);
    return;
  }
  TabIndex = index;
  Refresh();
}

void tDlgValidityCheck::ShowOptions() {
  // Options changes in place only on OK, and only then the check runs again with the new rules.
  if (ShowValidityCheckOptionsDialog(Options)) Refresh();
}

bool ShowValidityCheckDialog(tZeitstudie* studie, uint8_t& options, uint8_t style, int32_t aplatzNr) {
  try {
    tDlgValidityCheck dlg(studie, options, style, aplatzNr, mainForm());
    const bool ok = dlg.exec() == QDialog::Accepted;
    // Options is handed back on cancel too, since the Einstellungen button may have changed it
    // while the dialog was open.
    options = dlg.GetOptions();
    return ok;
  } catch (const std::exception& e) {
    // A null study thrown by the constructor also ends here, as an error message and false.
    ShowError(QStringLiteral("Fehler bei der Anzeige des Dialogs (Plausibilitätskontrolle).\r") + exceptionText(e));
    return false;
  }
}
