/*
 * Tests tMarkierungen, a bit set whose positions live in a collection of 64-bit blocks and whose
 * MarkedLength grows to one past the highest position touched. Marks lists the marked positions
 * below MarkedLength as text, so each test can compare the whole set in one string. The tests
 * cover the stored bit layout, shifting marks on insert and delete, toggling, marking all and
 * clearing, searching both ways, and the cap at kMaxCollectionSize blocks.
 */
#include <gtest/gtest.h>

#include "base/collections/markierungen.h"
#include "base/collections/collectiontestsupport.h"
#include "common/testsupport.h"
#include "base/stream/tvstream.h"

using testsupport::hex;

namespace {

// Only positions below MarkedLength are listed.
QString Marks(const tMarkierungen& m) {
  QStringList out;
  for (int p = 0; p < m.MarkedLength; ++p)
    if (m.IsMarked(p)) out << QString::number(p);
  return out.join(u' ');
}

}  // namespace

// Marking 70 needs a second block and sets MarkedLength to 71.
TEST(Markierungen, StoredLayoutMostSignificantBitFirst) {
  collectiontest::Registry registry;
  tMarkierungen m(4, 4);
  m.Mark(70);
  EXPECT_EQ(m.Count(), 2);
  EXPECT_EQ(m.MarkedLength, 71);
  EXPECT_EQ(m.CountMarked(), 1);
  m.Mark(0);
  tTVMemoryStream s;
  s.Put(&m);
  // id 120, Count 2, Limit 4, Delta 4, block 0 (position 0 = bit 128 of its first byte),
  // block 1 (position 70 = 64 + 6: mask 2 of its first byte), MarkedLength 71.
  EXPECT_EQ(hex(s.Data()),
            "78 00 02 00 04 00 04 00 80 00 00 00 00 00 00 00 02 00 00 00 00 00 00 00 47 00 00 00");
  // Rewound so the same bytes are read back.
  s.SetPosition(0);
  auto back = s.GetAs<tMarkierungen>();
  ASSERT_TRUE(back);
  EXPECT_EQ(Marks(*back), "0 70");
  EXPECT_EQ(back->MarkedLength, 71);
  EXPECT_EQ(s.Position, s.Size);
}

// Inserting at 2 shifts the marks at 2 and above up by one and sets the new bit, so 1 3 becomes 1
// 2 4; deleting 1 shifts them down again to 1 3.
TEST(Markierungen, InsertAndDeleteMoveTheMarks) {
  tMarkierungen m(2, 2);
  m.Mark(1);
  m.Mark(3);
  m.InsertBit(2, true);
  EXPECT_EQ(Marks(m), "1 2 4");
  EXPECT_EQ(m.MarkedLength, 5);
  m.DeleteBit(1);
  EXPECT_EQ(Marks(m), "1 3");
  EXPECT_EQ(m.MarkedLength, 4);
  m.DeleteBit(9);  // beyond the length: nothing
  EXPECT_EQ(m.MarkedLength, 4);

  // Marks carry across byte and block borders.
  tMarkierungen b(2, 2);
  b.Mark(7);
  b.Mark(63);
  b.InsertBit(0, false);
  EXPECT_EQ(Marks(b), "8 64");
  EXPECT_EQ(b.Count(), 2);
  b.DeleteBit(0);
  EXPECT_EQ(Marks(b), "7 63");
  EXPECT_FALSE(b.IsMarked(64)) << "the freed last position is cleared";

  // An unmarked insert past the end leaves MarkedLength at 0; a marked one at 10 sets the bit and
  // raises the length to 11.
  tMarkierungen tail(2, 2);
  tail.InsertBit(10, false);
  EXPECT_EQ(tail.MarkedLength, 0);
  tail.InsertBit(10, true);
  EXPECT_EQ(Marks(tail), "10");
  EXPECT_EQ(tail.MarkedLength, 11);
}

// Each toggle flips one bit; the first one raises MarkedLength to the position plus one, and
// clearing the bit never lowers it again.
TEST(Markierungen, ToggleMarkAllClearCount) {
  tMarkierungen m(2, 2);
  m.Toggle(10);
  EXPECT_TRUE(m.IsMarked(10));
  EXPECT_EQ(m.MarkedLength, 11);
  m.Toggle(10);
  EXPECT_FALSE(m.IsMarked(10));
  EXPECT_EQ(m.MarkedLength, 11);
  m.Toggle(20);
  m.Toggle(20);
  EXPECT_EQ(m.MarkedLength, 21) << "the length stays where the first toggle put it";

  // MarkAll(n) marks exactly 0 to n-1 and sets MarkedLength to n; 130 positions need three blocks.
  m.MarkAll(5);
  EXPECT_EQ(m.CountMarked(), 5);
  EXPECT_FALSE(m.IsMarked(5));
  EXPECT_EQ(m.MarkedLength, 5);
  m.MarkAll(130);
  EXPECT_EQ(m.CountMarked(), 130);
  EXPECT_EQ(m.Count(), 3);
  m.Unmark(0);
  EXPECT_EQ(m.CountMarked(), 129);

  // Clear(false) only removes the marks and keeps the length and the blocks; Clear(true) drops
  // both.
  m.Clear(false);
  EXPECT_EQ(m.MarkedLength, 130);
  EXPECT_EQ(m.CountMarked(), 0);
  EXPECT_EQ(m.Count(), 3);
  m.Clear(true);
  EXPECT_EQ(m.MarkedLength, 0);
  EXPECT_EQ(m.Count(), 0);
  EXPECT_FALSE(m.IsMarked(-1));
}

// With 63 and 64 marked, FindNext answers -2 when no later position has the wanted state, FindPrev
// answers 0 when it finds nothing, and a start past MarkedLength counts as unmarked.
TEST(Markierungen, FindNextAndPrev) {
  tMarkierungen m(2, 2);
  m.Mark(63);
  EXPECT_EQ(m.FindNext(0, true), 63);
  m.Mark(64);
  EXPECT_EQ(m.FindNext(64, true), 64);
  EXPECT_EQ(m.FindNext(65, true), -2);
  EXPECT_EQ(m.FindNext(63, false), -2);
  EXPECT_EQ(m.FindNext(0, false), 0);
  EXPECT_EQ(m.FindPrev(100, true), 64);
  EXPECT_EQ(m.FindPrev(62, true), 0) << "no match answers 0";
  EXPECT_EQ(m.FindPrev(64, false), 62);
  EXPECT_EQ(m.FindPrev(200, false), 200);
}

// The first mark fills the last allowed block; the next position would need one block more and
// throws, leaving MarkedLength where the first mark set it.
TEST(Markierungen, BlocksStopAtTheCollectionLimit) {
  tMarkierungen m(0, 1000);
  m.Mark(kMaxCollectionSize * 64 - 1);
  EXPECT_EQ(m.CountMarked(), 1);
  EXPECT_THROW(m.Mark(kMaxCollectionSize * 64), ECollectionOverflow);
  EXPECT_EQ(m.MarkedLength, kMaxCollectionSize * 64);
}
