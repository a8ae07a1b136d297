/*
 * Builds one item per measuring point of the bound point list and keeps them sorted with compare,
 * which reads the current Sortierung on each comparison. SetListe is the entry point; Build frees
 * all items and rebuilds them from the list.
 */
#include "reports/ubmpcollection.h"

#include "study/messpunkt.h"
#include "study/mpliste.h"

void tUbMpCollection::SetListe(tMPListe* liste, bool mitUnterbrechungen) {
  // Only a newly bound, non-null list saves its single times first.
  if (liste != Liste && liste) liste->SaveEZ();
  if (liste == Liste && mitUnterbrechungen == MitUnterbrechungen) {
    Sort();
    return;
  }
  Liste = liste;
  MitUnterbrechungen = mitUnterbrechungen;
  Build();
}

void tUbMpCollection::Build() {
  FreeAll();
  if (!Liste) return;
  // Room for every point at once: growing by the collection's step would move the whole array
  // each few points.
  SetLimit(Liste->Count());
  int32_t laufendeNr = 0;
  int32_t summe = 0;
  for (int i = 1; i <= Liste->Count(); ++i) {
    tMesspunkt* mp = Liste->GetMesspunkt(i);
    if (!mp) continue;
    // Without interruptions, points marked 2 or 3 are skipped; only the chain's remaining point is
    // kept.
    if (!MitUnterbrechungen && mp->GetUBKennung() > 1) continue;
    auto item = std::make_unique<tDumUbMpObj>();
    item->MPPos = i;
    item->LaufendeNr = ++laufendeNr;
    item->AANr = mp->GetAANr();
    if (MitUnterbrechungen) {
      auto* voll = dynamic_cast<tTaluMesspunkt*>(mp);
      item->Dauer = voll ? voll->SavedEZ : Liste->GetEZ(i);
      item->Zeit = mp->FZ;
    } else {
      item->Dauer = Liste->GetEZKette(i);
      summe += item->Dauer;
      // Zeit is the running sum of the chain times, e.g. durations 12 and 30 give times 12 and 42.
      item->Zeit = summe;
    }
    Insert(std::move(item));
  }
  Sort();
}

tDumUbMpObj* tUbMpCollection::GetItem(int i) const {
  if (i < 1 || i > Count()) return nullptr;
  return static_cast<tDumUbMpObj*>(At(i - 1));
}

// The key is the item itself, so compare receives two items.
const void* tUbMpCollection::KeyOf(const tStreamable* item) const { return item; }

int tUbMpCollection::compare(const void* const& k1, const void* const& k2) const {
  const auto* a = static_cast<const tDumUbMpObj*>(k1);
  const auto* b = static_cast<const tDumUbMpObj*>(k2);
  if (Sortierung == sortNachAANr) return a->AANr < b->AANr ? -1 : (a->AANr > b->AANr ? 1 : 0);
  return a->Zeit < b->Zeit ? -1 : (a->Zeit > b->Zeit ? 1 : 0);
}
