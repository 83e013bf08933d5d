#!/usr/bin/env bash
# Builds everything with the address and undefined-behaviour sanitizers into
# build-sanitize/ and runs every test there. ctest shows only failing tests'
# output, so the run is verbose and its log (build-sanitize/sanitize.log) is
# searched for sanitizer reports afterwards: any report fails the run, even in
# a test that passed. Run as root with KELPO_TEST_SERVER_PASSWORD set, the
# server-mode tests use the server already running on loopback, on the port
# KELPO_TEST_SERVER_PORT (3050 when unset; scripts/fbserver.sh starts one).
#   sanitize.sh            build and run every test
#   sanitize.sh REGEX      build everything, run the tests that match
# JOBS sets the number of compile jobs and of tests run at once. Lines of
# code in the reports need only line tables: -g1 keeps the build small.
set -uo pipefail
cd "$(dirname "$0")/.."
dir=build-sanitize
mkdir -p "$dir"
jobs=${JOBS:-$(nproc)}
if ! { cmake -S . -B "$dir" -G Ninja -DKELPO_SANITIZE=ON -DKELPO_BENCH=OFF \
             -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG" &&
       cmake --build "$dir" -j"$jobs"; } >"$dir/build.log" 2>&1; then
  tail -n 30 "$dir/build.log" >&2
  echo "the sanitizer build failed; its whole output is in $dir/build.log" >&2
  exit 1
fi

# Leaks are not checked: Qt, fontconfig and the Firebird engine keep
# allocations for the life of the process by design. Strict string checks
# stay off: they read a counted strndup() (xkbcommon's under a real X
# server) up to a terminator it never promised.
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=0:detect_stack_use_after_return=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=0
log=$dir/sanitize.log
args=(--test-dir "$dir" -V -j"$jobs")
[ $# -gt 0 ] && args+=(-R "$1")
ctest "${args[@]}" >"$log" 2>&1
status=$?
tail -n 15 "$log"

reports=$(grep -E -c 'runtime error:|ERROR: AddressSanitizer|ERROR: LeakSanitizer|SUMMARY: (AddressSanitizer|UndefinedBehaviorSanitizer)' "$log")
if [ "$reports" -gt 0 ]; then
  echo "sanitizer reports: $reports lines; the first ones:" >&2
  grep -E -m 20 'runtime error:|ERROR: AddressSanitizer|SUMMARY:' "$log" >&2
  echo "the whole run is in $log" >&2
  exit 1
fi
if [ $status -ne 0 ]; then
  echo "some tests failed; the whole run is in $log" >&2
  exit $status
fi
echo "every test passed with no sanitizer report ($log)"
