/*
 * The viewer's main window builds its file panels and commands, then creates the master-data
 * application object in FormCreate. That object runs the start-up, reads the settings and loads
 * the study named by the first parameter, or an empty study if none loads. The evaluation reaches
 * the window's fields through the registered tMainWindowEvaluationAccess, and other code reaches
 * the window through TaluApp(). During the run, an idle procedure keeps the status labels current,
 * and the open dialog and recent-files list load studies through OeffneZeitstudie. The destructor
 * undoes the start in reverse: it removes the idle procedure, lets Shutdown write the settings
 * while the lists still exist, frees them, frees the application object and unregisters the
 * window's hooks.
 */
#include "app/taluapp.h"

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMenuBar>
#include <QResizeEvent>
#include <QShowEvent>
#include <QStatusBar>
#include <QVBoxLayout>
#include <cerrno>

#include "base/lang/languages.h"
#include "base/lang/languagetexts.h"
#include "base/lang/messages.h"
#include "base/settings/breloxinifile.h"
#include "base/settings/fontsettings.h"
#include "base/settings/inirange.h"
#include "base/settings/tedisplaysettings.h"
#include "base/settings/tracelog.h"
#include "base/stream/exceptions.h"
#include "base/stream/loadingfile.h"
#include "base/text/codepage.h"
#include "base/text/fileroutines.h"
#include "base/text/numbertexts.h"
#include "base/text/stringroutines.h"
#include "dataengine/classdictionary.h"
#include "evaluation/evaluationaccess.h"
#include "evaluation/talugrep.h"
#include "evaluation/ui/dlggreptalu.h"
#include "evaluation/validitycheckoptions.h"
#include "frame/breloxextensionlist.h"
#include "frame/filecollection32.h"
#include "frame/normpath.h"
#include "frame/product.h"
#include "frame/userlist.h"
#include "frame/ui/dlglogin.h"
#include "frame/ui/dlgmultiopen32.h"
#include "frame/ui/filehistory.h"
#include "masterdata/einstkalk.h"
#include "media/mediaitem.h"
#include "platform/inifile.h"
#include "study/deckblatt.h"
#include "study/aalistsettings.h"
#include "study/aplatzliste.h"
#include "study/stoerungstexte.h"
#include "study/studieninfo.h"
#include "study/tastatur.h"
#include "study/zeitstudie.h"
#include "transfer/comportstatus.h"
#include "transfer/transferhelpers.h"
#include "platform/systemerror.h"

namespace {
// The window whose constructor ran last. It is null before construction, and the destructor clears
// it only if it still points at that window, so TaluApp() never returns a freed window.
tTaluApp* gTaluApp = nullptr;

// SetFileName shows this title alone for an empty file name; otherwise it appends " - " and the
// file name without its folder.
const QString kViewerTitle = QStringLiteral("TALU 7.1 Viewer");
const QString kSonstige = QString::fromLatin1(kSonstigeEinstellungen);
const QString kSchnittstelle = QStringLiteral("Schnittstelle");
const QString kAAListe = QStringLiteral("Einstellungen_Ablaufabschnittliste");
const QString kUebersicht = QStringLiteral("Einstellungen_Uebersicht");
const QString kZeitband = QStringLiteral("Zeitband");
const QString kTransferZlog = QStringLiteral("TransferZlog");
const QString kDeckblattFrei = QStringLiteral("DeckblattFrei");
const QString kExport = QStringLiteral("Export");
const QString kBasisdatei = QStringLiteral("Basisdatei_Einstellungen");
// The path kind passed to GetPath and GetSettingPath to find the studies folder.
constexpr int32_t kStudienPfad = 2;
// Tested as a bit in the changedKinds mask of PathSettingsChanged; it is not compared as a whole
// value.
constexpr int32_t kMedienPfad = 2048;

// The identity of the window's idle procedure: this function's address and the window.
void IdleProcMarker() {}

// The hourglass while it lives.
class WaitCursor {
 public:
  // Qt keeps override cursors on a stack, so each object pushes one cursor and pops exactly one,
  // and nested scopes restore correctly.
  WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { QApplication::restoreOverrideCursor(); }
  // Copying is deleted so that no copy can restore the cursor a second time.
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};

QString OhneVerzeichnis(const QString& fileName) { return FileNameWithoutFolder(fileName); }

// Keeps everything up to and including the last '/' or '\', whichever comes later.
// "C:\Daten\a.nvo" gives "C:\Daten\". A name without a separator gives -1 + 1 = 0, so the result
// is an empty string.
QString VerzeichnisTeil(const QString& path) {
  const qsizetype cut = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
  return path.left(cut + 1);
}

// The program's own exceptions carry a QString message; any other std::exception has its what()
// decoded in the local 8-bit encoding.
QString ExceptionText(const std::exception& e) {
  if (const auto* own = dynamic_cast<const Exception*>(&e)) return own->Message();
  return QString::fromLocal8Bit(e.what());
}

// The parent widget owns the label. The object name lets styles and lookups find the label by
// name.
QLabel* MakeLabel(const char* name, QWidget* parent) {
  auto* l = new QLabel(parent);
  l->setObjectName(QString::fromLatin1(name));
  return l;
}
}  // namespace

tTaluApp* TaluApp() { return gTaluApp; }

namespace {
// The window's values that the evaluation reads (LGmitTRG) and writes (APlatzNrBeimLaden).
class tMainWindowEvaluationAccess : public tEvaluationAccess {
 public:
  // Holds a reference, so it must not outlive the window. The window owns it in evaluationAccess_,
  // and its destructor unregisters it before the window is gone.
  explicit tMainWindowEvaluationAccess(tTaluApp& window) : window_(window) {}
  bool GetLGmitTRG() const override { return window_.LGmitTRG; }
  void SetAPlatzNrBeimLaden(uint16_t pos) override { window_.APlatzNrBeimLaden = pos; }
  uint16_t GetAPlatzNrBeimLaden() const override { return window_.APlatzNrBeimLaden; }
  // A raw pointer to the current study. It is no longer valid once SetZeitstudie replaces the
  // study.
  tZeitstudie* GetZeitstudie() const override { return window_.Zeitstudie.get(); }
  QString GetDateiname() const override { return window_.Dateiname; }
  tAAListSettings* GetAAListSettings() const override { return window_.AAListSettings.get(); }
  bool GetAutoUpdateDeckblatt() const override { return window_.AutoUpdateDeckblatt; }
  tTastatur* GetTastatur() const override { return window_.Tastatur.get(); }
  uint32_t GetDruckrechte() const override { return window_.Druckrechte; }
  bool GetLVBLK() const override { return window_.LVBLK; }
  void SetLVBLK(bool on) override { window_.LVBLK = on; }

