// The SQLite store (sqlitestore.h): the store interface of the operation layer for files that
// are SQLite databases: rows read by address, by key and in stored order, records and key entries
// written, record locks on the companion file, writes and transactions on the SQLite connection,
// others' commits noticed by the companion's change counter.
#include "platform/recordmanager/sqlitestore.h"

#include "platform/recordmanager/recordmanager.h"

namespace platform::recordmanager {

namespace sqlitestore {

namespace {

Store& TheStore() {
  static Store s;
  return s;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Calls, open, create.

void Store::BeforeCall(uint16_t base) {
  // A reset or stop of an engine that has not started does not start it.
  if (started_ || base == opReset || base == opStop) return;
  started_ = true;
  WriteSettingsKeyIfMissing();
}

void Store::ClientReset(bool stop) {
  if (stop) started_ = false;
}

int16_t Store::LocateFile(const std::string& name, std::string& id) {
  std::error_code ec;
  const fs::path p(name);
  const auto st = fs::status(p, ec);
  if (ec || !fs::exists(st)) return stFileNotFound;
  if (!fs::is_regular_file(st)) return stInvalidFileName;
  if (::access(p.c_str(), R_OK) != 0) return stPermission;
  id = fs::canonical(p, ec).string();
  if (ec) return stFileNotFound;
  return stOk;
}

int16_t Store::OpenFile(const std::string& name, const std::string& id, bool exclusive, std::shared_ptr<File>& out) {
  if (!IsOurs(fs::path(name))) return stNotRecordManagerFile;  // never touched, never overwritten
  std::shared_ptr<SharedFile> f;
  if (int16_t s = OpenShared(id, exclusive, f)) return s;
  out = std::move(f);
  return stOk;
}

bool Store::TakeExclusiveOpen(File& f) { return FileOf(f).lock.TryLock(LockFile::kOpenByte, true); }

void Store::ExclusiveOpenEnded(File& f) { FileOf(f).lock.TryLock(LockFile::kOpenByte, false); }

int16_t Store::CreateFile(const Req& r, const std::string& name, const FileDefinition& def) {
  return sqlitestore::CreateFile(name, r.keyNum, def, [this](const std::string& canonical) { return IsOpen(canonical); });
}

// ---------------------------------------------------------------------------------------
// Keeping up with other processes.

void Store::BeforeOperation(uint16_t, File& f) { Refresh(f); }

// Before every operation on an open file: when another process has committed since the last
// look (the companion's change count moved), open walks start afresh and the key list is
// read again if the file's schema changed (creating or dropping an index changes it).
void Store::Refresh(File& file) {
  SharedFile& f = FileOf(file);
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

// Inside a transaction on the file: reads the key list again when the schema changed.
void Store::CheckKeys(File& file) {
  SharedFile& f = FileOf(file);
  const int64_t version = SchemaVersion(f);
  if (version == f.keysVersion) return;
  const std::map<uint8_t, KeyDef> old = std::move(f.keys);
  sqlitestore::LoadKeys(f);
  f.keysVersion = version;
  LoseChangedKeyPositions(f, old);
}

void Store::StopCursor(Handle& h) {
  if (h.cursorOpen < 0) return;
  h.cursor[h.cursorOpen]->Reset();
  h.cursorOpen = -1;
  FileOf(h).openCursors--;
}

void Store::StopCursors(SharedFile& f) {
  if (f.openCursors == 0) return;
  ForBlocksOf(f, [this](Block& h) { StopCursor(AsHandle(h)); });
}

// ---------------------------------------------------------------------------------------
// Reads.

std::optional<std::string> Store::FetchRecord(File& f, int64_t rid) {
  Stmt& s = *FileOf(f).selRecord;
  StmtGuard g{s};
  s.Int(1, rid);
  if (!s.Step()) return std::nullopt;
  return s.ColBlob(0);
}

int16_t Store::SeekKey(Block& h, uint8_t keyNo, Nav nav, const std::string& key, bool, Row& row) {
  Stmt& s = *FileOf(h).nav[nav];
  reading_ = &s;
  s.Reset();  // a search again reads anew (a lock taken ended the walks' older reads)
  s.Int(1, keyNo);
  if (nav != navFirst && nav != navLast) s.Blob(2, key);
  if (!s.Step()) return nav == navEqual ? stKeyNotFound : stEndOfFile;
  row = Row{s.ColInt(1), s.ColPtr(0), s.ColSize(0), s.ColPtr(2), s.ColSize(2)};
  return stOk;
}

// Get next / previous: steps the block's open statement when it still sits on the block's
// currency, otherwise opens it at the currency first.
int16_t Store::WalkKey(Block& block, int dir, bool, bool fresh, Row& row) {
  Handle& h = AsHandle(block);
  if (fresh) StopCursor(h);
  if (h.cursorOpen != dir || h.cursorKeyNo != h.keyNo || h.cursorRid != h.keyRid || h.cursorKey != h.key) {
    StopCursor(h);
    auto& c = h.cursor[dir];
    if (!c) c = std::make_unique<Stmt>(FileOf(h).db, kCursorSql[dir]);
    c->Int(1, h.keyNo).BlobCopy(2, h.key).Int(3, h.keyRid);
    h.cursorOpen = dir;
    h.cursorKeyNo = h.keyNo;
    FileOf(h).openCursors++;
  }
  Stmt& c = *h.cursor[dir];
  if (!c.Step()) return stEndOfFile;
  row = Row{c.ColInt(1), c.ColPtr(0), c.ColSize(0), c.ColPtr(2), c.ColSize(2)};
  return stOk;
}

int16_t Store::StepRecord(Block& h, uint16_t base, bool, Row& row) {
  SharedFile& f = FileOf(h);
  Stmt* s = nullptr;
  switch (base) {
    case opStepFirst: s = f.stepFirst.get(); break;
    case opStepLast: s = f.stepLast.get(); break;
    case opStepNext: s = f.stepNext.get(); break;
    default: s = f.stepPrev.get(); break;
  }
  reading_ = s;
  s->Reset();
  if (base == opStepNext || base == opStepPrevious) s->Int(1, h.rid);
  if (!s->Step()) return stEndOfFile;
  row = Row{s->ColInt(0), nullptr, 0, s->ColPtr(1), s->ColSize(1)};
  return stOk;
}

void Store::EndRead(Block& block, bool walked, bool served) {
  if (reading_) reading_->Reset();
  reading_ = nullptr;
  if (!walked) return;
  Handle& h = AsHandle(block);
  if (!served) {
    StopCursor(h);
    return;
  }
  h.cursorKey = h.key;
  h.cursorRid = h.keyRid;
}

void Store::CountRecords(File& file, int64_t& records, std::map<uint8_t, int64_t>& unique) {
  SharedFile& f = FileOf(file);
  {
    Stmt& c = *f.countRecords;
    StmtGuard g{c};
    if (c.Step()) records = c.ColInt(0);
  }
  Stmt count(f.db, "SELECT count(DISTINCT k) FROM rm_keys WHERE keyno=?1");
  for (const auto& [no, k] : f.keys) {
    count.Int(1, no);
    unique[no] = count.Step() ? count.ColInt(0) : 0;
    count.Reset();
  }
}

// ---------------------------------------------------------------------------------------
// Writes.

bool Store::UniqueTaken(File& file, const std::vector<KeyChange>& changes, int64_t rid) {
  SharedFile& f = FileOf(file);
  for (const auto& c : changes) {
    if (!c.after || !c.unique) continue;
    Stmt& e = *f.existsKey;
    StmtGuard g{e};
    e.Int(1, c.keyNo).Blob(2, *c.after);
    if (e.Step() && e.ColInt(0) != rid) return true;
  }
  return false;
}

int16_t Store::PutRecord(File& file, int64_t& rid, const std::string& data, const std::vector<KeyChange>& changes) {
  SharedFile& f = FileOf(file);
  if (UniqueTaken(f, changes, rid)) return stDuplicateKey;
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
  return stOk;
}

void Store::RemoveRecord(File& file, int64_t rid, const std::vector<std::pair<uint8_t, std::string>>& entries) {
  SharedFile& f = FileOf(file);
  for (const auto& [no, k] : entries) f.delKey->Int(1, no).Blob(2, k).Int(3, rid).Run();
  f.delRecord->Int(1, rid).Run();
}

int16_t Store::AddIndex(File& file, const KeyDef& k, int64_t& version) {
  SharedFile& f = FileOf(file);
  StoreKey(f.db, k);
  Stmt all(f.db, "SELECT rid, data FROM rm_records ORDER BY rid");
  while (all.Step()) {
    const std::string data = all.ColBlob(1);
    CheckRecord(f, all.ColInt(0), data.size());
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
  version = MarkKeysChanged(f);
  return stOk;
}

int16_t Store::RemoveIndex(File& file, uint8_t number, bool renumber, int64_t& version) {
  SharedFile& f = FileOf(file);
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
  version = MarkKeysChanged(f);
  return stOk;
}

// ---------------------------------------------------------------------------------------
// Record locks: for other processes a lock is an open-file-description lock on the record's byte
// of the companion file.

bool Store::TryLockRecord(File& f, int64_t rid) { return FileOf(f).lock.TryLock(LockFile::RecordByte(rid), true); }

// Open walks hold a read of the file from before the lock: what is read next is read anew.
void Store::LockTaken(File& f) { StopCursors(FileOf(f)); }

// A record written in the transaction keeps its byte to the transaction's end.
void Store::ReleaseStoreLock(File& file, int64_t rid, bool) {
  SharedFile& f = FileOf(file);
  if (!f.recordsWritten.count(rid)) f.lock.Unlock(LockFile::RecordByte(rid));
}

void Store::UnlockAll(File& file, const std::map<int64_t, ops::RecordLock>& locks, const std::set<int64_t>& written) {
  SharedFile& f = FileOf(file);
  for (const auto& [rid, lock] : locks) f.lock.Unlock(LockFile::RecordByte(rid));
  for (const int64_t rid : written) f.lock.Unlock(LockFile::RecordByte(rid));
}

// A record this process holds the lock of, or wrote in the transaction, has its byte locked
// exclusively by this process, so no other can hold it: the companion is asked only otherwise
// (a record written in chunks is asked once, not once per chunk).
bool Store::LockedElsewhere(File& file, int64_t rid) {
  SharedFile& f = FileOf(file);
  if (f.locks.count(rid) || f.recordsWritten.count(rid)) return false;
  return f.lock.HeldByOther(LockFile::RecordByte(rid), true);
}

// The record is locked for the write itself (unless this block holds its lock or the transaction
// wrote it), so that no other process takes the lock meanwhile; that lock goes after the write,
// or at the transaction's end when the write was a part of it.
int16_t Store::WriteGuarded(Block& h, int64_t rid, const WriteBody& write) {
  SharedFile& f = FileOf(h);
  bool temporary = false;
  if (!f.locks.count(rid) && !f.recordsWritten.count(rid)) {
    if (!f.lock.TryLock(LockFile::RecordByte(rid), true)) return stRecordLocked;
    temporary = true;
  }
  const auto endGuard = [&](bool written) {
    if (written && f.inTransaction) {
      if (temporary || f.locks.count(rid)) f.recordsWritten.insert(rid);
      return;
    }
    if (temporary) f.lock.Unlock(LockFile::RecordByte(rid));
  };
  int16_t s = stIoError;
  try {
    s = Change(f, false, write);
  } catch (...) {
    endGuard(false);
    throw;
  }
  endGuard(s == stOk);
  return s;
}

// ---------------------------------------------------------------------------------------
// Writes and transactions on the connection.

// Starts a write transaction: after a commit that another process waited for, gives way to
// it first (for a moment, until it has written); then waits in the busy handler.
void Store::BeginWrite(SharedFile& f, const char* sql) {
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
void Store::AfterCommit(SharedFile& f) {
  const uint64_t before = f.lock.Bump();
  if (before == f.seenChanges) f.seenChanges = before + 1;  // nobody else wrote meanwhile
  f.giveWay = f.lock.HeldByOther(LockFile::kWaitByte, true);
}

void Store::JoinStore(File& file) {
  SharedFile& f = FileOf(file);
  if (f.writable) {
    BeginWrite(f, "BEGIN IMMEDIATE");
  } else {
    StopCursors(f);
    Exec(f.db, "BEGIN");
  }
}

// Inside the client's transaction an operation checks everything before its first write,
// so a refusal (duplicate key, ...) leaves nothing to undo; only operations that may refuse
// after writing (`partial`) pay for a savepoint.
int16_t Store::WriteInTransaction(File& file, bool partial, const WriteBody& body) {
  SharedFile& f = FileOf(file);
  StopCursors(f);
  if (!f.firstWrite) f.firstWrite = ++writes_;
  if (partial) Exec(f.db, "SAVEPOINT rm_op");
  const int16_t s = body();
  if (partial) {
    if (s != stOk) Exec(f.db, "ROLLBACK TO rm_op");
    Exec(f.db, "RELEASE rm_op");
  }
  return s;
}

int16_t Store::WriteAlone(File& file, bool, const WriteBody& body) {
  SharedFile& f = FileOf(file);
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

void Store::RollBackStore() {
  for (auto& joined : Joined()) {
    if (!joined->inTransaction) continue;
    SharedFile& f = FileOf(*joined);
    StopCursors(f);
    sqlite3_exec(f.db, "ROLLBACK", nullptr, nullptr, nullptr);
    f.firstWrite = 0;
  }
}

// The files commit one after the other, in the order they were first written in the
// transaction (files only read come last; they have nothing to lose). A failed commit rolls
// back that file and every file after it and ends the transaction all the same: the files
// committed before it stay committed, which callers that write several files must allow for.
int16_t Store::EndStoreTransaction(bool commit, int16_t result) {
  auto& joined = Joined();
  std::stable_sort(joined.begin(), joined.end(), [](const auto& a, const auto& b) {
    const uint64_t x = FileOf(*a).firstWrite, y = FileOf(*b).firstWrite;
    return (x ? x : UINT64_MAX) < (y ? y : UINT64_MAX);
  });
  for (auto& file : joined) {
    if (!file->inTransaction) continue;
    SharedFile& f = FileOf(*file);
    StopCursors(f);
    if (commit && result == stOk && commitHook_) result = commitHook_(f.path);
    if (commit && result == stOk) {
      errno = 0;
      const int rc = sqlite3_exec(f.db, "COMMIT", nullptr, nullptr, nullptr);
      if (rc != SQLITE_OK) {
        result = StatusOfSqlite(f.db, rc);
        sqlite3_exec(f.db, "ROLLBACK", nullptr, nullptr, nullptr);
        f.keysDirty = true;
      } else {
        AfterCommit(f);
      }
    } else {
      sqlite3_exec(f.db, "ROLLBACK", nullptr, nullptr, nullptr);
      f.keysDirty = true;
    }
    f.firstWrite = 0;
  }
  writes_ = 0;
  return result;
}

}  // namespace sqlitestore

int16_t SqliteEngineCall(uint16_t op, void* posBlock, void* dataBuf, uint32_t* dataLen, void* keyBuf, uint8_t keyLen,
                         int8_t keyNum) {
  return sqlitestore::TheStore().Call(op, posBlock, dataBuf, dataLen, keyBuf, keyLen, keyNum);
}

bool SqliteIsRecordManagerFile(const std::filesystem::path& path) { return sqlitestore::IsOurs(path); }

void SetCommitHook(CommitHook hook) { sqlitestore::TheStore().SetCommitHook(std::move(hook)); }

}  // namespace platform::recordmanager
