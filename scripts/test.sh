#!/usr/bin/env bash
# Installs what is missing, builds and runs every test; a Firebird server on
# loopback serves the server-mode tests and is stopped by its pid afterwards.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
pidfile=$(mktemp)
KELPO_TEST_SERVER_PASSWORD=$(head -c 18 /dev/urandom | base64 | tr -dc 'A-Za-z0-9')
export KELPO_TEST_SERVER_PASSWORD
trap 'bash scripts/fbserver.sh stop "$pidfile"' EXIT
bash scripts/fbserver.sh start "$pidfile"
ctest --test-dir build --output-on-failure -j"$(nproc)"
