# shellcheck shell=bash
# The steps of .ci/run after the README's test command, sourced by it (and by the script test
# tools/tests/cirun_test.sh, which runs them with stand-ins). Run from the repository's top folder.
#
# Under CI (CI set, and not "false" or "0", as CI machines set it) no step drops out unseen: a step
# left out (the administrator's page skipped, the sanitizer run left out) fails the run unless the
# allowed list (tests/ci-allowed-skips.txt, or the list TALU_CI_ALLOWED_SKIPS names) allows it with a
# line "<.ci/run> <step> <why it may be left out on a CI machine>". Elsewhere it is said and the run
# goes on.

ci_strict() {
  case "${CI:-}" in "" | false | 0) return 1 ;; *) return 0 ;; esac
}

# ci_step_left_out <step>: the step was left out (the caller said why). Returns 0 when the run may go
# on: outside CI always, under CI when the allowed list allows the step (its reason is printed).
ci_step_left_out() {
  local step="$1" list="${TALU_CI_ALLOWED_SKIPS:-tests/ci-allowed-skips.txt}" program pattern reason name
  name="$(basename "$list")"
  ci_strict || return 0
  if [ -f "$list" ]; then
    while read -r program pattern reason; do
      [ "$program" = ".ci/run" ] || continue
      # shellcheck disable=SC2053  # the pattern is meant to match as a pattern
      [[ "$step" == $pattern ]] || continue
      if [ -z "$reason" ]; then
        echo "$list: \".ci/run $pattern\" gives no reason, it allows nothing" >&2
        continue
      fi
      echo "CI: the step \"$step\" was left out, which $name allows: $reason"
      return 0
    done <"$list"
  fi
  echo "CI: the step \"$step\" was left out and $name does not allow it; the run fails." >&2
  return 1
}

# The administrator's page for several workstations (docs/several-workstations.md), followed as
# written on a cluster of its own, ending with two workstations sharing a file over TLS (as root with
# Debian's postgresql-common, Xvfb and xdotool; elsewhere it exits 77 with one line that names the
# need that is missing); its time: docs/testing.md.
# TALU_CI_SITE_SETUP names another script for it (the script test's stand-in).
ci_site_step() {
  local build="$1" page="${TALU_CI_SITE_SETUP:-tools/trysitesetup.sh}" site=0
  "$page" "$build" >"$build/trysitesetup.log" 2>&1 || site=$?
  if [ "$site" -eq 77 ]; then
    tail -1 "$build/trysitesetup.log"
    ci_step_left_out administrators-page || return 1
  elif [ "$site" -ne 0 ]; then
    tail -40 "$build/trysitesetup.log"
    return "$site"
  else
    tail -1 "$build/trysitesetup.log"
  fi
}

# ci_include_check_step <build folder> <seconds since .ci/run began>: the include check of the units and
# headers of src/ that landed lately (tools/includecheck.py --landed). A clone without the history to tell
# what landed (a shallow one) checks every unit and header, which on two busy cores does not fit beside
# the first part (docs/testing.md, "Include check"): so the check gets what is left of 80 of CI's 90
# minutes as its budget, checks the changed files and the most included headers first, and names what
# it left out when the budget ran out (exit 77). That is the step
# "include-check-time", which the allowed list allows by default (CI's 90 minutes are the reason); the
# sanitizer step after it counts the time the check took. TALU_CI_INCLUDE_CHECK names another script for
# the check (the script test's stand-in).
ci_include_check_step() {
  local build="$1" elapsed="$2" check="${TALU_CI_INCLUDE_CHECK:-tools/includecheck.py}" status=0
  local budget=$((80 * 60 - elapsed))
  [ "$budget" -ge 0 ] || budget=0
  "$check" "$build" --landed --budget="$budget" || status=$?
  if [ "$status" -eq 77 ]; then
    ci_step_left_out include-check-time || return 1
  elif [ "$status" -ne 0 ]; then
    return "$status"
  fi
}

# The free room of the disk the build lies on, in KB.
ci_free_kb() {
  df -Pk . | awk 'NR == 2 {print $4}'
}

# ci_sanitizer_step <seconds the first part took> <seconds since it ended>: the sanitizer run: the
# program, its tools and every test program built with the address and undefined-behaviour
# sanitizers, all tests run with leak checking on. It builds everything a second time, as the first
# part did, and runs the same tests more slowly: on one machine it takes up to 1.8 times what the
# first part took (a CI run measured 1.33; compiling the same batches both ways took 1.8 times the
# processor time, the tests run 2 to 3 times as long). The time the first part took on this machine,
# under its load, is the measure: the whole sanitizer run goes only when the time so far and 1.8
# times the first part stay within 80 of CI's 90 minutes.
# Else its memory-safety part runs when that fits (TALU_CI_SANITIZER_PART_RATIO times the first
# part): the test programs of platform (the record manager: its files, locks, both engines, the
# processes sharing a folder), base (the stream readers, the object files, the language file) and
# study (the study loader, bad study files), with only the libraries and tools they need. Those read
# the bytes of files and of a server, where a memory fault does its harm; the dialogs and printouts
# of the other folders build on them. Else the sanitizers are left out, saying so: the step
# "sanitizers-time", which the allowed list allows by default (CI's 90 minutes are the reason the
# choice exists). A disk with less room than 4 GB leaves them out as well: the step
# "sanitizers-disk", not allowed by default.
# TALU_CI_SLOWDOWN=<factor> counts the first part as that many times slower (a stand-in for a slow
# machine); TALU_CI_DRY_RUN=1 only says which sanitizer run would run.
ci_sanitizer_step() {
  local first="$1" since="$2" part_folders="platform;base;study" counted whole part
  read -r counted whole part < <(awk -v t="$first" -v s="${TALU_CI_SLOWDOWN:-1}" \
    -v r="${TALU_CI_SANITIZER_RATIO:-1.8}" -v p="${TALU_CI_SANITIZER_PART_RATIO:-0.8}" \
    'BEGIN { c = t * s; printf "%d %d %d\n", c, c * r, c * p }')
  local so_far=$((counted + since)) budget=$((80 * 60)) estimate folders what
  local took="the first part took $((counted / 60)) minutes and the include check $((since / 60))"
  if [ $((so_far + whole)) -le "$budget" ]; then
    estimate=$whole folders=""
    what="Sanitizer run (every folder)"
  elif [ $((so_far + part)) -le "$budget" ]; then
    estimate=$part folders="$part_folders"
    what="Sanitizer run of platform, base and study only (every folder would take about $((whole / 60)) more minutes, past 80 of CI's 90)"
  else
    echo "Sanitizer run left out: $took, every folder would take about $((whole / 60)) more minutes, platform, base and study about $((part / 60)), past 80 of CI's 90 minutes."
    ci_step_left_out sanitizers-time
    return
  fi
  # The sanitizer build takes up to 1.5 GB and the compiler cache up to 1.5 GB more: on a disk with
  # less room than 4 GB it would end in a failed build, not in a finding.
  local free_kb
  free_kb="$(ci_free_kb)"
  if [ "$free_kb" -lt $((4 * 1024 * 1024)) ]; then
    echo "Sanitizer run left out: $((free_kb / 1024)) MB free on the disk, it needs about 4 GB."
    ci_step_left_out sanitizers-disk
    return
  fi
  echo "$what: $took, this part about $((estimate / 60)) more."
  if [ -n "${TALU_CI_DRY_RUN:-}" ]; then
    echo "(dry run: the sanitizer run is not started)"
    return 0
  fi
  TALU_SANITIZER_FOLDERS="$folders" tools/sanitizertests.sh build-asan
}
