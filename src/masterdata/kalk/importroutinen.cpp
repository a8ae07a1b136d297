#include "masterdata/kalk/importroutinen.h"

#include <array>

#include "platform/hooks.h"

namespace {
std::array<tImportRoutine, 5>& Routinen() {
  static std::array<tImportRoutine, 5> r;
  return r;
}
}  // namespace

void SetImportRunner(tImportArt Art, tImportRoutine Routine) {
  platform::noteHook("SetImportRunner", static_cast<bool>(Routine));
  Routinen()[static_cast<size_t>(Art)] = std::move(Routine);
}

void RunImportRunner(tImportArt Art, tKalkDatenbank* Db) {
  // A copy: the routine may replace itself while it runs.
  const tImportRoutine r = Routinen()[static_cast<size_t>(Art)];
  if (r) r(Db);
}
