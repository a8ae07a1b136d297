// The test server set up as a site sets up its server: TCP only with TLS, an owner role that
// creates the files' tables, a group role for the workstations with row rights only, CONNECT
// taken from PUBLIC (tools/pgtestserver.sh).
#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "platform/recordmanager/recordmanager.h"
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
  void Make(const char* file) {
    name = files.File(file);
    ASSERT_TRUE(rm::SetServerFolder(files.Folder(), OnSocket("talu_owner")));
    ASSERT_EQ(Create(name, FileDef(8, 0, 1, {{1, 4, rm::kfExtendedType, rm::ktInteger}})), 0);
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
  void TearDown() override { Transaction(rm::opStop); }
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

  const std::string direct[] = {
      "UPDATE " + schema + ".rm_records SET data = '\\x0300000000000000'",
      "DELETE FROM " + schema + ".rm_records",
      "INSERT INTO " + schema + ".rm_records(data) VALUES ('\\x0400000000000000')",
      "UPDATE " + schema + ".rm_keys SET k = k || '\\x00'::bytea",
      "DELETE FROM " + schema + ".rm_keys",
      "INSERT INTO " + schema + ".rm_keys SELECT keyno, k || '\\x00'::bytea, rid, data FROM " + schema + ".rm_keys",
      "UPDATE " + schema + ".rm_file SET record_length = 4",
      "DELETE FROM " + schema + ".rm_keyseg",
  };
  auto refused = [&](const Conn& c, const std::string& sql) {
    PGresult* r = PQexec(c.c, sql.c_str());
    const char* state = PQresultErrorField(r, PG_DIAG_SQLSTATE);
    const std::string message = PQresultErrorMessage(r);
    const bool no = PQresultStatus(r) == PGRES_FATAL_ERROR && state && std::string(state) == "42501" &&
                    message.find("go through the record manager") != std::string::npos;
    PQclear(r);
    return no;
  };
  for (const std::string& sql : direct) EXPECT_TRUE(refused(ws, sql)) << sql;
  EXPECT_TRUE(refused(owner, direct[0]));  // the tables' owner too: the trigger is theirs to drop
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
  for (const std::string& sql : direct) EXPECT_TRUE(refused(ws, sql)) << sql;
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
}
