#!/usr/bin/env bash
# Configures and builds into build/; the program folder is build/bin.
#   build.sh             everything: the programs, the tests and the benchmarks
#   build.sh TARGET ...  only these targets
# JOBS sets the number of compile jobs (default: one per processor).
# The compiler's lines go to build/build.log; the terminal shows the build
# tool's own counter of steps done and steps in all; a failed build shows
# the log's end.
set -euo pipefail
cd "$(dirname "$0")/.."
mkdir -p build
log=build/build.log
targets=()
for t in "$@"; do targets+=(--target "$t"); done

# Ninja's counter "[done/total]": rewritten on one line of a terminal, else
# every 50th step and the last on a line of their own.
progress() {
  if [ -t 1 ]; then
    awk '/^\[[0-9]+\/[0-9]+\]/ { printf "\r  %s", $1; fflush(); shown = 1 } END { if (shown) print "" }'
  else
    awk '/^\[[0-9]+\/[0-9]+\]/ { split(substr($1, 2, length($1) - 2), p, "/")
                                 if (p[1] > 0 && (p[1] % 50 == 0 || p[1] == p[2])) { print "  " $1; fflush() } }'
  fi
}

if ! { cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release &&
       cmake --build build -j"${JOBS:-$(nproc)}" "${targets[@]}"; } 2>&1 | tee "$log" | progress; then
  tail -n 30 "$log" >&2
  echo "the build failed; its whole output is in $log" >&2
  exit 1
fi
