/*
 * Runs the application object's life. Start reads, in a fixed order, the settings file, the
 * language, the user list, the user's settings and the search paths; Shutdown writes the settings
 * and the user list back and frees what Start made. Free setter functions store printer,
 * client-image, dialog, progress and form hooks in function-local statics, which are read each
 * time they are used, and installHooks lets other modules reach the running instance through
 * lambdas that capture it. Idle procedures sit in a tIdleProcColl that a 100 ms timer runs, and
 * dialogs can be parked in a garbage list until FreeGarbage. Start turns most failures into
 * messages and the StartFailed flag instead of throwing them out.
 */
#include "frame/breloxapp.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <cerrno>

#include "base/text/codepage.h"
#include "base/text/delphiformat.h"
#include "base/stream/exceptions.h"
#include "base/stream/tvstream.h"
#include "base/text/fileroutines.h"
#include "base/settings/fontsettings.h"
#include "base/lang/languageeditorservices.h"
#include "base/lang/languages.h"
#include "base/lang/languagetexts.h"
#include "base/lang/messages.h"
#include "base/stream/objectfile.h"
#include "base/text/stringroutines.h"
#include "base/settings/tracelog.h"
#include "frame/breloxextensionlist.h"
#include "frame/colors.h"
#include "frame/pathkinds.h"
#include "platform/hooks.h"
#include "platform/qttranslation.h"
#include "platform/systemerror.h"
#include "platform/inifile.h"
#include "platform/safefile.h"
#include "platform/toldfailures.h"
#include "platform/termination.h"

namespace {

// Set by Start and cleared by the destructor only when it still points at that instance.
tBreloxApp* gApp = nullptr;

// Function-local statics exist on first use, whatever the order of static initialisation; each one
// is replaced by its Set function.
tApplicationPrinterFactory& printerFactory() {
  static tApplicationPrinterFactory f;
  return f;
}
tApplicationClientImageFactory& clientImageFactory() {
  static tApplicationClientImageFactory f;
  return f;
}
std::function<void(TUserList&)>& userAdministrationDialog() {
  static std::function<void(TUserList&)> f;
  return f;
}
tPathSettingsDialog& pathSettingsDialog() {
  static tPathSettingsDialog f;
  return f;
}
tCompileProgressFactory& compileProgressFactory() {
  static tCompileProgressFactory f;
  return f;
}

// The section that holds all the single settings that are read and written below.
const QString kSonstige = QStringLiteral("Sonstige_Einstellungen");

QString errorText(const std::exception& e) {
  // The message of this program's Exception is preferred; any other std::exception gives its
  // what() text read as UTF-8.
  if (const auto* ex = dynamic_cast<const Exception*>(&e)) return ex->Message();
  return QString::fromUtf8(e.what());
}

// The sections of a settings file whose lines contain "FORMINI_": from there up to the
// line's next-to-last character (for a section header, the name without brackets). A
// missing file has no such sections.
QStringList formIniSections(const QString& fileName) {
  QStringList result;
  QFile f(fileName);
  if (!f.exists()) return result;
  if (!f.open(QIODevice::ReadOnly))
    throw Exception(QStringLiteral("Fehler beim Lesen der Datei \"%1\".").arg(fileName));
  const QString text = Latin1252ToUnicode(f.readAll());
  for (QString line : text.split(u'\n')) {
    // The carriage return is removed first, so the character chopped below is the line's own last
    // one. Example: "[FORMINI_Main]" has "FORMINI_" at 1 and size 14, so mid(1, 12) yields
    // "FORMINI_Main".
    if (line.endsWith(u'\r')) line.chop(1);
    const int at = line.indexOf(QStringLiteral("FORMINI_"));
    if (at < 0) continue;
    result << line.mid(at, line.size() - 1 - at);
  }
  return result;
}

}  // namespace

// Null before Start and after the instance is destroyed.
tBreloxApp* BreloxApp() { return gApp; }

void SetApplicationPrinterFactory(tApplicationPrinterFactory factory) {
  // Each setter records whether a hook is now set and replaces any earlier one; passing an empty
  // function clears it.
  platform::noteHook("SetApplicationPrinterFactory", static_cast<bool>(factory));
  printerFactory() = std::move(factory);
}
void SetApplicationClientImageFactory(tApplicationClientImageFactory factory) {
  platform::noteHook("SetApplicationClientImageFactory", static_cast<bool>(factory));
  clientImageFactory() = std::move(factory);
}
void SetUserAdministrationDialog(std::function<void(TUserList&)> dialog) {
  platform::noteHook("SetUserAdministrationDialog", static_cast<bool>(dialog));
  userAdministrationDialog() = std::move(dialog);
}
void SetPathSettingsDialog(tPathSettingsDialog dialog) {
  platform::noteHook("SetPathSettingsDialog", static_cast<bool>(dialog));
  pathSettingsDialog() = std::move(dialog);
}

// The settings file's view of the user list: the logged-in user's name.
class tBreloxApp::IniUser : public tIniUserList {
 public:
  // Keeps the app pointer and reads UserList on every call, so a list replaced later is followed
  // without a new IniUser.
  explicit IniUser(const tBreloxApp* app) : app_(app) {}
  QString GetCurrentUserName() const override {
    return app_->UserList ? app_->UserList->GetCurrentUserName() : QString();
  }

 private:
  const tBreloxApp* app_;
};

// ---------------------------------------------------------------------------------------
// Idle procedures

tIdleProcClass::tIdleProcClass(QObject* ownerForm, bool onlyWhileActive, tIdleProcId id, tIdleProc proc)
    : OwnerForm(ownerForm), OnlyWhileActive(onlyWhileActive), Id(id), Proc(std::move(proc)) {
  // Any id whose Code pointer is below 65536, and any empty procedure, is refused with an
  // exception.
  if (reinterpret_cast<uintptr_t>(id.Code) < 65536 || !Proc)
    throw Exception(QStringLiteral("Ungültige Methodenadresse (tIdleProcClass.Create)."));
}

int tIdleProcColl::IndexOfProc(tIdleProcId id) const {
  // A linear search by id that skips empty entries; it gives -1 when the id is absent.
  for (int i = 0; i < Count(); ++i)
    if (const auto* p = AtAs<tIdleProcClass>(i); p && p->Id == id) return i;
  return -1;
}

void tIdleProcColl::InsertProc(QObject* ownerForm, bool onlyWhileActive, tIdleProcId id, tIdleProc proc) {
  // Ids are unique: inserting an id that is already present throws.
  if (IndexOfProc(id) >= 0)
    throw Exception(QStringLiteral("Prozedur bereits in Liste vorhanden (tIdleProcColl.InsertProc)."));
  Insert(std::make_unique<tIdleProcClass>(ownerForm, onlyWhileActive, id, std::move(proc)));
}

