/*
 * Keeps the registrations in a list sorted by ascending class id. An iterator cache marks where
 * the last look-up stopped: FindStreamClass leaves it on the last record whose id is not above the
 * searched one. RegisterStreamClass relies on that position to insert in order.
 * UnregisterStreamClass drops the cache when it removes the cached record.
 */
#include "base/stream/streamregistry.h"

#include <QString>
#include <list>

#include "base/stream/exceptions.h"

namespace {
// A list keeps records at stable addresses, so the cache and callers may hold pointers.
struct Registry {
  std::list<tStreamRegistration> records;
  std::list<tStreamRegistration>::iterator cache;
  bool cacheValid = false;
};

Registry& registry() {
  static Registry r;
  return r;
}
}  // namespace

const tStreamRegistration* FindStreamClass(uint16_t id, bool exact) {
  Registry& r = registry();
  // A repeated look-up of the same id skips the walk.
  if (r.cacheValid && r.cache->ClassID == id) return &*r.cache;
  if (r.records.empty()) {
    r.cacheValid = false;
    return nullptr;
  }
  r.cache = r.records.begin();
  r.cacheValid = true;
  // The walk starts at the front on every miss. With ids 10, 20 and 30 and a look-up of 25, the
  // cache stops at 20: exact gives nullptr, not exact gives 20.
  for (;;) {
    auto next = std::next(r.cache);
    if (next == r.records.end() || next->ClassID > id) break;
    r.cache = next;
  }
  // An id below the first record returns nullptr but leaves the cache valid on that first record.
  if (id < r.cache->ClassID) return nullptr;
  if (!exact) return &*r.cache;
  return r.cache->ClassID == id ? &*r.cache : nullptr;
}

void RegisterStreamClass(const tStreamRegistration& rec) {
  Registry& r = registry();
  const tStreamRegistration* p = FindStreamClass(rec.ClassID, false);
  // Nullptr means the list is empty or the id is below every registered id, so putting it in front
  // keeps the order.
  if (!p) {
    r.records.push_front(rec);
    return;
  }
  if (p->ClassID == rec.ClassID)
    throw ERegisterClass(
        QStringLiteral("Object (ID:%1) wurde mehrfach registriert!").arg(rec.ClassID));
  // The cache rests on the largest id below the new one, so inserting right after it keeps
  // ascending order.
  r.records.insert(std::next(r.cache), rec);
}

bool UnregisterStreamClass(uint16_t id, tStreamRegistration* removed) {
  Registry& r = registry();
  for (auto it = r.records.begin(); it != r.records.end(); ++it) {
    if (it->ClassID != id) continue;
    if (removed) *removed = *it;
    // Dropped before erase, because erase leaves the cached iterator dangling.
    if (r.cacheValid && r.cache == it) r.cacheValid = false;
    r.records.erase(it);
    return true;
  }
  return false;
}

void ReRegisterStreamClass(const tStreamRegistration& rec) {
  UnregisterStreamClass(rec.ClassID);
  RegisterStreamClass(rec);
}

const tStreamRegistration* StreamRegistryCache() {
  Registry& r = registry();
  return r.cacheValid ? &*r.cache : nullptr;
}

std::vector<tStreamRegistration> StreamRegistryEntries() {
  return {registry().records.begin(), registry().records.end()};
}

void ClearStreamRegistry() {
  Registry& r = registry();
  r.records.clear();
  r.cacheValid = false;
}
