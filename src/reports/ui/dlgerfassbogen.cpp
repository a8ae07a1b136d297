/*
 * Builds the data-entry sheet print dialog, keeps its radio choices in step with a lazily loaded
 * sketch, and starts the sheet preview. The constructor lays out the widgets and reads the stored
 * choices. It then calls the two click handlers once, so that group visibility and the time-kind
 * box match what was read. Each later choice change drops the cached sketch, and the next paint of
 * the preview box loads it again through SketchLoader. Radio buttons carry their position in a
 * "Tag" property; GetGroupItemIndex and SetGroupItemIndex use it both for the settings file and
 * for CreateErfassbogenPrinting. The destructor writes the choices back, whichever way the dialog
 * closed.
 */
#include "reports/ui/dlgerfassbogen.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <memory>

#include "base/lang/languagetexts.h"
#include "base/lang/messages.h"
#include "base/settings/breloxinifile.h"
#include "base/stream/exceptions.h"
#include "base/text/delphiformat.h"
#include "base/ui/languageprojecteditor.h"
#include "frame/breloxapp.h"
#include "reports/erfassbogenquellen.h"
#include "platform/messagepresenter.h"

// Q_INIT_RESOURCE may only be used from the global namespace, so the call sits in this free
// function outside the anonymous namespace; LoadSketchResource calls it before every load.
static void InitErfassbogenSketches() { Q_INIT_RESOURCE(erfassbogensketches); }