 private:
  tTaluApp& window_;
};
}  // namespace

// gTaluApp and the evaluation access are set first because code run during FormCreate, including
// the application object's callbacks, may already ask for them. BuildForm must come before
// FormCreate, which reads the labels, the panel width and the window size.
tTaluApp::tTaluApp(const QString& exeDir, const QString& exeFile, const QStringList* parameters) {
  gTaluApp = this;
  evaluationAccess_ = std::make_unique<tMainWindowEvaluationAccess>(*this);
  SetEvaluationAccess(evaluationAccess_.get());
  BuildForm();
  QStringList params;
  // An explicit list is taken as it is. Otherwise the process arguments are used without index 0,
  // the program itself.
  if (parameters)
    params = *parameters;
  else
    params = QCoreApplication::arguments().mid(1);
  FormCreate(exeDir, exeFile, params);
}

void tTaluApp::BuildForm() {
  setObjectName(QStringLiteral("TaluApp"));
  setWindowTitle(kViewerTitle);
  resize(800, 600);
  // The commands are built before the panels, so actions such as ActionDruckereinrichtung exist
  // when FormCreate enables them.
  BuildCommands();

  // The file panels above the status bar.
  auto* central = new QWidget(this);
  auto* column = new QVBoxLayout(central);
  // The stretch above the panels pushes them to the bottom of the window, just above the status
  // bar.
  column->addStretch(1);
  auto* panels = new QWidget(central);
  panels->setObjectName(QStringLiteral("FilePanels"));
  auto* row = new QHBoxLayout(panels);
  row->setContentsMargins(0, 0, 0, 0);

  auto* left = new QFrame(panels);
  left->setObjectName(QStringLiteral("PanelLinks"));
  left->setFrameShape(QFrame::StyledPanel);
  auto* lg = new QGridLayout(left);
  LblDatei = MakeLabel("LblDatei", left);
  LblUrprotokoll = MakeLabel("LblUrprotokoll", left);
  LblErfassungstyp = MakeLabel("LblErfassungstyp", left);
  LblStatus = MakeLabel("LblStatus", left);
  LblGeschuetzt = MakeLabel("LblGeschuetzt", left);
  LblAPlaetze = MakeLabel("LblAPlaetze", left);
  LblStatus->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  lg->addWidget(LblDatei, 0, 0);
  lg->addWidget(LblStatus, 0, 1);
  lg->addWidget(LblUrprotokoll, 1, 0);
  lg->addWidget(LblGeschuetzt, 1, 1);
  lg->addWidget(LblErfassungstyp, 2, 0);
  lg->addWidget(LblAPlaetze, 2, 1);

  auto* middle = new QFrame(panels);
  middle->setObjectName(QStringLiteral("PanelMitte"));
  middle->setFrameShape(QFrame::StyledPanel);
  auto* mg = new QGridLayout(middle);
  LblDatumText = MakeLabel("LblDatumText", middle);
  LblDatum = MakeLabel("LblDatum", middle);
  LblGroesseText = MakeLabel("LblGroesseText", middle);
  LblGroesse = MakeLabel("LblGroesse", middle);
  mg->addWidget(LblDatumText, 0, 0);
  mg->addWidget(LblDatum, 0, 1);
  mg->addWidget(LblGroesseText, 1, 0);
  mg->addWidget(LblGroesse, 1, 1);

  auto* right = new QFrame(panels);
  right->setObjectName(QStringLiteral("PanelRechts"));
  right->setFrameShape(QFrame::StyledPanel);
  auto* rg = new QGridLayout(right);
  LblBenutzerText = MakeLabel("LblBenutzerText", right);
  LblBenutzer = MakeLabel("LblBenutzer", right);
  LblMaxFZText = MakeLabel("LblMaxFZText", right);
  LblMaxFZ = MakeLabel("LblMaxFZ", right);
  rg->addWidget(LblBenutzerText, 0, 0);
  rg->addWidget(LblBenutzer, 0, 1);
  rg->addWidget(LblMaxFZText, 1, 0);
  rg->addWidget(LblMaxFZ, 1, 1);
  // The initial fixed width. resizeEvent later widens the right panel by as much as the window has
  // grown.
  right->setFixedWidth(220);
  PanelRechts = right;

  // Stretch factors 2:1:0. The left panel gets twice the middle panel's share of the extra width,
  // and the fixed right panel gets none.
  row->addWidget(left, 2);
  row->addWidget(middle, 1);
  row->addWidget(right, 0);
  column->addWidget(panels);
  setCentralWidget(central);
  statusBar()->setObjectName(QStringLiteral("StatusBar"));

  // The dialog is built before the start loads the language file, which is why LanguageChanged
  // sets its captions again.
  OpenDialog = std::make_unique<TWideFileDlg32>(this);
  // The search object starts with empty search texts. The grep dialog in SearchListedFiles fills
  // it before each search.
  GrepObject = std::make_unique<tTaluGrepClass>(QString(), QString(), QString(), 0, false, false);
}

tTaluApp::~tTaluApp() {
  // Removes the idle procedure by the same key it was inserted with, the marker function's address
  // plus this window, and only if FormCreate installed it.
  if (app_ && idleInstalled_) app_->RemoveIdleProc({reinterpret_cast<const void*>(&IdleProcMarker), this});
  idleInstalled_ = false;
  // The window's settings are written while the application object writes its own (one
  // write of the settings file, only after a successful start); then its lists are freed.
  if (app_) app_->Shutdown();
  // These lists are freed only after Shutdown, because WriteSettings reads AAListSettings,
  // FileHistory and ComPortStatus while the settings are written.
  ComPortStatus.reset();
  Tastatur.reset();
  FreeStoerungsTexte();
  // Needs the executable's path from the application object, so it must run before app_ is reset.
  if (app_) StoreBreloxExtList(app_->GetExePath());
  FileHistory.reset();
  AAListSettings.reset();
  Zeitstudie.reset();
  app_.reset();
  // Unregisters only its own access, so an access registered later by other code is not cleared.
  if (EvaluationAccess() == evaluationAccess_.get()) SetEvaluationAccess(nullptr);
  if (gTaluApp == this) gTaluApp = nullptr;
}

