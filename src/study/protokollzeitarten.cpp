/*
 * Looks up time-kind codes in a list installed by SetProtokollZAListe, giving empty strings while
 * none is set.
 */
#include "study/protokollzeitarten.h"

#include "masterdata/zaliste.h"

namespace {
const tZAListe* gListe = nullptr;
}

void SetProtokollZAListe(const tZAListe* liste) { gListe = liste; }

QString ProtokollZeitartCode(uint8_t gruppe, int nr, bool code4) {
  if (!gListe) return QString();
  return code4 ? gListe->GetCode4(gruppe, nr) : gListe->GetCode(gruppe, nr);
}
