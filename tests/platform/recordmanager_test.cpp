// The record manager at the level of its call: operation sequences with their statuses.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstring>
#include <optional>

#include "platform/recordmanager/recordmanager.h"
#include "platform/registry.h"
#include "common/testsupport.h"
#include "rmengines.h"
#include "rmtesthelpers.h"

using namespace rmtest;
namespace rm = platform::recordmanager;

namespace {

class RecordManager : public ::testing::TestWithParam<EngineKind> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    platform::tRegistry::SetStorageFile(dir.filePath("registry.txt"));
    Transaction(rm::opReset);
    if (OnServer() && !PointTemporaryFolderAtTestServer(GetParam() == EngineKind::Workstation ? "talu_ws1" : "postgres"))
      GTEST_SKIP() << kNoTestServer;
    if (GetParam() == EngineKind::Workstation) ownerCreates.emplace();
  }
  bool OnServer() const { return GetParam() != EngineKind::Sqlite; }
  void TearDown() override {
    ownerCreates.reset();
    Transaction(rm::opReset);
  }
  std::optional<OwnerCreatesFiles> ownerCreates;
  std::string Path(const char* name) const { return dir.filePath(name).toStdString(); }

  QTemporaryDir dir;
};

std::vector<uint8_t> Rec(size_t len, std::initializer_list<std::pair<size_t, std::vector<uint8_t>>> parts) {
  std::vector<uint8_t> r(len, 0);
  for (const auto& [at, bytes] : parts) std::copy(bytes.begin(), bytes.end(), r.begin() + at);
  return r;
}

template <class T>
std::vector<uint8_t> B(T v) {
  std::vector<uint8_t> b(sizeof v);
  std::memcpy(b.data(), &v, sizeof v);
  return b;
}

std::vector<uint8_t> Str(const char* s, size_t width) {
  std::vector<uint8_t> b(width, 0);
  std::memcpy(b.data(), s, std::min(width, std::strlen(s)));
  return b;
}

// Walks key `keyNo` from first to last and gives the 4-byte id at offset 0 of each record.
std::vector<int32_t> Walk(Block& f, int8_t keyNo, size_t idOffset = 0) {
  std::vector<int32_t> ids;
  int16_t s = f.Op(rm::opGetFirst, keyNo);
  while (s == 0) {
    int32_t id;
    std::memcpy(&id, f.data.data() + idOffset, 4);
    ids.push_back(id);
    s = f.Op(rm::opGetNext, keyNo);
  }
  EXPECT_EQ(s, rm::stEndOfFile);
  return ids;
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(Engines, RecordManager,
                         testing::Values(EngineKind::Sqlite, EngineKind::Server, EngineKind::Workstation), EngineName);

// The cases of the embedded engine's own files only.
using RecordManagerEmbedded = RecordManager;
INSTANTIATE_TEST_SUITE_P(Engines, RecordManagerEmbedded, testing::Values(EngineKind::Sqlite), EngineName);

// Each key type orders as its values do, not as its bytes happen to lie.
TEST_P(RecordManager, OrdersByEachKeyType) {
  using rm::kfExtendedType;
  struct Case {
    const char* name;
    Seg seg;
    std::vector<std::vector<uint8_t>> valuesInOrder;  // key bytes in ascending key order
  };
  const uint16_t x = kfExtendedType | rm::kfDuplicates;
  const std::vector<Case> cases = {
      {"unsigned binary", {5, 2, x, rm::ktUnsignedBinary}, {B<uint16_t>(0), B<uint16_t>(255), B<uint16_t>(256), B<uint16_t>(65535)}},
      {"binary flag", {5, 4, rm::kfBinary}, {B<uint32_t>(1), B<uint32_t>(255), B<uint32_t>(256), B<uint32_t>(70000)}},
      {"integer", {5, 4, x, rm::ktInteger}, {B<int32_t>(-70000), B<int32_t>(-1), B<int32_t>(0), B<int32_t>(1), B<int32_t>(256)}},
      {"integer 2", {5, 2, x, rm::ktInteger}, {B<int16_t>(-300), B<int16_t>(-1), B<int16_t>(1), B<int16_t>(300)}},
      {"float", {5, 8, x, rm::ktFloat}, {B(-1e10), B(-2.5), B(-0.5), B(0.0), B(0.25), B(3.0), B(1e12)}},
      {"single", {5, 4, x, rm::ktFloat}, {B(-3.0f), B(-1.0f), B(2.0f), B(100.0f)}},
      {"string", {5, 4, x, rm::ktString}, {Str("AB", 4), Str("ABC", 4), Str("B", 4), Str("a", 4)}},
      {"case-insensitive", {5, 4, x | rm::kfCaseInsensitive, rm::ktString}, {Str("a", 4), Str("AB", 4), Str("b", 4), Str("C", 4)}},
      {"zero-terminated", {5, 6, x, rm::ktZString}, {Str("", 6), Str("A", 6), Str("A ", 6), Str("AB", 6)}},
      {"length byte", {5, 5, x, rm::ktLString}, {{0, 'Z', 'Z', 0, 0}, {1, 'A', 'Z', 0, 0}, {2, 'A', 'B', 0, 0}, {1, 'B', 0, 0, 0}}},
      {"date", {5, 4, x, rm::ktDate}, {{31, 12, 0xCF, 0x07}, {1, 1, 0xD0, 0x07}, {2, 1, 0xD0, 0x07}, {1, 2, 0xD0, 0x07}}},
      {"time", {5, 4, x, rm::ktTime}, {{99, 59, 59, 9}, {0, 0, 0, 10}, {1, 0, 0, 10}, {0, 1, 0, 10}}},
      {"descending", {5, 2, x | rm::kfDescending, rm::ktUnsignedBinary}, {B<uint16_t>(300), B<uint16_t>(256), B<uint16_t>(2)}},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = Path("order") + std::to_string(n++);
    ASSERT_EQ(Create(file, FileDef(16, 0, 1, {c.seg})), 0);
    Block f;
    ASSERT_EQ(f.Open(file), 0);
    // Insert in reverse order, then walk: the ids come out ascending.
    for (int i = static_cast<int>(c.valuesInOrder.size()) - 1; i >= 0; --i)
      ASSERT_EQ(f.Insert(Rec(16, {{0, B<int32_t>(i)}, {4, c.valuesInOrder[i]}})), 0);
    std::vector<int32_t> expected(c.valuesInOrder.size());
    for (size_t i = 0; i < expected.size(); ++i) expected[i] = static_cast<int32_t>(i);
    EXPECT_EQ(Walk(f, 0), expected);
    EXPECT_EQ(f.Close(), 0);
  }
}

TEST_P(RecordManager, DuplicatesAllowedInOrderOfInsertionAndRefusedOnUniqueKeys) {
  // Key 0 unique (4 bytes at 1), key 1 with duplicates (2 bytes at 5).
  const std::string file = Path("dup.dat");
  ASSERT_EQ(Create(file, FileDef(8, 0, 2, {{1, 4, rm::kfBinary | rm::kfModifiable}, {5, 2, rm::kfBinary | rm::kfDuplicates}})), 0);
  Block f;
  ASSERT_EQ(f.Open(file), 0);
  ASSERT_EQ(f.Insert(Rec(8, {{0, B<int32_t>(3)}, {4, B<uint16_t>(7)}})), 0);
  ASSERT_EQ(f.Insert(Rec(8, {{0, B<int32_t>(1)}, {4, B<uint16_t>(7)}})), 0);
  ASSERT_EQ(f.Insert(Rec(8, {{0, B<int32_t>(2)}, {4, B<uint16_t>(5)}})), 0);
  EXPECT_EQ(f.Insert(Rec(8, {{0, B<int32_t>(3)}, {4, B<uint16_t>(9)}})), rm::stDuplicateKey);
  EXPECT_EQ(f.RecordCount(), 3u);  // the refused record left nothing behind, not even in key 1
  EXPECT_EQ(Walk(f, 1), (std::vector<int32_t>{2, 3, 1}));
  EXPECT_EQ(Walk(f, 0), (std::vector<int32_t>{1, 2, 3}));
  // An update onto an existing unique value is refused as well and changes nothing.
  f.SetKey<int32_t>(2);
  ASSERT_EQ(f.Op(rm::opGetEqual, 0), 0);
  EXPECT_EQ(f.Update(Rec(8, {{0, B<int32_t>(1)}, {4, B<uint16_t>(5)}})), rm::stDuplicateKey);
  EXPECT_EQ(Walk(f, 0), (std::vector<int32_t>{1, 2, 3}));
  // A key that may not change refuses the update (key 1 is not modifiable).
  f.SetKey<int32_t>(2);
  ASSERT_EQ(f.Op(rm::opGetEqual, 0), 0);
  EXPECT_EQ(f.Update(Rec(8, {{0, B<int32_t>(2)}, {4, B<uint16_t>(6)}})), rm::stKeyNotModifiable);
}

TEST_P(RecordManager, PositioningAroundGapsAndAtTheEnds) {
  const std::string file = Path("gaps.dat");
  ASSERT_EQ(Create(file, FileDef(4, 0, 1, {{1, 4, rm::kfExtendedType, rm::ktInteger}})), 0);
  Block f;
  ASSERT_EQ(f.Open(file), 0);
  for (int32_t v : {30, 10, 20}) ASSERT_EQ(f.Insert(B(v)), 0);
  struct Case {
    uint16_t op;
    int32_t key;
    int16_t status;
    int32_t found;
  };
  const Case cases[] = {
      {rm::opGetEqual, 20, 0, 20},          {rm::opGetEqual, 15, rm::stKeyNotFound, 0},
      {rm::opGetGreater, 15, 0, 20},        {rm::opGetGreater, 20, 0, 30},
      {rm::opGetGreater, 30, rm::stEndOfFile, 0},
      {rm::opGetGreaterOrEqual, 20, 0, 20}, {rm::opGetGreaterOrEqual, 31, rm::stEndOfFile, 0},
      {rm::opGetLess, 20, 0, 10},           {rm::opGetLess, 10, rm::stEndOfFile, 0},
      {rm::opGetLessOrEqual, 25, 0, 20},    {rm::opGetLessOrEqual, 20, 0, 20},
      {rm::opGetFirst, 0, 0, 10},           {rm::opGetLast, 0, 0, 30},
      {rm::opGetEqual + rm::kKeyOnlyBias, 30, 0, 30},
      {rm::opGetEqual + rm::kKeyOnlyBias, 31, rm::stKeyNotFound, 0},
      {rm::opGetLast + rm::kKeyOnlyBias, 0, 0, 30},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "op " << c.op << " key " << c.key);
    f.SetKey(c.key);
    std::memset(f.data.data(), 0xEE, 4);
    EXPECT_EQ(f.Op(c.op, 0), c.status);
    if (c.status == 0) {
      int32_t k;
      std::memcpy(&k, f.key, 4);
      EXPECT_EQ(k, c.found);  // the key buffer gets the found key
      if (c.op < rm::kKeyOnlyBias) {
        EXPECT_EQ(f.len, 4u);
      }
    }
  }
  // Next at the end and previous at the beginning report the end of the file.
  f.SetKey<int32_t>(30);
  ASSERT_EQ(f.Op(rm::opGetEqual, 0), 0);
  EXPECT_EQ(f.Op(rm::opGetNext, 0), rm::stEndOfFile);
  ASSERT_EQ(f.Op(rm::opGetFirst, 0), 0);
  EXPECT_EQ(f.Op(rm::opGetPrevious, 0), rm::stEndOfFile);
  // Without a position, or on another key, next is refused; an unknown key too.
  Block g;
  ASSERT_EQ(g.Open(file), 0);
  EXPECT_EQ(g.Op(rm::opGetNext, 0), rm::stInvalidPositioning);
  EXPECT_EQ(g.Op(rm::opGetFirst, 3), rm::stInvalidKeyNumber);
  // A data buffer too short gets what fits and status 22.
  EXPECT_EQ(g.Op(rm::opGetFirst, 0, 2), rm::stDataBufferTooShort);
  EXPECT_EQ(g.len, 2u);
}

