// The server engine's own cases: a server that cannot be reached, a server that stops inside a
// transaction and comes back, the settings that point a folder at a server. The stopping and
// restarting happens on a private server of the test's own (the shared test server keeps
// running for the other tests), so these cases run only where a test server can be started.
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <sys/socket.h>
#include <sys/un.h>

#include "platform/recordmanager/folderchecks.h"
#include "platform/recordmanager/recordmanager.h"
#include "platform/recordmanager/serverconnect.h"
#include "platform/recordmanager/serverfolders.h"
#include "platform/registry.h"
#include "rmengines.h"
#include "rmtesthelpers.h"

using namespace rmtest;
namespace rm = platform::recordmanager;

namespace {

const QString kScript = QStringLiteral(TALU_SOURCE_DIR "/tools/pgtestserver.sh");

// Runs the test-server script; true when it succeeded.
bool Script(const QString& command, const QString& dir, QByteArray* out = nullptr) {
  QProcess p;
  p.start(QStringLiteral("bash"), {kScript, command, dir});
  if (!p.waitForFinished(120000)) return false;
  if (out) *out = p.readAllStandardOutput();
  if (p.exitCode() != 0) ADD_FAILURE() << p.readAllStandardError().constData();
  return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

std::vector<uint8_t> Id(int32_t id) {
  std::vector<uint8_t> r(4);
  std::memcpy(r.data(), &id, 4);
  return r;
}

std::vector<int32_t> Ids(Block& f) {
  std::vector<int32_t> ids;
  int16_t s = f.Op(rm::opGetFirst, 0);
  while (s == 0) {
    int32_t id;
    std::memcpy(&id, f.data.data(), 4);
    ids.push_back(id);
    s = f.Op(rm::opGetNext, 0);
  }
  EXPECT_EQ(s, rm::stEndOfFile);
  return ids;
}

// This process's session on the test server: its server process (0 unless there is exactly one
// session) and the advisory locks it holds.
struct Session {
  long long backend = 0;
  long long advisoryLocks = 0;
};
Session SessionOfThisProcess() {
  Session session;
  PGconn* c = PQconnectdb(TestServerConnection().toUtf8().constData());
  if (PQstatus(c) == CONNECTION_OK) {
    const std::string name = "talu/" + std::to_string(::getpid());
    const char* values[1] = {name.c_str()};
    PGresult* r = PQexecParams(c,
                               "SELECT a.pid, (SELECT count(*) FROM pg_locks AS l WHERE l.pid = a.pid AND"
                               " l.locktype = 'advisory' AND l.granted) FROM pg_stat_activity AS a"
                               " WHERE a.application_name = $1",
                               1, nullptr, values, nullptr, nullptr, 0);
    if (PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1) {
      session.backend = std::atoll(PQgetvalue(r, 0, 0));
      session.advisoryLocks = std::atoll(PQgetvalue(r, 0, 1));
    }
    PQclear(r);
  }
  PQfinish(c);
  return session;
}

// Cuts every connection of this process to the server at `socketFolder`, as a network failure
// would: the next read of such a connection finds its end at once, and the server, seeing it
// closed, rolls back its transaction. Gives how many were cut.
int CutServerConnections(const QString& socketFolder) {
  const std::string prefix = socketFolder.toStdString() + "/";
  int cut = 0;
  for (int fd = 0; fd < 1024; ++fd) {
    sockaddr_un peer{};
    socklen_t size = sizeof peer;
    if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &size) != 0 || peer.sun_family != AF_UNIX) continue;
    if (std::strncmp(peer.sun_path, prefix.c_str(), prefix.size()) != 0) continue;
    if (shutdown(fd, SHUT_RDWR) == 0) ++cut;
  }
  return cut;
}

// The quoted schema on the server of the file `name` (below the system's temporary folder).
std::string SchemaOfFile(PGconn* c, const std::string& name) {
  const QByteArray relative = QDir(QDir::tempPath()).relativeFilePath(QString::fromStdString(name)).toUtf8();
  PGresult* schemas = PQexec(c, "SELECT table_schema FROM information_schema.tables WHERE table_name='rm_file'");
  std::string ours;
  for (int i = 0; i < PQntuples(schemas) && ours.empty(); ++i) {
    char* quoted = PQescapeIdentifier(c, PQgetvalue(schemas, i, 0), std::strlen(PQgetvalue(schemas, i, 0)));
    const std::string schema = quoted;
    PQfreemem(quoted);
    const char* values[1] = {relative.constData()};
    const int lengths[1] = {static_cast<int>(relative.size())};
    const int formats[1] = {1};
    PGresult* hit = PQexecParams(c, ("SELECT 1 FROM " + schema + ".rm_file WHERE name=$1").c_str(), 1, nullptr,
                                 values, lengths, formats, 0);
    if (PQntuples(hit) == 1) ours = schema;
    PQclear(hit);
  }
  PQclear(schemas);
  return ours;
}

// The statement that takes the write lock of the file in `schema` (quoted) for the transaction,
// as the engine does before every write: a writer past the record manager needs it too (the
// file's tables refuse changes without it).
std::string TakeWriteLock(const std::string& schema) {
  return "SELECT pg_advisory_xact_lock((2::int8 << 32) | '" + schema + "'::regnamespace::oid::int8);";
}

// Takes the copies of the records away from the file's key entries, as files were made before.
bool DropRecordCopies(PGconn* c, const std::string& schema) {
  PGresult* drop = PQexec(c, ("ALTER TABLE " + schema + ".rm_keys DROP COLUMN data").c_str());
  const bool ok = PQresultStatus(drop) == PGRES_COMMAND_OK;
  if (!ok) ADD_FAILURE() << PQerrorMessage(c);
  PQclear(drop);
  return ok;
}

class RecordManagerServer : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(files.isValid());
    platform::tRegistry::SetStorageFile(dir.filePath("registry.txt"));
    Transaction(rm::opReset);
  }
  void TearDown() override {
    rm::SetServerWaitBound({});
    Transaction(rm::opStop);  // the connections to a private server end with it
    if (!serverDir.isEmpty()) Script(QStringLiteral("stop"), serverDir);
  }
  // A private server in a folder of its own; its connection parameters.
  QString StartPrivateServer() {
    serverDir = server.path();
    if (!Script(QStringLiteral("start"), serverDir)) return {};
    return QStringLiteral("host='%1/socket' port=5432 dbname=talu_test user=postgres").arg(serverDir);
  }
  std::string Path(const char* name) const { return files.filePath(name).toStdString(); }

  QTemporaryDir dir;     // the settings
  QTemporaryDir files;   // the folder on the server
  QTemporaryDir server;  // a private server's data
  QString serverDir;
};

}  // namespace

// A folder whose server cannot be reached: open and create give status 20 (the record manager
// is not active) and the message names the server; nothing hangs.
TEST_F(RecordManagerServer, UnreachableServerAnswersInactiveAndNamesIt) {
  const QString nowhere = QStringLiteral("host='%1' port=5999 dbname=stamm user=talu").arg(dir.filePath("nosocket"));
  ASSERT_TRUE(rm::SetServerFolder(files.path(), nowhere));
  Block f;
  EXPECT_EQ(f.Open(Path("ops.dat")), rm::stInactive);
  EXPECT_TRUE(rm::LastServerMessage().contains(QStringLiteral("5999"))) << rm::LastServerMessage().toStdString();
  EXPECT_TRUE(rm::LastServerMessage().contains(QStringLiteral("stamm"))) << rm::LastServerMessage().toStdString();
  EXPECT_EQ(Create(Path("ops.dat"), FileDef(4, 0, 1, {{1, 4, rm::kfBinary}})), rm::stInactive);
  EXPECT_FALSE(QFile::exists(files.filePath("ops.dat")));
  QString message;
  EXPECT_FALSE(rm::TestServerConnection(nowhere, &message));
  EXPECT_FALSE(message.isEmpty());
}

