#!/bin/sh
# The exchange window after its start, both grids filled, grabbed from an
# Xvfb screen into <build>/artifacts/exchange_window.png. Run from the
# repository:  sh tests/exchange/screenshot.sh [build folder]
set -e
build=${1:-build}
export KELPO_HOME="$PWD/$build/bin"
export KELPO_TEST_ARTIFACTS="$PWD/$build/artifacts"
export QT_QPA_PLATFORM=xcb
xvfb-run -a -s "-screen 0 1280x1024x24" "$build/tests/test_exchange_ExchangeScreenshot_test"
echo "$KELPO_TEST_ARTIFACTS/exchange_window.png"
