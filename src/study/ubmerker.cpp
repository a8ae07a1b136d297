/*
 * Snapshot and copy logic of the interruption markers. Save keeps a copy made by the subclass's
 * Copy, and Restore writes it back through the virtual CopyTo. CopyTo copies the base fields, and
 * the entries or list only when the target has the same subclass. The single marker keeps up to
 * five point/AA pairs in a fixed array. The multi marker keeps its pairs as items of a list.
 */
#include "study/ubmerker.h"

void tUBInfo::Save(uint16_t wert) {
  // The copy is taken before Wert changes, so Restore brings back the old value. The copy's own
  // Saved is empty, so only one level can be restored.
  Saved = Copy();
  Wert = wert;
}

void tUBInfo::Restore() {
  if (!Saved) return;
  // Moving the copy out drops it, so a second Restore does nothing.
  std::unique_ptr<tUBInfo> saved = std::move(Saved);
  saved->CopyTo(*this);
}

void tUBInfo::CopyTo(tUBInfo& other) const {
  other.Zustand = Zustand;
  other.Byte2 = Byte2;
  other.Wert = Wert;
}

void tUBMerker::CopyTo(tUBInfo& other) const {
  tUBInfo::CopyTo(other);
  if (auto* m = dynamic_cast<tUBMerker*>(&other)) {
    m->Eintraege = Eintraege;
    m->Anzahl = Anzahl;
  }
}

std::unique_ptr<tUBInfo> tUBMerker::Copy() const {
  auto c = std::make_unique<tUBMerker>();
  CopyTo(*c);
  return c;
}

int tUBMerker::GetAnzahl() const {
  // For example, three entries while returning into an interrupted sequence count as 2.
  return Zustand == kUBZustandRueckkehr && Anzahl > 0 ? Anzahl - 1 : Anzahl;
}

uint16_t tUBMerker::GetMPNr(int i) const {
  if (i < 1 || i > GetAnzahl()) return 0;
  return Eintraege[static_cast<size_t>(i - 1)].MPNr;
}

uint16_t tUBMerker::GetLetzteAANr() const {
  // This uses the raw count, so the last entry counts even while returning.
  return Anzahl > 0 ? Eintraege[static_cast<size_t>(Anzahl - 1)].AANr : 0;
}

void tUBMerker::Add(uint16_t mpNr, uint16_t aaNr) {
  // Entries beyond five are ignored.
  if (Anzahl >= kMaxEintraege) return;
  Eintraege[static_cast<size_t>(Anzahl)].MPNr = mpNr;
  Eintraege[static_cast<size_t>(Anzahl)].AANr = aaNr;
  ++Anzahl;
}

void tUBMultiMerker::CopyTo(tUBInfo& other) const {
  tUBInfo::CopyTo(other);
  if (auto* m = dynamic_cast<tUBMultiMerker*>(&other)) {
    // The target list is emptied first, so the copy replaces its items rather than adding to them.
    m->Liste.FreeAll();
    for (int i = 0; i < Liste.Count(); ++i) m->Liste.AddInteger(Liste.GetInteger(i));
  }
}

std::unique_ptr<tUBInfo> tUBMultiMerker::Copy() const {
  auto c = std::make_unique<tUBMultiMerker>();
  CopyTo(*c);
  return c;
}

bool tUBMultiMerker::HasAANr(uint16_t aaNr) const {
  for (int i = 0; i < Liste.Count(); ++i)
    if (Liste.GetHiWord(i) == aaNr) return true;
  return false;
}
