#pragma once
// The server store (what serverconnection.cpp, serverbatches.cpp, serverreadahead.cpp,
// serverfiles.cpp and serverengine.cpp share): record-manager files kept in a PostgreSQL database, so that several
// workstations share them. It answers the same operations with the same statuses and the same
// key order as the SQLite store (sqlitestore.h): the operation rules are the operation layer's
// (operations.h); this store implements its store interface.
//
// Each file is one schema on the server, named from the file's path relative to the configured
// folder (quoted; a long name is cut and made unique by a hash), with the tables rm_file,
// rm_keyseg, rm_records and rm_keys as in the SQLite file. `bytea` compares as memcmp, then by
// length, so the order-preserving key bytes sort in key order there too. Each key entry also
// carries a copy of its record (rm_keys.data, kept equal to rm_records.data by every write), so
// a read by key is one index scan of rm_keys, not a look-up of every record in rm_records.
//
// One connection per server (per connection text) serves every file on it, so a transaction
// over several files on one server is one server transaction. Between workstations:
//  - a write takes the file's transaction-level advisory lock (kind 2) and re-reads the key
//    version under it, so it maintains every index another workstation has created;
//  - record locks are session-level advisory locks on (schema oid, record address); a record
//    written in a transaction stays locked to its end by the lock on its row (serverengine.cpp,
//    GuardRecord), which takes no place in the server's lock table;
//  - every open holds the file's open lock (kind 1) shared; an exclusive open and a create
//    that replaces the file take it exclusively;
//  - creates of one name are serialised by a transaction-level lock on the name's hash (kind 3);
//  - every committed write sends a notification on the channel "talu_rm" ("d<oid>" for data,
//    "k<oid>" for a changed key list); the others read them before each operation without a
//    round trip and drop their read-ahead or read the key list again.
// Get next and get previous read ahead a growing batch of rows (up to two batches are asked for
// while the current one is served, each as soon as the one before has come in), used while
// nothing changed; rows older than kReadAheadTrust are confirmed by a round trip first.
//
// Beside each file the engine keeps a small marker file at the file's local name, so that the
// callers' "does the file exist" tests see the files that live on the server; each server's first
// connection after the engine's start writes the markers of every file it keeps (the start, the
// version call, connects to every configured server for that), never into a folder refused its
// database because it serves another folder (serverfolders.h, SharedDatabaseRefusal).

#include <libpq-fe.h>

#include <QDebug>
#include <QStringList>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <random>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sys/socket.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/recordmanager/enginecommon.h"
#include "platform/recordmanager/engines.h"
#include "platform/recordmanager/keylayout.h"
#include "platform/recordmanager/operations.h"
#include "platform/recordmanager/recordmanager.h"
#include "platform/recordmanager/serverconnect.h"
#include "platform/recordmanager/serverfolders.h"

