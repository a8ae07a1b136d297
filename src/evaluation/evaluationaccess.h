#pragma once
// What the evaluation reads of and writes into the main window: the switch `LGmitTRG`
// (the study rating "LG_Studie" includes class 1) and `APlatzNrBeimLaden` (the work-place
// position the cover sheet was last filled for).
//
// The main window installs its access while it lives; tests install their own. Without one
// `LGmitTRG` is on (its default) and the position is not kept anywhere.
#include <cstdint>

class tEvaluationAccess {
 public:
  virtual ~tEvaluationAccess() = default;
  virtual bool GetLGmitTRG() const = 0;
  virtual void SetAPlatzNrBeimLaden(uint16_t pos) = 0;
};

// Installs the access (not owned); nullptr removes it.
void SetEvaluationAccess(tEvaluationAccess* access);
tEvaluationAccess* EvaluationAccess();

// The answers of the installed access, or the fallbacks above.
bool EvaluationLGmitTRG();
void EvaluationSetAPlatzNrBeimLaden(uint16_t pos);
