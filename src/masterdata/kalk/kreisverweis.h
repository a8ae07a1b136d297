#pragma once
// Records whose lists name each other in a ring (A names B, B names A, or longer). Such lists
// come only from damaged files; following them would nest without end. Deleting a record of
// a ring ends in an error (masterdata/kalk/loeschkette.h); reading and computing pass over the
// entry that closes the ring and say so once, in the same words.
#include <QList>
#include <QString>
#include <cstdint>

// "Die Datensätze 12 -> 15 -> 12 verweisen im Kreis aufeinander." and Folge after a blank.
// Ring holds the record numbers from the first round to the last, which names the first
// again (the first is not repeated in Ring).
QString KreisMeldung(const QList<int32_t>& Ring, const QString& Folge);

// Shows (as an error) that the entry of Ring's last record that names its first was not read.
// A ring of one record (a record naming itself) is shown nothing: it is no ring of records.
void MeldeKreisBeimLesen(const QList<int32_t>& Ring);
