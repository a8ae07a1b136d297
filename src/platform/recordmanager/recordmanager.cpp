#include "platform/recordmanager/recordmanager.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/recordmanager/enginecommon.h"
#include "platform/recordmanager/engines.h"
#include "platform/recordmanager/keylayout.h"

namespace platform::recordmanager {

namespace {

namespace fs = std::filesystem;
using namespace common;
using Req = common::Request;

// "TRM1": the SQLite application id of our record-manager files.
constexpr int32_t kApplicationId = 0x54524D31;
constexpr int kSchemaVersion = 1;
constexpr char kMagic[8] = {'T', 'A', 'L', 'U', 'R', 'M', '1', 0};
// How long a write waits for another process's write lock before status 85. The wait starts
// again whenever the other process commits, so only a transaction held open the whole time
// refuses the write.
constexpr auto kBusyTimeout = std::chrono::milliseconds(2000);
// How long an open waits for a create that is replacing the file at that moment.
constexpr auto kOpenWait = std::chrono::milliseconds(200);
// How long a writer that just wrote gives way to a waiting process before writing again.
constexpr auto kGiveWay = std::chrono::milliseconds(20);
// Page cache per open file (KiB, given negative to SQLite): large files are walked in key
// order, which jumps about the file; the cache only takes what is used.
constexpr const char* kCachePragma = "PRAGMA cache_size=-65536";

using Clock = std::chrono::steady_clock;

void Pause(std::chrono::microseconds d) { std::this_thread::sleep_for(d); }

// The companion lock file `<file>.rmlock` of a record-manager file, shared by every process
// that has the file open. Its first page is mapped and holds a change counter that every
// committed write raises, so that an open file notices others' writes (and new keys) with one
// load from memory. Its bytes from kRecordLockBase on stand for the records: a record lock is
// an open-file-description lock on the byte of the record address, so other processes see it
// and it vanishes when its holder closes the file or dies. Byte kOpenByte is held shared by
// every process that has the file open (exclusively by an exclusive open and by a create that
// replaces the file); byte kWaitByte is held shared by a process waiting for the write lock.
// Without a companion (a folder we may not write to and none there) locks stay within this
// process and every operation re-reads the key list.
class LockFile {
 public:
  static constexpr off_t kPageSize = 4096;
  static constexpr off_t kOpenByte = 4096;
  static constexpr off_t kWaitByte = 4097;
  static constexpr off_t kRecordLockBase = 8192;

  LockFile() = default;
  LockFile(const LockFile&) = delete;
  LockFile& operator=(const LockFile&) = delete;
  ~LockFile() { Close(); }

  static std::string PathFor(const std::string& file) { return file + ".rmlock"; }

  // The companion gets the access rights of the file itself (as SQLite's own companions do),
  // so everyone who may write the file may lock in it. A link in its place is not followed.
  void Open(const std::string& file) {
    const std::string path = PathFor(file);
    struct stat st {};
    const mode_t mode = ::stat(file.c_str(), &st) == 0 ? (st.st_mode & 0666) : 0644;
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd_ >= 0) {
      if (::fchmod(fd_, mode) != 0) {
        // The umask's rights stay; others may then not lock, which the folder's owner can mend.
      }
    } else {
      fd_ = ::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    }
    writable_ = fd_ >= 0;
    if (fd_ < 0) fd_ = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd_ < 0) return;
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
      Close();
      return;
    }
    // Growing the file only ever adds zeros, so two processes doing it at once do no harm.
    if (st.st_size < kPageSize && (!writable_ || ::ftruncate(fd_, kPageSize) != 0)) return;
    void* m = ::mmap(nullptr, kPageSize, writable_ ? PROT_READ | PROT_WRITE : PROT_READ, MAP_SHARED, fd_, 0);
    if (m != MAP_FAILED) map_ = m;
  }
  void Close() {
    if (map_) ::munmap(map_, kPageSize);
    map_ = nullptr;
    if (fd_ >= 0) ::close(fd_);  // releases every lock of this file description
    fd_ = -1;
  }
  bool Usable() const { return fd_ >= 0; }

  // The file's change count; without a mapped counter a new value on every call.
  uint64_t Changes() {
    if (!map_) return ++private_;
    return std::atomic_ref<uint64_t>(*static_cast<uint64_t*>(map_)).load(std::memory_order_acquire);
  }
  // Raises the change count; gives the count before.
  uint64_t Bump() {
    if (!map_ || !writable_) return ++private_;
    return std::atomic_ref<uint64_t>(*static_cast<uint64_t*>(map_)).fetch_add(1, std::memory_order_acq_rel);
  }

  // Byte-range locks of one byte; without a companion every lock is granted (this process
  // then keeps its own locks apart by itself).
  bool TryLock(off_t at, bool exclusive) { return Set(at, exclusive ? F_WRLCK : F_RDLCK); }
  void Unlock(off_t at) { Set(at, F_UNLCK); }
  // Whether another file description holds a lock on the byte that conflicts with `exclusive`.
  bool HeldByOther(off_t at, bool exclusive) {
    if (fd_ < 0) return false;
    struct flock fl {};
    fl.l_type = exclusive ? F_WRLCK : F_RDLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = at;
    fl.l_len = 1;
    if (::fcntl(fd_, F_OFD_GETLK, &fl) != 0) return false;
    return fl.l_type != F_UNLCK;
  }
  static off_t RecordByte(int64_t rid) { return kRecordLockBase + static_cast<off_t>(rid); }

 private:
  bool Set(off_t at, short type) {
    if (fd_ < 0) return true;
    // A write lock needs a descriptor open for writing; a read-only companion grants none.
    if (type == F_WRLCK && !writable_) return false;
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = at;
    fl.l_len = 1;
    return ::fcntl(fd_, F_OFD_SETLK, &fl) == 0;
  }

  int fd_ = -1;
  bool writable_ = false;
  void* map_ = nullptr;
  uint64_t private_ = 0;
};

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

