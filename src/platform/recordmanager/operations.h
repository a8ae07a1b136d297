#pragma once
// The operation layer of the record manager: every operation of the record-manager call with its
// rules, written once for both stores (the SQLite store, sqlitestore.h, and the server store,
// serverstore.h). It owns the position blocks and the open files, the order of an operation's
// checks and so the status it gives, positioning and currency, key-only gets, the lock biases
// (single and multiple, wait and no-wait: the record lock taken before the record handed back is
// read), the record locks each block holds, and the client's transaction (which files joined it,
// a write that failed in it, its end). A store implements the pure virtual functions below: how a
// file is found, opened and made, how a row is read by its address, by key or in stored order,
// how a record and its key entries are written and removed, how a record is locked in the store
// (between processes or workstations), how a write and a transaction begin and end there, and
// how the changes of others are noticed before an operation.

#include <chrono>
#include <cstdint>
#include <type_traits>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/recordmanager/enginecommon.h"
#include "platform/recordmanager/keylayout.h"
#include "platform/recordmanager/recordmanager.h"

namespace platform::recordmanager::ops {

using common::Request;
using common::KeyChange;
using common::Nav;
using common::FileDefinition;

// A failed step of a store, carried as the status it gives. `damaged`: the store read data it
// cannot use (see Damaged).
struct StoreError {
  int16_t status;
  bool damaged = false;
};

struct Block;
struct File;

// The file holds data the engine cannot use (a damaged header, key definition, record or key
// entry; `what` says which, see the checks of enginecommon.h): the engine's message names the
// file and what is wrong, the operation fails with status 2.
[[noreturn]] void Damaged(const std::string& file, const std::string& what);
[[noreturn]] void Damaged(const File& f, const std::string& what);
// The file's key list from its stored segments, checked (KeysFromStore). A damaged one is
// Damaged and leaves the list empty and marked to be read again, so every operation on the file
// fails until it reads sound.
void SetStoredKeys(File& f, const std::vector<common::StoredSegment>& rows);
// A key longer than the caller's key buffer (`keyLen` bytes): the engine's message names the
// file and the key; status 21.
int16_t KeyBufferTooShort(const File& f, const KeyDef& k, uint8_t keyLen);

// A record lock of this process: the block that holds it; `session`: the store's own lock on the
// record was taken for it (else the record is locked in the store by its write in the
// transaction).
struct RecordLock {
  Block* holder = nullptr;
  bool session = false;
};

// One open file, shared by every position block that opened it. A store derives its own.
struct File {
  virtual ~File() = default;
  std::string id;    // the store's name of the file among the open files
  std::string name;  // the file's name for messages (set by the store)
  uint16_t recordLength = 0;
  uint16_t pageSize = 0;
  uint16_t fileFlags = 0;
  std::map<uint8_t, KeyDef> keys;
  int64_t keysVersion = -1;  // the store's version of the key list it was read at
  bool keysDirty = false;    // read the key list again before the next operation
  int handles = 0;
  Block* exclusive = nullptr;
  bool inTransaction = false;  // joined the client's transaction
  std::map<int64_t, RecordLock> locks;  // record locks: record address -> lock
  std::set<int64_t> recordsWritten;     // records written in the transaction, locked to its end

  bool variable() const { return fileFlags & ffVariableLength; }
};

// One position block's view of a file. A store derives its own.
struct Block {
  virtual ~Block() = default;
  uint64_t id = 0;
  void* posBlock = nullptr;
  std::shared_ptr<File> file;
  int8_t mode = 0;
  // Logical currency: a place in the order of one key (it stays after the record went).
  bool logical = false;
  uint8_t keyNo = 0;
  std::string key;  // encoded
  int64_t keyRid = 0;
  // Physical currency: the current record.
  int64_t rid = 0;
};

// A row a store found: its address, the key entry's value (reads by key) and the record. The
// pointers stay valid until the store's EndRead.
struct Row {
  int64_t rid = 0;
  const uint8_t* key = nullptr;
  size_t keyLength = 0;
  const uint8_t* data = nullptr;
  size_t size = 0;
};

// A write's body as the store runs it: a reference to the caller's function, without a copy.
class WriteBody {
 public:
  template <class F>
    requires(!std::is_same_v<std::decay_t<F>, WriteBody>)
  WriteBody(F&& f)  // NOLINT: made from a lambda at every call
      : object_(const_cast<void*>(static_cast<const void*>(std::addressof(f)))),
        call_([](void* o) -> int16_t { return (*static_cast<std::remove_reference_t<F>*>(o))(); }) {}
  int16_t operator()() const { return call_(object_); }

