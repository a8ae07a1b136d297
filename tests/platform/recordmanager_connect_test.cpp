// How the engine connects to a server: the setting in both of libpq's forms, TLS over TCP unless
// the setting says otherwise, keepalives and timeouts on the connection, and bounded waits for a
// server that does not answer (a listener that never answers, a stopped server process).
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/recordmanager/folderchecks.h"
#include "platform/recordmanager/foldercopy.h"
#include "platform/recordmanager/recordmanager.h"
#include "platform/recordmanager/serverconnect.h"
#include "platform/recordmanager/serverfolders.h"
#include "platform/registry.h"
#include "rmengines.h"
#include "rmtesthelpers.h"

using namespace rmtest;
namespace rm = platform::recordmanager;
using Clock = std::chrono::steady_clock;

namespace {

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

std::string Value(PGconn* c, const std::string& sql) { return QueryValue(c, sql); }

int SocketOption(PGconn* c, int level, int name) {
  int v = -1;
  socklen_t n = sizeof v;
  if (::getsockopt(PQsocket(c), level, name, &v, &n) != 0) return -1;
  return v;
}

// The short bound of the tests of a server that does not answer, set only where the wait is
// meant to run out: far below the default, far above a loaded machine's delays.
constexpr std::chrono::milliseconds kBound{2000};
// What "returned within the bound" means here: well below the default bound, generous for a
// sanitized build on a loaded machine.
constexpr auto kWellBelow = std::chrono::seconds(15);
// What "at once" means here: no wait for a server (generous for a loaded machine).
constexpr auto kAtOnce = std::chrono::milliseconds(1500);

class ServerConnection : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(settings.isValid());
    platform::tRegistry::SetStorageFile(settings.filePath("registry.txt"));
    Transaction(rm::opReset);
  }
  void TearDown() override {
    Transaction(rm::opStop);
    rm::SetServerWaitBound({});
  }
  // The test server's TCP listener (TLS only), or skipped.
  bool Tcp() {
    port = Env("TALU_PGTEST_TCP_PORT");
    root = Env("TALU_PGTEST_ROOTCERT");
    return !TestServerSocket().isEmpty() && !port.empty() && !root.empty();
  }
  QTemporaryDir settings;
  std::string port, root;
};

}  // namespace

// Whether a setting reaches its server over TCP and lets it go unencrypted, in both forms.
TEST_F(ServerConnection, UnencryptedSettingsAreTold) {
  const struct {
    const char* setting;
    bool tcp, unencrypted;
  } cases[] = {
      {"host=/run/postgresql dbname=x", false, false},
      {"host=/run/postgresql dbname=x sslmode=disable", false, false},  // a socket needs no TLS
      {"host=db.example dbname=x", true, false},                        // the engine asks for TLS
      {"host=db.example dbname=x sslmode=verify-full", true, false},
      {"host=db.example dbname=x sslmode=disable", true, true},
      {"host=db.example dbname=x sslmode=allow", true, true},
      {"hostaddr=10.0.0.1 dbname=x sslmode=prefer", true, true},
      {"host=/run/postgresql,db.example dbname=x sslmode=prefer", true, true},
      {"postgresql://db.example/x", true, false},
      {"postgresql://db.example/x?sslmode=disable", true, true},
      {"postgresql:///x?host=/run/postgresql&sslmode=disable", false, false},
      {"host='unclosed", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.setting);
    EXPECT_EQ(rm::ConnectionUsesTcp(QString::fromLatin1(c.setting)), c.tcp);
    EXPECT_EQ(rm::ConnectionUnencrypted(QString::fromLatin1(c.setting)), c.unencrypted);
  }
}

