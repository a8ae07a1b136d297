#pragma once
// The viewer's main window. Its creation makes the master-data application object, which
// runs the frame's start-up order (settings, language, login, search paths), reads the
// window's own settings, builds the recent-files list and opens the study named on the
// command line (or the empty study "STUDIE.NVO"). The window owns the current study and the
// settings objects that the evaluation, report and transfer dialogs read through TaluApp().
// Its destruction writes those settings back (inside the application object's one write of
// the settings file) and frees the application object last.
#include <QAction>
#include <QFont>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QToolBar>
#include <array>
#include <cstdint>
#include <memory>

#include "evaluation/druckrechte.h"
#include "evaluation/zeitband.h"
#include "masterdata/stammapp.h"

class tAAListSettings;
class tBreloxCustomIniFile;
class tDataFieldAttributes;
class tFieldPath;
class tEvaluationAccess;
class tFileHistory;
class tTALUComPortStatus;
class tTastatur;
class tTaluGrepClass;
class tFileCollection32;
class tZeitstudie;
class TWideFileDlg32;

inline constexpr const char* kViewerAppName = "TALUViewer";
inline constexpr const char* kViewerVersion = "7.1";
inline constexpr uint16_t kViewerModuleFlags = 15;
inline constexpr uint16_t kViewerVariantCode = 1;
inline constexpr const char* kLeereStudie = "STUDIE.NVO";
inline constexpr int kOpenStudyHelpContext = 11200;
inline constexpr int kOpenRawDataHelpContext = 11600;
inline constexpr int kMainFormHelpContext = 10000;
// The option-word bit of the form engine.
inline constexpr uint16_t kFormEngineOption = 8;
// The data class of the free cover sheet, whose form types the print-forms command prints.
inline constexpr uint16_t kDeckblattFreiClassNo = 21023;
// The language text of the information box that a command whose dialog is not built yet shows.
inline constexpr int kTextNichtVerfuegbar = 16200;


// Settings of the absent fixed export, kept only.
struct tExportSettings {
  QString Verzeichnis;
  int16_t APlatz = 0;
  bool MitDeckblatt = true;
  bool MitAblaufabschnitten = true;
  bool MitMesspunkten = true;
  // separator, character set, decimal separator, text delimiter, column mode, column width,
  // cover-sheet lines, three sequence-section options, blank lines, two point options
  std::array<int16_t, 13> Werte{1, 1, 1, 0, 0, 20, 0, 0, 0, 0, 0, 0, 0};
};

class tTaluApp : public QMainWindow {
  Q_OBJECT
 public:
  // `exeDir`/`exeFile` place the application object elsewhere than beside the executable
  // (tests); empty means the running program. `parameters` are the command-line parameters
  // after the program name; nullptr takes those of the running application.
  explicit tTaluApp(const QString& exeDir = QString(), const QString& exeFile = QString(),
                    const QStringList* parameters = nullptr);
  ~tTaluApp() override;

  tStammApp* App() const { return app_.get(); }
  // True when the program must end before its message loop: no language file or a failed
  // start of the application object.
  bool StartFailed() const;

  // Makes the study current (the previous one is freed first): its first work place when it
  // has no current one, the file name stored in it, caption and panels, the enabled commands,
  // APlatzNrBeimLaden.
  void SetZeitstudie(const QString& fileName, std::unique_ptr<tZeitstudie> studie);
  // Caption, first file line, raw-data and recording-type lines, the recent-files list.
  void SetFileName(const QString& fileName);
  // Middle panel (file date and size) and the right panel's study values.
  void UpdateFilePanel(const QString& fileName, const tZeitstudie* studie);
  // The idle procedure: study status lines and the renaming of changed raw data.
  void IdleUpdate();
  // The open-study command: mode 0 makes the chosen study current and returns nullptr; mode 1
  // returns it instead. A chosen file's folder is stored back into the studies path.
  std::unique_ptr<tZeitstudie> OpenZeitstudieDialog(int mode, const QString& title);
  // What the open dialog's OK does with the chosen study (mode 0): when the current study may
  // be closed, the file is loaded and made current with caption, panels and commands. A file
  // that cannot be read or loaded leaves the current study.
  void OeffneZeitstudie(const QString& fileName);
  // A recent file: "Datei <name> existiert nicht." when it is gone; otherwise it is loaded and
  // made current. `moveToTop` is cleared (making it current moves it).
  void OpenRecentFile(const QString& fileName, bool& moveToTop);
  void RecentFilesChanged();
  // Closing is always allowed in this edition (nothing is stored).
  bool CanCloseStudy() const { return true; }
  // Enables the commands by the current study and the user's rights (load 32/1, store 32/2,
  // device transfer 0x8000/1; without a user list every right counts as granted).
  void UpdateActions();
  // Captions and hints of menus and commands from the language file (also those of the absent
  // commands, which are never shown).
  void SetCaptions();
  // A data dictionary is loaded, the option word has the form-engine bit (8) and the free
  // cover sheet's form class 21023 has a form type of kind 0.
  bool HasFormTypes() const;
  // The form print engine's check of a printed field value: refuses a duration field (17, 18)
  // whose format's time unit is not 1 while EinheitinFormular is on and the target-time unit
  // is not 0; error code "EINHEIT".
  bool CheckFormField(tFieldPath* path, tDataFieldAttributes* format, QString& errorCode, QString& errorText) const;
  // The printing-right guard: the administrator account, or all of `bits` in Druckrechte;
  // otherwise the error box "Dieser Ausdruck wurde vom Administrator gesperrt." and false.
  bool CheckDruckrechte(uint32_t bits);
  // Called first by every command handler; does nothing.
  void BeforeCommand() {}
  static QString GetVersionText() { return QString::fromLatin1(kViewerVersion); }

