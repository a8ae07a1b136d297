/*
 * Shows a modal dialog for printing a time study. A grid of check boxes chooses the report's
 * sections, a page control holds one tab of options for each chosen section, and a tab bar along
 * the bottom switches the study's current work place. The constructor builds every widget, reads
 * the stored settings, and greys out and unticks the sections that the study's data or the print
 * rights rule out; only then does it connect the handlers. Each control change copies the control
 * states into Choices through UpdateChoices. BtnPrintClick passes Choices to a
 * tZSPrintingContainer for preview, and the destructor writes the settings back in a single
 * section write. tDruckZSRadioGroup wraps a group box of radio buttons and gives access by index.
 */
#include "reports/ui/dlgdruckzs.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "base/lang/languagetexts.h"
#include "base/lang/messages.h"
#include "base/settings/breloxinifile.h"
#include "base/settings/inirange.h"
#include "base/stream/exceptions.h"
#include "base/text/delphiformat.h"
#include "dataengine/classdictionary.h"
#include "evaluation/auswertungswerte.h"
#include "evaluation/druckrechte.h"
#include "evaluation/evaluationaccess.h"
#include "frame/breloxapp.h"
#include "dataengine/forms/formulartype.h"
#include "dataengine/forms/formularversion.h"
#include "masterdata/einstkalk.h"
#include "masterdata/zaliste.h"
#include "reports/erfassbogenquellen.h"
#include "reports/listpages.h"
#include "reports/versioninfos.h"
#include "reports/zsprintingcontainer.h"
#include "reports/ui/dlgaalistoptions.h"
#include "reports/ui/dlgeditaaprintingoptions.h"
#include "reports/ui/dlgerfassbogen.h"
#include "reports/ui/dlgversionproperties.h"
#include "study/aalistsettings.h"
#include "study/ablauftext.h"
#include "study/aplatz.h"
#include "study/aplatzliste.h"
#include "study/freiesdeckblatt.h"
#include "study/protokollliste.h"
#include "study/studyaccess.h"
#include "study/ui/unitcombobox.h"
#include "study/zeitstudie.h"
#include "study/zuszeiten.h"
#include "platform/messagepresenter.h"

namespace {

// Separates the heading of an error message from the exception text.
const QString kCR = QStringLiteral("\r");
// All of the dialog's keys are kept in this one settings section.
const QString kSection = QString::fromLatin1(kDruckZSSection);
// The form-engine flag of the application object's option word.
constexpr uint16_t kFormEngineFlag = 8;
// Upper bound of the Balkenfeld spin box and of BalkenLimit.
constexpr int kMaxBalken = 20;
// Dialog heights without and with the page control; LayoutPageCtrl switches between the two.
constexpr int kHeightSmall = 242;
constexpr int kHeightLarge = 388;

// The program's own Exception carries its text in Message(). Any other exception falls back to
// what(), read as UTF-8.
QString ExceptionMessage(const std::exception& e) {
  if (const auto* ex = dynamic_cast<const Exception*>(&e)) return ex->Message();
  return QString::fromUtf8(e.what());
}

QString T(int nr) { return GetLanguageText(nr); }

// Forms need both the class dictionary and the option bit on the application object. Without an
// application object the result is false.
bool FormEngineAvailable() {
  tBreloxApp* app = BreloxApp();
  return ClassDictionary != nullptr && app && app->TestOptionBits(kFormEngineFlag);
}

// Why a section of the report cannot be chosen, as the tooltip of its greyed-out box.
const QString kOhneArbeitsplatz = QStringLiteral("Die Studie hat keinen Arbeitsplatz.");
const QString kOhneAbschnitte = QStringLiteral("Der Arbeitsplatz hat keine Ablaufabschnitte.");
const QString kOhnePerioden = QStringLiteral("Die Studie hat keine Aufnahmezeiträume.");
const QString kOhneZusatzzeiten = QStringLiteral("Die Studie hat keine Zusatzzeiten.");
const QString kOhneAenderungen = QStringLiteral("Die Studie wurde nicht geändert: sie hat kein Änderungsprotokoll.");
const QString kOhneUrprotokoll = QStringLiteral(
    "Nur für Rohdaten eines Erfassungsgeräts (ZENTRALOG, TRAXPAD), die seit dem Empfang nicht geändert wurden.");
const QString kNurMitUrprotokoll = QStringLiteral("Nur zusammen mit dem Urprotokoll.");
const QString kOhneFormulare =
    QStringLiteral("Im Stammdatenordner gibt es keine Datenbeschreibung (brelox.ddd) mit Formularen.");
const QString kGesperrt = QStringLiteral("Dieser Ausdruck wurde vom Administrator gesperrt.");

// Enables the box, or greys it out with the reason as its tooltip.
void Freigeben(QCheckBox* box, bool on, const QString& grund) {
  // Clearing the tooltip on enabling keeps an old reason from showing on a box that is now
  // enabled.
  box->setEnabled(on);
  box->setToolTip(on ? QString() : grund);
}

}  // namespace

// Static, so its value carries over to every later instance of the dialog in this run.
bool tDlgDruckZS::DeckblattHinweisAus = false;

// ------------------------------------------------------------------ radio group

tDruckZSRadioGroup::tDruckZSRadioGroup(const QString& objectName, int itemCount, QWidget* parent)
    : QWidget(parent) {
  setObjectName(objectName);
  // The outer layout has no margins, so the widget shows only the group box.
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  Box = new QGroupBox(this);
  outer->addWidget(Box);
  auto* layout = new QVBoxLayout(Box);
  // Button ids equal the item positions, so ItemIndex and SetItemIndex work in positions, and
  // checkedId() is -1 when nothing is checked.
  Group = new QButtonGroup(this);
  for (int i = 0; i < itemCount; ++i) {
    auto* b = new QRadioButton(Box);
    b->setObjectName(objectName + QString::number(i));
    layout->addWidget(b);
    Group->addButton(b, i);
    Items.push_back(b);
  }
  // Clicked fires only on a user click. Changed fires on every toggle, SetItemIndex included, and
  // fires twice when the check moves from one button to another, because both buttons toggle.
  connect(Group, &QButtonGroup::idClicked, this, [this](int) { emit Clicked(); });
  connect(Group, &QButtonGroup::idToggled, this, [this](int, bool) { emit Changed(); });
}

void tDruckZSRadioGroup::SetCaption(const QString& caption) { Box->setTitle(caption); }

void tDruckZSRadioGroup::SetItems(const QStringList& items) {
  // Only the shorter of the two lengths counts: extra texts or extra buttons are ignored.
  for (int i = 0; i < static_cast<int>(Items.size()) && i < items.size(); ++i) Items[i]->setText(items[i]);
}

int tDruckZSRadioGroup::ItemIndex() const { return Group->checkedId(); }

void tDruckZSRadioGroup::SetItemIndex(int index) {
  if (index >= 0 && index < static_cast<int>(Items.size())) {
    Items[index]->setChecked(true);
    return;
  }
  // An exclusive group will not uncheck its last checked button, so exclusivity is lifted while
  // the buttons are cleared. An index such as -1 therefore leaves no button checked.
  Group->setExclusive(false);
  for (QRadioButton* b : Items) b->setChecked(false);
  Group->setExclusive(true);
}

QRadioButton* tDruckZSRadioGroup::Item(int index) const {
  // Returns null for an index outside the items.
  return index >= 0 && index < static_cast<int>(Items.size()) ? Items[index] : nullptr;
}

// ------------------------------------------------------------------ stored values

int32_t AAOptionenToInt(const tAAPrintingAAOptions& set) {
  int32_t v = 0;
  // Option o sets bit o+1 and bit 0 stays unused. For example, options {0, 2} give 2 + 8 = 10.
  for (tAAPrintingAAOption o : set) v |= int32_t{1} << (static_cast<int>(o) + 1);
  return v;
}

