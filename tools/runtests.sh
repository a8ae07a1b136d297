#!/usr/bin/env bash
# Runs every test of a build folder: a private PostgreSQL server is started for the tests of the
# server engine (they skip without one) and stopped afterwards.
# Usage: tools/runtests.sh <build folder> [ctest arguments...]
set -uo pipefail
build="${1:-build}"
shift || true
here="$(cd "$(dirname "$0")" && pwd)"
server="$build/pgtest"
if out="$("$here/pgtestserver.sh" start "$server" 2>&1)"; then
  eval "$(printf '%s\n' "$out" | grep '^export ')"
  trap '"$here/pgtestserver.sh" stop "$server" >/dev/null 2>&1' EXIT
else
  echo "No PostgreSQL test server (the server-engine tests skip): $out" >&2
fi
ctest --test-dir "$build" --output-on-failure -j"$(nproc)" "$@"