void tTaluApp::FormCreate(const QString& exeDir, const QString& exeFile, const QStringList& parameters) {
  // The begin and end entries of the trace log bracket the whole start of the window.
  WriteLog(QStringLiteral("· tTaluApp.FormCreate ..."), tracelog::kBegin, true);
  // 1. The master-data application object runs the whole start-up order.
  tBreloxAppParams params;
  params.AppName = QString::fromLatin1(kViewerAppName);
  params.Version = QString::fromLatin1(kViewerVersion);
  params.ProductNo = kViewerProductNo;
  params.ModuleFlags = kViewerModuleFlags;
  params.VariantCode = kViewerVariantCode;
  // This callback can run while CreateStammApp is still working, before app_ is assigned and
  // before any study exists. LanguageChanged therefore tests Zeitstudie.
  params.OnLanguageChange = [this](tBreloxApp*) { LanguageChanged(); };
  params.ExeDir = exeDir;
  params.ExeFile = exeFile;
  app_ = CreateStammApp(std::move(params), [this](tStammApp*) { StammdatenGeladen(); }, 0);
  SetStammApp(app_.get());
  app_->SetMainForm(this);
  // 2. The window's handler runs after the one installed before it.
  PrevPathSettingsChanged = app_->OnPathSettingsChanged;
  app_->OnPathSettingsChanged = [this](tBreloxApp* sender, int32_t kinds) { PathSettingsChanged(sender, kinds); };
  // 3. Hints of the commands show in the status bar (Qt's status tips).
  // 4. The idle procedure.
  if (!app_->GetStartFailed()) {
    // Installed only after a successful start. idleInstalled_ records this, so the destructor
    // removes exactly what was inserted.
    app_->InsertIdleProc(nullptr, false, {reinterpret_cast<const void*>(&IdleProcMarker), this},
                         [this] { IdleUpdate(); });
    idleInstalled_ = true;
  }
  // 5. The minimum size and the right panel's width follow the size at creation.
  InitialWidth = width();
  // The size at creation, which is 800 x 600 from BuildForm unless the start changed it. It
  // becomes the minimum size, so the window cannot shrink below it.
  InitialHeight = height();
  // The right panel's starting width. resizeEvent adds the window's growth to it.
  InitialPanel4Width = PanelRechts->width();
  setMinimumSize(InitialWidth, InitialHeight);
  // 6., 7.
  app_->SetKundentext(QString());
  app_->MainFormCreated();
  // 8.
  if (!app_->GetStartFailed()) {
    // The user labels are filled only after a successful start, because the user list exists only
    // then.
    LblBenutzerText->setText(GetLanguageText(2811));
    LblBenutzer->setText(app_->GetUserList() ? app_->GetUserList()->GetCurrentUserName() : QString());
    // StartBtrieve can itself make the start fail, which is why the failure is checked again
    // before step 9.
    app_->StartBtrieve();
  }
  // 9.
  if (!app_->GetStartFailed()) {
    FreeStoerungsTexte();
    LoadStoerungsTexte();
    // The study search of the open dialog is not offered yet.
    LoadBreloxExtList(app_->GetExePath());
    // Both objects must exist before ReadSettings, because ReadUserSettings writes into
    // AAListSettings and ComPortStatus.
    AAListSettings = std::make_unique<tAAListSettings>();
    ComPortStatus = std::make_unique<tTALUComPortStatus>();
    ReadSettings();
    // The write handler is attached only after the settings were read. A failed start therefore
    // never writes defaults over the file through Shutdown.
    app_->OnWriteSettings = [this](tBreloxApp*) { WriteSettings(); };
    ClearPanels();
    // The current file is held with its full path (a relative parameter is taken from the
    // current folder), so that the recent-files list names it from anywhere.
    QString first = parameters.value(0);
    // A first parameter naming no existing file is skipped without a message, and the empty study
    // below takes its place.
    if (!first.isEmpty() && FileExistsEx(first)) {
      first = QFileInfo(first).absoluteFilePath();
      try {
        std::unique_ptr<tZeitstudie> studie = LadeZeitstudie(first);
        if (studie) {
          SetZeitstudie(first, std::move(studie));
          UpdateFilePanel(first, Zeitstudie.get());
        }
      } catch (const std::exception& e) {
        // A study file that cannot be read (its checksum message among them) leaves the
        // window with the empty study, as for any other unreadable study.
        ShowError(ExceptionText(e));
      }
    }
    // Also reached when LadeZeitstudie returned null or threw, so after a successful start the
    // window always holds a study.
    if (!Zeitstudie) {
      SetZeitstudie(QString::fromLatin1(kLeereStudie), std::make_unique<tZeitstudie>(true));
      // An empty file name is passed, so the date and size labels stay clear for the empty study.
      UpdateFilePanel(QString(), Zeitstudie.get());
    }
  }
  // The printer setup and the print menu need the application object's printer.
  const bool drucker = app_->GetDrucker() != nullptr;
  ActionDruckereinrichtung->setEnabled(drucker);
  Drucken2->menuAction()->setEnabled(drucker);
  // 10. The absent commands stay hidden (BuildCommands).
  SetCaptions();
  // Captions and command states are set last, once the study and settings are in place.
  UpdateActions();
  WriteLog(QStringLiteral("· ... tTaluApp.FormCreate"), tracelog::kEnd, true);
}

bool tTaluApp::StartFailed() const {
  // True when there is no application object, no language was loaded, or the application object
  // reports a failure. RunTaluViewer then skips the message loop and returns 1.
  return !app_ || app_->GetLanguage() == kLanguageNone || app_->GetStartFailed();
}

void tTaluApp::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // FormShow runs on the first show only. Showing the window again, for example after it was
  // hidden, does not repeat it.
  if (!shownOnce_) {
    shownOnce_ = true;
    FormShow();
  }
}

void tTaluApp::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  // New width = initial panel width + (window width − initial width). With 220 and 800, a window
  // 1000 wide gives 420. The max keeps it at zero or above, and the InitialWidth test skips
  // resizes that happen before FormCreate measured anything.
  if (InitialWidth > 0 && PanelRechts)
    PanelRechts->setFixedWidth(std::max(0, InitialPanel4Width + event->size().width() - InitialWidth));
}

void tTaluApp::FormShow() {
  WriteLog(QStringLiteral("· tTaluApp.FormShow ..."), tracelog::kBegin, true);
  // The login splash stays visible until the window is first on screen.
  FreeLoginSplash();
  WriteLog(QStringLiteral("· ... tTaluApp.FormShow"), tracelog::kEnd, true);
}

void tTaluApp::LanguageChanged() {
  SetCaptions();
  // The open dialog was built with the window, before the start loaded the language file.
  if (OpenDialog) OpenDialog->Form()->BelegeCaptions();
  // Called during the application object's creation too, before any study exists.
  if (Zeitstudie) {
    // The file name labels and panel texts are rebuilt in the new language for the current study.
    SetFileName(Dateiname);
    UpdateFilePanel(Dateiname, Zeitstudie.get());
  }
}

