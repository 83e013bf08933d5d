#!/usr/bin/env bash
# Installs what is missing, builds, creates the demo database when missing and starts Pkelpo.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
prog=build/bin
bash scripts/exchange-files.sh "$prog"
if [ ! -f "$prog/database/kelpo.fdb" ]; then
  "$prog/kelpo-admin" create "$prog/database/kelpo.fdb"
  pw=$(head -c 12 /dev/urandom | base64 | tr -dc 'A-Za-z0-9' | head -c 10)
  printf '%s\n' "$pw" | "$prog/kelpo-admin" add-user "$prog/database/kelpo.fdb" --institute 1 --name demo \
    --roles "$(cat scripts/demo-roles.txt)" >/dev/null
  echo "Demo database created. Log in as user 'demo' with the password: $pw"
  echo "(It is shown only this once; add users with build/bin/kelpo-admin add-user.)"
fi
exec "$prog/Pkelpo"
