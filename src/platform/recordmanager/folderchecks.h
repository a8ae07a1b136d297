#pragma once
// Where a record-manager file may lie, and what the program's start checks of the folders that
// keep such files.
//
// A SQLite file on a network file system (NFS, SMB/CIFS, sshfs and the like) is not safe: the
// locks and the shared memory of its write-ahead log do not work across the machines that mount
// it, so two workstations can corrupt it. Such a folder is kept on a database server instead
// (serverfolders.h); the record-manager call refuses to create or open a SQLite file there.

#include <QString>
#include <QStringList>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace platform::recordmanager {

// The kernel's name of the file system that holds `folder` ("ext4", "nfs4", "cifs",
// "fuse.sshfs", ...); empty when it cannot be found.
std::string FileSystemTypeOf(const std::string& folder);
// Replaces how the file-system type is found (for tests); an empty function restores statfs.
using FileSystemTypeProbe = std::function<std::string(const std::string& folder)>;
void SetFileSystemTypeProbe(FileSystemTypeProbe probe);

// Whether a file-system type name is one of a network file system.
bool IsNetworkFileSystemType(const std::string& type);

// The message for a SQLite record-manager file below `folder`, which lies on a network file
// system of kind `type`: names the folder and the way out.
QString NetworkFolderMessage(const QString& folder, const QString& type);

// For an open or create of the SQLite engine: the message when the file `fileName` lies on a
// network file system, else empty. The folder tested is the file's folder (or, when that is
// missing, the nearest folder above it that exists).
QString NetworkFolderRefusal(const std::string& fileName);

// The SQLite record-manager files below `folder` (up to four folders deep), sorted; companions
// and the markers of files on a server are no such files.
std::vector<std::filesystem::path> LocalRecordManagerFiles(const std::filesystem::path& folder);

// The start check's line for a program folder not set to a server while `onServer` (another of
// the program's folders) is: its files would stay on this workstation. It names the section where
// a line naming the folder stands in the settings file outside the server folders' section (a
// line appended to the file lands in its last section), if any.
QString LocalBesideServerMessage(const QString& folder, const QString& onServer);

// The program's start check of the folders that keep record-manager files: each folder set to
// a server must exist, hold no local record-manager file and have its database to itself
// (SharedDatabaseRefusal); each of `programFolders` (the
// program's folders with record-manager files) that is not set to a server must not lie on a
// network file system, must not be a folder set to a server spelt in another case, and is named
// when another of them is set to a server (LocalBesideServerMessage). One
// line per problem, each naming its folder; empty when all is well.
QStringList CheckRecordManagerFolders(const std::vector<std::string>& programFolders);

}  // namespace platform::recordmanager
