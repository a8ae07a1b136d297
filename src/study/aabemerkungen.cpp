/*
 * Remark numbers count from 1, the collection's entries from 0.
 */
#include "study/aabemerkungen.h"

QString tAABemerkungen::GetBemerkung(int nr) const {
  if (nr < 1 || nr > Count()) return QString();
  return At(nr - 1);
}
