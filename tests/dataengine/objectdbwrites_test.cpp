// Object-database writes stay whole across the object file and the index file: a failure at
// any step of an insert, update or delete (the begin, a write of either file, the commit of
// either file, a full disk) leaves both files, the object and the transaction as they were,
// and a process killed between the two commits leaves nothing half at the next opening.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <string>

#include "objectdbsupport.h"
#include "platform/recordmanager/recordmanager.h"

using namespace objectdbtest;
namespace rm = platform::recordmanager;

namespace {

bool IsMark(const QByteArray& entry) { return I32(entry, 0) == 0 && U16(entry, 4) == 0; }

// The records of a record-manager file, sorted; the write marks of an index file left out
// when asked.
std::vector<QByteArray> Records(const QString& file, bool withoutMarks = false) {
  std::vector<QByteArray> out;
  uint8_t pos[rm::kPosBlockSize] = {};
  QByteArray name = QFile::encodeName(file);
  uint16_t len = 0;
  EXPECT_EQ(BtrvCall(rm::opOpen, pos, nullptr, len, name.data(), NameKeyLength(name), 0), 0);
  std::vector<uint8_t> buf(65535);
  uint8_t key[255] = {};
  len = static_cast<uint16_t>(buf.size());
  int16_t st = BtrvCall(rm::opStepFirst, pos, buf.data(), len, key, sizeof key, 0);
  while (st == 0) {
    QByteArray r(reinterpret_cast<const char*>(buf.data()), len);
    if (!withoutMarks || !IsMark(r)) out.push_back(r);
    len = static_cast<uint16_t>(buf.size());
    st = BtrvCall(rm::opStepNext, pos, buf.data(), len, key, sizeof key, 0);
  }
  EXPECT_EQ(st, rm::stEndOfFile);
  BtrvCall(rm::opClose, pos, nullptr, len, nullptr, 0, 0);
  std::sort(out.begin(), out.end());
  return out;
}

// The index entries the stored objects call for.
std::vector<QByteArray> EntriesCalledFor(tObjectDatenbank& db) {
  std::vector<QByteArray> out;
  const uint8_t path = db.GetAccessPath();
  db.SetIndex(0);
  const tIndexList* list = db.GetIndexList();
  for (auto o = db.Navigate(0); o; o = db.Navigate(1))
    for (int i = 0; i < list->Count(); ++i)
      if (auto e = list->BuildEntry(i, o.get()))
        out.emplace_back(reinterpret_cast<const char*>(e->data()), kIndexEntrySize);
  db.SetIndex(path);
  std::sort(out.begin(), out.end());
  return out;
}

QString MessageOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const Exception& e) {
    return e.Message();
  }
  return QStringLiteral("(keine Ausnahme)");
}

enum class Kind { Insert, Update, Delete };
enum class Step { Begin, ObjectWrite, IndexWrite, IndexCommit, ObjectCommit, FileSizeLimit };

const char* Name(Kind k) { return k == Kind::Insert ? "insert" : k == Kind::Update ? "update" : "delete"; }
uint16_t WriteOp(Kind k) { return k == Kind::Insert ? rm::opInsert : k == Kind::Update ? rm::opUpdate : rm::opDelete; }

// Lowers the file-size limit to 0 for its lifetime: every write that would grow a file fails
// as on a full disk.
class FileSizeLimit {
 public:
  FileSizeLimit() {
    old_ = std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &saved_);
    rlimit none = saved_;
    none.rlim_cur = 0;
    setrlimit(RLIMIT_FSIZE, &none);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, old_);
  }

 private:
  rlimit saved_{};
  void (*old_)(int) = nullptr;
};

