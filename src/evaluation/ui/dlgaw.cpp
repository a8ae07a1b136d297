/*
 * Evaluates one workplace of a time study and shows the result: a tab per workplace, label grids
 * whose texts come from BelegeAWFelder, a study-data box with a cycle-definition combo, and an
 * outlier list. The constructor builds the widgets, then runs Auswerten and BelegeFelder.
 * Auswerten fills the shared Auswertung and Material and the workplace's accumulators, and
 * BelegeFelder turns those into label texts. A tab or cycle change re-evaluates and refills. The
 * menu items open charts or sub-dialogs, after which FolgeAPlatz moves the tab if the study's
 * current workplace changed meanwhile.
 */
#include "evaluation/ui/dlgaw.h"

#include <QAbstractListModel>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStringList>
#include <QTabBar>
#include <QTreeView>
#include <QVBoxLayout>

#include "base/lang/languagetexts.h"
#include "base/lang/messages.h"
#include "base/settings/tedisplaysettings.h"
#include "base/stream/exceptions.h"
#include "base/text/delphiformat.h"
#include "evaluation/auswertungswerte.h"
#include "evaluation/druckrechte.h"
#include "evaluation/zeitcharts.h"
#include "evaluation/ui/dlgvz.h"
#include "evaluation/ui/dlgzaanalyse.h"
#include "frame/breloxapp.h"
#include "masterdata/einstkalk.h"
#include "masterdata/transferable.h"
#include "study/aplatz.h"
#include "study/aplatzliste.h"
#include "study/studyaccess.h"
#include "study/ui/unitcombobox.h"
#include "study/zeitstudie.h"
#include "study/zyklusdefinition.h"
#include "platform/messagepresenter.h"

namespace {

// Used both as the dialog's help property and for the text the help button shows.
constexpr int kHelpContext = 23100;

// Own exceptions give their Message; any other std::exception falls back to what() read in the
// local 8-bit encoding.
QString exceptionText(const std::exception& e) {
  if (const auto* own = dynamic_cast<const Exception*>(&e)) return own->Message();
  return QString::fromLocal8Bit(e.what());
}

// The monospace style hint lets Qt fall back to some fixed-width font when Courier New is missing,
// so value and percentage columns still line up.
QFont Festbreite() {
  QFont f(QStringLiteral("Courier New"));
  f.setStyleHint(QFont::Monospace);
  return f;
}

}  // namespace

// The outlier list box: its lines come from the dialog, its header is text 2255.
class TDlgAW::AusrModel : public QAbstractListModel {
 public:
  // Holds no lines of its own: every call reads the dialog's current Ausreisser, so replacing that
  // list only needs Neu.
  explicit AusrModel(TDlgAW* dlg) : QAbstractListModel(dlg), dlg_(dlg) {}
  int rowCount(const QModelIndex& parent) const override {
    // A flat list: a valid parent or a missing outlier list gives zero rows.
    return parent.isValid() || !dlg_->Ausreisser ? 0 : dlg_->Ausreisser->Count();
  }
  QVariant data(const QModelIndex& index, int role) const override {
    if (role != Qt::DisplayRole || !index.isValid()) return {};
    return dlg_->AusrListboxGetItem(index.row());
  }
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (section != 0 || orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    return GetLanguageText(2255);
  }
  // An empty reset makes the view ask rowCount and data again after Ausreisser was replaced.
  void Neu() {
    beginResetModel();
    endResetModel();
  }

 private:
  TDlgAW* dlg_;
};

