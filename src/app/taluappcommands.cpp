// The main window's commands: the actions of the main menu and the tool bar, their texts,
// their enabling by the current study and the user's rights, and their handlers.
#include <QApplication>
#include <QFileDialog>
#include <QMenuBar>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include "reports/ui/dlgprintingrights.h"
#include "app/dlgsonsteinstell.h"
#include "app/taluapp.h"
#include "evaluation/ui/dlgzband.h"
#include "base/fields/fieldpath.h"
#include "base/lang/languagetexts.h"
#include "base/lang/messages.h"
#include "base/settings/tedisplaysettings.h"
#include "base/stream/exceptions.h"
#include "base/text/delphiformat.h"
#include "dataengine/classdictionary.h"
#include "dataengine/formularclasslist.h"
#include "dataengine/forms/datafieldattributes.h"
#include "frame/normpath.h"
#include "frame/pathsettinglist.h"
#include "evaluation/ui/dlgaw.h"
#include "evaluation/ui/dlgvaliditycheck.h"
#include "frame/ui/dlgabout.h"
#include "frame/userlist.h"
#include "masterdata/einstkalk.h"
#include "printing/extendedprinter.h"
#include "reports/ui/dlgerfassbogen.h"
#include "reports/ui/dlgapchronodruck.h"
#include "reports/ui/dlgdruckzs.h"
#include "reports/ui/dlgformularerfassbogen.h"
#include "reports/ui/dlgversionproperties.h"
#include "reports/taluformularprinting.h"
#include "reports/versioninfos.h"
#include "printing/printingcontainer.h"
#include "study/taluerfassbogen.h"
#include "study/aplatz.h"
#include "study/aplatzliste.h"
#include "study/ui/dlgprotokoll.h"
#include "study/zeitstudie.h"
#include "transfer/comportstatus.h"
#include "transfer/ui/dlgtransferfromzentralog.h"
#include "transfer/ui/dlgtransfertraxpad.h"
#include "platform/messagepresenter.h"

