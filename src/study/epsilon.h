#pragma once
// The statistics base of every series of observed times: mean, sum of squared deviations,
// standard deviation, epsilon (half-width of the 95 % confidence interval of the mean, in
// percent of the mean) and n', the number of observations needed to reach the epsilon
// target of the calculation settings.
//
// A subclass supplies the observations (count, each time in HM, each reference quantity,
// the sum of the times) and caches the results behind its computed flag. Sums are 32-bit
// floats rounded after every step; each single expression is worked out in extended
// precision, as the figures printed from these values depend on it.
//
// Stored form: the 4 bytes of NStrich, written by the subclass at the place its own layout
// gives (Store/Load of this class write and read exactly these 4 bytes).
#include <cstdint>

#include "base/stream/streamable.h"

class tGrundwerte;

// The least number of observations for which an epsilon is computed.
inline constexpr uint16_t kEpsilonMinAnzahl = 5;

class tEpsilon : public tStreamable {
 public:
  explicit tEpsilon(tGrundwerte* grundwerte = nullptr) : Grundwerte(grundwerte) {}
  explicit tEpsilon(LoadingTag t) : tStreamable(t) {}

  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;

  // A subclass changes its series first and then calls these.
  virtual void AddWert(int32_t value);  // allows undo, clears the computed flag
  virtual void Reset();                 // clears both flags, NStrich 0
  virtual void UndoWert();              // when undo is allowed: clears both flags

  virtual void SetBerechnet(bool value) = 0;
  virtual bool IsUndoErlaubt() const = 0;
  virtual void SetUndoErlaubt(bool value) = 0;
  virtual bool IsBerechnet() const = 0;
  virtual int32_t GetSumme() const = 0;
  virtual float GetWertBZM(int i) const = 0;  // observation i = 1..n
  virtual int32_t GetWert(int i) const = 0;
  virtual uint16_t GetAnzahl() const = 0;

  // Epsilon in percent; sets NStrich. 0 (and NStrich 0) when the basic values switch the
  // statistics off or there are fewer than five observations (the computed flag is then
  // left as it is), and when the mean is 0.
  virtual float CalcEpsilon();
  // 0 for fewer than two observations, else sqrt(SS / (n - 1)).
  virtual float GetStdAbw();

  void SetGrundwerte(tGrundwerte* grundwerte) { Grundwerte = grundwerte; }
  tGrundwerte* GetGrundwerte() const { return Grundwerte; }

  // Sum / n; 0 for no observations.
  float GetMittelwert() const;
  // The mean of value(i) / BZM(i), a BZM of exactly 0 counting as 1.
  float GetMittelwertBZM() const;
  // The sum of the squared deviations from the mean, plain or per BZM as the calculation
  // setting "EpsBerechnung" says.
  float GetQuadratsumme() const;
  // n' as a whole number (computed first when needed): NStrich + 0.9 truncated, at most
  // 65534.
  int32_t GetNStrich();

  float NStrich = 0;

 private:
  tGrundwerte* Grundwerte = nullptr;  // not owned, not stored
};

// The factor c(f) of the Student-t approximation for f degrees of freedom: t^2 = f x c(f)
// approximates the square of the two-sided 95 % quantile.
float StudentTFaktor(float f);
// One of the ten steps toward n': ((1.96 + 2.576 / (n' - 1)) x v / vorgabe)^2 as a 32-bit
// float, v the coefficient of variation in percent and vorgabe the epsilon target.
float NStrichSchritt(float nStrich, long double v, float vorgabe);
