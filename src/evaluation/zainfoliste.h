#pragma once
// The time-kind analysis of a work place: one line per sequence-text code (or per section of
// an uncoded text) with its observed time and that time's shares of its time-kind group and
// of the whole working time AZ. Built on demand, never stored.
#include <QString>
#include <cstdint>
#include <memory>

#include "base/collections/collection.h"

class tZeitstudie;

class tZAInfo : public tStreamable {
 public:
  tZAInfo(const QString& code, const QString& text, long double summe, long double anteilGruppe,
          long double anteilAZ)
      : Code(code), Text(text), Summe(summe), AnteilGruppe(anteilGruppe), AnteilAZ(anteilAZ) {}

  const QString& GetCode() const { return Code; }
  const QString& GetText() const { return Text; }
  long double GetSumme() const { return Summe; }            // HM
  long double GetAnteilGruppe() const { return AnteilGruppe; }  // percent of the group total
  long double GetAnteilAZ() const { return AnteilAZ; }          // percent of AZ

 private:
  QString Code;
  QString Text;
  long double Summe;
  long double AnteilGruppe;
  long double AnteilAZ;
};

// Owns its lines, in the order they were added.
class tZAInfoliste : public tCollection {
 public:
  tZAInfoliste() : tCollection(10, 10) {}

  // The 1-based line; nullptr outside the list.
  tZAInfo* GetInfo(int i) const;
  // Whether a line has the code (both trimmed, exact case).
  bool HasCode(const QString& code) const;
  long double GetSumme() const;
  long double GetAnteilAZSumme() const;
};

// The lines of the work place at the 1-based position for the time kinds whose class is in
// `classMask` (bit n for class n, 0..31); `groupTotal` is the sum of that group and `total`
// AZ (both from GetZAGruppenSummen). Sections with the same code are merged into the line of
// the first; the class test is made on that first section only. Empty for a work place
// without sections, a study without its own sequence texts, or a group total not above 0.
std::unique_ptr<tZAInfoliste> CreateZAInfoliste(tZeitstudie& study, uint16_t apPos, uint32_t classMask,
                                                long double groupTotal, long double total);