// The settings never keep a password; files outside every configured folder stay local.
TEST_F(RecordManagerServer, SettingsRefuseAPasswordAndMapOnlyTheirFolders) {
  QString why;
  EXPECT_FALSE(rm::SetServerFolder(files.path(), QStringLiteral("host=db dbname=stamm password=geheim"), &why));
  EXPECT_FALSE(why.isEmpty());
  EXPECT_TRUE(rm::ServerFolders().empty());
  EXPECT_FALSE(rm::SetServerFolder(files.path(), QStringLiteral("host=db dbname='unterminated"), &why));
  const QString shown = rm::ConnectionForDisplay(QStringLiteral("host=db password=geheim"));
  EXPECT_TRUE(shown.contains(QStringLiteral("password=********"))) << shown.toStdString();
  EXPECT_TRUE(shown.contains(QStringLiteral("host=db"))) << shown.toStdString();
  EXPECT_FALSE(shown.contains(QStringLiteral("geheim")));

  ASSERT_TRUE(rm::SetServerFolder(files.path() + QStringLiteral("/"), QStringLiteral("host=db dbname=stamm")));
  ASSERT_TRUE(rm::SetServerFolder(files.filePath("sub"), QStringLiteral("host=other dbname=stamm")));
  struct Case {
    std::string file;
    const char* connection;  // nullptr: local
    const char* relative;
  };
  const Case cases[] = {
      {Path("a.dat"), "host=db dbname=stamm", "a.dat"},
      {Path("x/../b.dat"), "host=db dbname=stamm", "b.dat"},
      {Path("deep/c.dat"), "host=db dbname=stamm", "deep/c.dat"},
      {Path("sub/d.dat"), "host=other dbname=stamm", "d.dat"},  // the longest folder wins
      {Path("subway.dat"), "host=db dbname=stamm", "subway.dat"},
      {files.path().toStdString() + "x/e.dat", nullptr, ""},  // a sibling folder with a longer name
      {files.path().toStdString(), nullptr, ""},              // the folder itself
      {dir.filePath("f.dat").toStdString(), nullptr, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const auto loc = rm::ServerLocationFor(c.file);
    ASSERT_EQ(loc.has_value(), c.connection != nullptr);
    if (!loc) continue;
    EXPECT_EQ(loc->connection, c.connection);
    EXPECT_EQ(loc->relativeName, c.relative);
  }
  rm::RemoveServerFolder(files.filePath("sub"));
  EXPECT_EQ(rm::ServerLocationFor(Path("sub/d.dat"))->connection, "host=db dbname=stamm");
}

// Which settings name one database: the same server (host or socket folder, port) and database
// name, libpq's defaults filled in, host names in any case, in either form; the role does not
// count.
TEST_F(RecordManagerServer, SettingsNamingOneDatabase) {
  const struct {
    const char* a;
    const char* b;
    bool same;
  } cases[] = {
      {"host=db port=5432 dbname=stamm user=ws1", "postgresql://owner@DB/stamm", true},
      {"host=db dbname=stamm", "host=db port=5433 dbname=stamm", false},
      {"host=db dbname=stamm", "host=db dbname=kalk", false},
      {"host=db dbname=stamm", "host=other,db dbname=stamm", true},
      {"host=/run/postgresql/ dbname=stamm", "host=/var/run/postgresql dbname=stamm", true},
      {"host=localhost dbname=stamm", "hostaddr=127.0.0.1 dbname=stamm", true},
      {"host=db dbname=stamm user=talu", "host=db user=talu", false},
      {"host=db user=stamm", "host=db dbname=stamm", true},  // the database named as the role
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " | " + c.b);
    const auto a = rm::DatabasesOf(QString::fromLatin1(c.a)), b = rm::DatabasesOf(QString::fromLatin1(c.b));
    const bool shared = std::any_of(a.begin(), a.end(), [&](const std::string& d) {
      return std::find(b.begin(), b.end(), d) != b.end();
    });
    EXPECT_EQ(shared, c.same);
  }
}