  // The command handlers (each action's triggered signal runs one; what escapes it reaches the
  // default error box).
  void ActionOeffnenZeitstudieExecute();
  void ActionOeffnenUrdatenExecute();
  void ActionTransfervonZlogExecute();
  void ActionDruckereinrichtungExecute();
  void ActionBeendenExecute();
  void ActionDruckenZeitstudieExecute();
  void ActionDruckenFormulareExecute();
  void ActionDruckenErfassbogenExecute();
  void ActionFormularErfassbogenExecute();
  void ActionEinzelauswertungExecute();
  void ActionZeitbandExecute();
  void ActionArbeitsplatzchronologieExecute();
  void ActionAenderungsprotokollExecute();
  void ActionPlausibilitaetskontrolleExecute();
  void ActionAnwenderrechteExecute();
  void ActionPrintingRightsExecute();
  void ActionSuchpfadeExecute();
  void ActionEinstSonstigeExecute();
  void ActionHilfeInhaltExecute();
  void ActionAboutExecute();

  // The dialogs that come with their own issue: each command's handler has run its enabling
  // checks and printing-right guard and calls exactly one of these. Until the dialog exists
  // each shows the information box "not available yet" (text kTextNichtVerfuegbar).
  void ShowTransferFromZentralog();    // tDlgTransferFromZentralog with ComPortStatus
  void ShowDruckZeitstudie();          // tDlgDruckZS
  void ShowDruckFormulare();           // tDlgVersionProperties and the preview loop
  void ShowDruckErfassbogen();         // ShowErfassbogenDialog with the device-sheet info
  void ShowFormularErfassbogen();      // tTALUErfassbogen and ShowFormularErfassbogenDialog
  void ShowEinzelauswertung();         // TDlgAW
  void ShowZeitband();                 // TDlgZBand
  void ShowAPChronologie();            // TDlgAPChronoDruck
  void ShowPlausibilitaetskontrolle(); // ShowValidityCheckDialog with ValidityOptions
  void ShowDruckrechte();              // ShowPrintingRightsDialog with Druckrechte
  // The running-protocol (mode 1) and check-protocol (mode 2) commands of the hidden TRAXPAD
  // protocol submenu: tDlgTransferTraxpad with ComPortStatus in that mode alone.
  void ShowTraxpadProtokoll(int mode);
  // The information box of a command whose dialog is not built yet.
  void CommandNotAvailable();

  // The main menu, its commands and the tool bar. Every command is an action with the
  // dynamic property "helpContext"; menus carry it on their menu action.
  QMenu* FileMenu = nullptr;
  QMenu* Transfer1 = nullptr;
  QMenu* Drucken2 = nullptr;
  QMenu* Auswertung1 = nullptr;
  QMenu* Einstellungen1 = nullptr;
  QMenu* Hilfe1 = nullptr;
  QAction* ActionOeffnenZeitstudie = nullptr;
  QAction* ActionOeffnenUrdaten = nullptr;
  QAction* ActionTransfervonZlog = nullptr;
  QAction* ActionDruckereinrichtung = nullptr;
  QAction* ActionBeenden = nullptr;
  QAction* ActionDruckenZeitstudie = nullptr;
  QAction* ActionDruckenFormulare = nullptr;
  QAction* ActionDruckenErfassbogen = nullptr;
  QAction* ActionFormularErfassbogen = nullptr;
  QAction* ActionEinzelauswertung = nullptr;
  QAction* ActionZeitband = nullptr;
  QAction* ActionArbeitsplatzchronologie = nullptr;
  QAction* ActionAenderungsprotokoll = nullptr;
  QAction* ActionPlausibilitaetskontrolle = nullptr;
  QAction* ActionAnwenderrechte = nullptr;
  QAction* ActionPrintingRights = nullptr;
  QAction* ActionSuchpfade = nullptr;
  QAction* ActionEinstSonstige = nullptr;
  QAction* ActionHilfeInhalt = nullptr;
  QAction* ActionAbout = nullptr;
  QToolBar* ToolBar = nullptr;
  // The tool-bar images (21 x 21), by index.
  QList<QIcon> ImageList;
  // The commands this edition does not have: hidden, disabled, in no visible menu or tool bar,
  // without shortcut and without handler.
  QList<QAction*> AbsentActions;
  // The open component (its form's help context is set for each use).
  std::unique_ptr<TWideFileDlg32> OpenDialog;
  // The study-file search the open dialog offers (its options live as long as the window).
  std::unique_ptr<tTaluGrepClass> GrepObject;
  // The open dialog's search hook: asks for the search options and keeps only the matching
  // listed files.
  void SearchListedFiles(QObject* sender, tFileCollection32& files);

