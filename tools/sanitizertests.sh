#!/usr/bin/env bash
# The sanitizer run: builds the libraries, the program, its tools and the test programs of every
# folder with the address and undefined-behaviour sanitizers, then runs their tests (through
# tools/runtests.sh, so the server-engine tests run too) with leak checking on. Any sanitizer
# report ends the test program with a failure, and so fails the run. Under CI (CI=true) the rule of
# tools/runtests.sh holds here too: no test server, or a skipped case not on
# tests/ci-allowed-skips.txt, fails the run.
# TALU_SANITIZER_FOLDERS="platform;base;study" builds only those folders' test programs (test_<folder>)
# and what they need, and runs only their tests: a shorter run for a machine with less time.
# Usage: tools/sanitizertests.sh [build folder] [ctest arguments...]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/.." && pwd)"
build="${1:-build-asan}"
shift || true
every="platform;base;frame;printing;media;dataengine;masterdata;study;evaluation;reports;transfer;app"
folders="${TALU_SANITIZER_FOLDERS:-$every}"

# -O1 -g1 keeps the build about as fast as a normal one and still names file and line.
cmake -S "$root" -B "$build" -G Ninja -DTALU_WERROR=ON -DTALU_SANITIZE=ON -DTALU_BUILD_TESTS=ON \
      "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG" \
      "-DTALU_TEST_FOLDERS=$folders"
selection=()
if [ "$folders" = "$every" ]; then
  cmake --build "$build"
else
  targets=(talu_language_files)  # the German texts some tests read from the program folder
  labels=""
  for folder in ${folders//;/ }; do
    targets+=("test_$folder")
    labels="${labels:+$labels|}$folder"
  done
  cmake --build "$build" --target "${targets[@]}"
  # Only the programs built: a folder's dialog tests (test_<folder>_ui) carry a label of their own.
  selection=(-L "^($labels)\$")
fi

# Leaks are reported at the end of every test process; a use of a returned function's stack
# (a callback that kept a pointer to a local) is caught only with the fake stack.
# intercept_tls_get_addr=0: the runtime of g++ 12 misreads dynamic TLS blocks on this glibc and the leak
# check's tracer then crashes at the end of a process (see docs/testing.md, "Sanitizers").
export ASAN_OPTIONS="detect_leaks=1:detect_stack_use_after_return=1:abort_on_error=0:intercept_tls_get_addr=0"
export LSAN_OPTIONS="suppressions=$root/tools/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$root/tools/ubsan.supp"
"$here/runtests.sh" "$build" "${selection[@]}" "$@"
