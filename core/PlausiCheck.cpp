/*
 * Searches one measurement for compulsory fields left NULL and for periods whose stop lies before
 * their start, and builds a tree of findings. run() describes seven areas as data and passes them
 * in turn to checkArea(), which puts the search into SQL, reads the faulty rows and hangs nodes
 * under the area. The tree is the flat vector findings_, linked by parent index with the root at
 * 0; the root's state decides the status saved at the end. The table reads share NDM->IBSQL1, so
 * each result is copied out before the next statement begins. displayOrder() yields the rows as a
 * tree view shows them.
 */
#include "core/PlausiCheck.h"

#include "core/Helpers.h"
#include "core/Measurement.h"
#include "core/NDM.h"
#include "core/RowValues.h"
#include "platform/FbStatement.h"
#include "platform/FormatSettings.h"

#include <QHash>
#include <algorithm>
#include <functional>
#include <optional>

namespace kelpo {

namespace {

// The groups the check looks at and the table each one's fields belong to.
const QHash<QString, QString>& groupTables()
{
    // A group missing here yields an empty table name and readFields() then drops its fields, so a
    // new group needs an entry here as well as an Area in run().
    static const QHash<QString, QString> tables = {
        {"0", "ST_0000"},    {"1000", "ST_1000"}, {"2000", "ST_2000"}, {"3000", "ST_3000"},
        {"3100", "ST_3100"}, {"4000", "ST_4000"}, {"5000", "ST_5000"}, {"5100", "ST_5100"},
        {"5300", "ST_5300"}, {"5800", "ST_5800"}, {"7000", "ST_7000"}, {"8000", "ST_8000"},
    };
    return tables;
}

QString quoted(const QString& column)
{
    return QLatin1Char('"') + column + QLatin1Char('"');
}

QString timeText(const QVariant& v, const QString& pattern)
{
    if (v.isNull())
        return QString();
    return formatDateTime(pattern, v.toDateTime());
}

} // namespace

// One selected row: each column's text ("" for NULL) and value, by name.
struct PlausiCheck::Row {
    QHash<QString, QString> text;
    QHash<QString, QVariant> value;
    // A column that was not selected gives the same empty text as a NULL one, so a name left out
    // of the column lists would look like a gap.
    QString operator[](const QString& column) const { return text.value(column); }
};

// Describes one area of the tree: its main table, an optional sub-table linked to it, and how
// their rows become nodes. checkArea() holds the common procedure and takes what differs between
// areas from here.
struct PlausiCheck::Area {
    // What happens when no main row is faulty: One leaves the node as it is, Count looks whether
    // the table has a row for the measurement at all, NoNode shows the area only once something is
    // found.
    enum class Empty { One, Count, NoNode };
    // Single hangs the gaps straight under the area node, Records gives each faulty row a node,
    // and Samples puts a measuring point node between the area and its rows.
    enum class Shape { Single, Records, Samples };

    int caption = 0;
    QString tab;
    QString group;
    QString table;
    QString midColumn;
    QString order;
    Empty empty = Empty::Count;
    Shape shape = Shape::Records;
    QStringList keyColumns;      // the record's keys, columns 5 ..
    QStringList textColumns;     // what its node text needs
    std::function<QString(const Row&)> recordText;

    QString subGroup;            // empty: no sub-table
    QString subTable;
    QString subMidColumn;
    QString subOrder;
    QStringList linkMain;        // pairs: main column = sub column
    QStringList linkSub;
    QStringList subKeyColumns;
    QStringList subTextColumns;
    std::function<QString(const Row&)> subText;
    // Which record keys (0 = column 5) hold the sub-row's parent key columns.
    std::vector<int> parentKeys;

