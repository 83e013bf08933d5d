#pragma once
// Labels of the activity tree and the "Addto" steps that every linking page
// (sample points, RMM, worker times, used materials) shares. The labels are
// the keys that tie a record to an activity, so their form is fixed here:
//   item   "[first.number] caption (start-stop)"   (first <= 0: "[number] ...")
//   group  "[number] caption (count)"
// Times in labels show as "dd.MM hh:mm".
//
// A page links its shown record in three steps:
//   TreeNode* a = ActivityLabels::activityNode(tree2, chooser->currentText(), nav);
//   if (a) activityRelation.addActivityChild(tree2, a, label, number, first, kind);
//   selected = ActivityLabels::selectItem(tree2, first, number, caption);
// or in one call with addTo(...).
#include <QString>
#include <QStringList>
#include <initializer_list>
#include <memory>
#include <vector>

class QComboBox;
class TActivityData;
class TActivityRelations;
using TActivityList = std::vector<std::unique_ptr<TActivityData>>;

namespace kelpo {

class TreeModel;
class TreeNode;

class ActivityLabels {
public:
    // "dd.MM hh:mm" of a stored date-time text; empty when it is none.
    static QString shortTime(const QString& dateTime);
    // "[first.number] caption (start-stop)"; the times as given.
    static QString itemLabel(int first, int number, const QString& caption, const QString& start,
                             const QString& stop);
    // The same with the times formatted "dd.MM hh:mm".
    static QString itemLabelShort(int first, int number, const QString& caption, const QString& start,
                                  const QString& stop);
    // "[number] caption (count)".
    static QString groupLabel(int number, const QString& caption, int count);
    // What identifies a link: its label up to and including the first "]"
    // (the whole label when it has none).
    static QString identity(const QString& label);

    // The node of the activity whose label is the chooser's text, when it is
    // an activity node (level 1) and the navigation tree has a selection;
    // nullptr otherwise.
    static TreeNode* activityNode(const TreeModel& tree2, const QString& activityLabel,
                                  const TreeNode* navigationSelection);
    // Selects the nodes of one record ("[first.number] caption...") and
    // gives the first selected; nullptr when none.
    static TreeNode* selectItem(TreeModel& tree2, int first, int number, const QString& caption);
    // Addto: links the record to the activity named by activityLabel; false
    // when there is no such activity node (nothing changes then).
    static bool addTo(TActivityRelations& relations, TreeModel& tree2, const QString& activityLabel,
                      const TreeNode* navigationSelection, const QString& label, int number, int first,
                      const QString& kind);
    // Unlinks a deleted record by its own nodes ("[first.number] caption...")
    // and numbers the later items of its kind down, whatever node of the tree
    // was clicked last. Nothing is unlinked without a caption.
    static void unlink(TActivityRelations& relations, TreeModel& tree2, int first, int number,
                       const QString& caption, const QString& kind);

    // The activity choosers and the selector list ("-1", then label=AID)
    // from the activity list; the choosers are hidden while there is no
    // activity. Each item carries the activity id.
    static void fillActivityCombos(const TActivityList& activities, QStringList& selector,
                                   const std::vector<QComboBox*>& choosers);

    // A node of the activity tree read back: the caption between the first
    // "] " and the first "(" (trimmed), the number between "[" and "]", and
    // the parent's number.
    struct NodeRef {
        QString caption;
        QString number;
        QString parentNumber;
        int first = -1;   // a of "a.b"; -1 when the number is whole or unreadable
        int second = -1;  // b of "a.b", or the whole number; -1 when unreadable
        int level = 0;    // 0 the root, 1 an activity, 2 a linked record
    };
    static NodeRef readNode(const TreeNode& node);
    // The node of the record a node read before named, in the tree as it is
    // drawn now: the root, an activity by its number, a linked record by its
    // kind (the caption) and numbers, under the same activity while it hangs
    // there, else under the one it moved to (a measure linked to several
    // activities stays under each). Labels change with times and counts and
    // nodes with every drawing: neither tells the record. nullptr when the
    // tree shows it no more.
    static TreeNode* findAgain(const TreeModel& tree2, const NodeRef& ref);
};

} // namespace kelpo
