#include "core/ActivityRelations.h"

#include "core/NDM.h"
#include "core/PointEvaluations.h"
#include "core/RowValues.h"
#include "core/WriteScope.h"
#include "core/TreeModel.h"
#include "core/Uebersetzer.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <functional>
#include <stdexcept>

TActivityRelationList ActivityRelation_Liste;

namespace {

const QString k3100 = QStringLiteral("3100");
const QString k4000 = QStringLiteral("4000");
const QString k5300 = QStringLiteral("5300");
const QString k5800 = QStringLiteral("5800");

// The label up to, not including, its first "("; empty without one.
QString withoutTime(const QString& label)
{
    const qsizetype i = label.indexOf(QLatin1Char('('));
    return i < 0 ? QString() : label.left(i);
}

// The label from its first "]" on; the whole label without one.
QString fromBracket(const QString& label)
{
    const qsizetype i = label.indexOf(QLatin1Char(']'));
    return i < 0 ? label : label.mid(i);
}

using ItemsMember = TSubActivityList TActivityRelations::*;

// The list of a kind; nullptr for other kinds.
ItemsMember itemsMemberOf(const QString& typ)
{
    if (typ == k3100)
        return &TActivityRelations::mSamplePoints;
    if (typ == k4000)
        return &TActivityRelations::mRMMObject;
    if (typ == k5300)
        return &TActivityRelations::mMaterial;
    if (typ == k5800)
        return &TActivityRelations::mWorker;
    return nullptr;
}

TSubActivityList* itemsOf(TActivityRelations& a, const QString& typ)
{
    const ItemsMember m = itemsMemberOf(typ);
    return m ? &(a.*m) : nullptr;
}

// Puts v in the order a selection sort by ascending key gives (of several
// equal smallest the first one is taken, and swapped with the element at
// the front), which is not a stable order: the lists have always been shown
// in that order. The keys go into `keys` first; a sorted list stays as it is,
// any other is sorted with a tree of minimums over the positions.
template <class T, class Key, class K>
void selectionSort(std::vector<std::unique_ptr<T>>& v, Key key, std::vector<K>& keys)
{
    const size_t n = v.size();
    keys.resize(n);
    for (size_t i = 0; i < n; ++i)
        keys[i] = key(*v[i]);
    if (std::is_sorted(keys.begin(), keys.end()))
        return;   // a selection sort swaps nothing then
    // Each inner entry holds the first position of the smallest key below it;
    // positions already placed hold none.
    size_t leaves = 1;
    while (leaves < n)
        leaves *= 2;
    const size_t none = n;
    std::vector<size_t> tree(2 * leaves, none);
    const auto better = [&](size_t a, size_t b) {
        if (a == none)
            return b;
        if (b == none)
            return a;
        return keys[b] < keys[a] || (keys[b] == keys[a] && b < a) ? b : a;
    };
    const auto set = [&](size_t pos, size_t value) {
        size_t i = leaves + pos;
        tree[i] = value;
        for (i /= 2; i >= 1; i /= 2)
            tree[i] = better(tree[2 * i], tree[2 * i + 1]);
    };
    for (size_t i = 0; i < n; ++i)
        tree[leaves + i] = i;
    for (size_t i = leaves - 1; i >= 1; --i)
        tree[i] = better(tree[2 * i], tree[2 * i + 1]);
    for (size_t p = 0; p < n; ++p) {
        const size_t m = tree[1];
        if (m != p) {
            std::swap(v[p], v[m]);
            std::swap(keys[p], keys[m]);
            set(m, m);
        }
        set(p, none);
    }
}

TActivityRelations* findActivity(const QString& label)
{
    TActivityRelations* found = nullptr;
    for (auto& a : ActivityRelation_Liste)
        if (a->mActivity == label)
            found = a.get();   // the last one of that label
    return found;
}

// A node handed in must still be a node of the tree (compared, not read,
// before it is trusted).
bool isNodeOf(const kelpo::TreeModel& tree, const kelpo::TreeNode* n)
{
    return n && tree.contains(n);
}

// A link is known by its number: the label up to its first "]", so that
// "[123.45]" and "[123.456]" stay two links.
QStringView linkIdentity(const QString& label)
{
    const qsizetype end = label.indexOf(QLatin1Char(']'));
    return end < 0 ? QStringView(label) : QStringView(label).left(end + 1);
}

// A link's identity as a hash key: a few characters, hashed by a short
// loop rather than the general string hash, which costs more than the rest
// of a look-up for thousands of links.
struct Identity {
    QStringView text;
    bool operator==(const Identity& o) const { return text == o.text; }
};

size_t qHash(const Identity& k, size_t seed) noexcept
{
    size_t h = seed ^ 14695981039346656037ull;
    for (const QChar c : k.text) {
        h ^= c.unicode();
        h *= 1099511628211ull;
    }
    return h;
}

using HeldCounts = QHash<Identity, int>;

// Links one item to the activity of that label, `target` (see
// addActivityChild). `held`, when given, counts the items of the kind by
// their identity: an item whose identity no item has moves nothing, and the
// search for it is left out. Its keys view texts that outlive it.
void linkChild(const QString& activityLabel, TActivityRelations* target, const QString& text, int index,
               int firstorderindex, const QString& typ, ItemsMember member, HeldCounts* held)
{
    if (!member)
        return;
    const QStringView prefix = linkIdentity(text);
    // One look-up for the count: nothing else enters the hash meanwhile.
    int* count = held ? &(*held)[Identity{prefix}] : nullptr;
    const bool search = !count || *count > 0;
    for (auto& a : ActivityRelation_Liste) {
        if (!search)
            break;
        TSubActivityList& items = (*a).*member;
        for (auto it = items.rbegin(); it != items.rend(); ++it) {
            const TSubActivity& s = **it;
            if (linkIdentity(s.mBezeichnung) != prefix)
                continue;
            // A measure may be linked to several activities: the item of
            // this activity is the one under it, whatever the activity was
            // called when the item was made (its times change its label).
            if (typ == k4000 && a->mActivity != activityLabel)
                continue;
            if (count)
                --*count;
            items.erase(std::next(it).base());
            break;
        }
    }
    if (target) {
        auto s = std::make_unique<TSubActivity>();
        s->mBezeichnung = text;
        s->mIndex = index;
        s->mFirstorderIndex = firstorderindex;
        s->mTyp = typ;
        if (typ == k4000)
            s->mActivity = activityLabel;
        ((*target).*member).push_back(std::move(s));
        if (count)
            ++*count;
    }
}

} // namespace

