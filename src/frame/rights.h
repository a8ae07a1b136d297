#pragma once
// The rights of one user: the seventeen rights 1, 2, 4 ... 65536, each at most once. A right
// the list lacks counts as granted: asking for it makes it with every sub-right granted.
#include <cstdint>
#include <memory>

#include "base/collections/collection.h"
#include "frame/right.h"

inline constexpr int kRightCount = 17;
inline constexpr int32_t kHighestRightID = 65536;

class TRights : public tSortedCollection {
 public:
  TRights();
  explicit TRights(LoadingTag t) : tSortedCollection(t) {}

  // Ordered by right id (the order carries no meaning: every search goes by id).
  int compare(const void* const& k1, const void* const& k2) const override;

  TRight* RightAt(int index) const { return AtAs<TRight>(index); }
  int IndexOfRightID(int32_t id) const;
  // Takes the right unless it is nil or a right with its id is there already; a refused
  // right stays with the caller.
  bool AddRight(std::unique_ptr<TRight>&& right);
  // Makes the right of the table for the id with all sub-rights granted and adds it; nullptr
  // when it could not be added. An id outside the table raises ERight (text 346).
  TRight* CreateRight(int32_t id);
  // Every one of the seventeen ids the list lacks is made with CreateRight.
  void CreateAllRights();
  // The right of the id; made with CreateRight when the list lacks it.
  TRight* GetRight(int32_t id);
  bool GetRightValue(int32_t id, int32_t subId);
  // A list that refers to (does not own) the rights whose id lies within the mask.
  std::unique_ptr<tRefCollection> CopyMaskedRights(int32_t mask) const;
};

// The right of the table for an id, all sub-rights granted; ERight for an unknown id.
std::unique_ptr<TRight> MakeTableRight(int32_t id);
