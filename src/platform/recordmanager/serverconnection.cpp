// The server store: the connection and the session: connecting, a connection lost or inherited
// from the parent process, the end at the process's exit, statements sent and their failures,
// the others' notifications, advisory locks.
#include "platform/recordmanager/serverstore.h"

namespace platform::recordmanager::serverstore {

// The process id, kept up to date across fork() without a system call on every operation.
pid_t& CachedPid() {
  static pid_t pid = [] {
    ::pthread_atfork(nullptr, nullptr, [] { CachedPid() = ::getpid(); });
    return ::getpid();
  }();
  return pid;
}
pid_t CurrentPid() { return CachedPid(); }

// Whether a failed statement failed for the connection: it is broken, libpq gave up on it (its
// own errors carry no SQL state), or the server is shutting down or went away.
bool ConnectionFailed(PGconn* c, const PGresult* r) {
  if (!c || PQstatus(c) != CONNECTION_OK) return true;
  const char* state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
  if (!state) return true;
  const std::string s(state);
  return s.rfind("08", 0) == 0 || s.rfind("57P", 0) == 0;
}

// Frees the connection object of the process this one was forked from without a word to the
// server: libpq's goodbye (and a TLS close) on the shared socket would end the parent's session.
// An unconnected socket takes the socket's place here first (atomically, so no other thread can
// get that descriptor number meanwhile), so what libpq sends while closing goes nowhere.
void FreeParentsConnection(PGconn* c) {
  const int fd = PQsocket(c);
  if (fd < 0) {
    PQfinish(c);  // no socket: nothing is sent
    return;
  }
  const int standIn = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (standIn >= 0 && ::dup3(standIn, fd, O_CLOEXEC) == fd) {
    ::close(standIn);
    PQfinish(c);
    return;
  }
  // No descriptor to spare: the socket is closed and the object left as it is (a few kilobytes
  // rather than the parent's session).
  if (standIn >= 0) ::close(standIn);
  ::close(fd);
}

// ---------------------------------------------------------------------------------------
// Bounded waits. Each statement is sent and its answer awaited here rather than in libpq's own
// blocking calls, which wait without end for a server that stopped answering (a lost network
// the keepalives have not yet found, a stopped server process). A server that has not answered
// within the bound is cut off: the socket is shut down, so libpq meets a closed connection at
// once and every call on it fails as on a lost connection. The connection is in nonblocking mode
// (ConnectToServer): libpq keeps what the socket does not take at once, and the wait sends it, so
// a server that stopped reading holds up no write beyond the bound either. All waits of one call
// end by the call's one moment (ServerCallBound). (A cancel request is not sent: it
// waits on the server without a bound itself; the server's statement_timeout ends what runs
// there, and the session ends when the server reads the closed socket.)

// The message of a connection that ended, naming its server.
QString LostConnectionMessage(Server& s) {
  const QString server = ServerName(s.conn);
  if (s.cutOff)
    return QStringLiteral("Der Datenbankserver %1 antwortet nicht (seit %2 s); die Verbindung wurde aufgegeben.")
        .arg(server)
        .arg(ServerWaitBound().count() / 1000.0);
  return QStringLiteral("Die Verbindung zum Datenbankserver %1 ist abgebrochen: %2")
      .arg(server, QString::fromUtf8(s.conn ? PQerrorMessage(s.conn) : "").trimmed());
}

// Waits until the answer to what was sent is in (what libpq still holds to send is sent first),
// at most the bound; then the server is cut off. True when the answer (or a failure of the
// connection) is there.
bool AwaitAnswer(Server& s) {
  if (!s.conn || s.cutOff) return true;
  const auto deadline = ServerDeadline();
  for (;;) {
    const int unsent = PQflush(s.conn);  // 0: all sent, 1: more to send, -1: failed
    if (unsent < 0 || (unsent == 0 && !PQisBusy(s.conn))) return true;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) {
      ::shutdown(PQsocket(s.conn), SHUT_RDWR);
      s.cutOff = true;
      return false;
    }
    pollfd p{PQsocket(s.conn), static_cast<short>(POLLIN | (unsent ? POLLOUT : 0)), 0};
    const int n = ::poll(&p, 1, static_cast<int>(std::min<long long>(left, 60000)));
    if (n < 0 && errno != EINTR) return true;
    if (n > 0 && (p.revents & (POLLIN | POLLERR | POLLHUP)) && !PQconsumeInput(s.conn)) return true;
  }
}

