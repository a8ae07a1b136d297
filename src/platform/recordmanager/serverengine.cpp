// The server store's part of the operations (serverstore.h describes the layout and the rules
// between workstations): writes and transactions on the server, record locks as advisory locks,
// rows read by address, by key and in stored order, stat and indexes. The operation rules are
// the operation layer's (operations.h).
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

// A stop ends the connections; the engine's next start tries every server afresh, and asks again
// which folders reach databases of their own (SettleFolder).
void Engine::ClientReset(bool stop) {
  if (!stop) return;
  for (auto& [c, s] : servers_) {
    s->Close();
    s->retryAt = {};
    s->markersWritten = false;
  }
  ForgetOtherDatabases();
}

// The transaction's inserts not yet sent reach the server before anything else is done with the
// file (and every other write ends what is known of its keys); then others' changes are noticed.
void Engine::BeforeOperation(uint16_t base, File& file) {
  SharedFile& f = FileOf(file);
  if (base != opInsert) {
    Flush(f);
    if (base == opUpdate || base == opDelete || base == opUpdateChunk || base == opCreateIndex || base == opDropIndex)
      f.known.clear();
  }
  Refresh(f);
}

// ---------------------------------------------------------------------------------------
// Transactions.

// The server's transaction begins with the first file on it; the file's write lock is taken at
// its first touch and kept to the end (as the SQLite store does), so nobody else writes it
// meanwhile.
void Engine::JoinStore(File& file) {
  SharedFile& f = FileOf(file);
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
  f.writtenInTransaction = false;
  f.keysChangedInTransaction = false;
  // Inside the server transaction others' notifications wait for its end: rows read ahead before
  // the lock was had are not trusted.
  Changed(f);
}

// A failed statement ends the server's transaction: the client's transaction has failed.
bool Engine::TransactionBroken(bool) const {
  for (const auto& [c, s] : servers_) {
    if (!s->inTransaction) continue;
    if (!s->conn || PQtransactionStatus(s->conn) == PQTRANS_INERROR) return true;
  }
  return transactionFailed_ != stOk;
}

void Engine::RollBackStore() {
  for (auto& [c, s] : servers_) {
    if (!s->inTransaction) continue;
    RawExec(*s, "ROLLBACK");
    s->inTransaction = false;
    CheckCopiesAfterTransaction(*s);
  }
  for (auto& joined : Joined()) {
    SharedFile& f = FileOf(*joined);
    DropBatch(f);
    if (f.inTransaction) Changed(f);
  }
}

std::string Engine::Notifications(SharedFile& f, bool keys) {
  const std::string oid = std::to_string(f.oid);
  std::string n;
  for (const char kind : keys ? std::string("dk") : std::string("d"))
    n.append("NOTIFY ").append(kChannel).append(", '").append(1, kind).append(oid).append("';");
  return n;
}