// Over TCP without an sslmode of its own the engine's connection is encrypted (pg_stat_ssl),
// in the keyword form and the URI form; an sslmode the setting names holds (verify-full passes,
// disable is refused by a server that takes only TLS). The keepalives, the user timeout and the
// statement timeout are on the connection, and the session carries the process's name.
TEST_F(ServerConnection, BothFormsOverTcpAreEncryptedAndBounded) {
  if (!Tcp()) GTEST_SKIP() << kNoTestServer;
  rm::SetServerWaitBound(kBound);  // read back below
  const std::string settingsToTry[] = {
      "host=127.0.0.1 port=" + port + " dbname=talu_test user=talu_ws1",
      "postgresql://talu_ws1@127.0.0.1:" + port + "/talu_test",
      "host=localhost port=" + port + " dbname=talu_test user=talu_ws1 sslmode=verify-full sslrootcert='" + root + "'",
      "postgresql://talu_ws1@localhost:" + port + "/talu_test?sslmode=verify-full&sslrootcert=" + root,
  };
  for (const std::string& setting : settingsToTry) {
    SCOPED_TRACE(setting);
    PGconn* c = rm::ConnectToServer(setting);
    ASSERT_EQ(PQstatus(c), CONNECTION_OK) << PQerrorMessage(c);
    EXPECT_EQ(Value(c, "SELECT ssl FROM pg_stat_ssl WHERE pid = pg_backend_pid()"), "t");
    EXPECT_EQ(Value(c, "SELECT current_user"), "talu_ws1");
    EXPECT_EQ(Value(c, "SELECT current_database()"), "talu_test");
    EXPECT_EQ(Value(c, "SELECT setting FROM pg_settings WHERE name = 'statement_timeout'"), "2000");
    EXPECT_EQ(Value(c, "SHOW application_name"), "talu/" + std::to_string(::getpid()));
    EXPECT_EQ(SocketOption(c, SOL_SOCKET, SO_KEEPALIVE), 1);
    EXPECT_EQ(SocketOption(c, IPPROTO_TCP, TCP_KEEPIDLE), 10);
    EXPECT_EQ(SocketOption(c, IPPROTO_TCP, TCP_KEEPINTVL), 3);
    EXPECT_EQ(SocketOption(c, IPPROTO_TCP, TCP_KEEPCNT), 3);
    EXPECT_EQ(SocketOption(c, IPPROTO_TCP, TCP_USER_TIMEOUT), 2000);
    PQfinish(c);
  }
  // The setting's own parameters hold over the engine's: its sslmode, its options beside the
  // engine's statement timeout, its own timeout.
  PGconn* plain = rm::ConnectToServer("host=127.0.0.1 port=" + port + " dbname=talu_test user=talu_ws1 sslmode=disable");
  EXPECT_NE(PQstatus(plain), CONNECTION_OK);
  EXPECT_NE(std::string(PQerrorMessage(plain)).find("no encryption"), std::string::npos) << PQerrorMessage(plain);
  PQfinish(plain);
  PGconn* own = rm::ConnectToServer("postgresql://talu_ws1@127.0.0.1:" + port +
                                    "/talu_test?options=-c%20work_mem%3D5MB&tcp_user_timeout=7000");
  ASSERT_EQ(PQstatus(own), CONNECTION_OK) << PQerrorMessage(own);
  EXPECT_EQ(Value(own, "SHOW work_mem"), "5MB");
  EXPECT_EQ(Value(own, "SELECT setting FROM pg_settings WHERE name = 'statement_timeout'"), "2000");
  EXPECT_EQ(SocketOption(own, IPPROTO_TCP, TCP_USER_TIMEOUT), 7000);
  PQfinish(own);
}

// The engine keeps a file on a server whose setting is a URI (once its text was appended to).
TEST_F(ServerConnection, EngineUsesASettingInUriForm) {
  if (!Tcp()) GTEST_SKIP() << kNoTestServer;
  PrivateServerFolder files;
  ASSERT_TRUE(rm::SetServerFolder(files.Folder(), QString::fromStdString("postgresql://talu_owner@127.0.0.1:" + port +
                                                                         "/talu_test?application_name=uri-form")));
  const std::string name = files.File("uri.dat");
  ASSERT_EQ(Create(name, FileDef(4, 0, 1, {{1, 4, rm::kfExtendedType, rm::ktInteger}})), 0)
      << rm::LastServerMessage().toStdString();
  Block f;
  ASSERT_EQ(f.Open(name), 0) << rm::LastServerMessage().toStdString();
  ASSERT_EQ(f.Insert({7, 0, 0, 0}), 0);
  EXPECT_EQ(f.RecordCount(), 1u);
  PGconn* look = PQconnectdb(TestServerConnection().toUtf8().constData());
  EXPECT_EQ(Value(look, "SELECT ssl FROM pg_stat_ssl JOIN pg_stat_activity USING (pid)"
                        " WHERE application_name = 'uri-form'"),
            "t");
  PQfinish(look);
}

