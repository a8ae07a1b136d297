/*
 * Each range holds a non-owning link to the range before it and takes its lower limit from it. The
 * links are not stored: Add sets the link when appending, and Relink rebuilds all links after Load
 * and Assign. Under preset 3 the list always holds the two fixed ranges, and Add and Assign cannot
 * change it. FindZuschlag scans the ranges in list order.
 */
#include "masterdata/loadingscopes.h"

#include "base/stream/exceptions.h"
#include "base/stream/finitefloat.h"
#include "masterdata/stammappaccess.h"
#include "base/stream/tvstream.h"

namespace {
// New lists start with room for 10 items and grow by 5.
constexpr int kBereicheLimit = 10;
constexpr int kBereicheDelta = 5;

std::unique_ptr<tCollection> NewBereiche() {
  return std::make_unique<tCollection>(kBereicheLimit, kBereicheDelta);
}
}  // namespace

// ---------------------------------------------------------------- tLoadingScope

tLoadingScope::tLoadingScope(const tLoadingScope* other) {
  if (!other)
    throw EDevException(QStringLiteral("Ungültige Tarifbereichsinstanz."), QStringLiteral("tLoadingScope.Create"));
  ObereGrenze = other->ObereGrenze;
  Zuschlag = other->Zuschlag;
}

std::unique_ptr<tLoadingScope> tLoadingScope::CreateGrenze(long double obereGrenze, long double zuschlag) {
  auto r = std::make_unique<tLoadingScope>();
  r->ObereGrenze = obereGrenze;
  r->Zuschlag = zuschlag;
  return r;
}

void tLoadingScope::Store(tTVStream& s) const {
  // The flag byte is always 1 when writing, so Load reads both numbers back.
  s.WriteU8(1);
  s.WriteExtended(ObereGrenze);
  s.WriteExtended(Zuschlag);
}

void tLoadingScope::Load(tTVStream& s) {
  // Flag 0 leaves limit and surcharge as they are, which is 0 for a newly made range.
  if (s.ReadU8() == 0) return;
  // A limit or surcharge that is no number would make every surcharge of the range NaN: it
  // fails the read.
  ObereGrenze = ReadFiniteExtended(s, kStreamFehlerKeineZahlZuschlag);
  Zuschlag = ReadFiniteExtended(s, kStreamFehlerKeineZahlZuschlag);
}

QString tLoadingScope::GetClassCaption() const { return QStringLiteral("Tarifzuschlagsbereich"); }

void tLoadingScope::Assign(const tLoadingScope* other) {
  if (!other)
    throw EDevException(QStringLiteral("Ungültiger Tarifbereichinstanz."), QStringLiteral("tLoadingScope.Assign"));
  ObereGrenze = other->ObereGrenze;
  Zuschlag = other->Zuschlag;
  // Without a predecessor the lower limit reads as 0 until Relink runs.
  Vorgaenger = nullptr;
}

// The first range starts at 0. With upper limits 50 and 100, the second range's lower limit is 50.
long double tLoadingScope::GetUntereGrenze() const { return Vorgaenger ? Vorgaenger->ObereGrenze : 0; }

bool tLoadingScope::IsEqual(const tLoadingScope* other) const {
  // Lower limits are part of the comparison, so two equal ranges also need predecessors with equal
  // upper limits.
  return other && GetUntereGrenze() == other->GetUntereGrenze() && ObereGrenze == other->ObereGrenze &&
         Zuschlag == other->Zuschlag;
}

// ---------------------------------------------------------------- tLoadingScopes

tLoadingScopes::tLoadingScopes() : Bereiche(NewBereiche()) {
  if (IsEditionVariant3()) SetPresetRanges();
}

tLoadingScopes::tLoadingScopes(LoadingTag t) : tStreamable(t), Bereiche(NewBereiche()) {}

void tLoadingScopes::Store(tTVStream& s) const {
  s.WriteU8(1);
  s.Put(Bereiche.get());
}

