/*
 * Builds the error texts for damaged references and keeps, per thread, the chains of records that
 * a piece of work is following. KreisMeldung and FremdeNummerMeldung write the first sentence and
 * append the caller's consequence. The Melde functions append the "not read" consequence and show
 * the result. tVerweiskette pushes its record onto the chain of its kind when constructed and pops
 * it when destroyed, so instances must end in the reverse order of their making.
 */
#include "masterdata/kalk/kreisverweis.h"

#include <QStringList>
#include <array>
#include <utility>
#include <vector>

#include "base/lang/messages.h"

QString KreisMeldung(const QList<int32_t>& Ring, const QString& Folge) {
  // A ring of one record has no path to print, so it gets its own sentence.
  if (Ring.size() == 1)
    return QStringLiteral("Der Datensatz %1 verweist auf sich selbst. ").arg(Ring.first()) + Folge;
  QStringList nummern;
  for (int32_t nr : Ring) nummern << QString::number(nr);
  // The first number is repeated to close the ring in the text: Ring {12, 15} gives "12 -> 15 ->
  // 12".
  if (!Ring.isEmpty()) nummern << QString::number(Ring.first());
  return QStringLiteral("Die Datensätze %1 verweisen im Kreis aufeinander. ").arg(nummern.join(QStringLiteral(" -> "))) +
         Folge;
}

void MeldeKreisBeimLesen(const QList<int32_t>& Ring) {
  if (Ring.isEmpty()) return;
  // For {12, 15} the entry that closes the ring is the reference of 15 to 12, and that is the one
  // reported as not read.
  ShowError(KreisMeldung(Ring, Ring.size() == 1 ? QStringLiteral("Der Verweis wurde nicht gelesen.")
                                                : QStringLiteral("Der Verweis von %1 auf %2 wurde nicht gelesen.")
                                                      .arg(QString::number(Ring.last()), QString::number(Ring.first()))));
}

namespace {

// "Der Verweis von 15 auf 12 wurde nicht gelesen.", or without a stored record that names it
// (a container not stored yet) "Der Verweis auf 12 wurde nicht gelesen."
QString NichtGelesen(int32_t Nr, int32_t Von) {
  if (Von <= 0) return QStringLiteral("Der Verweis auf %1 wurde nicht gelesen.").arg(Nr);
  return QStringLiteral("Der Verweis von %1 auf %2 wurde nicht gelesen.").arg(Von).arg(Nr);
}

}  // namespace

QString FremdeNummerMeldung(int32_t Gespeichert, int32_t Getragen, const QString& Folge) {
  return QStringLiteral("Der unter der Nummer %1 gespeicherte Datensatz trägt die Nummer %2. ")
             .arg(Gespeichert)
             .arg(Getragen) +
         Folge;
}

void MeldeFremdeNummerBeimLesen(int32_t Nr, int32_t Getragen, int32_t Von) {
  ShowError(FremdeNummerMeldung(Nr, Getragen, NichtGelesen(Nr, Von)));
}

void MeldeMehrfachBeimLesen(int32_t Nr, int32_t Von) {
  ShowError(QStringLiteral("Der Datensatz %1 wird mehrfach genannt. ").arg(Nr) + NichtGelesen(Nr, Von));
}

namespace {

using tKette = std::vector<std::pair<const tObjectDatenbank*, int32_t>>;

tKette& Kette(tVerweiskette::tArt Art) {
  // One chain per kind keeps a deletion and a master-data update on the same thread from seeing
  // each other's records, and thread_local keeps threads apart.
  thread_local std::array<tKette, tVerweiskette::kArten> ketten;
  return ketten[static_cast<size_t>(Art)];
}

}  // namespace

tVerweiskette::tVerweiskette(tArt Art, const tObjectDatenbank* Db, int32_t Nr) : Art_(Art) {
  if (Nr <= 0) return;
  tKette& kette = Kette(Art);
  for (size_t i = 0; i < kette.size(); ++i) {
    // A match needs both the same database and the same number.
    if (kette[i] != std::make_pair(Db, Nr)) continue;
    // Ring takes the entries from the first occurrence to the end, keeping only those of the same
    // database: chain (Db,12),(Db,15) and a new (Db,12) give Ring {12, 15}.
    for (size_t k = i; k < kette.size(); ++k)
      if (kette[k].first == Db) Ring_ << kette[k].second;
    // The record is not entered, so Eingetragen stays false and the destructor pops nothing.
    return;
  }
  kette.emplace_back(Db, Nr);
  Eingetragen = true;
}

tVerweiskette::~tVerweiskette() {
  // pop_back removes the chain's last entry, which is this one only while instances end in reverse
  // order of their making.
  if (Eingetragen) Kette(Art_).pop_back();
}
