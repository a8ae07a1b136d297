#pragma once
// Moving a folder onto its database server: every local (SQLite) record-manager file below a
// folder that the settings set to a server is copied onto that server under the name the
// program uses for it, through the record-manager call only: the file's definition (record
// length, page size, flags, every key with its number, supplemental ones included) as stat
// gives it, then every record in the order of its record address (so duplicates keep their
// order), in one transaction per file.
//
// The local files are only read: each is copied (with its write-ahead log) into a private
// folder and opened there, so the original is never opened by the engine. Nothing is copied when
// one of the files already exists on the server. After each copy the two files are compared: the
// stat replies (record count, key definitions, unique-value counts) and, key by key, every
// record and key value in key order.
//
// The program itself keeps using a local file at the name of a file on the server (it answers
// status 30 there): the local files are moved out of the folder by hand afterwards.

#include <QString>
#include <QStringList>
#include <string>

namespace platform::recordmanager {

struct FolderCopy {
  bool ok = false;
  QStringList copied;  // the local files copied, each with its record count
  QStringList report;  // what went wrong (or, when all went well, what to do next)
};

// Copies the record-manager files below `folder` (set to a server in the settings) onto that
// server. The engine is reset before and after (every file this process has open is closed).
// `connection`, when not empty, replaces the folder's connection parameters (the same database
// reached as another role, say the owner); it may carry no password. A folder not set to a server
// is copied only with `connection`: it stands for the folder set to that server (a local copy of
// it), each file keeping its name below it.
FolderCopy CopyFolderToServer(const QString& folder, const QString& connection = {});

}  // namespace platform::recordmanager