void tLoadingScopes::Load(tTVStream& s) {
  // Reset first, so flag 0 or a stored object that is not a collection gives an empty list.
  Bereiche = NewBereiche();
  if (s.ReadU8() == 0) return;
  auto obj = s.Get();
  if (auto* c = dynamic_cast<tCollection*>(obj.get())) {
    // The list keeps the stored limit and growth step. Only ranges are kept; anything else
    // in the list is dropped.
    auto list = std::make_unique<tCollection>(c->Limit(), c->Delta());
    for (auto& item : c->DeleteAll())
      if (dynamic_cast<tLoadingScope*>(item.get())) list->Insert(std::move(item));
    Bereiche = std::move(list);
  }
  // Rebuilds the predecessor links, which are not part of the stored form.
  Relink();
}

QString tLoadingScopes::GetClassCaption() const { return QStringLiteral("Tarifzuschlagsbereiche"); }

tLoadingScope* tLoadingScopes::GetBereich(int index) const {
  if (index < 0 || index >= Bereiche->Count()) return nullptr;
  return Bereiche->AtAs<tLoadingScope>(index);
}

bool tLoadingScopes::Add(std::unique_ptr<tLoadingScope> range) {
  // Null is refused.
  if (!range || IsEditionVariant3()) return false;
  // Linked before insertion; after it, Last() would be the range itself.
  range->Vorgaenger = Last();
  Bereiche->Insert(std::unique_ptr<tStreamable>(std::move(range)));
  return true;
}

void tLoadingScopes::Clear() {
  Bereiche->FreeAll();
  if (IsEditionVariant3()) SetPresetRanges();
}

// Call after any direct change to Bereiche; otherwise lower limits come from stale or freed
// ranges.
void tLoadingScopes::Relink() {
  tLoadingScope* before = nullptr;
  for (int i = 0; i < GetCount(); ++i) {
    tLoadingScope* r = GetBereich(i);
    r->Vorgaenger = before;
    before = r;
  }
}

void tLoadingScopes::Assign(const tLoadingScopes* other) {
  if (!other)
    throw EDevException(QStringLiteral("Ungültige Tarifbereicheinstanz."), QStringLiteral("tLoadingScopes.Assign"));
  // Without this check, Clear would empty the source before it is copied.
  if (other == this) return;
  Clear();
  // Under preset 3, Clear has already put the preset ranges in, and the other list's ranges are
  // not copied.
  if (!IsEditionVariant3())
    for (int i = 0; i < other->GetCount(); ++i)
      Bereiche->Insert(std::unique_ptr<tStreamable>(std::make_unique<tLoadingScope>(other->GetBereich(i))));
  // The copy constructor leaves each predecessor null; this sets them.
  Relink();
}

bool tLoadingScopes::IsEqual(const tLoadingScopes& other) const {
  // Lists of different length are unequal without comparing their ranges.
  if (GetCount() != other.GetCount()) return false;
  for (int i = 0; i < GetCount(); ++i)
    if (!GetBereich(i)->IsEqual(other.GetBereich(i))) return false;
  return true;
}

// With ranges (50 -> 20) and (100 -> 25): p = 50 gives 20 because the limit is inclusive, p = 75
// gives 25, and p = 120 matches no range and falls back to the last range, 25. The scan relies on
// ascending limits; otherwise the first match in list order wins.
long double tLoadingScopes::FindZuschlag(long double p) const {
  const int n = GetCount();
  if (n == 0) return 0;
  for (int i = 0; i < n; ++i)
    if (GetBereich(i)->ObereGrenze >= p) return GetBereich(i)->Zuschlag;
  return Last()->Zuschlag;
}

void tLoadingScopes::SetPresetRanges() {
  Bereiche->FreeAll();
  for (auto [grenze, zuschlag] : {std::pair{50.0L, 20.0L}, std::pair{100.0L, 25.0L}}) {
    auto r = tLoadingScope::CreateGrenze(grenze, zuschlag);
    // Linked before insertion, as in Add, so the second range's lower limit is 50.
    r->Vorgaenger = Last();
    Bereiche->Insert(std::unique_ptr<tStreamable>(std::move(r)));
  }
}
