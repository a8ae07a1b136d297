#include "study/mpnrliste.h"

// Loading a study adds every point to the lists of its sections: the items are read here
// directly, without the checked accessors of the item collection.
namespace {
uint16_t LoWord(int32_t v) { return static_cast<uint16_t>(static_cast<uint32_t>(v)); }
uint16_t HiWord(int32_t v) { return static_cast<uint16_t>(static_cast<uint32_t>(v) >> 16); }
}  // namespace

int tMPNrListe::GetAnzahl() const {
  const int items = Count();
  if (items == 0) return 0;
  return 2 * items - (HiWord(SlotAt(items - 1)) == 0 ? 1 : 0);
}

uint16_t tMPNrListe::GetNr(int i) const {
  if (i < 1 || i > GetAnzahl()) return 0;
  return NrAt(i);
}

uint16_t tMPNrListe::NrAt(int i) const {
  const int32_t item = SlotAt((i - 1) / 2);
  return (i % 2) ? LoWord(item) : HiWord(item);
}

void tMPNrListe::SetNr(int i, uint16_t nr) {
  const int item = (i - 1) / 2;
  if (i % 2)
    SetLoWord(item, nr);
  else
    SetHiWord(item, nr);
}

bool tMPNrListe::Find(uint16_t nr, int& position) const {
  int i = GetAnzahl();
  while (i >= 1 && NrAt(i) > nr) --i;
  if (i >= 1 && NrAt(i) == nr) {
    position = i;
    return true;
  }
  position = i + 1;
  return false;
}

void tMPNrListe::InsertAt(int position, uint16_t nr) {
  const int n = GetAnzahl();
  if (position < 1 || position > n + 1) return;
  if (n == 2 * Count()) {
    const int before = Count();
    AddWords(0, 0);
    if (Count() == before) return;  // the collection is full
  }
  for (int i = n; i >= position; --i) SetNr(i + 1, NrAt(i));
  SetNr(position, nr);
}

void tMPNrListe::Add(uint16_t nr) {
  int pos = 0;
  if (!Find(nr, pos)) InsertAt(pos, nr);
}
