/*
 * Lays out the print dialog of the time-band chart with fixed geometry, loads the controls from
 * the stored settings with range checks, and writes them back in the destructor, so every way of
 * closing stores the choices. Two toggles write through at once: combining breaks rebuilds the
 * chart's bands and legend, and the time-kind colour tick goes straight into the settings. Print
 * collects the controls through GetDaten, which refuses an invalid Faktor, and previews the
 * landscape or portrait printout depending on the direction. The font is a member copy that is
 * edited through the replaceable ChooseFont.
 */
#include "evaluation/ui/dlgprintzeitband.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QFontDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <cmath>

#include "evaluation/ui/dlgzband.h"
#include "base/lang/languagetexts.h"
#include "base/lang/messages.h"
#include "base/settings/fontsettings.h"
#include "platform/messagepresenter.h"

namespace {
// Creates count unlabelled radio buttons stacked 18 pixels apart; each button's id equals its
// 0-based position, which the settings use directly as the index. Example: count 4 gives ids 0 to
// 3 at y 18, 36, 54 and 72.
QButtonGroup* RadioItems(QGroupBox* box, int count) {
  auto* group = new QButtonGroup(box);
  for (int i = 0; i < count; ++i) {
    auto* rb = new QRadioButton(box);
    rb->setGeometry(8, 18 + i * 18, 150, 18);
    group->addButton(rb, i);
  }
  return group;
}
}  // namespace