void tTaluApp::StammdatenGeladen() {
  // Each reload of the master data replaces the keyboard layout with a newly loaded one.
  Tastatur = LoadTastaturbelegung();
  // The form commands follow the reloaded dictionary, without regard to the study.
  if (app_ && app_->TestOptionBits(kFormEngineOption)) {
    // These commands are touched only when the form option is set, and then only according to what
    // the reloaded dictionary offers.
    ActionDruckenFormulare->setEnabled(HasFormTypes());
    ActionFormularErfassbogen->setEnabled(ClassDictionary != nullptr);
  }
}

void tTaluApp::PathSettingsChanged(tBreloxApp* sender, int32_t changedKinds) {
  // The earlier handler runs first, so it sees the new path settings before the window reacts.
  if (PrevPathSettingsChanged) PrevPathSettingsChanged(sender, changedKinds);
  // A new media folder: the cover sheet's media list starts its next choice there.
  if ((changedKinds & kMedienPfad) == 0 || !Zeitstudie) return;
  tMediaItems* items = Zeitstudie->GetDeckblatt().GetMediaItems();
  // Resets only a non-empty media list, so its next file choice starts in the new media folder.
  if (items && items->Count() > 0) items->ResetDirectory();
}

// ---------------------------------------------------------------- the current study

std::unique_ptr<tZeitstudie> tTaluApp::LadeZeitstudie(const QString& fileName) {
  {
    // A file the user may not read is named with the system's reason; the current study stays.
    QFile probe(fileName);
    // errno is cleared so that the value read after a failed open comes from that open. The probe
    // file is closed at the end of the block, before the real load opens the file.
    errno = 0;
    if (!probe.open(QIODevice::ReadOnly)) {
      const int error = errno;
      ShowError(QStringLiteral("Die Datei \"%1\" kann nicht gelesen werden: %2")
                    .arg(fileName, platform::FileErrorText(error, probe.error())));
      // Returning null keeps the current study, because every caller replaces the study only on a
      // non-null result.
      return nullptr;
    }
  }
  // The name is kept in a member, and the hook returns it for as long as the scope lives, so the
  // load can ask which file is being read. The load may throw; callers catch the exception or let
  // it pass on.
  LadeDateiname = fileName;
  tLoadingFileNameScope hook([this] { return LadeDateiname; });
  bool ok = false;
  return LoadZeitstudie(fileName, false, ok);
}

void tTaluApp::SetZeitstudie(const QString& fileName, std::unique_ptr<tZeitstudie> studie) {
  // Resetting first means the old study is destroyed while Zeitstudie is empty, before the new one
  // is installed.
  Zeitstudie.reset();
  Zeitstudie = std::move(studie);
  if (Zeitstudie) {
    // A study without a current work place gets the one at index 1 selected.
    if (!Zeitstudie->GetAktAPlatz()) Zeitstudie->SelectAPlatzIndex(1, false);
    Zeitstudie->SetDateiname(fileName);
  }
  // SetFileName runs after the new study is installed, so the labels and the study's own file name
  // come from it.
  SetFileName(fileName);
  UpdateActions();
  // Records the position of the work place that is current after loading, or 0 when the study has
  // none.
  APlatzNrBeimLaden = Zeitstudie && Zeitstudie->GetAktAPlatz() ? Zeitstudie->GetAktAPlatzPos() : 0;
}

void tTaluApp::SetFileName(const QString& fileName) {
  Dateiname = fileName;
  const QString kurz = OhneVerzeichnis(fileName);
  // For "C:\Daten\A.NVO" the title becomes kViewerTitle + " - A.NVO", and the file label shows
  // "A.NVO".
  setWindowTitle(fileName.isEmpty() ? kViewerTitle : kViewerTitle + QStringLiteral(" - ") + kurz);
  LblDatei->setText(kurz);
  if (Zeitstudie) {
    Zeitstudie->SetDateiname(fileName);
    LblUrprotokoll->setText(Zeitstudie->HasUrprotokoll() ? GetLanguageText(1435) : QString());
    LblErfassungstyp->setText(tZeitstudie::GetErfassungstypName(Zeitstudie->GetErfassungstyp()));
  } else {
    LblUrprotokoll->clear();
    LblErfassungstyp->clear();
  }
  // The recent-files list follows every file name set here, including the renamed names set by
  // IdleUpdate.
  if (FileHistory) FileHistory->SetCurrentFile(fileName);
}

void tTaluApp::UpdateFilePanel(const QString& fileName, const tZeitstudie* studie) {
  if (!fileName.isEmpty() && FileExistsEx(fileName)) {
    int64_t size = 0;
    // If the file exists but cannot be opened, size 0 and this fixed default date are shown along
    // with the error message.
    QDateTime date(QDate(1899, 12, 30), QTime(0, 0));
    QFile f(fileName);
    if (f.open(QIODevice::ReadOnly)) {
      size = f.size();
      date = QFileInfo(fileName).lastModified();
    } else {
      ShowError(GetLanguageText(1436));
    }
    LblDatumText->setText(GetLanguageText(1437));
    LblDatum->setText(date.date().toString(QStringLiteral("dd.MM.yyyy")));
    LblGroesseText->setText(GetLanguageText(1438));
    LblGroesse->setText(FileSizeKBText(size));  // as the open dialog shows it
  } else {
    LblDatumText->clear();
    LblDatum->clear();
    LblGroesseText->clear();
    LblGroesse->clear();
  }
  // Without a study, the labels about the study's work places and protection are cleared. The date
  // and size labels above depend only on the file.
  if (!studie) {
    LblAPlaetze->clear();
    LblGeschuetzt->clear();
    LblMaxFZText->clear();
    LblMaxFZ->clear();
    return;
  }
  QString anzahl;
  // The number of work places, formatted by IntToStrWidth with width 3, follows the label text.
  IntToStrWidth(studie->GetAPlatzListe().Count(), 3, anzahl);
  LblAPlaetze->setText(GetLanguageText(1439) + anzahl);
  // The protection label shows only when text 1 of the study info is non-empty.
  LblGeschuetzt->setText(studie->GetStudienInfo().GetText(1).isEmpty() ? QString() : GetLanguageText(1440));
  const int32_t maxFZ = studie->GetAPlatzListe().GetMaxFZ(true);
  // The maximum FZ labels appear only for a value of 1 or more; 0 or less clears them.
  if (maxFZ >= 1) {
    LblMaxFZText->setText(QStringLiteral("Max. FZ"));
    LblMaxFZ->setText(QString::number(maxFZ) + QStringLiteral(" HM"));
  } else {
    LblMaxFZText->clear();
    LblMaxFZ->clear();
  }
}

void tTaluApp::ClearPanels() {
  // The user labels are not in this list and keep their text.
  for (QLabel* l : {LblDatei, LblUrprotokoll, LblErfassungstyp, LblStatus, LblGeschuetzt, LblAPlaetze, LblDatumText,
                    LblDatum, LblGroesseText, LblGroesse, LblMaxFZText, LblMaxFZ})
    l->clear();
  statusBar()->clearMessage();
}

