// An object database whose files store other key definitions than the ones it builds its key
// buffers and values for (a segment length changed past the record manager, as a damaged file
// or the file's owner can): every operation answers a status, nothing is read or written past a
// key buffer (the sanitizer build reports any such access), and the next open refuses the file
// with status 2 and a message naming it and the key.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <chrono>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "objectdbsupport.h"
#include "platform/recordmanager/recordmanager.h"
#include "platform/recordmanager/serverfolders.h"

using namespace objectdbtest;
namespace rm = platform::recordmanager;

namespace {

struct KeySegmentRow {
  int key = 0, segment = 0, position = 0, length = 0, flags = 0, type = 0;
};

bool Sql(const QString& file, const std::string& sql, std::vector<KeySegmentRow>* rows = nullptr) {
  sqlite3* db = nullptr;
  if (sqlite3_open(QFile::encodeName(file).constData(), &db) != SQLITE_OK) return false;
  const auto collect = [](void* out, int, char** values, char**) {
    auto* list = static_cast<std::vector<KeySegmentRow>*>(out);
    list->push_back({std::stoi(values[0]), std::stoi(values[1]), std::stoi(values[2]), std::stoi(values[3]),
                     std::stoi(values[4]), std::stoi(values[5])});
    return 0;
  };
  const bool ok = sqlite3_exec(db, sql.c_str(), rows ? +collect : nullptr, rows, nullptr) == SQLITE_OK;
  sqlite3_close(db);
  return ok;
}

// Whether the record manager's checks let a segment have this length (within the record, a
// length its type takes, the key at most 255 bytes): the lengths a damaged file can hold that
// are still read as sound.
bool Allowed(const KeySegmentRow& r, int length, int keyLength, int recordLength) {
  if (r.position + length - 1 > recordLength || keyLength - r.length + length > 255) return false;
  const int type = (r.flags & rm::kfExtendedType) ? r.type : (r.flags & rm::kfBinary) ? rm::ktUnsignedBinary
                                                                                      : rm::ktString;
  switch (type) {
    case rm::ktInteger: return length == 1 || length == 2 || length == 4 || length == 8;
    case rm::ktFloat: return length == 4 || length == 8;
    case rm::ktDate: case rm::ktTime: return length == 4;
    case rm::ktLogical: return length == 1 || length == 2;
    case rm::ktLString: case rm::ktZString: return length >= 2;
    default: return true;
  }
}

class ObjectDbKeyDamage : public ObjectDbFixture {
 protected:
  // The cases write and sync thousands of files: in memory where the machine has a memory file
  // system (a disk's syncs would take the test minutes), else in the test's folder.
  QTemporaryDir memory{QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm/talu-keydamage-XXXXXX")
                                                                  : QDir::tempPath() + QStringLiteral("/keydamage-XXXXXX")};
  QString Here(const char* name) const { return memory.filePath(QString::fromLatin1(name)); }
  std::unique_ptr<tObjectDatenbank> OpenHere(const char* file = "objekte.dat") {
    return tObjectDatenbank::Create(Here(file), QStringLiteral("Testdaten"), 0);
  }
  // The database every case starts from: three objects and an index over their codes.
  void MakeTemplate() {
    auto db = OpenHere("vorlage.dat");
    auto d = MakeStreamable<tIndexDefinition>(QStringLiteral("Code"), true, 0, false, 0);
    d->AddField(QStringLiteral("Code"), dtShortString, 0, true, 20);
    db->CreateIndex(std::move(d));
    for (const char* code : {"A", "B", "C"}) {
      auto o = MakeObj(QString::fromLatin1(code));
      db->InsertObject(o.get(), true);
    }
    db.reset();
    BtrvReset();
  }
  void CopyTemplate() {
    for (const char* suffix : {"", ".idx"}) {
      const QString to = Here("objekte.dat") + QString::fromLatin1(suffix);
      QFile::remove(to);
      ASSERT_TRUE(QFile::copy(Here("vorlage.dat") + QString::fromLatin1(suffix), to));
    }
  }
  // Every operation of the database once; each may answer with an exception, none may crash.
  void RunOperations(tObjectDatenbank& db) {
    const auto attempt = [](const std::function<void()>& f) {
      try {
        f();
      } catch (const Exception&) {
      }
    };
    attempt([&] { db.SetIndex(0); });
    attempt([&] { db.Navigate(0); });
    attempt([&] { db.Navigate(1); });
    attempt([&] { db.GetObject(2, false); });
    attempt([&] {
      int32_t first = 1;
      const void* v[] = {&first};
      db.FindObject(2, v, 0);
    });
    attempt([&] { db.SetIndex(128 + 10); });
    attempt([&] { db.Navigate(0); });
    attempt([&] { db.Navigate(5); });
    attempt([&] {
      const QString b = QStringLiteral("B");
      const void* v[] = {&b};
      db.FindObject(0, v, 0);
    });
    attempt([&] { db.GetObject(1, true); });
    attempt([&] {
      auto o = MakeObj(QStringLiteral("D"));
      db.InsertObject(o.get(), true);
    });
    attempt([&] {
      std::unique_ptr<tDbObject> o = db.GetObject(2, false);
      if (!o) return;
      auto* t = dynamic_cast<tTestObj*>(o.get());
      if (t) t->Code = QStringLiteral("E");
      db.UpdateObject(o.get(), true, false);
    });
    attempt([&] {
      std::unique_ptr<tDbObject> o = db.GetObject(3, false);
      if (o) db.DeleteObject(o.get());
    });
  }
};

// The cases of the next test are many (each copies the database, damages it and runs every
// operation): they are dealt out over this many instances, one part each, so that the test
// program's shards share them instead of one shard running them all.
constexpr int kLengthParts = 8;

class ObjectDbKeyDamageLengths : public ObjectDbKeyDamage, public testing::WithParamInterface<int> {};

// Each stored segment of both files set to each length the checks allow: the open database
// meets it in every operation; opened anew, the database refuses the file. Every part takes
// each kLengthParts-th case.
TEST_P(ObjectDbKeyDamageLengths, EveryAllowedSegmentLengthOnBothFilesAnswersAStatus) {
  MakeTemplate();
  int cases = 0, seen = 0;
  for (const char* suffix : {"", ".idx"}) {
    const QString name = Here("objekte.dat") + QString::fromLatin1(suffix);
    std::vector<KeySegmentRow> rows;
    ASSERT_TRUE(Sql(Here("vorlage.dat") + QString::fromLatin1(suffix),
                    "SELECT keyno, segno, position, length, flags, ext_type FROM rm_keyseg ORDER BY keyno, segno",
                    &rows));
    ASSERT_FALSE(rows.empty());
    const int recordLength = *suffix ? kIndexEntrySize : kRecordImageSize;
    for (const KeySegmentRow& row : rows) {
      int keyLength = 0;
      for (const KeySegmentRow& r : rows)
        if (r.key == row.key) keyLength += r.length;
      for (int length = 1; length <= 255; ++length) {
        if (length == row.length || !Allowed(row, length, keyLength, recordLength)) continue;
        if (seen++ % kLengthParts != GetParam()) continue;
        SCOPED_TRACE(testing::Message() << name.toStdString() << " key " << row.key << " segment " << row.segment
                                        << " length " << length);
        ++cases;
        CopyTemplate();
        const std::string change = "UPDATE rm_keyseg SET length=" + std::to_string(length) +
                                   " WHERE keyno=" + std::to_string(row.key) +
                                   " AND segno=" + std::to_string(row.segment);
        {
          auto db = OpenHere();
          // As a change of the key list: the open files read it again before their next operation.
          ASSERT_TRUE(Sql(name, change + "; CREATE TABLE rm_changed(x); DROP TABLE rm_changed"));
          RunOperations(*db);
        }
        BtrvReset();
        rm::SetLastServerMessage({});
        try {
          OpenHere();
          ADD_FAILURE() << "the damaged file was opened";
        } catch (const EBtrieveException& e) {
          EXPECT_TRUE(e.Message().contains(QStringLiteral("ist beschädigt"))) << e.Message().toStdString();
          EXPECT_TRUE(e.Message().contains(name)) << e.Message().toStdString();
        }
        BtrvReset();
      }
    }
  }
  EXPECT_GT(seen, 1000);
  EXPECT_GE(cases, seen / kLengthParts);
}

INSTANTIATE_TEST_SUITE_P(Parts, ObjectDbKeyDamageLengths, testing::Range(0, kLengthParts));

// The two faults found first: key 3 of the object file grown from 4 to 26 bytes (a control
// record inserted on key 3) and the code index grown to 132 bytes (an object inserted on that
// access path). The
// insert through a key buffer of the expected length answers 21 with the file and the key named.
TEST_F(ObjectDbKeyDamage, AGrownKeyAnswers21OnInsertWithTheFileAndKeyNamed) {
  MakeTemplate();
  struct Case {
    const char* suffix;
    int key, segment, length;
    const char* what;
    std::function<void(tObjectDatenbank&)> insert;
    const char* atOpen;  // what the next open says
  };
  const Case cases[] = {
      {"", 3, 0, 26, "Schlüssel 3",
       [](tObjectDatenbank& db) {
         db.GetObjectFile().SetKeyNumber(3);
         auto o = MakeObj(QStringLiteral("D"));
         db.GetObjectFile().InsertControl(o.get());
       },
       "Schlüssel 3 hat Position 11 mit 26 Bytes, erwartet wird Position 11 mit 4 Bytes."},
      {".idx", 10, 1, 131, "Schlüssel 10",
       [](tObjectDatenbank& db) {
         db.SetIndex(128 + 10);  // the index file's entries are written on the access path's key
         auto o = MakeObj(QStringLiteral("D"));
         db.InsertObject(o.get(), true);
       },
       "Schlüssel 10 hat Position 9 mit 1 Byte, Position 68 mit 131 Bytes, erwartet wird Position 9 mit 1 Byte, "
       "Position 68 mit 21 Bytes."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CopyTemplate();
    const QString name = Here("objekte.dat") + QString::fromLatin1(c.suffix);
    auto db = OpenHere();
    ASSERT_TRUE(Sql(name, "UPDATE rm_keyseg SET length=" + std::to_string(c.length) + " WHERE keyno=" +
                              std::to_string(c.key) + " AND segno=" + std::to_string(c.segment) +
                              "; CREATE TABLE rm_changed(x); DROP TABLE rm_changed"));
    try {
      c.insert(*db);
      ADD_FAILURE() << "the insert went through";
    } catch (const EBtrieveException& e) {
      EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Fehler 21 "))) << e.Message().toStdString();
      EXPECT_TRUE(e.Message().contains(name)) << e.Message().toStdString();
      EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.what))) << e.Message().toStdString();
    }
    db.reset();
    BtrvReset();
    try {
      OpenHere();
      ADD_FAILURE() << "the damaged file was opened";
    } catch (const EBtrieveException& e) {
      EXPECT_EQ(e.Message(),
                QStringLiteral("Fehler 2 () beim Öffnen der Datei %1.\rOrdner: \"%2\". Die Datei %1 ist beschädigt: %3")
                    .arg(name, QFileInfo(name).absolutePath(), QString::fromUtf8(c.atOpen)));
    }
    BtrvReset();
  }
}