void tIdleProcColl::RemoveProc(tIdleProcId id) {
  const int i = IndexOfProc(id);
  // Removing an absent id does nothing.
  if (i >= 0) AtFree(i);
}

void tIdleProcColl::DoIdle(QObject* activeForm) {
  // A procedure may remove itself: walk a snapshot of the ids.
  std::vector<tIdleProcId> ids;
  for (int i = 0; i < Count(); ++i) ids.push_back(AtAs<tIdleProcClass>(i)->Id);
  for (const tIdleProcId& id : ids) {
    const int i = IndexOfProc(id);
    // A procedure removed by an earlier one in this round is skipped.
    if (i < 0) continue;
    auto* p = AtAs<tIdleProcClass>(i);
    // The procedure runs when it has no owner form, is not limited to active forms, or its owner
    // is the active form.
    if (!p->OwnerForm || !p->OnlyWhileActive || p->OwnerForm == activeForm) {
      // The procedure is copied before the call, so the call survives the entry being freed while
      // it runs.
      tIdleProc proc = p->Proc;
      proc();
    }
  }
}

// ---------------------------------------------------------------------------------------
// Construction and start

tBreloxApp::tBreloxApp(tBreloxAppParams params)
    : AppName(params.AppName),
      Version(params.Version),
      ProductNo(params.ProductNo),
      OnLanguageChange(std::move(params.OnLanguageChange)),
      ModuleFlags(params.ModuleFlags),
      VariantCode(params.VariantCode) {
  // Empty parameters fall back to the running executable's path and its folder. ExePath gets a
  // trailing separator through AddBackslash, so file names are appended to it directly.
  ExeFile = params.ExeFile.isEmpty() ? QCoreApplication::applicationFilePath() : params.ExeFile;
  const QString dir = params.ExeDir.isEmpty() ? QFileInfo(ExeFile).absolutePath() : params.ExeDir;
  ExePath = AddBackslash(dir);
  // Made here so CreateIniFile can hand it out even before Start.
  iniUser_ = std::make_unique<IniUser>(this);
}

void tBreloxApp::trace(const QString& name, bool begin) const {
  // Writes a begin or end marker around a step's name into the trace log.
  if (begin)
    WriteLog(QStringLiteral("· ") + name + QStringLiteral(" ..."), tracelog::kBegin, true);
  else
    WriteLog(QStringLiteral("· ... ") + name, tracelog::kEnd, true);
}

void tBreloxApp::installHooks() {
  // Every lambda captures this, so removeHooks must clear them before the instance goes; the
  // destructor does that for the instance that gApp names.
  SetApplicationUserListSource([this] { return UserList.get(); });
  SetDebugSettingSource([this] { return Debug; });
  SetApplicationTitleSource([this] { return Title; });
  SetColorDepthSource([this] { return GetColorDepth(); });
  SetAppIniFileFactory([this] { return CreateIniFile(UserList.get(), GetIniFileName()); });
  platform::setFormAdjuster([this](QWidget* form) { AdjustFormFont(form); });
  tLanguageEditorServices editor;
  editor.ProgramDirectory = [this] { return ExePath; };
  editor.LanguagePath = [this] { return GetLanguagePath(); };
  editor.LanguageEditingOn = [this] { return IsEditionOption5(); };
  editor.IndexColor = [](int index) { return static_cast<uint32_t>(GetIndexColor(index)); };
  editor.MainWindow = [this] { return GetMainForm(); };
  editor.Progress = [](int steps, const QString& text) -> std::unique_ptr<tLanguageEditorProgress> {
    // The factory is read at call time, so a later SetCompileProgressFactory still takes effect.
    return compileProgressFactory() ? compileProgressFactory()(steps, text) : nullptr;
  };
  SetLanguageEditorServices(std::move(editor));
}

void tBreloxApp::removeHooks() {
  SetApplicationUserListSource({});
  SetDebugSettingSource({});
  SetApplicationTitleSource({});
  SetColorDepthSource({});
  SetAppIniFileFactory({});
  platform::setFormAdjuster({});
  SetLanguageEditorServices({});
}

