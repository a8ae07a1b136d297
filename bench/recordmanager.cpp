// Speed of the record manager: inserting 100,000 records of 133 bytes with four keys in
// one transaction, reading them all in key order, and single get-equal look-ups. Each is
// measured beside the same work done with sqlite3 directly on the same tables (the
// BM_Plain... runs), the floor the engine is held against: inserting and walking within
// twice the plain time, a get-equal within one and a half times.
//
// The record-manager cases run for both engines side by side (argument server:0 the SQLite
// engine, server:1 the server engine). The server cases need a PostgreSQL server: the test
// server (eval "$(tools/pgtestserver.sh start build/pgtest)" sets TALU_PGTEST_SOCKET) or the
// connection parameters in TALU_BENCH_SERVER; without either they are skipped. Goals for the
// server engine: inserting and walking within three times the SQLite engine, a get-equal
// within ten times.
#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <QDir>
#include <QTemporaryDir>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/recordmanager/recordmanager.h"
#include "platform/recordmanager/serverfolders.h"
#include "platform/registry.h"

namespace rm = platform::recordmanager;

namespace {

constexpr int kRecords = 100000;
constexpr uint16_t kRecLen = 133;

QTemporaryDir& Dir() {
  static QTemporaryDir dir;
  return dir;
}

// The server's connection parameters, empty without a server.
QString ServerConnection() {
  const QString given = QString::fromLocal8Bit(std::getenv("TALU_BENCH_SERVER"));
  if (!given.isEmpty()) return given;
  const QString socket = QString::fromLocal8Bit(std::getenv("TALU_PGTEST_SOCKET"));
  if (socket.isEmpty()) return {};
  return QStringLiteral("host='%1' port=5432 dbname=talu_test user=postgres").arg(socket);
}

// The folder of an engine's files: the SQLite engine's in the temporary folder, the server
// engine's in its sub-folder "server" (pointed at the server by main()).
QString Folder(bool server) { return server ? Dir().filePath(QStringLiteral("server")) : Dir().path(); }

// False (and the case skipped) for the server engine without a server.
bool EngineReady(benchmark::State& state, bool server) {
  if (server && ServerConnection().isEmpty()) {
    state.SkipWithError("no server: set TALU_PGTEST_SOCKET or TALU_BENCH_SERVER");
    return false;
  }
  return true;
}

void Put16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}

// Four keys as the object file has them: record number, owner number (duplicates), class
// and record number (two segments), and a 20-character name.
std::vector<uint8_t> FileLayout() {
  struct S { uint16_t pos, len, flags; uint8_t type; };
  const S segs[] = {
      {3, 4, rm::kfModifiable | rm::kfExtendedType, rm::ktInteger},
      {7, 4, rm::kfModifiable | rm::kfDuplicates | rm::kfExtendedType, rm::ktInteger},
      {15, 2, rm::kfModifiable | rm::kfBinary | rm::kfSegmented, 0},
      {3, 4, rm::kfModifiable | rm::kfBinary, 0},
      {100, 20, rm::kfModifiable | rm::kfExtendedType | rm::kfCaseInsensitive, rm::ktZString},
  };
  std::vector<uint8_t> b(16 + 16 * std::size(segs), 0);
  Put16(b, 0, kRecLen);
  Put16(b, 2, 2048);
  Put16(b, 4, 4);
  Put16(b, 10, rm::ffVariableLength);
  for (size_t i = 0; i < std::size(segs); ++i) {
    Put16(b, 16 + 16 * i, segs[i].pos);
    Put16(b, 18 + 16 * i, segs[i].len);
    Put16(b, 20 + 16 * i, segs[i].flags);
    b[26 + 16 * i] = segs[i].type;
  }
  return b;
}

