#pragma once
// How the engine connects to a database server and how long it waits for one.
//
// A setting (the connection of a server folder) may be in either of libpq's forms, keywords
// ("host=db port=5432 dbname=talu") or URI ("postgresql://db/talu?sslmode=verify-full"); it is
// passed whole as the database name to be expanded. The engine's own parameters go beside it,
// never into its text; a parameter the setting names itself holds:
//  - over TCP, TLS is asked for (sslmode=require) unless the setting or PGSSLMODE says otherwise;
//  - TCP keepalives and a TCP user timeout find a lost network;
//  - connect_timeout, and the server's statement_timeout, are the wait bound;
//  - the session is named "talu/<process id>", so an administrator sees which workstation holds it.
// Every wait for a server's answer is bounded too (see serverconnection.cpp): a server that does
// not answer within the bound is given up, and the call answers that the record manager is
// inactive.

#include <libpq-fe.h>

#include <QString>
#include <chrono>
#include <string>

#include "platform/recordmanager/serverfolders.h"  // ConnectionUsesTcp, ConnectionUnencrypted

namespace platform::recordmanager {

// The bound of every wait for a server: connecting, each statement's answer. 20 s unless set.
std::chrono::milliseconds ServerWaitBound();
// Sets the bound (tests use a short one); zero or less restores the default.
void SetServerWaitBound(std::chrono::milliseconds bound);

// Connects with the engine's parameters beside the setting. The connection is returned even
// when it failed (PQstatus says so); null only when there is no memory.
PGconn* ConnectToServer(const std::string& setting);

// The server a connection (made or failed) names: "host:port/database".
QString ServerName(PGconn* c);

}  // namespace platform::recordmanager
