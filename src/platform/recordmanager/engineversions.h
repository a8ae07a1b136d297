#pragma once
// The libraries behind the two record-manager engines and their versions, as the program's
// information window names them.
#include <string>

namespace platform::recordmanager {

// "SQLite <version>" of the SQLite library in use (the embedded engine).
std::string SqliteLibraryVersion();
// "PostgreSQL-Client <major>.<minor>" of the libpq library in use (the server engine).
std::string ServerClientLibraryVersion();

}  // namespace platform::recordmanager
