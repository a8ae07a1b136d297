#pragma once
// The SQLite store (what sqlitestore.cpp and sqlitefiles.cpp share): each record-manager file
// is one SQLite database at the file name the caller gives, with the tables rm_file (record
// length, page size, flags), rm_keyseg (the key segments), rm_records (the records by address)
// and rm_keys (the key entries: key number, order-preserving key bytes, record address), so that
// SQLite's order is the key order. Beside it a companion file carries the change counter and the
// record locks between processes (LockFile). The operation rules are the operation layer's
// (operations.h); this store implements its store interface.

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
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/recordmanager/enginecommon.h"
#include "platform/recordmanager/operations.h"
#include "platform/recordmanager/engines.h"
#include "platform/recordmanager/keylayout.h"

namespace platform::recordmanager::sqlitestore {

namespace fs = std::filesystem;
using namespace common;
using Req = common::Request;
using namespace ops;  // the operation layer's files, blocks and rows

// "TRM1": the SQLite application id of our record-manager files.
inline constexpr int32_t kApplicationId = 0x54524D31;
inline constexpr int kSchemaVersion = 1;
inline constexpr char kMagic[8] = {'T', 'A', 'L', 'U', 'R', 'M', '1', 0};
// How long a write waits for another process's write lock before status 85. The wait starts
// again whenever the other process commits, so only a transaction held open the whole time
// refuses the write.
inline constexpr auto kBusyTimeout = std::chrono::milliseconds(2000);
// How long an open waits for a create that is replacing the file at that moment.
inline constexpr auto kOpenWait = std::chrono::milliseconds(200);
// How long a writer that just wrote gives way to a waiting process before writing again.
inline constexpr auto kGiveWay = std::chrono::milliseconds(20);
// Page cache per open file (KiB, given negative to SQLite): large files are walked in key
// order, which jumps about the file; the cache only takes what is used.
inline constexpr const char* kCachePragma = "PRAGMA cache_size=-65536";

using Clock = std::chrono::steady_clock;

inline void Pause(std::chrono::microseconds d) { std::this_thread::sleep_for(d); }

// The companion lock file `<file>.rmlock` of a record-manager file, shared by every process
// that has the file open. Its first page is mapped and holds a change counter that every
// committed write raises, so that an open file notices others' writes (and new keys) with one
// load from memory. Its bytes from kRecordLockBase on stand for the records: a record lock is
// an open-file-description lock on the byte of the record address, so other processes see it
// and it vanishes when its holder closes the file or dies. Byte kOpenByte is held shared by
// every process that has the file open (exclusively by an exclusive open and by a create that
// replaces the file); byte kWaitByte is held shared by a process waiting for the write lock.
// Without a companion (a folder we may not write to and none there) locks stay within this
// process and every operation re-reads the key list. The last process that has the file open
// removes the companion when it closes the file (Close); one that opened the companion meanwhile
// sees, once it holds the open byte, that it is no longer at its name and opens it again
// (AtItsPath), so every process that has the file open shares one companion.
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
    Close();
    path_ = PathFor(file);
    pid_ = ::getpid();
    const std::string& path = path_;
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
    if (fd_ >= 0) {
      // Nobody else has the file open when the open byte can be had exclusively: the companion
      // goes. (Not in a child process: the locks of a description it inherited are its parent's.)
      if (writable_ && pid_ == ::getpid() && Set(kOpenByte, F_WRLCK) && AtItsPath()) ::unlink(path_.c_str());
      ::close(fd_);  // releases every lock of this file description
    }
    fd_ = -1;
  }
  // Whether the companion open here is the one at its name (false when the last process that had
  // the file open removed it meanwhile: open it again then).
  bool AtItsPath() const {
    if (fd_ < 0) return true;
    struct stat mine {}, named {};
    if (::fstat(fd_, &mine) != 0 || ::lstat(path_.c_str(), &named) != 0) return false;
    return mine.st_dev == named.st_dev && mine.st_ino == named.st_ino;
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
  std::string path_;
  pid_t pid_ = 0;  // the process that opened it
  void* map_ = nullptr;
  uint64_t private_ = 0;
};

