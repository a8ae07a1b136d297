#pragma once
// What the study benchmarks share: the default time kinds and calculation settings in place of
// the master-data application, and the registration of the classes a study is made of.
#include "base/registerclasses.h"
#include "frame/registerclasses.h"
#include "masterdata/einstkalk.h"
#include "masterdata/registerclasses.h"
#include "masterdata/zaliste.h"
#include "media/registerclasses.h"
#include "study/registerclasses.h"
#include "study/studyaccess.h"

class tBenchStudyAccess : public tStudyAccess {
 public:
  tZAListe* GetZeitarten() const override { return &liste; }
  const tEinstKalk* GetEinstKalk() const override { return &einst; }
  bool GetLGWirktAufTw() const override { return false; }
  mutable tZAListe liste{true};
  tEinstKalk einst;
};

// Registers the classes of a study and installs `access` as the study's master data.
inline void RegisterStudyBench(tBenchStudyAccess& access) {
  RegisterBaseClasses();
  RegisterFrameClasses();
  RegisterMediaClasses();
  RegisterMasterdataClasses();
  RegisterStudyClasses();
  SetStudyAccess(&access);
}