PGresult* NextResult(Server& s) {
  AwaitAnswer(s);
  return PQgetResult(s.conn);
}

// The answer to a statement sent (`sent`: what the sending call returned), as libpq's blocking
// calls give it: the last result, or the first that leaves the connection in COPY.
PGresult* Answer(Server& s, int sent) {
  if (sent != 1) return nullptr;
  PGresult* last = nullptr;
  while (PGresult* r = NextResult(s)) {
    PQclear(last);
    last = r;
    const ExecStatusType st = PQresultStatus(r);
    if (st == PGRES_COPY_IN || st == PGRES_COPY_OUT || st == PGRES_COPY_BOTH || PQstatus(s.conn) == CONNECTION_BAD)
      break;
  }
  return last;
}

// Results nobody read are dropped before the next statement (as libpq's blocking calls do).
void DiscardResults(Server& s) {
  while (s.conn) {
    PGresult* r = NextResult(s);
    if (!r) return;
    const ExecStatusType st = PQresultStatus(r);
    PQclear(r);
    if (st == PGRES_COPY_IN || st == PGRES_COPY_OUT || st == PGRES_COPY_BOTH) return;
  }
}

// A statement whose result does not matter (rollbacks, releases on the way out).
void RawExec(Server& s, const std::string& sql) {
  if (!s.conn) return;
  Drain(s);
  DiscardResults(s);
  PQclear(Answer(s, PQsendQuery(s.conn, sql.c_str())));
}

void EndAtExit() { TheEngine().End(); }

// The engine's connections end when the process ends, in an exit handler registered once a
// connection stands. Exit handlers run in the reverse order of their registration, so it runs
// before the engine's static destructor and before the exit cleanup of the TLS library, which
// libpq sets up (and registers) while making its first TLS connection: closing a TLS connection
// after that cleanup would use freed state. Hence it is registered again after the first
// connection that uses TLS.
void EndConnectionsAtExit(bool tls) {
  static bool registered = false;
  static bool registeredAfterTls = false;
  if (registered && (registeredAfterTls || !tls)) return;
  if (std::atexit(EndAtExit) != 0) return;
  registered = true;
  registeredAfterTls = registeredAfterTls || tls;
}

// ---------------------------------------------------------------------------------------
// The server connection.

Server& Engine::ServerFor(const std::string& connection) {
  auto& s = servers_[connection];
  if (!s) {
    s = std::make_unique<Server>();
    s->connection = connection;
  }
  return *s;
}

