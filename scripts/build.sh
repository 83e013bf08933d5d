#!/usr/bin/env bash
# Configures and builds into build/; the program folder is build/bin.
#   build.sh             everything: the programs, the tests and the benchmarks
#   build.sh TARGET ...  only these targets
# JOBS sets the number of compile jobs (default: one per processor).
# The compiler's lines go to build/build.log; a failed build shows its end.
set -euo pipefail
cd "$(dirname "$0")/.."
mkdir -p build
log=build/build.log
targets=()
for t in "$@"; do targets+=(--target "$t"); done
if ! { cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release &&
       cmake --build build -j"${JOBS:-$(nproc)}" "${targets[@]}"; } >"$log" 2>&1; then
  tail -n 30 "$log" >&2
  echo "the build failed; its whole output is in $log" >&2
  exit 1
fi
