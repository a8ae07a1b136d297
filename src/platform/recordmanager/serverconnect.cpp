// How the engine connects to a database server (see serverconnect.h).
#include "platform/recordmanager/serverconnect.h"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <QStringList>
#include <deque>
#include <map>
#include <set>
#include <vector>

namespace platform::recordmanager {

namespace {

constexpr std::chrono::milliseconds kDefaultWaitBound{20000};
std::atomic<long long> waitBoundMs{kDefaultWaitBound.count()};

// TCP keepalives: the first probe after this many idle seconds, then every few seconds; a peer
// that answers none of them is gone.
constexpr const char* kKeepalivesIdle = "10";
constexpr const char* kKeepalivesInterval = "3";
constexpr const char* kKeepalivesCount = "3";
// A way to the server (an address of a host) that has not answered after this long, or after its
// share of the bound, has the next one begun beside it.
constexpr std::chrono::seconds kNextWayAfter{3};

// The setting's parameters as libpq reads them (its service file's for those it does not name).
struct Parameters {
  std::string host, hostaddr, sslmode, options;
  std::map<std::string, std::string> all;
  bool readable = false;
};

Parameters Read(const std::string& setting) {
  Parameters p;
  p.all = SettingParameters(QString::fromStdString(setting), &p.readable);
  p.host = p.all["host"];
  p.hostaddr = p.all["hostaddr"];
  p.sslmode = p.all["sslmode"];
  p.options = p.all["options"];
  return p;
}

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

// A host entry names a Unix socket folder when it is a path (or an abstract socket name); an
// empty entry is the default, a socket on this system.
bool UsesTcp(const Parameters& p) {
  const std::string hostaddr = p.hostaddr.empty() ? Env("PGHOSTADDR") : p.hostaddr;
  if (!hostaddr.empty()) return true;
  const std::string hosts = p.host.empty() ? Env("PGHOST") : p.host;
  size_t from = 0;
  while (from <= hosts.size()) {
    size_t to = hosts.find(',', from);
    if (to == std::string::npos) to = hosts.size();
    const std::string h = hosts.substr(from, to - from);
    if (!h.empty() && h[0] != '/' && h[0] != '@') return true;
    from = to + 1;
  }
  return false;
}

std::string SslMode(const Parameters& p) { return p.sslmode.empty() ? Env("PGSSLMODE") : p.sslmode; }

}  // namespace

std::chrono::milliseconds ServerWaitBound() { return std::chrono::milliseconds(waitBoundMs.load()); }

void SetServerWaitBound(std::chrono::milliseconds bound) {
  waitBoundMs = bound.count() > 0 ? bound.count() : kDefaultWaitBound.count();
}

namespace {
// The calls in progress on this thread (nested: the outermost counts) and when the first began.
thread_local int callDepth = 0;
thread_local std::chrono::steady_clock::time_point callDeadline;
}  // namespace

ServerCallBound::ServerCallBound() {
  if (callDepth++ == 0) callDeadline = std::chrono::steady_clock::now() + ServerWaitBound();
}

ServerCallBound::ServerCallBound(std::chrono::milliseconds within) {
  const auto until = std::chrono::steady_clock::now() + std::min(within, ServerWaitBound());
  if (callDepth++ == 0) {
    callDeadline = until;
    return;
  }
  outer_ = callDeadline;
  shortened_ = true;
  callDeadline = std::min(callDeadline, until);
}

ServerCallBound::~ServerCallBound() {
  if (shortened_) callDeadline = outer_;
  --callDepth;
}

std::chrono::steady_clock::time_point ServerDeadline() {
  return callDepth > 0 ? callDeadline : std::chrono::steady_clock::now() + ServerWaitBound();
}

namespace {

// One way to the server: a host of the setting's list at one of its addresses (empty: as the
// setting says, for a socket folder or an address given).
struct Way {
  std::string host, hostaddr, port;
  bool own = false;  // host, hostaddr and port are set here, over the setting's
};

// The ways of a setting in the order libpq would try them: each host of its list, a name at each
// of its addresses (the name stays the host, so that TLS checks the certificate against it).
std::vector<Way> WaysOf(const std::string& setting) {
  const Parameters given = Read(setting);
  std::map<std::string, std::string> named = given.all;
  std::string host = named["host"], hostaddr = named["hostaddr"], port = named["port"];
  if (host.empty()) host = Env("PGHOST");
  if (hostaddr.empty()) hostaddr = Env("PGHOSTADDR");
  if (port.empty()) port = Env("PGPORT");
  auto split = [](const std::string& list) {
    std::vector<std::string> out;
    size_t from = 0;
    for (size_t to; (to = list.find(',', from)) != std::string::npos; from = to + 1) out.push_back(list.substr(from, to - from));
    out.push_back(list.substr(from));
    return out;
  };
  const std::vector<std::string> addrs = split(hostaddr), ports = split(port);
  // An address list alone stands for the hosts.
  const std::vector<std::string> hosts = host.empty() && !hostaddr.empty() ? std::vector<std::string>(addrs.size())
                                                                           : split(host);
  // Lists libpq would refuse, or a setting that names no host (the default socket): libpq
  // connects as the setting says.
  const size_t n = hosts.size();
  if (!given.readable || (host.empty() && hostaddr.empty()) || (!hostaddr.empty() && addrs.size() != n) ||
      (ports.size() != 1 && ports.size() != n))
    return {Way{}};
  std::vector<Way> ways;
  for (size_t i = 0; i < n; ++i) {
    const std::string h = hosts[i];
    const std::string p = ports.size() == 1 ? ports[0] : ports[i];
    const std::string given = hostaddr.empty() ? std::string() : addrs[i];
    if (!given.empty() || h.empty() || h[0] == '/' || h[0] == '@') {
      ways.push_back({h, given, p, true});
      continue;
    }
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(h.c_str(), nullptr, &hints, &found) != 0 || !found) {
      ways.push_back({h, "", p, true});  // libpq says why it cannot be found
      continue;
    }
    std::set<std::string> seen;
    for (addrinfo* a = found; a; a = a->ai_next) {
      char text[NI_MAXHOST];
      if (::getnameinfo(a->ai_addr, a->ai_addrlen, text, sizeof text, nullptr, 0, NI_NUMERICHOST) != 0) continue;
      if (seen.insert(text).second) ways.push_back({h, text, p, true});
    }
    ::freeaddrinfo(found);
    if (seen.empty()) ways.push_back({h, "", p, true});
  }
  return ways;
}

// Why the last connection that failed on this thread failed, address by address, in the order
// of the setting's list, each line naming its address (ConnectFailure gives it for that
// connection), and the list it was (ServerName).
struct FailedTries {
  PGconn* kept = nullptr;
  QStringList reasons;
  QString server;
};
thread_local FailedTries lastFailed;

// An address in a message: a port after it, so an IPv6 address goes in brackets.
QString Host(const std::string& h) {
  const QString text = QString::fromStdString(h);
  return h.find(':') != std::string::npos && h[0] != '/' ? u'[' + text + u']' : text;
}

// A way in a message: "host:port", a name at one of its addresses "name (address):port".
QString WayName(const Way& w) {
  const std::string port = w.port.empty() ? "5432" : w.port;
  QString at = w.host.empty() ? Host(w.hostaddr) : Host(w.host);
  if (!w.host.empty() && !w.hostaddr.empty() && w.hostaddr != w.host)
    at += QStringLiteral(" (%1)").arg(QString::fromStdString(w.hostaddr));
  return at + u':' + QString::fromStdString(port);
}

// The setting's list in a message: each host with its port, as given, then the database.
QString ListName(const std::vector<Way>& ways, const char* database) {
  QStringList hosts;
  for (const Way& w : ways) {
    const QString h = (w.host.empty() ? Host(w.hostaddr) : Host(w.host)) + u':' +
                      QString::fromStdString(w.port.empty() ? "5432" : w.port);
    if (hosts.isEmpty() || hosts.back() != h) hosts << h;
  }
  return hosts.join(u',') + u'/' + QString::fromUtf8(database ? database : "");
}

QString Reason(PGconn* c);

// One try under way.
struct Attempt {
  PGconn* conn = nullptr;
  PostgresPollingStatusType state = PGRES_POLLING_WRITING;
  bool done() const { return state == PGRES_POLLING_OK || state == PGRES_POLLING_FAILED; }
};

// Connects over the setting's ways, all by one moment. libpq's own connect_timeout holds for each
// address in turn, so one that takes the connection and never answers would spend the whole bound
// on its own: here each way is a connection of its own, the next begun when the one before failed
// or has not answered within its share of the bound (and at least kNextWayAfter is left for it
// otherwise), while those begun before go on. The first made is kept; the others are ended.
PGconn* ConnectEach(const std::string& setting, const std::vector<const char*>& keys,
                    const std::vector<const char*>& values) {
  const auto deadline = ServerDeadline();
  const std::vector<Way> ways = WaysOf(setting);
  const auto start = std::chrono::steady_clock::now();
  const auto share = std::min<std::chrono::steady_clock::duration>(
      kNextWayAfter, (deadline - start) / static_cast<long>(std::max<size_t>(ways.size(), 1)));
  std::vector<Attempt> tries;
  size_t next = 0;
  auto begin = [&]() {
    const Way& w = ways[next++];
    std::vector<const char*> k = keys, v = values;
    if (w.own) {
      for (const auto& [key, value] : {std::pair{"host", &w.host}, std::pair{"hostaddr", &w.hostaddr}, std::pair{"port", &w.port}}) {
        k.push_back(key);
        v.push_back(value->c_str());
      }
    }
    k.push_back(nullptr);
    v.push_back(nullptr);
    Attempt a;
    a.conn = PQconnectStartParams(k.data(), v.data(), 1);
    if (!a.conn || PQstatus(a.conn) == CONNECTION_BAD) a.state = PGRES_POLLING_FAILED;
    tries.push_back(a);
  };
  auto nextAt = start;
  PGconn* made = nullptr;
  while (!made) {
    const auto now = std::chrono::steady_clock::now();
    const bool running = std::any_of(tries.begin(), tries.end(), [](const Attempt& a) { return !a.done(); });
    if (next < ways.size() && (now >= nextAt || !running)) {
      begin();
      nextAt = std::chrono::steady_clock::now() + share;
      continue;
    }
    if (!running || now >= deadline) break;
    std::vector<pollfd> fds;
    std::vector<size_t> which;
    for (size_t i = 0; i < tries.size(); ++i) {
      if (tries[i].done()) continue;
      fds.push_back({PQsocket(tries[i].conn), static_cast<short>(tries[i].state == PGRES_POLLING_READING ? POLLIN : POLLOUT), 0});
      which.push_back(i);
    }
    auto until = deadline;
    if (next < ways.size()) until = std::min(until, nextAt);
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - now).count();
    const bool noSocket = std::any_of(fds.begin(), fds.end(), [](const pollfd& f) { return f.fd < 0; });
    const int n = noSocket ? 1 : ::poll(fds.data(), fds.size(), static_cast<int>(std::clamp<long long>(left, 0, 60000)));
    if (n < 0 && errno != EINTR) break;
    for (size_t j = 0; j < fds.size() && n > 0; ++j) {
      if (fds[j].fd >= 0 && fds[j].revents == 0) continue;
      Attempt& a = tries[which[j]];
      a.state = PQconnectPoll(a.conn);
      if (a.state == PGRES_POLLING_OK) {
        made = a.conn;
        break;
      }
    }
  }
  // The one kept: the one made; else one still under way (ConnectFailure then says the server did
  // not answer in time); else the last that failed, with libpq's words.
  PGconn* kept = made;
  if (!kept) {
    for (const Attempt& a : tries)
      if (!a.done()) {
        kept = a.conn;
        break;
      }
  }
  if (!kept && !tries.empty()) kept = tries.back().conn;
  // A connection not made on a list of addresses: the list, and each address's own reason (no
  // answer from one, a refused login on another, a name not found) on a line naming it, not only
  // the one kept. An address not begun before the bound ran out says so.
  lastFailed = {};
  if (!made && kept && ways.size() > 1) {
    lastFailed.kept = kept;
    lastFailed.server = ListName(ways, PQdb(kept));
    for (size_t i = 0; i < ways.size(); ++i)
      lastFailed.reasons << WayName(ways[i]) + QStringLiteral(": ") +
                                (i < tries.size() ? Reason(tries[i].conn).simplified()
                                                  : QStringLiteral("nicht mehr versucht (Wartezeit abgelaufen)"));
  }
  for (const Attempt& a : tries)
    if (a.conn != kept) PQfinish(a.conn);
  if (kept && PQstatus(kept) == CONNECTION_OK) PQsetnonblocking(kept, 1);
  return kept;
}

}  // namespace

