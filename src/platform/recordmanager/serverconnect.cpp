// How the engine connects to a database server (see serverconnect.h).
#include "platform/recordmanager/serverconnect.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <deque>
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

// The setting's own parameters (either form); empty when it cannot be read.
struct SettingParameters {
  std::string host, hostaddr, sslmode, options;
  bool readable = false;
};

SettingParameters Read(const std::string& setting) {
  SettingParameters p;
  PQconninfoOption* opts = PQconninfoParse(setting.c_str(), nullptr);
  if (!opts) return p;
  p.readable = true;
  for (PQconninfoOption* o = opts; o->keyword; ++o) {
    if (!o->val) continue;
    if (std::strcmp(o->keyword, "host") == 0) p.host = o->val;
    else if (std::strcmp(o->keyword, "hostaddr") == 0) p.hostaddr = o->val;
    else if (std::strcmp(o->keyword, "sslmode") == 0) p.sslmode = o->val;
    else if (std::strcmp(o->keyword, "options") == 0) p.options = o->val;
  }
  PQconninfoFree(opts);
  return p;
}

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

// A host entry names a Unix socket folder when it is a path (or an abstract socket name); an
// empty entry is the default, a socket on this system.
bool UsesTcp(const SettingParameters& p) {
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

std::string SslMode(const SettingParameters& p) { return p.sslmode.empty() ? Env("PGSSLMODE") : p.sslmode; }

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

ServerCallBound::~ServerCallBound() { --callDepth; }

std::chrono::steady_clock::time_point ServerDeadline() {
  return callDepth > 0 ? callDeadline : std::chrono::steady_clock::now() + ServerWaitBound();
}

PGconn* ConnectToServer(const std::string& setting) {
  const SettingParameters p = Read(setting);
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
  auto add = [&](const char* k, std::string v) {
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
  keys.push_back(nullptr);
  values.push_back(nullptr);
  // libpq's own connect_timeout holds for each address in turn (a host with two addresses waits
  // twice): the connection is made step by step here, up to one moment for all of it.
  const auto deadline = ServerDeadline();
  PGconn* c = PQconnectStartParams(keys.data(), values.data(), 1);
  if (!c || PQstatus(c) == CONNECTION_BAD) return c;
  PostgresPollingStatusType state = PGRES_POLLING_WRITING;
  while (state != PGRES_POLLING_OK && state != PGRES_POLLING_FAILED) {
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) return c;  // still under way: ConnectFailure says so
    pollfd p{PQsocket(c), static_cast<short>(state == PGRES_POLLING_READING ? POLLIN : POLLOUT), 0};
    const int n = p.fd < 0 ? 1 : ::poll(&p, 1, static_cast<int>(std::min<long long>(left, 60000)));
    if (n < 0 && errno != EINTR) break;
    if (n > 0) state = PQconnectPoll(c);
  }
  if (PQstatus(c) == CONNECTION_OK) PQsetnonblocking(c, 1);
  return c;
}

QString ConnectFailure(PGconn* c) {
  if (!c) return QStringLiteral("out of memory");
  QString said = QString::fromUtf8(PQerrorMessage(c)).trimmed();
  if (PQstatus(c) == CONNECTION_BAD) return said;
  // libpq names the address it is trying before it knows the outcome: that line says nothing.
  const qsizetype last = said.lastIndexOf(QLatin1Char('\n'));
  if (said.endsWith(QLatin1String("failed:"))) said = last < 0 ? QString() : said.left(last).trimmed();
  const QString none = QStringLiteral("keine Antwort in %1 s").arg(ServerWaitBound().count() / 1000.0);
  return said.isEmpty() ? none : none + QStringLiteral("; ") + said;
}

bool ConnectionUsesTcp(const QString& setting) {
  const SettingParameters p = Read(setting.toStdString());
  return p.readable && UsesTcp(p);
}

bool ConnectionUnencrypted(const QString& setting) {
  const SettingParameters p = Read(setting.toStdString());
  if (!p.readable || !UsesTcp(p)) return false;
  const std::string mode = SslMode(p);
  return mode == "disable" || mode == "allow" || mode == "prefer";
}

QString ServerName(PGconn* c) {
  auto text = [](const char* v) { return QString::fromUtf8(v ? v : ""); };
  return QStringLiteral("%1:%2/%3").arg(text(c ? PQhost(c) : nullptr), text(c ? PQport(c) : nullptr),
                                       text(c ? PQdb(c) : nullptr));
}

}  // namespace platform::recordmanager
