// The test server set up as a site sets up its server: TCP only with TLS, an owner role that
// creates the files' tables, a group role for the workstations with row rights only, CONNECT
// taken from PUBLIC (tools/pgtestserver.sh).
#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <array>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>

#include "platform/recordmanager/recordmanager.h"
#include "platform/recordmanager/serverconnect.h"
#include "platform/recordmanager/serverfolders.h"
#include "platform/registry.h"
#include "rmengines.h"
#include "rmtesthelpers.h"

using namespace rmtest;
namespace rm = platform::recordmanager;

namespace {

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

// Connection parameters of the test server for `role`, on the socket.
QString OnSocket(const char* role) {
  return QStringLiteral("host='%1' port=5432 dbname=talu_test user=%2").arg(TestServerSocket(), QLatin1String(role));
}

struct Conn {
  PGconn* c;
  explicit Conn(const std::string& params) : c(PQconnectdb(params.c_str())) {}
  ~Conn() { PQfinish(c); }
  Conn(const Conn&) = delete;
  Conn& operator=(const Conn&) = delete;
  bool ok() const { return PQstatus(c) == CONNECTION_OK; }
  std::string error() const { return PQerrorMessage(c); }
  // The first value of a query, or the server's error code ("E:<sqlstate>").
  std::string Value(const std::string& sql) const { return QueryValue(c, sql); }
};

// The schema of a file (quoted): the one whose rm_file names it.
std::string SchemaOf(const Conn& c, const std::string& name, const QString& folder = QDir::tempPath()) {
  const std::string relative = QDir(folder).relativeFilePath(QString::fromStdString(name)).toStdString();
  std::string schema;
  PGresult* owned = PQexec(c.c, "SELECT quote_ident(n.nspname) FROM pg_namespace AS n JOIN pg_class AS c ON"
                                " c.relnamespace = n.oid WHERE c.relname = 'rm_file'");
  for (int i = 0; i < PQntuples(owned) && schema.empty(); ++i) {
    const std::string s = PQgetvalue(owned, i, 0);
    if (c.Value("SELECT 1 FROM " + s + ".rm_file WHERE name = convert_to('" + relative + "', 'UTF8')") == "1") schema = s;
  }
  PQclear(owned);
  return schema;
}

// A file of the owner's with one integer key, made in a folder of the test's own; connections of
// the owner and of a workstation, and the file's schema as the workstation sees it.
struct OwnersFile {
  PrivateServerFolder files;
  std::string name;
  std::optional<Conn> owner, ws;
  std::string schema;
  void Make(const char* file,
            const std::vector<uint8_t>& def = FileDef(8, 0, 1, {{1, 4, rm::kfExtendedType, rm::ktInteger}})) {
    name = files.File(file);
    ASSERT_TRUE(rm::SetServerFolder(files.Folder(), OnSocket("talu_owner")));
    ASSERT_EQ(Create(name, def), 0);
    Transaction(rm::opStop);
    owner.emplace(OnSocket("talu_owner").toStdString());
    ws.emplace(OnSocket("talu_ws1").toStdString());
    ASSERT_TRUE(owner->ok() && ws->ok());
    schema = SchemaOf(*ws, name, files.Folder());
    ASSERT_FALSE(schema.empty());
  }
};

class RecordManagerRoles : public ::testing::Test {
 protected:
  void SetUp() override {
    if (TestServerSocket().isEmpty()) GTEST_SKIP() << kNoTestServer;
    ASSERT_TRUE(settings.isValid());
    platform::tRegistry::SetStorageFile(settings.filePath("registry.txt"));
    Transaction(rm::opReset);
  }
  void TearDown() override {
    rm::SetServerWaitBound({});
    Transaction(rm::opStop);
  }
  QTemporaryDir settings;
};

}  // namespace

// Over TCP the server takes only TLS: with sslmode=require (and verify-full against the test's
// own CA) the session is encrypted, as pg_stat_ssl shows; without TLS the server refuses.
TEST_F(RecordManagerRoles, TcpConnectionIsEncrypted) {
  const std::string port = Env("TALU_PGTEST_TCP_PORT");
  const std::string root = Env("TALU_PGTEST_ROOTCERT");
  if (port.empty() || root.empty()) GTEST_SKIP() << "test server without TCP (an older pgtestserver.sh)";
  const std::string tcp = "port=" + port + " dbname=talu_test user=talu_ws1 connect_timeout=10";
  const std::string modes[] = {"host=127.0.0.1 sslmode=require",
                               "host=localhost sslmode=verify-full sslrootcert='" + root + "'"};
  for (const std::string& mode : modes) {
    SCOPED_TRACE(mode);
    Conn c(tcp + " " + mode);
    ASSERT_TRUE(c.ok()) << c.error();
    EXPECT_EQ(c.Value("SELECT ssl FROM pg_stat_ssl WHERE pid = pg_backend_pid()"), "t");
    EXPECT_EQ(c.Value("SELECT version FROM pg_stat_ssl WHERE pid = pg_backend_pid()").rfind("TLSv1.", 0), 0u);
    EXPECT_EQ(c.Value("SELECT client_addr IS NOT NULL FROM pg_stat_activity WHERE pid = pg_backend_pid()"), "t");
  }
  Conn plain(tcp + " host=127.0.0.1 sslmode=disable");
  EXPECT_FALSE(plain.ok());
  EXPECT_NE(plain.error().find("no encryption"), std::string::npos) << plain.error();
}

// A role outside the workstations' group cannot connect at all (so it cannot take the engine's
// locks); through the engine its open answers that the record manager is inactive.
TEST_F(RecordManagerRoles, RoleOutsideTheGroupCannotConnect) {
  Conn stranger(OnSocket("talu_stranger").toStdString());
  EXPECT_FALSE(stranger.ok());
  EXPECT_NE(stranger.error().find("CONNECT privilege"), std::string::npos) << stranger.error();
  Conn member(OnSocket("talu_ws1").toStdString());
  EXPECT_TRUE(member.ok()) << member.error();

  ASSERT_TRUE(rm::SetServerFolder(QDir::tempPath(), OnSocket("talu_stranger")));
  QTemporaryDir files;
  Block f;
  EXPECT_EQ(f.Open(files.filePath("any.dat").toStdString()), rm::stInactive);
  EXPECT_TRUE(rm::LastServerMessage().contains(QStringLiteral("CONNECT privilege"))) << rm::LastServerMessage().toStdString();
}

