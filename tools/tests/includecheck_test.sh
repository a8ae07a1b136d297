#!/usr/bin/env bash
# tools/includecheck.py --landed on a small history of its own: a header stripped of an include it
# needs lands on main in each way work lands here (a branch merged --no-ff; a commit made on main
# after a merge; two merges of one submission with the fault in the first; main merged into the
# branch and main then fast-forwarded to it), followed by a commit that changes only a document;
# and a unit that takes a name from nowhere lands as the first of 55 commits fast-forwarded onto
# main, and as the last commit of a clone of depth 1 (which checks every unit and header). The check
# must fail in every shape; it must also fail when a header drops an include another, unchanged
# header took from it, and pass on a clean history. With a time budget it checks the changed files and
# the most included headers first and names what it left out. Run by ctest in two parts:
# "landings" (tools:includecheck:landings, the shapes of a landing and the clean history) and
# "shallow" (tools:includecheck:shallow, the clones without their history and the time budget); no
# argument runs both.
set -euo pipefail
part="${1:-all}"
case "$part" in all | landings | shallow) ;; *) echo "usage: $0 [landings | shallow]" >&2; exit 2 ;; esac
# Whether the part asked for holds the shapes of `$1`.
want() { [ "$part" = all ] || [ "$part" = "$1" ]; }
here="$(cd "$(dirname "$0")" && pwd)"
check="$here/../includecheck.py"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# A git of its own: no user's or system's settings (hooks, signing), a fixed author.
export GIT_CONFIG_NOSYSTEM=1 GIT_CONFIG_GLOBAL=/dev/null
export GIT_AUTHOR_NAME=test GIT_AUTHOR_EMAIL=test@example.invalid
export GIT_COMMITTER_NAME=test GIT_COMMITTER_EMAIL=test@example.invalid
unset TALU_INCLUDE_CHECK_COMMITS TALU_INCLUDE_CHECK_BASE
g() { git -C "$repo" "$@" >/dev/null 2>&1; }
commit() { g add -A && g commit -q -m "$1"; }
# A change of the document only.
doc() { echo "$1" >>"$repo/README.md" && commit "README: $1"; }
# A commit that changes nothing (many of them, cheaply).
fill() { for i in $(seq 1 "$1"); do g commit -q --allow-empty -m "$2 $i"; done; }

# The history the shapes start from: a library of three headers and a unit, then more commits than
# the check looks back over, so that it looks at a window and not at all of the history.
base="$work/base"
repo="$base"
mkdir -p "$repo/src/lib" "$repo/tools"
git init -q -b main "$repo"
cp "$check" "$repo/tools/includecheck.py"
echo 'add_library(lib one.cpp)' >"$repo/src/lib/CMakeLists.txt"
cat >"$repo/src/lib/ops.h" <<'EOF'
#pragma once
#include <set>
inline std::set<int> Ops() { return {1, 2}; }
EOF
cat >"$repo/src/lib/base.h" <<'EOF'
#pragma once
#include <vector>
inline int Base() { return 1; }
inline std::vector<int> Bases() { return {Base()}; }
EOF
cat >"$repo/src/lib/user.h" <<'EOF'
#pragma once
#include "lib/base.h"
inline std::vector<int> Twice() { return {Base(), Base()}; }
EOF
printf '#include "lib/ops.h"\n#include "lib/user.h"\nint One() { return static_cast<int>(Ops().size() + Twice().size()); }\n' \
  >"$repo/src/lib/one.cpp"
echo 'build/' >"$repo/.gitignore"
commit "A library"
fill 55 "Note"
# Two landings by merges, as main's latest landings are.
for i in 1 2; do
  g checkout -q -b "landing$i" && doc "landing $i" && g checkout -q main && g merge -q --no-ff "landing$i" -m "Merge landing $i"
done

