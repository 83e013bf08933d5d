#pragma once
// The links of the activity tree (Tree2) rebuilt from the database: under
// each activity node of the open series one child per sample point ("3100"),
// measure ("4000"), worker exposure period ("5800") or group of used
// materials ("5300") that names the activity. The rows are read into working
// lists of this class; the window's lists (the shown sample's points and the
// like) stay as they are. The activities themselves are those of the series
// state with their nodes already in the tree.
//
// Labels, first-order index and index of each kind:
//   "3100"  "[s.p] <54> (start-stop)"   s sample position, p point position
//                                       within the sample            s, p
//   "4000"  "[l.c] <42> (begin-end)"    l location position, c measure
//                                       position within the location l, c
//   "5800"  "[w.t] <41> (begin-end)"    w worker position, t period position
//                                       within the worker            w, t
//   "5300"  "[g] <30> (n)"              g group position, n its entries -1, g
// <n> is entry n of the 80000 texts; times show as "dd.MM hh:mm".
#include <QString>
#include <QStringList>

#include <map>
#include <optional>
#include <unordered_map>
#include <vector>

class TSeriesState;
namespace kelpo {
class TreeModel;
class TreeNode;
class TreeView;
}

namespace kelpo {

class ActivityLinks {
public:
    ActivityLinks(TSeriesState& series, TreeModel& activityTree);

    // Ids of the series the caller has just read with the rest of its rows
    // (an open): given, they are taken as they are instead of read again.
    struct ReadIds {
        std::optional<std::vector<int>> samples, locations, workers;
    };
    void useReadIds(ReadIds ids) { read_ = std::move(ids); }

    // Adds the links of the given kinds; other kinds are left alone.
    void rebuild(const QStringList& kinds);

    void rebuildSamplePoints();
    void rebuildMeasures();
    void rebuildWorkerTimes();
    void rebuildUsedMaterials();

    // "dd.MM hh:mm" of a stored date-time text; empty when it is none.
    static QString shortTime(const QString& dateTime);

private:
    // The node of the activity with that id; nullptr when the activity or
    // its node is gone (its items then get no child).
    const TreeNode* activityNode(int aid) const;
    // Finds every activity's node anew.
    void mapActivityNodes();
    int seriesId() const;

    TSeriesState& series_;
    TreeModel& tree_;
    ReadIds read_;
    // The activity nodes by activity id while one kind's links are
    // collected; a kind adding its links may redraw the tree, so each kind
    // maps them afresh.
    std::unordered_map<int, const TreeNode*> nodes_;
};

// The look of the activity tree as the entry window lays it out: root
// "Activity Relations", bold, 253 x 15, radial gradient from teal to white,
// no border, light-grey shadow; pale blue background, rows every 20 pixels.
void layoutActivityTree(TreeView& tree);

} // namespace kelpo