namespace platform::recordmanager::serverstore {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace common;
using Req = common::Request;
using namespace ops;  // the operation layer's files, blocks and rows

constexpr char kMagic[8] = {'T', 'A', 'L', 'U', 'P', 'G', '1', 0};
constexpr const char* kFormat = "TALU record manager file";
constexpr const char* kMarkerHeader = "TALU record manager file on a database server";
constexpr const char* kChannel = "talu_rm";
// How long a write waits for another workstation's write lock, and a lock bias that waits for
// a record lock, before 85 / 84 (as the SQLite engine).
constexpr auto kLockWait = std::chrono::milliseconds(2000);
constexpr const char* kLockTimeoutSetting = "2s";
// How long a close, a reset and a stop (in the client's transaction or not) wait for the server.
constexpr std::chrono::milliseconds kCloseBound{3000};
// How long an open waits for a create that is replacing the file at that moment.
constexpr auto kOpenWait = std::chrono::milliseconds(200);
// Read-ahead of get next / previous: the first batch and the largest.
constexpr int64_t kFirstBatch = 8;
constexpr int64_t kLargestBatch = 2048;
// How long rows read ahead are served without a round trip to the server.
constexpr auto kReadAheadTrust = std::chrono::milliseconds(5);
// A walk whose batches have grown to this size asks for the next batches ahead, at most this
// many: the next one is asked for as soon as the one before it has come in, so the server reads
// on while the rows at hand are served.
constexpr int64_t kPrefetchFrom = 64;
constexpr size_t kBatchesAhead = 2;
// How often the socket is read for others' notifications while rows come from the read-ahead.
constexpr auto kPollInterval = std::chrono::microseconds(200);
// Inserts of a transaction are sent in batches of at most this many records or bytes.
constexpr size_t kBatchRecords = 4096;
constexpr size_t kBatchBytes = size_t{4} << 20;
// PostgreSQL identifiers are at most 63 bytes.
constexpr size_t kMaxIdentifier = 63;

// Advisory lock kinds (the high half of a 64-bit lock key).
constexpr int64_t kOpenLock = 1;
constexpr int64_t kWriteLock = 2;
constexpr int64_t kCreateLock = 3;
// The mark of a session (session-level, shared, on a random number): another connection of this
// program that finds it in its own database reaches the same database (Engine::LearnDatabase).
constexpr int64_t kSessionMark = 4;
inline int64_t LockKey(int64_t kind, uint32_t id) { return (kind << 32) | id; }

// Type oids of the parameters.
constexpr Oid kInt8 = 20;
constexpr Oid kBytea = 17;
constexpr Oid kInt8Array = 1016;
constexpr Oid kByteaArray = 1001;

// Network byte order of the server's binary format.
inline void AppendBE32(std::string& s, uint32_t v) {
  for (int i = 3; i >= 0; --i) s.push_back(static_cast<char>(v >> (8 * i)));
}
inline void AppendBE64(std::string& s, uint64_t v) {
  for (int i = 7; i >= 0; --i) s.push_back(static_cast<char>(v >> (8 * i)));
}
inline int64_t BE64(const char* p) {
  uint64_t v = 0;
  for (int i = 0; i < 8; ++i) v = (v << 8) | static_cast<uint8_t>(p[i]);
  return static_cast<int64_t>(v);
}

// A failed server call, carried as the status it gives.
using ServerError = ops::StoreError;

// A result that frees itself.
class Result {
 public:
  explicit Result(PGresult* r = nullptr) : r_(r) {}
  ~Result() { PQclear(r_); }
  Result(Result&& o) noexcept : r_(o.r_) { o.r_ = nullptr; }
  Result& operator=(Result&& o) noexcept {
    std::swap(r_, o.r_);
    return *this;
  }
  Result(const Result&) = delete;
  Result& operator=(const Result&) = delete;
  PGresult* get() const { return r_; }
  int Rows() const { return r_ ? PQntuples(r_) : 0; }
  bool Null(int row, int col) const { return PQgetisnull(r_, row, col) != 0; }
  // Binary columns.
  int64_t Int(int row, int col) const { return BE64(PQgetvalue(r_, row, col)); }
  const uint8_t* Ptr(int row, int col) const { return reinterpret_cast<const uint8_t*>(PQgetvalue(r_, row, col)); }
  size_t Size(int row, int col) const { return static_cast<size_t>(PQgetlength(r_, row, col)); }
  std::string Bytes(int row, int col) const { return std::string(PQgetvalue(r_, row, col), Size(row, col)); }
  bool Bool(int row, int col) const { return PQgetvalue(r_, row, col)[0] != 0; }
  // Text columns.
  std::string Text(int row, int col) const { return PQgetvalue(r_, row, col); }