QString tTaluApp::StudienVerzeichnis() const {
  // Returns an empty string without an application object or a studies path. A renamed file in
  // IdleUpdate then gets a name without a folder.
  TPathSettingList* paths = app_ ? app_->GetPathSettings() : nullptr;
  TNormPath* path = paths ? paths->GetPath(kStudienPfad) : nullptr;
  return path ? path->GetDirectory() : QString();
}

void tTaluApp::IdleUpdate() {
  // Refreshes the state labels on each idle pass. Without a study, only the status and
  // raw-protocol labels are cleared.
  if (!Zeitstudie) {
    LblStatus->clear();
    LblUrprotokoll->clear();
    return;
  }
  LblStatus->setText(Zeitstudie->IsModified() ? GetLanguageText(1568) : QString());
  const bool urprotokoll = Zeitstudie->HasUrprotokoll();
  LblUrprotokoll->setText(urprotokoll ? GetLanguageText(1435) : QString());
  LblErfassungstyp->setText(tZeitstudie::GetErfassungstypName(Zeitstudie->GetErfassungstyp()));
  // Example: "D:\In\MESS.KWS" without a raw protocol ends in 'S', so kurz is "MESS.KWS" and the
  // dot is at 4. The file name becomes the studies folder + "MESS.NVO". That new name ends in 'O',
  // so later idle passes do not rename it again.
  if (!Dateiname.isEmpty() && !urprotokoll) {
    const QChar last = Dateiname.back().toUpper();
    if (last == u'S' || last == u'V') {
      // Changed raw data become a study of the studies folder; the file is not touched.
      const QString kurz = OhneVerzeichnis(Dateiname);
      const qsizetype dot = kurz.lastIndexOf(u'.');
      SetFileName(StudienVerzeichnis() + (dot < 0 ? kurz : kurz.left(dot)) + QStringLiteral(".NVO"));
      FileRenamed = true;
    }
  }
}

// ---------------------------------------------------------------- open study, recent files

std::unique_ptr<tZeitstudie> tTaluApp::OpenZeitstudieDialog(int mode, const QString& title) {
  // The extensions in the last list are left out of the filter entries added from the path's
  // filter list.
  return OpenStudyFile(mode, title, kStudienPfad, kOpenStudyHelpContext, QStringLiteral("NVO"), GetLanguageText(1442),
                       {QStringLiteral("NVO"), QStringLiteral("KWS"), QStringLiteral("SAV")});
}

void tTaluApp::SearchListedFiles(QObject* /*sender*/, tFileCollection32& files) {
  // Searches only when files are listed and the user confirms the grep dialog.
  if (files.Count() > 0 && ShowGrepDialog(GrepObject.get())) GrepObject->Search(files, true);
}

// Mode 0 opens the chosen file in the window and returns null. Any other mode returns the loaded
// study and leaves the window's study as it is.
std::unique_ptr<tZeitstudie> tTaluApp::OpenStudyFile(int mode, const QString& title, int32_t pathKind, int helpContext,
                                                     const QString& defaultExt, const QString& baseFilter,
                                                     const QStringList& excluded) {
  std::unique_ptr<tZeitstudie> result;
  TNormPath* path = nullptr;
  {
    // The hourglass covers only the dialog's set-up and ends before Execute, so the dialog shows
    // the normal cursor.
    WaitCursor wait;
    TPathSettingList* paths = app_ ? app_->GetPathSettings() : nullptr;
    if (paths) path = paths->GetSettingPath(paths->GetCurrentName(), pathKind);
    const auto* ex1 = dynamic_cast<const TEx1Path*>(path);
    OpenDialog->Form()->setProperty("helpContext", helpContext);
    // The name pattern is "*." plus at most five characters of the path's default extension.
    // Without a TEx1Path it is just "*.".
    OpenDialog->FileName = QStringLiteral("*.") + (ex1 ? ex1->GetDefaultExtension().left(5) : QString());
    OpenDialog->FileMustExist = true;
    OpenDialog->InitialDir = path ? path->GetDirectory() : QString();
    OpenDialog->DefaultExt = defaultExt;
    QString filter = baseFilter;
    if (ex1) {
      const TFilterList& filters = ex1->GetFilters();
      for (int i = 0; i < filters.Count(); ++i) {
        // Extensions are compared in upper case and cut to three characters, so "abcd" becomes
        // "ABC" before the excluded list is checked.
        const QString ext = UpperCaseGerman(filters.GetExtension(i)).left(3);
        if (excluded.contains(ext)) continue;
        // Each entry adds a "text|*.EXT" pair to the base filter.
        filter += GetLanguageText(1443) + QStringLiteral(" ") + ext + QStringLiteral("|*.") + ext;
      }
    }
    OpenDialog->Filter = filter;
    OpenDialog->FilterIndex = 0;
    OpenDialog->Title = title;
  }
  OpenDialog->SetGrep(GrepObject.get(), [this](QObject* sender, tFileCollection32& files) {
    SearchListedFiles(sender, files);
  });
  // A cancelled dialog returns null and leaves the remembered folder unchanged.
  if (!OpenDialog->Execute()) return nullptr;
  const QString chosen = OpenDialog->FileName;
  {
    WaitCursor wait;
    if (mode == 0) {
      OeffneZeitstudie(chosen);
    } else {
      result = LadeZeitstudie(chosen);
      if (result) {
        // The same default as SetZeitstudie: a study with no current work place gets index 1
        // selected.
        if (!result->GetAktAPlatz()) result->SelectAPlatzIndex(1, false);
        result->SetDateiname(chosen);
      }
    }
  }
  // The chosen file's folder is remembered as the path's folder even when loading failed. For
  // "D:\Daten\X.NVO" it is "D:\Daten\".
  if (path) path->SetDirectory(VerzeichnisTeil(QFileInfo(chosen).absoluteFilePath()));
  return result;
}

void tTaluApp::OeffneZeitstudie(const QString& fileName) {
  // If the current study may not be closed, nothing is loaded.
  if (!CanCloseStudy()) return;
  std::unique_ptr<tZeitstudie> studie = LadeZeitstudie(fileName);
  // A study that could not be loaded leaves the current one in place.
  if (!studie) return;
  SetZeitstudie(fileName, std::move(studie));
  UpdateFilePanel(fileName, Zeitstudie.get());
}

void tTaluApp::OpenRecentFile(const QString& fileName, bool& moveToTop) {
  // The flag is cleared here and not set again anywhere in this method.
  moveToTop = false;
  if (!FileExistsEx(fileName)) {
    ShowError(QStringLiteral("Datei ") + fileName + QStringLiteral(" existiert nicht."));
    return;
  }
  try {
    WaitCursor wait;
    // Exceptions from loading are shown as messages, and the window keeps its current study.
    OeffneZeitstudie(fileName);
  } catch (const std::exception& e) {
    ShowError(ExceptionText(e));
  }
}

