#pragma once
// The remark texts of a study, in insertion order, addressed by their 1-based remark number
// (the BemerkungNr of points and sections). Stored as the short-string collection.
#include <QString>

#include "base/collections/stringcollection.h"

class tAABemerkungen : public tStrUnsortedCollection {
 public:
  tAABemerkungen(int aLimit = 10, int aDelta = 10) : tStrUnsortedCollection(aLimit, aDelta) {}
  explicit tAABemerkungen(LoadingTag t) : tStrUnsortedCollection(t) {}

  // The text of remark nr; empty outside 1..Count.
  QString GetBemerkung(int nr) const;
};