namespace {

// The path kind of raw data in the path settings. It is used both by the open-raw-data command's
// dialog and by the ZENTRALOG host's lookup of the raw-data folder.
constexpr int32_t kRohdatenPfad = 4;
// Both the edge length of every tool-bar picture and the tool bar's icon size, so the pictures are
// never scaled.
constexpr int kImageSize = 21;
// BuildCommands makes one picture for each index from 0 to 20, so an index passed to its action
// helper is the picture's place in ImageList.
constexpr int kImageCount = 21;

// The hourglass while it lives.
class WaitCursor {
 public:
  // Pushes onto Qt's override-cursor stack. The destructor pops it again, so the hourglass also
  // goes away when a constructor inside the scope throws.
  WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { QApplication::restoreOverrideCursor(); }
  // Not copyable, so each push is matched by exactly one pop.
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};

// Prefers the program's own Exception message. Any other std::exception falls back to what(),
// decoded with the local 8-bit codec.
QString ExceptionText(const std::exception& e) {
  if (const auto* own = dynamic_cast<const Exception*>(&e)) return own->Message();
  return QString::fromLocal8Bit(e.what());
}

// The program's own tool-bar pictures; the indices without a command stay empty.
QIcon ToolBarImage(int index) {
  // The pixmap starts fully transparent, so indices without a case in the switch give an empty,
  // transparent icon rather than garbage.
  QPixmap pm(kImageSize, kImageSize);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  // Antialiasing is off, so the shapes' integer coordinates fill whole pixels of the 21 x 21 grid.
  p.setRenderHint(QPainter::Antialiasing, false);
  const QPen dark(QColor(40, 40, 40));
  p.setPen(dark);
  // The case numbers are the image indices that BuildCommands passes: 1, 5, 17, 18, 19 and 20.
  // Those are also the six actions the tool bar shows.
  switch (index) {
    case 1: {  // open study: an open folder
      p.setBrush(QColor(230, 190, 60));
      p.drawRect(2, 6, 15, 11);
      p.drawRect(2, 4, 6, 2);
      p.setBrush(QColor(250, 220, 110));
      QPainterPath flap;
      flap.moveTo(5, 9);
      flap.lineTo(19, 9);
      flap.lineTo(16, 17);
      flap.lineTo(2, 17);
      flap.closeSubpath();
      p.drawPath(flap);
      break;
    }
    case 5: {  // transfer from the recording device: a device and an arrow
      p.setBrush(QColor(120, 130, 150));
      p.drawRect(2, 3, 8, 15);
      p.setBrush(QColor(200, 230, 200));
      p.drawRect(3, 5, 6, 4);
      p.setBrush(QColor(30, 120, 40));
      QPainterPath arrow;
      arrow.moveTo(11, 9);
      arrow.lineTo(15, 9);
      arrow.lineTo(15, 6);
      arrow.lineTo(20, 11);
      arrow.lineTo(15, 16);
      arrow.lineTo(15, 13);
      arrow.lineTo(11, 13);
      arrow.closeSubpath();
      p.drawPath(arrow);
      break;
    }
    case 17: {  // print time study: a printer
      p.setBrush(Qt::white);
      p.drawRect(6, 2, 9, 7);
      p.setBrush(QColor(170, 170, 180));
      p.drawRect(2, 9, 17, 7);
      p.setBrush(Qt::white);
      p.drawRect(6, 14, 9, 5);
      p.fillRect(16, 11, 2, 2, QColor(40, 170, 40));
      break;
    }
    case 18: {  // print data-entry sheet: a sheet with a grid
      p.setBrush(Qt::white);
      p.drawRect(4, 1, 13, 19);
      // Horizontal grid lines at y = 5, 8, 11, 14 and 17, all five inside the sheet drawn from y =
      // 1 to 19.
      for (int y = 5; y <= 17; y += 3) p.drawLine(6, y, 15, y);
      p.drawLine(9, 4, 9, 17);
      break;
    }
    case 19: {  // single evaluation: a bar chart
      p.drawLine(2, 19, 19, 19);
      p.drawLine(2, 2, 2, 19);
      p.setBrush(QColor(50, 90, 200));
      p.drawRect(4, 10, 3, 9);
      p.setBrush(QColor(200, 60, 50));
      p.drawRect(9, 5, 3, 14);
      p.setBrush(QColor(60, 170, 70));
      p.drawRect(14, 13, 3, 6);
      break;
    }
    case 20: {  // time band: bands along a time axis
      p.drawLine(1, 19, 20, 19);
      p.setBrush(QColor(50, 90, 200));
      p.drawRect(2, 3, 9, 4);
      p.setBrush(QColor(230, 160, 40));
      p.drawRect(8, 9, 11, 4);
      p.setBrush(QColor(60, 170, 70));
      p.drawRect(4, 14, 7, 3);
      break;
    }
    default:
      break;
  }
  // Painting is ended before the pixmap is handed to the icon.
  p.end();
  return QIcon(pm);
}

// The commands this edition does not have.
constexpr const char* kAbsentActions[] = {
    "ActionNeu", "ActionSpeichern", "ActionSpeichernUnter", "ActionSchliessen", "ActionVerbinden",
    "ActionTransferzuZlog", "ActionStammdatenabgleich", "ActionTransfervonTP", "ActionZlogSWinstallieren",
    "ActionExport", "ActionExportEx", "ActionExportOstrevin", "ActionXMLImport", "ActionBasisdatei",
    "ActionDateifunktionen",
    // the editing menu BearbeitenMenue1 with its master-data submenu
    "ActionDeckblatt", "ActionFormulare", "ActionMesspunkte", "ActionAblaufabschnitte", "ActionTextliste",
    "ActionBemerkungen", "ActionZyklen", "ActionLeistungsgradvergabe", "ActionStudiensteuerung",
    "ActionArbeitsplaetze", "ActionVideo", "ActionDataAdjustment", "ActionEvalMPBemNr", "ActionKostenstellen",
    "ActionDateiangaben", "ActionArbeitsverfahren", "ActionStandardtexte", "ActionEinflussgroessen",
    "ActionZeitarten", "ActionStoerungstexte", "ActionLoeschen",
    // the study menu Zeitstudie2
    "ActionDurchfuehren", "ActionExecuteStudy",
    // the TRAXPAD protocol submenu of the print menu
    "ActionErgebnisprotokoll", "ActionMitlaufendesProtokoll", "ActionPruefprotokoll",
    "ActionMehrfachauswertung",
    // the basic-values submenu Grundwerte1
    "ActionGWZuschlagsparameter", "ActionGWLeistungsgradvergabe", "ActionGWStudiensteuerung",
    "ActionTastaturfeld"};

// Commands and menus keep their help number as the dynamic property "helpContext" instead of in a
// member.
void SetHelpContext(QObject* o, int context) { o->setProperty("helpContext", context); }

}  // namespace

// ---------------------------------------------------------------- building

