#pragma once
// The one application object of the program. Its start runs the fixed start-up order of the
// frame (names and program directory, number formats and fonts, printer, client logo,
// conversion of an old settings file, global settings with the language, user file and
// login, per-user settings, search paths, idle list, two-digit-year window, file-kind
// registry); its destructor writes everything back in a fixed order. In between it holds the
// shared settings, the language switch, the idle procedures and the product switches.
//
// C++ cannot dispatch virtual calls to a subclass from a constructor, so the object is made
// in two steps: the constructor stores the arguments, Start() runs the start-up order with
// the subclass's overrides in force. CreateApplication<T>(...) does both.
#include <QFont>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

#include "base/settings/breloxinifile.h"
#include "base/collections/collection.h"
#include "base/text/fileroutines.h"
#include "base/settings/inifont.h"
#include "base/settings/zahlenformat.h"
#include "frame/pathsettinglist.h"
#include "frame/userlist.h"
#include "platform/inifile.h"

class QTimer;
class QWidget;
class tLanguageEditorProgress;
class tExtendedPrinter;

// What the application object needs of the printer, which the printing framework (built
// above the frame) makes. The margins are those of section Druckereinstellungen.
class tApplicationPrinter {
 public:
  virtual ~tApplicationPrinter() = default;
  virtual tExtendedPrinter* Printer() = 0;
  // `keepCurrent`: keys missing from the file keep the printer's current margins (the
  // per-user section overrides the global one); otherwise they get 200, 200, 100, 200.
  virtual void ReadMargins(tBreloxCustomIniFile& ini, bool keepCurrent) = 0;
  virtual void WriteMargins(tBreloxCustomIniFile& ini) = 0;
};
// Raises when no printer can be made. Without a factory the program has no printer.
using tApplicationPrinterFactory = std::function<std::unique_ptr<tApplicationPrinter>()>;
void SetApplicationPrinterFactory(tApplicationPrinterFactory factory);

// What the application object needs of the customer logo (the media attachments make it).
class tApplicationClientImage {
 public:
  virtual ~tApplicationClientImage() = default;
  virtual QString GetFileName() const = 0;
  virtual void SetFileName(const QString& fileName) = 0;
};
// Without a factory the logo is "no logo": only its file name is kept and written back.
using tApplicationClientImageFactory = std::function<std::unique_ptr<tApplicationClientImage>()>;
void SetApplicationClientImageFactory(tApplicationClientImageFactory factory);

// An idle procedure: called when the application is idle, optionally only while its owner
// form is the active window. `Id` identifies the procedure (the method's code and data).
using tIdleProc = std::function<void()>;
struct tIdleProcId {
  const void* Code = nullptr;
  const void* Data = nullptr;
  bool operator==(const tIdleProcId&) const = default;
};

class tIdleProcClass : public tStreamable {
 public:
  // "Ungültige Methodenadresse (tIdleProcClass.Create)." for a code address below 65536.
  tIdleProcClass(QObject* ownerForm, bool onlyWhileActive, tIdleProcId id, tIdleProc proc);
  QPointer<QObject> OwnerForm;
  bool OnlyWhileActive = false;
  tIdleProcId Id;
  tIdleProc Proc;
};

class tIdleProcColl : public tCollection {
 public:
  tIdleProcColl() : tCollection(0, 10) {}
  // "Prozedur bereits in Liste vorhanden (tIdleProcColl.InsertProc)." for a known id.
  void InsertProc(QObject* ownerForm, bool onlyWhileActive, tIdleProcId id, tIdleProc proc);
  void RemoveProc(tIdleProcId id);
  int IndexOfProc(tIdleProcId id) const;
  // Calls every entry that has no owner form, no restriction, or whose form is active.
  void DoIdle(QObject* activeForm);
};