TEST_P(RecordManager, CurrencyPerPositionBlockAndGetDirect) {
  const std::string file = Path("cur.dat");
  ASSERT_EQ(Create(file, FileDef(8, 0, 2, {{1, 4, rm::kfBinary}, {5, 4, rm::kfBinary | rm::kfDuplicates}})), 0);
  Block a, b;
  ASSERT_EQ(a.Open(file), 0);
  ASSERT_EQ(b.Open(file), 0);
  for (int32_t i = 1; i <= 5; ++i) ASSERT_EQ(a.Insert(Rec(8, {{0, B(i)}, {4, B(10 - i)}})), 0);
  // Block b sees a's inserts at once; each block keeps its own place.
  ASSERT_EQ(a.Op(rm::opGetFirst, 0), 0);
  ASSERT_EQ(b.Op(rm::opGetLast, 0), 0);
  ASSERT_EQ(a.Op(rm::opGetNext, 0), 0);
  EXPECT_EQ(a.data[0], 2);
  ASSERT_EQ(b.Op(rm::opGetPrevious, 0), 0);
  EXPECT_EQ(b.data[0], 4);
  // Remember the position of record 2, wander off, come back with get direct on key 0.
  const uint32_t pos2 = a.Position();
  ASSERT_NE(pos2, 0u);
  ASSERT_EQ(a.Op(rm::opGetLast, 1), 0);
  ASSERT_EQ(a.GetDirect(pos2, 0), 0);
  EXPECT_EQ(a.data[0], 2);
  ASSERT_EQ(a.Op(rm::opGetNext, 0), 0);
  EXPECT_EQ(a.data[0], 3);
  // Get direct on key 1 sets the place in key 1's order (descending by id here).
  ASSERT_EQ(a.GetDirect(pos2, 1), 0);
  ASSERT_EQ(a.Op(rm::opGetNext, 1), 0);
  EXPECT_EQ(a.data[0], 1);
  EXPECT_EQ(a.GetDirect(999999, 0), rm::stInvalidRecordAddress);
  // A duplicate id that b tries to insert is refused and leaves a's place alone.
  ASSERT_EQ(a.GetDirect(pos2, 0), 0);
  EXPECT_EQ(b.Insert(Rec(8, {{0, B<int32_t>(2)}, {4, B<int32_t>(0)}})), rm::stDuplicateKey);
  ASSERT_EQ(a.Op(rm::opGetNext, 0), 0);
  EXPECT_EQ(a.data[0], 3);
  // Deleting the current record keeps the place: next gives the one after it.
  ASSERT_EQ(a.Op(rm::opGetPrevious, 0), 0);  // record 2
  ASSERT_EQ(a.Delete(), 0);
  ASSERT_EQ(a.Op(rm::opGetNext, 0), 0);
  EXPECT_EQ(a.data[0], 3);
  EXPECT_EQ(a.GetDirect(pos2, 0), rm::stInvalidRecordAddress);
  // Steps follow the physical order.
  ASSERT_EQ(b.Op(rm::opStepFirst, 0), 0);
  EXPECT_EQ(b.data[0], 1);
  ASSERT_EQ(b.Op(rm::opStepNext, 0), 0);
  EXPECT_EQ(b.data[0], 3);
  ASSERT_EQ(b.Op(rm::opStepLast, 0), 0);
  EXPECT_EQ(b.data[0], 5);
  EXPECT_EQ(b.Op(rm::opStepNext, 0), rm::stEndOfFile);
  // A record b inserts after a's place appears in a's walk, and a's insert in b's.
  ASSERT_EQ(a.Op(rm::opGetLast, 0), 0);
  ASSERT_EQ(b.Insert(Rec(8, {{0, B<int32_t>(6)}, {4, B<int32_t>(4)}})), 0);
  ASSERT_EQ(a.Op(rm::opGetNext, 0), 0);
  EXPECT_EQ(a.data[0], 6);
  ASSERT_EQ(b.Op(rm::opGetLast, 0), 0);
  ASSERT_EQ(a.Insert(Rec(8, {{0, B<int32_t>(7)}, {4, B<int32_t>(3)}})), 0);
  ASSERT_EQ(b.Op(rm::opGetNext, 0), 0);
  EXPECT_EQ(b.data[0], 7);
}