 private:
  PGresult* r_;
};

// Parameters in the server's binary format.
class Params {
 public:
  Params& Int(int64_t v) {
    std::string s;
    AppendBE64(s, static_cast<uint64_t>(v));
    return Add(std::move(s));
  }
  Params& Bytes(const void* p, size_t n) { return Add(std::string(static_cast<const char*>(p), n)); }
  Params& Bytes(const std::string& s) { return Add(s); }
  Params& IntArray(const std::vector<int64_t>& v) {
    std::string s = ArrayHeader(v.size(), kInt8);
    for (const int64_t x : v) {
      AppendBE32(s, 8);
      AppendBE64(s, static_cast<uint64_t>(x));
    }
    return Add(std::move(s));
  }
  Params& BytesArray(const std::vector<std::string>& v) {
    std::string s = ArrayHeader(v.size(), kBytea);
    for (const auto& x : v) {
      AppendBE32(s, static_cast<uint32_t>(x.size()));
      s += x;
    }
    return Add(std::move(s));
  }
  int Count() const { return static_cast<int>(store_.size()); }
  const char* const* Values() {
    values_.clear();
    for (const auto& s : store_) values_.push_back(s.data());
    return values_.data();
  }
  const int* Lengths() {
    lengths_.clear();
    for (const auto& s : store_) lengths_.push_back(static_cast<int>(s.size()));
    return lengths_.data();
  }
  const int* Formats() {
    formats_.assign(store_.size(), 1);
    return formats_.data();
  }

 private:
  static std::string ArrayHeader(size_t n, Oid element) {
    std::string s;
    AppendBE32(s, n ? 1 : 0);  // dimensions
    AppendBE32(s, 0);          // no nulls
    AppendBE32(s, element);
    if (n) {
      AppendBE32(s, static_cast<uint32_t>(n));
      AppendBE32(s, 1);  // lower bound
    }
    return s;
  }
  Params& Add(std::string s) {
    store_.push_back(std::move(s));
    return *this;
  }
  std::vector<std::string> store_;
  std::vector<const char*> values_;
  std::vector<int> lengths_;
  std::vector<int> formats_;
};

inline std::string QuoteIdent(const std::string& s) {
  std::string q = "\"";
  for (const char c : s) {
    if (c == '"') q.push_back('"');
    q.push_back(c);
  }
  q.push_back('"');
  return q;
}

inline uint64_t Fnv64(const std::string& s) {
  uint64_t h = 1469598103934665603ull;
  for (const unsigned char c : s) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

// Length of the longest prefix of at most `max` bytes that is whole UTF-8; npos when the text
// is not UTF-8 at all.
inline size_t Utf8Prefix(const std::string& s, size_t max) {
  size_t i = 0, good = 0;
  while (i < s.size()) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n == 0 || c == 0 || i + n > s.size()) return std::string::npos;
    for (size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(s[i + k]) >> 6) != 2) return std::string::npos;
    i += n;
    if (i <= max) good = i;
  }
  return good;
}

// The schema of a file: its relative name when that is UTF-8 and fits, else a cut of it and a
// hash of the whole name.
inline std::string SchemaName(const std::string& relative) {
  const size_t whole = Utf8Prefix(relative, kMaxIdentifier);
  if (whole != std::string::npos && whole == relative.size()) return relative;
  char hash[20];
  std::snprintf(hash, sizeof hash, "~%016llx", static_cast<unsigned long long>(Fnv64(relative)));
  const size_t keep = Utf8Prefix(relative, kMaxIdentifier - 17);
  return (keep == std::string::npos ? std::string() : relative.substr(0, keep)) + hash;
}

inline int16_t StatusOf(const PGresult* r) {
  const char* state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
  if (!state) return stIoError;
  const std::string s(state);
  if (s == "23505") return stDuplicateKey;
  if (s == "53100") return stDiskFull;
  if (s == "42501") return stPermission;
  if (s == "55P03" || s == "40P01" || s == "40001") return stFileLocked;
  if (s.rfind("08", 0) == 0 || s.rfind("57P", 0) == 0) return stInactive;
  return stIoError;
}

// The connection (serverconnection.cpp).
pid_t CurrentPid();
bool ConnectionFailed(PGconn* c, const PGresult* r);
void FreeParentsConnection(PGconn* c);

struct Handle;
struct SharedFile;

