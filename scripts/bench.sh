#!/usr/bin/env bash
# Builds the benchmarks and runs every one of them; each prints its ratio
# lines last.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DKELPO_BENCH=ON >/dev/null
cmake --build build -j"${JOBS:-$(nproc)}" --target kelpo_benchmarks
ran=0
out=$(mktemp)
trap 'rm -f "$out"' EXIT
for b in build/bench/*; do
  [[ -f $b && -x $b ]] || continue
  echo "== ${b##*/}"
  "$b" | tee -a "$out"
  ran=$((ran + 1))
done
if (( ran == 0 )); then
  echo "no benchmark was built" >&2
  exit 1
fi
# Every figure once more at the end: its min/median/max line, then its ratio
# and its target where the benchmark names one.
echo "== figures"
awk '/ ratio: [-0-9.e+]+$/ { print prev; print } /target: / { print } { prev = $0 }' "$out"
