// The index file: building an index, entries kept in step, walking, membership, numbering
// of new indexes, failed creations and damaged entries.
#include <gtest/gtest.h>

#include <QFile>

#include "objectdbsupport.h"
#include "platform/recordmanager/recordmanager.h"

using namespace objectdbtest;
namespace rm = platform::recordmanager;

namespace {

// Fixture for the index file tests. Its helpers open objekte.dat.idx through a position block of
// their own, apart from the database's handle, so they see what was written to the file.
class IndexDb : public ObjectDbFixture {
 protected:
  // Builds one text item "Code" of length 20, upper-cased, with duplicates allowed (the second
  // argument). With filtered it is a filter index for kTestObjClass holding one tTestBedingung;
  // the tests below show that Aktiv then decides whether an object gets an entry.
  std::unique_ptr<tIndexDefinition> CodeIndex(bool filtered = false) {
    std::unique_ptr<tIndexDefinition> d;
    if (filtered) {
      auto f = MakeStreamable<tFilterIndexDefinition>(QStringLiteral("Aktive"), true, kTestObjClass, false, 0);
      f->Filter->Insert(std::unique_ptr<tStreamable>(MakeStreamable<tTestBedingung>().release()));
      d = std::move(f);
    } else {
      // No index number is set here; CreateIndex assigns one, 10 for the first index in these
      // tests.
      d = MakeStreamable<tIndexDefinition>(QStringLiteral("Code"), true, 0, false, 0);
    }
    d->AddField(QStringLiteral("Code"), dtShortString, 0, true, 20);
    return d;
  }
  // Index numbers of the entries of a record, in file order.
  std::vector<int> EntriesOf(tObjectDatenbank& db, int32_t recordNo) {
    std::vector<int> r;
    uint8_t pos[rm::kPosBlockSize] = {};
    QByteArray name = QFile::encodeName(Path("objekte.dat.idx"));
    uint16_t len = 0;
    // The open passes the encoded file name as its key, with the length NameKeyLength gives.
    EXPECT_EQ(BtrvCall(rm::opOpen, pos, nullptr, len, name.data(), NameKeyLength(name), 0), 0);
    uint8_t rec[kIndexEntrySize];
    int32_t key = recordNo;
    len = kIndexEntrySize;
    // GetEqual on key 0 (the record number at entry offset 0) lands on the record's first entry.
    // The loop reads on while that number stays the same and collects the index number at offset
    // 4, so equal keys come out in the engine's order.
    int16_t st = BtrvCall(rm::opGetEqual, pos, rec, len, &key, sizeof key, 0);
    while (st == 0 && dbimage::GetI32(rec, 0) == recordNo) {
      r.push_back(dbimage::GetU16(rec, 4));
      len = kIndexEntrySize;
      st = BtrvCall(rm::opGetNext, pos, rec, len, &key, sizeof key, 0);
    }
    // The file is closed whatever the reads returned; len only has to be a valid reference here.
    BtrvCall(rm::opClose, pos, nullptr, len, nullptr, 0, 0);
    (void)db;
    return r;
  }
  // Whether the index file has a key with this number (a get on it is not refused).
  bool HasKey(int number) {
    uint8_t pos[rm::kPosBlockSize] = {};
    QByteArray name = QFile::encodeName(Path("objekte.dat.idx"));
    uint16_t len = 0;
    EXPECT_EQ(BtrvCall(rm::opOpen, pos, nullptr, len, name.data(), NameKeyLength(name), 0), 0);
    uint8_t rec[kIndexEntrySize];
    // A zeroed 255-byte key buffer is enough for any key this file can have.
    uint8_t key[255] = {};
    len = kIndexEntrySize;
    // Only the status matters. An existing but empty key still answers with something other than
    // stInvalidKeyNumber, so HasKey is true for an index without entries.
    const int16_t st = BtrvCall(rm::opGetFirst, pos, rec, len, key, sizeof key, static_cast<int8_t>(number));
    BtrvCall(rm::opClose, pos, nullptr, len, nullptr, 0, 0);
    return st != rm::stInvalidKeyNumber;
  }
};

TEST_F(IndexDb, IndexOverAnEmptyFileReportsOnlyItsStart) {
  auto db = OpenDb();
  std::vector<std::pair<int, int>> progress;
  QString text;
  // Kind 0 is the start and carries the object count and the text; kind 1 is one step. Over an
  // empty file only the start {0, 0} arrives.
  db->CreateIndex(CodeIndex(), [&](int kind, int32_t count, const QString& t) {
    progress.emplace_back(kind, count);
    if (kind == 0) text = t;
  });
  EXPECT_EQ(progress, (std::vector<std::pair<int, int>>{{0, 0}}));
  EXPECT_EQ(text, QStringLiteral("Neuer Index wird erzeugt"));
  EXPECT_TRUE(HasKey(10));
  EXPECT_EQ(db->GetIndexList()->Count(), 1);

  // Over two objects: start with the count, one step each.
  auto a = MakeObj(QStringLiteral("b"));
  auto b = MakeObj(QStringLiteral("a"));
  db->InsertObject(a.get(), true);
  db->InsertObject(b.get(), true);
  // Once index 10 exists, each insert writes its entry.
  EXPECT_EQ(EntriesOf(*db, 1), std::vector<int>{10});
  progress.clear();
  // This second index gets number 11. Over two objects it reports a start with count 2, then a
  // step of 1 for each object.
  db->CreateIndex(CodeIndex(), [&](int kind, int32_t count, const QString&) { progress.emplace_back(kind, count); });
  EXPECT_EQ(progress, (std::vector<std::pair<int, int>>{{0, 2}, {1, 1}, {1, 1}}));
  EXPECT_EQ(EntriesOf(*db, 1), (std::vector<int>{10, 11}));
}

TEST_F(IndexDb, EntriesFollowTheFilter) {
  auto db = OpenDb();
  db->CreateIndex(CodeIndex(true));
  auto o = MakeObj(QStringLiteral("A"));
  // An inactive object gets no entry from the filtered index.
  o->Aktiv = false;
  db->InsertObject(o.get(), true);
  EXPECT_TRUE(EntriesOf(*db, 1).empty());
  o->Aktiv = true;
  // The update that makes it active adds the entry.
  db->UpdateObject(o.get(), true, false);
  EXPECT_EQ(EntriesOf(*db, 1), std::vector<int>{10});
  // 128 plus a number selects that index as the access path; GetObject(1, true) then succeeds only
  // while record 1 is in it.
  db->SetIndex(128 + 10);
  EXPECT_TRUE(db->GetObject(1, true));
  o->Aktiv = false;
  db->UpdateObject(o.get(), true, false);
  EXPECT_TRUE(EntriesOf(*db, 1).empty());
  // With the entry gone, the same lookup on the index path finds nothing.
  EXPECT_FALSE(db->GetObject(1, true));
  // A changed key rewrites the entry in place.
  o->Aktiv = true;
  db->UpdateObject(o.get(), true, false);
  EXPECT_EQ(EntriesOf(*db, 1), std::vector<int>{10});
  // After the change of Code, record 1 still has exactly one entry under 10, not a second one.
  o->Code = QStringLiteral("Z");
  db->UpdateObject(o.get(), true, false);
  EXPECT_EQ(EntriesOf(*db, 1), std::vector<int>{10});
  const QString z = QStringLiteral("Z");
  const void* v[] = {&z};
  // The current path is still index 10, so the key value "Z" is looked up there.
  auto found = db->FindObject(0, v, 0);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->GetRecordNo(), 1);
  // Deleting the object removes its entries.
  db->DeleteObject(o.get());
  EXPECT_TRUE(EntriesOf(*db, 1).empty());
}