// ---- builder ----

kelpo::TreeNode* TActivityRelations::addNode(kelpo::TreeModel& tree, kelpo::TreeNode* parent, const QString& text)
{
    kelpo::TreeNode* n = tree.addChild(parent, text, tree.root()->format());
    ++mActivity_index;
    return n;
}

void TActivityRelations::sortList()
{
    std::vector<int> keys;
    selectionSort(ActivityRelation_Liste, [](const TActivityRelations& a) { return a.mIndex; }, keys);
    // Every element's items, also of an element that reached its place by a swap.
    const auto byIndex = [](const TSubActivity& s) { return s.mIndex; };
    // A point's running number counts within its sample: points go by
    // sample, then by number.
    std::vector<qint64> pointKeys;
    const auto bySampleAndPoint = [](const TSubActivity& s) {
        return (qint64(s.mFirstorderIndex) << 32) + qint64(s.mIndex);
    };
    for (auto& a : ActivityRelation_Liste) {
        selectionSort(a->mSamplePoints, bySampleAndPoint, pointKeys);
        selectionSort(a->mWorker, byIndex, keys);
        selectionSort(a->mRMMObject, byIndex, keys);
        selectionSort(a->mMaterial, byIndex, keys);
    }
}

kelpo::TreeModel& TActivityRelations::initActivityTree(kelpo::TreeModel& tree)
{
    if (liste_uebersetzungen_80000.size() <= 48)
        throw std::out_of_range("text 48 of group 80000 is not loaded");
    tree.root()->setTag(80048);
    tree.root()->setFirstLine(liste_uebersetzungen_80000.at(48).text);
    mActivity_index = 1;
    ActivityRelation_Liste.clear();
    return tree;
}

namespace {

// Visits the items in order. Thousands of them lie all over the heap: the
// ones a few ahead, and their labels, are asked for early.
template <class Visit>
void visitAhead(TSubActivityList& items, Visit&& visit)
{
    const size_t n = items.size();
    for (size_t k = 0; k < n; ++k) {
        if (k + 8 < n)
            __builtin_prefetch(items[k + 8].get());
        if (k + 4 < n)
            __builtin_prefetch(items[k + 4]->mBezeichnung.constData());
        visit(items[k]);
    }
}

} // namespace