// Two folders set to one database (the master data and the calculation folder, both with a
// "share.dat"): the first keeps it; the second is refused at open, create and the start's check
// with one message naming both folders and the database, and the start writes no marker into it.
// Once it has a database of its own, its files are its own.
TEST_F(RecordManagerServer, TwoFoldersNeverShareOneDatabase) {
  if (TestServerSocket().isEmpty()) GTEST_SKIP() << kNoTestServer;
  const QString connection = StartPrivateServer();
  ASSERT_FALSE(connection.isEmpty());
  const QString stamm = files.filePath("STAMDAT"), kalk = files.filePath("KALK");
  ASSERT_TRUE(QDir().mkpath(stamm) && QDir().mkpath(kalk));
  ASSERT_TRUE(rm::SetServerFolder(stamm, connection));
  ASSERT_TRUE(rm::SetServerFolder(kalk, connection + QStringLiteral(" application_name=kalk")));
  const std::string mine = (stamm + QStringLiteral("/share.dat")).toStdString();
  const std::string theirs = (kalk + QStringLiteral("/share.dat")).toStdString();
  const auto def = FileDef(4, 0, 1, {{1, 4, rm::kfExtendedType, rm::ktInteger}});
  ASSERT_EQ(Create(mine, def), 0) << rm::LastServerMessage().toStdString();
  {
    Block f;
    ASSERT_EQ(f.Open(mine), 0);
    ASSERT_EQ(f.Insert(Id(7)), 0);
  }
  auto refusedNamingBoth = [&](const QString& message) {
    EXPECT_TRUE(message.contains(stamm) && message.contains(kalk) && message.contains(QStringLiteral("/talu_test")) &&
                message.contains(QStringLiteral("eine eigene Datenbank")))
        << message.toStdString();
  };
  Block other;
  EXPECT_EQ(other.Open(theirs), rm::stPermission);
  refusedNamingBoth(rm::LastServerMessage());
  EXPECT_EQ(Create(theirs, def), rm::stPermission);
  refusedNamingBoth(rm::LastServerMessage());
  EXPECT_FALSE(rm::IsRecordManagerFile(theirs));
  const QStringList problems = rm::CheckRecordManagerFolders({stamm.toStdString(), kalk.toStdString()});
  ASSERT_EQ(problems.size(), 1) << problems.join(u'\n').toStdString();
  refusedNamingBoth(problems[0]);
  // A start: the markers go into the first folder only.
  Transaction(rm::opStop);
  QFile::remove(QString::fromStdString(mine));
  uint8_t pb[128] = {}, version[5];
  uint32_t len = sizeof version;
  ASSERT_EQ(rm::Call(rm::opVersion, pb, version, &len, nullptr, 255, 0), 0);
  EXPECT_TRUE(QFile::exists(QString::fromStdString(mine)));
  EXPECT_TRUE(QDir(kalk).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
  EXPECT_EQ(other.Open(theirs), rm::stPermission);
  // Its own database: its "share.dat" is another file.
  PGconn* admin = PQconnectdb(connection.toUtf8().constData());
  ASSERT_EQ(QueryValue(admin, "CREATE DATABASE talu_kalk"), "");
  PQfinish(admin);
  ASSERT_TRUE(rm::SetServerFolder(kalk, QString(connection).replace(QStringLiteral("talu_test"), QStringLiteral("talu_kalk"))));
  EXPECT_EQ(other.Open(theirs), rm::stFileNotFound);
  ASSERT_EQ(Create(theirs, def), 0) << rm::LastServerMessage().toStdString();
  ASSERT_EQ(other.Open(theirs), 0);
  EXPECT_EQ(other.RecordCount(), 0u);
  EXPECT_TRUE(rm::CheckRecordManagerFolders({stamm.toStdString(), kalk.toStdString()}).isEmpty());
}

// The server down at the program's start and up again, the calculation folder set to the master
// data's database by another spelling (a link to the server's socket folder): its first call, an
// open of its "share.dat" (the master data's file has that name too), is refused with 94 and the
// message naming both folders, and so is a create; nothing is written, into the database or the
// folder. So too when it is set after a restart of the server under the master data's session.
// While the master data's server does not answer, a calculation folder on another server
// works when its database has a name of its own, and is not opened (20, saying why) when its
// database has the master data's name (it may be the same database).
TEST_F(RecordManagerServer, OneDatabaseAlsoAfterAServerDownAtTheStart) {
  if (TestServerSocket().isEmpty()) GTEST_SKIP() << kNoTestServer;
  const QString connection = StartPrivateServer();
  ASSERT_FALSE(connection.isEmpty());
  const QString stamm = files.filePath("STAMDAT"), kalk = files.filePath("KALK");
  ASSERT_TRUE(QDir().mkpath(stamm) && QDir().mkpath(kalk));
  const QString link = dir.filePath("sock");
  ASSERT_TRUE(QFile::link(serverDir + QStringLiteral("/socket"), link));
  ASSERT_TRUE(rm::SetServerFolder(stamm, connection));
  ASSERT_TRUE(rm::SetServerFolder(kalk, QStringLiteral("host='%1' port=5432 dbname=talu_test user=postgres").arg(link)));
  const std::string mine = (stamm + QStringLiteral("/share.dat")).toStdString();
  const std::string theirs = (kalk + QStringLiteral("/share.dat")).toStdString();
  const auto def = FileDef(4, 0, 1, {{1, 4, rm::kfExtendedType, rm::ktInteger}});
  ASSERT_EQ(Create(mine, def), 0) << rm::LastServerMessage().toStdString();
  {
    Block f;
    ASSERT_EQ(f.Open(mine), 0);
    ASSERT_EQ(f.Insert(Id(1)), 0);
  }
  auto kalkIsEmpty = [&] { return QDir(kalk).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty(); };
  ASSERT_TRUE(kalkIsEmpty());
  // A start with the server down; the server back after it.
  Transaction(rm::opStop);
  constexpr auto kBound = std::chrono::milliseconds(2000);
  rm::SetServerWaitBound(kBound);
  auto start = [&] {
    uint8_t pb[128] = {}, version[5];
    uint32_t len = sizeof version;
    ASSERT_EQ(rm::Call(rm::opVersion, pb, version, &len, nullptr, 255, 0), 0);
  };
  ASSERT_TRUE(Script(QStringLiteral("kill"), serverDir));
  start();
  const auto failed = std::chrono::steady_clock::now();
  ASSERT_TRUE(Script(QStringLiteral("resume"), serverDir));
  std::this_thread::sleep_until(failed + kBound);
  Block other;
  EXPECT_EQ(other.Open(theirs), rm::stPermission);
  const QString message = rm::LastServerMessage();
  EXPECT_TRUE(message.contains(stamm) && message.contains(kalk) && message.contains(QStringLiteral("eine eigene Datenbank")))
      << message.toStdString();
  EXPECT_EQ(Create(theirs, def), rm::stPermission);
  EXPECT_TRUE(kalkIsEmpty());
  {
    Block f;
    ASSERT_EQ(f.Open(mine), 0) << rm::LastServerMessage().toStdString();
    EXPECT_EQ(Ids(f), (std::vector<int32_t>{1}));
  }
  // Set (spelt otherwise again) after the server restarted under the master data's connection,
  // whose end nothing has read yet: the same.
  rm::RemoveServerFolder(kalk);
  Transaction(rm::opStop);
  start();
  {
    Block f;
    ASSERT_EQ(f.Open(mine), 0) << rm::LastServerMessage().toStdString();
  }
  ASSERT_TRUE(Script(QStringLiteral("kill"), serverDir));
  ASSERT_TRUE(Script(QStringLiteral("resume"), serverDir));
  ASSERT_TRUE(rm::SetServerFolder(kalk, QStringLiteral("host='%1' port=05432 dbname=talu_test user=postgres").arg(link)));
  EXPECT_EQ(other.Open(theirs), rm::stPermission) << rm::LastServerMessage().toStdString();
  EXPECT_TRUE(kalkIsEmpty());
  // The master data's server does not answer; the calculation folder on the test server.
  Transaction(rm::opStop);
  PGconn* admin = PQconnectdb(TestServerConnection().toUtf8().constData());
  if (QueryValue(admin, "SELECT count(*) FROM pg_database WHERE datname = 'talu_own_kalk'") == "0") {
    ASSERT_EQ(QueryValue(admin, "CREATE DATABASE talu_own_kalk"), "");
  }
  PQfinish(admin);
  ASSERT_TRUE(Script(QStringLiteral("kill"), serverDir));
  const struct {
    const char* database;
    int16_t status;
  } cases[] = {{"talu_own_kalk", 0}, {"talu_test", rm::stInactive}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.database);
    ASSERT_TRUE(rm::SetServerFolder(kalk, QString(TestServerConnection()).replace(QStringLiteral("talu_test"),
                                                                                   QString::fromLatin1(c.database))));
    start();
    const std::string name = (kalk + QStringLiteral("/own.dat")).toStdString();
    EXPECT_EQ(Create(name, def), c.status) << rm::LastServerMessage().toStdString();
    if (c.status == 0) {
      Block f;
      EXPECT_EQ(f.Open(name), 0) << rm::LastServerMessage().toStdString();
      EXPECT_EQ(f.Insert(Id(2)), 0);
      EXPECT_EQ(Ids(f), (std::vector<int32_t>{2}));
      f.Close();
      Transaction(rm::opStop);
      QFile::remove(QString::fromStdString(name));
      continue;
    }
    const QString why = rm::LastServerMessage();
    EXPECT_TRUE(why.contains(stamm) && why.contains(kalk) && why.contains(QStringLiteral("talu_test")) &&
                why.contains(QStringLiteral("antwortet nicht")))
        << why.toStdString();
    Block f;
    EXPECT_EQ(f.Open(name), rm::stInactive);
    EXPECT_TRUE(kalkIsEmpty());
    Transaction(rm::opStop);
  }
}

// The server stops (as in a crash) inside a transaction: the call reports it, nothing of the
// transaction is stored, and after the restart the next call reconnects; what was committed
// before survives the restart.
TEST_F(RecordManagerServer, ServerStoppedInsideATransactionStoresNothing) {
  if (TestServerSocket().isEmpty()) GTEST_SKIP() << kNoTestServer;
  const QString connection = StartPrivateServer();
  ASSERT_FALSE(connection.isEmpty());
  ASSERT_TRUE(rm::SetServerFolder(files.path(), connection));
  const std::string a = Path("a.dat"), b = Path("b.dat");
  ASSERT_EQ(Create(a, FileDef(4, 0, 1, {{1, 4, rm::kfBinary}})), 0);
  ASSERT_EQ(Create(b, FileDef(4, 0, 1, {{1, 4, rm::kfBinary}})), 0);
  Block fa, fb;
  ASSERT_EQ(fa.Open(a), 0);
  ASSERT_EQ(fb.Open(b), 0);
  ASSERT_EQ(fa.Insert(Id(1)), 0);

  ASSERT_EQ(Transaction(rm::opBeginTransaction + rm::kConcurrentTransaction), 0);
  ASSERT_EQ(fa.Insert(Id(2)), 0);
  ASSERT_EQ(fb.Insert(Id(3)), 0);
  // A connection that failed is tried again once per bound (a short one here): the calls
  // meanwhile answer at once, also after the restart.
  constexpr auto kBound = std::chrono::milliseconds(3000);
  rm::SetServerWaitBound(kBound);
  ASSERT_TRUE(Script(QStringLiteral("kill"), serverDir));
  EXPECT_EQ(fa.Insert(Id(4)), rm::stInactive);
  EXPECT_EQ(fb.Insert(Id(5)), rm::stInactive);  // the transaction has failed as a whole
  EXPECT_EQ(Transaction(rm::opEndTransaction), rm::stInactive);
  EXPECT_EQ(Transaction(rm::opEndTransaction), rm::stNoTransaction);
  // While the server is down every call says so; the files stay open.
  EXPECT_EQ(fa.Op(rm::opGetFirst, 0), rm::stInactive);
  const auto failed = std::chrono::steady_clock::now();

  ASSERT_TRUE(Script(QStringLiteral("resume"), serverDir));
  if (std::chrono::steady_clock::now() < failed + kBound) {
    EXPECT_EQ(fa.Op(rm::opGetFirst, 0), rm::stInactive);
  }
  std::this_thread::sleep_until(failed + kBound);
  rm::SetServerWaitBound({});
  EXPECT_EQ(Ids(fa), (std::vector<int32_t>{1}));
  EXPECT_EQ(Ids(fb), (std::vector<int32_t>{}));
  ASSERT_EQ(fa.Insert(Id(6)), 0);
  // A transaction committed just before a crash is there after the restart.
  ASSERT_EQ(Transaction(rm::opBeginTransaction), 0);
  ASSERT_EQ(fa.Insert(Id(7)), 0);
  ASSERT_EQ(fb.Insert(Id(8)), 0);
  ASSERT_EQ(Transaction(rm::opEndTransaction), 0);
  ASSERT_TRUE(Script(QStringLiteral("kill"), serverDir));
  ASSERT_TRUE(Script(QStringLiteral("resume"), serverDir));
  EXPECT_EQ(Ids(fa), (std::vector<int32_t>{1, 6, 7}));
  EXPECT_EQ(Ids(fb), (std::vector<int32_t>{8}));

  // The server stops while a full batch of inserts is on its way (sent on without waiting):
  // the next call after it reports the stop, the end too, and nothing of it is stored.
  ASSERT_EQ(Transaction(rm::opBeginTransaction), 0);
  for (int32_t id = 100; id < 100 + 5000; ++id) ASSERT_EQ(fa.Insert(Id(id)), 0);
  ASSERT_TRUE(Script(QStringLiteral("kill"), serverDir));
  EXPECT_EQ(fa.Insert(Id(99)), rm::stInactive);
  EXPECT_EQ(Transaction(rm::opEndTransaction), rm::stInactive);
  ASSERT_TRUE(Script(QStringLiteral("resume"), serverDir));
  EXPECT_EQ(Ids(fa), (std::vector<int32_t>{1, 6, 7}));
}