void tTaluApp::BuildCommands() {
  // The window itself carries the main form's help context, 10000, for places where no command or
  // menu has one.
  SetHelpContext(this, kMainFormHelpContext);
  // Appended in index order, so ImageList.value(i) is the picture made for index i.
  for (int i = 0; i < kImageCount; ++i) ImageList.append(ToolBarImage(i));

  // A help number of 0 sets no property, and an image of -1 sets no icon. Every triggered signal
  // goes through RunCommand, so an exception a handler does not catch ends in the error box.
  // Actions start without text; SetCaptions gives them their texts later.
  auto action = [this](QMenu* menu, QAction*& a, const char* name, void (tTaluApp::*handler)(), int help,
                       int image = -1) {
    a = new QAction(this);
    a->setObjectName(QString::fromLatin1(name));
    if (help) SetHelpContext(a, help);
    if (image >= 0) a->setIcon(ImageList.value(image));
    connect(a, &QAction::triggered, this, [this, handler] { RunCommand(handler); });
    menu->addAction(a);
  };
  // A null parent puts the menu on the menu bar; otherwise it becomes a submenu. The menu action
  // is named after the menu plus "Action". A nonzero help number goes on both the menu and its
  // action.
  auto menu = [this](QMenu* parent, const char* name, int help) {
    QMenu* m = parent ? parent->addMenu(QString()) : menuBar()->addMenu(QString());
    m->setObjectName(QString::fromLatin1(name));
    m->menuAction()->setObjectName(QString::fromLatin1(name) + QStringLiteral("Action"));
    if (help) {
      SetHelpContext(m, help);
      SetHelpContext(m->menuAction(), help);
    }
    return m;
  };

  FileMenu = menu(nullptr, "FileMenu", 11000);
  action(FileMenu, ActionOeffnenZeitstudie, "ActionOeffnenZeitstudie", &tTaluApp::ActionOeffnenZeitstudieExecute,
         kOpenStudyHelpContext, 1);
  action(FileMenu, ActionOeffnenUrdaten, "ActionOeffnenUrdaten", &tTaluApp::ActionOeffnenUrdatenExecute,
         kOpenRawDataHelpContext);
  FileMenu->addSeparator();
  // The transfer submenu and its only visible command share help context 11800.
  Transfer1 = menu(FileMenu, "Transfer1", 11800);
  // The submenu keeps its two separators around the entry of the absent commands.
  Transfer1->addSeparator();
  // Image 5 is the device-and-arrow picture.
  action(Transfer1, ActionTransfervonZlog, "ActionTransfervonZlog", &tTaluApp::ActionTransfervonZlogExecute, 11800,
         5);
  Transfer1->addSeparator();
  FileMenu->addSeparator();
  action(FileMenu, ActionDruckereinrichtung, "ActionDruckereinrichtung", &tTaluApp::ActionDruckereinrichtungExecute,
         61200);
  FileMenu->addSeparator();
  action(FileMenu, ActionBeenden, "ActionBeenden", &tTaluApp::ActionBeendenExecute, 12150);
  // Alt+F4 is set explicitly as the quit shortcut.
  ActionBeenden->setShortcut(QKeySequence(Qt::ALT | Qt::Key_F4));
  // The recent files follow (tFileHistory).

  Drucken2 = menu(nullptr, "Drucken2", 21999);
  action(Drucken2, ActionDruckenZeitstudie, "ActionDruckenZeitstudie", &tTaluApp::ActionDruckenZeitstudieExecute,
         22000, 17);
  // Help number 0: this command gets no "helpContext" property. The same holds for the other
  // commands built here with 0.
  action(Drucken2, ActionDruckenFormulare, "ActionDruckenFormulare", &tTaluApp::ActionDruckenFormulareExecute, 0);
  action(Drucken2, ActionDruckenErfassbogen, "ActionDruckenErfassbogen", &tTaluApp::ActionDruckenErfassbogenExecute,
         22040, 18);
  action(Drucken2, ActionFormularErfassbogen, "ActionFormularErfassbogen",
         &tTaluApp::ActionFormularErfassbogenExecute, 0);

  Auswertung1 = menu(nullptr, "Auswertung1", 23000);
  action(Auswertung1, ActionEinzelauswertung, "ActionEinzelauswertung", &tTaluApp::ActionEinzelauswertungExecute,
         23100, 19);
  action(Auswertung1, ActionZeitband, "ActionZeitband", &tTaluApp::ActionZeitbandExecute, 23300, 20);
  action(Auswertung1, ActionArbeitsplatzchronologie, "ActionArbeitsplatzchronologie",
         &tTaluApp::ActionArbeitsplatzchronologieExecute, 0);
  Auswertung1->addSeparator();
  action(Auswertung1, ActionAenderungsprotokoll, "ActionAenderungsprotokoll",
         &tTaluApp::ActionAenderungsprotokollExecute, 23500);
  Auswertung1->addSeparator();
  action(Auswertung1, ActionPlausibilitaetskontrolle, "ActionPlausibilitaetskontrolle",
         &tTaluApp::ActionPlausibilitaetskontrolleExecute, 0);

  Einstellungen1 = menu(nullptr, "Einstellungen1", 27000);
  action(Einstellungen1, ActionAnwenderrechte, "ActionAnwenderrechte", &tTaluApp::ActionAnwenderrechteExecute, 0);
  action(Einstellungen1, ActionPrintingRights, "ActionPrintingRights", &tTaluApp::ActionPrintingRightsExecute, 0);
  action(Einstellungen1, ActionSuchpfade, "ActionSuchpfade", &tTaluApp::ActionSuchpfadeExecute, 61000);
  action(Einstellungen1, ActionEinstSonstige, "ActionEinstSonstige", &tTaluApp::ActionEinstSonstigeExecute,
         kDlgSonstEinstellHelpContext);

  // Help number 0, so the help menu and its menu action carry no help context.
  Hilfe1 = menu(nullptr, "Hilfe1", 0);
  action(Hilfe1, ActionHilfeInhalt, "ActionHilfeInhalt", &tTaluApp::ActionHilfeInhaltExecute, 0);
  Hilfe1->addSeparator();
  action(Hilfe1, ActionAbout, "ActionAbout", &tTaluApp::ActionAboutExecute, 0);

  // Shortcuts work while the menus are closed: the window carries every visible command.
  for (QAction* a : {ActionOeffnenZeitstudie, ActionOeffnenUrdaten, ActionTransfervonZlog, ActionDruckereinrichtung,
                     ActionBeenden, ActionDruckenZeitstudie, ActionDruckenFormulare, ActionDruckenErfassbogen,
                     ActionFormularErfassbogen, ActionEinzelauswertung, ActionZeitband, ActionArbeitsplatzchronologie,
                     ActionAenderungsprotokoll, ActionPlausibilitaetskontrolle, ActionAnwenderrechte,
                     ActionPrintingRights, ActionSuchpfade, ActionEinstSonstige, ActionHilfeInhalt, ActionAbout})
    addAction(a);

  // The tool bar is fixed in place and cannot float. It holds only commands that also sit in the
  // menus, so its buttons share their enabling and texts.
  ToolBar = addToolBar(QString());
  ToolBar->setObjectName(QStringLiteral("ToolBar1"));
  ToolBar->setIconSize(QSize(kImageSize, kImageSize));
  ToolBar->setMovable(false);
  ToolBar->setFloatable(false);
  ToolBar->addAction(ActionOeffnenZeitstudie);
  ToolBar->addAction(ActionTransfervonZlog);
  ToolBar->addSeparator();
  ToolBar->addAction(ActionDruckenZeitstudie);
  ToolBar->addAction(ActionDruckenErfassbogen);
  ToolBar->addAction(ActionEinzelauswertung);
  ToolBar->addAction(ActionZeitband);

  // The absent commands: no menu, no tool button, no shortcut, no handler.
  for (const char* name : kAbsentActions) {
    // Each absent command still exists as a named child action. It is hidden and disabled, in no
    // menu and on no tool bar, so it can still be found by object name.
    auto* a = new QAction(this);
    a->setObjectName(QString::fromLatin1(name));
    a->setVisible(false);
    a->setEnabled(false);
    AbsentActions.append(a);
  }
  // The TRAXPAD protocol commands keep their handlers, though their submenu is not shown.
  for (QAction* a : AbsentActions) {
    // Matching is by object name, so these strings must equal the entries in kAbsentActions. These
    // two connect straight to ShowTraxpadProtokoll, not through RunCommand; that method catches
    // its own exceptions.
    if (a->objectName() == QLatin1String("ActionMitlaufendesProtokoll"))
      connect(a, &QAction::triggered, this, [this] { ShowTraxpadProtokoll(1); });
    else if (a->objectName() == QLatin1String("ActionPruefprotokoll"))
      connect(a, &QAction::triggered, this, [this] { ShowTraxpadProtokoll(2); });
  }
}