PGconn* ConnectToServer(const std::string& setting) {
  const Parameters p = Read(setting);
  const long long boundMs = ServerWaitBound().count();
  // libpq counts whole seconds and takes at least 2.
  const std::string connectTimeout = std::to_string(std::max(2LL, (boundMs + 999) / 1000));
  const std::string userTimeout = std::to_string(boundMs);
  const std::string application = "talu/" + std::to_string(::getpid());
  // The server ends a statement that runs longer than the bound itself; a setting's (or the
  // environment's) options come after it, so one of their own holds.
  std::string options = "-c statement_timeout=" + std::to_string(boundMs);
  for (const std::string& more : {Env("PGOPTIONS"), p.options})
    if (!more.empty()) options += " " + more;

  // Keywords before "dbname" are the engine's defaults: the expanded setting, which comes after
  // them, overrides each one it names.
  std::deque<std::string> store;  // keeps each value where it was put
  std::vector<const char*> keys, values;
  // A parameter the setting's service names holds too (libpq takes a service's value only for a
  // parameter not given), so the engine's default is left out for it.
  auto add = [&](const char* k, std::string v) {
    if (std::strcmp(k, "dbname") != 0 && std::strcmp(k, "options") != 0 && p.all.count(k)) return;
    store.push_back(std::move(v));
    keys.push_back(k);
    values.push_back(store.back().c_str());
  };
  if (UsesTcp(p) && SslMode(p).empty()) add("sslmode", "require");
  add("connect_timeout", connectTimeout);
  add("keepalives", "1");
  add("keepalives_idle", kKeepalivesIdle);
  add("keepalives_interval", kKeepalivesInterval);
  add("keepalives_count", kKeepalivesCount);
  add("tcp_user_timeout", userTimeout);
  add("fallback_application_name", application);
  add("dbname", setting);
  add("options", options);
  return ConnectEach(setting, keys, values);
}

