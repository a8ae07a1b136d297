/*
 * Streams colour allocations and their key-sorted collection, each record starting with a version
 * byte, and loads a whole allocation set from a file. The collection orders items by the int32 key
 * reached through KeyOf and compare; Find relies on that order for its binary search, and Add
 * relies on it to refuse duplicate keys. LoadColorAllocations checks, in turn, the open status, a
 * case-insensitive header string, the read status and the object's class, and throws at the first
 * failure.
 */
#include "frame/colorallocation.h"

#include "base/stream/objectfile.h"
#include "base/text/delphiformat.h"
#include "base/stream/exceptions.h"
#include "base/stream/tvstream.h"

namespace {
constexpr uint8_t kVersion = 1;
}

void tColorAllocation::Store(tTVStream& s) const {
  s.WriteU8(kVersion);
  s.WriteI32(Key);
  s.WriteU32(Color);
  s.WriteU8(HatchStyle);
}

// A version byte of 0 reads no fields, so Key, Color and HatchStyle keep whatever values they
// already hold.
void tColorAllocation::Load(tTVStream& s) {
  const uint8_t version = s.ReadU8();
  if (version >= 1) {
    Key = s.ReadI32();
    Color = s.ReadU32();
    HatchStyle = s.ReadU8();
  }
}

// --- tColorAllocationsCollection ---

const void* tColorAllocationsCollection::KeyOf(const tStreamable* item) const {
  const auto* a = dynamic_cast<const tColorAllocation*>(item);
  return a ? static_cast<const void*>(&a->Key) : nullptr;
}

// The result is inverted so larger keys sort first: keys 7 and 3 give -1, which places 7 ahead. A
// null key counts as 0.
int tColorAllocationsCollection::compare(const void* const& k1, const void* const& k2) const {
  const int32_t a = k1 ? *static_cast<const int32_t*>(k1) : 0;
  const int32_t b = k2 ? *static_cast<const int32_t*>(k2) : 0;
  if (a > b) return -1;
  if (a < b) return 1;
  return 0;
}

// --- tColorAllocations ---

tColorAllocations::tColorAllocations() : Items(std::make_unique<tColorAllocationsCollection>()) {}

tColorAllocations::tColorAllocations(LoadingTag t)
    : tStreamable(t), Items(std::make_unique<tColorAllocationsCollection>()) {}

void tColorAllocations::Store(tTVStream& s) const {
  s.WriteU8(kVersion);
  s.Put(Items.get());
}

void tColorAllocations::Load(tTVStream& s) {
  const uint8_t version = s.ReadU8();
  if (version >= 1) Items = s.GetAs<tColorAllocationsCollection>();
  // Version 0 (or a stored nil) holds no collection: keep an empty one so look-ups find nothing.
  if (!Items) Items = std::make_unique<tColorAllocationsCollection>();
}

// When search reports the key absent, index is not read and the result is nullptr.
tColorAllocation* tColorAllocations::Find(int32_t key) const {
  int index = 0;
  if (!Items->search(&key, index)) return nullptr;
  return Items->AllocationAt(index);
}

// When Insert rejects the item, for example because of a duplicate key, the code takes the pointer
// back from slot into allocation, so the caller still owns it.
bool tColorAllocations::Add(std::unique_ptr<tColorAllocation>&& allocation) {
  if (!allocation) return false;
  std::unique_ptr<tStreamable> slot(allocation.release());
  if (Items->Insert(std::move(slot))) return true;
  allocation.reset(static_cast<tColorAllocation*>(slot.release()));
  return false;
}

std::unique_ptr<tColorAllocations> LoadColorAllocations(const QString& fileName) {
  tTVFileStream s(fileName, tTVFileStream::ModeRead);
  if (s.Status != 0)
    throw Exception(DelphiFormat(QStringLiteral("Fehler (%D) beim Öffnen der Datei \"%S\"."), {s.Status, fileName}) +
                    u' ' + StreamFailureReason(s.Status, false, fileName));
  const QString header = s.ReadLongStr();
  if (header.compare(QLatin1String(kColorAllocationsHeader), Qt::CaseInsensitive) != 0)
    throw Exception(DelphiFormat(QStringLiteral("Bei der Datei \"%S\" handelt es sich nicht um eine Zuweisungsdatei."),
                                 {fileName}));
  // Reads one class-tagged object; the failure text notes whether the read ran past the end of the
  // data.
  std::unique_ptr<tStreamable> obj = s.Get();
  if (s.Status != 0)
    throw Exception(DelphiFormat(QStringLiteral("Fehler (%D) beim Lesen der Datei \"%S\"."), {s.Status, fileName}) +
                    u' ' + StreamFailureReason(s.Status, s.ErrorInfo == streaminfo::EndOfData, fileName));
  auto* allocations = dynamic_cast<tColorAllocations*>(obj.get());
  if (!allocations)
    throw Exception(DelphiFormat(QStringLiteral("Bei der Datei \"%S\" handelt es sich nicht um eine Zuweisungsdatei."),
                                 {fileName}));
  // Ownership leaves obj only after the type check, so an object of the wrong class is freed when
  // the exception is thrown.
  obj.release();
  return std::unique_ptr<tColorAllocations>(allocations);
}
