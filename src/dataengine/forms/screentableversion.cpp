/*
 * Saves and restores a list view's own fields, then the version layout, and passes field-path
 * updates on to its columns. Store and Load use the same field order and widths, and each calls
 * the base class last, so the version layout always follows the nine fields in the stream.
 */
#include "dataengine/forms/screentableversion.h"

#include "dataengine/forms/formularobject.h"
#include "base/stream/tvstream.h"

void tScreenTableVersion::Store(tTVStream& s) const {
  s.WriteU8(A);
  s.WriteU8(B);
  s.WriteU8(C);
  s.WriteStr(D);
  s.WriteU16(E);
  s.WriteStr(F);
  s.WriteU16(G);
  s.WriteU8(H);
  s.WriteU16(I);
  // The base layout must follow I, because Load reads the fields back in this order before handing
  // the stream on.
  tFormularVersion::Store(s);
}

void tScreenTableVersion::Load(tTVStream& s) {
  A = s.ReadU8();
  B = s.ReadU8();
  C = s.ReadU8();
  D = s.ReadStr();
  E = s.ReadU16();
  F = s.ReadStr();
  G = s.ReadU16();
  H = s.ReadU8();
  I = s.ReadU16();
  tFormularVersion::Load(s);
}

void tScreenTableVersion::RefreshFieldPaths() {
  // Only objects that are tFormularObjectEx take part; any other layout object is skipped.
  for (int i = 0; i < Count(); ++i)
    if (auto* o = dynamic_cast<tFormularObjectEx*>(At(i))) o->RefreshFieldPath();
}

bool tScreenTableVersion::ReplaceFieldID(uint32_t oldID, uint32_t newID) {
  bool any = false;
  // There is no early exit, so every column gets the replacement; the result is true if at least
  // one column reported a change.
  for (int i = 0; i < Count(); ++i)
    if (auto* o = dynamic_cast<tFormularObjectEx*>(At(i)))
      if (o->ReplaceFieldID(oldID, newID)) any = true;
  return any;
}
