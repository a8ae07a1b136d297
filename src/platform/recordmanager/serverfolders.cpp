// Which folders keep their record-manager files on a database server (see serverfolders.h).
#include "platform/recordmanager/serverfolders.h"

#include <libpq-fe.h>
#include <sys/stat.h>

#include <filesystem>

#include "platform/recordmanager/serverconnect.h"
#include "platform/registry.h"

namespace platform::recordmanager {

const char* const kServerFoldersKey =
    "\\SOFTWARE\\Btrieve Technologies\\Microkernel Workstation Engine\\Version  6.15\\Server Folders";

namespace {

namespace fs = std::filesystem;

QString& LastMessage() {
  static QString m;
  return m;
}
uint64_t& MessageSerial() {
  static uint64_t serial = 0;
  return serial;
}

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

}  // namespace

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
  };
  std::vector<Configured> configured;
  for (const auto& [folder, connection] : ServerFolders()) {
    if (folder.isEmpty() || connection.trimmed().isEmpty()) continue;
    configured.push_back({IdentityOf(Normal(folder.toStdString())), connection.toStdString()});
  }
  if (configured.empty()) return std::nullopt;
  // The folders above the file, the nearest first: the nearest configured folder keeps it. The
  // file's name below that folder is taken as given (the folder itself is no file in it).
  fs::path relative = file.filename();
  for (fs::path folder = file.parent_path(); !relative.empty(); folder = folder.parent_path()) {
    const FolderIdentity here = IdentityOf(folder);
    for (const Configured& c : configured) {
      if (SameFolder(c.id, here)) return ServerLocation{c.id.text.string(), c.connection, relative.generic_string()};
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
      if (message) *message = QStringLiteral("Die Einstellungen können nicht geschrieben werden.");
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
                  : QStringLiteral("%1: %2").arg(ServerName(c), ConnectFailure(c));
  }
  PQfinish(c);
  return ok;
}

QString LastServerMessage() { return LastMessage(); }
void SetLastServerMessage(const QString& message) {
  LastMessage() = message;
  ++MessageSerial();
}
uint64_t ServerMessageSerial() { return MessageSerial(); }

}  // namespace platform::recordmanager
