/*
 * One flag carries the wait: begin raises it, end reads and clears it in one step; chooseOnly uses
 * only the chooser and the series.
 */
#include "entry/pages/ActivityWait.h"

#include "core/TreeModel.h"
#include "entry/TSeriesState.h"
#include "entry/TreeMaker.h"

#include <QComboBox>
#include <utility>

namespace kelpo {

bool ActivityWait::begin(QObject* sender, const TSeriesState& series, const QComboBox* choice, bool isNew, bool typed)
{
    const TreeNode* node = TreeNodeSender::nodeOf(sender);
    // A refusal leaves waits_ as it was, so an earlier wait goes on.
    if (!node || node->tag() != TTreeMaker::kActivities || !series.liste_activity.empty() ||
        choice->currentIndex() >= 0 || !isNew || !typed)
        return false;
    waits_ = true;
    return true;
}

bool ActivityWait::chooseOnly(QComboBox* choice, const TSeriesState& series)
{
    if (series.liste_activity.size() != 1)
        return false;
    // Gives -1 unless the chooser was already filled with this activity's AID.
    const int at = choice->findData(series.liste_activity.front()->mST_5005_AID);
    if (at < 0)
        return false;
    choice->setCurrentIndex(at);
    // setCurrentIndex alone does not emit activated, so slots awaiting a user's choice would not
    // run.
    emit choice->activated(at);
    return true;
}

bool ActivityWait::end()
{
    return std::exchange(waits_, false);
}

} // namespace kelpo