// A file the owner created is used by a workstation through the engine (reads and writes), while
// the workstation cannot drop its tables or its schema.
TEST_F(RecordManagerRoles, WorkstationUsesTheOwnersFileButCannotDropIt) {
  QTemporaryDir files;
  const std::string name = files.filePath("kst.dat").toStdString();
  ASSERT_TRUE(rm::SetServerFolder(QDir::tempPath(), OnSocket("talu_owner")));
  ASSERT_EQ(Create(name, FileDef(8, 0, 1, {{1, 4, rm::kfExtendedType, rm::ktInteger}})), 0);
  Transaction(rm::opStop);

  ASSERT_TRUE(rm::SetServerFolder(QDir::tempPath(), OnSocket("talu_ws1")));
  {
    Block f;
    ASSERT_EQ(f.Open(name), 0) << rm::LastServerMessage().toStdString();
    std::vector<uint8_t> r(8, 0);
    for (int32_t id : {2, 1}) {
      std::memcpy(r.data(), &id, 4);
      ASSERT_EQ(f.Insert(r), 0);
    }
    ASSERT_EQ(f.Op(rm::opGetFirst, 0), 0);
    int32_t first;
    std::memcpy(&first, f.data.data(), 4);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(f.RecordCount(), 2u);
  }
  Transaction(rm::opStop);

  Conn ws(OnSocket("talu_ws1").toStdString());
  ASSERT_TRUE(ws.ok()) << ws.error();
  const std::string schema = SchemaOf(ws, name);
  ASSERT_FALSE(schema.empty());
  EXPECT_EQ(ws.Value("DROP TABLE " + schema + ".rm_records"), "E:42501");  // insufficient privilege
  EXPECT_EQ(ws.Value("DROP SCHEMA " + schema + " CASCADE"), "E:42501");
  EXPECT_EQ(ws.Value("ALTER TABLE " + schema + ".rm_keys DROP COLUMN k"), "E:42501");
  EXPECT_EQ(ws.Value("CREATE SCHEMA intruder"), "E:42501");
  EXPECT_EQ(ws.Value("SELECT count(*) FROM " + schema + ".rm_records"), "2");
}

// Only the owner makes a file's tables: a workstation's create answers the permission status, and
// its message names the file and who can make it.
TEST_F(RecordManagerRoles, WorkstationsCreateIsRefusedNamingTheOwner) {
  QTemporaryDir files;
  const std::string name = files.filePath("bemerk.dat").toStdString();
  ASSERT_TRUE(rm::SetServerFolder(QDir::tempPath(), OnSocket("talu_ws1")));
  EXPECT_EQ(Create(name, FileDef(8, 0, 1, {{1, 4, rm::kfExtendedType, rm::ktInteger}})), rm::stPermission);
  const QString message = rm::LastServerMessage();
  EXPECT_TRUE(message.contains(QStringLiteral("nur der Eigentümer der Datenbank"))) << message.toStdString();
  EXPECT_TRUE(message.contains(QString::fromStdString(name))) << message.toStdString();
  EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(name)));  // no marker of a file that is not there
}

// A workstation adds and drops a unique supplemental key of the owner's file: the server's unique
// index for it is made and dropped by the file's own function (the workstation may not make
// indexes), which acts only for a session holding the file's write lock. A file without the
// function (made by an older version) answers the permission status until its owner opens it.
TEST_F(RecordManagerRoles, WorkstationAddsAUniqueKeyThroughTheFilesFunction) {
  OwnersFile file;
  ASSERT_NO_FATAL_FAILURE(file.Make("index.dat"));
  const PrivateServerFolder& files = file.files;
  const std::string& name = file.name;
  const Conn &owner = *file.owner, &ws = *file.ws;
  const std::string& schema = file.schema;
  const std::string uniqueIndexes = "SELECT count(*) FROM pg_class WHERE relkind = 'i' AND relname LIKE"
                                    " 'rm\\_keys\\_unique\\_%' AND relnamespace = (SELECT oid FROM pg_namespace"
                                    " WHERE quote_ident(nspname) = '" + schema + "')";
  EXPECT_EQ(ws.Value("SELECT " + schema + ".rm_match_unique_indexes(1)"), "E:55P03");  // no write lock held
  EXPECT_EQ(ws.Value("DROP INDEX " + schema + ".rm_keys_unique_0"), "E:42501");
  EXPECT_EQ(ws.Value(uniqueIndexes), "1");

  const std::vector<uint8_t> layout = FileDef(0, 0, 0, {{5, 4, rm::kfExtendedType | rm::kfModifiable, rm::ktInteger}});
  auto addKey = [&](Block& f) {
    std::vector<uint8_t> seg(layout.begin() + 16, layout.end());
    uint32_t len = 16;
    return rm::Call(rm::opCreateIndex, f.pb, seg.data(), &len, nullptr, 255, static_cast<int8_t>(10 + 128));
  };
  auto asWorkstation = [&](int16_t add, const char* count) {
    ASSERT_TRUE(rm::SetServerFolder(files.Folder(), OnSocket("talu_ws1")));
    Block f;
    ASSERT_EQ(f.Open(name), 0) << rm::LastServerMessage().toStdString();
    EXPECT_EQ(addKey(f), add);
    EXPECT_EQ(ws.Value(uniqueIndexes), count);
    if (add == 0) {
      uint32_t len = 0;
      EXPECT_EQ(rm::Call(rm::opDropIndex, f.pb, nullptr, &len, nullptr, 255, static_cast<int8_t>(10 + 128)), 0);
      EXPECT_EQ(ws.Value(uniqueIndexes), "1");
    }
    f.Close();
    Transaction(rm::opStop);
  };
  // As a file of an older version: without its function.
  ASSERT_EQ(owner.Value("DROP FUNCTION " + schema + ".rm_match_unique_indexes(int8)"), "");
  asWorkstation(rm::stPermission, "1");
  // The owner's open gives it the function.
  ASSERT_TRUE(rm::SetServerFolder(files.Folder(), OnSocket("talu_owner")));
  {
    Block f;
    ASSERT_EQ(f.Open(name), 0) << rm::LastServerMessage().toStdString();
  }
  Transaction(rm::opStop);
  asWorkstation(0, "2");
}