// A null study throws before any widget is built.
TDlgAW::TDlgAW(tZeitstudie* studie, QWidget* owner) : QDialog(owner), Studie(studie) {
  if (!studie) throw EDevException(QStringLiteral("Ungültige Zeitstudieninstanz."), QStringLiteral("TDlgAW.Create"));
  setObjectName(QStringLiteral("DlgAW"));
  setProperty("helpContext", kHelpContext);

  // ---- menu
  AWMenu = new QMenuBar(this);
  AWMenu->setObjectName(QStringLiteral("AWMenu"));
  // Keeps the menu inside the dialog instead of moving it to a platform menu bar.
  AWMenu->setNativeMenuBar(false);
  // Entries are created without text (SetTexts sets it) and named so they can be found by object
  // name.
  auto action = [this](QMenu* menu, const char* name, void (TDlgAW::*handler)()) {
    QAction* a = menu->addAction(QString());
    a->setObjectName(QString::fromLatin1(name));
    connect(a, &QAction::triggered, this, handler);
    return a;
  };
  Uebersicht1 = AWMenu->addMenu(QString());
  Uebersicht1->setObjectName(QStringLiteral("Uebersicht1"));
  Zeitanteile1 = Uebersicht1->addMenu(QString());
  Zeitanteile1->setObjectName(QStringLiteral("Zeitanteile1"));
  IstZeiten1 = action(Zeitanteile1, "IstZeiten1", &TDlgAW::IstZeiten1Click);
  Sollzeiten1 = action(Zeitanteile1, "Sollzeiten1", &TDlgAW::Sollzeiten1Click);
  SZBZMAK1 = action(Zeitanteile1, "SZBZMAK1", &TDlgAW::SZBZMAK1Click);
  Zeitanteile1->addSeparator();
  MItemti = action(Zeitanteile1, "MItemti", &TDlgAW::MItemtiClick);
  MItemtg = action(Zeitanteile1, "MItemtg", &TDlgAW::MItemtgClick);
  ZAAnteile1 = AWMenu->addMenu(QString());
  ZAAnteile1->setObjectName(QStringLiteral("ZAAnteile1"));
  MitNZZeiten1 = action(ZAAnteile1, "MitNZZeiten1", &TDlgAW::MitNZZeiten1Click);
  OhneNZZeiten1 = action(ZAAnteile1, "OhneNZZeiten1", &TDlgAW::OhneNZZeiten1Click);
  Verteilzeiten1 = AWMenu->addMenu(QString());
  Verteilzeiten1->setObjectName(QStringLiteral("Verteilzeiten1"));
  Auswertung1 = action(Verteilzeiten1, "Auswertung1", &TDlgAW::Auswertung1Click);
  ZAAnalyse1 = action(Verteilzeiten1, "ZAAnalyse1", &TDlgAW::ZAAnalyse1Click);

  auto* layout = new QVBoxLayout(this);
  layout->setMenuBar(AWMenu);
  APTabSet = new QTabBar(this);
  APTabSet->setObjectName(QStringLiteral("APTabSet"));
  layout->addWidget(APTabSet);

  // ---- the value boxes: caption, second caption, value and percentage per row
  static const char* const kBoxNamen[kAWBoxen] = {"GroupBox1", "GroupBox2", "GroupBox3", "GroupBox4", "GroupBox5"};
  const QFont fest = Festbreite();
  for (int b = 0; b < kAWBoxen; ++b) {
    GroupBox[b] = new QGroupBox(this);
    GroupBox[b]->setObjectName(QString::fromLatin1(kBoxNamen[b]));
    auto* grid = new QGridLayout(GroupBox[b]);
    grid->setVerticalSpacing(1);
    // Each box gets one four-label row per entry of kAWZeilen; columns 2 and 3 use the fixed font,
    // right-aligned, so numbers align.
    Zellen[b].resize(static_cast<size_t>(kAWZeilen[b]));
    for (int r = 0; r < kAWZeilen[b]; ++r) {
      for (int c = 0; c < 4; ++c) {
        auto* l = new QLabel(GroupBox[b]);
        l->setObjectName(QStringLiteral("Label%1_%2_%3").arg(b + 1).arg(r + 1).arg(c + 1));
        if (c >= 2) {
          l->setFont(fest);
          l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        }
        grid->addWidget(l, r, c);
        Zellen[b][static_cast<size_t>(r)][static_cast<size_t>(c)] = l;
      }
    }
    // The stretch row after the last grid row keeps the rows packed at the top of the box.
    grid->setRowStretch(kAWZeilen[b], 1);
  }
  // The hint sits in the basic-times box one row after row kAWZeilen[0] and spans all four
  // columns.
  LabelHinweis = new QLabel(GroupBox[awbGrundzeiten]);
  LabelHinweis->setObjectName(QStringLiteral("LabelHinweis"));
  LabelHinweis->setWordWrap(true);
  static_cast<QGridLayout*>(GroupBox[awbGrundzeiten]->layout())->addWidget(LabelHinweis, kAWZeilen[0] + 1, 0, 1, 4);

  GroupBox6 = new QGroupBox(this);
  GroupBox6->setObjectName(QStringLiteral("GroupBox6"));
  auto* g6 = new QGridLayout(GroupBox6);
  LabelDatei = new QLabel(GroupBox6);
  LabelDatei->setObjectName(QStringLiteral("LabelDatei"));
  LabelZyklus = new QLabel(GroupBox6);
  LabelZyklus->setObjectName(QStringLiteral("LabelZyklus"));
  Zykluscombo = new QComboBox(GroupBox6);
  Zykluscombo->setObjectName(QStringLiteral("Zykluscombo"));
  LabelEps = new QLabel(GroupBox6);
  LabelEps->setObjectName(QStringLiteral("LabelEps"));
  LabelEpsWert = new QLabel(GroupBox6);
  LabelEpsWert->setObjectName(QStringLiteral("LabelEpsWert"));
  LabelLG = new QLabel(GroupBox6);
  LabelLG->setObjectName(QStringLiteral("LabelLG"));
  LabelLGWert = new QLabel(GroupBox6);
  LabelLGWert->setObjectName(QStringLiteral("LabelLGWert"));
  g6->addWidget(LabelDatei, 0, 0, 1, 2);
  g6->addWidget(LabelZyklus, 1, 0);
  g6->addWidget(Zykluscombo, 1, 1);
  g6->addWidget(LabelEps, 2, 0);
  g6->addWidget(LabelEpsWert, 2, 1);
  g6->addWidget(LabelLG, 3, 0);
  g6->addWidget(LabelLGWert, 3, 1);

  LabelAusreisser = new QLabel(this);
  LabelAusreisser->setObjectName(QStringLiteral("LabelAusreisser"));
  AusrListbox = new QTreeView(this);
  AusrListbox->setObjectName(QStringLiteral("AusrListbox"));
  AusrListbox->setRootIsDecorated(false);
  AusrListbox->setUniformRowHeights(true);
  AusrListbox->setFont(fest);
  AusrListbox->setEditTriggers(QAbstractItemView::NoEditTriggers);
  AusrListModel = new AusrModel(this);
  AusrListbox->setModel(AusrListModel);

  // Left: basic times; middle: setup, activities and their parts; right: results and study data.
  auto* spalten = new QHBoxLayout;
  spalten->addWidget(GroupBox[awbGrundzeiten]);
  auto* mitte = new QVBoxLayout;
  mitte->addWidget(GroupBox[awbRuestzeiten]);
  mitte->addWidget(GroupBox[awbHauptNeben]);
  mitte->addWidget(GroupBox[awbTeilzeiten]);
  spalten->addLayout(mitte);
  auto* rechts = new QVBoxLayout;
  rechts->addWidget(GroupBox[awbErgebnis]);
  rechts->addWidget(GroupBox6);
  spalten->addLayout(rechts);
  layout->addLayout(spalten);
  layout->addWidget(LabelAusreisser);
  // Stretch 1 gives the outlier list all spare height.
  layout->addWidget(AusrListbox, 1);

  auto* unten = new QHBoxLayout;
  ZEcombo = new QComboBox(this);
  ZEcombo->setObjectName(QStringLiteral("ZEcombo"));
  // This caption is fixed and not replaced by SetTexts.
  CBoxPrintingUnit = new QCheckBox(QStringLiteral("Einheit Ausdrucke"), this);
  CBoxPrintingUnit->setObjectName(QStringLiteral("CBoxPrintingUnit"));
  CancelBtn = new QPushButton(this);
  CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
  HelpBtn = new QPushButton(this);
  HelpBtn->setObjectName(QStringLiteral("HelpBtn"));
  unten->addWidget(ZEcombo);
  unten->addWidget(CBoxPrintingUnit);
  unten->addStretch();
  unten->addWidget(CancelBtn);
  unten->addWidget(HelpBtn);
  layout->addLayout(unten);
  // The close button closes as OK.
  CancelBtn->setDefault(true);
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::accept);
  connect(HelpBtn, &QPushButton::clicked, this, [] {
    ShowInfo(platform::NoHelpFileText(kHelpContext));
  });

  // ---- contents
  BelegeAusrCol();
  QStringList namen;
  Studie->FillAPlatzListe(namen, true);
  for (const QString& n : namen) APTabSet->addTab(n);
  // The study's index is 1-based and the tabs are 0-based. For example, data index 3 selects tab
  // 2, and 0 is clamped to tab 0.
  if (APTabSet->count() > 0) APTabSet->setCurrentIndex(std::max(0, Studie->GetAktAPlatzDatenIndex() - 1));
  // TabIndex is the last tab the study accepted; APTabSetChange returns to it when a change is
  // refused.
  TabIndex = APTabSet->currentIndex();
  // Must run after every label exists, because BelegeFelder clears exactly the labels collected
  // here.
  uebertrageLabel();
  SetTexts();
  FillComboBoxUnit(ZEcombo, false);
  SetComboBoxUnit(ZEcombo, static_cast<uint16_t>(TeDisplaySettings().teeinheit));
  LabelDatei->setText(Studie->GetDateinameKurz());
  BelegeZyklusCombo();
  // The fill is reset and redone before Auswerten reads the workplace list.
  Studie->GetAPlatzListe().ResetLGAuffuellen();
  Studie->GetAPlatzListe().LGAuffuellen();
  Auswerten();
  BelegeFelder();

  // Connected only now, so the initial setCurrentIndex and combo filling do not re-run the
  // evaluation.
  connect(APTabSet, &QTabBar::currentChanged, this, &TDlgAW::APTabSetChange);
  connect(Zykluscombo, &QComboBox::currentIndexChanged, this, &TDlgAW::ZykluscomboChange);
}

