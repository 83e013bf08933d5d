#!/bin/sh
# The entry window after a login and "Measurement", and the series and
# premises pages with a stored series open, grabbed from an Xvfb screen into
# <build>/artifacts/ (entry_window.png, entry_TS_0000.png, entry_TS_1000.png).
# Run from the repository:
#   sh tests/entry/screenshot.sh [build folder]
set -e
build=${1:-build}
export KELPO_HOME="$PWD/$build/bin"
export KELPO_TEST_ARTIFACTS="$PWD/$build/artifacts"
export QT_QPA_PLATFORM=xcb
xvfb-run -a -s "-screen 0 1280x900x24" "$build/tests/test_entry_EntryScreenshot_test"
xvfb-run -a -s "-screen 0 1280x1024x24" "$build/tests/test_entry_SeriesOpening_test" --gtest_filter='*Fixture*'
echo "$KELPO_TEST_ARTIFACTS"