// Only std::exception and its subclasses are caught and shown. Anything else thrown passes on out
// of the signal.
void tTaluApp::RunCommand(void (tTaluApp::*handler)()) {
  try {
    (this->*handler)();
  } catch (const std::exception& e) {
    ShowError(ExceptionText(e));
  }
}

// ---------------------------------------------------------------- texts and enabling

void tTaluApp::SetCaptions() {
  // Caption and hint are language-text numbers; 0 leaves that text unset.
  struct Entry {
    QAction* Action;
    int Caption;
    int Hint;
  };
  // ActionPrintingRights has neither number, so it gets only the fixed caption set below and no
  // status tip.
  const Entry entries[] = {
      {ActionOeffnenZeitstudie, 1452, 1510},   {ActionOeffnenUrdaten, 1456, 1514},
      {ActionTransfervonZlog, 1460, 1518},     {ActionDruckereinrichtung, 1465, 1523},
      {ActionBeenden, 1466, 1524},             {ActionDruckenZeitstudie, 1487, 1544},
      {ActionDruckenFormulare, 2813, 0},       {ActionDruckenErfassbogen, 1488, 1545},
      {ActionFormularErfassbogen, 2814, 0},    {ActionEinzelauswertung, 1494, 1551},
      {ActionZeitband, 1496, 1553},            {ActionArbeitsplatzchronologie, 2815, 0},
      {ActionAenderungsprotokoll, 1497, 1554}, {ActionPlausibilitaetskontrolle, 1498, 1555},
      {ActionAnwenderrechte, 2785, 2786},      {ActionPrintingRights, 0, 0},
      {ActionSuchpfade, 1500, 1557},           {ActionEinstSonstige, 1505, 1563},
      {ActionHilfeInhalt, 1506, 1565},         {ActionAbout, 1507, 1566},
  };
  // The caption becomes the action's text and the hint its status tip.
  for (const Entry& e : entries) {
    if (e.Caption) e.Action->setText(GetLanguageText(e.Caption));
    if (e.Hint) e.Action->setStatusTip(GetLanguageText(e.Hint));
  }
  // Fixed texts of the commands that have no language text.
  ActionDruckenFormulare->setStatusTip(QStringLiteral("Ausdruck der Formulare"));
  // These commands have caption numbers but hint 0, so their status tips are fixed German strings.
  ActionFormularErfassbogen->setStatusTip(QStringLiteral("Erfaßbogen (benutzerdefiniert) drucken"));
  ActionArbeitsplatzchronologie->setStatusTip(QStringLiteral("Chronologische Arbeitsplatzübersicht"));
  ActionPrintingRights->setText(QStringLiteral("Druckrechte..."));
  // Tool-bar tool tips: the status tip when there is one, otherwise the caption. For example, the
  // open-study button shows text 1510 rather than 1452.
  for (QAction* a : {ActionOeffnenZeitstudie, ActionTransfervonZlog, ActionDruckenZeitstudie, ActionDruckenErfassbogen,
                     ActionEinzelauswertung, ActionZeitband})
    a->setToolTip(a->statusTip().isEmpty() ? a->text() : a->statusTip());

  struct MenuEntry {
    QMenu* Menu;
    int Caption;
    int Hint;
  };
  // The print menu shares hint 1544 with the print-study command.
  const MenuEntry menus[] = {{FileMenu, 1450, 1508}, {Transfer1, 1458, 1516},     {Drucken2, 1486, 1544},
                             {Auswertung1, 1493, 1550}, {Einstellungen1, 1499, 1556}, {Hilfe1, 44, 1564}};
  for (const MenuEntry& m : menus) {
    // A menu text without an Alt key (the help menu's text is also the buttons' "Hilfe") gets
    // its first letter as the key.
    QString title = GetLanguageText(m.Caption);
    // "Datei" becomes "&Datei", giving Alt+D. A title that already has "&" is left alone, and an
    // empty title stays empty.
    if (!title.isEmpty() && !title.contains(u'&')) title.prepend(u'&');
    m.Menu->setTitle(title);
    // The hint is set on both the menu and its menu action, so it appears whichever of the two the
    // status bar reports.
    m.Menu->setStatusTip(GetLanguageText(m.Hint));
    m.Menu->menuAction()->setStatusTip(GetLanguageText(m.Hint));
  }
}

