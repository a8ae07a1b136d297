// The server store: marker files, open, close and create, and the key list of an open file
// (read again when another workstation changed it; upgrades of files made before).
#include "platform/recordmanager/serverstore.h"

namespace platform::recordmanager::serverstore {

// ---------------------------------------------------------------------------------------
// Marker files.

bool IsMarker(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) return false;
  std::string line;
  std::getline(in, line);
  return line == kMarkerHeader;
}

// Writes the marker (a temporary file renamed to its name); nothing when it cannot.
void WriteMarker(const fs::path& p, const std::string& relative) {
  std::error_code ec;
  if (fs::exists(p, ec)) return;
  const std::string tmp = p.string() + ".rmmark." + std::to_string(::getpid());
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return;
  std::string text = kMarkerHeader;
  text.append("\n").append(relative).append("\n");
  const bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && ::fsync(fd) == 0;
  ::close(fd);
  if (!ok || ::rename(tmp.c_str(), p.c_str()) != 0) ::unlink(tmp.c_str());
}

// ---------------------------------------------------------------------------------------
// Open, close, create.

// Connects to every configured server not connected yet, which writes the markers of its files
// (WriteMarkersOf): at the engine's start, so that files another workstation created are seen by
// "does it exist" tests here. A server that cannot be reached is left out (its message is kept);
// all of it within the one bound of the call.
// A folder whose database may be an earlier folder's (a database of one name on a server written
// otherwise, serverfolders.h) is asked then as well, so that its markers are written when it
// reaches a database of its own.
void Engine::WriteMarkers() {
  const auto folders = ServerFolders();
  for (const auto& [folder, connection] : folders) {
    try {
      Connect(ServerFor(connection.toStdString()));
    } catch (const ServerError&) {
    }
  }
  const QString before = LastServerMessage();
  for (const auto& [folder, connection] : folders) {
    const auto unsettled = FoldersToCheck(folder);
    if (unsettled.empty()) continue;
    try {
      SettleFolder(folder, connection.toStdString(), unsettled);
    } catch (const ServerError&) {
    }
  }
  SetLastServerMessage(before);
}

// Writes the marker of every file on the server whose local folder (of a folder set to this
// server) exists: once per start, at its first connection.
void Engine::WriteMarkersOf(Server& s) {
  // Markers are a side matter of the call that connected: a failure here is not that call's word
  // (an open that succeeds would show it).
  const QString before = LastServerMessage();
  try {
    Params none;
    Result schemas = Query(s,
                           "SELECT n.nspname FROM pg_namespace AS n JOIN pg_class AS c ON c.relnamespace=n.oid"
                           " WHERE c.relname='rm_file' AND c.relkind='r'"
                           // A table this role may not read (no file of the engine's) keeps no
                           // other file from its marker.
                           " AND has_schema_privilege(n.oid, 'USAGE') AND has_table_privilege(c.oid, 'SELECT')",
                           none);
    if (schemas.Rows() == 0) return;
    std::string sql;
    for (int i = 0; i < schemas.Rows(); ++i) {
      if (!sql.empty()) sql += " UNION ALL ";
      sql += "SELECT name FROM " + QuoteIdent(schemas.Text(i, 0)) + ".rm_file WHERE format='" + kFormat + "'";
    }
    Result names = Query(s, sql, none);
    for (const auto& [folder, connection] : ServerFolders()) {
      // A folder refused its database (one that serves another folder) gets none of its markers,
      // nor one whose database may be an earlier folder's (until that is known, SettleFolder).
      if (connection.toStdString() != s.connection || !SharedDatabaseRefusal(folder).isEmpty() ||
          !FoldersToCheck(folder).empty())
        continue;
      const fs::path base(folder.toStdString());
      for (int i = 0; i < names.Rows(); ++i) {
        const std::string relative = names.Bytes(i, 0);
        // Only below the folder (a name from the server never leads out of it), only into
        // folders that exist.
        const fs::path rel(relative);
        if (relative.empty() || rel.is_absolute() || relative.find('\0') != std::string::npos ||
            std::any_of(rel.begin(), rel.end(), [](const fs::path& part) { return part == ".." || part == "."; }))
          continue;
        const fs::path local = base / rel;
        std::error_code ec;
        if (fs::is_directory(local.parent_path(), ec)) WriteMarker(local, relative);
      }
    }
  } catch (const ServerError&) {
    SetLastServerMessage(before);
  }
}