void tBreloxApp::Start() {
  // A second Start does nothing.
  if (started_) return;
  started_ = true;
  trace(QStringLiteral("tBreloxApp.Create"), true);
  // Starting from kLanguageNone makes the first SetLanguage in ReadINIFile always load a file,
  // since SetLanguage returns early for the current language.
  Language = kLanguageNone;
  // gApp is set before the hooks are installed, so anything they reach can find the instance.
  gApp = this;
  installHooks();
  try {
    Vorschauzoom = 60;
    MedienZeiteinheit = 1;
    Debug = false;
    Title = AppName + QLatin1Char(' ') + Version;
    ZahlenFormate = std::make_unique<tZahlenFormatCollection>();
    Fonts = std::make_unique<tFontCollection>();
    // The help file is GetHelpFileName(); help is shown through the message seam.

    if (!StartFailed) {
      trace(QStringLiteral("tBreloxApp.CreateDrucker"), true);
      // CreateDrucker reports its own failure and leaves StartFailed unchanged, so the start goes
      // on without a printer.
      CreateDrucker();
      trace(QStringLiteral("tBreloxApp.CreateDrucker"), false);
    }
    if (!StartFailed) {
      trace(QStringLiteral("tBreloxApp.CreateClientImage"), true);
      try {
        // A failure here stops the remaining steps, which all check StartFailed.
        CreateClientImage();
      } catch (const std::exception& e) {
        StartFailed = true;
        ShowError(QStringLiteral("Fehler beim Anlegen des Kundenlogos.\r") + errorText(e));
      }
      trace(QStringLiteral("tBreloxApp.CreateClientImage"), false);
    }
    // The temporaries of whole-file writes (settings, users, search paths) that a run killed
    // while it wrote left behind, as the lock files of such a run are taken over.
    platform::RemoveStaleTemporaries(ExePath);
    trace(QStringLiteral("tBreloxApp.KonvertINIFiles"), true);
    KonvertINIFiles();
    trace(QStringLiteral("tBreloxApp.KonvertINIFiles"), false);
    // The settings file as read now is the base against which Shutdown's batch writes.
    settingsBase_ = platform::TIniFileSnapshot::Read(GetIniFileName());
    platform::ForgetToldIniWriteFailures();  // a new run
    // A program folder no file can be made in keeps the settings, the users and the search paths
    // of the session from being written: said once, now, with the reason; the writes that fail
    // later (at the start and at the end) say nothing more.
    if (const QString reason = platform::FolderNotWritableReason(ExePath); !reason.isEmpty()) {
      programFolderReadOnly_ = true;
      settingsNotRewritable_ = true;
      platform::NoteFolderNotWritableTold(ExePath);
      ShowWarning(QStringLiteral("Im Programmverzeichnis \"%1\" können keine Dateien geschrieben werden.\n%2\n"
                                 "Die Einstellungen, die Benutzer und die Suchpfade dieser Sitzung werden nicht "
                                 "gesichert.")
                      .arg(ExePath, reason));
    } else if (const QString reason = platform::IniFileNotRewritableReason(GetIniFileName()); !reason.isEmpty()) {
      // A settings file that cannot be read or is read-only is kept as it is; say so now, with
      // the reason, rather than only when the session's settings are lost at the end.
      settingsNotRewritable_ = true;
      platform::NoteIniFileNotRewritableTold(GetIniFileName());
      ShowWarning(QStringLiteral("Die Einstellungsdatei \"%1\" kann nicht geschrieben werden.\n%2\n"
                                 "Die Einstellungen dieser Sitzung werden nicht gesichert.")
                      .arg(GetIniFileName(), reason));
    }
    {
      // The scope ends the settings object before the steps after it run.
      auto ini = openIni(false);
      ReadINIFile(ini.get());
    }
    // Marks that settings were read; startInterrupted_ below depends on it.
    settingsRead_ = true;
    InstallOk();
    // Without the language-editing switch no form's language editor may open.
    if (!StartFailed && !IsEditionOption5()) DeactivateAllLanguageEditors();
    if (!StartFailed) {
      trace(QStringLiteral("tBreloxApp.ReadUserList"), true);
      ReadUserList();
      trace(QStringLiteral("tBreloxApp.ReadUserList"), false);
    }
    // The user's settings are read only once a user list exists, because the user's sections come
    // from its logged-in user.
    if (!StartFailed && UserList) {
      auto ini = openIni(true);
      ReadINIFileUser(ini.get());
    }
    if (!StartFailed) {
      trace(QStringLiteral("tBreloxApp.ReadSuchpfade"), true);
      ReadSuchpfade();
      trace(QStringLiteral("tBreloxApp.ReadSuchpfade"), false);
    }
    // Received raw data are saved once under a new name and never written again: what a save
    // killed in the raw-data folder left behind goes at the start, as in the program folder.
    if (!StartFailed && PathSettings)
      if (const TNormPath* raw = PathSettings->GetPath(pathkind::Rohdaten); raw && !raw->GetDirectory().isEmpty())
        if (QDir(raw->GetDirectory()).canonicalPath() != QDir(ExePath).canonicalPath())
          platform::RemoveStaleTemporaries(raw->GetDirectory());
    // Runs after every read, so the probe writes the values as the start left them.
    if (!StartFailed) noteOwnSettings();
    if (!StartFailed) {
      IdleList = std::make_unique<tIdleProcColl>();
      idleTimer_ = std::make_unique<QTimer>();
      // Idle procedures run every 100 ms through DoIdle, and only after a start without failure.
      idleTimer_->setInterval(100);
      QObject::connect(idleTimer_.get(), &QTimer::timeout, [this] { DoIdle(); });
      idleTimer_->start();
    }
    SetTwoDigitYearCenturyWindow(49);
    LeseBreloxExtListEx();
  } catch (const Exception& e) {
    // Exceptions thrown by the steps above, such as a Vorschauzoom out of range, end the start
    // here with a message.
    ShowError(e.Message());
    StartFailed = true;
  } catch (const std::exception& e) {
    ShowError(errorText(e));
    StartFailed = true;
  }
  // True only when the start failed after the settings were read and termination was requested;
  // Shutdown then still writes the settings back.
  startInterrupted_ = StartFailed && settingsRead_ && platform::TerminationRequested();
  trace(QStringLiteral("tBreloxApp.Create"), false);
}

void tBreloxApp::noteOwnSettings() {
  // What the write-back at the end would write now, collected and dropped: a setting counts
  // as changed by this process only when its value then differs from this.
  try {
    // The batch is built before the writes so it collects them, as the comment above says, and it
    // is dropped without being committed.
    platform::TIniFileBatch probe(GetIniFileName());
    if (UserList) LastUser = UserList->GetCurrentUserName();
    WriteINIFile(openIni(false).get());
    if (UserList) WriteINIFileUser(openIni(true).get());
    settingsBase_.SetOwnValues(probe);
  } catch (const std::exception&) {
    // Compared with the file as read instead.
  }
}

std::unique_ptr<tBreloxIniFile> tBreloxApp::CreateIniFile(const TUserList* userList,
                                                         const QString& fileName) const {
  // The sections of a user are those of the application's logged-in user.
  return std::make_unique<tBreloxIniFile>(userList ? iniUser_.get() : nullptr, fileName);
}

std::unique_ptr<tBreloxIniFile> tBreloxApp::openIni(bool withUser) const {
  // Without the user the settings object gets no user list, so only the global sections are seen.
  return CreateIniFile(withUser ? UserList.get() : nullptr, GetIniFileName());
}

void tBreloxApp::CreateDrucker() {
  Drucker.reset();
  const auto& factory = printerFactory();
  // Without a factory there is simply no printer, and no message is shown.
  if (!factory) return;
  try {
    Drucker = factory();
  } catch (const std::exception&) {
    Drucker.reset();
    ShowError(QStringLiteral("Fehler beim Erzeugen des Druckerobjektes. Keinen gültigen Drucker gefunden."));
  }
}

void tBreloxApp::CreateClientImage() {
  ClientImage.reset();
  const auto& factory = clientImageFactory();
  // Unlike CreateDrucker, exceptions from this factory reach Start, which sets StartFailed.
  if (factory) ClientImage = factory();
}

QString tBreloxApp::GetClientLogoFileName() const {
  // The name lives in ClientImage when one exists, otherwise in clientLogoFile_;
  // SetClientLogoFileName uses the same rule.
  return ClientImage ? ClientImage->GetFileName() : clientLogoFile_;
}

void tBreloxApp::SetClientLogoFileName(const QString& fileName) {
  if (ClientImage)
    ClientImage->SetFileName(fileName);
  else
    clientLogoFile_ = fileName;
}

int tBreloxApp::InstallOk() {
  // Only writes the trace markers and always answers 0.
  trace(QStringLiteral("tBreloxApp.InstallOk"), true);
  trace(QStringLiteral("tBreloxApp.InstallOk"), false);
  return 0;
}