class ObjectDbWrites : public ObjectDbFixture {
 protected:
  // A database with a unique index on Code and the objects A (1) and B (2).
  std::unique_ptr<tObjectDatenbank> Prepare(const QString& file) {
    auto db = tObjectDatenbank::Create(file, QStringLiteral("Testdaten"), 0);
    auto d = MakeStreamable<tIndexDefinition>(QStringLiteral("Code"), false, 0, false, 0);
    d->AddField(QStringLiteral("Code"), dtShortString, 0, true, 20);
    db->CreateIndex(std::move(d));
    for (const char* code : {"A", "B"}) {
      auto o = MakeObj(QString::fromLatin1(code));
      db->InsertObject(o.get(), true);
    }
    return db;
  }
  // Runs the write of that kind on the prepared database: inserts N, changes A's code to Z,
  // or deletes B. `o` is the object written.
  void Write(tObjectDatenbank& db, Kind k, tTestObj& o) {
    switch (k) {
      case Kind::Insert: db.InsertObject(&o, true); break;
      case Kind::Update: db.UpdateObject(&o, true, false); break;
      case Kind::Delete: db.DeleteObject(&o); break;
    }
  }
  std::unique_ptr<tTestObj> Subject(tObjectDatenbank& db, Kind k) {
    if (k == Kind::Insert) return MakeObj(QStringLiteral("N"));
    auto stored = db.GetObject(k == Kind::Update ? 1 : 2, false);
    auto* t = dynamic_cast<tTestObj*>(stored.get());
    if (!t) return nullptr;
    stored.release();
    std::unique_ptr<tTestObj> o(t);
    if (k == Kind::Update) o->Code = QStringLiteral("Z");
    return o;
  }
  // The codes the index finds, in index order.
  QStringList Codes(tObjectDatenbank& db) {
    QStringList codes;
    db.SetIndex(128 + 10);
    for (auto o = db.Navigate(0); o; o = db.Navigate(1)) codes << dynamic_cast<tTestObj*>(o.get())->Code;
    db.SetIndex(0);
    return codes;
  }
};

TEST_F(ObjectDbWrites, AFailureAtAnyStepLeavesEverythingAsItWas) {
  const Step steps[] = {Step::Begin,       Step::ObjectWrite,  Step::IndexWrite,
                        Step::IndexCommit, Step::ObjectCommit, Step::FileSizeLimit};
  int row = 0;
  for (const Kind kind : {Kind::Insert, Kind::Update, Kind::Delete}) {
    for (const Step step : steps) {
      SCOPED_TRACE(testing::Message() << Name(kind) << ", step " << static_cast<int>(step));
      const QString file = Path("objekte") + QString::number(++row) + QStringLiteral(".dat");
      auto db = Prepare(file);
      const auto objects = Records(file);
      const auto entries = Records(file + QStringLiteral(".idx"), true);
      auto o = Subject(*db, kind);
      ASSERT_TRUE(o);
      const QByteArray image(reinterpret_cast<const char*>(o->Image()), kRecordImageSize);

      bool failed = false;
      auto fail = [&failed] {
        if (failed) return false;
        return failed = true;
      };
      uint16_t expectedOp = rm::opEndTransaction;
      std::unique_ptr<FileSizeLimit> limit;
      switch (step) {
        case Step::Begin:
        case Step::ObjectWrite:
        case Step::IndexWrite:
          expectedOp = step == Step::Begin ? 1219 : WriteOp(kind);
          SetBtrvEngineEntry([&, step, kind](uint16_t op, void* pb, void* data, uint32_t* len, void* key,
                                             uint8_t keyLen, int8_t keyNum) {
            const bool write = op == WriteOp(kind) && len;
            const bool hit =
                step == Step::Begin
                    ? op == 1219
                    : write && (step == Step::ObjectWrite
                                    ? *len == kRecordImageSize
                                    : *len == kIndexEntrySize &&
                                          !IsMark(QByteArray(static_cast<const char*>(data), kIndexEntrySize)));
            if (hit && fail()) return int16_t(rm::stDiskFull);
            return CallOwnEngine(op, pb, data, len, key, keyLen, keyNum);
          });
          break;
        case Step::IndexCommit:
        case Step::ObjectCommit:
          rm::SetCommitHook([&, step](const std::string& path) -> int16_t {
            const bool index = QString::fromStdString(path).endsWith(QStringLiteral(".idx"));
            return index == (step == Step::IndexCommit) && fail() ? rm::stDiskFull : 0;
          });
          break;
        case Step::FileSizeLimit:
          limit = std::make_unique<FileSizeLimit>();
          break;
      }
      const QString message = MessageOf([&] { Write(*db, kind, *o); });
      limit.reset();
      SetBtrvEngineEntry({});
      rm::SetCommitHook({});

      EXPECT_TRUE(message.startsWith(QStringLiteral("Fehler 18 () bei Operation %1 (").arg(expectedOp)))
          << message.toStdString();
      EXPECT_EQ(tBtrieveDatei::GetTransactionDepth(), 0);
      EXPECT_EQ(Records(file), objects);
      EXPECT_EQ(Records(file + QStringLiteral(".idx"), true), entries);
      EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(o->Image()), kRecordImageSize), image);

      // The next write succeeds whole.
      Write(*db, kind, *o);
      EXPECT_EQ(Records(file + QStringLiteral(".idx"), true), EntriesCalledFor(*db));
      const QStringList expected = kind == Kind::Insert   ? QStringList{"A", "B", "N"}
                                   : kind == Kind::Update ? QStringList{"B", "Z"}
                                                          : QStringList{"A"};
      EXPECT_EQ(Codes(*db), expected);
      if (kind == Kind::Insert) {
        EXPECT_EQ(o->GetRecordNo(), 3);
      }
    }
  }
}

