/*
 * Runs a parameterised SQL statement, copies its whole result into memory and lets single rows of
 * that copy be changed and written back. Setting the SQL text closes the query and derives the
 * parameter list from it; values are then set, and Open binds them, executes and fetches
 * everything. Readers work on the copied rows through a row and a column index, with recNo_ as the
 * current row or -1 when there is none. Editing goes from Browse to Edit or Insert and ends with
 * Post or Cancel, which rely on the old row saved when the edit began. Post writes in a scope of
 * its own on the same attachment, not in the transaction that read the rows.
 */
#include "core/IBQuery.h"

#include "core/Helpers.h"
#include "core/ValueError.h"
#include "core/WriteScope.h"
#include "platform/FbError.h"
#include "platform/FormatSettings.h"

#include <QDateTime>

QStringList sqlParameterNames(const QString& sql)
{
    return fb::parameterNames(sql);
}

TIBQuery::TIBQuery(fb::Transaction& tr) : tr_(&tr) {}

TIBQuery::~TIBQuery() = default;

void TIBQuery::setSQL(const QStringList& lines)
{
    // Closing comes first because Close still works on the old statement; after the reset a new
    // Open has to prepare again.
    Close();
    sql_ = lines;
    st_.reset();
    rebuildParams();
}

void TIBQuery::setSQL(const QString& text)
{
    // Splitting an empty text would give a list with one empty line, so empty text becomes an
    // empty list.
    setSQL(text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n')));
}

// Goes through setSQL, so each added line closes the query and derives the parameters anew; values
// already set survive through rebuildParams.
void TIBQuery::addSQL(const QString& line)
{
    QStringList lines = sql_;
    lines << line;
    setSQL(lines);
}

// Derives params_ from the SQL text and carries old values over. A named parameter gets one entry
// however often it occurs, while each "?" gets its own. With "A = ? AND B = :X AND C = :X" the
// list has two entries, and bind later gives both places of X the same value.
void TIBQuery::rebuildParams()
{
    std::vector<Param> old = std::move(params_);
    params_.clear();
    int positional = 0;
    for (const QString& name : sqlParameterNames(SQLText())) {
        if (!name.isEmpty()) {
            bool seen = false;
            for (const Param& p : params_)
                seen = seen || p.name == name;
            if (seen)
                continue;
        }
        Param p{name, QVariant()};
        if (name.isEmpty()) {
            // Positional values stay with their position among the "?".
            int k = 0;
            for (const Param& o : old)
                if (o.name.isEmpty() && k++ == positional)
                    p.value = o.value;
            ++positional;
        } else {
            // A name that was not there before finds no match and starts as null; values of names
            // that vanished are dropped.
            for (const Param& o : old)
                if (o.name == name)
                    p.value = o.value;
        }
        params_.push_back(p);
    }
}

QString TIBQuery::ParamName(int i) const
{
    // The bounds are checked by at, which throws std::out_of_range; a negative index becomes a
    // huge size_t and fails the same way.
    return params_.at(size_t(i)).name;
}

QVariant TIBQuery::ParamValue(int i) const
{
    return params_.at(size_t(i)).value;
}

QVariant TIBQuery::ParamValue(const QString& name) const
{
    // Only the requested name is upper-cased, so the match relies on the names in params_ being
    // upper case already. An unknown name yields a null value here, whereas setParam throws for
    // it.
    const QString key = name.toUpper();
    for (const Param& p : params_)
        if (p.name == key)
            return p.value;
    return QVariant();
}

void TIBQuery::setParam(int i, const QVariant& v)
{
    if (i < 0 || i >= ParamCount())
        throw fb::Error(QStringLiteral("parameter index %1 out of range").arg(i));
    params_[size_t(i)].value = v;
}

void TIBQuery::setParam(const QString& name, const QVariant& v)
{
    const QString key = name.toUpper();
    for (Param& p : params_)
        if (p.name == key) {
            p.value = v;
            return;
        }
    throw fb::Error(QStringLiteral("parameter %1 not found").arg(name));
}

void TIBQuery::clearParams()
{
    for (Param& p : params_)
        p.value = QVariant();
}

// Takes over values by name, and for "?" by position among the "?" alone. Parameters the other
// query does not have keep their present value.
void TIBQuery::assignParamValues(const TIBQuery& other)
{
    int positional = 0;
    for (Param& p : params_) {
        if (p.name.isEmpty()) {
            int k = 0;
            for (const Param& o : other.params_)
                if (o.name.isEmpty() && k++ == positional)
                    p.value = o.value;
            ++positional;
        } else {
            for (const Param& o : other.params_)
                if (o.name == p.name)
                    p.value = o.value;
        }
    }
}

// Walks the places of the prepared statement rather than params_, since a repeated name has
// several places but one entry. The n-th "?" takes the n-th unnamed entry; a place without a
// matching entry is bound as null.
void TIBQuery::bind(fb::Statement& st) const
{
    const QStringList names = st.paramNames();
    int positional = 0;
    for (int i = 0; i < names.size(); ++i) {
        QVariant v;
        if (names[i].isEmpty()) {
            int k = 0;
            for (const Param& p : params_)
                if (p.name.isEmpty() && k++ == positional)
                    v = p.value;
            ++positional;
        } else {
            v = ParamValue(names[i]);
        }
        st.setParam(i, v);
    }
}

int TIBQuery::DefaultDisplayWidth(TFieldKind kind, int size)
{
    switch (kind) {
    case TFieldKind::String:
        // A text column of unknown or zero size still gets one character, so that no column has
        // width 0.
        return size > 0 ? size : 1;
    case TFieldKind::Integer:
        return 11;
    case TFieldKind::LargeInt:
        return 15;
    case TFieldKind::Boolean:
        return 5;
    case TFieldKind::DateTime:
        return 18;
    default:
        return 10;
    }
}

namespace {

TFieldKind kindOf(const fb::Statement::ColumnInfo& info)
{
    using T = fb::Statement::ColumnType;
    switch (info.type) {
    case T::Text:
        return TFieldKind::String;
    case T::Integer:
        return TFieldKind::Integer;
    case T::BigInt:
        return TFieldKind::LargeInt;
    // Exact numerics share the Float kind with floating point columns, so AsString formats both by
    // way of a double.
    case T::Numeric:
    case T::Float:
        return TFieldKind::Float;
    case T::Date:
        return TFieldKind::Date;
    case T::Time:
        return TFieldKind::Time;
    case T::Timestamp:
        return TFieldKind::DateTime;
    case T::Boolean:
        return TFieldKind::Boolean;
    case T::TextBlob:
        return TFieldKind::Memo;
    case T::Blob:
        return TFieldKind::Blob;
    case T::Other:
        break;
    }
    return TFieldKind::Unknown;
}

} // namespace

// Reads the result into local variables and replaces the members only at the end. If preparing,
// executing or fetching throws, the previous fields, rows and current row are still in place,
// which ReopenWith builds on. A transaction started here is not ended here.
void TIBQuery::Open()
{
    if (!tr_->active())
        tr_->start();
    auto st = std::make_unique<fb::Statement>(*tr_);
    st->setSql(SQLText());
    st->prepare();
    bind(*st);
    st->execute();

    std::vector<TField> fields;
    for (int c = 0; c < st->columnCount(); ++c) {
        TField f;
        const auto info = st->columnInfo(c);
        f.FieldName = st->columnName(c);
        f.DisplayLabel = f.FieldName;
        f.Kind = kindOf(info);
        f.Size = f.Kind == TFieldKind::String ? info.size : 0;
        f.DisplayWidth = DefaultDisplayWidth(f.Kind, f.Size);
        fields.push_back(f);
    }
    std::vector<std::vector<QVariant>> rows;
    while (st->fetch()) {
        std::vector<QVariant> row;
        row.reserve(fields.size());
        for (int c = 0; c < int(fields.size()); ++c)
            row.push_back(st->value(c));
        rows.push_back(std::move(row));
    }
    // All rows are copied by now, so the cursor is no longer needed.
    st->close();

    // An edit in progress belongs to the rows about to be replaced, so its state and saved row
    // must go with them.
    endEditing();
    fields_ = std::move(fields);
    rows_ = std::move(rows);
    recNo_ = rows_.empty() ? -1 : 0;
    st_ = std::move(st);
    active_ = true;
}

// Opens with other SQL and falls back to the old text and parameters if that fails. The text is
// assigned directly because setSQL would close the query and lose the rows that should stay
// visible after a failure. The hook runs after the parameters are derived, so it can set values
// for the new ones.
void TIBQuery::ReopenWith(const QStringList& lines, const std::function<void(TIBQuery&)>& beforeOpen)
{
    const QStringList oldSql = sql_;
    // Must be copied before rebuildParams, which moves the old list away and keeps only the values
    // the new text still uses.
    const std::vector<Param> oldParams = params_;
    sql_ = lines;
    rebuildParams();
    try {
        if (beforeOpen)
            beforeOpen(*this);
        Open();
    } catch (...) {
        sql_ = oldSql;
        params_ = oldParams;
        throw;
    }
}

void TIBQuery::Close()
{
    endEditing();
    if (st_)
        st_->close();
    fields_.clear();
    rows_.clear();
    recNo_ = -1;
    active_ = false;
}

// Ignores case and returns the first match, so with two result columns of the same name the left
// one wins.
int TIBQuery::FieldIndex(const QString& name) const
{
    for (int i = 0; i < FieldCount(); ++i)
        if (fields_[size_t(i)].FieldName.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void TIBQuery::setRecNo(int row)
{
    // An empty result has to be handled apart, as the clamp would otherwise get an upper bound of
    // -1 below its lower bound 0.
    if (rows_.empty())
        recNo_ = -1;
    else
        recNo_ = std::clamp(row, 0, RecordCount() - 1);
}

QVariant TIBQuery::Value(int row, int col) const
{
    if (row < 0 || row >= RecordCount() || col < 0 || col >= FieldCount())
        return QVariant();
    return rows_[size_t(row)][size_t(col)];
}

// Null and a position outside the result both give an empty string. That early return also
// protects the access to fields_ below, because Value yields null for a column out of range.
QString TIBQuery::AsString(int row, int col) const
{
    const QVariant v = Value(row, col);
    if (v.isNull())
        return QString();
    const kelpo::FormatSettings& fs = kelpo::formatSettings();
    switch (fields_[size_t(col)].Kind) {
    case TFieldKind::Float: {
        // Fifteen significant digits hide the binary rounding of a double: 0.1 + 0.2 shows as 0.3.
        // With a comma as separator 1234.5 becomes "1234,5".
        QString s = QString::number(v.toDouble(), 'g', 15);
        s.replace(QLatin1Char('.'), fs.decimalSeparator);
        return s;
    }
    case TFieldKind::Date:
        return formatDateTime(fs.shortDateFormat, QDateTime(v.toDate(), QTime(0, 0)));
    case TFieldKind::Time:
        // The formatter needs a full date and time, so the time is placed on day zero of the
        // Delphi calendar; the date should not matter to a time format.
        return formatDateTime(fs.longTimeFormat, QDateTime(QDate(1899, 12, 30), v.toTime()));
    case TFieldKind::DateTime:
        return formatDateTime(QStringLiteral("c"), v.toDateTime());
    case TFieldKind::Boolean:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case TFieldKind::Blob:
        return QString::fromLatin1(v.toByteArray());
    default:
        if (v.typeId() == QMetaType::QByteArray)
            return QString::fromLatin1(v.toByteArray());
        return v.toString();
    }
}

// ---------------------------------------------------------------------------
// Editing
// ---------------------------------------------------------------------------

namespace {

// Quotes an identifier and doubles quotes inside it, so A"B becomes "A""B". Firebird compares
// quoted names with their case, so table and column names must be spelled as the database stores
// them.
QString quotedName(const QString& name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}

bool sameValue(const QVariant& a, const QVariant& b)
{
    // Null equals only null, so going from null to 0 or back counts as a change.
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    return a == b;
}

} // namespace

void TIBQuery::setUpdateTable(const QString& table, const QStringList& keyFields)
{
    updateTable_ = table;
    keyFields_ = keyFields;
}

// Ends the edit state without touching rows_: typed values stay in the row. Cancel therefore
// restores the row before calling this, and Post calls it after the commit.
void TIBQuery::endEditing()
{
    state_ = TDataSetState::Browse;
    modified_ = false;
    oldRow_.clear();
}

// Does nothing when a row is already being edited or inserted, which lets setFieldValue call it
// every time. The saved copy belongs to the row at recNo_, so recNo_ must stay put until Post or
// Cancel.
void TIBQuery::Edit()
{
    if (state_ != TDataSetState::Browse)
        return;
    if (!active_ || recNo_ < 0)
        throw fb::Error(QStringLiteral("no row to edit"));
    oldRow_ = rows_[size_t(recNo_)];
    state_ = TDataSetState::Edit;
    modified_ = false;
}

void TIBQuery::Insert(int row)
{
    if (state_ != TDataSetState::Browse)
        throw fb::Error(QStringLiteral("a row is being edited"));
    if (!active_)
        throw fb::Error(QStringLiteral("the query is not open"));
    // RecordCount itself is allowed and appends the row after the last one.
    row = std::clamp(row, 0, RecordCount());
    rows_.insert(rows_.begin() + row, std::vector<QVariant>(fields_.size()));
    recNo_ = row;
    oldRow_.clear();
    state_ = TDataSetState::Insert;
    modified_ = false;
}

void TIBQuery::setFieldValue(int col, const QVariant& v)
{
    if (col < 0 || col >= FieldCount())
        throw fb::Error(QStringLiteral("field index %1 out of range").arg(col));
    // Starts an edit if none is running, even when the value turns out to be the same; Post then
    // finds modified_ false and ends without a statement.
    Edit();
    QVariant& cell = rows_[size_t(recNo_)][size_t(col)];
    if (sameValue(cell, v))
        return;
    cell = v;
    modified_ = true;
}

// Converts typed text by the kind of the field and throws ValueError before the row is touched if
// it is no number. Empty text means null for every kind; text fields keep their surrounding
// blanks, so two blanks stay two blanks there but become null in a number field.
void TIBQuery::setFieldText(int col, const QString& text)
{
    if (col < 0 || col >= FieldCount())
        throw fb::Error(QStringLiteral("field index %1 out of range").arg(col));
    const QString t = text.trimmed();
    QVariant v;
    const TField& f = fields_[size_t(col)];
    if (t.isEmpty() && f.Kind != TFieldKind::String && f.Kind != TFieldKind::Memo) {
        v = QVariant();
    } else if (f.Kind == TFieldKind::Integer || f.Kind == TFieldKind::LargeInt) {
        bool ok = false;
        const qlonglong n = t.toLongLong(&ok);
        if (!ok)
            throw kelpo::ValueError(QStringLiteral("'%1' is not a valid integer value").arg(text));
        v = n;
    } else if (f.Kind == TFieldKind::Float) {
        QString s = t;
        // With a comma as separator "1,5" reads as 1.5. Grouping is not understood: "1.234,5"
        // turns into "1.234.5" and is refused.
        s.replace(kelpo::formatSettings().decimalSeparator, QLatin1Char('.'));
        bool ok = false;
        const double d = s.toDouble(&ok);
        if (!ok)
            throw kelpo::ValueError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
        v = d;
    } else if (f.Kind == TFieldKind::String || f.Kind == TFieldKind::Memo) {
        v = text.isEmpty() ? QVariant() : QVariant(text);
    } else {
        v = t;   // dates, times and the rest as the server reads the text
    }
    setFieldValue(col, v);
}

// Writes the current row with an UPDATE of the changed columns or an INSERT of the filled ones.
// When anything throws, the edit state and the typed values remain, so the caller can post again
// or cancel.
void TIBQuery::Post()
{
    if (state_ == TDataSetState::Browse)
        return;
    if (!CanModify())
        throw fb::Error(QStringLiteral("the rows of this query cannot be changed"));
    if (state_ == TDataSetState::Edit && !modified_) {
        endEditing();
        return;
    }
    const std::vector<QVariant>& row = rows_[size_t(recNo_)];
    QStringList columns;
    QList<QVariant> values;
    QString sql;
    if (state_ == TDataSetState::Edit) {
        QStringList keys;
        QList<QVariant> keyValues;
        for (int c = 0; c < FieldCount(); ++c) {
            const QString& name = fields_[size_t(c)].FieldName;
            if (keyFields_.contains(name, Qt::CaseInsensitive)) {
                keys << quotedName(name) + QStringLiteral(" = ?");
                // The key is searched by its old value, so the key itself may be changed: from 5
                // to 7 gives SET with 7 and WHERE with 5. A null key value matches no row and ends
                // in the error for a missing row.
                keyValues << oldRow_[size_t(c)];
            }
            if (!sameValue(row[size_t(c)], oldRow_[size_t(c)])) {
                columns << quotedName(name) + QStringLiteral(" = ?");
                values << row[size_t(c)];
            }
        }
        if (keys.isEmpty())
            throw fb::Error(QStringLiteral("no key field to find the row of %1 by").arg(updateTable_));
        // A value changed and then set back leaves modified_ true but no column that differs.
        if (columns.isEmpty()) {
            endEditing();
            return;
        }
        sql = QStringLiteral("UPDATE ") + quotedName(updateTable_) + QStringLiteral(" SET ") +
              columns.join(QStringLiteral(", ")) + QStringLiteral(" WHERE ") + keys.join(QStringLiteral(" AND "));
        // Key values go last because their placeholders stand in the WHERE clause, after those of
        // SET.
        values << keyValues;
    } else {
        for (int c = 0; c < FieldCount(); ++c)
            if (!row[size_t(c)].isNull()) {
                columns << quotedName(fields_[size_t(c)].FieldName);
                values << row[size_t(c)];
            }
        if (columns.isEmpty()) {
            // Nothing typed into the new row: there is nothing to store.
            Cancel();
            return;
        }
        QStringList marks;
        for (int i = 0; i < columns.size(); ++i)
            marks << QStringLiteral("?");
        sql = QStringLiteral("INSERT INTO ") + quotedName(updateTable_) + QStringLiteral(" (") +
              columns.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") + marks.join(QStringLiteral(", ")) +
              QLatin1Char(')');
    }
    // The commit is reached only after the check of the affected rows, so a failed update leaves
    // this block uncommitted.
    kelpo::WriteScope scope(tr_->attachment());
    fb::Statement& st = scope.statement(sql);
    for (int i = 0; i < values.size(); ++i)
        st.setParam(i, values[i]);
    st.execute();
    // A row another user removed meanwhile must not look stored.
    if (state_ == TDataSetState::Edit && st.rowsAffected() == 0)
        throw fb::Error(QStringLiteral("the row of %1 is no longer there").arg(updateTable_));
    scope.commit();
    endEditing();
}

// Puts the saved row back after an edit, or takes the new row out after an insert. The row number
// stays where the new row was: cancelling one appended as index 3 behind three rows leaves recNo_
// at 2, the last row.
void TIBQuery::Cancel()
{
    if (state_ == TDataSetState::Edit)
        rows_[size_t(recNo_)] = oldRow_;
    else if (state_ == TDataSetState::Insert) {
        rows_.erase(rows_.begin() + recNo_);
        if (rows_.empty())
            recNo_ = -1;
        else
            recNo_ = std::min(recNo_, RecordCount() - 1);
    }
    endEditing();
}