void tBreloxApp::KonvertINIFiles() {
  // The old file is named after the executable's base name with ".INI" and sits in the program
  // folder, whatever case its name has.
  const QString oldFile =
      FindFileAnyCase(ExePath + QFileInfo(ExeFile).completeBaseName() + QStringLiteral(".INI"));
  const QString appFile = GetIniFileName();
  if (!FileExistsEx(oldFile)) return;
  // Upper-cased and trimmed names are compared, so a file that is the settings file itself is
  // never copied onto itself.
  if (UpperCaseGerman(oldFile.trimmed()) == UpperCaseGerman(appFile.trimmed())) return;
  const QStringList oldSections = formIniSections(oldFile);
  const QStringList appSections = formIniSections(appFile);
  // The copy runs only while the settings file has fewer FORMINI_ sections than the old one; once
  // copied, a second start finds as many and skips.
  if (appSections.size() >= oldSections.size()) return;
  platform::TIniFile old(oldFile);
  auto app = CreateIniFile(nullptr, appFile);
  for (const QString& section : oldSections) {
    const QStringList lines = old.ReadSectionValues(section);
    if (lines.isEmpty()) continue;
    // Each section is emptied before its lines are copied, so no stale key remains in it.
    app->EraseSection(section);
    for (const QString& line : lines) {
      const int eq = line.indexOf(u'=');
      // A line without "=" or with "=" first is skipped. Example: "Left=120" writes key "Left"
      // with 120.
      if (eq <= 0) continue;
      int32_t value = 0;
      // A value that is no integer is left out instead of failing the start.
      if (!IniStrToInt(line.mid(eq + 1), value)) continue;
      app->WriteInteger(section, line.left(eq), value);
    }
  }
}

// ---------------------------------------------------------------------------------------
// Settings

void tBreloxApp::ReadINIFile(tBreloxCustomIniFile* ini) {
  trace(QStringLiteral("tBreloxApp.ReadINIFile"), true);
  if (!ini) return;
  // The default is the code of language 0, which is also tried as the fallback.
  const QString code = ini->ReadString(kSonstige, QStringLiteral("Landeskennung"), GetLanguageCode(0));
  const uint8_t wanted = FindLanguageByCode(code);
  SetLanguage(wanted);
  // SetLanguage leaves Language unchanged on failure; since Start set kLanguageNone, a failure
  // leaves none.
  if (Language == kLanguageNone) {
    // German is tried unless it was the language that just failed (its box is shown once).
    if (wanted != 0) SetLanguage(0);
    // Shown after the fallback attempt, naming the language now set.
    ShowInfo(DelphiFormat(
        QStringLiteral("Die Landeskennung konnte nicht übernommen werden. Die Sprache wird auf \"%S\" umgestellt."),
        {GetLanguageName(Language)}));
  }
  LastUser = ini->ReadString(kSonstige, QStringLiteral("Anwender"), QString());
  if (Drucker) Drucker->ReadMargins(*ini, false);
  ReadZahlenformat(ini);
  ReadFonts(ini);
  Debug = ini->ReadBool(kSonstige, QStringLiteral("Debug"), false);
  const int32_t style = ini->ReadInteger(kSonstige, QStringLiteral("Druckkopf"), 0);
  // Only 0 and 1 are kept; e.g. 2 or -1 become 0, the two styles that GetHeaderStyleName knows.
  Druckkopf = (style < 0 || style > 1) ? 0 : static_cast<uint8_t>(style);
  LG_wirkt_auf_tw = ini->ReadBool(kSonstige, QStringLiteral("LG_wirkt_auf_tw"), false);
  // Without an open language file the start fails, even after a fallback.
  if (!IsLanguageFileOpen()) StartFailed = true;
  trace(QStringLiteral("tBreloxApp.ReadINIFile"), false);
}

void tBreloxApp::ReadINIFileUser(tBreloxCustomIniFile* ini) {
  trace(QStringLiteral("tBreloxApp.ReadINIFileUser"), true);
  if (!ini) return;
  SetClientLogoFileName(ini->ReadString(kSonstige, QStringLiteral("Firmenlogo"), QString()));
  if (Drucker) Drucker->ReadMargins(*ini, true);
  KundentextAnzeige = ini->ReadBool(kSonstige, QStringLiteral("Kundentextanzeige"), true);
  const int32_t zoom = ini->ReadInteger(kSonstige, QStringLiteral("Vorschauzoom"), 60);
  // A zoom outside the int16_t range throws, which ends the start through Start's handler.
  // Example: 40000 throws, while 60 is kept.
  if (zoom < INT16_MIN || zoom > INT16_MAX)
    throw Exception(DelphiFormat(QStringLiteral("Der Wert %D liegt außerhalb des zulässigen Bereichs (Vorschauzoom)."),
                                 {zoom}));
  Vorschauzoom = static_cast<int16_t>(zoom);
  Kopftext1 = ini->ReadString(kSonstige, QStringLiteral("Kopftext1"), QString());
  Kopftext2 = ini->ReadString(kSonstige, QStringLiteral("Kopftext2"), QString());
  ReadZahlenformat(ini);
  ReadFonts(ini);
  Ctl3D = ini->ReadBool(kSonstige, QStringLiteral("Ctl3D"), true);
  MedienZeiteinheit =
      static_cast<uint8_t>(ini->ReadInteger(kSonstige, QStringLiteral("Zeiteinheit_Medienwiedergabe"), 1));
  trace(QStringLiteral("tBreloxApp.ReadINIFileUser"), false);
}

void tBreloxApp::WriteINIFile(tBreloxCustomIniFile* ini) {
  if (!ini) return;
  // The language code is written only when a language is set, and the user name only when it is
  // not empty, so an empty name leaves the file's value unchanged.
  if (Language != kLanguageNone)
    ini->WriteString(kSonstige, QStringLiteral("Landeskennung"), GetLanguageCode(Language));
  if (!LastUser.isEmpty()) ini->WriteString(kSonstige, QStringLiteral("Anwender"), LastUser);
  if (Drucker) Drucker->WriteMargins(*ini);
  WriteZahlenformat(ini);
  WriteFonts(ini);
  ini->WriteInteger(kSonstige, QStringLiteral("Druckkopf"), Druckkopf);
  ini->WriteBool(kSonstige, QStringLiteral("LG_wirkt_auf_tw"), LG_wirkt_auf_tw);
}

void tBreloxApp::WriteINIFileUser(tBreloxCustomIniFile* ini) {
  if (!ini) return;
  ini->WriteString(kSonstige, QStringLiteral("Firmenlogo"), GetClientLogoFileName());
  ini->WriteBool(kSonstige, QStringLiteral("Kundentextanzeige"), KundentextAnzeige);
  if (Drucker) Drucker->WriteMargins(*ini);
  ini->WriteInteger(kSonstige, QStringLiteral("Vorschauzoom"), Vorschauzoom);
  ini->WriteString(kSonstige, QStringLiteral("Kopftext1"), Kopftext1);
  ini->WriteString(kSonstige, QStringLiteral("Kopftext2"), Kopftext2);
  WriteZahlenformat(ini);
  WriteFonts(ini);
  ini->WriteBool(kSonstige, QStringLiteral("Ctl3D"), Ctl3D);
  ini->WriteInteger(kSonstige, QStringLiteral("Zeiteinheit_Medienwiedergabe"), MedienZeiteinheit);
}

void tBreloxApp::ReadZahlenformat(tBreloxCustomIniFile* ini) {
  if (!ini || !ZahlenFormate) return;
  // The lines of the section are handed over as a list to the format collection.
  const QStringList lines = ini->ReadSectionValues(QStringLiteral("Zahlenformat"));
  ZahlenFormate->LoadFromList(&lines);
}