// The file's tables refuse a change of their rows unless the session holds the file's write lock,
// as every write of the engine does: a workstation changes records only through the engine. A
// file made before the guard (here: its triggers dropped by the owner) gets it at its owner's
// open, not at a workstation's.
TEST_F(RecordManagerRoles, WorkstationChangesRowsOnlyThroughTheEngine) {
  OwnersFile file;
  ASSERT_NO_FATAL_FAILURE(file.Make("guarded.dat"));
  const PrivateServerFolder& files = file.files;
  const std::string& name = file.name;
  const Conn &owner = *file.owner, &ws = *file.ws;
  const std::string& schema = file.schema;
  const std::string records = "SELECT string_agg(encode(data, 'hex'), ',' ORDER BY rid) FROM " + schema + ".rm_records";

  // Through the engine, as the workstation: record `id` inserted with the value 1, then updated
  // to 2.
  auto engineWrites = [&](int32_t id) {
    ASSERT_TRUE(rm::SetServerFolder(files.Folder(), OnSocket("talu_ws1")));
    Block f;
    ASSERT_EQ(f.Open(name), 0) << rm::LastServerMessage().toStdString();
    std::vector<uint8_t> r(8, 0);
    std::memcpy(r.data(), &id, 4);
    r[4] = 1;
    ASSERT_EQ(f.Insert(r), 0) << rm::LastServerMessage().toStdString();
    r[4] = 2;
    ASSERT_EQ(f.Update(r), 0);
    f.SetKey(id);
    EXPECT_EQ(f.Op(rm::opGetEqual, 0), 0);
    EXPECT_EQ(f.data[4], 2);
    f.Close();
    Transaction(rm::opStop);
  };
  engineWrites(1);
  const std::string before = ws.Value(records);
  EXPECT_EQ(before, "0100000002000000");

  // The guard refuses what the group's rights allow (inserts, updates of the columns the engine
  // updates: `true`); the rights refuse the rest already (deletes, updates of other columns).
  const std::pair<std::string, bool> direct[] = {
      {"UPDATE " + schema + ".rm_records SET data = '\\x0300000000000000'", true},
      {"DELETE FROM " + schema + ".rm_records", false},
      {"INSERT INTO " + schema + ".rm_records(data) VALUES ('\\x0400000000000000')", true},
      {"UPDATE " + schema + ".rm_keys SET k = k || '\\x00'::bytea", false},
      {"DELETE FROM " + schema + ".rm_keys", false},
      {"INSERT INTO " + schema + ".rm_keys SELECT keyno, k || '\\x00'::bytea, rid, data FROM " + schema + ".rm_keys",
       true},
      {"UPDATE " + schema + ".rm_file SET record_length = 4", false},
      {"DELETE FROM " + schema + ".rm_keyseg", false},
      {"UPDATE " + schema + ".rm_keys SET data = data", true},
      {"UPDATE " + schema + ".rm_file SET keys_version = keys_version", true},
  };
  auto refusedBy = [&](const Conn& c, const std::pair<std::string, bool>& sql, bool guard) {
    PGresult* r = PQexec(c.c, sql.first.c_str());
    const char* state = PQresultErrorField(r, PG_DIAG_SQLSTATE);
    const std::string message = PQresultErrorMessage(r);
    const bool no = PQresultStatus(r) == PGRES_FATAL_ERROR && state && std::string(state) == "42501" &&
                    message.find(guard ? "go through the record manager" : "permission denied") != std::string::npos;
    PQclear(r);
    return no;
  };
  auto refused = [&](const Conn& c, const std::pair<std::string, bool>& sql) { return refusedBy(c, sql, sql.second); };
  for (const auto& sql : direct) EXPECT_TRUE(refused(ws, sql)) << sql.first;
  for (const auto& sql : direct) EXPECT_TRUE(refusedBy(owner, sql, true)) << sql.first;  // the trigger is theirs to drop
  EXPECT_EQ(ws.Value("TRUNCATE " + schema + ".rm_records"), "E:42501");
  EXPECT_EQ(ws.Value("ALTER TABLE " + schema + ".rm_records DISABLE TRIGGER rm_guard"), "E:42501");
  EXPECT_EQ(ws.Value("DROP TRIGGER rm_guard ON " + schema + ".rm_records"), "E:42501");
  EXPECT_EQ(ws.Value(records), before);
  // What stays possible: a session that takes the file's write lock by hand, as the engine does.
  // The guard's note does not outlive a savepoint rolled back with the lock taken in it.
  const std::string oid = ws.Value("SELECT '" + schema + "'::regnamespace::oid");
  const std::string takeLock = "SELECT pg_advisory_xact_lock((2::int8 << 32) | " + oid + ")";
  ASSERT_EQ(ws.Value("BEGIN"), "");
  ASSERT_EQ(ws.Value(takeLock), "");
  EXPECT_FALSE(refused(ws, direct[0]));
  ASSERT_EQ(ws.Value("ROLLBACK"), "");
  ASSERT_EQ(ws.Value("BEGIN"), "");
  ASSERT_EQ(ws.Value("SAVEPOINT a"), "");
  ASSERT_EQ(ws.Value(takeLock), "");
  EXPECT_FALSE(refused(ws, direct[0]));
  ASSERT_EQ(ws.Value("ROLLBACK TO a"), "");
  EXPECT_TRUE(refused(ws, direct[0]));
  ASSERT_EQ(ws.Value("ROLLBACK"), "");
  // The guard's note of a transaction that passed is the owner's alone: no workstation writes one.
  ASSERT_EQ(ws.Value("BEGIN"), "");
  EXPECT_EQ(ws.Value("INSERT INTO " + schema + ".rm_guard_note VALUES (pg_backend_pid(), pg_current_xact_id())"),
            "E:42501");
  ASSERT_EQ(ws.Value("ROLLBACK"), "");
  EXPECT_EQ(ws.Value("SELECT count(*) FROM " + schema + ".rm_guard_note"), "E:42501");
  ASSERT_EQ(ws.Value("BEGIN"), "");
  EXPECT_TRUE(refused(ws, direct[0]));
  ASSERT_EQ(ws.Value("ROLLBACK"), "");

  // As a file made before the guard: without its triggers. A workstation's open leaves it so (it
  // may not make triggers); the owner's open gives it the guard again.
  for (const char* table : {"rm_file", "rm_keyseg", "rm_records", "rm_keys"})
    ASSERT_EQ(owner.Value("DROP TRIGGER rm_guard ON " + schema + "." + table), "");
  engineWrites(3);
  ASSERT_EQ(ws.Value("BEGIN"), "");
  EXPECT_FALSE(refused(ws, direct[0]));
  ASSERT_EQ(ws.Value("ROLLBACK"), "");
  ASSERT_TRUE(rm::SetServerFolder(files.Folder(), OnSocket("talu_owner")));
  {
    Block f;
    ASSERT_EQ(f.Open(name), 0) << rm::LastServerMessage().toStdString();
  }
  Transaction(rm::opStop);
  for (const auto& sql : direct) EXPECT_TRUE(refused(ws, sql)) << sql.first;
  engineWrites(5);
  EXPECT_EQ(ws.Value(records), "0100000002000000,0300000002000000,0500000002000000");
}

