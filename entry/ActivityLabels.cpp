/*
 * Builds the bracketed labels of the activity tree, links and unlinks records through them, and
 * reads them back from the drawn nodes. The label text is the only key between a record and its
 * node, so the builders, the prefix search in selectItem and the parsing in readNode must agree on
 * one form. No state is kept here: it lives in the tree, the relations and the lists passed in. To
 * keep a node across a redraw, call readNode before it and findAgain after it.
 */
#include "entry/ActivityLabels.h"

#include "core/ActivityData.h"
#include "core/ActivityRelations.h"
#include "core/TreeModel.h"
#include "entry/ActivityLinks.h"
#include "entry/pages/CodeListBinding.h"

#include <QComboBox>

namespace kelpo {

QString ActivityLabels::shortTime(const QString& dateTime)
{
    return ActivityLinks::shortTime(dateTime);
}

QString ActivityLabels::itemLabel(int first, int number, const QString& caption, const QString& start,
                                  const QString& stop)
{
    // Must stay the same as the key in selectItem, or records are no longer found. For example,
    // first 2 and number 5 give "2.5", while first 0 gives "5".
    const QString key = first <= 0 ? QString::number(number)
                                   : QString::number(first) + QLatin1Char('.') + QString::number(number);
    return QLatin1Char('[') + key + QStringLiteral("] ") + caption + QStringLiteral(" (") + start
           + QLatin1Char('-') + stop + QLatin1Char(')');
}

QString ActivityLabels::itemLabelShort(int first, int number, const QString& caption, const QString& start,
                                       const QString& stop)
{
    // "01.02.2024 08:30:00" becomes "01.02 08:30". A time that can't be read becomes empty, so two
    // of them leave "(-)".
    return itemLabel(first, number, caption, shortTime(start), shortTime(stop));
}

QString ActivityLabels::groupLabel(int number, const QString& caption, int count)
{
    return QLatin1Char('[') + QString::number(number) + QStringLiteral("] ") + caption + QStringLiteral(" (")
           + QString::number(count) + QLatin1Char(')');
}

QString ActivityLabels::identity(const QString& label)
{
    const int end = label.indexOf(QLatin1Char(']'));
    // "[2.5] RMM (a-b)" gives "[2.5]". Keeping the bracket stops "[2.5" from also standing for
    // "[2.51]".
    return end < 0 ? label : label.left(end + 1);
}

TreeNode* ActivityLabels::activityNode(const TreeModel& tree2, const QString& activityLabel,
                                       const TreeNode* navigationSelection)
{
    if (!navigationSelection || activityLabel.isEmpty())
        return nullptr;
    TreeNode* node = tree2.findByText(activityLabel);
    // The text alone is not enough: the root and linked records are turned down by their level.
    return node && node->level() == 1 ? node : nullptr;
}

TreeNode* ActivityLabels::selectItem(TreeModel& tree2, int first, int number, const QString& caption)
{
    const QString key = first <= 0 ? QString::number(number)
                                   : QString::number(first) + QLatin1Char('.') + QString::number(number);
    // The prefix stops before the times, so a record is still found after its times change.
    const QString prefix = QLatin1Char('[') + key + QStringLiteral("] ") + caption;
    tree2.clearSelection();
    for (TreeNode* n : tree2.findAll([&](const TreeNode& n) { return n.firstLine().startsWith(prefix); }))
        tree2.select(n, true);
    return tree2.firstSelected();
}

bool ActivityLabels::addTo(TActivityRelations& relations, TreeModel& tree2, const QString& activityLabel,
                           const TreeNode* navigationSelection, const QString& label, int number, int first,
                           const QString& kind)
{
    TreeNode* a = activityNode(tree2, activityLabel, navigationSelection);
    if (!a)
        return false;
    relations.addActivityChild(tree2, a, label, number, first, kind);
    return true;
}

void ActivityLabels::unlink(TActivityRelations& relations, TreeModel& tree2, int first, int number,
                            const QString& caption, const QString& kind)
{
    // selectItem replaces the tree's selection, so the user's own selection is lost here unless
    // the caption is empty. The node stays null when nothing matches.
    const TreeNode* own = caption.isEmpty() ? nullptr : selectItem(tree2, first, number, caption);
    // The number goes before first here, the reverse of this method's own parameters.
    relations.deleteChild(tree2, own, kind, number, first, false);
}

void ActivityLabels::fillActivityCombos(const TActivityList& activities, QStringList& selector,
                                        const std::vector<QComboBox*>& choosers)
{
    selector.clear();
    // This leading entry shifts the list: activity i is at i + 1 in the selector but at i in the
    // choosers.
    selector << QStringLiteral("-1");
    QStringList texts;
    QVariantList ids;
    texts.reserve(qsizetype(activities.size()));
    ids.reserve(qsizetype(activities.size()));
    for (const auto& a : activities) {
        texts << a->mActivityconnection;
        ids << a->mST_5005_AID;
        selector << a->mActivityconnection + QLatin1Char('=') + QString::number(a->mST_5005_AID);
    }
    for (QComboBox* c : choosers) {
        if (!c)
            continue;
        c->setVisible(!activities.empty());
        // The texts show the activities' times: the choice is the activity.
        c->setProperty("valueIsItemData", true);
        setComboItems(c, texts, ids);
        // No activity is preselected, so a refill also drops an earlier choice.
        c->setCurrentIndex(-1);
    }
}

ActivityLabels::NodeRef ActivityLabels::readNode(const TreeNode& node)
{
    auto between = [](const QString& t, QChar open, QChar close) {
        const int a = t.indexOf(open);
        const int b = t.indexOf(close);
        return a >= 0 && b > a ? t.mid(a + 1, b - a - 1) : QString();
    };
    NodeRef r;
    const QString text = node.firstLine();
    const int cs = text.indexOf(QStringLiteral("] "));
    if (cs >= 0) {
        // The search starts at the bracket. In "[2.5] RMM (a-b)" cs is 4 and ce is 10, so "RMM "
        // is cut out and trimmed.
        const int ce = text.indexOf(QLatin1Char('('), cs);
        r.caption = (ce < 0 ? text.mid(cs + 2) : text.mid(cs + 2, ce - cs - 2)).trimmed();
    }
    r.number = between(text, QLatin1Char('['), QLatin1Char(']'));
    r.level = node.level();
    if (const TreeNode* p = node.parentNode())
        r.parentNumber = between(p->firstLine(), QLatin1Char('['), QLatin1Char(']'));
    bool ok = false;
    const int whole = r.number.toInt(&ok);
    if (ok) {
        r.second = whole;
    } else {
        const QStringList parts = r.number.split(QLatin1Char('.'));
        bool ok1 = false, ok2 = false;
        if (parts.size() == 2) {
            const int a = parts[0].toInt(&ok1);
            const int b = parts[1].toInt(&ok2);
            // Both parts must be numbers before either is stored, since a failed toInt returns 0
            // and would overwrite the -1.
            if (ok1 && ok2) {
                r.first = a;
                r.second = b;
            }
        }
    }
    return r;
}

TreeNode* ActivityLabels::findAgain(const TreeModel& tree2, const NodeRef& ref)
{
    if (ref.level == 0)
        return tree2.root();
    if (ref.number.isEmpty())
        return nullptr;
    TreeNode* moved = nullptr;
    for (TreeNode* n : tree2.nodesWithKey(ref.number)) {
        if (n->level() != ref.level)
            continue;
        const NodeRef now = readNode(*n);
        if (now.number != ref.number || now.caption != ref.caption)
            continue;
        if (now.parentNumber == ref.parentNumber)
            return n;
        // Keeps the first match under another activity but goes on looking, as a later node under
        // the old parent takes precedence.
        if (!moved)
            moved = n;
    }
    return moved;
}

} // namespace kelpo