// A server restarted while a file is open: the close of that file and the open of another after
// it answer 0 and leave no message (a box would show it); a call that fails meanwhile says so, and
// the good open after it says nothing of that failure.
TEST_F(RecordManagerServer, AGoodOpenAfterARestartSaysNothing) {
  if (TestServerSocket().isEmpty()) GTEST_SKIP() << kNoTestServer;
  const QString connection = StartPrivateServer();
  ASSERT_FALSE(connection.isEmpty());
  ASSERT_TRUE(rm::SetServerFolder(files.path(), connection));
  const std::string a = Path("a.dat"), b = Path("b.dat");
  ASSERT_EQ(Create(a, FileDef(4, 0, 1, {{1, 4, rm::kfBinary}})), 0);
  ASSERT_EQ(Create(b, FileDef(4, 0, 1, {{1, 4, rm::kfBinary}})), 0);
  Block fa, fb;
  ASSERT_EQ(fa.Open(a), 0);
  ASSERT_EQ(fa.Insert(Id(1)), 0);
  ASSERT_TRUE(Script(QStringLiteral("kill"), serverDir));
  ASSERT_TRUE(Script(QStringLiteral("resume"), serverDir));
  EXPECT_EQ(fa.Close(), 0);
  EXPECT_EQ(fb.Open(b), 0) << rm::LastServerMessage().toStdString();
  EXPECT_TRUE(rm::LastServerMessage().isEmpty()) << rm::LastServerMessage().toStdString();
  // Restarted again, and met first by a read of an open file: it reconnects as well.
  ASSERT_TRUE(Script(QStringLiteral("kill"), serverDir));
  ASSERT_TRUE(Script(QStringLiteral("resume"), serverDir));
  EXPECT_EQ(fb.Op(rm::opGetFirst, 0), rm::stEndOfFile) << rm::LastServerMessage().toStdString();
  EXPECT_TRUE(rm::LastServerMessage().isEmpty()) << rm::LastServerMessage().toStdString();
  // Down: the failing call says so, once; the good open after the server is back says nothing.
  constexpr auto kBound = std::chrono::milliseconds(2000);
  rm::SetServerWaitBound(kBound);
  ASSERT_TRUE(Script(QStringLiteral("kill"), serverDir));
  EXPECT_EQ(fb.Op(rm::opGetFirst, 0), rm::stInactive);
  EXPECT_FALSE(rm::LastServerMessage().isEmpty());
  const auto failed = std::chrono::steady_clock::now();
  fb.Close();
  ASSERT_TRUE(Script(QStringLiteral("resume"), serverDir));
  std::this_thread::sleep_until(failed + kBound);
  EXPECT_EQ(fa.Open(a), 0) << rm::LastServerMessage().toStdString();
  EXPECT_TRUE(rm::LastServerMessage().isEmpty()) << rm::LastServerMessage().toStdString();
  EXPECT_EQ(Ids(fa), (std::vector<int32_t>{1}));
}

// A stray table named like a file's that the workstation may not read: the start still writes the
// markers of the files; and should the markers fail on the server, the open that connected still
// answers 0 and says nothing of it.
TEST_F(RecordManagerServer, AGoodOpenSaysNothingOfMarkersThatFailed) {
  if (TestServerSocket().isEmpty()) GTEST_SKIP() << kNoTestServer;
  const QString connection = StartPrivateServer();
  ASSERT_FALSE(connection.isEmpty());
  PGconn* admin = PQconnectdb(connection.toUtf8().constData());
  ASSERT_EQ(QueryValue(admin, "CREATE SCHEMA stray; CREATE TABLE stray.rm_file (name bytea, format text)"), "");
  PQfinish(admin);
  const QString owner = QString(connection).replace(QStringLiteral("user=postgres"), QStringLiteral("user=talu_owner"));
  const QString workstation = QString(connection).replace(QStringLiteral("user=postgres"), QStringLiteral("user=talu_ws1"));
  ASSERT_TRUE(rm::SetServerFolder(files.path(), owner));
  ASSERT_EQ(Create(Path("a.dat"), FileDef(4, 0, 1, {{1, 4, rm::kfBinary}})), 0) << rm::LastServerMessage().toStdString();
  Transaction(rm::opStop);
  ASSERT_TRUE(rm::SetServerFolder(files.path(), workstation));
  ASSERT_TRUE(QFile::remove(files.filePath("a.dat")));
  uint8_t pb[128] = {}, version[5];
  uint32_t len = sizeof version;
  ASSERT_EQ(rm::Call(rm::opVersion, pb, version, &len, nullptr, 255, 0), 0);
  EXPECT_TRUE(QFile::exists(files.filePath("a.dat")));
  Transaction(rm::opStop);
  // The markers' query refused by the server (the schema's rights taken away while its table
  // stays readable by name, as after a hand-made change).
  admin = PQconnectdb(connection.toUtf8().constData());
  ASSERT_EQ(QueryValue(admin, "GRANT USAGE ON SCHEMA stray TO talu_ws1; GRANT SELECT ON stray.rm_file TO talu_ws1;"
                              " ALTER TABLE stray.rm_file DROP COLUMN format"),
            "");
  PQfinish(admin);
  Block f;
  EXPECT_EQ(f.Open(Path("a.dat")), 0) << rm::LastServerMessage().toStdString();
  EXPECT_TRUE(rm::LastServerMessage().isEmpty()) << rm::LastServerMessage().toStdString();
}

// A file name with quotes and a backslash names its schema and sequence in the statements
// (identifiers quoted, the sequence as a literal): inserts in and outside a transaction land.
TEST_F(RecordManagerServer, FileNameWithQuotesTakesBatchedInserts) {
  if (TestServerSocket().isEmpty()) GTEST_SKIP() << kNoTestServer;
  ASSERT_TRUE(rm::SetServerFolder(files.path(), TestServerConnection()));
  const std::string name = Path("o'b\"r\\c.dat");
  ASSERT_EQ(Create(name, FileDef(4, 0, 1, {{1, 4, rm::kfExtendedType, rm::ktInteger}})), 0);
  Block f;
  ASSERT_EQ(f.Open(name), 0);
  ASSERT_EQ(f.Insert(Id(5)), 0);
  ASSERT_EQ(Transaction(rm::opBeginTransaction), 0);
  for (int32_t id : {3, 1, 4}) ASSERT_EQ(f.Insert(Id(id)), 0);
  EXPECT_EQ(f.Insert(Id(5)), rm::stDuplicateKey);
  ASSERT_EQ(Transaction(rm::opEndTransaction), 0);
  EXPECT_EQ(Ids(f), (std::vector<int32_t>{1, 3, 4, 5}));
}

