/*
 * Derives the percentage distribution-time allowances from a work place's group sums in long
 * double, refusing a basic time G not above 0.
 */
#include "evaluation/verteilzeiten.h"

bool BerechneVerteilzeiten(const tZAGruppenSummen& sums, tVerteilzeiten& v) {
  if (!(sums.G > 0)) return false;
  v.S = sums;
  const long double g = sums.G;
  const long double gnf = g + sums.N + sums.F;
  v.Vs = static_cast<long double>(sums.Vsk) + sums.Vsv;
  v.V = v.Vs + sums.Vp;
  v.Zsk = sums.Vsk * 100.0L / gnf;
  v.Zsv = sums.Vsv * 100.0L / g;
  v.Zp = sums.Vp * 100.0L / gnf;
  v.Zv = v.Zsv + v.Zsk + v.Zp;
  return true;
}
