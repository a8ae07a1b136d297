/*
 * Registers the stored base and frame classes once per test process, skipping any repeated call.
 */
#include "framesupport.h"

#include "base/registerclasses.h"
#include "base/stream/streamregistry.h"
#include "frame/registerclasses.h"

namespace framesupport {

void RegisterClassesOnce() {
  static bool done = false;
  if (done) return;
  done = true;
  RegisterBaseClasses();
  RegisterFrameClasses();
}

}  // namespace framesupport