struct Server {
  std::string connection;
  PGconn* conn = nullptr;
  pid_t pid = 0;               // the process that made the connection
  uint64_t generation = 0;     // raised with every new connection
  bool inTransaction = false;  // the client's transaction has begun here
  bool cutOff = false;         // given up for not answering within the bound (serverconnection.cpp)
  // After a connection failed or was given up: no new try before this moment (the calls meanwhile
  // answer at once, with this message).
  Clock::time_point retryAt;
  QString failure;
  bool markersWritten = false;  // the markers of its files were written since the engine's start
  // The mark its session holds (LockKey(kSessionMark, mark)) and the session's server process.
  uint32_t mark = 0;
  int backend = 0;
  std::set<std::string> prepared;
  Clock::time_point lastPoll;
  // The block whose next batch of a walk was asked for ahead and is not read yet.
  Handle* prefetchFor = nullptr;
  // The file whose batch of inserts was sent without waiting and whose answer is not read yet.
  SharedFile* batchFor = nullptr;

  Server() = default;
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;
  ~Server() { Close(); }

  // Ends the connection, if any. The server ends this process's session with it: the open
  // transaction is rolled back and the session's locks are released. A connection made by the
  // parent process (before a fork) is only freed here; the parent's session goes on.
  void Close() {
    prefetchFor = nullptr;
    batchFor = nullptr;
    prepared.clear();
    inTransaction = false;
    cutOff = false;
    mark = 0;
    backend = 0;
    if (!conn) return;
    if (pid == ::getpid()) PQfinish(conn);
    else FreeParentsConnection(conn);
    conn = nullptr;
  }
};

SharedFile* Drain(Server& s);

// Bounded waits for the server's answer (serverconnection.cpp).
bool AwaitAnswer(Server& s);
PGresult* NextResult(Server& s);
PGresult* Answer(Server& s, int sent);
void DiscardResults(Server& s);
QString LostConnectionMessage(Server& s);

void RawExec(Server& s, const std::string& sql);

// What is known of one unique key's values while the file's write lock is held (inside the
// client's transaction nobody else writes the file): the values inserted in the transaction,
// and ranges of values the server reported to hold none but those.
struct KnownKeys {
  struct Gap {
    std::string hi;     // the range ends before this value
    bool open = false;  // the range has no end
  };
  std::set<std::string> own;
  std::map<std::string, Gap> gaps;  // from the value after this one ("": from the lowest)

  // Whether the value is known to be free.
  bool Free(const std::string& k) const {
    if (own.count(k)) return false;
    auto it = gaps.upper_bound(k);
    if (it == gaps.begin()) return false;
    --it;
    if (!it->first.empty() && !(it->first < k)) return false;
    return it->second.open || k < it->second.hi;
  }
};

// Inserts of the client's transaction not yet sent to the server.
struct InsertBatch {
  int64_t first = 0;  // the placeholder number of the first record (see InsertInBatch)
  std::vector<std::string> records;
  std::vector<int64_t> keyNos, keyRecords;  // the record's place in `records`, from 1
  std::vector<std::string> keys;
  size_t bytes = 0;

  bool empty() const { return records.empty(); }
  void clear() { *this = InsertBatch(); }
};

// One open file (its id: connection + schema). Record locks are session-level advisory locks
// (RecordLock::session); a record written in the transaction keeps its row locked.
struct SharedFile : File {
  Server* server = nullptr;
  std::string relative;  // name relative to the folder
  std::string schema;    // quoted
  uint32_t oid = 0;      // the schema's oid: the file's number in lock keys and notifications
  uint64_t changes = 0;  // raised by every change seen: read-ahead taken before it is stale
  bool exclusiveLock = false;  // the open lock is held exclusively
  bool writtenInTransaction = false;
  bool keysChangedInTransaction = false;
  std::map<uint8_t, KnownKeys> known;  // by key number, while the file is in the transaction
  InsertBatch batch;
  std::string ridSequence;  // the sequence of the record addresses (asked for at the first batch)
  int64_t placed = 0;       // placeholder numbers given to records of batches so far
  // The batch sent without waiting (placeholder numbers sentFirst.. on, sentCount records, their
  // addresses from sentBase + 1 on) and, once read, the server's answer.
  int64_t sentFirst = 0, sentCount = 0, sentBase = 0;
  PGresult* sentAnswer = nullptr;
  // The key entries were given their records' copies inside the client's transaction (a roll
  // back takes them away again); checkCopies: see whether they are there before the next
  // operation.
  bool copiesInTransaction = false;
  bool checkCopies = false;
  bool indexFunction = false;  // the file has its function for unique indexes (serverfunctions.cpp)
  // The file has its functions that delete rows (serverfunctions.cpp): its deletes go through
  // them; a file made before them is written with direct deletes until its owner's open.
  bool rowFunctions = false;
  // The record a write's guard read with its row lock (serverengine.cpp, GuardRecord), handed to
  // the write's own read of it; 0: none.
  int64_t guardedRid = 0;
  std::string guardedRecord;