TEST_P(RecordManager, NullKeysAreLeftOutOfTheirIndex) {
  // Key 0: all-segment null on 0; key 1: segmented, any segment null (255 / 0).
  const std::string file = Path("null.dat");
  const uint16_t anyNull = rm::kfExtendedType | rm::kfNullAnySegment | rm::kfModifiable | rm::kfDuplicates;
  ASSERT_EQ(Create(file, FileDef(8, 0, 2,
                              {{1, 4, rm::kfBinary | rm::kfNullAllSegments | rm::kfModifiable, 0, 0},
                               {5, 2, anyNull | rm::kfSegmented, rm::ktUnsignedBinary, 255},
                               {7, 2, anyNull, rm::ktUnsignedBinary, 0}})),
            0);
  Block f;
  ASSERT_EQ(f.Open(file), 0);
  auto rec = [](int32_t id, uint16_t a, uint16_t b) { return Rec(8, {{0, B(id)}, {4, B(a)}, {6, B(b)}}); };
  ASSERT_EQ(f.Insert(rec(0, 1, 1)), 0);       // not in key 0
  ASSERT_EQ(f.Insert(rec(0, 2, 2)), 0);       // not in key 0 either: nulls do not collide
  ASSERT_EQ(f.Insert(rec(5, 0xFFFF, 3)), 0);  // first segment null: not in key 1
  ASSERT_EQ(f.Insert(rec(6, 4, 0)), 0);       // second segment null: not in key 1
  ASSERT_EQ(f.Insert(rec(7, 0xFF, 1)), 0);    // one byte 255 only: not null
  EXPECT_EQ(Walk(f, 0), (std::vector<int32_t>{5, 6, 7}));
  EXPECT_EQ(Walk(f, 1), (std::vector<int32_t>{0, 0, 7}));
  EXPECT_EQ(f.RecordCount(), 5u);
  // Get direct on a key for which the record is null reports the null key path.
  f.SetKey<int32_t>(7);
  ASSERT_EQ(f.Op(rm::opGetEqual, 0), 0);
  ASSERT_EQ(f.Update(rec(7, 0xFFFF, 1)), 0);  // now null in key 1
  const uint32_t pos = f.Position();
  EXPECT_EQ(f.GetDirect(pos, 1), rm::stNullKeyPath);
  EXPECT_EQ(Walk(f, 1), (std::vector<int32_t>{0, 0}));
}

TEST_P(RecordManager, SupplementalIndexOverExistingRecordsAndDrop) {
  const std::string file = Path("supp.dat");
  ASSERT_EQ(Create(file, FileDef(12, rm::ffVariableLength, 1, {{1, 4, rm::kfBinary}})), 0);
  Block f;
  ASSERT_EQ(f.Open(file), 0);
  for (int32_t i = 1; i <= 4; ++i) ASSERT_EQ(f.Insert(Rec(12, {{0, B(i)}, {4, B<int32_t>(100 - i * (i % 2 ? 1 : -1))}})), 0);
  // A duplicate-free index on offset 4 with the explicit number 10.
  std::vector<uint8_t> fileDef = FileDef(0, 0, 0, {{5, 4, rm::kfExtendedType | rm::kfModifiable, rm::ktInteger}});
  std::vector<uint8_t> seg(fileDef.begin() + 16, fileDef.end());
  uint32_t len = 16;
  ASSERT_EQ(rm::Call(rm::opCreateIndex, f.pb, seg.data(), &len, nullptr, 255, static_cast<int8_t>(10 + 128)), 0);
  EXPECT_EQ(Walk(f, 10), (std::vector<int32_t>{3, 1, 2, 4}));  // 97, 99, 102, 104
  // New records enter it; the statistics show both keys with their unique counts.
  ASSERT_EQ(f.Insert(Rec(12, {{0, B<int32_t>(9)}, {4, B<int32_t>(0)}})), 0);
  EXPECT_EQ(Walk(f, 10).front(), 9);
  std::vector<uint8_t> st(1920);
  len = 1920;
  uint8_t k[64] = {};
  ASSERT_EQ(rm::Call(rm::opStat, f.pb, st.data(), &len, k, 255, 0), 0);
  EXPECT_EQ(len, 48u);
  EXPECT_EQ(st[4], 2);    // number of keys
  EXPECT_EQ(st[16 + 16 + 14], 10);  // key number byte of the second block
  uint32_t unique;
  std::memcpy(&unique, st.data() + 32 + 6, 4);
  EXPECT_EQ(unique, 5u);
  // The same number again is refused; a unique index over duplicate values is not created.
  len = 16;
  EXPECT_EQ(rm::Call(rm::opCreateIndex, f.pb, seg.data(), &len, nullptr, 255, static_cast<int8_t>(10 + 128)),
            rm::stInvalidKeyNumber);
  std::vector<uint8_t> layout2 = FileDef(0, 0, 0, {{9, 4, rm::kfBinary}});  // all zero: duplicates
  std::vector<uint8_t> seg2(layout2.begin() + 16, layout2.end());
  len = 16;
  EXPECT_EQ(rm::Call(rm::opCreateIndex, f.pb, seg2.data(), &len, nullptr, 255, static_cast<int8_t>(11 + 128)),
            rm::stDuplicateKey);
  EXPECT_EQ(f.Op(rm::opGetFirst, 11), rm::stInvalidKeyNumber);
  // Dropping with the explicit number removes the index.
  len = 0;
  ASSERT_EQ(rm::Call(rm::opDropIndex, f.pb, nullptr, &len, nullptr, 255, static_cast<int8_t>(10 + 128)), 0);
  EXPECT_EQ(f.Op(rm::opGetFirst, 10), rm::stInvalidKeyNumber);
  EXPECT_EQ(rm::Call(rm::opDropIndex, f.pb, nullptr, &len, nullptr, 255, static_cast<int8_t>(10 + 128)),
            rm::stInvalidKeyNumber);
}

TEST_P(RecordManager, TransactionsCommitOrLeaveNothingBehind) {
  const std::string a = Path("ta.dat"), b = Path("tb.dat");
  ASSERT_EQ(Create(a, FileDef(4, 0, 1, {{1, 4, rm::kfBinary}})), 0);
  ASSERT_EQ(Create(b, FileDef(4, 0, 1, {{1, 4, rm::kfBinary}})), 0);
  Block fa, fb;
  ASSERT_EQ(fa.Open(a), 0);
  ASSERT_EQ(fb.Open(b), 0);
  ASSERT_EQ(fa.Insert(B<int32_t>(1)), 0);
  ASSERT_EQ(Transaction(rm::opBeginTransaction + rm::kConcurrentTransaction + rm::kSingleNoWaitLock), 0);
  EXPECT_EQ(Transaction(rm::opBeginTransaction), rm::stTransactionActive);
  ASSERT_EQ(fa.Insert(B<int32_t>(2)), 0);
  ASSERT_EQ(fb.Insert(B<int32_t>(3)), 0);
  fa.SetKey<int32_t>(1);
  ASSERT_EQ(fa.Op(rm::opGetEqual, 0), 0);
  ASSERT_EQ(fa.Delete(), 0);
  EXPECT_EQ(fa.RecordCount(), 1u);  // the transaction sees its own changes
  ASSERT_EQ(Transaction(rm::opAbortTransaction), 0);
  EXPECT_EQ(Walk(fa, 0), (std::vector<int32_t>{1}));
  EXPECT_EQ(Walk(fb, 0), (std::vector<int32_t>{}));
  EXPECT_EQ(Transaction(rm::opEndTransaction), rm::stNoTransaction);
  // Committed work stays, also for a file closed before the end.
  ASSERT_EQ(Transaction(rm::opBeginTransaction), 0);
  ASSERT_EQ(fb.Insert(B<int32_t>(4)), 0);
  ASSERT_EQ(fb.Close(), 0);
  ASSERT_EQ(Transaction(rm::opEndTransaction), 0);
  ASSERT_EQ(fb.Open(b), 0);
  EXPECT_EQ(Walk(fb, 0), (std::vector<int32_t>{4}));
}