void tTaluApp::RecentFilesChanged() {
  // Rebuilds the recent-files menu, with the current file passed to it.
  if (FileHistory) FileHistory->BuildMenu(Dateiname);
}

// ---------------------------------------------------------------- settings

void tTaluApp::ReadSettings() {
  WriteLog(QStringLiteral("· Einstellungen lesen ..."), tracelog::kBegin, true);
  // The keys and sections the reads clean up are collected and written once, after every
  // setting was read: a settings file that cannot be written keeps them, and its failure is told
  // as every failed write of the file is (once, and not when the start told it already).
  std::unique_ptr<platform::TIniFileBatch> batch;
  try {
    // Creating the batch throws when a caller already holds one. The clean-up then goes into that
    // caller's batch, and batch stays null.
    batch = std::make_unique<platform::TIniFileBatch>(app_->GetIniFileName());
  } catch (const std::exception&) {
    // Already collected by a caller: the clean-up goes into its batch.
  }
  try {
    {
      auto ini = app_->CreateIniFile(nullptr, app_->GetIniFileName());
      // The global settings, read without a user list, come first, then the user-specific ones.
      // Each ini object is destroyed at the end of its own block.
      ReadGlobalSettings(*ini);
    }
    {
      auto ini = app_->CreateIniFile(app_->GetUserList(), app_->GetIniFileName());
      ReadUserSettings(*ini);
    }
  } catch (const std::exception& e) {
    // What was read so far stays; the rest keeps its defaults.
    ShowError(ExceptionText(e));
  }
  try {
    if (batch) batch->Commit();
  } catch (const std::exception& e) {
    // A failed commit is reported through the application object rather than shown here.
    app_->ReportSettingsWriteFailure(e);
  }
  batch.reset();
  // Makes sure a recent-files list exists even when ReadUserSettings threw before creating it.
  if (!FileHistory)
    FileHistory = std::make_unique<tFileHistory>(
        FileMenu, [this] { RecentFilesChanged(); },
        [this](const QString& name, bool& accept) { OpenRecentFile(name, accept); });
  WriteLog(QStringLiteral("· ... Einstellungen gelesen"), tracelog::kEnd, true);
}

void tTaluApp::ReadGlobalSettings(tBreloxCustomIniFile& ini) {
  // Clamped to 0..INT32_MAX, so the cast to uint32_t never wraps a negative value.
  Druckrechte = static_cast<uint32_t>(
      ReadIntegerInRange(ini, kSonstige, QStringLiteral("Druckrechte"), kDruckrechteDefault, 0, INT32_MAX));
  const bool anwenderparameter = ini.ReadBool(kSonstige, QStringLiteral("Anwenderparameter"), false);
  // The key is deleted once it has been read. After the batch is written, the message does not
  // appear on later starts.
  ini.DeleteKey(kSonstige, QStringLiteral("Anwenderparameter"));
  if (anwenderparameter)
    ShowInfo(QStringLiteral(
        "Die Unterstützung von anwenderspezifischen Zuschlagsparametern wurde aus TALU entfernt. Bitte verwenden Sie "
        "statt dessen Kostenstellen, um unterschiedliche Zuschlagsparameter zu verwalten."));
  // Block sizes are clamped to 1..65535 and default to the current values, so the cast to uint16_t
  // never truncates.
  SetSendBlockSize(static_cast<uint16_t>(
      ReadIntegerInRange(ini, kSchnittstelle, QStringLiteral("Blockgröße_Senden"), SendBlockSize(), 1, 65535)));
  SetReceiveBlockSize(static_cast<uint16_t>(
      ReadIntegerInRange(ini, kSchnittstelle, QStringLiteral("Blockgröße_Empfangen"), ReceiveBlockSize(), 1, 65535)));
}