TDlgPrintZeitband::TDlgPrintZeitband(TDlgZBand& chart, tZeitbandSettings& settings, QWidget* parent)
    : QDialog(parent), Chart(chart), Settings(settings) {
  setObjectName(QStringLiteral("DlgPrintZeitband"));
  resize(420, 330);
  RadioGroupEinheit = new QGroupBox(this);
  RadioGroupEinheit->setGeometry(8, 8, 190, 96);
  EinheitGroup = RadioItems(RadioGroupEinheit, 4);
  Label1 = new QLabel(this);
  Label1->setGeometry(8, 112, 190, 18);
  FaktorXFeld = new QLineEdit(this);
  FaktorXFeld->setGeometry(8, 132, 80, 22);
  GroupBoxFont = new QGroupBox(this);
  GroupBoxFont->setGeometry(208, 8, 204, 96);
  LabelFontName = new QLabel(GroupBoxFont);
  LabelFontName->setGeometry(8, 20, 188, 18);
  LabelFontHeight = new QLabel(GroupBoxFont);
  LabelFontHeight->setGeometry(8, 40, 188, 18);
  BitBtnFont = new QPushButton(GroupBoxFont);
  BitBtnFont->setGeometry(8, 62, 100, 25);
  CheckBoxColor = new QCheckBox(this);
  CheckBoxColor->setGeometry(8, 164, 190, 18);
  RadioGroupDirection = new QGroupBox(this);
  RadioGroupDirection->setGeometry(208, 112, 204, 60);
  DirectionGroup = RadioItems(RadioGroupDirection, 2);
  RadioGroupLegende = new QGroupBox(this);
  RadioGroupLegende->setGeometry(208, 180, 204, 60);
  LegendeGroup = RadioItems(RadioGroupLegende, 2);
  CBoxCombineBreaks = new QCheckBox(QStringLiteral("UB zusammenfassen"), this);
  CBoxCombineBreaks->setGeometry(8, 188, 190, 18);
  CBoxTimeTypesColors = new QCheckBox(QStringLiteral("Zeitartfarben verwenden"), this);
  CBoxTimeTypesColors->setGeometry(8, 208, 190, 18);
  PrintButton = new QPushButton(this);
  PrintButton->setGeometry(152, 292, 80, 25);
  CloseButton = new QPushButton(this);
  CloseButton->setGeometry(242, 292, 80, 25);
  HelpBtn = new QPushButton(this);
  HelpBtn->setGeometry(332, 292, 80, 25);

  // Stored values outside the controls' ranges take the defaults.
  const auto inRange = [](int v, int lo, int hi, int def) { return v >= lo && v <= hi ? v : def; };
  EinheitGroup->button(inRange(Settings.EinheitPrint, 0, 3, 0))->setChecked(true);
  FaktorXFeld->setText(QString::number(inRange(Settings.FaktorPrint, 1, 32767, 10)));
  CheckBoxColor->setChecked(Settings.InFarbe);
  DirectionGroup->button(inRange(Settings.Ausrichtung, 0, 1, 0))->setChecked(true);
  LegendeGroup->button(inRange(Settings.Legende, 0, 1, 0))->setChecked(true);
  CBoxCombineBreaks->setChecked(Settings.UBZusammenfassen);
  CBoxTimeTypesColors->setChecked(Settings.Zeitartfarben);
  Font = Settings.Font;
  // A height of 0 becomes -13 and an empty family becomes Arial, so the font labels show a name
  // and a size.
  if (FontHeight(Font) == 0) SetFontHeight(Font, -13);
  if (Font.family().isEmpty()) Font.setFamily(QStringLiteral("Arial"));
  SetCaptions();
  // Shows the legend group only when landscape is selected, before the dialog first appears.
  DirectionChanged();

  // The default chooser uses the Qt font dialog and leaves f unchanged on cancel.
  ChooseFont = [this](QFont& f) {
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, f, this);
    if (ok) f = chosen;
    return ok;
  };
  connect(DirectionGroup, &QButtonGroup::idClicked, this, [this] { DirectionChanged(); });
  connect(BitBtnFont, &QPushButton::clicked, this, [this] {
    QFont f = Font;
    // A missing or cancelled chooser leaves the font as it is; otherwise only family, height and
    // styles are taken over through the helpers.
    if (!ChooseFont || !ChooseFont(f)) return;
    Font.setFamily(f.family());
    SetFontHeight(Font, FontHeight(f));
    SetFontStyles(Font, FontStyles(f));
    UpdateFontLabels();
  });
  // The chart itself follows this toggle at once: the bands are rebuilt with the new flag, then
  // the legend.
  connect(CBoxCombineBreaks, &QCheckBox::toggled, this, [this](bool on) {
    Settings.UBZusammenfassen = on;
    Chart.Bands().Build(on);
    Chart.Legend().Build(-1, 0);
  });
  connect(CBoxTimeTypesColors, &QCheckBox::toggled, this, [this](bool on) { Settings.Zeitartfarben = on; });
  connect(PrintButton, &QPushButton::clicked, this, [this] { Print(); });
  connect(CloseButton, &QPushButton::clicked, this, &QDialog::accept);
  connect(HelpBtn, &QPushButton::clicked, this, [] { ShowInfo(platform::NoHelpFileText(23300)); });
}

// The destructor stores the choices: an unchecked group stores 0, and an invalid Faktor keeps the
// old stored value.
TDlgPrintZeitband::~TDlgPrintZeitband() {
  Settings.EinheitPrint = EinheitGroup->checkedId() < 0 ? 0 : EinheitGroup->checkedId();
  bool ok = false;
  const int f = FaktorValue(ok);
  if (ok) Settings.FaktorPrint = f;
  Settings.Font = Font;
  Settings.Ausrichtung = DirectionGroup->checkedId() < 0 ? 0 : DirectionGroup->checkedId();
  Settings.InFarbe = CheckBoxColor->isChecked();
  Settings.Legende = LegendeGroup->checkedId() < 0 ? 0 : LegendeGroup->checkedId();
}