// A folder that may not use its database (it serves another folder): the status of a file that
// may not be used there, and the message naming both folders and the database.
int16_t Refused(const ServerLocation& loc) {
  if (loc.refusal.isEmpty()) return stOk;
  SetLastServerMessage(loc.refusal);
  return stPermission;
}

// The refusal of a file's folder once its server is connected: the connection found out whether
// its database is one another folder of this program uses already (Engine::LearnDatabase).
int16_t RefusedOnceConnected(const std::string& name) {
  const auto loc = ServerLocationFor(name);
  return loc ? Refused(*loc) : int16_t{stOk};
}

// A folder's first file (see FoldersToCheck): each folder before it whose database may be its own
// and is not known to be another is asked first, by its server's session (asked to answer, so a
// server restarted meanwhile gives a new one): the folder's own database holds the mark of that
// session (Engine::LearnDatabase) or not. Asked once per pair and start; the usual settings (their
// database names differ) have nothing to ask. 0: the folder may be used; 94 and the refusal: its
// database is an earlier folder's; 20: an earlier folder's server does not answer, and nothing is
// known (the folder's files are not opened until it answers). Nothing is written before.
int16_t Engine::SettleFolder(const QString& folder, const std::string& connection,
                             const std::vector<std::pair<QString, std::string>>& unsettled) {
  if (unsettled.empty()) return stOk;
  std::vector<Server*> asked;
  {
    // The earlier servers take half of the call's bound at most: the folder's own is still tried.
    const ServerCallBound part(ServerWaitBound() / 2);
    for (const auto& [earlier, theirs] : unsettled) {
      Server& t = ServerFor(theirs);
      try {
        Exec(t, "SELECT 1");
        asked.push_back(&t);
      } catch (const ServerError&) {
      }
    }
  }
  Server& s = ServerFor(connection);
  Connect(s);
  if (!asked.empty()) {
    Result marks = Exec(s, "SELECT objid::int8, pid FROM pg_locks WHERE locktype='advisory' AND objsubid=1 AND "
                           "classid=" + std::to_string(kSessionMark) +
                           " AND database=(SELECT oid FROM pg_database WHERE datname=current_database())");
    for (const Server* t : asked) {
      if (!t->conn || t->mark == 0 || t->pid != CurrentPid()) continue;
      bool same = false;
      for (int i = 0; i < marks.Rows() && !same; ++i)
        same = static_cast<uint32_t>(std::strtoull(marks.Text(i, 0).c_str(), nullptr, 10)) == t->mark &&
               std::atoi(marks.Text(i, 1).c_str()) == t->backend;
      if (same) NoteOneDatabase(t->connection, s.connection, ServerName(s.conn));
      else NoteOtherDatabases(t->connection, s.connection);
    }
  }
  if (const QString refused = SharedDatabaseRefusal(folder); !refused.isEmpty()) {
    SetLastServerMessage(refused);
    return stPermission;
  }
  if (const auto left = FoldersToCheck(folder); !left.empty()) {
    QString message = UnsettledText(left.front().first, folder,
                                    QString::fromStdString(DatabaseNameOf(QString::fromStdString(connection))));
    if (const QString why = ServerFor(left.front().second).failure; !why.isEmpty()) message += u'\n' + why;
    SetLastServerMessage(message);
    return stInactive;
  }
  // Its markers were left out when its server was connected.
  WriteMarkersOf(s);
  return stOk;
}