void tTaluApp::ReadUserSettings(tBreloxCustomIniFile& ini) {
  // Clamped to 0..255, which fits uint8_t.
  AAListSettings->Kommastellen =
      static_cast<uint8_t>(ReadIntegerInRange(ini, kAAListe, QStringLiteral("Kommastellen"), 2, 0, 255));
  AAListSettings->AusreisserAusblenden = ini.ReadBool(kAAListe, QStringLiteral("Ausreisser_ausblenden"), false) ? 1 : 0;
  for (int col = 0; col < kAAListSpalten; ++col)
    AAListSettings->SetSpalte(col, ini.ReadBool(kAAListe, tAAListSettings::GetSpaltenKey(col), false));
  LVBLK = ini.ReadBool(kUebersicht, QStringLiteral("LVBLK"), true);

  // These obsolete keys are deleted on every read.
  ini.DeleteKey(kSonstige, QStringLiteral("Schnittstelle"));
  ini.DeleteKey(kSonstige, QStringLiteral("Timeout"));
  AutoUpdateDeckblatt = ini.ReadBool(kSonstige, QStringLiteral("AutoUpdateDeckblatt"), false);
  Dateiangaben = ini.ReadBool(kSonstige, QStringLiteral("Dateiangaben"), true);
  Parameterhinweis = ini.ReadBool(kSonstige, QStringLiteral("Parameterhinweis"), false);
  // The calculation settings were read by tStammApp::MainFormCreated.
  LGmitTRG = ini.ReadBool(kSonstige, QStringLiteral("LGmitTRG"), true);
  ini.EraseSection(QStringLiteral("Schrifarten"));

  tZeitbandSettings& zb = ZeitbandSettings;
  // The time-band integers are read without a range check.
  zb.EinheitScreen = ini.ReadInteger(kZeitband, QStringLiteral("EinheitScreen"), 0);
  zb.FaktorScreen = ini.ReadInteger(kZeitband, QStringLiteral("FaktorScreen"), 1);
  zb.Gitter = ini.ReadBool(kZeitband, QStringLiteral("Gitter"), true);
  zb.VolleHoehe = ini.ReadBool(kZeitband, QStringLiteral("VolleHoehe"), true);
  zb.EinheitPrint = ini.ReadInteger(kZeitband, QStringLiteral("Einheitprint"), 0);
  zb.FaktorPrint = ini.ReadInteger(kZeitband, QStringLiteral("Faktorprint"), 10);
  // The font starts from a default QFont, so no attribute of the previous font carries over.
  zb.Font = QFont();
  zb.Font.setFamily(ini.ReadString(kZeitband, QStringLiteral("Fontname"), QStringLiteral("Arial")));
  SetFontHeight(zb.Font, ini.ReadInteger(kZeitband, QStringLiteral("Fontheight"), -13));
  zb.Font.setBold(ini.ReadBool(kZeitband, QStringLiteral("FontBold"), false));
  zb.Font.setItalic(ini.ReadBool(kZeitband, QStringLiteral("Fontitalic"), false));
  zb.Font.setUnderline(ini.ReadBool(kZeitband, QStringLiteral("FontUnderline"), false));
  zb.Font.setStrikeOut(ini.ReadBool(kZeitband, QStringLiteral("FontStrikeout"), false));
  zb.InFarbe = ini.ReadBool(kZeitband, QStringLiteral("inFarbe"), true);
  zb.Ausrichtung = ini.ReadInteger(kZeitband, QStringLiteral("Ausrichtung"), 0);
  zb.Legende = ini.ReadInteger(kZeitband, QStringLiteral("Legende"), 0);
  zb.UBZusammenfassen = ini.ReadBool(kZeitband, QStringLiteral("UBzusammenfassen"), false);
  zb.Zeitartfarben = ini.ReadBool(kZeitband, QStringLiteral("Zeitartfarben"), false);

  TransferAA = ini.ReadBool(kTransferZlog, QStringLiteral("AA"), true);
  TransferAP = ini.ReadBool(kTransferZlog, QStringLiteral("AP"), true);
  TransferZyklus = ini.ReadBool(kTransferZlog, QStringLiteral("Zylus"), true);
  TransferSteuer = ini.ReadBool(kTransferZlog, QStringLiteral("Steuer"), true);
  TransferTast = ini.ReadBool(kTransferZlog, QStringLiteral("Tast"), true);
  TransferLG = ini.ReadBool(kTransferZlog, QStringLiteral("LG"), true);

  MaskenVersion =
      static_cast<uint16_t>(ReadIntegerInRange(ini, kDeckblattFrei, QStringLiteral("MaskenVersion"), 1, 0, 65535));

  tExportSettings& ex = ExportSettings;
  // Only the folder part of the stored path is kept. "C:\Export\x.csv" gives "C:\Export\".
  ex.Verzeichnis = VerzeichnisTeil(ini.ReadString(kExport, QStringLiteral("expPfad"), QString()));
  // Clamped to the int16_t range before the cast.
  ex.APlatz = static_cast<int16_t>(ReadIntegerInRange(ini, kExport, QStringLiteral("expAPlatz"), 0, INT16_MIN, INT16_MAX));
  ex.MitDeckblatt = ini.ReadBool(kExport, QStringLiteral("expMitDeck"), true);
  ex.MitAblaufabschnitten = ini.ReadBool(kExport, QStringLiteral("expMitAbl"), true);
  ex.MitMesspunkten = ini.ReadBool(kExport, QStringLiteral("expMitMesP"), true);
  static const char* const kExportKeys[13] = {"expTrennZ", "expZeichenS", "expDeziTrenn", "expTextZ",
                                              "expSpalte", "expSpaltenB", "expDeckBl",    "expAblAb1",
                                              "expAblAb2", "expAblAb3",   "expLeerzeilen", "expMessP1",
                                              "expMessP2"};
  static const int16_t kExportDefaults[13] = {1, 1, 1, 0, 0, 20, 0, 0, 0, 0, 0, 0, 0};
  // The thirteen export values share their index with kExportKeys and kExportDefaults;
  // WriteUserSettings uses the same key order.
  for (int i = 0; i < 13; ++i)
    ex.Werte[i] = static_cast<int16_t>(ReadIntegerInRange(ini, kExport, QString::fromLatin1(kExportKeys[i]),
                                                          kExportDefaults[i], INT16_MIN, INT16_MAX));

  BDDateiname = ini.ReadString(kBasisdatei, QStringLiteral("BDDateiname"), QString());
  AAFlag = ini.ReadBool(kBasisdatei, QStringLiteral("AAFlag"), true);
  DoppeltFlag = ini.ReadBool(kBasisdatei, QStringLiteral("DoppeltFlag"), false);
  BasisdateiAnlegen = ini.ReadBool(kBasisdatei, QStringLiteral("Datei_anlegen"), false);

  LoadTeDisplaySettings(ini);

  // A new list replaces any earlier one each time the user settings are read, and then loads its
  // entries from this file.
  FileHistory = std::make_unique<tFileHistory>(
      FileMenu, [this] { RecentFilesChanged(); },
      [this](const QString& name, bool& accept) { OpenRecentFile(name, accept); });
  FileHistory->ReadIni(ini);

  ValidityOptions = ReadValidityCheckOptions(&ini, QString::fromUtf8(kValidityCheckSection),
                                             QString::fromLatin1(kValidityCheckKey), kValidityCheckDefault);
  // Requires ComPortStatus, which FormCreate creates before ReadSettings.
  ComPortStatus->ReadIni(&ini, kSchnittstelle);
}

void tTaluApp::WriteSettings() {
  // Nothing is written after a failed start or before AAListSettings exists, so defaults never
  // overwrite the file.
  if (!app_ || app_->GetStartFailed() || !AAListSettings) return;
  {
    // Written in the same order as read: the global file without a user list, then the
    // user-specific one.
    auto ini = app_->CreateIniFile(nullptr, app_->GetIniFileName());
    WriteGlobalSettings(*ini);
  }
  auto ini = app_->CreateIniFile(app_->GetUserList(), app_->GetIniFileName());
  WriteUserSettings(*ini);
}

void tTaluApp::WriteGlobalSettings(tBreloxCustomIniFile& ini) {
  ini.WriteInteger(kSonstige, QStringLiteral("Druckrechte"), static_cast<int32_t>(Druckrechte));
  ini.WriteInteger(kSchnittstelle, QStringLiteral("Blockgröße_Senden"), SendBlockSize());
  ini.WriteInteger(kSchnittstelle, QStringLiteral("Blockgröße_Empfangen"), ReceiveBlockSize());
}

