#include "masterdata/stammapp.h"

#include "base/text/fileroutines.h"
#include "base/settings/tracelog.h"
#include "dataengine/classdictionary.h"

namespace {
tStammApp* gStammApp = nullptr;
}

tStammApp* StammApp() { return gStammApp; }
void SetStammApp(tStammApp* app) { gStammApp = app; }

tStammApp::tStammApp(tBreloxAppParams params, std::function<void(tStammApp*)> onStammdatenLoaded,
                     uint8_t dictionaryWritable)
    : tBtrieveApp(std::move(params)),
      OnStammdatenLoaded(std::move(onStammdatenLoaded)),
      DictionaryWritable(dictionaryWritable) {
  gStammApp = this;
  SetStammAppAccess(this);
}

tStammApp::~tStammApp() {
  FreeClassDictionary();
  if (gStammApp == this) gStammApp = nullptr;
  if (StammAppAccess() == this) SetStammAppAccess(nullptr);
}

void tStammApp::PathSettingsChanged(int32_t changedKinds) {
  if (changedKinds & 1) UpdateClassDictionary();
  tBtrieveApp::PathSettingsChanged(changedKinds);
  if ((changedKinds & 1) && OnStammdatenLoaded) OnStammdatenLoaded(this);
  if ((changedKinds & 128) && OnKalkdatenChanged) OnKalkdatenChanged(this);
}

void tStammApp::UpdateClassDictionary() {
  UpdateClassDictionaryFor(GetStammdatenPfad(), DictionaryWritable != 0);
}

QString tStammApp::GetStammdatenPfad() const {
  if (!PathSettings) return {};
  const TNormPath* p = PathSettings->GetPath(1);
  return p && !p->Directory.isEmpty() ? AddBackslash(p->Directory) : QString();
}

QString tStammApp::GetKalkDatenPfad() const {
  if (!PathSettings) return {};
  const TNormPath* p = PathSettings->GetPath(128);
  return p && !p->Directory.isEmpty() ? AddBackslash(p->Directory) : QString();
}

std::unique_ptr<tStammApp> CreateStammApp(tBreloxAppParams params,
                                          std::function<void(tStammApp*)> onStammdatenLoaded,
                                          uint8_t dictionaryWritable) {
  WriteLog(QStringLiteral("· tStammApp.Create ..."), tracelog::kBegin, true);
  auto app = std::make_unique<tStammApp>(std::move(params), std::move(onStammdatenLoaded), dictionaryWritable);
  app->Start();
  WriteLog(QStringLiteral("· ... tStammApp.Create"), tracelog::kEnd, true);
  return app;
}