TDlgAW::~TDlgAW() = default;

void TDlgAW::showEvent(QShowEvent* event) {
  // The application's font adjustment is applied only when an application object exists, and
  // before the base class shows the dialog.
  if (BreloxApp()) BreloxApp()->AdjustFormFont(this);
  QDialog::showEvent(event);
}

// LabelTabelle lists all grid labels plus the hint and the two study-data value pairs; a label
// left out would keep stale text across refills.
void TDlgAW::uebertrageLabel() {
  LabelTabelle.clear();
  for (int b = 0; b < kAWBoxen; ++b)
    for (const auto& zeile : Zellen[b])
      for (QLabel* l : zeile) LabelTabelle.push_back(l);
  for (QLabel* l : {LabelHinweis, LabelEps, LabelEpsWert, LabelLG, LabelLGWert}) LabelTabelle.push_back(l);
}

void TDlgAW::SetTexts() {
  setWindowTitle(GetLanguageText(1550));
  Uebersicht1->setTitle(GetLanguageText(2243));
  Zeitanteile1->setTitle(GetLanguageText(2244));
  IstZeiten1->setText(GetLanguageText(2245));
  Sollzeiten1->setText(GetLanguageText(2246));
  SZBZMAK1->setText(GetLanguageText(2253));
  MItemti->setText(QStringLiteral("ti-Anteile..."));
  MItemtg->setText(QStringLiteral("tg-Anteile..."));
  ZAAnteile1->setTitle(GetLanguageText(2248));
  MitNZZeiten1->setText(GetLanguageText(2249));
  OhneNZZeiten1->setText(GetLanguageText(2252));
  Verteilzeiten1->setTitle(GetLanguageText(2250));
  Auswertung1->setText(QStringLiteral("Auswertung"));
  ZAAnalyse1->setText(QStringLiteral("ZA-Analyse"));
  GroupBox6->setTitle(GetLanguageText(2259));
  LabelAusreisser->setText(GetLanguageText(2254));
  LabelZyklus->setText(GetLanguageText(2260));
  CancelBtn->setText(GetLanguageText(43));
  HelpBtn->setText(GetLanguageText(44));
  // Makes the view fetch the header text 2255 again.
  AusrListModel->headerDataChanged(Qt::Horizontal, 0, 0);
}

