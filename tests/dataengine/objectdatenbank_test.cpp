// The object database: file layout, numbering, chunks, stamps, read-only mode, access
// paths, change detection, locks, transactions and damaged records.
#include <gtest/gtest.h>

#include <QFile>
#include <cstring>

#include "base/text/stringroutines.h"
#include "objectdbsupport.h"
#include "platform/recordmanager/recordmanager.h"

using namespace objectdbtest;
namespace rm = platform::recordmanager;

namespace {

// Fixture without additions; each test opens the database through OpenDb.
class ObjectDatenbank : public ObjectDbFixture {};

// Runs f and returns the text of an Exception, or "(keine Ausnahme)" if nothing is thrown.
QString MessageOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const Exception& e) {
    return e.Message();
  }
  return QStringLiteral("(keine Ausnahme)");
}

// On a class mismatch it returns null, and the object is destroyed with o. On success ownership
// moves to the new pointer through release.
std::unique_ptr<tTestObj> AsTest(std::unique_ptr<tDbObject> o) {
  auto* t = dynamic_cast<tTestObj*>(o.get());
  if (!t) return nullptr;
  o.release();
  return std::unique_ptr<tTestObj>(t);
}

// The file definition the engine keeps (statistics, operation 15).
QByteArray Statistics(const QString& file) {
  // A position block of its own and a 1920-byte buffer. The result is cut to the length the engine
  // returns.
  uint8_t pos[rm::kPosBlockSize] = {};
  QByteArray name = QFile::encodeName(file);
  uint16_t len = 0;
  EXPECT_EQ(BtrvCall(rm::opOpen, pos, nullptr, len, name.data(), NameKeyLength(name), 0), 0);
  std::vector<uint8_t> stat(1920, 0);
  uint8_t key[64] = {};
  len = 1920;
  EXPECT_EQ(BtrvCall(rm::opStat, pos, stat.data(), len, key, sizeof key, 0), 0);
  // A separate length for the close, so len keeps the statistics length used in the result.
  uint16_t l2 = 0;
  BtrvCall(rm::opClose, pos, nullptr, l2, nullptr, 0, 0);
  return QByteArray(reinterpret_cast<const char*>(stat.data()), len);
}

TEST_F(ObjectDatenbank, FileLayouts) {
  auto db = OpenDb();
  db.reset();
  ops.clear();
  const QByteArray obj = Statistics(Path("objekte.dat"));
  // The data file: record length 133, the size of the fixed part that DamagedRecords treats as the
  // minimum. Its segment specs follow from offset 16, 16 bytes each.
  EXPECT_EQ(U16(obj, 0), 133);
  EXPECT_EQ(U16(obj, 2), 2048);
  EXPECT_EQ(U16(obj, 4), 4);
  EXPECT_EQ(U16(obj, 10) & 0x0929, 0x0929);
  struct Seg {
    int pos, len, flags, null;
  } segs[] = {{3, 4, 14, 0}, {7, 4, 15, 255}, {15, 2, 0x0216, 0}, {3, 4, 0x0206, 0}, {11, 4, 14, 0}};
  for (int i = 0; i < 5; ++i) {
    const int b = 16 + 16 * i;
    EXPECT_EQ(U16(obj, b), segs[i].pos) << i;
    EXPECT_EQ(U16(obj, b + 2), segs[i].len) << i;
    EXPECT_EQ(U16(obj, b + 4) & 0x0FFF, segs[i].flags) << i;
    EXPECT_EQ(uint8_t(obj[b + 11]), segs[i].null) << i;
  }
  const QByteArray idx = Statistics(Path("objekte.dat.idx"));
  EXPECT_EQ(U16(idx, 0), 322);
  EXPECT_EQ(U16(idx, 2), 4096);
  EXPECT_EQ(U16(idx, 4), 2);
  EXPECT_EQ(U16(idx, 10) & 0x0528, 0x0528);
  EXPECT_EQ(U16(idx, 16), 1);
  EXPECT_EQ(U16(idx, 18), 4);
  EXPECT_EQ(U16(idx, 20) & 0x0FFF, 7);
  EXPECT_EQ(U16(idx, 32), 5);
  EXPECT_EQ(U16(idx, 34), 2);
  EXPECT_EQ(uint8_t(idx[32 + 14]), 1);
}

