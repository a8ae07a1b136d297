#pragma once
// The shares of the time kinds of one group in the evaluated time: a time-kind list of its
// own whose entries are copies of the programme's time kinds with an evaluation sum above
// 0, ordered by descending sum, the small ones merged into one rest entry. Not stored.
//
// Also the conversion of time-kind numbers of the oldest study files into the numbering of
// the human group.
#include <cstdint>

#include "masterdata/zaliste.h"

class tZaAnteilCollection : public tZAListe {
 public:
  // Empty lists; Summe is the total of the group's sums that take part (class 0 only with
  // alleZeitarten), read from the programme's time-kind list.
  tZaAnteilCollection(uint8_t gruppe, bool alleZeitarten);

  // Rebuilds the list of the group: every kind that takes part, by descending sum (among
  // equal sums the later kind first); from the first entry below `minimum` or from position
  // `maximum` on, two or more entries are merged into the rest entry (code " ", class 0,
  // language text 1375).
  void BuildAnteile(uint8_t gruppe, uint16_t maximum, double minimum);

  uint8_t AlleZeitarten = 0;
  float Summe = 0;
};

// 1 and 2 stay, 3..11 one less, 12 -> 13, 13 -> 17, 14 -> 18, 15 -> 3, 16 -> 8, any other
// number 19.
uint8_t ConvertZANrAlt(uint8_t nr);
