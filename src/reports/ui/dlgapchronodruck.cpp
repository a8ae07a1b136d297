/*
 * Shows a modal dialog that collects the choices for printing the chronology of all work places,
 * previews the printout and keeps the choices in the application's settings file. The constructor
 * builds the widgets at fixed positions, connects the buttons and then calls FormCreate, which
 * sets the texts and loads the stored choices. FormClose writes the choices back. It runs once,
 * from done() or otherwise from the destructor, and the Closed flag guards it. PrintButtonClick
 * turns the controls into a tMPChronoAPAllPara through GetPara and passes it to a
 * tChronoAllAPPrinting job.
 */
#include "reports/ui/dlgapchronodruck.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "base/lang/languagetexts.h"
#include "base/lang/messages.h"
#include "base/settings/breloxinifile.h"
#include "base/ui/formini.h"
#include "frame/breloxapp.h"
#include "platform/messagepresenter.h"

const QString TDlgAPChronoDruck::kSection = QStringLiteral("Einstellungen_APChronologie");

namespace {
// Builds one radio button per text, stacked 20 pixels apart in the box. Each button's id is its
// index, so checkedId() gives the position in texts, or -1 while none is checked.
QButtonGroup* RadioItems(QGroupBox* box, const QStringList& texts) {
  auto* group = new QButtonGroup(box);
  for (int i = 0; i < texts.size(); ++i) {
    auto* rb = new QRadioButton(texts[i], box);
    rb->setGeometry(8, 20 + i * 20, 180, 18);
    group->addButton(rb, i);
  }
  return group;
}
}  // namespace

TDlgAPChronoDruck::TDlgAPChronoDruck(QWidget* parent, tZeitstudie* studie) : QDialog(parent), Studie(studie) {
  setObjectName(QStringLiteral("DlgAPChronoDruck"));
  resize(420, 250);
  GroupBox1 = new QGroupBox(this);
  GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
  GroupBox1->setGeometry(8, 8, 404, 90);
  RBAlleARbeitsplaetze = new QRadioButton(GroupBox1);
  RBAlleARbeitsplaetze->setObjectName(QStringLiteral("RBAlleARbeitsplaetze"));
  RBAlleARbeitsplaetze->setGeometry(8, 20, 250, 18);
  RBAPAuswahl = new QRadioButton(GroupBox1);
  RBAPAuswahl->setObjectName(QStringLiteral("RBAPAuswahl"));
  RBAPAuswahl->setGeometry(8, 42, 250, 18);
  EditAPAuswahl = new QLineEdit(GroupBox1);
  EditAPAuswahl->setObjectName(QStringLiteral("EditAPAuswahl"));
  EditAPAuswahl->setGeometry(26, 62, 370, 22);
  // With the filter, eventFilter can drop keys before they reach the selection field.
  EditAPAuswahl->installEventFilter(this);
  RadioGroupMitUB = new QGroupBox(this);
  RadioGroupMitUB->setObjectName(QStringLiteral("RadioGroupMitUB"));
  RadioGroupMitUB->setGeometry(8, 106, 200, 70);
  MitUBGroup = RadioItems(RadioGroupMitUB, {QStringLiteral("Mit Unterbrechungen"), QStringLiteral("Ohne Unterbrechungen")});
  rgrpOrientation = new QGroupBox(this);
  rgrpOrientation->setObjectName(QStringLiteral("rgrpOrientation"));
  rgrpOrientation->setGeometry(216, 106, 196, 70);
  OrientationGroup = RadioItems(rgrpOrientation, {QStringLiteral("Hochformat"), QStringLiteral("Querformat")});
  PrintButton = new QPushButton(this);
  PrintButton->setObjectName(QStringLiteral("PrintButton"));
  PrintButton->setGeometry(152, 214, 80, 25);
  PrintButton->setDefault(true);
  CloseButton = new QPushButton(this);
  CloseButton->setObjectName(QStringLiteral("CloseButton"));
  CloseButton->setGeometry(242, 214, 80, 25);
  HelpButton = new QPushButton(this);
  HelpButton->setObjectName(QStringLiteral("HelpButton"));
  HelpButton->setGeometry(332, 214, 80, 25);
  FormIni = new TFormIni(this);
  connect(PrintButton, &QPushButton::clicked, this, [this] { PrintButtonClick(); });
  connect(CloseButton, &QPushButton::clicked, this, &QDialog::reject);
  connect(HelpButton, &QPushButton::clicked, this,
          [] { ShowInfo(platform::NoHelpFileText()); });
  // FormCreate needs every widget and both button groups built above, because it checks buttons by
  // their id.
  FormCreate();
}

TDlgAPChronoDruck::~TDlgAPChronoDruck() {
  // Stores the choices here if the dialog was never closed through done().
  if (!Closed) FormClose();
}