TEST_F(ObjectDatenbank, NumbersAreGivenFromOneAndTheHighestIsReused) {
  auto db = OpenDb();
  auto a = MakeObj(QStringLiteral("A"));
  auto b = MakeObj(QStringLiteral("B"));
  db->InsertObject(a.get(), true);
  db->InsertObject(b.get(), true);
  EXPECT_EQ(a->GetRecordNo(), 1);
  EXPECT_EQ(b->GetRecordNo(), 2);
  EXPECT_EQ(b->GetDatenbank(), db.get());
  // Deleting the highest record frees its number, so the next insert gets 2 again.
  db->DeleteObject(b.get());
  auto c = MakeObj(QStringLiteral("C"));
  db->InsertObject(c.get(), true);
  EXPECT_EQ(c->GetRecordNo(), 2);
  auto back = AsTest(db->GetObject(2, false));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->Code, QStringLiteral("C"));
  EXPECT_EQ(back->GetDatenbank(), db.get());
  // A number that was never stored gives null, not an exception.
  EXPECT_FALSE(db->GetObject(3, false));
}

TEST_F(ObjectDatenbank, LargeObjectsTravelInChunks) {
  // With BufferLimit 1000, a record longer than that is written and read in pieces.
  BufferLimit = 1000;
  auto db = OpenDb();
  auto big = MakeObj(QStringLiteral("Groß"));
  QByteArray payload(10 * 1024, '\0');
  // A payload that varies along its length, so misplaced or lost pieces change the result.
  for (int i = 0; i < payload.size(); ++i) payload[i] = char(i * 7 + i / 256);
  big->Payload = payload;
  ops.clear();
  db->InsertObject(big.get(), true);
  const auto chunkWrites = std::count(ops.begin(), ops.end(), uint16_t(rm::opUpdateChunk));
  EXPECT_GE(chunkWrites, 11);  // a truncate and at least 11 pieces of at most 1000 bytes
  // The stored length is the full image, fixed part plus payload.
  EXPECT_EQ(big->GetStoredLength(), uint32_t(Image(*big).size()));
  ops.clear();
  auto back = AsTest(db->GetObject(big->GetRecordNo(), false));
  ASSERT_TRUE(back);
  EXPECT_GE(std::count(ops.begin(), ops.end(), uint16_t(rm::opGetDirect)), 11);
  EXPECT_EQ(back->Payload, payload);
  EXPECT_EQ(back->Code, QStringLiteral("Groß"));
  // Reading back gives the same record position as the insert.
  EXPECT_EQ(back->GetRecordPos(), big->GetRecordPos());

  // Shrinking it cuts the record; the small object needs no chunk operation.
  back->Payload.clear();
  back->Code.clear();
  // The update shrinks the 10 KB record, and the later read shows an empty payload.
  db->UpdateObject(back.get(), true, false);
  auto small = MakeStreamable<tDbObject>();
  ops.clear();
  db->InsertObject(small.get(), true);
  // A bare tDbObject stores only the fixed part, so no piece writes or extra direct reads occur.
  EXPECT_EQ(small->GetStoredLength(), uint32_t(kRecordImageSize));
  EXPECT_EQ(std::count(ops.begin(), ops.end(), uint16_t(rm::opUpdateChunk)), 0);
  ops.clear();
  auto s2 = db->GetObject(small->GetRecordNo(), false);
  ASSERT_TRUE(s2);
  EXPECT_EQ(s2->GetClassID(), kDbObjectClassID);
  EXPECT_EQ(std::count(ops.begin(), ops.end(), uint16_t(rm::opGetDirect)), 0);
  auto b2 = AsTest(db->GetObject(back->GetRecordNo(), false));
  ASSERT_TRUE(b2);
  EXPECT_TRUE(b2->Payload.isEmpty());
}

