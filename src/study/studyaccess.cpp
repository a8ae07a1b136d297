#include "study/studyaccess.h"

#include "frame/breloxapp.h"
#include "masterdata/einstkalk.h"
#include "masterdata/stammapp.h"
#include "platform/hooks.h"

namespace {
tStudyAccess* gAccess = nullptr;
}  // namespace

void SetStudyAccess(tStudyAccess* access) {
  platform::noteHook("SetStudyAccess", access != nullptr);
  gAccess = access;
}

namespace {
// The program's access: the master-data application object's lists and settings while it
// lives, the frame application object's switch.
class tStammAppStudyAccess : public tStudyAccess {
 public:
  tZAListe* GetZeitarten() const override { return StammApp() ? StammApp()->Zeitarten.get() : nullptr; }
  const tEinstKalk* GetEinstKalk() const override { return StammApp() ? StammApp()->EinstKalk.get() : nullptr; }
  bool GetLGWirktAufTw() const override {
    const tBreloxApp* app = BreloxApp();
    return app && app->LG_wirkt_auf_tw;
  }
};
}  // namespace

void InstallStudyHooks() {
  static tStammAppStudyAccess access;
  SetStudyAccess(&access);
}
tStudyAccess* StudyAccess() { return gAccess; }

tZAListe* StudyZeitarten() { return gAccess ? gAccess->GetZeitarten() : nullptr; }

const tEinstKalk& StudyEinstKalk() {
  if (gAccess) {
    if (const tEinstKalk* e = gAccess->GetEinstKalk()) return *e;
  }
  // Built on first use, so that the presets of the application object in force then apply.
  static const tEinstKalk defaults;
  return defaults;
}

bool StudyLGWirktAufTw() {
  if (gAccess) return gAccess->GetLGWirktAufTw();
  const tBreloxApp* app = BreloxApp();
  return app && app->LG_wirkt_auf_tw;
}