// The guard lets a change through only while the session holds the file's write lock in
// exclusive mode: a shared hold of the same key is refused, and a lock the guard saw stays held
// to the transaction's end even when the session lets its own hold go (another workstation
// cannot take it in between, so every change of the transaction is made under it).
TEST_F(RecordManagerRoles, WriteGuardNeedsTheExclusiveLockToTheEnd) {
  OwnersFile file;
  ASSERT_NO_FATAL_FAILURE(file.Make("exclusive.dat"));
  const Conn& ws = *file.ws;
  const std::string& schema = file.schema;
  Conn other(OnSocket("talu_ws1").toStdString());
  ASSERT_TRUE(other.ok());
  const std::string key = "(2::int8 << 32) | '" + schema + "'::regnamespace::oid::int8";
  const std::string insert = "INSERT INTO " + schema + ".rm_records(data) VALUES ('\\x0900000000000000')";

  ASSERT_EQ(ws.Value("BEGIN"), "");
  ASSERT_EQ(ws.Value("SELECT pg_advisory_lock_shared(" + key + ")"), "");
  EXPECT_EQ(ws.Value(insert), "E:42501");
  ASSERT_EQ(ws.Value("ROLLBACK"), "");
  ASSERT_EQ(ws.Value("SELECT pg_advisory_unlock_shared(" + key + ")"), "t");

  ASSERT_EQ(ws.Value("BEGIN"), "");
  ASSERT_EQ(ws.Value("SELECT pg_advisory_lock(" + key + ")"), "");
  EXPECT_EQ(ws.Value(insert), "");
  ASSERT_EQ(ws.Value("SELECT pg_advisory_unlock(" + key + ")"), "t");
  EXPECT_EQ(other.Value("SELECT pg_try_advisory_lock(" + key + ")"), "f");  // still held
  EXPECT_EQ(ws.Value(insert), "");
  ASSERT_EQ(ws.Value("COMMIT"), "");
  EXPECT_EQ(other.Value("SELECT pg_try_advisory_lock(" + key + ")"), "t");
  // Held by the other workstation now: a change without the lock is refused.
  ASSERT_EQ(ws.Value("BEGIN"), "");
  EXPECT_EQ(ws.Value(insert), "E:42501");
  ASSERT_EQ(ws.Value("ROLLBACK"), "");
  EXPECT_EQ(other.Value("SELECT pg_advisory_unlock(" + key + ")"), "t");
}

// The owner's functions take only sound arguments; the owner's open puts back a unique index
// that went missing; the workstations' role may neither set the record-address sequence nor
// (through it) hand out addresses twice.
TEST_F(RecordManagerRoles, OwnersFunctionsAndTheGroupsRights) {
  OwnersFile file;
  ASSERT_NO_FATAL_FAILURE(file.Make("rights.dat"));
  const PrivateServerFolder& files = file.files;
  const Conn &owner = *file.owner, &ws = *file.ws;
  const std::string& schema = file.schema;
  const std::string takeLock = "SELECT pg_advisory_xact_lock((2::int8 << 32) | '" + schema + "'::regnamespace::oid::int8)";
  const std::string uniqueIndexes = "SELECT count(*) FROM pg_class WHERE relkind = 'i' AND relname LIKE"
                                    " 'rm\\_keys\\_unique\\_%' AND relnamespace = '" + schema + "'::regnamespace";
  ASSERT_EQ(ws.Value(uniqueIndexes), "1");
  for (const char* arg : {"0", "-1", "NULL", "257"}) {
    SCOPED_TRACE(arg);
    ASSERT_EQ(ws.Value("BEGIN"), "");
    ASSERT_EQ(ws.Value(takeLock), "");
    EXPECT_EQ(ws.Value("SELECT " + schema + ".rm_match_unique_indexes(" + arg + ")"), "E:22023");
    ASSERT_EQ(ws.Value("ROLLBACK"), "");
  }
  EXPECT_EQ(ws.Value(uniqueIndexes), "1");
  // Dropped (here by the owner by hand): the owner's next open makes it again.
  ASSERT_EQ(owner.Value("DROP INDEX " + schema + ".rm_keys_unique_0"), "");
  ASSERT_EQ(ws.Value(uniqueIndexes), "0");
  ASSERT_TRUE(rm::SetServerFolder(files.Folder(), OnSocket("talu_owner")));
  {
    Block f;
    ASSERT_EQ(f.Open(file.name), 0) << rm::LastServerMessage().toStdString();
  }
  Transaction(rm::opStop);
  EXPECT_EQ(ws.Value(uniqueIndexes), "1");

  const std::string sequence = "pg_get_serial_sequence('" + schema + ".rm_records', 'rid')";
  EXPECT_EQ(ws.Value("SELECT setval(" + sequence + ", 1)"), "E:42501");
  EXPECT_NE(ws.Value("SELECT nextval(" + sequence + ")").rfind("E:", 0), 0u);  // drawing is the engine's need

  // The functions that delete rows: sound arguments only, and only under the file's write lock.
  const std::pair<std::string, const char*> calls[] = {
      {"rm_delete_record(NULL, '{}', '{}')", "E:22023"},
      {"rm_delete_record(1, NULL, '{}')", "E:22023"},
      {"rm_delete_record(1, '{0}', '{}')", "E:22023"},
      {"rm_delete_keys(1, '{0, 1}', '{\"\\\\x00\"}')", "E:22023"},
      {"rm_delete_keys(1, '{}', NULL)", "E:22023"},
      {"rm_delete_key(NULL)", "E:22023"},
      {"rm_delete_key(-1)", "E:22023"},
      {"rm_delete_key(256)", "E:22023"},
      {"rm_delete_record(1, '{}', '{}')", "0"},
      {"rm_delete_keys(1, '{0}', '{\"\\\\x00\"}')", "0"},
      {"rm_delete_key(255)", "0"},
  };
  for (const auto& [call, answer] : calls) {
    SCOPED_TRACE(call);
    EXPECT_EQ(ws.Value("SELECT " + schema + "." + call), std::string(answer).rfind("E:", 0) == 0 ? answer : "E:42501");
    ASSERT_EQ(ws.Value("BEGIN"), "");
    ASSERT_EQ(ws.Value(takeLock), "");
    EXPECT_EQ(ws.Value("SELECT " + schema + "." + call), answer);
    ASSERT_EQ(ws.Value("ROLLBACK"), "");
  }

  // The group holds no table-level UPDATE, DELETE or TRUNCATE, only UPDATE of the columns the
  // engine updates: so none of its members takes a lock on a table that blocks the others'
  // reads and writes, nor deletes or empties a table, even holding the write lock. Left possible:
  // ACCESS SHARE (conflicts only with ACCESS EXCLUSIVE, which DDL takes) and ROW EXCLUSIVE (what
  // every insert takes anyway). PostgreSQL 16 and later let INSERT take ROW SHARE too.
  const bool rowShareRefused = std::stoi(ws.Value("SHOW server_version_num")) < 160000;
  for (const char* table : {"rm_file", "rm_keyseg", "rm_records", "rm_keys"}) {
    const std::string t = schema + "." + table;
    SCOPED_TRACE(t);
    for (const char* mode : {"ACCESS EXCLUSIVE", "EXCLUSIVE", "SHARE ROW EXCLUSIVE", "SHARE", "SHARE UPDATE EXCLUSIVE",
                             "ROW SHARE", "ROW EXCLUSIVE", "ACCESS SHARE"}) {
      SCOPED_TRACE(mode);
      const bool refusedMode = std::string(mode) != "ROW EXCLUSIVE" && std::string(mode) != "ACCESS SHARE" &&
                               (std::string(mode) != "ROW SHARE" || rowShareRefused);
      ASSERT_EQ(ws.Value("BEGIN"), "");
      EXPECT_EQ(ws.Value("LOCK TABLE " + t + " IN " + mode + " MODE"), refusedMode ? "E:42501" : "");
      ASSERT_EQ(ws.Value("ROLLBACK"), "");
    }
    ASSERT_EQ(ws.Value("BEGIN"), "");
    ASSERT_EQ(ws.Value(takeLock), "");
    EXPECT_EQ(ws.Value("DELETE FROM " + t), "E:42501");
    ASSERT_EQ(ws.Value("ROLLBACK"), "");
    EXPECT_EQ(ws.Value("TRUNCATE " + t), "E:42501");
    for (const char* right : {"UPDATE", "DELETE", "TRUNCATE"})
      EXPECT_EQ(ws.Value("SELECT has_table_privilege('talu_workstations', '" + t + "', '" + right + "')"), "f");
    for (const char* right : {"SELECT", "INSERT"})
      EXPECT_EQ(ws.Value("SELECT has_table_privilege('talu_workstations', '" + t + "', '" + right + "')"), "t");
  }
  EXPECT_EQ(ws.Value("SELECT string_agg(c.relname || '.' || a.attname, ',' ORDER BY c.relname, a.attname)"
                     " FROM pg_class AS c JOIN pg_attribute AS a ON a.attrelid = c.oid WHERE c.relnamespace = '" +
                     schema + "'::regnamespace AND a.attnum > 0 AND NOT a.attisdropped AND c.relkind = 'r'"
                     " AND has_column_privilege('talu_workstations', c.oid, a.attnum, 'UPDATE')"),
            "rm_file.keys_version,rm_keys.data,rm_keys.keyno,rm_keyseg.keyno,rm_records.data");
  EXPECT_EQ(owner.Value("SELECT has_table_privilege('talu_owner', '" + schema + ".rm_records', 'UPDATE, DELETE')"), "t");
}