int32_t MPOptionenToInt(const tAAPrintingMPOptions& set) {
  int32_t v = 0;
  for (tAAPrintingMPOption o : set) v |= int32_t{1} << (static_cast<int>(o) + 1);
  return v;
}

tAAPrintingAAOptions IntToAAOptionen(int64_t value) {
  tAAPrintingAAOptions set;
  // Reverses the mapping above. Bit 0 and bits beyond the option count are ignored.
  for (int i = 0; i < kAAPrintingAAOptionCount; ++i)
    if (value & (int64_t{1} << (i + 1))) set.insert(static_cast<tAAPrintingAAOption>(i));
  return set;
}

tAAPrintingMPOptions IntToMPOptionen(int64_t value) {
  tAAPrintingMPOptions set;
  for (int i = 0; i < kAAPrintingMPOptionCount; ++i)
    if (value & (int64_t{1} << (i + 1))) set.insert(static_cast<tAAPrintingMPOption>(i));
  return set;
}

float ReadAntGrafikausgabe(const QString& text) {
  const QString t = text.trimmed().left(6);
  bool ok = false;
  const double v = t.toDouble(&ok);
  // Outside the field's range the value is as invalid as a text that is no number.
  if (!ok || !std::isfinite(v) || v < 0.0 || v > 100.0) return 5.0f;
  return static_cast<float>(v);
}

QString FormatAntGrafikausgabe(float value) {
  // Writes two decimals in a field of six. For example, 5 becomes "  5.00" and is trimmed to
  // "5.00", which ReadAntGrafikausgabe reads back.
  return QStringLiteral("%1").arg(static_cast<double>(value), 6, 'f', 2).trimmed();
}

// ------------------------------------------------------------------ dialog