// The folder of a file checked against the folders before it (SettleFolder), when not done yet.
int16_t Engine::SettleFolderOf(const ServerLocation& loc) {
  return SettleFolder(QString::fromStdString(loc.folder), loc.connection, loc.unsettled);
}

bool Engine::IsFile(const std::string& name) {
  const auto loc = ServerLocationFor(name);
  if (!loc || !loc->refusal.isEmpty()) return false;
  try {
    if (SettleFolderOf(*loc)) return false;
    Server& s = ServerFor(loc->connection);
    Connect(s);
    if (!ServerLocationFor(name)->refusal.isEmpty()) return false;
    const std::string schema = SchemaName(loc->relativeName);
    Params p;
    p.Bytes(QuoteIdent(schema) + ".rm_file");
    Result r = Query(s, "SELECT to_regclass(convert_from($1, 'UTF8')) IS NOT NULL", p);
    return r.Rows() == 1 && r.Bool(0, 0);
  } catch (const ServerError&) {
    return false;
  }
}

int16_t Engine::LocateFile(const std::string& name, std::string& id) {
  const auto loc = ServerLocationFor(name);
  if (!loc) return stFileNotFound;
  if (const int16_t refused = Refused(*loc)) return refused;
  if (const int16_t unsettled = SettleFolderOf(*loc)) return unsettled;
  Server& s = ServerFor(loc->connection);
  Connect(s);
  if (const int16_t refused = RefusedOnceConnected(name)) return refused;
  id = s.connection + '\n' + SchemaName(loc->relativeName);
  return stOk;
}

int16_t Engine::OpenFile(const std::string& name, const std::string& id, bool exclusive, std::shared_ptr<File>& out) {
  const auto loc = ServerLocationFor(name);
  if (!loc) return stFileNotFound;
  if (const int16_t refused = Refused(*loc)) return refused;
  std::shared_ptr<SharedFile> f;
  if (int16_t st = OpenShared(ServerFor(loc->connection), SchemaName(loc->relativeName), loc->relativeName, exclusive,
                              fs::path(name), f))
    return st;
  for (auto it = files_.begin(); it != files_.end();) it = it->second.expired() ? files_.erase(it) : std::next(it);
  files_[id] = f;
  out = std::move(f);
  return stOk;
}

bool Engine::TakeExclusiveOpen(File& file) {
  SharedFile& f = FileOf(file);
  Server& s = *f.server;
  if (!TryAdvisory(s, "pg_try_advisory_lock", LockKey(kOpenLock, f.oid))) return false;
  TryAdvisory(s, "pg_advisory_unlock_shared", LockKey(kOpenLock, f.oid));
  f.exclusiveLock = true;
  return true;
}

void Engine::Opened(const std::string& name) {
  if (const auto loc = ServerLocationFor(name); loc && loc->refusal.isEmpty()) WriteMarker(fs::path(name), loc->relativeName);
}

