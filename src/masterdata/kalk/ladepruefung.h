#pragma once
// Checks of what a stored calculation record held. A damaged record can hold objects of any
// registered class where a list expects its entries, or end early; such a record must fail to
// load with the stream's status instead of handing foreign objects or zeros to the code.
#include <cstdint>

#include "base/stream/tvstream.h"

namespace ladepruefung {

// The stream gets a read error naming ClassID, unless it already has an error.
inline void Beschaedigt(tTVStream& s, uint16_t ClassID) {
  if (s.GetStatus() == 0) s.SetError(streamstatus::ReadError, ClassID);
}

// Every item of the just loaded collection C must be a T (nil is not): otherwise the stream
// gets a read error naming ClassID. A collection whose stream has an error, this one or an
// earlier one, keeps no items.
template <class T, class C>
void NurEintraege(C& Collection, tTVStream& s, uint16_t ClassID) {
  for (int i = 0; i < Collection.Count() && s.GetStatus() == 0; ++i)
    if (!dynamic_cast<T*>(Collection.At(i))) Beschaedigt(s, ClassID);
  if (s.GetStatus() != 0) Collection.FreeAll();
}

// Whether the stream still holds N bytes. A read past the end of a memory stream delivers fewer
// bytes and sets no status, so a record cut short would load with zeros; asked before the last
// fixed field of a stored form, this catches a cut anywhere before that field and gives the
// stream a read error naming ClassID.
inline bool Rest(tTVStream& s, int N, uint16_t ClassID) {
  if (s.GetStatus() == 0 && s.GetSize() - s.GetPosition() < N) Beschaedigt(s, ClassID);
  return s.GetStatus() == 0;
}

}  // namespace ladepruefung