// The index file commits before the object file, so that a lost object-file commit is the
// one the marks repair.
TEST_F(ObjectDbWrites, TheIndexFileCommitsFirst) {
  auto db = Prepare(Path("objekte.dat"));
  for (const Kind kind : {Kind::Insert, Kind::Update, Kind::Delete}) {
    auto o = Subject(*db, kind);
    std::vector<std::string> commits;
    rm::SetCommitHook([&](const std::string& path) -> int16_t {
      commits.push_back(QFileInfo(QString::fromStdString(path)).fileName().toStdString());
      return 0;
    });
    Write(*db, kind, *o);
    rm::SetCommitHook({});
    EXPECT_EQ(commits, (std::vector<std::string>{"objekte.dat.idx", "objekte.dat"})) << Name(kind);
  }
}

// When the repair right after a failed object-file commit fails as well, the index file keeps
// the write's entries and marks until the next write settles them.
TEST_F(ObjectDbWrites, AWriteLeftHalfIsSettledByTheNextWrite) {
  auto db = Prepare(Path("objekte.dat"));
  auto o = Subject(*db, Kind::Update);
  int commits = 0;
  rm::SetCommitHook([&](const std::string&) -> int16_t { return ++commits >= 2 ? rm::stDiskFull : 0; });
  EXPECT_TRUE(MessageOf([&] { db->UpdateObject(o.get(), true, false); }).startsWith(QStringLiteral("Fehler 18 ")));
  rm::SetCommitHook({});
  // The index file alone took the change: A is filed under Z, after B.
  EXPECT_NE(Records(Path("objekte.dat.idx"), true), EntriesCalledFor(*db));
  EXPECT_EQ(Codes(*db), (QStringList{"B", "A"}));

  auto c = MakeObj(QStringLiteral("C"));
  db->InsertObject(c.get(), true);
  EXPECT_EQ(Codes(*db), (QStringList{"A", "B", "C"}));
  EXPECT_EQ(Records(Path("objekte.dat.idx"), true), EntriesCalledFor(*db));
}

// A marked record that can no longer be read as an object (damaged on disk) keeps its entries
// and does not stop the next write.
TEST_F(ObjectDbWrites, ADamagedMarkedRecordBlocksNoWrite) {
  auto db = Prepare(Path("objekte.dat"));  // B (2) was written last: its marks are there
  {
    uint8_t pos[rm::kPosBlockSize] = {};
    QByteArray name = QFile::encodeName(Path("objekte.dat"));
    uint16_t len = 0;
    ASSERT_EQ(BtrvCall(rm::opOpen, pos, nullptr, len, name.data(), NameKeyLength(name), 0), 0);
    std::vector<uint8_t> rec(4096);
    int32_t key = 2;
    len = static_cast<uint16_t>(rec.size());
    ASSERT_EQ(BtrvCall(rm::opGetEqual, pos, rec.data(), len, &key, sizeof key, 0), 0);
    dbimage::SetI32(rec.data(), dbimage::StoredLength, 100);
    ASSERT_EQ(BtrvCall(rm::opUpdate, pos, rec.data(), len, &key, sizeof key, 0), 0);
    BtrvCall(rm::opClose, pos, nullptr, len, nullptr, 0, 0);
  }
  const auto entries = Records(Path("objekte.dat.idx"), true);
  auto c = MakeObj(QStringLiteral("C"));
  db->InsertObject(c.get(), true);
  EXPECT_EQ(c->GetRecordNo(), 3);
  auto after = Records(Path("objekte.dat.idx"), true);
  EXPECT_EQ(after.size(), entries.size() + 1);  // B's entry stays, C's is new
  EXPECT_TRUE(std::includes(after.begin(), after.end(), entries.begin(), entries.end()));
}

