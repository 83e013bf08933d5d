// A delete is final on the pages of places, samples, measures and activities.
#include "tests/entry/DeletedStaysDeleted.h"

namespace deletedstays {
namespace {

TEST_F(DeletedStaysDeletedTest, TheNextSaveByAnyWayWritesNothingDeletedBack)
{
    runPages({"locations", "samples", "sample points", "measures", "local controls", "activities",
              "secondary sources"});
}

} // namespace
} // namespace deletedstays