namespace {

// A record of the two-key files below: `id` (key 0, unique) and `group` (key 1, duplicates),
// both modifiable.
std::vector<uint8_t> Record(int32_t id, int32_t group) {
  std::vector<uint8_t> r(8);
  std::memcpy(r.data(), &id, 4);
  std::memcpy(r.data() + 4, &group, 4);
  return r;
}

std::vector<uint8_t> TwoKeys() {
  return FileDef(8, 0, 2,
                 {{1, 4, rm::kfExtendedType | rm::kfModifiable, rm::ktInteger},
                  {5, 4, rm::kfExtendedType | rm::kfModifiable | rm::kfDuplicates, rm::ktInteger}});
}

// The key entries of a file as the server holds them, "key:id" in key order, each checked against
// its record's copy.
std::string Entries(const Conn& c, const std::string& schema) {
  return c.Value("SELECT string_agg(x.keyno || ':' || get_byte(r.data, 0) || CASE WHEN x.data = r.data THEN ''"
                 " ELSE '!' END, ',' ORDER BY x.keyno, x.k, x.rid) FROM " + schema + ".rm_keys AS x JOIN " +
                 schema + ".rm_records AS r ON r.rid = x.rid");
}

}  // namespace

// A workstation's engine deletes rows through the file's functions: deletes, updates that move
// key entries, record locks (which lock rows: the column rights allow that), all as before. A file
// made before those functions (the group with table-level UPDATE and DELETE, no functions) is
// written with direct deletes; its owner's open, while the workstation has it open, gives it the
// functions and the new rights, and the workstation's next writes go through them.
TEST_F(RecordManagerRoles, WorkstationDeletesThroughTheFilesFunctions) {
  OwnersFile file;
  ASSERT_NO_FATAL_FAILURE(file.Make("rows.dat", TwoKeys()));
  const Conn &owner = *file.owner, &ws = *file.ws;
  const std::string& schema = file.schema;
  ASSERT_TRUE(rm::SetServerFolder(file.files.Folder(), OnSocket("talu_ws1")));
  // Records 1..4 in groups 10/20; record `moved` moves to group 30, `gone` is deleted.
  auto work = [&](Block& f, int32_t first, int32_t moved, int32_t gone) {
    for (int32_t id = first; id < first + 4; ++id) ASSERT_EQ(f.Insert(Record(id, id % 2 ? 10 : 20)), 0);
    f.SetKey(moved);
    ASSERT_EQ(f.Op(rm::opGetEqual + rm::kSingleNoWaitLock, 0), 0);  // a record lock: a row lock on the server
    ASSERT_EQ(f.Update(Record(moved, 30)), 0) << rm::LastServerMessage().toStdString();
    f.SetKey(gone);
    ASSERT_EQ(f.Op(rm::opGetEqual, 0), 0);
    ASSERT_EQ(f.Delete(), 0) << rm::LastServerMessage().toStdString();
    ASSERT_EQ(Transaction(rm::opBeginTransaction), 0);
    f.SetKey(first + 3);
    ASSERT_EQ(f.Op(rm::opGetEqual, 0), 0);
    ASSERT_EQ(f.Update(Record(first + 3, 30)), 0);
    ASSERT_EQ(Transaction(rm::opEndTransaction), 0) << rm::LastServerMessage().toStdString();
  };
  {
    Block f;
    ASSERT_EQ(f.Open(file.name), 0) << rm::LastServerMessage().toStdString();
    ASSERT_NO_FATAL_FAILURE(work(f, 1, 1, 2));
    f.Close();
  }
  EXPECT_EQ(Entries(ws, schema), "0:1,0:3,0:4,1:3,1:1,1:4");

  // As a file made before: the group's table-level rights of then, without the functions.
  const std::string tables = schema + ".rm_file, " + schema + ".rm_keyseg, " + schema + ".rm_records, " + schema +
                             ".rm_keys";
  ASSERT_EQ(owner.Value("DROP FUNCTION " + schema + ".rm_delete_record, " + schema + ".rm_delete_keys, " + schema +
                        ".rm_delete_key; REVOKE UPDATE ON " + tables + " FROM talu_workstations; GRANT UPDATE, DELETE ON " +
                        tables + " TO talu_workstations"),
            "");
  const std::string mayDelete = "SELECT has_table_privilege('talu_workstations', '" + schema + ".rm_keys', 'DELETE')";
  ASSERT_EQ(ws.Value(mayDelete), "t");
  Block f;
  ASSERT_EQ(f.Open(file.name), 0) << rm::LastServerMessage().toStdString();
  ASSERT_NO_FATAL_FAILURE(work(f, 5, 5, 6));
  EXPECT_EQ(ws.Value(mayDelete), "t");  // a workstation's open leaves it so
  // The owner opens it (the folder set to the owner's role for a moment, as the administrator's
  // account has it) while the workstation has it open.
  {
    ASSERT_TRUE(rm::SetServerFolder(file.files.Folder(), OnSocket("talu_owner")));
    Block o;
    ASSERT_EQ(o.Open(file.name), 0) << rm::LastServerMessage().toStdString();
    o.Close();
    ASSERT_TRUE(rm::SetServerFolder(file.files.Folder(), OnSocket("talu_ws1")));
  }
  EXPECT_EQ(ws.Value(mayDelete), "f");
  EXPECT_EQ(ws.Value("SELECT count(*) FROM pg_proc WHERE pronamespace = '" + schema + "'::regnamespace AND proname"
                     " LIKE 'rm\\_delete\\_%'"),
            "3");
  ASSERT_NO_FATAL_FAILURE(work(f, 9, 9, 10));
  f.Close();
  Transaction(rm::opStop);
  EXPECT_EQ(Entries(ws, schema), "0:1,0:3,0:4,0:5,0:7,0:8,0:9,0:11,0:12,1:3,1:7,1:11,1:1,1:4,1:5,1:8,1:9,1:12");
}

