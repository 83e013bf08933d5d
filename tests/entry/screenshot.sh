#!/bin/sh
# The entry window after a login and "Measurement", grabbed from an Xvfb
# screen into <build>/artifacts/entry_window.png. Run from the repository:
#   sh tests/entry/screenshot.sh [build folder]
set -e
build=${1:-build}
export KELPO_HOME="$PWD/$build/bin"
export KELPO_TEST_ARTIFACTS="$PWD/$build/artifacts"
export QT_QPA_PLATFORM=xcb
xvfb-run -a -s "-screen 0 1280x900x24" "$build/tests/test_entry_EntryScreenshot_test"
echo "$KELPO_TEST_ARTIFACTS/entry_window.png"
