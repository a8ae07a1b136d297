#pragma once
// TOMBEL pre-transformations: numbered formulas of the formula language that combine
// influence-factor values into one X value, and the X values that a calculation hands to the
// regression terms.
//
// A pre-transformation formula names a factor as E followed by its EFG number (E1, E2, ...) or
// by the factor's code (upper case only: the name is upper-cased, the code compared as it is).
//
// Stored: tVortransformation (30116) XNr 2 bytes, Text as a short string;
// tVortransformationen (30117) the sorted-collection layout with the pre-transformations.
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "base/collections/collection.h"
#include "masterdata/formula/formel.h"

class tEFGWertListe;
class tBerechnungsFehlerListe;

inline constexpr uint16_t kVortransformationClassID = 30116;
inline constexpr uint16_t kVortransformationenClassID = 30117;

struct tXWert {
  int16_t Nr = 0;
  long double Value = 0;
};

// X values sorted by Nr. Mode 0: results of pre-transformations (Nr = X number); Mode 1: the
// influence-factor values themselves (Nr = EFG number). Not stored.
class tXWerte {
 public:
  explicit tXWerte(int32_t Mode) : Mode(Mode) {}
  // Inserts after any value of the same number.
  void Add(int16_t Nr, long double Value);
  int Count() const { return static_cast<int>(Items.size()); }
  const tXWert& At(int i) const { return Items[static_cast<size_t>(i)]; }

  std::vector<tXWert> Items;
  int32_t Mode = 0;
};

// A pre-transformation formula over a values list (or none).
class tVortransFormel : public tFormel {
 public:
  explicit tVortransFormel(const tEFGWertListe* Values) : tFormel(ftReal), Values(Values) {}
  std::unique_ptr<tFormel> FindVariable(const QString& name, const QString& text, int& pos,
                                        uint16_t typeMask, int& error, int& errPos) override;
  const tEFGWertListe* Values;  // not owned
};

// The value of influence factor EfgNr in the list as a number; 0 and error 1006 without it.
class tVortransVariable : public tFormel {
 public:
  tVortransVariable(int32_t EfgNr, const tEFGWertListe* Values)
      : tFormel(ftReal, 1), EfgNr(EfgNr), Values(Values) {}
  void Evaluate(tFormelWert& buffer, uint16_t& resultType, int& error) override;
  int32_t EfgNr = 0;
  const tEFGWertListe* Values;  // not owned
};

class tVortransformation : public tStreamable {
 public:
  tVortransformation(int16_t XNr, const QString& Text);
  explicit tVortransformation(LoadingTag t);
  ~tVortransformation() override;

  uint16_t GetClassID() const override { return kVortransformationClassID; }
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;

  void GetText(QString& text) const { text = Text; }
  // A new formula over Values with Text compiled into it; a compile error is not reported
  // here (the formula then evaluates with an error).
  void Compile(const tEFGWertListe* Values);
  // The formula's value; an error adds a tVortransFehler with the formula's error code and
  // the value is then 0.
  long double Evaluate(tBerechnungsFehlerListe* Errors);

  int16_t XNr = 0;
  QString Text;
  std::unique_ptr<tVortransFormel> Formula;
};

class tVortransformationen : public tSortedWordCollection {
 public:
  tVortransformationen() : tSortedWordCollection(5, 5) {}
  explicit tVortransformationen(LoadingTag t) : tSortedWordCollection(t) {}

  uint16_t GetClassID() const override { return kVortransformationenClassID; }
  const void* KeyOf(const tStreamable* item) const override;

  tVortransformation* GetItem(int i) const { return AtAs<tVortransformation>(i); }
  // Keeps the list and compiles every pre-transformation over it, in XNr order.
  void SetValues(const tEFGWertListe* V);
  // Frees all pre-transformations and marks the list modified (nothing when it is empty).
  void Clear();

  const tEFGWertListe* Values = nullptr;  // not owned, not stored
};

// The X values of one calculation; raises "Keine Einflußgrößenwerte vorhanden." without a
// values list.
std::unique_ptr<tXWerte> ComputeXValues(const tVortransformationen& Vortransformationen,
                                        tBerechnungsFehlerListe* Errors);
