#!/usr/bin/env bash
# The files the exchange program expects below the program folder: the empty
# exchange template and the folder of its working copy. Makes only what is
# missing and prints nothing.
#   exchange-files.sh [PROGRAM_FOLDER [ADMIN_TOOL]]
set -euo pipefail
prog=${1:-build/bin}
admin=${2:-$prog/kelpo-admin}
mkdir -p "$prog/Temporary" "$prog/KelpoExchange"
if [ ! -f "$prog/KelpoExchange/KelpoDBxchange.fdb" ]; then
  "$admin" create-exchange-template "$prog/KelpoExchange/KelpoDBxchange.fdb" >/dev/null
fi
