#pragma once
// The calculation errors of the time-formula kinds: they name their formula kind in the error
// text ("Tombelformel", "Vortransformation", "Allgemeine Formel"); the pre-transformation
// error names its X number in place of the influence factor. None of them is stored.
#include <cstdint>

#include "masterdata/kalk/berechnungsfehler.h"

// An error of a TOMBEL term (an error, unless IsHint says otherwise).
class tPFormelFehler : public tBerechnungsfehler {
 public:
  tPFormelFehler(uint16_t Code, uint16_t EfgNr, int16_t VariablenNr, bool IsHint);
  void GetFormelArt(QString& Text) const override;
  int16_t VariablenNr = 0;
};

// An error of a pre-transformation: "X-Nr " XNr ": " in place of the EFG text; EfgNr is 0.
class tVortransFehler : public tBerechnungsfehler {
 public:
  tVortransFehler(uint16_t Code, int16_t XNr, bool IsHint);
  void GetFormelArt(QString& Text) const override;
  void GetEFGText(QString& Text) const override;
  int16_t XNr = 0;
};

class tAFormelFehler : public tBerechnungsfehler {
 public:
  using tBerechnungsfehler::tBerechnungsfehler;
  void GetFormelArt(QString& Text) const override;
};

// A missing value of the general formula's input EfgNr: code 100, a hint.
class tAFormelEFGFehler : public tAFormelFehler {
 public:
  explicit tAFormelEFGFehler(uint16_t EfgNr);
};

// A compile error (code 1 or 2 with the text position) or a run error (position 0).
class tAFormelBerechnungsFehler : public tAFormelFehler {
 public:
  tAFormelBerechnungsFehler(uint16_t Code, int16_t Position);
  int16_t Position = 0;
};