  ~SharedFile() override;
};

struct Handle : Block {
  // Read-ahead of get next (0) / previous (1): rows after the currency, valid while the
  // currency is where the last row served left it and the file has not changed.
  // The rows are those of `ahead` from `aheadRow` on, served without copying them first.
  std::shared_ptr<Result> ahead;
  int aheadRow = 0;
  int aheadDir = -1;
  Clock::time_point aheadTime;  // when the rows were had (or last confirmed by a round trip)
  uint8_t aheadKeyNo = 0;
  uint64_t aheadChanges = 0;
  int64_t batch = 0;
  // The batches after `ahead`, asked for ahead, in the walk's order (at most kBatchesAhead). The
  // last one is in flight while Server::prefetchFor is this block; a batch neither read nor in
  // flight is dropped.
  struct Asked {
    int dir = -1;
    uint8_t keyNo = 0;
    std::string fromKey;  // the batch starts after this key and record
    int64_t fromRid = 0;
    uint64_t changes = 0;
    int64_t size = 0;
    std::shared_ptr<Result> rows;  // null until read
    Clock::time_point at;          // when it was asked for: its rows are no older
  };
  std::deque<Asked> asked;
};

inline SharedFile& FileOf(File& f) { return static_cast<SharedFile&>(f); }
inline SharedFile& FileOf(Block& h) { return static_cast<SharedFile&>(*h.file); }
inline Handle& AsHandle(Block& h) { return static_cast<Handle&>(h); }

// Batches (serverbatches.cpp): a batch asked for ahead or the answer to inserts sent ahead
// taken off the connection; more of a batch sent; the COPY data of a batch of inserts.
void PushBatch(Server& s);
std::string CopyRecords(const InsertBatch& b, int64_t base);
std::string CopyKeys(const InsertBatch& b, int64_t base);

// Statements prepared per file (the schema is part of their text).
enum StatementId {
  sSelRecord, sInsert, sUpdate, sDelete, sStepFirst, sStepLast, sStepNext, sStepPrev, sKeysVersion,
  sProbeKeys, sGuardRecord, sLockRecord,
  sUpdateDirect, sDeleteDirect,  // sUpdate, sDelete of a file without its row functions
  sNav0,  // nine navigations follow
  sCount = sNav0 + 9
};

struct StatementDef {
  const char* sql;  // "%S" stands for the schema
  std::vector<Oid> types;
};

extern const StatementDef kStatements[sCount];
std::string WithSchema(const char* sql, const std::string& schema);

// A unique key has a unique index over its key entries on the server too, so that no writer
// past the record manager stores one value twice unseen: "rm_keys_unique_<key number>".
constexpr const char* kUniqueIndexPrefix = "rm_keys_unique_";
// Above every key number (a file's function for unique indexes keeps those of the keys below).
constexpr int64_t kAllKeys = 256;
inline std::string UniqueIndexName(int keyNo) { return kUniqueIndexPrefix + std::to_string(keyNo); }
inline std::string CreateUniqueIndex(const std::string& schema, int keyNo) {
  return "CREATE UNIQUE INDEX IF NOT EXISTS " + UniqueIndexName(keyNo) + " ON " + schema + ".rm_keys (k) WHERE keyno=" +
         std::to_string(keyNo) + ";";
}
inline std::string DropUniqueIndex(const std::string& schema, int keyNo) {
  return "DROP INDEX IF EXISTS " + schema + "." + UniqueIndexName(keyNo) + ";";
}
// The statement that gives a file (its schema quoted) its function for unique indexes
// (serverfunctions.cpp).
std::string CreateIndexFunction(const std::string& schema);
// The statements that give a file (its schema quoted) the guard of its tables: a change of their
// rows is refused unless the session holds the file's write lock (serverfunctions.cpp).
std::string CreateWriteGuard(const std::string& schema);
// The statements that give a file (its schema quoted) its functions that delete rows and set the
// rights on its tables: no other role keeps table-level UPDATE, DELETE or TRUNCATE, and each that
// may insert may update the columns the engine changes (serverfunctions.cpp).
std::string CreateRowFunctions(const std::string& schema);
inline int UniqueKeyCount(const std::map<uint8_t, KeyDef>& keys) {
  int n = 0;
  for (const auto& [no, k] : keys) n += k.Duplicates() ? 0 : 1;
  return n;
}

