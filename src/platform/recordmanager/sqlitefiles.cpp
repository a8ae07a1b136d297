// The SQLite store's files (sqlitestore.h): which files are ours, the statements prepared for an
// open file, opening one (its connection, the companion's open lock, the key list) and creating
// one (built beside its name and moved to it whole).
#include "platform/recordmanager/sqlitestore.h"

namespace platform::recordmanager::sqlitestore {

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
  std::vector<StoredSegment> rows;
  Stmt s(f.db, "SELECT keyno, position, length, flags, ext_type, null_value FROM rm_keyseg ORDER BY keyno, segno");
  while (s.Step()) rows.push_back({s.ColInt(0), s.ColInt(1), s.ColInt(2), s.ColInt(3), s.ColInt(4), s.ColInt(5)});
  SetStoredKeys(f, rows);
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
// A companion removed by the last process that had the file open before the byte was had is
// opened again (LockFile::AtItsPath).
bool LockForOpen(LockFile& lock, const std::string& file, bool exclusive) {
  const auto until = Clock::now() + kOpenWait;
  for (;;) {
    if (lock.TryLock(LockFile::kOpenByte, exclusive)) {
      if (lock.AtItsPath()) return true;
      lock.Open(file);
      continue;
    }
    if (exclusive || Clock::now() >= until) return false;
    Pause(std::chrono::milliseconds(1));
  }
}

int16_t Connect(SharedFile& file, bool immutable);
int16_t ConnectOnce(SharedFile& file, bool immutable);

// Opens the SQLite connection of an existing file of ours. The companion's open byte is
// taken first, so a create replacing the file cannot swap it under the new connection.
int16_t OpenShared(const fs::path& p, bool exclusive, std::shared_ptr<SharedFile>& out) {
  auto f = std::make_shared<SharedFile>();
  f->path = p.string();
  f->name = f->path;
  f->writable = ::access(p.c_str(), W_OK) == 0 && ::access(p.parent_path().c_str(), W_OK) == 0;
  f->lock.Open(f->path);
  if (!LockForOpen(f->lock, f->path, exclusive)) return stFileLocked;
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
    if (std::string problem = HeaderProblem(meta.ColInt(1), meta.ColInt(2), meta.ColInt(3)); !problem.empty())
      Damaged(*f, problem);
    f->recordLength = static_cast<uint16_t>(meta.ColInt(1));
    f->pageSize = static_cast<uint16_t>(meta.ColInt(2));
    f->fileFlags = static_cast<uint16_t>(meta.ColInt(3));
    meta.Reset();
    Prepare(*f);
    Exec(f->db, "BEGIN");
    f->keysVersion = SchemaVersion(*f);
    LoadKeys(*f);
    Exec(f->db, "COMMIT");
    f->seenChanges = f->lock.Changes();
  } catch (const StatusError& e) {
    // A database with our id but without our tables is not usable as a record-manager file.
    if (e.damaged) return e.status;
    return e.status == stIoError ? int16_t{stNotRecordManagerFile} : e.status;
  }
  return stOk;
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
    if (lock.TryLock(LockFile::kOpenByte, true)) {
      if (lock.AtItsPath()) break;
      lock.Open(p.string());  // removed meanwhile by the last process that had the file open
      continue;
    }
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

// A create after its name and definition were checked (`keyNum` -1: only a new file). A file of
// ours that is open in this process (`isOpen`) is kept.
int16_t CreateFile(const std::string& name, int8_t keyNum, const FileDefinition& def,
                   const std::function<bool(const std::string& canonical)>& isOpen) {
  const fs::path p(name);
  std::error_code ec;
  if (fs::exists(p, ec)) {
    if (keyNum == -1) return stFileExists;
    if (!fs::is_regular_file(p, ec) || !IsOurs(p)) return stNotRecordManagerFile;
    const std::string canonical = fs::canonical(p, ec).string();
    if (!ec && isOpen(canonical)) return stFileLocked;  // open: kept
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
  if (result == stOk) result = PlaceCreatedFile(tmp, p, keyNum == -1);
  if (result != stOk) fs::remove(tmp, ec);
  return result;
}


}  // namespace platform::recordmanager::sqlitestore