void TDlgPrintZeitband::SetCaptions() {
  setWindowTitle(GetLanguageText(2565));
  RadioGroupEinheit->setTitle(GetLanguageText(2566));
  const int units[4] = {2567, 1694, 1695, 1696};
  for (int i = 0; i < 4; ++i) EinheitGroup->button(i)->setText(GetLanguageText(units[i]));
  Label1->setText(GetLanguageText(2568));
  GroupBoxFont->setTitle(GetLanguageText(2569));
  CheckBoxColor->setText(GetLanguageText(2570));
  RadioGroupDirection->setTitle(GetLanguageText(2571));
  DirectionGroup->button(0)->setText(GetLanguageText(2572));
  DirectionGroup->button(1)->setText(GetLanguageText(2573));
  RadioGroupLegende->setTitle(GetLanguageText(2574));
  LegendeGroup->button(0)->setText(GetLanguageText(2575));
  LegendeGroup->button(1)->setText(GetLanguageText(2576));
  PrintButton->setText(GetLanguageText(408));
  CloseButton->setText(GetLanguageText(1659));
  HelpBtn->setText(GetLanguageText(44));
  BitBtnFont->setText(GetLanguageText(2024));
  UpdateFontLabels();
}

void TDlgPrintZeitband::changeEvent(QEvent* e) {
  if (e->type() == QEvent::LanguageChange) SetCaptions();
  QDialog::changeEvent(e);
}

void TDlgPrintZeitband::UpdateFontLabels() {
  LabelFontName->setText(Font.family());
  const int h = FontHeight(Font);
  // The size shown is trunc(|h / 1.3|); the default height -13 shows 10.
  LabelFontHeight->setText(GetLanguageText(2577) + QLatin1Char(' ') +
                           QString::number(static_cast<int>(std::trunc(std::fabs(h / 1.3)))));
}

void TDlgPrintZeitband::DirectionChanged() {
  // Landscape is direction id 1; the legend choice applies only then, so its group is disabled and
  // hidden otherwise, and GetDaten reads it only while it is enabled.
  const bool landscape = DirectionGroup->checkedId() == 1;
  RadioGroupLegende->setEnabled(landscape);
  RadioGroupLegende->setVisible(landscape);
}

int TDlgPrintZeitband::FaktorValue(bool& ok) const {
  const int v = FaktorXFeld->text().trimmed().toInt(&ok);
  // Valid are only whole numbers from 1 to 32767 after trimming: " 25 " passes, "0" and "2.5" do
  // not.
  ok = ok && v >= 1 && v <= 32767;
  return v;
}

bool TDlgPrintZeitband::GetDaten(tZeitbandDruckDaten& daten) const {
  bool ok = false;
  const int f = FaktorValue(ok);
  if (!ok) return false;
  // The data points at the chart's own bands and legend rather than at copies.
  daten.Bands = &Chart.Bands();
  daten.Legend = &Chart.Legend();
  daten.Study = Chart.Study();
  daten.UnitIndex = EinheitGroup->checkedId() < 0 ? 0 : EinheitGroup->checkedId();
  daten.Faktor = f;
  daten.Colour = CheckBoxColor->isChecked();
  daten.LegendOnEveryPage = RadioGroupLegende->isEnabled() && LegendeGroup->checkedId() == 1;
  // Taken from Settings, which the checkbox updates at each toggle.
  daten.UserColours = Settings.Zeitartfarben;
  daten.FontName = Font.family();
  daten.FontHeight = FontHeight(Font);
  daten.FontStyle = static_cast<int>(FontStyles(Font));
  return true;
}

bool TDlgPrintZeitband::Print() {
  tZeitbandDruckDaten daten;
  if (!GetDaten(daten)) {
    ShowError(ZeitbandFaktorFehlerText(1, 32767));
    return false;
  }
  // Direction id 1 builds the landscape printout, any other value the portrait one.
  if (DirectionGroup->checkedId() == 1) {
    auto doc = MakePrinting<tPrintZeitBandQuer>(daten);
    doc->Preview();
  } else {
    auto doc = MakePrinting<tPrintZeitBandHoch>(daten);
    doc->Preview();
  }
  return true;
}
