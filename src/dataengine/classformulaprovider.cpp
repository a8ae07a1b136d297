/*
 * Keeps the single installed formula provider in a file-local pointer and tells the platform hook
 * whether one is now present; nullptr clears it.
 */
#include "dataengine/classformulaprovider.h"

#include "platform/hooks.h"

namespace {
const tClassFormulaProvider* gProvider = nullptr;
}

void SetClassFormulaProvider(const tClassFormulaProvider* provider) {
  platform::noteHook("SetClassFormulaProvider", static_cast<bool>(provider));
  gProvider = provider;
}

const tClassFormulaProvider* ClassFormulaProvider() { return gProvider; }