// A server that takes the connection and never answers, at one address and at two (two hosts
// configured): the first call answers that the record manager is inactive within one bound
// (whatever the number of addresses), naming the server; a later call answers at once, without
// a new try, until a bound has passed; a local file never waits for it; stop returns at once.
TEST_F(ServerConnection, AListenerThatNeverAnswers) {
  const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  ASSERT_EQ(::listen(listener, 8), 0);
  socklen_t n = sizeof a;
  ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &n), 0);
  const QString port = QString::number(ntohs(a.sin_port));
  const QString settingsToTry[] = {QStringLiteral("host=127.0.0.1 port=%1 dbname=x user=y").arg(port),
                                   QStringLiteral("host=127.0.0.1,127.0.0.1 port=%1,%1 dbname=x user=y").arg(port)};
  for (const QString& setting : settingsToTry) {
    SCOPED_TRACE(setting.toStdString());
    PrivateServerFolder files;
    ASSERT_TRUE(rm::SetServerFolder(files.Folder(), setting));
    QTemporaryDir local;
    const std::string localName = local.filePath("local.dat").toStdString();
    rm::SetServerWaitBound(kBound);
    auto start = Clock::now();
    Block f;
    EXPECT_EQ(f.Open(files.File("never.dat")), rm::stInactive);
    EXPECT_LT(Clock::now() - start, kBound + std::chrono::seconds(2));
    EXPECT_TRUE(rm::LastServerMessage().contains(QStringLiteral("127.0.0.1:") + port)) << rm::LastServerMessage().toStdString();
    start = Clock::now();
    EXPECT_EQ(f.Open(files.File("never.dat")), rm::stInactive);
    EXPECT_EQ(Create(files.File("never.dat"), FileDef(4, 0, 1, {{1, 4, rm::kfBinary}})), rm::stInactive);
    EXPECT_LT(Clock::now() - start, kAtOnce);
    EXPECT_TRUE(rm::LastServerMessage().contains(QStringLiteral("127.0.0.1:") + port)) << rm::LastServerMessage().toStdString();
    // After a start, a local file is used at once; the version call (the program's first) tries
    // the configured servers for their markers: one bound.
    Transaction(rm::opStop);
    start = Clock::now();
    EXPECT_EQ(Create(localName, FileDef(4, 0, 1, {{1, 4, rm::kfBinary}})), 0);
    Block l;
    EXPECT_EQ(l.Open(localName), 0);
    EXPECT_EQ(l.Insert({1, 0, 0, 0}), 0);
    EXPECT_EQ(l.Close(), 0);
    EXPECT_LT(Clock::now() - start, kAtOnce);
    start = Clock::now();
    uint8_t v[5];
    uint32_t len = 5;
    uint8_t pb[128] = {};
    EXPECT_EQ(rm::Call(rm::opVersion, pb, v, &len, nullptr, 255, 0), 0);
    EXPECT_EQ(f.Open(files.File("never.dat")), rm::stInactive);
    EXPECT_LT(Clock::now() - start, kBound + std::chrono::seconds(2));
    start = Clock::now();
    Transaction(rm::opStop);
    EXPECT_LT(Clock::now() - start, kAtOnce);
    rm::RemoveServerFolder(files.Folder());
  }
  ::close(listener);
}

namespace {

// Stops a server process for the time of a test; it goes on at the end, whatever happens.
struct Stopped {
  pid_t pid;
  explicit Stopped(pid_t p) : pid(p) { EXPECT_EQ(::kill(pid, SIGSTOP), 0); }
  ~Stopped() { ::kill(pid, SIGCONT); }
};

// The server process serving this process's engine on the superuser's setting (its other
// connections, left by earlier tests of this process, log in as other roles).
pid_t EngineBackend() {
  PGconn* c = PQconnectdb(TestServerConnection().toUtf8().constData());
  const std::string pid = Value(c, "SELECT pid FROM pg_stat_activity WHERE application_name = 'talu/" +
                                       std::to_string(::getpid()) +
                                       "' AND usename = 'postgres' ORDER BY backend_start DESC LIMIT 1");
  PQfinish(c);
  return static_cast<pid_t>(std::atoi(pid.c_str()));
}

}  // namespace

// The server process of the engine's session stopped (as a lost network looks to the client,
// and what keepalives cannot find: the server's system still answers for it): a read returns
// status 20 within the bound, naming the server; closing and ending the engine do not wait on it.
// A close that is the first call after the stop is bounded as well.
TEST_F(ServerConnection, AStoppedServerProcess) {
  if (TestServerSocket().isEmpty()) GTEST_SKIP() << kNoTestServer;
  PrivateServerFolder files;
  ASSERT_TRUE(rm::SetServerFolder(files.Folder(), TestServerConnection()));
  const std::string name = files.File("stopped.dat");
  ASSERT_EQ(Create(name, FileDef(4, 0, 1, {{1, 4, rm::kfExtendedType, rm::ktInteger}})), 0);
  Block a, b;
  ASSERT_EQ(a.Open(name), 0);
  ASSERT_EQ(b.Open(name), 0);
  ASSERT_EQ(a.Insert({1, 0, 0, 0}), 0);
  {
    const pid_t backend = EngineBackend();
    ASSERT_GT(backend, 0);
    rm::SetServerWaitBound(kBound);
    Stopped stop(backend);
    auto start = Clock::now();
    b.SetKey(int32_t{1});
    EXPECT_EQ(b.Op(rm::opGetEqual, 0), rm::stInactive);
    EXPECT_LT(Clock::now() - start, kWellBelow);
    EXPECT_TRUE(rm::LastServerMessage().contains(QStringLiteral("antwortet nicht"))) << rm::LastServerMessage().toStdString();
    EXPECT_TRUE(rm::LastServerMessage().contains(TestServerSocket())) << rm::LastServerMessage().toStdString();
    // Given up: the calls after it answer at once, so do close, reset and stop.
    start = Clock::now();
    EXPECT_EQ(a.Op(rm::opGetFirst, 0), rm::stInactive);
    EXPECT_TRUE(rm::LastServerMessage().contains(QStringLiteral("antwortet nicht"))) << rm::LastServerMessage().toStdString();
    a.Close();
    b.Close();
    Transaction(rm::opReset);
    Transaction(rm::opStop);
    EXPECT_LT(Clock::now() - start, kAtOnce);
  }
  // A new session: its process stopped before the close, which is the first call to meet it. A
  // close needs no whole bound (giving the server up ends the session and its locks with it): it
  // returns after a few seconds under the default bound of 20 s.
  rm::SetServerWaitBound({});
  ASSERT_EQ(a.Open(name), 0) << rm::LastServerMessage().toStdString();
  {
    const pid_t backend = EngineBackend();
    ASSERT_GT(backend, 0);
    Stopped stop(backend);
    const auto start = Clock::now();
    a.Close();
    Transaction(rm::opStop);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(8));
  }
}

