// The operation layer of the record manager (operations.h): each operation's checks in their
// order, its positioning and replies, the lock biases and the client's transaction, over the
// store interface that the SQLite store and the server store implement.
#include "platform/recordmanager/operations.h"

#include <algorithm>
#include <cstring>
#include <new>

#include <QDebug>
#include <QString>


namespace platform::recordmanager {

namespace {
QString& LastMessage() {
  static QString m;
  return m;
}
uint64_t& MessageSerial() {
  static uint64_t serial = 0;
  return serial;
}
}  // namespace

QString LastServerMessage() { return LastMessage(); }
void SetLastServerMessage(const QString& message) {
  LastMessage() = message;
  ++MessageSerial();
}
uint64_t ServerMessageSerial() { return MessageSerial(); }

}  // namespace platform::recordmanager

namespace platform::recordmanager::ops {

using namespace common;
using Clock = std::chrono::steady_clock;

void Damaged(const std::string& file, const std::string& what) {
  const QString message = QStringLiteral("Die Datei %1 ist beschädigt: %2.")
                              .arg(QString::fromLocal8Bit(file.c_str()), QString::fromStdString(what));
  SetLastServerMessage(message);
  qWarning().noquote() << message;
  throw StoreError{stIoError, true};
}

void Damaged(const File& f, const std::string& what) { Damaged(f.name, what); }

void SetStoredKeys(File& f, const std::vector<StoredSegment>& rows) {
  std::map<uint8_t, KeyDef> keys;
  if (std::string problem = KeysFromStore(rows, f.recordLength, keys); !problem.empty()) {
    f.keys.clear();
    f.keysDirty = true;
    Damaged(f, problem);
  }
  f.keys = std::move(keys);
}

int16_t KeyBufferTooShort(const File& f, const KeyDef& k, uint8_t keyLen) {
  const QString message = QStringLiteral("Der Schlüsselpuffer (%1 Bytes) ist zu kurz für Schlüssel %2 der Datei %3 "
                                         "(%4 Bytes).")
                              .arg(QString::number(keyLen), QString::number(k.number),
                                   QString::fromLocal8Bit(f.name.c_str()), QString::number(k.Length()));
  SetLastServerMessage(message);
  return stKeyBufferTooShort;
}

namespace {

// Status 21 of a call on a key of the file, with the message naming the file and the key.
int16_t WithKeyMessage(int16_t s, const Request& r, const File& f, const KeyDef* k) {
  if (s == stKeyBufferTooShort && k) KeyBufferTooShort(f, *k, r.keyLen);
  return s;
}

}  // namespace

int16_t Operations::Call(uint16_t op, void* posBlock, void* dataBuf, uint32_t* dataLen, void* keyBuf, uint8_t keyLen,
                         int8_t keyNum) {
  Request r;
  Decode(r, op, posBlock, dataBuf, dataLen, keyBuf, keyLen, keyNum);
  BeforeCall(r.base);
  const uint64_t messages = ServerMessageSerial();
  int16_t status = stOk;
  try {
    status = Dispatch(r);
  } catch (const StoreError& e) {
    // A failure that broke the store's transaction: the client's transaction has failed.
    if (transaction_ && transactionFailed_ == stOk && TransactionBroken(false)) FailTransaction(e.status);
    status = e.status;
  } catch (const std::bad_alloc&) {
    status = stIoError;
  }
  // Status 2 is shown with the engine's message: only with one this call gave, never with one
  // left from an earlier call.
  if (status == stIoError && ServerMessageSerial() == messages) SetLastServerMessage({});
  return status;
}

Block* Operations::HandleOf(const void* posBlock) const { return HandleOfBlock(handles_, posBlock, magic_); }

int16_t Operations::Dispatch(Request& r) {
  switch (r.base) {
    case opOpen: return Open(r);
    case opCreate: return Create(r);
    case opBeginTransaction: return BeginTransaction();
    case opEndTransaction: return EndTransaction(true);
    case opAbortTransaction: return EndTransaction(false);
    case opReset:
    case opStop:
      ResetClient();
      ClientReset(r.base == opStop);
      return stOk;
    case opVersion:
      if (AnswersVersion()) return Version(r);
      break;
    default: break;
  }
  Block* h = HandleOf(r.pos);
  if (!h) return stFileNotOpen;
  if (r.base == opClose) {
    CloseHandle(h, true);
    return stOk;
  }
  BeforeOperation(r.base, *h->file);
  return FileOperation(r, *h);
}

int16_t Operations::FileOperation(Request& r, Block& h) {
  switch (r.base) {
    case opInsert: return Insert(r, h);
    case opUpdate: return Update(r, h);
    case opDelete: return Delete(r, h);
    case opGetEqual: case opGetNext: case opGetPrevious: case opGetGreater:
    case opGetGreaterOrEqual: case opGetLess: case opGetLessOrEqual: case opGetFirst:
    case opGetLast:
      return GetByKey(r, h);
    case opStepNext: case opStepFirst: case opStepLast: case opStepPrevious:
      return Step(r, h);
    case opGetPosition: return ReturnPosition(r, h.rid);
    case opGetDirect: return GetDirect(r, h);
    case opUpdateChunk: return UpdateChunk(r, h);
    case opStat: return Stat(r, h);
    case opCreateIndex: return CreateIndex(r, h);
    case opDropIndex: return DropIndex(r, h);
    default: return stInvalidOperation;
  }
}

// ---------------------------------------------------------------------------------------
// Open, close, create.

int16_t Operations::Open(Request& r) {
  const std::string name = NameOf(r.key);
  if (name.empty()) return stInvalidFileName;
  std::string id;
  if (int16_t s = LocateFile(name, id)) return s;
  const bool exclusive = r.keyNum == kOpenExclusive;
  std::shared_ptr<File> f;
  if (auto it = files_.find(id); it != files_.end()) f = it->second.lock();
  if (!f) {
    if (int16_t s = OpenFile(name, id, exclusive, f)) return s;
    f->id = id;
    files_[id] = f;
  } else {
    if (f->exclusive) return stFileLocked;
    if (exclusive && (f->handles > 0 || !TakeExclusiveOpen(*f))) return stFileLocked;
  }
  Opened(name);

  if (Block* old = HandleOf(r.pos)) CloseHandle(old, true);  // a block holds one file at a time
  std::unique_ptr<Block> h = NewBlock();
  h->id = nextId_++;
  h->posBlock = r.pos;
  h->file = f;
  h->mode = r.keyNum;
  f->handles++;
  if (exclusive) f->exclusive = h.get();
  WritePositionBlock(r.pos, magic_, h->id);
  handles_[h->id] = std::move(h);
  return stOk;
}

// `clearBlock`: the caller handed the block in, so it may be written; a reset closes blocks the
// caller may already have freed and leaves them alone. The file stays open while the client's
// transaction holds it.
void Operations::CloseHandle(Block* h, bool clearBlock) {
  BlockClosing(*h);
  File& f = *h->file;
  try {
    ReleaseLocks(*h);
  } catch (const StoreError&) {
    // A store that lost its connection lost the locks with it.
  }
  f.handles--;
  if (f.exclusive == h) {
    f.exclusive = nullptr;
    ExclusiveOpenEnded(f);  // others may open it again
  }
  if (clearBlock) std::memset(h->posBlock, 0, kPosBlockSize);
  const std::string id = f.id;
  handles_.erase(h->id);
  auto it = files_.find(id);
  if (it != files_.end() && it->second.expired()) files_.erase(it);
}

void Operations::ResetClient() {
  if (transaction_) EndTransaction(false);
  std::vector<Block*> all;
  for (auto& [id, h] : handles_) all.push_back(h.get());
  for (Block* h : all) CloseHandle(h, false);
}

void Operations::ForgetClosedFiles() {
  for (auto it = files_.begin(); it != files_.end();) it = it->second.expired() ? files_.erase(it) : std::next(it);
}

void Operations::ForgetAll() {
  transaction_ = false;
  transactionFailed_ = stOk;
  joined_.clear();
  handles_.clear();
  files_.clear();
}

bool Operations::IsOpen(const std::string& id) const {
  auto it = files_.find(id);
  return it != files_.end() && !it->second.expired();
}

int16_t Operations::Create(Request& r) {
  const std::string name = NameOf(r.key);
  if (name.empty()) return stInvalidFileName;
  FileDefinition def;
  std::string problem;
  if (int16_t s = ReadFileDefinition(r.data, *r.len, def, problem)) {
    // The key an open would call damaged is never made.
    if (!problem.empty())
      SetLastServerMessage(QStringLiteral("Die Datei %1 wird nicht angelegt: %2.")
                               .arg(QString::fromLocal8Bit(name.c_str()), QString::fromStdString(problem)));
    return s;
  }
  return CreateFile(r, name, def);
}

// ---------------------------------------------------------------------------------------
// Transactions.

void Operations::JoinTransaction(File& f) {
  if (!transaction_ || f.inTransaction) return;
  JoinStore(f);
  f.inTransaction = true;
  for (auto& [id, weak] : files_)
    if (auto sp = weak.lock(); sp.get() == &f) joined_.push_back(sp);
  CheckKeys(f);
}

// Runs `body` as one atomic change of the file: inside the client's transaction as a part of
// it, otherwise as a transaction of its own. A write that failed in the store inside the client's
// transaction rolls it back at once; until its end or abort every further write answers with
// that status, so nothing half-done is ever committed.
int16_t Operations::Change(File& f, bool partial, const WriteBody& body) {
  if (!transaction_) return WriteAlone(f, partial, body);
  if (transactionFailed_ != stOk) return transactionFailed_;
  JoinTransaction(f);
  try {
    return WriteInTransaction(f, partial, body);
  } catch (const StoreError& e) {
    if (transactionFailed_ == stOk && TransactionBroken(true)) FailTransaction(e.status);
    throw;
  }
}

void Operations::FailTransaction(int16_t status) {
  RollBackStore();
  for (auto& f : joined_) {
    if (!f->inTransaction) continue;
    f->inTransaction = false;
    f->keysDirty = true;
    try {
      ClearLocks(*f);
    } catch (const StoreError&) {
    }
  }
  joined_.clear();
  transactionFailed_ = status;
}

int16_t Operations::BeginTransaction() {
  if (transaction_) return stTransactionActive;
  transaction_ = true;
  transactionFailed_ = stOk;
  return stOk;
}

int16_t Operations::EndTransaction(bool commit) {
  if (!transaction_) return stNoTransaction;
  int16_t result = commit ? transactionFailed_ : int16_t{stOk};
  transactionFailed_ = stOk;
  result = EndStoreTransaction(commit, result);
  for (auto& f : joined_) {
    if (!f->inTransaction) continue;
    f->inTransaction = false;
    try {
      ClearLocks(*f);  // locks taken in a transaction end with it
    } catch (const StoreError&) {
    }
  }
  joined_.clear();
  transaction_ = false;
  ForgetClosedFiles();
  return result;
}

// ---------------------------------------------------------------------------------------
// Record locks. A lock is held by one position block (File::locks, which keeps the blocks of
// this process apart) and, for other processes, in the store. Records written inside the
// client's transaction stay locked until its end.

bool Operations::HeldByOtherBlock(File& f, int64_t rid, const Block& h) const {
  auto it = f.locks.find(rid);
  return it != f.locks.end() && it->second.holder != &h;
}

int16_t Operations::TakeLock(Request& r, Block& h, int64_t rid, bool* taken) {
  File& f = *h.file;
  const auto it = f.locks.find(rid);
  const bool session = it != f.locks.end() && it->second.session;
  return LockForBias<Clock>(
      r.lock, it != f.locks.end() && it->second.holder != &h, it != f.locks.end() || f.recordsWritten.count(rid),
      LockWait(), taken, [&] { return TryLockRecord(f, rid); }, [&] { PauseForLock(); },
      [&] {
        for (const int64_t other : LocksHeldBy(f.locks, &h, rid, [](const RecordLock& lock) { return lock.holder; }))
          ReleaseRecordLock(f, other);
      },
      [&](bool newly) {
        if (newly) LockTaken(f);
        f.locks[rid] = RecordLock{&h, session || newly};
      });
}

void Operations::ReleaseRecordLock(File& f, int64_t rid) {
  auto it = f.locks.find(rid);
  if (it == f.locks.end()) return;
  const bool session = it->second.session;
  f.locks.erase(it);
  ReleaseStoreLock(f, rid, session);
}

void Operations::ReleaseLocks(Block& h) {
  File& f = *h.file;
  for (const int64_t rid : LocksHeldBy(f.locks, &h, 0, [](const RecordLock& lock) { return lock.holder; }))
    ReleaseRecordLock(f, rid);
}

void Operations::ClearLocks(File& f) {
  const std::map<int64_t, RecordLock> locks = std::move(f.locks);
  const std::set<int64_t> written = std::move(f.recordsWritten);
  f.locks.clear();
  f.recordsWritten.clear();
  UnlockAll(f, locks, written);
}

// ---------------------------------------------------------------------------------------
// Keys and records.

// The key of that number; a number not known here is looked up in the store once more.
const KeyDef* Operations::FindKey(File& f, uint8_t keyNo) {
  auto it = f.keys.find(keyNo);
  if (it != f.keys.end()) return &it->second;
  f.keysDirty = true;  // forces the look
  Refresh(f);
  it = f.keys.find(keyNo);
  return it != f.keys.end() ? &it->second : nullptr;
}

void Operations::LoseChangedKeyPositions(File& f, const std::map<uint8_t, KeyDef>& old) {
  common::LoseChangedKeyPositions(handles_, &f, old, f.keys);
}

std::optional<std::string> Operations::ReadRecord(File& f, int64_t rid) {
  JoinTransaction(f);
  std::optional<std::string> data = FetchRecord(f, rid);
  if (data) CheckRecord(f, rid, data->size());
  return data;
}

void Operations::CheckRecord(const File& f, int64_t rid, size_t size) const {
  if (std::string problem = RecordProblem(f.recordLength, f.variable(), rid, size); !problem.empty())
    Damaged(f, problem);
}

void Operations::CheckRow(const File& f, const Row& row, const KeyDef* k) const {
  CheckRecord(f, row.rid, row.size);
  if (!k) return;
  if (std::string problem = KeyEntryProblem(*k, row.rid, row.keyLength); !problem.empty()) Damaged(f, problem);
}

// Writes a record (rid 0: a new one) with all its keys. Status 5 for a duplicate of a unique
// key, 10 for a changed key that may not change (5 first when a unique value changed on a key
// before it is taken).
int16_t Operations::WriteRecord(Block& h, int64_t rid, const std::string& data, int8_t keyNum,
                                const std::string* before) {
  File& f = *h.file;
  const uint8_t* rec = reinterpret_cast<const uint8_t*>(data.data());
  std::optional<std::string> read;
  const std::string* old = before;
  if (!old && rid) {
    read = ReadRecord(f, rid);
    if (!read) return stInvalidPositioning;
    old = &*read;
  }
  std::vector<KeyChange> changes;
  const int16_t changed =
      ChangedKeys(f.keys, rec, old ? reinterpret_cast<const uint8_t*>(old->data()) : nullptr, changes);
  if (changed != stOk) return UniqueTaken(f, changes, rid) ? int16_t{stDuplicateKey} : changed;
  if (int16_t s = PutRecord(f, rid, data, changes)) return s;
  SetCurrencyAfterWrite(h, f.keys, keyNum, rec, rid);
  return stOk;
}

int16_t Operations::CheckWrite(Block& h) {
  if (int16_t s = CheckWriteMode(h.mode)) return s;
  return CheckWritable(*h.file);
}

// ---------------------------------------------------------------------------------------
// The operations on an open file.

// The key of the call's key number, for its message (null for none).
const KeyDef* Operations::CallKey(File& f, const Request& r) {
  return r.keyNum == kKeyNoCurrencyChange ? nullptr : FindKey(f, static_cast<uint8_t>(r.keyNum));
}

// After a write: the written record's key value in the caller's key buffer.
int16_t Operations::ReturnWrittenKey(Request& r, File& f, const std::string& data) {
  const KeyDef* k = CallKey(f, r);
  return k ? WithKeyMessage(ReturnKey(r, *k, data), r, f, k) : int16_t{stOk};
}

int16_t Operations::Insert(Request& r, Block& h) {
  File& f = *h.file;
  if (int16_t s = CheckRecordWrite(r, h, false, f.recordLength, f.variable(), FindKeyOf(f)))
    return WithKeyMessage(s, r, f, CallKey(f, r));
  const std::string data(reinterpret_cast<const char*>(r.data), *r.len);
  const int16_t s = Change(f, false, [&] { return WriteNew(h, data, r.keyNum); });
  return s == stOk ? ReturnWrittenKey(r, f, data) : s;
}

int16_t Operations::Update(Request& r, Block& h) {
  File& f = *h.file;
  if (int16_t s = CheckRecordWrite(r, h, true, f.recordLength, f.variable(), FindKeyOf(f)))
    return WithKeyMessage(s, r, f, CallKey(f, r));
  const int64_t rid = h.rid;
  if (HeldByOtherBlock(f, rid, h)) return stRecordLocked;
  const std::string data(reinterpret_cast<const char*>(r.data), *r.len);
  const int16_t s = WriteGuarded(h, rid, [&] { return WriteRecord(h, rid, data, r.keyNum); });
  if (s == stOk) {
    auto held = f.locks.find(rid);
    if (held != f.locks.end() && held->second.holder == &h) ReleaseRecordLock(f, rid);  // writing releases it
    return ReturnWrittenKey(r, f, data);
  }
  return s;
}

int16_t Operations::Delete(Request&, Block& h) {
  File& f = *h.file;
  if (int16_t s = CheckWrite(h)) return s;
  if (!h.rid) return stInvalidPositioning;
  const int64_t rid = h.rid;
  if (HeldByOtherBlock(f, rid, h)) return stRecordLocked;
  const int16_t s = WriteGuarded(h, rid, [&]() -> int16_t {
    const auto old = ReadRecord(f, rid);
    if (!old) return stInvalidPositioning;
    const uint8_t* rec = reinterpret_cast<const uint8_t*>(old->data());
    std::vector<std::pair<uint8_t, std::string>> entries;
    for (const auto& [no, k] : f.keys)
      if (auto enc = k.EncodeRecord(rec)) entries.emplace_back(no, std::move(*enc));
    RemoveRecord(f, rid, entries);
    return stOk;
  });
  if (s == stOk) {
    ReleaseRecordLock(f, rid);
    h.rid = 0;  // the key position stays, so get next / previous go on from here
  }
  return s;
}

// A get by key. With a lock bias (and not key-only) the record's lock is taken before the row
// handed back is read (FindLocked).
int16_t Operations::GetByKey(Request& r, Block& h) {
  File& f = *h.file;
  const KeyDef* kp = nullptr;
  Nav nav = navEqual;
  std::string searchKey;  // the store may read it until EndRead
  if (int16_t s = CheckKeyGet(r, h, FindKeyOf(f), [&] { JoinTransaction(f); }, kp, nav, searchKey))
    return WithKeyMessage(s, r, f, kp);
  const KeyDef& k = *kp;
  const uint8_t keyNo = static_cast<uint8_t>(r.keyNum);
  const bool walk = nav == navNext || nav == navPrev;
  const int dir = nav == navNext ? 0 : 1;
  const bool lockRow = r.lock && !r.keyOnly;
  Row row;
  ReadScope scope{*this, h, walk};
  const auto find = [&](bool fresh, int64_t& rid) -> int16_t {
    const int16_t s = walk ? WalkKey(h, dir, lockRow, fresh, row) : SeekKey(h, keyNo, nav, searchKey, fresh, row);
    if (s == stOk) CheckRow(f, row, &k);
    rid = row.rid;
    return s;
  };
  if (int16_t st = FindLocked(lockRow, find, TakeLockFor(r, h), ReleaseFor(f))) return st;
  if (!walk) {
    CurrencyMoved(h);
    h.logical = true;
    h.keyNo = keyNo;
  }
  scope.served = true;
  return WithKeyMessage(ServeKeyRow(r, h, k, row.rid, row.key, row.keyLength, row.data, row.size), r, f, &k);
}

int16_t Operations::Step(Request& r, Block& h) {
  File& f = *h.file;
  JoinTransaction(f);
  const bool fromCurrency = r.base == opStepNext || r.base == opStepPrevious;
  if (fromCurrency && !h.rid) return stInvalidPositioning;
  Row row;
  ReadScope scope{*this, h, false};
  const auto find = [&](bool fresh, int64_t& rid) -> int16_t {
    const int16_t s = StepRecord(h, r.base, fresh, row);
    if (s == stOk) CheckRow(f, row, nullptr);
    rid = row.rid;
    return s;
  };
  if (int16_t st = FindLocked(r.lock != 0, find, TakeLockFor(r, h), ReleaseFor(f))) return st;
  h.rid = row.rid;
  h.logical = false;  // steps follow the physical order only
  scope.served = true;
  return ReturnRecord(r, row.data, row.size);
}

int16_t Operations::GetDirect(Request& r, Block& h) {
  if (r.keyNum == kKeyChunk) return ReadChunk(r, h);
  File& f = *h.file;
  // Locked before it is read, so the record returned is the one locked.
  const int16_t s = GetDirectRecord(
      r, h, FindKeyOf(f), [&](int64_t rid) { return ReadRecord(f, rid); }, TakeLockFor(r, h), ReleaseFor(f));
  if (r.keyNum != kKeyNoCurrencyChange && h.logical) CurrencyMoved(h);
  return s == stKeyBufferTooShort ? WithKeyMessage(s, r, f, CallKey(f, r)) : s;
}

int16_t Operations::ReadChunk(Request& r, Block& h) {
  File& f = *h.file;
  return ReadChunkRecord(
      r, h, [&](int64_t rid) { return ReadRecord(f, rid); }, TakeLockFor(r, h), ReleaseFor(f));
}

int16_t Operations::UpdateChunk(Request& r, Block& h) {
  File& f = *h.file;
  if (int16_t s = CheckWrite(h)) return s;
  if (!h.rid) return stInvalidPositioning;
  if (HeldByOtherBlock(f, h.rid, h) || LockedElsewhere(f, h.rid)) return stRecordLocked;
  if (!r.data || *r.len < kChunkTruncateDescriptorSize) return stInvalidDescriptor;
  const int64_t rid = h.rid;
  // Read under the record's lock and inside the write: the chunk goes into the record as it is
  // now, not into a copy another process may have changed meanwhile.
  return WriteGuarded(h, rid, [&]() -> int16_t {
    const auto old = ReadRecord(f, rid);
    if (!old) return stInvalidPositioning;
    std::string data = *old;
    if (int16_t s = ApplyChunkUpdate(r, f.recordLength, f.variable(), data)) return s;
    return WriteRecord(h, rid, data, kKeyNoCurrencyChange, &*old);
  });
}

int16_t Operations::Stat(Request& r, Block& h) {
  File& f = *h.file;
  JoinTransaction(f);
  const size_t need = StatSize(f.keys);
  if (!r.data || *r.len < need) return stDataBufferTooShort;
  int64_t records = 0;
  std::map<uint8_t, int64_t> uniqueCounts;
  CountRecords(f, records, uniqueCounts);
  WriteStat(r.data, f.recordLength, f.pageSize, f.fileFlags, f.keys, records, uniqueCounts);
  *r.len = static_cast<uint32_t>(need);
  return stOk;
}

int16_t Operations::CreateIndex(Request& r, Block& h) {
  File& f = *h.file;
  if (int16_t s = CheckWrite(h)) return s;
  KeyDef k;
  std::string problem;
  if (int16_t s = NewIndexKey(r, f.keys, f.recordLength, k, problem)) {
    // The key an open would call damaged is never added.
    if (!problem.empty())
      SetLastServerMessage(QStringLiteral("Der Index wird in der Datei %1 nicht angelegt: %2.")
                               .arg(QString::fromLocal8Bit(f.name.c_str()), QString::fromStdString(problem)));
    return s;
  }
  int64_t version = -1;
  const int16_t s = Change(f, true, [&] { return AddIndex(f, k, version); });
  if (s == stOk) {
    f.keys[k.number] = std::move(k);
    f.keysVersion = version;
  }
  return s;
}

int16_t Operations::DropIndex(Request& r, Block& h) {
  File& f = *h.file;
  if (int16_t s = CheckWrite(h)) return s;
  const DropTarget target = DropIndexTarget(r.keyNum);
  if (!f.keys.count(target.number)) return stInvalidKeyNumber;
  int64_t version = -1;
  const int16_t s = Change(f, false, [&] { return RemoveIndex(f, target.number, target.renumber, version); });
  if (s == stOk) {
    LoadKeys(f);
    f.keysVersion = version;
    ForBlocksOf(f, [&](Block& other) {
      if (other.logical && other.keyNo >= target.number) other.logical = false;
    });
  }
  return s;
}

int16_t Operations::Version(Request& r) {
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

}  // namespace platform::recordmanager::ops