void TActivityRelations::loesche_ActivityRelation_Liste()
{
    for (auto& a : ActivityRelation_Liste)
        for (TSubActivityList* items : {&a->mSamplePoints, &a->mWorker, &a->mRMMObject, &a->mMaterial})
            visitAhead(*items, [](auto& item) { item.reset(); });
    ActivityRelation_Liste.clear();
    mActivity_index = 1;
}

bool TActivityRelations::hasActivity(const QString& text, const TActivityRelationList& liste)
{
    for (const auto& a : liste)
        if (a->mActivity == text)
            return true;
    return false;
}

kelpo::TreeModel& TActivityRelations::drawTree(kelpo::TreeModel& tree, bool flag)
{
    const kelpo::TreeModel::Batch batch(tree);
    tree.removeChildren(tree.root());
    mActivity_index = 1;
    if (!flag)
        sortList();
    for (const auto& a : ActivityRelation_Liste) {
        kelpo::TreeNode* node = addNode(tree, tree.root(), a->mActivity);
        for (TSubActivityList* items : {&a->mRMMObject, &a->mWorker, &a->mMaterial, &a->mSamplePoints})
            visitAhead(*items, [&](const auto& item) { addNode(tree, node, item->mBezeichnung); });
    }
    return tree;
}

kelpo::TreeModel& TActivityRelations::renumberTree(kelpo::TreeModel& tree, const QString& /*typ*/)
{
    const kelpo::TreeModel::Batch batch(tree);
    tree.removeChildren(tree.root());
    mActivity_index = 1;
    for (size_t p = 0; p < ActivityRelation_Liste.size(); ++p) {
        TActivityRelations& a = *ActivityRelation_Liste[p];
        const int number = int(p) + 1;
        a.mIndex = number;
        kelpo::TreeNode* node = addNode(tree, tree.root(), QStringLiteral("[%1").arg(number) + fromBracket(a.mActivity));
        // Measures, worker periods and used materials keep their labels; they
        // stay in the picture in the order of every other redraw.
        for (const TSubActivityList* items : {&a.mRMMObject, &a.mWorker, &a.mMaterial})
            for (const auto& s : *items)
                addNode(tree, node, s->mBezeichnung);
        for (size_t k = 0; k < a.mSamplePoints.size(); ++k) {
            TSubActivity& s = *a.mSamplePoints[k];
            s.mIndex = int(k) + 1;
            addNode(tree, node, QStringLiteral("[%1.%2").arg(number).arg(s.mIndex) + fromBracket(s.mBezeichnung));
        }
    }
    return tree;
}

kelpo::TreeModel& TActivityRelations::addActivity(kelpo::TreeModel& tree, const QString& activity, int index)
{
    return addActivities(tree, {{activity, index}});
}

kelpo::TreeModel& TActivityRelations::addActivities(kelpo::TreeModel& tree,
                                                    const std::vector<std::pair<QString, int>>& activities)
{
    QSet<QString> known;
    for (const auto& a : ActivityRelation_Liste)
        known.insert(a->mActivity);
    const TActivityRelations* added = nullptr;
    for (const auto& [activity, index] : activities) {
        if (known.contains(activity))
            continue;
        known.insert(activity);
        auto a = std::make_unique<TActivityRelations>();
        a->mActivity = activity;
        a->mBezeichnung_ohne_Zeit = withoutTime(activity);
        a->mIndex = index;
        added = a.get();
        ActivityRelation_Liste.push_back(std::move(a));
    }
    if (!added)
        return tree;
    drawTree(tree, false);
    tree.clearSelection();
    // Activity nodes are the root's children in list order.
    for (size_t p = 0; p < ActivityRelation_Liste.size(); ++p)
        if (ActivityRelation_Liste[p].get() == added)
            tree.select(tree.root()->child(int(p)));
    return tree;
}

kelpo::TreeModel& TActivityRelations::changeActivity(kelpo::TreeModel& tree, const QString& activity, int index)
{
    if (index < 1 || size_t(index) > ActivityRelation_Liste.size())
        throw std::out_of_range("changeActivity: no activity at that number");
    ActivityRelation_Liste[size_t(index) - 1]->mActivity = activity;
    drawTree(tree, false);
    tree.clearSelection();
    return tree;
}

kelpo::TreeModel& TActivityRelations::deleteActivity(kelpo::TreeModel& tree, const QString& activity)
{
    for (auto it = ActivityRelation_Liste.rbegin(); it != ActivityRelation_Liste.rend(); ++it) {
        if ((*it)->mActivity == activity) {
            ActivityRelation_Liste.erase(std::next(it).base());
            break;
        }
    }
    sortList();
    return renumberTree(tree, QStringLiteral("5000"));
}