tDlgDruckZS::tDlgDruckZS(tZeitstudie* study, QWidget* parent) : QDialog(parent), Study(study) {
  setObjectName(QStringLiteral("DlgDruckZS"));
  setModal(true);
  // Stays true until the end of the constructor, which keeps CheckDeckblattHinweis silent while
  // the controls are set up.
  Initialising = true;
  Choices.AAPrintingOptions.EZMittelUndSumme = true;
  Choices.AAPrintingOptions.SZMittelUndSumme = true;
  // 65534 sets bits 1 to 15 and 254 sets bits 1 to 7, so the defaults hold every existing option
  // with an index below 15 or below 7. ReadSettings uses the same defaults.
  Choices.AAPrintingOptions.AAOptionen = IntToAAOptionen(65534);
  Choices.AAPrintingOptions.MPOptionen = IntToMPOptionen(254);

  auto box = [](const QString& name, QWidget* parent) {
    auto* b = new QCheckBox(parent);
    b->setObjectName(name);
    return b;
  };
  auto button = [](const QString& name, QWidget* parent) {
    auto* b = new QPushButton(parent);
    b->setObjectName(name);
    // Buttons do not become default when they get focus, so Enter goes to BtnPrint, which is set
    // as default below.
    b->setAutoDefault(false);
    return b;
  };
  auto label = [](const QString& name, QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    return l;
  };

  auto* main = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  main->addLayout(top);

  GrpBoxOptions = new QGroupBox(this);
  GrpBoxOptions->setObjectName(QStringLiteral("GrpBoxOptions"));
  auto* grid = new QGridLayout(GrpBoxOptions);
  CBoxDeckblatt = box(QStringLiteral("CBoxDeckblatt"), GrpBoxOptions);
  CBoxFormular = box(QStringLiteral("CBoxFormular"), GrpBoxOptions);
  CBoxErfassbogen = box(QStringLiteral("CBoxErfassbogen"), GrpBoxOptions);
  CBoxBemerkungsseite = box(QStringLiteral("CBoxBemerkungsseite"), GrpBoxOptions);
  CBoxStartEndTime = box(QStringLiteral("CBoxStartEndTime"), GrpBoxOptions);
  CBoxErgebnisse = box(QStringLiteral("CBoxErgebnisse"), GrpBoxOptions);
  CBoxAbschnitte = box(QStringLiteral("CBoxAbschnitte"), GrpBoxOptions);
  CBoxChronologie = box(QStringLiteral("CBoxChronologie"), GrpBoxOptions);
  CBoxZAAnteil = box(QStringLiteral("CBoxZAAnteil"), GrpBoxOptions);
  CBoxVerteilzeit = box(QStringLiteral("CBoxVerteilzeit"), GrpBoxOptions);
  CBoxZuszeit = box(QStringLiteral("CBoxZuszeit"), GrpBoxOptions);
  CBoxKen = box(QStringLiteral("CBoxKen"), GrpBoxOptions);
  CBoxAendProto = box(QStringLiteral("CBoxAendProto"), GrpBoxOptions);
  CBoxUrprotokoll = box(QStringLiteral("CBoxUrprotokoll"), GrpBoxOptions);
  CBoxAblauftexte = box(QStringLiteral("CBoxAblauftexte"), GrpBoxOptions);
  CBoxTextliste = box(QStringLiteral("CBoxTextliste"), GrpBoxOptions);
  QCheckBox* const order[] = {CBoxDeckblatt,   CBoxFormular,   CBoxErfassbogen, CBoxBemerkungsseite,
                              CBoxStartEndTime, CBoxErgebnisse, CBoxAbschnitte,  CBoxChronologie,
                              CBoxZAAnteil,    CBoxVerteilzeit, CBoxZuszeit,     CBoxKen,
                              CBoxAendProto,   CBoxUrprotokoll, CBoxAblauftexte, CBoxTextliste};
  // Lays the boxes out in two columns of eight: box i goes to row i % 8, column i / 8. For
  // example, CBoxErgebnisse (5) lands in row 5, column 0, and CBoxKen (11) in row 3, column 1.
  for (int i = 0; i < 16; ++i) grid->addWidget(order[i], i % 8, i / 8);
  LblDeckblattInfo = label(QStringLiteral("LblDeckblattInfo"), GrpBoxOptions);
  // The cover-sheet note spans both columns below the boxes.
  grid->addWidget(LblDeckblattInfo, 8, 0, 1, 2);
  top->addWidget(GrpBoxOptions, 1);

  auto* right = new QVBoxLayout;
  top->addLayout(right);
  RGrpOrientation = new tDruckZSRadioGroup(QStringLiteral("RGrpOrientation"), 2, this);
  right->addWidget(RGrpOrientation);
  right->addStretch(1);
  BtnPrint = button(QStringLiteral("BtnPrint"), this);
  BtnClose = button(QStringLiteral("BtnClose"), this);
  BtnHelp = button(QStringLiteral("BtnHelp"), this);
  right->addWidget(BtnPrint);
  right->addWidget(BtnClose);
  right->addWidget(BtnHelp);
  BtnPrint->setDefault(true);

  // ---- page control
  PageCtrl = new QTabWidget(this);
  PageCtrl->setObjectName(QStringLiteral("PageCtrl"));
  main->addWidget(PageCtrl);
  auto sheet = [this](const QString& name) {
    auto* w = new QWidget(PageCtrl);
    w->setObjectName(name);
    // Sheets start hidden and outside the tab widget. LayoutPageCtrl adds only those whose section
    // box is ticked.
    w->hide();
    return w;
  };
  TSheetErfassbogen = sheet(QStringLiteral("TSheetErfassbogen"));
  TSheetFormular = sheet(QStringLiteral("TSheetFormular"));
  TSheetAA = sheet(QStringLiteral("TSheetAA"));
  TSheetMP = sheet(QStringLiteral("TSheetMP"));
  TSheetZA = sheet(QStringLiteral("TSheetZA"));
  TSheetVZ = sheet(QStringLiteral("TSheetVZ"));
  TSheetTextliste = sheet(QStringLiteral("TSheetTextliste"));

  {
    auto* l = new QVBoxLayout(TSheetErfassbogen);
    CBoxRotateErfassbogen = box(QStringLiteral("CBoxRotateErfassbogen"), TSheetErfassbogen);
    BtnErfassbogen = button(QStringLiteral("BtnErfassbogen"), TSheetErfassbogen);
    l->addWidget(CBoxRotateErfassbogen);
    l->addWidget(BtnErfassbogen, 0, Qt::AlignLeft);
    l->addStretch(1);
  }
  {
    auto* l = new QVBoxLayout(TSheetFormular);
    LblVersions = label(QStringLiteral("LblVersions"), TSheetFormular);
    BtnVersions = button(QStringLiteral("BtnVersions"), TSheetFormular);
    // The action holds the enabled state set by the rights check, and BtnVersions forwards its
    // clicks to the action's trigger.
    ActionVersions = new QAction(this);
    ActionVersions->setObjectName(QStringLiteral("ActionVersions"));
    l->addWidget(LblVersions);
    l->addWidget(BtnVersions, 0, Qt::AlignLeft);
    l->addStretch(1);
  }
  {
    auto* g = new QGridLayout(TSheetAA);
    CBoxAAAll = box(QStringLiteral("CBoxAAAll"), TSheetAA);
    CBoxAAList = box(QStringLiteral("CBoxAAList"), TSheetAA);
    BtnAAAllOptions = button(QStringLiteral("BtnAAAllOptions"), TSheetAA);
    BtnAAListOptions = button(QStringLiteral("BtnAAListOptions"), TSheetAA);
    RGrpOrder = new tDruckZSRadioGroup(QStringLiteral("RGrpOrder"), 2, TSheetAA);
    CBoxZE = new QComboBox(TSheetAA);
    CBoxZE->setObjectName(QStringLiteral("CBoxZE"));
    CBoxBasicTimesOnly = box(QStringLiteral("CBoxBasicTimesOnly"), TSheetAA);
    g->addWidget(CBoxAAAll, 0, 0);
    g->addWidget(BtnAAAllOptions, 0, 1);
    g->addWidget(CBoxAAList, 1, 0);
    g->addWidget(BtnAAListOptions, 1, 1);
    g->addWidget(RGrpOrder, 2, 0, 2, 1);
    g->addWidget(CBoxZE, 2, 1);
    g->addWidget(CBoxBasicTimesOnly, 3, 1);
  }
  {
    auto* g = new QGridLayout(TSheetMP);
    RGrpMitUB = new tDruckZSRadioGroup(QStringLiteral("RGrpMitUB"), 2, TSheetMP);
    RGrpMPOrder = new tDruckZSRadioGroup(QStringLiteral("RGrpMPOrder"), 2, TSheetMP);
    CBoxMPBem = box(QStringLiteral("CBoxMPBem"), TSheetMP);
    CBoxMPNr = box(QStringLiteral("CBoxMPNr"), TSheetMP);
    g->addWidget(RGrpMitUB, 0, 0);
    g->addWidget(RGrpMPOrder, 0, 1);
    g->addWidget(CBoxMPBem, 1, 0);
    g->addWidget(CBoxMPNr, 1, 1);
  }
  {
    auto* g = new QGridLayout(TSheetZA);
    Label1 = label(QStringLiteral("Label1"), TSheetZA);
    Balkenfeld = new QSpinBox(TSheetZA);
    Balkenfeld->setObjectName(QStringLiteral("Balkenfeld"));
    // The range starts at 1. BerechneBalkenLimit later lowers the maximum to the number of used
    // time types.
    Balkenfeld->setRange(1, kMaxBalken);
    Balkenfeld->setValue(kMaxBalken);
    Label2 = label(QStringLiteral("Label2"), TSheetZA);
    KreissegFeld = new QDoubleSpinBox(TSheetZA);
    KreissegFeld->setObjectName(QStringLiteral("KreissegFeld"));
    KreissegFeld->setDecimals(2);
    KreissegFeld->setRange(0.0, 100.0);
    KreissegFeld->setValue(5.0);
    Label3 = label(QStringLiteral("Label3"), TSheetZA);
    RGrpNZ = new tDruckZSRadioGroup(QStringLiteral("RGrpNZ"), 2, TSheetZA);
    g->addWidget(Label1, 0, 0);
    g->addWidget(Balkenfeld, 0, 1);
    g->addWidget(Label2, 1, 0);
    g->addWidget(KreissegFeld, 1, 1);
    g->addWidget(Label3, 1, 2);
    g->addWidget(RGrpNZ, 0, 3, 2, 1);
  }
  {
    auto* g = new QGridLayout(TSheetVZ);
    RGrpVerteilzeit = new tDruckZSRadioGroup(QStringLiteral("RGrpVerteilzeit"), 2, TSheetVZ);
    CBoxKennzahlen = box(QStringLiteral("CBoxKennzahlen"), TSheetVZ);
    CBoxZAAnalyse = box(QStringLiteral("CBoxZAAnalyse"), TSheetVZ);
    g->addWidget(RGrpVerteilzeit, 0, 0, 2, 1);
    g->addWidget(CBoxKennzahlen, 0, 1);
    g->addWidget(CBoxZAAnalyse, 1, 1);
  }
  {
    auto* l = new QVBoxLayout(TSheetTextliste);
    CBoxTextlisteBemerkungen = box(QStringLiteral("CBoxTextlisteBemerkungen"), TSheetTextliste);
    l->addWidget(CBoxTextlisteBemerkungen);
    l->addStretch(1);
  }

  // Tab i of this bar stands for work place position i + 1.
  APTabSet = new QTabBar(this);
  APTabSet->setObjectName(QStringLiteral("APTabSet"));
  APTabSet->setShape(QTabBar::RoundedSouth);
  main->addWidget(APTabSet);

  // ---- 1. captions, hint, form count
  SetCaptions();
  // The page control stays hidden and the dialog small until LayoutPageCtrl finds a ticked
  // section.
  PageCtrl->hide();
  resize(560, kHeightSmall);
  VersionInfos = std::make_unique<tVersionInfos>();
  // Choices only borrows the list. The destructor clears this pointer before the list is freed.
  Choices.VersionInfos = VersionInfos.get();
  UpdateVersionsLabel();

  // ---- 2. data-entry sheet information record
  {
    tEvaluationAccess* access = EvaluationAccess();
    // Built once, from the study and from the keyboard of the evaluation access, which may be
    // absent.
    const tErfassbogenQuellen quellen(Study, access ? access->GetTastatur() : nullptr);
    Choices.ErfassbogenInfo = quellen.MakeInfo();
  }

  // ---- 3. settings
  ReadSettings();
  // The sequence texts are offered only while the raw-data protocol box is ticked.
  Freigeben(CBoxAblauftexte, CBoxUrprotokoll->isChecked(), kNurMitUrprotokoll);

  // ---- 4. list columns that no longer fit
  if (tEvaluationAccess* access = EvaluationAccess())
    if (tAAListSettings* list = access->GetAAListSettings()) list->CheckBreite();

  // ---- 5. one tab per work place
  QStringList aps;
  if (Study) Study->FillAPlatzListe(aps, false);
  for (const QString& ap : aps) APTabSet->addTab(ap);

  // ---- 6. work-place dependent boxes
  if (aps.isEmpty()) {
    APTabSet->hide();
    for (QCheckBox* b : {CBoxStartEndTime, CBoxErgebnisse, CBoxAbschnitte, CBoxChronologie, CBoxZAAnteil,
                         CBoxVerteilzeit, CBoxZuszeit, CBoxKen, CBoxAendProto, CBoxUrprotokoll, CBoxAblauftexte})
      Freigeben(b, false, kOhneArbeitsplatz);
  } else {
    // The position is 1-based, and any value outside 1..count selects the first tab. For example,
    // position 3 selects tab 2, and 0 selects tab 0.
    const int pos = Study->GetAktAPlatzPos();
    APTabSet->blockSignals(true);
    APTabSet->setCurrentIndex(pos >= 1 && pos <= APTabSet->count() ? pos - 1 : 0);
    APTabSet->blockSignals(false);
    // With true, the bar field is also set to the new limit.
    BerechneBalkenLimit(true);
    const bool hasAP = Study->GetAktAPlatz() != nullptr;
    Freigeben(CBoxStartEndTime, hasAP && Study->GetPerioden().Count() > 0, kOhnePerioden);
    Freigeben(CBoxZuszeit, hasAP && (Study->GetZusZeitenTrg().Count() > 0 || Study->GetZusZeitenTg().Count() > 0),
              kOhneZusatzzeiten);
    Freigeben(CBoxAendProto, hasAP && Study->GetProtokoll().Count() > 0, kOhneAenderungen);
    Freigeben(CBoxUrprotokoll, hasAP && Study->HasUrprotokoll(), kOhneUrprotokoll);
    // The sequence texts print with the raw-data protocol: at opening they are offered when the
    // study's protocol can be printed, whether or not its box is ticked yet.
    Freigeben(CBoxAblauftexte, hasAP && Study->HasUrprotokoll(), kOhneUrprotokoll);
    // The result, section, chronology, time type, allowance and timing boxes depend on whether the
    // current work place has sequence sections and on the matching rights.
    EnableBySections();
  }

  // ---- 7. rights
  const struct {
    QCheckBox* box;
    uint32_t right;
  } rights[] = {{CBoxDeckblatt, kDruckDeckblatt},
                {CBoxFormular, kDruckFormulare},
                {CBoxErfassbogen, kDruckErfassbogen},
                {CBoxBemerkungsseite, kDruckBemerkungen},
                {CBoxStartEndTime, kDruckStartEnde},
                {CBoxZuszeit, kDruckZusatztaetigkeiten},
                {CBoxAendProto, kDruckAenderungsprotokoll},
                {CBoxUrprotokoll, kDruckUrprotokoll},
                {CBoxTextliste, kDruckTextliste}};
  // Runs after the data checks. A box that lacks both its data and its right therefore ends with
  // the locked reason as its tooltip.
  for (const auto& r : rights)
    if (!HasDruckrecht(r.right)) Freigeben(r.box, false, kGesperrt);
  // Only a missing right can switch the action off here; an earlier disabled state stays.
  ActionVersions->setEnabled(ActionVersions->isEnabled() && HasDruckrecht(kDruckVersionWaehlbar));
  BtnVersions->setEnabled(ActionVersions->isEnabled());

  // ---- 8. disabled boxes are unchecked ("Ablauftexte" keeps the user's choice)
  UncheckDisabled();

  // ---- 9. unit, list options, page control
  SetComboBoxUnit(CBoxZE, Choices.Zeiteinheit);
  // Choices takes the unit the combo shows after it was set.
  Choices.Zeiteinheit = GetComboBoxUnit(CBoxZE);
  BtnAAListOptions->setEnabled(CBoxAAList->isChecked());
  BtnAAAllOptions->setEnabled(CBoxAAAll->isChecked());
  LayoutPageCtrl();

  // ---- 10. forms only with the form engine
  if (!FormEngineAvailable()) {
    Freigeben(CBoxFormular, false, kOhneFormulare);
    CBoxFormular->setChecked(false);
    // A second layout removes the forms sheet now that its box is unticked.
    LayoutPageCtrl();
  }

  // ---- 11.
  RGrpMitUBClick();
  LblDeckblattInfo->hide();

  // Handlers (connected after the settings were read, so that reading runs none of them).
  connect(APTabSet, &QTabBar::currentChanged, this, [this](int i) { APTabSetChange(i); });
  connect(CBoxDeckblatt, &QCheckBox::clicked, this, [this] { CBoxDeckblattClick(); });
  for (QCheckBox* b : {CBoxFormular, CBoxErfassbogen, CBoxAbschnitte, CBoxChronologie, CBoxZAAnteil, CBoxVerteilzeit,
                       CBoxTextliste})
    connect(b, &QCheckBox::toggled, this, [this] { LayoutPageCtrl(); });
  connect(CBoxUrprotokoll, &QCheckBox::toggled, this, [this] { CBoxUrprotokollClick(); });
  connect(CBoxAAList, &QCheckBox::toggled, this, [this] { CBoxAAListClick(); });
  connect(CBoxAAAll, &QCheckBox::toggled, this, [this] { CBoxAAAllClick(); });
  connect(BtnAAListOptions, &QPushButton::clicked, this, [this] { BtnAAListOptionsClick(); });
  connect(BtnAAAllOptions, &QPushButton::clicked, this, [this] { BtnAAAllOptionsClick(); });
  connect(CBoxZE, &QComboBox::currentIndexChanged, this, [this](int) { CBoxZEChange(); });
  connect(RGrpOrientation, &tDruckZSRadioGroup::Clicked, this, [this] { RGrpOrientationClick(); });
  connect(RGrpMitUB, &tDruckZSRadioGroup::Clicked, this, [this] { RGrpMitUBClick(); });
  connect(RGrpNZ, &tDruckZSRadioGroup::Clicked, this, [this] { RGrpNZClick(); });
  connect(BtnErfassbogen, &QPushButton::clicked, this, [this] { BtnErfassbogenClick(); });
  connect(ActionVersions, &QAction::triggered, this, [this] { ActionVersionsExecute(); });
  connect(BtnVersions, &QPushButton::clicked, ActionVersions, &QAction::trigger);
  connect(BtnPrint, &QPushButton::clicked, this, [this] { BtnPrintClick(); });
  connect(BtnClose, &QPushButton::clicked, this, &QDialog::reject);
  connect(BtnHelp, &QPushButton::clicked, this, [this] { BtnHelpClick(); });

  // The report's choices follow every control it reads (after the handlers above, so that a
  // control changed by a handler is read as well).
  for (QCheckBox* b : findChildren<QCheckBox*>())
    connect(b, &QCheckBox::toggled, this, [this] { UpdateChoices(); });
  for (tDruckZSRadioGroup* g : {RGrpOrder, RGrpMitUB, RGrpMPOrder, RGrpNZ, RGrpVerteilzeit, RGrpOrientation})
    connect(g, &tDruckZSRadioGroup::Changed, this, [this] { UpdateChoices(); });
  connect(CBoxZE, &QComboBox::currentIndexChanged, this, [this](int) { UpdateChoices(); });
  connect(Balkenfeld, &QSpinBox::valueChanged, this, [this](int) { UpdateChoices(); });
  connect(KreissegFeld, &QDoubleSpinBox::valueChanged, this, [this](double) { UpdateChoices(); });
  // Fills Choices from the settings just read, since no toggled signal reached it while they were
  // being set.
  UpdateChoices();

  Initialising = false;
  // Called after Initialising is cleared, so the cover-sheet hint can appear as the dialog opens.
  CheckDeckblattHinweis();
}