// The section gets the formats in place: unchanged lines stay as they are, and a second section
// of the same name (which no read sees) loses its keys. The older section Zahlenformate goes.
void tBreloxApp::WriteZahlenformat(tBreloxCustomIniFile* ini) {
  if (!ini || !ZahlenFormate) return;
  // Example: "Zahlenformate" is erased, and "Zahlenformat" gets one integer line per format, keyed
  // by the format's name.
  ini->EraseSection(QStringLiteral("Zahlenformate"));
  platform::TIniSectionValues values;
  for (int i = 0; i < ZahlenFormate->Count(); ++i)
    if (const tZahlenFormat* f = ZahlenFormate->GetFormat(i)) values.WriteInteger(f->Name, f->Value);
  ini->WriteSectionValues(QStringLiteral("Zahlenformat"), values.Lines());
}

void tBreloxApp::ReadFonts(tBreloxCustomIniFile* ini) {
  if (!ini || !Fonts) return;
  const QStringList lines = ini->ReadSectionValues(QStringLiteral("Fonts"));
  Fonts->LoadFromList(&lines);
}

void tBreloxApp::WriteFonts(tBreloxCustomIniFile* ini) {
  if (!ini || !Fonts) return;
  platform::TIniSectionValues values;
  // Each font gives six keys, e.g. a font "Titel" gives Titel_Name, Titel_Height and four style
  // keys written as 1 or 0.
  for (int i = 0; i < Fonts->Count(); ++i) {
    const tIniFont* f = Fonts->GetFont(i);
    if (!f) continue;
    const tFontStyles st = FontStyles(f->Font);
    values.WriteString(f->Name + QStringLiteral("_Name"), f->Font.family());
    values.WriteInteger(f->Name + QStringLiteral("_Height"), FontHeight(f->Font));
    values.WriteInteger(f->Name + QStringLiteral("_Bold"), (st & fsBold) ? 1 : 0);
    values.WriteInteger(f->Name + QStringLiteral("_Italic"), (st & fsItalic) ? 1 : 0);
    values.WriteInteger(f->Name + QStringLiteral("_Underline"), (st & fsUnderline) ? 1 : 0);
    values.WriteInteger(f->Name + QStringLiteral("_Strikeout"), (st & fsStrikeOut) ? 1 : 0);
  }
  ini->WriteSectionValues(QStringLiteral("Fonts"), values.Lines());
}

// ---------------------------------------------------------------------------------------
// Language

QString tBreloxApp::GetLanguageFileName(uint8_t language) const {
  // Delegates to the free function with the program folder and the application name.
  return ::GetLanguageFileName(ExePath, AppName, language);
}

bool tBreloxApp::LanguageFileExists(uint8_t language) const {
  // Numbers from kLanguageNone up never have a file.
  return language < kLanguageNone && FileExistsEx(GetLanguageFileName(language));
}

void tBreloxApp::SetLanguage(uint8_t language) {
  if (language == Language) return;
  try {
    // Language changes only after the file opened and the code page was set; the translation and
    // the callback follow only then.
    OpenLanguageFile(GetLanguageFileName(language));
    SetOemCodePage(language);
    Language = language;
    platform::LoadQtTranslation(GetLanguageIsoCode(language));
    if (OnLanguageChange) OnLanguageChange(this);
  } catch (const std::exception& e) {
    ShowError(errorText(e));
    // On failure the previous language's file and code page are opened again, and a failure of
    // that restore is ignored.
    if (Language != kLanguageNone) {
      try {
        OpenLanguageFile(GetLanguageFileName(Language));
        SetOemCodePage(Language);
      } catch (const std::exception&) {
      }
    }
  }
}

// ---------------------------------------------------------------------------------------
// Users

void tBreloxApp::SetUserList(std::unique_ptr<TUserList> list) {
  // A null list throws, and the old list is kept.
  if (!list) throw EDevException(QStringLiteral("Ungültige Anwenderlisteninstanz."), QStringLiteral("tBreloxApp.SetUserList"));
  UserList = std::move(list);
  // An empty base makes StoreUserListMerged treat the file as having no base list.
  userBase_ = {};  // a list given from outside replaces the file as it is
}

void tBreloxApp::ReadUserList() {
  UserList.reset();
  const QString file = GetUserFileName();
  if (FileExistsEx(file)) {
    int16_t status = 0;
    std::unique_ptr<TUserList> list;
    // The messages (the status where their texts put it) name the file and the reason in words;
    // the stream's own detail goes to the trace log. A damaged file is refused whole (also one that ends inside
    // its content or whose rest is zeros), so the exit never writes a part of it back.
    QString reason;
    try {
      // Stream errors go to the log while this object lives; the messages below name the file.
      const tStreamErrorsToLog quiet;
      list = LoadUserList(file, status, &reason);
      // A nonzero status counts as a failure even when a list came back.
      if (!list || status != 0) {
        list.reset();
        ShowError(GetLanguageText(391) + QString::number(status) + GetLanguageText(385) +
                  FileAndReason(file, reason.isEmpty() ? StreamFailureReason(status, false, file) : reason));
      }
    } catch (const std::exception& e) {
      list.reset();
      ShowError((status != 0 ? GetLanguageText(391) + QString::number(status) + GetLanguageText(385)
                             : GetLanguageText(386)) +
                FileAndReason(file, errorText(e)));
    }
    UserList = std::move(list);
    // The list as loaded is the base for the merged store in WriteUserList.
    userBase_ = UserList ? SnapshotUserList(*UserList) : tUserListSnapshot{};
  } else if (QFileInfo(file).isDir()) {
    // A folder stands where the file belongs: the file is there in name, it cannot be opened.
    ShowError(GetLanguageText(386) + FileAndReason(file, platform::SystemErrorText(EISDIR)) + QStringLiteral("\r\n") +
              GetLanguageText(389));
  } else {
    ShowError(GetLanguageText(390) + FileAndReason(file, QString()) + QStringLiteral("\r\n") + GetLanguageText(389));
  }
  if (UserList) {
    WriteLog(QStringLiteral("· Anwenderliste initialisieren ..."), tracelog::kBegin, true);
    bool ok = false;
    try {
      // InitList gets the last user read from the settings; an exception from it closes the log
      // bracket, drops the list and is thrown on.
      ok = UserList->InitList(AppName, ProductNo, LastUser);
    } catch (...) {
      WriteLog(QStringLiteral("· ... Anwenderliste initialisiert"), tracelog::kEnd, true);
      UserList.reset();
      throw;
    }
    WriteLog(QStringLiteral("· ... Anwenderliste initialisiert"), tracelog::kEnd, true);
    // On success LastUser becomes the logged-in user, who is the name Shutdown writes.
    if (ok)
      LastUser = UserList->GetCurrentUserName();
    else
      UserList.reset();
  }
  // Any way of ending without a list fails the start.
  if (!UserList) StartFailed = true;
  QCoreApplication::processEvents();
}