TEST_F(ObjectDatenbank, StampsOnInsertAndUpdate) {
  auto db = OpenDb();
  auto o = MakeObj(QStringLiteral("A"));
  db->InsertObject(o.get(), true);
  EXPECT_EQ(o->GetCreatorName(), QStringLiteral("Anna"));
  // An insert with stamps makes the creator and change stamps equal, dated today.
  EXPECT_EQ(0, std::memcmp(o->CreatorStamp(), o->ChangeStamp(), kStampSize));
  tDatumRec today;
  GetCurrentDatumRec(today);
  EXPECT_EQ(dbimage::StampDatum(o->CreatorStamp()), today);
  const QByteArray creator(reinterpret_cast<const char*>(o->CreatorStamp()), kStampSize);

  // After another user logs in, an update changes only the change stamp.
  LogIn(QStringLiteral("Bert"));
  o->Code = QStringLiteral("B");
  EXPECT_TRUE(db->UpdateObject(o.get(), true, false));
  EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(o->CreatorStamp()), kStampSize), creator);
  EXPECT_EQ(o->GetChangeName(), QStringLiteral("Bert"));
  auto back = AsTest(db->GetObject(o->GetRecordNo(), false));
  EXPECT_EQ(back->GetChangeName(), QStringLiteral("Bert"));
  EXPECT_EQ(back->GetCreatorName(), QStringLiteral("Anna"));
  EXPECT_EQ(back->Code, QStringLiteral("B"));

  // Without SetStamps the object's own stamps are stored.
  auto plain = MakeObj(QStringLiteral("P"));
  db->InsertObject(plain.get(), false);
  // With SetStamps false the new object's empty stamps are stored as they are.
  EXPECT_EQ(plain->GetCreatorName(), QString());
}

TEST_F(ObjectDatenbank, CreateCopyOfAStoredObject) {
  auto db = OpenDb();
  auto o = MakeObj(QStringLiteral("Orig"), 3, 4);
  db->InsertObject(o.get(), true);
  // CreateCopy copies fields and both stamps, but not record number or database, so the copy is
  // inserted as new record 2.
  auto copy = o->CreateCopy();
  auto* t = dynamic_cast<tTestObj*>(copy.get());
  ASSERT_TRUE(t);
  EXPECT_EQ(t->GetRecordNo(), 0);
  EXPECT_EQ(t->GetDatenbank(), nullptr);
  EXPECT_EQ(t->Code, QStringLiteral("Orig"));
  EXPECT_EQ(t->GetBezeichnung(), QStringLiteral("Orig"));
  EXPECT_EQ(0, std::memcmp(t->CreatorStamp(), o->CreatorStamp(), 2 * kStampSize));
  db->InsertObject(t, false);
  EXPECT_EQ(t->GetRecordNo(), 2);
}

TEST_F(ObjectDatenbank, ReadOnlyDatabase) {
  { OpenDb(); }  // the files exist
  LogIn(QStringLiteral("Neu"));
  // Opened with -2, this database refuses each write with a message naming it (Testdaten), as the
  // checks below show.
  auto db = OpenDb("objekte.dat", -2);
  EXPECT_EQ(db->GetUserNumber(), 257);  // the new user is registered even so
  auto o = MakeObj(QStringLiteral("A"));
  EXPECT_EQ(MessageOf([&] { db->InsertObject(o.get(), true); }),
            QStringLiteral("Diese Datenbank (Testdaten) ist schreibgeschützt."));
  // A refused insert leaves the record number at 0.
  EXPECT_EQ(o->GetRecordNo(), 0);
  // A made-up number, so that update and delete get as far as the read-only check.
  o->SetRecordNo(1);
  EXPECT_EQ(MessageOf([&] { db->UpdateObject(o.get(), true, false); }),
            QStringLiteral("Diese Datenbank (Testdaten) ist schreibgeschützt."));
  EXPECT_EQ(MessageOf([&] { db->DeleteObject(o.get()); }),
            QStringLiteral("Diese Datenbank (Testdaten) ist schreibgeschützt."));
  db->SetIndex(0);
  int32_t first = 0;
  const void* v[] = {&first};
  EXPECT_FALSE(db->FindObject(5, v, 0));  // nothing was stored
  // A modified user info is not written back at close.
  auto* mark = new tDBMarkItem;
  mark->RecordNumber = 1;
  db->GetUserInfo()->Marks->Insert(std::unique_ptr<tStreamable>(mark));
  db->GetUserInfo()->SetModified(true);
  ASSERT_TRUE(db->GetUserInfo()->IsModified());
  ops.clear();
  db.reset();
  EXPECT_EQ(std::count(ops.begin(), ops.end(), uint16_t(rm::opInsert)), 0);
  EXPECT_EQ(std::count(ops.begin(), ops.end(), uint16_t(rm::opUpdate)), 0);
}