// A batch of inserts that the server refuses (here a check added to one of the file's tables
// refuses the transaction's second record): the transaction fails with the server's status
// whether the batch went at the end or was sent on full while inserts went on, nothing of it is
// stored, and the file takes writes again afterwards.
TEST_F(RecordManagerServer, BatchRefusedByTheServerFailsTheTransaction) {
  if (TestServerSocket().isEmpty()) GTEST_SKIP() << kNoTestServer;
  ASSERT_TRUE(rm::SetServerFolder(QDir::tempPath(), TestServerConnection()));
  PGconn* c = PQconnectdb(TestServerConnection().toUtf8().constData());
  ASSERT_EQ(PQstatus(c), CONNECTION_OK) << PQerrorMessage(c);
  struct Case {
    const char* table;
    int32_t inserts;
  };
  int n = 0;
  for (const Case& k : {Case{"rm_records", 3}, Case{"rm_keys", 3}, Case{"rm_records", 5000}, Case{"rm_keys", 5000}}) {
    SCOPED_TRACE(std::string(k.table) + " " + std::to_string(k.inserts));
    const std::string name = Path(("refused" + std::to_string(n++) + ".dat").c_str());
    ASSERT_EQ(Create(name, FileDef(4, 0, 1, {{1, 4, rm::kfExtendedType, rm::ktInteger}})), 0);
    Block f;
    ASSERT_EQ(f.Open(name), 0);
    ASSERT_EQ(f.Insert(Id(1)), 0);  // record address 1
    const std::string schema = SchemaOfFile(c, name);
    ASSERT_FALSE(schema.empty());
    PGresult* check = PQexec(c, ("ALTER TABLE " + schema + "." + k.table + " ADD CHECK (rid <> 3)").c_str());
    ASSERT_EQ(PQresultStatus(check), PGRES_COMMAND_OK) << PQerrorMessage(c);
    PQclear(check);

    ASSERT_EQ(Transaction(rm::opBeginTransaction), 0);
    int16_t failed = 0;
    for (int32_t id = 2; id < 2 + k.inserts; ++id) {
      const int16_t s = f.Insert(Id(id));
      if (failed) {
        EXPECT_EQ(s, failed);  // every write after the failure answers it, with its message
        EXPECT_TRUE(rm::LastServerMessage().contains(QStringLiteral("check constraint")));
      } else if (s) {
        failed = s;
      }
    }
    EXPECT_TRUE(failed == 0 || failed == rm::stIoError) << failed;
    EXPECT_EQ(Transaction(rm::opEndTransaction), rm::stIoError);
    // The server's own words reach the message.
    EXPECT_TRUE(rm::LastServerMessage().contains(QStringLiteral("check constraint"))) << rm::LastServerMessage().toStdString();
    EXPECT_EQ(Transaction(rm::opEndTransaction), rm::stNoTransaction);
    EXPECT_EQ(Ids(f), (std::vector<int32_t>{1}));
    ASSERT_EQ(f.Insert(Id(7)), 0);
    ASSERT_EQ(Transaction(rm::opBeginTransaction), 0);
    ASSERT_EQ(f.Insert(Id(8)), 0);
    ASSERT_EQ(Transaction(rm::opEndTransaction), 0);
    EXPECT_EQ(Ids(f), (std::vector<int32_t>{1, 7, 8}));
  }
  PQfinish(c);
}

// The connection breaks inside a transaction and the break is first seen by a walk that serves
// rows it read ahead (nothing is sent then, or only a confirming round trip once the rows are
// old): the walk reports it, the transaction has failed, and its end reports that failure. It
// never reports success for a commit made on a new connection, which the old connection's work
// did not reach. (Each round takes the rows left one at a time until the walk reports the break;
// the rounds alternate between an insert sent at once and one kept for the end.)
TEST_F(RecordManagerServer, ConnectionLostInsideATransactionIsNeverCommittedOnANewOne) {
  if (TestServerSocket().isEmpty()) GTEST_SKIP() << kNoTestServer;
  ASSERT_TRUE(rm::SetServerFolder(QDir::tempPath(), TestServerConnection()));
  const std::string a = Path("walked.dat"), b = Path("written.dat");
  ASSERT_EQ(Create(a, FileDef(4, 0, 1, {{1, 4, rm::kfBinary}})), 0);
  ASSERT_EQ(Create(b, FileDef(4, 0, 1, {{1, 4, rm::kfBinary}})), 0);
  Block fa, fb;
  ASSERT_EQ(fa.Open(a), 0);
  ASSERT_EQ(fb.Open(b), 0);
  for (int32_t id = 1; id <= 20; ++id) ASSERT_EQ(fa.Insert(Id(id)), 0);
  for (int32_t round = 1; round <= 8; ++round) {
    SCOPED_TRACE(round);
    ASSERT_EQ(Transaction(rm::opBeginTransaction), 0);
    ASSERT_EQ(fb.Insert(Id(100 + round)), 0);
    // Every other round the insert reaches the server at once: the end then only commits.
    if (round % 2) {
      ASSERT_EQ(fb.Op(rm::opGetFirst, 0), 0);
    }
    ASSERT_EQ(fa.Op(rm::opGetFirst, 0), 0);
    ASSERT_EQ(fa.Op(rm::opGetNext, 0), 0);  // a batch read ahead
    ASSERT_GE(CutServerConnections(TestServerSocket()), 1);
    // Rows served from the read-ahead until the walk sees the break: at the latest when the rows
    // read ahead run out (18 are left), or when they are old enough to be confirmed.
    int16_t walked = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (int row = 3; walked == 0 && row <= 21 && std::chrono::steady_clock::now() < deadline; ++row) {
      std::this_thread::sleep_for(std::chrono::microseconds(300));  // lets the walk read the socket
      walked = fa.Op(rm::opGetNext, 0);
    }
    EXPECT_EQ(walked, rm::stInactive);
    EXPECT_EQ(Transaction(rm::opEndTransaction), rm::stInactive);
    Transaction(rm::opAbortTransaction);
    const std::vector<int32_t> stored = Ids(fb);
    EXPECT_EQ(std::count(stored.begin(), stored.end(), 100 + round), 0);
  }
}

// A file another workstation created has no marker here yet: the engine's start writes the
// markers of every file on the server, so the program's "does it exist" tests find it (and do
// not try to create it again). Names from the server never lead out of the folder.
TEST_F(RecordManagerServer, StartWritesTheMarkersOfFilesMadeElsewhere) {
  if (TestServerSocket().isEmpty()) GTEST_SKIP() << kNoTestServer;
  ASSERT_TRUE(rm::SetServerFolder(QDir::tempPath(), TestServerConnection()));
  ASSERT_TRUE(QDir(files.path()).mkpath(QStringLiteral("sub")));
  const std::string a = Path("a.dat"), b = Path("sub/b.dat");
  ASSERT_EQ(Create(a, FileDef(4, 0, 1, {{1, 4, rm::kfBinary}})), 0);
  ASSERT_EQ(Create(b, FileDef(4, 0, 1, {{1, 4, rm::kfBinary}})), 0);
  ASSERT_TRUE(QFile::remove(files.filePath("a.dat")));
  ASSERT_TRUE(QDir(files.filePath("sub")).removeRecursively());
  Transaction(rm::opStop);
  uint8_t v[5];
  uint32_t len = 5;
  uint8_t pb[128] = {};
  ASSERT_EQ(rm::Call(rm::opVersion, pb, v, &len, nullptr, 255, 0), 0);  // the start
  EXPECT_TRUE(QFile::exists(files.filePath("a.dat")));
  EXPECT_FALSE(QFile::exists(files.filePath("sub/b.dat")));  // its folder is gone: not made again
  EXPECT_TRUE(rm::IsRecordManagerFile(a));
  Block f;
  ASSERT_EQ(f.Open(a), 0);
  EXPECT_EQ(Create(a, FileDef(4, 0, 1, {{1, 4, rm::kfBinary}}), -1), rm::stFileExists);
}

