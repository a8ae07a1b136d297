#pragma once
// The fault texts: text n names fault-mark number n of a measuring point. They come from the
// file TALU.STR in the program folder, an object stream that holds the fields of an
// unsorted short-string collection (count, limit, delta, the texts) without a class id.
// One global list, loaded by the main window at start and freed at shutdown.
#include <QString>

#include "base/collections/stringcollection.h"

inline constexpr const char* kStoerungsTexteDatei = "TALU.STR";

class tStoerungsTexte : public tStrUnsortedCollection {
 public:
  tStoerungsTexte(int aLimit, int aDelta) : tStrUnsortedCollection(aLimit, aDelta) {}
  explicit tStoerungsTexte(LoadingTag t) : tStrUnsortedCollection(t) {}

  // Text nr without leading and trailing blanks; empty outside 1..Count.
  QString GetText(int nr) const;
};

// Loads TALU.STR of the program folder into the global list. A damaged file shows text
// 2630, the status and text 2631 and keeps the list as it was. Afterwards there is always a
// list, and an empty one holds the single text "ungültig".
void LoadStoerungsTexte();
// The global list; nullptr before the first load.
tStoerungsTexte* StoerungsTexte();
void FreeStoerungsTexte();