TEST_F(ObjectDatenbank, ObjectPathFindAndNavigate) {
  auto db = OpenDb();
  // On the owner path the order is A, B, D (owner 7), then C (owner 9).
  for (auto [code, owner] : std::vector<std::pair<const char*, int>>{{"A", 7}, {"B", 7}, {"C", 9}, {"D", 7}}) {
    auto o = MakeObj(QString::fromLatin1(code));
    o->SetOwnerNo(owner);
    db->InsertObject(o.get(), true);
  }
  db->SetIndex(1);  // owner number
  int32_t owner = 7;
  const void* v[] = {&owner};
  auto o = AsTest(db->FindObject(0, v, 0));
  ASSERT_TRUE(o);
  EXPECT_EQ(o->Code, QStringLiteral("A"));
  // Navigate 2 moves to the next record only while the owner stays the same.
  o = AsTest(db->Navigate(2));
  ASSERT_TRUE(o);
  EXPECT_EQ(o->Code, QStringLiteral("B"));
  o = AsTest(db->Navigate(2));
  ASSERT_TRUE(o);
  EXPECT_EQ(o->Code, QStringLiteral("D"));
  EXPECT_FALSE(db->Navigate(2));  // the next record has owner 9
  owner = 8;
  // On the object path a missing key gives null, while on an index path it throws (see IndexPath).
  EXPECT_FALSE(db->FindObject(0, v, 0));  // a missing key on an object path: nothing
  // Last on the owner path is C, because owner 9 sorts after 7.
  o = AsTest(db->Navigate(5));
  EXPECT_EQ(o->Code, QStringLiteral("C"));
  // Navigate 4, previous with the same key, stops because the previous record has a different
  // owner.
  EXPECT_FALSE(db->Navigate(4));  // the previous record has owner 7
  o = AsTest(db->Navigate(3));
  EXPECT_EQ(o->Code, QStringLiteral("D"));
  o = AsTest(db->Navigate(4));
  EXPECT_EQ(o->Code, QStringLiteral("B"));
  o = AsTest(db->Navigate(5));
  // From the last record, next goes past the end and gives null.
  EXPECT_FALSE(db->Navigate(1));
  o = AsTest(db->Navigate(0));
  EXPECT_EQ(o->Code, QStringLiteral("A"));
  // Number 4 is no key of the data file, and 138 names index 10, which is not defined here.
  EXPECT_EQ(MessageOf([&] { db->SetIndex(4); }), QStringLiteral("Ein Index mit der Nummer 4 existiert nicht."));
  EXPECT_EQ(MessageOf([&] { db->SetIndex(128 + 10); }), QStringLiteral("Ein Index mit der Nummer 10 existiert nicht."));
}