// The combo's first entry and the field captions are language texts too, so both are rebuilt.
void TDlgAW::LanguageProjectEditorCompiled() {
  SetTexts();
  BelegeZyklusCombo();
  BelegeFelder();
}

// Fills the evaluation for the current workplace position, then sums the accumulators without
// marked points; Material is filled only when the study has a time-type list.
void TDlgAW::Auswerten() {
  FillAuswertungAP(Studie, Studie->GetAktAPlatzPos(), Auswertung);
  SumZAZeiten(Studie->GetAktAPlatz(), false, false);
  if (const tZAListe* liste = StudyZeitarten()) Material.Fill(*liste);
}

void TDlgAW::BelegeFelder() {
  // Cleared first, so labels that get no row from the result show nothing.
  for (QLabel* l : LabelTabelle) l->clear();
  const tAPlatz* ap = Studie->GetAktAPlatz();
  const tAWFelder f = BelegeAWFelder(*Studie, Auswertung, Material, ap ? ap->GetZAListe() : 0);
  for (int b = 0; b < kAWBoxen; ++b) {
    GroupBox[b]->setTitle(f.BoxCaption[b]);
    // Only rows present both in the grid and in the result are written; extra rows on either side
    // are skipped.
    for (size_t r = 0; r < Zellen[b].size() && r < f.Boxen[b].size(); ++r) {
      const tAWZeile& z = f.Boxen[b][r];
      Zellen[b][r][0]->setText(z.Caption);
      Zellen[b][r][1]->setText(z.Formel);
      Zellen[b][r][2]->setText(z.Wert);
      Zellen[b][r][3]->setText(z.Prozent);
    }
  }
  LabelHinweis->setText(f.Hinweis);
  LabelLG->setText(f.LGCaption);
  LabelLGWert->setText(f.LGWert);
  LabelEps->setText(f.EpsCaption);
  LabelEpsWert->setText(f.EpsWert);
}

