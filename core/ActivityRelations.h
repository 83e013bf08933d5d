#pragma once
// Which items of the open series are linked to which activity, and the
// activity tree that shows it: under the root one node per activity, under
// each activity one node per linked item. The links live in the process-wide
// relation list; the tree is only their picture and is redrawn from the list
// after every change. Items are of four kinds, named by their tables:
//   "3100" sample points, "4000" risk-management measures,
//   "5300" groups of used materials, "5800" exposure periods of workers.
// Labels are made by the entry window: "[n] caption (start-end)" for an
// activity, "[a.b] caption (start-end)" or "[n] caption (count)" for items.
#include <QDateTime>
#include <QString>
#include <memory>
#include <utility>
#include <vector>

namespace kelpo {
class WriteScope;
}

namespace kelpo {
class TreeModel;
class TreeNode;
}

class TSubActivity;
class TActivityRelations;
class TActivityRelationTime;

using TSubActivityList = std::vector<std::unique_ptr<TSubActivity>>;
using TActivityRelationList = std::vector<std::unique_ptr<TActivityRelations>>;
using TActivityRelationTimeList = std::vector<std::unique_ptr<TActivityRelationTime>>;

// One item linked to an activity.
class TSubActivity {
public:
    QString mBezeichnung;            // label and node text
    int mIndex = 0;                  // number within its first-order item
    int mFirstorderIndex = 0;        // sample, location or worker; -1 for none
    QString mTyp;                    // the kind
    QString mActivity;               // the activity's label, for kind "4000" only

    // The label up to its first "("; empty without one. Made when asked:
    // a series holds thousands of items and nothing reads it on an open.
    QString bezeichnungOhneZeit() const
    {
        const qsizetype i = mBezeichnung.indexOf(QLatin1Char('('));
        return i < 0 ? QString() : mBezeichnung.left(i);
    }
};

// One activity with its linked items (an element of the relation list), and
// the builder of the tree: the entry window keeps one instance and calls the
// operations on it.
class TActivityRelations {
public:
    int mIndex = 0;                  // the activity's running number; the tree's order
    QString mActivity;               // label, node text, and the key of the relation
    QString mBezeichnung_ohne_Zeit;
    TSubActivityList mSamplePoints;  // "3100"
    TSubActivityList mWorker;        // "5800"
    TSubActivityList mRMMObject;     // "4000"
    TSubActivityList mMaterial;      // "5300"
    int mActivity_index = 0;         // builder: node-list position of the next node
    QString mZuloeschender;

    // Root Tag 80048 and text 48 of the 80000 texts (std::out_of_range when
    // the loaded texts end before it); a new, empty relation list.
    kelpo::TreeModel& initActivityTree(kelpo::TreeModel& tree);
    // Empties the relation list.
    void loesche_ActivityRelation_Liste();
    static bool hasActivity(const QString& text, const TActivityRelationList& liste);

    // Adds an activity unless one with that label exists, redraws and selects
    // the new activity's node.
    kelpo::TreeModel& addActivity(kelpo::TreeModel& tree, const QString& activity, int index);
    // The same for many (label, index) pairs in turn, drawn once: the node
    // of the last one added is selected; nothing changes when none is new.
    kelpo::TreeModel& addActivities(kelpo::TreeModel& tree, const std::vector<std::pair<QString, int>>& activities);
    // The element at position index - 1 takes the new label (its label
    // without times stays); std::out_of_range when there is none.
    kelpo::TreeModel& changeActivity(kelpo::TreeModel& tree, const QString& activity, int index);
    // Removes the activity and redraws with the activities numbered anew.
    kelpo::TreeModel& deleteActivity(kelpo::TreeModel& tree, const QString& activity);
    // Links an item to the activity of activityNode. A sample point, worker
    // period or group of used materials linked elsewhere before (same label
    // up to its first "]") moves; a measure is replaced only under
    // the same activity. Kinds other than the four store nothing. Without
    // redraw the tree is left as it is (and activityNode stays valid), for a
    // caller that links many items and draws once.
    kelpo::TreeModel& addActivityChild(kelpo::TreeModel& tree, const kelpo::TreeNode* activityNode,
                                       const QString& text, int index, int firstorderindex, const QString& typ,
                                       bool redraw = true);
    // The same without redraw for many items of one kind, in order; each
    // item's earlier link is searched only when an item of the same identity
    // is linked.
    struct ChildLink {
        const kelpo::TreeNode* activityNode = nullptr;
        QString text;
        int index = 0;
        int firstorderindex = 0;
    };
    kelpo::TreeModel& addActivityChildren(kelpo::TreeModel& tree, const QString& typ,
                                          const std::vector<ChildLink>& links);
    // Unlinks the item shown by activnode; unless Onlytree, the later items
    // of kind Typ are numbered down by one.
    kelpo::TreeModel& deleteChild(kelpo::TreeModel& tree, const kelpo::TreeNode* activnode, const QString& Typ,
                                  int geloeschteNr, int lfdnrfirstorder, bool Onlytree);
    // Unlinks every item of kind typ ("3100", "4000", "5800") of first-order
    // item lfdnrfirstorder (nothing when it is 0) from every activity.
    kelpo::TreeModel& deleteChilds(kelpo::TreeModel& tree, const QString& typ, int lfdnrfirstorder);
    // Redraws the tree from the list, sorted by index unless flag is true.
    kelpo::TreeModel& drawTree(kelpo::TreeModel& tree, bool flag);
    // Redraws after an activity was deleted: activities and their sample
    // points numbered by position (the stored labels stay as they are).
    kelpo::TreeModel& renumberTree(kelpo::TreeModel& tree, const QString& typ);

    // Deletes from the database everything linked to activity aid of series
    // mid: the measures linked to it alone (with their local controls), its
    // sample points, its measure links, its worker periods and its used
    // materials, in one transaction. A measure that is linked to another
    // activity as well stays with that link. A database error rolls all of
    // it back and propagates.
    static void loescheallechildVerbindungen(int mid, int aid);
    // The same inside the caller's scope, no commit; errors propagate.
    static void loescheallechildVerbindungen(kelpo::WriteScope& scope, int mid, int aid);

private:
    void sortList();
    kelpo::TreeNode* addNode(kelpo::TreeModel& tree, kelpo::TreeNode* parent, const QString& text);
};

// The process-wide relation list of the open series.
extern TActivityRelationList ActivityRelation_Liste;

// One linked item with its period, as the entry window lists them.
class TActivityRelationTime {
public:
    int mLfdnractivity = 0;
    QString mBezeichnung;
    QString mBezeichnung_ohne_Zeit;
    QDateTime mTimestart;
    QDateTime mTimestop;
    int mFarbe = 0;
    int mSort = 0;

    // Removes the first element whose label begins with item, in any letter
    // case; the list unchanged when none does.
    static TActivityRelationTimeList& delete_(TActivityRelationTimeList& liste, const QString& item);
};
