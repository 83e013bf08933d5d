/*
 * Switches the series write check on NDM's connection on and off. Two shared variables decide it:
 * the check is installed only while guarded is set and no SupportWrites scope is alive.
 */
#include "tests/support/ProgramWriteGuard.h"

#include "core/NDM.h"
#include "core/SeriesClaim.h"
#include "platform/FbWriteGuard.h"

namespace testsupport {

namespace {

bool guarded = false;
int lifted = 0;

} // namespace

void guardProgramWrites()
{
    guarded = true;
    if (lifted == 0)
        kelpo::SeriesClaim::guardSeriesWrites(NDM->IBDb1);
}

void unguardProgramWrites()
{
    guarded = false;
    if (NDM)
        fb::setWriteGuard(NDM->IBDb1, {});
}

SupportWrites::SupportWrites()
{
    // Scopes may nest: only the outermost lifts the check, and only its end restores it.
    if (lifted++ == 0 && guarded)
        fb::setWriteGuard(NDM->IBDb1, {});
}

SupportWrites::~SupportWrites()
{
    if (--lifted == 0 && guarded)
        kelpo::SeriesClaim::guardSeriesWrites(NDM->IBDb1);
}

void supportExecute(const QString& sql)
{
    SupportWrites own;
    NDM->IBDb1.executeImmediate(sql);
}

} // namespace testsupport
