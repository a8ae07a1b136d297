#pragma once
// The chronology's list of measuring points: one item per point taken from a work place's
// point list, with its running number, duration and time, sorted stably by section number
// or by time. Points with interruption marks 2 and 3 are left out without interruptions,
// and each remaining point then shows the single time of its interruption chain.
#include <cstdint>

#include "base/collections/collection.h"

class tMPListe;

class tDumUbMpObj : public tStreamable {
 public:
  int32_t MPPos = 0;        // 1-based position in the work place's point list
  int32_t LaufendeNr = 0;   // 1-based among the points taken, in list order
  int32_t Dauer = 0;        // HM
  int32_t Zeit = 0;         // HM
  uint16_t AANr = 0;
};

class tUbMpCollection : public tCollection {
 public:
  enum tSortierung : uint8_t { sortNachAANr, sortNachZeit };

  tUbMpCollection() : tCollection(10, 5) {}

  // Takes the list (not owned) and builds the items; a list other than the stored one first
  // keeps each point's current single time (tMPListe.SaveEZ). Unchanged list and flag: only
  // sorts again.
  void SetListe(tMPListe* liste, bool mitUnterbrechungen);
  void Build();
  void SetSortierung(tSortierung s) { Sortierung = s; }
  tSortierung GetSortierung() const { return Sortierung; }
  tDumUbMpObj* GetItem(int i) const;  // 1-based; nullptr outside

  const void* KeyOf(const tStreamable* item) const override;
  int compare(const void* const& k1, const void* const& k2) const override;

 private:
  tMPListe* Liste = nullptr;
  bool MitUnterbrechungen = false;
  tSortierung Sortierung = sortNachZeit;
};