// A host list whose first address takes the connection and never answers, the second the test
// server: the open answers 0 within the bound (the next address is begun after its share of the
// bound, at most 3 s), under a short bound and under the default one.
TEST_F(ServerConnection, AMuteFirstAddressLeavesTheSecondReachable) {
  if (!Tcp()) GTEST_SKIP() << kNoTestServer;
  const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  ASSERT_EQ(::listen(listener, 8), 0);
  socklen_t n = sizeof a;
  ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &n), 0);
  const std::string mute = std::to_string(ntohs(a.sin_port));
  const std::string setting = "host=127.0.0.1,localhost port=" + mute + "," + port +
                              " dbname=talu_test user=talu_owner sslmode=verify-full sslrootcert='" + root + "'";
  for (const std::chrono::milliseconds bound : {kBound, std::chrono::milliseconds(20000)}) {
    SCOPED_TRACE(bound.count());
    rm::SetServerWaitBound(bound);
    auto start = Clock::now();
    PGconn* c = rm::ConnectToServer(setting);
    EXPECT_EQ(PQstatus(c), CONNECTION_OK) << PQerrorMessage(c);
    EXPECT_LT(Clock::now() - start, bound);
    EXPECT_EQ(Value(c, "SELECT ssl FROM pg_stat_ssl WHERE pid = pg_backend_pid()"), "t");
    PQfinish(c);
    PrivateServerFolder files;
    ASSERT_TRUE(rm::SetServerFolder(files.Folder(), QString::fromStdString(setting)));
    start = Clock::now();
    const std::string name = files.File("second.dat");
    ASSERT_EQ(Create(name, FileDef(4, 0, 1, {{1, 4, rm::kfExtendedType, rm::ktInteger}})), 0)
        << rm::LastServerMessage().toStdString();
    EXPECT_LT(Clock::now() - start, bound);
    Block f;
    EXPECT_EQ(f.Open(name), 0) << rm::LastServerMessage().toStdString();
    f.Close();
    Transaction(rm::opStop);
    rm::RemoveServerFolder(files.Folder());
  }
  ::close(listener);
}

// A refused password: the server's own words and the server's name reach the message, the
// password never does (it comes from the password file, never from the setting).
TEST_F(ServerConnection, ARefusedPasswordIsToldWithTheServer) {
  if (!Tcp()) GTEST_SKIP() << kNoTestServer;
  QTemporaryDir home;
  const QString passfile = home.filePath("pgpass");
  const std::string secret = "Falsch-und-geheim-42";
  {
    QFile f(passfile);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QStringLiteral("*:*:*:talu_password:%1\n").arg(QString::fromStdString(secret)).toUtf8());
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
  }
  const std::string before = Env("PGPASSFILE");
  ::setenv("PGPASSFILE", passfile.toUtf8().constData(), 1);
  PrivateServerFolder files;
  ASSERT_TRUE(rm::SetServerFolder(files.Folder(), QString::fromStdString("host=127.0.0.1 port=" + port +
                                                                         " dbname=talu_test user=talu_password")));
  Block f;
  EXPECT_EQ(f.Open(files.File("any.dat")), rm::stInactive);
  const QString message = rm::LastServerMessage();
  if (before.empty()) ::unsetenv("PGPASSFILE");
  else ::setenv("PGPASSFILE", before.c_str(), 1);
  EXPECT_TRUE(message.contains(QStringLiteral("password authentication failed"))) << message.toStdString();
  EXPECT_TRUE(message.contains(QStringLiteral("127.0.0.1:") + QString::fromStdString(port))) << message.toStdString();
  EXPECT_FALSE(message.contains(QString::fromStdString(secret))) << message.toStdString();
}

