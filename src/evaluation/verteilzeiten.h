#pragma once
// The distribution-time allowances of a work place, derived from its time-kind group sums:
// Zsk on the constant and Zsv on the variable factual distribution time, the personal
// allowance Zp and their sum Zv, all in percent.
#include "base/stream/exceptions.h"
#include "evaluation/auswertungswerte.h"

// A work place without basic time cannot be evaluated (its message is text 2778).
TALU_DECLARE_EXCEPTION(EGrundzeitNull)

struct tVerteilzeiten {
  tZAGruppenSummen S;
  long double Vs = 0;   // Vsk + Vsv
  long double V = 0;    // Vs + Vp
  long double Zsk = 0;  // Vsk * 100 / (G + N + F)
  long double Zsv = 0;  // Vsv * 100 / G
  long double Zp = 0;   // Vp * 100 / (G + N + F)
  long double Zv = 0;   // Zsv + Zsk + Zp
};

// Computes the allowances from the sums; false (and nothing computed) when G is not positive.
// AZ contains G, and G + N + F is positive with G, so no other division needs a guard.
bool BerechneVerteilzeiten(const tZAGruppenSummen& sums, tVerteilzeiten& v);
