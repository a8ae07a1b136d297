#include "platform/recordmanager/recordmanager.h"

#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <system_error>
#include <vector>

#include "platform/recordmanager/keylayout.h"

namespace platform::recordmanager {

namespace {

namespace fs = std::filesystem;

// "TRM1": the SQLite application id of our record-manager files.
constexpr int32_t kApplicationId = 0x54524D31;
constexpr int kSchemaVersion = 1;
constexpr char kMagic[8] = {'T', 'A', 'L', 'U', 'R', 'M', '1', 0};
constexpr int kBusyTimeoutMs = 2000;
// Page cache per open file (KiB, given negative to SQLite): large files are walked in key
// order, which jumps about the file; the cache only takes what is used.
constexpr const char* kCachePragma = "PRAGMA cache_size=-65536";

uint32_t U32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
uint64_t U64(const uint8_t* p) { return U32(p) | (static_cast<uint64_t>(U32(p + 4)) << 32); }
void PutU32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
void PutU64(uint8_t* p, uint64_t v) {
  PutU32(p, static_cast<uint32_t>(v));
  PutU32(p + 4, static_cast<uint32_t>(v >> 32));
}
void PutU16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

// A failed SQLite step, carried as the status it gives.
struct StatusError {
  int16_t status;
};

int16_t StatusOfSqlite(int rc) {
  switch (rc & 0xff) {
    case SQLITE_FULL: return stDiskFull;
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return stFileLocked;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH: return stPermission;
    default: return stIoError;
  }
}

void Check(int rc) {
  if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) throw StatusError{StatusOfSqlite(rc)};
}

// A prepared statement that resets itself after use.
class Stmt {
 public:
  Stmt() = default;
  Stmt(sqlite3* db, const char* sql) {
    Check(sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &s_, nullptr));
  }
  ~Stmt() { sqlite3_finalize(s_); }
  Stmt(const Stmt&) = delete;
  Stmt& operator=(const Stmt&) = delete;

  Stmt& Int(int i, int64_t v) {
    sqlite3_bind_int64(s_, i, v);
    return *this;
  }
  Stmt& Blob(int i, const void* p, size_t n) {
    sqlite3_bind_blob(s_, i, n ? p : "", static_cast<int>(n), SQLITE_STATIC);
    return *this;
  }
  Stmt& Blob(int i, const std::string& s) { return Blob(i, s.data(), s.size()); }
  Stmt& Text(int i, const char* t) {
    sqlite3_bind_text(s_, i, t, -1, SQLITE_STATIC);
    return *this;
  }
  // One step: true when a row is there. Errors throw.
  bool Step() {
    const int rc = sqlite3_step(s_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    const int16_t st = StatusOfSqlite(rc);
    Reset();
    throw StatusError{st};
  }
  void Run() {
    Step();
    Reset();
  }
  void Reset() {
    sqlite3_reset(s_);
    sqlite3_clear_bindings(s_);
  }
  int64_t ColInt(int c) const { return sqlite3_column_int64(s_, c); }
  std::string ColBlob(int c) const {
    const void* p = sqlite3_column_blob(s_, c);
    const int n = sqlite3_column_bytes(s_, c);
    return p ? std::string(static_cast<const char*>(p), static_cast<size_t>(n)) : std::string();
  }

 private:
  sqlite3_stmt* s_ = nullptr;
};

// Resets a statement when the scope ends.
struct StmtGuard {
  Stmt& s;
  ~StmtGuard() { s.Reset(); }
};

void Exec(sqlite3* db, const char* sql) { Check(sqlite3_exec(db, sql, nullptr, nullptr, nullptr)); }

struct Handle;

// One open record-manager file, shared by every position block that opened it.
struct SharedFile {
  std::string path;  // canonical
  sqlite3* db = nullptr;
  bool writable = false;  // the connection can write
  uint16_t recordLength = 0;
  uint16_t pageSize = 0;
  uint16_t fileFlags = 0;
  std::map<uint8_t, KeyDef> keys;
  int handles = 0;
  bool inTransaction = false;  // joined the client's transaction
  Handle* exclusive = nullptr;
  std::map<int64_t, Handle*> locks;  // record locks: record address -> holder

  std::unique_ptr<Stmt> selRecord, insRecord, updRecord, delRecord, insKey, delKey, findKey,
      existsKey, stepFirst, stepLast, stepNext, stepPrev, countRecords;
  std::unique_ptr<Stmt> nav[9];  // by navigation kind

  bool variable() const { return fileFlags & ffVariableLength; }

