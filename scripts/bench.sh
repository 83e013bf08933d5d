#!/usr/bin/env bash
# Builds and runs the benchmarks; each prints its ratios on its last lines.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
for b in build/bench/*; do [ -x "$b" ] && "$b"; done