// Connects when there is no connection. A new connection listens for the others' changes and
// takes the open locks of the files this process has open on it again.
void Engine::Connect(Server& s) {
  LeaveParentsConnection(s);
  if (s.conn && PQstatus(s.conn) == CONNECTION_OK) return;
  if (s.conn) {
    // Found broken (by a read that sent nothing) while the client's transaction had begun on it:
    // the transaction went with it, and the call that meets it says so. A new connection would
    // run the rest outside it (a commit there answers success for nothing). Outside a
    // transaction the connection is made again, and only a failure of that has a word to say (a
    // server restarted meanwhile is no failure of this call).
    const bool hadTransaction = s.inTransaction;
    const QString lost = LostConnectionMessage(s);
    LostConnection(s);
    if (hadTransaction) {
      SetLastServerMessage(lost);
      throw ServerError{stInactive};
    }
  }
  const QString why = CheckConnectionParameters(QString::fromStdString(s.connection));
  if (!why.isEmpty()) {
    SetLastServerMessage(why);
    throw ServerError{stInactive};
  }
  // A server that failed is tried again once per bound; the calls meanwhile answer at once. So
  // does a call whose bound is used up (by another server, say).
  const auto now = Clock::now();
  if (now < s.retryAt) {
    SetLastServerMessage(s.failure);
    throw ServerError{stInactive};
  }
  if (ServerDeadline() <= now) {
    SetLastServerMessage(QStringLiteral("Der Datenbankserver %1 wurde nicht mehr versucht: die Wartezeit dieses "
                                        "Aufrufs (%2 s) ist abgelaufen.")
                             .arg(ConnectionForDisplay(QString::fromStdString(s.connection)))
                             .arg(ServerWaitBound().count() / 1000.0));
    throw ServerError{stInactive};
  }
  PGconn* c = ConnectToServer(s.connection);
  if (!c || PQstatus(c) != CONNECTION_OK) {
    const QString message = QStringLiteral("Der Datenbankserver %1 ist nicht erreichbar:%2")
                                .arg(ServerName(c), ConnectFailureAfterColon(c));
    SetLastServerMessage(message);
    qWarning().noquote() << message;
    PQfinish(c);
    s.failure = message;
    s.retryAt = Clock::now() + ServerWaitBound();
    throw ServerError{stInactive};
  }
  s.retryAt = {};
  s.conn = c;
  s.pid = CurrentPid();
  EndConnectionsAtExit(PQsslInUse(c) != 0);
  s.generation++;
  s.prepared.clear();
  s.inTransaction = false;
  // Every statement here finds its rows through an index; a bitmap scan (chosen on statistics
  // not yet gathered for a file just filled) would read and sort the whole rest of a key for
  // every batch of a walk.
  std::string settings = "SET lock_timeout='";
  settings.append(kLockTimeoutSetting).append("'; SET client_min_messages=warning; SET enable_bitmapscan=off; LISTEN ");
  Exec(s, settings.append(kChannel));
  LearnDatabase(s);
  for (auto& [id, weak] : files_) {
    auto f = weak.lock();
    if (!f || f->server != &s) continue;
    TryAdvisory(s, f->exclusiveLock ? "pg_try_advisory_lock" : "pg_try_advisory_lock_shared",
                LockKey(kOpenLock, f->oid));
    f->keysDirty = true;
    Changed(*f);
  }
  if (!s.markersWritten) {
    s.markersWritten = true;
    WriteMarkersOf(s);
  }
}

// What the database is: the new session takes a mark of its own (a shared advisory lock on a
// random number, kept for the session's life) and looks in its database for the marks of this
// program's other connections (a mark is matched with the server process that holds it, so a
// mark of another program of the same number is not taken for one). One found: the two settings
// reach one database, however they are spelt (another name or address of the server, a link to
// the socket folder, a port written otherwise, a service file), and the later folder in stored
// order is refused it (serverfolders.h, SharedDatabaseRefusal). Nothing is written into the
// database, so any role may do it, and a database restored from a dump, in place or into a new
// database, is what it is.
void Engine::LearnDatabase(Server& s) {
  static std::mt19937 random{std::random_device{}()};
  // Never waited for: a number someone holds exclusively (by hand) is passed over.
  for (int tries = 0; tries < 8 && s.mark == 0; ++tries) {
    const uint32_t mark = static_cast<uint32_t>(random());
    if (mark == 0) continue;
    Result own = Exec(s, "SELECT pg_backend_pid(), pg_try_advisory_lock_shared(" +
                             std::to_string(LockKey(kSessionMark, mark)) + ")");
    if (own.Rows() != 1 || own.Text(0, 1) != "t") continue;
    s.mark = mark;
    s.backend = std::atoi(own.Text(0, 0).c_str());
  }
  if (s.mark == 0) return;
  std::vector<const Server*> others;
  for (const auto& [c, t] : servers_)
    if (t.get() != &s && t->conn && t->mark != 0 && t->pid == CurrentPid() && PQstatus(t->conn) == CONNECTION_OK)
      others.push_back(t.get());
  if (others.empty()) return;
  Result marks = Exec(s, "SELECT objid::int8, pid FROM pg_locks WHERE locktype='advisory' AND objsubid=1 AND classid=" +
                             std::to_string(kSessionMark) +
                             " AND database=(SELECT oid FROM pg_database WHERE datname=current_database())");
  for (int i = 0; i < marks.Rows(); ++i) {
    const uint32_t found = static_cast<uint32_t>(std::strtoull(marks.Text(i, 0).c_str(), nullptr, 10));
    const int holder = std::atoi(marks.Text(i, 1).c_str());
    for (const Server* t : others)
      if (t->mark == found && t->backend == holder) NoteOneDatabase(t->connection, s.connection, ServerName(s.conn));
  }
}

