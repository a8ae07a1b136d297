#include "study/studyaccess.h"

#include "frame/breloxapp.h"
#include "masterdata/einstkalk.h"

namespace {
tStudyAccess* gAccess = nullptr;
}  // namespace

void SetStudyAccess(tStudyAccess* access) { gAccess = access; }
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