    // A start and a stop of the record (of the sub-row): a row whose stop
    // lies before its start is a finding on the stop's field.
    struct Span {
        QString start;
        QString stop;
        int field = 0;
    };
    std::optional<Span> span;
    std::optional<Span> subSpan;
};



void PlausiCheck::readFields(int language)
{
    // The flag is set at the very end, so a read that throws halfway leaves it false and the next
    // run reads again.
    if (fieldsRead_)
        return;
    fb::Statement& st = NDM->IBSQL1;
    // The real columns of the series tables: a name in N_FELD becomes part of
    // a statement only when it is one of them.
    QHash<QString, QHash<QString, QString>> columns;   // table -> upper name -> name
    TNDM::begin(st, QStringLiteral("SELECT TRIM(RDB$RELATION_NAME), TRIM(RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS "
                                   "WHERE RDB$RELATION_NAME STARTING WITH 'ST_'"));
    st.execute();
    while (st.fetch())
        columns[st.text(0)].insert(st.text(1).toUpper(), st.text(1));
    TNDM::finish(st);

    std::vector<PlausiField> list;
    TNDM::begin(st, QStringLiteral(
                        "SELECT F.FE_FELDGRUPPE, F.FE_FELD, F.FE_DB_FIELDNAME, N.FN_IDENTIFIER "
                        "FROM N_FELD F JOIN N_FELDNAMEN N ON N.FN_FELD = F.FE_FELD AND N.FN_LANGUAGE = :LANG "
                        "WHERE F.FE_CONPULSORY = 1 AND F.FE_GUELT = 0 AND F.FE_DB_FIELDNAME <> '1' "
                        "ORDER BY F.FE_FELDGRUPPE, F.FE_FELD"));
    st.setParam(QStringLiteral("LANG"), language);
    st.execute();
    while (st.fetch()) {
        PlausiField f;
        f.group = st.text(0);
        f.field = st.value(1).toInt();
        const QString table = groupTables().value(f.group);
        const QString column = columns.value(table).value(st.text(2).trimmed().toUpper());
        // Skips a field whose group is not in groupTables() or whose name is no real column of
        // that table; the name would otherwise break the later SELECT.
        if (table.isEmpty() || column.isEmpty())
            continue;
        f.column = column;
        f.label = st.text(3);
        list.push_back(f);
    }
    TNDM::finish(st);
    fields_ = std::move(list);
    fieldsRead_ = true;
}

std::vector<PlausiField> PlausiCheck::fieldsOf(const QString& group) const
{
    std::vector<PlausiField> out;
    for (const PlausiField& f : fields_)
        if (f.group == group)
            out.push_back(f);
    return out;
}

QString PlausiCheck::caption(int entry) const
{
    // Entry 80016 is index 16 of the captions; an index outside the list gives empty text.
    const int k = entry - 80000;
    return k >= 0 && k < in_.captions.size() ? in_.captions[k].text : QString();
}

// Appends a node and returns its index, which later calls pass as parent. Indexes are kept rather
// than references because push_back may move the elements. A parent exists before its children, so
// its index is the smaller one and the climb in dump() comes to an end.
int PlausiCheck::add(int parent, const QString& text, const QString& tab, const QString& field,
                     const std::array<QString, 4>& keys, int state)
{
    PlausiFinding f;
    f.text = text;
    f.tab = tab;
    f.field = field;
    f.keys = keys;
    f.state = state;
    f.parent = parent;
    findings_.push_back(f);
    return int(findings_.size()) - 1;
}

void PlausiCheck::addGaps(int parent, const std::vector<PlausiField>& fields, const Row& row, const QString& tab,
                          const std::array<QString, 4>& keys)
{
    for (const PlausiField& f : fields) {
        // The row may have been selected for another field, so each one is tested again here, on
        // the text: NULL and an empty string both count as a gap.
        if (!row[f.column].isEmpty())
            continue;
        const QString number = QString::number(f.field);
        const QString text = in_.showFieldNumbers ? number + QStringLiteral(": ") + f.label : f.label;
        add(parent, text, tab, number, keys, 3);
    }
}

// Creates the area node on first need and returns the same index afterwards; node is the caller's
// variable, negative until then. The node hangs under index 0, so the root must have been added
// before.
int PlausiCheck::areaNode(const Area& a, int& node)
{
    if (node < 0)
        node = add(0, caption(a.caption), a.tab, QString(), {}, 1);
    return node;
}

QString PlausiCheck::usedMaterialText(const QString& aid)
{
    // Loaded at the first used-material finding of a run; run() clears the flag, so a changed
    // language takes effect with the next run.
    if (!texts5300Read_) {
        // A list of its own: the text list of the page shown stays as it is.
        TUebersetzer loader;
        texts5300_ = loader.ermittel_Liste(&NDM->IBTable_label, in_.language, 5300);
        texts5300Read_ = true;
    }
    const QString text = texts5300_.size() > 36 ? texts5300_[36].text : QString();
    // The number is the one-based position of the id: with the ids 4 and 9 in the list, 9 gives 2,
    // and an id not in it gives 3, one past the end.
    int p = in_.usedMaterialGroupAids.indexOf(aid);
    if (p < 0)
        p = int(in_.usedMaterialGroupAids.size());
    return text + QString::number(p + 1);
}

namespace {

std::array<QString, 4> keysOf(const QStringList& columns, const std::function<QString(const QString&)>& text)
{
    std::array<QString, 4> keys;
    for (int i = 0; i < columns.size() && i < 4; ++i)
        keys[i] = text(columns[i]);
    return keys;
}

} // namespace

// Works in two passes: first the main rows with a finding of their own or in a sub-row, then the
// faulty sub-rows, each hung under its record. The first pass must also fetch records that are
// complete themselves, or their sub-rows would find no parent. States set here: 3 is a finding, 2
// a record, a measuring point or a Single area with findings, 4 the root or an area with such
// nodes below; an area node without findings keeps 1.
void PlausiCheck::checkArea(const Area& a)
{
    fb::Statement& st = NDM->IBSQL1;
    const qlonglong mid = idValue(in_.mid);
    const bool header = a.table == QLatin1String("ST_0000");
    const std::vector<PlausiField> fields = fieldsOf(a.group);
    const std::vector<PlausiField> subFields = a.subTable.isEmpty() ? std::vector<PlausiField>() : fieldsOf(a.subGroup);

    // Values are taken by position, so columns must name them in the order of the SELECT. The rows
    // are copied out and the statement is finished before returning, because the next read reuses
    // st and its transaction.
    auto readRows = [&](const QString& sql, const QStringList& columns) {
        std::vector<Row> rows;
        TNDM::begin(st, sql);
        st.setParam(QStringLiteral("MID"), mid);
        if (sql.contains(QLatin1String(":IID")))
            st.setParam(QStringLiteral("IID"), in_.institute);
        st.execute();
        while (st.fetch()) {
            Row r;
            for (int i = 0; i < columns.size(); ++i) {
                r.text.insert(columns[i], st.text(i));
                r.value.insert(columns[i], st.value(i));
            }
            rows.push_back(std::move(r));
        }
        TNDM::finish(st);
        return rows;
    };
    auto nullsOf = [](const std::vector<PlausiField>& list, const QString& alias) {
        QStringList c;
        for (const PlausiField& f : list)
            c << alias + QLatin1Char('.') + quoted(f.column) + QStringLiteral(" IS NULL");
        return c;
    };
    using Span = std::optional<Area::Span>;
    // What makes a row a finding: a gap, or its stop before its start.
    auto faultsOf = [&](const std::vector<PlausiField>& list, const Span& span, const QString& alias) {
        // With alias M the activity span adds M.ST_5026_AC_TIME_STOP < M.ST_5025_AC_TIME_START. A
        // NULL on either side makes the comparison unknown, so an open period is not selected by
        // it.
        QStringList c = nullsOf(list, alias);
        if (span)
            c << QStringLiteral("%1.%2 < %1.%3").arg(alias, span->stop, span->start);
        return c;
    };
    auto spanColumns = [](const Span& span) { return span ? QStringList{span->start, span->stop} : QStringList(); };
    auto addBackwards = [&](int parent, const Span& span, const Row& row, const QString& tab,
                            const std::array<QString, 4>& keys) {
        // The times are compared again in code, since the row may have been selected for a gap
        // alone; equal times are no finding.
        if (!span)
            return;
        const QVariant start = row.value[span->start];
        const QVariant stop = row.value[span->stop];
        if (!start.isNull() && !stop.isNull() && stop.toDateTime() < start.toDateTime())
            add(parent, in_.stopBeforeStart, tab, QString::number(span->field), keys, 3);
    };
    const QStringList subFaults = a.subTable.isEmpty() ? QStringList() : faultsOf(subFields, a.subSpan, "S");

    int node = -1;
    if (a.empty != Area::Empty::NoNode)
        areaNode(a, node);

    // The records with a finding of their own or in one of their sub-rows.
    QStringList conditions = faultsOf(fields, a.span, QStringLiteral("M"));
    // For the samples the link reads AND S.ST_3102_MP_ID = M.ST_3002_MPID AND S.ST_3103_SID =
    // M.ST_3003_SID, so a complete sample is still selected when one of its sub-rows has a gap.
    if (!subFaults.isEmpty()) {
        QString link;
        for (int i = 0; i < a.linkMain.size(); ++i)
            link += QStringLiteral(" AND S.%1 = M.%2").arg(a.linkSub[i], a.linkMain[i]);
        conditions << QStringLiteral("EXISTS (SELECT 1 FROM %1 S WHERE S.%2 = :MID%3 AND (%4))")
                          .arg(a.subTable, a.subMidColumn, link, subFaults.join(" OR "));
    }
    std::vector<Row> rows;
    // Without conditions there is nothing to look for and the bracket after AND would be empty,
    // which is invalid SQL; rows then stays empty.
    if (!conditions.isEmpty()) {
        QStringList columns = a.keyColumns + a.textColumns + spanColumns(a.span);
        for (const PlausiField& f : fields)
            columns << f.column;
        columns.removeDuplicates();
        QStringList select;
        for (const QString& c : columns)
            select << QStringLiteral("M.") + quoted(c);
        QString sql = QStringLiteral("SELECT %1 FROM %2 M WHERE M.%3 = :MID").arg(select.join(", "), a.table, a.midColumn);
        if (header)
            sql += QStringLiteral(" AND M.ST_0002_INSTITUTEID = :IID");
        sql += QStringLiteral(" AND (%1)").arg(conditions.join(" OR "));
        if (!a.order.isEmpty())
            sql += QStringLiteral(" ORDER BY ") + a.order;
        rows = readRows(sql, columns);
    }
    // A product and an ingredient show different fields: a gap in a field the
    // material's form does not show is none the user could fill.
    const bool materials = a.table == QLatin1String("ST_7000");
    auto shownFields = [&](const Row& r) {
        if (!materials)
            return fields;
        static const QList<int> productOnly{7017, 7023, 7024, 7025, 7026, 7030, 7050};
        static const QList<int> ingredientOnly{7021, 7060, 7061};
        // The list to hide is that of the other kind: an ingredient hides the product fields, a
        // product the ingredient fields.
        const QList<int>& hidden = r.value["ST_7011_INGREDIENT"].toInt() != 0 ? productOnly : ingredientOnly;
        std::vector<PlausiField> out;
        for (const PlausiField& f : fields)
            if (!hidden.contains(f.field))
                out.push_back(f);
        return out;
    };
    if (materials) {
        // The SQL knows nothing of hidden fields: an ingredient whose only NULL is field 7017 is
        // selected and has to go here, or it would get a node with no gap below it.
        rows.erase(std::remove_if(rows.begin(), rows.end(),
                                  [&](const Row& r) {
                                      const auto shown = shownFields(r);
                                      const bool gap = std::any_of(shown.begin(), shown.end(), [&](const PlausiField& f) {
                                          return r[f.column].isEmpty();
                                      });
                                      // A product may also come for a used material's gap.
                                      return !gap && r.value["ST_7011_INGREDIENT"].toInt() != 0;
                                  }),
                   rows.end());
    }

    std::vector<int> records;   // the record node of each main row that got one
    std::vector<Row> recordRows;
    if (rows.empty()) {
        // No faulty row can mean that all rows are complete or that there are none. Count tells
        // the two apart: a table without a row for the measurement makes the area itself the
        // finding, otherwise area and root keep their state. The node exists here, as a Count area
        // got it at the top.
        if (a.empty == Area::Empty::Count) {
            TNDM::begin(st, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = :MID").arg(a.table, a.midColumn));
            st.setParam(QStringLiteral("MID"), mid);
            st.execute();
            const bool any = st.fetch() && st.value(0).toLongLong() > 0;
            TNDM::finish(st);
            if (!any) {
                findings_[node].state = 3;
                findings_[0].state = 4;
            }
        }
    } else {
        findings_[0].state = 4;
        // For a NoNode area this is where its node comes into being.
        areaNode(a, node);
        const QString gapTab = header ? QStringLiteral("1") : a.group;
        if (a.shape == Area::Shape::Single) {
            findings_[node].state = 2;
            // Only the first row in the area's order is reported; it gets no record node, so the
            // keys stay empty.
            addGaps(node, fields, rows.front(), gapTab, {});
            addBackwards(node, a.span, rows.front(), gapTab, {});
        } else {
            findings_[node].state = 4;
            int point = -1;
            QString lastMp;
            for (const Row& r : rows) {
                const auto keys = keysOf(a.keyColumns, [&](const QString& c) { return r[c]; });
                if (a.shape == Area::Shape::Samples) {
                    // Relies on the rows being ordered by ST_3002_MPID: the points 1, 1, 2 give
                    // two point nodes, while unsorted rows would repeat a point. The point node
                    // carries the id of its first listed sample.
                    if (point < 0 || r["ST_3002_MPID"] != lastMp) {
                        lastMp = r["ST_3002_MPID"];
                        point = add(node, r["ST_3007_MP_NAME"], a.tab, QString(),
                                    {r["ST_3002_MPID"], r["ST_3003_SID"], QString(), QString()}, 2);
                    }
                }
                // A record selected for its sub-row alone gets this node too, with no gap of its
                // own below; the second pass needs it as parent.
                const int rec = add(a.shape == Area::Shape::Samples ? point : node, a.recordText(r), a.tab,
                                    QString(), keys, 2);
                addGaps(rec, shownFields(r), r, gapTab, keys);
                addBackwards(rec, a.span, r, gapTab, keys);
                records.push_back(rec);
                recordRows.push_back(r);
            }
        }
    }

    if (subFaults.isEmpty())
        return;
    // The link columns are read as well, because the parent is searched by their values.
    QStringList subColumns = a.subKeyColumns + a.subTextColumns + a.linkSub + spanColumns(a.subSpan);
    for (const PlausiField& f : subFields)
        subColumns << f.column;
    subColumns.removeDuplicates();
    QStringList select;
    for (const QString& c : subColumns)
        select << QStringLiteral("S.") + quoted(c);
    // Reads the sub-table without joining the main one, so sub-rows whose record is missing come
    // out too.
    const QString sql = QStringLiteral("SELECT %1 FROM %2 S WHERE S.%3 = :MID AND (%4) ORDER BY %5")
                            .arg(select.join(", "), a.subTable, a.subMidColumn, subFaults.join(" OR "), a.subOrder);
    const std::vector<Row> subRows = readRows(sql, subColumns);
    for (const Row& s : subRows) {
        // The parent is the record node whose keys hold the sub-row's link
        // values; a sub-row without one (its record is gone) hangs under the
        // area node.
        int parent = -1;
        // parentKeys[k] is the key slot of the record that must equal linkSub[k]: a used material
        // compares ST_5307_PRO with slot 3, ST_7007_PRODUCTID. An empty link value matches
        // nothing, and the first record that fits is taken.
        for (size_t i = 0; i < records.size() && parent < 0; ++i) {
            bool same = true;
            for (size_t k = 0; k < a.parentKeys.size(); ++k) {
                const QString want = s[a.linkSub[int(k)]];
                if (want.isEmpty() || findings_[records[i]].keys[a.parentKeys[k]] != want)
                    same = false;
            }
            if (same)
                parent = records[i];
        }
        if (parent < 0) {
            // A NoNode area may have no node yet when none of its main rows was reported; an area
            // marked 1 or 3 so far becomes 4, as it now has nodes below it.
            parent = areaNode(a, node);
            findings_[node].state = 4;
        }
        findings_[0].state = 4;
        const auto keys = keysOf(a.subKeyColumns, [&](const QString& c) { return s[c]; });
        const int rec = add(parent, a.subText(s), a.subGroup, QString(), keys, 2);
        addGaps(rec, subFields, s, a.subGroup, keys);
        addBackwards(rec, a.subSpan, s, a.subGroup, keys);
    }
}

bool PlausiCheck::madeFor(const QString& mid, int institute, const QString& creator) const
{
    // Blanks around the ids are ignored; an empty mid or a cleared object matches nothing.
    return !findings_.empty() && !mid.trimmed().isEmpty() && in_.mid.trimmed() == mid.trimmed() &&
           in_.institute == institute && in_.creator.trimmed() == creator.trimmed();
}

void PlausiCheck::clear()
{
    // The compulsory field list stays loaded, as it does not depend on the measurement.
    findings_.clear();
    status_.clear();
    in_ = Input();
}

// Fills the area descriptions, checks them in one guarded database block and saves the resulting
// status. Returns false without saving when the block fails, otherwise the result of the saving.
bool PlausiCheck::run(const Input& in, IMeasurement& measurement)
{
    // Has to come first: caption() and the text functions below read in_.
    in_ = in;
    findings_.clear();
    status_.clear();
    texts5300_.clear();
    texts5300Read_ = false;

    const QString longTime = formatSettings().longTimeFormat;
    const QString c = QStringLiteral("c");
    auto colon = [this](int entry, const QString& value) { return caption(entry) + QStringLiteral(": ") + value; };

    // Sized once, so the references below stay valid; adding to the vector later could leave them
    // dangling. The order here is also the order of the areas in the tree.
    std::vector<Area> areas(7);
    Area& m = areas[0];
    m.caption = 80002, m.tab = "1", m.group = "0", m.table = "ST_0000", m.midColumn = "ST_0001_MEASUREID";
    m.empty = Area::Empty::One, m.shape = Area::Shape::Single;
    m.span = Area::Span{"ST_0042_DATE_BEGIN", "ST_0044_DATE_END", 44};

    Area& act = areas[1];
    act.caption = 80031, act.tab = act.group = "5000", act.table = "ST_5000", act.midColumn = "ST_5001_MID";
    act.order = "M.ST_5005_AID";
    act.keyColumns = QStringList{"ST_5005_AID"};
    act.textColumns = QStringList{"ST_5025_AC_TIME_START", "ST_5026_AC_TIME_STOP"};
    act.recordText = [longTime](const Row& r) {
        return timeText(r.value["ST_5025_AC_TIME_START"], longTime) + QStringLiteral(" - ") +
               timeText(r.value["ST_5026_AC_TIME_STOP"], longTime);
    };
    act.subGroup = "5100", act.subTable = "ST_5100", act.subMidColumn = "ST_5101_MID";
    act.subOrder = "S.ST_5105_AID, S.ST_5106_SEC_NO";
    act.linkMain = QStringList{"ST_5005_AID"}, act.linkSub = QStringList{"ST_5105_AID"};
    act.subKeyColumns = QStringList{"ST_5105_AID", "ST_5106_SEC_NO"};
    act.subText = [colon](const Row& s) { return colon(80057, s["ST_5106_SEC_NO"]); };
    act.parentKeys = {0};
    act.span = Area::Span{"ST_5025_AC_TIME_START", "ST_5026_AC_TIME_STOP", 5026};

    Area& prem = areas[2];
    prem.caption = 80016, prem.tab = prem.group = "1000", prem.table = "ST_1000", prem.midColumn = "ST_1001_MID";
    prem.order = "M.ST_1003_PREMRUN";
    // With neither sub-table nor span, only the compulsory fields are checked here.
    prem.shape = Area::Shape::Single;

    Area& loc = areas[3];
    loc.caption = 80023, loc.tab = loc.group = "2000", loc.table = "ST_2000", loc.midColumn = "ST_2001_MID";
    loc.order = "M.ST_2003_LID";
    loc.keyColumns = QStringList{"ST_2003_LID"};
    loc.textColumns = QStringList{"ST_2005_LOCATION"};
    loc.recordText = [](const Row& r) { return r["ST_2005_LOCATION"]; };
    loc.subGroup = "4000", loc.subTable = "ST_4000", loc.subMidColumn = "ST_4001_MID";
    loc.subOrder = "S.ST_4003_LID, S.ST_4004_LCID";
    loc.linkMain = QStringList{"ST_2003_LID"}, loc.linkSub = QStringList{"ST_4003_LID"};
    loc.subKeyColumns = QStringList{"ST_4003_LID", "ST_4004_LCID"};
    loc.subText = [colon](const Row& s) { return colon(80042, s["ST_4004_LCID"]); };
    loc.parentKeys = {0};
    loc.subSpan = Area::Span{"ST_4015_RRM_BEGIN", "ST_4016_RRM_END", 4016};

    Area& wrk = areas[4];
    wrk.caption = 80025, wrk.tab = wrk.group = "8000", wrk.table = "ST_8000", wrk.midColumn = "ST_8001_MID";
    wrk.order = "M.ST_8008_WID";
    // An empty ST_8000 is no finding; the area shows up only when a row of it or of ST_5800 is
    // faulty.
    wrk.empty = Area::Empty::NoNode;
    wrk.keyColumns = QStringList{"ST_8008_WID", "ST_8020_WNO"};
    wrk.textColumns = QStringList{"ST_8021_JOBNAME"};
    wrk.recordText = [](const Row& r) { return r["ST_8021_JOBNAME"]; };
    wrk.subGroup = "5800", wrk.subTable = "ST_5800", wrk.subMidColumn = "ST_5801_MID";
    wrk.subOrder = "S.ST_5808_WID, S.ST_5809_RID";
    wrk.linkMain = QStringList{"ST_8008_WID"}, wrk.linkSub = QStringList{"ST_5808_WID"};
    wrk.subKeyColumns = QStringList{"ST_5808_WID", "ST_5809_RID", "ST_5805_AID"};
    wrk.subText = [colon](const Row& s) { return colon(80041, s["ST_5809_RID"]); };
    wrk.parentKeys = {0};
    wrk.subSpan = Area::Span{"ST_5820_WORK_BEGIN", "ST_5821_WORK_END", 5821};

    Area& mat = areas[5];
    mat.caption = 80029, mat.tab = mat.group = "7000", mat.table = "ST_7000", mat.midColumn = "ST_7001_MID";
    mat.order = "M.ST_7002_MATRUN";
    mat.empty = Area::Empty::NoNode;
    // All four key slots are in use, and the product id must stay in the last one, as parentKeys
    // below points there.
    mat.keyColumns = QStringList{"ST_7002_MATRUN", "ST_7004_IIDUSER", "ST_7005_RUNMAT", "ST_7007_PRODUCTID"};
    // ST_7011_INGREDIENT is not for the node text: shownFields() in checkArea() reads it, and
    // without it each row would pass for a product.
    mat.textColumns = QStringList{"ST_7016_PRODNAME", "ST_7011_INGREDIENT"};
    mat.recordText = [](const Row& r) { return r["ST_7016_PRODNAME"]; };
    mat.subGroup = "5300", mat.subTable = "ST_5300", mat.subMidColumn = "ST_5301_MID";
    mat.subOrder = "S.ST_5307_PRO, S.ST_5305_AID";
    mat.linkMain = QStringList{"ST_7007_PRODUCTID"}, mat.linkSub = QStringList{"ST_5307_PRO"};
    mat.subKeyColumns = QStringList{"ST_5305_AID", "ST_5307_PRO", "ST_5308_SORT"};
    mat.subText = [this](const Row& s) { return usedMaterialText(s["ST_5305_AID"]); };
    mat.parentKeys = {3};

    Area& smp = areas[6];
    smp.caption = 80022, smp.tab = smp.group = "3000", smp.table = "ST_3000", smp.midColumn = "ST_3001_MID";
    smp.order = "M.ST_3002_MPID, M.ST_3003_SID";
    smp.shape = Area::Shape::Samples;
    smp.keyColumns = QStringList{"ST_3002_MPID", "ST_3003_SID", "ST_3004_DID"};
    smp.textColumns = QStringList{"ST_3007_MP_NAME", "ST_3014_SAMP_START", "ST_3015_SAMP_STOP"};
    {
        // The sample caption up to and including its first blank.
        const QString word = caption(80022);
        // A caption "Sample data" gives the prefix "Sample" with its blank; one without a blank
        // gives no prefix.
        const int blank = word.indexOf(QLatin1Char(' '));
        const QString prefix = blank < 0 ? QString() : word.left(blank + 1);
        smp.recordText = [prefix, c](const Row& r) {
            return prefix + timeText(r.value["ST_3014_SAMP_START"], c) + QStringLiteral(" - ") +
                   timeText(r.value["ST_3015_SAMP_STOP"], c);
        };
    }
    smp.subGroup = "3100", smp.subTable = "ST_3100", smp.subMidColumn = "ST_3101_MID";
    smp.subOrder = "S.ST_3102_MP_ID, S.ST_3103_SID, S.ST_3104_AID_LINK_RID";
    // The point belongs to the sample with the same measuring point and sample
    // id, both compared as numbers.
    smp.linkMain = QStringList{"ST_3002_MPID", "ST_3003_SID"};
    smp.linkSub = QStringList{"ST_3102_MP_ID", "ST_3103_SID"};
    smp.subKeyColumns = QStringList{"ST_3102_MP_ID", "ST_3103_SID", "ST_3105_AID"};
    smp.subTextColumns = QStringList{"ST_3125_AC_TIMESTART", "ST_3126_AC_TIMESTOP"};
    smp.subText = [this, c](const Row& s) {
        return caption(80054) + QStringLiteral(": ") + timeText(s.value["ST_3125_AC_TIMESTART"], c) +
               QStringLiteral(" - ") + timeText(s.value["ST_3126_AC_TIMESTOP"], c);
    };
    // Measuring point and sample id must both fit; the sample's third key plays no part.
    smp.parentKeys = {0, 1};
    smp.span = Area::Span{"ST_3014_SAMP_START", "ST_3015_SAMP_STOP", 3015};
    smp.subSpan = Area::Span{"ST_3125_AC_TIMESTART", "ST_3126_AC_TIMESTOP", 3126};

    const bool ok = guardedDb(NDM->IBTransaction1, [&] {
        // The fields must be read before the areas are checked, and the root must be the first
        // node added, since checkArea() addresses it as index 0.
        readFields(in.language);
        add(-1, caption(80002) + QStringLiteral(": ") + in.mid, QStringLiteral("1"), QString(), {}, 1);
        for (const Area& a : areas)
            checkArea(a);
    });
    if (!ok)
        return false;
    // The root starts with 1 and checkArea() sets it to 4 with the first finding, so a measurement
    // without findings gets 30 and one with findings 10.
    status_ = findings_.front().state == 1 ? QStringLiteral("30") : QStringLiteral("10");
    return measurement.savemeasurement_status(in.mid, in.institute, status_);
}

// Walks the tree depth first, parent before children. The vector's own order will not do, as
// sub-rows are added after all records of their area: with root 0, area 1, records 2 and 3, and
// node 4 under 2, the result is 0, 1, 2, 4, 3.
std::vector<int> PlausiCheck::displayOrder() const
{
    std::vector<std::vector<int>> children(findings_.size());
    for (size_t i = 1; i < findings_.size(); ++i)
        if (findings_[i].parent >= 0)
            children[findings_[i].parent].push_back(int(i));
    std::vector<int> order;
    if (findings_.empty())
        return order;
    std::vector<int> stack{0};
    while (!stack.empty()) {
        const int n = stack.back();
        stack.pop_back();
        order.push_back(n);
        // Pushed in reverse, so that the first child lies on top of the stack and comes out next.
        for (auto it = children[n].rbegin(); it != children[n].rend(); ++it)
            stack.push_back(*it);
    }
    return order;
}

// Positions in this list are display rows, not indexes into findings_; a row number found in it
// has to go through displayOrder() to reach its finding.
QStringList PlausiCheck::nodeTexts() const
{
    QStringList texts;
    for (int row : displayOrder())
        texts << findings_[row].text;
    return texts;
}

QString PlausiCheck::dump() const
{
    QString out;
    for (int row : displayOrder()) {
        const PlausiFinding& f = findings_[row];
        // The root has depth 0, and each step up to a parent adds one level of two blanks.
        int depth = 0;
        for (int p = f.parent; p >= 0; p = findings_[p].parent)
            ++depth;
        out += QString(depth * 2, QLatin1Char(' ')) + QString::number(f.state) + QLatin1Char(' ') + f.text +
               QLatin1Char('|') + f.tab + QLatin1Char('|') + f.field;
        for (const QString& k : f.keys)
            out += QLatin1Char('|') + k;
        out += QLatin1Char('\n');
    }
    return out;
}

int PlausiCheck::indexAfterRun(int lastIndex, int nodeCount)
{
    // Row 3 of 5 nodes stays 3, while row 7 of 5, or the root's row 0, gives 1.
    return lastIndex > 0 && lastIndex < nodeCount ? lastIndex : 1;
}

int plausiSearch(const QStringList& nodeTexts, int current, const QString& text, PlausiSearch how)
{
    const int n = int(nodeTexts.size());
    // The early return also guards the std::clamp calls below, whose upper bound would be -1 for
    // an empty list.
    if (n == 0 || text.isEmpty())
        return -1;
    auto match = [&](int i) { return nodeTexts[i].contains(text, Qt::CaseInsensitive); };
    if (how == PlausiSearch::Up) {
        // From row 0 the clamp makes the search test row 0 itself.
        for (int i = std::clamp(current - 1, 0, n - 1); i >= 0; --i)
            if (match(i))
                return i;
        return -1;
    }
    const int start = std::clamp(current + 1, 0, n - 1);
    for (int i = start; i < n; ++i)
        if (match(i))
            return i;
    // Goes on from the top to the row before start: with 5 nodes and current 2, rows 3 and 4 are
    // tested first, then 0 to 2. With a start of 0 or 1 there is no second round.
    if (how == PlausiSearch::Wrap && start > 1)
        for (int i = 0; i < start; ++i)
            if (match(i))
                return i;
    return -1;
}

QString plausiNotFound(const QString& text, const QString& message18)
{
    return QLatin1Char('<') + text + QStringLiteral("> ") + message18;
}

} // namespace kelpo