kelpo::TreeModel& TActivityRelations::addActivityChild(kelpo::TreeModel& tree, const kelpo::TreeNode* activityNode,
                                                       const QString& text, int index, int firstorderindex,
                                                       const QString& typ, bool redraw)
{
    // Without an activity node there is nothing to link to, and an item must
    // not lose its old link for it.
    if (!isNodeOf(tree, activityNode))
        return drawTree(tree, false);
    const QString label = activityNode->firstLine();
    linkChild(label, findActivity(label), text, index, firstorderindex, typ, itemsMemberOf(typ), nullptr);
    return redraw ? drawTree(tree, false) : tree;
}

kelpo::TreeModel& TActivityRelations::addActivityChildren(kelpo::TreeModel& tree, const QString& typ,
                                                          const std::vector<ChildLink>& links)
{
    const ItemsMember member = itemsMemberOf(typ);
    // The identities of the items linked before, held here: the counts view
    // them, and the items may go.
    std::vector<QString> before;
    // The activities by label, the last of a label as findActivity has it.
    QHash<QString, TActivityRelations*> byLabel;
    byLabel.reserve(qsizetype(ActivityRelation_Liste.size()));
    for (auto& a : ActivityRelation_Liste) {
        byLabel.insert(a->mActivity, a.get());
        if (member)
            for (const auto& s : (*a).*member)
                before.push_back(linkIdentity(s->mBezeichnung).toString());
    }
    HeldCounts held;
    held.reserve(qsizetype(before.size() + links.size()));
    for (const QString& id : before)
        ++held[Identity{QStringView(id)}];
    // The activity and the label of each node handed in, looked up once: the
    // nodes stay while the links go into the list.
    struct Target {
        QString label;
        TActivityRelations* activity;
    };
    QHash<const kelpo::TreeNode*, Target> targets;
    for (const ChildLink& l : links) {
        auto t = targets.constFind(l.activityNode);
        if (t == targets.constEnd()) {
            // As addActivityChild: a node that is gone redraws, and the nodes
            // handed in are gone with the redraw.
            if (!isNodeOf(tree, l.activityNode))
                return drawTree(tree, false);
            const QString label = l.activityNode->firstLine();
            t = targets.insert(l.activityNode, {label, byLabel.value(label)});
        }
        linkChild(t->label, t->activity, l.text, l.index, l.firstorderindex, typ, member, &held);
    }
    return tree;
}

kelpo::TreeModel& TActivityRelations::deleteChild(kelpo::TreeModel& tree, const kelpo::TreeNode* activnode,
                                                  const QString& Typ, int geloeschteNr, int lfdnrfirstorder,
                                                  bool Onlytree)
{
    // Without the item's node nothing is unlinked, so nothing is renumbered.
    if (!isNodeOf(tree, activnode))
        return drawTree(tree, Onlytree);
    const QString label = activnode->firstLine();
    for (auto& a : ActivityRelation_Liste) {
        for (TSubActivityList* items : {&a->mSamplePoints, &a->mRMMObject, &a->mMaterial, &a->mWorker}) {
            for (auto it = items->begin(); it != items->end(); ++it) {
                if ((*it)->mBezeichnung == label) {
                    items->erase(it);
                    break;
                }
            }
        }
    }
    if (!Onlytree) {
        // Items are numbered within their first-order item (sample, location,
        // worker); groups of used materials across the series.
        const bool perFirstOrder = Typ == k3100 || Typ == k4000 || Typ == k5800;
        for (auto& a : ActivityRelation_Liste) {
            TSubActivityList* items = itemsOf(*a, Typ);
            if (!items)
                continue;
            for (auto& s : *items) {
                if (s->mIndex <= geloeschteNr)
                    continue;
                if (perFirstOrder && s->mFirstorderIndex != lfdnrfirstorder)
                    continue;
                --s->mIndex;
                const QString rest = fromBracket(s->mBezeichnung);
                if (perFirstOrder && lfdnrfirstorder > 0)
                    s->mBezeichnung = QStringLiteral("[%1.%2").arg(lfdnrfirstorder).arg(s->mIndex) + rest;
                else
                    s->mBezeichnung = QStringLiteral("[%1").arg(s->mIndex) + rest;
            }
        }
    }
    return drawTree(tree, Onlytree);
}

