/*
 * Stores and loads a cycle definition's AA ranges and answers which range first holds a given AA
 * number. GetIndex builds a segment tree over the stretches between range ends once and caches it
 * in Index until AddBereich or Load resets it. ErsterBereichMit walks from a number's leaf up to
 * the root and takes the lowest position inside the asked span. IndexBlicke counts the entries
 * looked at by both.
 */
#include "study/zyklusdefinition.h"

#include <algorithm>

#include "base/stream/streamregistry.h"
#include "base/stream/tvstream.h"

void tZyklusDefinition::Store(tTVStream& s) const {
  tItemCollection::Store(s);
  s.WriteStr(Name);
}

void tZyklusDefinition::Load(tTVStream& s) {
  tItemCollection::Load(s);
  Name = s.ReadStr();
  // The use count is not part of the stored form, so a loaded definition starts at zero, and the
  // cached index belongs to the old ranges.
  UseCount = 0;
  Index.reset();
}

uint16_t tZyklusDefinition::GetVon(int i) const {
  if (i < 0 || i >= Count()) return 1;
  return GetLoWord(i);
}

uint16_t tZyklusDefinition::GetBis(int i) const {
  if (i < 0 || i >= Count()) return 1;
  return GetHiWord(i);
}

namespace {

// Calls f(node) for the nodes of a segment tree over `blaetter` leaves that together cover the
// leaves von..bis-1.
template <class F>
void Knoten(uint32_t blaetter, uint32_t von, uint32_t bis, F f) {
  // Bottom-up walk over the half-open leaf span: leaves sit at nodes blaetter..2*blaetter-1 and
  // node n's parent is n/2, so any leaf count works, not only powers of two. Example: with 3
  // leaves, the span 0..3 visits node 3 (leaf 0) and node 2 (leaves 1 and 2).
  for (uint32_t l = von + blaetter, r = bis + blaetter; l < r; l >>= 1, r >>= 1) {
    if (l & 1) f(l++);
    if (r & 1) f(--r);
  }
}

}  // namespace

const tZyklusDefinition::tBereichsIndex& tZyklusDefinition::GetIndex() const {
  if (Index) return *Index;
  auto index = std::make_shared<tBereichsIndex>();
  const int anzahl = Count();
  const auto bis = [&](int k) { return std::max<uint32_t>(GetVon(k), GetBis(k)); };
  // The leaves are the stretches of AA numbers between the ranges' ends.
  std::vector<uint32_t>& grenzen = index->Grenzen;
  grenzen.reserve(2 * static_cast<size_t>(anzahl));
  for (int k = 0; k < anzahl; ++k) {
    grenzen.push_back(GetVon(k));
    // bis is widened to 32 bits before adding one, so a range ending at 65535 still gets an end
    // border above it.
    grenzen.push_back(bis(k) + 1);
  }
  std::sort(grenzen.begin(), grenzen.end());
  grenzen.erase(std::unique(grenzen.begin(), grenzen.end()), grenzen.end());
  // A nonempty definition always gives at least two distinct borders, since bis + 1 lies above
  // von.
  const uint32_t blaetter = grenzen.empty() ? 0 : static_cast<uint32_t>(grenzen.size() - 1);
  const auto blatt = [&](uint32_t wert) {
    return static_cast<uint32_t>(std::lower_bound(grenzen.begin(), grenzen.end(), wert) - grenzen.begin());
  };
  const auto bereich = [&](int k, auto f) { Knoten(blaetter, blatt(GetVon(k)), blatt(bis(k) + 1), f); };
  // Two passes: count the entries of each node, then fill them in the order of the positions.
  std::vector<uint32_t> zahl(2 * static_cast<size_t>(blaetter) + 1, 0);
  // Counting pass: zahl[n + 1] collects node n's entry count, and the prefix sums then turn
  // zahl[n] into node n's first slot in Positionen.
  for (int k = 0; k < anzahl; ++k) bereich(k, [&](uint32_t n) { ++zahl[n + 1]; });
  for (size_t i = 1; i < zahl.size(); ++i) zahl[i] += zahl[i - 1];
  index->Positionen.resize(zahl.back());
  std::vector<uint32_t> frei(zahl.begin(), zahl.end() - 1);
  // Filling in ascending k keeps each node's list sorted, which the lower_bound in
  // ErsterBereichMit relies on.
  for (int k = 0; k < anzahl; ++k) bereich(k, [&](uint32_t n) { index->Positionen[frei[n]++] = k; });
  index->Start = std::move(zahl);
  IndexBlicke += anzahl;
  Index = std::move(index);
  return *Index;
}

int tZyklusDefinition::ErsterBereichMit(uint16_t a, int ab, int bis) const {
  if (ab >= bis) return -1;
  const tBereichsIndex& index = GetIndex();
  const std::vector<uint32_t>& grenzen = index.Grenzen;
  // Numbers below the first border, or at or above the last, lie in no range; this check also
  // keeps the leaf lookup below in bounds.
  if (grenzen.empty() || a < grenzen.front() || a >= grenzen.back()) return -1;
  const auto blaetter = static_cast<uint32_t>(grenzen.size() - 1);
  const auto blatt = static_cast<uint32_t>(std::upper_bound(grenzen.begin(), grenzen.end(), a) - grenzen.begin() - 1);
  int erster = -1;
  // Every range holding a is entered at exactly one node on this path, so the smallest first entry
  // at or above ab is the answer. Example: ranges 5..9 and 7..7 give borders 5, 7, 8, 10; for a =
  // 7 the leaf is 1, and nodes 4, 2, 1 hold {1}, {0} and nothing, so ab = 0, bis = 2 returns 0.
  for (uint32_t n = blatt + blaetter; n >= 1; n >>= 1) {
    ++IndexBlicke;
    const auto anfang = index.Positionen.begin() + index.Start[n];
    const auto ende = index.Positionen.begin() + index.Start[n + 1];
    const auto k = std::lower_bound(anfang, ende, ab);
    if (k != ende && *k < bis && (erster < 0 || *k < erster)) erster = *k;
  }
  return erster;
}

void RegisterZyklusDefinitionClasses() {
  RegisterStreamClass({kZyklusDefinitionClassID, &CreateFromStream<tZyklusDefinition>});
}
