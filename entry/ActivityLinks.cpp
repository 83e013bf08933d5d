#include "entry/ActivityLinks.h"

#include "controls/TreeView.h"
#include "core/ActivityLinkRows.h"
#include "core/RowValues.h"
#include "core/TreeModel.h"
#include "core/Uebersetzer.h"
#include "entry/TSeriesState.h"

#include <QDate>
#include <QTime>

#include <algorithm>
#include <charconv>
#include <iterator>
#include <map>
#include <unordered_map>
#include <vector>

namespace kelpo {

namespace {

QString caption(int n)
{
    return liste_uebersetzungen_80000.value(n).text;
}

// The stored form "dd.MM.yyyy[ HH:mm[:ss]]" checked digit by digit: the
// format parser is slow for the many links of a series.
bool plainStamp(QStringView t)
{
    if (t.size() != 10 && t.size() != 16 && t.size() != 19)
        return false;
    auto digits = [&t](qsizetype at, qsizetype n, int& value) {
        value = 0;
        for (qsizetype i = at; i < at + n; ++i) {
            const char16_t c = t[i].unicode();
            if (c < u'0' || c > u'9')
                return false;
            value = value * 10 + (c - u'0');
        }
        return true;
    };
    int d = 0, m = 0, y = 0, h = 0, mi = 0, sec = 0;
    if (!(digits(0, 2, d) && t[2] == u'.' && digits(3, 2, m) && t[5] == u'.' && digits(6, 4, y) &&
          QDate::isValid(y, m, d)))
        return false;
    if (t.size() == 10)
        return true;
    const bool seconds = t.size() == 19;
    return t[10] == u' ' && digits(11, 2, h) && t[13] == u':' && digits(14, 2, mi) &&
           (!seconds || (t[16] == u':' && digits(17, 2, sec))) && QTime::isValid(h, mi, sec);
}

// Appends ActivityLinks::shortTime(dateTime).
void appendShortTime(QString& s, const QString& dateTime)
{
    const QStringView t = QStringView(dateTime).trimmed();
    if (!plainStamp(t)) {
        s += ActivityLinks::shortTime(dateTime);
        return;
    }
    s += t.left(5);
    s += QLatin1Char(' ');
    if (t.size() == 10)
        s += QLatin1String("00:00");
    else
        s += t.mid(11, 5);
}

void appendNumber(QString& s, int n)
{
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
    s += QLatin1String(digits, end - digits);
}

// The Gregorian date of a Julian day, by integer arithmetic alone (the days
// counted in 400-year eras): the calendar's own conversion is slow for the
// many links of a series.
void dateOfJulianDay(qint64 jd, int& year, int& month, int& day)
{
    const qint64 z = jd - 2440588 + 719468;   // days since 0000-03-01
    const qint64 era = (z >= 0 ? z : z - 146096) / 146097;
    const qint64 doe = z - era * 146097;
    const qint64 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const qint64 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const qint64 mp = (5 * doy + 2) / 153;
    day = int(doy - (153 * mp + 2) / 5 + 1);
    month = int(mp < 10 ? mp + 3 : mp - 9);
    year = int(yoe + era * 400 + (month <= 2));
}

// shortTime of the text the stored value reads as: written into `form`
// straight from the value where that text is the plain stored form; any
// other goes through the text, kept in `slow`.
QStringView shortTimeOf(const rowvalues::DateTimeValue& v, QChar (&form)[11], QString& slow)
{
    if (v.null)
        return {};   // NULL reads as none
    const QDate& d = v.date;
    int year = 0, month = 0, day = 0;
    if (d.isValid())
        dateOfJulianDay(d.toJulianDay(), year, month, day);
    if (year < 1000 || year > 9999 || (!v.dateOnly && !v.time.isValid())) {
        appendShortTime(slow, rowvalues::dateTimeText(v));
        return slow;
    }
    const bool midnight = v.dateOnly || v.time == QTime(0, 0);
    if (midnight && d == rowvalues::zeroDate())
        return {};   // the zero date-time reads as none
    rowvalues::putShortStamp(form, day, month, midnight ? 0 : v.time.hour(), midnight ? 0 : v.time.minute());
    return QStringView(form, std::size(form));
}

// "[first.second] text (from-to)", the times as shortTime gives them: the
// parts measured first and written into a string of that size, since a
// series has thousands of labels.
QString label(int first, int second, const QString& text, const rowvalues::DateTimeValue& from,
              const rowvalues::DateTimeValue& to)
{
    char numbers[32];
    char* end = std::to_chars(numbers, numbers + 15, first).ptr;
    *end++ = '.';
    end = std::to_chars(end, numbers + sizeof numbers, second).ptr;
    const QLatin1StringView key(numbers, end - numbers);
    QChar fromForm[11], toForm[11];
    QString fromSlow, toSlow;
    const QStringView fromText = shortTimeOf(from, fromForm, fromSlow);
    const QStringView toText = shortTimeOf(to, toForm, toSlow);

    QString s(1 + key.size() + 2 + text.size() + 2 + fromText.size() + 1 + toText.size() + 1, Qt::Uninitialized);
    QChar* out = s.data();
    const auto put = [&out](QStringView part) {
        std::copy(part.begin(), part.end(), out);
        out += part.size();
    };
    *out++ = QLatin1Char('[');
    for (const char c : key)
        *out++ = QLatin1Char(c);
    put(u"] ");
    put(text);
    put(u" (");
    put(fromText);
    *out++ = QLatin1Char('-');
    put(toText);
    *out++ = QLatin1Char(')');
    return s;
}

// The 1-based position of `id` among `ids`; 0 when it is not there.
int position(const std::vector<int>& ids, int id)
{
    const auto at = std::find(ids.begin(), ids.end(), id);
    return at == ids.end() ? 0 : int(at - ids.begin()) + 1;
}

} // namespace

ActivityLinks::ActivityLinks(TSeriesState& series, TreeModel& activityTree) : series_(series), tree_(activityTree) {}

int ActivityLinks::seriesId() const
{
    bool ok = false;
    const int mid = series_.messserieNr.toInt(&ok);
    return ok ? mid : 0;
}

QString ActivityLinks::shortTime(const QString& dateTime)
{
    // Plain dates and times, no zone: nothing here depends on the clock's zone.
    const QString t = dateTime.trimmed();
    // The stored form read digit by digit; anything else goes the long way.
    if (plainStamp(t))
        return t.left(5) + QLatin1Char(' ') + (t.size() == 10 ? QStringLiteral("00:00") : t.mid(11, 5));
    const QDate d = QDate::fromString(t.left(10), QStringLiteral("dd.MM.yyyy"));
    if (!d.isValid())
        return {};
    QTime time(0, 0);
    if (t.size() > 10) {
        time = QTime::fromString(t.mid(11, 8), QStringLiteral("HH:mm:ss"));
        if (!time.isValid())
            time = QTime::fromString(t.mid(11, 5), QStringLiteral("HH:mm"));
        if (!time.isValid())
            return {};
    }
    return d.toString(QStringLiteral("dd.MM")) + QLatin1Char(' ') + time.toString(QStringLiteral("HH:mm"));
}

void ActivityLinks::mapActivityNodes()
{
    nodes_.clear();
    const auto byNumber = series_.treemaker->activityNodes(tree_);
    // The first activity of an id is the one findbyaid finds.
    for (const auto& act : series_.liste_activity) {
        if (act->mST_5005_AID <= 0 || nodes_.count(act->mST_5005_AID))
            continue;
        const auto node = byNumber.find(act->mlfdNr);
        nodes_.emplace(act->mST_5005_AID, node == byNumber.end() ? nullptr : node->second);
    }
}

const TreeNode* ActivityLinks::activityNode(int aid) const
{
    const auto known = aid > 0 ? nodes_.find(aid) : nodes_.end();
    return known == nodes_.end() ? nullptr : known->second;
}

void ActivityLinks::rebuild(const QStringList& kinds)
{
    if (seriesId() == 0)
        return;
    if (kinds.contains(QStringLiteral("3100")))
        rebuildSamplePoints();
    if (kinds.contains(QStringLiteral("4000")))
        rebuildMeasures();
    if (kinds.contains(QStringLiteral("5800")))
        rebuildWorkerTimes();
    if (kinds.contains(QStringLiteral("5300")))
        rebuildUsedMaterials();
    // The links went into the list without redraws; one draw shows them all.
    series_.activityRelation->drawTree(tree_, false);
}

void ActivityLinks::rebuildSamplePoints()
{
    mapActivityNodes();
    const int mid = seriesId();
    const auto samples = read_.samples ? read_.samples : ActivityLinkRows::sampleIds(mid);
    if (!samples)
        return;
    // One read for the series; each sample's points keep their read order.
    // A failed read of the points leaves the samples without links.
    const auto all = ActivityLinkRows::pointLinks(mid);
    // The points grouped by sample id, in read order within each: the
    // groups' ends counted first, then the points put in place. A series'
    // sample ids are small running numbers: a group is found by its id in a
    // plain table, in a hash only for ids beyond it.
    constexpr std::size_t kNone = std::size_t(-1);
    std::vector<std::size_t> byId;
    std::unordered_map<int, std::size_t> byLargeId;
    const auto groupOf = [&](int sid) -> std::size_t& {
        if (sid >= 0 && std::size_t(sid) < byId.size())
            return byId[std::size_t(sid)];
        return byLargeId.try_emplace(sid, kNone).first->second;
    };
    std::vector<std::size_t> groupEnd;
    std::vector<const ActivityLinkRows::PointLink*> grouped;
    if (all) {
        byId.assign(std::max<std::size_t>(4096, 8 * samples->size()), kNone);
        for (const auto& point : *all) {
            std::size_t& g = groupOf(point.sid);
            if (g == kNone) {
                g = groupEnd.size();
                groupEnd.push_back(0);
            }
            ++groupEnd[g];
        }
        std::size_t end = 0;
        for (std::size_t& e : groupEnd)
            e = end += e;
        grouped.resize(all->size());
        for (auto point = all->rbegin(); point != all->rend(); ++point)
            grouped[--groupEnd[groupOf(point->sid)]] = &*point;
        // groupEnd now holds where each group begins.
    }
    const QString text = caption(54);
    std::vector<TActivityRelations::ChildLink> found;
    found.reserve(all ? all->size() : 0);
    int s = 0;
    for (const int sid : *samples) {
        ++s;
        const std::size_t g = all ? groupOf(sid) : kNone;
        if (g == kNone)
            continue;
        const std::size_t begin = groupEnd[g];
        const std::size_t end = g + 1 < groupEnd.size() ? groupEnd[g + 1] : grouped.size();
        int p = 0;
        for (std::size_t k = begin; k < end; ++k) {
            const ActivityLinkRows::PointLink* point = grouped[k];
            ++p;
            if (const TreeNode* node = activityNode(point->aid))
                found.push_back({node, label(s, p, text, point->start, point->stop), p, s});
        }
    }
    series_.activityRelation->addActivityChildren(tree_, QStringLiteral("3100"), found);
}

void ActivityLinks::rebuildMeasures()
{
    mapActivityNodes();
    const int mid = seriesId();
    const auto lids = read_.locations ? read_.locations : ActivityLinkRows::locationIds(mid);
    const auto links = ActivityLinkRows::measureLinks(mid);
    const auto measures = ActivityLinkRows::measureKeys(mid);
    if (!lids || !links || !measures)
        return;
    // Each location's measures in LCID order: the record number within it.
    std::map<int, std::vector<int>> lcidsOf;
    for (const auto& m : *measures)
        lcidsOf[m.lid].push_back(m.lcid);
    for (auto& [lid, lcids] : lcidsOf)
        std::sort(lcids.begin(), lcids.end());

    const QString text = caption(42);
    std::vector<TActivityRelations::ChildLink> found;
    found.reserve(links->size());
    for (const auto& r : *links) {
        if (r.aid <= 0)
            continue;
        const int l = position(*lids, r.lid);
        const std::vector<int>& lcids = lcidsOf[r.lid];
        const auto at = std::find(lcids.begin(), lcids.end(), r.lcid);
        const int c = at == lcids.end() ? 0 : int(at - lcids.begin()) + 1;
        if (const TreeNode* node = activityNode(r.aid))
            found.push_back({node, label(l, c, text, r.begin, r.end), c, l});
    }
    series_.activityRelation->addActivityChildren(tree_, QStringLiteral("4000"), found);
}

void ActivityLinks::rebuildWorkerTimes()
{
    mapActivityNodes();
    const int mid = seriesId();
    // Read in key order (no sort on the server), then put in activity
    // order; each activity's periods stay in worker, period order.
    auto times = ActivityLinkRows::periods(mid);
    const auto workers = read_.workers ? read_.workers : ActivityLinkRows::workerIds(mid);
    if (!times || !workers)
        return;
    std::stable_sort(times->begin(), times->end(),
                     [](const auto& a, const auto& b) { return a.aid.value_or(0) < b.aid.value_or(0); });
    // Each worker's periods in period-number order: the position within it.
    std::map<int, std::vector<int>> ridsOf;
    for (const auto& t : *times)
        ridsOf[t.wid].push_back(t.rid);
    for (auto& [wid, rids] : ridsOf)
        std::sort(rids.begin(), rids.end());

    const QString text = caption(41);
    std::vector<TActivityRelations::ChildLink> found;
    found.reserve(times->size());
    for (const auto& t : *times) {
        if (!t.aid)
            continue;
        const int w = position(*workers, t.wid);
        const std::vector<int>& rids = ridsOf[t.wid];
        const auto at = std::find(rids.begin(), rids.end(), t.rid);
        const int n = at == rids.end() ? 0 : int(at - rids.begin()) + 1;
        if (const TreeNode* node = activityNode(*t.aid))
            found.push_back({node, label(w, n, text, t.begin, t.end), n, w});
    }
    series_.activityRelation->addActivityChildren(tree_, QStringLiteral("5800"), found);
}

void ActivityLinks::rebuildUsedMaterials()
{
    mapActivityNodes();
    const auto aids = ActivityLinkRows::usedMaterialActivities(seriesId());
    if (!aids)
        return;
    const QString text = caption(30);
    // The materials of one activity are one group, numbered in read order.
    std::vector<TActivityRelations::ChildLink> found;
    int g = 0;
    for (std::size_t first = 0; first < aids->size();) {
        std::size_t end = first;
        while (end < aids->size() && (*aids)[end] == (*aids)[first])
            ++end;
        ++g;
        if (const TreeNode* node = activityNode((*aids)[first])) {
            QString group;
            group.reserve(text.size() + 24);
            group += QLatin1Char('[');
            appendNumber(group, g);
            group += QLatin1String("] ");
            group += text;
            group += QLatin1String(" (");
            appendNumber(group, int(end - first));
            group += QLatin1Char(')');
            found.push_back({node, group, g, -1});
        }
        first = end;
    }
    series_.activityRelation->addActivityChildren(tree_, QStringLiteral("5300"), found);
}

} // namespace kelpo

void kelpo::layoutActivityTree(TreeView& tree)
{
    kelpo::TreeNodeFormat f;
    f.autoSize = false;
    f.width = 253;
    f.height = 15;
    f.gradient = kelpo::TreeNodeFormat::Gradient::Radial;
    f.gradientStart = QColor(0x29, 0xA5, 0xA2);
    f.gradientEnd = Qt::white;
    f.border = false;
    f.fontBold = true;
    f.textAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    f.textMargin = 4;
    f.shadowSize = 1;
    f.shadowColor = QColor(0xCC, 0xCC, 0xCC);
    TreeNode* root = tree.root();
    root->setFormat(f);
    root->setText(QStringLiteral("Activity Relations"));
    root->setExpanded(true);
    tree.model()->setBackgroundColor(QColor(0xF1, 0xF8, 0xFE));
    tree.setGridStep(20);
    // The tree lives in a narrow dock: long labels end in "…" there.
    tree.setFitToWidth(true);
}