void tTaluApp::WriteUserSettings(tBreloxCustomIniFile& ini) {
  // Sections written whole get their keys in place: unchanged lines stay as they are.
  platform::TIniSectionValues aaListe;
  aaListe.WriteInteger(QStringLiteral("Kommastellen"), AAListSettings->Kommastellen);
  aaListe.WriteBool(QStringLiteral("Ausreisser_ausblenden"), AAListSettings->AusreisserAusblenden != 0);
  for (int col = 0; col < kAAListSpalten; ++col)
    aaListe.WriteBool(tAAListSettings::GetSpaltenKey(col), AAListSettings->IsSpalte(col));
  ini.WriteSectionValues(kAAListe, aaListe.Lines());
  ini.WriteBool(kUebersicht, QStringLiteral("LVBLK"), LVBLK);

  ini.WriteBool(kSonstige, QStringLiteral("AutoUpdateDeckblatt"), AutoUpdateDeckblatt);
  ini.WriteBool(kSonstige, QStringLiteral("Dateiangaben"), Dateiangaben);
  ini.WriteBool(kSonstige, QStringLiteral("Parameterhinweis"), Parameterhinweis);
  // Dereferenced without a check, so the application object must hold its calculation settings by
  // the time the settings are written.
  const tEinstKalk& k = *app_->EinstKalk;
  ini.WriteBool(kSonstige, QStringLiteral("ARVerteil"), k.ARVerteil);
  ini.WriteBool(kSonstige, QStringLiteral("ARkenn"), k.ARkenn);
  ini.WriteBool(kSonstige, QStringLiteral("ARZAGraf"), k.ARZAGraf);
  ini.WriteBool(kSonstige, QStringLiteral("Epsilonausgleich"), k.Epsilonausgleich);
  ini.WriteBool(kSonstige, QStringLiteral("Diffzuschlag"), k.Diffzuschlag);
  ini.WriteBool(kSonstige, QStringLiteral("EpsBerechnung"), k.EpsBerechnung);
  ini.WriteInteger(kSonstige, QStringLiteral("BZMAKmitteln"), k.BZMAKmitteln);
  app_->WriteEinstKalk(ini);
  ini.WriteBool(kSonstige, QStringLiteral("LGStudie"), k.LGStudie);
  ini.WriteBool(kSonstige, QStringLiteral("MengeInDeckblatt"), k.MengeInDeckblatt);
  // Widened to long double because WriteExt takes that type.
  ini.WriteExt(kSonstige, QStringLiteral("Epsilonvorgabe"), static_cast<long double>(k.Epsilonvorgabe));
  ini.WriteBool(kSonstige, QStringLiteral("EinheitinFormular"), k.EinheitinFormular);
  ini.WriteBool(kSonstige, QStringLiteral("LGmitTRG"), LGmitTRG);

  const tZeitbandSettings& zb = ZeitbandSettings;
  ini.WriteInteger(kZeitband, QStringLiteral("EinheitScreen"), zb.EinheitScreen);
  ini.WriteInteger(kZeitband, QStringLiteral("FaktorScreen"), zb.FaktorScreen);
  ini.WriteBool(kZeitband, QStringLiteral("Gitter"), zb.Gitter);
  ini.WriteBool(kZeitband, QStringLiteral("VolleHoehe"), zb.VolleHoehe);
  ini.WriteInteger(kZeitband, QStringLiteral("Einheitprint"), zb.EinheitPrint);
  ini.WriteInteger(kZeitband, QStringLiteral("Faktorprint"), zb.FaktorPrint);
  ini.WriteString(kZeitband, QStringLiteral("FontName"), zb.Font.family());
  ini.WriteInteger(kZeitband, QStringLiteral("Fontheight"), FontHeight(zb.Font));
  ini.WriteBool(kZeitband, QStringLiteral("FontBold"), zb.Font.bold());
  ini.WriteBool(kZeitband, QStringLiteral("FontItalic"), zb.Font.italic());
  ini.WriteBool(kZeitband, QStringLiteral("FontUnderline"), zb.Font.underline());
  ini.WriteBool(kZeitband, QStringLiteral("FontStrikeout"), zb.Font.strikeOut());
  ini.WriteBool(kZeitband, QStringLiteral("inFarbe"), zb.InFarbe);
  ini.WriteInteger(kZeitband, QStringLiteral("Ausrichtung"), zb.Ausrichtung);
  ini.WriteInteger(kZeitband, QStringLiteral("Legende"), zb.Legende);
  ini.WriteBool(kZeitband, QStringLiteral("UBzusammenfassen"), zb.UBZusammenfassen);
  ini.WriteBool(kZeitband, QStringLiteral("Zeitartfarben"), zb.Zeitartfarben);

  ini.WriteBool(kTransferZlog, QStringLiteral("AA"), TransferAA);
  ini.WriteBool(kTransferZlog, QStringLiteral("AP"), TransferAP);
  ini.WriteBool(kTransferZlog, QStringLiteral("Zylus"), TransferZyklus);
  ini.WriteBool(kTransferZlog, QStringLiteral("Steuer"), TransferSteuer);
  ini.WriteBool(kTransferZlog, QStringLiteral("Tast"), TransferTast);
  ini.WriteBool(kTransferZlog, QStringLiteral("LG"), TransferLG);

  platform::TIniSectionValues deckblatt;
  deckblatt.WriteInteger(QStringLiteral("MaskenVersion"), MaskenVersion);
  ini.WriteSectionValues(kDeckblattFrei, deckblatt.Lines());

  const tExportSettings& ex = ExportSettings;
  platform::TIniSectionValues exp;
  exp.WriteString(QStringLiteral("expPfad"), ex.Verzeichnis);
  exp.WriteInteger(QStringLiteral("expAPlatz"), ex.APlatz);
  exp.WriteBool(QStringLiteral("expMitDeck"), ex.MitDeckblatt);
  exp.WriteBool(QStringLiteral("expMitAbl"), ex.MitAblaufabschnitten);
  exp.WriteBool(QStringLiteral("expMitMesP"), ex.MitMesspunkten);
  // Must stay in the same order as the key table in ReadUserSettings, so that index i is read and
  // written under the same key.
  static const char* const kExportKeys[13] = {"expTrennZ", "expZeichenS", "expDeziTrenn", "expTextZ",
                                              "expSpalte", "expSpaltenB", "expDeckBl",    "expAblAb1",
                                              "expAblAb2", "expAblAb3",   "expLeerzeilen", "expMessP1",
                                              "expMessP2"};
  for (int i = 0; i < 13; ++i) exp.WriteInteger(QString::fromLatin1(kExportKeys[i]), ex.Werte[i]);
  ini.WriteSectionValues(kExport, exp.Lines());

  ini.WriteString(kBasisdatei, QStringLiteral("BDDateiname"), BDDateiname);
  ini.WriteBool(kBasisdatei, QStringLiteral("AAFlag"), AAFlag);
  ini.WriteBool(kBasisdatei, QStringLiteral("DoppeltFlag"), DoppeltFlag);
  ini.WriteBool(kBasisdatei, QStringLiteral("Datei_anlegen"), BasisdateiAnlegen);

  SaveTeDisplaySettings(ini);
  // The list may be missing, so it is written only if present.
  if (FileHistory) FileHistory->WriteIni(ini);
  WriteValidityCheckOptions(&ini, QString::fromUtf8(kValidityCheckSection), QString::fromLatin1(kValidityCheckKey),
                            ValidityOptions);
  // Guarded because ComPortStatus can be null, for example after the destructor has reset it.
  if (ComPortStatus) ComPortStatus->WriteIni(&ini, kSchnittstelle);
}