// A file made before every key entry carried a copy of its record (rm_keys without the column
// data) gets the copies at its first open: walks by every key give the whole records, and
// changes after the open keep them.
TEST_F(RecordManagerServer, FileWithoutRecordsInItsKeyEntriesIsUpgradedAtOpen) {
  if (TestServerSocket().isEmpty()) GTEST_SKIP() << kNoTestServer;
  ASSERT_TRUE(rm::SetServerFolder(QDir::tempPath(), TestServerConnection()));
  const std::string name = Path("old.dat");
  ASSERT_EQ(Create(name, FileDef(8, 0, 2,
                                 {{1, 4, rm::kfExtendedType | rm::kfModifiable, rm::ktInteger},
                                  {5, 4, rm::kfExtendedType | rm::kfModifiable | rm::kfDuplicates, rm::ktInteger}})),
            0);
  auto rec = [](int32_t id, int32_t group) {
    std::vector<uint8_t> r(8);
    std::memcpy(r.data(), &id, 4);
    std::memcpy(r.data() + 4, &group, 4);
    return r;
  };
  {
    Block f;
    ASSERT_EQ(f.Open(name), 0);
    ASSERT_EQ(f.Insert(rec(3, 10)), 0);
    ASSERT_EQ(f.Insert(rec(1, 30)), 0);
    ASSERT_EQ(f.Insert(rec(2, 20)), 0);
    ASSERT_EQ(f.Close(), 0);
  }
  // Takes the copies away, as the file was before.
  PGconn* c = PQconnectdb(TestServerConnection().toUtf8().constData());
  ASSERT_EQ(PQstatus(c), CONNECTION_OK) << PQerrorMessage(c);
  const std::string ours = SchemaOfFile(c, name);
  ASSERT_FALSE(ours.empty());
  ASSERT_TRUE(DropRecordCopies(c, ours));

  Block f;
  ASSERT_EQ(f.Open(name), 0);
  auto walk = [&](int8_t keyNo) {
    std::vector<std::vector<uint8_t>> out;
    int16_t s = f.Op(rm::opGetFirst, keyNo);
    while (s == 0) {
      out.emplace_back(f.data.begin(), f.data.begin() + f.len);
      s = f.Op(rm::opGetNext, keyNo);
    }
    EXPECT_EQ(s, rm::stEndOfFile);
    return out;
  };
  using Records = std::vector<std::vector<uint8_t>>;
  EXPECT_EQ(walk(0), (Records{rec(1, 30), rec(2, 20), rec(3, 10)}));
  EXPECT_EQ(walk(1), (Records{rec(3, 10), rec(2, 20), rec(1, 30)}));
  f.SetKey(int32_t{2});
  ASSERT_EQ(f.Op(rm::opGetEqual, 0), 0);
  ASSERT_EQ(f.Update(rec(2, 40)), 0);
  ASSERT_EQ(f.Insert(rec(4, 5)), 0);
  EXPECT_EQ(walk(0), (Records{rec(1, 30), rec(2, 40), rec(3, 10), rec(4, 5)}));
  EXPECT_EQ(walk(1), (Records{rec(4, 5), rec(3, 10), rec(1, 30), rec(2, 40)}));
  PGresult* nulls = PQexec(c, ("SELECT count(*) FROM " + ours + ".rm_keys WHERE data IS NULL").c_str());
  ASSERT_EQ(PQresultStatus(nulls), PGRES_TUPLES_OK) << PQerrorMessage(c);
  EXPECT_STREQ(PQgetvalue(nulls, 0, 0), "0");
  PQclear(nulls);
  PQfinish(c);
}

// A process forked after the connection was made shares its socket. The child's engine lets
// that connection go without a word to the server and works on a session of its own (which
// sees the parent's record lock as another's); when the child stops the engine and ends, the
// parent's session goes on: same server process, same locks.
TEST_F(RecordManagerServer, ForkedChildLeavesTheParentsSessionAlone) {
  if (TestServerSocket().isEmpty()) GTEST_SKIP() << kNoTestServer;
  ASSERT_TRUE(rm::SetServerFolder(QDir::tempPath(), TestServerConnection()));
  const std::string name = Path("fork.dat");
  ASSERT_EQ(Create(name, FileDef(4, 0, 1, {{1, 4, rm::kfBinary}})), 0);
  Block f;
  ASSERT_EQ(f.Open(name), 0);
  ASSERT_EQ(f.Insert(Id(1)), 0);
  const uint32_t pos = f.Position();
  auto lockedRead = [pos](Block& b) {
    std::memcpy(b.data.data(), &pos, 4);
    b.len = 8192;
    return rm::Call(rm::opGetDirect + rm::kSingleNoWaitLock, b.pb, b.data.data(), &b.len, b.key, 255, 0);
  };
  ASSERT_EQ(lockedRead(f), 0);
  const Session before = SessionOfThisProcess();
  ASSERT_NE(before.backend, 0);
  ASSERT_GE(before.advisoryLocks, 2);  // the file's open lock and the record lock

  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    Block g;
    const bool ok = g.Open(name) == 0 && lockedRead(g) == rm::stRecordLocked;
    Transaction(rm::opStop);
    _exit(ok ? 42 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 42);
  // A goodbye on the shared socket would have ended the session: this call would connect anew.
  ASSERT_EQ(f.Op(rm::opGetFirst, 0), 0);
  const Session after = SessionOfThisProcess();
  EXPECT_EQ(after.backend, before.backend);
  EXPECT_EQ(after.advisoryLocks, before.advisoryLocks);
}

// A file without the copies opened for the first time inside a transaction that is then rolled
// back: the copies made at the open went with the transaction, yet the file stays open. Reads and
// writes on it still work (the copies are made again), and a later open finds them.
TEST_F(RecordManagerServer, UpgradeAtAnOpenInsideARolledBackTransactionIsMadeAgain) {
  if (TestServerSocket().isEmpty()) GTEST_SKIP() << kNoTestServer;
  ASSERT_TRUE(rm::SetServerFolder(QDir::tempPath(), TestServerConnection()));
  const std::string name = Path("oldintx.dat"), other = Path("other.dat");
  ASSERT_EQ(Create(name, FileDef(4, 0, 1, {{1, 4, rm::kfBinary | rm::kfModifiable}})), 0);
  ASSERT_EQ(Create(other, FileDef(4, 0, 1, {{1, 4, rm::kfBinary}})), 0);
  {
    Block f;
    ASSERT_EQ(f.Open(name), 0);
    for (int32_t id = 1; id <= 3; ++id) ASSERT_EQ(f.Insert(Id(id)), 0);
    ASSERT_EQ(f.Close(), 0);
  }
  PGconn* c = PQconnectdb(TestServerConnection().toUtf8().constData());
  ASSERT_EQ(PQstatus(c), CONNECTION_OK) << PQerrorMessage(c);
  ASSERT_TRUE(DropRecordCopies(c, SchemaOfFile(c, name)));
  PQfinish(c);

  Block fo, f;
  ASSERT_EQ(fo.Open(other), 0);
  ASSERT_EQ(Transaction(rm::opBeginTransaction), 0);
  EXPECT_EQ(fo.Op(rm::opGetFirst, 0), rm::stEndOfFile);  // the server's transaction has begun
  ASSERT_EQ(f.Open(name), 0);
  ASSERT_EQ(Transaction(rm::opAbortTransaction), 0);
  EXPECT_EQ(Ids(f), (std::vector<int32_t>{1, 2, 3}));
  ASSERT_EQ(f.Insert(Id(4)), 0);
  f.SetKey(int32_t{2});
  ASSERT_EQ(f.Op(rm::opGetEqual, 0), 0);
  EXPECT_EQ(f.Update(Id(5)), 0);
  EXPECT_EQ(Ids(f), (std::vector<int32_t>{1, 3, 4, 5}));
  ASSERT_EQ(f.Close(), 0);
  Block again;
  ASSERT_EQ(again.Open(name), 0);
  EXPECT_EQ(Ids(again), (std::vector<int32_t>{1, 3, 4, 5}));
}