// The server process stopped while a transaction's inserts go to it in batches over the Unix
// socket (large records, so a batch fills the socket): the call that meets it answers 20 within
// the bound (no write waits without one), the transaction has failed, and its end and the stop
// answer at once.
TEST_F(ServerConnection, AServerProcessStoppedDuringABatchOfInserts) {
  if (TestServerSocket().isEmpty()) GTEST_SKIP() << kNoTestServer;
  PrivateServerFolder files;
  ASSERT_TRUE(rm::SetServerFolder(files.Folder(), TestServerConnection()));
  const std::string name = files.File("batch.dat");
  ASSERT_EQ(Create(name, FileDef(4000, 0, 1, {{1, 4, rm::kfExtendedType, rm::ktInteger}})), 0);
  Block f;
  ASSERT_EQ(f.Open(name), 0);
  std::vector<uint8_t> r(4000, 0x5a);
  auto insert = [&](int32_t id) {
    std::memcpy(r.data(), &id, 4);
    return f.Insert(r);
  };
  ASSERT_EQ(Transaction(rm::opBeginTransaction), 0);
  int32_t id = 0;
  for (; id < 1500; ++id) ASSERT_EQ(insert(id), 0);  // one batch (4 MB) sent, the next filling
  const pid_t backend = EngineBackend();
  ASSERT_GT(backend, 0);
  rm::SetServerWaitBound(kBound);
  Stopped stop(backend);
  int16_t s = 0;
  auto slowest = Clock::duration::zero();
  for (; s == 0 && id < 6000; ++id) {
    const auto start = Clock::now();
    s = insert(id);
    slowest = std::max(slowest, Clock::now() - start);
  }
  EXPECT_EQ(s, rm::stInactive);
  EXPECT_LT(slowest, kBound + std::chrono::seconds(2));
  const auto start = Clock::now();
  EXPECT_EQ(insert(id), rm::stInactive);
  EXPECT_EQ(Transaction(rm::opEndTransaction), rm::stInactive);
  f.Close();
  Transaction(rm::opStop);
  EXPECT_LT(Clock::now() - start, kAtOnce);
}

namespace {

// The settings of two folders and which of them is refused, with the message naming both.
void ExpectSecondRefused(const QString& first, const QString& second, const std::string& fileInSecond) {
  Block f;
  EXPECT_EQ(f.Open(fileInSecond), rm::stPermission);
  const QString message = rm::LastServerMessage();
  EXPECT_TRUE(message.contains(first) && message.contains(second) && message.contains(QStringLiteral("/talu_test")) &&
              message.contains(QStringLiteral("eine eigene Datenbank")))
      << message.toStdString();
  EXPECT_EQ(Create(fileInSecond, FileDef(4, 0, 1, {{1, 4, rm::kfExtendedType, rm::ktInteger}})), rm::stPermission);
  EXPECT_FALSE(rm::IsRecordManagerFile(fileInSecond));
}

}  // namespace