// The connection is gone (server stopped, network lost): its session locks and its transaction
// went with it. Record locks of this process end; a transaction in progress has failed.
void Engine::LostConnection(Server& s) {
  const bool hadTransaction = s.inTransaction;
  // A server given up for not answering is not tried again before a bound has passed.
  if (s.cutOff) {
    s.failure = LostConnectionMessage(s);
    s.retryAt = Clock::now() + ServerWaitBound();
  }
  s.Close();
  CheckCopiesAfterTransaction(s);
  for (auto& [id, weak] : files_) {
    auto f = weak.lock();
    if (!f || f->server != &s) continue;
    f->locks.clear();
    f->recordsWritten.clear();
    DropBatch(*f);
    f->inTransaction = false;
    f->keysDirty = true;
    Changed(*f);
  }
  if (hadTransaction && transaction_ && transactionFailed_ == stOk) transactionFailed_ = stInactive;
}

// In a process forked from the one that connected, the connection is the parent's: it is let go
// here without a word to the server (which would end the parent's session, see Server::Close)
// and the child connects anew when it needs the server.
void Engine::LeaveParentsConnection(Server& s) {
  if (!s.conn || s.pid == CurrentPid()) return;
  LostConnection(s);
}

Result Engine::Check(Server& s, PGresult* raw) {
  Result r(raw);
  const ExecStatusType st = raw ? PQresultStatus(raw) : PGRES_FATAL_ERROR;
  if (st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK) return r;
  int16_t status = StatusOf(raw);
  if (ConnectionFailed(s.conn, raw)) {
    SetLastServerMessage(LostConnectionMessage(s));
    LostConnection(s);
    status = stInactive;
  } else {
    // The server's own words (a full lock table, a refused right, ...) reach the caller's box.
    const char* primary = PQresultErrorField(raw, PG_DIAG_MESSAGE_PRIMARY);
    const QString text = QString::fromUtf8(primary ? primary : PQresultErrorMessage(raw)).trimmed();
    SetLastServerMessage(QStringLiteral("Der Datenbankserver %1 meldet: %2").arg(ServerName(s.conn), text));
  }
  throw ServerError{status};
}

// Sends a statement. A connection found broken before anything of a transaction was sent on it
// (a server restarted meanwhile) is made again and the statement sent once more: that loses
// nothing. Inside a transaction the failure is the caller's status.
template <class Send>
Result Engine::Attempt(Server& s, Send&& send) {
  Connect(s);
  DrainBeforeStatement(s);
  DiscardResults(s);
  const bool idle = PQtransactionStatus(s.conn) == PQTRANS_IDLE;
  PGresult* r = send();
  const ExecStatusType st = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
  // A server cut off for not answering is not asked again: that would wait once more.
  if (idle && !s.cutOff && st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK && ConnectionFailed(s.conn, r)) {
    PQclear(r);
    LostConnection(s);
    Connect(s);
    r = send();
  }
  return Check(s, r);
}

Result Engine::Exec(Server& s, const std::string& sql) {
  return Attempt(s, [&] { return Answer(s, PQsendQuery(s.conn, sql.c_str())); });
}

Result Engine::Query(Server& s, const std::string& sql, Params& p) {
  return Attempt(s, [&] {
    return Answer(s, PQsendQueryParams(s.conn, sql.c_str(), p.Count(), nullptr, p.Values(), p.Lengths(),
                                       p.Formats(), 1));
  });
}

Result Engine::Run(SharedFile& f, StatementId id, Params& p) {
  Server& s = *f.server;
  const std::string name = "rm" + std::to_string(f.oid) + "_" + std::to_string(id);
  return Attempt(s, [&]() -> PGresult* {
    if (!s.prepared.count(name)) {
      const StatementDef& d = kStatements[id];
      PGresult* prep = Answer(s, PQsendPrepare(s.conn, name.c_str(), WithSchema(d.sql, f.schema).c_str(),
                                               static_cast<int>(d.types.size()), d.types.data()));
      if (PQresultStatus(prep) != PGRES_COMMAND_OK) return prep;
      PQclear(prep);
      s.prepared.insert(name);
    }
    return Answer(s, PQsendQueryPrepared(s.conn, name.c_str(), p.Count(), p.Values(), p.Lengths(), p.Formats(), 1));
  });
}

