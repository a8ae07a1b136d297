/*
 * Keeps the one installed evaluation access and forwards each query to it. Without one, fixed
 * answers apply and LVBLK is kept in this module.
 */
#include "evaluation/evaluationaccess.h"

#include "platform/hooks.h"

namespace {
tEvaluationAccess* gAccess = nullptr;
bool gLVBLK = true;  // kept here while no access is installed
}  // namespace

void SetEvaluationAccess(tEvaluationAccess* access) {
  platform::noteHook("SetEvaluationAccess", access != nullptr);
  gAccess = access;
}

tEvaluationAccess* EvaluationAccess() { return gAccess; }

bool EvaluationLGmitTRG() { return gAccess ? gAccess->GetLGmitTRG() : true; }

void EvaluationSetAPlatzNrBeimLaden(uint16_t pos) {
  if (gAccess) gAccess->SetAPlatzNrBeimLaden(pos);
}

bool EvaluationLVBLK() { return gAccess ? gAccess->GetLVBLK() : gLVBLK; }

// Installing an access later does not carry this stored value over to it.
void EvaluationSetLVBLK(bool on) {
  if (gAccess)
    gAccess->SetLVBLK(on);
  else
    gLVBLK = on;
}
