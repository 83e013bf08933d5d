/*
 * Copies the rows of one table that match one or two key values from the source transaction into
 * the target's. copy asks planFor for a prepared select, its column facts and a batched insert; a
 * new plan first matches the source columns with the target's system tables, so a missing table or
 * column raises ExchangeError before a row is read. Plans, column lists and inserts stay in the
 * copier and are reused, also after rebind. Text is decoded only where characters could be lost or
 * a value is needed.
 */
#include "exchange/RowCopy.h"

#include "platform/TerminationSignals.h"

#include <limits>
#include <memory>

namespace exchange {

namespace {

// Rows copied between two looks whether the program is told to end.
constexpr qint64 kRowsBetweenLooks = 128;

} // namespace

// Counts back from the end while the code is 32 or below: "AB \r\n" has 5 characters and ends at n
// = 2. Blanks at the start or inside stay, and a text with nothing to trim comes back as given,
// null included.
QString trimTrailingControls(const QString& s)
{
    qsizetype n = s.size();
    while (n > 0 && s[n - 1].unicode() <= 32)
        --n;
    return n == s.size() ? s : s.left(n);
}

RowCopier::RowCopier(fb::Transaction& source, kelpo::WriteScope& target)
    : source_(&source), target_(&target)
{
}

// The inserts move to the new transaction here; a kept select moves only when planFor next finds
// it. Both pointers are borrowed, so the transaction and the scope must outlive the copies made
// with them.
void RowCopier::rebind(fb::Transaction& source, kelpo::WriteScope& target)
{
    source_ = &source;
    target_ = &target;
    for (auto& ins : inserts_)
        ins.second->setTransaction(target.transaction());
}

// The table name is compared as it stands, so it must be spelled as the system tables store it: in
// upper case for a name made without quotes. An unknown table gives an empty hash, which planFor
// turns into an error. The reference points into a QHash, and reading in another table may
// invalidate it.
const QHash<QString, RowCopier::TargetColumn>& RowCopier::targetColumns(const QString& table)
{
    auto it = columns_.find(table);
    if (it != columns_.end())
        return *it;
    fb::Statement& st = target_->statement(QStringLiteral(
        "SELECT TRIM(rf.RDB$FIELD_NAME), f.RDB$CHARACTER_LENGTH FROM RDB$RELATION_FIELDS rf "
        "JOIN RDB$FIELDS f ON f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE WHERE rf.RDB$RELATION_NAME = ? "
        "ORDER BY rf.RDB$FIELD_POSITION"));
    st.setParam(0, table);
    st.execute();
    QHash<QString, TargetColumn> cols;
    QStringList order;
    while (st.fetch()) {
        TargetColumn c;
        c.name = st.text(0);
        // A column without a character length gets 0, which copy reads as "do not cut".
        c.length = st.isNull(1) ? 0 : st.value(1).toInt();
        cols.insert(c.name.toUpper(), c);
        order << c.name.toUpper();
    }
    st.close();
    columnOrder_.insert(table, order);
    return *columns_.insert(table, cols);
}

// A plan joins the list only after every column has been matched, so an exception leaves no
// half-made plan to be found later. Plans are held by unique_ptr, which keeps the returned
// reference good when the list grows.
RowCopier::Plan& RowCopier::planFor(const RowCopySpec& spec)
{
    std::vector<std::unique_ptr<Plan>>& ofTable = plans_[spec.table];
    for (const auto& kept : ofTable)
        if (kept->key == spec.key && kept->key2 == spec.key2) {
            kept->select->setTransaction(*source_);
            kept->select->prepare();
            return *kept;
        }
    // Table and column names cannot be SQL parameters, so they are put into the text; the key
    // values are bound in copy.
    QString select = QStringLiteral("SELECT * FROM %1 WHERE %2 = ?").arg(spec.table, spec.key);
    if (!spec.key2.isEmpty())
        select += QStringLiteral(" AND %1 = ?").arg(spec.key2);
    auto made = std::make_unique<Plan>();
    Plan& plan = *made;
    plan.key = spec.key;
    plan.key2 = spec.key2;
    plan.select = std::make_unique<fb::Statement>(*source_);
    plan.select->setSql(select);
    plan.select->prepare();
    const fb::Statement& src = *plan.select;

    const QHash<QString, TargetColumn>& target = targetColumns(spec.table);
    if (target.isEmpty())
        throw ExchangeError(QStringLiteral("The target has no table %1.").arg(spec.table));
    const int n = src.columnCount();
    plan.columns.resize(size_t(n));
    QStringList names;
    const QString key = spec.key.toUpper();
    for (int i = 0; i < n; ++i) {
        Column& c = plan.columns[size_t(i)];
        c.name = src.columnName(i);
        c.upper = c.name.toUpper();
        const auto t = target.constFind(c.upper);
        if (t == target.constEnd())
            throw ExchangeError(QStringLiteral("Table %1 of the target has no column %2.").arg(spec.table, c.name));
        const auto info = src.columnInfo(i);
        c.text = info.type == fb::Statement::ColumnType::Text;
        c.textBlob = info.type == fb::Statement::ColumnType::TextBlob;
        // A number with decimals can also be stored as a scaled integer, 1.25 as 125 for instance;
        // only scale 0 is a plain whole number.
        c.integer = info.type == fb::Statement::ColumnType::Integer && info.scale == 0;
        c.cut = t->length;
        if (c.upper == key)
            plan.keyIndex = i;
        names << c.name;
    }
    // Borrowed from inserts_. SELECT * gives the same columns whatever the keys, so the plans of
    // one table share one insert.
    plan.insert = &insertFor(spec.table, names);
    ofTable.push_back(std::move(made));
    return plan;
}

qint64 RowCopier::copy(const RowCopySpec& spec)
{
    Plan& plan = planFor(spec);
    fb::Statement& src = *plan.select;
    // A whole-number key goes as the number it names: read and written in
    // the columns' own form, not as text the engine converts.
    QVariant key = spec.value;
    if (plan.keyIndex >= 0 && plan.columns[size_t(plan.keyIndex)].integer) {
        bool ok = false;
        const qlonglong k = spec.value.toLongLong(&ok);
        // Key "4711" is bound as the int 4711; "3000000000" exceeds 2147483647 and stays text, as
        // does a value that is no number.
        if (ok && k >= std::numeric_limits<qint32>::min() && k <= std::numeric_limits<qint32>::max())
            key = int(k);
    }
    src.setParam(0, key);
    if (!spec.key2.isEmpty())
        src.setParam(1, spec.value2);
    const int n = int(plan.columns.size());
    // With setKey the key column is filled through setEveryRow and skipped in the row loop, so
    // neither the text rule nor a rewrite reaches it.
    const int keyIndex = spec.setKey ? plan.keyIndex : -1;
    // The rewrites of this copy by column.
    std::vector<const std::function<void(QVariant&)>*> rewrites;
    if (!spec.rewrite.isEmpty()) {
        rewrites.assign(size_t(n), nullptr);
        for (int i = 0; i < n; ++i) {
            // Names in spec.rewrite must be in upper case; one that matches no column is passed
            // over without an error.
            const auto r = spec.rewrite.constFind(plan.columns[size_t(i)].upper);
            if (r != spec.rewrite.constEnd())
                rewrites[size_t(i)] = &r.value();
        }
    }

    int collectIndex = -1;
    if (spec.into) {
        // The column is sought before the select runs, so a wrong name stops this copy before its
        // first row.
        const QString upper = spec.collect.toUpper();
        for (int i = 0; i < n && collectIndex < 0; ++i)
            if (plan.columns[size_t(i)].upper == upper)
                collectIndex = i;
        if (collectIndex < 0)
            throw ExchangeError(QStringLiteral("Table %1 has no column %2.").arg(spec.table, spec.collect));
    }

    fb::BatchInsert& ins = *plan.insert;
    const fb::Attachment& sourceDb = source_->attachment();
    const fb::Attachment& targetDb = target_->transaction().attachment();
    // Text arrives as bytes; only text that changes its bytes on the way
    // (another character set, not plain ASCII) is checked as characters.
    const bool sameText = sourceDb.sameTextForm(targetDb);
    auto isAscii = [](QByteArrayView b) {
        for (char ch : b)
            if (static_cast<unsigned char>(ch) >= 0x80)
                return false;
        return true;
    };
    auto check = [&](const Column& c, const QString& text) {
        if (!targetDb.encodable(text))
            throw ExchangeError(QStringLiteral("Table %1, column %2: the text \"%3\" holds characters that "
                                               "the exchange file cannot store.")
                                    .arg(spec.table, c.name, text.left(60)));
    };
    if (keyIndex >= 0)
        ins.setEveryRow(keyIndex, key);

    // The insert is shared by many copies and keeps counting, so this copy's rows are the
    // difference at the end.
    const qint64 before = ins.rowsWritten();
    qint64 copied = 0;
    src.execute();
    while (src.fetch()) {
        if (collectIndex >= 0 && !src.isNull(collectIndex))
            spec.into->insert(src.int64At(collectIndex));
        for (int i = 0; i < n; ++i) {
            if (i == keyIndex)
                continue;
            const Column& c = plan.columns[size_t(i)];
            const std::function<void(QVariant&)>* rewrite = rewrites.empty() ? nullptr : rewrites[size_t(i)];
            if (rewrite || (c.textBlob && !sameText)) {
                // Through a value: the rewrite works on one, a text blob is checked as text.
                QVariant v = src.value(i);
                if (c.text) {
                    if (spec.text == TextRule::TrimTrailing && !v.isNull())
                        v = trimTrailingControls(v.toString());
                    else if (spec.text == TextRule::CutKeepingNull && !v.isNull())
                        v = c.cut > 0 ? v.toString().left(c.cut) : v.toString();
                    else if (spec.text == TextRule::CutToTarget) {
                        QString t = v.toString();
                        // A NULL value turns into a null QString here; this rule wants an empty
                        // text instead.
                        if (t.isNull())
                            t = QLatin1String("");
                        v = c.cut > 0 ? t.left(c.cut) : t;
                    }
                }
                if ((c.text || c.textBlob) && !v.isNull())
                    check(c, v.toString());
                if (rewrite)
                    (*rewrite)(v);
                ins.set(i, v);
                continue;
            }
            if (!c.text) {
                ins.copy(i, src, i);
                continue;
            }
            if (src.isNull(i)) {
                if (spec.text == TextRule::CutToTarget)
                    ins.set(i, QLatin1String(""));
                else
                    ins.setNull(i);
                continue;
            }
            QByteArrayView bytes = src.textBytes(i);
            if (spec.text == TextRule::TrimTrailing) {
                // Bytes of code 32 or below are those characters in every set used here.
                qsizetype len = bytes.size();
                while (len > 0 && static_cast<unsigned char>(bytes[len - 1]) <= 32)
                    --len;
                bytes = bytes.first(len);
            }
            const bool ascii = isAscii(bytes);
            const bool cut = spec.text == TextRule::CutToTarget || spec.text == TextRule::CutKeepingNull;
            // Cutting bytes equals cutting characters only while each byte is one character, hence
            // the ASCII condition: with a target length of 10, 14 ASCII bytes become the first 10.
            if (cut && c.cut > 0 && ascii && bytes.size() > c.cut)
                bytes = bytes.first(c.cut);
            if (sameText || ascii) {
                ins.setText(i, bytes, sourceDb);
                continue;
            }
            // Reached only by non-ASCII text whose form differs between the databases. A cut makes
            // a new text, so just the part that remains has to be storable in the target; uncut
            // text is checked as characters, but its source bytes are handed on.
            QString text = sourceDb.decode(bytes.data(), int(bytes.size()));
            if (cut && c.cut > 0 && text.size() > c.cut) {
                text = text.left(c.cut);
                check(c, text);
                ins.set(i, text);
                continue;
            }
            check(c, text);
            ins.setText(i, bytes, sourceDb);
        }
        ins.endRow();
        ++copied;
        if (onRow)
            onRow(spec.table, copied);
        // A logout does not wait for a long table: the caller rolls back.
        if (copied % kRowsBetweenLooks == 0)
            if (const int sig = kelpo::TerminationSignals::requested())
                throw kelpo::TerminationRequested(sig, std::string("interrupted by ") +
                                                           kelpo::TerminationSignals::name(sig));
    }
    src.close();
    // The last rows may still wait in an unfinished batch; they have to go out before rowsWritten
    // is read.
    ins.flush();
    return ins.rowsWritten() - before;
}

fb::BatchInsert& RowCopier::insertFor(const QString& table, const QStringList& columns)
{
    const QString key = table + QLatin1Char('|') + columns.join(QLatin1Char(','));
    auto it = inserts_.find(key);
    if (it != inserts_.end())
        return *it->second;
    // The full column list in the table's order needs no names in the texts.
    QStringList upper;
    for (const QString& c : columns)
        upper << c.toUpper();
    // The order must agree too, because an insert without column names assigns values by position.
    // targetColumns fills columnOrder_, so it has to run first, as it does in planFor.
    const bool all = upper == columnOrder_.value(table);
    auto ins = std::make_unique<fb::BatchInsert>(target_->transaction(), table, columns, all);
    return *inserts_.emplace(key, std::move(ins)).first->second;
}

} // namespace exchange