struct tBreloxAppParams {
  QString AppName;
  QString Version;
  uint16_t ProductNo = 0;
  uint16_t ModuleFlags = 0;
  uint16_t VariantCode = 0;
  std::function<void(class tBreloxApp*)> OnLanguageChange;
  // Where the program runs: the folder of the executable and the executable's file,
  // unless given (tests run the application object in a temporary folder).
  QString ExeDir;
  QString ExeFile;
};

class tBreloxApp {
 public:
  explicit tBreloxApp(tBreloxAppParams params);
  virtual ~tBreloxApp();
  tBreloxApp(const tBreloxApp&) = delete;
  tBreloxApp& operator=(const tBreloxApp&) = delete;

  // The start-up order; sets StartFailed when a step fails. Runs once.
  void Start();
  // The shutdown order (settings and user file written back, lists freed), which the
  // destructor runs unless it ran before: the owner calls it while the whole object (with its
  // subclass's parts) and the owner's own settings still exist. Runs once.
  void Shutdown();

  // Slots.
  virtual void SetPathSettings(std::unique_ptr<TPathSettingList> newList);
  virtual void SetUserList(std::unique_ptr<TUserList> list);
  virtual void CreateDrucker();
  virtual void CreateClientImage();
  virtual int InstallOk();
  virtual void ReadUserList();
  virtual void WriteUserList();
  virtual void ReadINIFile(tBreloxCustomIniFile* ini);
  virtual void ReadINIFileUser(tBreloxCustomIniFile* ini);
  virtual void WriteINIFile(tBreloxCustomIniFile* ini);
  virtual void WriteINIFileUser(tBreloxCustomIniFile* ini);
  virtual void ReadZahlenformat(tBreloxCustomIniFile* ini);
  virtual void WriteZahlenformat(tBreloxCustomIniFile* ini);
  virtual void ReadFonts(tBreloxCustomIniFile* ini);
  virtual void WriteFonts(tBreloxCustomIniFile* ini);
  virtual void ReadSuchpfade();
  virtual void PathSettingsChanging(TPathSetting* newSetting, int32_t changedKinds, bool& accept);
  virtual void PathSettingsChanged(int32_t changedKinds);
  virtual bool GetLongCodes() const { return false; }
  virtual void SetLongCodes(bool) {}
  virtual bool HasProgressBar() const { return false; }
  virtual bool GetProgressBarVisible() const;
  virtual void SetProgressBarVisible(bool value);
  virtual QString GetProgressBarText() const;
  virtual void SetProgressBarText(const QString& text);
  virtual int GetProgressBarPosition() const;
  virtual void SetProgressBarPosition(int value);
  virtual void LeseBreloxExtListEx();
  virtual void WriteBreloxExtListEx();
  virtual void KonvertINIFiles();
  virtual QString GetLanguageFileName(uint8_t language) const;

  // Names and file names.
  const QString& GetAppName() const { return AppName; }
  const QString& GetVersion() const { return Version; }
  const QString& GetExePath() const { return ExePath; }
  const QString& GetTitle() const { return Title; }
  void SetTitle(const QString& title) { Title = title; }
  // The program's files, their names found in any case (FindFileAnyCase): a program folder
  // copied from another system may hold "TALUVIEWER.INI".
  QString GetIniFileName() const { return FindFileAnyCase(ExePath + AppName + QStringLiteral(".INI")); }
  // Tells that a write of the settings file failed, naming the file and the reason: once in a
  // run for each reason, and not at all while what the start told (no file can be made in the
  // program folder, the settings file cannot be written over) still holds
  // (platform::IniWriteFailureTold).
  void ReportSettingsWriteFailure(const std::exception& e);
  QString GetHelpFileName() const { return FindFileAnyCase(ExePath + AppName + QStringLiteral(".HLP")); }
  QString GetUserFileName() const { return FindFileAnyCase(ExePath + AppName + QStringLiteral(".USE")); }
  QString GetSuchpfadFileName() const { return FindFileAnyCase(ExePath + AppName + QStringLiteral(".MPE")); }
  bool LanguageFileExists(uint8_t language) const;

