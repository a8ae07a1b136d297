/*
 * Builds and shows the program's information dialog with fixed pixel geometry. A framed panel
 * holds the name, version and implementation lines, with optional operating-system and data-engine
 * lines below it. Fill puts in the texts of a tAboutInfo and chooses the height; FitWidth then
 * sizes captions, values and dialog from the texts in the current font. showEvent repeats FitWidth
 * after the program font is applied. F12 calls a hook registered through SetBtrvInfoDialogHook,
 * and ShowAboutDialog runs the dialog modally and reports any Exception as an error.
 */
#include "frame/ui/dlgabout.h"

#include <QAction>
#include <QCoreApplication>
#include <QDate>
#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSysInfo>
#include <algorithm>
#include <memory>

#include "base/text/delphiformat.h"
#include "base/stream/exceptions.h"
#include "base/lang/messages.h"
#include "frame/breloxapp.h"
#include "platform/hooks.h"
#include "platform/recordmanager/engineversions.h"

namespace {

// A function-local static, so the hook exists before any dialog; it is empty until registered.
std::function<void()>& btrvHook() {
  static std::function<void()> hook;
  return hook;
}

constexpr int kWidth = 400;
constexpr int kLineRight = 5;  // the margin right of the system and engine lines
constexpr int kPanelBottom = 165;
// The dialog height with the system lines; Fill removes 40 px when they are hidden.
constexpr int kHeightWithSystem = 255;

QLabel* makeLabel(QWidget* parent, const char* name, const QString& text, QRect geo) {
  auto* l = new QLabel(text, parent);
  l->setObjectName(QString::fromLatin1(name));
  l->setGeometry(geo);
  return l;
}

}  // namespace

void SetBtrvInfoDialogHook(std::function<void()> hook) {
  platform::noteHook("SetBtrvInfoDialogHook", static_cast<bool>(hook));
  btrvHook() = std::move(hook);
}

QString SystemVersionText() {
  return QSysInfo::prettyProductName() + QStringLiteral(", Kernel ") + QSysInfo::kernelVersion();
}

QString EngineVersionsText() {
  // The two engine library versions, joined by a comma.
  return QString::fromStdString(platform::recordmanager::SqliteLibraryVersion()) + QStringLiteral(", ") +
         QString::fromStdString(platform::recordmanager::ServerClientLibraryVersion());
}

QString ProgramFileDateText(const QString& exeFile) {
  const QFileInfo fi(exeFile);
  // Day number 0 of the date-time type is 30 December 1899.
  const QDate date = fi.isFile() ? fi.lastModified().date() : QDate(1899, 12, 30);
  return date.toString(QStringLiteral("dd.MM.yyyy"));
}

tDlgAbout::tDlgAbout(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("DlgAbout"));
  setWindowTitle(QStringLiteral("Informationen"));
  InfoPanel = new QFrame(this);
  InfoPanel->setObjectName(QStringLiteral("InfoPanel"));
  InfoPanel->setFrameShape(QFrame::StyledPanel);
  InfoPanel->setGeometry(5, 5, kWidth - 10, kPanelBottom - 5);
  LblName1 = makeLabel(InfoPanel, "LblName1", QString(), QRect(10, 5, 370, 42));
  QFont f1 = LblName1->font();
  f1.setPixelSize(35);
  f1.setBold(true);
  LblName1->setFont(f1);
  LblName2 = makeLabel(InfoPanel, "LblName2", QString(), QRect(10, 50, 370, 26));
  QFont f2 = LblName2->font();
  f2.setPixelSize(21);
  f2.setBold(true);
  LblName2->setFont(f2);
  LblSystems = makeLabel(InfoPanel, "LblSystems", QString(), QRect(10, 80, 370, 20));
  CapVersion = makeLabel(InfoPanel, "CapVersion", QStringLiteral("Versionsnummer"), QRect(10, 108, 110, 18));
  LblVersion = makeLabel(InfoPanel, "LblVersion", QString(), QRect(125, 108, 255, 18));
  CapImplementation = makeLabel(InfoPanel, "CapImplementation", QStringLiteral("Ausführung"), QRect(10, 130, 110, 18));
  LblImplementation = makeLabel(InfoPanel, "LblImplementation", QString(), QRect(125, 130, 255, 18));
  // The system and engine lines belong to the dialog below the panel; Fill sets their y, which
  // starts at 0.
  CapSystem = makeLabel(this, "CapSystem", QStringLiteral("Betriebssystem"), QRect(15, 0, 110, 18));
  LblSystem = makeLabel(this, "LblSystem", QString(), QRect(130, 0, kWidth - kLineRight - 130, 18));
  CapEngines = makeLabel(this, "CapEngines", QStringLiteral("Datenhaltung"), QRect(15, 0, 110, 18));
  LblEngines = makeLabel(this, "LblEngines", QString(), QRect(130, 0, kWidth - kLineRight - 130, 18));
  BtnClose = new QPushButton(QStringLiteral("Schließen"), this);
  BtnClose->setObjectName(QStringLiteral("BtnClose"));
  connect(BtnClose, &QPushButton::clicked, this, &QDialog::accept);
  auto* f12 = new QAction(this);
  f12->setObjectName(QStringLiteral("ActBtrvInfo"));
  f12->setShortcut(QKeySequence(Qt::Key_F12));
  f12->setShortcutContext(Qt::WindowShortcut);
  // The hook is read when F12 fires, so a hook set after construction still applies.
  connect(f12, &QAction::triggered, this, [] {
    if (btrvHook()) btrvHook()();
  });
  addAction(f12);
  Height = kHeightWithSystem;
  // A provisional size until Fill and FitWidth run.
  setFixedSize(kWidth, kHeightWithSystem);
}