  ~SharedFile() {
    selRecord.reset(); insRecord.reset(); updRecord.reset(); delRecord.reset();
    insKey.reset(); delKey.reset(); findKey.reset(); existsKey.reset();
    stepFirst.reset(); stepLast.reset(); stepNext.reset(); stepPrev.reset();
    countRecords.reset();
    for (auto& n : nav) n.reset();
    if (db) sqlite3_close_v2(db);
  }
};

// One position block's view of a file.
struct Handle {
  uint64_t id = 0;
  void* posBlock = nullptr;
  std::shared_ptr<SharedFile> file;
  int8_t mode = 0;
  // Logical currency: a place in the order of one key (it stays after the record went).
  bool logical = false;
  uint8_t keyNo = 0;
  std::string key;  // encoded
  int64_t keyRid = 0;
  // Physical currency: the current record.
  int64_t rid = 0;
};

enum Nav { navEqual, navGreater, navGreaterEq, navLess, navLessEq, navFirst, navLast, navNext, navPrev };

// Each navigation finds the key entry and its record in one statement.
#define RM_NAV(where, order)                                                                     \
  "SELECT x.k, x.rid, r.data FROM rm_keys AS x CROSS JOIN rm_records AS r ON r.rid = x.rid"     \
  " WHERE x.keyno=?1" where " ORDER BY " order " LIMIT 1"
#define RM_UP "x.k, x.rid"
#define RM_DOWN "x.k DESC, x.rid DESC"
const char* const kNavSql[9] = {
    RM_NAV(" AND x.k=?2", RM_UP),
    RM_NAV(" AND x.k>?2", RM_UP),
    RM_NAV(" AND x.k>=?2", RM_UP),
    RM_NAV(" AND x.k<?2", RM_DOWN),
    RM_NAV(" AND x.k<=?2", RM_DOWN),
    RM_NAV("", RM_UP),
    RM_NAV("", RM_DOWN),
    RM_NAV(" AND (x.k, x.rid) > (?2, ?3)", RM_UP),
    RM_NAV(" AND (x.k, x.rid) < (?2, ?3)", RM_DOWN),
};
#undef RM_NAV
#undef RM_UP
#undef RM_DOWN

const char* const kSchemaSql =
    "CREATE TABLE rm_file(id INTEGER PRIMARY KEY CHECK(id=1), format TEXT NOT NULL,"
    " record_length INTEGER NOT NULL, page_size INTEGER NOT NULL, file_flags INTEGER NOT NULL);"
    "CREATE TABLE rm_keyseg(keyno INTEGER NOT NULL, segno INTEGER NOT NULL, position INTEGER NOT NULL,"
    " length INTEGER NOT NULL, flags INTEGER NOT NULL, ext_type INTEGER NOT NULL,"
    " null_value INTEGER NOT NULL, PRIMARY KEY(keyno, segno)) WITHOUT ROWID;"
    "CREATE TABLE rm_records(rid INTEGER PRIMARY KEY AUTOINCREMENT, data BLOB NOT NULL);"
    "CREATE TABLE rm_keys(keyno INTEGER NOT NULL, k BLOB NOT NULL, rid INTEGER NOT NULL,"
    " PRIMARY KEY(keyno, k, rid)) WITHOUT ROWID;";

class Engine {
 public:
  int16_t Call(uint16_t op, void* posBlock, void* dataBuf, uint32_t* dataLen, void* keyBuf,
               uint8_t keyLen, int8_t keyNum);

 private:
  // Decoded operation.
  struct Req {
    uint16_t base = 0;
    uint16_t lock = 0;
    bool keyOnly = false;
    void* pos = nullptr;
    uint8_t* data = nullptr;
    uint32_t* len = nullptr;
    uint8_t* key = nullptr;
    int8_t keyNum = 0;
  };

  int16_t Dispatch(Req& r);
  Handle* HandleOf(void* posBlock);
  void Start();
  void ResetClient();
  void CloseHandle(Handle* h, bool clearBlock);

  int16_t Open(Req& r);
  int16_t Close(Req& r);
  int16_t Create(Req& r);
  int16_t Insert(Req& r, Handle& h);
  int16_t Update(Req& r, Handle& h);
  int16_t Delete(Req& r, Handle& h);
  int16_t GetByKey(Req& r, Handle& h);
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
  int16_t Version(Req& r);

  // Data access.
  std::optional<std::string> ReadRecord(SharedFile& f, int64_t rid);
  int16_t ReturnRecord(Req& r, const std::string& data);
  void ReturnKey(Req& r, const KeyDef& k, const std::string& data);
  int16_t TakeLock(Req& r, Handle& h, int64_t rid);
  int16_t CheckLockedByOther(Handle& h, int64_t rid);
  void ReleaseLocks(Handle& h);
  int16_t WriteRecord(Handle& h, int64_t rid, const std::string& data, int8_t keyNum);

  // Runs `body` as one atomic change of the file: inside the client's transaction as a
  // savepoint, otherwise as a transaction of its own.
  template <class F>
  int16_t Change(SharedFile& f, bool partial, F&& body);
  void FailTransaction(int16_t status);
  void JoinTransaction(SharedFile& f);

  bool started_ = false;
  uint64_t nextId_ = 1;
  std::map<uint64_t, std::unique_ptr<Handle>> handles_;
  std::map<std::string, std::weak_ptr<SharedFile>> files_;
  bool transaction_ = false;
  int16_t transactionFailed_ = stOk;  // status of a write that failed inside the transaction
  std::vector<std::shared_ptr<SharedFile>> joined_;
};

Engine& TheEngine() {
  static Engine e;
  return e;
}

// ---------------------------------------------------------------------------------------
// File identification and opening.

bool IsOurs(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) return false;
  unsigned char header[100] = {};
  in.read(reinterpret_cast<char*>(header), sizeof header);
  if (in.gcount() != sizeof header) return false;
  if (std::memcmp(header, "SQLite format 3", 16) != 0) return false;
  const int32_t appId = static_cast<int32_t>((uint32_t(header[68]) << 24) | (uint32_t(header[69]) << 16) |
                                             (uint32_t(header[70]) << 8) | uint32_t(header[71]));
  return appId == kApplicationId;
}

void Prepare(SharedFile& f) {
  sqlite3* db = f.db;
  f.selRecord = std::make_unique<Stmt>(db, "SELECT data FROM rm_records WHERE rid=?1");
  f.insRecord = std::make_unique<Stmt>(db, "INSERT INTO rm_records(data) VALUES(?1)");
  f.updRecord = std::make_unique<Stmt>(db, "UPDATE rm_records SET data=?2 WHERE rid=?1");
  f.delRecord = std::make_unique<Stmt>(db, "DELETE FROM rm_records WHERE rid=?1");
  f.insKey = std::make_unique<Stmt>(db, "INSERT INTO rm_keys(keyno, k, rid) VALUES(?1, ?2, ?3)");
  f.delKey = std::make_unique<Stmt>(db, "DELETE FROM rm_keys WHERE keyno=?1 AND k=?2 AND rid=?3");
  f.existsKey = std::make_unique<Stmt>(db, "SELECT rid FROM rm_keys WHERE keyno=?1 AND k=?2 LIMIT 1");
  f.stepFirst = std::make_unique<Stmt>(db, "SELECT rid, data FROM rm_records ORDER BY rid LIMIT 1");
  f.stepLast = std::make_unique<Stmt>(db, "SELECT rid, data FROM rm_records ORDER BY rid DESC LIMIT 1");
  f.stepNext = std::make_unique<Stmt>(db, "SELECT rid, data FROM rm_records WHERE rid>?1 ORDER BY rid LIMIT 1");
  f.stepPrev = std::make_unique<Stmt>(db, "SELECT rid, data FROM rm_records WHERE rid<?1 ORDER BY rid DESC LIMIT 1");
  f.countRecords = std::make_unique<Stmt>(db, "SELECT count(*) FROM rm_records");
  for (int i = 0; i < 9; ++i) f.nav[i] = std::make_unique<Stmt>(db, kNavSql[i]);
}