int16_t Engine::EndStoreTransaction(bool commit, int16_t result) {
  auto& joined = Joined();
  // The inserts not yet sent go to the server also before an abort: the blocks standing on
  // them get their records' addresses, as if they had been written at once.
  if (result == stOk) {
    try {
      for (auto& f : joined)
        if (f->inTransaction) Flush(FileOf(*f));
    } catch (const ServerError& e) {
      if (commit) result = e.status;
    }
  }
  for (auto& f : joined) DropBatch(FileOf(*f));
  for (auto& [c, s] : servers_) {
    if (!s->inTransaction) continue;
    CheckCopiesAfterTransaction(*s);
    if (s->conn && commit && result == stOk) {
      std::string sql;
      for (auto& file : joined) {
        SharedFile& f = FileOf(*file);
        if (f.server == s.get() && f.inTransaction && f.writtenInTransaction)
          sql += Notifications(f, f.keysChangedInTransaction);
      }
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
  for (auto& file : joined) {
    SharedFile& f = FileOf(*file);
    if (f.inTransaction && (!commit || result != stOk)) {
      f.keysDirty = true;
      Changed(f);
    }
  }
  return result;
}

// A write inside the client's transaction: a part of it (every check comes before the first
// write, so a refusal leaves nothing to undo).
int16_t Engine::WriteInTransaction(File& file, bool, const WriteBody& body) {
  SharedFile& f = FileOf(file);
  const int16_t st = body();
  if (st == stOk) {
    f.writtenInTransaction = true;
    Changed(f);
  }
  return st;
}

// A write outside it: a server transaction of its own under the file's write lock.
int16_t Engine::WriteAlone(File& file, bool, const WriteBody& body) {
  SharedFile& f = FileOf(file);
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
// Record locks.

// Before a write of the record: refused when another workstation holds its lock. The record
// stays locked to the end of the write's transaction (in the client's transaction: to its end) by
// the lock on its row, which the write itself would take too: a row lock is kept in the row, not
// in the server's lock table, so a transaction may write any number of records. The row is locked
// before the record's lock is looked at, and a lock bias elsewhere takes the record's lock before
// it looks at the row (TryRecordLock): of two that meet, one always sees the other. A record that
// is not there is left to the write, which finds that. The record read with its row lock is the
// one the write reads next (FetchRecord), without another round trip.
int16_t Engine::GuardRecord(Handle& h, int64_t rid) {
  SharedFile& f = FileOf(h);
  auto it = f.locks.find(rid);
  if (it != f.locks.end() && it->second.holder != &h) return stRecordLocked;
  if (f.recordsWritten.count(rid)) return stOk;
  Params p;
  p.Int(static_cast<int32_t>(f.oid)).Int(static_cast<int32_t>(static_cast<uint32_t>(rid))).Int(rid);
  Result r = Run(f, sGuardRecord, p);
  if (r.Rows() == 1) {
    if (!r.Bool(0, 0)) return stRecordLocked;
    f.guardedRid = rid;
    f.guardedRecord = r.Bytes(0, 1);
    return stOk;
  }
  // Not there, or another holds its lock (then no row lock was taken).
  return TryRecordLock(f, rid, true) ? stOk : stRecordLocked;
}

int16_t Engine::WriteGuarded(Block& h, int64_t rid, const WriteBody& write) {
  SharedFile& f = FileOf(h);
  struct Forget {
    SharedFile& f;
    ~Forget() {
      f.guardedRid = 0;
      f.guardedRecord.clear();
    }
  } forget{f};
  const int16_t s = Change(f, false, [&]() -> int16_t {
    if (int16_t g = GuardRecord(AsHandle(h), rid)) return g;
    return write();
  });
  if (s == stOk && f.inTransaction) f.recordsWritten.insert(rid);
  return s;
}

void Engine::ReleaseStoreLock(File& f, int64_t rid, bool session) {
  if (session) UnlockRecord(FileOf(f), rid);
}

void Engine::UnlockAll(File& f, const std::map<int64_t, ops::RecordLock>& locks, const std::set<int64_t>&) {
  for (const auto& [rid, lock] : locks)
    if (lock.session) UnlockRecord(FileOf(f), rid);
}

// ---------------------------------------------------------------------------------------
// Reads.

std::optional<std::string> Engine::FetchRecord(File& file, int64_t rid) {
  SharedFile& f = FileOf(file);
  if (rid == f.guardedRid) {  // read under its row lock a moment ago (GuardRecord)
    f.guardedRid = 0;
    return std::move(f.guardedRecord);
  }
  Params p;
  p.Int(rid);
  Result r = Run(f, sSelRecord, p);
  if (r.Rows() == 0) return std::nullopt;
  return r.Bytes(0, 0);
}

int16_t Engine::SeekKey(Block& h, uint8_t keyNo, Nav nav, const std::string& key, bool, Row& row) {
  Params p;
  p.Int(keyNo).Bytes(key).Int(0).Int(1);
  seekResult_ = Run(FileOf(h), static_cast<StatementId>(int{sNav0} + int{nav}), p);
  if (seekResult_.Rows() == 0) return nav == navEqual ? stKeyNotFound : stEndOfFile;
  const Result& res = seekResult_;
  row = Row{res.Int(0, 1), res.Ptr(0, 0), res.Size(0, 0), res.Ptr(0, 2), res.Size(0, 2)};
  return stOk;
}

// Get next / previous. With a lock bias one row at a time from the currency, never from the
// read-ahead, and read again under the lock; otherwise from the read-ahead (serverreadahead.cpp).
int16_t Engine::WalkKey(Block& block, int dir, bool locked, bool fresh, Row& row) {
  Handle& h = AsHandle(block);
  if (!locked) return Walk(h, dir, row);
  if (!fresh) DropReadAhead(h);
  Params p;
  p.Int(h.keyNo).Bytes(h.key).Int(h.keyRid).Int(1);
  seekResult_ = Run(FileOf(h), static_cast<StatementId>(int{sNav0} + (dir == 0 ? int{navNext} : int{navPrev})), p);
  if (seekResult_.Rows() == 0) return stEndOfFile;
  const Result& res = seekResult_;
  row = Row{res.Int(0, 1), res.Ptr(0, 0), res.Size(0, 0), res.Ptr(0, 2), res.Size(0, 2)};
  return stOk;
}

int16_t Engine::StepRecord(Block& h, uint16_t base, bool, Row& row) {
  StatementId id;
  switch (base) {
    case opStepFirst: id = sStepFirst; break;
    case opStepLast: id = sStepLast; break;
    case opStepNext: id = sStepNext; break;
    default: id = sStepPrev; break;
  }
  Params p;
  if (base == opStepNext || base == opStepPrevious) p.Int(h.rid);
  seekResult_ = Run(FileOf(h), id, p);
  if (seekResult_.Rows() == 0) return stEndOfFile;
  row = Row{seekResult_.Int(0, 0), nullptr, 0, seekResult_.Ptr(0, 1), seekResult_.Size(0, 1)};
  return stOk;
}

void Engine::CountRecords(File& file, int64_t& records, std::map<uint8_t, int64_t>& unique) {
  SharedFile& f = FileOf(file);
  Params none;
  Result count = Query(*f.server, "SELECT count(*) FROM " + f.schema + ".rm_records", none);
  Result values =
      Query(*f.server, "SELECT keyno, count(DISTINCT k) FROM " + f.schema + ".rm_keys GROUP BY keyno", none);
  for (int i = 0; i < values.Rows(); ++i) unique[static_cast<uint8_t>(values.Int(i, 0))] = values.Int(i, 1);
  records = count.Rows() ? count.Int(0, 0) : 0;
}

// ---------------------------------------------------------------------------------------
// Writes.

// Whether one of the changes' unique values after the write is taken on the server (a changed
// value is never the record's own).
bool Engine::UniqueTaken(File& f, const std::vector<KeyChange>& changes, int64_t) {
  return AnyTaken(FileOf(f), changes);
}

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

// One statement: refused (5) when a unique value is taken, else the record and its key entries.
int16_t Engine::PutRecord(File& file, int64_t& rid, const std::string& data, const std::vector<KeyChange>& changes) {
  SharedFile& f = FileOf(file);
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
    const uint8_t* rec = reinterpret_cast<const uint8_t*>(data.data());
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
    Result r = Run(f, f.rowFunctions ? sUpdate : sUpdateDirect, p);
    if (r.Rows() == 0) return stDuplicateKey;
  } else {
    p.Bytes(data).IntArray(uniqueNos).BytesArray(uniqueKeys).IntArray(newNos).BytesArray(newKeys);
    Result r = Run(f, sInsert, p);
    if (r.Rows() == 0) return stDuplicateKey;
    rid = r.Int(0, 0);
  }
  return stOk;
}

void Engine::RemoveRecord(File& f, int64_t rid, const std::vector<std::pair<uint8_t, std::string>>& entries) {
  std::vector<int64_t> nos;
  std::vector<std::string> keys;
  for (const auto& [no, k] : entries) {
    nos.push_back(no);
    keys.push_back(k);
  }
  Params p;
  p.Int(rid).IntArray(nos).BytesArray(keys);
  SharedFile& file = FileOf(f);
  Run(file, file.rowFunctions ? sDelete : sDeleteDirect, p);
}

// Inserts inside the client's transaction wait in the file's batch (serverbatches.cpp).
int16_t Engine::WriteNew(Block& h, const std::string& data, int8_t keyNum) {
  return transaction_ ? InsertInBatch(AsHandle(h), data, keyNum) : Operations::WriteNew(h, data, keyNum);
}

int16_t Engine::AddIndex(File& file, const KeyDef& k, int64_t& version) {
  SharedFile& f = FileOf(file);
  if (f.keys.count(k.number)) return stInvalidKeyNumber;  // made meanwhile elsewhere
  Params none;
  Result all = Query(*f.server, "SELECT rid, data FROM " + f.schema + ".rm_records ORDER BY rid", none);
  std::vector<std::string> keys;
  std::vector<int64_t> rids;
  std::set<std::string> seen;
  for (int i = 0; i < all.Rows(); ++i) {
    CheckRecord(f, all.Int(i, 0), all.Size(i, 1));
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
}

int16_t Engine::RemoveIndex(File& file, uint8_t number, bool renumber, int64_t& version) {
  SharedFile& f = FileOf(file);
  if (!f.keys.count(number)) return stInvalidKeyNumber;
  Params p;
  p.Int(number);
  if (f.rowFunctions) {
    Query(*f.server, "SELECT " + f.schema + ".rm_delete_key($1)", p);
  } else {
    Query(*f.server, "DELETE FROM " + f.schema + ".rm_keys WHERE keyno=$1", p);
    Query(*f.server, "DELETE FROM " + f.schema + ".rm_keyseg WHERE keyno=$1", p);
  }
  // The unique indexes of the keys that go or move; the moved keys get theirs again.
  std::string drop, create;
  for (const auto& [no, key] : f.keys) {
    if (no < number || (no > number && !renumber) || key.Duplicates()) continue;
    drop += DropUniqueIndex(f.schema, no);
    if (no > number) create += CreateUniqueIndex(f.schema, no - 1);
  }
  // (The key's segments are gone: keeping those below number + 1 keeps those below it.)
  if (!drop.empty() && !MatchIndexesByFunction(f, renumber ? number + 1 : kAllKeys)) Exec(*f.server, drop);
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
}

}  // namespace serverstore

using serverstore::TheEngine;

int16_t ServerEngineCall(uint16_t op, void* posBlock, void* dataBuf, uint32_t* dataLen, void* keyBuf, uint8_t keyLen,
                         int8_t keyNum) {
  // The writes after a failure inside the client's transaction, and its end, answer that
  // failure's status without a word to the server: they repeat its message too.
  static QString failure;
  serverstore::Engine& e = TheEngine();
  // A close ends what the file holds on the server (its locks), a reset and a stop (the program's
  // end) roll the client's transaction back and end the rest: a server that does not answer them
  // is given up after a short bound, which ends the session and with it those locks and the
  // transaction (its inserts not yet sent are lost with it, as they are by the roll-back). So
  // neither closing nor ending the program waits long for a lost network, in a transaction or not.
  std::optional<ServerCallBound> closeBound;
  const uint16_t base = static_cast<uint16_t>((op >= kConcurrentTransaction ? op - kConcurrentTransaction : op) % 100);
  if (base == opClose || base == opReset || base == opStop) closeBound.emplace(serverstore::kCloseBound);
  const int16_t failedWith = e.TransactionFailure();
  const int16_t status = e.Call(op, posBlock, dataBuf, dataLen, keyBuf, keyLen, keyNum);
  if (failedWith != stOk && status == failedWith && LastServerMessage().isEmpty() && !failure.isEmpty())
    SetLastServerMessage(failure);
  if (e.TransactionFailure() == stOk)
    failure.clear();
  else if (failure.isEmpty())
    failure = LastServerMessage();
  return status;
}

bool ServerEngineHolds(const void* posBlock) { return TheEngine().Holds(posBlock); }

bool ServerIsRecordManagerFile(const std::string& name) { return TheEngine().IsFile(name); }

void WriteServerFileMarkers() { TheEngine().WriteMarkers(); }

}  // namespace platform::recordmanager
