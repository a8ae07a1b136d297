#!/usr/bin/env bash
# A private PostgreSQL server for the record-manager tests and the benchmark.
#
#   tools/pgtestserver.sh start <dir>   a fresh server: initdb into <dir>/data, listening on a Unix socket
#                                       in <dir>/socket and, with TLS only, on TCP at 127.0.0.1 (a free
#                                       port); prints the environment lines the tests read
#                                       (use: eval "$(tools/pgtestserver.sh start build/pgtest)")
#   tools/pgtestserver.sh stop <dir>    stops it (fast shutdown: sessions are ended, nothing committed is lost)
#   tools/pgtestserver.sh kill <dir>    stops it at once, as a crash would (immediate shutdown)
#   tools/pgtestserver.sh resume <dir>  starts the server of <dir> again on its existing data
#
# Run as root, the server runs as the `postgres` system user (PostgreSQL refuses to run as root).
# The database is `talu_test`, the role `postgres`, trusted on the socket.
#
# Roles as a site sets them up (docs/several-workstations.md):
# `talu_owner` (creates the files' tables), the group `talu_workstations` with row rights only
# on what the owner creates (SELECT and INSERT; the engine gives it UPDATE of the columns it
# changes when it makes a file's tables, and deletes through the file's functions), the workstation `talu_ws1` in that group and `talu_stranger` outside
# it; CONNECT is revoked from PUBLIC. Over TCP every connection must use TLS (hostssl); the
# server's certificate is made for the test by its own CA, whose certificate the environment
# line TALU_PGTEST_ROOTCERT names (TALU_PGTEST_TCP_PORT the port). Roles are trusted, as on the
# socket, but for `talu_password` (a workstation whose password is asked for over TCP, for the
# test of a refused password).
set -euo pipefail

cmd="${1:-}"
dir="${2:-}"
if [ -z "$cmd" ] || [ -z "$dir" ]; then
  echo "usage: $0 start|stop|kill|resume <dir>" >&2
  exit 2
fi
mkdir -p "$dir"
dir="$(cd "$dir" && pwd)"
# Run as root, the server's files must be reachable for the `postgres` user; when a parent
# folder of <dir> is closed to it (a build folder under /root), they go to a folder of their own
# under /tmp, whose name <dir>/location keeps.
home="$dir"
if [ -f "$dir/location" ]; then home="$(cat "$dir/location")"; fi
data="$home/data"
sock="$home/socket"
log="$home/server.log"
tls="$home/tls"

# TALU_PGTEST_BINDIR names the folder of the server's programs (initdb, pg_ctl, ...); else the newest
# of /usr/lib/postgresql/*/bin, else the one on the PATH.
bindir="${TALU_PGTEST_BINDIR:-}"
if [ -n "$bindir" ]; then
  if [ ! -x "$bindir/initdb" ]; then
    echo "pgtestserver: no PostgreSQL server in $bindir (TALU_PGTEST_BINDIR): $bindir/initdb is missing" >&2
    exit 1
  fi
else
  for d in $(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V -r); do
    if [ -x "$d/initdb" ]; then bindir="$d"; break; fi
  done
  if [ -z "$bindir" ] && command -v initdb >/dev/null 2>&1; then bindir="$(dirname "$(command -v initdb)")"; fi
fi
if [ -z "$bindir" ]; then
  echo "pgtestserver: no PostgreSQL server found (Debian: apt-get install postgresql-15)" >&2
  exit 1
fi

as_server() {
  if [ "$(id -u)" = 0 ]; then
    runuser -u postgres -- "$@"
  else
    "$@"
  fi
}

# max_wal_size as recommended for a server that takes bulk inserts (the default 1GB makes a
# checkpoint every few seconds while the record-manager benchmark fills its files).
start_server() {
  local port
  port="$(cat "$home/tcpport")"
  as_server "$bindir/pg_ctl" -D "$data" -l "$log" -w -t 60 \
    -o "-c listen_addresses='127.0.0.1' -k '$sock' -p $port -c max_connections=100 -c max_wal_size=4GB" \
    start >/dev/null || return 1
  # TCP needs a port of its own (several test servers run at once), the socket keeps the name
  # the tests use (port 5432): a link to the server's socket.
  if [ "$port" != 5432 ]; then ln -sfn ".s.PGSQL.$port" "$sock/.s.PGSQL.5432"; fi
}

# A free TCP port on 127.0.0.1.
free_port() {
  python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1]); s.close()'
}

