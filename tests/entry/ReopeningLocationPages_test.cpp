// "Open again with my input" on the locations, their measures and the
// measures' local controls: every case of a change elsewhere by every way the
// save starts (the table of ReopeningRecordPages.h, whose other pages run in
// programs of their own).
#include "tests/entry/ReopeningRecordPages.h"

namespace {

using reopening::RecordPagesTest;

TEST_F(RecordPagesTest, InputGoesBackOnlyIntoTheRecordItWasTypedInto)
{
    inputGoesBack({QStringLiteral("locations"), QStringLiteral("measures"), QStringLiteral("local controls")});
}

} // namespace
