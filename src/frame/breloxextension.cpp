/*
 * Streams a registry entry as a kind byte followed by the extension string, and maps kind numbers
 * to icon groups by fixed ranges.
 */
#include "frame/breloxextension.h"
#include "base/stream/tvstream.h"

void tBreloxExtension::Store(tTVStream& s) const {
  s.WriteU8(Kind);
  s.WriteStr(Extension);
}

// Reads the fields in the order Store writes them.
void tBreloxExtension::Load(tTVStream& s) {
  Kind = s.ReadU8();
  Extension = s.ReadStr();
}

int32_t GetKindGroup(uint8_t kind) {
  if (kind >= 1 && kind <= 2) return 1;
  if (kind >= 3 && kind <= 4) return 2;
  if (kind >= 5 && kind <= 8) return 3;
  if (kind >= 9 && kind <= 12) return 4;
  if (kind >= 13 && kind <= 14) return 5;
  if (kind == 15) return 6;
  return 0;
}
