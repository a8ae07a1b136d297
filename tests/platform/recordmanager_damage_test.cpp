// Damaged files: what the engine reads back of a file (its header, its key definitions, its
// records and key entries), changed past the record manager as the file's owner can on the
// server or a damaged disk can in a SQLite file, is checked before it is used. Every operation
// that meets it answers 2, the engine's message names the file and what is wrong, and nothing is
// read or written past a buffer (the sanitizer build reports any such access).
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <QDir>
#include <QTemporaryDir>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/recordmanager/recordmanager.h"
#include "platform/recordmanager/serverfolders.h"
#include "platform/registry.h"
#include "rmengines.h"
#include "rmtesthelpers.h"

using namespace rmtest;
namespace rm = platform::recordmanager;

namespace {

class RecordManagerDamage : public ::testing::TestWithParam<EngineKind> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    platform::tRegistry::SetStorageFile(dir.filePath("registry.txt"));
    Transaction(rm::opReset);
    if (GetParam() == EngineKind::Server && !PointTemporaryFolderAtTestServer()) GTEST_SKIP() << kNoTestServer;
  }
  void TearDown() override { Transaction(rm::opReset); }
  std::string Path(const char* name) const { return dir.filePath(name).toStdString(); }

  // Runs `sql` on the file's tables past the record manager: on the SQLite file itself, or on
  // the server as the files' owner in the file's schema ("%S" stands for it), under the file's
  // write lock as a writer by hand must take it.
  void ChangeRows(const std::string& file, const std::string& sqliteSql, std::string serverSql) {
    if (GetParam() == EngineKind::Sqlite) {
      sqlite3* db = nullptr;
      ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
      char* error = nullptr;
      EXPECT_EQ(sqlite3_exec(db, sqliteSql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
      sqlite3_free(error);
      sqlite3_close(db);
      return;
    }
    PGconn* c = PQconnectdb(TestServerConnection().toUtf8().constData());
    ASSERT_EQ(PQstatus(c), CONNECTION_OK) << PQerrorMessage(c);
    const QByteArray relative = QDir(QDir::tempPath()).relativeFilePath(QString::fromStdString(file)).toUtf8();
    char* quoted = PQescapeIdentifier(c, relative.constData(), relative.size());
    const std::string schema = quoted;
    PQfreemem(quoted);
    for (size_t at = serverSql.find("%S"); at != std::string::npos; at = serverSql.find("%S", at))
      serverSql.replace(at, 2, schema);
    const std::string sql = "BEGIN; SELECT pg_advisory_xact_lock((2::int8 << 32) | '" + schema +
                            "'::regnamespace::oid::int8); " + serverSql + "; COMMIT";
    PGresult* r = PQexec(c, sql.c_str());
    EXPECT_EQ(PQresultStatus(r), PGRES_COMMAND_OK) << PQerrorMessage(c);
    PQclear(r);
    PQfinish(c);
  }

  QTemporaryDir dir;
};

std::vector<uint8_t> Rec(int32_t id, int32_t second) {
  std::vector<uint8_t> r(8);
  std::memcpy(r.data(), &id, 4);
  std::memcpy(r.data() + 4, &second, 4);
  return r;
}

// The operations tried on a damaged file, with the block's currency on the damaged record.
struct Operation {
  const char* name;
  bool meetsKeyEntry;  // reads the record's entry of key 0
  std::function<int16_t(Block&, uint32_t pos)> run;
};

int16_t ChunkRead(Block& f, uint32_t pos) {
  uint8_t out[4] = {};
  uint8_t desc[rm::kChunkReadDescriptorSize];
  rm::PackChunkRead(desc, pos, rm::ChunkRectangle{1, 4, 4, 4, out, 4});
  uint32_t len = sizeof desc;
  return rm::Call(rm::opGetDirect, f.pb, desc, &len, f.key, 255, rm::kKeyChunk);
}

int16_t ChunkUpdate(Block& f, uint32_t) {
  int32_t value = 77;
  uint8_t desc[rm::kChunkWriteDescriptorSize];
  rm::PackChunkWrite(desc, rm::ChunkRectangle{1, 4, 4, 4, &value, 4});
  uint32_t len = sizeof desc;
  return rm::Call(rm::opUpdateChunk, f.pb, desc, &len, nullptr, 255, 0);
}

int16_t CreateIndex(Block& f, uint32_t) {
  uint8_t seg[16] = {};
  seg[0] = 5;  // the second value
  seg[2] = 4;
  seg[4] = rm::kfBinary | rm::kfDuplicates;
  uint32_t len = sizeof seg;
  return rm::Call(rm::opCreateIndex, f.pb, seg, &len, nullptr, 255, static_cast<int8_t>(rm::kExplicitKeyNumber + 3));
}

const std::vector<Operation>& Operations() {
  static const std::vector<Operation> ops = {
      {"get first", true, [](Block& f, uint32_t) { return f.Op(rm::opGetFirst, 0); }},
      {"get last", true, [](Block& f, uint32_t) { return f.Op(rm::opGetLast, 0); }},
      {"get less or equal",
       true,
       [](Block& f, uint32_t) {
         f.SetKey<uint32_t>(0xFFFFFFFF);
         return f.Op(rm::opGetLessOrEqual, 0);
       }},
      {"get first, key only", true, [](Block& f, uint32_t) { return f.Op(rm::opGetFirst + rm::kKeyOnlyBias, 0); }},
      {"get first with a lock", true,
       [](Block& f, uint32_t) { return f.Op(rm::opGetFirst + rm::kSingleNoWaitLock, 0); }},
      {"step first", false, [](Block& f, uint32_t) { return f.Op(rm::opStepFirst, 0); }},
      {"step last with a lock", false,
       [](Block& f, uint32_t) { return f.Op(rm::opStepLast + rm::kMultiNoWaitLock, 0); }},
      {"get direct", false, [](Block& f, uint32_t pos) { return f.GetDirect(pos, 0); }},
      {"get direct with a lock", false,
       [](Block& f, uint32_t pos) {
         std::memcpy(f.data.data(), &pos, 4);
         f.len = 8192;
         return rm::Call(rm::opGetDirect + rm::kSingleWaitLock, f.pb, f.data.data(), &f.len, f.key, 255, 0);
       }},
      {"read chunk", false, ChunkRead},
      {"update", false, [](Block& f, uint32_t) { return f.Update(Rec(1, 5)); }},
      {"update chunk", false, ChunkUpdate},
      {"delete", false, [](Block& f, uint32_t) { return f.Delete(); }},
      {"create index", false, CreateIndex},
  };
  return ops;
}

// What is damaged: the file's header (the open refuses the file), a key definition (the open
// refuses it, and a block that had it open before fails every operation once it reads the key
// list again), a record or a key entry (each operation that reads it fails).
enum class Damage { Header, KeyDefinition, Record, KeyEntry };

struct Case {
  const char* name;
  Damage damage;
  const char* sqlite;  // on the SQLite file
  const char* server;  // on the server, "%S": the file's schema
  const char* what;    // in the message
};

const Case kCases[] = {
    {"segment length 4000", Damage::KeyDefinition, "UPDATE rm_keyseg SET length=4000",
     "UPDATE %S.rm_keyseg SET length=4000", "die Länge 4000 ist ungültig"},
    {"segment position beyond the record", Damage::KeyDefinition, "UPDATE rm_keyseg SET position=7",
     "UPDATE %S.rm_keyseg SET position=7", "Position 7 mit 4 Bytes liegt nicht im Satz (Satzlänge 8)"},
    {"unknown key flag", Damage::KeyDefinition, "UPDATE rm_keyseg SET flags=flags|32768",
     "UPDATE %S.rm_keyseg SET flags=flags|32768", "die Flags 32772 sind ungültig"},
    {"unknown key type", Damage::KeyDefinition, "UPDATE rm_keyseg SET flags=flags|256, ext_type=99",
     "UPDATE %S.rm_keyseg SET flags=flags|256, ext_type=99", "einen Typ, der zu seiner Länge nicht passt"},
    {"record length of the file", Damage::Header, "UPDATE rm_file SET record_length=70000",
     "UPDATE %S.rm_file SET record_length=70000", "die Satzlänge 70000 ist ungültig"},
    {"key entry cut to 1 byte", Damage::KeyEntry, "UPDATE rm_keys SET k=substr(k, 1, 1)",
     "UPDATE %S.rm_keys SET k=substr(k, 1, 1)", "in Schlüssel 0 ist 1 Bytes lang, der Schlüssel 4"},
    {"record longer than the file's", Damage::Record, "UPDATE rm_records SET data=zeroblob(12)",
     "UPDATE %S.rm_records SET data=decode(repeat('00', 12), 'hex');"
     " UPDATE %S.rm_keys SET data=decode(repeat('00', 12), 'hex')",
     "ist 12 Bytes lang, die Satzlänge der Datei ist 8"},
    {"record of 0 bytes", Damage::Record, "UPDATE rm_records SET data=zeroblob(0)",
     "UPDATE %S.rm_records SET data=''::bytea; UPDATE %S.rm_keys SET data=''::bytea",
     "ist 0 Bytes lang, die Satzlänge der Datei ist 8"},
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(Engines, RecordManagerDamage, testing::Values(EngineKind::Sqlite, EngineKind::Server),
                         EngineName);

// The cases of the server's tables only.
using RecordManagerDamageOnServer = RecordManagerDamage;
INSTANTIATE_TEST_SUITE_P(Engines, RecordManagerDamageOnServer, testing::Values(EngineKind::Server), EngineName);

TEST_P(RecordManagerDamage, EveryOperationThatMeetsDamagedDataAnswers2WithTheFileNamed) {
  int serial = 0;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::string file = Path(("damaged" + std::to_string(++serial) + ".dat").c_str());
    ASSERT_EQ(Create(file, FileDef(8, 0, 1, {{1, 4, rm::kfBinary}})), 0);
    Block a;
    ASSERT_EQ(a.Open(file), 0);
    ASSERT_EQ(a.Insert(Rec(1, 1)), 0);
    const uint32_t pos = a.Position();
    ASSERT_EQ(a.GetDirect(pos, 0), 0);  // the currency stays on the record for the writes

    std::string sqlite = c.sqlite, server = c.server;
    if (c.damage == Damage::KeyDefinition) {
      // As a change of the key list by the record manager: the key list's version moves.
      sqlite += "; CREATE TABLE rm_changed(x); DROP TABLE rm_changed";
      server += "; UPDATE %S.rm_file SET keys_version=keys_version+1";
    }
    ChangeRows(file, sqlite, server);

    const auto expectDamage = [&](const char* op, int16_t status) {
      SCOPED_TRACE(op);
      EXPECT_EQ(status, rm::stIoError);
      const QString message = rm::LastServerMessage();
      EXPECT_TRUE(message.startsWith(QStringLiteral("Die Datei %1 ist beschädigt: ").arg(QString::fromStdString(file))))
          << message.toStdString();
      EXPECT_TRUE(message.contains(QString::fromUtf8(c.what))) << message.toStdString();
    };
    if (c.damage == Damage::KeyDefinition) {
      // The block open before reads the key list again when it meets a key number it does not
      // know; from then on every operation fails until the key list reads sound again.
      rm::SetLastServerMessage({});
      expectDamage("get first by an unknown key", a.Op(rm::opGetFirst, 9));
      for (const Operation& op : Operations()) {
        rm::SetLastServerMessage({});
        expectDamage(op.name, op.run(a, pos));
      }
      rm::SetLastServerMessage({});
      expectDamage("insert", a.Insert(Rec(2, 2)));
      rm::SetLastServerMessage({});
      uint8_t stat[1920];
      uint32_t len = sizeof stat;
      expectDamage("stat", rm::Call(rm::opStat, a.pb, stat, &len, a.key, 255, 0));
    }
    if (c.damage == Damage::Record || c.damage == Damage::KeyEntry) {
      for (const Operation& op : Operations()) {
        if (c.damage == Damage::KeyEntry && !op.meetsKeyEntry) continue;
        rm::SetLastServerMessage({});
        expectDamage(op.name, op.run(a, pos));
      }
      // Operations that do not read the damaged data go on.
      Block b;
      ASSERT_EQ(b.Open(file), 0);
      EXPECT_EQ(b.RecordCount(), 1u);
      EXPECT_EQ(b.Insert(Rec(2, 2)), 0);
      ASSERT_EQ(b.Close(), 0);
    }
    ASSERT_EQ(a.Close(), 0);
    if (c.damage == Damage::Header || c.damage == Damage::KeyDefinition) {
      // Opened anew, the file is read anew.
      Block b;
      rm::SetLastServerMessage({});
      expectDamage("open", b.Open(file));
    }
  }
}

// A status 2 carries only a message of its own: every call starts without the message of an
// earlier one, and a table of the file gone on the server gives the server's own words.
TEST_P(RecordManagerDamageOnServer, A2CarriesOnlyAMessageOfItsOwn) {
  const std::string file = Path("sound.dat");
  ASSERT_EQ(Create(file, FileDef(8, 0, 1, {{1, 4, rm::kfBinary}})), 0);
  Block a;
  ASSERT_EQ(a.Open(file), 0);
  ASSERT_EQ(a.Insert(Rec(1, 1)), 0);
  const uint32_t pos = a.Position();
  rm::SetLastServerMessage(QStringLiteral("left from before"));
  EXPECT_EQ(a.GetDirect(pos + 1000, 0), rm::stInvalidRecordAddress);
  EXPECT_TRUE(rm::LastServerMessage().isEmpty()) << rm::LastServerMessage().toStdString();
  ChangeRows(file, "", "ALTER TABLE %S.rm_records RENAME TO rm_gone");
  rm::SetLastServerMessage(QStringLiteral("left from before"));
  EXPECT_EQ(a.GetDirect(pos, 0), rm::stIoError);
  EXPECT_FALSE(rm::LastServerMessage().contains(QStringLiteral("left from before")));
  EXPECT_TRUE(rm::LastServerMessage().contains(QStringLiteral("rm_records"))) << rm::LastServerMessage().toStdString();
}

// A key longer than the caller's key buffer: every call that would read the key from the buffer
// or write it into it answers 21 before it touches the buffer (an insert or update writes
// nothing), and the message names the file and the key; a key that fits is served. The key
// buffers are allocated at exactly their declared size, so the sanitizer build reports any byte
// read or written past them.
TEST_P(RecordManagerDamage, AKeyLongerThanTheKeyBufferAnswers21WithTheFileAndKeyNamed) {
  constexpr uint8_t kBuffer = 4;
  int serial = 0;
  for (const int length : {1, 3, 4, 5, 8, 26, 132, 255}) {
    SCOPED_TRACE(length);
    const std::string file = Path(("long" + std::to_string(++serial) + ".dat").c_str());
    ASSERT_EQ(Create(file, FileDef(256, 0, 1, {{1, static_cast<uint16_t>(length), rm::kfBinary | rm::kfModifiable}})),
              0);
    Block a;
    ASSERT_EQ(a.Open(file), 0);
    std::vector<uint8_t> rec(256);
    for (size_t i = 0; i < rec.size(); ++i) rec[i] = static_cast<uint8_t>(i);
    ASSERT_EQ(a.Insert(rec, -1), 0);
    const uint32_t pos = a.Position();
    ASSERT_EQ(a.Op(rm::opGetFirst, 0), 0);  // the block on key 0, for get next

    const bool fits = length <= kBuffer;
    std::vector<uint8_t> data(256);
    // One call with a key buffer of kBuffer bytes holding the record's first bytes; a get that
    // is served gives the record's key value in it.
    const auto call = [&](uint16_t op, int8_t keyNum) {
      std::unique_ptr<uint8_t[]> key(new uint8_t[kBuffer]);
      std::memcpy(key.get(), rec.data(), kBuffer);
      uint32_t len = static_cast<uint32_t>(data.size());
      rm::SetLastServerMessage({});
      const int16_t s = rm::Call(op, a.pb, data.data(), &len, key.get(), kBuffer, keyNum);
      if (s == rm::stOk && keyNum == 0) {
        EXPECT_TRUE(fits) << "a key longer than the buffer was served";
        if (op != rm::opUpdate && op != rm::opInsert) {
          EXPECT_EQ(std::memcmp(key.get(), rec.data(), length), 0);
        }
      }
      return s;
    };
    const int16_t expected = fits ? rm::stOk : rm::stKeyBufferTooShort;
    const auto expectAnswer = [&](const char* op, int16_t status, int16_t want) {
      SCOPED_TRACE(op);
      EXPECT_EQ(status, want);
      if (status != rm::stKeyBufferTooShort) return;
      const QString message = rm::LastServerMessage();
      EXPECT_TRUE(message.contains(QString::fromStdString(file))) << message.toStdString();
      EXPECT_TRUE(message.contains(QStringLiteral("Schlüssel 0"))) << message.toStdString();
    };
    expectAnswer("get first", call(rm::opGetFirst, 0), expected);
    expectAnswer("get last, key only", call(rm::opGetLast + rm::kKeyOnlyBias, 0), expected);
    expectAnswer("get equal", call(rm::opGetEqual, 0), expected);
    ASSERT_EQ(a.Op(rm::opGetFirst, 0), 0);
    expectAnswer("get next", call(rm::opGetNext, 0), fits ? rm::stEndOfFile : rm::stKeyBufferTooShort);
    std::memcpy(data.data(), &pos, 4);
    expectAnswer("get direct on key 0", call(rm::opGetDirect, 0), expected);
    std::memcpy(data.data(), &pos, 4);
    expectAnswer("get direct without a key", call(rm::opGetDirect, rm::kKeyNoCurrencyChange), rm::stOk);
    ASSERT_EQ(a.GetDirect(pos, -1), 0);
    data = rec;
    data[length - 1] ^= 0xFF;  // another key value
    expectAnswer("update", call(rm::opUpdate, 0), expected);
    data = rec;
    data[length - 1] ^= 0x0F;
    expectAnswer("insert", call(rm::opInsert, 0), expected);
    EXPECT_EQ(a.RecordCount(), fits ? 2u : 1u);
    ASSERT_EQ(a.Close(), 0);
  }
}

// A key definition that the open would call damaged is never made: create and create index
// refuse each key flag this engine does not know (45, the message names the file and the flags),
// and the file stays as it was.
TEST_P(RecordManagerDamage, CreateAndCreateIndexRefuseUnknownKeyFlags) {
  int serial = 0;
  for (const uint16_t flag : {0x0800, 0x1000, 0x2000, 0x4000, 0x8000}) {
    SCOPED_TRACE(flag);
    const std::string file = Path(("flags" + std::to_string(++serial) + ".dat").c_str());
    const uint16_t flags = rm::kfBinary | flag;
    rm::SetLastServerMessage({});
    EXPECT_EQ(Create(file, FileDef(8, 0, 1, {{1, 4, flags}})), rm::stInconsistentKeyFlags);
    const QString created = rm::LastServerMessage();
    EXPECT_TRUE(created.contains(QString::fromStdString(file))) << created.toStdString();
    EXPECT_TRUE(created.contains(QStringLiteral("die Flags %1 sind ungültig").arg(flags))) << created.toStdString();
    Block none;
    EXPECT_EQ(none.Open(file), rm::stFileNotFound);

    ASSERT_EQ(Create(file, FileDef(8, 0, 1, {{1, 4, rm::kfBinary}})), 0);
    {
      Block a;
      ASSERT_EQ(a.Open(file), 0);
      ASSERT_EQ(a.Insert(Rec(1, 2)), 0);
      uint8_t seg[16] = {};
      seg[0] = 5;
      seg[2] = 4;
      seg[4] = static_cast<uint8_t>(rm::kfBinary);
      seg[5] = static_cast<uint8_t>(flag >> 8);
      uint32_t len = sizeof seg;
      rm::SetLastServerMessage({});
      EXPECT_EQ(rm::Call(rm::opCreateIndex, a.pb, seg, &len, nullptr, 0, static_cast<int8_t>(rm::kExplicitKeyNumber + 1)),
                rm::stInconsistentKeyFlags);
      const QString indexed = rm::LastServerMessage();
      EXPECT_TRUE(indexed.contains(QString::fromStdString(file))) << indexed.toStdString();
      EXPECT_TRUE(indexed.contains(QStringLiteral("sind ungültig"))) << indexed.toStdString();
      ASSERT_EQ(a.Close(), 0);
    }
    Block b;
    ASSERT_EQ(b.Open(file), 0);  // the file opens as before, with its one key
    EXPECT_EQ(b.Op(rm::opGetFirst, 1), rm::stInvalidKeyNumber);
    EXPECT_EQ(b.Op(rm::opGetFirst, 0), 0);
    ASSERT_EQ(b.Close(), 0);
  }
}