std::vector<uint8_t> Record(int32_t n) {
  std::vector<uint8_t> r(kRecLen, 0);
  std::memcpy(&r[2], &n, 4);
  const int32_t owner = n % 97;
  std::memcpy(&r[6], &owner, 4);
  const uint16_t cls = static_cast<uint16_t>(30000 + n % 7);
  std::memcpy(&r[14], &cls, 2);
  const std::string name = "Objekt " + std::to_string((n * 7919) % 1000003);
  std::memcpy(&r[99], name.data(), name.size());
  return r;
}

void CreateFile(const std::string& name) {
  auto fileDef = FileLayout();
  uint8_t pb[128] = {};
  uint32_t len = static_cast<uint32_t>(fileDef.size());
  std::string n = name;
  if (rm::Call(rm::opCreate, pb, fileDef.data(), &len, n.data(), 255, 0) != 0) std::abort();
}

int16_t Open(uint8_t* pb, const std::string& name) {
  std::string n = name;
  uint32_t len = 0;
  return rm::Call(rm::opOpen, pb, nullptr, &len, n.data(), 255, 0);
}

void Fill(const std::string& name) {
  CreateFile(name);
  uint8_t pb[128] = {};
  if (Open(pb, name) != 0) std::abort();
  uint32_t len = 0;
  rm::Call(rm::opBeginTransaction + rm::kConcurrentTransaction, nullptr, nullptr, &len, nullptr, 255, 0);
  uint8_t key[255];
  for (int32_t i = 1; i <= kRecords; ++i) {
    auto r = Record(i);
    len = kRecLen;
    if (rm::Call(rm::opInsert, pb, r.data(), &len, key, 255, 0) != 0) std::abort();
  }
  rm::Call(rm::opEndTransaction, nullptr, nullptr, &len, nullptr, 255, 0);
  rm::Call(rm::opClose, pb, nullptr, &len, nullptr, 255, 0);
}

void Checkpoint(const std::string& name);

// The filled file of an engine. The SQLite file's log is written into the file once, so the
// plain statements and the engine read the same file state: nothing in the log.
const std::string& FilledFile(bool server = false) {
  static std::string names[2];
  std::string& name = names[server ? 1 : 0];
  if (name.empty()) {
    name = QDir(Folder(server)).filePath(QStringLiteral("filled.dat")).toStdString();
    Fill(name);
    if (!server) Checkpoint(name);
  }
  return name;
}

// ---------------------------------------------------------------------------------------
// The same work through sqlite3 alone: the engine's tables and pragmas, keys encoded here.

// A connection of its own on the file, opened for writing as the engine opens it (a read-only
// connection reads a file in the log's mode the slow way). Its close leaves the file as it
// found it (no checkpoint of the log), so the state the engine's cases read does not depend on
// what ran before.
sqlite3* PlainOpen(const std::string& name, int flags) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(name.c_str(), &db, flags, nullptr) != SQLITE_OK) std::abort();
  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; PRAGMA cache_size=-65536;"
               " PRAGMA temp_store=MEMORY", nullptr, nullptr, nullptr);
  return db;
}

void Checkpoint(const std::string& name) {
  sqlite3* db = PlainOpen(name, SQLITE_OPEN_READWRITE);
  if (sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr) != SQLITE_OK) std::abort();
  sqlite3_close(db);
}

sqlite3_stmt* PlainPrepare(sqlite3* db, const char* sql) {
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr) != SQLITE_OK) std::abort();
  return s;
}

// A signed little-endian integer as order-preserving bytes: big-endian, sign bit flipped.
std::string PlainInt(const uint8_t* p, int n) {
  std::string k;
  for (int i = n - 1; i >= 0; --i) k.push_back(static_cast<char>(p[i]));
  k[0] = static_cast<char>(static_cast<uint8_t>(k[0]) ^ 0x80);
  return k;
}

void PlainInsert(sqlite3_stmt* ins, int keyNo, const std::string& k, int64_t rid) {
  sqlite3_bind_int(ins, 1, keyNo);
  sqlite3_bind_blob(ins, 2, k.data(), static_cast<int>(k.size()), SQLITE_STATIC);
  sqlite3_bind_int64(ins, 3, rid);
  if (sqlite3_step(ins) != SQLITE_DONE) std::abort();
  sqlite3_reset(ins);
}