 private:
  void* object_;
  int16_t (*call_)(void*);
};

class Operations {
 public:
  Operations(const char (&magic)[8]) : magic_(magic) {}
  virtual ~Operations() = default;
  Operations(const Operations&) = delete;
  Operations& operator=(const Operations&) = delete;

  // The record-manager call for the files of this store.
  int16_t Call(uint16_t op, void* posBlock, void* dataBuf, uint32_t* dataLen, void* keyBuf, uint8_t keyLen,
               int8_t keyNum);
  bool Holds(const void* posBlock) const { return HandleOf(posBlock) != nullptr; }

 protected:
  // ---------------------------------------------------------------------------------------
  // The store interface.

  // Before every call (`base`: the operation without its biases).
  virtual void BeforeCall(uint16_t base) { (void)base; }
  // A reset or stop of the client: every block is closed, the transaction aborted already.
  virtual void ClientReset(bool stop) { (void)stop; }
  // Whether the store answers the version operation.
  virtual bool AnswersVersion() const { return false; }

  // Open: the file's id among the open files (a status when the name is none of this store's);
  // the file opened (the open lock taken: exclusive or shared); an exclusive open of a file this
  // process has open already (false: another holds it); after every open.
  virtual int16_t LocateFile(const std::string& name, std::string& id) = 0;
  virtual int16_t OpenFile(const std::string& name, const std::string& id, bool exclusive,
                           std::shared_ptr<File>& out) = 0;
  virtual bool TakeExclusiveOpen(File& f) = 0;
  virtual void Opened(const std::string& name) { (void)name; }
  virtual std::unique_ptr<Block> NewBlock() = 0;
  // Close: the block goes (before its locks are released); the last exclusive block went.
  virtual void BlockClosing(Block& h) { (void)h; }
  virtual void ExclusiveOpenEnded(File& f) = 0;
  // Create, after the name and the definition were checked.
  virtual int16_t CreateFile(const Request& r, const std::string& name, const FileDefinition& def) = 0;

  // Before every operation on an open file but close: others' changes noticed, the key list read
  // again when it changed (or `keysDirty`).
  virtual void BeforeOperation(uint16_t base, File& f) = 0;
  virtual void Refresh(File& f) = 0;

  // Reads. A record by its address (none when it is not there).
  virtual std::optional<std::string> FetchRecord(File& f, int64_t rid) = 0;
  // The row a get by key lands on (`fresh`: read anew, past anything read before); 4 / 9 when
  // there is none.
  virtual int16_t SeekKey(Block& h, uint8_t keyNo, Nav nav, const std::string& key, bool fresh, Row& row) = 0;
  // The row after (dir 0) or before (1) the block's key position; 9 at the end. `locked`: the
  // call takes the row's lock (no row read ahead may be served).
  virtual int16_t WalkKey(Block& h, int dir, bool locked, bool fresh, Row& row) = 0;
  // The row of a step (stored order) from the block's record or an end.
  virtual int16_t StepRecord(Block& h, uint16_t base, bool fresh, Row& row) = 0;
  // The rows handed out by the reads above are no longer used (`walked`: by WalkKey; `served`:
  // the last one was handed back to the caller, else the read failed).
  virtual void EndRead(Block& h, bool walked, bool served) = 0;
  // A get moved the block's key position other than by walking.
  virtual void CurrencyMoved(Block& h) { (void)h; }
  // The number of records and of the unique values of each key.
  virtual void CountRecords(File& f, int64_t& records, std::map<uint8_t, int64_t>& unique) = 0;

