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

// One record-manager call (held while it runs): every wait for a server inside it, connecting to
// each address of each server, each answer, ends by one moment, the bound after the call began.
class ServerCallBound {
 public:
  ServerCallBound();
  // A part of a call (or a call) that needs no whole bound: its waits end `within` from now at
  // the latest (the call's moment holds when it comes first); the call's moment comes back after.
  explicit ServerCallBound(std::chrono::milliseconds within);
  ~ServerCallBound();
  ServerCallBound(const ServerCallBound&) = delete;
  ServerCallBound& operator=(const ServerCallBound&) = delete;

 private:
  std::chrono::steady_clock::time_point outer_;
  bool shortened_ = false;
};
// When the present wait for a server ends: the call's moment, or the bound from now outside a
// call.
std::chrono::steady_clock::time_point ServerDeadline();

// Connects with the engine's parameters beside the setting, waiting until ServerDeadline() at
// most, whatever the number of hosts and addresses: each address is a try of its own, the next
// begun beside it when one has not answered within its share of the bound (3 s at most), so an
// address that takes the connection and never answers does not keep a later one from being
// reached. The connection is returned even when it
// failed (PQstatus says so); null only when there is no memory. A connection made is in
// nonblocking mode: what it sends is sent by the caller's bounded waits.
PGconn* ConnectToServer(const std::string& setting);

// Why a connection that ConnectToServer returned is not made: libpq's and the server's words, or
// that the server did not answer in time. For a setting of several addresses (a host list, a
// name with several addresses), one line per address, each beginning with the address it is
// about ("host:port: ...", a name at one of its addresses "name (address):port: ...").
QString ConnectFailure(PGconn* c);
// The same as it follows a colon in a message: after a blank; several addresses' lines from the
// next line on.
QString ConnectFailureAfterColon(PGconn* c);

// The server a connection (made or failed) names: "host:port/database"; for one that failed on
// several addresses, the setting's list ("host:port,host:port/database").
QString ServerName(PGconn* c);

}  // namespace platform::recordmanager
