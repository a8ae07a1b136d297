/*
 * Computes the series statistics from the observations a subclass supplies: the mean (plain or per
 * BZM), the sum of squared deviations about it, the standard deviation, epsilon and n'.
 * CalcEpsilon ties these together and stores n' in NStrich. GetNStrich rounds n' and recomputes
 * when the computed flag is clear. AddWert, Reset and UndoWert only adjust the flags after the
 * subclass has changed its series.
 */
#include "study/epsilon.h"

#include <cmath>

#include "masterdata/einstkalk.h"
#include "masterdata/grundwerte.h"
#include "study/studyaccess.h"
#include "base/stream/tvstream.h"

namespace {

// The constants of the approximation and of the n' iteration, as decimal numbers in
// extended precision.
constexpr long double kTExp = 3.8431482281L;
constexpr long double kTZwei = 0.6666666666L;
constexpr long double kTFuenf = 0.8333333333L;
constexpr long double kZ95 = 1.96L;
constexpr long double kZ99 = 2.576L;
constexpr float kZehn = 10.0f;
constexpr float kEins = 1.0f;
constexpr int kNStrichSchritte = 10;
constexpr float kMaxNStrich = 65534.0f;

// The divisor of observation i: its BZM, or 1 when that is exactly 0.
long double Divisor(float bzm) { return bzm == 0.0f ? 1.0L : static_cast<long double>(bzm); }

}  // namespace

void tEpsilon::Store(tTVStream& s) const { s.WriteSingle(NStrich); }

void tEpsilon::Load(tTVStream& s) { NStrich = s.ReadSingle(); }

// The value is not used: the subclass has already added it.
void tEpsilon::AddWert(int32_t) {
  SetUndoErlaubt(true);
  SetBerechnet(false);
}

void tEpsilon::Reset() {
  SetBerechnet(false);
  SetUndoErlaubt(false);
  NStrich = 0;
}

void tEpsilon::UndoWert() {
  // Undo works once per added value. The undo flag is cleared below, so a second call does
  // nothing.
  if (!IsUndoErlaubt()) return;
  SetBerechnet(false);
  SetUndoErlaubt(false);
}

float tEpsilon::GetMittelwert() const {
  const uint16_t n = GetAnzahl();
  if (n == 0) return 0;
  // For example, a sum of 250 over n 4 gives 62.5.
  return static_cast<float>(static_cast<long double>(GetSumme()) / n);
}

float tEpsilon::GetMittelwertBZM() const {
  const uint16_t n = GetAnzahl();
  if (n == 0) return 0;
  float sum = 0;
  for (int i = 1; i <= n; ++i)
    sum = static_cast<float>(sum + static_cast<long double>(GetWert(i)) / Divisor(GetWertBZM(i)));
  return static_cast<float>(static_cast<long double>(sum) / n);
}

float tEpsilon::GetQuadratsumme() const {
  const uint16_t n = GetAnzahl();
  if (n == 0) return 0;
  const bool plain = StudyEinstKalk().EpsBerechnung;
  // The mean is taken in the same mode as the values, so each deviation uses the same scale as its
  // mean.
  const long double m = plain ? GetMittelwert() : GetMittelwertBZM();
  float ss = 0;
  for (int i = 1; i <= n; ++i) {
    long double x = GetWert(i);
    if (!plain) x /= Divisor(GetWertBZM(i));
    const long double d = m - x;
    ss = static_cast<float>(ss + d * d);
  }
  return ss;
}

float tEpsilon::GetStdAbw() {
  const uint16_t n = GetAnzahl();
  if (n < 2) return 0;
  return static_cast<float>(std::sqrt(static_cast<long double>(GetQuadratsumme()) / (n - 1)));
}

float StudentTFaktor(float f) {
  const long double ff = f;
  const long double s = ff - kTZwei + kEins / (kZehn * ff);
  // For f 4: s is about 3.358, the exponent about 1.079 and c about 1.94, so t^2 is about 7.77.
  return static_cast<float>(std::exp(kTExp * (ff - kTFuenf) / (s * s)) - kEins);
}

float NStrichSchritt(float nStrich, long double v, float vorgabe) {
  const long double r = (kZ95 + kZ99 / (nStrich - 1.0L)) * v / vorgabe;
  return static_cast<float>(r * r);
}

float tEpsilon::CalcEpsilon() {
  NStrich = 0;
  // Without basic values the statistics stay on.
  if (Grundwerte && Grundwerte->GetOhneEpsilon()) return 0;
  const uint16_t n = GetAnzahl();
  if (n < kEpsilonMinAnzahl) return 0;

  const tEinstKalk& einst = StudyEinstKalk();
  const float m = einst.EpsBerechnung ? GetMittelwert() : GetMittelwertBZM();
  const float ss = GetQuadratsumme();
  // With f = n - 1, c x SS / n equals t^2 x s^2 / n, so the epsilon below is t x s / sqrt(n) in
  // percent of the mean.
  const float c = StudentTFaktor(static_cast<float>(n - 1));
  const float css = static_cast<float>(static_cast<long double>(c) * ss);
  const float epsilon =
      m == 0.0f ? 0.0f
                : static_cast<float>(std::sqrt(static_cast<long double>(css) / n) * (100.0L / m));
  if (!std::isfinite(epsilon) || m == 0.0f) {
    // Every time 0, or values that cancel out: a spread relative to a mean of 0 has no
    // meaning, so neither epsilon nor n' are asked for.
    SetBerechnet(true);
    return 0;
  }
  const float target = einst.Epsilonvorgabe;
  // n' is sought only when the target is missed; otherwise it stays 0.
  if (epsilon >= target) {
    // v is the standard deviation in percent of the mean, without the t factor.
    const long double v = std::sqrt(static_cast<long double>(ss) / (n - 1)) * 100.0L / m;
    NStrich = n;
    // Ten fixed steps, starting from n. For example, v 10, target 5 and n 5 give 27.1, then 17.0,
    // then 18.0, settling near 17.86.
    for (int step = 0; step < kNStrichSchritte; ++step) NStrich = NStrichSchritt(NStrich, v, target);
  } else {
    NStrich = 0;
  }
  SetBerechnet(true);
  return epsilon;
}

int32_t tEpsilon::GetNStrich() {
  // Fewer than five observations leave the flag clear, so each call recomputes.
  if (!IsBerechnet()) CalcEpsilon();
  if (NStrich >= kMaxNStrich) return static_cast<int32_t>(kMaxNStrich);
  // No number (a target of 0 with no spread): nothing can be required.
  if (!(NStrich > 0)) return 0;
  // Adding 0.9 before truncating rounds up any fraction above 0.1: 17.86 gives 18, while 17.05
  // gives 17.
  return static_cast<int32_t>(static_cast<long double>(NStrich) + 0.9L);
}