// Two folders whose settings reach one database however they are written: the socket folder
// against the same with the port written "05432", against a link to the socket folder, against
// the server's TCP address. The first folder (in stored order) keeps the database; the second is
// refused with the message naming both, whose words alone did not show it.
TEST_F(ServerConnection, OneDatabaseHoweverTheSettingIsWritten) {
  if (!Tcp()) GTEST_SKIP() << kNoTestServer;
  QTemporaryDir links;
  const QString link = links.filePath("sock");
  ASSERT_TRUE(QFile::link(TestServerSocket(), link));
  const struct {
    const char* what;
    QString second;
  } cases[] = {
      {"port 05432", QStringLiteral("host='%1' port=05432 dbname=talu_test user=postgres").arg(TestServerSocket())},
      {"socket folder by a link", QStringLiteral("host='%1' port=5432 dbname=talu_test user=postgres").arg(link)},
      {"TCP by address",
       QString::fromStdString("hostaddr=127.0.0.1 port=" + port + " dbname=talu_test user=postgres sslmode=require")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Their words name two databases: only the connections tell.
    const auto a = rm::DatabasesOf(TestServerConnection()), b = rm::DatabasesOf(c.second);
    ASSERT_TRUE(std::none_of(a.begin(), a.end(), [&](const std::string& d) { return std::find(b.begin(), b.end(), d) != b.end(); }));
    PrivateServerFolder stamm, kalk;
    ASSERT_TRUE(rm::SetServerFolder(stamm.Folder(), TestServerConnection()));
    ASSERT_TRUE(rm::SetServerFolder(kalk.Folder(), c.second));
    ASSERT_EQ(Create(stamm.File("share.dat"), FileDef(4, 0, 1, {{1, 4, rm::kfExtendedType, rm::ktInteger}})), 0)
        << rm::LastServerMessage().toStdString();
    ExpectSecondRefused(stamm.Folder(), kalk.Folder(), kalk.File("share.dat"));
    // A start decides it the same way, and its check names the second folder.
    Transaction(rm::opStop);
    uint8_t pb[128] = {}, version[5];
    uint32_t len = sizeof version;
    ASSERT_EQ(rm::Call(rm::opVersion, pb, version, &len, nullptr, 255, 0), 0);
    const QStringList problems = rm::CheckRecordManagerFolders({});
    ASSERT_EQ(problems.size(), 1) << problems.join(u'\n').toStdString();
    EXPECT_TRUE(problems[0].contains(kalk.Folder())) << problems[0].toStdString();
    ExpectSecondRefused(stamm.Folder(), kalk.Folder(), kalk.File("share.dat"));
    EXPECT_FALSE(QFile::exists(kalk.File("share.dat").c_str()));
    Block mine;
    EXPECT_EQ(mine.Open(stamm.File("share.dat")), 0) << rm::LastServerMessage().toStdString();
    mine.Close();
    Transaction(rm::opStop);
    rm::RemoveServerFolder(stamm.Folder());
    rm::RemoveServerFolder(kalk.Folder());
  }
  // Moving a folder onto its server finds it out too (a setting this process never connected).
  PrivateServerFolder stamm, kalk;
  ASSERT_TRUE(rm::SetServerFolder(stamm.Folder(), TestServerConnection()));
  ASSERT_EQ(Create(kalk.File("Stammdaten.dat"), FileDef(4, 0, 1, {{1, 4, rm::kfExtendedType, rm::ktInteger}})), 0);
  ASSERT_TRUE(rm::SetServerFolder(kalk.Folder(), QStringLiteral("host='%1' port=5432 dbname=talu_test user=postgres "
                                                                "application_name=moving").arg(link)));
  Transaction(rm::opStop);
  const rm::FolderCopy copy = rm::CopyFolderToServer(kalk.Folder());
  EXPECT_FALSE(copy.ok);
  EXPECT_TRUE(copy.report.join(u'\n').contains(QStringLiteral("eine eigene Datenbank"))) << copy.report.join(u'\n').toStdString();
}

// Settings through a service file, as libpq reads them: two services naming two databases serve
// two folders, each with its own files; a third service naming the first database again (by
// another port spelling) is refused.
TEST_F(ServerConnection, ServiceFileSettingsAreReadAsLibpqReadsThem) {
  if (TestServerSocket().isEmpty()) GTEST_SKIP() << kNoTestServer;
  PGconn* admin = PQconnectdb(TestServerConnection().toUtf8().constData());
  if (Value(admin, "SELECT count(*) FROM pg_database WHERE datname = 'talu_service_kalk'") == "0") {
    ASSERT_EQ(Value(admin, "CREATE DATABASE talu_service_kalk"), "");
  }
  PQfinish(admin);
  QTemporaryDir home;
  const QString serviceFile = home.filePath("pg_service.conf");
  {
    QFile f(serviceFile);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QStringLiteral("# the site's services\n[stamm]\nhost=%1\ndbname=talu_test\nuser=postgres\n\n"
                           "[kalk]\nhost=%1\ndbname=talu_service_kalk\nuser=postgres\n"
                           "[stamm-again]\nhost=%1\nport=05432\ndbname=talu_test\nuser=postgres\n")
                .arg(TestServerSocket())
                .toUtf8());
  }
  const std::string before = Env("PGSERVICEFILE");
  ::setenv("PGSERVICEFILE", serviceFile.toUtf8().constData(), 1);
  PrivateServerFolder stamm, kalk, again;
  ASSERT_TRUE(rm::SetServerFolder(stamm.Folder(), QStringLiteral("service=stamm")));
  ASSERT_TRUE(rm::SetServerFolder(kalk.Folder(), QStringLiteral("service=kalk")));
  ASSERT_TRUE(rm::SetServerFolder(again.Folder(), QStringLiteral("service=stamm-again")));
  // Their words, as libpq reads them: two databases; a service defined nowhere names none.
  const auto stammDb = rm::DatabasesOf(QStringLiteral("service=stamm"));
  const auto kalkDb = rm::DatabasesOf(QStringLiteral("service=kalk"));
  ASSERT_EQ(stammDb.size(), 1u);
  ASSERT_EQ(kalkDb.size(), 1u);
  EXPECT_NE(stammDb[0], kalkDb[0]);
  EXPECT_TRUE(kalkDb[0].ends_with("/talu_service_kalk")) << kalkDb[0];
  EXPECT_TRUE(rm::DatabasesOf(QStringLiteral("service=nowhere")).empty());
  const auto def = FileDef(4, 0, 1, {{1, 4, rm::kfExtendedType, rm::ktInteger}});
  int32_t id = 1;
  for (const PrivateServerFolder* folder : {&stamm, &kalk}) {
    const std::string name = folder->File("share.dat");
    ASSERT_EQ(Create(name, def), 0) << rm::LastServerMessage().toStdString();
    Block f;
    ASSERT_EQ(f.Open(name), 0) << rm::LastServerMessage().toStdString();
    std::vector<uint8_t> rec(4);
    std::memcpy(rec.data(), &id, 4);
    ASSERT_EQ(f.Insert(rec), 0);
    ++id;
  }
  // Each folder's file is in its own database.
  PGconn* kalkConnection = PQconnectdb("service=kalk");
  EXPECT_EQ(Value(kalkConnection, "SELECT current_database()"), "talu_service_kalk");
  PQfinish(kalkConnection);
  for (const auto& [folder, expected] : {std::pair{&stamm, 1}, std::pair{&kalk, 2}}) {
    Block f;
    ASSERT_EQ(f.Open(folder->File("share.dat")), 0) << rm::LastServerMessage().toStdString();
    ASSERT_EQ(f.Op(rm::opGetFirst, 0), 0);
    int32_t got = 0;
    std::memcpy(&got, f.data.data(), 4);
    EXPECT_EQ(got, expected);
    EXPECT_EQ(f.RecordCount(), 1u);
  }
  ExpectSecondRefused(stamm.Folder(), again.Folder(), again.File("share.dat"));
  Transaction(rm::opStop);
  if (before.empty()) ::unsetenv("PGSERVICEFILE");
  else ::setenv("PGSERVICEFILE", before.c_str(), 1);
}

