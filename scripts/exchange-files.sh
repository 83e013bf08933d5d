#!/usr/bin/env bash
# The files the exchange program expects below the program folder: the empty
# exchange template and the folder of its working copy. Makes only what is
# missing and prints nothing.
set -euo pipefail
prog=${1:-build/bin}
mkdir -p "$prog/Temporary" "$prog/KelpoExchange"
if [ ! -f "$prog/KelpoExchange/KelpoDBxchange.fdb" ]; then
  "$prog/kelpo-admin" create-exchange-template "$prog/KelpoExchange/KelpoDBxchange.fdb" >/dev/null
fi
