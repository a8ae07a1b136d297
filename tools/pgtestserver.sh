#!/usr/bin/env bash
# A private PostgreSQL server for the record-manager tests and the benchmark.
#
#   tools/pgtestserver.sh start <dir>   a fresh server: initdb into <dir>/data, listening only on a Unix
#                                       socket in <dir>/socket; prints the environment lines the tests read
#                                       (use: eval "$(tools/pgtestserver.sh start build/pgtest)")
#   tools/pgtestserver.sh stop <dir>    stops it (fast shutdown: sessions are ended, nothing committed is lost)
#   tools/pgtestserver.sh kill <dir>    stops it at once, as a crash would (immediate shutdown)
#   tools/pgtestserver.sh resume <dir>  starts the server of <dir> again on its existing data
#
# Run as root, the server runs as the `postgres` system user (PostgreSQL refuses to run as root).
# The database is `talu_test`, the role `postgres`, trusted on the socket only.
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

bindir=""
for d in $(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V -r); do
  if [ -x "$d/initdb" ]; then bindir="$d"; break; fi
done
if [ -z "$bindir" ] && command -v initdb >/dev/null 2>&1; then bindir="$(dirname "$(command -v initdb)")"; fi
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
  as_server "$bindir/pg_ctl" -D "$data" -l "$log" -w -t 60 \
    -o "-c listen_addresses='' -k '$sock' -p 5432 -c max_connections=100 -c max_wal_size=4GB" start >/dev/null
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
    rm -rf "$data" "$sock" "$log"
    mkdir -p "$data" "$sock"
    if [ "$(id -u)" = 0 ]; then chown postgres: "$data" "$sock"; fi
    chmod 700 "$data"
    as_server "$bindir/initdb" -D "$data" -U postgres -A trust -E UTF8 --locale=C.UTF-8 >"$home/initdb.log" 2>&1 || {
      cat "$home/initdb.log" >&2
      exit 1
    }
    start_server
    as_server "$bindir/createdb" -h "$sock" -p 5432 -U postgres talu_test
    echo "export TALU_PGTEST_SOCKET='$sock'"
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