// What the owner's functions leave a member of the group that holds the file's write lock: a
// record is deleted only with every key entry of its own (empty, NULL or partial arrays are
// refused and change nothing); the engine's own deletes of records with null keys go through.
// A unique index dropped through the index function while a duplicate value was stored: the
// owner's next open answers 0, makes the indexes it can, and reports the value's records; the
// file stays usable and the engine still refuses the value a third time.
TEST_F(RecordManagerRoles, OwnersFunctionsKeepTheFileWhole) {
  OwnersFile file;
  // Key 0 unique; key 1 unique, null when its value is 0 (any segment); key 2 with duplicates,
  // null when its value is 0 (all segments).
  ASSERT_NO_FATAL_FAILURE(file.Make(
      "whole.dat", FileDef(12, 0, 3,
                           {{1, 4, rm::kfExtendedType, rm::ktInteger},
                            {5, 4, rm::kfExtendedType | rm::kfNullAnySegment, rm::ktInteger, 0},
                            {9, 4, rm::kfExtendedType | rm::kfDuplicates | rm::kfNullAllSegments, rm::ktInteger, 0}})));
  const Conn &owner = *file.owner, &ws = *file.ws;
  const std::string& schema = file.schema;
  const std::string takeLock = "SELECT pg_advisory_xact_lock((2::int8 << 32) | '" + schema + "'::regnamespace::oid::int8)";
  auto record = [](int32_t a, int32_t b, int32_t c) {
    std::vector<uint8_t> r(12);
    std::memcpy(r.data(), &a, 4);
    std::memcpy(r.data() + 4, &b, 4);
    std::memcpy(r.data() + 8, &c, 4);
    return r;
  };
  ASSERT_TRUE(rm::SetServerFolder(file.files.Folder(), OnSocket("talu_ws1")));
  {
    Block f;
    ASSERT_EQ(f.Open(file.name), 0) << rm::LastServerMessage().toStdString();
    for (const auto& r : {record(1, 10, 5), record(2, 0, 0), record(3, 30, 0), record(4, 0, 6)})
      ASSERT_EQ(f.Insert(r), 0) << rm::LastServerMessage().toStdString();
    for (int32_t id : {2, 3, 4}) {
      f.SetKey(id);
      ASSERT_EQ(f.Op(rm::opGetEqual, 0), 0);
      EXPECT_EQ(f.Delete(), 0) << id << ": " << rm::LastServerMessage().toStdString();
    }
  }
  Transaction(rm::opStop);
  const std::string rid = ws.Value("SELECT min(rid) FROM " + schema + ".rm_records");
  const std::string orphans = "SELECT count(*) FROM " + schema + ".rm_keys AS x WHERE NOT EXISTS (SELECT 1 FROM " +
                              schema + ".rm_records AS r WHERE r.rid = x.rid)";
  const std::string entriesOfRecord = "SELECT count(*) FROM " + schema + ".rm_keys WHERE rid = " + rid;
  ASSERT_EQ(ws.Value(entriesOfRecord), "3");
  for (const std::string& arrays :
       {std::string("'{}', '{}'"), std::string("ARRAY[NULL]::int8[], ARRAY[NULL]::bytea[]"),
        "ARRAY[0::int8], ARRAY[(SELECT k FROM " + schema + ".rm_keys WHERE keyno = 0 AND rid = " + rid + ")]",
        "(SELECT array_agg(0::int8) FROM " + schema + ".rm_keys WHERE rid = " + rid + "), (SELECT array_agg(k) FROM " +
            schema + ".rm_keys WHERE rid = " + rid + ")"}) {
    SCOPED_TRACE(arrays);
    ASSERT_EQ(ws.Value("BEGIN"), "");
    ASSERT_EQ(ws.Value(takeLock), "");
    EXPECT_EQ(ws.Value("SELECT " + schema + ".rm_delete_record(" + rid + ", " + arrays + ")"), "E:22023");
    ASSERT_EQ(ws.Value("COMMIT"), "");
    EXPECT_EQ(ws.Value(orphans), "0");
    EXPECT_EQ(ws.Value(entriesOfRecord), "3");
  }

  // Key 1's unique index dropped (keep the keys below 1) and record 1's value of it stored again.
  ASSERT_EQ(ws.Value("BEGIN"), "");
  ASSERT_EQ(ws.Value(takeLock), "");
  ASSERT_EQ(ws.Value("SELECT " + schema + ".rm_match_unique_indexes(1)"), "");
  const std::string twin =
      ws.Value("WITH r AS (INSERT INTO " + schema + ".rm_records(data) SELECT overlay(data PLACING '\\x09'::bytea FROM 1"
               " FOR 1) FROM " + schema + ".rm_records WHERE rid = " + rid + " RETURNING rid, data) INSERT INTO " +
               schema + ".rm_keys(keyno, k, rid, data) SELECT x.keyno, CASE WHEN x.keyno = 0 THEN overlay(x.k PLACING"
               " '\\x89'::bytea FROM 4 FOR 1) ELSE x.k END, r.rid, r.data FROM " + schema + ".rm_keys AS x, r WHERE"
               " x.rid = " + rid + " RETURNING rid");
  ASSERT_FALSE(twin.empty());
  ASSERT_EQ(twin.rfind("E:", 0), std::string::npos) << twin;
  ASSERT_EQ(ws.Value("COMMIT"), "");
  ASSERT_TRUE(rm::SetServerFolder(file.files.Folder(), OnSocket("talu_owner")));
  Block f;
  ASSERT_EQ(f.Open(file.name), 0) << rm::LastServerMessage().toStdString();
  const QString report = rm::LastServerMessage();
  EXPECT_TRUE(report.contains(QString::fromStdString(file.name)) && report.contains(QStringLiteral("Schlüssel 1")) &&
              report.contains(QStringLiteral("Datensätze %1, %2").arg(QString::fromStdString(rid), QString::fromStdString(twin))))
      << report.toStdString();
  EXPECT_EQ(owner.Value("SELECT count(*) FROM pg_class WHERE relkind = 'i' AND relname LIKE 'rm\\_keys\\_unique\\_%'"
                        " AND relnamespace = '" + schema + "'::regnamespace"),
            "1");
  EXPECT_EQ(f.Insert(record(5, 50, 0)), 0) << rm::LastServerMessage().toStdString();
  EXPECT_EQ(f.Insert(record(6, 10, 0)), rm::stDuplicateKey);
  EXPECT_EQ(f.RecordCount(), 3u);
}

