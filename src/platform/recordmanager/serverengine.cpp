// The server store's operations: the record-manager call decoded and answered for files kept on
// a database server (serverstore.h describes the layout and the rules between workstations):
// transactions, record locks, writes, gets and steps, stat and indexes.
#include "platform/recordmanager/serverstore.h"

namespace platform::recordmanager {

namespace serverstore {

Engine& TheEngine() {
  static Engine e;
  return e;
}

SharedFile::~SharedFile() {
  if (server && server->batchFor == this) Drain(*server);
  PQclear(sentAnswer);
  ReleaseOpenLock(*this);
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

Handle* Engine::HandleOf(const void* posBlock) const { return HandleOfBlock(handles_, posBlock, kMagic); }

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
  if (r.base == opClose) {
    CloseHandle(h, true);
    return stOk;
  }
  return FileOperation(*this, r, *h);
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
  SharedFile& f = *h.file;
  const auto it = f.locks.find(rid);
  const bool session = it != f.locks.end() && it->second.session;
  return LockForBias<Clock>(
      r.lock, it != f.locks.end() && it->second.holder != &h, it != f.locks.end() || f.recordsWritten.count(rid),
      kLockWait, taken, [&] { return TryRecordLock(f, rid, false); },
      [] { std::this_thread::sleep_for(std::chrono::milliseconds(5)); },
      [&] {
        for (const int64_t other : LocksHeldBy(f.locks, &h, rid, [](const RecordLock& lock) { return lock.holder; }))
          ReleaseRecordLock(f, other);
      },
      [&](bool newly) { f.locks[rid] = RecordLock{&h, session || newly}; });
}

void Engine::ReleaseLocks(Handle& h) {
  SharedFile& f = *h.file;
  for (const int64_t rid : LocksHeldBy(f.locks, &h, 0, [](const RecordLock& lock) { return lock.holder; })) ReleaseRecordLock(f, rid);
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

int16_t CheckWrite(const Handle& h) { return CheckWriteMode(h.mode); }

int16_t Engine::Insert(Req& r, Handle& h) {
  SharedFile& f = *h.file;
  if (int16_t s = CheckRecordWrite(r, h, false, f.recordLength, f.variable(), FindKeyOf(f))) return s;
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
  if (int16_t s = CheckRecordWrite(r, h, true, f.recordLength, f.variable(), FindKeyOf(f))) return s;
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
  const KeyDef* kp = nullptr;
  Nav nav = navEqual;
  std::string searchKey;  // bound without a copy: must outlive the statement's step
  if (int16_t s = CheckKeyGet(r, h, FindKeyOf(f), [&] { JoinTransaction(f); }, kp, nav, searchKey)) return s;
  const KeyDef& k = *kp;
  const uint8_t keyNo = static_cast<uint8_t>(r.keyNum);
  if (nav == navNext || nav == navPrev) return Walk(r, h, k, nav == navNext ? 0 : 1);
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

int16_t Engine::GetDirect(Req& r, Handle& h) {
  if (r.keyNum == kKeyChunk) return ReadChunk(r, h);
  SharedFile& f = *h.file;
  const int16_t s = GetDirectRecord(
      r, h, FindKeyOf(f), [&](int64_t rid) { return ReadRecord(f, rid); },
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
    if (!k.Duplicates() && !MatchIndexesByFunction(f, kAllKeys)) Exec(*f.server, CreateUniqueIndex(f.schema, k.number));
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
    if (!drop.empty() && !MatchIndexesByFunction(f, renumber ? number : kAllKeys)) Exec(*f.server, drop);
    if (renumber) {
      // Later keys move down by one; two passes, so the primary keys never clash.
      Query(*f.server, "UPDATE " + f.schema + ".rm_keys SET keyno=-keyno WHERE keyno>$1", p);
      Exec(*f.server, "UPDATE " + f.schema + ".rm_keys SET keyno=-keyno-1 WHERE keyno<0");
      Query(*f.server, "UPDATE " + f.schema + ".rm_keyseg SET keyno=-keyno WHERE keyno>$1", p);
      Exec(*f.server, "UPDATE " + f.schema + ".rm_keyseg SET keyno=-keyno-1 WHERE keyno<0");
    }
    if (!drop.empty() && !MatchIndexesByFunction(f, kAllKeys) && !create.empty()) Exec(*f.server, create);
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

}  // namespace serverstore

using serverstore::TheEngine;

int16_t ServerEngineCall(uint16_t op, void* posBlock, void* dataBuf, uint32_t* dataLen, void* keyBuf, uint8_t,
                         int8_t keyNum) {
  return TheEngine().Call(op, posBlock, dataBuf, dataLen, keyBuf, keyNum);
}

bool ServerEngineHolds(const void* posBlock) { return TheEngine().Holds(posBlock); }

bool ServerIsRecordManagerFile(const std::string& name) { return TheEngine().IsFile(name); }

void WriteServerFileMarkers() { TheEngine().WriteMarkers(); }

}  // namespace platform::recordmanager