  // The settings file on `fileName`; with the user list every section is the user's.
  std::unique_ptr<tBreloxIniFile> CreateIniFile(const TUserList* userList, const QString& fileName) const;

  QString GetKundentext() const { return KundentextAnzeige ? Kundentext : QString(); }
  void SetKundentext(const QString& text) { Kundentext = text; }
  bool GetKundentextAnzeige() const { return KundentextAnzeige; }
  void SetKundentextAnzeige(bool on) { KundentextAnzeige = on; }

  void SetLanguage(uint8_t language);
  uint8_t GetLanguage() const { return Language; }

  // Idle procedures; both do nothing while no idle list exists.
  void InsertIdleProc(QObject* ownerForm, bool onlyWhileActive, tIdleProcId id, tIdleProc proc);
  void RemoveIdleProc(tIdleProcId id);
  void DoIdle();

  // Media-player dialogs freed at shutdown (not owned until added; owned while in the list).
  void AddGarbage(std::unique_ptr<QObject> dialog);
  // Takes the dialog out again without freeing it ("Objektinstanz wurde nicht gefunden."
  // for one that is not there); nullptr and calls while the list is freed are ignored.
  std::unique_ptr<QObject> RemoveGarbage(QObject* dialog);
  void FreeGarbage();

  // Called by dialogs when shown: the main window's font and hints for the form (done by the
  // frame's widget layer, frame/ui/breloxappforms.h; nothing without it).
  void AdjustFormFont(QWidget* form, const QFont* designFont = nullptr);

  QString GetMediaPath() const;
  QString GetLanguagePath() const;
  bool CanPrint() const;
  int GetColorDepth() const;

  // The user administration and the search-path settings (main-window commands).
  void EditUserList();
  void EditSuchpfade();

  bool TestOptionBits(uint16_t mask) const { return (ModuleFlags & mask) == mask; }
  bool IsEditionVariant1() const { return false; }
  bool IsEditionVariant2() const { return false; }
  bool IsEditionVariant3() const { return false; }
  // Language editing: only products that offer it and only with module flag 32.
  bool IsEditionOption5() const { return false; }

  // The main window (set by it when made; the form adaptation needs it). SetMainForm is
  // defined by the frame's widget layer (frame/ui/breloxappforms.cpp).
  void SetMainForm(QWidget* form);
  QWidget* GetMainForm() const { return MainFormGuard ? MainForm : nullptr; }

  bool GetStartFailed() const { return StartFailed; }
  TUserList* GetUserList() const { return UserList.get(); }
  TPathSettingList* GetPathSettings() const { return PathSettings.get(); }
  tExtendedPrinter* GetDrucker() const { return Drucker ? Drucker->Printer() : nullptr; }
  tApplicationClientImage* GetClientImage() const { return ClientImage.get(); }
  QString GetClientLogoFileName() const;
  void SetClientLogoFileName(const QString& fileName);

  // Fields (read directly by their users).
  bool StartFailed = false;
  QString AppName;
  QString Version;
  QString ExePath;
  uint16_t ProductNo = 0;
  std::unique_ptr<TPathSettingList> PathSettings;
  QString Kundentext;
  QString Title;
  std::unique_ptr<TUserList> UserList;
  bool KundentextAnzeige = true;
  std::unique_ptr<tZahlenFormatCollection> ZahlenFormate;
  std::unique_ptr<tFontCollection> Fonts;
  bool Debug = false;
  uint8_t Language = 12;
  std::function<void(tBreloxApp*)> OnLanguageChange;
  std::function<void(tBreloxApp*, TPathSetting*, int32_t, bool&)> OnPathSettingsChanging;
  std::function<void(tBreloxApp*, int32_t)> OnPathSettingsChanged;
  // Called by Shutdown (only after a successful start) before the application object writes
  // its own settings, inside the same collected write of the settings file: the main window
  // writes its settings here. An exception counts as a failed write of the settings.
  std::function<void(tBreloxApp*)> OnWriteSettings;
  uint16_t ModuleFlags = 0;
  uint16_t VariantCode = 0;
  QString LastUser;
  int16_t Vorschauzoom = 60;
  QString Kopftext1;
  QString Kopftext2;
  std::unique_ptr<tIdleProcColl> IdleList;
  std::unique_ptr<tApplicationClientImage> ClientImage;
  bool Ctl3D = true;
  uint8_t Druckkopf = 0;
  bool LG_wirkt_auf_tw = false;
  uint8_t MedienZeiteinheit = 1;
  std::vector<std::unique_ptr<QObject>> GarbageList;
  bool FreeingGarbage = false;
  std::unique_ptr<tApplicationPrinter> Drucker;