tDlgDruckZS::~tDlgDruckZS() {
  // Stores the settings however the dialog ended, whether it was closed or a printout from the
  // preview accepted it.
  WriteSettings();
  // The pointer is cleared before the list it points to is freed.
  Choices.VersionInfos = nullptr;
  VersionInfos.reset();
}

void tDlgDruckZS::SetCaptions() {
  setWindowTitle(T(1660));
  GrpBoxOptions->setTitle(T(1661));
  CBoxDeckblatt->setText(T(1662));
  CBoxFormular->setText(QStringLiteral("freies Deckblatt / Formulare"));
  CBoxErfassbogen->setText(QStringLiteral("Erfassbogen"));
  CBoxBemerkungsseite->setText(T(1663));
  CBoxStartEndTime->setText(T(1664));
  CBoxErgebnisse->setText(T(1665));
  CBoxAbschnitte->setText(T(1666));
  CBoxChronologie->setText(T(1667));
  CBoxZAAnteil->setText(T(1668));
  CBoxVerteilzeit->setText(T(1669));
  CBoxZuszeit->setText(T(1670));
  CBoxKen->setText(T(1671));
  CBoxAendProto->setText(T(1672));
  CBoxUrprotokoll->setText(T(1673));
  CBoxAblauftexte->setText(T(1597));
  CBoxTextliste->setText(QStringLiteral("Textliste"));
  ActionVersions->setText(QStringLiteral("Version(en) auswählen"));
  ActionVersions->setToolTip(QStringLiteral("Version(en) auswählen"));
  BtnVersions->setText(ActionVersions->text());

  PageCtrl->setTabText(PageCtrl->indexOf(TSheetErfassbogen), QStringLiteral("Erfassbogen"));
  CBoxRotateErfassbogen->setText(QStringLiteral("Erfassbogenausdruck um 180° drehen"));
  BtnErfassbogen->setText(QStringLiteral("Optionen"));
  CBoxAAAll->setText(T(1678));
  CBoxAAList->setText(T(1677));
  BtnAAAllOptions->setText(QStringLiteral("Optionen Komplettausdruck"));
  BtnAAListOptions->setText(QStringLiteral("Optionen Listenausdruck"));
  RGrpOrder->SetCaption(QStringLiteral(" Sortierung nach "));
  RGrpOrder->SetItems({T(1683), T(1684)});
  CBoxBasicTimesOnly->setText(QStringLiteral("nur Grundzeiten"));
  RGrpMitUB->SetCaption(QStringLiteral(" Darstellung "));
  RGrpMitUB->SetItems({T(1686), T(1687)});
  RGrpMPOrder->SetCaption(T(1682));
  RGrpMPOrder->SetItems({T(1683), T(1684)});
  CBoxMPBem->setText(T(1998));
  CBoxMPNr->setText(QStringLiteral("lfd. MP-Nr. im AA"));
  CBoxTextlisteBemerkungen->setText(QStringLiteral("mit Bemerkungen"));
  Label1->setText(T(1699) + QString::number(BalkenLimit) + QStringLiteral(")"));
  Label2->setText(T(1689));
  Label3->setText(QStringLiteral("%"));
  RGrpNZ->SetCaption(QStringLiteral(" Grafikausgabe "));
  RGrpNZ->SetItems({T(1691), T(1692)});
  RGrpVerteilzeit->SetCaption(QStringLiteral(" Verwendung von "));
  RGrpVerteilzeit->SetItems({QStringLiteral("Zp berechnet"), QStringLiteral("Zp vereinbart")});
  CBoxKennzahlen->setText(QStringLiteral("mit Kennzahlen"));
  CBoxZAAnalyse->setText(QStringLiteral("mit Zeitartanalyse"));
  RGrpOrientation->SetCaption(QStringLiteral(" Ausrichtung "));
  RGrpOrientation->SetItems({T(1675), T(1676)});
  BtnPrint->setText(QStringLiteral("Drucken"));
  BtnClose->setText(QStringLiteral("Schließen"));
  BtnHelp->setText(QStringLiteral("Hilfe"));

  // Keeps the current unit across the refill; before the combo is first filled (index -1),
  // Choices.Zeiteinheit is used. Signals are blocked so that clear() and the refill do not run
  // CBoxZEChange and overwrite Choices.Zeiteinheit.
  const int unit = CBoxZE->currentIndex();
  CBoxZE->blockSignals(true);
  CBoxZE->clear();
  FillComboBoxUnit(CBoxZE, false);
  SetComboBoxUnit(CBoxZE, static_cast<uint16_t>(unit < 0 ? Choices.Zeiteinheit : unit));
  CBoxZE->blockSignals(false);
}