void tBreloxApp::WriteUserList() {
  if (!UserList) return;
  int16_t status = 0;
  QString reason;
  try {
    // The list is merged with the file against the base read at the start.
    status = StoreUserListMerged(*UserList, GetUserFileName(), userBase_, &reason);
    // Texts 391 and 387 around the status, the file, and the reason in words.
    if (status != 0 && !programFolderReadOnly_)
      ShowError(GetLanguageText(391) + QStringLiteral(" (") + QString::number(status) + QStringLiteral(") ") +
                GetLanguageText(387) + FileAndReason(GetUserFileName(), reason));
  } catch (const std::exception& e) {
    ShowError(GetLanguageText(391) + QStringLiteral("(") + QString::number(status) + QStringLiteral(")") +
              GetLanguageText(387) + FileAndReason(GetUserFileName(), errorText(e)));
  }
}

// ---------------------------------------------------------------------------------------
// Search paths

namespace {

// Keeps a copy of a damaged file beside it ("<name>.defekt", else "<name>.defekt2", ...) before
// it is replaced by the defaults; answers the copy's name, empty when none could be made.
QString KeepDamagedFile(const QString& file) {
  // Tries "<name>.defekt", then "<name>.defekt2" up to "<name>.defekt99", and copies to the first
  // free name. A failed copy gives an empty name without trying further.
  for (int n = 1; n < 100; ++n) {
    const QString copy = file + QStringLiteral(".defekt") + (n == 1 ? QString() : QString::number(n));
    if (QFileInfo::exists(copy)) continue;
    return QFile::copy(file, copy) ? copy : QString();
  }
  return QString();
}

// The reason of a damaged file in words, where the reader gave none.
QString orDamaged(const QString& reason) {
  return reason.isEmpty() ? QStringLiteral("Der Inhalt der Datei ist beschädigt.") : reason;
}

// The lines that name the damaged file, why it is damaged and where its copy was kept.
QString DamagedFileNote(const QString& file, const QString& kept, const QString& reason) {
  QString note = FileAndReason(file, reason);
  if (!kept.isEmpty()) note += QStringLiteral("\rDie beschädigte Datei wurde als \"%1\" aufbewahrt.").arg(kept);
  return note;
}

}  // namespace

// The default list for a missing or damaged search-path file, written to it at once unless
// nothing can be written into the program folder (said at the start).
std::unique_ptr<TPathSettingList> tBreloxApp::defaultPathSettings(const QString& file) const {
  // With a writable program folder the defaults are made with the file; otherwise they exist only
  // in memory.
  if (!programFolderReadOnly_) return TPathSettingList::CreateWithFile(ExePath, ProductNo, file);
  auto list = std::make_unique<TPathSettingList>(ExePath, ProductNo);
  list->AddDefaultSetting();
  list->SelectSetting(QString::fromLatin1(kDefaultSettingName));
  return list;
}

void tBreloxApp::ReadSuchpfade() {
  const QString file = GetSuchpfadFileName();
  std::unique_ptr<TPathSettingList> list;
  QString lostNote;
  if (FileExistsEx(file)) {
    try {
      int16_t status = 0;
      QString reason;
      {
        const tStreamErrorsToLog quiet;  // the message below names the file
        // The scope ends the log redirection before any message is shown.
        list = LoadPathSettingList(file, status, &reason);
      }
      if (list && status == 0) {
        list->SetBaseInfo(ExePath, ProductNo);
        // A file that a former version wrote with this program folder's path damaged: the
        // folders it stood for are taken back and the file is written whole. Folders that
        // cannot be taken back are named in the path check's one message and chosen in its
        // dialog, which writes the file; until then the file stays as it is.
        QStringList lost;
        // Repairs the folders of the damaged program-folder path and collects those it cannot take
        // back.
        const int repaired = list->RepairFormerImages(&lost);
        // Lost folders leave the file as it is and go as a note to CheckPaths; otherwise repaired
        // folders make the file be written whole, unless the folder is read-only.
        if (!lost.isEmpty())
          lostNote = FormerPathsLostText(file, lost);
        else if (repaired > 0 && !programFolderReadOnly_)
          list->WriteToFileReporting(file);
      } else {
        const QString kept = KeepDamagedFile(file);
        ShowError(DelphiFormat(QStringLiteral("Fehler Nr. %D beim Lesen der Suchpfadeinstellungen."), {status}) +
                  DamagedFileNote(file, kept, orDamaged(reason)));
        list = defaultPathSettings(file);
      }
      // Runs for a loaded list and for the defaults alike.
      list->CompleteAllSettings();
    } catch (const std::exception& e) {
      const QString kept = KeepDamagedFile(file);
      ShowError(GetLanguageText(392) + QStringLiteral("\r\n") + GetLanguageText(393) +
                DamagedFileNote(file, kept, errorText(e)));
      list = defaultPathSettings(file);
    }
  } else {
    list = defaultPathSettings(file);
  }
  // The default setting is used for an admin, without a user list, and when no user is logged in;
  // otherwise the logged-in user's own setting is used.
  QString setting = QString::fromLatin1(kDefaultSettingName);
  if (UserList && !UserList->IsAdminAccount())
    if (const TUser* u = UserList->GetCurrentUser()) setting = u->GetPathSettingName();
  list->SelectSetting(setting);
  // A failing path check fails the start, and the list is then dropped below.
  if (list->CheckPaths(true, file, lostNote) != 0) {
    ShowError(GetLanguageText(398) + QStringLiteral("\r\n") + GetLanguageText(389));
    StartFailed = true;
  }
  if (StartFailed)
    list.reset();
  else
    SetPathSettings(std::move(list));
}

void tBreloxApp::SetPathSettings(std::unique_ptr<TPathSettingList> newList) {
  if (!newList) return;
  int32_t changed = 0;
  TPathSetting* newCurrent = newList->GetCurrentSetting();
  TPathSetting* oldCurrent = PathSettings ? PathSettings->GetCurrentSetting() : nullptr;
  // With an old and a new current setting, changed holds the kinds that differ; otherwise it holds
  // every kind the new list requires.
  if (PathSettings && oldCurrent && newCurrent)
    changed = oldCurrent->Compare(newCurrent);
  else
    changed = newList->GetRequiredKinds();
  bool accept = true;
  // The changing hook may veto, but only when something changed; changed is then nonzero.
  if (changed != 0) PathSettingsChanging(newCurrent, changed, accept);
  if (!accept) return;
  // PathSettingsChanged is called even when changed is 0.
  PathSettings = std::move(newList);
  PathSettingsChanged(changed);
}