// Finds the first row, in box order, whose caption or second caption equals the text and returns
// its label in column spalte (0 caption … 3 percentage). An out-of-range column or no match gives
// nullptr.
QLabel* TDlgAW::WertLabel(const QString& caption, int spalte) const {
  if (spalte < 0 || spalte > 3) return nullptr;
  for (int b = 0; b < kAWBoxen; ++b)
    for (const auto& zeile : Zellen[b])
      if (zeile[0]->text() == caption || zeile[1]->text() == caption) return zeile[static_cast<size_t>(spalte)];
  return nullptr;
}

void TDlgAW::BelegeAusrCol() {
  const tAPlatz* ap = Studie->GetAktAPlatz();
  // With no current workplace, the list is built from a null measuring-point list.
  Ausreisser = CreateAusreisserListe(ap ? ap->GetMPListe() : nullptr);
  AusrAktualisieren();
}

void TDlgAW::AusrAktualisieren() {
  // Only refreshes when the model exists.
  if (AusrListModel) AusrListModel->Neu();
}

QString TDlgAW::AusrListboxGetItem(int index) const { return Ausreisser ? Ausreisser->GetZeile(index) : QString(); }

// Entry 0 is text 1773, and entry i+1 is definition i. The selection is the entry of the study's
// current definition, or 0 when none matches. Signals are blocked so rebuilding never triggers
// ZykluscomboChange.
void TDlgAW::BelegeZyklusCombo() {
  const QSignalBlocker block(Zykluscombo);
  Zykluscombo->clear();
  Zykluscombo->addItem(GetLanguageText(1773));
  tCollection& defs = Studie->GetZyklusDefinitionen();
  int gewaehlt = 0;
  const tZyklusDefinition* aktuell = Studie->GetZyklusDefinition();
  for (int i = 0; i < defs.Count(); ++i) {
    const auto* d = defs.AtAs<tZyklusDefinition>(i);
    Zykluscombo->addItem(d ? d->GetName() : QString());
    if (d && d == aktuell) gewaehlt = i + 1;
  }
  Zykluscombo->setCurrentIndex(gewaehlt);
}

// If the workplace has definition 1, zugeordnet is 2: choosing entry 2 does nothing, entry 0
// clears the definition (index -1), and entry 3 assigns definition 2. Then the cycles are
// recalculated and the evaluation refilled; accumulators, Material and outliers stay as they were.
void TDlgAW::ZykluscomboChange(int index) {
  tAPlatz* ap = Studie->GetAktAPlatz();
  if (!ap || index < 0) return;
  tCollection& defs = Studie->GetZyklusDefinitionen();
  int zugeordnet = 0;
  for (int i = 0; i < defs.Count(); ++i)
    if (defs.At(i) == ap->GetZyklusDefinition()) zugeordnet = i + 1;
  if (index == zugeordnet) return;
  if (index == 0)
    ap->SetZyklusDefinition(nullptr, -1);
  else
    ap->SetZyklusDefinition(defs.AtAs<tZyklusDefinition>(index - 1), index - 1);
  ap->CalcZyklus();
  FillAuswertungAP(Studie, Studie->GetAktAPlatzPos(), Auswertung);
  BelegeFelder();
}

// The study selects workplaces 1-based. When it refuses, the old tab is restored with signals
// blocked, so this handler does not run again.
void TDlgAW::APTabSetChange(int index) {
  if (index < 0) return;
  if (!Studie->SelectAPlatzIndex(index + 1, true)) {
    const QSignalBlocker block(APTabSet);
    APTabSet->setCurrentIndex(TabIndex);
    return;
  }
  TabIndex = index;
  // Evaluation first, because BelegeFelder reads it; the outliers and combo follow the new
  // workplace.
  Auswerten();
  BelegeAusrCol();
  BelegeFelder();
  BelegeZyklusCombo();
}

