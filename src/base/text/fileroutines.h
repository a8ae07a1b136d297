#pragma once
// File-system routines shared by the whole program: existence tests that do not trip over
// wildcards, the parent of a directory, a readable file size, environment variables with
// indirection, resolving a name against a folder, a recursive file search, and the backup
// copy made before a file is rewritten. Paths are the platform's ("/" separated); none of
// these routines changes the process's current directory.
#include <QString>
#include <cstdint>

bool FileExistsEx(const QString& path);
bool DirectoryExistsEx(const QString& path);
// Path with a "/" appended unless it already ends with a separator; "" gives "/".
QString AddBackslash(const QString& path);
QString GetParentDir(const QString& path);
// The file name of a path without its folders. A name taken over from Windows (one that starts
// with a drive, "C:Studie.nvo", or with a backslash) is cut after its last "/", backslash or
// drive colon; any other name is one of this system's own, absolute or relative, and is cut
// after its last "/" only: a backslash or colon in it is part of the file name
// ("Studien/Mess\ung.NVO" gives "Mess\ung.NVO").
QString FileNameWithoutFolder(const QString& path);
void FileSizeToStr(bool withUnit, QString& s, int64_t size);
// A file's size as the main window and the open dialog show it: whole kilobytes of 1024
// bytes, rounded up from a ten-thousandth of a kilobyte, and " KB" ("3761 KB").
QString FileSizeKBText(int64_t size);
// With expand, a value "%NAME%" is replaced by the value of NAME, again and again; a chain
// of names that refer to each other ends after 16 steps with the last value.
void GetEnvVar(const QString& name, bool expand, QString& value);
void ExpandFileNameIn(const QString& dir, const QString& fileName, QString& full);
bool FindFileInTree(QString& dir, const QString& fileName);
// As FindFileInTree, with the file name matched in each folder also without regard to case
// (as FindFileAnyCase matches it), and `dir` itself found as FindFileAnyCase finds folders:
// the full path of the file found, or empty.
QString FindFileInTreeAnyCase(const QString& dir, const QString& fileName);
// The file a fixed name stands for, as files copied from other systems name it: `path` (a
// folder and a file name) itself when an entry of exactly that name exists; else the file of
// that folder whose name equals the file name without regard to case (German upper case: a-z
// and the umlauts ä ö ü; ß and accented letters must match as they are), the first in
// code-point order when several do; else `path` unchanged, so that a file made new is
// created under the name given. Each folder of the path that does not exist as written is
// looked up the same way (folders only), so that "bilder/foto1.jpg" finds BILDER/FOTO1.JPG.
QString FindFileAnyCase(const QString& path);
// For a folder `dir` that does not exist: the existing folder that a folder of it matches only
// without regard to case (as FindFileAnyCase matches names), as it is spelt on the disk and
// ending in a separator: the whole of `dir` when it exists so, else the first folder of `dir`
// missing as written. Empty when `dir` exists or its first missing folder exists in no spelling.
QString FolderInOtherCase(const QString& dir);
// The companion of a data file (the data file's name with `suffix` appended, such as the
// ".idx" index file of a database), found like FindFileAnyCase so that a pair copied from
// another system stays a pair: `dataFile` + `suffix` itself when it exists; else the file of
// the folder whose name equals it without regard to case, preferring one whose data part is
// spelt exactly as `dataFile` (only the suffix differs in case) and never taking one whose
// data part is itself the exact name of another file of the folder (that file's own
// companion); the first in code-point order among equals; else `dataFile` + `suffix`.
QString FindCompanionAnyCase(const QString& dataFile, const QString& suffix);
// Copies NAME.EXT to NAME.~EXT (overwriting an older copy); true when the copy succeeded.
bool MakeBackupCopy(const QString& fileName);
QString BackupFileName(const QString& fileName);
