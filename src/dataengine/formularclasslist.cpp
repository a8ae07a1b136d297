#include "dataengine/formularclasslist.h"

const void* tFormularClassList::KeyOf(const tStreamable* item) const {
  auto* c = dynamic_cast<const tFormularClassItem*>(item);
  return c ? &c->FormularClassNo() : nullptr;
}

tStreamable* tFormularClassList::FindClass(uint16_t classNo) const {
  int i = 0;
  if (!search(&classNo, i)) return nullptr;
  return At(i);
}

void tFormularClassList::InitAfterLoad() {
  for (int i = 0; i < Count(); ++i)
    if (auto* c = dynamic_cast<tFormularClassItem*>(At(i))) c->InitAfterLoad();
}
