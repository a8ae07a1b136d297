/*
 * Keeps the installed master-data access. While none is installed, a static adapter answers
 * through the frame's application object. The free preset functions ask whichever is current and
 * return false when neither exists.
 */
#include "masterdata/stammappaccess.h"

#include "base/text/fileroutines.h"
#include "frame/breloxapp.h"
#include "frame/normpath.h"
#include "frame/pathsettinglist.h"
#include "platform/hooks.h"

namespace {

tStammAppAccess* g_access = nullptr;

// The frame's application object as the master-data models see it.
class tBreloxAppAccess : public tStammAppAccess {
 public:
  bool IsEditionVariant1() const override { return BreloxApp()->IsEditionVariant1(); }
  bool IsEditionVariant2() const override { return BreloxApp()->IsEditionVariant2(); }
  bool IsEditionVariant3() const override { return BreloxApp()->IsEditionVariant3(); }
  QString GetExePath() const override { return BreloxApp()->GetExePath(); }
  QString GetStammdatenPfad() const override {
    const TPathSettingList* paths = BreloxApp()->GetPathSettings();
    const TNormPath* path = paths ? paths->GetPath(kStammdatenPfadArt) : nullptr;
    if (!path || path->GetDirectory().isEmpty()) return QString();
    return AddBackslash(path->GetDirectory());
  }

 private:
  // Search-path kind 1 is the master-data folder.
  static constexpr int32_t kStammdatenPfadArt = 1;
};

}  // namespace

tStammAppAccess* StammAppAccess() {
  if (g_access) return g_access;
  if (!BreloxApp()) return nullptr;
  // Created once on first use; each of its answers reads BreloxApp() anew at the time of the call.
  static tBreloxAppAccess adapter;
  return &adapter;
}

void SetStammAppAccess(tStammAppAccess* access) {
  // Each install or removal is reported to the platform hooks before the pointer is replaced.
  platform::noteHook("SetStammAppAccess", static_cast<bool>(access));
  g_access = access;
}

bool IsEditionVariant1() {
  const tStammAppAccess* a = StammAppAccess();
  return a && a->IsEditionVariant1();
}
bool IsEditionVariant2() {
  const tStammAppAccess* a = StammAppAccess();
  return a && a->IsEditionVariant2();
}
bool IsEditionVariant3() {
  const tStammAppAccess* a = StammAppAccess();
  return a && a->IsEditionVariant3();
}