void tDlgAbout::Fill(const tAboutInfo& info) {
  LblSystems->setText(QStringLiteral("für Linux"));
  // Bit 0x10 of Flags turns the system and engine lines on.
  const bool system = info.Flags & 0x10;
  int height = kHeightWithSystem;
  if (system) {
    // The whole system text is kept so FitWidth can measure and elide it afresh; the tooltip
    // always holds the whole text.
    SystemText = SystemVersionText();
    LblSystem->setToolTip(SystemText);
    LblEngines->setText(EngineVersionsText());
  } else {
    SystemText.clear();
    // Without the system lines the dialog loses 40 px, the two 20 px lines.
    height -= 40;
  }
  for (QLabel* l : {CapSystem, LblSystem, CapEngines, LblEngines}) l->setVisible(system);
  LblName1->setText(info.Name1);
  LblName2->setText(info.Name2);
  // Bit 0x01 shows the version as "<version> vom dd.MM.yyyy", with the executable's modification
  // date.
  if (info.Flags & 0x01) {
    const QString exe = QCoreApplication::applicationFilePath();
    LblVersion->setText(DelphiFormat(QStringLiteral("%S vom %S"), {info.Version, ProgramFileDateText(exe)}));
  } else {
    LblVersion->setText(info.Version);
  }
  LblImplementation->setText(info.Implementation);
  // With no second name the systems line moves up to the second name's place at y 50.
  LblSystems->move(LblSystems->x(), info.Name2.isEmpty() ? LblName2->y() : 80);
  // The system lines start 10 px below the panel, at 175 and 195.
  const int systemTop = kPanelBottom + 10;
  CapSystem->move(CapSystem->x(), systemTop);
  LblSystem->move(LblSystem->x(), systemTop);
  CapEngines->move(CapEngines->x(), systemTop + 20);
  LblEngines->move(LblEngines->x(), systemTop + 20);
  Height = height;
  FitWidth();
}

void tDlgAbout::FitWidth() {
  // Every line is shown whole in the dialog's font: the captions' column as wide as the widest
  // caption (at least the designed 110 px), the values after it, and the dialog as wide as the
  // longest line needs, as far as the screen allows. Only beyond that is the system line
  // shortened; its whole text stays in the tooltip. It runs again for the font the dialog is
  // shown in, from the texts (never from the widths an earlier font gave).
  const QList<QLabel*> captions{CapVersion, CapImplementation, CapSystem, CapEngines};
  int captionWidth = 110;
  // sizeHint follows the labels' current font, so the caption column grows with a larger font.
  for (QLabel* c : captions) captionWidth = std::max(captionWidth, c->sizeHint().width());
  for (QLabel* c : captions) c->resize(captionWidth, c->height());
  for (QLabel* l : {LblVersion, LblImplementation}) l->move(CapVersion->x() + captionWidth + 5, l->y());
  for (QLabel* l : {LblSystem, LblEngines}) l->move(CapSystem->x() + captionWidth + 5, l->y());
  // The whole text is restored so a shortening from an earlier font does not affect the measuring
  // below.
  if (!SystemText.isEmpty()) LblSystem->setText(SystemText);

  // The panel's lines end 10 px inside it, the panel 5 px inside the dialog.
  const QList<QLabel*> panelLines{LblName1, LblName2, LblSystems, LblVersion, LblImplementation};
  const QList<QLabel*> systemLines{LblSystem, LblEngines};
  // 20 px = 10 px inner margin + 5 px panel inset + 5 px dialog margin.
  const int panelRight = 5 + 10 + 5;
  int width = kWidth;
  for (QLabel* l : panelLines) width = std::max(width, l->x() + l->sizeHint().width() + panelRight);
  if (!SystemText.isEmpty())
    for (QLabel* l : systemLines) width = std::max(width, l->x() + l->sizeHint().width() + kLineRight);
  const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
  // The width is capped at the screen's available width, but never goes under kWidth, even on a
  // narrower screen.
  if (screen) width = std::min(width, std::max(kWidth, screen->availableGeometry().width()));
  for (QLabel* l : panelLines) l->resize(width - panelRight - l->x(), l->height());
  for (QLabel* l : systemLines) l->resize(width - kLineRight - l->x(), l->height());
  // Only the system line is shortened, with an ellipsis at the right.
  if (!SystemText.isEmpty() && LblSystem->sizeHint().width() > LblSystem->width())
    LblSystem->setText(LblSystem->fontMetrics().elidedText(SystemText, Qt::ElideRight, LblSystem->width()));
  InfoPanel->resize(width - 10, InfoPanel->height());
  // The button is at least 90 px, or its text width plus 16, and is centred 35 px above the
  // bottom.
  const int buttonWidth = std::max(90, BtnClose->fontMetrics().horizontalAdvance(BtnClose->text()) + 16);
  BtnClose->setGeometry((width - buttonWidth) / 2, Height - 35, buttonWidth, 25);
  setFixedSize(width, Height);
}

void tDlgAbout::showEvent(QShowEvent* event) {
  if (BreloxApp()) BreloxApp()->AdjustFormFont(this);
  FitWidth();  // the texts' widths follow the font the dialog is shown in (the program's)
  QDialog::showEvent(event);
}

void ShowAboutDialog(const tAboutInfo& info) {
  try {
    // The parent is the main window when the application object exists; the unique_ptr deletes the
    // dialog after exec.
    auto dlg = std::make_unique<tDlgAbout>(BreloxApp() ? BreloxApp()->GetMainForm() : nullptr);
    dlg->Fill(info);
    dlg->exec();
  } catch (const Exception& e) {
    ShowError(QStringLiteral("Fehler bei der Anzeige des Dialogs (Informationen).\n") + e.Message());
  }
}