// The status of a failed call on `db`, made right after it with errno cleared before it: a
// write the file system refused for want of space (or beyond the file-size limit) is a full
// disk, whatever SQLite made of it (a refused write is an I/O error to SQLite, and it does
// not always keep the system error).
int16_t StatusOfSqlite(sqlite3* db, int rc) {
  const int err = errno;
  const int primary = rc & 0xff;
  if (db && (primary == SQLITE_IOERR || primary == SQLITE_FULL)) {
    const int system = sqlite3_system_errno(db) ? sqlite3_system_errno(db) : err;
    if (system == ENOSPC || system == EFBIG || system == EDQUOT) return stDiskFull;
  }
  return StatusOfSqlite(rc);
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
  // Binds a copy: for statements that stay open while the bound value changes.
  Stmt& BlobCopy(int i, const std::string& s) {
    sqlite3_bind_blob(s_, i, s.empty() ? "" : s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
    return *this;
  }
  Stmt& Text(int i, const char* t) {
    sqlite3_bind_text(s_, i, t, -1, SQLITE_STATIC);
    return *this;
  }
  // One step: true when a row is there. Errors throw.
  bool Step() {
    errno = 0;
    const int rc = sqlite3_step(s_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    const int16_t st = StatusOfSqlite(sqlite3_db_handle(s_), rc);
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
  const uint8_t* ColPtr(int c) const { return static_cast<const uint8_t*>(sqlite3_column_blob(s_, c)); }
  size_t ColSize(int c) const { return static_cast<size_t>(sqlite3_column_bytes(s_, c)); }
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
  int64_t keysSchema = -1;    // SQLite schema version the key list was read at
  uint64_t seenChanges = 0;   // change count of the companion when the file was last checked
  bool keysDirty = false;     // a transaction was rolled back: the key list is read again
  int handles = 0;
  bool inTransaction = false;  // joined the client's transaction
  uint64_t firstWrite = 0;     // when it was first written in the client's transaction (0 not yet)
  Handle* exclusive = nullptr;
  std::map<int64_t, Handle*> locks;  // record locks: record address -> holder
  std::set<int64_t> writtenInTransaction;  // records written in the transaction, locked until its end
  int openCursors = 0;  // position blocks with a stepping statement open on this file

  LockFile lock;
  // Waiting for another process's write lock (see WaitBusy).
  bool waiting = false;
  Clock::time_point waitStart;
  uint64_t waitChanges = 0;
  bool giveWay = false;  // another process waited when this one last committed

  std::unique_ptr<Stmt> selRecord, insRecord, updRecord, delRecord, insKey, delKey, findKey,
      existsKey, stepFirst, stepLast, stepNext, stepPrev, countRecords, schemaVersion;
  std::unique_ptr<Stmt> nav[9];  // by navigation kind

  bool variable() const { return fileFlags & ffVariableLength; }

  void Disconnect() {
    selRecord.reset(); insRecord.reset(); updRecord.reset(); delRecord.reset();
    insKey.reset(); delKey.reset(); findKey.reset(); existsKey.reset();
    stepFirst.reset(); stepLast.reset(); stepNext.reset(); stepPrev.reset();
    countRecords.reset(); schemaVersion.reset();
    for (auto& n : nav) n.reset();
    if (db) sqlite3_close_v2(db);
    db = nullptr;
  }
  ~SharedFile() { Disconnect(); }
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
  // The stepping statements of get next / get previous. One of them stays open between calls
  // while it sits on the block's currency (`cursorKey`, `cursorRid` on key `cursorKeyNo`), so a
  // walk steps it instead of seeking anew for every record. Any write to the file, a change by
  // another process and a move of the currency end it.
  std::unique_ptr<Stmt> cursor[2];  // next, previous
  int cursorOpen = -1;               // index into `cursor`, -1 none
  uint8_t cursorKeyNo = 0;
  std::string cursorKey;
  int64_t cursorRid = 0;

  ~Handle() {
    for (auto& c : cursor) c.reset();
  }
};

// Each navigation finds the key entry and its record in one statement.
#define RM_NAV(where, order)                                                                     \
  "SELECT x.k, x.rid, r.data FROM rm_keys AS x CROSS JOIN rm_records AS r ON r.rid = x.rid"     \
  " WHERE x.keyno=?1" where " ORDER BY " order " LIMIT 1"
#define RM_UP "x.k, x.rid"
#define RM_DOWN "x.k DESC, x.rid DESC"
// The stepping statements of get next and get previous: the same without the limit.
#define RM_CURSOR(where, order)                                                                  \
  "SELECT x.k, x.rid, r.data FROM rm_keys AS x CROSS JOIN rm_records AS r ON r.rid = x.rid"     \
  " WHERE x.keyno=?1" where " ORDER BY " order
const char* const kCursorSql[2] = {
    RM_CURSOR(" AND (x.k, x.rid) > (?2, ?3)", "x.k, x.rid"),
    RM_CURSOR(" AND (x.k, x.rid) < (?2, ?3)", "x.k DESC, x.rid DESC"),
};
#undef RM_CURSOR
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

class Engine : StoreSteps<Engine, Handle, SharedFile> {
 public:
  int16_t Call(uint16_t op, void* posBlock, void* dataBuf, uint32_t* dataLen, void* keyBuf,
               uint8_t keyLen, int8_t keyNum);

 private:
  template <class Store, class Block>
  friend int16_t common::FileOperation(Store& store, Request& r, Block& h);
  friend class StoreSteps<Engine, Handle, SharedFile>;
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
  int16_t StepCursor(Req& r, Handle& h, const KeyDef& k, int dir);
  int16_t Step(Req& r, Handle& h);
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
  int16_t TakeLock(Req& r, Handle& h, int64_t rid, bool* taken = nullptr);
  int16_t GuardRecord(Handle& h, int64_t rid, bool& temporary);
  void EndGuard(SharedFile& f, int64_t rid, bool temporary, bool written);
  void ReleaseRecordLock(SharedFile& f, int64_t rid);
  void ReleaseLocks(Handle& h);
  void ClearLocks(SharedFile& f);
  int16_t WriteRecord(Handle& h, int64_t rid, const std::string& data, int8_t keyNum);

  // Keeping up with other processes.
  void Refresh(SharedFile& f);
  void CheckKeys(SharedFile& f);
  const KeyDef* FindKey(SharedFile& f, uint8_t keyNo);
  void StopCursor(Handle& h);
  void StopCursors(SharedFile& f);
  void BeginWrite(SharedFile& f, const char* sql);
  void AfterCommit(SharedFile& f);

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
  uint64_t writes_ = 0;  // first writes of files in the client's transaction, counted
  CommitHook commitHook_;

 public:
  void SetCommitHook(CommitHook hook) { commitHook_ = std::move(hook); }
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
  f.schemaVersion = std::make_unique<Stmt>(db, "PRAGMA schema_version");
  for (int i = 0; i < 9; ++i) f.nav[i] = std::make_unique<Stmt>(db, kNavSql[i]);
}

int64_t SchemaVersion(SharedFile& f) {
  Stmt& s = *f.schemaVersion;
  StmtGuard g{s};
  return s.Step() ? s.ColInt(0) : -1;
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

// Raises the file's schema version inside the current write, as the sign for every process
// that the key list changed (a table made and dropped again; nothing of it stays). Gives the
// new version.
int64_t MarkKeysChanged(SharedFile& f) {
  Exec(f.db, "CREATE TABLE rm_keys_changed(x); DROP TABLE rm_keys_changed;");
  return SchemaVersion(f);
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

void EndWait(SharedFile& f) {
  if (!f.waiting) return;
  f.waiting = false;
  f.lock.Unlock(LockFile::kWaitByte);
}

// SQLite's busy handler: waits for another process's lock in short, even steps (SQLite's own
// handler sleeps ever longer and so loses the lock again and again to a process that writes
// often). The waiting process marks itself on the wait byte so that the writer gives way after
// its commit; a commit by the holder restarts the wait, so short writes of others never make
// a write fail, and status 85 means one transaction kept the lock past the whole wait.
int BusyHandler(void* arg, int count) {
  SharedFile& f = *static_cast<SharedFile*>(arg);
  const auto now = Clock::now();
  const uint64_t changes = f.lock.Changes();
  if (count == 0 || !f.waiting) {
    if (!f.waiting) f.lock.TryLock(LockFile::kWaitByte, false);
    f.waiting = true;
    f.waitStart = now;
    f.waitChanges = changes;
  } else if (f.lock.Usable() && changes != f.waitChanges) {
    f.waitChanges = changes;
    f.waitStart = now;
  }
  if (now - f.waitStart >= kBusyTimeout) return 0;
  Pause(std::chrono::microseconds(count < 20 ? 50 : 200));
  return 1;
}

// Takes the companion's open byte: shared for a normal open (waiting briefly for a create
// that replaces the file), exclusive for an exclusive open (no wait).
bool LockForOpen(LockFile& lock, bool exclusive) {
  if (exclusive) return lock.TryLock(LockFile::kOpenByte, true);
  const auto until = Clock::now() + kOpenWait;
  while (!lock.TryLock(LockFile::kOpenByte, false)) {
    if (Clock::now() >= until) return false;
    Pause(std::chrono::milliseconds(1));
  }
  return true;
}

int16_t Connect(SharedFile& file, bool immutable);
int16_t ConnectOnce(SharedFile& file, bool immutable);

// Opens the SQLite connection of an existing file of ours. The companion's open byte is
// taken first, so a create replacing the file cannot swap it under the new connection.
int16_t OpenShared(const fs::path& p, bool exclusive, std::shared_ptr<SharedFile>& out) {
  auto f = std::make_shared<SharedFile>();
  f->path = p.string();
  f->writable = ::access(p.c_str(), W_OK) == 0 && ::access(p.parent_path().c_str(), W_OK) == 0;
  f->lock.Open(f->path);
  if (!LockForOpen(f->lock, exclusive)) return stFileLocked;
  int16_t s = Connect(*f, false);
  // A file in a folder we may not write to cannot get the log index SQLite needs for reading
  // a write-ahead-log file. When no log is beside it, nobody writes it: it is read as a file
  // that does not change.
  std::error_code ec;
  if (s == stPermission && !f->writable && !fs::exists(f->path + "-wal", ec)) s = Connect(*f, true);
  if (s != stOk) return s;
  out = std::move(f);
  return stOk;
}

// "file:" URI of a path: every byte but letters, digits and "/._-" percent-encoded.
std::string FileUri(const std::string& path) {
  static const char hex[] = "0123456789ABCDEF";
  std::string uri = "file:";
  for (const unsigned char c : path) {
    if (std::isalnum(c) || c == '/' || c == '.' || c == '_' || c == '-') {
      uri.push_back(static_cast<char>(c));
    } else {
      uri.push_back('%');
      uri.push_back(hex[c >> 4]);
      uri.push_back(hex[c & 15]);
    }
  }
  return uri;
}

// Opens and prepares the SQLite connection of an open file; on failure leaves none.
int16_t Connect(SharedFile& file, bool immutable) {
  const int16_t s = ConnectOnce(file, immutable);
  if (s != stOk) file.Disconnect();
  return s;
}

int16_t ConnectOnce(SharedFile& file, bool immutable) {
  SharedFile* f = &file;
  int flags = (f->writable ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY) | SQLITE_OPEN_NOMUTEX;
  std::string name = f->path;
  if (immutable) {
    flags |= SQLITE_OPEN_URI;
    name = FileUri(f->path) + "?immutable=1";
  }
  if (sqlite3_open_v2(name.c_str(), &f->db, flags, nullptr) != SQLITE_OK) return stIoError;
  sqlite3_busy_handler(f->db, BusyHandler, f);
  sqlite3_extended_result_codes(f->db, 1);
  try {
    // Write-ahead log: readers never wait for a writer, and a writer waits only for another
    // writer. Files made before are switched when nobody else has them open.
    if (f->writable) sqlite3_exec(f->db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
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
    Prepare(*f);
    Exec(f->db, "BEGIN");
    f->keysSchema = SchemaVersion(*f);
    LoadKeys(*f);
    Exec(f->db, "COMMIT");
    f->seenChanges = f->lock.Changes();
  } catch (const StatusError& e) {
    // A database with our id but without our tables is not usable as a record-manager file.
    return e.status == stIoError ? int16_t{stNotRecordManagerFile} : e.status;
  }
  return stOk;
}

// ---------------------------------------------------------------------------------------

int16_t Engine::Call(uint16_t op, void* posBlock, void* dataBuf, uint32_t* dataLen, void* keyBuf,
                     uint8_t, int8_t keyNum) {
  Req r;
  Decode(r, op, posBlock, dataBuf, dataLen, keyBuf, keyNum);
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

Handle* Engine::HandleOf(void* posBlock) { return HandleOfBlock(handles_, posBlock, kMagic); }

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
  if (r.base != opClose) Refresh(*h->file);
  if (r.base == opClose) return Close(r);
  return FileOperation(*this, r, *h);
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

  const bool exclusive = r.keyNum == kOpenExclusive;
  std::shared_ptr<SharedFile> f;
  if (auto it = files_.find(canonical); it != files_.end()) f = it->second.lock();
  if (!f) {
    if (!IsOurs(p)) return stNotRecordManagerFile;  // never touched, never overwritten
    const int16_t s = OpenShared(canonical, exclusive, f);
    if (s != stOk) return s;
    files_[canonical] = f;
  } else {
    if (f->exclusive) return stFileLocked;
    if (exclusive && (f->handles > 0 || !f->lock.TryLock(LockFile::kOpenByte, true))) return stFileLocked;
  }

  if (Handle* old = HandleOf(r.pos)) CloseHandle(old, true);  // a block holds one file at a time
  AddHandle(handles_, nextId_, r, f, kMagic);
  return stOk;
}

// `clearBlock`: the caller handed the block in, so it may be written; a reset closes
// handles whose blocks the caller may already have freed and leaves them alone.
void Engine::CloseHandle(Handle* h, bool clearBlock) {
  StopCursor(*h);
  ReleaseLocks(*h);
  SharedFile& f = *h->file;
  f.handles--;
  if (f.exclusive == h) {
    f.exclusive = nullptr;
    f.lock.TryLock(LockFile::kOpenByte, false);  // others may open it again
  }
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

// Moves a newly built file to its name. Nobody may have a file of that name open meanwhile:
// the companion's open byte is taken exclusively, and with it the old file's log and index
// (which SQLite would otherwise replay into the new file) are removed. `mustBeNew`: an
// existing file is never replaced, also not one that another process has just made (59).
int16_t PlaceCreatedFile(const fs::path& tmp, const fs::path& p, bool mustBeNew) {
  std::error_code ec;
  LockFile lock;
  lock.Open(p.string());
  const auto until = Clock::now() + kOpenWait;
  for (;;) {
    if (mustBeNew && fs::exists(p, ec)) return stFileExists;
    if (lock.TryLock(LockFile::kOpenByte, true)) break;
    if (Clock::now() >= until) return stFileLocked;  // open in another process: kept
    Pause(std::chrono::milliseconds(1));
  }
  fs::remove(p.string() + "-wal", ec);
  fs::remove(p.string() + "-shm", ec);
  if (!mustBeNew) {
    fs::rename(tmp, p, ec);
    return ec ? stCreateIoError : stOk;
  }
  // Only one of several processes creating the same name at once gets it.
  if (::renameat2(AT_FDCWD, tmp.c_str(), AT_FDCWD, p.c_str(), RENAME_NOREPLACE) == 0) return stOk;
  if (errno == EEXIST) return stFileExists;
  if (errno != EINVAL && errno != ENOSYS) return stCreateIoError;
  // A file system without the exclusive rename: a hard link is exclusive as well.
  if (::link(tmp.c_str(), p.c_str()) != 0) return errno == EEXIST ? stFileExists : stCreateIoError;
  fs::remove(tmp, ec);
  return stOk;
}

int16_t Engine::Create(Req& r) {
  const std::string name = NameOf(r.key);
  if (name.empty()) return stInvalidFileName;
  FileDefinition def;
  if (int16_t s = ReadFileDefinition(r.data, *r.len, def)) return s;

  const fs::path p(name);
  std::error_code ec;
  if (fs::exists(p, ec)) {
    if (r.keyNum == -1) return stFileExists;
    if (!fs::is_regular_file(p, ec) || !IsOurs(p)) return stNotRecordManagerFile;
    const std::string canonical = fs::canonical(p, ec).string();
    auto open = files_.find(canonical);
    if (!ec && open != files_.end() && !open->second.expired()) return stFileLocked;  // open: kept
  }

  // The new file is built beside its final name under a name of its own (so that two
  // processes creating at once do not share it) and then moved to its name: a failed create
  // leaves no half file and an existing file of ours is replaced whole.
  static uint64_t serial = 0;
  const fs::path tmp = p.string() + ".rmtmp." + std::to_string(::getpid()) + "." +
                       std::to_string(Clock::now().time_since_epoch().count()) + "." + std::to_string(++serial);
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
      meta.Text(1, "TALU record manager file").Int(2, def.recordLength).Int(3, def.pageSize).Int(4, def.fileFlags);
      meta.Run();
      for (const auto& k : def.keys) StoreKey(db, k);
      Exec(db, "COMMIT");
      // The file is born in write-ahead-log mode (kept in its header); the log is folded in
      // and removed when this connection closes.
      Exec(db, "PRAGMA journal_mode=WAL");
    } catch (const StatusError& e) {
      result = e.status == stPermission ? stPermission : stCreateIoError;
    }
  }
  if (sqlite3_close(db) != SQLITE_OK && result == stOk) result = stCreateIoError;
  fs::remove(tmp.string() + "-wal", ec);
  fs::remove(tmp.string() + "-shm", ec);
  if (result == stOk) result = PlaceCreatedFile(tmp, p, r.keyNum == -1);
  if (result != stOk) fs::remove(tmp, ec);
  return result;
}

// ---------------------------------------------------------------------------------------
// Transactions.

void Engine::JoinTransaction(SharedFile& f) {
  if (!transaction_ || f.inTransaction) return;
  if (f.writable) {
    BeginWrite(f, "BEGIN IMMEDIATE");
  } else {
    StopCursors(f);
    Exec(f.db, "BEGIN");
  }
  f.inTransaction = true;
  for (auto& [path, weak] : files_)
    if (auto sp = weak.lock(); sp.get() == &f) joined_.push_back(sp);
  CheckKeys(f);
}

// Starts a write transaction: after a commit that another process waited for, gives way to
// it first (for a moment, until it has written); then waits in the busy handler.
void Engine::BeginWrite(SharedFile& f, const char* sql) {
  StopCursors(f);
  if (f.giveWay) {
    f.giveWay = false;
    const auto until = Clock::now() + kGiveWay;
    const uint64_t changes = f.lock.Changes();
    while (Clock::now() < until && f.lock.HeldByOther(LockFile::kWaitByte, true) && f.lock.Changes() == changes)
      Pause(std::chrono::microseconds(50));
  }
  const int rc = sqlite3_exec(f.db, sql, nullptr, nullptr, nullptr);
  EndWait(f);
  Check(rc);
}

// After a commit: tells the other processes (their open walks and key lists are checked
// again) and notes whether one of them waits for the write lock.
void Engine::AfterCommit(SharedFile& f) {
  const uint64_t before = f.lock.Bump();
  if (before == f.seenChanges) f.seenChanges = before + 1;  // nobody else wrote meanwhile
  f.giveWay = f.lock.HeldByOther(LockFile::kWaitByte, true);
}

// Inside the client's transaction an operation checks everything before its first write,
// so a refusal (duplicate key, ...) leaves nothing to undo; only operations that may refuse
// after writing (`partial`) pay for a savepoint. A failure of SQLite itself in the middle
// of a write rolls the whole transaction back at once; until its end or abort every further
// write answers with that status, so nothing half-done is ever committed.
template <class F>
int16_t Engine::Change(SharedFile& f, bool partial, F&& body) {
  StopCursors(f);
  if (transaction_) {
    if (transactionFailed_ != stOk) return transactionFailed_;
    JoinTransaction(f);
    if (!f.firstWrite) f.firstWrite = ++writes_;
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
  BeginWrite(f, "BEGIN IMMEDIATE");
  int16_t s;
  bool committed = false;
  try {
    CheckKeys(f);  // the keys another process may have added: every index gets the record
    s = body();
    if (s == stOk) {
      errno = 0;
      const int rc = sqlite3_exec(f.db, "COMMIT", nullptr, nullptr, nullptr);
      if (rc != SQLITE_OK) s = StatusOfSqlite(f.db, rc);
      committed = rc == SQLITE_OK;
    }
  } catch (...) {
    sqlite3_exec(f.db, "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
  if (s != stOk) sqlite3_exec(f.db, "ROLLBACK", nullptr, nullptr, nullptr);
  if (committed) AfterCommit(f);
  return s;
}

void Engine::FailTransaction(int16_t status) {
  for (auto& joined : joined_) {
    if (!joined->inTransaction) continue;
    StopCursors(*joined);
    sqlite3_exec(joined->db, "ROLLBACK", nullptr, nullptr, nullptr);
    joined->keysDirty = true;
    joined->inTransaction = false;
    joined->firstWrite = 0;
    ClearLocks(*joined);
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

// The files commit one after the other, in the order they were first written in the
// transaction (files only read come last; they have nothing to lose). A failed commit rolls
// back that file and every file after it and ends the transaction all the same: the files
// committed before it stay committed, which callers that write several files must allow for.
int16_t Engine::EndTransaction(bool commit) {
  if (!transaction_) return stNoTransaction;
  int16_t result = commit ? transactionFailed_ : int16_t{stOk};
  transactionFailed_ = stOk;
  std::stable_sort(joined_.begin(), joined_.end(), [](const auto& a, const auto& b) {
    return (a->firstWrite ? a->firstWrite : UINT64_MAX) < (b->firstWrite ? b->firstWrite : UINT64_MAX);
  });
  for (auto& f : joined_) {
    if (!f->inTransaction) continue;
    StopCursors(*f);
    if (commit && result == stOk && commitHook_) result = commitHook_(f->path);
    if (commit && result == stOk) {
      errno = 0;
      const int rc = sqlite3_exec(f->db, "COMMIT", nullptr, nullptr, nullptr);
      if (rc != SQLITE_OK) {
        result = StatusOfSqlite(f->db, rc);
        sqlite3_exec(f->db, "ROLLBACK", nullptr, nullptr, nullptr);
        f->keysDirty = true;
      } else {
        AfterCommit(*f);
      }
    } else {
      sqlite3_exec(f->db, "ROLLBACK", nullptr, nullptr, nullptr);
      f->keysDirty = true;
    }
    f->inTransaction = false;
    f->firstWrite = 0;
    ClearLocks(*f);  // locks taken in a transaction end with it
  }
  writes_ = 0;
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

// Record locks. A lock is held by one position block (`SharedFile::locks`, which keeps the
// blocks of this process apart) and, for other processes, on the record's byte of the
// companion file. Records written inside the client's transaction stay locked until its end.

int16_t Engine::GuardRecord(Handle& h, int64_t rid, bool& temporary) {
  temporary = false;
  SharedFile& f = *h.file;
  auto it = f.locks.find(rid);
  if (it != f.locks.end()) return it->second == &h ? stOk : stRecordLocked;
  if (f.writtenInTransaction.count(rid)) return stOk;
  // Locked for the write itself, so that no other process takes the lock meanwhile.
  if (!f.lock.TryLock(LockFile::RecordByte(rid), true)) return stRecordLocked;
  temporary = true;
  return stOk;
}

void Engine::EndGuard(SharedFile& f, int64_t rid, bool temporary, bool written) {
  if (written && f.inTransaction) {
    if (temporary || f.locks.count(rid)) f.writtenInTransaction.insert(rid);
    return;
  }
  if (temporary) f.lock.Unlock(LockFile::RecordByte(rid));
}

void Engine::ReleaseRecordLock(SharedFile& f, int64_t rid) {
  if (!f.locks.erase(rid)) return;
  if (!f.writtenInTransaction.count(rid)) f.lock.Unlock(LockFile::RecordByte(rid));
}

void Engine::ClearLocks(SharedFile& f) {
  for (const auto& [rid, holder] : f.locks) f.lock.Unlock(LockFile::RecordByte(rid));
  for (const int64_t rid : f.writtenInTransaction) f.lock.Unlock(LockFile::RecordByte(rid));
  f.locks.clear();
  f.writtenInTransaction.clear();
}

// Takes the lock the operation's bias asks for. A record locked by another block of this
// process is refused at once (waiting could never end); one locked by another process is
// waited for by the wait biases, up to the busy wait.
int16_t Engine::TakeLock(Req& r, Handle& h, int64_t rid, bool* taken) {
  SharedFile& f = *h.file;
  const auto it = f.locks.find(rid);
  return LockForBias<Clock>(
      r.lock, it != f.locks.end() && it->second != &h, it != f.locks.end() || f.writtenInTransaction.count(rid),
      kBusyTimeout, taken, [&] { return f.lock.TryLock(LockFile::RecordByte(rid), true); },
      [] { Pause(std::chrono::milliseconds(1)); },
      [&] {
        for (const int64_t other : LocksHeldBy(f.locks, &h, rid, [](Handle* holder) { return holder; }))
          ReleaseRecordLock(f, other);
      },
      [&](bool newly) {
        // Open walks hold a read of the file from before the lock: what is read next is read anew.
        if (newly) StopCursors(f);
        f.locks[rid] = &h;
      });
}

void Engine::ReleaseLocks(Handle& h) {
  SharedFile& f = *h.file;
  for (const int64_t rid : LocksHeldBy(f.locks, &h, 0, [](Handle* holder) { return holder; })) ReleaseRecordLock(f, rid);
}

// ---------------------------------------------------------------------------------------
// Keeping up with other processes.

// Before every operation on an open file: when another process has committed since the last
// look (the companion's change count moved), open walks start afresh and the key list is
// read again if the file's schema changed (creating or dropping an index changes it).
void Engine::Refresh(SharedFile& f) {
  const uint64_t changes = f.lock.Changes();
  if (changes == f.seenChanges && !f.keysDirty) return;
  StopCursors(f);
  f.seenChanges = changes;
  f.keysDirty = false;
  if (!sqlite3_get_autocommit(f.db)) {
    CheckKeys(f);
    return;
  }
  Exec(f.db, "BEGIN");
  try {
    CheckKeys(f);
  } catch (...) {
    sqlite3_exec(f.db, "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
  Exec(f.db, "COMMIT");
}

// Inside a transaction on the file: reads the key list again when the schema changed. Blocks
// positioned on a key that is gone or now defined otherwise lose their position on it.
void Engine::CheckKeys(SharedFile& f) {
  const int64_t version = SchemaVersion(f);
  if (version == f.keysSchema) return;
  const std::map<uint8_t, KeyDef> old = std::move(f.keys);
  LoadKeys(f);
  f.keysSchema = version;
  LoseChangedKeyPositions(handles_, &f, old, f.keys);
}

// The key of that number; a number not known here is looked up in the file once more.
const KeyDef* Engine::FindKey(SharedFile& f, uint8_t keyNo) {
  auto it = f.keys.find(keyNo);
  if (it != f.keys.end()) return &it->second;
  f.keysDirty = true;  // forces the look
  Refresh(f);
  it = f.keys.find(keyNo);
  return it != f.keys.end() ? &it->second : nullptr;
}

void Engine::StopCursor(Handle& h) {
  if (h.cursorOpen < 0) return;
  h.cursor[h.cursorOpen]->Reset();
  h.cursorOpen = -1;
  h.file->openCursors--;
}

void Engine::StopCursors(SharedFile& f) {
  if (f.openCursors == 0) return;
  for (auto& [id, h] : handles_)
    if (h->file.get() == &f) StopCursor(*h);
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
  for (const auto& c : changes) {
    if (!c.after || !c.unique) continue;
    Stmt& e = *f.existsKey;
    StmtGuard g{e};
    e.Int(1, c.keyNo).Blob(2, *c.after);
    if (e.Step() && e.ColInt(0) != rid) return stDuplicateKey;
  }
  if (changed != stOk) return changed;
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
  SetCurrencyAfterWrite(h, f.keys, keyNum, rec, rid);
  return stOk;
}

int16_t CheckWrite(const Handle& h) {
  if (int16_t s = CheckWriteMode(h.mode)) return s;
  if (!h.file->writable) return stPermission;
  return stOk;
}

int16_t Engine::Insert(Req& r, Handle& h) {
  SharedFile& f = *h.file;
  if (int16_t s = CheckRecordWrite(r, h, false, f.recordLength, f.variable(), FindKeyOf(f))) return s;
  const std::string data(reinterpret_cast<const char*>(r.data), *r.len);
  const int16_t s = Change(f, false, [&] { return WriteRecord(h, 0, data, r.keyNum); });
  if (s == stOk && r.keyNum != kKeyNoCurrencyChange)
    if (const KeyDef* k = FindKey(f, static_cast<uint8_t>(r.keyNum))) ReturnKey(r, *k, data);
  return s;
}

int16_t Engine::Update(Req& r, Handle& h) {
  SharedFile& f = *h.file;
  if (int16_t s = CheckRecordWrite(r, h, true, f.recordLength, f.variable(), FindKeyOf(f))) return s;
  const int64_t rid = h.rid;
  bool guard = false;
  if (int16_t s = GuardRecord(h, rid, guard)) return s;
  const std::string data(reinterpret_cast<const char*>(r.data), *r.len);
  int16_t s = stIoError;
  try {
    s = Change(f, false, [&] { return WriteRecord(h, rid, data, r.keyNum); });
  } catch (...) {
    EndGuard(f, rid, guard, false);
    throw;
  }
  EndGuard(f, rid, guard, s == stOk);
  if (s == stOk) {
    auto held = f.locks.find(rid);
    if (held != f.locks.end() && held->second == &h) ReleaseRecordLock(f, rid);  // writing releases it
    if (r.keyNum != kKeyNoCurrencyChange)
      if (const KeyDef* k = FindKey(f, static_cast<uint8_t>(r.keyNum))) ReturnKey(r, *k, data);
  }
  return s;
}

int16_t Engine::Delete(Req&, Handle& h) {
  SharedFile& f = *h.file;
  if (int16_t s = CheckWrite(h)) return s;
  if (!h.rid) return stInvalidPositioning;
  const int64_t rid = h.rid;
  bool guard = false;
  if (int16_t s = GuardRecord(h, rid, guard)) return s;
  int16_t s = stIoError;
  try {
    s = Change(f, false, [&]() -> int16_t {
      const auto old = ReadRecord(f, rid);
      if (!old) return stInvalidPositioning;
      const uint8_t* rec = reinterpret_cast<const uint8_t*>(old->data());
      for (const auto& [no, k] : f.keys)
        if (auto enc = k.EncodeRecord(rec)) f.delKey->Int(1, no).Blob(2, *enc).Int(3, rid).Run();
      f.delRecord->Int(1, rid).Run();
      return stOk;
    });
  } catch (...) {
    EndGuard(f, rid, guard, false);
    throw;
  }
  EndGuard(f, rid, guard, s == stOk);
  if (s == stOk) {
    ReleaseRecordLock(f, rid);
    h.rid = 0;  // the key position stays, so get next / previous go on from here
  }
  return s;
}

int16_t Engine::GetByKey(Req& r, Handle& h) {
  SharedFile& f = *h.file;
  const KeyDef* kp = nullptr;
  Nav nav = navEqual;
  std::string searchKey;  // bound without a copy: must outlive the statement's step
  if (int16_t s = CheckKeyGet(r, h, FindKeyOf(f), [&] { JoinTransaction(f); }, kp, nav, searchKey)) return s;
  const KeyDef& k = *kp;
  const uint8_t keyNo = static_cast<uint8_t>(r.keyNum);
  if (nav == navNext || nav == navPrev) return StepCursor(r, h, k, nav == navNext ? 0 : 1);
  Stmt& s = *f.nav[nav];
  StmtGuard g{s};
  const auto find = [&](bool, int64_t& rid) -> int16_t {
    s.Reset();  // a search again reads anew (TakeLock ended the walks' older reads)
    s.Int(1, keyNo);
    if (nav != navFirst && nav != navLast) s.Blob(2, searchKey);
    if (!s.Step()) return nav == navEqual ? stKeyNotFound : stEndOfFile;
    rid = s.ColInt(1);
    return stOk;
  };
  if (int16_t st = FindLocked(r.lock && !r.keyOnly, find, TakeLockFor(r, h), ReleaseFor(f))) return st;
  h.logical = true;
  h.keyNo = keyNo;
  return ServeKeyRow(r, h, k, s.ColInt(1), s.ColPtr(0), s.ColSize(0), s.ColPtr(2), s.ColSize(2));
}

// Get next / previous: steps the block's open statement when it still sits on the block's
// currency, otherwise opens it at the currency first.
int16_t Engine::StepCursor(Req& r, Handle& h, const KeyDef& k, int dir) {
  SharedFile& f = *h.file;
  const auto find = [&](bool fresh, int64_t& rid) -> int16_t {
    if (fresh) StopCursor(h);
    if (h.cursorOpen != dir || h.cursorKeyNo != h.keyNo || h.cursorRid != h.keyRid || h.cursorKey != h.key) {
      StopCursor(h);
      auto& c = h.cursor[dir];
      if (!c) c = std::make_unique<Stmt>(f.db, kCursorSql[dir]);
      c->Int(1, h.keyNo).BlobCopy(2, h.key).Int(3, h.keyRid);
      h.cursorOpen = dir;
      h.cursorKeyNo = h.keyNo;
      f.openCursors++;
    }
    bool row = false;
    try {
      row = h.cursor[dir]->Step();
    } catch (...) {
      StopCursor(h);
      throw;
    }
    if (!row) return stEndOfFile;
    rid = h.cursor[dir]->ColInt(1);
    return stOk;
  };
  if (int16_t st = FindLocked(r.lock && !r.keyOnly, find, TakeLockFor(r, h), ReleaseFor(f))) {
    StopCursor(h);
    return st;
  }
  Stmt& c = *h.cursor[dir];
  const int64_t rid = c.ColInt(1);
  const int16_t s = ServeKeyRow(r, h, k, rid, c.ColPtr(0), c.ColSize(0), c.ColPtr(2), c.ColSize(2));
  h.cursorKey = h.key;
  h.cursorRid = rid;
  return s;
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
  const bool fromCurrency = r.base == opStepNext || r.base == opStepPrevious;
  if (fromCurrency && !h.rid) return stInvalidPositioning;
  StmtGuard g{*s};
  const auto find = [&](bool, int64_t& rid) -> int16_t {
    s->Reset();
    if (fromCurrency) s->Int(1, h.rid);
    if (!s->Step()) return stEndOfFile;
    rid = s->ColInt(0);
    return stOk;
  };
  if (int16_t st = FindLocked(r.lock != 0, find, TakeLockFor(r, h), ReleaseFor(f))) return st;
  h.rid = s->ColInt(0);
  h.logical = false;  // steps follow the physical order only
  return ReturnRecord(r, s->ColPtr(1), s->ColSize(1));
}

int16_t Engine::GetDirect(Req& r, Handle& h) {
  if (r.keyNum == kKeyChunk) return ReadChunk(r, h);
  SharedFile& f = *h.file;
  // Locked before it is read, so the record returned is the one locked.
  return GetDirectRecord(
      r, h, FindKeyOf(f), [&](int64_t rid) { return ReadRecord(f, rid); },
      TakeLockFor(r, h), ReleaseFor(f));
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
  if (f.locks.count(h.rid) && f.locks[h.rid] != &h) return stRecordLocked;
  if (f.lock.HeldByOther(LockFile::RecordByte(h.rid), true) && !f.locks.count(h.rid) &&
      !f.writtenInTransaction.count(h.rid))
    return stRecordLocked;
  if (!r.data || *r.len < kChunkTruncateDescriptorSize) return stInvalidDescriptor;
  const int64_t rid = h.rid;
  auto data = ReadRecord(f, rid);
  if (!data) return stInvalidPositioning;
  if (int16_t s = ApplyChunkUpdate(r, f.recordLength, f.variable(), *data)) return s;
  bool guard = false;
  if (int16_t s = GuardRecord(h, rid, guard)) return s;
  int16_t s = stIoError;
  try {
    s = Change(f, false, [&] { return WriteRecord(h, rid, *data, kKeyNoCurrencyChange); });
  } catch (...) {
    EndGuard(f, rid, guard, false);
    throw;
  }
  EndGuard(f, rid, guard, s == stOk);
  return s;
}

int16_t Engine::Stat(Req& r, Handle& h) {
  SharedFile& f = *h.file;
  JoinTransaction(f);
  const size_t need = StatSize(f.keys);
  if (!r.data || *r.len < need) return stDataBufferTooShort;
  std::memset(r.data, 0, need);
  int64_t records = 0;
  {
    Stmt& c = *f.countRecords;
    StmtGuard g{c};
    if (c.Step()) records = c.ColInt(0);
  }
  std::map<uint8_t, int64_t> uniqueCounts;
  Stmt unique(f.db, "SELECT count(DISTINCT k) FROM rm_keys WHERE keyno=?1");
  for (const auto& [no, k] : f.keys) {
    unique.Int(1, no);
    uniqueCounts[no] = unique.Step() ? unique.ColInt(0) : 0;
    unique.Reset();
  }
  WriteStat(r.data, f.recordLength, f.pageSize, f.fileFlags, f.keys, records, uniqueCounts);
  *r.len = static_cast<uint32_t>(need);
  return stOk;
}

int16_t Engine::CreateIndex(Req& r, Handle& h) {
  SharedFile& f = *h.file;
  if (int16_t s = CheckWrite(h)) return s;
  KeyDef k;
  if (int16_t s = NewIndexKey(r, f.keys, f.recordLength, k)) return s;

  int64_t schema = -1;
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
    schema = MarkKeysChanged(f);
    return stOk;
  });
  if (s == stOk) {
    f.keys[k.number] = std::move(k);
    f.keysSchema = schema;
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
  int64_t schema = -1;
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
    schema = MarkKeysChanged(f);
    return stOk;
  });
  if (s == stOk) {
    LoadKeys(f);
    f.keysSchema = schema;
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

int16_t SqliteEngineCall(uint16_t op, void* posBlock, void* dataBuf, uint32_t* dataLen, void* keyBuf,
                         uint8_t keyLen, int8_t keyNum) {
  return TheEngine().Call(op, posBlock, dataBuf, dataLen, keyBuf, keyLen, keyNum);
}

bool SqliteIsRecordManagerFile(const std::filesystem::path& path) { return IsOurs(path); }

void SetCommitHook(CommitHook hook) { TheEngine().SetCommitHook(std::move(hook)); }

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