// Writes inside the caller's own transaction keep their marks until it ends; when its
// object-file commit fails, the next opening settles every one of them.
TEST_F(ObjectDbWrites, WritesOfAnOuterTransactionAreSettledTogether) {
  auto db = Prepare(Path("objekte.dat"));
  const auto entries = Records(Path("objekte.dat.idx"), true);
  auto x = MakeObj(QStringLiteral("X"));
  auto y = MakeObj(QStringLiteral("Y"));
  db->BeginTransaction();
  db->InsertObject(x.get(), true);
  db->InsertObject(y.get(), true);
  EXPECT_EQ(Codes(*db), (QStringList{"A", "B", "X", "Y"}));  // the second insert kept the first's marks
  rm::SetCommitHook([](const std::string& path) -> int16_t {
    return QString::fromStdString(path).endsWith(QStringLiteral(".idx")) ? 0 : rm::stDiskFull;
  });
  EXPECT_EQ(MessageOf([&] { db->EndTransaction(); }), QStringLiteral("Fehler 18 () bei Operation 20 ()."));
  db->AbortTransaction();
  rm::SetCommitHook({});
  EXPECT_EQ(tBtrieveDatei::GetTransactionDepth(), 0);
  EXPECT_NE(Records(Path("objekte.dat.idx"), true), entries);

  db = tObjectDatenbank::Create(Path("objekte.dat"), QStringLiteral("Testdaten"), 0);
  EXPECT_EQ(Records(Path("objekte.dat.idx"), true), entries);
  EXPECT_EQ(Codes(*db), (QStringList{"A", "B"}));
}

// A real process killed between the commits of the index file and the object file: the next
// opening finds the marks and makes the index entries match the object file again.
TEST_F(ObjectDbWrites, AProcessKilledBetweenTheCommitsLeavesNothingHalf) {
  GTEST_FLAG_SET(death_test_style, "fast");
  int row = 0;
  for (const Kind kind : {Kind::Insert, Kind::Update, Kind::Delete}) {
    SCOPED_TRACE(Name(kind));
    const QString file = Path("objekte") + QString::number(++row) + QStringLiteral(".dat");
    Prepare(file).reset();
    BtrvReset();  // the child starts without open files of ours
    const auto objects = Records(file);
    const auto entries = Records(file + QStringLiteral(".idx"), true);

    EXPECT_EXIT(
        {
          auto child = tObjectDatenbank::Create(file, QStringLiteral("Testdaten"), 0);
          auto o = Subject(*child, kind);
          int commits = 0;
          rm::SetCommitHook([&commits](const std::string&) -> int16_t {
            if (++commits == 2) ::raise(SIGKILL);
            return 0;
          });
          Write(*child, kind, *o);
          std::_Exit(0);
        },
        testing::KilledBySignal(SIGKILL), "");

    // The index file holds the write and its marks; the object file does not.
    EXPECT_EQ(Records(file), objects);
    const auto idx = Records(file + QStringLiteral(".idx"));
    EXPECT_TRUE(std::any_of(idx.begin(), idx.end(), IsMark));
    EXPECT_NE(Records(file + QStringLiteral(".idx"), true), entries);

    auto again = tObjectDatenbank::Create(file, QStringLiteral("Testdaten"), 0);
    EXPECT_EQ(Records(file), objects);
    EXPECT_EQ(Records(file + QStringLiteral(".idx")), entries);  // settled: no marks either
    EXPECT_EQ(Codes(*again), (QStringList{"A", "B"}));
  }
}

// A long transaction settles the marks of earlier ones once, at its first write, and never
// reads back the marks its own writes made: the index reads that return a mark stay a handful
// for 10,000 inserts (a walk per write would read about 50 million). The next transaction
// removes them all, without reading the objects again: their transaction was committed whole.
TEST_F(ObjectDbWrites, ALongTransactionDoesNotReadItsOwnMarksAgain) {
  auto db = Prepare(Path("objekte.dat"));
  int markReads = 0, objectReads = 0;
  bool limited = true;
  SetBtrvEngineEntry([&](uint16_t op, void* pb, void* data, uint32_t* len, void* key, uint8_t keyLen, int8_t keyNum) {
    const int16_t st = CallOwnEngine(op, pb, data, len, key, keyLen, keyNum);
    const bool read = (op >= rm::opGetEqual && op <= rm::opGetLast) || op == rm::opGetDirect ||
                      op == rm::opStepNext || (op >= rm::opStepFirst && op <= rm::opStepPrevious);
    if (!read || st != 0 || !len) return st;
    if (*len != kIndexEntrySize) {
      ++objectReads;
    } else if (IsMark(QByteArray(static_cast<const char*>(data), kIndexEntrySize)) && ++markReads > 1000 && limited) {
      return int16_t(rm::stDiskFull);  // ends a walk per write early instead of letting it run
    }
    return st;
  });
  constexpr int kInserts = 10000;
  db->BeginTransaction();
  for (int i = 0; i < kInserts; ++i) {
    auto o = MakeObj(QStringLiteral("N%1").arg(i, 5, 10, QLatin1Char('0')));
    db->InsertObject(o.get(), true);
  }
  db->EndTransaction();
  EXPECT_LE(markReads, 4);  // the marks B's insert left, read and removed

  // The next write walks the 10,000 marks once to remove them, but reads no object for them.
  limited = false;
  objectReads = 0;
  auto c = MakeObj(QStringLiteral("C"));
  db->InsertObject(c.get(), true);
  SetBtrvEngineEntry({});
  EXPECT_LT(objectReads, 10);
  const auto idx = Records(Path("objekte.dat.idx"));
  EXPECT_LE(std::count_if(idx.begin(), idx.end(), IsMark), 2);  // only C's own marks are left
  EXPECT_EQ(Records(Path("objekte.dat.idx"), true), EntriesCalledFor(*db));
  EXPECT_EQ(Codes(*db).size(), kInserts + 3);
}

