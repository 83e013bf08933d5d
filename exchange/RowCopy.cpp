#include "exchange/RowCopy.h"

#include <memory>

namespace exchange {

QString trimTrailingControls(const QString& s)
{
    qsizetype n = s.size();
    while (n > 0 && s[n - 1].unicode() <= 32)
        --n;
    return n == s.size() ? s : s.left(n);
}

RowCopier::RowCopier(fb::Transaction& source, kelpo::WriteScope& target)
    : source_(source), target_(target)
{
}

const QHash<QString, RowCopier::TargetColumn>& RowCopier::targetColumns(const QString& table)
{
    auto it = columns_.find(table);
    if (it != columns_.end())
        return *it;
    fb::Statement& st = target_.statement(QStringLiteral(
        "SELECT TRIM(rf.RDB$FIELD_NAME), f.RDB$CHARACTER_LENGTH FROM RDB$RELATION_FIELDS rf "
        "JOIN RDB$FIELDS f ON f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE WHERE rf.RDB$RELATION_NAME = ?"));
    st.setParam(0, table);
    st.execute();
    QHash<QString, TargetColumn> cols;
    while (st.fetch()) {
        TargetColumn c;
        c.name = st.text(0);
        c.length = st.isNull(1) ? 0 : st.value(1).toInt();
        cols.insert(c.name.toUpper(), c);
    }
    st.close();
    return *columns_.insert(table, cols);
}

qint64 RowCopier::copy(const RowCopySpec& spec)
{
    QString select = QStringLiteral("SELECT * FROM %1 WHERE %2 = ?").arg(spec.table, spec.key);
    if (!spec.key2.isEmpty())
        select += QStringLiteral(" AND %1 = ?").arg(spec.key2);
    fb::Statement src(source_);
    src.setSql(select);
    src.prepare();
    src.setParam(0, spec.value);
    if (!spec.key2.isEmpty())
        src.setParam(1, spec.value2);

    const QHash<QString, TargetColumn>& target = targetColumns(spec.table);
    if (target.isEmpty())
        throw ExchangeError(QStringLiteral("The target has no table %1.").arg(spec.table));

    // What each column needs, worked out once per copy.
    struct Col {
        QString name;
        bool text = false;        // a text column: rules and character check
        bool textBlob = false;    // character check only
        int cut = 0;              // target length for CutToTarget
        const std::function<void(QVariant&)>* rewrite = nullptr;
    };
    const int n = src.columnCount();
    std::vector<Col> cols(n);
    QStringList names;
    int keyIndex = -1;
    for (int i = 0; i < n; ++i) {
        Col& c = cols[i];
        c.name = src.columnName(i);
        const QString upper = c.name.toUpper();
        const auto t = target.constFind(upper);
        if (t == target.constEnd())
            throw ExchangeError(QStringLiteral("Table %1 of the target has no column %2.").arg(spec.table, c.name));
        const auto info = src.columnInfo(i);
        c.text = info.type == fb::Statement::ColumnType::Text;
        c.textBlob = info.type == fb::Statement::ColumnType::TextBlob;
        c.cut = t->length;
        const auto r = spec.rewrite.constFind(upper);
        if (r != spec.rewrite.constEnd())
            c.rewrite = &r.value();
        if (spec.setKey && upper == spec.key.toUpper())
            keyIndex = i;
        names << c.name;
    }

    QStringList marks;
    for (int i = 0; i < n; ++i)
        marks << QStringLiteral("?");
    fb::Statement& ins = target_.statement(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                               .arg(spec.table, names.join(QLatin1Char(',')),
                                                    marks.join(QLatin1Char(','))));
    const fb::Attachment& targetDb = ins.transaction().attachment();

    qint64 rows = 0;
    src.execute();
    while (src.fetch()) {
        for (int i = 0; i < n; ++i) {
            const Col& c = cols[i];
            QVariant v = src.value(i);
            if (c.text) {
                if (spec.text == TextRule::TrimTrailing && !v.isNull())
                    v = trimTrailingControls(v.toString());
                else if (spec.text == TextRule::CutToTarget) {
                    QString t = v.toString();
                    if (t.isNull())
                        t = QLatin1String("");
                    v = c.cut > 0 ? t.left(c.cut) : t;
                }
            }
            if ((c.text || c.textBlob) && !v.isNull() && !targetDb.encodable(v.toString()))
                throw ExchangeError(QStringLiteral("Table %1, column %2: the text \"%3\" holds characters that "
                                                   "the exchange file cannot store.")
                                        .arg(spec.table, c.name, v.toString().left(60)));
            if (c.rewrite)
                (*c.rewrite)(v);
            ins.setParam(i, v);
        }
        if (keyIndex >= 0)
            ins.setParam(keyIndex, spec.value);
        ins.execute();
        ++rows;
    }
    return rows;
}

} // namespace exchange