// With no application object or no user list, every right counts as granted. Otherwise the user
// list decides for this right and sub-right.
bool tTaluApp::HasRight(int32_t rightId, int32_t subId) const {
  TUserList* users = app_ ? app_->GetUserList() : nullptr;
  return !users || users->CheckUserRight(rightId, subId);
}

// Returns false as soon as there is no class dictionary, no application object or no form-engine
// bit. The form classes can also be absent, which gives false too.
bool tTaluApp::HasFormTypes() const {
  if (!ClassDictionary || !app_ || !app_->TestOptionBits(kFormEngineOption)) return false;
  const tFormularClassList* forms = ClassDictionary->FormularClasses.get();
  return forms && forms->HasTypeKind(kDeckblattFreiClassNo, 0);
}

// Recomputed as a whole on each call, so it must run again after anything that changes the study
// or the rights.
void tTaluApp::UpdateActions() {
  // Opening needs only load right 32/1, so it stays possible without a study.
  const bool laden = HasRight(32, 1);
  ActionOeffnenZeitstudie->setEnabled(laden);
  ActionOeffnenUrdaten->setEnabled(laden);
  const bool studie = Zeitstudie != nullptr;
  // The store right only counts with a study. Without one, the whole transfer submenu is disabled
  // along with its command.
  const bool speichern = studie && HasRight(32, 2);
  Transfer1->menuAction()->setEnabled(speichern);
  Transfer1->setEnabled(speichern);
  // The transfer command also needs device-transfer right 0x8000/1 on top of the submenu's
  // condition.
  ActionTransfervonZlog->setEnabled(speichern && HasRight(0x8000, 1));
  ActionDruckenZeitstudie->setEnabled(studie);
  ActionDruckenErfassbogen->setEnabled(studie);
  // Printing forms needs a form type of kind 0 in class 21023. The user-defined data-entry sheet
  // below needs only the dictionary and the form-engine bit.
  ActionDruckenFormulare->setEnabled(studie && HasFormTypes());
  ActionFormularErfassbogen->setEnabled(studie && ClassDictionary && app_ &&
                                        app_->TestOptionBits(kFormEngineOption));
  // The short-circuit keeps HasAblaufabschnitte from being called without a study. All five
  // evaluation commands depend on this one value.
  const bool abschnitte = studie && Zeitstudie->HasAblaufabschnitte();
  for (QAction* a : {ActionEinzelauswertung, ActionZeitband, ActionArbeitsplatzchronologie, ActionAenderungsprotokoll,
                     ActionPlausibilitaetskontrolle})
    a->setEnabled(abschnitte);
}

// A refused right shows its box here, so callers only return on false.
bool tTaluApp::CheckDruckrechte(uint32_t bits) {
  if (HasDruckrecht(Druckrechte, bits)) return true;
  ShowError(QStringLiteral("Dieser Ausdruck wurde vom Administrator gesperrt."));
  return false;
}

// Accepts in every case except one, and null arguments also accept. For example, a field of type
// 17 with EinheitinFormular on, ZeitFormat 2 and teeinheit 3 is refused with code "EINHEIT".
// Change ZeitFormat to 1 or teeinheit to 0 and the same field passes.
bool tTaluApp::CheckFormField(tFieldPath* path, tDataFieldAttributes* format, QString& errorCode,
                              QString& errorText) const {
  if (!path || !format) return true;
  const tEinstKalk* kalk = app_ ? app_->EinstKalk.get() : nullptr;
  if (!kalk || !kalk->EinheitinFormular) return true;
  const uint8_t type = path->GetDataType();
  if (type != 17 && type != 18) return true;
  if (format->ZeitFormat == 1 || TeDisplaySettings().teeinheit == 0) return true;
  errorText = QStringLiteral("Die Option \"Formularzeitfelder an Auswertung anpassen\" ist aktiv.");
  errorCode = QStringLiteral("EINHEIT");
  return false;
}

// ---------------------------------------------------------------- handlers

void tTaluApp::ActionOeffnenZeitstudieExecute() {
  BeforeCommand();
  // Mode 0: the chosen study becomes current, and the returned null pointer is dropped.
  OpenZeitstudieDialog(0, GetLanguageText(1441));
}

void tTaluApp::ActionOeffnenUrdatenExecute() {
  BeforeCommand();
  // Raw data goes through the general open dialog: path kind 4, default extension "KWS", filter
  // text 1448, and "KWS" and "SAV" as the excluded list. The result of mode 0 is dropped.
  OpenStudyFile(0, GetLanguageText(1449), kRohdatenPfad, kOpenRawDataHelpContext, QStringLiteral("KWS"),
                GetLanguageText(1448), {QStringLiteral("KWS"), QStringLiteral("SAV")});
}

