#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the programs and the tests need,
# only when one is missing. Only this step needs root: a normal user is asked
# for it through sudo.
set -euo pipefail
pkgs=(firebird3.0-server-core libfbclient2 firebird-dev firebird3.0-utils firebird3.0-server
      qt6-base-dev qt6-charts-dev libqt6charts6 libqt6opengl6-dev r-base-core xvfb xauth fonts-dejavu-core
      libgtest-dev libbenchmark-dev cmake g++ pkg-config ninja-build eatmydata)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  as_root=()
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null; then
      echo "these packages are missing and sudo is not there: install them as root: ${missing[*]}" >&2
      exit 1
    fi
    as_root=(sudo)
  fi
  "${as_root[@]}" apt-get update -qq
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
    "${missing[@]}" >/dev/null
fi
