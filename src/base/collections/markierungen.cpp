/*
 * Keeps marks as bits in 64-bit blocks, the items of the collection. The private Bit and SetBit
 * reach any position that has a block, while the public methods keep to MarkedLength: IsMarked,
 * Unmark and DeleteBit ignore positions from MarkedLength on, and Mark, Toggle and InsertBit first
 * grow the blocks through EnsurePosition and then raise MarkedLength. Store and Load put
 * MarkedLength after the inherited block data.
 */
#include "base/collections/markierungen.h"
#include "base/stream/tvstream.h"

#include <algorithm>
#include <bit>

namespace {
// Offset 0 in a block is its top bit: p = 65 lies in block 1 at mask 1 << 62.
constexpr uint64_t Mask(int64_t p) { return uint64_t{1} << (63 - (p % 64)); }
}  // namespace

void tMarkierungen::Store(tTVStream& s) const {
  tCollectionOf::Store(s);
  s.WriteI32(MarkedLength);
}

void tMarkierungen::Load(tTVStream& s) {
  tCollectionOf::Load(s);
  MarkedLength = s.ReadI32();
}

void tMarkierungen::EnsurePosition(int32_t p) {
  while (Positions() <= p) Insert(uint64_t{0});
}

bool tMarkierungen::Bit(int64_t p) const {
  if (p < 0 || p >= Positions()) return false;
  return (SlotAt(static_cast<int>(p / 64)) & Mask(p)) != 0;
}

void tMarkierungen::SetBit(int64_t p, bool value) {
  if (p < 0 || p >= Positions()) return;
  uint64_t& block = SlotAt(static_cast<int>(p / 64));
  if (value)
    block |= Mask(p);
  else
    block &= ~Mask(p);
}

void tMarkierungen::Mark(int32_t p) {
  if (p < 0) return;
  EnsurePosition(p);
  SetBit(p, true);
  if (MarkedLength < p + 1) MarkedLength = p + 1;
}

void tMarkierungen::Unmark(int32_t p) {
  if (p >= 0 && p < MarkedLength) SetBit(p, false);
}

void tMarkierungen::Toggle(int32_t p) {
  if (p < 0) return;
  EnsurePosition(p);
  const bool now = !Bit(p);
  SetBit(p, now);
  if (p >= MarkedLength && now) MarkedLength = p + 1;
}

void tMarkierungen::MarkAll(int32_t n) {
  if (n < 0) n = 0;
  EnsurePosition(n);
  // All blocks are filled, then positions from n on are cleared, so exactly 0..n-1 end up set; n =
  // 70 gives two blocks with bits 70..127 cleared.
  for (int i = 0; i < Count(); ++i) SlotAt(i) = ~uint64_t{0};
  for (int64_t p = n; p < Positions(); ++p) SetBit(p, false);
  MarkedLength = n;
}

void tMarkierungen::Clear(bool freeBlocks) {
  if (freeBlocks) {
    FreeAll();
    MarkedLength = 0;
    return;
  }
  // Keeps the blocks and MarkedLength; only the bits are cleared.
  for (int i = 0; i < Count(); ++i) SlotAt(i) = 0;
}

void tMarkierungen::InsertBit(int32_t p, bool value) {
  if (p < 0) return;
  // Beyond the used length nothing needs shifting; the length grows only when the new bit is
  // marked.
  if (p >= MarkedLength) {
    EnsurePosition(p + 1);
    if (value) {
      SetBit(p, true);
      MarkedLength = p + 1;
    }
    return;
  }
  EnsurePosition(MarkedLength);
  ++MarkedLength;
  // Shifting runs from the top down so each bit is read before it is overwritten.
  for (int64_t q = MarkedLength - 1; q > p; --q) SetBit(q, Bit(q - 1));
  SetBit(p, value);
}

void tMarkierungen::DeleteBit(int32_t p) {
  if (p < 0 || p >= MarkedLength) return;
  for (int64_t q = p; q < MarkedLength - 1; ++q) SetBit(q, Bit(q + 1));
  // The old last bit is cleared so that a later growth of MarkedLength does not bring it back.
  SetBit(MarkedLength - 1, false);
  --MarkedLength;
}

bool tMarkierungen::IsMarked(int32_t p) const { return p >= 0 && p < MarkedLength && Bit(p); }

int32_t tMarkierungen::CountMarked() const {
  // A loaded MarkedLength is clamped to 0..Positions(); with used = 70, block 0 is counted by
  // popcount and positions 64..69 one by one.
  const int64_t used = std::min<int64_t>(std::max(MarkedLength, 0), Positions());
  const int fullBlocks = static_cast<int>(used / 64);
  int32_t n = 0;
  for (int i = 0; i < fullBlocks; ++i) n += std::popcount(SlotAt(i));
  for (int64_t p = int64_t{fullBlocks} * 64; p < used; ++p)
    if (IsMarked(static_cast<int32_t>(p))) ++n;
  return n;
}

int32_t tMarkierungen::FindNext(int32_t from, bool value) const {
  int64_t p = std::max(from, 0);
  // Beyond the blocks every position is unmarked (a stored length may reach further).
  const int64_t stop = std::min<int64_t>(MarkedLength, Positions());
  for (; p < stop; ++p)
    if (Bit(p) == value) return static_cast<int32_t>(p);
  // Positions between the end of the blocks and MarkedLength count as unmarked, so a search for
  // unmarked answers the first of them.
  if (!value && p < MarkedLength) return static_cast<int32_t>(p);
  return -2;
}

int32_t tMarkierungen::FindPrev(int32_t from, bool value) const {
  if (from < 0) return 0;
  // Positions at or beyond MarkedLength (and beyond the blocks) are unmarked.
  const int64_t top = std::min<int64_t>(MarkedLength, Positions()) - 1;
  if (from > top) {
    // A start above the used positions is itself unmarked and is answered as it stands.
    if (!value) return from;
    from = static_cast<int32_t>(std::max<int64_t>(top, -1));
  }
  for (int64_t p = from; p >= 0; --p)
    if (IsMarked(static_cast<int32_t>(p)) == value) return static_cast<int32_t>(p);
  return 0;
}
