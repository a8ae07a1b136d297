#pragma once
// Calculation errors: what a time formula reports about the influence-factor values it was
// given (a missing value, a value outside its range, an extrapolation, an arithmetic fault).
// Each error has a code, the factor's number (0: no single factor) and whether it is only a
// hint, and shows itself in a fixed text layout:
//   "[Fehler]" or "[Hinweis]", TAB, formula kind, ":", TAB, "EFG-Nr n: ", TAB, message.
// A calculation collects them in a tBerechnungsFehlerListe, sorted by factor number. None of
// these objects is stored.
#include <QString>
#include <cstdint>
#include <memory>

#include "base/collections/collection.h"
#include "base/fields/datavalue.h"

class tBerechnungsfehler : public tStreamable {
 public:
  tBerechnungsfehler(uint16_t Code, uint16_t EfgNr, bool IsHint);

  // Added operations, in slot order.
  virtual void GetMessage(QString& Text) const;
  virtual void GetEFGText(QString& Text) const;
  virtual void GetFormelArt(QString& Text) const;
  virtual void GetText(QString& Text) const;

  QString GetMessage() const;
  QString GetText() const;

  uint16_t Code = 0;
  uint16_t EfgNr = 0;
  uint8_t IsHint = 0;
};

// A value outside its range (101, a hint); keeps copies of the bounds (either may be missing).
class tBereichsFehler : public tBerechnungsfehler {
 public:
  tBereichsFehler(uint16_t EfgNr, const tDataValue* Min, const tDataValue* Max);
  ~tBereichsFehler() override;
  using tBerechnungsfehler::GetMessage;
  // The message, "  [", the minimum, "..", the maximum, "]".
  void GetMessage(QString& Text) const override;

  std::unique_ptr<tDataValue> Min;
  std::unique_ptr<tDataValue> Max;
};

// An extrapolation (103, an error); keeps copies of the bounds like tBereichsFehler.
class tExtrapolationsFehler : public tBerechnungsfehler {
 public:
  tExtrapolationsFehler(uint16_t EfgNr, const tDataValue* Min, const tDataValue* Max);
  ~tExtrapolationsFehler() override;
  using tBerechnungsfehler::GetMessage;
  // "%S [%S..%S]" with the message and the bounds.
  void GetMessage(QString& Text) const override;

  std::unique_ptr<tDataValue> Min;
  std::unique_ptr<tDataValue> Max;
};

// A bound as the messages write it: FloatToStrAuto width 8 with 2 decimals, trimmed; a
// missing bound or one that is not dtExtended as the undefined value (dashes).
QString BerechnungsfehlerGrenzeText(const tDataValue* Bound);

// Errors sorted by EfgNr, duplicates allowed (a new one goes before those of its number).
class tSortedFehlerListe : public tSortedWordCollection {
 public:
  tSortedFehlerListe() : tSortedWordCollection(5, 5) { Duplicates = 1; }
  const void* KeyOf(const tStreamable* item) const override;
};

class tBerechnungsFehlerListe : public tStreamable {
 public:
  tBerechnungsFehlerListe() = default;

  // Nothing for nullptr; a hint raises HintCount.
  void Add(std::unique_ptr<tBerechnungsfehler> Error);
  // Frees every error, HintCount 0, CalcNr + 1 (after 32767 again 1).
  void Clear();
  int GetErrorCount() const { return Liste.Count() - HintCount; }
  int GetHintCount() const { return HintCount; }
  int GetCount() const { return Liste.Count(); }
  // 1-based; nullptr for 0 or beyond the count.
  tBerechnungsfehler* GetItem(int i) const;
  // 0 without an entry of that number; 2 when the first such entry is a hint, 1 for an error.
  int FindEFG(uint16_t EfgNr) const;
  uint16_t GetCalcNr() const { return CalcNr; }

  tSortedFehlerListe Liste;
  uint16_t HintCount = 0;
  uint16_t CalcNr = 1;
};
