#!/usr/bin/env bash
# tools/includecheck.py --landed on a small history of its own: a header stripped of an include it
# needs lands on main in each way work lands here (a branch merged --no-ff; a commit made on main
# after a merge; two merges of one submission with the fault in the first; main merged into the
# branch and main then fast-forwarded to it), followed by a commit that changes only a document.
# The check must fail in every shape; it must also fail when a header drops an include another,
# unchanged header took from it, and pass on a clean history. Run by ctest (tools:includecheck).
set -euo pipefail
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
for i in $(seq 1 55); do doc "note $i"; done

fail=0
# Clones the history into a folder of its own, with a build folder whose compile_commands.json
# gives the library's flags.
start() {
  repo="$work/$1"
  git clone -q "$base" "$repo"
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
clean_change() { echo "inline int $1() { return 2; }" >"$repo/src/lib/$1.h" && commit "$1.h"; }
# expect <shape> <fails|passes> [the header named as failing]
expect() {
  local out status=0
  out="$(cd "$repo" && python3 tools/includecheck.py build --landed 2>&1)" || status=$?
  if [ "$2" = fails ] && { [ "$status" -eq 0 ] || ! grep -q -- "--- src/lib/$3 does not compile on its own" <<<"$out"; }; then
    echo "FAILED: $1: the include check did not fail on $3:"; echo "$out"; fail=1
  elif [ "$2" = passes ] && [ "$status" -ne 0 ]; then
    echo "FAILED: $1: the include check failed on a clean history:"; echo "$out"; fail=1
  elif ! grep -q "changed since" <<<"$out"; then
    echo "FAILED: $1: the check did not look at a window of the history:"; echo "$out"; fail=1
  else
    echo "ok: $1 ($2)"
  fi
}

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

# A clean history in the shape of (c).
start clean
g checkout -q -b first && clean_change two && g checkout -q main
g checkout -q -b second && clean_change three && g checkout -q main
g merge -q --no-ff first -m "Merge first" && g merge -q --no-ff second -m "Merge second"
doc "after both merges"
expect "a clean history" passes

exit "$fail"
