// "Open again with my input" on the samples, their points and the analysis
// values: every case of a change elsewhere by every way the save starts (the
// table of ReopeningRecordPages.h, whose other pages run in programs of their
// own).
#include "tests/entry/ReopeningRecordPages.h"

namespace {

using reopening::RecordPagesTest;

TEST_F(RecordPagesTest, InputGoesBackOnlyIntoTheRecordItWasTypedInto)
{
    inputGoesBack({QStringLiteral("samples"), QStringLiteral("sample points"), QStringLiteral("analysis values")});
}

} // namespace
