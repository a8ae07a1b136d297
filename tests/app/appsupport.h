#pragma once
// The program's start-up, once per test program (the stored classes cannot be registered twice).
#include "app/startup.h"

inline void InitializeUnitsOnce() {
  static const bool started = [] {
    InitializeUnits();
    return true;
  }();
  (void)started;
}