// Redoes the texts, the tab captions and the versions label after the language texts change.
void tDlgDruckZS::LanguageProjectEditorCompiled() {
  SetCaptions();
  LayoutPageCtrl();
  UpdateVersionsLabel();
}

void tDlgDruckZS::ReadSettings() {
  // The tables' defaults first, so that a failure part way leaves every control in its range.
  RGrpOrientation->SetItemIndex(0);
  RGrpOrder->SetItemIndex(0);
  RGrpMitUB->SetItemIndex(0);
  RGrpMPOrder->SetItemIndex(0);
  RGrpNZ->SetItemIndex(1);
  RGrpVerteilzeit->SetItemIndex(0);
  CBoxAblauftexte->setChecked(true);
  CBoxAAAll->setChecked(true);
  CBoxAAList->setChecked(true);
  CBoxKennzahlen->setChecked(true);
  CBoxZAAnalyse->setChecked(true);
  try {
    std::unique_ptr<tBreloxIniFile> ini = CreateAppIniFile();
    // Without a file the defaults set above stay.
    if (!ini) return;
    const QString& s = kSection;
    auto boolKey = [&](QCheckBox* b, const char* key, bool def) {
      b->setChecked(ini->ReadBool(s, QString::fromLatin1(key), def));
    };
    auto radioKey = [&](tDruckZSRadioGroup* g, const char* key, int def) {
      // Radio indexes are limited to 0 or 1, the two buttons of each group.
      g->SetItemIndex(ReadIntegerInRange(*ini, s, QString::fromLatin1(key), def, 0, 1));
    };
    boolKey(CBoxDeckblatt, "Deckblatt", false);
    boolKey(CBoxFormular, "Formulare", false);
    boolKey(CBoxErfassbogen, "Erfassbogen", false);
    boolKey(CBoxBemerkungsseite, "Bemerkungsseite", false);
    boolKey(CBoxStartEndTime, "Start_Ende_Zeiten", false);
    boolKey(CBoxErgebnisse, "Auswertungsergebnisse", false);
    boolKey(CBoxAbschnitte, "Ablaufabschnitte", false);
    boolKey(CBoxChronologie, "Messpunkte", false);
    boolKey(CBoxZAAnteil, "Zeitarten", false);
    boolKey(CBoxVerteilzeit, "Verteilzeiten", false);
    boolKey(CBoxZuszeit, "Taetigkeiten", false);
    boolKey(CBoxKen, "Zeiten", false);
    boolKey(CBoxAendProto, "Protokoll", false);
    boolKey(CBoxUrprotokoll, "Urprotokoll", false);
    boolKey(CBoxAblauftexte, "Ablauftexte", true);
    boolKey(CBoxTextliste, "Textliste", false);
    boolKey(CBoxRotateErfassbogen, "Erfassbogen_drehen", false);
    boolKey(CBoxAAAll, "AA_Komplett", true);
    boolKey(CBoxAAList, "AA_Liste", true);
    radioKey(RGrpOrder, "AA_Sortierung", 0);
    Choices.Zeiteinheit =
        static_cast<uint16_t>(ReadIntegerInRange(*ini, s, QStringLiteral("Zeiteinheit"), 0, 0, 65535));
    boolKey(CBoxBasicTimesOnly, "Grundzeiten", false);
    radioKey(RGrpMitUB, "MP_Darstellung", 0);
    radioKey(RGrpMPOrder, "MP_Sortierung", 0);
    // Stored as a number; any value other than 0 ticks the box.
    CBoxMPBem->setChecked(ReadIntegerInRange(*ini, s, QStringLiteral("MP_Bemerkung"), 0, 0, INT32_MAX) != 0);
    boolKey(CBoxMPNr, "MP_MPNr", false);
    boolKey(CBoxTextlisteBemerkungen, "Textliste_Bemerkungen", false);
    // Stored as text. ReadAntGrafikausgabe falls back to 5 for anything it cannot read or that
    // lies outside 0 to 100.
    KreissegFeld->setValue(ReadAntGrafikausgabe(ini->ReadString(s, QStringLiteral("Ant_Grafikausgabe"), QStringLiteral("5"))));
    radioKey(RGrpNZ, "ZA_Grafikausgabe", 1);
    radioKey(RGrpVerteilzeit, "Verwendung_Zp", 0);
    boolKey(CBoxKennzahlen, "Kennzahlen", true);
    boolKey(CBoxZAAnalyse, "ZAAnalyse", true);
    radioKey(RGrpOrientation, "Ausrichtung", 0);
    Choices.AAPrintingOptions.EZMittelUndSumme = ini->ReadBool(s, QStringLiteral("AA_EZSummeDurchschnitt"), true);
    Choices.AAPrintingOptions.SZMittelUndSumme = ini->ReadBool(s, QStringLiteral("AA_SZSummeDurchschnitt"), true);
    Choices.AAPrintingOptions.AAOptionen =
        IntToAAOptionen(ReadIntegerInRange(*ini, s, QStringLiteral("AA_AA_Optionen"), 65534, 0, INT32_MAX));
    Choices.AAPrintingOptions.MPOptionen =
        IntToMPOptionen(ReadIntegerInRange(*ini, s, QStringLiteral("AA_MP_Optionen"), 254, 0, INT32_MAX));
  } catch (const std::exception& e) {
    // When reading fails part way, the values read so far stay and the defaults cover the rest.
    ShowError(QStringLiteral("Fehler beim Lesen der Einstellungen.") + kCR + ExceptionMessage(e));
  }
}

