#pragma once
// Which folders keep their record-manager files on a database server. The settings key
// kServerFoldersKey (beside the engine's settings key, in the per-user key file) holds one
// text value per folder: its name is the folder, its value the server connection in either of
// libpq's forms, "keyword=value" (host or socket folder, port, dbname, user, ...) or URI
// ("postgresql://user@host:port/dbname?sslmode=..."; see serverconnect.h). A password is never
// kept there: libpq takes it from the user's password file (~/.pgpass) or service file.

#include <QString>
#include <map>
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
  // The folders before it (stored order) whose database may be its own and is not known to be
  // another yet (see FoldersToCheck): folder and connection. Empty (nothing to ask) in the usual
  // case.
  std::vector<std::pair<QString, std::string>> unsettled;
};

// The server that keeps the file `fileName` (the longest configured folder that contains it),
// or nothing for a file kept locally.
std::optional<ServerLocation> ServerLocationFor(const std::string& fileName);

// Every configured folder with its connection, in stored order.
std::vector<std::pair<QString, QString>> ServerFolders();

// One database serves one folder: two folders set to one database would reach each other's files
// of the same relative name (both "share.dat"), and each start would write the markers of every
// file of the database into both. Whether two settings reach one database is decided by what the
// database is: each connection of the engine marks its session with a lock of its own, and a
// connection that finds the mark of another connection of this program in its database (the
// engine's start connects every server, in stored order) notes the two settings as one database
// (NoteOneDatabase), however they are spelt (another name or address of the server, a socket
// folder by a link, a service file); a folder whose database may be an earlier folder's is asked
// before its first file is opened, however reachable the servers were at the start (FoldersToCheck).
// Before any connection, settings that name the same server and
// database by their words (DatabasesOf), or are the same text, count as one too. Of the folders
// of one database, the first in stored order keeps it; each later one is refused: its files are
// neither opened nor made, no markers are written into it, and the start's folder check names it.
// The message names both folders and the database; empty when `folder` (as configured) is not
// refused.
QString SharedDatabaseRefusal(const QString& folder);
// Notes that the settings `a` and `b` reach one database (`database`: its name for messages).
void NoteOneDatabase(const std::string& a, const std::string& b, const QString& database);
// Notes that the settings `a` and `b` were seen to reach two databases; ForgetOtherDatabases
// forgets all such notes (the engine's stop: its next start asks again).
void NoteOtherDatabases(const std::string& a, const std::string& b);
void ForgetOtherDatabases();
// A folder is checked against the folders before it in stored order before its first file is
// opened, however reachable their servers were at the start. Settings whose database names differ
// reach two databases (a server keeps one database by one name): nothing to ask. Settings naming
// a database of one name on servers written otherwise (another name or address of the server, a
// link to the socket folder, a service file) may reach one database: that is asked of the
// servers (their connections' marks, Engine::SettleFolder) once per pair and start. The folders
// of `folder` still to ask (empty when it is refused already, or nothing is to be asked).
std::vector<std::pair<QString, std::string>> FoldersToCheck(const QString& folder);
// The message of a folder that is not opened while a folder before it (`earlier`) could not be
// asked: its server does not answer, and both name the database `database`.
QString UnsettledText(const QString& earlier, const QString& folder, const QString& database);
// The name of the database a setting reaches (libpq's defaults applied); empty when the setting
// cannot be read.
std::string DatabaseNameOf(const QString& setting);
// The databases a setting names, one "host:port/database" per host of its list; empty when the
// setting cannot be read.
std::vector<std::string> DatabasesOf(const QString& setting);
// A setting's parameters as libpq reads them (keyword -> value, empty values left out): the
// setting's own, then for the rest those of its service (`service`, else PGSERVICE) in the
// user's service file (PGSERVICEFILE, else ~/.pg_service.conf) or, when that does not define it,
// the system's (PGSYSCONFDIR/pg_service.conf). `readable`: whether the setting could be read and
// its service (if it names one) is defined.
std::map<std::string, std::string> SettingParameters(const QString& setting, bool* readable = nullptr);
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
