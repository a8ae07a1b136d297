#!/usr/bin/env bash
# tools/runtests.sh on a build folder of its own whose one test writes skipped cases as the test
# programs do: under CI a test server that does not start ends the run with its reason before any
# test runs, and a skipped case fails the run unless the allowed list names it with a reason;
# elsewhere the run goes on without a server and names each skip. Run by ctest (tools:runtests).
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
unset CI TALU_CI_ALLOWED_SKIPS TALU_PGTEST_BINDIR

# The build folder: one test, which notes that it ran and writes two skipped cases.
build="$work/build"
mkdir -p "$build"
cat >"$work/skips.sh" <<'EOF'
touch "$(dirname "$0")/ran"
printf 'test_x\tEngines/Suite.Allowed/Server\tno server here\n' >>"$TALU_TEST_SKIP_DIR/test_x.1.txt"
printf 'test_x\tSuite.Other\tpdftoppm is not installed\n' >>"$TALU_TEST_SKIP_DIR/test_x.2.txt"
EOF
echo "add_test(skips \"/bin/sh\" \"$work/skips.sh\")" >"$build/CTestTestfile.cmake"

# A copy of the script beside a stand-in for the test server that starts at once.
mkdir -p "$work/tools"
cp "$here/../runtests.sh" "$work/tools/runtests.sh"
# shellcheck disable=SC2016  # the $1 is the stand-in's own
printf '#!/bin/sh\n[ "$1" = start ] && echo "export TALU_PGTEST_SOCKET=%s/socket"\nexit 0\n' "$work" >"$work/tools/pgtestserver.sh"
chmod +x "$work/tools/pgtestserver.sh"

fail=0
# run <what> <expected exit: 0 or fail> <script> [variables...]: the output in $out
run() {
  local what="$1" want="$2" script="$3" status=0
  shift 3
  rm -f "$work/ran"
  out="$(env "$@" "$script" "$build" 2>&1)" || status=$?
  if { [ "$want" = 0 ] && [ "$status" -ne 0 ]; } || { [ "$want" = fail ] && [ "$status" -eq 0 ]; }; then
    echo "FAILED: $what: exit $status:"; echo "$out"; fail=1
    return 1
  fi
  echo "ok: $what (exit $status)"
}
has() {
  if ! grep -qF -- "$2" <<<"$out"; then echo "FAILED: $1: \"$2\" not in:"; echo "$out"; fail=1; fi
}
hasnot() {
  if grep -qF -- "$2" <<<"$out"; then echo "FAILED: $1: \"$2\" in:"; echo "$out"; fail=1; fi
}

# The real script with a test server that cannot start (its programs' folder is missing).
run "CI, no test server" fail "$here/../runtests.sh" CI=true TALU_PGTEST_BINDIR="$work/none"
has "CI, no test server" "the PostgreSQL test server did not start"
has "CI, no test server" "no PostgreSQL server in $work/none"
[ ! -e "$work/ran" ] || { echo "FAILED: CI, no test server: the tests ran"; fail=1; }

run "outside CI, no test server" 0 "$here/../runtests.sh" CI=false TALU_PGTEST_BINDIR="$work/none"
has "outside CI, no test server" "No PostgreSQL test server (the server-engine tests skip)"
has "outside CI, no test server" "Skipped test cases (2):"
has "outside CI, no test server" "test_x Suite.Other: pdftoppm is not installed"
[ -e "$work/ran" ] || { echo "FAILED: outside CI, no test server: the tests did not run"; fail=1; }

# The allowed list, with a server.
list="$work/allowed.txt"
printf '# comment\ntest_x Engines/Suite.Allowed/* a reason\n' >"$list"
run "CI, one skip not allowed" fail "$work/tools/runtests.sh" CI=true TALU_CI_ALLOWED_SKIPS="$list"
has "CI, one skip not allowed" "1 skipped test cases are not allowed to skip under CI"
has "CI, one skip not allowed" "  test_x Suite.Other: pdftoppm is not installed"
hasnot "CI, one skip not allowed" "the PostgreSQL test server did not start"

printf 'test_x Engines/Suite.Allowed/* a reason\ntest_x Suite.Other\n' >"$list"
run "CI, an entry without its reason" fail "$work/tools/runtests.sh" CI=true TALU_CI_ALLOWED_SKIPS="$list"
has "CI, an entry without its reason" "gives no reason, it allows nothing"

printf 'test_x Engines/Suite.Allowed/* a reason\ntest_x Suite.Other the other reason\n' >"$list"
run "CI, every skip allowed" 0 "$work/tools/runtests.sh" CI=true TALU_CI_ALLOWED_SKIPS="$list"
has "CI, every skip allowed" "Skipped test cases (2):"

run "outside CI, skips" 0 "$work/tools/runtests.sh" TALU_CI_ALLOWED_SKIPS="$list"
hasnot "outside CI, skips" "not allowed"
exit "$fail"