# A CA and a server certificate for localhost / 127.0.0.1, made for this server only.
make_certificates() {
  mkdir -p "$tls"
  openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 30 -subj "/CN=talu test CA" \
    -keyout "$tls/root.key" -out "$tls/root.crt" 2>/dev/null
  openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -subj "/CN=localhost" \
    -keyout "$data/server.key" -out "$tls/server.csr" 2>/dev/null
  printf 'subjectAltName=DNS:localhost,IP:127.0.0.1\n' >"$tls/san.ext"
  openssl x509 -req -in "$tls/server.csr" -CA "$tls/root.crt" -CAkey "$tls/root.key" -CAcreateserial -days 30 \
    -extfile "$tls/san.ext" -out "$data/server.crt" 2>/dev/null
  chmod 600 "$data/server.key"
  chmod 644 "$tls/root.crt"
  if [ "$(id -u)" = 0 ]; then chown postgres: "$data/server.key" "$data/server.crt"; fi
  {
    echo "ssl = on"
    echo "ssl_cert_file = 'server.crt'"
    echo "ssl_key_file = 'server.key'"
  } >>"$data/postgresql.conf"
  # The socket is trusted; TCP only with TLS.
  cat >"$data/pg_hba.conf" <<'HBA'
local   all  all                 trust
hostssl all  talu_password  127.0.0.1/32  scram-sha-256
hostssl all  all  127.0.0.1/32   trust
host    all  all  127.0.0.1/32   reject
HBA
}

# The roles of a site (see the head of this script).
make_roles() {
  as_server "$bindir/psql" -h "$sock" -p "$(cat "$home/tcpport")" -U postgres -d talu_test -v ON_ERROR_STOP=1 -q <<'SQL'
CREATE ROLE talu_owner LOGIN;
CREATE ROLE talu_workstations NOLOGIN;
CREATE ROLE talu_ws1 LOGIN IN ROLE talu_workstations;
CREATE ROLE talu_stranger LOGIN;
CREATE ROLE talu_password LOGIN PASSWORD 'talu-test-only' IN ROLE talu_workstations;
REVOKE ALL ON DATABASE talu_test FROM PUBLIC;
GRANT CONNECT, TEMPORARY, CREATE ON DATABASE talu_test TO talu_owner;
GRANT CONNECT ON DATABASE talu_test TO talu_workstations;
ALTER DEFAULT PRIVILEGES FOR ROLE talu_owner GRANT USAGE ON SCHEMAS TO talu_workstations;
ALTER DEFAULT PRIVILEGES FOR ROLE talu_owner GRANT SELECT, INSERT ON TABLES TO talu_workstations;
ALTER DEFAULT PRIVILEGES FOR ROLE talu_owner GRANT USAGE ON SEQUENCES TO talu_workstations;
SQL
}

case "$cmd" in
  start)
    if [ -f "$data/postmaster.pid" ]; then
      as_server "$bindir/pg_ctl" -D "$data" -m immediate stop >/dev/null 2>&1 || true
    fi
    if [ "$home" != "$dir" ]; then rm -rf "$home"; fi
    rm -f "$dir/location"
    home="$dir"
    if [ "$(id -u)" = 0 ]; then
      chown postgres: "$dir"
      if ! runuser -u postgres -- test -x "$dir"; then
        home="$(mktemp -d /tmp/talu-pgtest.XXXXXX)"
        chown postgres: "$home"
        echo "$home" >"$dir/location"
      fi
    fi
    data="$home/data"
    sock="$home/socket"
    log="$home/server.log"
    tls="$home/tls"
    rm -rf "$data" "$sock" "$log" "$tls"
    mkdir -p "$data" "$sock"
    if [ "$(id -u)" = 0 ]; then chown postgres: "$data" "$sock"; fi
    chmod 700 "$data"
    as_server "$bindir/initdb" -D "$data" -U postgres -A trust -E UTF8 --locale=C.UTF-8 >"$home/initdb.log" 2>&1 || {
      cat "$home/initdb.log" >&2
      exit 1
    }
    make_certificates
    # A port found free may be taken by another server starting at the same moment: a few tries.
    started=""
    for _ in 1 2 3; do
      free_port >"$home/tcpport"
      if start_server 2>/dev/null; then started=1; break; fi
    done
    if [ -z "$started" ]; then
      cat "$log" >&2
      exit 1
    fi
    as_server "$bindir/createdb" -h "$sock" -p "$(cat "$home/tcpport")" -U postgres talu_test
    make_roles
    echo "export TALU_PGTEST_SOCKET='$sock'"
    echo "export TALU_PGTEST_TCP_PORT='$(cat "$home/tcpport")'"
    echo "export TALU_PGTEST_ROOTCERT='$tls/root.crt'"
    ;;
  resume)
    start_server
    ;;
  stop)
    if [ -f "$data/postmaster.pid" ]; then as_server "$bindir/pg_ctl" -D "$data" -m fast -w stop >/dev/null; fi
    if [ "$home" != "$dir" ]; then rm -rf "$home" "$dir/location"; fi
    ;;
  kill)
    if [ -f "$data/postmaster.pid" ]; then as_server "$bindir/pg_ctl" -D "$data" -m immediate -w stop >/dev/null; fi
    ;;
  *)
    echo "usage: $0 start|stop|kill|resume <dir>" >&2
    exit 2
    ;;
esac