void LoadKeys(SharedFile& f) {
  f.keys.clear();
  Stmt s(f.db, "SELECT keyno, position, length, flags, ext_type, null_value FROM rm_keyseg ORDER BY keyno, segno");
  while (s.Step()) {
    KeySegment seg;
    seg.keyNumber = static_cast<uint8_t>(s.ColInt(0));
    seg.position = static_cast<uint16_t>(s.ColInt(1));
    seg.length = static_cast<uint16_t>(s.ColInt(2));
    seg.flags = static_cast<uint16_t>(s.ColInt(3));
    seg.extType = static_cast<uint8_t>(s.ColInt(4));
    seg.nullValue = static_cast<uint8_t>(s.ColInt(5));
    KeyDef& k = f.keys[seg.keyNumber];
    k.number = seg.keyNumber;
    k.segments.push_back(seg);
  }
}

void StoreKey(sqlite3* db, const KeyDef& k) {
  Stmt s(db, "INSERT INTO rm_keyseg(keyno, segno, position, length, flags, ext_type, null_value)"
             " VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7)");
  int segNo = 0;
  for (const auto& seg : k.segments) {
    s.Int(1, k.number).Int(2, segNo++).Int(3, seg.position).Int(4, seg.length).Int(5, seg.flags)
        .Int(6, seg.extType).Int(7, seg.nullValue);
    s.Run();
  }
}

// Opens the SQLite connection of an existing file of ours.
int16_t OpenShared(const fs::path& p, std::shared_ptr<SharedFile>& out) {
  auto f = std::make_shared<SharedFile>();
  f->path = p.string();
  f->writable = ::access(p.c_str(), W_OK) == 0 && ::access(p.parent_path().c_str(), W_OK) == 0;
  const int flags = (f->writable ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY) | SQLITE_OPEN_NOMUTEX;
  if (sqlite3_open_v2(f->path.c_str(), &f->db, flags, nullptr) != SQLITE_OK) return stIoError;
  sqlite3_busy_timeout(f->db, kBusyTimeoutMs);
  sqlite3_extended_result_codes(f->db, 1);
  try {
    Exec(f->db, "PRAGMA synchronous=FULL");
    Exec(f->db, kCachePragma);
    // The savepoint of each operation inside a transaction journals in memory.
    Exec(f->db, "PRAGMA temp_store=MEMORY");
    Stmt meta(f->db, "SELECT format, record_length, page_size, file_flags FROM rm_file WHERE id=1");
    if (!meta.Step()) return stNotRecordManagerFile;
    f->recordLength = static_cast<uint16_t>(meta.ColInt(1));
    f->pageSize = static_cast<uint16_t>(meta.ColInt(2));
    f->fileFlags = static_cast<uint16_t>(meta.ColInt(3));
    meta.Reset();
    LoadKeys(*f);
    Prepare(*f);
  } catch (const StatusError& e) {
    // A database with our id but without our tables is not usable as a record-manager file.
    return e.status == stIoError ? int16_t{stNotRecordManagerFile} : e.status;
  }
  out = std::move(f);
  return stOk;
}

std::string NameOf(const uint8_t* key) {
  if (!key) return {};
  return std::string(reinterpret_cast<const char*>(key));  // the whole zero-terminated name
}

// ---------------------------------------------------------------------------------------

int16_t Engine::Call(uint16_t op, void* posBlock, void* dataBuf, uint32_t* dataLen, void* keyBuf,
                     uint8_t, int8_t keyNum) {
  Req r;
  uint16_t o = op;
  if (o >= kConcurrentTransaction) o = static_cast<uint16_t>(o - kConcurrentTransaction);
  r.lock = static_cast<uint16_t>((o / 100) * 100);
  o = static_cast<uint16_t>(o % 100);
  if (o >= opGetEqual + kKeyOnlyBias && o <= opGetLast + kKeyOnlyBias) {
    r.keyOnly = true;
    o = static_cast<uint16_t>(o - kKeyOnlyBias);
  }
  r.base = o;
  r.pos = posBlock;
  r.data = static_cast<uint8_t*>(dataBuf);
  uint32_t zero = 0;
  r.len = dataLen ? dataLen : &zero;
  r.key = static_cast<uint8_t*>(keyBuf);
  r.keyNum = keyNum;
  // A reset or stop of an engine that has not started does not start it.
  if (!started_ && r.base != opReset && r.base != opStop) Start();
  try {
    return Dispatch(r);
  } catch (const StatusError& e) {
    return e.status;
  } catch (const std::bad_alloc&) {
    return stIoError;
  }
}

void Engine::Start() {
  started_ = true;
  WriteSettingsKeyIfMissing();
}

