// A delete is final on the pages of workers, materials, values and the premise.
#include "tests/entry/DeletedStaysDeleted.h"

namespace deletedstays {
namespace {

TEST_F(DeletedStaysDeletedTest, TheNextSaveByAnyWayWritesNothingDeletedBack)
{
    runPages({"worker times", "workers", "materials", "used materials", "used material lines", "analysis values",
              "premise"});
}

} // namespace
} // namespace deletedstays