// Marker files (serverfiles.cpp).
bool IsMarker(const fs::path& p);
void WriteMarker(const fs::path& p, const std::string& relative);

// ---------------------------------------------------------------------------------------

void ReleaseOpenLock(SharedFile& f);
// A conversion at an open that waited past the bound for the file's write lock (serverfiles.cpp).
void ConversionWaits(SharedFile& f, const ServerError& e);

// The server store.
class Engine final : public ops::Operations {
 public:
  Engine() : Operations(kMagic) {}
  ~Engine() override { End(); }
  // Ends everything (the process ends). The connections end first: the server rolls back what
  // their sessions had begun and releases their locks, so the files and blocks that go after
  // send nothing. The files end before the servers they refer to.
  void End() {
    for (auto& [c, s] : servers_) s->Close();
    ForgetAll();
    files_.clear();
    servers_.clear();
  }
  bool IsFile(const std::string& name);
  void WriteMarkers();
  // The status a failure inside the client's transaction left (0: none).
  int16_t TransactionFailure() const { return transactionFailed_; }
  bool InClientTransaction() const { return transaction_; }

 protected:
  // The connection (serverconnection.cpp).
  Server& ServerFor(const std::string& connection);
  void Connect(Server& s);
  void LearnDatabase(Server& s);
  void WriteMarkersOf(Server& s);
  int16_t SettleFolder(const QString& folder, const std::string& connection,
                       const std::vector<std::pair<QString, std::string>>& unsettled);
  int16_t SettleFolderOf(const ServerLocation& loc);
  void LostConnection(Server& s);
  void LeaveParentsConnection(Server& s);
  Result Exec(Server& s, const std::string& sql);
  Result Query(Server& s, const std::string& sql, Params& p);
  Result Run(SharedFile& f, StatementId id, Params& p);
  Result Check(Server& s, PGresult* r);
  template <class Send>
  Result Attempt(Server& s, Send&& send);
  void Poll(Server& s, bool read);
  void CheckAlive(Server& s);
  bool TryAdvisory(Server& s, const char* function, int64_t key);
  bool TryRecordLock(SharedFile& f, int64_t rid, bool probe);
  void UnlockRecord(SharedFile& f, int64_t rid);

  // Open, close, create; the key list (serverfiles.cpp).
  int16_t LocateFile(const std::string& name, std::string& id) override;
  int16_t OpenFile(const std::string& name, const std::string& id, bool exclusive,
                   std::shared_ptr<File>& out) override;
  int16_t OpenShared(Server& s, const std::string& schemaName, const std::string& relative, bool exclusive,
                     const fs::path& local, std::shared_ptr<SharedFile>& out);
  bool TakeExclusiveOpen(File& f) override;
  void Opened(const std::string& name) override;
  std::unique_ptr<Block> NewBlock() override { return std::make_unique<Handle>(); }
  void BlockClosing(Block& h) override;
  void ExclusiveOpenEnded(File& f) override;
  int16_t CreateFile(const Req& r, const std::string& name, const FileDefinition& def) override;
  void Refresh(File& f) override;
  void CheckCopiesAfterTransaction(Server& s);
  std::string BeginConversion(SharedFile& f, const char* savepoint);
  std::string EndConversion(SharedFile& f, const char* savepoint, bool undo);
  void AddRecordsToKeys(SharedFile& f);
  void MatchUniqueIndexes(SharedFile& f);
  // The file's own functions: the one that keeps its unique indexes, the guard of its tables
  // (serverfunctions.cpp).
  void ProvideFunctions(SharedFile& f);
  void CheckRowFunctions(SharedFile& f);
  bool MatchIndexesByFunction(SharedFile& f, int64_t keepBelow);
  void LoadKeys(File& f) override;
  void CheckKeys(File& f) override;
  void KeysAt(SharedFile& f, int64_t version);

