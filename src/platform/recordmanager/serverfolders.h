#pragma once
// Which folders keep their record-manager files on a database server. The settings key
// kServerFoldersKey (beside the engine's settings key, in the per-user key file) holds one
// text value per folder: its name is the folder, its value the server connection in either of
// libpq's forms, "keyword=value" (host or socket folder, port, dbname, user, ...) or URI
// ("postgresql://user@host:port/dbname?sslmode=..."; see serverconnect.h). A password is never
// kept there: libpq takes it from the user's password file (~/.pgpass) or service file.

#include <QString>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform::recordmanager {

extern const char* const kServerFoldersKey;

struct ServerLocation {
  std::string folder;        // the configured folder, normalised
  std::string connection;    // libpq connection parameters
  std::string relativeName;  // the file's path relative to the folder ('/' separated)
  // Not empty when the folder may not use its database (see SharedDatabaseRefusal): the message.
  QString refusal;
};

// The server that keeps the file `fileName` (the longest configured folder that contains it),
// or nothing for a file kept locally.
std::optional<ServerLocation> ServerLocationFor(const std::string& fileName);

// Every configured folder with its connection, in stored order.
std::vector<std::pair<QString, QString>> ServerFolders();

// One database serves one folder: two folders set to one database would reach each other's files
// of the same relative name (both "share.dat"), and each start would write the markers of every
// file of the database into both. A setting names a database by its server (each host of its
// list, or socket folder, with its port) and the database's name, filled in with libpq's defaults
// and compared without regard to the case of host names. Of the folders whose settings name one
// database, the first in stored order keeps it; each later one is refused: its files are neither
// opened nor made, no markers are written into it, and the start's folder check names it. The
// message names both folders and the database; empty when `folder` (as configured) is not refused.
QString SharedDatabaseRefusal(const QString& folder);
// The databases a setting names, one "host:port/database" per host of its list; empty when the
// setting cannot be read.
std::vector<std::string> DatabasesOf(const QString& setting);
// Points `folder` at a server. False (and nothing written) when the parameters cannot be read
// or carry a password, or the key file cannot be written; `message` says why.
bool SetServerFolder(const QString& folder, const QString& connection, QString* message = nullptr);
void RemoveServerFolder(const QString& folder);

// Checks connection parameters: empty when usable, else the reason (unreadable, a password).
QString CheckConnectionParameters(const QString& connection);
// Whether the setting (either of libpq's forms) reaches its server over TCP, not over a Unix
// socket; and whether it then lets the session go unencrypted (sslmode disable, allow or prefer,
// by itself or by PGSSLMODE; the engine asks for TLS otherwise, see serverconnect.h).
bool ConnectionUsesTcp(const QString& setting);
bool ConnectionUnencrypted(const QString& setting);
// The parameters for display: a password (should one be there) replaced by "********".
QString ConnectionForDisplay(const QString& connection);
// Connects once: true, or false with the server's (or libpq's) message.
bool TestServerConnection(const QString& connection, QString* message);

}  // namespace platform::recordmanager