TEST_F(IndexDb, WalkInKeyOrder) {
  auto db = OpenDb();
  db->CreateIndex(CodeIndex());
  // Records are numbered by insertion: M=1, c=2, X=3, a=4, M=5. Because the item upper-cases, the
  // order is a, c, M, M, X, which gives records 4, 2, 1, 5, 3.
  for (const char* c : {"M", "c", "X", "a", "M"}) {
    auto o = MakeObj(QString::fromLatin1(c));
    db->InsertObject(o.get(), true);
  }
  tIndexDb& idx = db->GetIndexFile();
  // The index file takes the same 128-plus-number form as SetIndex.
  idx.SetKeyNumber(128 + 10);
  std::vector<int32_t> records;
  // Navigate codes as used here: 0 first, 1 next, 5 last, 3 previous, 2 next with the same key.
  idx.Navigate(0);
  while (!idx.IsEOF()) {
    records.push_back(idx.EntryRecordNo());
    idx.Navigate(1);
  }
  EXPECT_EQ(records, (std::vector<int32_t>{4, 2, 1, 5, 3}));  // A C M M X, duplicates by insertion
  idx.Navigate(5);
  EXPECT_EQ(idx.EntryRecordNo(), 3);
  idx.Navigate(3);
  EXPECT_EQ(idx.EntryRecordNo(), 5);
  // Next with the same key: from the first M to the second, then the key changes.
  const QString m = QStringLiteral("M");
  const void* v[] = {&m};
  // FindByKeys lands on the first of the equal keys, record 1.
  idx.FindByKeys(0, v, 0);
  EXPECT_EQ(idx.EntryRecordNo(), 1);
  idx.Navigate(2);
  EXPECT_EQ(idx.EntryRecordNo(), 5);
  // Past the last M the key changes to X; a same-key step then throws instead of moving on.
  EXPECT_THROW(idx.Navigate(2), EBtrieveException);
  // Membership.
  idx.SetKeyNumber(10);
  EXPECT_TRUE(idx.IsInIndex(3));
  EXPECT_FALSE(idx.IsInIndex(9));
}