// Reads the notifications that have arrived (no round trip): others' changes end read-ahead,
// a changed key list is read again before the next operation on the file.
void Engine::Poll(Server& s, bool read) {
  LeaveParentsConnection(s);
  if (!s.conn) return;
  // Reading the socket costs a system call: done at most every kPollInterval, and only where
  // nothing else would read it (the notifications come in with every statement's result).
  if (read) {
    const auto now = Clock::now();
    if (now - s.lastPoll >= kPollInterval) {
      s.lastPoll = now;
      if (!PQconsumeInput(s.conn)) return;  // a broken connection shows at the next statement
    }
  }
  const int self = PQbackendPID(s.conn);
  while (PGnotify* n = PQnotifies(s.conn)) {
    if (n->be_pid != self && n->extra && n->extra[0]) {
      const bool keys = n->extra[0] == 'k';
      const uint32_t oid = static_cast<uint32_t>(std::strtoul(n->extra + 1, nullptr, 10));
      for (auto& [id, weak] : files_) {
        auto f = weak.lock();
        if (!f || f->server != &s || f->oid != oid) continue;
        Changed(*f);
        if (keys) f->keysDirty = true;
      }
    }
    PQfreemem(n);
  }
}

bool Engine::TryAdvisory(Server& s, const char* function, int64_t key) {
  Params p;
  p.Int(key);
  Result r = Query(s, std::string("SELECT ") + function + "($1::int8)", p);
  return r.Rows() == 1 && r.Bool(0, 0);
}

// A record lock: a session-level advisory lock on (file, record address) as two 32-bit keys. A
// lock bias (`probe` false) takes it, and gives it back when the record is written in another
// session's open transaction (its row is locked there, see GuardRecord); `probe`: whether nobody
// else holds it, nothing taken.
bool Engine::TryRecordLock(SharedFile& f, int64_t rid, bool probe) {
  Params p;
  p.Int(static_cast<int32_t>(f.oid)).Int(static_cast<int32_t>(static_cast<uint32_t>(rid)));
  if (probe) {
    Result r = Query(*f.server,
                     "SELECT CASE WHEN pg_try_advisory_lock($1::int8::int4, $2::int8::int4) THEN"
                     " pg_advisory_unlock($1::int8::int4, $2::int8::int4) ELSE false END",
                     p);
    return r.Rows() == 1 && r.Bool(0, 0);
  }
  p.Int(rid);
  Result r = Run(f, sLockRecord, p);
  return r.Rows() == 1 && r.Bool(0, 0);
}

void Engine::UnlockRecord(SharedFile& f, int64_t rid) {
  if (!f.server->conn) return;
  Params p;
  p.Int(static_cast<int32_t>(f.oid)).Int(static_cast<int32_t>(static_cast<uint32_t>(rid)));
  Query(*f.server, "SELECT pg_advisory_unlock($1::int8::int4, $2::int8::int4)", p);
}

void ReleaseOpenLock(SharedFile& f) {
  Server& s = *f.server;
  if (!s.conn || PQstatus(s.conn) != CONNECTION_OK || f.oid == 0) return;
  // Nothing may escape a destructor; a failure leaves the lock to the end of the session.
  RawExec(s, std::string(f.exclusiveLock ? "SELECT pg_advisory_unlock(" : "SELECT pg_advisory_unlock_shared(") +
                 std::to_string(LockKey(kOpenLock, f.oid)) + ")");
}

// Whether the connection still stands, seen without a round trip (a closed socket shows at
// once): a call that sends nothing to the server still answers for a lost connection.
void Engine::CheckAlive(Server& s) {
  LeaveParentsConnection(s);
  if (s.conn) {
    const auto now = Clock::now();
    if (now - s.lastPoll < kPollInterval) return;
    s.lastPoll = now;
    // What came in is read until the socket has nothing more (a server shutting down sends a
    // warning before it closes the connection).
    bool alive = true;
    for (int i = 0; i < 8 && alive; ++i) {
      alive = PQconsumeInput(s.conn) && PQstatus(s.conn) == CONNECTION_OK;
      pollfd p{PQsocket(s.conn), POLLIN, 0};
      if (::poll(&p, 1, 0) <= 0) break;
    }
    if (alive) return;
    SetLastServerMessage(LostConnectionMessage(s));
  }
  LostConnection(s);
  throw ServerError{stInactive};
}
}  // namespace platform::recordmanager::serverstore
