// "Open again with my input" on the series' header, its premise and its
// files: every case of a change elsewhere by every way the save starts (the
// table of ReopeningRecordPages.h, whose other pages run in programs of their
// own).
#include "tests/entry/ReopeningRecordPages.h"

namespace {

using reopening::RecordPagesTest;

TEST_F(RecordPagesTest, InputGoesBackOnlyIntoTheRecordItWasTypedInto)
{
    inputGoesBack({QStringLiteral("series header"), QStringLiteral("premise"), QStringLiteral("file attachments")});
}

} // namespace