TEST_F(IndexDb, NewIndexTakesTheGapAndClearsLeftovers) {
  auto db = OpenDb();
  auto o = MakeObj(QStringLiteral("A"));
  db->InsertObject(o.get(), true);
  // Three indexes over one object take numbers 10, 11 and 12.
  for (int i = 0; i < 3; ++i) db->CreateIndex(CodeIndex());
  EXPECT_EQ(EntriesOf(*db, 1), (std::vector<int>{10, 11, 12}));
  db->GetIndexList()->DeleteDefinition(11);  // the file keeps key 11 and its entry
  auto d = MakeStreamable<tIndexDefinition>(QStringLiteral("Zahl"), true, 0, false, 0);
  d->AddField(QStringLiteral("Zahl"), dtInt16, 0, false, 2);
  // NextFreeIndexNumber picks 11, the smallest gap left by the deleted definition.
  db->CreateIndex(std::move(d));
  ASSERT_TRUE(db->GetIndexList()->FindDefinition(11));
  EXPECT_EQ(db->GetIndexList()->FindDefinition(11)->Name, QStringLiteral("Zahl"));
  // The stale entry of the old index 11 is removed and a new one written after index 12's, so the
  // file order of record 1 reads 10, 12, 11.
  EXPECT_EQ(EntriesOf(*db, 1), (std::vector<int>{10, 12, 11}));
  EXPECT_TRUE(HasKey(11));
  db->SetIndex(128 + 11);
  int16_t zahl = 0;
  const void* v[] = {&zahl};
  // The lookup by Zahl 0 succeeds, so key 11 now holds the new definition's Zahl part, not the old
  // Code entry.
  EXPECT_TRUE(db->FindObject(0, v, 0));
}

TEST_F(IndexDb, AFailedCreationLeavesNoDefinitionAndNoKey) {
  auto db = OpenDb();
  for (const char* c : {"A", "B"}) {
    auto o = MakeObj(QString::fromLatin1(c));
    db->InsertObject(o.get(), true);
  }
  // Failing while the entries are written.
  EXPECT_THROW(db->CreateIndex(CodeIndex(),
                               [](int kind, int32_t, const QString&) {
                                 // This throws at the first step, after the start has been
                                 // reported, while entries are being written.
                                 if (kind == 1) throw Exception(QStringLiteral("Abbruch"));
                               }),
               Exception);
  // The failure is fully undone: no definition, no key 10, no entries, and no transaction left
  // open.
  EXPECT_EQ(db->GetIndexList()->Count(), 0);
  EXPECT_FALSE(HasKey(10));
  EXPECT_TRUE(EntriesOf(*db, 1).empty());
  EXPECT_EQ(tBtrieveDatei::GetTransactionDepth(), 0);
  // Failing when the record manager refuses the key.
  SetBtrvEngineEntry([&](uint16_t op, void* pb, void* data, uint32_t* len, void* key, uint8_t keyLen, int8_t keyNum) {
    if (op == rm::opCreateIndex) return int16_t(rm::stDiskFull);
    return CallOwnEngine(op, pb, data, len, key, keyLen, keyNum);
  });
  EXPECT_THROW(db->CreateIndex(CodeIndex()), EBtrieveException);
  // An empty function restores the engine's own entry point.
  SetBtrvEngineEntry({});
  EXPECT_EQ(db->GetIndexList()->Count(), 0);
  EXPECT_FALSE(HasKey(10));
  // Nothing was stored in control record 1 either.
  db.reset();
  EXPECT_EQ(OpenDb()->GetIndexList()->Count(), 0);
}

// An entry from disk whose index number lies outside 10..68 stops the update: the error
// names the file and the transaction leaves everything as it was.
TEST_F(IndexDb, DamagedEntryNumber) {
  auto db = OpenDb();
  db->CreateIndex(CodeIndex());
  auto o = MakeObj(QStringLiteral("A"));
  db->InsertObject(o.get(), true);
  {
    uint8_t pos[rm::kPosBlockSize] = {};
    QByteArray name = QFile::encodeName(Path("objekte.dat.idx"));
    uint16_t len = 0;
    ASSERT_EQ(BtrvCall(rm::opOpen, pos, nullptr, len, name.data(), NameKeyLength(name), 0), 0);
    uint8_t rec[kIndexEntrySize];
    int32_t key = 1;
    len = kIndexEntrySize;
    ASSERT_EQ(BtrvCall(rm::opGetEqual, pos, rec, len, &key, sizeof key, 0), 0);
    // 300 lies outside 10..68 and is written back through the engine, as damage on disk would be.
    dbimage::SetU16(rec, 4, 300);
    ASSERT_EQ(BtrvCall(rm::opUpdate, pos, rec, len, &key, sizeof key, 0), 0);
    BtrvCall(rm::opClose, pos, nullptr, len, nullptr, 0, 0);
  }
  // The changed Code makes the update rewrite the entries, so the damaged one is read.
  o->Code = QStringLiteral("B");
  try {
    db->UpdateObject(o.get(), true, false);
    ADD_FAILURE() << "no exception";
  } catch (const EBtrieveException& e) {
    EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Fehlerhafter Indexeintrag (Index 300)"))) << e.Message().toStdString();
  }
  // The stored object still has Code "A", so the failed update wrote nothing.
  auto back = db->GetObject(1, false);
  auto* stored = dynamic_cast<tTestObj*>(back.get());
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->Code, QStringLiteral("A"));
}

}  // namespace
