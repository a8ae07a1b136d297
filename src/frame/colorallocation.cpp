#include "frame/colorallocation.h"

namespace {
constexpr uint8_t kVersion = 1;
}

void tColorAllocation::Store(tTVStream& s) const {
  s.WriteU8(kVersion);
  s.WriteI32(Key);
  s.WriteU32(Color);
  s.WriteU8(HatchStyle);
}

void tColorAllocation::Load(tTVStream& s) {
  const uint8_t version = s.ReadU8();
  if (version >= 1) {
    Key = s.ReadI32();
    Color = s.ReadU32();
    HatchStyle = s.ReadU8();
  }
}