void tTaluApp::ActionTransfervonZlogExecute() {
  BeforeCommand();
  // A failure in the dialog gets its own message prefix. UpdateActions runs only when the dialog
  // returns normally, because the transfer may have replaced the current study through the host.
  try {
    ShowTransferFromZentralog();
    UpdateActions();
  } catch (const std::exception& e) {
    ShowError(QStringLiteral("Fehler bei der Anzeige des Dialogs (Datentransfer).\r") + ExceptionText(e));
  }
}

void tTaluApp::ActionDruckereinrichtungExecute() {
  BeforeCommand();
  try {
    // Without an application object or a printer nothing happens. A failure in the setup dialog is
    // dropped without a message.
    if (tExtendedPrinter* drucker = app_ ? app_->GetDrucker() : nullptr) drucker->ExecuteSetupDialog(true, true);
  } catch (const std::exception&) {
    // Swallowed; the cursor is back to normal.
  }
}

void tTaluApp::ActionBeendenExecute() {
  BeforeCommand();
  // Quitting goes through the window's normal close.
  close();
}

void tTaluApp::ActionDruckenZeitstudieExecute() {
  BeforeCommand();
  try {
    ShowDruckZeitstudie();
  } catch (const std::exception&) {
    // Swallowed; the cursor is back to normal.
  }
}

void tTaluApp::ActionDruckenFormulareExecute() {
  BeforeCommand();
  // Both bits are required. The printing-right check comes before the try, so a refusal is not
  // reported as a print-preparation error.
  if (!CheckDruckrechte(kDruckFormulare | kDruckVersionWaehlbar)) return;
  try {
    ShowDruckFormulare();
  } catch (const std::exception& e) {
    ShowError(QStringLiteral("Fehler bei der Druckaufbereitung.\r") + ExceptionText(e));
  }
}

void tTaluApp::ActionDruckenErfassbogenExecute() {
  BeforeCommand();
  if (!CheckDruckrechte(kDruckErfassbogen)) return;
  // No try here: an exception reaches RunCommand's error box.
  ShowDruckErfassbogen();
}

void tTaluApp::ActionFormularErfassbogenExecute() {
  BeforeCommand();
  if (!CheckDruckrechte(kDruckFormularErfassbogen)) return;
  ShowFormularErfassbogen();
}

void tTaluApp::ActionEinzelauswertungExecute() {
  BeforeCommand();
  // Repeats the enabling condition, so the handler does nothing when run without a study or
  // without sequence sections.
  if (!Zeitstudie || !Zeitstudie->HasAblaufabschnitte()) return;
  try {
    ShowEinzelauswertung();
  } catch (const std::exception&) {
    // Swallowed; the cursor is back to normal.
  }
}

void tTaluApp::ActionZeitbandExecute() {
  BeforeCommand();
  // The printing right is checked before the study, so a user without the right sees the box even
  // when no study is open. A study with no work place (Count() < 1) ends silently.
  if (!CheckDruckrechte(kDruckAuswertungen)) return;
  if (!Zeitstudie || Zeitstudie->GetAPlatzListe().Count() < 1) return;
  try {
    ShowZeitband();
  } catch (const std::exception&) {
    // Swallowed; the cursor is back to normal.
  }
}

void tTaluApp::ActionArbeitsplatzchronologieExecute() {
  BeforeCommand();
  // No study check here: the dialog receives whatever Zeitstudie holds.
  if (!CheckDruckrechte(kDruckAuswertungen)) return;
  try {
    ShowAPChronologie();
  } catch (const std::exception&) {
    // Swallowed.
  }
}

void tTaluApp::ActionAenderungsprotokollExecute() {
  BeforeCommand();
  // Without a study the command does nothing.
  if (!Zeitstudie) return;
  try {
    std::unique_ptr<TDlgProtokoll> dlg;
    {
      // The hourglass covers only the dialog's construction and is gone before the modal exec.
      WaitCursor wait;
      dlg = std::make_unique<TDlgProtokoll>(Zeitstudie.get(), this);
    }
    dlg->exec();
  } catch (const std::exception&) {
    // Swallowed; the cursor is back to normal.
  }
}

void tTaluApp::ActionPlausibilitaetskontrolleExecute() {
  BeforeCommand();
  // No guard and no try. Afterwards the file panel and enabling are refreshed from the current
  // study, whatever the dialog did.
  ShowPlausibilitaetskontrolle();
  UpdateFilePanel(Dateiname, Zeitstudie.get());
  UpdateActions();
}

void tTaluApp::ActionAnwenderrechteExecute() {
  BeforeCommand();
  if (app_) app_->EditUserList();
}

void tTaluApp::ActionPrintingRightsExecute() {
  BeforeCommand();
  ShowDruckrechte();
}

void tTaluApp::ActionSuchpfadeExecute() {
  BeforeCommand();
  if (app_) app_->EditSuchpfade();
}

