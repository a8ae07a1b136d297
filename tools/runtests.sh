#!/usr/bin/env bash
# Runs every test of a build folder: a private PostgreSQL server is started for the tests of the
# server engine and stopped afterwards. Every skipped test case is named at the end (the test
# programs write them to <build>/testskips; a skip counts as passed in its shard).
#
# Under CI (CI set, and not "false" or "0") nothing may drop out unseen: a test server that does not
# start ends the run with its reason before any test runs, and a skipped case fails the run unless
# tests/ci-allowed-skips.txt (TALU_CI_ALLOWED_SKIPS names another list) allows it, saying why it
# cannot run on a CI machine. Elsewhere the server-engine tests skip without a server.
# Usage: tools/runtests.sh <build folder> [ctest arguments...]
set -uo pipefail
build="${1:-build}"
shift || true
here="$(cd "$(dirname "$0")" && pwd)"
allowed="${TALU_CI_ALLOWED_SKIPS:-$here/../tests/ci-allowed-skips.txt}"
ci=""
case "${CI:-}" in "" | false | 0) ;; *) ci=1 ;; esac

skips="$build/testskips"
rm -rf "$skips"
mkdir -p "$skips" || exit 1
TALU_TEST_SKIP_DIR="$(cd "$skips" && pwd)"
export TALU_TEST_SKIP_DIR

server="$build/pgtest"
if out="$("$here/pgtestserver.sh" start "$server" 2>&1)"; then
  eval "$(printf '%s\n' "$out" | grep '^export ')"
  trap '"$here/pgtestserver.sh" stop "$server" >/dev/null 2>&1' EXIT
elif [ -n "$ci" ]; then
  echo "CI: the PostgreSQL test server did not start, so the server-engine tests cannot run; the run fails:" >&2
  printf '%s\n' "$out" | tail -20 >&2
  exit 1
else
  echo "No PostgreSQL test server (the server-engine tests skip): $out" >&2
fi

ctest --test-dir "$build" --output-on-failure -j"$(nproc)" "$@"
status=$?

# The skipped cases: "<program>\t<suite>.<case>\t<reason>" lines, one file per test process.
mapfile -t skipped < <(cat "$skips"/*.txt 2>/dev/null | sort -u)
[ "${#skipped[@]}" -eq 0 ] && exit "$status"
echo
echo "Skipped test cases (${#skipped[@]}):"
for line in "${skipped[@]}"; do
  IFS=$'\t' read -r program name reason <<<"$line"
  echo "  $program $name: $reason"
done
[ -n "$ci" ] || exit "$status"

# The allowed list: "<program> <suite.case pattern> <why it cannot run on a CI machine>" a line; the
# pattern is a shell pattern (* for any parameter); a line without its reason allows nothing.
programs=()
patterns=()
if [ -f "$allowed" ]; then
  while read -r program pattern reason; do
    case "$program" in "" | \#* | .ci/run) continue ;; esac  # the steps of .ci/run
    if [ -z "$reason" ]; then
      echo "$allowed: \"$program $pattern\" gives no reason, it allows nothing" >&2
      continue
    fi
    programs+=("$program")
    patterns+=("$pattern")
  done <"$allowed"
fi
refused=()
for line in "${skipped[@]}"; do
  IFS=$'\t' read -r program name reason <<<"$line"
  ok=""
  for i in "${!programs[@]}"; do
    # shellcheck disable=SC2053  # the pattern is meant to match as a pattern
    if [ "${programs[$i]}" = "$program" ] && [[ "$name" == ${patterns[$i]} ]]; then ok=1; break; fi
  done
  [ -n "$ok" ] || refused+=("  $program $name: $reason")
done
if [ "${#refused[@]}" -gt 0 ]; then
  echo
  echo "CI: ${#refused[@]} skipped test cases are not allowed to skip under CI (see $(basename "$allowed")); the run fails:"
  printf '%s\n' "${refused[@]}"
  [ "$status" -ne 0 ] || status=1
fi
exit "$status"