// The files of a transaction commit in the order of their first write (a file only read
// comes last); a failed commit rolls back that file and those after it and ends the
// transaction. A write the file-size limit refuses is a full disk (18).
TEST_P(RecordManagerEmbedded, FilesCommitInTheOrderOfTheirFirstWrite) {
  // The commit hook and the file-size limit reach the embedded engine's own files.
  const std::string a = Path("fa.dat"), b = Path("fb.dat");
  ASSERT_EQ(Create(a, FileDef(4, 0, 1, {{1, 4, rm::kfBinary}})), 0);
  ASSERT_EQ(Create(b, FileDef(4, 0, 1, {{1, 4, rm::kfBinary}})), 0);
  Block fa, fb;
  ASSERT_EQ(fa.Open(a), 0);
  ASSERT_EQ(fb.Open(b), 0);
  std::vector<std::string> order;
  int16_t answer = 0;
  rm::SetCommitHook([&](const std::string& path) -> int16_t {
    order.push_back(path.substr(path.size() - 6));
    return order.size() == 1 ? answer : 0;
  });
  ASSERT_EQ(Transaction(rm::opBeginTransaction), 0);
  EXPECT_EQ(fa.Op(rm::opGetFirst, 0), rm::stEndOfFile);  // a joins first, by a read
  ASSERT_EQ(fb.Insert(B<int32_t>(1)), 0);
  ASSERT_EQ(fa.Insert(B<int32_t>(2)), 0);
  ASSERT_EQ(Transaction(rm::opEndTransaction), 0);
  EXPECT_EQ(order, (std::vector<std::string>{"fb.dat", "fa.dat"}));

  order.clear();
  answer = rm::stDiskFull;
  ASSERT_EQ(Transaction(rm::opBeginTransaction), 0);
  ASSERT_EQ(fa.Insert(B<int32_t>(3)), 0);
  ASSERT_EQ(fb.Insert(B<int32_t>(4)), 0);
  EXPECT_EQ(Transaction(rm::opEndTransaction), rm::stDiskFull);
  EXPECT_EQ(order, (std::vector<std::string>{"fa.dat"}));  // fb is rolled back, not asked
  EXPECT_EQ(Transaction(rm::opAbortTransaction), rm::stNoTransaction);
  rm::SetCommitHook({});
  EXPECT_EQ(Walk(fa, 0), (std::vector<int32_t>{2}));
  EXPECT_EQ(Walk(fb, 0), (std::vector<int32_t>{1}));

  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  rlimit none = saved;
  none.rlim_cur = 0;
  void (*old)(int) = std::signal(SIGXFSZ, SIG_IGN);
  setrlimit(RLIMIT_FSIZE, &none);
  const int16_t full = fa.Insert(B<int32_t>(5));
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, old);
  EXPECT_EQ(full, rm::stDiskFull);
  ASSERT_EQ(fa.Insert(B<int32_t>(5)), 0);
  EXPECT_EQ(Walk(fa, 0), (std::vector<int32_t>{2, 5}));
}

TEST_P(RecordManager, BegunTransactionDoesNotSurviveACrash) {
  const std::string file = Path("crash.dat");
  ASSERT_EQ(Create(file, FileDef(4, 0, 1, {{1, 4, rm::kfBinary}})), 0);
  {
    Block f;
    ASSERT_EQ(f.Open(file), 0);
    ASSERT_EQ(f.Insert(B<int32_t>(1)), 0);
    ASSERT_EQ(f.Close(), 0);
  }
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    Block f;
    int ok = f.Open(file) == 0 && Transaction(rm::opBeginTransaction) == 0;
    for (int32_t i = 2; ok && i < 500; ++i) ok = f.Insert(B(i)) == 0;
    _exit(ok ? 42 : 1);  // dies with the transaction open
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 42);
  Block f;
  ASSERT_EQ(f.Open(file), 0);
  EXPECT_EQ(Walk(f, 0), (std::vector<int32_t>{1}));
  // Another process's committed insert is seen through the block that is already open.
  const pid_t writer = fork();
  ASSERT_GE(writer, 0);
  if (writer == 0) {
    Block w;
    _exit(w.Open(file) == 0 && w.Insert(B<int32_t>(7)) == 0 ? 43 : 1);
  }
  ASSERT_EQ(waitpid(writer, &status, 0), writer);
  ASSERT_EQ(WEXITSTATUS(status), 43);
  EXPECT_EQ(Walk(f, 0), (std::vector<int32_t>{1, 7}));
  ASSERT_EQ(f.Insert(B<int32_t>(2)), 0);
  ASSERT_EQ(f.Close(), 0);
  if (OnServer()) return;  // the server keeps its own tables whole
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* s = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &s, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)), "ok");
  sqlite3_finalize(s);
  sqlite3_close(db);
}

TEST_P(RecordManager, ForeignFilesAreRefusedAndLeftUntouched) {
  const std::vector<std::pair<const char*, QByteArray>> foreign = {
      {"text.dat", QByteArray("not a record-manager file\n")},
      {"empty.dat", QByteArray()},
      {"fcr.dat", QByteArray(4096, '\0')},
  };
  for (const auto& [name, content] : foreign) {
    SCOPED_TRACE(name);
    QFile q(dir.filePath(name));
    ASSERT_TRUE(q.open(QIODevice::WriteOnly));
    q.write(content);
    q.close();
    Block f;
    EXPECT_EQ(f.Open(Path(name)), rm::stNotRecordManagerFile);
    EXPECT_EQ(Create(Path(name), FileDef(4, 0, 1, {{1, 4, rm::kfBinary}})), rm::stNotRecordManagerFile);
    ASSERT_TRUE(q.open(QIODevice::ReadOnly));
    EXPECT_EQ(q.readAll(), content);
    q.close();
  }
  // Another program's SQLite database is not ours either.
  const std::string other = Path("other.db");
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(other.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE t(x); INSERT INTO t VALUES(1);", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
  Block f;
  EXPECT_EQ(f.Open(other), rm::stNotRecordManagerFile);
  EXPECT_FALSE(rm::IsRecordManagerFile(other));
  // Missing files, empty names, and creating over an existing file when told not to.
  EXPECT_EQ(f.Open(Path("missing.dat")), rm::stFileNotFound);
  EXPECT_EQ(f.Open(""), rm::stInvalidFileName);
  const std::string ours = Path("ours.dat");
  ASSERT_EQ(Create(ours, FileDef(4, 0, 1, {{1, 4, rm::kfBinary}})), 0);
  EXPECT_TRUE(rm::IsRecordManagerFile(ours));
  EXPECT_EQ(Create(ours, FileDef(4, 0, 1, {{1, 4, rm::kfBinary}}), -1), rm::stFileExists);
  // Operations on a block that holds no open file.
  EXPECT_EQ(f.Op(rm::opGetFirst, 0), rm::stFileNotOpen);
  EXPECT_EQ(f.Close(), rm::stFileNotOpen);
}

TEST_P(RecordManager, BadFileLayoutsAreRefused) {
  struct Case {
    const char* name;
    std::vector<uint8_t> fileDef;
    int16_t status;
  };
  const Case cases[] = {
      {"record too short", FileDef(2, 0, 0, {}), rm::stRecordLength},
      {"page size", FileDef(8, 0, 0, {}, 1000), rm::stPageSize},
      {"key beyond record", FileDef(8, 0, 1, {{7, 4, rm::kfBinary}}), rm::stKeyPosition},
      {"integer of 3 bytes", FileDef(8, 0, 1, {{1, 3, rm::kfExtendedType, rm::ktInteger}}), rm::stInvalidKeyType},
      {"unknown type", FileDef(8, 0, 1, {{1, 4, rm::kfExtendedType, 99}}), rm::stInvalidKeyType},
      {"missing segment block", FileDef(8, 0, 2, {{1, 4, rm::kfBinary}}), rm::stDataBufferTooShort},
      // 65,536 bytes in all, which a 16-bit sum would take for 0.
      {"key of 65,536 bytes",
       FileDef(65535, 0, 1, {{1, 65535, rm::kfBinary | rm::kfSegmented}, {1, 1, rm::kfBinary}}), rm::stKeyLength},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Create(Path("bad.dat"), c.fileDef), c.status);
    EXPECT_FALSE(QFile::exists(dir.filePath("bad.dat")));
  }
  EXPECT_EQ(Create(Path("no such folder/x.dat"), FileDef(8, 0, 0, {})), rm::stCreateIoError);
}

