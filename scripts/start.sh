#!/usr/bin/env bash
# Installs what is missing, builds the programs, prepares the program folder
# and starts Pkelpo. Works as a normal user, who then owns the program folder
# and its database; only a package install asks for sudo.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
echo "building Pkelpo, Kelpo_Exchange and kelpo-admin: a first build takes minutes; the counter shows"
echo "[steps done/steps in all], the compiler's output goes to build/build.log ..."
bash scripts/build.sh Pkelpo Kelpo_Exchange kelpo-admin
bin=build/bin
home=${KELPO_HOME:-$bin}
mkdir -p "$home/Help" "$home/database"

# Settings with the documented defaults when there are none (README, "Settings").
if [ ! -f "$home/kelpo.ini" ]; then
  cat >"$home/kelpo.ini" <<'INI'
; Settings of Kelpo; README.md, "Settings", describes every key.
[KELPO]
; 1: the database is on a Firebird server (Host and dbPfad); 0: a local file.
Netz=0
; The database server's name or address (server mode only).
Host=
; The database folder; empty: database/ in the program folder.
dbPfad=
; true: the entry window opens Help/Kelpo_Help_Start.pdf each time it is shown.
WelcomePage=false
; true: the analysis branch of the navigation tree.
Analytic=false
; true: the start window is scaled to the screen.
Scaled=true
; The program version recorded in the database.
P-Version=1.0
; Base web address of the method documents.
Kelpo_Url=
; The substance search page of the materials page (http or https).
Substance_Url=
; PDF viewer for the help at a named destination, e.g.: evince --named-dest=%d %f
PdfViewer=
INI
  echo "wrote $home/kelpo.ini with the default settings"
fi

# The exchange template and the working-copy folder.
bash scripts/exchange-files.sh "$home" "$bin/kelpo-admin"

db=$home/database/kelpo.fdb
if [ ! -f "$db" ]; then
  "$bin/kelpo-admin" create "$db"
  pw=$(head -c 64 /dev/urandom | base64 -w0 | tr -dc 'A-Za-z0-9' | cut -c1-12)
  printf '%s\n' "$pw" | "$bin/kelpo-admin" add-user "$db" --institute 1 --name demo \
    --roles "$(cat scripts/demo-roles.txt)" >/dev/null
  echo "Demo database created in $db; its password is shown only this once"
  echo "(a lost password: build/bin/kelpo-admin set-password $db --name demo)."
  login="Log in as user 'demo' with the password: $pw"
else
  login="Log in with your user name and password (database $db)."
fi
echo "$login"
exec "$bin/Pkelpo"
