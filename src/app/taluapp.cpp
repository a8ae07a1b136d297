#include "app/taluapp.h"

#include <QMenu>
#include <QMenuBar>
#include <QShowEvent>

#include "base/lang/languagetexts.h"

#include "base/lang/languages.h"
#include "base/settings/tracelog.h"
#include "frame/ui/dlglogin.h"
#include "frame/product.h"

namespace {
tTaluApp* gTaluApp = nullptr;
}

tTaluApp* TaluApp() { return gTaluApp; }

tTaluApp::tTaluApp(const QString& exeDir, const QString& exeFile) {
  gTaluApp = this;
  setWindowTitle(QStringLiteral("TALU 7.1 Viewer"));
  resize(800, 600);
  QMenu* settings = menuBar()->addMenu(QStringLiteral("&Einstellungen"));
  ActUserList = settings->addAction(GetLanguageText(319) + QStringLiteral(" ..."));
  ActSuchpfade = settings->addAction(QStringLiteral("Suchpfade ..."));
  connect(ActUserList, &QAction::triggered, this, [this] {
    if (app_) app_->EditUserList();
  });
  connect(ActSuchpfade, &QAction::triggered, this, [this] {
    if (app_) app_->EditSuchpfade();
  });
  FormCreate(exeDir, exeFile);
  ActUserList->setText(GetLanguageText(319) + QStringLiteral(" ..."));
}

tTaluApp::~tTaluApp() {
  // Freeing the application object writes the settings, the user file and the registry.
  app_.reset();
  if (gTaluApp == this) gTaluApp = nullptr;
}

void tTaluApp::FormCreate(const QString& exeDir, const QString& exeFile) {
  tBreloxAppParams params;
  params.AppName = QString::fromLatin1(kViewerAppName);
  params.Version = QString::fromLatin1(kViewerVersion);
  params.ProductNo = kViewerProductNo;
  params.ModuleFlags = kViewerModuleFlags;
  params.VariantCode = kViewerVariantCode;
  params.OnLanguageChange = [this](tBreloxApp*) { LanguageChanged(); };
  params.ExeDir = exeDir;
  params.ExeFile = exeFile;
  app_ = CreateStammApp(std::move(params), [this](tStammApp*) { StammdatenLoaded(); }, 0);
  SetStammApp(app_.get());
  app_->SetMainForm(this);
  // The window's own handler runs after the one installed before it; the media items of the
  // current study are refreshed there once studies are shown.
  auto previous = app_->OnPathSettingsChanged;
  app_->OnPathSettingsChanged = [previous](tBreloxApp* sender, int32_t changedKinds) {
    if (previous) previous(sender, changedKinds);
  };
  app_->SetKundentext(QString());
}

bool tTaluApp::StartFailed() const {
  return !app_ || app_->GetLanguage() == kLanguageNone || app_->GetStartFailed();
}

void tTaluApp::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (!shownOnce_) {
    shownOnce_ = true;
    FormShow();
  }
}

void tTaluApp::FormShow() {
  WriteLog(QStringLiteral("· tTaluApp.FormShow ..."), tracelog::kBegin, true);
  FreeLoginSplash();
  WriteLog(QStringLiteral("· ... tTaluApp.FormShow"), tracelog::kEnd, true);
}

void tTaluApp::LanguageChanged() {}

void tTaluApp::StammdatenLoaded() {}
