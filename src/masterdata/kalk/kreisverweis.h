#pragma once
// Records whose lists or references name each other in a ring (A names B, B names A, or
// longer). Such records come only from damaged files; following them would nest without end.
// Deleting a record of a ring ends in an error (masterdata/kalk/loeschkette.h); reading,
// computing and updating from the masters pass over the entry that closes the ring and say so
// once, in the same words.
#include <QList>
#include <QString>
#include <cstdint>

class tObjectDatenbank;

// "Die Datensätze 12 -> 15 -> 12 verweisen im Kreis aufeinander." and Folge after a blank.
// Ring holds the record numbers from the first round to the last, which names the first
// again (the first is not repeated in Ring). A ring of one record: "Der Datensatz 12 verweist
// auf sich selbst." and Folge.
QString KreisMeldung(const QList<int32_t>& Ring, const QString& Folge);

// Shows (as an error) that the reference of Ring's last record to its first was not read.
void MeldeKreisBeimLesen(const QList<int32_t>& Ring);

// Other damage of the same kind: a list names a record a second time, or the record stored
// under a number carries another number in its header (a copy of another record). Following
// either would read records again and again; each is passed over and said once, in the words
// of the rings.
// "Der unter der Nummer 7 gespeicherte Datensatz trägt die Nummer 6. " and Folge.
QString FremdeNummerMeldung(int32_t Gespeichert, int32_t Getragen, const QString& Folge);
// Shows (as an error) that the reference of record Von to Nr was not read: the record stored
// under Nr carries the number Getragen.
void MeldeFremdeNummerBeimLesen(int32_t Nr, int32_t Getragen, int32_t Von);
// Shows (as an error) that the reference of record Von to Nr was not read, Nr being read
// already through another reference.
void MeldeMehrfachBeimLesen(int32_t Nr, int32_t Von);

// The records a piece of work is following on this thread (one chain for each kind of work,
// Art): each enters while its part of the work runs. A record already in the chain is not
// entered again; Ring() then holds the chain's records of Db from it onwards.
class tVerweiskette {
 public:
  enum tArt { Loeschen, Stammdatenabgleich, kArten };
  // Numbers of 0 and below are no stored records and are not entered.
  tVerweiskette(tArt Art, const tObjectDatenbank* Db, int32_t Nr);
  ~tVerweiskette();
  tVerweiskette(const tVerweiskette&) = delete;
  tVerweiskette& operator=(const tVerweiskette&) = delete;

  // Empty unless the record was already in the chain.
  const QList<int32_t>& Ring() const { return Ring_; }

 private:
  tArt Art_;
  bool Eingetragen = false;
  QList<int32_t> Ring_;
};
