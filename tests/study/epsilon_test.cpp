/*
 * Checks tEpsilon's statistics on small value series: mean, sum of squares, standard deviation,
 * the epsilon figure, the required count NStrich with its rounding and cap, the Student factor and
 * the stored form. Series supplies the values, their BZM divisors and the computed and undo flags
 * that tEpsilon reads through its overrides. Its AddWert and UndoWert pass on to the base so the
 * base's flag handling runs. The Epsilon fixture switches EpsBerechnung on and sets a target of 5
 * through TestAccess; tests change these to move between plain and per-BZM values or to meet the
 * target.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "masterdata/grundwerte.h"
#include "study/epsilon.h"
#include "studysupport.h"

using namespace studysupport;

namespace {

// A series as a sequence section keeps it: values with their BZM and the two flags.
class Series : public tEpsilon {
 public:
  explicit Series(std::vector<int32_t> values, std::vector<float> bzm = {},
                  tGrundwerte* grundwerte = nullptr)
      : tEpsilon(grundwerte), values_(std::move(values)), bzm_(std::move(bzm)) {
    // Missing BZM entries are padded with 1, so a series given only values divides each value by
    // 1.
    bzm_.resize(values_.size(), 1.0f);
  }
  // Keeps both vectors in step and then lets the base update the flags: after AddWert the series
  // is no longer computed and undo is allowed.
  void AddWert(int32_t value) override {
    values_.push_back(value);
    bzm_.push_back(1.0f);
    tEpsilon::AddWert(value);
  }
  // Removes the last value only while undo is allowed, before the base clears that flag, so a
  // second UndoWert removes nothing.
  void UndoWert() override {
    if (IsUndoErlaubt()) {
      values_.pop_back();
      bzm_.pop_back();
    }
    tEpsilon::UndoWert();
  }
  void SetBerechnet(bool v) override { berechnet_ = v; }
  bool IsUndoErlaubt() const override { return undo_; }
  void SetUndoErlaubt(bool v) override { undo_ = v; }
  bool IsBerechnet() const override { return berechnet_; }
  int32_t GetSumme() const override {
    int32_t s = 0;
    for (int32_t v : values_) s += v;
    return s;
  }
  // Indexes start at 1, as tEpsilon calls them.
  float GetWertBZM(int i) const override { return bzm_[i - 1]; }
  int32_t GetWert(int i) const override { return values_[i - 1]; }
  uint16_t GetAnzahl() const override { return static_cast<uint16_t>(values_.size()); }

 private:
  std::vector<int32_t> values_;
  std::vector<float> bzm_;
  bool berechnet_ = false;
  bool undo_ = false;
};

struct Epsilon : ::testing::Test {
  void SetUp() override {
    PrepareOnce();
    // With EpsBerechnung on the statistics use the raw values; tests switch it off to use each
    // value divided by its BZM.
    access.einstKalk.EpsBerechnung = true;
    access.einstKalk.Epsilonvorgabe = 5.0f;
  }
  TestAccess access;
};

}  // namespace

TEST_F(Epsilon, StudentFactor) {
  // The factor for 4 is close to 1.94189.
  EXPECT_NEAR(StudentTFaktor(4), 1.94189f, 1e-5);
  struct Case {
    float f, t;
  };
  // sqrt(f * StudentTFaktor(f)) must match the given t values for 4, 9 and 999 within 0.0015.
  for (const Case& c : {Case{4, 2.787f}, Case{9, 2.264f}, Case{999, 1.963f}})
    EXPECT_NEAR(std::sqrt(c.f * StudentTFaktor(c.f)), c.t, 0.0015) << c.f;
}

TEST_F(Epsilon, TheWorkedExample) {
  // Mean 100; squared deviations 100 + 100 + 25 + 25 + 0 = 250; standard deviation sqrt(250 / 4) ≈
  // 7.906.
  Series s({90, 110, 95, 105, 100});
  EXPECT_FLOAT_EQ(s.GetMittelwert(), 100.0f);
  EXPECT_FLOAT_EQ(s.GetQuadratsumme(), 250.0f);
  EXPECT_NEAR(s.GetStdAbw(), 7.906f, 0.0005);
  const float eps = s.CalcEpsilon();
  EXPECT_NEAR(eps, 9.8536f, 0.0001);
  // CalcEpsilon marks the series as computed.
  EXPECT_TRUE(s.IsBerechnet());
  // Ten steps from n = 5, with v = 7.9057 (s in percent of the mean) and the target 5.0; the
  // series keeps the tenth.
  const long double v = std::sqrt(250.0L / 4) * 100.0L / 100.0L;
  const float schritte[] = {16.952f, 11.252f, 12.224f, 11.985f, 12.040f, 12.027f, 12.030f, 12.029f, 12.029f, 12.029f};
  float n = 5;
  for (float erwartet : schritte) {
    // Each step is fed its own result, starting from n = 5; by the eighth step it settles at
    // 12.029.
    n = NStrichSchritt(n, v, 5.0f);
    EXPECT_NEAR(n, erwartet, 0.0005) << "after " << (&erwartet - schritte + 1) << " steps";
  }
  EXPECT_EQ(s.NStrich, n);
  // CalcEpsilon kept the tenth step in NStrich, and GetNStrich turns 12.029 into 12.
  EXPECT_EQ(s.GetNStrich(), 12);

  // Target met: nothing more is needed.
  access.einstKalk.Epsilonvorgabe = 10.0f;
  EXPECT_NEAR(s.CalcEpsilon(), 9.8536f, 0.0001);
  EXPECT_EQ(s.NStrich, 0.0f);
  EXPECT_EQ(s.GetNStrich(), 0);
}

TEST_F(Epsilon, SeriesThatGiveNoEpsilon) {
  // Four values give no epsilon: a preset NStrich is cleared and the series is not marked
  // computed.
  Series four({90, 110, 95, 105});
  four.NStrich = 3;
  EXPECT_EQ(four.CalcEpsilon(), 0.0f);
  EXPECT_EQ(four.NStrich, 0.0f);
  EXPECT_FALSE(four.IsBerechnet());
  EXPECT_EQ(four.GetNStrich(), 0);

  // No spread gives epsilon 0, yet the series counts as computed.
  Series equal({100, 100, 100, 100, 100});
  EXPECT_EQ(equal.GetQuadratsumme(), 0.0f);
  EXPECT_EQ(equal.CalcEpsilon(), 0.0f);
  EXPECT_EQ(equal.GetNStrich(), 0);
  EXPECT_TRUE(equal.IsBerechnet());

  // Switched off by the basic values, whatever the size of the series.
  tGrundwerte gw;
  gw.SetOhneEpsilon(true);
  // 50 zeros plus 50 added values; with the basic values switching epsilon off nothing is
  // computed, and switching it back on gives a positive result.
  Series off(std::vector<int32_t>(50, 0), {}, &gw);
  for (int i = 0; i < 50; ++i) off.AddWert(i * 7);
  off.NStrich = 9;
  EXPECT_EQ(off.CalcEpsilon(), 0.0f);
  EXPECT_EQ(off.NStrich, 0.0f);
  EXPECT_FALSE(off.IsBerechnet());
  gw.SetOhneEpsilon(false);
  EXPECT_GT(off.CalcEpsilon(), 0.0f);
}

TEST_F(Epsilon, AMeanOfZeroGivesZeroNotNaN) {
  // A mean of 0 would be a divisor; both series give 0 instead, with NStrich 0 and the computed
  // flag set.
  for (const std::vector<int32_t>& values :
       {std::vector<int32_t>{0, 0, 0, 0, 0}, std::vector<int32_t>{-10, 10, -5, 5, 0}}) {
    Series s(values);
    const float eps = s.CalcEpsilon();
    EXPECT_EQ(eps, 0.0f);
    EXPECT_EQ(s.NStrich, 0.0f);
    EXPECT_EQ(s.GetNStrich(), 0);
    EXPECT_TRUE(s.IsBerechnet());
  }
  // Per BZM values that cancel out.
  access.einstKalk.EpsBerechnung = false;
  // Per BZM the mean is 0, so epsilon and the required count are 0.
  Series bzm({10, -20, 30, -60, 0}, {1, 2, 3, 6, 1});  // 10, -10, 10, -10, 0
  EXPECT_EQ(bzm.GetMittelwertBZM(), 0.0f);
  EXPECT_EQ(bzm.CalcEpsilon(), 0.0f);
  EXPECT_EQ(bzm.GetNStrich(), 0);
  // A target of 0 with no spread: no number anywhere.
  access.einstKalk.EpsBerechnung = true;
  access.einstKalk.Epsilonvorgabe = 0.0f;
  // Zero spread with a target of 0 leaves both epsilon and the required count at 0.
  Series flat({50, 50, 50, 50, 50});
  EXPECT_EQ(flat.CalcEpsilon(), 0.0f);
  EXPECT_EQ(flat.GetNStrich(), 0);
}

TEST_F(Epsilon, RequiredCountRoundsUpFromATenth) {
  struct Case {
    float nStrich;
    int32_t expected;
  };
  // 12.1 rounds up to 13 but 12.05 stays 12; 70000 and infinity are capped at 65534, and 0 stays
  // 0.
  for (const Case& c : {Case{12.1f, 13}, Case{12.05f, 12}, Case{70000.0f, 65534}, Case{65534.0f, 65534},
                        Case{0.0f, 0}, Case{INFINITY, 65534}}) {
    Series s({1, 2, 3, 4, 5});
    s.SetBerechnet(true);  // answer from the cached value
    s.NStrich = c.nStrich;
    EXPECT_EQ(s.GetNStrich(), c.expected) << c.nStrich;
  }
}

TEST_F(Epsilon, PerReferenceQuantity) {
  // A BZM of 0 counts as 1; raw mean 120, raw squares 80² + 4 × 20² = 6400 + 1600.
  Series s({200, 100, 100, 100, 100}, {2, 0, 1, 1, 1});
  EXPECT_FLOAT_EQ(s.GetMittelwert(), 120.0f);
  EXPECT_FLOAT_EQ(s.GetMittelwertBZM(), 100.0f);
  EXPECT_FLOAT_EQ(s.GetQuadratsumme(), 6400.0f + 4 * 400.0f);
  // Per BZM every value is 100, so there is no spread and epsilon is 0.
  access.einstKalk.EpsBerechnung = false;
  // 200 / 2 counts as 100, 100 / 0 as 100 / 1: no spread at all.
  EXPECT_FLOAT_EQ(s.GetQuadratsumme(), 0.0f);
  EXPECT_EQ(s.GetStdAbw(), 0.0f);
  EXPECT_EQ(s.CalcEpsilon(), 0.0f);
}

TEST_F(Epsilon, FlagsOfAddUndoAndReset) {
  Series s({90, 110, 95, 105, 100});
  s.CalcEpsilon();
  EXPECT_TRUE(s.IsBerechnet());
  // Adding a value clears the computed flag and allows one undo.
  s.AddWert(100);
  EXPECT_FALSE(s.IsBerechnet());
  EXPECT_TRUE(s.IsUndoErlaubt());
  EXPECT_EQ(s.GetAnzahl(), 6);
  s.UndoWert();
  EXPECT_EQ(s.GetAnzahl(), 5);
  EXPECT_FALSE(s.IsUndoErlaubt());
  s.UndoWert();  // only once
  EXPECT_EQ(s.GetAnzahl(), 5);
  // GetNStrich computes when the cache is stale.
  EXPECT_EQ(s.GetNStrich(), 12);
  // Reset clears both the computed flag and NStrich.
  s.Reset();
  EXPECT_FALSE(s.IsBerechnet());
  EXPECT_EQ(s.NStrich, 0.0f);
  // Empty series give 0 for mean and sum of squares, and a single value gives a standard deviation
  // of 0.
  EXPECT_EQ(Series({}).GetMittelwert(), 0.0f);
  EXPECT_EQ(Series({}).GetMittelwertBZM(), 0.0f);
  EXPECT_EQ(Series({}).GetQuadratsumme(), 0.0f);
  EXPECT_EQ(Series({5}).GetStdAbw(), 0.0f);
}

TEST_F(Epsilon, StoredFormIsNStrich) {
  Series s({});
  s.NStrich = 12.5f;
  // The stored form is NStrich alone as f32, and Load reads it back into NStrich.
  EXPECT_EQ(StoreBytes(s), f32(12.5f));
  tTVMemoryStream m;
  m.SetData(f32(3.25f));
  s.Load(m);
  EXPECT_EQ(s.NStrich, 3.25f);
}
