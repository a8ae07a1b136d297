#pragma once
// Colour allocations: a 32-bit key mapped to a colour and a hatch style. The time-kind list
// keeps its colours this way and reads them from a colour-allocation file (Zeitarten.dca).
#include <cstdint>

#include "base/stream/streamable.h"
#include "frame/colors.h"

inline constexpr uint16_t kColorAllocationClassID = 30223;
inline constexpr uint16_t kColorAllocationsClassID = 30224;
inline constexpr uint16_t kColorAllocationsCollectionClassID = 30225;

class tColorAllocation : public tStreamable {
 public:
  tColorAllocation() = default;
  explicit tColorAllocation(LoadingTag t) : tStreamable(t) {}
  tColorAllocation(int32_t key, tColorRef color, uint8_t hatchStyle)
      : Key(key), Color(color), HatchStyle(hatchStyle) {}

  uint16_t GetClassID() const override { return kColorAllocationClassID; }
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;

  int32_t Key = 0;
  tColorRef Color = 0;
  uint8_t HatchStyle = 0;  // brush style; 0 plain fill
};

#include <memory>

#include "base/collections/collection.h"

// The allocations sorted by key in descending order (the largest key first), each key once.
class tColorAllocationsCollection : public tSortedCollection {
 public:
  tColorAllocationsCollection() : tSortedCollection(10, 10) {}
  explicit tColorAllocationsCollection(LoadingTag t) : tSortedCollection(t) {}

  uint16_t GetClassID() const override { return kColorAllocationsCollectionClassID; }
  // Keys point at the allocations' 32-bit keys.
  const void* KeyOf(const tStreamable* item) const override;
  // -1 when the first key is greater, 1 when it is smaller, 0 when equal.
  int compare(const void* const& k1, const void* const& k2) const override;

  tColorAllocation* AllocationAt(int index) const { return AtAs<tColorAllocation>(index); }
};

// A set of colour allocations, as the colour-allocation file holds it.
class tColorAllocations : public tStreamable {
 public:
  tColorAllocations();
  // A loaded set always has a collection, even when the stored version holds none.
  explicit tColorAllocations(LoadingTag t);

  uint16_t GetClassID() const override { return kColorAllocationsClassID; }
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;

  // Binary search by key; nullptr when the key is not stored.
  tColorAllocation* Find(int32_t key) const;
  // Adds an allocation unless its key is there already (then it stays with the caller).
  bool Add(std::unique_ptr<tColorAllocation>&& allocation);
  tColorAllocationsCollection& Collection() { return *Items; }
  const tColorAllocationsCollection& Collection() const { return *Items; }

  std::unique_ptr<tColorAllocationsCollection> Items;
};

inline constexpr const char* kColorAllocationsHeader = "BRELOX Colorallocations";

// Opens, checks and reads a colour-allocation file; the caller owns the result. Raises a
// plain exception with the status and file name when the file cannot be opened or read, or
// is no colour-allocation file.
std::unique_ptr<tColorAllocations> LoadColorAllocations(const QString& fileName);