void tDlgDruckZS::WriteSettings() {
  try {
    std::unique_ptr<tBreloxIniFile> ini = CreateAppIniFile();
    if (!ini) return;
    const QString& s = kSection;
    // The section gets its keys in place, in one write: unchanged lines stay as they are.
    platform::TIniSectionValues values;
    auto boolKey = [&](const char* key, const QCheckBox* b) {
      values.WriteBool(QString::fromLatin1(key), b->isChecked());
    };
    auto intKey = [&](const char* key, int value) { values.WriteInteger(QString::fromLatin1(key), value); };
    boolKey("Deckblatt", CBoxDeckblatt);
    boolKey("Formulare", CBoxFormular);
    boolKey("Erfassbogen", CBoxErfassbogen);
    boolKey("Bemerkungsseite", CBoxBemerkungsseite);
    boolKey("Start_Ende_Zeiten", CBoxStartEndTime);
    boolKey("Auswertungsergebnisse", CBoxErgebnisse);
    boolKey("Ablaufabschnitte", CBoxAbschnitte);
    boolKey("Messpunkte", CBoxChronologie);
    boolKey("Zeitarten", CBoxZAAnteil);
    boolKey("Verteilzeiten", CBoxVerteilzeit);
    boolKey("Taetigkeiten", CBoxZuszeit);
    boolKey("Zeiten", CBoxKen);
    boolKey("Protokoll", CBoxAendProto);
    boolKey("Urprotokoll", CBoxUrprotokoll);
    boolKey("Ablauftexte", CBoxAblauftexte);
    boolKey("Textliste", CBoxTextliste);
    boolKey("Erfassbogen_drehen", CBoxRotateErfassbogen);
    boolKey("AA_Komplett", CBoxAAAll);
    boolKey("AA_Liste", CBoxAAList);
    // ItemIndex gives -1 when no button of the group is checked.
    intKey("AA_Sortierung", RGrpOrder->ItemIndex());
    // Taken from Choices, not from the combo; CBoxZEChange and UpdateChoices keep it current.
    intKey("Zeiteinheit", Choices.Zeiteinheit);
    boolKey("Grundzeiten", CBoxBasicTimesOnly);
    intKey("MP_Darstellung", RGrpMitUB->ItemIndex());
    intKey("MP_Sortierung", RGrpMPOrder->ItemIndex());
    // Written as 0 or 1 to match the integer that ReadSettings reads.
    intKey("MP_Bemerkung", CBoxMPBem->isChecked() ? 1 : 0);
    boolKey("MP_MPNr", CBoxMPNr);
    boolKey("Textliste_Bemerkungen", CBoxTextlisteBemerkungen);
    values.WriteString(QStringLiteral("Ant_Grafikausgabe"),
                     FormatAntGrafikausgabe(static_cast<float>(KreissegFeld->value())));
    intKey("ZA_Grafikausgabe", RGrpNZ->ItemIndex());
    intKey("Verwendung_Zp", RGrpVerteilzeit->ItemIndex());
    boolKey("Kennzahlen", CBoxKennzahlen);
    boolKey("ZAAnalyse", CBoxZAAnalyse);
    intKey("Ausrichtung", RGrpOrientation->ItemIndex());
    values.WriteBool(QStringLiteral("AA_EZSummeDurchschnitt"), Choices.AAPrintingOptions.EZMittelUndSumme);
    values.WriteBool(QStringLiteral("AA_SZSummeDurchschnitt"), Choices.AAPrintingOptions.SZMittelUndSumme);
    intKey("AA_AA_Optionen", AAOptionenToInt(Choices.AAPrintingOptions.AAOptionen));
    intKey("AA_MP_Optionen", MPOptionenToInt(Choices.AAPrintingOptions.MPOptionen));
    // All keys go to the section in one write, and UpdateFile then writes the file.
    ini->WriteSectionValues(s, values.Lines());
    ini->UpdateFile();
  } catch (const std::exception& e) {
    ShowError(QStringLiteral("Fehler beim Speichern der Einstellungen.") + kCR + ExceptionMessage(e));
  }
}

void tDlgDruckZS::EnableBySections() {
  tAPlatz* ap = Study ? Study->GetAktAPlatz() : nullptr;
  // Without a study, a work place or sequence sections, every box here is greyed out with the
  // no-sections reason.
  const bool sections = ap && ap->HasAblaufabschnitte();
  const struct {
    QCheckBox* box;
    uint32_t right;
  } boxes[] = {{CBoxErgebnisse, kDruckErgebnisse},   {CBoxAbschnitte, kDruckAblaufabschnitte},
               {CBoxChronologie, kDruckMesspunkte},  {CBoxZAAnteil, kDruckZeitarten},
               {CBoxVerteilzeit, kDruckVerteilzeiten}, {CBoxKen, kDruckAusgeblendet}};
  for (const auto& b : boxes)
    Freigeben(b.box, sections && HasDruckrecht(b.right), sections ? kGesperrt : kOhneAbschnitte);
}

void tDlgDruckZS::UncheckDisabled() {
  // CBoxAblauftexte is not in this list, so it keeps its tick while greyed out.
  for (QCheckBox* b : {CBoxDeckblatt, CBoxFormular, CBoxErfassbogen, CBoxBemerkungsseite, CBoxStartEndTime,
                       CBoxErgebnisse, CBoxAbschnitte, CBoxChronologie, CBoxZAAnteil, CBoxVerteilzeit, CBoxZuszeit,
                       CBoxKen, CBoxAendProto, CBoxUrprotokoll, CBoxTextliste})
    if (!b->isEnabled()) b->setChecked(false);
}

