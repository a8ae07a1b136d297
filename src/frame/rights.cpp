/*
 * Builds and keeps a user's rights. MakeTableRight maps each of the seventeen single-bit ids to a
 * right class and name, with every sub-right granted. TRights holds these rights sorted by id and
 * AddRight refuses a second right with the same id. Every lookup goes through IndexOfRightID, a
 * linear scan by id. GetRight and GetRightValue create a missing right on demand, so simply asking
 * for a right adds it to the list. CopyMaskedRights picks the rights whose id bits lie inside a
 * mask, without taking ownership of them.
 */
#include "frame/rights.h"

#include "base/lang/languagetexts.h"

namespace {
// The keys are the collection's items; anything that is not a TRight sorts as id 0.
int32_t idOf(const void* key) {
  const auto* r = dynamic_cast<const TRight*>(static_cast<const tStreamable*>(key));
  return r ? r->RightID : 0;
}

std::unique_ptr<TRight> simple(int32_t id, const char* name, const char* label) {
  return MakeStreamable<tSimpleBoolRight>(id, QString::fromUtf8(name), QString::fromUtf8(label));
}
}  // namespace

std::unique_ptr<TRight> MakeTableRight(int32_t id) {
  std::unique_ptr<TRight> r;
  switch (id) {
    case 1: r = MakeStreamable<TBaseLoadStoreRight>(id, GetLanguageText(344)); break;
    case 2: r = MakeStreamable<TBaseLoadStoreRight>(id, GetLanguageText(639)); break;
    case 4: r = MakeStreamable<TBaseLoadStoreRight>(id, GetLanguageText(645)); break;
    case 8: r = MakeStreamable<TBaseLoadStoreRight>(id, GetLanguageText(646)); break;
    case 16: r = MakeStreamable<TBaseLoadStoreRight>(id, GetLanguageText(647)); break;
    case 32: r = MakeStreamable<TBaseLoadStoreRight>(id, GetLanguageText(345)); break;
    case 64: r = MakeStreamable<TBaseLoadStoreRight>(id, QStringLiteral("Studien")); break;
    case 128: r = simple(id, "Ausdrucke", "Aktivieren"); break;
    case 256: r = simple(id, "Grundwerte Leistungsgradvergabe", "Einstellungen änderbar"); break;
    case 512: r = simple(id, "Zeitstudien Leistungsgradvergabe", "Einstellungen änderbar"); break;
    case 1024: r = simple(id, "Grundwerte Studiensteuerung", "Einstellungen änderbar"); break;
    case 2048: r = simple(id, "Zeitstudien Studiensteuerung", "Einstellungen änderbar"); break;
    case 4096: r = simple(id, "Grundwerte Zuschlagsparameter", "Einstellungen änderbar"); break;
    case 8192: r = simple(id, "Zeitstudien Zuschlagsparameter", "Einstellungen änderbar"); break;
    case 16384: r = MakeStreamable<tTALUSettingsRights>(id, QStringLiteral("Sonstige Einstellungen")); break;
    case 32768: r = simple(id, "Datenübernahme vom ZENTRALOG / FENOBAND", "Aktivieren"); break;
    case 65536: r = MakeStreamable<tSearchPathRights>(id, QStringLiteral("Suchpfade")); break;
    default: RaiseUnknownRightID(id);
  }
  // Every sub-right is granted, for example all six ids from 1 to 32 of the settings right. For
  // the two-level rights, granting id 2 also grants id 1.
  for (int i = 0; i < r->GetSubRightCount(); ++i) r->SetSubRightValue(r->GetSubRightID(i), true);
  return r;
}

TRights::TRights() : tSortedCollection(kRightCount, 1) { Duplicates = 1; }

int TRights::compare(const void* const& k1, const void* const& k2) const {
  const int32_t a = idOf(k1), b = idOf(k2);
  return a < b ? -1 : (a > b ? 1 : 0);
}

int TRights::IndexOfRightID(int32_t id) const {
  for (int i = 0; i < Count(); ++i) {
    const TRight* r = RightAt(i);
    if (r && r->RightID == id) return i;
  }
  return -1;
}

bool TRights::AddRight(std::unique_ptr<TRight>&& right) {
  // A nil right or a duplicate id returns false before anything is released, so the caller still
  // owns the right.
  if (!right || IndexOfRightID(right->RightID) >= 0) return false;
  for (int i = 0; i < Count(); ++i)
    if (At(i) == right.get()) return false;
  // Ownership passes to the collection only here, after all the checks have passed.
  std::unique_ptr<tStreamable> slot(right.release());
  return Insert(std::move(slot));
}

TRight* TRights::CreateRight(int32_t id) {
  std::unique_ptr<TRight> r = MakeTableRight(id);
  TRight* result = r.get();
  // The pointer is taken before the move. If AddRight refuses, the right is still owned by r and
  // is destroyed on return, so nullptr is returned instead of a dangling pointer.
  return AddRight(std::move(r)) ? result : nullptr;
}

void TRights::CreateAllRights() {
  // The id doubles from 1 up to 65536, giving seventeen ids, all of which are in MakeTableRight's
  // table.
  for (int32_t id = 1; id <= kHighestRightID; id <<= 1)
    if (IndexOfRightID(id) < 0) CreateRight(id);
}

TRight* TRights::GetRight(int32_t id) {
  const int i = IndexOfRightID(id);
  if (i >= 0) return RightAt(i);
  return CreateRight(id);
}

bool TRights::GetRightValue(int32_t id, int32_t subId) {
  TRight* r = GetRight(id);
  // Returns false when the right could not be added. An unknown id raises ERight from
  // MakeTableRight, and a bad subId raises from the right itself.
  return r && r->GetSubRightValue(subId);
}

std::unique_ptr<tRefCollection> TRights::CopyMaskedRights(int32_t mask) const {
  // The capacity is at least 1 even when the list is empty.
  auto list = std::make_unique<tRefCollection>(Count() > 0 ? Count() : 1, 1);
  for (int i = 0; i < Count(); ++i) {
    TRight* r = RightAt(i);
    // A right is kept only when all its id bits lie inside the mask: mask 3 picks rights 1 and 2
    // but not 4. Id 0 is left out because it would pass any mask.
    if (r && r->RightID != 0 && (r->RightID & mask) == r->RightID) list->Insert(static_cast<tStreamable*>(r));
  }
  return list;
}