fail=0
# Clones the history (or the repository given) into a folder of its own, with a build folder whose
# compile_commands.json gives the library's flags; further arguments go to git clone.
start() {
  repo="$work/$1"
  local from="${2:-$base}"
  git clone -q "${@:3}" "$from" "$repo"
  mkdir -p "$repo/build"
  cat >"$repo/build/compile_commands.json" <<EOF
[{"directory": "$repo/build",
  "command": "g++ -std=c++17 -I$repo/src -o src/lib/CMakeFiles/lib.dir/one.cpp.o -c $repo/src/lib/one.cpp",
  "file": "$repo/src/lib/one.cpp"}]
EOF
}
# The faults: ops.h without <set> does not compile on its own; base.h without <vector> (it no
# longer needs it) does, but user.h, unchanged, took std::vector from it.
strip_set() { sed -i '/#include <set>/d' "$repo/src/lib/ops.h" && commit "ops.h: $1"; }
strip_vector() {
  printf '#pragma once\ninline int Base() { return 1; }\n' >"$repo/src/lib/base.h" && commit "base.h: $1"
}
# one.cpp takes std::map from nowhere: it compiles only in a batch after a unit that included <map>.
break_unit() {
  echo 'int Count() { return static_cast<int>(std::map<int, int>{}.size()); }' >>"$repo/src/lib/one.cpp" &&
    commit "one.cpp: $1"
}
clean_change() { echo "inline int $1() { return 2; }" >"$repo/src/lib/$1.h" && commit "$1.h"; }
# expect <shape> <fails|passes> [the file named as failing] [what the check says it looked at]
expect() {
  local out status=0 looked="${4:-changed since}"
  out="$(cd "$repo" && python3 tools/includecheck.py build --landed 2>&1)" || status=$?
  if [ "$2" = fails ] && { [ "$status" -eq 0 ] || ! grep -q -- "--- src/lib/$3 does not compile on its own" <<<"$out"; }; then
    echo "FAILED: $1: the include check did not fail on $3:"; echo "$out"; fail=1
  elif [ "$2" = passes ] && [ "$status" -ne 0 ]; then
    echo "FAILED: $1: the include check failed on a clean history:"; echo "$out"; fail=1
  elif ! grep -q -- "$looked" <<<"$out"; then
    echo "FAILED: $1: the check did not say \"$looked\":"; echo "$out"; fail=1
  else
    echo "ok: $1 ($2)"
  fi
}

if want landings; then
# (a) A branch merged --no-ff.
start a
g checkout -q -b topic && strip_set "no <set>" && g checkout -q main && g merge -q --no-ff topic -m "Merge topic"
doc "after the merge"
expect "merged --no-ff" fails ops.h

# (b) Committed straight onto main after a merge.
start b
g checkout -q -b topic && clean_change two && g checkout -q main && g merge -q --no-ff topic -m "Merge topic"
strip_set "no <set>, on main"
doc "after the commit"
expect "committed on main after a merge" fails ops.h

# (c) Two merges landed in one submission, the fault in the first.
start c
g checkout -q -b first && strip_set "no <set>" && g checkout -q main
g checkout -q -b second && clean_change two && g checkout -q main
g merge -q --no-ff first -m "Merge first" && g merge -q --no-ff second -m "Merge second"
doc "after both merges"
expect "two merges, the fault in the first" fails ops.h

# (d) Main merged into the branch, then main fast-forwarded to it.
start d
g checkout -q -b topic && strip_set "no <set>" && g checkout -q main && clean_change two
g checkout -q topic && g merge -q --no-ff main -m "Merge main into topic"
doc "on the branch"
g checkout -q main && g merge -q --ff-only topic
expect "main merged into the branch, then fast-forwarded" fails ops.h

# A changed header drops an include an unchanged header took from it.
start e
g checkout -q -b topic && strip_vector "no <vector>" && g checkout -q main && g merge -q --no-ff topic -m "Merge topic"
doc "after the merge"
expect "an unchanged header that took an include from a changed one" fails user.h

# (g) A branch of 55 commits fast-forwarded onto main, the fault in its first commit (a unit's).
start g
g checkout -q -b topic && break_unit "std::map from nowhere"
fill 53 "Topic" && doc "the last of the topic"
g checkout -q main && g merge -q --ff-only topic
expect "a fast-forward of 55 commits, the fault in the first" fails one.cpp

