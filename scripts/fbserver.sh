#!/usr/bin/env bash
# A Firebird server of its own on loopback for the server-mode tests, run as
# the firebird user. What it writes lives in one folder: its firebird.conf,
# its security database (made there from the package's security.sql, holding
# SYSDBA and KELPO_ADMIN), its lock folder and, where the system allows, its
# log; its port is a free one chosen at the start. The machine's own Firebird
# (its security database, its lock folder /tmp/firebird, a service on port
# 3050) is neither used nor written.
#   fbserver.sh start DIR   DIR: a new or empty folder; needs KELPO_TEST_SERVER_PASSWORD
#                           (KELPO_ADMIN's password); writes DIR/port and DIR/pid
#   fbserver.sh stop DIR    stops the server by its pid (only a process that is
#                           this folder's server) and removes DIR
set -euo pipefail
cmd=${1:?start|stop}
dir=${2:?folder}

# The package's plugins, character sets and messages.
fbroot=
for d in /usr/lib/*/firebird/3.0 /usr/lib/firebird/3.0; do
  if [ -f "$d/plugins/libEngine12.so" ]; then fbroot=$d; break; fi
done
secsql=/usr/share/firebird/3.0/security.sql
logdir=/var/log/firebird

# As the firebird user, with the server's own folder as the root the engine
# takes its configuration from; the installation's plugins and messages are
# only read.
as_firebird=(setpriv --reuid=firebird --regid=firebird --init-groups
  env FIREBIRD="$dir" FIREBIRD_LOCK="$dir/lock" FIREBIRD_TMP="$dir/tmp" FIREBIRD_MSG="$fbroot")
marker='# kelpo test server'

write_conf() {
  cat >"$dir/firebird.conf" <<END
$marker
RemoteServicePort = $1
RemoteBindAddress = 127.0.0.1
IpcName = kelpo_test_$1
SecurityDatabase = $dir/security3.fdb
TempDirectories = $dir/tmp
UdfAccess = None
END
  chown firebird:firebird "$dir/firebird.conf"
}

# Every TCP port bound on this machine (any state, IPv4 and IPv6), in hex.
bound_ports() {
  awk 'FNR > 1 { split($2, a, ":"); print a[2] }' /proc/net/tcp /proc/net/tcp6 2>/dev/null | sort -u
}

# True when process $1 listens on port $2 (a listening socket of its own).
listens() {
  local pid=$1 port=$2 inode
  for inode in $(awk -v p="$(printf '%04X' "$port")" \
                   'FNR > 1 && $4 == "0A" { split($2, a, ":"); if (a[2] == p) print $10 }' /proc/net/tcp /proc/net/tcp6); do
    if find "/proc/$pid/fd" -lname "socket:\[$inode\]" 2>/dev/null | grep -q .; then return 0; fi
  done
  return 1
}

# Up to 20 ports of 20000-31999 that no socket holds on any address, in
# random order: below the range the system hands out to outgoing
# connections, and never one another program uses on another address.
free_ports() {
  local -A bound=()
  local hex p
  for hex in $(bound_ports); do bound[$((16#$hex))]=1; done
  for p in $(seq 20000 31999); do
    [ -n "${bound[$p]:-}" ] || echo "$p"
  done | shuf -n 20
}

# True while process $1 runs (an ended one that nobody has reaped yet does not).
running() {
  local state
  state=$(awk '{ print $3 }' "/proc/$1/stat" 2>/dev/null) || return 1
  [ -n "$state" ] && [ "$state" != Z ]
}

# True when process $1 is the server of this folder: the Firebird server's
# executable, run with this folder as its root or listening on its port.
# A pid outlives its process and may since name any other.
folder_server() {
  local pid=$1 exe root port
  exe=$(readlink "/proc/$pid/exe" 2>/dev/null) || return 1
  [ "${exe% (deleted)}" = "$(readlink -f /usr/sbin/firebird)" ] || return 1
  root=$(tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | sed -n 's/^FIREBIRD=//p' | head -n 1)
  if [ -n "$root" ] &&
     [ "$(cd "/proc/$pid/cwd" 2>/dev/null && readlink -f -- "$root")" = "$(readlink -f -- "$dir")" ]; then
    return 0
  fi
  port=$(cat "$dir/port" 2>/dev/null) || return 1
  [[ $port =~ ^[0-9]+$ ]] && listens "$pid" "$port"
}

case "$cmd" in
start)
  : "${KELPO_TEST_SERVER_PASSWORD:?}"
  if [ -z "$fbroot" ] || [ ! -f "$secsql" ] || [ ! -x /usr/sbin/firebird ]; then
    echo "the Firebird server packages (firebird3.0-server, firebird3.0-server-core) are not installed" >&2
    exit 1
  fi
  if [ -e "$dir" ] && [ -n "$(ls -A "$dir")" ]; then
    echo "$dir is not an empty folder" >&2
    exit 1
  fi
  install -d -m 0700 "$dir"
  mkdir "$dir/lock" "$dir/tmp"
  # The character sets' module is looked for below the root (FIREBIRD), and
  # the engine takes a module only from the file it named: a copy, not a link.
  cp -rL "$fbroot/intl" "$dir/intl"
  : >"$dir/databases.conf"
  write_conf 3050
  chown -R firebird:firebird "$dir"
  if ! "${as_firebird[@]}" test -w "$dir"; then
    echo "the firebird user cannot reach $dir (a folder above it is closed to that user)" >&2
    exit 1
  fi

  # The security database, made as the package makes the machine's own.
  pw=${KELPO_TEST_SERVER_PASSWORD//\'/\'\'}
  if ! { "${as_firebird[@]}" isql-fb -q <<<"CREATE DATABASE '$dir/security3.fdb';" &&
         "${as_firebird[@]}" isql-fb -q -bail -user SYSDBA -i "$secsql" "$dir/security3.fdb" &&
         printf "CREATE USER KELPO_ADMIN PASSWORD '%s';\nGRANT CREATE DATABASE TO USER KELPO_ADMIN;\nCOMMIT;\n" "$pw" |
           "${as_firebird[@]}" isql-fb -q -bail -user SYSDBA "$dir/security3.fdb"; } >"$dir/setup.log" 2>&1; then
    cat "$dir/setup.log" >&2
    echo "the security database of the test server could not be made in $dir" >&2
    exit 1
  fi

  # The engine writes its log into the installation's log folder; where the
  # system lets a process have mounts of its own, the server's log folder is
  # its own folder's log/ instead.
  own_log=
  if [ -d "$logdir" ] && mkdir "$dir/log" && chown firebird:firebird "$dir/log" &&
     unshare -m --propagation private mount --bind "$dir/log" "$logdir" 2>/dev/null; then
    own_log=1
  fi

  # A port nobody holds; should another take it meanwhile, the next one.
  for port in $(free_ports); do
    write_conf "$port"
    # $! is the server itself: unshare, sh, setpriv and env exec it.
    if [ -n "$own_log" ]; then
      unshare -m --propagation private sh -c 'mount --bind "$1" "$2" && shift 2 && exec "$@"' sh \
        "$dir/log" "$logdir" "${as_firebird[@]}" /usr/sbin/firebird >>"$dir/server.log" 2>&1 &
    else
      "${as_firebird[@]}" /usr/sbin/firebird >>"$dir/server.log" 2>&1 &
    fi
    pid=$!
    for _ in $(seq 1 100); do
      if listens "$pid" "$port"; then
        echo "$pid" >"$dir/pid"
        echo "$port" >"$dir/port"
        exit 0
      fi
      running "$pid" || break
      sleep 0.1
    done
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  echo "the Firebird server did not start; see $dir/server.log and the Firebird log (firebird3.0.log) in ${own_log:+$dir/log}${own_log:-$logdir}" >&2
  exit 1
  ;;
stop)
  if [ -s "$dir/pid" ]; then
    pid=$(head -n 1 "$dir/pid")
    if ! [[ $pid =~ ^[1-9][0-9]*$ ]]; then
      echo "$dir/pid holds no process id ('$pid'): nothing is stopped" >&2
    elif ! running "$pid"; then
      :
    elif ! folder_server "$pid"; then
      echo "the process $pid is not the Firebird server of $dir (its server has ended and another process" \
           "has that id now): it is left alone" >&2
    else
      kill "$pid" 2>/dev/null || true
      for _ in $(seq 1 100); do running "$pid" || break; sleep 0.1; done
      if running "$pid" && folder_server "$pid"; then kill -9 "$pid"; fi
    fi
  fi
  # Only a folder this script made is removed.
  if [ "$(head -n 1 "$dir/firebird.conf" 2>/dev/null)" = "$marker" ]; then rm -rf "$dir"; fi
  ;;
esac