// Copies each control's state into Choices, which is what the print container receives from the
// dialog.
void tDlgDruckZS::UpdateChoices() {
  tReportChoices& c = Choices;
  c.CBoxDeckblatt = CBoxDeckblatt->isChecked();
  c.CBoxFormular = CBoxFormular->isChecked();
  c.CBoxErfassbogen = CBoxErfassbogen->isChecked();
  c.CBoxBemerkungsseite = CBoxBemerkungsseite->isChecked();
  c.CBoxStartEndTime = CBoxStartEndTime->isChecked();
  c.CBoxErgebnisse = CBoxErgebnisse->isChecked();
  c.CBoxAbschnitte = CBoxAbschnitte->isChecked();
  c.CBoxChronologie = CBoxChronologie->isChecked();
  c.CBoxZAAnteil = CBoxZAAnteil->isChecked();
  c.CBoxVerteilzeit = CBoxVerteilzeit->isChecked();
  c.CBoxZuszeit = CBoxZuszeit->isChecked();
  c.CBoxKen = CBoxKen->isChecked();
  c.CBoxAendProto = CBoxAendProto->isChecked();
  c.CBoxUrprotokoll = CBoxUrprotokoll->isChecked();
  c.CBoxAblauftexte = CBoxAblauftexte->isChecked();
  c.CBoxTextliste = CBoxTextliste->isChecked();
  c.CBoxRotateErfassbogen = CBoxRotateErfassbogen->isChecked();
  c.CBoxAAAll = CBoxAAAll->isChecked();
  c.CBoxAAList = CBoxAAList->isChecked();
  c.RGrpOrder = RGrpOrder->ItemIndex();
  // Read from the combo here, while WriteSettings stores Choices.Zeiteinheit.
  c.Zeiteinheit = GetComboBoxUnit(CBoxZE);
  c.CBoxBasicTimesOnly = CBoxBasicTimesOnly->isChecked();
  c.RGrpMitUB = RGrpMitUB->ItemIndex();
  c.RGrpMPOrder = RGrpMPOrder->ItemIndex();
  c.CBoxMPBem = CBoxMPBem->isChecked();
  c.CBoxMPNr = CBoxMPNr->isChecked();
  c.CBoxTextlisteBemerkungen = CBoxTextlisteBemerkungen->isChecked();
  c.Balkenfeld = Balkenfeld->value();
  c.KreissegFeld = static_cast<float>(KreissegFeld->value());
  c.RGrpNZ = RGrpNZ->ItemIndex();
  c.RGrpVerteilzeit = RGrpVerteilzeit->ItemIndex();
  c.CBoxKennzahlen = CBoxKennzahlen->isChecked();
  c.CBoxZAAnalyse = CBoxZAAnalyse->isChecked();
  c.RGrpOrientation = RGrpOrientation->ItemIndex();
}

bool tDlgDruckZS::IsPageCtrlShown() const { return !PageCtrl->isHidden(); }

void tDlgDruckZS::LayoutPageCtrl() {
  const struct {
    QWidget* sheet;
    QCheckBox* box;
    QString caption;
  } sheets[] = {{TSheetErfassbogen, CBoxErfassbogen, QStringLiteral("Erfassbogen")},
                {TSheetFormular, CBoxFormular, QStringLiteral("freies Deckblatt / Formulare")},
                {TSheetAA, CBoxAbschnitte, T(1666)},
                {TSheetMP, CBoxChronologie, T(1667)},
                {TSheetZA, CBoxZAAnteil, T(1668)},
                {TSheetVZ, CBoxVerteilzeit, QStringLiteral("Verteilzeiten")},
                {TSheetTextliste, CBoxTextliste, QStringLiteral("Textliste")}};
  bool any = false;
  // The page control appears only when at least one of its seven section boxes is ticked.
  for (const auto& s : sheets) any = any || s.box->isChecked();
  PageCtrl->blockSignals(true);
  while (PageCtrl->count() > 0) PageCtrl->removeTab(0);
  if (!any) {
    PageCtrl->hide();
    PageCtrl->blockSignals(false);
    // With no sheet to show, the dialog shrinks to the small height.
    resize(width(), kHeightSmall);
    return;
  }
  QWidget* active = nullptr;
  for (const auto& s : sheets) {
    if (!s.box->isChecked()) {
      s.sheet->hide();
      continue;
    }
    PageCtrl->addTab(s.sheet, s.caption);
    active = s.sheet;
  }
  // The last ticked sheet in table order becomes the current tab. For example, with Erfassbogen
  // and Textliste ticked, Textliste is current.
  PageCtrl->setCurrentWidget(active);
  PageCtrl->blockSignals(false);
  PageCtrl->show();
  resize(width(), kHeightLarge);
}

void tDlgDruckZS::BerechneBalkenLimit(bool setField) {
  const int value = Balkenfeld->value();
  tAPlatz* ap = Study ? Study->GetAktAPlatz() : nullptr;
  int count = 0;
  if (ap) {
    // Sums the work place's time types first. CountUsedZA then counts them, with true passed when
    // RGrpNZ is at index 0.
    SumZAZeiten(ap, false, StudyEinstKalk().ARkenn);
    if (const tZAListe* za = StudyZeitarten()) count = za->CountUsedZA(ap->GetZAListe(), RGrpNZ->ItemIndex() == 0);
  }
  // For example, 7 used time types give a limit of 7, 35 give 20, and none give 0.
  BalkenLimit = std::min(count, kMaxBalken);
  // The field's range starts at 1: a limit of 0 leaves it at 1.
  Balkenfeld->setMaximum(std::max(BalkenLimit, 1));
  Label1->setText(T(1699) + QString::number(BalkenLimit) + QStringLiteral(")"));
  // With setField the field jumps to the limit. Otherwise it only shrinks when its value exceeds
  // the limit: value 12 with limit 7 becomes 7, while value 5 stays.
  if (setField)
    Balkenfeld->setValue(std::max(BalkenLimit, 1));
  else if (value > BalkenLimit)
    Balkenfeld->setValue(std::max(BalkenLimit, 1));
}

void tDlgDruckZS::UpdateVersionsLabel() {
  // The list is rebuilt from scratch on each call, so it reflects the versions as stored now.
  VersionInfos->Clear();
  if (FormEngineAvailable() && Study && Study->GetFreiesDeckblatt()) {
    try {
      VersionInfos->Load(tDlgVersionProperties::GetSectionName(kVersionStylePrint), kFreiesDeckblattClassID,
                         {kFormularKindPrinting});
    } catch (const std::exception& e) {
      ShowError(QStringLiteral("Fehler beim Lesen der Formulareinstellungen.") + kCR + ExceptionMessage(e));
    }
  }
  const int n = VersionInfos->SelectedCount();
  const std::vector<tVersionInfo*> all = VersionInfos->All();
  if (n == 0 && !all.empty()) {
    // Nothing chosen: the first layout of the free cover sheet is the study's default form, so
    // a ticked section prints it. Only this dialog's list is marked; the stored choice stays.
    all.front()->Selected = true;
    LblVersions->setText(QStringLiteral("(keine Version ausgewählt: gedruckt wird die erste, \"%1\")")
                             .arg(all.front()->GetVersion()->Name));
    return;
  }
  // With no versions at all, the label says nothing is chosen; otherwise it shows the count, such
  // as "2 Formular(e) ausgewählt".
  LblVersions->setText(n == 0 ? QStringLiteral("(keine Formular ausgewählt)")
                              : DelphiFormat(QStringLiteral("%D Formular(e) ausgewählt"), {n}));
}

void tDlgDruckZS::CheckDeckblattHinweis() {
  // Stays silent during construction, when the cover sheet is not ticked, once the hint has been
  // turned off, and when there is no study.
  if (Initialising || !CBoxDeckblatt->isChecked() || DeckblattHinweisAus || !Study) return;
  tEvaluationAccess* access = EvaluationAccess();
  // With automatic cover-sheet updates there is nothing to warn about.
  if (!access || access->GetAutoUpdateDeckblatt()) return;
  const uint16_t beimLaden = access->GetAPlatzNrBeimLaden();
  // No hint when the stored position is 0 or equals the current one. For example, loaded at 2 and
  // now at 3 shows the hint.
  if (beimLaden == 0 || Study->GetAktAPlatzPos() == beimLaden) return;
  ShowInfoNoLonger(
      QStringLiteral("Der Arbeitsplatz wurde seit der letzten Aktualisierung des Deckblattes gewechselt. Die Daten "
                     "im Deckblatt sind nicht mehr aktuell.\r\rFür eine Aktualisierung der Daten führen Sie bitte "
                     "eine erneute Auswertung für den aktuellen Arbeitsplatz durch oder aktivieren Sie die "
                     "automatische Aktualisierung des Deckblattes in den Einstellungen."),
      DeckblattHinweisAus);
}