Handle* Engine::HandleOf(void* posBlock) {
  if (!posBlock) return nullptr;
  const uint8_t* p = static_cast<const uint8_t*>(posBlock);
  if (std::memcmp(p, kMagic, sizeof kMagic) != 0) return nullptr;
  auto it = handles_.find(U64(p + 8));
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
    case opVersion: return Version(r);
    case opReset:
    case opStop:
      ResetClient();
      if (r.base == opStop) started_ = false;
      return stOk;
    default: break;
  }
  Handle* h = HandleOf(r.pos);
  if (!h) return stFileNotOpen;
  switch (r.base) {
    case opClose: return Close(r);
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

int16_t Engine::Open(Req& r) {
  const std::string name = NameOf(r.key);
  if (name.empty()) return stInvalidFileName;
  std::error_code ec;
  const fs::path p(name);
  const auto st = fs::status(p, ec);
  if (ec || !fs::exists(st)) return stFileNotFound;
  if (!fs::is_regular_file(st)) return stInvalidFileName;
  if (::access(p.c_str(), R_OK) != 0) return stPermission;
  const std::string canonical = fs::canonical(p, ec).string();
  if (ec) return stFileNotFound;

  std::shared_ptr<SharedFile> f;
  if (auto it = files_.find(canonical); it != files_.end()) f = it->second.lock();
  if (!f) {
    if (!IsOurs(p)) return stNotRecordManagerFile;  // never touched, never overwritten
    const int16_t s = OpenShared(canonical, f);
    if (s != stOk) return s;
    files_[canonical] = f;
  }
  if (f->exclusive) return stFileLocked;
  if (r.keyNum == kOpenExclusive && f->handles > 0) return stFileLocked;

  if (Handle* old = HandleOf(r.pos)) CloseHandle(old, true);  // a block holds one file at a time
  auto h = std::make_unique<Handle>();
  h->id = nextId_++;
  h->posBlock = r.pos;
  h->file = f;
  h->mode = r.keyNum;
  f->handles++;
  if (r.keyNum == kOpenExclusive) f->exclusive = h.get();
  uint8_t* pb = static_cast<uint8_t*>(r.pos);
  std::memset(pb, 0, kPosBlockSize);
  std::memcpy(pb, kMagic, sizeof kMagic);
  PutU64(pb + 8, h->id);
  handles_[h->id] = std::move(h);
  return stOk;
}

// `clearBlock`: the caller handed the block in, so it may be written; a reset closes
// handles whose blocks the caller may already have freed and leaves them alone.
void Engine::CloseHandle(Handle* h, bool clearBlock) {
  ReleaseLocks(*h);
  SharedFile& f = *h->file;
  f.handles--;
  if (f.exclusive == h) f.exclusive = nullptr;
  if (clearBlock) std::memset(h->posBlock, 0, kPosBlockSize);
  const std::string path = f.path;
  handles_.erase(h->id);  // the file stays open while a transaction holds it
  auto it = files_.find(path);
  if (it != files_.end() && it->second.expired()) files_.erase(it);
}

int16_t Engine::Close(Req& r) {
  CloseHandle(HandleOf(r.pos), true);
  return stOk;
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
  if (!r.data || *r.len < kFileSpecSize) return stDataBufferTooShort;
  const uint8_t* fileDef = r.data;
  const uint16_t recordLength = static_cast<uint16_t>(fileDef[0] | (fileDef[1] << 8));
  const uint16_t pageSize = static_cast<uint16_t>(fileDef[2] | (fileDef[3] << 8));
  const uint16_t keyCount = static_cast<uint16_t>(fileDef[4] | (fileDef[5] << 8));
  const uint16_t fileFlags = static_cast<uint16_t>(fileDef[10] | (fileDef[11] << 8));
  if (recordLength < 4) return stRecordLength;
  if (pageSize < 512 || pageSize > 4096 || pageSize % 512 != 0) return stPageSize;
  if (keyCount > 119) return stNumberOfKeys;
  std::vector<KeyDef> keys;
  uint32_t used = 0;
  int16_t s = ParseKeys(fileDef + kFileSpecSize, *r.len - kFileSpecSize, keyCount,
                        (fileFlags & ffKeyNumbersFromSpec) != 0, keys, used);
  if (s != stOk) return s;
  std::set<uint8_t> numbers;
  for (const auto& k : keys) {
    if ((s = ValidateKey(k, recordLength)) != stOk) return s;
    if (k.number > 118 || !numbers.insert(k.number).second) return stInvalidKeyNumber;
  }

  const fs::path p(name);
  std::error_code ec;
  if (fs::exists(p, ec)) {
    if (r.keyNum == -1) return stFileExists;
    if (!fs::is_regular_file(p, ec) || !IsOurs(p)) return stNotRecordManagerFile;
    const std::string canonical = fs::canonical(p, ec).string();
    auto open = files_.find(canonical);
    if (!ec && open != files_.end() && !open->second.expired()) return stFileLocked;  // open: kept
  }

  // The new file is built beside its final name and renamed over it, so a failed create
  // leaves no half file and an existing file of ours is replaced whole.
  const fs::path tmp = p.string() + ".rmtmp";
  fs::remove(tmp, ec);
  sqlite3* db = nullptr;
  int16_t result = stOk;
  if (sqlite3_open_v2(tmp.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                      nullptr) != SQLITE_OK) {
    // A folder we may not write to is a permission error; a missing folder a create error.
    const bool denied = ::access(p.parent_path().empty() ? "." : p.parent_path().c_str(), W_OK) != 0 &&
                        errno == EACCES;
    result = denied ? stPermission : stCreateIoError;
  } else {
    try {
      Exec(db, "PRAGMA synchronous=FULL");
      Exec(db, "PRAGMA journal_mode=DELETE");
      Exec(db, (std::string("PRAGMA application_id=") + std::to_string(kApplicationId)).c_str());
      Exec(db, (std::string("PRAGMA user_version=") + std::to_string(kSchemaVersion)).c_str());
      Exec(db, "BEGIN");
      Exec(db, kSchemaSql);
      Stmt meta(db, "INSERT INTO rm_file(id, format, record_length, page_size, file_flags) VALUES(1, ?1, ?2, ?3, ?4)");
      meta.Text(1, "TALU record manager file").Int(2, recordLength).Int(3, pageSize).Int(4, fileFlags);
      meta.Run();
      for (const auto& k : keys) StoreKey(db, k);
      Exec(db, "COMMIT");
    } catch (const StatusError& e) {
      result = e.status == stPermission ? stPermission : stCreateIoError;
    }
  }
  sqlite3_close_v2(db);
  if (result == stOk) {
    fs::rename(tmp, p, ec);
    if (ec) result = stCreateIoError;
  }
  if (result != stOk) fs::remove(tmp, ec);
  return result;
}

// ---------------------------------------------------------------------------------------
// Transactions.

void Engine::JoinTransaction(SharedFile& f) {
  if (!transaction_ || f.inTransaction) return;
  Exec(f.db, f.writable ? "BEGIN IMMEDIATE" : "BEGIN");
  f.inTransaction = true;
  for (auto& [path, weak] : files_)
    if (auto sp = weak.lock(); sp.get() == &f) joined_.push_back(sp);
}

// Inside the client's transaction an operation checks everything before its first write,
// so a refusal (duplicate key, ...) leaves nothing to undo; only operations that may refuse
// after writing (`partial`) pay for a savepoint. A failure of SQLite itself in the middle
// of a write rolls the whole transaction back at once; until its end or abort every further
// write answers with that status, so nothing half-done is ever committed.
template <class F>
int16_t Engine::Change(SharedFile& f, bool partial, F&& body) {
  if (transaction_) {
    if (transactionFailed_ != stOk) return transactionFailed_;
    JoinTransaction(f);
    if (partial) Exec(f.db, "SAVEPOINT rm_op");
    int16_t s;
    try {
      s = body();
    } catch (const StatusError& e) {
      FailTransaction(e.status);
      throw;
    }
    if (partial) {
      if (s != stOk) Exec(f.db, "ROLLBACK TO rm_op");
      Exec(f.db, "RELEASE rm_op");
    }
    return s;
  }
  Exec(f.db, "BEGIN IMMEDIATE");
  int16_t s;
  try {
    s = body();
    if (s == stOk) {
      const int rc = sqlite3_exec(f.db, "COMMIT", nullptr, nullptr, nullptr);
      if (rc != SQLITE_OK) s = StatusOfSqlite(rc);
    }
  } catch (...) {
    sqlite3_exec(f.db, "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
  if (s != stOk) sqlite3_exec(f.db, "ROLLBACK", nullptr, nullptr, nullptr);
  return s;
}

void Engine::FailTransaction(int16_t status) {
  for (auto& joined : joined_) {
    if (!joined->inTransaction) continue;
    sqlite3_exec(joined->db, "ROLLBACK", nullptr, nullptr, nullptr);
    joined->inTransaction = false;
    joined->locks.clear();
  }
  joined_.clear();
  transactionFailed_ = status;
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
  for (auto& f : joined_) {
    if (!f->inTransaction) continue;
    if (commit && result == stOk) {
      const int rc = sqlite3_exec(f->db, "COMMIT", nullptr, nullptr, nullptr);
      if (rc != SQLITE_OK) {
        result = StatusOfSqlite(rc);
        sqlite3_exec(f->db, "ROLLBACK", nullptr, nullptr, nullptr);
      }
    } else {
      sqlite3_exec(f->db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    f->inTransaction = false;
    f->locks.clear();  // locks taken in a transaction end with it
  }
  joined_.clear();
  transaction_ = false;
  for (auto it = files_.begin(); it != files_.end();)
    it = it->second.expired() ? files_.erase(it) : std::next(it);
  return result;
}

// ---------------------------------------------------------------------------------------
// Records, keys, locks.

std::optional<std::string> Engine::ReadRecord(SharedFile& f, int64_t rid) {
  JoinTransaction(f);
  Stmt& s = *f.selRecord;
  StmtGuard g{s};
  s.Int(1, rid);
  if (!s.Step()) return std::nullopt;
  return s.ColBlob(0);
}

int16_t Engine::ReturnRecord(Req& r, const std::string& data) {
  if (!r.data) {
    *r.len = 0;
    return data.empty() ? stOk : stDataBufferTooShort;
  }
  const uint32_t n = static_cast<uint32_t>(std::min<size_t>(*r.len, data.size()));
  std::memcpy(r.data, data.data(), n);
  const bool shortBuffer = n < data.size();
  *r.len = n;
  return shortBuffer ? stDataBufferTooShort : stOk;
}

void Engine::ReturnKey(Req& r, const KeyDef& k, const std::string& data) {
  if (!r.key) return;
  const std::string raw = k.RawFromRecord(reinterpret_cast<const uint8_t*>(data.data()));
  std::memcpy(r.key, raw.data(), raw.size());
}

int16_t Engine::CheckLockedByOther(Handle& h, int64_t rid) {
  auto it = h.file->locks.find(rid);
  return (it != h.file->locks.end() && it->second != &h) ? stRecordLocked : stOk;
}

int16_t Engine::TakeLock(Req& r, Handle& h, int64_t rid) {
  if (r.lock == 0) return stOk;
  if (CheckLockedByOther(h, rid) != stOk) return stRecordLocked;  // no wait in one process
  const bool single = r.lock == kSingleWaitLock || r.lock == kSingleNoWaitLock;
  if (single) ReleaseLocks(h);
  h.file->locks[rid] = &h;
  return stOk;
}

void Engine::ReleaseLocks(Handle& h) {
  auto& locks = h.file->locks;
  for (auto it = locks.begin(); it != locks.end();)
    it = it->second == &h ? locks.erase(it) : std::next(it);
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
  struct Change { uint8_t keyNo; std::optional<std::string> before, after; };
  std::vector<Change> changes;
  for (const auto& [no, k] : f.keys) {
    Change c{no, std::nullopt, k.EncodeRecord(rec)};
    if (old) c.before = k.EncodeRecord(reinterpret_cast<const uint8_t*>(old->data()));
    if (c.before == c.after) continue;
    if (old && !k.Modifiable()) return stKeyNotModifiable;
    if (c.after && !k.Duplicates()) {
      Stmt& e = *f.existsKey;
      StmtGuard g{e};
      e.Int(1, no).Blob(2, *c.after);
      if (e.Step() && e.ColInt(0) != rid) return stDuplicateKey;
    }
    changes.push_back(std::move(c));
  }
  if (rid) {
    f.updRecord->Int(1, rid).Blob(2, data).Run();
  } else {
    f.insRecord->Blob(1, data).Run();
    rid = sqlite3_last_insert_rowid(f.db);
  }
  for (const auto& c : changes) {
    if (c.before) f.delKey->Int(1, c.keyNo).Blob(2, *c.before).Int(3, rid).Run();
    if (c.after) f.insKey->Int(1, c.keyNo).Blob(2, *c.after).Int(3, rid).Run();
  }
  h.rid = rid;
  if (keyNum != kKeyNoCurrencyChange) {
    auto k = f.keys.find(static_cast<uint8_t>(keyNum));
    std::optional<std::string> enc = k != f.keys.end() ? k->second.EncodeRecord(rec) : std::nullopt;
    h.logical = enc.has_value();
    if (enc) {
      h.keyNo = k->first;
      h.key = *enc;
      h.keyRid = rid;
    }
  }
  return stOk;
}

bool ReadOnlyMode(const Handle& h) { return h.mode == kOpenReadOnly; }

int16_t CheckWrite(const Handle& h) {
  if (ReadOnlyMode(h)) return stAccessDenied;
  if (!h.file->writable) return stPermission;
  return stOk;
}

int16_t CheckLength(const SharedFile& f, uint32_t len) {
  if (len < f.recordLength) return stDataBufferTooShort;
  if (!f.variable() && len != f.recordLength) return stDataBufferTooShort;
  return stOk;
}

int16_t Engine::Insert(Req& r, Handle& h) {
  SharedFile& f = *h.file;
  if (int16_t s = CheckWrite(h)) return s;
  if (!r.data) return stDataBufferTooShort;
  if (int16_t s = CheckLength(f, *r.len)) return s;
  if (r.keyNum != kKeyNoCurrencyChange && !f.keys.count(static_cast<uint8_t>(r.keyNum)))
    return stInvalidKeyNumber;
  const std::string data(reinterpret_cast<const char*>(r.data), *r.len);
  const int16_t s = Change(f, false, [&] { return WriteRecord(h, 0, data, r.keyNum); });
  if (s == stOk && r.keyNum != kKeyNoCurrencyChange)
    ReturnKey(r, f.keys.at(static_cast<uint8_t>(r.keyNum)), data);
  return s;
}

int16_t Engine::Update(Req& r, Handle& h) {
  SharedFile& f = *h.file;
  if (int16_t s = CheckWrite(h)) return s;
  if (!h.rid) return stInvalidPositioning;
  if (!r.data) return stDataBufferTooShort;
  if (int16_t s = CheckLength(f, *r.len)) return s;
  if (int16_t s = CheckLockedByOther(h, h.rid)) return s;
  if (r.keyNum != kKeyNoCurrencyChange && !f.keys.count(static_cast<uint8_t>(r.keyNum)))
    return stInvalidKeyNumber;
  const std::string data(reinterpret_cast<const char*>(r.data), *r.len);
  const int64_t rid = h.rid;
  const int16_t s = Change(f, false, [&] { return WriteRecord(h, rid, data, r.keyNum); });
  if (s == stOk) {
    if (f.locks.count(rid) && f.locks[rid] == &h) f.locks.erase(rid);  // writing releases it
    if (r.keyNum != kKeyNoCurrencyChange) ReturnKey(r, f.keys.at(static_cast<uint8_t>(r.keyNum)), data);
  }
  return s;
}

int16_t Engine::Delete(Req&, Handle& h) {
  SharedFile& f = *h.file;
  if (int16_t s = CheckWrite(h)) return s;
  if (!h.rid) return stInvalidPositioning;
  if (int16_t s = CheckLockedByOther(h, h.rid)) return s;
  const int64_t rid = h.rid;
  const int16_t s = Change(f, false, [&]() -> int16_t {
    const auto old = ReadRecord(f, rid);
    if (!old) return stInvalidPositioning;
    const uint8_t* rec = reinterpret_cast<const uint8_t*>(old->data());
    for (const auto& [no, k] : f.keys)
      if (auto enc = k.EncodeRecord(rec)) f.delKey->Int(1, no).Blob(2, *enc).Int(3, rid).Run();
    f.delRecord->Int(1, rid).Run();
    return stOk;
  });
  if (s == stOk) {
    f.locks.erase(rid);
    h.rid = 0;  // the key position stays, so get next / previous go on from here
  }
  return s;
}

int16_t Engine::GetByKey(Req& r, Handle& h) {
  SharedFile& f = *h.file;
  const uint8_t keyNo = static_cast<uint8_t>(r.keyNum);
  auto kit = f.keys.find(keyNo);
  if (kit == f.keys.end()) return stInvalidKeyNumber;
  const KeyDef& k = kit->second;
  JoinTransaction(f);

  Nav nav;
  switch (r.base) {
    case opGetEqual: nav = navEqual; break;
    case opGetNext: nav = navNext; break;
    case opGetPrevious: nav = navPrev; break;
    case opGetGreater: nav = navGreater; break;
    case opGetGreaterOrEqual: nav = navGreaterEq; break;
    case opGetLess: nav = navLess; break;
    case opGetLessOrEqual: nav = navLessEq; break;
    case opGetFirst: nav = navFirst; break;
    default: nav = navLast; break;
  }
  std::string searchKey;  // bound without a copy: must outlive the statement's step
  Stmt& s = *f.nav[nav];
  StmtGuard g{s};
  s.Int(1, keyNo);
  if (nav == navNext || nav == navPrev) {
    if (!h.logical) return stInvalidPositioning;
    if (h.keyNo != keyNo) return stDifferentKeyNumber;
    s.Blob(2, h.key).Int(3, h.keyRid);
  } else if (nav != navFirst && nav != navLast) {
    if (!r.key) return stKeyNotFound;
    searchKey = k.Encode(r.key);
    s.Blob(2, searchKey);
  }
  if (!s.Step()) return nav == navEqual ? stKeyNotFound : stEndOfFile;
  const std::string found = s.ColBlob(0);
  const int64_t rid = s.ColInt(1);
  const std::optional<std::string> data = s.ColBlob(2);
  g.s.Reset();

  if (!r.keyOnly) {
    if (int16_t ls = TakeLock(r, h, rid)) return ls;
  }
  h.logical = true;
  h.keyNo = keyNo;
  h.key = found;
  h.keyRid = rid;
  h.rid = rid;
  ReturnKey(r, k, *data);
  if (r.keyOnly) return stOk;
  return ReturnRecord(r, *data);
}

int16_t Engine::Step(Req& r, Handle& h) {
  SharedFile& f = *h.file;
  JoinTransaction(f);
  Stmt* s = nullptr;
  switch (r.base) {
    case opStepFirst: s = f.stepFirst.get(); break;
    case opStepLast: s = f.stepLast.get(); break;
    case opStepNext: s = f.stepNext.get(); break;
    default: s = f.stepPrev.get(); break;
  }
  StmtGuard g{*s};
  if (r.base == opStepNext || r.base == opStepPrevious) {
    if (!h.rid) return stInvalidPositioning;
    s->Int(1, h.rid);
  }
  if (!s->Step()) return stEndOfFile;
  const int64_t rid = s->ColInt(0);
  const std::string data = s->ColBlob(1);
  if (int16_t ls = TakeLock(r, h, rid)) return ls;
  h.rid = rid;
  h.logical = false;  // steps follow the physical order only
  return ReturnRecord(r, data);
}

int16_t Engine::GetPosition(Req& r, Handle& h) {
  if (!h.rid) return stInvalidPositioning;
  if (!r.data || *r.len < 4) return stDataBufferTooShort;
  if (h.rid > 0xFFFFFFFFll) return stIoError;
  PutU32(r.data, static_cast<uint32_t>(h.rid));
  *r.len = 4;
  return stOk;
}

int16_t Engine::GetDirect(Req& r, Handle& h) {
  if (r.keyNum == kKeyChunk) return ReadChunk(r, h);
  SharedFile& f = *h.file;
  if (!r.data || *r.len < 4) return stDataBufferTooShort;
  const int64_t rid = U32(r.data);
  const KeyDef* k = nullptr;
  if (r.keyNum != kKeyNoCurrencyChange) {
    auto kit = f.keys.find(static_cast<uint8_t>(r.keyNum));
    if (kit == f.keys.end()) return stInvalidKeyNumber;
    k = &kit->second;
  }
  const auto data = rid ? ReadRecord(f, rid) : std::nullopt;
  if (!data) return stInvalidRecordAddress;
  if (int16_t ls = TakeLock(r, h, rid)) return ls;
  h.rid = rid;
  if (k) {
    const auto enc = k->EncodeRecord(reinterpret_cast<const uint8_t*>(data->data()));
    if (!enc) {
      h.logical = false;
      return stNullKeyPath;
    }
    h.logical = true;
    h.keyNo = k->number;
    h.key = *enc;
    h.keyRid = rid;
    ReturnKey(r, *k, *data);
  }
  return ReturnRecord(r, *data);
}

bool ReadRectangle(const uint8_t* d, uint32_t len, ChunkRectangle& rect) {
  if (len < 28 || U32(d) != kChunkRectangleIndirect) return false;
  rect.rows = U32(d + 4);
  rect.offset = U32(d + 8);
  rect.bytesPerRow = U32(d + 12);
  rect.distance = U32(d + 16);
  rect.buffer = reinterpret_cast<void*>(static_cast<uintptr_t>(U64(d + 20)));
  rect.bufferDistance = U32(d + 28);
  return rect.buffer != nullptr || rect.rows == 0 || rect.bytesPerRow == 0;
}

int16_t Engine::ReadChunk(Req& r, Handle& h) {
  if (!r.data || *r.len < kChunkReadDescriptorSize) return stInvalidDescriptor;
  ChunkRectangle rect;
  if (!ReadRectangle(r.data + 4, *r.len - 4, rect)) return stInvalidDescriptor;
  const int64_t rid = U32(r.data);
  const auto data = rid ? ReadRecord(*h.file, rid) : std::nullopt;
  if (!data) return stInvalidRecordAddress;
  if (int16_t ls = TakeLock(r, h, rid)) return ls;
  if (rect.offset > data->size()) return stChunkOffsetTooBig;
  uint64_t total = 0;
  for (uint32_t row = 0; row < rect.rows; ++row) {
    const uint64_t from = uint64_t(rect.offset) + uint64_t(row) * rect.distance;
    if (from >= data->size()) break;
    const uint64_t n = std::min<uint64_t>(rect.bytesPerRow, data->size() - from);
    std::memcpy(static_cast<uint8_t*>(rect.buffer) + uint64_t(row) * rect.bufferDistance, data->data() + from, n);
    total += n;
  }
  h.rid = rid;
  *r.len = static_cast<uint32_t>(total);
  return stOk;
}

int16_t Engine::UpdateChunk(Req& r, Handle& h) {
  SharedFile& f = *h.file;
  if (int16_t s = CheckWrite(h)) return s;
  if (!h.rid) return stInvalidPositioning;
  if (int16_t s = CheckLockedByOther(h, h.rid)) return s;
  if (!r.data || *r.len < kChunkTruncateDescriptorSize) return stInvalidDescriptor;
  const int64_t rid = h.rid;
  auto data = ReadRecord(f, rid);
  if (!data) return stInvalidPositioning;
  const uint32_t sub = U32(r.data);
  if (sub == kChunkTruncate) {
    const uint32_t offset = U32(r.data + 4);
    if (offset >= data->size()) return stChunkOffsetTooBig;  // nothing to cut
    if (offset < f.recordLength) return stInvalidDescriptor;  // the fixed part stays whole
    data->resize(offset);
  } else {
    ChunkRectangle rect;
    if (*r.len < kChunkWriteDescriptorSize || !ReadRectangle(r.data, *r.len, rect)) return stInvalidDescriptor;
    if (rect.offset > data->size()) return stChunkOffsetTooBig;
    for (uint32_t row = 0; row < rect.rows; ++row) {
      const uint64_t to = uint64_t(rect.offset) + uint64_t(row) * rect.distance;
      const uint64_t end = to + rect.bytesPerRow;
      if (end > 0x7FFFFFFFull) return stChunkOffsetTooBig;
      if (end > data->size()) {
        if (!f.variable()) return stChunkOffsetTooBig;
        data->resize(end, '\0');
      }
      std::memcpy(data->data() + to,
                  static_cast<const uint8_t*>(rect.buffer) + uint64_t(row) * rect.bufferDistance, rect.bytesPerRow);
    }
  }
  const int16_t s = Change(f, false, [&] { return WriteRecord(h, rid, *data, kKeyNoCurrencyChange); });
  return s;
}

int16_t Engine::Stat(Req& r, Handle& h) {
  SharedFile& f = *h.file;
  JoinTransaction(f);
  size_t segments = 0;
  for (const auto& [no, k] : f.keys) segments += k.segments.size();
  const size_t need = kFileSpecSize + segments * kSegmentBlockSize;
  if (!r.data || *r.len < need) return stDataBufferTooShort;
  std::memset(r.data, 0, need);
  int64_t records = 0;
  {
    Stmt& c = *f.countRecords;
    StmtGuard g{c};
    if (c.Step()) records = c.ColInt(0);
  }
  PutU16(r.data, f.recordLength);
  PutU16(r.data + 2, f.pageSize);
  PutU16(r.data + 4, static_cast<uint16_t>(f.keys.size()));
  PutU32(r.data + 6, static_cast<uint32_t>(records));
  PutU16(r.data + 10, f.fileFlags);
  uint8_t* out = r.data + kFileSpecSize;
  Stmt unique(f.db, "SELECT count(DISTINCT k) FROM rm_keys WHERE keyno=?1");
  for (const auto& [no, k] : f.keys) {
    unique.Int(1, no);
    const uint32_t count = unique.Step() ? static_cast<uint32_t>(unique.ColInt(0)) : 0;
    unique.Reset();
    for (const auto& seg : k.segments) {
      WriteSegment(out, seg, count);
      out += kSegmentBlockSize;
    }
  }
  *r.len = static_cast<uint32_t>(need);
  return stOk;
}

int16_t Engine::CreateIndex(Req& r, Handle& h) {
  SharedFile& f = *h.file;
  if (int16_t s = CheckWrite(h)) return s;
  if (!r.data || *r.len < kSegmentBlockSize) return stDataBufferTooShort;
  std::vector<KeyDef> parsed;
  uint32_t used = 0;
  if (int16_t s = ParseKeys(r.data, *r.len, 1, false, parsed, used)) return s;
  KeyDef k = std::move(parsed.front());
  const uint8_t kn = static_cast<uint8_t>(r.keyNum);
  if (kn >= kExplicitKeyNumber) {
    k.number = static_cast<uint8_t>(kn - kExplicitKeyNumber);
  } else {
    k.number = 0;
    while (f.keys.count(k.number)) ++k.number;
  }
  for (auto& seg : k.segments) {
    seg.keyNumber = k.number;
    seg.flags |= kfSupplemental;
  }
  if (k.number > 118 || f.keys.count(k.number)) return stInvalidKeyNumber;
  if (int16_t s = ValidateKey(k, f.recordLength)) return s;

  const int16_t s = Change(f, true, [&]() -> int16_t {
    StoreKey(f.db, k);
    Stmt all(f.db, "SELECT rid, data FROM rm_records ORDER BY rid");
    while (all.Step()) {
      const std::string data = all.ColBlob(1);
      const auto enc = k.EncodeRecord(reinterpret_cast<const uint8_t*>(data.data()));
      if (!enc) continue;
      if (!k.Duplicates()) {
        Stmt& e = *f.existsKey;
        StmtGuard g{e};
        e.Int(1, k.number).Blob(2, *enc);
        if (e.Step()) return stDuplicateKey;
      }
      f.insKey->Int(1, k.number).Blob(2, *enc).Int(3, all.ColInt(0)).Run();
    }
    return stOk;
  });
  if (s == stOk) f.keys[k.number] = std::move(k);
  return s;
}

int16_t Engine::DropIndex(Req& r, Handle& h) {
  SharedFile& f = *h.file;
  if (int16_t s = CheckWrite(h)) return s;
  const uint8_t kn = static_cast<uint8_t>(r.keyNum);
  const bool renumber = kn < kExplicitKeyNumber;
  const uint8_t number = renumber ? kn : static_cast<uint8_t>(kn - kExplicitKeyNumber);
  if (!f.keys.count(number)) return stInvalidKeyNumber;
  const int16_t s = Change(f, false, [&]() -> int16_t {
    Stmt d1(f.db, "DELETE FROM rm_keys WHERE keyno=?1");
    d1.Int(1, number).Run();
    Stmt d2(f.db, "DELETE FROM rm_keyseg WHERE keyno=?1");
    d2.Int(1, number).Run();
    if (renumber) {
      // Later keys move down by one; done in two passes so the primary keys never clash.
      Exec(f.db, ("UPDATE rm_keys SET keyno=-keyno WHERE keyno>" + std::to_string(number)).c_str());
      Exec(f.db, "UPDATE rm_keys SET keyno=-keyno-1 WHERE keyno<0");
      Exec(f.db, ("UPDATE rm_keyseg SET keyno=-keyno WHERE keyno>" + std::to_string(number)).c_str());
      Exec(f.db, "UPDATE rm_keyseg SET keyno=-keyno-1 WHERE keyno<0");
    }
    return stOk;
  });
  if (s == stOk) {
    LoadKeys(f);
    for (auto& [id, other] : handles_)
      if (other->file.get() == &f && other->logical && other->keyNo >= number) other->logical = false;
  }
  return s;
}

int16_t Engine::Version(Req& r) {
  if (!r.data || *r.len < 5) return stDataBufferTooShort;
  const uint32_t entries = std::min<uint32_t>(*r.len / 5, 3);
  for (uint32_t i = 0; i < entries; ++i) {
    uint8_t* e = r.data + 5 * i;
    PutU16(e, kEngineVersion);
    PutU16(e + 2, kEngineRevision);
    e[4] = static_cast<uint8_t>(kEnginePlatform);
  }
  *r.len = entries * 5;
  return stOk;
}

}  // namespace

int16_t Call(uint16_t op, void* posBlock, void* dataBuf, uint32_t* dataLen, void* keyBuf, uint8_t keyLen,
             int8_t keyNum) {
  return TheEngine().Call(op, posBlock, dataBuf, dataLen, keyBuf, keyLen, keyNum);
}

bool IsRecordManagerFile(const std::filesystem::path& path) { return IsOurs(path); }

void PackChunkWrite(uint8_t* out, const ChunkRectangle& r) {
  PutU32(out, kChunkRectangleIndirect);
  PutU32(out + 4, r.rows);
  PutU32(out + 8, r.offset);
  PutU32(out + 12, r.bytesPerRow);
  PutU32(out + 16, r.distance);
  PutU64(out + 20, static_cast<uint64_t>(reinterpret_cast<uintptr_t>(r.buffer)));
  PutU32(out + 28, r.bufferDistance);
}

void PackChunkRead(uint8_t* out, uint32_t position, const ChunkRectangle& r) {
  PutU32(out, position);
  PackChunkWrite(out + 4, r);
}

void PackChunkTruncate(uint8_t* out, uint32_t offset) {
  PutU32(out, kChunkTruncate);
  PutU32(out + 4, offset);
}

}  // namespace platform::recordmanager