// A lost network inside the client's transaction (the server process stopped: nothing answers):
// a close and the program's end (reset, then stop) each wait the close bound at most, under the
// default bound of 20 s; the transaction is lost.
TEST_F(ServerConnection, EndingInsideATransactionAfterALostNetworkWaitsTheCloseBoundAtMost) {
  if (TestServerSocket().isEmpty()) GTEST_SKIP() << kNoTestServer;
  PrivateServerFolder files;
  ASSERT_TRUE(rm::SetServerFolder(files.Folder(), TestServerConnection()));
  const std::string name = files.File("cut.dat");
  ASSERT_EQ(Create(name, FileDef(4, 0, 1, {{1, 4, rm::kfExtendedType, rm::ktInteger}})), 0);
  constexpr auto kCloseBoundAndSome = std::chrono::milliseconds(3000 + 1500);
  for (const bool closeFirst : {true, false}) {
    SCOPED_TRACE(closeFirst ? "close, then the end" : "the end");
    Block a;
    ASSERT_EQ(a.Open(name), 0) << rm::LastServerMessage().toStdString();
    ASSERT_EQ(Transaction(rm::opBeginTransaction), 0);
    ASSERT_EQ(a.Insert({1, 0, 0, 0}), 0);  // waits in the transaction's batch
    ASSERT_EQ(a.Op(rm::opGetFirst, 0), 0);  // the file is in the server's transaction
    const pid_t backend = EngineBackend();
    ASSERT_GT(backend, 0);
    {
      Stopped stop(backend);
      auto start = Clock::now();
      if (closeFirst) {
        a.Close();
        EXPECT_LT(Clock::now() - start, kCloseBoundAndSome);
        start = Clock::now();
      }
      Transaction(rm::opReset);
      Transaction(rm::opStop);
      EXPECT_LT(Clock::now() - start, kCloseBoundAndSome);
    }
    Block b;
    ASSERT_EQ(b.Open(name), 0) << rm::LastServerMessage().toStdString();
    EXPECT_EQ(b.RecordCount(), 0u);
    b.Close();
    Transaction(rm::opStop);
  }
}

// A connection that fails on every address tells each address's own reason: the first takes the
// connection and never answers, the second refuses the login (no password in the password file).
TEST_F(ServerConnection, EachAddressTellsItsOwnReason) {
  if (!Tcp()) GTEST_SKIP() << kNoTestServer;
  const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  ASSERT_EQ(::listen(listener, 8), 0);
  socklen_t n = sizeof a;
  ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &n), 0);
  const std::string mute = std::to_string(ntohs(a.sin_port));
  QTemporaryDir home;
  const QString passfile = home.filePath("pgpass");
  {
    QFile f(passfile);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
  }
  const std::string before = Env("PGPASSFILE");
  ::setenv("PGPASSFILE", passfile.toUtf8().constData(), 1);
  rm::SetServerWaitBound(kBound);
  PrivateServerFolder files;
  ASSERT_TRUE(rm::SetServerFolder(files.Folder(), QString::fromStdString("host=127.0.0.1,localhost port=" + mute + "," +
                                                                         port + " dbname=talu_test user=talu_password "
                                                                         "sslmode=verify-full sslrootcert='" + root + "'")));
  const auto start = Clock::now();
  Block f;
  EXPECT_EQ(f.Open(files.File("any.dat")), rm::stInactive);
  EXPECT_LT(Clock::now() - start, kBound + kAtOnce);
  const QString message = rm::LastServerMessage();
  if (before.empty()) ::unsetenv("PGPASSFILE");
  else ::setenv("PGPASSFILE", before.c_str(), 1);
  ::close(listener);
  EXPECT_TRUE(message.contains(QStringLiteral("keine Antwort")) && message.contains(QString::fromStdString(mute)))
      << message.toStdString();
  EXPECT_TRUE(message.contains(QStringLiteral("no password supplied")) && message.contains(QString::fromStdString(port)))
      << message.toStdString();
}