namespace {

// Why one try failed (or has not answered yet).
QString Reason(PGconn* c) {
  if (!c) return QStringLiteral("out of memory");
  QString said = QString::fromUtf8(PQerrorMessage(c)).trimmed();
  if (PQstatus(c) == CONNECTION_BAD) return said;
  // libpq names the address it is trying before it knows the outcome: that line says nothing.
  const qsizetype last = said.lastIndexOf(QLatin1Char('\n'));
  if (said.endsWith(QLatin1String("failed:"))) said = last < 0 ? QString() : said.left(last).trimmed();
  const QString none = QStringLiteral("keine Antwort in %1 s").arg(ServerWaitBound().count() / 1000.0);
  return said.isEmpty() ? none : none + QStringLiteral("; ") + said;
}

}  // namespace

QString ConnectFailure(PGconn* c) {
  if (c && c == lastFailed.kept && !lastFailed.reasons.isEmpty()) {
    QStringList unique;
    for (const QString& r : lastFailed.reasons)
      if (!unique.contains(r)) unique << r;
    return unique.join(QLatin1Char('\n'));
  }
  return Reason(c);
}

QString ConnectFailureAfterColon(PGconn* c) {
  const bool lines = c && c == lastFailed.kept && !lastFailed.reasons.isEmpty();
  return (lines ? QStringLiteral("\n") : QStringLiteral(" ")) + ConnectFailure(c);
}

bool ConnectionUsesTcp(const QString& setting) {
  const Parameters p = Read(setting.toStdString());
  return p.readable && UsesTcp(p);
}

bool ConnectionUnencrypted(const QString& setting) {
  const Parameters p = Read(setting.toStdString());
  if (!p.readable || !UsesTcp(p)) return false;
  const std::string mode = SslMode(p);
  return mode == "disable" || mode == "allow" || mode == "prefer";
}

QString ServerName(PGconn* c) {
  if (c && c == lastFailed.kept && !lastFailed.server.isEmpty()) return lastFailed.server;
  auto text = [](const char* v) { return QString::fromUtf8(v ? v : ""); };
  return QStringLiteral("%1:%2/%3").arg(text(c ? PQhost(c) : nullptr), text(c ? PQport(c) : nullptr),
                                       text(c ? PQdb(c) : nullptr));
}

}  // namespace platform::recordmanager