TEST_P(RecordManager, OpenModesLocksAndVersion) {
  const std::string file = Path("modes.dat");
  ASSERT_EQ(Create(file, FileDef(4, 0, 1, {{1, 4, rm::kfBinary}})), 0);
  Block w, ro;
  ASSERT_EQ(w.Open(file, 0, 200), 0);  // the program's open code
  ASSERT_EQ(ro.Open(file, rm::kOpenReadOnly), 0);
  ASSERT_EQ(w.Insert(B<int32_t>(1)), 0);
  EXPECT_EQ(ro.Insert(B<int32_t>(2)), rm::stAccessDenied);
  // A single-record no-wait lock keeps others from locking and writing the record.
  const uint32_t pos = w.Position();
  w.SetKey<int32_t>(1);
  ASSERT_EQ(w.Op(rm::opGetEqual + rm::kSingleNoWaitLock, 0), 0);
  Block other;
  ASSERT_EQ(other.Open(file), 0);
  std::memcpy(other.data.data(), &pos, 4);
  other.len = 8192;
  EXPECT_EQ(rm::Call(rm::opGetDirect + rm::kSingleNoWaitLock, other.pb, other.data.data(), &other.len, other.key,
                     255, 0),
            rm::stRecordLocked);
  ASSERT_EQ(other.GetDirect(pos, 0), 0);  // reading without a lock is fine
  EXPECT_EQ(other.Update(B<int32_t>(1)), rm::stRecordLocked);
  ASSERT_EQ(w.Update(B<int32_t>(1)), 0);  // writing releases the lock
  EXPECT_EQ(other.Update(B<int32_t>(1)), 0);
  // An exclusive open waits for no one: refused while others have the file open.
  Block ex;
  EXPECT_EQ(ex.Open(file, rm::kOpenExclusive), rm::stFileLocked);
  // Version: version, revision and platform character in each 5-byte entry.
  uint8_t v[15] = {};
  uint32_t len = 15;
  uint8_t pb[128] = {};
  ASSERT_EQ(rm::Call(rm::opVersion, pb, v, &len, nullptr, 255, 0), 0);
  EXPECT_EQ(v[0] | (v[1] << 8), rm::kEngineVersion);
  EXPECT_EQ(v[4], rm::kEnginePlatform);
  // Reset closes every file of the client.
  ASSERT_EQ(Transaction(rm::opReset), 0);
  EXPECT_EQ(w.Op(rm::opGetFirst, 0), rm::stFileNotOpen);
}

TEST_P(RecordManager, ChunksReadWriteAndTruncateTheVariablePart) {
  const std::string file = Path("chunk.dat");
  ASSERT_EQ(Create(file, FileDef(133, rm::ffVariableLength, 1, {{3, 4, rm::kfBinary}}, 2048)), 0);
  Block f;
  ASSERT_EQ(f.Open(file), 0);
  std::vector<uint8_t> fixed(133, 0);
  fixed[2] = 1;
  ASSERT_EQ(f.Insert(fixed), 0);
  const uint32_t pos = f.Position();
  // Nothing beyond the fixed part: truncating there reports 103.
  uint8_t desc[36];
  rm::PackChunkTruncate(desc, 133);
  uint32_t len = rm::kChunkTruncateDescriptorSize;
  EXPECT_EQ(rm::Call(rm::opUpdateChunk, f.pb, desc, &len, nullptr, 255, 0), rm::stChunkOffsetTooBig);
  // Write 5000 bytes in pieces of 1200 from offset 133.
  std::vector<uint8_t> tail(5000);
  for (size_t i = 0; i < tail.size(); ++i) tail[i] = static_cast<uint8_t>(i * 7 + 3);
  for (uint32_t done = 0; done < tail.size();) {
    const uint32_t n = std::min<uint32_t>(1200, static_cast<uint32_t>(tail.size()) - done);
    rm::ChunkRectangle r{1, 133 + done, n, n, tail.data() + done, n};
    rm::PackChunkWrite(desc, r);
    len = rm::kChunkWriteDescriptorSize;
    ASSERT_EQ(rm::Call(rm::opUpdateChunk, f.pb, desc, &len, nullptr, 255, 0), 0);
    done += n;
  }
  // The fixed part read alone says the record is longer (22); chunks read the rest back.
  ASSERT_EQ(f.GetDirect(pos, 0), 0);  // the buffer of 8192 holds all 5133 bytes
  EXPECT_EQ(f.len, 5133u);
  EXPECT_EQ(f.Op(rm::opGetFirst, 0, 133), rm::stDataBufferTooShort);
  std::vector<uint8_t> back(5000, 0);
  for (uint32_t done = 0; done < back.size();) {
    const uint32_t n = std::min<uint32_t>(1000, static_cast<uint32_t>(back.size()) - done);
    rm::ChunkRectangle r{1, 133 + done, n, n, back.data() + done, n};
    rm::PackChunkRead(desc, pos, r);
    len = rm::kChunkReadDescriptorSize;
    ASSERT_EQ(rm::Call(rm::opGetDirect, f.pb, desc, &len, nullptr, 255, rm::kKeyChunk), 0);
    EXPECT_EQ(len, n);
    done += n;
  }
  EXPECT_EQ(back, tail);
  rm::ChunkRectangle beyond{1, 6000, 10, 10, back.data(), 10};
  rm::PackChunkRead(desc, pos, beyond);
  len = rm::kChunkReadDescriptorSize;
  EXPECT_EQ(rm::Call(rm::opGetDirect, f.pb, desc, &len, nullptr, 255, rm::kKeyChunk), rm::stChunkOffsetTooBig);
  // Truncating cuts the record back to its fixed part.
  ASSERT_EQ(f.GetDirect(pos, 0), 0);
  rm::PackChunkTruncate(desc, 133);
  len = rm::kChunkTruncateDescriptorSize;
  ASSERT_EQ(rm::Call(rm::opUpdateChunk, f.pb, desc, &len, nullptr, 255, 0), 0);
  ASSERT_EQ(f.GetDirect(pos, 0), 0);
  EXPECT_EQ(f.len, 133u);
}

TEST_P(RecordManager, LongFileNamesAreNotCut) {
  QString sub = dir.path();
  for (int i = 0; i < 3; ++i) {
    sub += QStringLiteral("/") + QString(100, QChar(u'a' + i));
    ASSERT_TRUE(QDir().mkpath(sub));
  }
  const std::string file = (sub + QStringLiteral("/file.dat")).toStdString();
  ASSERT_GT(file.size(), 300u);
  ASSERT_EQ(Create(file, FileDef(4, 0, 1, {{1, 4, rm::kfBinary}})), 0);
  Block f;
  ASSERT_EQ(f.Open(file), 0);
  ASSERT_EQ(f.Insert(B<int32_t>(1)), 0);
  EXPECT_TRUE(QFile::exists(QString::fromStdString(file)));
}