  // Transactions, record locks, reads and writes (serverengine.cpp).
  void ClientReset(bool stop) override;
  void BeforeOperation(uint16_t base, File& f) override;
  void JoinStore(File& f) override;
  bool TransactionBroken(bool inWrite) const override;
  void RollBackStore() override;
  std::string Notifications(SharedFile& f, bool keys);
  int16_t EndStoreTransaction(bool commit, int16_t result) override;
  int16_t WriteInTransaction(File& f, bool partial, const WriteBody& body) override;
  int16_t WriteAlone(File& f, bool partial, const WriteBody& body) override;
  void Changed(SharedFile& f) { ++f.changes; }
  int16_t GuardRecord(Handle& h, int64_t rid);
  int16_t WriteGuarded(Block& h, int64_t rid, const WriteBody& write) override;
  void ReleaseStoreLock(File& f, int64_t rid, bool session) override;
  void UnlockAll(File& f, const std::map<int64_t, ops::RecordLock>& locks, const std::set<int64_t>& written) override;
  bool TryLockRecord(File& f, int64_t rid) override { return TryRecordLock(FileOf(f), rid, false); }
  void PauseForLock() override { std::this_thread::sleep_for(std::chrono::milliseconds(5)); }
  Clock::duration LockWait() const override { return kLockWait; }
  std::optional<std::string> FetchRecord(File& f, int64_t rid) override;
  int16_t SeekKey(Block& h, uint8_t keyNo, Nav nav, const std::string& key, bool fresh, Row& row) override;
  int16_t WalkKey(Block& h, int dir, bool locked, bool fresh, Row& row) override;
  int16_t StepRecord(Block& h, uint16_t base, bool fresh, Row& row) override;
  void EndRead(Block&, bool, bool) override {}
  void CurrencyMoved(Block& h) override { DropReadAhead(AsHandle(h)); }
  void CountRecords(File& f, int64_t& records, std::map<uint8_t, int64_t>& unique) override;
  bool UniqueTaken(File& f, const std::vector<KeyChange>& changes, int64_t rid) override;
  bool AnyTaken(SharedFile& f, const std::vector<KeyChange>& changes);
  int16_t PutRecord(File& f, int64_t& rid, const std::string& data, const std::vector<KeyChange>& changes) override;
  void RemoveRecord(File& f, int64_t rid, const std::vector<std::pair<uint8_t, std::string>>& entries) override;
  int16_t WriteNew(Block& h, const std::string& data, int8_t keyNum) override;
  int16_t AddIndex(File& f, const KeyDef& k, int64_t& version) override;
  int16_t RemoveIndex(File& f, uint8_t number, bool renumber, int64_t& version) override;

  // The read-ahead of walks (serverreadahead.cpp).
  int16_t Walk(Handle& h, int dir, Row& row);
  void DropReadAhead(Handle& h);
  void AskAhead(Handle& h, int dir);
  void TakeAskedAhead(Server& s);
  void ConfirmReadAhead(Server& s, Clock::time_point& at);

  // The inserts of a transaction in batches (serverbatches.cpp).
  int16_t InsertInBatch(Handle& h, const std::string& data, int8_t keyNum);
  void Flush(SharedFile& f);
  void SendAhead(SharedFile& f);
  void Collect(SharedFile& f);
  void DrainBeforeStatement(Server& s);
  void DropBatch(SharedFile& f);

 private:
  // The open files of this store, by id (those gone are passed over), and the servers.
  std::map<std::string, std::weak_ptr<SharedFile>> files_;
  std::map<std::string, std::unique_ptr<Server>> servers_;
  Result seekResult_;  // the row a seek or step handed out
};

Engine& TheEngine();
void EndConnectionsAtExit(bool tls);

}  // namespace platform::recordmanager::serverstore
