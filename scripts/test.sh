#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test. Run as
# root, it starts a Firebird server of its own on loopback for the
# server-mode tests (scripts/fbserver.sh: its own folder, security database
# and free port, beside any Firebird the machine runs) and stops it by its
# pid afterwards; as a normal user those tests are skipped.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
echo "building the programs, the tests and the benchmarks: a first build takes long; the counter shows"
echo "[steps done/steps in all], the compiler's output goes to build/build.log ..."
bash scripts/build.sh
if [ "$(id -u)" -eq 0 ]; then
  server=$(mktemp -d)
  KELPO_TEST_SERVER_PASSWORD=$(head -c 64 /dev/urandom | base64 -w0 | tr -dc 'A-Za-z0-9' | cut -c1-24)
  export KELPO_TEST_SERVER_PASSWORD
  trap 'bash scripts/fbserver.sh stop "$server"; rm -rf "$server"' EXIT
  bash scripts/fbserver.sh start "$server"
  KELPO_TEST_SERVER_PORT=$(cat "$server/port")
  export KELPO_TEST_SERVER_PORT
  echo "the server-mode tests use a Firebird server of their own on 127.0.0.1, port $KELPO_TEST_SERVER_PORT"
else
  echo "not root: the server-mode tests are skipped (they start a Firebird server)"
fi
# The tests' databases are scratch copies: eatmydata lets their writes go to
# the page cache instead of waiting for the disk at every page, which is what
# held the suite back on a busy machine. A kill still leaves what the
# engine wrote; only a power cut would not.
eatmydata ctest --test-dir build --output-on-failure -j"$(nproc)"
