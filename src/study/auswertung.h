#pragma once
// The evaluation record of one work place: nineteen values in HM (or percent) that the
// evaluation fills and the dialogs, charts, forms and printouts read; and the sums of a
// material work place by time-kind class.
//
// Stored form of tAuswertung (class id 20001): the values 1..14 and 16..19 as 32-bit floats
// in table order, 72 bytes; trgOhneZusatz is not stored and reads back as 0.0.
#include <array>
#include <cstdint>

#include "base/stream/streamable.h"

class tZAListe;

inline constexpr uint16_t kAuswertungClassID = 20001;

class tAuswertung : public tStreamable {
 public:
  tAuswertung() = default;
  explicit tAuswertung(LoadingTag t) : tStreamable(t) {}

  uint16_t GetClassID() const override { return kAuswertungClassID; }
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;

  float tnb = 0;            // sum of time-kind class 4
  float thb = 0;            // class 5
  float tnu = 0;            // class 9
  float thu = 0;            // class 10
  float tw = 0;             // class 14
  float tg = 0;             // basic time
  float ter = 0;            // recovery surcharge amount
  float tvp = 0;            // personal distribution amount
  float tvs = 0;            // factual distribution amount
  float tsonst = 0;         // other surcharge amount
  float tflex = 0;          // flexible surcharge amount
  float tunbe = 0;          // surcharge amount on the uninfluenceable times
  float te = 0;             // time per unit
  float trg = 0;            // setup basic time
  float trgOhneZusatz = 0;  // setup basic time before the additional times (not stored)
  float tr = 0;             // setup time
  float SummeN = 0;         // target-time sum of class 11 sections
  float SummeF = 0;         // target-time sum of class 12 sections
  float ZyklusEpsilon = 0;  // epsilon in percent of the cycle times

 private:
  // The stored values in their order.
  template <class Self, class F>
  static void ForStored(Self& self, F f);
};

// The evaluation sums of the material time kinds by class. The evaluation dialog shows them
// as AEF (5), AEZ (10), AFH (4), AFT (9), AZ (11), AP (12), AA (14), AS (6), AL (13), AX (0).
class tAuswertungMaterial {
 public:
  static constexpr int kAnzahl = 10;
  // The class of each sum, in order.
  static constexpr std::array<uint8_t, kAnzahl> kKlassen = {5, 10, 4, 9, 11, 12, 14, 6, 13, 0};

  // All sums 0, then the evaluation sum of every kind of the material group added to the
  // sum of its class (bit 7 of the class ignored); kinds of other classes are left out.
  void Fill(const tZAListe& zeitarten);
  // The sum of a class; 0 for a class without a sum here.
  float GetSumme(uint8_t klasse) const;

  std::array<float, kAnzahl> Summen{};
};