int16_t Engine::OpenShared(Server& s, const std::string& schemaName, const std::string& relative, bool exclusive,
                           const fs::path& local, std::shared_ptr<SharedFile>& out) {
  Params p;
  p.Bytes(schemaName);
  Result ns = Query(s, "SELECT oid::int8 FROM pg_namespace WHERE nspname=convert_from($1, 'UTF8')", p);
  if (ns.Rows() == 0) {
    // Not on the server. A file of another kind at the local name is refused as the SQLite
    // engine refuses it.
    std::error_code ec;
    if (fs::is_regular_file(local, ec) && !IsMarker(local)) return stNotRecordManagerFile;
    return stFileNotFound;
  }
  const uint32_t oid = static_cast<uint32_t>(ns.Int(0, 0));
  const int64_t openKey = LockKey(kOpenLock, oid);
  if (exclusive) {
    if (!TryAdvisory(s, "pg_try_advisory_lock", openKey)) return stFileLocked;
  } else {
    const auto until = Clock::now() + kOpenWait;
    while (!TryAdvisory(s, "pg_try_advisory_lock_shared", openKey)) {
      if (Clock::now() >= until) return stFileLocked;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  auto f = std::make_shared<SharedFile>();
  f->server = &s;
  f->name = local.string();
  f->relative = relative;
  f->schema = QuoteIdent(schemaName);
  f->oid = oid;  // from here on the shared file releases the open lock when it ends
  f->exclusiveLock = exclusive;
  f->keysDirty = false;
  Params none;
  Result meta(nullptr);
  try {
    meta = Query(s, "SELECT name, record_length, page_size, file_flags, keys_version,"
                    " EXISTS (SELECT 1 FROM pg_attribute AS a JOIN pg_class AS c ON c.oid = a.attrelid"
                    " WHERE c.relnamespace=" + std::to_string(oid) + " AND c.relname='rm_keys'"
                    " AND a.attname='data' AND NOT a.attisdropped),"
                    " (SELECT count(*) FROM pg_class WHERE relnamespace=" + std::to_string(oid) +
                    " AND relkind='i' AND relname LIKE 'rm\\_keys\\_unique\\_%') FROM " + f->schema +
                        ".rm_file WHERE id=1 AND format='" + kFormat + "'",
                 none);
  } catch (const ServerError& e) {
    // A schema of that name without our tables is not a record-manager file.
    return e.status == stIoError ? int16_t{stNotRecordManagerFile} : e.status;
  }
  if (meta.Rows() != 1 || meta.Bytes(0, 0) != relative) return stNotRecordManagerFile;
  if (std::string problem = HeaderProblem(meta.Int(0, 1), meta.Int(0, 2), meta.Int(0, 3)); !problem.empty())
    Damaged(*f, problem);
  f->recordLength = static_cast<uint16_t>(meta.Int(0, 1));
  f->pageSize = static_cast<uint16_t>(meta.Int(0, 2));
  f->fileFlags = static_cast<uint16_t>(meta.Int(0, 3));
  f->keysVersion = meta.Int(0, 4);
  if (!meta.Bool(0, 5)) AddRecordsToKeys(*f);
  LoadKeys(*f);
  ProvideFunctions(*f);
  if (meta.Int(0, 6) != UniqueKeyCount(f->keys)) MatchUniqueIndexes(*f);
  out = std::move(f);
  return stOk;
}

void Engine::BlockClosing(Block& block) {
  Handle& h = AsHandle(block);
  h.ahead.reset();
  if (FileOf(h).server->prefetchFor == &h) Drain(*FileOf(h).server);
}

// The exclusive open lock becomes a shared one.
void Engine::ExclusiveOpenEnded(File& file) {
  SharedFile& f = FileOf(file);
  if (!f.server->conn) return;
  try {
    TryAdvisory(*f.server, "pg_try_advisory_lock_shared", LockKey(kOpenLock, f.oid));
    TryAdvisory(*f.server, "pg_advisory_unlock", LockKey(kOpenLock, f.oid));
    f.exclusiveLock = false;
  } catch (const ServerError&) {
  }
}

int16_t Engine::CreateFile(const Req& r, const std::string& name, const FileDefinition& def) {
  const auto loc = ServerLocationFor(name);
  if (!loc) return stCreateIoError;
  if (const int16_t refused = Refused(*loc)) return refused;
  // The local folder holds the file's marker: it must exist, as for a local file.
  const fs::path local(name);
  std::error_code ec;
  const fs::path parent = local.has_parent_path() ? local.parent_path() : fs::path(".");
  if (!fs::is_directory(parent, ec)) return stCreateIoError;
  // A file of another kind at the local name is never replaced (an earlier marker is no file).
  if (fs::exists(local, ec) && (!fs::is_regular_file(local, ec) || !IsMarker(local)))
    return r.keyNum == -1 ? int16_t{stFileExists} : int16_t{stNotRecordManagerFile};

  if (const int16_t unsettled = SettleFolderOf(*loc)) return unsettled;
  Server& s = ServerFor(loc->connection);
  Connect(s);
  if (const int16_t refused = RefusedOnceConnected(name)) return refused;
  const std::string schemaName = SchemaName(loc->relativeName);
  const std::string schema = QuoteIdent(schemaName);
  if (IsOpen(s.connection + '\n' + schemaName)) {
    if (r.keyNum == -1) return stFileExists;
    return stFileLocked;  // open here: kept
  }
  // Inside the client's transaction the create is a part of it (the server's transaction begins
  // with it when no file on that server has joined yet): rolled back, it leaves nothing.
  if (transaction_ && transactionFailed_ == stOk && !s.inTransaction) {
    Exec(s, "BEGIN");
    s.inTransaction = true;
  }
  const bool nested = s.inTransaction;
  uint32_t replacedOid = 0;
  int16_t result = stOk;
  try {
    Exec(s, nested ? "SAVEPOINT rm_create" : "BEGIN");
    Params lockKey;
    lockKey.Int(LockKey(kCreateLock, static_cast<uint32_t>(Fnv64(schemaName))));
    Query(s, "SELECT pg_advisory_xact_lock($1)", lockKey);
    Params p;
    p.Bytes(schemaName);
    Result ns = Query(s, "SELECT oid::int8 FROM pg_namespace WHERE nspname=convert_from($1, 'UTF8')", p);
    if (ns.Rows() == 1) {
      const uint32_t oid = static_cast<uint32_t>(ns.Int(0, 0));
      Params q;
      q.Bytes(schema + ".rm_file");
      Result ours = Query(s, "SELECT to_regclass(convert_from($1, 'UTF8')) IS NOT NULL", q);
      if (r.keyNum == -1) {
        result = stFileExists;
      } else if (ours.Rows() != 1 || !ours.Bool(0, 0)) {
        result = stNotRecordManagerFile;  // never touched, never overwritten
      } else if (!TryAdvisory(s, "pg_try_advisory_lock", LockKey(kOpenLock, oid))) {
        result = stFileLocked;  // open on another workstation: kept
      } else {
        replacedOid = oid;
        Exec(s, "DROP SCHEMA " + schema + " CASCADE");
      }
    }
    if (result == stOk) {
      Exec(s, "CREATE SCHEMA " + schema + ";"
              "CREATE TABLE " + schema + ".rm_file(id int8 PRIMARY KEY CHECK(id=1), format text NOT NULL,"
              " name bytea NOT NULL, record_length int8 NOT NULL, page_size int8 NOT NULL, file_flags int8 NOT NULL,"
              " keys_version int8 NOT NULL);"
              "CREATE TABLE " + schema + ".rm_keyseg(keyno int8 NOT NULL, segno int8 NOT NULL, position int8 NOT NULL,"
              " length int8 NOT NULL, flags int8 NOT NULL, ext_type int8 NOT NULL, null_value int8 NOT NULL,"
              " PRIMARY KEY(keyno, segno));"
              "CREATE TABLE " + schema + ".rm_records(rid int8 GENERATED ALWAYS AS IDENTITY PRIMARY KEY,"
              " data bytea NOT NULL);"
              "CREATE TABLE " + schema + ".rm_keys(keyno int8 NOT NULL, k bytea NOT NULL, rid int8 NOT NULL,"
              " data bytea NOT NULL,"
              " PRIMARY KEY(keyno, k, rid));" + CreateIndexFunction(schema));
      std::string unique;
      for (const auto& k : def.keys)
        if (!k.Duplicates()) unique += CreateUniqueIndex(schema, k.number);
      if (!unique.empty()) Exec(s, unique);
      Params meta;
      meta.Bytes(loc->relativeName).Int(def.recordLength).Int(def.pageSize).Int(def.fileFlags);
      Query(s, "INSERT INTO " + schema + ".rm_file VALUES(1, '" + kFormat + "', $1, $2, $3, $4, 0)", meta);
      for (const auto& k : def.keys) {
        int64_t segNo = 0;
        for (const auto& seg : k.segments) {
          Params sp;
          sp.Int(k.number).Int(segNo++).Int(seg.position).Int(seg.length).Int(seg.flags).Int(seg.extType)
              .Int(seg.nullValue);
          Query(s, "INSERT INTO " + schema + ".rm_keyseg VALUES($1, $2, $3, $4, $5, $6, $7)", sp);
        }
      }
      // Filled: from here on its rows change only under the file's write lock, and the group
      // deletes them only through the file's functions.
      Exec(s, CreateWriteGuard(schema) + CreateRowFunctions(schema));
      Exec(s, nested ? "RELEASE rm_create" : "COMMIT");
    } else {
      Exec(s, nested ? "ROLLBACK TO rm_create; RELEASE rm_create" : "ROLLBACK");
    }
  } catch (const ServerError& e) {
    RawExec(s, nested ? "ROLLBACK TO rm_create; RELEASE rm_create" : "ROLLBACK");
    result = e.status == stPermission || e.status == stInactive ? e.status : int16_t{stCreateIoError};
    // A workstation's role may not create the tables of a file: the box says who can.
    if (result == stPermission)
      SetLastServerMessage(QStringLiteral("Auf dem Datenbankserver legt nur der Eigentümer der Datenbank Dateien an: "
                                          "der Verwalter muss die Datei \"%1\" einmal mit der Rolle des Eigentümers "
                                          "anlegen oder mit rmtoserver auf den Server kopieren "
                                          "(docs/several-workstations.md). %2")
                               .arg(QString::fromStdString(name), LastServerMessage()));
  }
  if (replacedOid) RawExec(s, "SELECT pg_advisory_unlock(" + std::to_string(LockKey(kOpenLock, replacedOid)) + ")");
  if (result == stOk) WriteMarker(local, loc->relativeName);
  return result;
}


// Before every operation: reads the notifications that came in; reads the key list again when
// another workstation changed it (or a transaction was rolled back).
void Engine::Refresh(File& file) {
  SharedFile& f = FileOf(file);
  Poll(*f.server, false);
  if (f.checkCopies) {
    f.checkCopies = false;
    Params none;
    Result r = Query(*f.server, "SELECT EXISTS (SELECT 1 FROM pg_attribute AS a JOIN pg_class AS c ON"
                                " c.oid = a.attrelid WHERE c.relnamespace=" + std::to_string(f.oid) +
                                " AND c.relname='rm_keys' AND a.attname='data' AND NOT a.attisdropped)",
                     none);
    if (r.Rows() == 1 && !r.Bool(0, 0)) AddRecordsToKeys(f);
  }
  if (f.keysDirty) CheckKeys(f);
}

// The transaction on the server ended: the files given their copies inside it see before their
// next operation whether the copies stayed (a commit) or went with a roll back.
void Engine::CheckCopiesAfterTransaction(Server& s) {
  for (auto& [id, weak] : files_) {
    auto f = weak.lock();
    if (!f || f->server != &s || !f->copiesInTransaction) continue;
    f->copiesInTransaction = false;
    f->checkCopies = true;
  }
}

// The start of a conversion of a file at its open, in a server transaction of its own (a
// savepoint inside the client's): the file's write lock, waited for up to what is left of the
// call's bound (a workstation's transaction that wrote the file holds it to its end).
std::string Engine::BeginConversion(SharedFile& f, const char* savepoint) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(ServerDeadline() - Clock::now()).count();
  const long long wait = std::max<long long>(100, left - 500);
  return (f.server->inTransaction ? std::string("SAVEPOINT ") + savepoint + ";" : std::string("BEGIN;")) +
         " SET LOCAL lock_timeout = " + std::to_string(wait) + "; SELECT pg_advisory_xact_lock(" +
         std::to_string(LockKey(kWriteLock, f.oid)) + ");";
}

// The end of it: committed, or (`undo`) rolled back. Inside the client's transaction the lock
// wait of the engine's own writes holds again.
std::string Engine::EndConversion(SharedFile& f, const char* savepoint, bool undo) {
  if (!f.server->inTransaction) return undo ? "ROLLBACK" : "COMMIT";
  const std::string sp(savepoint);
  return (undo ? "ROLLBACK TO " + sp + "; RELEASE " + sp : "RELEASE " + sp) + "; SET LOCAL lock_timeout='" +
         kLockTimeoutSetting + "'";
}

// A conversion that did not get the file's write lock within the bound (a workstation's
// transaction holds it): the open answers that the file is locked, with a message saying so; the
// next open converts it.
void ConversionWaits(SharedFile& f, const ServerError& e) {
  if (e.status != stFileLocked) return;
  SetLastServerMessage(QStringLiteral("Die Datei %1 wird gerade von einem Arbeitsplatz geschrieben. Sie wird beim "
                                      "Öffnen durch den Eigentümer auf den Stand dieser Programmversion gebracht; "
                                      "das wartet auf das nächste Öffnen. Öffnen Sie die Datei erneut, wenn die "
                                      "Arbeitsplätze ihre Änderungen abgeschlossen haben.")
                           .arg(QString::fromLocal8Bit(f.name.c_str())));
  throw e;
}

// A file made before every key entry carried its record gets the copies (under the file's
// write lock, once: the column's absence is checked again under the lock).
void Engine::AddRecordsToKeys(SharedFile& f) {
  Server& s = *f.server;
  const bool nested = s.inTransaction;
  try {
    Exec(s, BeginConversion(f, "rm_upgrade") +
                " ALTER TABLE " + f.schema + ".rm_keys ADD COLUMN IF NOT EXISTS data bytea;"
                " UPDATE " + f.schema + ".rm_keys AS x SET data=r.data FROM " + f.schema +
                ".rm_records AS r WHERE r.rid=x.rid AND x.data IS NULL;"
                " ALTER TABLE " + f.schema + ".rm_keys ALTER COLUMN data SET NOT NULL;" +
                EndConversion(f, "rm_upgrade", false));
    if (nested) f.copiesInTransaction = true;
  } catch (const ServerError& e) {
    RawExec(s, EndConversion(f, "rm_upgrade", true));
    ConversionWaits(f, e);
    throw;
  }
}

// A file made before unique keys had unique indexes on the server gets them at its first open,
// under the file's write lock: the indexes of the unique keys are made, others of that name
// dropped. A role that may not change the file's tables (a workstation's) leaves that to the
// owner's open. A value stored twice past the record manager (while the index was missing) keeps
// its key's index from being made: the others are made, the file opens (the engine checks the
// key's values itself), and the open reports the value's records by their addresses in the
// engine's message and the program's log. A workstation's write lock held past the bound: the
// open answers that the file is locked, and says that the conversion waits (ConversionWaits).
void Engine::MatchUniqueIndexes(SharedFile& f) {
  Server& s = *f.server;
  Params none;
  Result owner = Query(s, "SELECT pg_has_role(c.relowner, 'USAGE') FROM pg_class AS c WHERE c.relnamespace=" +
                              std::to_string(f.oid) + " AND c.relname='rm_keys'", none);
  if (owner.Rows() != 1 || !owner.Bool(0, 0)) return;
  QStringList twice;
  try {
    Exec(s, BeginConversion(f, "rm_upgrade"));
    Result have = Query(s, "SELECT relname FROM pg_class WHERE relnamespace=" + std::to_string(f.oid) +
                               " AND relkind='i' AND relname LIKE 'rm\\_keys\\_unique\\_%'", none);
    std::string sql;
    std::set<std::string> present;
    for (int i = 0; i < have.Rows(); ++i) {
      const std::string name = have.Text(i, 0);
      const auto k = f.keys.find(static_cast<uint8_t>(std::atoi(name.c_str() + std::strlen(kUniqueIndexPrefix))));
      if (k == f.keys.end() || k->second.Duplicates() || UniqueIndexName(k->first) != name)
        sql += "DROP INDEX " + f.schema + "." + QuoteIdent(name) + ";";
      else
        present.insert(name);
    }
    for (const auto& [no, k] : f.keys) {
      if (k.Duplicates() || present.count(UniqueIndexName(no))) continue;
      Params key;
      key.Int(no);
      Result dup = Query(s, "SELECT string_agg(rid::text, ', ' ORDER BY rid) FROM (SELECT rid, count(*) OVER"
                            " (PARTITION BY k) AS n FROM " + f.schema + ".rm_keys WHERE keyno=$1) AS x WHERE n > 1",
                         key);
      if (dup.Rows() == 1 && !dup.Null(0, 0))
        twice << QStringLiteral("Schlüssel %1: Datensätze %2").arg(no).arg(QString::fromStdString(dup.Text(0, 0)));
      else
        sql += CreateUniqueIndex(f.schema, no);
    }
    Exec(s, sql + EndConversion(f, "rm_upgrade", false));
  } catch (const ServerError& e) {
    RawExec(s, EndConversion(f, "rm_upgrade", true));
    if (!s.conn || PQstatus(s.conn) != CONNECTION_OK) throw;
    ConversionWaits(f, e);
    return;
  }
  if (twice.isEmpty()) return;
  const QString message =
      QStringLiteral("Die Datei %1 enthält einen Wert eines eindeutigen Schlüssels mehrfach (%2). Der eindeutige "
                     "Index des Datenbankservers kann erst wieder angelegt werden, wenn die doppelten Datensätze "
                     "berichtigt oder gelöscht sind; bis dahin prüft das Programm die Eindeutigkeit selbst.")
          .arg(QString::fromLocal8Bit(f.name.c_str()), twice.join(QStringLiteral("; ")));
  SetLastServerMessage(message);
  qWarning().noquote() << message;
}

void Engine::LoadKeys(File& file) {
  SharedFile& f = FileOf(file);
  Params none;
  Result r = Query(*f.server,
                   "SELECT keyno, position, length, flags, ext_type, null_value FROM " + f.schema +
                       ".rm_keyseg ORDER BY keyno, segno",
                   none);
  std::vector<StoredSegment> rows;
  for (int i = 0; i < r.Rows(); ++i)
    rows.push_back({r.Int(i, 0), r.Int(i, 1), r.Int(i, 2), r.Int(i, 3), r.Int(i, 4), r.Int(i, 5)});
  SetStoredKeys(f, rows);
}

// Reads the key list again when its version changed. Blocks positioned on a key that is gone
// or now defined otherwise lose their position on it.
void Engine::CheckKeys(File& file) {
  SharedFile& f = FileOf(file);
  Params none;
  Result r = Run(f, sKeysVersion, none);
  KeysAt(f, r.Rows() ? r.Int(0, 0) : -1);
}

// The key list at `version` of the file's key version: read again when it changed.
void Engine::KeysAt(SharedFile& f, int64_t version) {
  f.keysDirty = false;
  if (version == f.keysVersion) return;
  const std::map<uint8_t, KeyDef> old = std::move(f.keys);
  f.known.clear();
  LoadKeys(f);
  // The owner's open that gives an older file its row functions raises the key version too: a
  // workstation that opened it before sees them under the write lock before its next write.
  if (!f.rowFunctions) CheckRowFunctions(f);
  f.keysVersion = version;
  Changed(f);
  LoseChangedKeyPositions(f, old);
}

}  // namespace platform::recordmanager::serverstore
