#include "core/PremiseMove.h"

#include "core/NDM.h"
#include "core/RMMData.h"
#include "core/RowValues.h"
#include "core/WriteScope.h"

#include <vector>

namespace kelpo {

bool movePremise(const QString& MID, const QString& PID, TLocationList& locations)
{
    // Nothing to move; an empty list would only delete stored locations.
    if (locations.empty())
        return true;
    const int mid = MID.trimmed().toInt();
    const int pid = PID.trimmed().toInt();
    std::vector<QString> before;
    for (auto& l : locations) {
        before.push_back(l->mST_2002_PID);
        l->mST_2002_PID = PID;
    }
    auto restore = [&] {
        for (std::size_t i = 0; i < locations.size(); ++i)
            locations[i]->mST_2002_PID = before[i];
    };
    bool ok = true;
    try {
        WriteScope scope(NDM->IBDb1);
        for (const auto& l : locations) {
            // The measures on a list of their own: the RMM page's list stays.
            auto measures = TRMMData::load_RMMData(mid, l->mST_2003_LID.trimmed().toInt());
            if (!measures) {
                ok = false;
                break;
            }
            for (auto& m : *measures)
                m->mST_4002_PNO = pid;
            if (!measures->empty() && !TRMMData::save_RMMData(scope, *measures)) {
                ok = false;
                break;
            }
        }
        if (ok)
            ok = TLocationData().saveLocation(scope, MID, locations);
        if (ok)
            scope.commit();
    } catch (...) {
        // A refused claim, say: the list stays as it was.
        restore();
        throw;
    }
    if (!ok)
        restore();
    return ok;
}

} // namespace kelpo