namespace {

// A listener on `address` that takes connections and never answers; its port.
struct MuteListener {
  int fd = -1;
  std::string port;
  explicit MuteListener(const char* address) {
    fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = ::inet_addr(address);
    socklen_t n = sizeof a;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 8) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n) != 0)
      return;
    port = std::to_string(ntohs(a.sin_port));
  }
  ~MuteListener() {
    if (fd >= 0) ::close(fd);
  }
};

// A port of `address` that refuses connections: one the system just gave out and took back.
std::string RefusingPort(const char* address) {
  const MuteListener once(address);
  return once.port;
}

}  // namespace

// A connection that fails on every address of its list: the message names the list (each host
// with its port, then the database), not the one address tried last or still silent, and each
// address's reason is on a line of its own that begins with that address: a refused port, an
// address that takes the connection and never answers, a name that is not found. The same for
// the engine's open and for the connection test of the settings dialog.
TEST_F(ServerConnection, EveryAddressFailingNamesTheListAndEachAddressItsReason) {
  const MuteListener mute("127.0.0.3");
  ASSERT_FALSE(mute.port.empty());
  const std::string refusing = RefusingPort("127.0.0.2");
  ASSERT_FALSE(refusing.empty());
  struct Address {
    std::string host, port;
    const char* reason;
  };
  const Address refused{"127.0.0.2", refusing, "Connection refused"};
  const Address silent{"127.0.0.3", mute.port, "keine Antwort"};
  // A name whose first label is longer than a name may have: the resolver refuses it without asking
  // a name server, so the case takes no time on a machine whose name server is slow or away.
  static const std::string kUnknownHost = std::string(64, 'n') + ".invalid";
  const Address unknown{kUnknownHost, "5432", "could not translate host name"};
  const struct {
    const char* what;
    std::vector<Address> list;
  } cases[] = {
      {"refused, silent, unknown name", {refused, silent, unknown}},
      {"silent, refused", {silent, refused}},
      {"unknown name, silent", {unknown, silent}},
  };
  rm::SetServerWaitBound(kBound);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string hosts, ports, list;
    for (const Address& a : c.list) {
      hosts += (hosts.empty() ? "" : ",") + a.host;
      ports += (ports.empty() ? "" : ",") + a.port;
      list += (list.empty() ? "" : ",") + a.host + ":" + a.port;
    }
    const QString setting = QString::fromStdString("host=" + hosts + " port=" + ports + " dbname=talu_test user=nobody");
    PrivateServerFolder files;
    ASSERT_TRUE(rm::SetServerFolder(files.Folder(), setting));
    Block f;
    const auto start = Clock::now();
    EXPECT_EQ(f.Open(files.File("any.dat")), rm::stInactive);
    EXPECT_LT(Clock::now() - start, kBound + kAtOnce);
    QStringList messages{rm::LastServerMessage()};
    QString tested;
    if (&c == &cases[0]) {
      EXPECT_FALSE(rm::TestServerConnection(setting, &tested));
      messages << tested;
    }
    for (const QString& message : messages) {
      const QStringList lines = message.split(u'\n');
      ASSERT_EQ(lines.size(), static_cast<qsizetype>(c.list.size() + 1)) << message.toStdString();
      const QString server = QString::fromStdString(list + "/talu_test");
      EXPECT_TRUE(lines[0] == QStringLiteral("Der Datenbankserver %1 ist nicht erreichbar:").arg(server) ||
                  lines[0] == server + u':')
          << message.toStdString();
      for (size_t i = 0; i < c.list.size(); ++i) {
        const QString line = lines[static_cast<qsizetype>(i + 1)];
        EXPECT_TRUE(line.startsWith(QString::fromStdString(c.list[i].host + ":" + c.list[i].port + ": ")) &&
                    line.contains(QLatin1String(c.list[i].reason)))
            << line.toStdString();
      }
    }
    rm::RemoveServerFolder(files.Folder());
    Transaction(rm::opStop);
  }
}