// A failed SQLite step, carried as the status it gives.
using StatusError = ops::StoreError;

inline int16_t StatusOfSqlite(int rc) {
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
inline int16_t StatusOfSqlite(sqlite3* db, int rc) {
  const int err = errno;
  const int primary = rc & 0xff;
  if (db && (primary == SQLITE_IOERR || primary == SQLITE_FULL)) {
    const int system = sqlite3_system_errno(db) ? sqlite3_system_errno(db) : err;
    if (system == ENOSPC || system == EFBIG || system == EDQUOT) return stDiskFull;
  }
  return StatusOfSqlite(rc);
}

inline void Check(int rc) {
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

inline void Exec(sqlite3* db, const char* sql) { Check(sqlite3_exec(db, sql, nullptr, nullptr, nullptr)); }

struct Handle;

// One open record-manager file, shared by every position block that opened it.
struct SharedFile : File {
  std::string path;  // canonical
  sqlite3* db = nullptr;
  bool writable = false;     // the connection can write
  uint64_t seenChanges = 0;  // change count of the companion when the file was last checked
  uint64_t firstWrite = 0;   // when it was first written in the client's transaction (0 not yet)
  int openCursors = 0;       // position blocks with a stepping statement open on this file

  LockFile lock;
  // Waiting for another process's write lock (see BusyHandler).
  bool waiting = false;
  Clock::time_point waitStart;
  uint64_t waitChanges = 0;
  bool giveWay = false;  // another process waited when this one last committed

  std::unique_ptr<Stmt> selRecord, insRecord, updRecord, delRecord, insKey, delKey, existsKey, stepFirst,
      stepLast, stepNext, stepPrev, countRecords, schemaVersion;
  std::unique_ptr<Stmt> nav[9];  // by navigation kind

  void Disconnect() {
    selRecord.reset(); insRecord.reset(); updRecord.reset(); delRecord.reset();
    insKey.reset(); delKey.reset(); existsKey.reset();
    stepFirst.reset(); stepLast.reset(); stepNext.reset(); stepPrev.reset();
    countRecords.reset(); schemaVersion.reset();
    for (auto& n : nav) n.reset();
    if (db) sqlite3_close_v2(db);
    db = nullptr;
  }
  ~SharedFile() override { Disconnect(); }
};

// One position block's view of a file.
struct Handle : Block {
  // The stepping statements of get next / get previous. One of them stays open between calls
  // while it sits on the block's currency (`cursorKey`, `cursorRid` on key `cursorKeyNo`), so a
  // walk steps it instead of seeking anew for every record. Any write to the file, a change by
  // another process and a move of the currency end it.
  std::unique_ptr<Stmt> cursor[2];  // next, previous
  int cursorOpen = -1;               // index into `cursor`, -1 none
  uint8_t cursorKeyNo = 0;
  std::string cursorKey;
  int64_t cursorRid = 0;

  ~Handle() override {
    for (auto& c : cursor) c.reset();
  }
};

inline SharedFile& FileOf(File& f) { return static_cast<SharedFile&>(f); }
inline SharedFile& FileOf(Block& h) { return static_cast<SharedFile&>(*h.file); }
inline Handle& AsHandle(Block& h) { return static_cast<Handle&>(h); }

// The files (sqlitefiles.cpp): whether a file is ours; opening one (its connection, statements
// and key list); the key list read; a key's segments stored; the key list marked changed; a
// create.
bool IsOurs(const fs::path& p);
int16_t OpenShared(const fs::path& p, bool exclusive, std::shared_ptr<SharedFile>& out);
int64_t SchemaVersion(SharedFile& f);
void LoadKeys(SharedFile& f);
void StoreKey(sqlite3* db, const KeyDef& k);
int64_t MarkKeysChanged(SharedFile& f);
void EndWait(SharedFile& f);
int16_t CreateFile(const std::string& name, int8_t keyNum, const FileDefinition& def,
                   const std::function<bool(const std::string& canonical)>& isOpen);
extern const char* const kCursorSql[2];

// The SQLite store.
class Store final : public ops::Operations {
 public:
  Store() : Operations(kMagic) {}
  void SetCommitHook(CommitHook hook) { commitHook_ = std::move(hook); }

 protected:
  // Calls, open, create (sqlitestore.cpp; the files themselves: sqlitefiles.cpp).
  void BeforeCall(uint16_t base) override;
  void ClientReset(bool stop) override;
  bool AnswersVersion() const override { return true; }
  int16_t LocateFile(const std::string& name, std::string& id) override;
  int16_t OpenFile(const std::string& name, const std::string& id, bool exclusive,
                   std::shared_ptr<File>& out) override;
  bool TakeExclusiveOpen(File& f) override;
  void ExclusiveOpenEnded(File& f) override;
  int16_t CreateFile(const Req& r, const std::string& name, const FileDefinition& def) override;
  std::unique_ptr<Block> NewBlock() override { return std::make_unique<Handle>(); }
  void BlockClosing(Block& h) override { StopCursor(AsHandle(h)); }

  // Keeping up with other processes; the open statements of walks.
  void BeforeOperation(uint16_t base, File& f) override;
  void Refresh(File& f) override;
  void CheckKeys(File& f) override;
  void LoadKeys(File& f) override { sqlitestore::LoadKeys(FileOf(f)); }
  void StopCursor(Handle& h);
  void StopCursors(SharedFile& f);

  // Reads.
  std::optional<std::string> FetchRecord(File& f, int64_t rid) override;
  int16_t SeekKey(Block& h, uint8_t keyNo, Nav nav, const std::string& key, bool fresh, Row& row) override;
  int16_t WalkKey(Block& h, int dir, bool locked, bool fresh, Row& row) override;
  int16_t StepRecord(Block& h, uint16_t base, bool fresh, Row& row) override;
  void EndRead(Block& h, bool walked, bool served) override;
  void CountRecords(File& f, int64_t& records, std::map<uint8_t, int64_t>& unique) override;

  // Writes.
  bool UniqueTaken(File& f, const std::vector<KeyChange>& changes, int64_t rid) override;
  int16_t PutRecord(File& f, int64_t& rid, const std::string& data, const std::vector<KeyChange>& changes) override;
  void RemoveRecord(File& f, int64_t rid, const std::vector<std::pair<uint8_t, std::string>>& entries) override;
  int16_t AddIndex(File& f, const KeyDef& k, int64_t& version) override;
  int16_t RemoveIndex(File& f, uint8_t number, bool renumber, int64_t& version) override;
  int16_t CheckWritable(File& f) override { return FileOf(f).writable ? int16_t{stOk} : int16_t{stPermission}; }

  // Record locks.
  bool TryLockRecord(File& f, int64_t rid) override;
  void PauseForLock() override { Pause(std::chrono::milliseconds(1)); }
  Clock::duration LockWait() const override { return kBusyTimeout; }
  void LockTaken(File& f) override;
  void ReleaseStoreLock(File& f, int64_t rid, bool session) override;
  void UnlockAll(File& f, const std::map<int64_t, ops::RecordLock>& locks, const std::set<int64_t>& written) override;
  bool LockedElsewhere(File& f, int64_t rid) override;
  int16_t WriteGuarded(Block& h, int64_t rid, const WriteBody& write) override;

  // Writes and transactions on the connection.
  void BeginWrite(SharedFile& f, const char* sql);
  void AfterCommit(SharedFile& f);
  void JoinStore(File& f) override;
  int16_t WriteInTransaction(File& f, bool partial, const WriteBody& body) override;
  int16_t WriteAlone(File& f, bool partial, const WriteBody& body) override;
  void RollBackStore() override;
  int16_t EndStoreTransaction(bool commit, int16_t result) override;
  bool TransactionBroken(bool inWrite) const override { return inWrite; }

 private:
  bool started_ = false;
  uint64_t writes_ = 0;  // first writes of files in the client's transaction, counted
  Stmt* reading_ = nullptr;  // the statement whose row a read handed out
  CommitHook commitHook_;
};

}  // namespace platform::recordmanager::sqlitestore
