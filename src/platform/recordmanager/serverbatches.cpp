// The server store: statements prepared per file, and the inserts of a transaction sent in
// batches by COPY (a batch asked for ahead by a walk is taken off the connection here too).
#include "platform/recordmanager/serverstore.h"

namespace platform::recordmanager::serverstore {

// nothing changed meanwhile), or the answer to a batch of inserts sent ahead (kept with its file,
// which it gives): the connection is free for the next statement.
SharedFile* Drain(Server& s) {
  if (s.batchFor) {
    SharedFile& f = *s.batchFor;
    s.batchFor = nullptr;
    if (s.conn) {
      // Reading the answer sends the rest of the batch's rows first.
      PQclear(f.sentAnswer);
      f.sentAnswer = NextResult(s);
      while (PGresult* end = NextResult(s)) PQclear(end);
    }
    return &f;
  }
  if (!s.prefetchFor) return nullptr;
  Handle& h = *s.prefetchFor;
  s.prefetchFor = nullptr;
  if (!s.conn) return nullptr;
  PGresult* r = NextResult(s);
  while (PGresult* end = NextResult(s)) PQclear(end);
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
  if (s.batchFor && s.conn) PQflush(s.conn);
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

// Whether nobody else holds the advisory lock ($1, $2): taken and given back at once (a CASE, so
// the order holds).
#define PG_LOCK_FREE \
  "CASE WHEN pg_try_advisory_lock($1::int4, $2::int4) THEN pg_advisory_unlock($1::int4, $2::int4) ELSE false END"
#define PG_NAV(where, order)                                                                  \
  "SELECT x.k, x.rid, x.data FROM %S.rm_keys AS x WHERE x.keyno=$1" where " ORDER BY " order " LIMIT $4"
#define PG_UP "x.k, x.rid"
#define PG_DOWN "x.k DESC, x.rid DESC"
// An update of record $1 ($2): `r` updates it unless one of the unique values $3, $4 is taken by
// another record; `s` gives the entries $9, $10 of the keys that stay the new record, `n` adds
// the entries $7, $8 of the changed keys (the old ones, $5, $6, go in between).
#define PG_UPDATE_RECORD                                                                        \
  "WITH d AS (SELECT 1 FROM unnest($3::int8[], $4::bytea[]) AS u(keyno, k) WHERE EXISTS"        \
  " (SELECT 1 FROM %S.rm_keys AS x WHERE x.keyno=u.keyno AND x.k=u.k AND x.rid<>$1)),"          \
  " r AS (UPDATE %S.rm_records SET data=$2 WHERE rid=$1 AND NOT EXISTS (SELECT 1 FROM d) RETURNING rid),"
#define PG_UPDATE_KEYS                                                                          \
  " s AS (UPDATE %S.rm_keys AS x SET data=$2 FROM r, unnest($9::int8[], $10::bytea[]) AS u(keyno, k)" \
  " WHERE x.keyno=u.keyno AND x.k=u.k AND x.rid=r.rid),"                                        \
  " n AS (INSERT INTO %S.rm_keys(keyno, k, rid, data) SELECT u.keyno, u.k, r.rid, $2 FROM r,"     \
  " unnest($7::int8[], $8::bytea[]) AS u(keyno, k))"
#define PG_UPDATE_TYPES \
  {kInt8, kBytea, kInt8Array, kByteaArray, kInt8Array, kByteaArray, kInt8Array, kByteaArray, kInt8Array, kByteaArray}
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
    // the entries of the keys that stay take the new record. The old entries of the changed keys
    // go through the file's function (the group may not delete rows): called from `o`, which the
    // answer reads, so it runs exactly when the record was updated (a CTE without data changes
    // runs only when it is read).
    {PG_UPDATE_RECORD
     " o AS (SELECT r.rid, CASE WHEN cardinality($5::int8[]) > 0 THEN %S.rm_delete_keys(r.rid, $5, $6) END"
     " AS gone FROM r),"
     PG_UPDATE_KEYS
     " SELECT rid FROM o",
     PG_UPDATE_TYPES},
    // Delete of record $1 and its key entries, through the file's function.
    {"SELECT %S.rm_delete_record($1, $2, $3)", {kInt8, kInt8Array, kByteaArray}},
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
    // Before a write of record $3 (its lock key $1, $2): whether nobody else holds the record's
    // lock, and the record. The row is locked for the transaction first and the lock looked at
    // after that, so a lock bias taken meanwhile elsewhere sees the row lock (sLockRecord). No row
    // when the record is not there or another holds its lock (looked at before the row is locked:
    // then none is taken).
    {"SELECT " PG_LOCK_FREE ", l.data FROM (SELECT data FROM %S.rm_records WHERE rid=$3 AND " PG_LOCK_FREE
     " FOR NO KEY UPDATE) AS l",
     {kInt8, kInt8, kInt8}},
    // A lock bias on record $3: the record's lock taken, then given back at once when the record
    // is written in another session's open transaction (its row is locked there).
    {"SELECT CASE WHEN pg_try_advisory_lock($1::int4, $2::int4) THEN CASE WHEN"
     " EXISTS (SELECT 1 FROM %S.rm_records WHERE rid=$3) AND NOT EXISTS (SELECT 1 FROM %S.rm_records"
     " WHERE rid=$3 FOR SHARE SKIP LOCKED) THEN NOT pg_advisory_unlock($1::int4, $2::int4) ELSE true END"
     " ELSE false END",
     {kInt8, kInt8, kInt8}},
    // Update and delete of a file made before its row functions (its group may still delete rows):
    // the same changes by direct deletes.
    {PG_UPDATE_RECORD
     " o AS (DELETE FROM %S.rm_keys AS x USING r, unnest($5::int8[], $6::bytea[]) AS u(keyno, k)"
     " WHERE x.keyno=u.keyno AND x.k=u.k AND x.rid=r.rid),"
     PG_UPDATE_KEYS
     " SELECT rid FROM r",
     PG_UPDATE_TYPES},
    {"WITH o AS (DELETE FROM %S.rm_keys AS x USING unnest($2::int8[], $3::bytea[]) AS u(keyno, k)"
     " WHERE x.keyno=u.keyno AND x.k=u.k AND x.rid=$1)"
     " DELETE FROM %S.rm_records WHERE rid=$1",
     {kInt8, kInt8Array, kByteaArray}},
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
#undef PG_UPDATE_RECORD
#undef PG_UPDATE_KEYS
#undef PG_UPDATE_TYPES
#undef PG_LOCK_FREE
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
  SharedFile& f = FileOf(h);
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
// One query string: the batch's record addresses (a range of the file's sequence, drawn at once:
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
    // The addresses drawn one by one (a workstation may draw from the sequence, not set it); under
    // the file's write lock they follow each other, else the batch fails.
    const std::string sql = "SELECT CASE WHEN max(v) - min(v) = " + n + " - 1 THEN min(v) - 1 END FROM"
                            " (SELECT nextval(" + sequence + ") AS v FROM generate_series(1, " + n + ")) AS s"
                            "; COPY " + f.schema + ".rm_records(rid, data) FROM STDIN (FORMAT binary)" +
                            "; COPY " + f.schema + ".rm_keys(keyno, k, rid, data) FROM STDIN (FORMAT binary)";
    if (PQsendQuery(s.conn, sql.c_str()) != 1) Check(s, nullptr);
    // The answers in turn; the first that is not the expected one ends the query string (the
    // server skips the rest after an error) and is the status.
    auto next = [&](ExecStatusType expected) {
      PGresult* r = NextResult(s);
      if (r && PQresultStatus(r) == expected) return Result(r);
      for (PGresult* more = r; more; more = NextResult(s)) {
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
    if (PQputCopyData(s.conn, keys.data(), static_cast<int>(keys.size())) != 1 ||
        PQputCopyEnd(s.conn, nullptr) != 1)
      Check(s, nullptr);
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
  ForBlocksOf(f, [&](Block& h) {
    address(h.rid);
    address(h.keyRid);
  });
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
  ForBlocksOf(f, [](Block& h) {
    if (h.rid < 0) h.rid = 0;
    if (h.keyRid < 0) {
      h.keyRid = 0;
      h.logical = false;
    }
  });
}

}  // namespace platform::recordmanager::serverstore
