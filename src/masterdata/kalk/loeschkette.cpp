/*
 * Enters a record into its thread's deletion chain and refuses, with an exception naming the ring,
 * a deletion already under way.
 */
#include "masterdata/kalk/loeschkette.h"

#include <QString>

#include "base/stream/exceptions.h"

tLoeschkette::tLoeschkette(const tObjectDatenbank* Db, int32_t Nr, const char* Routine)
    : Kette(tVerweiskette::Loeschen, Db, Nr) {
  if (!Kette.Ring().isEmpty())
    throw EDevException(KreisMeldung(Kette.Ring(), QStringLiteral("Es wurde nichts gelöscht.")),
                        QString::fromLatin1(Routine));
}