 protected:
  QString ExeFile;

 private:
  class IniUser;
  void installHooks();
  void removeHooks();
  void trace(const QString& name, bool begin) const;
  bool shutDown_ = false;
  // The settings file, opened for one use; `withUser` gives the user's sections.
  std::unique_ptr<tBreloxIniFile> openIni(bool withUser) const;

  bool started_ = false;
  QWidget* MainForm = nullptr;
  QPointer<QObject> MainFormGuard;  // the same object; null once it is gone
  std::unique_ptr<QTimer> idleTimer_;
  QString clientLogoFile_;
  std::unique_ptr<IniUser> iniUser_;
  // No file can be made in the program folder (told once at the start): the settings, user and
  // search-path files are not written, and their failures are not told again.
  bool programFolderReadOnly_ = false;
  std::unique_ptr<TPathSettingList> defaultPathSettings(const QString& file) const;
  // The user file and the settings file as read at start: the write-backs at the end carry
  // only this process's changes into files another process of the program changed since.
  tUserListSnapshot userBase_;
  void noteOwnSettings();
  platform::TIniFileSnapshot settingsBase_;
  // The settings file cannot be written over (told once at the start, not again at the end).
  bool settingsNotRewritable_ = false;
  // The settings were read, and a request to terminate ended the start: the end writes them
  // back as after a start that succeeded.
  bool settingsRead_ = false;
  bool startInterrupted_ = false;
};

// The application object (nullptr outside its life).
tBreloxApp* BreloxApp();

// Makes the application object and runs its start.
template <class T, class... Args>
std::unique_ptr<T> CreateApplication(Args&&... args) {
  auto app = std::make_unique<T>(std::forward<Args>(args)...);
  app->Start();
  return app;
}

// The page-header styles of the other-settings dialog: text 872 for 0, 873 for 1,
// "Ungültiger Druckkopfstil (%D)." otherwise. The combo-box routines are in
// frame/ui/breloxappforms.h.
QString GetHeaderStyleName(int style);

// What the application object asks of the widget layer, installed by InstallFrameUi():
// the form adaptation of AdjustFormFont and the active window for the idle procedures.
void SetFormFontAdjuster(std::function<void(tBreloxApp&, QWidget*, const QFont*)> adjuster);
void SetActiveFormSource(std::function<QObject*()> source);
// The progress window of the language file compile (the frame's progress dialog).
using tCompileProgressFactory =
    std::function<std::unique_ptr<tLanguageEditorProgress>(int steps, const QString& caption)>;
void SetCompileProgressFactory(tCompileProgressFactory factory);

// The dialogs of the application object, installed by the dialog units (the frame's widgets
// are built beside the model): the user administration and the search-path settings.
void SetUserAdministrationDialog(std::function<void(TUserList&)> dialog);
// Shows the settings dialog for the list; true when closed with OK and changed.
using tPathSettingsDialog = std::function<bool(TPathSettingList& list, int helpContext, bool fromCheck)>;
void SetPathSettingsDialog(tPathSettingsDialog dialog);