kelpo::TreeModel& TActivityRelations::deleteChilds(kelpo::TreeModel& tree, const QString& typ, int lfdnrfirstorder)
{
    if (lfdnrfirstorder != 0 && (typ == k5800 || typ == k3100 || typ == k4000)) {
        for (auto& a : ActivityRelation_Liste) {
            TSubActivityList* items = itemsOf(*a, typ);
            std::erase_if(*items, [&](const auto& s) { return s->mFirstorderIndex == lfdnrfirstorder; });
        }
    }
    return drawTree(tree, false);
}

namespace {

// Everything linked to one activity, on the statements `statement` gives.
void deleteActivityLinks(const std::function<fb::Statement&(const QString&)>& statement, int mid, int aid)
{
    // The measures linked to this activity and to no other go with it;
    // a measure shared with another activity keeps itself and that link.
    fb::Statement& sel = statement(QStringLiteral(
        "SELECT DISTINCT L.ST_5403_LID, L.ST_5404_LCID FROM ST_5400 L "
        "WHERE L.ST_5401__MID = :MID AND L.ST_5405_AID = :AID AND NOT EXISTS ("
        "SELECT 1 FROM ST_5400 O WHERE O.ST_5401__MID = L.ST_5401__MID "
        "AND O.ST_5403_LID = L.ST_5403_LID AND O.ST_5404_LCID = L.ST_5404_LCID "
        "AND O.ST_5405_AID <> L.ST_5405_AID)"));
    sel.setParam(QStringLiteral("MID"), mid);
    sel.setParam(QStringLiteral("AID"), aid);
    sel.execute();
    std::vector<std::pair<int, int>> measures;
    while (sel.fetch())
        measures.emplace_back(sel.value(0).toInt(), sel.value(1).toInt());
    sel.close();

    for (const char* sql : {"DELETE FROM ST_4100 WHERE ST_4101_MID = :MID AND ST_4103_LID = :LID AND ST_4104_LCID = :LCID",
                            "DELETE FROM ST_4000 WHERE ST_4001_MID = :MID AND ST_4003_LID = :LID AND ST_4004_LCID = :LCID"}) {
        for (const auto& [lid, lcid] : measures) {
            fb::Statement& st = statement(QLatin1String(sql));
            st.setParam(QStringLiteral("MID"), mid);
            st.setParam(QStringLiteral("LID"), lid);
            st.setParam(QStringLiteral("LCID"), lcid);
            st.execute();
        }
    }
    // Exactly this activity: an id of 0 must not widen a delete to the series.
    if (aid != 0)
        kelpo::TPointEvaluations::deleteOfPoints(statement, {mid, 0, 0, aid});
    for (const char* sql : {"DELETE FROM ST_3100 WHERE ST_3101_MID = :MID AND ST_3105_AID = :AID",
                            "DELETE FROM ST_5400 WHERE ST_5401__MID = :MID AND ST_5405_AID = :AID",
                            "DELETE FROM ST_5800 WHERE ST_5801_MID = :MID AND ST_5805_AID = :AID",
                            "DELETE FROM ST_5300 WHERE ST_5301_MID = :MID AND ST_5305_AID = :AID"}) {
        fb::Statement& st = statement(QLatin1String(sql));
        st.setParam(QStringLiteral("MID"), mid);
        st.setParam(QStringLiteral("AID"), aid);
        st.execute();
    }
}

} // namespace

void TActivityRelations::loescheallechildVerbindungen(int mid, int aid)
{
    using namespace kelpo::rowvalues;
    fb::Statement& st = NDM->IBSQL2;
    propagating(st, [&] {
        TNDM::begin(st, QString());
        deleteActivityLinks(
            [&](const QString& sql) -> fb::Statement& {
                st.setSql(sql);
                return st;
            },
            mid, aid);
        TNDM::finish(st);
    });
}

void TActivityRelations::loescheallechildVerbindungen(kelpo::WriteScope& scope, int mid, int aid)
{
    deleteActivityLinks([&](const QString& sql) -> fb::Statement& { return scope.statement(sql); }, mid, aid);
}

// ---- TActivityRelationTime ----

TActivityRelationTimeList& TActivityRelationTime::delete_(TActivityRelationTimeList& liste, const QString& item)
{
    for (auto it = liste.begin(); it != liste.end(); ++it) {
        if ((*it)->mBezeichnung.startsWith(item, Qt::CaseInsensitive)) {
            liste.erase(it);
            break;
        }
    }
    return liste;
}
