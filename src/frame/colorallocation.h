#pragma once
// Colour allocations: a 32-bit key mapped to a colour and a hatch style. The time-kind list
// keeps its colours this way and reads them from a colour-allocation file (Zeitarten.dca).
#include <cstdint>

#include "base/streamable.h"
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