void BM_PlainSqliteInsert100000InOneTransaction(benchmark::State& state) {
  int run = 0;
  for (auto _ : state) {
    const std::string name = Dir().filePath(QStringLiteral("plain%1.db").arg(run++)).toStdString();
    sqlite3* db = PlainOpen(name, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    sqlite3_exec(db,
                 "CREATE TABLE rm_records(rid INTEGER PRIMARY KEY AUTOINCREMENT, data BLOB NOT NULL);"
                 "CREATE TABLE rm_keys(keyno INTEGER NOT NULL, k BLOB NOT NULL, rid INTEGER NOT NULL,"
                 " PRIMARY KEY(keyno, k, rid)) WITHOUT ROWID;",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* rec = PlainPrepare(db, "INSERT INTO rm_records(data) VALUES(?1)");
    sqlite3_stmt* key = PlainPrepare(db, "INSERT INTO rm_keys(keyno, k, rid) VALUES(?1, ?2, ?3)");
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    for (int32_t i = 1; i <= kRecords; ++i) {
      const auto r = Record(i);
      sqlite3_bind_blob(rec, 1, r.data(), kRecLen, SQLITE_STATIC);
      if (sqlite3_step(rec) != SQLITE_DONE) std::abort();
      sqlite3_reset(rec);
      const int64_t rid = sqlite3_last_insert_rowid(db);
      PlainInsert(key, 0, PlainInt(&r[2], 4), rid);
      PlainInsert(key, 1, PlainInt(&r[6], 4), rid);
      PlainInsert(key, 2, std::string(reinterpret_cast<const char*>(&r[14]), 2) +
                              std::string(reinterpret_cast<const char*>(&r[2]), 4), rid);
      PlainInsert(key, 3, std::string(reinterpret_cast<const char*>(&r[99]), 20), rid);
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_finalize(rec);
    sqlite3_finalize(key);
    sqlite3_close(db);
  }
}
BENCHMARK(BM_PlainSqliteInsert100000InOneTransaction)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PlainSqliteReadAllInKeyOrder(benchmark::State& state) {
  sqlite3* db = PlainOpen(FilledFile(), SQLITE_OPEN_READWRITE);
  sqlite3_stmt* s = PlainPrepare(db,
                                 "SELECT x.k, x.rid, r.data FROM rm_keys AS x CROSS JOIN rm_records AS r"
                                 " ON r.rid = x.rid WHERE x.keyno=?1 ORDER BY x.k, x.rid");
  std::vector<uint8_t> data(4096);
  uint8_t key[255];
  for (auto _ : state) {
    sqlite3_bind_int(s, 1, static_cast<int>(state.range(0)));
    int n = 0;
    while (sqlite3_step(s) == SQLITE_ROW) {
      ++n;
      const int len = sqlite3_column_bytes(s, 2);
      std::memcpy(data.data(), sqlite3_column_blob(s, 2), static_cast<size_t>(len));
      std::memcpy(key, sqlite3_column_blob(s, 0), static_cast<size_t>(sqlite3_column_bytes(s, 0)));
    }
    sqlite3_reset(s);
    if (n != kRecords) std::abort();
    benchmark::DoNotOptimize(data.data());
  }
  sqlite3_finalize(s);
  sqlite3_close(db);
}
BENCHMARK(BM_PlainSqliteReadAllInKeyOrder)->Arg(0)->Arg(3)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PlainSqliteGetEqual(benchmark::State& state) {
  sqlite3* db = PlainOpen(FilledFile(), SQLITE_OPEN_READWRITE);
  sqlite3_stmt* s = PlainPrepare(db,
                                 "SELECT x.k, x.rid, r.data FROM rm_keys AS x CROSS JOIN rm_records AS r"
                                 " ON r.rid = x.rid WHERE x.keyno=?1 AND x.k=?2 ORDER BY x.k, x.rid LIMIT 1");
  std::vector<uint8_t> data(4096);
  std::mt19937 rnd(7);
  std::uniform_int_distribution<int32_t> pick(1, kRecords);
  for (auto _ : state) {
    const int32_t n = pick(rnd);
    const std::string k = PlainInt(reinterpret_cast<const uint8_t*>(&n), 4);
    sqlite3_bind_int(s, 1, 0);
    sqlite3_bind_blob(s, 2, k.data(), static_cast<int>(k.size()), SQLITE_STATIC);
    if (sqlite3_step(s) != SQLITE_ROW) std::abort();
    std::memcpy(data.data(), sqlite3_column_blob(s, 2), static_cast<size_t>(sqlite3_column_bytes(s, 2)));
    sqlite3_reset(s);
  }
  sqlite3_finalize(s);
  sqlite3_close(db);
}
BENCHMARK(BM_PlainSqliteGetEqual)->Unit(benchmark::kMicrosecond);

// ---------------------------------------------------------------------------------------
// The same through the record-manager call.

void BM_Insert100000InOneTransaction(benchmark::State& state) {
  const bool server = state.range(0) != 0;
  if (!EngineReady(state, server)) return;
  static int run = 0;
  for (auto _ : state) {
    Fill(QDir(Folder(server)).filePath(QStringLiteral("insert%1.dat").arg(run++)).toStdString());
  }
}
BENCHMARK(BM_Insert100000InOneTransaction)->ArgName("server")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ReadAllInKeyOrder(benchmark::State& state) {
  const bool server = state.range(1) != 0;
  if (!EngineReady(state, server)) return;
  const std::string& name = FilledFile(server);
  uint8_t pb[128] = {};
  if (Open(pb, name) != 0) std::abort();
  std::vector<uint8_t> data(4096);
  uint8_t key[255];
  for (auto _ : state) {
    for (int8_t keyNo : {static_cast<int8_t>(state.range(0))}) {
      uint32_t len = 4096;
      int16_t s = rm::Call(rm::opGetFirst, pb, data.data(), &len, key, 255, keyNo);
      int n = 0;
      while (s == 0) {
        ++n;
        len = 4096;
        s = rm::Call(rm::opGetNext, pb, data.data(), &len, key, 255, keyNo);
      }
      if (n != kRecords) std::abort();
    }
  }
  uint32_t len = 0;
  rm::Call(rm::opClose, pb, nullptr, &len, nullptr, 255, 0);
}
BENCHMARK(BM_ReadAllInKeyOrder)
    ->ArgNames({"key", "server"})
    ->ArgsProduct({{0, 3}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

void BM_GetEqual(benchmark::State& state) {
  const bool server = state.range(0) != 0;
  if (!EngineReady(state, server)) return;
  const std::string& name = FilledFile(server);
  uint8_t pb[128] = {};
  if (Open(pb, name) != 0) std::abort();
  std::vector<uint8_t> data(4096);
  uint8_t key[255];
  std::mt19937 rnd(7);
  std::uniform_int_distribution<int32_t> pick(1, kRecords);
  for (auto _ : state) {
    const int32_t n = pick(rnd);
    std::memcpy(key, &n, 4);
    uint32_t len = 4096;
    if (rm::Call(rm::opGetEqual, pb, data.data(), &len, key, 255, 0) != 0) std::abort();
  }
  uint32_t len = 0;
  rm::Call(rm::opClose, pb, nullptr, &len, nullptr, 255, 0);
}
BENCHMARK(BM_GetEqual)->ArgName("server")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// One bare round trip to the server (`SELECT 1` on one libpq connection), the floor under the
// server engine's get-equal: the look-up is one such round trip plus the server's index read.
void BM_ServerBareRoundTrip(benchmark::State& state) {
  if (!EngineReady(state, true)) return;
  PGconn* conn = PQconnectdb(ServerConnection().toUtf8().constData());
  if (PQstatus(conn) != CONNECTION_OK) {
    state.SkipWithError(PQerrorMessage(conn));
    PQfinish(conn);
    return;
  }
  for (auto _ : state) {
    PGresult* r = PQexec(conn, "SELECT 1");
    if (PQresultStatus(r) != PGRES_TUPLES_OK) std::abort();
    PQclear(r);
  }
  PQfinish(conn);
}
BENCHMARK(BM_ServerBareRoundTrip)->Unit(benchmark::kMicrosecond);

// Updates of the server engine with the file's write guard (guard:1) and without it (guard:0, its
// triggers dropped after the open): 200 get-equal and update pairs of a 1000-record file, each
// update alone (trans:0) or the 200 in one transaction (trans:1).
void BM_ServerUpdatesAndTheWriteGuard(benchmark::State& state) {
  if (!EngineReady(state, true)) return;
  const bool inTransaction = state.range(0) != 0;
  static int run = 0;
  const std::string name = QDir(Folder(true)).filePath(QStringLiteral("guard%1.dat").arg(run++)).toStdString();
  CreateFile(name);
  uint8_t pb[128] = {};
  if (Open(pb, name) != 0) std::abort();
  uint32_t len = 0;
  uint8_t key[255];
  rm::Call(rm::opBeginTransaction + rm::kConcurrentTransaction, nullptr, nullptr, &len, nullptr, 255, 0);
  for (int32_t i = 1; i <= 1000; ++i) {
    auto r = Record(i);
    len = kRecLen;
    if (rm::Call(rm::opInsert, pb, r.data(), &len, key, 255, 0) != 0) std::abort();
  }
  rm::Call(rm::opEndTransaction, nullptr, nullptr, &len, nullptr, 255, 0);
  if (state.range(1) == 0) {
    PGconn* c = PQconnectdb(ServerConnection().toUtf8().constData());
    PGresult* x = PQexec(c, "DO $$ DECLARE r record; BEGIN FOR r IN SELECT tgrelid::regclass AS t FROM pg_trigger"
                            " WHERE tgname = 'rm_guard' LOOP EXECUTE format('DROP TRIGGER rm_guard ON %s', r.t);"
                            " END LOOP; END $$");
    if (PQresultStatus(x) != PGRES_COMMAND_OK) std::abort();
    PQclear(x);
    PQfinish(c);
  }
  std::vector<uint8_t> data(4096);
  int32_t v = 0;
  for (auto _ : state) {
    if (inTransaction)
      rm::Call(rm::opBeginTransaction + rm::kConcurrentTransaction, nullptr, nullptr, &len, nullptr, 255, 0);
    for (int32_t i = 1; i <= 200; ++i) {
      std::memcpy(key, &i, 4);
      len = 4096;
      if (rm::Call(rm::opGetEqual, pb, data.data(), &len, key, 255, 0) != 0) std::abort();
      ++v;
      std::memcpy(&data[20], &v, 4);
      if (rm::Call(rm::opUpdate, pb, data.data(), &len, key, 255, 0) != 0) std::abort();
    }
    if (inTransaction) rm::Call(rm::opEndTransaction, nullptr, nullptr, &len, nullptr, 255, 0);
  }
  rm::Call(rm::opClose, pb, nullptr, &len, nullptr, 255, 0);
}
BENCHMARK(BM_ServerUpdatesAndTheWriteGuard)
    ->ArgNames({"trans", "guard"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
  // The engine writes its settings key at start: keep it inside the temporary folder.
  platform::tRegistry::SetStorageFile(Dir().filePath("registry.txt"));
  QDir(Dir().path()).mkpath(QStringLiteral("server"));
  if (!ServerConnection().isEmpty()) platform::recordmanager::SetServerFolder(Folder(true), ServerConnection());
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