void TDlgAPChronoDruck::FormCreate() {
  setWindowTitle(QStringLiteral("Arbeitsplatzplatz-Chronologie drucken"));
  GroupBox1->setTitle(QStringLiteral(" Arbeitsplätze-Auswahl "));
  GroupBox1->setToolTip(QStringLiteral("Auswahl der zu berücksichtigenden Arbeitsplätze"));
  RBAlleARbeitsplaetze->setText(QStringLiteral("Alle Arbeitsplätze"));
  RBAlleARbeitsplaetze->setToolTip(QStringLiteral("MPs aller Arbeitsplätze drucken"));
  RBAPAuswahl->setText(QStringLiteral("Nur ausgewählte Arbeitsplätze"));
  RBAPAuswahl->setToolTip(QStringLiteral("Nur MPs ausgewählter Arbeitsplätze drucken"));
  EditAPAuswahl->setToolTip(QStringLiteral("Zahlen durch Komma oder Bindestrich getrennt eingeben"));
  RadioGroupMitUB->setTitle(QStringLiteral(" Darstellung "));
  RadioGroupMitUB->setToolTip(QStringLiteral("Einstellen der Unterbrechungsdarstellung"));
  rgrpOrientation->setTitle(QStringLiteral(" Ausrichtung "));
  rgrpOrientation->setToolTip(QStringLiteral("Einstellen der Papier-Ausrichtung"));
  PrintButton->setText(QStringLiteral("&Drucken"));
  CloseButton->setText(QStringLiteral("&Schließen"));
  HelpButton->setText(QStringLiteral("&Hilfe"));

  int format = 0, mitUB = 0;
  bool alle = true;
  QString auswahl;
  try {
    // Without a file object the defaults above stay.
    if (std::unique_ptr<tBreloxIniFile> ini = CreateAppIniFile()) {
      format = ini->ReadInteger(kSection, QStringLiteral("Format"), 0);
      mitUB = ini->ReadInteger(kSection, QStringLiteral("MitUB"), 0);
      alle = ini->ReadBool(kSection, QStringLiteral("APAuswahl"), true);
      auswahl = ini->ReadString(kSection, QStringLiteral("Auswahl"), QString());
    }
  } catch (const std::exception&) {
    // An unreadable settings file leaves the defaults.
  }
  // Stored values outside the radio groups take their defaults.
  if (format != 0 && format != 1) format = 0;
  if (mitUB != 0 && mitUB != 1) mitUB = 0;
  // After the range check, button 0 or button 1 exists in each group, so these lookups find a
  // button.
  OrientationGroup->button(format)->setChecked(true);
  MitUBGroup->button(mitUB)->setChecked(true);
  RBAlleARbeitsplaetze->setChecked(alle);
  RBAPAuswahl->setChecked(!alle);
  EditAPAuswahl->setText(auswahl);
}

void TDlgAPChronoDruck::FormClose() {
  // Set before writing, so a later done() or the destructor does not write the settings again,
  // even when this write fails.
  Closed = true;
  try {
    if (std::unique_ptr<tBreloxIniFile> ini = CreateAppIniFile()) {
      // checkedId() is -1 while no button is checked; std::max stores 0 in that case, the value
      // FormCreate uses as its default.
      ini->WriteInteger(kSection, QStringLiteral("Format"), std::max(0, OrientationGroup->checkedId()));
      ini->WriteInteger(kSection, QStringLiteral("MitUB"), std::max(0, MitUBGroup->checkedId()));
      // The key "APAuswahl" holds true when all work places are chosen, and FormCreate reads it
      // back into alle.
      ini->WriteBool(kSection, QStringLiteral("APAuswahl"), RBAlleARbeitsplaetze->isChecked());
      ini->WriteString(kSection, QStringLiteral("Auswahl"), EditAPAuswahl->text());
    }
  } catch (const Exception& e) {
    // An Exception from the settings file is shown, and closing goes on.
    ShowError(e.Message());
  }
}

void TDlgAPChronoDruck::done(int r) {
  // accept(), reject() and closing the window all end in done(), so the choices are stored before
  // exec() returns.
  if (!Closed) FormClose();
  QDialog::done(r);
}

bool TDlgAPChronoDruck::EditAPAuswahlKeyPress(QChar key) {
  // For example, the text "1-3, 5" can be typed in full, while a letter such as "x" is refused.
  return key == u' ' || (key >= u'0' && key <= u'9') || key == u',' || key == u';' || key == u'-' ||
         key == QChar(8);
}

bool TDlgAPChronoDruck::eventFilter(QObject* watched, QEvent* event) {
  if (watched == EditAPAuswahl && event->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(event);
    const QString t = k->text();
    // Keys without a character (arrows, delete, shortcuts) keep their meaning.
    if (t.size() == 1 && t[0].isPrint() && !EditAPAuswahlKeyPress(t[0])) return true;
    // Other control characters typed without Ctrl are consumed as well. Backspace, delete and
    // Enter pass, so editing and the default button keep working, and Ctrl shortcuts pass too.
    if (t.size() == 1 && !t[0].isPrint() && t[0] != QChar(8) && t[0] != QChar(127) && t[0] != u'\r' &&
        !(k->modifiers() & Qt::ControlModifier))
      return true;
  }
  return QDialog::eventFilter(watched, event);
}

tMPChronoAPAllPara TDlgAPChronoDruck::GetPara() const {
  tMPChronoAPAllPara p;
  p.Auswahl = EditAPAuswahl->text();
  p.NurAusgewaehlte = RBAPAuswahl->isChecked();
  // Button 0 is "Mit Unterbrechungen". When no button is checked (-1), the result is false.
  p.MitUnterbrechungen = MitUBGroup->checkedId() == 0;
  return p;
}

void TDlgAPChronoDruck::PrintButtonClick() {
  const tMPChronoAPAllPara para = GetPara();
  // Only id 1 ("Querformat") gives 1. Id 0 or no selection gives 0.
  const uint8_t orientation = OrientationGroup->checkedId() == 1 ? 1 : 0;
  auto job = MakePrinting<tChronoAllAPPrinting>(orientation, para, 0, Studie);
  const bool printed = job->Preview();
  // The job is released before accept(), so it is gone before the dialog closes.
  job.reset();
  // The result of Preview decides: when nothing was printed, the dialog stays open so the choices
  // can be changed and tried again.
  if (printed) accept();
}

void ShowAPChronoDruck(tZeitstudie* studie) {
  // Without the application object the dialog has no parent.
  TDlgAPChronoDruck dlg(BreloxApp() ? BreloxApp()->GetMainForm() : nullptr, studie);
  dlg.exec();
}