// A short fuzz over the key rows of both files: random changes of the stored segments (every
// column, rows dropped and doubled) and of the key entries, each followed by every operation on
// the open database and on the database opened anew. Each answers a status; the sanitizer build
// reports any access past a buffer. TALU_FUZZ_ITERATIONS sets the number of runs (unbounded in
// time); without it the run stops after a few seconds.
TEST_F(ObjectDbKeyDamage, RandomChangesOfTheKeyRowsAnswerAStatus) {
  MakeTemplate();
  int iterations = 400;
  const bool bounded = !qEnvironmentVariableIsSet("TALU_FUZZ_ITERATIONS");
  if (!bounded) iterations = qEnvironmentVariableIntValue("TALU_FUZZ_ITERATIONS");
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(6);
  std::mt19937 rng(20261214);
  const auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  const int values[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 20, 21, 22, 26, 119, 128, 131, 132, 133, 200, 254, 255, 256,
                        321, 322, 323, 4000, 32767, 65535, 65536, -1};
  const char* columns[] = {"position", "length", "flags", "ext_type", "null_value", "keyno", "segno"};
  for (int run = 0; run < iterations; ++run) {
    if (bounded && std::chrono::steady_clock::now() > deadline) break;
    SCOPED_TRACE(run);
    CopyTemplate();
    const QString name = Here("objekte.dat") + QString::fromLatin1(pick(2) ? ".idx" : "");
    std::string sql;
    for (int k = 1 + pick(3); k > 0; --k) {
      const std::string row = " WHERE (keyno, segno) = (SELECT keyno, segno FROM rm_keyseg LIMIT 1 OFFSET " +
                              std::to_string(pick(6)) + ")";
      switch (pick(6)) {
        case 0: case 1: case 2: {  // one column of a segment
          const std::string column = columns[pick(7)];
          int value = values[pick(static_cast<int>(std::size(values)))];
          if (column == "flags" && pick(2)) value = static_cast<int>(rng() & 0xFFFF);
          sql += "UPDATE OR IGNORE rm_keyseg SET " + column + "=" + std::to_string(value) + row + ";";
          break;
        }
        case 3:  // a segment dropped
          sql += "DELETE FROM rm_keyseg" + row + ";";
          break;
        case 4:  // a segment doubled as the key's next one
          sql += "INSERT OR IGNORE INTO rm_keyseg SELECT keyno, segno + 1 + " + std::to_string(pick(3)) +
                 ", position, length, flags, ext_type, null_value FROM rm_keyseg" + row + ";";
          break;
        default: {  // a key entry cut, grown or moved to another key
          const std::string entry = " WHERE (keyno, k, rid) = (SELECT keyno, k, rid FROM rm_keys LIMIT 1 OFFSET " +
                                    std::to_string(pick(8)) + ")";
          switch (pick(3)) {
            case 0: sql += "UPDATE OR IGNORE rm_keys SET k = substr(k, 1, " + std::to_string(pick(6)) + ")" + entry + ";"; break;
            case 1: sql += "UPDATE OR IGNORE rm_keys SET k = k || zeroblob(" + std::to_string(1 + pick(300)) + ")" + entry + ";"; break;
            default: sql += "UPDATE OR IGNORE rm_keys SET keyno = " + std::to_string(pick(12)) + entry + ";"; break;
          }
        }
      }
    }
    {
      std::unique_ptr<tObjectDatenbank> db;
      try {
        db = OpenHere();
      } catch (const Exception&) {
      }
      ASSERT_TRUE(db);
      ASSERT_TRUE(Sql(name, sql + "CREATE TABLE rm_changed(x); DROP TABLE rm_changed")) << sql;
      RunOperations(*db);
    }
    BtrvReset();
    try {
      auto again = OpenHere();
      RunOperations(*again);
    } catch (const Exception&) {
    }
    BtrvReset();
  }
}

}  // namespace
