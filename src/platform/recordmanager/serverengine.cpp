// The server engine: record-manager files kept in a PostgreSQL database, so that several
// workstations share them. It answers the same operations with the same statuses and the same
// key order as the SQLite engine (recordmanager.cpp), whose structure it follows.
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
//    written in a transaction keeps a transaction-level one to its end;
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
// callers' "does the file exist" tests see the files that live on the server; the engine's start
// writes the markers of every file the configured servers keep.

#include <libpq-fe.h>

#include <QDebug>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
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
#include "platform/recordmanager/recordmanager.h"
#include "platform/recordmanager/serverfolders.h"

namespace platform::recordmanager {

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace common;
using Req = common::Request;

constexpr char kMagic[8] = {'T', 'A', 'L', 'U', 'P', 'G', '1', 0};
constexpr const char* kFormat = "TALU record manager file";
constexpr const char* kMarkerHeader = "TALU record manager file on a database server";
constexpr const char* kChannel = "talu_rm";
// How long a write waits for another workstation's write lock, and a lock bias that waits for
// a record lock, before 85 / 84 (as the SQLite engine).
constexpr auto kLockWait = std::chrono::milliseconds(2000);
constexpr const char* kLockTimeoutSetting = "2s";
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
int64_t LockKey(int64_t kind, uint32_t id) { return (kind << 32) | id; }

// Type oids of the parameters.
constexpr Oid kInt8 = 20;
constexpr Oid kBytea = 17;
constexpr Oid kInt8Array = 1016;
constexpr Oid kByteaArray = 1001;

// Network byte order of the server's binary format.
void AppendBE32(std::string& s, uint32_t v) {
  for (int i = 3; i >= 0; --i) s.push_back(static_cast<char>(v >> (8 * i)));
}
void AppendBE64(std::string& s, uint64_t v) {
  for (int i = 7; i >= 0; --i) s.push_back(static_cast<char>(v >> (8 * i)));
}
int64_t BE64(const char* p) {
  uint64_t v = 0;
  for (int i = 0; i < 8; ++i) v = (v << 8) | static_cast<uint8_t>(p[i]);
  return static_cast<int64_t>(v);
}

// A failed server call, carried as the status it gives.
struct ServerError {
  int16_t status;
};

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

std::string QuoteIdent(const std::string& s) {
  std::string q = "\"";
  for (const char c : s) {
    if (c == '"') q.push_back('"');
    q.push_back(c);
  }
  q.push_back('"');
  return q;
}

uint64_t Fnv64(const std::string& s) {
  uint64_t h = 1469598103934665603ull;
  for (const unsigned char c : s) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

// Length of the longest prefix of at most `max` bytes that is whole UTF-8; npos when the text
// is not UTF-8 at all.
size_t Utf8Prefix(const std::string& s, size_t max) {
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
std::string SchemaName(const std::string& relative) {
  const size_t whole = Utf8Prefix(relative, kMaxIdentifier);
  if (whole != std::string::npos && whole == relative.size()) return relative;
  char hash[20];
  std::snprintf(hash, sizeof hash, "~%016llx", static_cast<unsigned long long>(Fnv64(relative)));
  const size_t keep = Utf8Prefix(relative, kMaxIdentifier - 17);
  return (keep == std::string::npos ? std::string() : relative.substr(0, keep)) + hash;
}

int16_t StatusOf(const PGresult* r) {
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

// The process id, kept up to date across fork() without a system call on every operation.
pid_t& CachedPid() {
  static pid_t pid = [] {
    ::pthread_atfork(nullptr, nullptr, [] { CachedPid() = ::getpid(); });
    return ::getpid();
  }();
  return pid;
}
pid_t CurrentPid() { return CachedPid(); }

// Whether a failed statement failed for the connection: it is broken, libpq gave up on it (its
// own errors carry no SQL state), or the server is shutting down or went away.
bool ConnectionFailed(PGconn* c, const PGresult* r) {
  if (!c || PQstatus(c) != CONNECTION_OK) return true;
  const char* state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
  if (!state) return true;
  const std::string s(state);
  return s.rfind("08", 0) == 0 || s.rfind("57P", 0) == 0;
}

// Frees the connection object of the process this one was forked from without a word to the
// server: libpq's goodbye (and a TLS close) on the shared socket would end the parent's session.
// An unconnected socket takes the socket's place here first (atomically, so no other thread can
// get that descriptor number meanwhile), so what libpq sends while closing goes nowhere.
void FreeParentsConnection(PGconn* c) {
  const int fd = PQsocket(c);
  if (fd < 0) {
    PQfinish(c);  // no socket: nothing is sent
    return;
  }
  const int standIn = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (standIn >= 0 && ::dup3(standIn, fd, O_CLOEXEC) == fd) {
    ::close(standIn);
    PQfinish(c);
    return;
  }
  // No descriptor to spare: the socket is closed and the object left as it is (a few kilobytes
  // rather than the parent's session).
  if (standIn >= 0) ::close(standIn);
  ::close(fd);
}

struct Handle;
struct SharedFile;

struct Server {
  std::string connection;
  PGconn* conn = nullptr;
  pid_t pid = 0;               // the process that made the connection
  uint64_t generation = 0;     // raised with every new connection
  bool inTransaction = false;  // the client's transaction has begun here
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
    if (!conn) return;
    if (pid == ::getpid()) PQfinish(conn);
    else FreeParentsConnection(conn);
    conn = nullptr;
  }
};

SharedFile* Drain(Server& s);

// A statement whose result does not matter (rollbacks, releases on the way out).
void RawExec(Server& s, const std::string& sql) {
  if (!s.conn) return;
  Drain(s);
  PQclear(PQexec(s.conn, sql.c_str()));
}

struct RecordLock {
  Handle* holder = nullptr;
  bool session = false;  // a session lock on the server (else covered by the transaction's lock)
};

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

struct SharedFile {
  Server* server = nullptr;
  std::string id;        // connection + schema
  std::string relative;  // name relative to the folder
  std::string schema;    // quoted
  uint32_t oid = 0;      // the schema's oid: the file's number in lock keys and notifications
  uint16_t recordLength = 0;
  uint16_t pageSize = 0;
  uint16_t fileFlags = 0;
  std::map<uint8_t, KeyDef> keys;
  int64_t keysVersion = -1;
  bool keysDirty = false;  // read the key version again before the next operation
  uint64_t changes = 0;    // raised by every change seen: read-ahead taken before it is stale
  int handles = 0;
  bool exclusiveLock = false;  // the open lock is held exclusively
  Handle* exclusive = nullptr;
  bool inTransaction = false;
  bool writtenInTransaction = false;
  bool keysChangedInTransaction = false;
  std::map<int64_t, RecordLock> locks;
  std::set<int64_t> recordsWritten;  // records written in the transaction (locked to its end)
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

  bool variable() const { return fileFlags & ffVariableLength; }
  ~SharedFile();
};

struct Handle {
  uint64_t id = 0;
  void* posBlock = nullptr;
  std::shared_ptr<SharedFile> file;
  int8_t mode = 0;
  bool logical = false;
  uint8_t keyNo = 0;
  std::string key;
  int64_t keyRid = 0;
  int64_t rid = 0;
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

// Reads a batch asked for ahead and keeps it with its block (used when the walk comes to it and
// nothing changed meanwhile), or the answer to a batch of inserts sent ahead (kept with its file,
// which it gives): the connection is free for the next statement.
SharedFile* Drain(Server& s) {
  if (s.batchFor) {
    SharedFile& f = *s.batchFor;
    s.batchFor = nullptr;
    if (s.conn) {
      // Reading the answer sends the rest of the batch's rows first; then the connection
      // blocks again, as every other statement expects.
      PQclear(f.sentAnswer);
      f.sentAnswer = PQgetResult(s.conn);
      while (PGresult* end = PQgetResult(s.conn)) PQclear(end);
      PQsetnonblocking(s.conn, 0);
    }
    return &f;
  }
  if (!s.prefetchFor) return nullptr;
  Handle& h = *s.prefetchFor;
  s.prefetchFor = nullptr;
  if (!s.conn) return nullptr;
  PGresult* r = PQgetResult(s.conn);
  while (PGresult* end = PQgetResult(s.conn)) PQclear(end);
  const bool awaited = !h.asked.empty() && !h.asked.back().rows;
  if (awaited && r && PQresultStatus(r) == PGRES_TUPLES_OK) {
    h.asked.back().rows = std::make_shared<Result>(r);
  } else {
    PQclear(r);  // read again when needed (a failure shows there)
    if (awaited) h.asked.pop_back();
  }
  return nullptr;
}

// Sends more of a batch's rows that libpq holds, as far as the server takes them now.
void PushBatch(Server& s) {
  if (s.batchFor && s.conn && PQisnonblocking(s.conn)) PQflush(s.conn);
}

// A batch in COPY's binary form: the signature, flags and header extension, the rows, the end.
class CopyRows {
 public:
  explicit CopyRows(size_t bytes) {
    out_.reserve(bytes + 21);
    out_.append("PGCOPY\n\377\r\n\0", 11);
    AppendBE32(out_, 0);
    AppendBE32(out_, 0);
  }
  void Row(uint16_t fields) {
    out_.push_back(static_cast<char>(fields >> 8));
    out_.push_back(static_cast<char>(fields));
  }
  void Int(int64_t v) {
    AppendBE32(out_, 8);
    AppendBE64(out_, static_cast<uint64_t>(v));
  }
  void Bytes(const std::string& v) {
    AppendBE32(out_, static_cast<uint32_t>(v.size()));
    out_ += v;
  }
  std::string End() {
    out_.append("\377\377", 2);
    return std::move(out_);
  }

 private:
  std::string out_;
};

// The records of a batch with their addresses (base + place).
std::string CopyRecords(const InsertBatch& b, int64_t base) {
  CopyRows c(b.bytes + b.records.size() * 18);
  for (size_t i = 0; i < b.records.size(); ++i) {
    c.Row(2);
    c.Int(base + static_cast<int64_t>(i) + 1);
    c.Bytes(b.records[i]);
  }
  return c.End();
}

// The key entries of a batch, each with its record's address and a copy of the record, in
// key order: by key number, value, then record (entries come in record order, so a stable
// sort by value keeps the records' order among equal values).
std::string CopyKeys(const InsertBatch& b, int64_t base) {
  std::map<int64_t, std::vector<uint32_t>> byKey;
  size_t bytes = 0;
  for (size_t i = 0; i < b.keys.size(); ++i) {
    byKey[b.keyNos[i]].push_back(static_cast<uint32_t>(i));
    bytes += 46 + b.keys[i].size() + b.records[static_cast<size_t>(b.keyRecords[i] - 1)].size();
  }
  const auto byValue = [&](uint32_t x, uint32_t y) { return b.keys[x] < b.keys[y]; };
  CopyRows c(bytes);
  for (auto& [keyNo, entries] : byKey) {
    if (!std::is_sorted(entries.begin(), entries.end(), byValue))
      std::stable_sort(entries.begin(), entries.end(), byValue);
    for (const uint32_t i : entries) {
      c.Row(4);
      c.Int(keyNo);
      c.Bytes(b.keys[i]);
      c.Int(base + b.keyRecords[i]);
      c.Bytes(b.records[static_cast<size_t>(b.keyRecords[i] - 1)]);
    }
  }
  return c.End();
}

// Statements prepared per file (the schema is part of their text).
enum StatementId {
  sSelRecord, sInsert, sUpdate, sDelete, sStepFirst, sStepLast, sStepNext, sStepPrev, sKeysVersion,
  sProbeKeys,
  sNav0,  // nine navigations follow
  sCount = sNav0 + 9
};

struct StatementDef {
  const char* sql;  // "%S" stands for the schema
  std::vector<Oid> types;
};

#define PG_NAV(where, order)                                                                  \
  "SELECT x.k, x.rid, x.data FROM %S.rm_keys AS x WHERE x.keyno=$1" where " ORDER BY " order " LIMIT $4"
#define PG_UP "x.k, x.rid"
#define PG_DOWN "x.k DESC, x.rid DESC"
const StatementDef kStatements[sCount] = {
    {"SELECT data FROM %S.rm_records WHERE rid=$1", {kInt8}},
    // Insert: nothing when one of the unique keys ($2, $3) is taken; else the record and its keys.
    {"WITH d AS (SELECT 1 FROM unnest($2::int8[], $3::bytea[]) AS u(keyno, k) WHERE EXISTS"
     " (SELECT 1 FROM %S.rm_keys AS x WHERE x.keyno=u.keyno AND x.k=u.k)),"
     " r AS (INSERT INTO %S.rm_records(data) SELECT $1 WHERE NOT EXISTS (SELECT 1 FROM d) RETURNING rid),"
     " i AS (INSERT INTO %S.rm_keys(keyno, k, rid, data) SELECT u.keyno, u.k, r.rid, $1 FROM r,"
     " unnest($4::int8[], $5::bytea[]) AS u(keyno, k))"
     " SELECT rid FROM r",
     {kBytea, kInt8Array, kByteaArray, kInt8Array, kByteaArray}},
    // Update of record $1: refused by a unique key taken by another record; changed keys move,
    // the entries of the keys that stay take the new record.
    {"WITH d AS (SELECT 1 FROM unnest($3::int8[], $4::bytea[]) AS u(keyno, k) WHERE EXISTS"
     " (SELECT 1 FROM %S.rm_keys AS x WHERE x.keyno=u.keyno AND x.k=u.k AND x.rid<>$1)),"
     " r AS (UPDATE %S.rm_records SET data=$2 WHERE rid=$1 AND NOT EXISTS (SELECT 1 FROM d) RETURNING rid),"
     " o AS (DELETE FROM %S.rm_keys AS x USING r, unnest($5::int8[], $6::bytea[]) AS u(keyno, k)"
     " WHERE x.keyno=u.keyno AND x.k=u.k AND x.rid=r.rid),"
     " s AS (UPDATE %S.rm_keys AS x SET data=$2 FROM r, unnest($9::int8[], $10::bytea[]) AS u(keyno, k)"
     " WHERE x.keyno=u.keyno AND x.k=u.k AND x.rid=r.rid),"
     " n AS (INSERT INTO %S.rm_keys(keyno, k, rid, data) SELECT u.keyno, u.k, r.rid, $2 FROM r,"
     " unnest($7::int8[], $8::bytea[]) AS u(keyno, k))"
     " SELECT rid FROM r",
     {kInt8, kBytea, kInt8Array, kByteaArray, kInt8Array, kByteaArray, kInt8Array, kByteaArray, kInt8Array,
      kByteaArray}},
    {"WITH o AS (DELETE FROM %S.rm_keys AS x USING unnest($2::int8[], $3::bytea[]) AS u(keyno, k)"
     " WHERE x.keyno=u.keyno AND x.k=u.k AND x.rid=$1)"
     " DELETE FROM %S.rm_records WHERE rid=$1",
     {kInt8, kInt8Array, kByteaArray}},
    {"SELECT rid, data FROM %S.rm_records ORDER BY rid LIMIT 1", {}},
    {"SELECT rid, data FROM %S.rm_records ORDER BY rid DESC LIMIT 1", {}},
    {"SELECT rid, data FROM %S.rm_records WHERE rid>$1 ORDER BY rid LIMIT 1", {kInt8}},
    {"SELECT rid, data FROM %S.rm_records WHERE rid<$1 ORDER BY rid DESC LIMIT 1", {kInt8}},
    {"SELECT keys_version FROM %S.rm_file WHERE id=1", {}},
    // Unique key values $1, $2: whether each is taken, and the nearest values below and above it.
    {"SELECT EXISTS (SELECT 1 FROM %S.rm_keys AS x WHERE x.keyno=u.keyno AND x.k=u.k),"
     " (SELECT x.k FROM %S.rm_keys AS x WHERE x.keyno=u.keyno AND x.k<u.k ORDER BY x.k DESC LIMIT 1),"
     " (SELECT x.k FROM %S.rm_keys AS x WHERE x.keyno=u.keyno AND x.k>u.k ORDER BY x.k LIMIT 1)"
     " FROM unnest($1::int8[], $2::bytea[]) WITH ORDINALITY AS u(keyno, k, o) ORDER BY u.o",
     {kInt8Array, kByteaArray}},
    {PG_NAV(" AND x.k=$2", PG_UP), {kInt8, kBytea, kInt8, kInt8}},
    {PG_NAV(" AND x.k>$2", PG_UP), {kInt8, kBytea, kInt8, kInt8}},
    {PG_NAV(" AND x.k>=$2", PG_UP), {kInt8, kBytea, kInt8, kInt8}},
    {PG_NAV(" AND x.k<$2", PG_DOWN), {kInt8, kBytea, kInt8, kInt8}},
    {PG_NAV(" AND x.k<=$2", PG_DOWN), {kInt8, kBytea, kInt8, kInt8}},
    {PG_NAV("", PG_UP), {kInt8, kBytea, kInt8, kInt8}},
    {PG_NAV("", PG_DOWN), {kInt8, kBytea, kInt8, kInt8}},
    {PG_NAV(" AND (x.k, x.rid) > ($2, $3)", PG_UP), {kInt8, kBytea, kInt8, kInt8}},
    {PG_NAV(" AND (x.k, x.rid) < ($2, $3)", PG_DOWN), {kInt8, kBytea, kInt8, kInt8}},
};
#undef PG_NAV
#undef PG_UP
#undef PG_DOWN

std::string WithSchema(const char* sql, const std::string& schema) {
  std::string out;
  for (const char* p = sql; *p; ++p) {
    if (p[0] == '%' && p[1] == 'S') {
      out += schema;
      ++p;
    } else {
      out.push_back(*p);
    }
  }
  return out;
}

// A unique key has a unique index over its key entries on the server too, so that no writer
// past the record manager stores one value twice unseen: "rm_keys_unique_<key number>".
constexpr const char* kUniqueIndexPrefix = "rm_keys_unique_";
std::string UniqueIndexName(int keyNo) { return kUniqueIndexPrefix + std::to_string(keyNo); }
std::string CreateUniqueIndex(const std::string& schema, int keyNo) {
  return "CREATE UNIQUE INDEX IF NOT EXISTS " + UniqueIndexName(keyNo) + " ON " + schema + ".rm_keys (k) WHERE keyno=" +
         std::to_string(keyNo) + ";";
}
std::string DropUniqueIndex(const std::string& schema, int keyNo) {
  return "DROP INDEX IF EXISTS " + schema + "." + UniqueIndexName(keyNo) + ";";
}
int UniqueKeyCount(const std::map<uint8_t, KeyDef>& keys) {
  int n = 0;
  for (const auto& [no, k] : keys) n += k.Duplicates() ? 0 : 1;
  return n;
}

// ---------------------------------------------------------------------------------------
// Marker files.

bool IsMarker(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) return false;
  std::string line;
  std::getline(in, line);
  return line == kMarkerHeader;
}

// Writes the marker (a temporary file renamed to its name); nothing when it cannot.
void WriteMarker(const fs::path& p, const std::string& relative) {
  std::error_code ec;
  if (fs::exists(p, ec)) return;
  const std::string tmp = p.string() + ".rmmark." + std::to_string(::getpid());
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return;
  const std::string text = std::string(kMarkerHeader) + "\n" + relative + "\n";
  const bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && ::fsync(fd) == 0;
  ::close(fd);
  if (!ok || ::rename(tmp.c_str(), p.c_str()) != 0) ::unlink(tmp.c_str());
}

// ---------------------------------------------------------------------------------------

void ReleaseOpenLock(SharedFile& f);

class Engine {
 public:
  ~Engine() { End(); }
  // Ends everything (the process ends). The connections end first: the server rolls back what
  // their sessions had begun and releases their locks, so the files and blocks that go after
  // send nothing. The files end before the servers they refer to.
  void End() {
    for (auto& [c, s] : servers_) s->Close();
    transaction_ = false;
    transactionFailed_ = stOk;
    joined_.clear();
    handles_.clear();
    files_.clear();
    servers_.clear();
  }
  int16_t Call(uint16_t op, void* posBlock, void* dataBuf, uint32_t* dataLen, void* keyBuf, int8_t keyNum);
  bool Holds(const void* posBlock) const { return HandleOf(posBlock) != nullptr; }
  bool IsFile(const std::string& name);
  void WriteMarkers();

 private:
  int16_t Dispatch(Req& r);
  Handle* HandleOf(const void* posBlock) const;

  // The server.
  Server& ServerFor(const std::string& connection);
  void Connect(Server& s);
  void LostConnection(Server& s);
  void LeaveParentsConnection(Server& s);
  Result Exec(Server& s, const std::string& sql);
  Result Query(Server& s, const std::string& sql, Params& p);
  Result Run(SharedFile& f, StatementId id, Params& p);
  Result Check(Server& s, PGresult* r);
  template <class Send>
  Result Attempt(Server& s, Send&& send);
  void Poll(Server& s, bool read);
  bool TryAdvisory(Server& s, const char* function, int64_t key);
  bool TryRecordLock(SharedFile& f, int64_t rid, bool transactionLock);
  void UnlockRecord(SharedFile& f, int64_t rid);

  int16_t Open(Req& r);
  int16_t OpenShared(Server& s, const std::string& schemaName, const std::string& relative, bool exclusive,
                     const fs::path& local, std::shared_ptr<SharedFile>& out);
  int16_t Create(Req& r);
  void CloseHandle(Handle* h, bool clearBlock);
  void ResetClient();
  int16_t Insert(Req& r, Handle& h);
  int16_t Update(Req& r, Handle& h);
  int16_t Delete(Req& r, Handle& h);
  int16_t GetByKey(Req& r, Handle& h);
  int16_t Walk(Req& r, Handle& h, const KeyDef& k, int dir);
  int16_t WalkLocked(Req& r, Handle& h, const KeyDef& k, int dir);
  void DropReadAhead(Handle& h);
  void AskAhead(Handle& h, int dir);
  int16_t Step(Req& r, Handle& h);
  int16_t GetPosition(Req& r, Handle& h);
  int16_t GetDirect(Req& r, Handle& h);
  int16_t ReadChunk(Req& r, Handle& h);
  int16_t UpdateChunk(Req& r, Handle& h);
  int16_t Stat(Req& r, Handle& h);
  int16_t CreateIndex(Req& r, Handle& h);
  int16_t DropIndex(Req& r, Handle& h);
  int16_t BeginTransaction();
  int16_t EndTransaction(bool commit);

  std::optional<std::string> ReadRecord(SharedFile& f, int64_t rid);
  bool AnyTaken(SharedFile& f, const std::vector<KeyChange>& changes);
  int16_t TakeLock(Req& r, Handle& h, int64_t rid, bool* taken = nullptr);
  int16_t GuardRecord(Handle& h, int64_t rid);
  void ReleaseRecordLock(SharedFile& f, int64_t rid);
  // The lock a call's bias asks for, and its release, as the shared steps take them.
  auto TakeLockFor(Req& r, Handle& h) {
    return [this, &r, &h](int64_t rid, bool* taken) { return TakeLock(r, h, rid, taken); };
  }
  auto ReleaseFor(SharedFile& f) {
    return [this, &f](int64_t rid) { ReleaseRecordLock(f, rid); };
  }
  void ReleaseLocks(Handle& h);
  void ClearLocks(SharedFile& f);
  int16_t WriteRecord(Handle& h, int64_t rid, const std::string& data, int8_t keyNum);
  int16_t InsertInBatch(Handle& h, const std::string& data, int8_t keyNum);
  void Flush(SharedFile& f);
  void SendAhead(SharedFile& f);
  void Collect(SharedFile& f);
  void DrainBeforeStatement(Server& s);
  void TakeAskedAhead(Server& s);
  void ConfirmReadAhead(Server& s, Clock::time_point& at);
  void CheckAlive(Server& s);
  void DropBatch(SharedFile& f);

  void Refresh(SharedFile& f);
  void CheckKeys(SharedFile& f);
  void KeysAt(SharedFile& f, int64_t version);
  void LoadKeys(SharedFile& f);
  void AddRecordsToKeys(SharedFile& f);
  void MatchUniqueIndexes(SharedFile& f);
  void CheckCopiesAfterTransaction(Server& s);
  const KeyDef* FindKey(SharedFile& f, uint8_t keyNo);
  void Changed(SharedFile& f) { ++f.changes; }

  template <class F>
  int16_t Change(SharedFile& f, F&& body);
  void JoinTransaction(SharedFile& f);
  void FailTransaction(int16_t status);
  bool TransactionBroken() const;
  std::string Notifications(SharedFile& f, bool keys);

  uint64_t nextId_ = 1;
  std::map<uint64_t, std::unique_ptr<Handle>> handles_;
  std::map<std::string, std::weak_ptr<SharedFile>> files_;
  std::map<std::string, std::unique_ptr<Server>> servers_;
  bool transaction_ = false;
  int16_t transactionFailed_ = stOk;
  std::vector<std::shared_ptr<SharedFile>> joined_;
};

Engine& TheEngine() {
  static Engine e;
  return e;
}

void EndAtExit() { TheEngine().End(); }

// The engine's connections end when the process ends, in an exit handler registered once a
// connection stands. Exit handlers run in the reverse order of their registration, so it runs
// before the engine's static destructor and before the exit cleanup of the TLS library, which
// libpq sets up (and registers) while making its first TLS connection: closing a TLS connection
// after that cleanup would use freed state. Hence it is registered again after the first
// connection that uses TLS.
void EndConnectionsAtExit(bool tls) {
  static bool registered = false;
  static bool registeredAfterTls = false;
  if (registered && (registeredAfterTls || !tls)) return;
  if (std::atexit(EndAtExit) != 0) return;
  registered = true;
  registeredAfterTls = registeredAfterTls || tls;
}

SharedFile::~SharedFile() {
  if (server && server->batchFor == this) Drain(*server);
  PQclear(sentAnswer);
  ReleaseOpenLock(*this);
}

// ---------------------------------------------------------------------------------------
// The server connection.

Server& Engine::ServerFor(const std::string& connection) {
  auto& s = servers_[connection];
  if (!s) {
    s = std::make_unique<Server>();
    s->connection = connection;
  }
  return *s;
}

// Connects when there is no connection. A new connection listens for the others' changes and
// takes the open locks of the files this process has open on it again.
void Engine::Connect(Server& s) {
  LeaveParentsConnection(s);
  if (s.conn && PQstatus(s.conn) == CONNECTION_OK) return;
  if (s.conn) {
    // Found broken (by a read that sent nothing) while the client's transaction had begun on it:
    // the transaction went with it, and the call that meets it says so. A new connection would
    // run the rest outside it (a commit there answers success for nothing).
    const bool hadTransaction = s.inTransaction;
    SetLastServerMessage(QStringLiteral("Die Verbindung zum Datenbankserver ist abgebrochen: %1")
                             .arg(QString::fromUtf8(PQerrorMessage(s.conn)).trimmed()));
    LostConnection(s);
    if (hadTransaction) throw ServerError{stInactive};
  }
  const QString why = CheckConnectionParameters(QString::fromStdString(s.connection));
  if (!why.isEmpty()) {
    SetLastServerMessage(why);
    throw ServerError{stInactive};
  }
  std::string params = s.connection;
  if (params.find("connect_timeout") == std::string::npos) params += " connect_timeout=10";
  // The process is named in the session, so an administrator sees which workstation holds it.
  if (params.find("application_name") == std::string::npos) params += " application_name=talu/" + std::to_string(::getpid());
  PGconn* c = PQconnectdb(params.c_str());
  if (!c || PQstatus(c) != CONNECTION_OK) {
    const QString server = QStringLiteral("%1:%2/%3")
                               .arg(QString::fromUtf8(c && PQhost(c) ? PQhost(c) : ""),
                                    QString::fromUtf8(c && PQport(c) ? PQport(c) : ""),
                                    QString::fromUtf8(c && PQdb(c) ? PQdb(c) : ""));
    const QString message = QStringLiteral("Der Datenbankserver %1 ist nicht erreichbar: %2")
                                .arg(server, QString::fromUtf8(c ? PQerrorMessage(c) : "").trimmed());
    SetLastServerMessage(message);
    qWarning().noquote() << message;
    PQfinish(c);
    throw ServerError{stInactive};
  }
  s.conn = c;
  s.pid = CurrentPid();
  EndConnectionsAtExit(PQsslInUse(c) != 0);
  s.generation++;
  s.prepared.clear();
  s.inTransaction = false;
  // Every statement here finds its rows through an index; a bitmap scan (chosen on statistics
  // not yet gathered for a file just filled) would read and sort the whole rest of a key for
  // every batch of a walk.
  Exec(s, std::string("SET lock_timeout='") + kLockTimeoutSetting +
              "'; SET client_min_messages=warning; SET enable_bitmapscan=off; LISTEN " + kChannel);
  for (auto& [id, weak] : files_) {
    auto f = weak.lock();
    if (!f || f->server != &s) continue;
    TryAdvisory(s, f->exclusiveLock ? "pg_try_advisory_lock" : "pg_try_advisory_lock_shared",
                LockKey(kOpenLock, f->oid));
    f->keysDirty = true;
    Changed(*f);
  }
}

// The connection is gone (server stopped, network lost): its session locks and its transaction
// went with it. Record locks of this process end; a transaction in progress has failed.
void Engine::LostConnection(Server& s) {
  const bool hadTransaction = s.inTransaction;
  s.Close();
  CheckCopiesAfterTransaction(s);
  for (auto& [id, weak] : files_) {
    auto f = weak.lock();
    if (!f || f->server != &s) continue;
    f->locks.clear();
    f->recordsWritten.clear();
    DropBatch(*f);
    f->inTransaction = false;
    f->keysDirty = true;
    Changed(*f);
  }
  if (hadTransaction && transaction_ && transactionFailed_ == stOk) transactionFailed_ = stInactive;
}

// In a process forked from the one that connected, the connection is the parent's: it is let go
// here without a word to the server (which would end the parent's session, see Server::Close)
// and the child connects anew when it needs the server.
void Engine::LeaveParentsConnection(Server& s) {
  if (!s.conn || s.pid == CurrentPid()) return;
  LostConnection(s);
}

Result Engine::Check(Server& s, PGresult* raw) {
  Result r(raw);
  const ExecStatusType st = raw ? PQresultStatus(raw) : PGRES_FATAL_ERROR;
  if (st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK) return r;
  int16_t status = StatusOf(raw);
  if (ConnectionFailed(s.conn, raw)) {
    SetLastServerMessage(QStringLiteral("Die Verbindung zum Datenbankserver ist abgebrochen: %1")
                             .arg(QString::fromUtf8(s.conn ? PQerrorMessage(s.conn) : "").trimmed()));
    LostConnection(s);
    status = stInactive;
  }
  throw ServerError{status};
}

// Sends a statement. A connection found broken before anything of a transaction was sent on it
// (a server restarted meanwhile) is made again and the statement sent once more: that loses
// nothing. Inside a transaction the failure is the caller's status.
template <class Send>
Result Engine::Attempt(Server& s, Send&& send) {
  Connect(s);
  DrainBeforeStatement(s);
  const bool idle = PQtransactionStatus(s.conn) == PQTRANS_IDLE;
  PGresult* r = send();
  const ExecStatusType st = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
  if (idle && st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK && ConnectionFailed(s.conn, r)) {
    PQclear(r);
    LostConnection(s);
    Connect(s);
    r = send();
  }
  return Check(s, r);
}

Result Engine::Exec(Server& s, const std::string& sql) {
  return Attempt(s, [&] { return PQexec(s.conn, sql.c_str()); });
}

Result Engine::Query(Server& s, const std::string& sql, Params& p) {
  return Attempt(s, [&] {
    return PQexecParams(s.conn, sql.c_str(), p.Count(), nullptr, p.Values(), p.Lengths(), p.Formats(), 1);
  });
}

Result Engine::Run(SharedFile& f, StatementId id, Params& p) {
  Server& s = *f.server;
  const std::string name = "rm" + std::to_string(f.oid) + "_" + std::to_string(id);
  return Attempt(s, [&]() -> PGresult* {
    if (!s.prepared.count(name)) {
      const StatementDef& d = kStatements[id];
      PGresult* prep = PQprepare(s.conn, name.c_str(), WithSchema(d.sql, f.schema).c_str(),
                                 static_cast<int>(d.types.size()), d.types.data());
      if (PQresultStatus(prep) != PGRES_COMMAND_OK) return prep;
      PQclear(prep);
      s.prepared.insert(name);
    }
    return PQexecPrepared(s.conn, name.c_str(), p.Count(), p.Values(), p.Lengths(), p.Formats(), 1);
  });
}

// Reads the notifications that have arrived (no round trip): others' changes end read-ahead,
// a changed key list is read again before the next operation on the file.
void Engine::Poll(Server& s, bool read) {
  LeaveParentsConnection(s);
  if (!s.conn) return;
  // Reading the socket costs a system call: done at most every kPollInterval, and only where
  // nothing else would read it (the notifications come in with every statement's result).
  if (read) {
    const auto now = Clock::now();
    if (now - s.lastPoll >= kPollInterval) {
      s.lastPoll = now;
      if (!PQconsumeInput(s.conn)) return;  // a broken connection shows at the next statement
    }
  }
  const int self = PQbackendPID(s.conn);
  while (PGnotify* n = PQnotifies(s.conn)) {
    if (n->be_pid != self && n->extra && n->extra[0]) {
      const bool keys = n->extra[0] == 'k';
      const uint32_t oid = static_cast<uint32_t>(std::strtoul(n->extra + 1, nullptr, 10));
      for (auto& [id, weak] : files_) {
        auto f = weak.lock();
        if (!f || f->server != &s || f->oid != oid) continue;
        Changed(*f);
        if (keys) f->keysDirty = true;
      }
    }
    PQfreemem(n);
  }
}

bool Engine::TryAdvisory(Server& s, const char* function, int64_t key) {
  Params p;
  p.Int(key);
  Result r = Query(s, std::string("SELECT ") + function + "($1::int8)", p);
  return r.Rows() == 1 && r.Bool(0, 0);
}

// A record lock: (file, record address) as two 32-bit keys.
bool Engine::TryRecordLock(SharedFile& f, int64_t rid, bool transactionLock) {
  Params p;
  p.Int(static_cast<int32_t>(f.oid)).Int(static_cast<int32_t>(static_cast<uint32_t>(rid)));
  Result r = Query(*f.server,
                   transactionLock ? "SELECT pg_try_advisory_xact_lock($1::int8::int4, $2::int8::int4)"
                                   : "SELECT pg_try_advisory_lock($1::int8::int4, $2::int8::int4)",
                   p);
  return r.Rows() == 1 && r.Bool(0, 0);
}

void Engine::UnlockRecord(SharedFile& f, int64_t rid) {
  if (!f.server->conn) return;
  Params p;
  p.Int(static_cast<int32_t>(f.oid)).Int(static_cast<int32_t>(static_cast<uint32_t>(rid)));
  Query(*f.server, "SELECT pg_advisory_unlock($1::int8::int4, $2::int8::int4)", p);
}

void ReleaseOpenLock(SharedFile& f) {
  Server& s = *f.server;
  if (!s.conn || PQstatus(s.conn) != CONNECTION_OK || f.oid == 0) return;
  // Nothing may escape a destructor; a failure leaves the lock to the end of the session.
  RawExec(s, std::string(f.exclusiveLock ? "SELECT pg_advisory_unlock(" : "SELECT pg_advisory_unlock_shared(") +
                 std::to_string(LockKey(kOpenLock, f.oid)) + ")");
}

// ---------------------------------------------------------------------------------------

int16_t Engine::Call(uint16_t op, void* posBlock, void* dataBuf, uint32_t* dataLen, void* keyBuf, int8_t keyNum) {
  Req r;
  Decode(r, op, posBlock, dataBuf, dataLen, keyBuf, keyNum);
  try {
    return Dispatch(r);
  } catch (const ServerError& e) {
    // A failed statement ends the server's transaction: the client's transaction has failed.
    if (transaction_ && transactionFailed_ == stOk && TransactionBroken()) FailTransaction(e.status);
    return e.status;
  } catch (const std::bad_alloc&) {
    return stIoError;
  }
}

Handle* Engine::HandleOf(const void* posBlock) const {
  const auto id = PositionBlockId(posBlock, kMagic);
  if (!id) return nullptr;
  auto it = handles_.find(*id);
  if (it == handles_.end() || it->second->posBlock != posBlock) return nullptr;
  return it->second.get();
}

int16_t Engine::Dispatch(Req& r) {
  switch (r.base) {
    case opOpen: return Open(r);
    case opCreate: return Create(r);
    case opBeginTransaction: return BeginTransaction();
    case opEndTransaction: return EndTransaction(true);
    case opAbortTransaction: return EndTransaction(false);
    case opReset:
    case opStop:
      ResetClient();
      if (r.base == opStop)
        for (auto& [c, s] : servers_) s->Close();
      return stOk;
    default: break;
  }
  Handle* h = HandleOf(r.pos);
  if (!h) return stFileNotOpen;
  // The transaction's inserts not yet sent reach the server before anything else is done
  // with the file (and every other write ends what is known of its keys).
  if (r.base != opClose && r.base != opInsert) {
    Flush(*h->file);
    if (r.base == opUpdate || r.base == opDelete || r.base == opUpdateChunk || r.base == opCreateIndex ||
        r.base == opDropIndex)
      h->file->known.clear();
  }
  if (r.base != opClose) Refresh(*h->file);
  switch (r.base) {
    case opClose:
      CloseHandle(h, true);
      return stOk;
    case opInsert: return Insert(r, *h);
    case opUpdate: return Update(r, *h);
    case opDelete: return Delete(r, *h);
    case opGetEqual: case opGetNext: case opGetPrevious: case opGetGreater:
    case opGetGreaterOrEqual: case opGetLess: case opGetLessOrEqual: case opGetFirst:
    case opGetLast:
      return GetByKey(r, *h);
    case opStepNext: case opStepFirst: case opStepLast: case opStepPrevious:
      return Step(r, *h);
    case opGetPosition: return GetPosition(r, *h);
    case opGetDirect: return GetDirect(r, *h);
    case opUpdateChunk: return UpdateChunk(r, *h);
    case opStat: return Stat(r, *h);
    case opCreateIndex: return CreateIndex(r, *h);
    case opDropIndex: return DropIndex(r, *h);
    default: return stInvalidOperation;
  }
}

// ---------------------------------------------------------------------------------------
// Open, close, create.

// Writes the marker of every file the configured servers keep whose local folder exists, so that
// files another workstation created are seen by "does it exist" tests here. A server that
// cannot be reached is left out (its message is kept).
void Engine::WriteMarkers() {
  for (const auto& [folder, connection] : ServerFolders()) {
    try {
      Server& s = ServerFor(connection.toStdString());
      Params none;
      Result schemas = Query(s,
                             "SELECT n.nspname FROM pg_namespace AS n JOIN pg_class AS c ON c.relnamespace=n.oid"
                             " WHERE c.relname='rm_file' AND c.relkind='r'",
                             none);
      if (schemas.Rows() == 0) continue;
      std::string sql;
      for (int i = 0; i < schemas.Rows(); ++i) {
        if (!sql.empty()) sql += " UNION ALL ";
        sql += "SELECT name FROM " + QuoteIdent(schemas.Text(i, 0)) + ".rm_file WHERE format='" + kFormat + "'";
      }
      Result names = Query(s, sql, none);
      const fs::path base(folder.toStdString());
      for (int i = 0; i < names.Rows(); ++i) {
        const std::string relative = names.Bytes(i, 0);
        // Only below the folder (a name from the server never leads out of it), only into
        // folders that exist.
        const fs::path rel(relative);
        if (relative.empty() || rel.is_absolute() || relative.find('\0') != std::string::npos ||
            std::any_of(rel.begin(), rel.end(), [](const fs::path& part) { return part == ".." || part == "."; }))
          continue;
        const fs::path local = base / rel;
        std::error_code ec;
        if (fs::is_directory(local.parent_path(), ec)) WriteMarker(local, relative);
      }
    } catch (const ServerError&) {
    }
  }
}

bool Engine::IsFile(const std::string& name) {
  const auto loc = ServerLocationFor(name);
  if (!loc) return false;
  try {
    Server& s = ServerFor(loc->connection);
    const std::string schema = SchemaName(loc->relativeName);
    Params p;
    p.Bytes(QuoteIdent(schema) + ".rm_file");
    Result r = Query(s, "SELECT to_regclass(convert_from($1, 'UTF8')) IS NOT NULL", p);
    return r.Rows() == 1 && r.Bool(0, 0);
  } catch (const ServerError&) {
    return false;
  }
}

int16_t Engine::Open(Req& r) {
  const std::string name = NameOf(r.key);
  if (name.empty()) return stInvalidFileName;
  const auto loc = ServerLocationFor(name);
  if (!loc) return stFileNotFound;
  Server& s = ServerFor(loc->connection);
  Connect(s);
  const std::string schemaName = SchemaName(loc->relativeName);
  const std::string id = s.connection + '\n' + schemaName;
  const bool exclusive = r.keyNum == kOpenExclusive;
  std::shared_ptr<SharedFile> f;
  if (auto it = files_.find(id); it != files_.end()) f = it->second.lock();
  if (!f) {
    const int16_t st = OpenShared(s, schemaName, loc->relativeName, exclusive, fs::path(name), f);
    if (st != stOk) return st;
    files_[id] = f;
  } else {
    if (f->exclusive) return stFileLocked;
    if (exclusive) {
      if (f->handles > 0 || !TryAdvisory(s, "pg_try_advisory_lock", LockKey(kOpenLock, f->oid))) return stFileLocked;
      TryAdvisory(s, "pg_advisory_unlock_shared", LockKey(kOpenLock, f->oid));
      f->exclusiveLock = true;
    }
  }
  WriteMarker(fs::path(name), loc->relativeName);

  if (Handle* old = HandleOf(r.pos)) CloseHandle(old, true);
  AddHandle(handles_, nextId_, r, f, kMagic);
  return stOk;
}

int16_t Engine::OpenShared(Server& s, const std::string& schemaName, const std::string& relative, bool exclusive,
                           const fs::path& local, std::shared_ptr<SharedFile>& out) {
  Params p;
  p.Bytes(schemaName);
  Result ns = Query(s, "SELECT oid::int8 FROM pg_namespace WHERE nspname=convert_from($1, 'UTF8')", p);
  if (ns.Rows() == 0) {
    // Not on the server. A file of another kind at the local name is refused as the SQLite
    // engine refuses it.
    std::error_code ec;
    if (fs::is_regular_file(local, ec) && !IsMarker(local)) return stNotRecordManagerFile;
    return stFileNotFound;
  }
  const uint32_t oid = static_cast<uint32_t>(ns.Int(0, 0));
  const int64_t openKey = LockKey(kOpenLock, oid);
  if (exclusive) {
    if (!TryAdvisory(s, "pg_try_advisory_lock", openKey)) return stFileLocked;
  } else {
    const auto until = Clock::now() + kOpenWait;
    while (!TryAdvisory(s, "pg_try_advisory_lock_shared", openKey)) {
      if (Clock::now() >= until) return stFileLocked;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  auto f = std::make_shared<SharedFile>();
  f->server = &s;
  f->id = s.connection + '\n' + schemaName;
  f->relative = relative;
  f->schema = QuoteIdent(schemaName);
  f->oid = oid;  // from here on the shared file releases the open lock when it ends
  f->exclusiveLock = exclusive;
  f->keysDirty = false;
  Params none;
  Result meta(nullptr);
  try {
    meta = Query(s, "SELECT name, record_length, page_size, file_flags, keys_version,"
                    " EXISTS (SELECT 1 FROM pg_attribute AS a JOIN pg_class AS c ON c.oid = a.attrelid"
                    " WHERE c.relnamespace=" + std::to_string(oid) + " AND c.relname='rm_keys'"
                    " AND a.attname='data' AND NOT a.attisdropped),"
                    " (SELECT count(*) FROM pg_class WHERE relnamespace=" + std::to_string(oid) +
                    " AND relkind='i' AND relname LIKE 'rm\\_keys\\_unique\\_%') FROM " + f->schema +
                        ".rm_file WHERE id=1 AND format='" + kFormat + "'",
                 none);
  } catch (const ServerError& e) {
    // A schema of that name without our tables is not a record-manager file.
    return e.status == stIoError ? int16_t{stNotRecordManagerFile} : e.status;
  }
  if (meta.Rows() != 1 || meta.Bytes(0, 0) != relative) return stNotRecordManagerFile;
  f->recordLength = static_cast<uint16_t>(meta.Int(0, 1));
  f->pageSize = static_cast<uint16_t>(meta.Int(0, 2));
  f->fileFlags = static_cast<uint16_t>(meta.Int(0, 3));
  f->keysVersion = meta.Int(0, 4);
  if (!meta.Bool(0, 5)) AddRecordsToKeys(*f);
  LoadKeys(*f);
  if (meta.Int(0, 6) != UniqueKeyCount(f->keys)) MatchUniqueIndexes(*f);
  out = std::move(f);
  return stOk;
}

void Engine::CloseHandle(Handle* h, bool clearBlock) {
  h->ahead.reset();
  if (h->file->server->prefetchFor == h) Drain(*h->file->server);
  SharedFile& f = *h->file;
  try {
    ReleaseLocks(*h);
  } catch (const ServerError&) {
    // A lost connection took the locks with it.
  }
  f.handles--;
  if (f.exclusive == h) {
    f.exclusive = nullptr;
    // Others may open the file again: the exclusive open lock becomes a shared one.
    if (f.server->conn) {
      try {
        TryAdvisory(*f.server, "pg_try_advisory_lock_shared", LockKey(kOpenLock, f.oid));
        TryAdvisory(*f.server, "pg_advisory_unlock", LockKey(kOpenLock, f.oid));
        f.exclusiveLock = false;
      } catch (const ServerError&) {
      }
    }
  }
  if (clearBlock) std::memset(h->posBlock, 0, kPosBlockSize);
  const std::string id = f.id;
  handles_.erase(h->id);
  auto it = files_.find(id);
  if (it != files_.end() && it->second.expired()) files_.erase(it);
}

void Engine::ResetClient() {
  if (transaction_) EndTransaction(false);
  std::vector<Handle*> all;
  for (auto& [id, h] : handles_) all.push_back(h.get());
  for (Handle* h : all) CloseHandle(h, false);
}

int16_t Engine::Create(Req& r) {
  const std::string name = NameOf(r.key);
  if (name.empty()) return stInvalidFileName;
  FileDefinition def;
  if (int16_t st = ReadFileDefinition(r.data, *r.len, def)) return st;
  const auto loc = ServerLocationFor(name);
  if (!loc) return stCreateIoError;
  // The local folder holds the file's marker: it must exist, as for a local file.
  const fs::path local(name);
  std::error_code ec;
  const fs::path parent = local.has_parent_path() ? local.parent_path() : fs::path(".");
  if (!fs::is_directory(parent, ec)) return stCreateIoError;
  // A file of another kind at the local name is never replaced (an earlier marker is no file).
  if (fs::exists(local, ec) && (!fs::is_regular_file(local, ec) || !IsMarker(local)))
    return r.keyNum == -1 ? int16_t{stFileExists} : int16_t{stNotRecordManagerFile};

  Server& s = ServerFor(loc->connection);
  Connect(s);
  const std::string schemaName = SchemaName(loc->relativeName);
  const std::string schema = QuoteIdent(schemaName);
  if (auto it = files_.find(s.connection + '\n' + schemaName); it != files_.end() && !it->second.expired()) {
    if (r.keyNum == -1) return stFileExists;
    return stFileLocked;  // open here: kept
  }
  // Inside the client's transaction the create is a part of it.
  const bool nested = s.inTransaction;
  uint32_t replacedOid = 0;
  int16_t result = stOk;
  try {
    Exec(s, nested ? "SAVEPOINT rm_create" : "BEGIN");
    Params lockKey;
    lockKey.Int(LockKey(kCreateLock, static_cast<uint32_t>(Fnv64(schemaName))));
    Query(s, "SELECT pg_advisory_xact_lock($1)", lockKey);
    Params p;
    p.Bytes(schemaName);
    Result ns = Query(s, "SELECT oid::int8 FROM pg_namespace WHERE nspname=convert_from($1, 'UTF8')", p);
    if (ns.Rows() == 1) {
      const uint32_t oid = static_cast<uint32_t>(ns.Int(0, 0));
      Params q;
      q.Bytes(schema + ".rm_file");
      Result ours = Query(s, "SELECT to_regclass(convert_from($1, 'UTF8')) IS NOT NULL", q);
      if (r.keyNum == -1) {
        result = stFileExists;
      } else if (ours.Rows() != 1 || !ours.Bool(0, 0)) {
        result = stNotRecordManagerFile;  // never touched, never overwritten
      } else if (!TryAdvisory(s, "pg_try_advisory_lock", LockKey(kOpenLock, oid))) {
        result = stFileLocked;  // open on another workstation: kept
      } else {
        replacedOid = oid;
        Exec(s, "DROP SCHEMA " + schema + " CASCADE");
      }
    }
    if (result == stOk) {
      Exec(s, "CREATE SCHEMA " + schema + ";"
              "CREATE TABLE " + schema + ".rm_file(id int8 PRIMARY KEY CHECK(id=1), format text NOT NULL,"
              " name bytea NOT NULL, record_length int8 NOT NULL, page_size int8 NOT NULL, file_flags int8 NOT NULL,"
              " keys_version int8 NOT NULL);"
              "CREATE TABLE " + schema + ".rm_keyseg(keyno int8 NOT NULL, segno int8 NOT NULL, position int8 NOT NULL,"
              " length int8 NOT NULL, flags int8 NOT NULL, ext_type int8 NOT NULL, null_value int8 NOT NULL,"
              " PRIMARY KEY(keyno, segno));"
              "CREATE TABLE " + schema + ".rm_records(rid int8 GENERATED ALWAYS AS IDENTITY PRIMARY KEY,"
              " data bytea NOT NULL);"
              "CREATE TABLE " + schema + ".rm_keys(keyno int8 NOT NULL, k bytea NOT NULL, rid int8 NOT NULL,"
              " data bytea NOT NULL,"
              " PRIMARY KEY(keyno, k, rid));");
      std::string unique;
      for (const auto& k : def.keys)
        if (!k.Duplicates()) unique += CreateUniqueIndex(schema, k.number);
      if (!unique.empty()) Exec(s, unique);
      Params meta;
      meta.Bytes(loc->relativeName).Int(def.recordLength).Int(def.pageSize).Int(def.fileFlags);
      Query(s, "INSERT INTO " + schema + ".rm_file VALUES(1, '" + kFormat + "', $1, $2, $3, $4, 0)", meta);
      for (const auto& k : def.keys) {
        int64_t segNo = 0;
        for (const auto& seg : k.segments) {
          Params sp;
          sp.Int(k.number).Int(segNo++).Int(seg.position).Int(seg.length).Int(seg.flags).Int(seg.extType)
              .Int(seg.nullValue);
          Query(s, "INSERT INTO " + schema + ".rm_keyseg VALUES($1, $2, $3, $4, $5, $6, $7)", sp);
        }
      }
      Exec(s, nested ? "RELEASE rm_create" : "COMMIT");
    } else {
      Exec(s, nested ? "ROLLBACK TO rm_create; RELEASE rm_create" : "ROLLBACK");
    }
  } catch (const ServerError& e) {
    RawExec(s, nested ? "ROLLBACK TO rm_create; RELEASE rm_create" : "ROLLBACK");
    result = e.status == stPermission || e.status == stInactive ? e.status : int16_t{stCreateIoError};
  }
  if (replacedOid) RawExec(s, "SELECT pg_advisory_unlock(" + std::to_string(LockKey(kOpenLock, replacedOid)) + ")");
  if (result == stOk) WriteMarker(local, loc->relativeName);
  return result;
}

// ---------------------------------------------------------------------------------------
// Transactions.

// Joins the file to the client's transaction: the server's transaction begins with the first
// file on it; the file's write lock is taken at its first touch and kept to the end (as the
// SQLite engine does), so nobody else writes it meanwhile.
void Engine::JoinTransaction(SharedFile& f) {
  if (!transaction_ || f.inTransaction) return;
  Server& s = *f.server;
  if (!s.inTransaction) {
    Exec(s, "BEGIN");
    s.inTransaction = true;
  }
  const std::string key = std::to_string(LockKey(kWriteLock, f.oid));
  try {
    Exec(s, "SAVEPOINT rm_join; SELECT pg_advisory_xact_lock(" + key + "); RELEASE rm_join");
  } catch (const ServerError&) {
    // A lock that was not had in time leaves the transaction as it was.
    RawExec(s, "ROLLBACK TO rm_join; RELEASE rm_join");
    throw;
  }
  f.inTransaction = true;
  f.writtenInTransaction = false;
  f.keysChangedInTransaction = false;
  // Inside the server transaction others' notifications wait for its end: rows read ahead before
  // the lock was had are not trusted.
  Changed(f);
  for (auto& [id, weak] : files_)
    if (auto sp = weak.lock(); sp.get() == &f) joined_.push_back(sp);
  CheckKeys(f);
}

bool Engine::TransactionBroken() const {
  for (const auto& [c, s] : servers_) {
    if (!s->inTransaction) continue;
    if (!s->conn || PQtransactionStatus(s->conn) == PQTRANS_INERROR) return true;
  }
  return transactionFailed_ != stOk;
}

void Engine::FailTransaction(int16_t status) {
  for (auto& [c, s] : servers_) {
    if (!s->inTransaction) continue;
    RawExec(*s, "ROLLBACK");
    s->inTransaction = false;
    CheckCopiesAfterTransaction(*s);
  }
  for (auto& f : joined_) {
    DropBatch(*f);
    if (!f->inTransaction) continue;
    f->inTransaction = false;
    f->keysDirty = true;
    Changed(*f);
    try {
      ClearLocks(*f);
    } catch (const ServerError&) {
    }
  }
  joined_.clear();
  transactionFailed_ = status;
}

std::string Engine::Notifications(SharedFile& f, bool keys) {
  std::string n = std::string("NOTIFY ") + kChannel + ", 'd" + std::to_string(f.oid) + "';";
  if (keys) n += std::string("NOTIFY ") + kChannel + ", 'k" + std::to_string(f.oid) + "';";
  return n;
}

int16_t Engine::BeginTransaction() {
  if (transaction_) return stTransactionActive;
  transaction_ = true;
  transactionFailed_ = stOk;
  return stOk;
}

int16_t Engine::EndTransaction(bool commit) {
  if (!transaction_) return stNoTransaction;
  int16_t result = commit ? transactionFailed_ : int16_t{stOk};
  transactionFailed_ = stOk;
  // The inserts not yet sent go to the server also before an abort: the blocks standing on
  // them get their records' addresses, as if they had been written at once.
  if (result == stOk) {
    try {
      for (auto& f : joined_)
        if (f->inTransaction) Flush(*f);
    } catch (const ServerError& e) {
      if (commit) result = e.status;
    }
  }
  for (auto& f : joined_) DropBatch(*f);
  for (auto& [c, s] : servers_) {
    if (!s->inTransaction) continue;
    CheckCopiesAfterTransaction(*s);
    if (s->conn && commit && result == stOk) {
      std::string sql;
      for (auto& f : joined_)
        if (f->server == s.get() && f->inTransaction && f->writtenInTransaction)
          sql += Notifications(*f, f->keysChangedInTransaction);
      // Sent while the transaction still counts as begun here: a connection found broken
      // meanwhile fails the commit instead of committing nothing on a new one.
      try {
        Exec(*s, sql + "COMMIT");
      } catch (const ServerError& e) {
        result = e.status;
        RawExec(*s, "ROLLBACK");
      }
    } else if (s->conn) {
      RawExec(*s, "ROLLBACK");
    }
    s->inTransaction = false;
  }
  for (auto& f : joined_) {
    if (!f->inTransaction) continue;
    f->inTransaction = false;
    if (!commit || result != stOk) {
      f->keysDirty = true;
      Changed(*f);
    }
    try {
      ClearLocks(*f);  // locks taken in a transaction end with it
    } catch (const ServerError&) {
    }
  }
  joined_.clear();
  transaction_ = false;
  for (auto it = files_.begin(); it != files_.end();)
    it = it->second.expired() ? files_.erase(it) : std::next(it);
  return result;
}

// Runs `body` as one atomic change of the file: inside the client's transaction as a part of
// it (every check comes before the first write, so a refusal leaves nothing to undo), otherwise
// as a server transaction of its own under the file's write lock.
template <class F>
int16_t Engine::Change(SharedFile& f, F&& body) {
  if (transaction_) {
    if (transactionFailed_ != stOk) return transactionFailed_;
    JoinTransaction(f);
    const int16_t st = body();
    if (st == stOk) {
      f.writtenInTransaction = true;
      Changed(f);
    }
    return st;
  }
  Server& s = *f.server;
  // One round trip: the transaction, the file's write lock and (read under it) the key version,
  // so every index another workstation added gets the record.
  int64_t version = -1;
  try {
    Result r = Exec(s, "BEGIN; SELECT pg_advisory_xact_lock(" + std::to_string(LockKey(kWriteLock, f.oid)) +
                           "); SELECT keys_version FROM " + f.schema + ".rm_file WHERE id=1");
    if (r.Rows() == 1) version = std::strtoll(PQgetvalue(r.get(), 0, 0), nullptr, 10);
  } catch (const ServerError&) {
    RawExec(s, "ROLLBACK");  // the lock was not had in time (85)
    throw;
  }
  int16_t st;
  f.keysChangedInTransaction = false;
  try {
    KeysAt(f, version);
    st = body();
    if (st == stOk) {
      Exec(s, Notifications(f, f.keysChangedInTransaction) + "COMMIT");
    } else {
      Exec(s, "ROLLBACK");
    }
  } catch (...) {
    RawExec(s, "ROLLBACK");
    f.keysChangedInTransaction = false;
    throw;
  }
  f.keysChangedInTransaction = false;
  if (st == stOk) Changed(f);
  return st;
}

// ---------------------------------------------------------------------------------------
// Records, keys, locks.

std::optional<std::string> Engine::ReadRecord(SharedFile& f, int64_t rid) {
  JoinTransaction(f);
  Params p;
  p.Int(rid);
  Result r = Run(f, sSelRecord, p);
  if (r.Rows() == 0) return std::nullopt;
  return r.Bytes(0, 0);
}

// Whether one of the changes' unique values after the write is taken on the server.
bool Engine::AnyTaken(SharedFile& f, const std::vector<KeyChange>& changes) {
  std::vector<int64_t> nos;
  std::vector<std::string> keys;
  for (const auto& c : changes)
    if (c.after && c.unique) {
      nos.push_back(c.keyNo);
      keys.push_back(*c.after);
    }
  if (nos.empty()) return false;
  Params p;
  p.IntArray(nos).BytesArray(keys);
  Result r = Run(f, sProbeKeys, p);
  for (int i = 0; i < r.Rows(); ++i)
    if (r.Bool(i, 0)) return true;
  return false;
}

// Before a write of the record: refused when another block of this process or another
// workstation holds its lock. The check takes a transaction-level lock on the server, held
// to the end of the write's transaction (in the client's transaction: to its end).
int16_t Engine::GuardRecord(Handle& h, int64_t rid) {
  SharedFile& f = *h.file;
  auto it = f.locks.find(rid);
  if (it != f.locks.end() && it->second.holder != &h) return stRecordLocked;
  if (f.recordsWritten.count(rid)) return stOk;
  return TryRecordLock(f, rid, true) ? stOk : stRecordLocked;
}

void Engine::ReleaseRecordLock(SharedFile& f, int64_t rid) {
  auto it = f.locks.find(rid);
  if (it == f.locks.end()) return;
  const bool session = it->second.session;
  f.locks.erase(it);
  if (session) UnlockRecord(f, rid);
}

void Engine::ClearLocks(SharedFile& f) {
  auto locks = std::move(f.locks);
  f.locks.clear();
  f.recordsWritten.clear();
  for (const auto& [rid, lock] : locks)
    if (lock.session) UnlockRecord(f, rid);
}

int16_t Engine::TakeLock(Req& r, Handle& h, int64_t rid, bool* taken) {
  if (taken) *taken = false;
  if (r.lock == 0) return stOk;
  SharedFile& f = *h.file;
  auto it = f.locks.find(rid);
  if (it != f.locks.end() && it->second.holder != &h) return stRecordLocked;
  bool session = it != f.locks.end() && it->second.session;
  if (it == f.locks.end() && !f.recordsWritten.count(rid)) {
    const bool wait = r.lock == kSingleWaitLock || r.lock == kMultiWaitLock;
    const auto until = Clock::now() + kLockWait;
    while (!TryRecordLock(f, rid, false)) {
      if (!wait || Clock::now() >= until) return stRecordLocked;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    session = true;
    if (taken) *taken = true;
  }
  const bool single = r.lock == kSingleWaitLock || r.lock == kSingleNoWaitLock;
  if (single) {
    for (const int64_t other : LocksHeldBy(f.locks, &h, rid, [](const RecordLock& lock) { return lock.holder; })) ReleaseRecordLock(f, other);
  }
  f.locks[rid] = RecordLock{&h, session};
  return stOk;
}

void Engine::ReleaseLocks(Handle& h) {
  SharedFile& f = *h.file;
  for (const int64_t rid : LocksHeldBy(f.locks, &h, 0, [](const RecordLock& lock) { return lock.holder; })) ReleaseRecordLock(f, rid);
}

// Before every operation: reads the notifications that came in; reads the key list again when
// another workstation changed it (or a transaction was rolled back).
void Engine::Refresh(SharedFile& f) {
  Poll(*f.server, false);
  if (f.checkCopies) {
    f.checkCopies = false;
    Params none;
    Result r = Query(*f.server, "SELECT EXISTS (SELECT 1 FROM pg_attribute AS a JOIN pg_class AS c ON"
                                " c.oid = a.attrelid WHERE c.relnamespace=" + std::to_string(f.oid) +
                                " AND c.relname='rm_keys' AND a.attname='data' AND NOT a.attisdropped)",
                     none);
    if (r.Rows() == 1 && !r.Bool(0, 0)) AddRecordsToKeys(f);
  }
  if (f.keysDirty) CheckKeys(f);
}

// The transaction on the server ended: the files given their copies inside it see before their
// next operation whether the copies stayed (a commit) or went with a roll back.
void Engine::CheckCopiesAfterTransaction(Server& s) {
  for (auto& [id, weak] : files_) {
    auto f = weak.lock();
    if (!f || f->server != &s || !f->copiesInTransaction) continue;
    f->copiesInTransaction = false;
    f->checkCopies = true;
  }
}

// A file made before every key entry carried its record gets the copies (under the file's
// write lock, once: the column's absence is checked again under the lock).
void Engine::AddRecordsToKeys(SharedFile& f) {
  Server& s = *f.server;
  const bool nested = s.inTransaction;
  try {
    Exec(s, std::string(nested ? "SAVEPOINT rm_upgrade;" : "BEGIN;") + " SELECT pg_advisory_xact_lock(" +
                std::to_string(LockKey(kWriteLock, f.oid)) + ");"
                " ALTER TABLE " + f.schema + ".rm_keys ADD COLUMN IF NOT EXISTS data bytea;"
                " UPDATE " + f.schema + ".rm_keys AS x SET data=r.data FROM " + f.schema +
                ".rm_records AS r WHERE r.rid=x.rid AND x.data IS NULL;"
                " ALTER TABLE " + f.schema + ".rm_keys ALTER COLUMN data SET NOT NULL;" +
                (nested ? "RELEASE rm_upgrade" : "COMMIT"));
    if (nested) f.copiesInTransaction = true;
  } catch (const ServerError&) {
    RawExec(s, nested ? "ROLLBACK TO rm_upgrade; RELEASE rm_upgrade" : "ROLLBACK");
    throw;
  }
}

// A file made before unique keys had unique indexes on the server gets them at its first open,
// under the file's write lock: the indexes of the unique keys are made, others of that name
// dropped. Best effort: a file that cannot take them now (a role that may not change its tables,
// a value stored twice past the record manager, another workstation's write lock held past the
// wait) opens without them, and a later open tries again.
void Engine::MatchUniqueIndexes(SharedFile& f) {
  Server& s = *f.server;
  const bool nested = s.inTransaction;
  try {
    Exec(s, std::string(nested ? "SAVEPOINT rm_upgrade;" : "BEGIN;") + " SELECT pg_advisory_xact_lock(" +
                std::to_string(LockKey(kWriteLock, f.oid)) + ")");
    Params none;
    Result have = Query(s, "SELECT relname FROM pg_class WHERE relnamespace=" + std::to_string(f.oid) +
                               " AND relkind='i' AND relname LIKE 'rm\\_keys\\_unique\\_%'", none);
    std::string sql;
    for (int i = 0; i < have.Rows(); ++i) {
      const std::string name = have.Text(i, 0);
      const auto k = f.keys.find(static_cast<uint8_t>(std::atoi(name.c_str() + std::strlen(kUniqueIndexPrefix))));
      if (k == f.keys.end() || k->second.Duplicates() || UniqueIndexName(k->first) != name)
        sql += "DROP INDEX " + f.schema + "." + QuoteIdent(name) + ";";
    }
    for (const auto& [no, k] : f.keys)
      if (!k.Duplicates()) sql += CreateUniqueIndex(f.schema, no);
    Exec(s, sql + (nested ? "RELEASE rm_upgrade" : "COMMIT"));
  } catch (const ServerError&) {
    RawExec(s, nested ? "ROLLBACK TO rm_upgrade; RELEASE rm_upgrade" : "ROLLBACK");
    if (!s.conn || PQstatus(s.conn) != CONNECTION_OK) throw;
  }
}

void Engine::LoadKeys(SharedFile& f) {
  f.keys.clear();
  Params none;
  Result r = Query(*f.server,
                   "SELECT keyno, position, length, flags, ext_type, null_value FROM " + f.schema +
                       ".rm_keyseg ORDER BY keyno, segno",
                   none);
  for (int i = 0; i < r.Rows(); ++i) {
    KeySegment seg;
    seg.keyNumber = static_cast<uint8_t>(r.Int(i, 0));
    seg.position = static_cast<uint16_t>(r.Int(i, 1));
    seg.length = static_cast<uint16_t>(r.Int(i, 2));
    seg.flags = static_cast<uint16_t>(r.Int(i, 3));
    seg.extType = static_cast<uint8_t>(r.Int(i, 4));
    seg.nullValue = static_cast<uint8_t>(r.Int(i, 5));
    KeyDef& k = f.keys[seg.keyNumber];
    k.number = seg.keyNumber;
    k.segments.push_back(seg);
  }
}

// Reads the key list again when its version changed. Blocks positioned on a key that is gone
// or now defined otherwise lose their position on it.
void Engine::CheckKeys(SharedFile& f) {
  Params none;
  Result r = Run(f, sKeysVersion, none);
  KeysAt(f, r.Rows() ? r.Int(0, 0) : -1);
}

// The key list at `version` of the file's key version: read again when it changed.
void Engine::KeysAt(SharedFile& f, int64_t version) {
  f.keysDirty = false;
  if (version == f.keysVersion) return;
  const std::map<uint8_t, KeyDef> old = std::move(f.keys);
  f.known.clear();
  LoadKeys(f);
  f.keysVersion = version;
  Changed(f);
  LoseChangedKeyPositions(handles_, &f, old, f.keys);
}

const KeyDef* Engine::FindKey(SharedFile& f, uint8_t keyNo) {
  auto it = f.keys.find(keyNo);
  if (it != f.keys.end()) return &it->second;
  f.keysDirty = true;
  Refresh(f);
  it = f.keys.find(keyNo);
  return it != f.keys.end() ? &it->second : nullptr;
}

// Writes a record (rid 0: a new one) with all its keys. Status 5 for a duplicate of a unique
// key, 10 for a changed key that may not change.
int16_t Engine::WriteRecord(Handle& h, int64_t rid, const std::string& data, int8_t keyNum) {
  SharedFile& f = *h.file;
  const uint8_t* rec = reinterpret_cast<const uint8_t*>(data.data());
  std::optional<std::string> old;
  if (rid) {
    old = ReadRecord(f, rid);
    if (!old) return stInvalidPositioning;
  }
  std::vector<KeyChange> changes;
  const int16_t changed =
      ChangedKeys(f.keys, rec, old ? reinterpret_cast<const uint8_t*>(old->data()) : nullptr, changes);
  // A key that may not change: 5 when a unique value changed on a key before it is taken.
  if (changed != stOk) return AnyTaken(f, changes) ? int16_t{stDuplicateKey} : changed;
  std::vector<int64_t> uniqueNos, oldNos, newNos;
  std::vector<std::string> uniqueKeys, oldKeys, newKeys;
  for (const auto& c : changes) {
    if (c.after && c.unique) {
      uniqueNos.push_back(c.keyNo);
      uniqueKeys.push_back(*c.after);
    }
    if (c.before) {
      oldNos.push_back(c.keyNo);
      oldKeys.push_back(*c.before);
    }
    if (c.after) {
      newNos.push_back(c.keyNo);
      newKeys.push_back(*c.after);
    }
  }
  Params p;
  if (rid) {
    // The entries of the keys that keep their value carry the record too.
    std::vector<int64_t> stayNos;
    std::vector<std::string> stayKeys;
    for (const auto& [no, k] : f.keys) {
      if (std::any_of(changes.begin(), changes.end(), [no = no](const KeyChange& c) { return c.keyNo == no; }))
        continue;
      if (auto enc = k.EncodeRecord(rec)) {
        stayNos.push_back(no);
        stayKeys.push_back(std::move(*enc));
      }
    }
    p.Int(rid).Bytes(data).IntArray(uniqueNos).BytesArray(uniqueKeys).IntArray(oldNos).BytesArray(oldKeys)
        .IntArray(newNos).BytesArray(newKeys).IntArray(stayNos).BytesArray(stayKeys);
    Result r = Run(f, sUpdate, p);
    if (r.Rows() == 0) return stDuplicateKey;
  } else {
    p.Bytes(data).IntArray(uniqueNos).BytesArray(uniqueKeys).IntArray(newNos).BytesArray(newKeys);
    Result r = Run(f, sInsert, p);
    if (r.Rows() == 0) return stDuplicateKey;
    rid = r.Int(0, 0);
  }
  SetCurrencyAfterWrite(h, f.keys, keyNum, rec, rid);
  return stOk;
}

// An insert inside the client's transaction. The file's write lock is held, so only this
// workstation changes the file until the transaction ends: a unique key value is taken exactly
// when it was inserted in the transaction or the server has it, and the server is asked only
// about values not known to be free (its answer, the nearest values below and above, makes the
// range between them known). The record then waits in the file's batch, sent when the batch is
// full (without waiting for the server's answer, read before anything else is sent) or before
// anything else is done with the file; until the answer is read its address is a placeholder,
// -(its number among the file's batched records). A failure of the server meanwhile fails the
// transaction.
int16_t Engine::InsertInBatch(Handle& h, const std::string& data, int8_t keyNum) {
  SharedFile& f = *h.file;
  CheckAlive(*f.server);
  PushBatch(*f.server);
  const uint8_t* rec = reinterpret_cast<const uint8_t*>(data.data());
  std::vector<KeyChange> entries;
  ChangedKeys(f.keys, rec, nullptr, entries);  // an insert changes no key that may not change
  std::vector<int64_t> askNos;
  std::vector<std::string> askKeys;
  for (const auto& e : entries) {
    if (!e.unique) continue;
    const KnownKeys& known = f.known[e.keyNo];
    if (known.own.count(*e.after)) return stDuplicateKey;
    if (!known.Free(*e.after)) {
      askNos.push_back(e.keyNo);
      askKeys.push_back(*e.after);
    }
  }
  if (!askNos.empty()) {
    Params p;
    p.IntArray(askNos).BytesArray(askKeys);
    Result r = Run(f, sProbeKeys, p);
    if (r.Rows() != static_cast<int>(askNos.size())) throw ServerError{stIoError};
    bool taken = false;
    for (int i = 0; i < r.Rows(); ++i) {
      if (r.Bool(i, 0)) {
        taken = true;
        continue;
      }
      KnownKeys::Gap gap;
      gap.open = r.Null(i, 2);
      if (!gap.open) gap.hi = r.Bytes(i, 2);
      f.known[static_cast<uint8_t>(askNos[i])].gaps[r.Null(i, 1) ? std::string() : r.Bytes(i, 1)] = gap;
    }
    if (taken) return stDuplicateKey;
  }
  InsertBatch& b = f.batch;
  if (b.empty()) b.first = f.placed + 1;
  b.records.push_back(data);
  const int64_t inBatch = static_cast<int64_t>(b.records.size());
  const int64_t place = ++f.placed;
  b.bytes += data.size();
  for (auto& e : entries) {
    if (e.unique) f.known[e.keyNo].own.insert(*e.after);
    b.keyNos.push_back(e.keyNo);
    b.keyRecords.push_back(inBatch);
    b.bytes += e.after->size();
    b.keys.push_back(std::move(*e.after));
  }
  SetCurrencyAfterWrite(h, f.keys, keyNum, rec, -place);
  if (b.records.size() >= kBatchRecords || b.bytes >= kBatchBytes) SendAhead(f);
  return stOk;
}

// Sends the file's batch of inserts and waits for it; the blocks' placeholder addresses become
// the records'.
void Engine::Flush(SharedFile& f) {
  Collect(f);
  if (f.batch.empty()) return;
  SendAhead(f);
  Collect(f);
}

// Sends the file's batch of inserts; the answer is read by Collect, or by the next statement on
// the connection. The batch sent before is collected first.
//
// One query string: the batch's record addresses (a range of the file's sequence, taken as one:
// under the file's write lock nobody else draws from it), the records by COPY and the key
// entries by COPY, in key order (so one key's entries of a batch lie together). COPY stores many
// rows per page and log record, about twice as fast on the server as INSERT ... SELECT. The
// records are waited for (a COPY starts only when the one before has ended); the key entries,
// most of the batch, are handed to libpq without blocking and their rest is sent while the
// client fills the next batch (PushBatch) or when the answer is read.
void Engine::SendAhead(SharedFile& f) {
  Collect(f);
  if (f.batch.empty()) return;
  Server& s = *f.server;
  const InsertBatch& b = f.batch;
  const int64_t count = static_cast<int64_t>(b.records.size());
  int64_t base = 0;
  try {
    if (f.ridSequence.empty()) {
      Params q;
      q.Bytes(f.schema + ".rm_records");
      Result seq = Query(s, "SELECT pg_get_serial_sequence(convert_from($1, 'UTF8'), 'rid')", q);
      if (seq.Rows() != 1 || seq.Null(0, 0)) throw ServerError{stIoError};
      f.ridSequence = seq.Text(0, 0);
    }
    Connect(s);
    DrainBeforeStatement(s);
    char* quoted = PQescapeLiteral(s.conn, f.ridSequence.data(), f.ridSequence.size());
    if (!quoted) Check(s, nullptr);
    const std::string sequence = std::string(quoted) + "::regclass";
    PQfreemem(quoted);
    const std::string n = std::to_string(count);
    const std::string sql = "SELECT setval(" + sequence + ", nextval(" + sequence + ") + " + n + " - 1) - " + n +
                            "; COPY " + f.schema + ".rm_records(rid, data) FROM STDIN (FORMAT binary)" +
                            "; COPY " + f.schema + ".rm_keys(keyno, k, rid, data) FROM STDIN (FORMAT binary)";
    if (PQsendQuery(s.conn, sql.c_str()) != 1) Check(s, nullptr);
    // The answers in turn; the first that is not the expected one ends the query string (the
    // server skips the rest after an error) and is the status.
    auto next = [&](ExecStatusType expected) {
      PGresult* r = PQgetResult(s.conn);
      if (r && PQresultStatus(r) == expected) return Result(r);
      for (PGresult* more = r; more; more = PQgetResult(s.conn)) {
        if (PQresultStatus(more) == PGRES_COPY_IN) PQputCopyEnd(s.conn, "batch dropped");
        if (more != r) PQclear(more);
      }
      if (r && PQresultStatus(r) != PGRES_FATAL_ERROR) {
        PQclear(r);
        throw ServerError{stIoError};
      }
      Check(s, r);
      throw ServerError{stIoError};
    };
    {
      Result r = next(PGRES_TUPLES_OK);
      if (r.Rows() != 1 || r.Null(0, 0)) throw ServerError{stIoError};
      base = std::strtoll(PQgetvalue(r.get(), 0, 0), nullptr, 10);
    }
    next(PGRES_COPY_IN);
    const std::string records = CopyRecords(b, base);
    if (PQputCopyData(s.conn, records.data(), static_cast<int>(records.size())) != 1 ||
        PQputCopyEnd(s.conn, nullptr) != 1)
      Check(s, nullptr);
    next(PGRES_COMMAND_OK);
    next(PGRES_COPY_IN);
    const std::string keys = CopyKeys(b, base);
    PQsetnonblocking(s.conn, 1);
    if (PQputCopyData(s.conn, keys.data(), static_cast<int>(keys.size())) != 1 ||
        PQputCopyEnd(s.conn, nullptr) != 1) {
      PQsetnonblocking(s.conn, 0);
      Check(s, nullptr);
    }
  } catch (const ServerError&) {
    DropBatch(f);
    throw;
  }
  s.batchFor = &f;
  f.sentFirst = b.first;
  f.sentCount = count;
  f.sentBase = base;
  f.batch.clear();
}

// Reads the answer to the batch sent ahead; the blocks standing on its records get their
// addresses. A failure is the caller's status (and drops what waits).
void Engine::Collect(SharedFile& f) {
  if (!f.sentCount) return;
  Server& s = *f.server;
  if (s.batchFor == &f) Drain(s);
  PGresult* raw = f.sentAnswer;
  f.sentAnswer = nullptr;
  const int64_t first = f.sentFirst, count = f.sentCount;
  f.sentCount = 0;
  const int64_t base = f.sentBase;
  try {
    Check(s, raw);
  } catch (const ServerError&) {
    DropBatch(f);
    throw;
  }
  auto address = [&](int64_t& rid) {
    if (rid < 0 && -rid >= first && -rid < first + count) rid = base + (-rid - first + 1);
  };
  for (auto& [id, h] : handles_) {
    if (h->file.get() != &f) continue;
    address(h->rid);
    address(h->keyRid);
  }
}

// Frees the connection for a statement. A batch of inserts sent ahead that the server refused is
// that failure's caller: its status, not the aborted transaction's next statement's, is the answer.
void Engine::DrainBeforeStatement(Server& s) {
  SharedFile* f = Drain(s);
  if (f && f->sentCount && f->sentAnswer && PQresultStatus(f->sentAnswer) != PGRES_COMMAND_OK &&
      PQresultStatus(f->sentAnswer) != PGRES_TUPLES_OK)
    Collect(*f);
}

// Drops the batches (waiting and sent ahead) and what is known of the keys (the transaction
// ends or failed). Blocks left on a record of a batch lose that position.
void Engine::DropBatch(SharedFile& f) {
  f.known.clear();
  if (f.server->batchFor == &f) Drain(*f.server);
  PQclear(f.sentAnswer);
  f.sentAnswer = nullptr;
  f.sentCount = 0;
  f.batch.clear();
  for (auto& [id, h] : handles_) {
    if (h->file.get() != &f) continue;
    if (h->rid < 0) h->rid = 0;
    if (h->keyRid < 0) {
      h->keyRid = 0;
      h->logical = false;
    }
  }
}

// Whether the connection still stands, seen without a round trip (a closed socket shows at
// once): a call that sends nothing to the server still answers for a lost connection.
void Engine::CheckAlive(Server& s) {
  LeaveParentsConnection(s);
  if (s.conn) {
    const auto now = Clock::now();
    if (now - s.lastPoll < kPollInterval) return;
    s.lastPoll = now;
    // What came in is read until the socket has nothing more (a server shutting down sends a
    // warning before it closes the connection).
    bool alive = true;
    for (int i = 0; i < 8 && alive; ++i) {
      alive = PQconsumeInput(s.conn) && PQstatus(s.conn) == CONNECTION_OK;
      pollfd p{PQsocket(s.conn), POLLIN, 0};
      if (::poll(&p, 1, 0) <= 0) break;
    }
    if (alive) return;
    SetLastServerMessage(QStringLiteral("Die Verbindung zum Datenbankserver ist abgebrochen: %1")
                             .arg(QString::fromUtf8(PQerrorMessage(s.conn)).trimmed()));
  }
  LostConnection(s);
  throw ServerError{stInactive};
}

int16_t CheckWrite(const Handle& h) { return CheckWriteMode(h.mode); }

int16_t CheckLength(const SharedFile& f, uint32_t len) { return common::CheckLength(f.recordLength, f.variable(), len); }

int16_t Engine::Insert(Req& r, Handle& h) {
  SharedFile& f = *h.file;
  if (int16_t s = CheckWrite(h)) return s;
  if (!r.data) return stDataBufferTooShort;
  if (int16_t s = CheckLength(f, *r.len)) return s;
  if (r.keyNum != kKeyNoCurrencyChange && !FindKey(f, static_cast<uint8_t>(r.keyNum))) return stInvalidKeyNumber;
  const std::string data(reinterpret_cast<const char*>(r.data), *r.len);
  const int16_t s = Change(f, [&] {
    return transaction_ ? InsertInBatch(h, data, r.keyNum) : WriteRecord(h, 0, data, r.keyNum);
  });
  if (s == stOk && r.keyNum != kKeyNoCurrencyChange)
    if (const KeyDef* k = FindKey(f, static_cast<uint8_t>(r.keyNum)))
      ReturnKey(r, *k, reinterpret_cast<const uint8_t*>(data.data()));
  return s;
}

// After a write of the record inside the client's transaction it stays locked to the end.
void NoteWritten(SharedFile& f, int64_t rid) {
  if (f.inTransaction) f.recordsWritten.insert(rid);
}

int16_t Engine::Update(Req& r, Handle& h) {
  SharedFile& f = *h.file;
  if (int16_t s = CheckWrite(h)) return s;
  if (!h.rid) return stInvalidPositioning;
  if (!r.data) return stDataBufferTooShort;
  if (int16_t s = CheckLength(f, *r.len)) return s;
  if (r.keyNum != kKeyNoCurrencyChange && !FindKey(f, static_cast<uint8_t>(r.keyNum))) return stInvalidKeyNumber;
  const int64_t rid = h.rid;
  if (auto it = f.locks.find(rid); it != f.locks.end() && it->second.holder != &h) return stRecordLocked;
  const std::string data(reinterpret_cast<const char*>(r.data), *r.len);
  const int16_t s = Change(f, [&]() -> int16_t {
    if (int16_t g = GuardRecord(h, rid)) return g;
    return WriteRecord(h, rid, data, r.keyNum);
  });
  if (s == stOk) {
    NoteWritten(f, rid);
    auto held = f.locks.find(rid);
    if (held != f.locks.end() && held->second.holder == &h) ReleaseRecordLock(f, rid);  // writing releases it
    if (r.keyNum != kKeyNoCurrencyChange)
      if (const KeyDef* k = FindKey(f, static_cast<uint8_t>(r.keyNum)))
        ReturnKey(r, *k, reinterpret_cast<const uint8_t*>(data.data()));
  }
  return s;
}

int16_t Engine::Delete(Req&, Handle& h) {
  SharedFile& f = *h.file;
  if (int16_t s = CheckWrite(h)) return s;
  if (!h.rid) return stInvalidPositioning;
  const int64_t rid = h.rid;
  if (auto it = f.locks.find(rid); it != f.locks.end() && it->second.holder != &h) return stRecordLocked;
  const int16_t s = Change(f, [&]() -> int16_t {
    if (int16_t g = GuardRecord(h, rid)) return g;
    const auto old = ReadRecord(f, rid);
    if (!old) return stInvalidPositioning;
    const uint8_t* rec = reinterpret_cast<const uint8_t*>(old->data());
    std::vector<int64_t> nos;
    std::vector<std::string> keys;
    for (const auto& [no, k] : f.keys)
      if (auto enc = k.EncodeRecord(rec)) {
        nos.push_back(no);
        keys.push_back(*enc);
      }
    Params p;
    p.Int(rid).IntArray(nos).BytesArray(keys);
    Run(f, sDelete, p);
    return stOk;
  });
  if (s == stOk) {
    NoteWritten(f, rid);
    ReleaseRecordLock(f, rid);
    h.rid = 0;  // the key position stays, so get next / previous go on from here
  }
  return s;
}

int16_t Engine::GetByKey(Req& r, Handle& h) {
  SharedFile& f = *h.file;
  const uint8_t keyNo = static_cast<uint8_t>(r.keyNum);
  const KeyDef* kp = FindKey(f, keyNo);
  if (!kp) return stInvalidKeyNumber;
  const KeyDef& k = *kp;
  JoinTransaction(f);
  const Nav nav = NavOf(r.base);
  if (nav == navNext || nav == navPrev) {
    if (!h.logical) return stInvalidPositioning;
    if (h.keyNo != keyNo) return stDifferentKeyNumber;
    return Walk(r, h, k, nav == navNext ? 0 : 1);
  }
  std::string searchKey;
  if (nav != navFirst && nav != navLast) {
    if (!r.key) return stKeyNotFound;
    searchKey = k.Encode(r.key);
  }
  Result res;
  const auto find = [&](bool, int64_t& rid) -> int16_t {
    Params p;
    p.Int(keyNo).Bytes(searchKey).Int(0).Int(1);
    res = Run(f, static_cast<StatementId>(int{sNav0} + int{nav}), p);
    if (res.Rows() == 0) return nav == navEqual ? stKeyNotFound : stEndOfFile;
    rid = res.Int(0, 1);
    return stOk;
  };
  if (int16_t st = FindLocked(r.lock && !r.keyOnly, find, TakeLockFor(r, h), ReleaseFor(f))) return st;
  DropReadAhead(h);
  h.logical = true;
  h.keyNo = keyNo;
  return ServeKeyRow(r, h, k, res.Int(0, 1), res.Ptr(0, 0), res.Size(0, 0), res.Ptr(0, 2), res.Size(0, 2));
}

// A walk with a lock bias: one row at a time from the currency, never from the read-ahead, and
// read again under the lock.
int16_t Engine::WalkLocked(Req& r, Handle& h, const KeyDef& k, int dir) {
  SharedFile& f = *h.file;
  DropReadAhead(h);
  Result res;
  const auto find = [&](bool, int64_t& rid) -> int16_t {
    Params p;
    p.Int(h.keyNo).Bytes(h.key).Int(h.keyRid).Int(1);
    res = Run(f, static_cast<StatementId>(int{sNav0} + (dir == 0 ? int{navNext} : int{navPrev})), p);
    if (res.Rows() == 0) return stEndOfFile;
    rid = res.Int(0, 1);
    return stOk;
  };
  if (int16_t st = FindLocked(true, find, TakeLockFor(r, h), ReleaseFor(f))) return st;
  return ServeKeyRow(r, h, k, res.Int(0, 1), res.Ptr(0, 0), res.Size(0, 0), res.Ptr(0, 2), res.Size(0, 2));
}

// Rows read ahead (and batches asked for) no longer follow on the block's currency.
void Engine::DropReadAhead(Handle& h) {
  h.ahead.reset();
  h.aheadDir = -1;
  h.asked.clear();  // a batch still in flight is read and dropped by the next statement
}

// Takes a batch asked for ahead off the connection, and reads at once the notifications that came
// in behind it (changes committed after the server read it, seen only once it is taken off).
void Engine::TakeAskedAhead(Server& s) {
  Drain(s);
  Poll(s, false);
}

// Rows read (or asked for) longer ago than kReadAheadTrust are served only after a round trip:
// the server sends every notification of a commit made before it, so a change another
// workstation committed that long ago is always seen.
void Engine::ConfirmReadAhead(Server& s, Clock::time_point& at) {
  if (Clock::now() - at <= kReadAheadTrust) return;
  Exec(s, "SELECT 1");
  Poll(s, false);
  at = Clock::now();
}

// Get next / previous: served from the block's read-ahead while it follows on the currency and
// the file has not changed since it was read; otherwise a batch is read from the currency on
// (growing while the walk goes on).
int16_t Engine::Walk(Req& r, Handle& h, const KeyDef& k, int dir) {
  if (r.lock && !r.keyOnly) return WalkLocked(r, h, k, dir);
  SharedFile& f = *h.file;
  Server& s = *f.server;
  Poll(s, true);
  // A batch asked for ahead that has come in is taken off the connection, so the next one can
  // be asked for.
  if (s.prefetchFor == &h && s.conn && !PQisBusy(s.conn)) TakeAskedAhead(s);
  while (!h.asked.empty() && !h.asked.back().rows && s.prefetchFor != &h) h.asked.pop_back();
  if (h.ahead && h.aheadRow < h.ahead->Rows()) ConfirmReadAhead(s, h.aheadTime);
  const bool continues = h.aheadDir == dir && h.aheadKeyNo == h.keyNo && h.aheadChanges == f.changes && h.ahead;
  if (!continues || h.aheadRow >= h.ahead->Rows()) {
    std::shared_ptr<Result> next;
    Clock::time_point had = Clock::now();
    // The first batch asked for ahead, when it starts where the walk stands and nothing changed.
    if (continues && !h.asked.empty()) {
      Handle::Asked& b = h.asked.front();
      if (b.dir == dir && b.keyNo == h.keyNo && b.changes == f.changes && b.fromRid == h.keyRid &&
          b.fromKey == h.key) {
        if (!b.rows && s.prefetchFor == &h) TakeAskedAhead(s);
        if (!h.asked.empty() && h.asked.front().rows) ConfirmReadAhead(s, h.asked.front().at);
        if (!h.asked.empty() && h.asked.front().rows && h.asked.front().changes == f.changes) {
          had = h.asked.front().at;
          next = std::move(h.asked.front().rows);
          h.batch = h.asked.front().size;
          h.asked.pop_front();
        }
      }
    }
    if (!next) {
      h.asked.clear();  // a batch still in flight is read and dropped by the next statement
      h.batch = continues ? std::min(h.batch * 2, kLargestBatch) : kFirstBatch;
      h.ahead.reset();
      Params p;
      p.Int(h.keyNo).Bytes(h.key).Int(h.keyRid).Int(h.batch);
      next = std::make_shared<Result>(
          Run(f, static_cast<StatementId>(int{sNav0} + (dir == 0 ? int{navNext} : int{navPrev})), p));
    }
    h.ahead = std::move(next);
    h.aheadRow = 0;
    h.aheadDir = dir;
    h.aheadKeyNo = h.keyNo;
    h.aheadChanges = f.changes;
    h.aheadTime = had;
  }
  const std::shared_ptr<Result> res = h.ahead;
  if (h.aheadRow >= res->Rows()) {
    h.ahead.reset();
    h.aheadDir = -1;
    h.asked.clear();
    return stEndOfFile;
  }
  if (!s.prefetchFor && !s.batchFor && h.asked.size() < kBatchesAhead) AskAhead(h, dir);
  const int row = h.aheadRow++;
  const int64_t rid = res->Int(row, 1);
  return ServeKeyRow(r, h, k, rid, res->Ptr(row, 0), res->Size(row, 0), res->Ptr(row, 2), res->Size(row, 2));
}

// Asks for the batch after the last one the block has (read ahead or asked for) without waiting
// for it, when that one was full and large enough. Nothing when the connection is busy.
void Engine::AskAhead(Handle& h, int dir) {
  SharedFile& f = *h.file;
  Server& s = *f.server;
  if (s.prefetchFor || s.batchFor || !s.conn) return;
  const Result* last = h.ahead.get();
  int64_t size = h.batch;
  if (!h.asked.empty()) {
    last = h.asked.back().rows.get();
    size = h.asked.back().size;
  }
  if (!last || size < kPrefetchFrom || last->Rows() != size) return;
  const int id = int{sNav0} + (dir == 0 ? int{navNext} : int{navPrev});
  const std::string name = "rm" + std::to_string(f.oid) + "_" + std::to_string(id);
  if (!s.prepared.count(name) || PQstatus(s.conn) != CONNECTION_OK) return;
  Handle::Asked b;
  const int row = last->Rows() - 1;
  b.fromKey.assign(reinterpret_cast<const char*>(last->Ptr(row, 0)), last->Size(row, 0));
  b.fromRid = last->Int(row, 1);
  b.size = std::min(size * 2, kLargestBatch);
  b.dir = dir;
  b.keyNo = h.keyNo;
  b.changes = f.changes;
  b.at = Clock::now();
  Params p;
  p.Int(h.keyNo).Bytes(b.fromKey).Int(b.fromRid).Int(b.size);
  if (PQsendQueryPrepared(s.conn, name.c_str(), p.Count(), p.Values(), p.Lengths(), p.Formats(), 1) != 1) return;
  h.asked.push_back(std::move(b));
  s.prefetchFor = &h;
}

int16_t Engine::Step(Req& r, Handle& h) {
  SharedFile& f = *h.file;
  JoinTransaction(f);
  StatementId id;
  switch (r.base) {
    case opStepFirst: id = sStepFirst; break;
    case opStepLast: id = sStepLast; break;
    case opStepNext: id = sStepNext; break;
    default: id = sStepPrev; break;
  }
  const bool fromCurrency = r.base == opStepNext || r.base == opStepPrevious;
  if (fromCurrency && !h.rid) return stInvalidPositioning;
  Result res;
  const auto find = [&](bool, int64_t& rid) -> int16_t {
    Params p;
    if (fromCurrency) p.Int(h.rid);
    res = Run(f, id, p);
    if (res.Rows() == 0) return stEndOfFile;
    rid = res.Int(0, 0);
    return stOk;
  };
  if (int16_t st = FindLocked(r.lock != 0, find, TakeLockFor(r, h), ReleaseFor(f))) return st;
  h.rid = res.Int(0, 0);
  h.logical = false;  // steps follow the physical order only
  return ReturnRecord(r, res.Ptr(0, 1), res.Size(0, 1));
}

int16_t Engine::GetPosition(Req& r, Handle& h) { return ReturnPosition(r, h.rid); }

int16_t Engine::GetDirect(Req& r, Handle& h) {
  if (r.keyNum == kKeyChunk) return ReadChunk(r, h);
  SharedFile& f = *h.file;
  const int16_t s = GetDirectRecord(
      r, h, [&](uint8_t no) { return FindKey(f, no); }, [&](int64_t rid) { return ReadRecord(f, rid); },
      TakeLockFor(r, h), ReleaseFor(f));
  if (r.keyNum != kKeyNoCurrencyChange && h.logical) DropReadAhead(h);
  return s;
}

int16_t Engine::ReadChunk(Req& r, Handle& h) {
  SharedFile& f = *h.file;
  return ReadChunkRecord(
      r, h, [&](int64_t rid) { return ReadRecord(f, rid); },
      TakeLockFor(r, h), ReleaseFor(f));
}

int16_t Engine::UpdateChunk(Req& r, Handle& h) {
  SharedFile& f = *h.file;
  if (int16_t s = CheckWrite(h)) return s;
  if (!h.rid) return stInvalidPositioning;
  if (auto it = f.locks.find(h.rid); it != f.locks.end() && it->second.holder != &h) return stRecordLocked;
  if (!r.data || *r.len < kChunkTruncateDescriptorSize) return stInvalidDescriptor;
  const int64_t rid = h.rid;
  auto data = ReadRecord(f, rid);
  if (!data) return stInvalidPositioning;
  if (int16_t s = ApplyChunkUpdate(r, f.recordLength, f.variable(), *data)) return s;
  const int16_t s = Change(f, [&]() -> int16_t {
    if (int16_t g = GuardRecord(h, rid)) return g;
    return WriteRecord(h, rid, *data, kKeyNoCurrencyChange);
  });
  if (s == stOk) NoteWritten(f, rid);
  return s;
}

int16_t Engine::Stat(Req& r, Handle& h) {
  SharedFile& f = *h.file;
  JoinTransaction(f);
  const size_t need = StatSize(f.keys);
  if (!r.data || *r.len < need) return stDataBufferTooShort;
  Params none;
  Result count = Query(*f.server, "SELECT count(*) FROM " + f.schema + ".rm_records", none);
  Result unique =
      Query(*f.server, "SELECT keyno, count(DISTINCT k) FROM " + f.schema + ".rm_keys GROUP BY keyno", none);
  std::map<uint8_t, int64_t> uniqueCounts;
  for (int i = 0; i < unique.Rows(); ++i) uniqueCounts[static_cast<uint8_t>(unique.Int(i, 0))] = unique.Int(i, 1);
  WriteStat(r.data, f.recordLength, f.pageSize, f.fileFlags, f.keys, count.Rows() ? count.Int(0, 0) : 0,
            uniqueCounts);
  *r.len = static_cast<uint32_t>(need);
  return stOk;
}

int16_t Engine::CreateIndex(Req& r, Handle& h) {
  SharedFile& f = *h.file;
  if (int16_t s = CheckWrite(h)) return s;
  KeyDef k;
  if (int16_t s = NewIndexKey(r, f.keys, f.recordLength, k)) return s;

  int64_t version = -1;
  const int16_t s = Change(f, [&]() -> int16_t {
    if (f.keys.count(k.number)) return stInvalidKeyNumber;  // made meanwhile elsewhere
    Params none;
    Result all = Query(*f.server, "SELECT rid, data FROM " + f.schema + ".rm_records ORDER BY rid", none);
    std::vector<std::string> keys;
    std::vector<int64_t> rids;
    std::set<std::string> seen;
    for (int i = 0; i < all.Rows(); ++i) {
      const auto enc = k.EncodeRecord(all.Ptr(i, 1));
      if (!enc) continue;
      if (!k.Duplicates() && !seen.insert(*enc).second) return stDuplicateKey;  // checked before any write
      keys.push_back(*enc);
      rids.push_back(all.Int(i, 0));
    }
    int64_t segNo = 0;
    for (const auto& seg : k.segments) {
      Params sp;
      sp.Int(k.number).Int(segNo++).Int(seg.position).Int(seg.length).Int(seg.flags).Int(seg.extType)
          .Int(seg.nullValue);
      Query(*f.server, "INSERT INTO " + f.schema + ".rm_keyseg VALUES($1, $2, $3, $4, $5, $6, $7)", sp);
    }
    Params ins;
    ins.Int(k.number).BytesArray(keys).IntArray(rids);
    Query(*f.server,
          "INSERT INTO " + f.schema + ".rm_keys(keyno, k, rid, data) SELECT $1, u.k, u.rid, r.data FROM"
          " unnest($2::bytea[], $3::int8[]) AS u(k, rid) JOIN " + f.schema + ".rm_records AS r ON r.rid = u.rid",
          ins);
    if (!k.Duplicates()) Exec(*f.server, CreateUniqueIndex(f.schema, k.number));
    Result v = Query(*f.server, "UPDATE " + f.schema + ".rm_file SET keys_version=keys_version+1 WHERE id=1"
                                " RETURNING keys_version", none);
    version = v.Int(0, 0);
    f.keysChangedInTransaction = true;
    return stOk;
  });
  if (s == stOk) {
    f.keys[k.number] = std::move(k);
    f.keysVersion = version;
  }
  return s;
}

int16_t Engine::DropIndex(Req& r, Handle& h) {
  SharedFile& f = *h.file;
  if (int16_t s = CheckWrite(h)) return s;
  const DropTarget target = DropIndexTarget(r.keyNum);
  const uint8_t number = target.number;
  const bool renumber = target.renumber;
  if (!f.keys.count(number)) return stInvalidKeyNumber;
  int64_t version = -1;
  const int16_t s = Change(f, [&]() -> int16_t {
    if (!f.keys.count(number)) return stInvalidKeyNumber;
    Params p;
    p.Int(number);
    Query(*f.server, "DELETE FROM " + f.schema + ".rm_keys WHERE keyno=$1", p);
    Query(*f.server, "DELETE FROM " + f.schema + ".rm_keyseg WHERE keyno=$1", p);
    // The unique indexes of the keys that go or move; the moved keys get theirs again.
    std::string drop, create;
    for (const auto& [no, key] : f.keys) {
      if (no < number || (no > number && !renumber) || key.Duplicates()) continue;
      drop += DropUniqueIndex(f.schema, no);
      if (no > number) create += CreateUniqueIndex(f.schema, no - 1);
    }
    if (!drop.empty()) Exec(*f.server, drop);
    if (renumber) {
      // Later keys move down by one; two passes, so the primary keys never clash.
      Query(*f.server, "UPDATE " + f.schema + ".rm_keys SET keyno=-keyno WHERE keyno>$1", p);
      Exec(*f.server, "UPDATE " + f.schema + ".rm_keys SET keyno=-keyno-1 WHERE keyno<0");
      Query(*f.server, "UPDATE " + f.schema + ".rm_keyseg SET keyno=-keyno WHERE keyno>$1", p);
      Exec(*f.server, "UPDATE " + f.schema + ".rm_keyseg SET keyno=-keyno-1 WHERE keyno<0");
    }
    if (!create.empty()) Exec(*f.server, create);
    Params none;
    Result v = Query(*f.server, "UPDATE " + f.schema + ".rm_file SET keys_version=keys_version+1 WHERE id=1"
                                " RETURNING keys_version", none);
    version = v.Int(0, 0);
    f.keysChangedInTransaction = true;
    return stOk;
  });
  if (s == stOk) {
    LoadKeys(f);
    f.keysVersion = version;
    for (auto& [id, other] : handles_)
      if (other->file.get() == &f && other->logical && other->keyNo >= number) other->logical = false;
  }
  return s;
}

}  // namespace

int16_t ServerEngineCall(uint16_t op, void* posBlock, void* dataBuf, uint32_t* dataLen, void* keyBuf, uint8_t,
                         int8_t keyNum) {
  return TheEngine().Call(op, posBlock, dataBuf, dataLen, keyBuf, keyNum);
}

bool ServerEngineHolds(const void* posBlock) { return TheEngine().Holds(posBlock); }

bool ServerIsRecordManagerFile(const std::string& name) { return TheEngine().IsFile(name); }

void WriteServerFileMarkers() { TheEngine().WriteMarkers(); }

}  // namespace platform::recordmanager