// An object whose insert hook changes what it stores (as a container stores the numbers its
// parts got).
template <class Base>
class tHooked : public Base {
 public:
  void AfterInsert(tObjectDatenbank*, bool) override { this->SetBezeichnung(QStringLiteral("Geändert")); }
};

// An insert writes the record once: the fixed part, then the position and the variable part
// in chunks onto it (a short image: the fixed part again, now with the position, and no chunk).
// It writes the record again only when the insert hook changed what the object stores. Either
// way the file holds the object's stream image whole.
TEST_F(ObjectDbWrites, AnInsertWritesTheRecordAgainOnlyWhenItsHookChangedIt) {
  struct Case {
    const char* name;
    bool hooked;
    int payload;  // 0: a bare object
    int updates;
    int chunks;
  };
  const int large = 3 * kDefaultBufferLimit + 100;  // from the position field on: four pieces
  const Case cases[] = {
      {"short image", false, 0, 1, 0},
      {"short image, hook changes a field", true, 0, 2, 0},
      {"long image", false, large, 0, 4},
      // the rewrite cuts the record to its fixed part and writes the variable part again
      {"long image, hook changes a field", true, large, 1, 4 + 1 + 4},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString file = Path(("objekte" + std::to_string(++n) + ".dat").c_str());
    auto db = tObjectDatenbank::Create(file, QStringLiteral("Testdaten"), 0);
    // A bare object's image is its 133-byte header; the test object has a variable part.
    std::unique_ptr<tDbObject> o;
    if (c.payload) {
      auto t = c.hooked ? std::make_unique<tHooked<tTestObj>>() : std::make_unique<tTestObj>();
      t->Payload = QByteArray(c.payload, 'x');
      t->Payload[c.payload - 1] = 'y';
      o = std::move(t);
    } else {
      o = c.hooked ? std::make_unique<tHooked<tDbObject>>() : std::make_unique<tDbObject>();
    }
    int inserts = 0, updates = 0, chunks = 0;
    SetBtrvEngineEntry([&](uint16_t op, void* pb, void* data, uint32_t* len, void* key, uint8_t keyLen, int8_t keyNum) {
      const bool objectRecord = len && *len == kRecordImageSize;
      if (op == rm::opInsert && objectRecord) ++inserts;
      if (op == rm::opUpdate && objectRecord) ++updates;
      if (op == rm::opUpdateChunk) ++chunks;
      return CallOwnEngine(op, pb, data, len, key, keyLen, keyNum);
    });
    db->InsertObject(o.get(), true);
    SetBtrvEngineEntry({});
    EXPECT_EQ(inserts, 1);
    EXPECT_EQ(updates, c.updates);
    EXPECT_EQ(chunks, c.chunks);
    EXPECT_EQ(o->GetBezeichnung(), c.hooked ? QStringLiteral("Geändert") : QString());
    EXPECT_EQ(o->GetStoredLength() > kRecordImageSize, c.payload > 0);
    QByteArray image = Image(*o);
    image.append(QByteArray(std::max<qsizetype>(0, kRecordImageSize - image.size()), '\0'));  // a padded header
    const std::vector<QByteArray> records = Records(file);  // with the file's index list
    EXPECT_NE(std::find(records.begin(), records.end(), image), records.end());
    EXPECT_EQ(I32(image, dbimage::RecordPos), int32_t(o->GetRecordPos()));
  }
}

}  // namespace
