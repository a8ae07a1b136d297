/*
 * Sets up shared process state for the master-data tests. PrepareOnce registers the stored classes
 * and loads the language file a single time. TestApp installs itself as the global master-data
 * application access while it lives. SetStammPfad replaces an application's path settings outright
 * rather than editing them.
 */
#include "masterdatasupport.h"

#include <QFile>

#include "base/lang/languagetexts.h"
#include "base/registerclasses.h"
#include "common/testsupport.h"
#include "frame/breloxapp.h"
#include "frame/normpath.h"
#include "frame/pathsetting.h"
#include "frame/product.h"
#include "frame/registerclasses.h"
#include "masterdata/registerclasses.h"

namespace masterdatasupport {

void PrepareOnce() {
  // The flag is set before the registrations run, so a second call returns at once even if the
  // first call threw partway through.
  static bool done = false;
  if (done) return;
  done = true;
  RegisterBaseClasses();
  RegisterFrameClasses();
  RegisterMasterdataClasses();
  OpenLanguageFile(QStringLiteral(TALU_BIN_DIR "/TALUViewer.049"));
}

// The destructor resets the access to null, so a TestApp must outlive every model that reaches the
// application through it.
TestApp::TestApp() { SetStammAppAccess(this); }
TestApp::~TestApp() { SetStammAppAccess(nullptr); }

void WriteFile(const QString& fileName, const QByteArray& data) {
  QFile f(fileName);
  // A file that cannot be opened is left as it was, with no error reported.
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
  f.write(data);
}

QStringList TakeMessages() {
  // The texts are copied before the presenter is cleared, so the list holds exactly what was shown
  // since the previous clear.
  QStringList texts = testsupport::presenter().texts();
  testsupport::presenter().clear();
  return texts;
}

void SetStammPfad(tBreloxApp& app, const QString& folder) {
  // A fresh list is built, so any earlier settings of the app are dropped by the assignment at the
  // end.
  auto list = std::make_unique<TPathSettingList>(app.GetExePath(), kViewerProductNo);
  TPathSetting* setting = list->AddDefaultSetting();
  // Kind 1 is the master-data folder. The default setting may already carry that kind, so it is
  // updated if present and added otherwise.
  if (TNormPath* path = setting->GetKindPath(1))
    path->Directory = folder;
  else
    setting->AddPath(std::make_unique<TNormPath>(1, folder, QStringLiteral("Stammdaten")));
  list->SelectSetting(QString::fromLatin1(kDefaultSettingName));
  app.PathSettings = std::move(list);
}

}  // namespace masterdatasupport