void tTaluApp::ActionEinstSonstigeExecute() {
  BeforeCommand();
  try {
    // The dialog edits a copy. Only on Accepted are the two flags written back; the file history
    // is passed by pointer.
    tSonstEinstellMainWindow values;
    values.LGmitTRG = LGmitTRG;
    values.AutoUpdateDeckblatt = AutoUpdateDeckblatt;
    values.FileHistory = FileHistory.get();
    tDlgSonstEinstell dlg(ComPortStatus.get(), values, this);
    if (dlg.exec() == QDialog::Accepted) {
      LGmitTRG = values.LGmitTRG;
      AutoUpdateDeckblatt = values.AutoUpdateDeckblatt;
    }
    // The settings may change how sections are formed: every work place builds them again,
    // whatever the dialog's answer.
    if (Zeitstudie) {
      tAPlatzListe& plaetze = Zeitstudie->GetAPlatzListe();
      // Work places are numbered from 1 to Count(), and a null entry is skipped.
      for (int i = 1; i <= plaetze.Count(); ++i)
        if (tAPlatz* a = plaetze.GetAPlatz(i)) a->RebuildAblaufabschnitte();
    }
  } catch (const std::exception& e) {
    ShowError(QStringLiteral("Fehler bei der Anzeige des Dialogs (Sontiges Einstellungen).\r") + ExceptionText(e));
  }
}

void tTaluApp::ActionHilfeInhaltExecute() {
  BeforeCommand();
  // There is no help file to open: the information box shows the main form's text instead.
  ShowInfo(platform::NoHelpFileText(kMainFormHelpContext));
}

void tTaluApp::ActionAboutExecute() {
  BeforeCommand();
  tAboutInfo info;
  // Name1 becomes "TALU 7.1" and Version becomes "7.1.02", both from kViewerVersion.
  info.Name1 = DelphiFormat(QStringLiteral("TALU %S"), {GetVersionText()});
  info.Name2 = QStringLiteral("Viewer");
  info.Version = GetVersionText() + QStringLiteral(".02");
  info.Implementation = QStringLiteral("Viewer-Version");
  // Program file's date (1), option word (2), systems (16); the variant code (4) only when it
  // is not 1.
  info.Flags = 0x01 | 0x02 | 0x10;
  // kViewerVariantCode is the constant 1, so the 0x04 bit is never added in this build.
  if (kViewerVariantCode != 1) info.Flags |= 0x04;
  ShowAboutDialog(info);
}

// ---------------------------------------------------------------- dialogs of later commands

void tTaluApp::CommandNotAvailable() { ShowInfo(GetLanguageText(kTextNichtVerfuegbar)); }

namespace {

// The main window as the ZENTRALOG dialog sees it.
class ZentralogHost : public tTraxpadHost {
 public:
  // Holds a reference to the window, so it must not outlive the dialog it is created for; both
  // live in the same stack frame.
  explicit ZentralogHost(tTaluApp& w) : w_(w) {}
  tZeitstudie* CurrentStudy() override { return w_.Zeitstudie.get(); }
  // The panel is updated from the window's study after the move, so it shows the study just made
  // current.
  void SetZeitstudie(const QString& fileName, std::unique_ptr<tZeitstudie> studie) override {
    w_.SetZeitstudie(fileName, std::move(studie));
    w_.UpdateFilePanel(fileName, w_.Zeitstudie.get());
  }
  // Refuses silently, with no error box, unlike CheckDruckrechte. For example, with Druckrechte
  // 0b0110, bits 0b0010 give true and bits 0b0011 give false unless the user is the administrator
  // account.
  bool HasPrintingRight(uint32_t bits) override {
    TUserList* users = w_.App() ? w_.App()->GetUserList() : nullptr;
    return (users && users->IsAdminAccount()) || (w_.Druckrechte & bits) == bits;
  }
  QString RawDataDirectory() override {
    // An empty folder name when there is no application, no path setting list or no raw-data path.
    TNormPath* path = rawDataPath();
    return path ? path->GetDirectory() : QString();
  }
  QStringList RawDataExtensions() override {
    QStringList result;
    // Only a path of type TEx1Path gives extensions; any other path type gives an empty list.
    if (const auto* ex1 = dynamic_cast<const TEx1Path*>(rawDataPath())) {
      const TFilterList& filters = ex1->GetFilters();
      for (int i = 0; i < filters.Count(); ++i) result << filters.GetExtension(i);
    }
    return result;
  }
  std::unique_ptr<platform::TCustomIniFile> OpenSettings() override {
    tStammApp* app = w_.App();
    // Without an application object the dialog gets no settings file.
    if (!app) return nullptr;
    return app->CreateIniFile(app->GetUserList(), app->GetIniFileName());
  }
  QString ExecuteSaveDialog(const tZentralogSaveRequest& r) override {
    // The dialog does not ask before overwriting a file; that choice is left to the caller.
    QFileDialog dialog(&w_, r.Title, r.InitialDir);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    dialog.setDefaultSuffix(r.DefaultExt);
    QStringList filters;
    const QStringList parts = r.Filter.split(QLatin1Char('|'));
    // The filter is read as "text|pattern" pairs with ";" turned into spaces. For example,
    // "Daten|*.kws;*.sav|Alle|*.*" becomes "Daten (*.kws *.sav)" and "Alle (*.*)". A trailing
    // unpaired part is dropped by the i + 1 < size test.
    for (int i = 0; i + 1 < parts.size(); i += 2)
      filters << parts[i] + QStringLiteral(" (") + QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' ')) +
                     QStringLiteral(")");
    dialog.setNameFilters(filters);
    dialog.selectFile(r.FileName);
    // A cancelled dialog or no selection returns an empty string.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
    return dialog.selectedFiles().constFirst();
  }
  void SetCurrentFileName(const QString& fileName) override {
    // Sets the stored file name directly and refreshes the panels with the current study.
    w_.Dateiname = fileName;
    w_.UpdateFilePanel(fileName, w_.Zeitstudie.get());
  }

 private:
  TNormPath* rawDataPath() {
    TPathSettingList* paths = w_.App() ? w_.App()->GetPathSettings() : nullptr;
    // The raw-data path (kind 4) of the currently selected path setting.
    return paths ? paths->GetSettingPath(paths->GetCurrentName(), kRohdatenPfad) : nullptr;
  }
  tTaluApp& w_;
};

}  // namespace