// Which key entries belong to a record is one rule on the server, and it agrees with the entries
// the engine writes: for each record, the keys whose value is not null by the null rules of their
// segments (any segment, all segments, each segment with its own null value). The entries a live
// record owns go only with the record: deleting them through the function for an update's old
// entries is refused even under the file's write lock, while an entry that no longer carries its
// record (an update's old one) goes; the engine's updates and deletes still go through.
TEST_F(RecordManagerRoles, KeyEntriesOfALiveRecordGoOnlyWithIt) {
  OwnersFile file;
  const uint16_t seg = rm::kfExtendedType | rm::kfModifiable | rm::kfDuplicates;
  // Key 0: the id. Key 1: two segments, null when either holds its null value (0x00, 0x20). Key 2:
  // two segments, null when both hold theirs (0xff, 0x00).
  ASSERT_NO_FATAL_FAILURE(file.Make(
      "own.dat", FileDef(12, 0, 3,
                         {{1, 4, rm::kfExtendedType, rm::ktInteger},
                          {5, 2, seg | rm::kfNullAnySegment | rm::kfSegmented, rm::ktString, 0x00},
                          {7, 2, seg | rm::kfNullAnySegment, rm::ktString, 0x20},
                          {9, 2, seg | rm::kfNullAllSegments | rm::kfSegmented, rm::ktString, 0xff},
                          {11, 2, seg | rm::kfNullAllSegments, rm::ktString, 0x00}})));
  const Conn& ws = *file.ws;
  const std::string& schema = file.schema;
  const std::string takeLock = "SELECT pg_advisory_xact_lock((2::int8 << 32) | '" + schema + "'::regnamespace::oid::int8)";
  auto record = [](uint8_t id, std::array<uint8_t, 8> rest) {
    std::vector<uint8_t> r(12);
    r[0] = id;
    std::memcpy(r.data() + 4, rest.data(), 8);
    return r;
  };
  struct Case {
    std::array<uint8_t, 8> bytes;
    const char* keys;  // the record's own keys
  };
  const Case cases[] = {
      {{'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'}, "{0,1,2}"},
      {{0, 0, 'c', 'd', 'e', 'f', 'g', 'h'}, "{0,2}"},          // key 1's first segment null
      {{'a', 'b', 0x20, 0x20, 'e', 'f', 'g', 'h'}, "{0,2}"},    // its second, with its own null value
      {{0, 1, 0x20, 0x21, 'e', 'f', 'g', 'h'}, "{0,1,2}"},      // neither wholly null
      {{'a', 'b', 'c', 'd', 0xff, 0xff, 'g', 'h'}, "{0,1,2}"},  // one segment of key 2 null
      {{'a', 'b', 'c', 'd', 0xff, 0xff, 0, 0}, "{0,1}"},        // both
      {{0, 0, 0x20, 0x20, 0xff, 0xff, 0, 0}, "{0}"},
  };
  ASSERT_TRUE(rm::SetServerFolder(file.files.Folder(), OnSocket("talu_ws1")));
  Block f;
  ASSERT_EQ(f.Open(file.name), 0) << rm::LastServerMessage().toStdString();
  std::string expected;
  for (size_t i = 0; i < std::size(cases); ++i) {
    ASSERT_EQ(f.Insert(record(static_cast<uint8_t>(i + 1), cases[i].bytes)), 0) << rm::LastServerMessage().toStdString();
    expected += std::string(expected.empty() ? "" : " ") + cases[i].keys;
  }
  // The server's rule, the engine's entries (each carrying its record's data).
  const std::string byRule = "SELECT string_agg(" + schema + ".rm_record_keys(data)::text, ' ' ORDER BY rid) FROM " +
                             schema + ".rm_records";
  const std::string byEntries = "SELECT string_agg((SELECT COALESCE(array_agg(x.keyno ORDER BY x.keyno), '{}') FROM " +
                                schema + ".rm_keys AS x WHERE x.rid = r.rid AND x.data = r.data)::text, ' ' ORDER BY"
                                " r.rid) FROM " + schema + ".rm_records AS r";
  EXPECT_EQ(ws.Value(byRule), expected);
  EXPECT_EQ(ws.Value(byEntries), expected);

  // Under the write lock, a live record's own entries: one, another key's, all of them.
  const std::string rid = ws.Value("SELECT min(rid) FROM " + schema + ".rm_records");
  const std::string entryCount = "SELECT count(*) FROM " + schema + ".rm_keys";
  const std::string before = ws.Value(entryCount);
  auto entriesOf = [&](const char* keys) {
    return "(SELECT array_agg(keyno ORDER BY keyno) FROM " + schema + ".rm_keys WHERE rid = " + rid + " AND keyno IN " +
           keys + "), (SELECT array_agg(k ORDER BY keyno) FROM " + schema + ".rm_keys WHERE rid = " + rid +
           " AND keyno IN " + keys + ")";
  };
  for (const char* keys : {"(0)", "(2)", "(0, 1, 2)"}) {
    SCOPED_TRACE(keys);
    ASSERT_EQ(ws.Value("BEGIN"), "");
    ASSERT_EQ(ws.Value(takeLock), "");
    EXPECT_EQ(ws.Value("SELECT " + schema + ".rm_delete_keys(" + rid + ", " + entriesOf(keys) + ")"), "E:22023");
    ASSERT_EQ(ws.Value("COMMIT"), "");
    EXPECT_EQ(ws.Value(entryCount), before);
  }
  // An entry that does not carry its record's data (as an update's old entry) goes.
  ASSERT_EQ(ws.Value("BEGIN"), "");
  ASSERT_EQ(ws.Value(takeLock), "");
  ASSERT_EQ(ws.Value("INSERT INTO " + schema + ".rm_keys(keyno, k, rid, data) VALUES (1, '\\x0102', " + rid +
                     ", '\\x00')"),
            "");
  EXPECT_EQ(ws.Value("SELECT " + schema + ".rm_delete_keys(" + rid + ", '{1}', '{\"\\\\x0102\"}')"), "1");
  ASSERT_EQ(ws.Value("COMMIT"), "");
  EXPECT_EQ(ws.Value(entryCount), before);

  // The engine's updates move entries between keys and null values, its deletes take a record's
  // own: the entries still follow the rule.
  for (uint8_t id : {1, 2, 6}) {
    f.SetKey(static_cast<int32_t>(id));
    ASSERT_EQ(f.Op(rm::opGetEqual, 0), 0);
    const std::array<uint8_t, 8> moved = id == 1 ? std::array<uint8_t, 8>{0, 0, 'c', 'd', 0xff, 0xff, 0, 0}
                                                 : std::array<uint8_t, 8>{'x', 'y', 'c', 'd', 'e', 'f', 0, 0};
    ASSERT_EQ(f.Update(record(id, moved)), 0) << int(id) << ": " << rm::LastServerMessage().toStdString();
  }
  f.SetKey(int32_t{3});
  ASSERT_EQ(f.Op(rm::opGetEqual, 0), 0);
  ASSERT_EQ(f.Delete(), 0) << rm::LastServerMessage().toStdString();
  EXPECT_EQ(ws.Value(byRule), "{0} {0,1,2} {0,1,2} {0,1,2} {0,1,2} {0}");
  EXPECT_EQ(ws.Value(byEntries), ws.Value(byRule));
  EXPECT_EQ(ws.Value("SELECT count(*) FROM " + schema + ".rm_keys AS x WHERE NOT EXISTS (SELECT 1 FROM " + schema +
                     ".rm_records AS r WHERE r.rid = x.rid AND r.data = x.data)"),
            "0");
  f.Close();
  Transaction(rm::opStop);

  // A file whose functions are of the layout before the rule (here: the rule's function gone) gets
  // them at its owner's next open, and the refusal holds again.
  ASSERT_EQ(file.owner->Value("DROP FUNCTION " + schema + ".rm_record_keys"), "");
  ASSERT_TRUE(rm::SetServerFolder(file.files.Folder(), OnSocket("talu_owner")));
  {
    Block o;
    ASSERT_EQ(o.Open(file.name), 0) << rm::LastServerMessage().toStdString();
  }
  Transaction(rm::opStop);
  EXPECT_EQ(ws.Value(byEntries), ws.Value(byRule));
  ASSERT_EQ(ws.Value("BEGIN"), "");
  ASSERT_EQ(ws.Value(takeLock), "");
  EXPECT_EQ(ws.Value("SELECT " + schema + ".rm_delete_keys(" + rid + ", " + entriesOf("(0)") + ")"), "E:22023");
  ASSERT_EQ(ws.Value("ROLLBACK"), "");
}

