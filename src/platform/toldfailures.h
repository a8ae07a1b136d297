#pragma once
// The failed writes of settings files the user was told of in this run, so that each is told
// once: a later failure of the same file for the same reason is not told again. What a start
// told covers more: a folder no file can be made in covers every failed write of a file in it, a
// file that cannot be written over every failed write of that file, as long as that still holds.
// Main thread only.

#include <QString>

namespace platform {

void NoteFolderNotWritableTold(const QString& folder);
void NoteIniFileNotRewritableTold(const QString& fileName);
void NoteIniWriteFailureTold(const QString& fileName, const QString& reason);
bool IniWriteFailureTold(const QString& fileName, const QString& reason);
// A new run (the application object's start) has told nothing yet.
void ForgetToldIniWriteFailures();

}  // namespace platform