// Exceptions from here reach the transfer command's catch, which adds its own message prefix.
void tTaluApp::ShowTransferFromZentralog() {
  ZentralogHost host(*this);
  tDlgTransferFromZentralog dlg(ComPortStatus.get(), host, this);
  dlg.exec();
}
void tTaluApp::ShowTraxpadProtokoll(int mode) {
  // Reached straight from the hidden commands' signals, so it shows its own errors instead of
  // relying on RunCommand.
  try {
    ZentralogHost host(*this);
    tDlgTransferTraxpad dlg(ComPortStatus.get(), host, this);
    // The dialog offers only the protocol of the given mode: 1 for the running protocol and 2 for
    // the check protocol.
    dlg.SetOnlyMode(mode);
    dlg.exec();
  } catch (const std::exception& e) {
    ShowError(QStringLiteral("Fehler bei der Anzeige des Dialogs (Datentransfer TRAXPAD).\r") + ExceptionText(e));
  }
}
void tTaluApp::ShowDruckZeitstudie() {
  ShowDruckZeitstudieDialog(
      Zeitstudie.get(), this,
      [this](tFieldPath* path, tDataFieldAttributes* format, QString& errorText, QString& errorCode) {
        // The dialog's callback passes text before code; the lambda swaps them into
        // CheckFormField's order of code, then text.
        return CheckFormField(path, format, errorCode, errorText);
      });
}
void tTaluApp::ShowDruckFormulare() {
  std::unique_ptr<tDlgVersionProperties> dlg;
  {
    // Same pattern as WaitCursor: the cursor is restored when the scope ends, also when the
    // dialog's constructor throws.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    struct Restore {
      ~Restore() { QApplication::restoreOverrideCursor(); }
    } restore;
    dlg = std::make_unique<tDlgVersionProperties>(Zeitstudie.get(), kVersionStylePrint, false, this);
  }
  // The dialog was made for a study: there is one. It comes back after a preview that was
  // closed without printing.
  tZeitstudie* studie = Zeitstudie.get();
  // Each acceptance builds a fresh container from the chosen versions. When the preview returns
  // true the loop ends; otherwise the dialog opens again, until the user cancels it.
  while (dlg->exec() == QDialog::Accepted) {
    tPrintingContainer container;
    // The job title is derived from the study's own stored file name, not from Dateiname.
    container.Title = FormularJobTitle(studie->GetDateiname());
    InsertFormularPrintings(
        &container, studie, studie->GetFreiesDeckblatt(), &dlg->GetVersionInfos(),
        [this](tFieldPath* path, tDataFieldAttributes* format, QString& errorText, QString& errorCode) {
          // The same parameter swap as in ShowDruckZeitstudie.
          return CheckFormField(path, format, errorCode, errorText);
        },
        AutoUpdateDeckblatt, 1, studie->GetDateiname());
    if (container.Preview()) break;
  }
}
void tTaluApp::ShowDruckErfassbogen() {
  // Passes the window's current file name together with the study and the keyboard object.
  ExecuteDruckenErfassbogen(Zeitstudie.get(), Tastatur.get(), Dateiname);
}
void tTaluApp::ShowFormularErfassbogen() {
  // The sheet lives only for this call, so it is destroyed after the dialog returns.
  auto sheet = MakeStreamable<tTALUErfassbogen>(Zeitstudie.get(), Tastatur.get());
  ShowFormularErfassbogenDialog(kErfassbogenClassID, sheet.get(), this);
}
void tTaluApp::ShowEinzelauswertung() {
  std::unique_ptr<TDlgAW> dlg;
  {
    WaitCursor wait;
    dlg = std::make_unique<TDlgAW>(Zeitstudie.get(), this);
  }
  dlg->exec();
}
// The time-band dialog receives the window's ZeitbandSettings.
void tTaluApp::ShowZeitband() { ExecuteZeitband(Zeitstudie.get(), ZeitbandSettings, this); }
void tTaluApp::ShowAPChronologie() { ShowAPChronoDruck(Zeitstudie.get()); }
void tTaluApp::ShowPlausibilitaetskontrolle() {
  // Passes ValidityOptions, which starts at 7, with the settings style.
  ShowValidityCheckDialog(Zeitstudie.get(), ValidityOptions, kVCStyleEinstellungen, -1);
}
void tTaluApp::ShowDruckrechte() {
  // Every user may look at the rights; only the administrator account may change them.
  ShowPrintingRightsDialog(Druckrechte, IsDruckrechteAdmin());
}