TEST_P(RecordManager, EngineStartWritesItsSettingsKey) {
  Transaction(rm::opStop);  // the next call starts the engine again
  uint8_t v[5];
  uint32_t len = 5;
  uint8_t pb[128] = {};
  ASSERT_EQ(rm::Call(rm::opVersion, pb, v, &len, nullptr, 255, 0), 0);
  platform::tRegistry reg(platform::RegistryRoot::LocalMachine);
  ASSERT_TRUE(reg.OpenKeyReadOnly(QString::fromLatin1(rm::kSettingsKey)));
  EXPECT_EQ(reg.ReadInteger(QStringLiteral("Compression Buffer Size")),
            reg.ReadInteger(QStringLiteral("Max Communication Buffer Size")));
  EXPECT_EQ(reg.ReadString(QStringLiteral("Balanced Trees")), QStringLiteral("1"));
}

// The object file of the object database, created from its definition as the layout
// gives it: control records (record number 0, owner -1) stay out of keys 0, 1 and 2 and are
// found by key 3; objects stay out of key 3.
TEST_P(RecordManager, ObjectFileLayoutKeepsControlRecordsApart) {
  // 16-byte file part, then one 16-byte block per key segment (little-endian words).
  const QByteArray fileDef = testsupport::fromHex(
      "85 00 00 08 04 00 00 00 00 00 29 09 00 00 00 00 "   // 133, 2048, 4 keys, flags 0x0929
      "03 00 04 00 0E 00 00 00 00 00 00 00 00 00 00 00 "   // key 0: pos 3, len 4, flags 14, null 0
      "07 00 04 00 0F 00 00 00 00 00 00 FF 00 00 00 00 "   // key 1: pos 7, len 4, flags 15, null 255
      "0F 00 02 00 16 02 00 00 00 00 00 00 00 00 00 00 "   // key 2: pos 15, len 2, flags 0x216
      "03 00 04 00 06 02 00 00 00 00 00 00 00 00 00 00 "   //        pos 3, len 4, flags 0x206
      "0B 00 04 00 0E 00 00 00 00 00 00 00 00 00 00 00");  // key 3: pos 11, len 4, flags 14
  ASSERT_EQ(fileDef.size(), 96);
  const std::string file = Path("Stammdaten.dat");
  ASSERT_EQ(Create(file, std::vector<uint8_t>(fileDef.begin(), fileDef.end()), -1), 0);
  Block f;
  ASSERT_EQ(f.Open(file), 0);
  auto rec = [](int32_t number, int32_t owner, int32_t control, uint16_t cls) {
    return Rec(133, {{0, B<uint16_t>(cls)}, {2, B(number)}, {6, B(owner)}, {10, B(control)}, {14, B(cls)}});
  };
  ASSERT_EQ(f.Insert(rec(0, -1, 1, 27012)), 0);  // control record 1
  ASSERT_EQ(f.Insert(rec(0, -1, 2, 27025)), 0);  // control record 2
  ASSERT_EQ(f.Insert(rec(2, 0, 0, 30109)), 0);
  ASSERT_EQ(f.Insert(rec(1, 2, 0, 30108)), 0);
  EXPECT_EQ(Walk(f, 0, 2), (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(Walk(f, 1, 2), (std::vector<int32_t>{2, 1}));  // owners 0, 2
  EXPECT_EQ(Walk(f, 2, 2), (std::vector<int32_t>{1, 2}));  // classes 30108, 30109
  f.SetKey<int32_t>(2);
  ASSERT_EQ(f.Op(rm::opGetEqual, 3), 0);
  uint16_t cls;
  std::memcpy(&cls, f.data.data() + 14, 2);
  EXPECT_EQ(cls, 27025);
  // The highest record number, key only: get last + 50 on key 0.
  ASSERT_EQ(f.Op(rm::opGetLast + rm::kKeyOnlyBias, 0), 0);
  int32_t highest;
  std::memcpy(&highest, f.key, 4);
  EXPECT_EQ(highest, 2);
}

// The index file with a supplemental index built as the index definitions define it: a
// membership byte that is 0 in entries of other indexes, then a zero-terminated text.
TEST_P(RecordManager, IndexFileSupplementalKeyHoldsOnlyItsOwnEntries) {
  const QByteArray fileDef = testsupport::fromHex(
      "42 01 00 10 02 00 00 00 00 00 28 05 00 00 00 00 "   // 322, 4096, 2 keys, flags 0x0528
      "01 00 04 00 07 00 00 00 00 00 00 00 00 00 00 00 "   // key 0: record number
      "05 00 02 00 07 00 00 00 00 00 00 00 00 00 01 00");  // key 1: index number, key number 1
  const std::string file = Path("Stammdaten.dat.idx");
  ASSERT_EQ(Create(file, std::vector<uint8_t>(fileDef.begin(), fileDef.end()), -1), 0);
  Block f;
  ASSERT_EQ(f.Open(file), 0);
  // Index 10: membership byte at position 9 (offset 8), then a 6-byte text at position 68.
  const QByteArray keyLayout = testsupport::fromHex(
      "09 00 01 00 12 03 00 00 00 00 00 00 00 00 0A 00 "   // F + segmented, string, null 0
      "44 00 06 00 02 03 00 00 00 00 0B FF 00 00 0A 00");  // zero-terminated, null 255
  std::vector<uint8_t> ks(keyLayout.begin(), keyLayout.end());
  uint32_t len = static_cast<uint32_t>(ks.size());
  ASSERT_EQ(rm::Call(rm::opCreateIndex, f.pb, ks.data(), &len, nullptr, 255, static_cast<int8_t>(10 + 128)), 0);
  auto entry = [](int32_t recNo, uint16_t index, const char* text) {
    std::vector<uint8_t> e(322, 0);
    std::memcpy(e.data(), &recNo, 4);
    std::memcpy(e.data() + 4, &index, 2);
    e[index - 2] = static_cast<uint8_t>(index);
    std::memcpy(e.data() + 67, text, std::strlen(text));
    return e;
  };
  ASSERT_EQ(f.Insert(entry(1, 10, "Beta")), 0);
  ASSERT_EQ(f.Insert(entry(2, 10, "Alpha")), 0);
  ASSERT_EQ(f.Insert(entry(3, 11, "Aaaa")), 0);  // another index: not in key 10
  ASSERT_EQ(f.Insert(entry(3, 10, "Gamma")), 0);
  EXPECT_EQ(Walk(f, 10), (std::vector<int32_t>{2, 1, 3}));
  EXPECT_EQ(Walk(f, 0), (std::vector<int32_t>{1, 2, 3, 3}));
  EXPECT_EQ(f.Insert(entry(4, 10, "Alpha")), rm::stDuplicateKey);  // no duplicates flag
}

namespace {

// Random inserts, updates and deletes against a plain model: both keys keep the model's
// order (key 1 with duplicates in insertion order), and probes around gaps find what the
// model finds. `transactions`: in transactions of 40 steps (every fourth one aborted), mostly
// inserts, so that runs of inserts whose statuses the engine must know without writing them
// at once meet changes, deletes and look-ups.
void RunModel(const std::string& file, bool transactions) {
  ASSERT_EQ(Create(file, FileDef(8, 0, 2,
                              {{1, 4, rm::kfExtendedType | rm::kfModifiable, rm::ktInteger},
                               {5, 2, rm::kfExtendedType | rm::kfModifiable | rm::kfDuplicates, rm::ktInteger}})),
            0);
  Block f;
  ASSERT_EQ(f.Open(file), 0);
  struct Row {
    int32_t id;
    int16_t group;
    int64_t seq;  // order of arrival
  };
  std::vector<Row> model;
  int64_t seq = 0;
  uint32_t state = 12345;
  auto rnd = [&](uint32_t n) {
    state = state * 1103515245u + 12345u;
    return (state >> 8) % n;
  };
  std::vector<Row> committed;
  int64_t committedSeq = 0;
  for (int step = 0; step < 1500; ++step) {
    if (transactions && step % 40 == 0) {
      if (step > 0) {
        if (step % 160 == 0) {
          ASSERT_EQ(Transaction(rm::opAbortTransaction), 0);
          model = committed;
          seq = committedSeq;
        } else {
          ASSERT_EQ(Transaction(rm::opEndTransaction), 0);
        }
      }
      committed = model;
      committedSeq = seq;
      ASSERT_EQ(Transaction(rm::opBeginTransaction + rm::kConcurrentTransaction), 0);
    }
    const int32_t id = static_cast<int32_t>(rnd(400)) - 200;
    const int16_t group = static_cast<int16_t>(static_cast<int>(rnd(21)) - 10);
    auto it = std::find_if(model.begin(), model.end(), [&](const Row& r) { return r.id == id; });
    const uint32_t kind = transactions ? rnd(8) : rnd(3);
    switch (kind < 3 ? kind : 0) {
      case 0:  // insert
        ASSERT_EQ(f.Insert(Rec(8, {{0, B(id)}, {4, B(group)}})), it == model.end() ? 0 : rm::stDuplicateKey);
        if (it == model.end()) model.push_back({id, group, seq++});
        break;
      case 1:  // change the group of an existing record
        f.SetKey(id);
        ASSERT_EQ(f.Op(rm::opGetEqual, 0), it == model.end() ? rm::stKeyNotFound : 0);
        if (it != model.end()) {
          ASSERT_EQ(f.Update(Rec(8, {{0, B(id)}, {4, B(group)}})), 0);
          it->group = group;  // equal values stay in the order the records arrived
        }
        break;
      default:  // delete
        f.SetKey(id);
        ASSERT_EQ(f.Op(rm::opGetEqual, 0), it == model.end() ? rm::stKeyNotFound : 0);
        if (it != model.end()) {
          ASSERT_EQ(f.Delete(), 0);
          model.erase(it);
        }
        break;
    }
  }
  if (transactions) {
    ASSERT_EQ(Transaction(rm::opEndTransaction), 0);
  }
  // Key 0 in id order; key 1 by group, then arrival. Each walk gives the records as they are
  // now (a changed group is seen on key 0 too, whose entry did not move).
  auto records = [&](int8_t keyNo) {
    std::vector<std::pair<int32_t, int16_t>> out;
    int16_t s = f.Op(rm::opGetFirst, keyNo);
    while (s == 0) {
      int32_t id;
      int16_t group;
      std::memcpy(&id, f.data.data(), 4);
      std::memcpy(&group, f.data.data() + 4, 2);
      out.emplace_back(id, group);
      s = f.Op(rm::opGetNext, keyNo);
    }
    EXPECT_EQ(s, rm::stEndOfFile);
    return out;
  };
  auto byId = model;
  std::sort(byId.begin(), byId.end(), [](const Row& a, const Row& b) { return a.id < b.id; });
  std::vector<int32_t> ids;
  std::vector<std::pair<int32_t, int16_t>> inIdOrder;
  for (const auto& r : byId) {
    ids.push_back(r.id);
    inIdOrder.emplace_back(r.id, r.group);
  }
  EXPECT_EQ(records(0), inIdOrder);
  auto byGroup = model;
  std::sort(byGroup.begin(), byGroup.end(),
            [](const Row& a, const Row& b) { return a.group != b.group ? a.group < b.group : a.seq < b.seq; });
  std::vector<std::pair<int32_t, int16_t>> inGroupOrder;
  for (const auto& r : byGroup) inGroupOrder.emplace_back(r.id, r.group);
  EXPECT_EQ(records(1), inGroupOrder);
  // Probes: greater and less-or-equal on key 0 against the model.
  for (int32_t probe = -205; probe <= 205; probe += 7) {
    auto gt = std::upper_bound(ids.begin(), ids.end(), probe);
    f.SetKey(probe);
    ASSERT_EQ(f.Op(rm::opGetGreater, 0), gt == ids.end() ? rm::stEndOfFile : 0);
    if (gt != ids.end()) {
      EXPECT_EQ(f.data[0], static_cast<uint8_t>(*gt));
    }
    auto le = std::upper_bound(ids.begin(), ids.end(), probe);
    f.SetKey(probe);
    ASSERT_EQ(f.Op(rm::opGetLessOrEqual, 0), le == ids.begin() ? rm::stEndOfFile : 0);
    if (le != ids.begin()) {
      EXPECT_EQ(f.data[0], static_cast<uint8_t>(*std::prev(le)));
    }
  }
}

}  // namespace

TEST_P(RecordManager, RandomChangesKeepTheOrderOfAModel) { RunModel(Path("model.dat"), false); }

TEST_P(RecordManager, RandomChangesInTransactionsKeepTheOrderOfAModel) { RunModel(Path("model.dat"), true); }

// Inserts in a transaction: a unique key taken before the transaction or in it refuses the
// insert (5), also after the file was read, changed and written in between; the inserted
// record is the block's current record (its position, an update, a delete right after it).
TEST_P(RecordManager, InsertsInATransactionGiveTheirStatusAndCurrencyAtOnce) {
  const std::string file = Path("tx.dat");
  ASSERT_EQ(Create(file, FileDef(8, 0, 2,
                              {{1, 4, rm::kfExtendedType | rm::kfModifiable, rm::ktInteger},
                               {5, 4, rm::kfExtendedType | rm::kfModifiable | rm::kfDuplicates, rm::ktInteger}})),
            0);
  Block f, g;
  ASSERT_EQ(f.Open(file), 0);
  ASSERT_EQ(g.Open(file), 0);
  auto rec = [](int32_t id, int32_t group) { return Rec(8, {{0, B(id)}, {4, B(group)}}); };
  for (int32_t id : {10, 20, 30}) ASSERT_EQ(f.Insert(rec(id, 1)), 0);
  ASSERT_EQ(Transaction(rm::opBeginTransaction), 0);
  EXPECT_EQ(f.Insert(rec(15, 2)), 0);
  EXPECT_EQ(f.Insert(rec(20, 2)), rm::stDuplicateKey);  // there before the transaction
  EXPECT_EQ(f.Insert(rec(25, 2)), 0);
  EXPECT_EQ(f.Insert(rec(15, 3)), rm::stDuplicateKey);  // inserted in it
  EXPECT_EQ(f.Insert(rec(5, 2)), 0);
  EXPECT_EQ(f.Insert(rec(40, 2)), 0);
  EXPECT_EQ(f.Insert(rec(30, 2)), rm::stDuplicateKey);
  // The last insert is the current record, in key order too.
  const uint32_t pos40 = f.Position();
  ASSERT_NE(pos40, 0u);
  ASSERT_EQ(g.GetDirect(pos40, 0), 0);
  EXPECT_EQ(g.data[0], 40);
  EXPECT_EQ(f.Op(rm::opGetPrevious, 0), 0);
  EXPECT_EQ(f.data[0], 30);
  EXPECT_EQ(f.Insert(rec(35, 2)), 0);
  EXPECT_EQ(f.Update(rec(35, 4)), 0);
  EXPECT_EQ(f.Op(rm::opGetNext, 0), 0);
  EXPECT_EQ(f.data[0], 40);
  EXPECT_EQ(f.Delete(), 0);
  EXPECT_EQ(f.Insert(rec(40, 5)), 0);  // free again after the delete
  EXPECT_EQ(f.Insert(rec(40, 5)), rm::stDuplicateKey);
  // Another block's look-up sees them all.
  g.SetKey<int32_t>(25);
  EXPECT_EQ(g.Op(rm::opGetEqual, 0), 0);
  EXPECT_EQ(f.Insert(rec(1, 2)), 0);
  EXPECT_EQ(Walk(g, 0), (std::vector<int32_t>{1, 5, 10, 15, 20, 25, 30, 35, 40}));
  EXPECT_EQ(Walk(g, 1), (std::vector<int32_t>{10, 20, 30, 15, 25, 5, 1, 35, 40}));
  EXPECT_EQ(f.Insert(rec(2, 2)), 0);
  ASSERT_EQ(Transaction(rm::opAbortTransaction), 0);
  EXPECT_EQ(Walk(g, 0), (std::vector<int32_t>{10, 20, 30}));
  // The block keeps its place in the key order, where the record of the abort stood.
  EXPECT_EQ(f.Op(rm::opGetNext, 0), 0);
  EXPECT_EQ(f.data[0], 10);

  ASSERT_EQ(Transaction(rm::opBeginTransaction), 0);
  for (int32_t id = 100; id < 110; ++id) ASSERT_EQ(f.Insert(rec(id, 7)), 0);
  EXPECT_EQ(f.Insert(rec(105, 7)), rm::stDuplicateKey);
  ASSERT_EQ(Transaction(rm::opEndTransaction), 0);
  EXPECT_EQ(f.RecordCount(), 13u);
  EXPECT_EQ(f.Insert(rec(109, 7)), rm::stDuplicateKey);

  // Long runs of inserts (the server engine sends full batches on without waiting): a block
  // left on the last record of such a batch and another on the record after it both find
  // their records, values of the batch stay taken, and the commit keeps them all.
  ASSERT_EQ(Transaction(rm::opBeginTransaction), 0);
  for (int32_t id = 1000; id < 1000 + 4096; ++id) ASSERT_EQ(f.Insert(rec(id, 8)), 0);
  ASSERT_EQ(g.Insert(rec(999, 9)), 0);
  EXPECT_EQ(g.Insert(rec(2000, 9)), rm::stDuplicateKey);
  for (int32_t id = 6000; id < 10000; ++id) ASSERT_EQ(g.Insert(rec(id, 8)), 0);
  auto idOf = [](const Block& b) {
    int32_t v;
    std::memcpy(&v, b.data.data(), 4);
    return v;
  };
  ASSERT_EQ(f.Op(rm::opGetNext, 0), 0);  // from 5095, the last of the batch sent on
  EXPECT_EQ(idOf(f), 6000);
  ASSERT_EQ(g.Op(rm::opGetPrevious, 0), 0);  // from 9999
  EXPECT_EQ(idOf(g), 9998);
  const uint32_t pos = f.Position();
  ASSERT_EQ(f.Op(rm::opGetPrevious, 0), 0);
  ASSERT_EQ(f.Op(rm::opGetPrevious, 0), 0);
  EXPECT_EQ(idOf(f), 5094);
  ASSERT_EQ(g.GetDirect(pos, 0), 0);
  EXPECT_EQ(idOf(g), 6000);
  ASSERT_EQ(Transaction(rm::opEndTransaction), 0);
  EXPECT_EQ(f.RecordCount(), 13u + 4096 + 1 + 4000);
  const auto all = Walk(g, 0);
  ASSERT_EQ(all.size(), 13u + 4096 + 1 + 4000);
  EXPECT_EQ(all[13], 999);
  EXPECT_EQ(all.back(), 9999);
}

// Case-insensitive keys fold as Windows upper-cases Windows-1252 text: umlauts and accented
// letters too, ß and µ stay as they are.
TEST_P(RecordManager, CaseInsensitiveKeysFoldWindows1252Letters) {
  const std::string file = Path("names.dat");
  ASSERT_EQ(Create(file, FileDef(24, 0, 1, {{5, 20, rm::kfExtendedType | rm::kfCaseInsensitive, rm::ktZString}})), 0);
  Block f;
  ASSERT_EQ(f.Open(file), 0);
  const char* const stored[] = {"M\xFCller", "Stra\xDF" "e", "Caf\xE9", "\xB5m", "\x9A" "afr", "Zo\xEB", "\xFFves"};
  int32_t id = 0;
  for (const char* name : stored) ASSERT_EQ(f.Insert(Rec(24, {{0, B(++id)}, {4, Str(name, 20)}})), 0) << name;
  struct Case {
    const char* key;
    int16_t status;
    int32_t id;
  };
  const Case cases[] = {
      {"M\xDCLLER", 0, 1},  {"m\xFCller", 0, 1}, {"MUELLER", rm::stKeyNotFound, 0}, {"MULLER", rm::stKeyNotFound, 0},
      {"STRA\xDF" "E", 0, 2}, {"STRASSE", rm::stKeyNotFound, 0},
      {"CAF\xC9", 0, 3},    {"CAFE", rm::stKeyNotFound, 0},
      {"\xB5M", 0, 4},      {"\x8A" "AFR", 0, 5},  {"ZO\xCB", 0, 6}, {"\x9FVES", 0, 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    const auto key = Str(c.key, 20);
    std::memcpy(f.key, key.data(), key.size());
    ASSERT_EQ(f.Op(rm::opGetEqual, 0), c.status);
    if (c.status != 0) continue;
    int32_t found;
    std::memcpy(&found, f.data.data(), 4);
    EXPECT_EQ(found, c.id);
  }
  // The unique key takes no second spelling of a stored name.
  EXPECT_EQ(f.Insert(Rec(24, {{0, B<int32_t>(8)}, {4, Str("M\xDCLLER", 20)}})), rm::stDuplicateKey);
  EXPECT_EQ(f.Insert(Rec(24, {{0, B<int32_t>(8)}, {4, Str("CAF\xC9", 20)}})), rm::stDuplicateKey);
}

// A long walk (far enough for its rows to be read ahead in batches) sees what another block
// writes ahead of it, forwards and backwards.
TEST_P(RecordManager, LongWalkSeesChangesAheadOfIt) {
  const std::string file = Path("long.dat");
  ASSERT_EQ(Create(file, FileDef(4, 0, 1, {{1, 4, rm::kfExtendedType, rm::ktInteger}})), 0);
  Block f, other;
  ASSERT_EQ(f.Open(file), 0);
  ASSERT_EQ(other.Open(file), 0);
  ASSERT_EQ(Transaction(rm::opBeginTransaction), 0);
  for (int32_t id = 0; id < 2000; id += 2) ASSERT_EQ(other.Insert(B(id)), 0);
  ASSERT_EQ(Transaction(rm::opEndTransaction), 0);
  auto id = [&f] {
    int32_t v;
    std::memcpy(&v, f.data.data(), 4);
    return v;
  };
  ASSERT_EQ(f.Op(rm::opGetFirst, 0), 0);
  while (id() < 600) ASSERT_EQ(f.Op(rm::opGetNext, 0), 0);
  ASSERT_EQ(other.Insert(B<int32_t>(601)), 0);
  other.SetKey<int32_t>(602);
  ASSERT_EQ(other.Op(rm::opGetEqual, 0), 0);
  ASSERT_EQ(other.Delete(), 0);
  ASSERT_EQ(f.Op(rm::opGetNext, 0), 0);
  EXPECT_EQ(id(), 601);
  ASSERT_EQ(f.Op(rm::opGetNext, 0), 0);
  EXPECT_EQ(id(), 604);
  // Backwards from the end, past a record inserted behind the walk's place.
  ASSERT_EQ(f.Op(rm::opGetLast, 0), 0);
  while (id() > 1400) ASSERT_EQ(f.Op(rm::opGetPrevious, 0), 0);
  ASSERT_EQ(other.Insert(B<int32_t>(1399)), 0);
  ASSERT_EQ(f.Op(rm::opGetPrevious, 0), 0);
  EXPECT_EQ(id(), 1399);
  ASSERT_EQ(f.Op(rm::opGetPrevious, 0), 0);
  EXPECT_EQ(id(), 1398);
  EXPECT_EQ(Walk(f, 0).size(), 1001u);
}