// The owner's open of a file made before the files' functions, while a workstation's transaction
// holds the file's write lock: the conversion waits for the lock within the bound; a transaction
// that ends in time leaves the file converted at that open, one that outlasts the bound has the
// open refused (85) with one message saying that the conversion waits for the next open, and the
// old rights stay until then.
TEST_F(RecordManagerRoles, OwnersOpenConvertsWhileAWorkstationWrites) {
  OwnersFile file;
  ASSERT_NO_FATAL_FAILURE(file.Make("convert.dat", TwoKeys()));
  const Conn &owner = *file.owner, &ws = *file.ws;
  const std::string& schema = file.schema;
  const std::string tables = schema + ".rm_file, " + schema + ".rm_keyseg, " + schema + ".rm_records, " + schema +
                             ".rm_keys";
  ASSERT_EQ(owner.Value("DROP FUNCTION " + schema + ".rm_delete_record, " + schema + ".rm_delete_keys, " + schema +
                        ".rm_delete_key; REVOKE UPDATE ON " + tables + " FROM talu_workstations; GRANT UPDATE, DELETE ON " +
                        tables + " TO talu_workstations"),
            "");
  const std::string mayDelete = "SELECT has_table_privilege('talu_workstations', '" + schema + ".rm_keys', 'DELETE')";
  const std::string takeLock = "SELECT pg_advisory_xact_lock((2::int8 << 32) | '" + schema + "'::regnamespace::oid::int8)";
  ASSERT_TRUE(rm::SetServerFolder(file.files.Folder(), OnSocket("talu_owner")));
  rm::SetServerWaitBound(std::chrono::milliseconds(2000));
  // Held past the bound.
  ASSERT_EQ(ws.Value("BEGIN"), "");
  ASSERT_EQ(ws.Value(takeLock), "");
  {
    Block f;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(f.Open(file.name), rm::stFileLocked);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(3500));
    EXPECT_TRUE(rm::LastServerMessage().contains(QStringLiteral("wartet auf das nächste Öffnen")) &&
                rm::LastServerMessage().contains(QString::fromStdString(file.name)))
        << rm::LastServerMessage().toStdString();
  }
  EXPECT_EQ(ws.Value(mayDelete), "t");
  // Ended within the bound.
  rm::SetServerWaitBound(std::chrono::milliseconds(6000));
  std::thread commit([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    ws.Value("COMMIT");
  });
  Block f;
  const int16_t opened = f.Open(file.name);
  commit.join();
  EXPECT_EQ(opened, 0) << rm::LastServerMessage().toStdString();
  EXPECT_EQ(ws.Value(mayDelete), "f");
}
