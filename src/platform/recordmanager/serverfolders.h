#pragma once
// Which folders keep their record-manager files on a database server. The settings key
// kServerFoldersKey (beside the engine's settings key, in the per-user key file) holds one
// text value per folder: its name is the folder, its value the server connection in either of
// libpq's forms, "keyword=value" (host or socket folder, port, dbname, user, ...) or URI
// ("postgresql://user@host:port/dbname?sslmode=..."; see serverconnect.h). A password is never
// kept there: libpq takes it from the user's password file (~/.pgpass) or service file.

#include <QString>
#include <cstdint>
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
};

// The server that keeps the file `fileName` (the longest configured folder that contains it),
// or nothing for a file kept locally.
std::optional<ServerLocation> ServerLocationFor(const std::string& fileName);

// Every configured folder with its connection, in stored order.
std::vector<std::pair<QString, QString>> ServerFolders();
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

// The engine's message of its last failure that has one: a failed or lost server connection
// (names the server), a refused folder, a damaged file (names the file; status 2).
QString LastServerMessage();
void SetLastServerMessage(const QString& message);
// Raised by every SetLastServerMessage: whether a call gave a message of its own.
uint64_t ServerMessageSerial();

}  // namespace platform::recordmanager