TEST_F(ObjectDatenbank, IndexPath) {
  auto db = OpenDb();
  for (const char* code : {"Delta", "alpha", "Charlie", "Bravo"}) {
    auto o = MakeObj(QString::fromLatin1(code));
    // Charlie alone is inactive.
    o->Aktiv = QByteArray(code) != "Charlie";
    db->InsertObject(o.get(), true);
  }
  auto d = MakeStreamable<tFilterIndexDefinition>(QStringLiteral("Code"), false, kTestObjClass, false, 0);
  // Type 0 on a class-bound definition takes the field's own type.
  d->AddField(QStringLiteral("Code"), 0, 0, true, 20);
  d->Filter->Insert(std::unique_ptr<tStreamable>(MakeStreamable<tTestBedingung>().release()));
  db->CreateIndex(std::move(d));
  db->SetIndex(128 + 10);
  ASSERT_TRUE(db->GetCurrentIndexDefinition());
  QStringList walk;
  for (auto o = AsTest(db->Navigate(0)); o; o = AsTest(db->Navigate(1))) walk << o->Code;
  // The upper-cased keys sort "alpha" before "Bravo". Charlie is kept out by the filter.
  EXPECT_EQ(walk, (QStringList{"alpha", "Bravo", "Delta"}));
  EXPECT_TRUE(db->GetIndexFile().IsEOF());

  // The key value is given in upper case, as the index stores the text.
  const QString key = QStringLiteral("BRAVO");
  const void* v[] = {&key};
  auto o = AsTest(db->FindObject(0, v, 0));
  ASSERT_TRUE(o);
  EXPECT_EQ(o->Code, QStringLiteral("Bravo"));
  const QString missing = QStringLiteral("ZULU");
  const void* m[] = {&missing};
  // On an index path a missing key raises the record manager's error 4 instead of returning null.
  EXPECT_EQ(MessageOf([&] { db->FindObject(0, m, 0); }),
            QStringLiteral("Fehler 4 (Schlüssel nicht gefunden) bei Operation 5 (Get equal)."));
  // The filter keeps Charlie (record 3) out of the index.
  EXPECT_FALSE(db->GetObject(3, true));
  EXPECT_TRUE(db->GetObject(3, false));
  // Records by insertion: Delta 1, alpha 2, Charlie 3, Bravo 4.
  auto two = AsTest(db->GetObject(2, true));
  ASSERT_TRUE(two);
  EXPECT_EQ(two->Code, QStringLiteral("alpha"));

  // The index list is kept in control record 1: a reopened database knows the index.
  db.reset();
  auto again = OpenDb();
  ASSERT_EQ(again->GetIndexList()->Count(), 1);
  again->SetIndex(128 + 10);
  auto first = AsTest(again->Navigate(0));
  ASSERT_TRUE(first);
  EXPECT_EQ(first->Code, QStringLiteral("alpha"));
}

TEST_F(ObjectDatenbank, ChangesOfAnotherHandleAreSeen) {
  auto db = OpenDb();
  auto d = MakeStreamable<tIndexDefinition>(QStringLiteral("Code"), false, 0, false, 0);
  d->AddField(QStringLiteral("Code"), dtShortString, 0, true, 20);
  db->CreateIndex(std::move(d));
  auto o = MakeObj(QStringLiteral("A"));
  db->InsertObject(o.get(), true);
  EXPECT_FALSE(o->IsChangedInDatabase());
  // A second handle on the same files.
  auto other = OpenDb();
  auto theirs = AsTest(other->GetObject(1, false));
  ASSERT_TRUE(theirs);
  // Same second is possible: make the stored stamp differ for sure.
  dbimage::SetShortStr(theirs->ChangeStamp(), 20, QStringLiteral("x"));
  tDatumRec later{1, 1, 2099};
  // A date of 2099 at the stamp's date offset, so this stamp cannot match one written now.
  std::memcpy(theirs->ChangeStamp() + dbimage::StampDate, &later, 4);
  theirs->Code = QStringLiteral("Z");
  // Without SetStamps the forged stamp is stored as it is.
  EXPECT_TRUE(other->UpdateObject(theirs.get(), false, false));
  // o compares its own change stamp with the stored one, which is now the forged one.
  EXPECT_TRUE(o->IsChangedInDatabase());
  EXPECT_TRUE(db->IsChangedSince(1, o->ChangeStamp()));
  EXPECT_FALSE(db->IsChangedSince(1, theirs->ChangeStamp()));

  // An update that must not overwrite the other change writes nothing and answers false.
  o->Code = QStringLiteral("mine");
  // With the third argument true, a record changed since o was read is not overwritten, and the
  // call answers false.
  EXPECT_FALSE(db->UpdateObject(o.get(), true, true));
  auto stored = AsTest(db->GetObject(1, false));
  EXPECT_EQ(stored->Code, QStringLiteral("Z"));
  // ... and leaves the index entry as the other handle wrote it.
  db->SetIndex(128 + 10);
  const QString mine = QStringLiteral("MINE"), z = QStringLiteral("Z");
  const void* vm[] = {&mine};
  const void* vz[] = {&z};
  // No entry with "MINE" exists, so the refused update left the index alone too.
  EXPECT_THROW(db->FindObject(0, vm, 0), EBtrieveException);
  EXPECT_TRUE(db->FindObject(0, vz, 0));
  db->SetIndex(0);

  other->DeleteObject(theirs.get());
  EXPECT_TRUE(db->IsChangedSince(1, theirs->ChangeStamp()));  // deleted: changed since
  EXPECT_TRUE(o->IsChangedInDatabase());
}