// A full batch of inserts goes out at once: its records are waited for, its key entries are
// handed over without waiting for their answer. When the server refuses either (here: its disk is
// full), the transaction fails with that status: for the records at the insert that sent the
// batch, for the key entries at the next statement on the connection, also when that is another
// file's.
TEST_F(RecordManagerServer, RefusedBatchSentAheadGivesItsOwnStatus) {
  if (TestServerSocket().isEmpty()) GTEST_SKIP() << kNoTestServer;
  ASSERT_TRUE(rm::SetServerFolder(QDir::tempPath(), TestServerConnection()));
  struct Case {
    const char* table;
    int16_t sendingInsert;  // what the insert that sends the batch answers
  };
  for (const Case k : {Case{"rm_records", rm::stDiskFull}, Case{"rm_keys", 0}}) {
    SCOPED_TRACE(k.table);
    const std::string full = Path((std::string("full_") + k.table + ".dat").c_str());
    const std::string other = Path((std::string("other_") + k.table + ".dat").c_str());
    ASSERT_EQ(Create(full, FileDef(4, 0, 1, {{1, 4, rm::kfBinary}})), 0);
    ASSERT_EQ(Create(other, FileDef(4, 0, 1, {{1, 4, rm::kfBinary}})), 0);
    PGconn* c = PQconnectdb(TestServerConnection().toUtf8().constData());
    ASSERT_EQ(PQstatus(c), CONNECTION_OK) << PQerrorMessage(c);
    const std::string schema = SchemaOfFile(c, full);
    ASSERT_FALSE(schema.empty());
    PGresult* t = PQexec(c, ("CREATE FUNCTION " + schema + ".refuse() RETURNS trigger LANGUAGE plpgsql AS"
                             " $$BEGIN RAISE EXCEPTION 'full' USING ERRCODE = 'disk_full'; END$$;"
                             " CREATE TRIGGER refuse BEFORE INSERT ON " + schema + "." + k.table +
                             " FOR EACH ROW WHEN (NEW.rid > 3000) EXECUTE FUNCTION " + schema + ".refuse()").c_str());
    ASSERT_EQ(PQresultStatus(t), PGRES_COMMAND_OK) << PQerrorMessage(c);
    PQclear(t);
    PQfinish(c);
    Block ff, fo;
    ASSERT_EQ(ff.Open(full), 0);
    ASSERT_EQ(fo.Open(other), 0);
    ASSERT_EQ(Transaction(rm::opBeginTransaction), 0);
    for (int32_t id = 1; id < 4096; ++id) ASSERT_EQ(ff.Insert(Id(id)), 0);
    EXPECT_EQ(ff.Insert(Id(4096)), k.sendingInsert);  // the batch's last record sends it
    EXPECT_EQ(fo.Insert(Id(1)), rm::stDiskFull);
    EXPECT_EQ(Transaction(rm::opEndTransaction), rm::stDiskFull);
    EXPECT_EQ(Ids(ff), (std::vector<int32_t>{}));
    EXPECT_EQ(Ids(fo), (std::vector<int32_t>{}));
  }
}

// A walk that takes its next batch asked ahead after a pause does not serve a record another
// workstation deleted during the pause. The pause lasts until the delete's notification has come
// in on this process's connection (it waits there behind the batch asked ahead, or alone), so the
// walk has it at hand, whatever the machine's load.
TEST_F(RecordManagerServer, WalkTakingABatchAskedAheadSeesADeleteMadeMeanwhile) {
  if (TestServerSocket().isEmpty()) GTEST_SKIP() << kNoTestServer;
  ASSERT_TRUE(rm::SetServerFolder(QDir::tempPath(), TestServerConnection()));
  const std::string name = Path("pausedwalk.dat");
  ASSERT_EQ(Create(name, FileDef(4, 0, 1, {{1, 4, rm::kfBinary}})), 0);
  Block f;
  ASSERT_EQ(f.Open(name), 0);
  ASSERT_EQ(Transaction(rm::opBeginTransaction), 0);
  for (int32_t id = 1; id <= 400; ++id) ASSERT_EQ(f.Insert(Id(id)), 0);
  ASSERT_EQ(Transaction(rm::opEndTransaction), 0);
  PGconn* c = PQconnectdb(TestServerConnection().toUtf8().constData());
  ASSERT_EQ(PQstatus(c), CONNECTION_OK) << PQerrorMessage(c);
  const std::string schema = SchemaOfFile(c, name);
  PGresult* o = PQexec(c, ("SELECT '" + schema + "'::regnamespace::oid").c_str());
  ASSERT_EQ(PQntuples(o), 1) << PQerrorMessage(c);
  const std::string notification = std::string("talu_rm") + '\0' + 'd' + PQgetvalue(o, 0, 0) + '\0';
  PQclear(o);
  // Whether the notification waits unread on one of this process's connections to the server.
  auto notificationArrived = [&] {
    const std::string prefix = TestServerSocket().toStdString() + "/";
    for (int fd = 0; fd < 1024; ++fd) {
      sockaddr_un peer{};
      socklen_t size = sizeof peer;
      if (fd == PQsocket(c) || getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &size) != 0 ||
          peer.sun_family != AF_UNIX || std::strncmp(peer.sun_path, prefix.c_str(), prefix.size()) != 0)
        continue;
      std::string waiting(1 << 20, '\0');
      const ssize_t n = recv(fd, waiting.data(), waiting.size(), MSG_PEEK | MSG_DONTWAIT);
      if (n > 0 && waiting.substr(0, size_t(n)).find(notification) != std::string::npos) return true;
    }
    return false;
  };
  for (int round = 0; round < 5; ++round) {
    // Rows 1..58: the batches grow to 64 rows; the 58th row's call asks for the next 128 ahead.
    ASSERT_EQ(f.Op(rm::opGetFirst, 0), 0);
    for (int i = 0; i < 57; ++i) ASSERT_EQ(f.Op(rm::opGetNext, 0), 0);
    // The rest of the 64 at once, then a pause in which another workstation deletes the next one.
    for (int i = 0; i < 63; ++i) ASSERT_EQ(f.Op(rm::opGetNext, 0), 0);
    int32_t last;
    std::memcpy(&last, f.data.data(), 4);
    ASSERT_EQ(last, 121);  // the records deleted in earlier rounds come after it
    const std::string next = std::to_string(122 + round);
    PGresult* d = PQexec(c, ("BEGIN; " + TakeWriteLock(schema) + " DELETE FROM " + schema + ".rm_keys WHERE rid=(SELECT rid FROM " + schema +
                             ".rm_records WHERE get_byte(data,0)+256*get_byte(data,1)=" + next + ");"
                             " DELETE FROM " + schema + ".rm_records WHERE get_byte(data,0)+256*get_byte(data,1)=" +
                             next + "; SELECT pg_notify('talu_rm', 'd' || '" + schema + "'::regnamespace::oid); COMMIT")
                                .c_str());
    ASSERT_EQ(PQresultStatus(d), PGRES_COMMAND_OK) << PQerrorMessage(c);
    PQclear(d);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    do {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    } while (!notificationArrived() && std::chrono::steady_clock::now() < deadline);
    ASSERT_TRUE(notificationArrived()) << "round " << round;
    ASSERT_EQ(f.Op(rm::opGetNext, 0), 0);
    int32_t got;
    std::memcpy(&got, f.data.data(), 4);
    EXPECT_EQ(got, 123 + round) << "round " << round;
  }
  PQfinish(c);
}

namespace {

// The names of the unique indexes the server keeps over the key entries of a file, sorted.
std::vector<std::string> UniqueIndexes(PGconn* c, const std::string& schema) {
  std::vector<std::string> names;
  PGresult* r = PQexec(c, ("SELECT relname FROM pg_class WHERE relnamespace='" + schema +
                           "'::regnamespace AND relkind='i' AND relname LIKE 'rm\\_keys\\_unique\\_%' ORDER BY relname")
                              .c_str());
  EXPECT_EQ(PQresultStatus(r), PGRES_TUPLES_OK) << PQerrorMessage(c);
  for (int i = 0; i < PQntuples(r); ++i) names.emplace_back(PQgetvalue(r, i, 0));
  PQclear(r);
  return names;
}

// A statement of a writer past the record manager; its SQL state ("" when it went through).
std::string Outside(PGconn* c, const std::string& sql) {
  PGresult* r = PQexec(c, sql.c_str());
  const char* state = PQresultErrorField(r, PG_DIAG_SQLSTATE);
  std::string out = PQresultStatus(r) == PGRES_COMMAND_OK ? "" : state ? state : "?";
  PQclear(r);
  return out;
}

}  // namespace