  // Writes, each inside Change. Whether one of the changes' unique values after the write is
  // taken by a record other than `rid`; the record (rid 0: a new one, its address given back)
  // with its key entries written (5 when a unique value is taken); a record and its key entries
  // removed.
  virtual bool UniqueTaken(File& f, const std::vector<KeyChange>& changes, int64_t rid) = 0;
  virtual int16_t PutRecord(File& f, int64_t& rid, const std::string& data, const std::vector<KeyChange>& changes) = 0;
  virtual void RemoveRecord(File& f, int64_t rid, const std::vector<std::pair<uint8_t, std::string>>& entries) = 0;
  // An insert: by default written at once.
  virtual int16_t WriteNew(Block& h, const std::string& data, int8_t keyNum) { return WriteRecord(h, 0, data, keyNum); }
  // A new key (5 when its values are not unique), a key removed (`renumber`: the later keys move
  // down); `version`: the key list's version after it.
  virtual int16_t AddIndex(File& f, const KeyDef& k, int64_t& version) = 0;
  virtual int16_t RemoveIndex(File& f, uint8_t number, bool renumber, int64_t& version) = 0;
  virtual void LoadKeys(File& f) = 0;
  // 94 when the file may not be written at all.
  virtual int16_t CheckWritable(File& f) { (void)f; return stOk; }

  // Record locks in the store. The lock of a lock bias (false: held elsewhere) and the pause
  // between the tries of a waiting bias, for up to LockWait(); a lock newly taken; a block's lock
  // let go (`session` as in RecordLock); every lock of a file let go (the transaction ended).
  virtual bool TryLockRecord(File& f, int64_t rid) = 0;
  virtual void PauseForLock() = 0;
  virtual std::chrono::steady_clock::duration LockWait() const = 0;
  virtual void LockTaken(File& f) { (void)f; }
  virtual void ReleaseStoreLock(File& f, int64_t rid, bool session) = 0;
  virtual void UnlockAll(File& f, const std::map<int64_t, RecordLock>& locks, const std::set<int64_t>& written) = 0;
  // Whether another process holds the record's lock (an update chunk is refused then at once).
  virtual bool LockedElsewhere(File& f, int64_t rid) { (void)f; (void)rid; return false; }
  // `write` run as one change of the record at `rid` (Change), with the record locked in the
  // store for the write (84 when another process or workstation holds it); a record written
  // inside the client's transaction stays locked to its end (`written`).
  virtual int16_t WriteGuarded(Block& h, int64_t rid, const WriteBody& write) = 0;

  // Transactions in the store. A write outside the client's transaction, as a transaction of its
  // own; a write inside it (the file joined); the file joins it; the files joined roll back (a
  // write failed); the client's transaction ends (`result`: its status so far), every joined file
  // committed or rolled back; whether a failure leaves the transaction broken (`inWrite`: thrown
  // by a write).
  virtual int16_t WriteAlone(File& f, bool partial, const WriteBody& body) = 0;
  virtual int16_t WriteInTransaction(File& f, bool partial, const WriteBody& body) = 0;
  virtual void JoinStore(File& f) = 0;
  virtual void CheckKeys(File& f) = 0;
  virtual void RollBackStore() = 0;
  virtual int16_t EndStoreTransaction(bool commit, int16_t result) = 0;
  virtual bool TransactionBroken(bool inWrite) const = 0;

  // ---------------------------------------------------------------------------------------
  // What the stores use of the operation layer.