TEST_F(ObjectDatenbank, Locks) {
  auto db = OpenDb();
  auto o = MakeObj(QStringLiteral("A"));
  // An object that was never stored cannot be locked: the answer is 1, while the later locks give
  // 0.
  EXPECT_EQ(db->LockObject(o.get()), 1);
  db->InsertObject(o.get(), true);
  db->BeginTransaction();
  EXPECT_EQ(o->Lock(), 0);
  EXPECT_EQ(db->GetLockedRecordNo(), 1);
  EXPECT_EQ(o->Lock(), 0);  // held already
  auto other = OpenDb();
  auto theirs = other->GetObject(1, false);
  // The other handle is refused with the record manager's error 84.
  EXPECT_EQ(MessageOf([&] { theirs->Lock(); }),
            QStringLiteral("Fehler 84 (Datensatz ist gesperrt) bei Operation 223 ()."));
  db->EndTransaction();
  o->Code = QStringLiteral("B");
  db->UpdateObject(o.get(), true, false);
  EXPECT_EQ(db->GetLockedRecordNo(), 0);  // writing releases it
}

TEST_F(ObjectDatenbank, AFailedInsertLeavesNothing) {
  auto db = OpenDb();
  auto d = MakeStreamable<tIndexDefinition>(QStringLiteral("Code"), false, 0, false, 0);
  d->AddField(QStringLiteral("Code"), dtShortString, 0, true, 20);
  db->CreateIndex(std::move(d));
  auto first = MakeObj(QStringLiteral("A"));
  db->InsertObject(first.get(), true);
  // The engine refuses the index entry's insert (the third insert of the operation, after
  // the write mark and the object).
  int inserts = 0;
  // Counts inserts; the third one fails with stDiskFull, and all other operations go to the
  // engine.
  SetBtrvEngineEntry([&](uint16_t op, void* pb, void* data, uint32_t* len, void* key, uint8_t keyLen, int8_t keyNum) {
    if (op == rm::opInsert && ++inserts == 3) return int16_t(rm::stDiskFull);
    return CallOwnEngine(op, pb, data, len, key, keyLen, keyNum);
  });
  auto o = MakeObj(QStringLiteral("B"));
  EXPECT_EQ(MessageOf([&] { db->InsertObject(o.get(), true); }),
            QStringLiteral("Fehler 18 () bei Operation 2 (Insert)."));
  SetBtrvEngineEntry({});
  // After the failure the object has no number, no transaction is open, and no record 2 exists.
  EXPECT_EQ(o->GetRecordNo(), 0);
  EXPECT_EQ(tBtrieveDatei::GetTransactionDepth(), 0);
  EXPECT_FALSE(db->GetObject(2, false));
  EXPECT_EQ(db->GetIndexFile().GetRecordCount(0), 2u);  // record 1 and the marks of its insert (0)
  // Nothing of the failed attempt keeps number 2 taken.
  db->InsertObject(o.get(), true);
  EXPECT_EQ(o->GetRecordNo(), 2);
}