# A clean history in the shape of (c).
start clean
g checkout -q -b first && clean_change two && g checkout -q main
g checkout -q -b second && clean_change three && g checkout -q main
g merge -q --no-ff first -m "Merge first" && g merge -q --no-ff second -m "Merge second"
doc "after both merges"
expect "a clean history" passes
fi

if want shallow; then
# (f) A clone of depth 1 whose last commit makes a unit that does not compile on its own: every
# unit and header is checked.
start f-source
break_unit "std::map from nowhere"
start f "file://$work/f-source" --depth 1
[ "$(git -C "$repo" rev-list --count HEAD)" = 1 ] || { echo "FAILED: the clone of depth 1 holds more"; fail=1; }
expect "a clone of depth 1, a unit broken by its last commit" fails one.cpp "every unit and header of src/ is checked"
# A header broken there too, so the clone checks the headers as well as the units.
start f-header
strip_set "no <set>"
start f2 "file://$work/f-header" --depth 1
expect "a clone of depth 1, a header broken by its last commit" fails ops.h "every unit and header of src/ is checked"

# (h) The same unit in a copy without its history (an unpacked archive): every unit and header.
repo="$work/h"
cp -r "$work/f" "$repo" && rm -rf "$repo/.git"
sed -i "s|$work/f/|$repo/|g" "$repo/build/compile_commands.json"
expect "a copy that is no git checkout" fails one.cpp "not a git checkout, every unit and header of src/ is checked"

# (i) A time budget: a compiler stand-in that notes each file it is given and takes two seconds, one
# check at a time (taskset), and a budget of one second: the first file is checked, the others are
# named as left out and the check exits 77. On a clone of depth 1 the first is the most included
# header (base.h: user.h and one.cpp include it); on a clone of depth 2 whose last commit changed
# ops.h, that one. A broken file among the checked ones still fails the check (exit 1).
budget() {
  cat >"$repo/cc" <<'EOF2'
#!/bin/sh
for a in "$@"; do last="$a"; done
if [ "$last" = - ]; then cat >>"$(dirname "$0")/checked"; else echo "$last" >>"$(dirname "$0")/checked"; fi
sleep 2
case "$last" in *one.cpp) exit 1 ;; esac
exit 0
EOF2
  chmod +x "$repo/cc"
  sed -i "s|\"command\": \"g++ |\"command\": \"$repo/cc |" "$repo/build/compile_commands.json"
  local out status=0
  # One core of those this test may use, so that the check runs one compiler at a time.
  local core
  core="$(python3 -c 'import os; print(min(os.sched_getaffinity(0)))')"
  out="$(cd "$repo" && taskset -c "$core" python3 tools/includecheck.py build --landed --budget="$2" 2>&1)" ||
    status=$?
  local first="none"
  [ ! -e "$repo/checked" ] || first="$(head -1 "$repo/checked")"
  if [ "$status" -ne "$3" ] || ! grep -q -- "$4" <<<"$first" || ! grep -q -- "$5" <<<"$out"; then
    echo "FAILED: $1: exit $status (expected $3), first checked \"$first\" (expected $4), output:"; echo "$out"; fail=1
  else
    echo "ok: $1 (exit $status)"
  fi
}
start i-source
start i "file://$work/i-source" --depth 1
budget "a budget of one second, depth 1" 1 77 'lib/base.h' "3 of 4 units and headers of src/ left out, not checked: the time budget of 1 s ran out"
start i2-source
strip_set "no <set>" && sed -i '1a #include <set>' "$repo/src/lib/ops.h" && commit "ops.h: <set> again"
start i2 "file://$work/i2-source" --depth 2
budget "a budget of one second, the last commit's header first" 1 77 'lib/ops.h' "Left out: src/lib/base.h, "
start i3 "file://$work/i-source" --depth 1
budget "a budget that fits every file, a unit broken" 600 1 'lib/base.h' "4 units and headers of src/ compiled on their own"
start i4 "file://$work/i-source" --depth 1
budget "no budget left" 0 77 '^none$' "4 of 4 units and headers of src/ left out"
fi

exit "$fail"