  Block* HandleOf(const void* posBlock) const;
  const KeyDef* FindKey(File& f, uint8_t keyNo);
  // The key of the call's key number (none for kKeyNoCurrencyChange or a number the file lacks).
  const KeyDef* CallKey(File& f, const Request& r);
  // After an insert or update: the record's value of the call's key in the caller's key buffer.
  int16_t ReturnWrittenKey(Request& r, File& f, const std::string& data);
  void JoinTransaction(File& f);
  int16_t Change(File& f, bool partial, const WriteBody& body);
  void FailTransaction(int16_t status);
  // `before`: the record as it is, read already under its lock (else it is read here).
  int16_t WriteRecord(Block& h, int64_t rid, const std::string& data, int8_t keyNum,
                      const std::string* before = nullptr);
  void ReleaseRecordLock(File& f, int64_t rid);
  // Blocks positioned on a key that is gone or now defined otherwise lose their position on it.
  void LoseChangedKeyPositions(File& f, const std::map<uint8_t, KeyDef>& old);
  // A record the store read: status 2 when its length does not fit the file (Damaged).
  void CheckRecord(const File& f, int64_t rid, size_t size) const;
  // Whether the open file of that id is open in this process.
  bool IsOpen(const std::string& id) const;
  // Every block on the file.
  template <class Fn>
  void ForBlocksOf(const File& f, Fn&& fn) {
    for (auto& [id, h] : handles_)
      if (h->file.get() == &f) fn(*h);
  }
  // The files joined to the client's transaction (in the order they joined; a store may sort
  // them for its commit).
  std::vector<std::shared_ptr<File>>& Joined() { return joined_; }
  // Drops every block and file without a word to the store (the process ends).
  void ForgetAll();

 private:
  int16_t Dispatch(Request& r);
  int16_t FileOperation(Request& r, Block& h);
  void CloseHandle(Block* h, bool clearBlock);
  void ResetClient();
  void ForgetClosedFiles();

  int16_t Open(Request& r);
  int16_t Create(Request& r);
  int16_t Insert(Request& r, Block& h);
  int16_t Update(Request& r, Block& h);
  int16_t Delete(Request& r, Block& h);
  int16_t GetByKey(Request& r, Block& h);
  int16_t Step(Request& r, Block& h);
  int16_t GetDirect(Request& r, Block& h);
  int16_t ReadChunk(Request& r, Block& h);
  int16_t UpdateChunk(Request& r, Block& h);
  int16_t Stat(Request& r, Block& h);
  int16_t CreateIndex(Request& r, Block& h);
  int16_t DropIndex(Request& r, Block& h);
  int16_t BeginTransaction();
  int16_t EndTransaction(bool commit);
  int16_t Version(Request& r);

  std::optional<std::string> ReadRecord(File& f, int64_t rid);
  // A row found (by key `k`, else in stored order): status 2 when its record or key entry
  // does not fit the file (Damaged).
  void CheckRow(const File& f, const Row& row, const KeyDef* k) const;
  int16_t CheckWrite(Block& h);
  bool HeldByOtherBlock(File& f, int64_t rid, const Block& h) const;
  int16_t TakeLock(Request& r, Block& h, int64_t rid, bool* taken);
  void ReleaseLocks(Block& h);
  void ClearLocks(File& f);
  auto TakeLockFor(Request& r, Block& h) {
    return [this, &r, &h](int64_t rid, bool* taken) { return TakeLock(r, h, rid, taken); };
  }
  auto ReleaseFor(File& f) {
    return [this, &f](int64_t rid) { ReleaseRecordLock(f, rid); };
  }
  auto FindKeyOf(File& f) {
    return [this, &f](uint8_t no) { return FindKey(f, no); };
  }

  // Ends a read operation's rows (EndRead), also by an exception.
  struct ReadScope {
    Operations& ops;
    Block& h;
    bool walked;
    bool served = false;
    ~ReadScope() { ops.EndRead(h, walked, served); }
  };

  const char (&magic_)[8];
  uint64_t nextId_ = 1;
  std::map<uint64_t, std::unique_ptr<Block>> handles_;
  std::map<std::string, std::weak_ptr<File>> files_;
  std::vector<std::shared_ptr<File>> joined_;

 protected:
  // The client's transaction has begun; the status of a failure inside it (a write that failed,
  // a lost connection), given by every further write and by its end.
  bool transaction_ = false;
  int16_t transactionFailed_ = stOk;
};

}  // namespace platform::recordmanager::ops