// Unique keys have unique indexes on the server: a writer past the record manager cannot store a
// unique value twice, while a key with duplicates takes it. They follow the key list (create and
// drop index, renumbered keys), and a file made before them gets them at its next open, once,
// and reads the same.
TEST_F(RecordManagerServer, UniqueKeysAreUniqueOnTheServerToo) {
  if (TestServerSocket().isEmpty()) GTEST_SKIP() << kNoTestServer;
  ASSERT_TRUE(rm::SetServerFolder(QDir::tempPath(), TestServerConnection()));
  const std::string name = Path("unique.dat");
  // Key 0 unique (bytes 1-4), key 1 with duplicates (5-8), key 2 unique (9-12).
  ASSERT_EQ(Create(name, FileDef(12, 0, 3,
                                 {{1, 4, rm::kfBinary, 0, 0, 0},
                                  {5, 4, rm::kfBinary | rm::kfDuplicates, 0, 0, 1},
                                  {9, 4, rm::kfBinary, 0, 0, 2}})),
            0);
  auto rec = [](int32_t a, int32_t b, int32_t c) {
    std::vector<uint8_t> r(12);
    std::memcpy(r.data(), &a, 4);
    std::memcpy(r.data() + 4, &b, 4);
    std::memcpy(r.data() + 8, &c, 4);
    return r;
  };
  Block f;
  ASSERT_EQ(f.Open(name), 0);
  ASSERT_EQ(f.Insert(rec(1, 5, 100)), 0);
  ASSERT_EQ(f.Insert(rec(2, 5, 200)), 0);
  PGconn* c = PQconnectdb(TestServerConnection().toUtf8().constData());
  ASSERT_EQ(PQstatus(c), CONNECTION_OK) << PQerrorMessage(c);
  const std::string schema = SchemaOfFile(c, name);
  ASSERT_FALSE(schema.empty());
  EXPECT_EQ(UniqueIndexes(c, schema), (std::vector<std::string>{"rm_keys_unique_0", "rm_keys_unique_2"}));
  // A second entry of an existing value, as another writer would store it.
  auto copy = [&](int keyNo) {
    const std::string state = Outside(c, "BEGIN; " + TakeWriteLock(schema) + " INSERT INTO " + schema + ".rm_keys SELECT keyno, k, rid + 1000, data"
                                         " FROM " + schema + ".rm_keys WHERE keyno=" + std::to_string(keyNo) + " LIMIT 1");
    Outside(c, "ROLLBACK");
    return state;
  };
  EXPECT_EQ(copy(0), "23505");
  EXPECT_EQ(copy(1), "");
  EXPECT_EQ(copy(2), "23505");

  // Key 3 added unique; key 1 dropped with renumbering: keys 2 and 3 become 1 and 2.
  uint8_t seg[16] = {};
  seg[0] = 9;  // at byte 9
  seg[2] = 4;
  seg[4] = rm::kfBinary;
  f.len = sizeof seg;
  ASSERT_EQ(rm::Call(rm::opCreateIndex, f.pb, seg, &f.len, nullptr, 255, static_cast<int8_t>(rm::kExplicitKeyNumber + 3)), 0);
  EXPECT_EQ(UniqueIndexes(c, schema),
            (std::vector<std::string>{"rm_keys_unique_0", "rm_keys_unique_2", "rm_keys_unique_3"}));
  f.len = 0;
  ASSERT_EQ(rm::Call(rm::opDropIndex, f.pb, nullptr, &f.len, nullptr, 255, 1), 0);
  EXPECT_EQ(UniqueIndexes(c, schema),
            (std::vector<std::string>{"rm_keys_unique_0", "rm_keys_unique_1", "rm_keys_unique_2"}));
  EXPECT_EQ(copy(1), "23505");
  ASSERT_EQ(f.Close(), 0);

  // As files were made before: no unique indexes, and one of a name no key has.
  for (const auto& index : UniqueIndexes(c, schema)) ASSERT_EQ(Outside(c, "DROP INDEX " + schema + "." + index), "");
  ASSERT_EQ(Outside(c, "CREATE INDEX rm_keys_unique_7 ON " + schema + ".rm_keys (k) WHERE keyno=7"), "");
  ASSERT_EQ(f.Open(name), 0);
  EXPECT_EQ(UniqueIndexes(c, schema),
            (std::vector<std::string>{"rm_keys_unique_0", "rm_keys_unique_1", "rm_keys_unique_2"}));
  EXPECT_EQ(Ids(f), (std::vector<int32_t>{1, 2}));
  f.SetKey(int32_t{200});
  ASSERT_EQ(f.Op(rm::opGetEqual, 1), 0);
  EXPECT_EQ(std::vector<uint8_t>(f.data.begin(), f.data.begin() + f.len), rec(2, 5, 200));
  EXPECT_EQ(f.Insert(rec(3, 5, 200)), rm::stDuplicateKey);
  ASSERT_EQ(f.Insert(rec(3, 5, 300)), 0);
  PQfinish(c);
}

// A transaction of any size on a server with its default settings: inserts and then an update of
// each of those records in one transaction, four times as many records as the server's shared lock
// table has places (max_locks_per_transaction times the connections and prepared transactions; a
// session's locks past that fill the table, which then answers "out of shared memory"). A record
// written in a transaction stays locked by its row, which takes no place in that table. All of it
// is stored.
TEST_F(RecordManagerServer, LargeTransactionOnADefaultServer) {
  if (TestServerSocket().isEmpty()) GTEST_SKIP() << kNoTestServer;
  ASSERT_TRUE(rm::SetServerFolder(files.path(), TestServerConnection()));
  PGconn* c = PQconnectdb(TestServerConnection().toUtf8().constData());
  ASSERT_EQ(QueryValue(c, "SHOW max_locks_per_transaction"), "64");  // the default
  const int32_t places = 64 * (std::stoi(QueryValue(c, "SHOW max_connections")) +
                               std::stoi(QueryValue(c, "SHOW max_prepared_transactions")));
  PQfinish(c);
  const std::string name = Path("large.dat");
  ASSERT_EQ(Create(name, FileDef(8, 0, 1, {{1, 4, rm::kfExtendedType, rm::ktInteger}})), 0);
  Block f;
  ASSERT_EQ(f.Open(name), 0);
  const int32_t records = 4 * places;
  std::vector<uint8_t> r(8, 0);
  ASSERT_EQ(Transaction(rm::opBeginTransaction), 0);
  for (int32_t id = 0; id < records; ++id) {
    std::memcpy(r.data(), &id, 4);
    ASSERT_EQ(f.Insert(r), 0) << id;
  }
  int32_t updated = 0;
  for (int16_t s = f.Op(rm::opGetFirst, 0); s != rm::stEndOfFile; s = f.Op(rm::opGetNext, 0)) {
    ASSERT_EQ(s, 0) << rm::LastServerMessage().toStdString();
    std::vector<uint8_t> rec(f.data.begin(), f.data.begin() + 8);
    rec[4] = 1;
    ASSERT_EQ(f.Update(rec), 0) << updated << " " << rm::LastServerMessage().toStdString();
    ++updated;
  }
  EXPECT_EQ(updated, records);
  ASSERT_EQ(Transaction(rm::opEndTransaction), 0) << rm::LastServerMessage().toStdString();
  int32_t seen = 0, marked = 0;
  for (int16_t s = f.Op(rm::opGetFirst, 0); s == 0; s = f.Op(rm::opGetNext, 0)) {
    ++seen;
    marked += f.data[4] == 1;
  }
  EXPECT_EQ(seen, records);
  EXPECT_EQ(marked, records);
}
