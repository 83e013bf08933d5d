// "Open again with my input" on the activities, their secondary sources and
// the workers' periods: every case of a change elsewhere by every way the
// save starts (the table of ReopeningRecordPages.h, whose other pages run in
// programs of their own).
#include "tests/entry/ReopeningRecordPages.h"

namespace {

using reopening::RecordPagesTest;

TEST_F(RecordPagesTest, InputGoesBackOnlyIntoTheRecordItWasTypedInto)
{
    inputGoesBack({QStringLiteral("activities"), QStringLiteral("secondary sources"), QStringLiteral("worker times")});
}

} // namespace