// Records from disk: each damage raises an error naming the database and writes nothing.
TEST_F(ObjectDatenbank, DamagedRecords) {
  // With BufferLimit 100 the 300-byte payload needs pieces, which makes the short-read case
  // possible.
  BufferLimit = 100;
  auto db = OpenDb();
  auto o = MakeObj(QStringLiteral("A"));
  o->Payload = QByteArray(300, 'p');
  db->InsertObject(o.get(), true);
  const int32_t no = o->GetRecordNo();
  // Patches the stored record through a position block of its own.
  auto patch = [&](const std::function<void(std::string&)>& change) {
    uint8_t pos[rm::kPosBlockSize] = {};
    QByteArray name = QFile::encodeName(Path("objekte.dat"));
    uint16_t len = 0;
    ASSERT_EQ(BtrvCall(rm::opOpen, pos, nullptr, len, name.data(), NameKeyLength(name), 0), 0);
    std::string rec(4096, '\0');
    int32_t key = no;
    len = 4096;
    ASSERT_EQ(BtrvCall(rm::opGetEqual, pos, rec.data(), len, &key, sizeof key, 0), 0);
    rec.resize(len);
    change(rec);
    len = static_cast<uint16_t>(rec.size());
    ASSERT_EQ(BtrvCall(rm::opUpdate, pos, rec.data(), len, &key, sizeof key, 0), 0);
    BtrvCall(rm::opClose, pos, nullptr, len, nullptr, 0, 0);
  };
  // Reading the record must throw an error naming the database and must issue no insert, update or
  // piece write.
  auto expectDamaged = [&](const char* what) {
    ops.clear();
    const QString msg = MessageOf([&] { db->GetObject(no, false); });
    EXPECT_TRUE(msg.startsWith(QStringLiteral("Fehlerhafter Datensatz in der Datenbank (Testdaten)"))) << what << ": "
                                                                                                    << msg.toStdString();
    for (uint16_t op : ops) EXPECT_TRUE(op != rm::opInsert && op != rm::opUpdate && op != rm::opUpdateChunk) << what;
  };
  // A patch that changes nothing keeps a copy of the intact record for later restores.
  const std::string good = [&] {
    std::string keep;
    patch([&](std::string& r) { keep = r; });
    return keep;
  }();
  // Offset 77 holds the stored length; 100 is below the fixed part of 133.
  patch([](std::string& r) { dbimage::SetI32(reinterpret_cast<uint8_t*>(r.data()), 77, 100); });
  expectDamaged("stored length below 133");
  patch([&](std::string& r) {
    r = good;
    dbimage::SetI32(reinterpret_cast<uint8_t*>(r.data()), 77, 1600000000);
  });
  expectDamaged("stored length beyond the record");
  patch([&](std::string& r) {
    // Only the fixed part is left, while the stored length still claims 400.
    r = good.substr(0, 133);
    dbimage::SetI32(reinterpret_cast<uint8_t*>(r.data()), 77, 400);
  });
  expectDamaged("fixed part only, longer length");
  // 300 bytes, fewer than the stored length, so reading the rest in pieces comes up short.
  patch([&](std::string& r) { r = good.substr(0, 300); });
  expectDamaged("short chunk read");
  patch([&](std::string& r) {
    r = good;
    // Class ID 31999 at offset 0 is not registered.
    dbimage::SetU16(reinterpret_cast<uint8_t*>(r.data()), 0, 31999);
  });
  expectDamaged("unregistered class");
  // With the record restored, the read succeeds and the payload is intact.
  patch([&](std::string& r) { r = good; });
  auto back = AsTest(db->GetObject(no, false));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->Payload, o->Payload);

  // Random damage anywhere in the record: an object or an error, never a crash or a write.
  uint32_t seed = 12345;
  // A fixed-seed generator, so every run damages the same bytes; each call returns 16 bits taken
  // from bit 8 up.
  auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 8) & 0xFFFF; };
  for (int round = 0; round < 60; ++round) {
    patch([&](std::string& r) {
      r = good;
      // The keys (bytes 2..15) stay, so that the record is still found by its number.
      for (int k = 0; k < 4; ++k) r[16 + next() % (r.size() - 16)] = char(next());
      // Every fifth round the record is also cut to a length between 133 and one byte short of its
      // size.
      if (round % 5 == 0) r.resize(133 + next() % (r.size() - 133));
    });
    ops.clear();
    try {
      // An error is as acceptable as an object here; only the absence of writes is checked.
      db->GetObject(no, false);
    } catch (const Exception&) {
    }
    for (uint16_t op : ops) EXPECT_TRUE(op != rm::opInsert && op != rm::opUpdate && op != rm::opUpdateChunk);
  }
}

}  // namespace