// Only pointer identity is compared. Moving the tab emits currentChanged, so APTabSetChange
// re-evaluates for the workplace the sub-dialog left current.
void TDlgAW::FolgeAPlatz(const void* vorher) {
  if (Studie->GetAktAPlatz() == vorher) return;
  const int neu = Studie->GetAktAPlatzDatenIndex() - 1;
  if (neu >= 0 && neu != APTabSet->currentIndex()) APTabSet->setCurrentIndex(neu);
}

void TDlgAW::Auswertung1Click() {
  const void* vorher = Studie->GetAktAPlatz();
  try {
    ShowDlgVZ(Studie, this);
  } catch (const std::exception& e) {
    // The error is shown and FolgeAPlatz still runs, since the sub-dialog may have changed the
    // workplace before failing.
    ShowError(QStringLiteral("Fehler bei der Anzeige des Dialogs (Verteilzeitauswertung).\r") + exceptionText(e));
  }
  FolgeAPlatz(vorher);
}

void TDlgAW::ZAAnalyse1Click() {
  const void* vorher = Studie->GetAktAPlatz();
  try {
    ShowDlgZAAnalyse(Studie, this);
  } catch (const std::exception& e) {
    ShowError(QStringLiteral("Fehler bei der Anzeige des Dialogs (Zeitartanalyse).\r") + exceptionText(e));
  }
  FolgeAPlatz(vorher);
}

// 0 while the checkbox is off; otherwise the unit chosen in ZEcombo.
uint16_t TDlgAW::GrafikEinheit() const { return CBoxPrintingUnit->isChecked() ? GetComboBoxUnit(ZEcombo) : 0; }

void TDlgAW::ZeigeGrafik(tAWGrafik grafik) {
  // The right is checked before anything is built.
  if (!HasDruckrecht(kDruckAuswertungen)) {
    ShowError(QStringLiteral("Dieser Ausdruck wurde vom Administrator gesperrt."));
    return;
  }
  ZeigeGrafikIntern(grafik, GrafikEinheit());
}

void TDlgAW::ZeigeGrafikIntern(tAWGrafik grafik, uint16_t einheit) {
  // The unsigned unit is passed to the charts as a 16-bit signed value.
  const auto unit = static_cast<int16_t>(einheit);
  try {
    switch (grafik) {
      case tAWGrafik::IstZeiten: ShowIstZeitChart(Studie, unit); break;
      case tAWGrafik::SollZeiten: ShowSollZeitChart(Studie, unit); break;
      case tAWGrafik::SZBZMAK: ShowSZBZMAKChart(Studie, unit); break;
      case tAWGrafik::TGAnteile: ShowTGAnteileChart(Studie, unit); break;
      // Only this chart reports failures with the print-preparation prefix; the other charts'
      // failures reach the outer handler.
      case tAWGrafik::TiAnteile:
        try {
          ShowTiAnteileChart(Studie, unit);
        } catch (const std::exception& e) {
          ShowError(QStringLiteral("Fehler bei der Druckaufbereitung.\r") + exceptionText(e));
        }
        break;
      case tAWGrafik::ZeitAnteileMitNZ:
      case tAWGrafik::ZeitAnteileOhneNZ: {
        // The share charts read the accumulators: filled for them (with the marked points when
        // "ARZAGraf" is on), and without marked points again afterwards, whatever happens.
        tAPlatz* ap = Studie->GetAktAPlatz();
        SumZAZeiten(ap, false, StudyEinstKalk().ARZAGraf);
        // The destructor runs on every exit from this case, including an exception, so the
        // accumulators are summed without marked points before the outer handler shows the error.
        struct OhneMarkierte {
          tAPlatz* ap;
          ~OhneMarkierte() { SumZAZeiten(ap, false, false); }
        } danach{ap};
        if (grafik == tAWGrafik::ZeitAnteileMitNZ)
          ShowZeitAnteileMitNZChart(Studie, unit);
        else
          ShowZeitAnteileOhneNZChart(Studie, unit);
        break;
      }
    }
  } catch (const std::exception& e) {
    // What else escapes a chart (its preview) is shown; the dialog keeps its data.
    ShowError(exceptionText(e));
  }
}

// Only error code 256 is handled; its message comes from GetRangeErrorText.
void TDlgAW::OvcController1Error(int errorCode) {
  if (errorCode != 256) return;
  QString text;
  GetRangeErrorText(text);
  ShowError(text);
}