  // File panels: left (file name, raw-data protocol, recording type, top-right study status,
  // protection, work-place count), middle (date and size, each a caption and a value), right
  // (user caption and name, maximum progress time caption and value).
  QLabel* LblDatei = nullptr;
  QLabel* LblUrprotokoll = nullptr;
  QLabel* LblErfassungstyp = nullptr;
  QLabel* LblStatus = nullptr;
  QLabel* LblGeschuetzt = nullptr;
  QLabel* LblAPlaetze = nullptr;
  QLabel* LblDatumText = nullptr;
  QLabel* LblDatum = nullptr;
  QLabel* LblGroesseText = nullptr;
  QLabel* LblGroesse = nullptr;
  QLabel* LblBenutzerText = nullptr;
  QLabel* LblBenutzer = nullptr;
  QLabel* LblMaxFZText = nullptr;
  QLabel* LblMaxFZ = nullptr;
  QWidget* PanelRechts = nullptr;

  // Fields read by the other dialogs.
  int InitialWidth = 0;
  int InitialHeight = 0;
  int InitialPanel4Width = 0;
  bool FileRenamed = false;
  bool AutoUpdateDeckblatt = false;
  QString LadeDateiname;
  bool Dateiangaben = true;
  uint32_t Druckrechte = kDruckrechteDefault;
  uint8_t ValidityOptions = 7;
  bool Parameterhinweis = false;
  bool BasisdateiAnlegen = false;
  uint16_t APlatzNrBeimLaden = 0;
  bool LGmitTRG = true;
  std::unique_ptr<tTALUComPortStatus> ComPortStatus;
  std::unique_ptr<tFileHistory> FileHistory;
  std::unique_ptr<tZeitstudie> Zeitstudie;
  std::unique_ptr<tTastatur> Tastatur;
  QString Dateiname;
  std::unique_ptr<tAAListSettings> AAListSettings;
  tExportSettings ExportSettings;
  QString BDDateiname;
  bool AAFlag = true;
  bool DoppeltFlag = false;
  tZeitbandSettings ZeitbandSettings;
  bool TransferAA = true;
  bool TransferAP = true;
  bool TransferZyklus = true;
  bool TransferSteuer = true;
  bool TransferTast = true;
  bool TransferLG = true;
  uint16_t MaskenVersion = 1;
  bool LVBLK = true;

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void BuildForm();
  void BuildCommands();
  // Runs a command handler; what escapes it is shown in the error box.
  void RunCommand(void (tTaluApp::*handler)());
  // The open dialog for studies (path kind 2) or raw data (kind 4).
  std::unique_ptr<tZeitstudie> OpenStudyFile(int mode, const QString& title, int32_t pathKind, int helpContext,
                                             const QString& defaultExt, const QString& baseFilter,
                                             const QStringList& excluded);
  bool HasRight(int32_t rightId, int32_t subId) const;
  void FormCreate(const QString& exeDir, const QString& exeFile, const QStringList& parameters);
  void FormShow();
  void LanguageChanged();
  void StammdatenGeladen();
  void PathSettingsChanged(tBreloxApp* sender, int32_t changedKinds);
  void ReadSettings();
  void WriteSettings();
  void ReadGlobalSettings(tBreloxCustomIniFile& ini);
  void ReadUserSettings(tBreloxCustomIniFile& ini);
  void WriteGlobalSettings(tBreloxCustomIniFile& ini);
  void WriteUserSettings(tBreloxCustomIniFile& ini);
  // Loads a study with the loader's file-name hook naming it; the hook is removed afterwards,
  // also when loading raises.
  std::unique_ptr<tZeitstudie> LadeZeitstudie(const QString& fileName);
  void ClearPanels();
  QString StudienVerzeichnis() const;

  std::unique_ptr<tStammApp> app_;
  std::unique_ptr<tEvaluationAccess> evaluationAccess_;
  std::function<void(tBreloxApp*, int32_t)> PrevPathSettingsChanged;
  bool idleInstalled_ = false;
  bool shownOnce_ = false;
};

// The main window (nullptr outside its life).
tTaluApp* TaluApp();
