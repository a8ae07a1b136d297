#include "evaluation/evaluationaccess.h"

#include "platform/hooks.h"

namespace {
tEvaluationAccess* gAccess = nullptr;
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
