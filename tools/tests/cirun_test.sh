#!/usr/bin/env bash
# The steps of .ci/run after the README's test command (.ci/steps.sh), run with stand-ins: the
# administrator's page by a script that exits as the real one does, the include check by one that exits
# as the real one does with the time budget it was given, the sanitizer run in its dry
# run with a first part that took long or a disk that is nearly full. Under CI a step left out fails
# the run unless the allowed list allows it with its reason, and a step allowed is named; outside CI
# it is said and the run goes on. Run by ctest (tools:cirun).
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
top="$here/../.."
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
unset CI TALU_CI_ALLOWED_SKIPS TALU_CI_SITE_SETUP TALU_CI_INCLUDE_CHECK TALU_CI_SLOWDOWN TALU_CI_SANITIZER_RATIO TALU_CI_SANITIZER_PART_RATIO
export TALU_CI_DRY_RUN=1

mkdir -p "$work/build"
# The page's stand-in: exits with the code given, as the real script ends (77: skipped, not root).
# shellcheck disable=SC2016  # the $1 and $TALU_PAGE_EXIT are the stand-in's own
printf '#!/bin/sh\necho "trysitesetup: a line"\necho "trysitesetup: the last line, exit $TALU_PAGE_EXIT"\nexit "$TALU_PAGE_EXIT"\n' >"$work/page.sh"
chmod +x "$work/page.sh"
list="$work/allowed.txt"
# The include check's stand-in: says the arguments it was given and exits with the code given (77: it
# left files out for the time budget).
# shellcheck disable=SC2016  # the $* and $TALU_CHECK_EXIT are the stand-in's own
printf '#!/bin/sh\necho "includecheck: $*"\nexit "$TALU_CHECK_EXIT"\n' >"$work/check.sh"
chmod +x "$work/check.sh"

