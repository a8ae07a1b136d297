#pragma once
// The record-manager tests run against both engines: the embedded SQLite engine and the server
// engine on a PostgreSQL test server. The server cases need a running test server:
//   eval "$(tools/pgtestserver.sh start build/pgtest)"   (sets TALU_PGTEST_SOCKET)
// Without one they are skipped.
#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QString>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/recordmanager/serverfolders.h"
#include "rmtesthelpers.h"

namespace rmtest {

// Server: the test server's superuser; Workstation: the README's workstation role (in the group
// role, row rights only), whose files the owner role creates (see OwnerCreatesFiles).
enum class EngineKind { Sqlite, Server, Workstation };

inline std::string EngineName(const testing::TestParamInfo<EngineKind>& info) {
  return info.param == EngineKind::Sqlite ? "SQLite" : info.param == EngineKind::Server ? "Server" : "Workstation";
}

// The socket folder of the test server, empty when none was started.
inline QString TestServerSocket() { return QString::fromLocal8Bit(std::getenv("TALU_PGTEST_SOCKET")); }

inline QString TestServerConnection(const char* role = "postgres") {
  return QStringLiteral("host='%1' port=5432 dbname=talu_test user=%2").arg(TestServerSocket(), QLatin1String(role));
}

// The first value of a query on a connection, or the server's error code ("E:<sqlstate>").
inline std::string QueryValue(PGconn* c, const std::string& sql) {
  PGresult* r = PQexec(c, sql.c_str());
  std::string out;
  if (PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) > 0)
    out = PQgetvalue(r, 0, 0);
  else if (PQresultStatus(r) == PGRES_FATAL_ERROR)
    out = std::string("E:") + PQresultErrorField(r, PG_DIAG_SQLSTATE);
  PQclear(r);
  return out;
}

inline constexpr const char* kNoTestServer =
    "no PostgreSQL test server: start one with  eval \"$(tools/pgtestserver.sh start build/pgtest)\"  "
    "(sets TALU_PGTEST_SOCKET)";

// For the server engine: points the system's temporary folder at the test server, so every file
// of the test's temporary folder lives there under a name of its own (the temporary folder's
// name is part of it). Call after the registry file was chosen. False when there is no server.
inline bool PointTemporaryFolderAtTestServer(const char* role = "postgres") {
  if (TestServerSocket().isEmpty()) return false;
  QString why;
  const bool ok = platform::recordmanager::SetServerFolder(QDir::tempPath(), TestServerConnection(role), &why);
  EXPECT_TRUE(ok) << why.toStdString();
  return ok;
}

// The workstation role's set-up, as a site has it: files are created (and indexes added) by the
// owner role, everything else is done as the workstation. While one lives, the record-manager
// creates of the test helpers (Create, CreateIndex) go through the owner's connection.
class OwnerCreatesFiles {
 public:
  OwnerCreatesFiles() {
    AroundCreate() = [](const std::function<int16_t()>& call) {
      PointTemporaryFolderAtTestServer("talu_owner");
      const int16_t status = call();
      PointTemporaryFolderAtTestServer("talu_ws1");
      return status;
    };
  }
  ~OwnerCreatesFiles() { AroundCreate() = {}; }
  OwnerCreatesFiles(const OwnerCreatesFiles&) = delete;
  OwnerCreatesFiles& operator=(const OwnerCreatesFiles&) = delete;
};

// A folder of the test's own to set to a server (so the markers the engine writes at its start go
// below it only, not into other test processes' folders), and names below it that no other test
// process uses on the server (a subfolder named like the folder).
struct PrivateServerFolder {
  QTemporaryDir dir;
  QString sub;
  PrivateServerFolder() {
    sub = dir.filePath(QFileInfo(dir.path()).fileName());
    QDir().mkpath(sub);
  }
  QString Folder() const { return dir.path(); }
  std::string File(const char* name) const { return QDir(sub).filePath(QLatin1String(name)).toStdString(); }
};

// A process's server session ends shortly after the process: the server notices the closed
// connection and only then lets go of the session's locks. Waits (up to 30 s) until the session
// of process `pid` (application name "talu/<pid>") is gone; at once without a test server.
inline void WaitUntilServerSessionEnds(long long pid) {
  if (TestServerSocket().isEmpty()) return;
  PGconn* c = PQconnectdb(TestServerConnection().toUtf8().constData());
  if (PQstatus(c) == CONNECTION_OK) {
    const std::string name = "talu/" + std::to_string(pid);
    const char* values[1] = {name.c_str()};
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < until) {
      PGresult* r = PQexecParams(c, "SELECT count(*) FROM pg_stat_activity WHERE application_name=$1", 1, nullptr,
                                 values, nullptr, nullptr, 0);
      const bool gone = PQresultStatus(r) == PGRES_TUPLES_OK && std::string(PQgetvalue(r, 0, 0)) == "0";
      PQclear(r);
      if (gone) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  PQfinish(c);
}

}  // namespace rmtest
