/*
 * Reads the linked SQLite and libpq versions at run time and formats them for display.
 */
#include "platform/recordmanager/engineversions.h"

#include <libpq-fe.h>
#include <sqlite3.h>

namespace platform::recordmanager {

std::string SqliteLibraryVersion() { return std::string("SQLite ") + sqlite3_libversion(); }

std::string ServerClientLibraryVersion() {
  // Since version 10 libpq counts major * 10000 + minor.
  const int v = PQlibVersion();
  // For example, 160002 becomes "PostgreSQL-Client 16.2".
  return "PostgreSQL-Client " + std::to_string(v / 10000) + "." + std::to_string(v % 10000);
}

}  // namespace platform::recordmanager
