#!/bin/sh
# The import dialog after a load and the timeline's two chart tabs with a
# night shift, grabbed from an Xvfb screen into <build>/artifacts/. Run from
# the repository:
#   sh tests/timeseries/screenshot.sh [build folder]
set -e
build=${1:-build}
export KELPO_HOME="$PWD/$build/bin"
export KELPO_TEST_ARTIFACTS="$PWD/$build/artifacts"
export QT_QPA_PLATFORM=xcb
xvfb-run -a -s "-screen 0 1280x900x24" "$build/tests/test_timeseries_F_DataLoad_test" \
    --gtest_filter='*ALoadLeavesItsOutcomeInTheDescription*'
xvfb-run -a -s "-screen 0 1280x1024x24" "$build/tests/test_timeseries_TimelineScreenshot_test"
echo "$KELPO_TEST_ARTIFACTS/data_load.png $KELPO_TEST_ARTIFACTS/timeline_gantt.png $KELPO_TEST_ARTIFACTS/timeline_measure.png"
