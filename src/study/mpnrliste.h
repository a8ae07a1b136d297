#pragma once
// An ascending list of measuring-point numbers (list positions 1..32767), two numbers packed
// per 32-bit item: number 2k-1 in the low and number 2k in the high 16 bits of item k. A
// high half of 0 in the last item is an empty place. Stored as the item collection (count,
// limit, delta, then the items); it has no class id of its own.
#include <cstdint>

#include "base/collections/itemcollection.h"

class tMPNrListe : public tItemCollection {
 public:
  tMPNrListe(int aLimit = 10, int aDelta = 10) : tItemCollection(aLimit, aDelta) {}
  explicit tMPNrListe(LoadingTag t) : tItemCollection(t) {}

  // Two per item, less one when the last item's high half is empty.
  int GetAnzahl() const;
  // The i-th number (1-based); 0 outside 1..GetAnzahl.
  uint16_t GetNr(int i) const;
  // Scans from the last entry down to the first one not above nr: true and its position
  // when it equals nr, else false and the position where nr belongs.
  bool Find(uint16_t nr, int& position) const;
  // Inserts nr at the 1-based position (1..GetAnzahl + 1), moving later entries up by one.
  void InsertAt(int position, uint16_t nr);
  // Inserts nr at its place unless it is there already.
  void Add(uint16_t nr);

 private:
  void SetNr(int i, uint16_t nr);
  // The i-th number, i within 1..GetAnzahl.
  uint16_t NrAt(int i) const;
};
