#!/usr/bin/env bash
# Starts or stops a Firebird server on loopback for the server-mode tests.
#   fbserver.sh start PIDFILE   (needs KELPO_TEST_SERVER_PASSWORD; creates KELPO_ADMIN with it)
#   fbserver.sh stop PIDFILE
set -euo pipefail
cmd=${1:?start|stop}
pidfile=${2:?pid file}
sec=/var/lib/firebird/3.0/system/security3.fdb

case "$cmd" in
start)
  : "${KELPO_TEST_SERVER_PASSWORD:?}"
  if [ -s "$pidfile" ] && kill -0 "$(cat "$pidfile")" 2>/dev/null; then exit 0; fi
  # Users go into the security database while no server runs (embedded access).
  pw=${KELPO_TEST_SERVER_PASSWORD//\'/\'\'}
  printf "CREATE OR ALTER USER KELPO_ADMIN PASSWORD '%s';\nGRANT CREATE DATABASE TO USER KELPO_ADMIN;\nCOMMIT;\n" "$pw" \
    | isql-fb -q -user SYSDBA "$sec" >/dev/null
  chown firebird:firebird "$sec"
  install -d -o firebird -g firebird -m 0770 /tmp/firebird
  setpriv --reuid=firebird --regid=firebird --init-groups /usr/sbin/firebird >/tmp/kelpo-fbserver.log 2>&1 &
  echo $! >"$pidfile"
  for _ in $(seq 1 100); do
    if (exec 3<>/dev/tcp/127.0.0.1/3050) 2>/dev/null; then exit 0; fi
    sleep 0.1
  done
  echo "the Firebird server did not start; see /tmp/kelpo-fbserver.log" >&2
  exit 1
  ;;
stop)
  if [ -s "$pidfile" ]; then
    pid=$(cat "$pidfile")
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    rm -f "$pidfile"
  fi
  ;;
esac