namespace {

const QString kTag = QStringLiteral("Tag");
const QString kSection = QString::fromLatin1(kDlgErfassbogenSection);
const QString kLineBreak = QStringLiteral("\n\r");

// Creates a radio button in the group and stores its tag as the "Tag" property. Buttons sharing a
// group box are mutually exclusive, and the tag is what GetGroupItemIndex returns and what
// SetGroupItemIndex matches.
QRadioButton* AddRadio(QGroupBox* group, QVBoxLayout* layout, const char* name, int tag) {
  auto* b = new QRadioButton(group);
  b->setObjectName(QString::fromLatin1(name));
  b->setProperty("Tag", tag);
  layout->addWidget(b);
  return b;
}

// The hourglass while the dialog is built; the normal cursor again in every case.
struct WaitCursor {
  WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { Release(); }
  // The active flag makes a second call, and the destructor after an explicit call, do nothing, so
  // the override cursor is restored only once per WaitCursor.
  void Release() {
    if (active) QApplication::restoreOverrideCursor();
    active = false;
  }
  bool active = true;
};

// Loads a compiled-in PNG by sketch name. An empty name, which GetSketchName answers when no
// layout is chosen, raises just like a missing resource, so PBoxPreviewPaint treats both as a load
// failure.
QImage LoadSketchResource(const QString& name) {
  InitErfassbogenSketches();
  QImage image(QStringLiteral(":/erfassbogen/%1.png").arg(name));
  if (name.isEmpty() || image.isNull())
    throw Exception(DelphiFormat(QStringLiteral("Die Ressource \"%S\" wurde nicht gefunden."), {name}));
  return image;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// tErfassbogenSketchBox

tErfassbogenSketchBox::tErfassbogenSketchBox(tDlgErfassbogen* dialog, QWidget* parent)
    : QWidget(parent), Dialog(dialog) {
  setObjectName(QStringLiteral("PBoxPreview"));
  setMinimumSize(250, 180);
}

// Painting is delegated so that the dialog keeps the sketch cache and its failure flag.
void tErfassbogenSketchBox::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  Dialog->PBoxPreviewPaint(painter);
}

// ---------------------------------------------------------------------------------------------
// tDlgErfassbogen

tDlgErfassbogen::tDlgErfassbogen(const QString& fileName, const tErfassbogenInfo& info, bool restricted,
                                 bool printing, int helpContext, QWidget* parent)
    : QDialog(parent), Restricted(restricted), PrintButton(printing), FileName(fileName), Info(info),
      HelpContext(helpContext) {
  setObjectName(QStringLiteral("DlgErfassbogen"));
  // This is the default loader; it can be swapped before the first paint, since loading happens
  // only in PBoxPreviewPaint.
  SketchLoader = LoadSketchResource;

  GBoxData = new QGroupBox(this);
  GBoxData->setObjectName(QStringLiteral("GBoxData"));
  auto* dataLayout = new QVBoxLayout(GBoxData);
  // Data tags 0, 1 and 2 select the ZL group, the TP group and the hand layout in GetSketchName,
  // and they are passed as the first argument of CreateErfassbogenPrinting.
  RBtnZL = AddRadio(GBoxData, dataLayout, "RBtnZL", 0);
  RBtnTP = AddRadio(GBoxData, dataLayout, "RBtnTP", 1);
  RBtnHand = AddRadio(GBoxData, dataLayout, "RBtnHand", 2);

  GBoxZL = new QGroupBox(this);
  GBoxZL->setObjectName(QStringLiteral("GBoxZL"));
  auto* zlLayout = new QVBoxLayout(GBoxZL);
  // ZL tags 0 to 6 index kZL in GetSketchName; tag 6 (RBtnZLHand) also disables CBoxZA in
  // RBtnClick.
  RBtnZL3x10 = AddRadio(GBoxZL, zlLayout, "RBtnZL3x10", 0);
  RBtnZL3x10Bem = AddRadio(GBoxZL, zlLayout, "RBtnZL3x10Bem", 1);
  RBtnZL3x20 = AddRadio(GBoxZL, zlLayout, "RBtnZL3x20", 2);
  RBtnZL3x30 = AddRadio(GBoxZL, zlLayout, "RBtnZL3x30", 3);
  RBtnZL3x30Ex = AddRadio(GBoxZL, zlLayout, "RBtnZL3x30Ex", 4);
  RBtnZL1x10Bem = AddRadio(GBoxZL, zlLayout, "RBtnZL1x10Bem", 5);
  RBtnZLHand = AddRadio(GBoxZL, zlLayout, "RBtnZLHand", 6);
  CBoxZA = new QCheckBox(GBoxZL);
  CBoxZA->setObjectName(QStringLiteral("CBoxZA"));
  zlLayout->addWidget(CBoxZA);

  GBoxTP = new QGroupBox(this);
  GBoxTP->setObjectName(QStringLiteral("GBoxTP"));
  auto* tpLayout = new QVBoxLayout(GBoxTP);
  // TP tags 0 to 4 index kTP in GetSketchName.
  RBtnTP3x10 = AddRadio(GBoxTP, tpLayout, "RBtnTP3x10", 0);
  RBtnTP3x10Bem = AddRadio(GBoxTP, tpLayout, "RBtnTP3x10Bem", 1);
  RBtnTP3x20 = AddRadio(GBoxTP, tpLayout, "RBtnTP3x20", 2);
  RBtnTP3x30 = AddRadio(GBoxTP, tpLayout, "RBtnTP3x30", 3);
  RBtnTP1x30 = AddRadio(GBoxTP, tpLayout, "RBtnTP1x30", 4);
  tpLayout->addStretch();

  CBoxLogo = new QCheckBox(this);
  CBoxLogo->setObjectName(QStringLiteral("CBoxLogo"));
  // Checked by default; ReadSettings replaces this with the stored value, whose own default is
  // also true.
  CBoxLogo->setChecked(true);

  GBoxPreview = new QGroupBox(this);
  GBoxPreview->setObjectName(QStringLiteral("GBoxPreview"));
  auto* previewLayout = new QVBoxLayout(GBoxPreview);
  PBoxPreview = new tErfassbogenSketchBox(this, GBoxPreview);
  previewLayout->addWidget(PBoxPreview);

  BtnPrint = new QPushButton(this);
  BtnPrint->setObjectName(QStringLiteral("BtnPrint"));
  BtnClose = new QPushButton(this);
  BtnClose->setObjectName(QStringLiteral("BtnClose"));
  BtnHelp = new QPushButton(this);
  BtnHelp->setObjectName(QStringLiteral("BtnHelp"));

  auto* left = new QVBoxLayout;
  left->addWidget(GBoxData);
  left->addWidget(GBoxZL);
  left->addWidget(GBoxTP);
  left->addWidget(CBoxLogo);
  left->addStretch();
  auto* top = new QHBoxLayout;
  top->addLayout(left);
  top->addWidget(GBoxPreview, 1);
  // Three button places from the left; with help context 0 the help button is hidden, the
  // print button takes the close button's place and the close button the help button's.
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  if (HelpContext == 0) {
    buttons->addWidget(BtnHelp);
    buttons->addWidget(BtnPrint);
    buttons->addWidget(BtnClose);
  } else {
    buttons->addWidget(BtnPrint);
    buttons->addWidget(BtnClose);
    buttons->addWidget(BtnHelp);
  }
  auto* outer = new QVBoxLayout(this);
  outer->addLayout(top);
  outer->addLayout(buttons);

  // Captions are set here once, and again through OnCompiled whenever the language editor reports
  // a compile.
  SetCaptions();
  LanguageProjectEditor1 = new TLanguageProjectEditor(this);
  LanguageProjectEditor1->OnCompiled = [this](TLanguageProjectEditor*) { SetCaptions(); };
  // The settings are read before the click signals are connected, and setChecked does not emit
  // clicked anyway. The two handler calls below therefore apply the read choices to group
  // visibility and to the time-kind box.
  ReadSettings();
  // In restricted mode these five choices are disabled; CBoxZA is kept off by ReadSettings and
  // RBtnClick.
  if (Restricted) {
    for (QWidget* w : {static_cast<QWidget*>(RBtnZL3x10Bem), static_cast<QWidget*>(RBtnZL1x10Bem),
                       static_cast<QWidget*>(RBtnZLHand), static_cast<QWidget*>(RBtnTP3x10Bem),
                       static_cast<QWidget*>(RBtnHand)})
      w->setEnabled(false);
  }
  // Each data button shows or hides the ZL and TP groups, each layout button updates CBoxZA, and
  // both kinds drop the cached sketch.
  for (QRadioButton* b : GBoxData->findChildren<QRadioButton*>())
    connect(b, &QRadioButton::clicked, this, [this] { RBtnDataClick(); });
  for (QGroupBox* g : {GBoxZL, GBoxTP})
    for (QRadioButton* b : g->findChildren<QRadioButton*>())
      connect(b, &QRadioButton::clicked, this, [this] { RBtnClick(); });
  RBtnDataClick();
  RBtnClick();

  // With help context 0 the help button is hidden. Without printing the print button is hidden and
  // not the default, which leaves Close as the only action.
  BtnHelp->setVisible(HelpContext != 0);
  BtnPrint->setVisible(PrintButton);
  BtnPrint->setDefault(PrintButton);
  connect(BtnPrint, &QPushButton::clicked, this, [this] { BtnPrintClick(); });
  // Close rejects the dialog; the destructor still writes the settings afterwards.
  connect(BtnClose, &QPushButton::clicked, this, &QDialog::reject);
  connect(BtnHelp, &QPushButton::clicked, this, [this] { BtnHelpClick(); });
}

// Settings are written on every destruction, including after a rejected dialog or a failed print.
tDlgErfassbogen::~tDlgErfassbogen() { WriteSettings(); }

void tDlgErfassbogen::SetCaptions() {
  setWindowTitle(GetLanguageText(761));
  GBoxData->setTitle(GetLanguageText(762));
  GBoxPreview->setTitle(GetLanguageText(763));
  GBoxZL->setTitle(GetLanguageText(764));
  GBoxTP->setTitle(GetLanguageText(874) + u' ');
  RBtnZL->setText(QStringLiteral("ZENTRALOG"));
  RBtnTP->setText(QStringLiteral("FENOBAND / TRAXPAD"));
  RBtnHand->setText(GetLanguageText(765));
  RBtnZL3x10->setText(GetLanguageText(766));
  RBtnZL3x10Bem->setText(GetLanguageText(767));
  RBtnZL3x20->setText(GetLanguageText(768));
  RBtnZL3x30->setText(GetLanguageText(769));
  RBtnZL3x30Ex->setText(GetLanguageText(770));
  RBtnZL1x10Bem->setText(GetLanguageText(771));
  RBtnZLHand->setText(GetLanguageText(772));
  RBtnTP1x30->setText(GetLanguageText(875));
  RBtnTP3x10->setText(GetLanguageText(766));
  RBtnTP3x10Bem->setText(GetLanguageText(767));
  RBtnTP3x20->setText(GetLanguageText(768));
  RBtnTP3x30->setText(GetLanguageText(769));
  CBoxZA->setText(GetLanguageText(773));
  CBoxLogo->setText(GetLanguageText(774));
  BtnPrint->setText(GetLanguageText(420));
  BtnClose->setText(GetLanguageText(83));
  BtnHelp->setText(GetLanguageText(417));
}

// Only direct child radio buttons are searched, in child order, and the first checked one wins.
// Example: with RBtnTP3x20 checked in GBoxTP the result is 2; with no button checked it is -1.
int tDlgErfassbogen::GetGroupItemIndex(QGroupBox* group) const {
  if (!group)
    throw EDevException(GetLanguageText(775), QStringLiteral("tDlgErfassbogen.GetGroupItemIndex"));
  for (QRadioButton* b : group->findChildren<QRadioButton*>(QString(), Qt::FindDirectChildrenOnly))
    if (b->isChecked()) return b->property("Tag").toInt();
  return -1;
}

// A tag that matches no button checks nothing and leaves the previous choice in place; -1 is such
// a tag.
void tDlgErfassbogen::SetGroupItemIndex(QGroupBox* group, int tag) {
  if (!group)
    throw EDevException(GetLanguageText(775), QStringLiteral("tDlgErfassbogen.SetGroupItemIndex"));
  for (QRadioButton* b : group->findChildren<QRadioButton*>(QString(), Qt::FindDirectChildrenOnly))
    if (b->property("Tag").toInt() == tag) b->setChecked(true);
}

QString tDlgErfassbogen::GetSketchName() const {
  // Indexed by the ZL tag, so tags 0 and 1 give the same first sketch. Example: tag 2 (3x20) gives
  // BMPEFBGZL2 and tag 6 gives BMPEFBGZL6.
  static const char* const kZL[] = {"BMPEFBGZL1", "BMPEFBGZL1", "BMPEFBGZL2", "BMPEFBGZL3",
                                    "BMPEFBGZL4", "BMPEFBGZL5", "BMPEFBGZL6"};
  static const char* const kTP[] = {"BMPEFBGTP1", "BMPEFBGTP2", "BMPEFBGTP3", "BMPEFBGTP4", "BMPEFBGTP5"};
  switch (GetGroupItemIndex(GBoxData)) {
    case 0: {
      const int t = GetGroupItemIndex(GBoxZL);
      // The range check turns -1 (nothing checked) into an empty name, which the loader rejects.
      return t >= 0 && t < 7 ? QString::fromLatin1(kZL[t]) : QString();
    }
    case 1: {
      const int t = GetGroupItemIndex(GBoxTP);
      return t >= 0 && t < 5 ? QString::fromLatin1(kTP[t]) : QString();
    }
    case 2: return QStringLiteral("BMPEFBGHAND");
    default: return QString();
  }
}

// Clearing the failure flag as well lets the next paint try again for the new choice; update
// schedules that paint.
void tDlgErfassbogen::DropSketch() {
  Sketch.reset();
  SketchLoadFailed = false;
  PBoxPreview->update();
}

void tDlgErfassbogen::RBtnDataClick() {
  GBoxZL->setVisible(RBtnZL->isChecked());
  GBoxTP->setVisible(RBtnTP->isChecked());
  DropSketch();
}

void tDlgErfassbogen::RBtnClick() {
  // The time-kind box is usable only outside restricted mode and for any ZL layout except tag 6;
  // while the ZL group is hidden, its checked button still decides.
  CBoxZA->setEnabled(!Restricted && GetGroupItemIndex(GBoxZL) != 6);
  DropSketch();
}

void tDlgErfassbogen::PBoxPreviewPaint(QPainter& painter) {
  // The sketch is loaded at most once per choice. After a success the cached image is reused;
  // after a failure the flag stops further attempts until DropSketch clears it.
  if (!Sketch && !SketchLoadFailed) {
    try {
      Sketch = SketchLoader(GetSketchName());
    } catch (const Exception& e) {
      // The flag is set before the message box, so a repaint while the box is open does not load
      // and report a second time.
      SketchLoadFailed = true;
      ShowError(GetLanguageText(776) + kLineBreak + e.Message());
    }
  }
  if (Sketch) {
    // Drawn unscaled at the top-left corner, so a sketch larger than the box is clipped.
    painter.drawImage(0, 0, *Sketch);
    return;
  }
  // Without a sketch, text 777 is centred in the box with a 5-pixel inset on every side.
  const QRect r = PBoxPreview->rect().adjusted(5, 5, -5, -5);
  painter.drawText(r, Qt::AlignCenter | Qt::TextSingleLine, GetLanguageText(777));
}

void tDlgErfassbogen::BtnPrintClick() {
  try {
    // A disabled box counts as unchecked, so restricted mode or the ZL hand layout always prints
    // without the time kind.
    const bool timeKind = CBoxZA->isEnabled() && CBoxZA->isChecked();
    // All three group tags are passed, including the tag of a hidden group, and -1 for a group
    // with nothing checked.
    std::unique_ptr<tErfassbogenPrinting> sheet = CreateErfassbogenPrinting(
        GetGroupItemIndex(GBoxData), GetGroupItemIndex(GBoxZL), GetGroupItemIndex(GBoxTP), FileName, Info,
        CBoxLogo->isChecked(), timeKind, 1, false);
    // The dialog closes as Accepted only when a sheet was made and its preview answers true;
    // otherwise it stays open for another choice.
    if (sheet && sheet->Preview()) accept();
  } catch (const Exception& e) {
    // Errors from making or previewing the sheet are reported, and the dialog stays open.
    ShowError(GetLanguageText(780) + kLineBreak + e.Message());
  }
}

void tDlgErfassbogen::BtnHelpClick() {
  ShowInfo(platform::NoHelpFileText(HelpContext));
}

// Without a settings file all three groups start at tag 0, and the check boxes keep their
// constructor state.
void tDlgErfassbogen::ReadSettings() {
  try {
    std::unique_ptr<tBreloxIniFile> ini = CreateAppIniFile();
    if (!ini) {
      SetGroupItemIndex(GBoxData, 0);
      SetGroupItemIndex(GBoxZL, 0);
      SetGroupItemIndex(GBoxTP, 0);
      return;
    }
    CBoxLogo->setChecked(ini->ReadBool(kSection, QStringLiteral("Logo"), true));
    // Restricted mode forces the time-kind box off, whatever value is stored.
    CBoxZA->setChecked(!Restricted && ini->ReadBool(kSection, QStringLiteral("Zeitart"), false));
    // Stored tags go through SetGroupItemIndex, so a value outside a group's tags leaves that
    // group unchecked.
    SetGroupItemIndex(GBoxData, ini->ReadInteger(kSection, QStringLiteral("Erfassung1"), 0));
    SetGroupItemIndex(GBoxZL, ini->ReadInteger(kSection, QStringLiteral("Erfassung2"), 0));
    SetGroupItemIndex(GBoxTP, ini->ReadInteger(kSection, QStringLiteral("Erfassung3"), 0));
  } catch (const Exception& e) {
    ShowError(GetLanguageText(778) + kLineBreak + e.Message());
  }
}

void tDlgErfassbogen::WriteSettings() {
  try {
    std::unique_ptr<tBreloxIniFile> ini = CreateAppIniFile();
    if (!ini) return;
    ini->WriteBool(kSection, QStringLiteral("Logo"), CBoxLogo->isChecked());
    // The check state is written as it stands, even while the box is disabled.
    ini->WriteBool(kSection, QStringLiteral("Zeitart"), CBoxZA->isChecked());
    // A group with nothing checked writes -1, which checks no button on the next read.
    ini->WriteInteger(kSection, QStringLiteral("Erfassung1"), GetGroupItemIndex(GBoxData));
    ini->WriteInteger(kSection, QStringLiteral("Erfassung2"), GetGroupItemIndex(GBoxZL));
    ini->WriteInteger(kSection, QStringLiteral("Erfassung3"), GetGroupItemIndex(GBoxTP));
    ini->UpdateFile();
  } catch (const Exception& e) {
    ShowError(GetLanguageText(779) + kLineBreak + e.Message());
  }
}

void tDlgErfassbogen::showEvent(QShowEvent* event) {
  // The application font is applied before the base show event; without an application object the
  // dialog keeps its own font.
  if (tBreloxApp* app = BreloxApp()) app->AdjustFormFont(this);
  QDialog::showEvent(event);
}

// ---------------------------------------------------------------------------------------------

bool ShowErfassbogenDialog(const QString& fileName, const tErfassbogenInfo& info, bool restricted, int helpContext) {
  // The wait cursor covers building the dialog, including the settings read, and is released
  // before the modal loop or the error message.
  WaitCursor cursor;
  try {
    tDlgErfassbogen dialog(fileName, info, restricted, true, helpContext);
    cursor.Release();
    // True only when BtnPrintClick accepted the dialog after a successful preview.
    return dialog.exec() == QDialog::Accepted;
  } catch (const Exception& e) {
    cursor.Release();
    ShowError(GetLanguageText(781) + kLineBreak + e.Message());
    return false;
  }
}

void ShowErfassbogenSettingsDialog(bool restricted, int helpContext) {
  WaitCursor cursor;
  try {
    // An empty file name and default info are passed because no sheet is made without the print
    // button; only the choices are edited, and they are stored when the dialog is destroyed.
    tDlgErfassbogen dialog(QString(), tErfassbogenInfo{}, restricted, false, helpContext);
    cursor.Release();
    dialog.exec();
  } catch (const Exception& e) {
    cursor.Release();
    ShowError(GetLanguageText(781) + kLineBreak + e.Message());
  }
}

bool ExecuteDruckenErfassbogen(const tZeitstudie* study, const tTastatur* layout, const QString& fileName) {
  // The info record is built from the study and the layout before the dialog is shown; restricted
  // mode is off for this command.
  const tErfassbogenQuellen quellen(study, layout);
  return ShowErfassbogenDialog(fileName, quellen.MakeInfo(), false, kDlgErfassbogenHelpContext);
}