void tDlgDruckZS::APTabSetChange(int index) {
  if (!Study || index < 0) return;
  // The tab index is 0-based and the work place position 1-based: tab 0 selects position 1.
  if (!Study->SelectAPlatzIndex(index + 1, false)) {
    // The tab does not change.
    const int pos = Study->GetAktAPlatzPos();
    // Signals are blocked so that resetting the tab does not run this handler again.
    APTabSet->blockSignals(true);
    APTabSet->setCurrentIndex(pos >= 1 ? pos - 1 : 0);
    APTabSet->blockSignals(false);
    return;
  }
  EnableBySections();
  // Boxes greyed out for the new work place lose their tick. Boxes enabled again stay unticked
  // until the user ticks them.
  for (QCheckBox* b : {CBoxErgebnisse, CBoxAbschnitte, CBoxChronologie, CBoxZAAnteil, CBoxVerteilzeit, CBoxKen})
    if (!b->isEnabled()) b->setChecked(false);
  // Changing the work place may have left the cover sheet out of date.
  CheckDeckblattHinweis();
}

void tDlgDruckZS::CBoxDeckblattClick() { CheckDeckblattHinweis(); }

void tDlgDruckZS::CBoxUrprotokollClick() {
  // Greyed, the sequence texts keep their tick: it is the user's choice for the next protocol.
  Freigeben(CBoxAblauftexte, CBoxUrprotokoll->isChecked(), kNurMitUrprotokoll);
}

void tDlgDruckZS::CBoxAAListClick() { BtnAAListOptions->setEnabled(CBoxAAList->isChecked()); }

void tDlgDruckZS::CBoxAAAllClick() { BtnAAAllOptions->setEnabled(CBoxAAAll->isChecked()); }

void tDlgDruckZS::BtnAAListOptionsClick() {
  tEvaluationAccess* access = EvaluationAccess();
  tAAListSettings* list = access ? access->GetAAListSettings() : nullptr;
  if (!list) return;
  try {
    // When CheckBreite returns false, a note is shown before the options dialog opens.
    if (!list->CheckBreite()) ShowInfo(T(1700) + kCR + T(1701));
    RunAAListOptions(*list, this);
  } catch (const std::exception& e) {
    ShowError(ExceptionMessage(e));
  }
}

void tDlgDruckZS::BtnAAAllOptionsClick() {
  try {
    // Works on Choices.AAPrintingOptions, which WriteSettings stores when the dialog closes.
    ShowEditAAPrintingOptions(Choices.AAPrintingOptions);
  } catch (const std::exception& e) {
    ShowError(ExceptionMessage(e));
  }
}

// Keeps the unit in Choices, from which WriteSettings stores it.
void tDlgDruckZS::CBoxZEChange() { Choices.Zeiteinheit = GetComboBoxUnit(CBoxZE); }

void tDlgDruckZS::RGrpOrientationClick() {
  tEvaluationAccess* access = EvaluationAccess();
  if (tAAListSettings* list = access ? access->GetAAListSettings() : nullptr)
    list->SetOrientation(RGrpOrientation->ItemIndex() == 1 ? 1 : 0);
}

void tDlgDruckZS::RGrpMitUBClick() {
  const bool ohneUB = RGrpMitUB->ItemIndex() == 1;
  // The running MP number is offered only without interruptions (index 1); switching back clears
  // its tick.
  CBoxMPNr->setEnabled(ohneUB);
  if (!ohneUB) CBoxMPNr->setChecked(false);
}

// The count passed to the limit depends on RGrpNZ, so the limit is recomputed without resetting a
// value that still fits.
void tDlgDruckZS::RGrpNZClick() { BerechneBalkenLimit(false); }

void tDlgDruckZS::BtnErfassbogenClick() { ShowErfassbogenSettingsDialog(false, kDlgErfassbogenHelpContext); }

void tDlgDruckZS::ActionVersionsExecute() {
  try {
    tDlgVersionProperties dlg(Study, kVersionStylePrint, true, this);
    dlg.exec();
  } catch (const std::exception& e) {
    ShowError(QStringLiteral("Fehler bei der Anzeige des Dialogs (Versionsauswahl).") + kCR + ExceptionMessage(e));
  }
  // Runs even when the dialog failed, so the label shows the versions as they are now stored.
  UpdateVersionsLabel();
}

// Reads the data-entry sheet's own section. On failure the error is shown and Choices keeps its
// earlier values.
void tDlgDruckZS::ReadErfassbogenSettings() {
  try {
    std::unique_ptr<tBreloxIniFile> ini = CreateAppIniFile();
    if (!ini) return;
    const QString s = QString::fromLatin1(kDlgErfassbogenSection);
    Choices.ErfassbogenLogo = ini->ReadBool(s, QStringLiteral("Logo"), true);
    Choices.ErfassbogenZeitart = ini->ReadBool(s, QStringLiteral("Zeitart"), false);
    Choices.Erfassung1 = ini->ReadInteger(s, QStringLiteral("Erfassung1"), 0);
    Choices.Erfassung2 = ini->ReadInteger(s, QStringLiteral("Erfassung2"), 0);
    Choices.Erfassung3 = ini->ReadInteger(s, QStringLiteral("Erfassung3"), 0);
  } catch (const std::exception& e) {
    ShowError(QStringLiteral("Fehler beim Lesen der Einstellungen.") + kCR + ExceptionMessage(e));
  }
}

void tDlgDruckZS::BtnPrintClick() {
  bool printed = false;
  try {
    // 1. The chart values (the choices follow the fields; read once more to be sure).
    UpdateChoices();
    // 2. The cover sheet's bitmaps.
    Choices.LoadBitmaps();
    // 3. The data-entry sheet's device settings; a failure is shown and printing goes on.
    if (CBoxErfassbogen->isChecked()) ReadErfassbogenSettings();
    // 4. The report in its container, shown in the preview (no pages: the preview says so).
    tZSPrintingContainer container(&Choices, Study);
    // Index 1 prints landscape as 1; anything else, -1 included, gives 0.
    container.InsertReport(RGrpOrientation->ItemIndex() == 1 ? 1 : 0);
    // The container lives only inside the try block, so it is destroyed before FreeBitmaps runs.
    printed = container.Preview();
  } catch (const std::exception& e) {
    ShowError(QStringLiteral("Fehler bei der Druckaufbereitung.") + kCR + ExceptionMessage(e));
  }
  // 5. The container is gone; the bitmaps go in every case.
  Choices.FreeBitmaps();
  // Only a printout from the preview closes the dialog. An error, or a preview closed without
  // printing, leaves it open.
  if (printed) accept();
}

void tDlgDruckZS::BtnHelpClick() {
  ShowInfo(platform::NoHelpFileText(kDlgDruckZSHelpContext));
}

void tDlgDruckZS::showEvent(QShowEvent* event) {
  // The form font is adjusted before the dialog first appears.
  if (tBreloxApp* app = BreloxApp()) app->AdjustFormFont(this);
  QDialog::showEvent(event);
}

void ShowDruckZeitstudieDialog(tZeitstudie* study, QWidget* parent, const tCheckFieldValueEvent& checkFormField) {
  try {
    std::unique_ptr<tDlgDruckZS> dlg;
    {
      // The wait cursor covers only the construction, which reads the settings and checks the work
      // place. The Restore guard puts the cursor back when the block ends, also when the
      // constructor throws, so exec() runs with the normal cursor.
      QApplication::setOverrideCursor(Qt::WaitCursor);
      struct Restore {
        ~Restore() { QApplication::restoreOverrideCursor(); }
      } restore;
      dlg = std::make_unique<tDlgDruckZS>(study, parent);
    }
    // Set before exec(), so the field check is in place for the whole time the dialog runs.
    dlg->SetCheckFormField(checkFormField);
    // The settings are stored when dlg is destroyed at the end of the try block.
    dlg->exec();
  } catch (const std::exception&) {
    // Swallowed; the cursor is back to normal.
  }
}