void tBreloxApp::PathSettingsChanging(TPathSetting* newSetting, int32_t changedKinds, bool& accept) {
  if (OnPathSettingsChanging) OnPathSettingsChanging(this, newSetting, changedKinds, accept);
}

void tBreloxApp::PathSettingsChanged(int32_t changedKinds) {
  if (OnPathSettingsChanged) OnPathSettingsChanged(this, changedKinds);
}

QString tBreloxApp::GetMediaPath() const {
  if (!PathSettings) return {};
  // The path kinds 2048 and 8192 are read below; each gives an empty string without settings or
  // without a directory, and otherwise the directory with a trailing separator.
  const TNormPath* p = PathSettings->GetPath(2048);
  return p && !p->Directory.isEmpty() ? AddBackslash(p->Directory) : QString();
}

QString tBreloxApp::GetLanguagePath() const {
  if (!PathSettings) return {};
  const TNormPath* p = PathSettings->GetPath(8192);
  return p && !p->Directory.isEmpty() ? AddBackslash(p->Directory) : QString();
}

void tBreloxApp::EditSuchpfade() {
  const QString file = GetSuchpfadFileName();
  std::unique_ptr<TPathSettingList> list;
  if (FileExistsEx(file)) {
    try {
      int16_t status = 0;
      QString reason;
      {
        const tStreamErrorsToLog quiet;  // the message below names the file
        list = LoadPathSettingList(file, status, &reason);
      }
      if (list && status == 0) {
        // The file is read afresh, but the selection already in use is kept.
        if (PathSettings) list->SelectSetting(PathSettings->GetCurrentName());
        list->SetBaseInfo(ExePath, ProductNo);
      } else {
        const QString kept = KeepDamagedFile(file);
        ShowError(DelphiFormat(QStringLiteral("Fehler Nr. %D beim Lesen der Suchpfadeinstellungen. Die Datei mit "
                                              "den Suchpfadeinstellungen wird neu angelegt."),
                               {status}) +
                  DamagedFileNote(file, kept, orDamaged(reason)));
        // A damaged file is copied aside and replaced by defaults written to the file.
        list = TPathSettingList::CreateWithFile(ExePath, ProductNo, file);
      }
    } catch (const std::exception& e) {
      // When reading throws, the defaults are made only in memory; they are written only if the
      // dialog is accepted.
      ShowError(GetLanguageText(392) + QStringLiteral("\r") + GetLanguageText(393) + FileAndReason(file, errorText(e)));
      list = std::make_unique<TPathSettingList>(ExePath, ProductNo);
      list->AddDefaultSetting();
      list->SelectSetting(QString::fromLatin1(kDefaultSettingName));
    }
  } else {
    ShowInfo(QStringLiteral("Die Datei mit den Suchpfadeinstellungen konnte nicht gefunden werden. Die Datei wird "
                            "neu angelegt."));
    list = std::make_unique<TPathSettingList>(ExePath, ProductNo);
    list->AddDefaultSetting();
    list->SelectSetting(QString::fromLatin1(kDefaultSettingName));
  }
  const auto& dialog = pathSettingsDialog();
  // Without a dialog, or when the dialog is cancelled, nothing is written or applied.
  if (!dialog || !dialog(*list, kPathCheckHelpContext, false)) return;
  try {
    QString reason;
    const int16_t status = list->WriteToFile(file, &reason);
    // The new list is applied only after the file was written with status 0.
    if (status == 0)
      SetPathSettings(std::move(list));
    else
      ShowError(DelphiFormat(QStringLiteral("Fehler Nr. %D beim Speichern der Suchpfadeinstellungen."), {status}) +
                FileAndReason(file, reason));
  } catch (const std::exception& e) {
    ShowError(GetLanguageText(394) + FileAndReason(file, errorText(e)));
  }
}

void tBreloxApp::EditUserList() {
  if (!UserList) return;
  // Without a dialog hook nothing happens.
  if (const auto& dialog = userAdministrationDialog()) dialog(*UserList);
}

// ---------------------------------------------------------------------------------------
// File-kind registry, progress bar, idle, garbage, screen

void tBreloxApp::LeseBreloxExtListEx() {
  trace(QStringLiteral("tBreloxApp.LeseBreloxExtListEx"), true);
  // Read from the program folder and, at the end of Shutdown, written back there.
  LoadBreloxExtList(ExePath);
  trace(QStringLiteral("tBreloxApp.LeseBreloxExtListEx"), false);
}

void tBreloxApp::WriteBreloxExtListEx() { StoreBreloxExtList(ExePath); }

bool tBreloxApp::GetProgressBarVisible() const {
  // Each of these progress-bar members throws an Exception when it is called on this class.
  throw Exception(QStringLiteral("Aufruf der abstrakten Methode tBreloxApp.GetProgressBarVisible."));
}
void tBreloxApp::SetProgressBarVisible(bool) {
  throw Exception(QStringLiteral("Aufruf der abstrakten Methode tBreloxApp.SetProgressBarVisible."));
}
QString tBreloxApp::GetProgressBarText() const {
  throw Exception(QStringLiteral("Aufruf der abstrakten Methode tBreloxApp.GetProgressBarText."));
}
void tBreloxApp::SetProgressBarText(const QString&) {
  throw Exception(QStringLiteral("Aufruf der abstrakten Methode tBreloxApp.SetProgressBarText."));
}
int tBreloxApp::GetProgressBarPosition() const {
  throw Exception(QStringLiteral("Aufruf der abstrakten Methode tBreloxApp.GetProgressBarPosition."));
}
void tBreloxApp::SetProgressBarPosition(int) {
  throw Exception(QStringLiteral("Aufruf der abstrakten Methode tBreloxApp.SetProgressBarPosition."));
}

void tBreloxApp::InsertIdleProc(QObject* ownerForm, bool onlyWhileActive, tIdleProcId id, tIdleProc proc) {
  // Before Start has created the list, or after Shutdown, the call is ignored; a duplicate id
  // throws from InsertProc.
  if (IdleList) IdleList->InsertProc(ownerForm, onlyWhileActive, id, std::move(proc));
}

void tBreloxApp::RemoveIdleProc(tIdleProcId id) {
  if (IdleList) IdleList->RemoveProc(id);
}

void tBreloxApp::AddGarbage(std::unique_ptr<QObject> dialog) {
  if (!dialog) return;
  // The list takes ownership, and room for 50 entries is reserved the first time.
  if (GarbageList.capacity() == 0) GarbageList.reserve(50);
  GarbageList.push_back(std::move(dialog));
}

std::unique_ptr<QObject> tBreloxApp::RemoveGarbage(QObject* dialog) {
  // While FreeGarbage clears the list, a request gives null, so a destructor that asks for removal
  // does not change the vector during the clear.
  if (!dialog || FreeingGarbage) return nullptr;
  for (auto it = GarbageList.begin(); it != GarbageList.end(); ++it) {
    if (it->get() == dialog) {
      std::unique_ptr<QObject> taken = std::move(*it);
      GarbageList.erase(it);
      return taken;
    }
  }
  // A dialog that is not in the list throws.
  throw EDevException(QStringLiteral("Objektinstanz wurde nicht gefunden."), QStringLiteral("tBreloxApp.RemoveGarbage"));
}

