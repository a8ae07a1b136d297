#include "study/mpnrliste.h"

int tMPNrListe::GetAnzahl() const {
  const int items = Count();
  if (items == 0) return 0;
  return 2 * items - (GetHiWord(items - 1) == 0 ? 1 : 0);
}

uint16_t tMPNrListe::GetNr(int i) const {
  if (i < 1 || i > GetAnzahl()) return 0;
  const int item = (i - 1) / 2;
  return (i % 2) ? GetLoWord(item) : GetHiWord(item);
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
  while (i >= 1 && GetNr(i) > nr) --i;
  if (i >= 1 && GetNr(i) == nr) {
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
  for (int i = n; i >= position; --i) SetNr(i + 1, GetNr(i));
  SetNr(position, nr);
}

void tMPNrListe::Add(uint16_t nr) {
  int pos = 0;
  if (!Find(nr, pos)) InsertAt(pos, nr);
}