fail=0
# run <what> <expected exit: 0 or fail> <step call> [variables...]: the steps sourced from the
# repository's .ci/steps.sh as .ci/run sources them, in its top folder; the output in $out.
run() {
  local what="$1" want="$2" call="$3" status=0
  shift 3
  out="$(cd "$top" && env "$@" TALU_CI_SITE_SETUP="$work/page.sh" TALU_CI_INCLUDE_CHECK="$work/check.sh" bash -c "set -euo pipefail; . .ci/steps.sh; $call" 2>&1)" ||
    status=$?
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
page="ci_site_step $work/build"

# The administrator's page skipped (exit 77).
printf '# comment\ntest_x Suite.Case a reason\n' >"$list"
run "CI, the page skipped, not allowed" fail "$page" CI=true TALU_PAGE_EXIT=77 TALU_CI_ALLOWED_SKIPS="$list"
has "CI, the page skipped, not allowed" "the last line, exit 77"
has "CI, the page skipped, not allowed" "the step \"administrators-page\" was left out and allowed.txt does not allow it; the run fails."
run "CI, the page skipped, the repository's list" fail "$page" CI=true TALU_PAGE_EXIT=77
has "CI, the page skipped, the repository's list" "ci-allowed-skips.txt does not allow it"

printf '.ci/run administrators-page\n' >"$list"
run "CI, the page skipped, a line without its reason" fail "$page" CI=true TALU_PAGE_EXIT=77 TALU_CI_ALLOWED_SKIPS="$list"
has "CI, the page skipped, a line without its reason" "gives no reason, it allows nothing"

printf 'test_x administrators-page not a step of .ci/run\n.ci/run administrators-page no cluster on this machine\n' >"$list"
run "CI, the page skipped, allowed" 0 "$page" CI=true TALU_PAGE_EXIT=77 TALU_CI_ALLOWED_SKIPS="$list"
has "CI, the page skipped, allowed" "the step \"administrators-page\" was left out, which allowed.txt allows: no cluster on this machine"

run "outside CI, the page skipped" 0 "$page" TALU_PAGE_EXIT=77 TALU_CI_ALLOWED_SKIPS="$work/none"
has "outside CI, the page skipped" "the last line, exit 77"
hasnot "outside CI, the page skipped" "CI:"

run "CI, the page passes" 0 "$page" CI=true TALU_PAGE_EXIT=0 TALU_CI_ALLOWED_SKIPS="$work/none"
hasnot "CI, the page passes" "left out"
run "the page fails" fail "$page" TALU_PAGE_EXIT=3
has "the page fails" "trysitesetup: a line"

# The include check: its budget is what is left of 80 minutes (70 minutes gone: 600 s; past them: 0).
# Files left out for the budget (77) are a step left out, which the repository's list allows.
check="ci_include_check_step $work/build"
run "CI, the check within its budget" 0 "$check 4200" CI=true TALU_CHECK_EXIT=0 TALU_CI_ALLOWED_SKIPS="$work/none"
has "CI, the check within its budget" "includecheck: $work/build --landed --budget=600"
hasnot "CI, the check within its budget" "left out"
run "CI, files left out, the repository's list" 0 "$check 5000" CI=true TALU_CHECK_EXIT=77
has "CI, files left out, the repository's list" "--budget=0"
has "CI, files left out, the repository's list" "the step \"include-check-time\" was left out, which ci-allowed-skips.txt allows: "
printf 'test_x Suite.Case a reason\n' >"$list"
run "CI, files left out, not allowed" fail "$check 600" CI=true TALU_CHECK_EXIT=77 TALU_CI_ALLOWED_SKIPS="$list"
has "CI, files left out, not allowed" "the step \"include-check-time\" was left out and allowed.txt does not allow it"
run "outside CI, files left out" 0 "$check 600" TALU_CHECK_EXIT=77 TALU_CI_ALLOWED_SKIPS="$list"
hasnot "outside CI, files left out" "CI:"
run "the check fails" fail "$check 600" TALU_CHECK_EXIT=1 TALU_CI_ALLOWED_SKIPS="$work/none"

# The sanitizer run: a first part of 10 minutes leaves room for all of it, one of 50 for none.
run "CI, time for every folder" 0 "ci_sanitizer_step 600 60" CI=true TALU_CI_ALLOWED_SKIPS="$work/none"
has "CI, time for every folder" "Sanitizer run (every folder): the first part took 10 minutes and the include check 1"
has "CI, time for every folder" "(dry run: the sanitizer run is not started)"

run "CI, no time, the repository's list" 0 "ci_sanitizer_step 3000 60" CI=true
has "CI, no time, the repository's list" "Sanitizer run left out: the first part took 50 minutes"
has "CI, no time, the repository's list" "the step \"sanitizers-time\" was left out, which ci-allowed-skips.txt allows: "
printf 'test_x Suite.Case a reason\n' >"$list"
run "CI, no time, not allowed" fail "ci_sanitizer_step 3000 60" CI=true TALU_CI_ALLOWED_SKIPS="$list"
has "CI, no time, not allowed" "the step \"sanitizers-time\" was left out and allowed.txt does not allow it"
run "outside CI, no time" 0 "ci_sanitizer_step 3000 60" TALU_CI_ALLOWED_SKIPS="$list"
has "outside CI, no time" "Sanitizer run left out: the first part took 50 minutes"
hasnot "outside CI, no time" "CI:"

# A disk with 1 GB free (the free room's function stands in for df).
disk="ci_free_kb() { echo 1048576; }; ci_sanitizer_step 600 60"
run "CI, a small disk, the repository's list" fail "$disk" CI=true
has "CI, a small disk, the repository's list" "Sanitizer run left out: 1024 MB free on the disk, it needs about 4 GB."
has "CI, a small disk, the repository's list" "the step \"sanitizers-disk\" was left out and ci-allowed-skips.txt does not allow it"
printf '.ci/run sanitizers-* this machine is small\n' >"$list"
run "CI, a small disk, allowed" 0 "$disk" CI=true TALU_CI_ALLOWED_SKIPS="$list"
has "CI, a small disk, allowed" "which allowed.txt allows: this machine is small"
run "outside CI, a small disk" 0 "$disk"
has "outside CI, a small disk" "1024 MB free on the disk"
exit "$fail"