void tBreloxApp::FreeGarbage() {
  // The flag brackets the clear and is reset on both the normal and the exceptional path.
  FreeingGarbage = true;
  try {
    GarbageList.clear();
  } catch (...) {
    FreeingGarbage = false;
    throw;
  }
  FreeingGarbage = false;
}

// Without a user list printing is allowed; otherwise the user right 128 with 1 decides.
bool tBreloxApp::CanPrint() const { return !UserList || UserList->CheckUserRight(128, 1); }

int tBreloxApp::GetColorDepth() const {
  const QScreen* screen = QGuiApplication::primaryScreen();
  // Without a primary screen 24 is assumed.
  return screen ? screen->depth() : 24;
}

namespace {
std::function<void(tBreloxApp&, QWidget*, const QFont*)>& formFontAdjuster() {
  static std::function<void(tBreloxApp&, QWidget*, const QFont*)> f;
  return f;
}
std::function<QObject*()>& activeFormSource() {
  static std::function<QObject*()> f;
  return f;
}
}  // namespace

void SetFormFontAdjuster(std::function<void(tBreloxApp&, QWidget*, const QFont*)> adjuster) {
  platform::noteHook("SetFormFontAdjuster", static_cast<bool>(adjuster));
  formFontAdjuster() = std::move(adjuster);
}
void SetActiveFormSource(std::function<QObject*()> source) {
  platform::noteHook("SetActiveFormSource", static_cast<bool>(source));
  activeFormSource() = std::move(source);
}
void SetCompileProgressFactory(tCompileProgressFactory factory) {
  platform::noteHook("SetCompileProgressFactory", static_cast<bool>(factory));
  compileProgressFactory() = std::move(factory);
}

void tBreloxApp::AdjustFormFont(QWidget* form, const QFont* designFont) {
  // Without an adjuster hook the form is left as it is.
  if (formFontAdjuster()) formFontAdjuster()(*this, form, designFont);
}

void tBreloxApp::DoIdle() {
  // Without an active-form source the active form is null, so procedures limited to their owner
  // form do not run.
  if (IdleList) IdleList->DoIdle(activeFormSource() ? activeFormSource()() : nullptr);
}

// Only styles 0 and 1 have names; any other number throws.
QString GetHeaderStyleName(int style) {
  if (style == 0) return GetLanguageText(872);
  if (style == 1) return GetLanguageText(873);
  throw EDevException::CreateFmt(QStringLiteral("Ungültiger Druckkopfstil (%D)."), {style},
                                 QStringLiteral("GetHeaderStyleName"));
}

// ---------------------------------------------------------------------------------------
// Shutdown

void tBreloxApp::Shutdown() {
  // The flag makes the destructor's call do nothing after an explicit Shutdown.
  if (!started_ || shutDown_) return;  // never started: nothing was read, nothing is written
  shutDown_ = true;
  // Settings are written after a start without failure, or after one interrupted once the settings
  // were read.
  if (!StartFailed || startInterrupted_) {
    if (UserList) LastUser = UserList->GetCurrentUserName();
    const auto settingsFailed = [this](const std::exception& e) { ReportSettingsWriteFailure(e); };
    bool reported = false;
    // The global and the user's settings are collected and replace the settings file in
    // one write, so that no exit leaves it half written.
    std::unique_ptr<platform::TIniFileBatch> batch;
    // Made before every write, so all writes go into one batch.
    try {
      batch = std::make_unique<platform::TIniFileBatch>(GetIniFileName(), settingsBase_);
    } catch (const std::exception&) {
      // Already collected by a caller: the keys go into its batch.
    }
    // When the global write fails, the user's settings are not written.
    bool globalFailed = false;
    if (OnWriteSettings) {
      try {
        OnWriteSettings(this);
      } catch (const std::exception& e) {
        reported = true;
        settingsFailed(e);
      }
    }
    try {
      auto ini = openIni(false);
      WriteINIFile(ini.get());
    } catch (const std::exception& e) {
      globalFailed = true;
      reported = true;
      settingsFailed(e);
    }
    if (UserList) {
      // A non-admin user keeps the current path setting's name, which the user list then stores.
      if (!UserList->IsAdminAccount() && PathSettings)
        if (TUser* u = UserList->GetCurrentUser()) u->SetPathSettingName(PathSettings->GetCurrentName());
      WriteUserList();
      if (!globalFailed) {
        try {
          auto ini = openIni(true);
          WriteINIFileUser(ini.get());
        } catch (const std::exception& e) {
          reported = true;
          settingsFailed(e);
        }
      }
    }
    try {
      // The commit's failure is reported only if no earlier write reported one.
      if (batch) batch->Commit();
    } catch (const std::exception& e) {
      if (!reported) settingsFailed(e);
    }
  }
  // The timer goes before the list, so no tick reaches a freed list.
  idleTimer_.reset();
  IdleList.reset();
  try {
    // Errors while the garbage is freed are swallowed, so the rest of the shutdown still runs.
    FreeGarbage();
  } catch (...) {
  }
  PathSettings.reset();
  UserList.reset();
  ZahlenFormate.reset();
  Fonts.reset();
  Drucker.reset();
  ClientImage.reset();
  // The file-kind list is written whether or not the start succeeded.
  WriteBreloxExtListEx();
  CloseLanguageFile();
}

void tBreloxApp::ReportSettingsWriteFailure(const std::exception& e) {
  QString reason;
  // The reason comes from the IniFileError's reason or, when that is empty, its message; other
  // exceptions give their text.
  if (const auto* ini = dynamic_cast<const platform::IniFileError*>(&e))
    reason = ini->reason().isEmpty() ? ini->message() : ini->reason();
  else
    reason = errorText(e);
  // The message is shown once per file and reason, also across the writes of the start.
  if (platform::IniWriteFailureTold(GetIniFileName(), reason)) return;
  platform::NoteIniWriteFailureTold(GetIniFileName(), reason);
  // The message names the file; the reason follows on a line of its own.
  ShowError(DelphiFormat(QStringLiteral("Fehler beim Schreiben der Datei \"%S\". Die Einstellungen konnten nicht "
                                        "gesichert werden."),
                         {GetIniFileName()}) +
            (reason.isEmpty() ? QString() : u'\r' + reason));
}

tBreloxApp::~tBreloxApp() {
  // Shutdown does nothing when Start never ran or Shutdown already ran.
  Shutdown();
  // Hooks and gApp are cleared only by the instance that gApp names, so another instance's hooks
  // stay.
  if (gApp == this) {
    removeHooks();
    gApp = nullptr;
  }
}
