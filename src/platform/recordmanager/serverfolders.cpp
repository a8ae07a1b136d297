// Which folders keep their record-manager files on a database server (see serverfolders.h).
#include "platform/recordmanager/serverfolders.h"

#include <libpq-fe.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>

#include "platform/recordmanager/serverconnect.h"
#include "platform/registry.h"

namespace platform::recordmanager {

const char* const kServerFoldersKey =
    "\\SOFTWARE\\Btrieve Technologies\\Microkernel Workstation Engine\\Version  6.15\\Server Folders";

namespace {

namespace fs = std::filesystem;

// The absolute, lexically normal form of a path without a trailing separator.
fs::path Normal(const std::string& p) {
  std::error_code ec;
  fs::path a = fs::absolute(fs::path(p), ec);
  if (ec) a = fs::path(p);
  a = a.lexically_normal();
  if (a.has_parent_path() && a.filename().empty()) a = a.parent_path();
  return a;
}

// A folder as the system sees it: two names are the same folder when they reach the same
// directory on the disk (through a symlink, a bind mount, or another spelling on a file system
// that ignores case); where a name reaches no directory, its normal text stands for it.
struct FolderIdentity {
  fs::path text;
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
};

FolderIdentity IdentityOf(const fs::path& normal) {
  FolderIdentity id{normal};
  struct stat st {};
  if (stat(normal.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    id.exists = true;
    id.device = st.st_dev;
    id.inode = st.st_ino;
  }
  return id;
}

bool SameFolder(const FolderIdentity& a, const FolderIdentity& b) {
  if (a.exists && b.exists) return a.device == b.device && a.inode == b.inode;
  return a.text == b.text;
}

// Splits a libpq list ("a,b,c"); an empty text is one empty entry.
std::vector<std::string> SplitList(const std::string& list) {
  std::vector<std::string> out;
  size_t from = 0;
  while (true) {
    const size_t to = list.find(',', from);
    out.push_back(list.substr(from, to == std::string::npos ? std::string::npos : to - from));
    if (to == std::string::npos) break;
    from = to + 1;
  }
  return out;
}

std::string EnvOr(const char* name, const std::string& fallback) {
  const char* v = std::getenv(name);
  return v && *v ? v : fallback;
}

// Pairs of settings found to reach one database (NoteOneDatabase), with the database's name, and
// pairs seen to reach two (NoteOtherDatabases).
struct OneDatabase {
  std::mutex mutex;
  std::map<std::pair<std::string, std::string>, QString> pairs;
  std::set<std::pair<std::string, std::string>> others;
};
OneDatabase& Found() {
  static OneDatabase found;
  return found;
}

QString FoundOneDatabase(const std::string& a, const std::string& b) {
  OneDatabase& f = Found();
  const std::lock_guard<std::mutex> lock(f.mutex);
  auto it = f.pairs.find(a < b ? std::make_pair(a, b) : std::make_pair(b, a));
  return it == f.pairs.end() ? QString() : it->second;
}

bool FoundOtherDatabases(const std::string& a, const std::string& b) {
  OneDatabase& f = Found();
  const std::lock_guard<std::mutex> lock(f.mutex);
  return f.others.count(a < b ? std::make_pair(a, b) : std::make_pair(b, a)) > 0;
}

QString RefusalText(const QString& first, const QString& second, const QString& database) {
  return QStringLiteral("Die Ordner \"%1\" und \"%2\" sind derselben Datenbank %3 zugeordnet. Eine Datenbank "
                        "dient nur einem Ordner: die Dateien des Ordners \"%2\" werden nicht geöffnet und nicht "
                        "angelegt. Ordnen Sie jedem Ordner eine eigene Datenbank zu "
                        "(docs/several-workstations.md).")
      .arg(first, second, database);
}

// The refusal of the folder at `index` of `folders` (see SharedDatabaseRefusal): a folder before
// it names the same database in its setting, or its connection was found to reach the same one.
QString RefusalAmong(const std::vector<std::pair<QString, QString>>& folders, size_t index) {
  if (index >= folders.size()) return {};
  const std::vector<std::string> mine = DatabasesOf(folders[index].second);
  const std::string myConnection = folders[index].second.toStdString();
  for (size_t i = 0; i < index; ++i) {
    if (folders[i].first.isEmpty() || folders[i].second.trimmed().isEmpty()) continue;
    const std::string theirConnection = folders[i].second.toStdString();
    if (theirConnection == myConnection)
      return RefusalText(folders[i].first, folders[index].first, ConnectionForDisplay(folders[i].second));
    for (const std::string& db : DatabasesOf(folders[i].second)) {
      if (std::find(mine.begin(), mine.end(), db) == mine.end()) continue;
      return RefusalText(folders[i].first, folders[index].first, QString::fromStdString(db));
    }
    if (const QString db = FoundOneDatabase(theirConnection, myConnection); !db.isEmpty())
      return RefusalText(folders[i].first, folders[index].first, db);
  }
  return {};
}

// The folders before the one at `index` (stored order) that may reach its database and are not
// known yet to reach another (see FoldersToCheck); only asked of a folder that is not refused.
std::vector<std::pair<QString, std::string>> UnsettledAmong(const std::vector<std::pair<QString, QString>>& folders,
                                                            size_t index) {
  std::vector<std::pair<QString, std::string>> out;
  if (index >= folders.size()) return out;
  const std::string myConnection = folders[index].second.toStdString();
  std::string myName;
  for (size_t i = 0; i < index; ++i) {
    if (folders[i].first.isEmpty() || folders[i].second.trimmed().isEmpty()) continue;
    const std::string theirConnection = folders[i].second.toStdString();
    if (theirConnection == myConnection || FoundOtherDatabases(theirConnection, myConnection)) continue;
    if (myName.empty()) myName = DatabaseNameOf(folders[index].second);
    // A setting that cannot be read never connects (and this folder's own never does either).
    const std::string theirName = DatabaseNameOf(folders[i].second);
    if (myName.empty() || theirName.empty() || theirName != myName) continue;
    out.emplace_back(folders[i].first, theirConnection);
  }
  return out;
}

// The index of `folder` among `folders` (its stored or its normal name), or their number.
size_t IndexOf(const std::vector<std::pair<QString, QString>>& folders, const QString& folder) {
  const fs::path wanted = Normal(folder.toStdString());
  for (size_t i = 0; i < folders.size(); ++i)
    if (folders[i].first == folder || Normal(folders[i].first.toStdString()) == wanted) return i;
  return folders.size();
}

// Trailing and leading blanks cut (as libpq reads a service file's lines).
std::string Trimmed(const std::string& s) {
  const size_t from = s.find_first_not_of(" \t\r\n");
  if (from == std::string::npos) return {};
  return s.substr(from, s.find_last_not_of(" \t\r\n") - from + 1);
}

// The parameters of `service` in one service file; false when the file does not define it.
bool ReadService(const std::string& file, const std::string& service, std::map<std::string, std::string>& out) {
  std::ifstream in(file);
  if (!in) return false;
  bool inGroup = false, found = false;
  for (std::string line; std::getline(in, line);) {
    line = Trimmed(line);
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == '[') {
      if (inGroup) break;
      inGroup = line.size() >= 2 && line.back() == ']' && line.substr(1, line.size() - 2) == service;
      found = found || inGroup;
      continue;
    }
    if (!inGroup) continue;
    const size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    const std::string key = Trimmed(line.substr(0, eq));
    if (!out.count(key)) out[key] = line.substr(eq + 1);
  }
  return found;
}

}  // namespace

std::map<std::string, std::string> SettingParameters(const QString& setting, bool* readable) {
  std::map<std::string, std::string> out;
  PQconninfoOption* opts = PQconninfoParse(setting.toUtf8().constData(), nullptr);
  if (readable) *readable = opts != nullptr;
  if (!opts) return out;
  for (PQconninfoOption* o = opts; o->keyword; ++o)
    if (o->val && *o->val) out[o->keyword] = o->val;
  PQconninfoFree(opts);
  // libpq's order: the setting's service, else PGSERVICE; the user's file (PGSERVICEFILE, else
  // ~/.pg_service.conf), and only when that does not define the service, the system's
  // (PGSYSCONFDIR, else the folder Debian's libpq is built with). A parameter the setting names
  // itself holds.
  const std::string service = out.count("service") ? out["service"] : EnvOr("PGSERVICE", "");
  if (service.empty()) return out;
  std::string userFile = EnvOr("PGSERVICEFILE", "");
  if (userFile.empty()) {
    const passwd* pw = ::getpwuid(::geteuid());
    if (pw && pw->pw_dir) userFile = std::string(pw->pw_dir) + "/.pg_service.conf";
  }
  // A service defined nowhere: libpq refuses the setting, and nothing is known of it here.
  if ((userFile.empty() || !ReadService(userFile, service, out)) &&
      !ReadService(EnvOr("PGSYSCONFDIR", "/etc/postgresql-common") + "/pg_service.conf", service, out) && readable)
    *readable = false;
  return out;
}

namespace {

// The database a setting's parameters name: its own, else libpq's defaults (the environment, the
// database named as the user, the user named as the system's login).
std::string DatabaseName(std::map<std::string, std::string>& named) {
  std::string dbname = named["dbname"], user = named["user"];
  if (user.empty()) user = EnvOr("PGUSER", "");
  if (user.empty()) {
    const passwd* pw = ::getpwuid(::geteuid());
    user = pw && pw->pw_name ? pw->pw_name : "";
  }
  return dbname.empty() ? EnvOr("PGDATABASE", user) : dbname;
}

}  // namespace

std::string DatabaseNameOf(const QString& setting) {
  bool readable = false;
  std::map<std::string, std::string> named = SettingParameters(setting, &readable);
  return readable ? DatabaseName(named) : std::string();
}

std::vector<std::string> DatabasesOf(const QString& setting) {
  bool readable = false;
  std::map<std::string, std::string> named = SettingParameters(setting, &readable);
  if (!readable) return {};
  std::string host = named["host"], hostaddr = named["hostaddr"], port = named["port"];
  // libpq's defaults: the environment, then a socket in the system's folder, port 5432.
  if (host.empty() && hostaddr.empty()) host = EnvOr("PGHOST", "");
  if (hostaddr.empty()) hostaddr = EnvOr("PGHOSTADDR", "");
  if (port.empty()) port = EnvOr("PGPORT", "5432");
  const std::string dbname = DatabaseName(named);
  const std::vector<std::string> hosts = SplitList(host.empty() ? hostaddr : host);
  const std::vector<std::string> addrs = SplitList(hostaddr);
  const std::vector<std::string> ports = SplitList(port);
  std::vector<std::string> out;
  for (size_t i = 0; i < hosts.size(); ++i) {
    std::string h = hosts[i];
    // An address given beside a name is where the name is reached.
    if (!host.empty() && i < addrs.size() && !addrs[i].empty()) h = addrs[i];
    if (h.empty()) h = "/var/run/postgresql";
    if (h[0] == '/') {
      h = fs::path(h).lexically_normal().string();
      if (h.size() > 1 && h.back() == '/') h.pop_back();
      if (h == "/run/postgresql") h = "/var/run/postgresql";
    } else {
      std::transform(h.begin(), h.end(), h.begin(), [](unsigned char c) { return std::tolower(c); });
      if (h == "localhost" || h == "::1") h = "127.0.0.1";
    }
    const std::string p = ports.size() == 1 ? ports[0] : i < ports.size() ? ports[i] : "5432";
    out.push_back(h + ":" + (p.empty() ? std::string("5432") : p) + "/" + dbname);
  }
  return out;
}

void NoteOneDatabase(const std::string& a, const std::string& b, const QString& database) {
  if (a == b) return;
  OneDatabase& f = Found();
  const std::lock_guard<std::mutex> lock(f.mutex);
  f.pairs[a < b ? std::make_pair(a, b) : std::make_pair(b, a)] = database;
}

void NoteOtherDatabases(const std::string& a, const std::string& b) {
  if (a == b) return;
  OneDatabase& f = Found();
  const std::lock_guard<std::mutex> lock(f.mutex);
  f.others.insert(a < b ? std::make_pair(a, b) : std::make_pair(b, a));
}

void ForgetOtherDatabases() {
  OneDatabase& f = Found();
  const std::lock_guard<std::mutex> lock(f.mutex);
  f.others.clear();
}

QString SharedDatabaseRefusal(const QString& folder) {
  const auto folders = ServerFolders();
  return RefusalAmong(folders, IndexOf(folders, folder));
}

std::vector<std::pair<QString, std::string>> FoldersToCheck(const QString& folder) {
  const auto folders = ServerFolders();
  const size_t index = IndexOf(folders, folder);
  if (!RefusalAmong(folders, index).isEmpty()) return {};
  return UnsettledAmong(folders, index);
}

QString UnsettledText(const QString& earlier, const QString& folder, const QString& database) {
  return QStringLiteral("Ob die Ordner \"%1\" und \"%2\" derselben Datenbank %3 zugeordnet sind, ist nicht bekannt: "
                        "der Datenbankserver des Ordners \"%1\" antwortet nicht. Die Dateien des Ordners \"%2\" "
                        "werden erst geöffnet, wenn er antwortet (docs/several-workstations.md).")
      .arg(earlier, folder, database);
}

std::vector<std::pair<QString, QString>> ServerFolders() {
  std::vector<std::pair<QString, QString>> out;
  tRegistry reg(RegistryRoot::LocalMachine);
  if (!reg.OpenKeyReadOnly(QString::fromLatin1(kServerFoldersKey))) return out;
  for (const QString& name : reg.GetValueNames()) {
    try {
      out.emplace_back(name, reg.ReadString(name));
    } catch (const ERegistryException&) {
      // A value of another type is no server connection.
    }
  }
  return out;
}

std::optional<ServerLocation> ServerLocationFor(const std::string& fileName) {
  if (fileName.empty()) return std::nullopt;
  const fs::path file = Normal(fileName);
  struct Configured {
    FolderIdentity id;
    std::string connection;
    size_t index;  // in the stored order
  };
  std::vector<Configured> configured;
  const auto folders = ServerFolders();
  for (size_t i = 0; i < folders.size(); ++i) {
    const auto& [folder, connection] = folders[i];
    if (folder.isEmpty() || connection.trimmed().isEmpty()) continue;
    configured.push_back({IdentityOf(Normal(folder.toStdString())), connection.toStdString(), i});
  }
  if (configured.empty()) return std::nullopt;
  // The folders above the file, the nearest first: the nearest configured folder keeps it. The
  // file's name below that folder is taken as given (the folder itself is no file in it).
  fs::path relative = file.filename();
  for (fs::path folder = file.parent_path(); !relative.empty(); folder = folder.parent_path()) {
    const FolderIdentity here = IdentityOf(folder);
    for (const Configured& c : configured) {
      if (SameFolder(c.id, here)) {
        ServerLocation loc{c.id.text.string(), c.connection, relative.generic_string(),
                           RefusalAmong(folders, c.index), {}};
        if (loc.refusal.isEmpty()) loc.unsettled = UnsettledAmong(folders, c.index);
        return loc;
      }
    }
    if (folder == folder.parent_path()) break;
    relative = folder.filename() / relative;
  }
  return std::nullopt;
}

QString CheckConnectionParameters(const QString& connection) {
  char* err = nullptr;
  PQconninfoOption* opts = PQconninfoParse(connection.toUtf8().constData(), &err);
  if (!opts) {
    const QString why = err ? QString::fromUtf8(err).trimmed() : QStringLiteral("out of memory");
    PQfreemem(err);
    return why;
  }
  QString result;
  for (PQconninfoOption* o = opts; o->keyword; ++o) {
    if (qstrcmp(o->keyword, "password") == 0 && o->val && *o->val)
      result = QStringLiteral("Das Kennwort gehört nicht in die Einstellungen (Kennwortdatei ~/.pgpass verwenden).");
  }
  PQconninfoFree(opts);
  return result;
}

QString ConnectionForDisplay(const QString& connection) {
  PQconninfoOption* opts = PQconninfoParse(connection.toUtf8().constData(), nullptr);
  if (!opts) return connection;
  QStringList parts;
  for (PQconninfoOption* o = opts; o->keyword; ++o) {
    if (!o->val || !*o->val) continue;
    const bool secret = qstrcmp(o->keyword, "password") == 0;
    parts << QStringLiteral("%1=%2").arg(QString::fromUtf8(o->keyword),
                                         secret ? QStringLiteral("********") : QString::fromUtf8(o->val));
  }
  PQconninfoFree(opts);
  return parts.join(QLatin1Char(' '));
}

bool SetServerFolder(const QString& folder, const QString& connection, QString* message) {
  const QString why = CheckConnectionParameters(connection);
  if (!why.isEmpty()) {
    if (message) *message = why;
    return false;
  }
  tRegistry reg(RegistryRoot::LocalMachine);
  try {
    if (!reg.OpenKey(QString::fromLatin1(kServerFoldersKey), true)) {
      if (message)
        *message = reg.OpenFailure().isEmpty() ? QStringLiteral("Die Einstellungen können nicht geschrieben werden.")
                                               : reg.OpenFailure();
      return false;
    }
    reg.WriteString(QString::fromStdString(Normal(folder.toStdString()).string()), connection);
  } catch (const ERegistryException& e) {
    if (message) *message = e.Message();
    return false;
  }
  return true;
}

void RemoveServerFolder(const QString& folder) {
  tRegistry reg(RegistryRoot::LocalMachine);
  try {
    if (!reg.OpenKey(QString::fromLatin1(kServerFoldersKey), false)) return;
    if (!reg.DeleteValue(folder)) reg.DeleteValue(QString::fromStdString(Normal(folder.toStdString()).string()));
  } catch (const ERegistryException&) {
  }
}

bool TestServerConnection(const QString& connection, QString* message) {
  const QString why = CheckConnectionParameters(connection);
  if (!why.isEmpty()) {
    if (message) *message = why;
    return false;
  }
  // Connected as the engine connects (its TLS default, its bounds), so the test says what the
  // engine will meet.
  ServerCallBound bound;
  PGconn* c = ConnectToServer(connection.toStdString());
  const bool ok = c && PQstatus(c) == CONNECTION_OK;
  if (message) {
    *message = ok ? QStringLiteral("Verbindung hergestellt (Server %1).").arg(QString::fromUtf8(PQparameterStatus(c, "server_version")))
                  : QStringLiteral("%1:%2").arg(ServerName(c), ConnectFailureAfterColon(c));
  }
  PQfinish(c);
  return ok;
}

}  // namespace platform::recordmanager
