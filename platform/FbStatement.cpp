/*
 * Runs SQL against Firebird through its client API and turns rows into Qt values. A text is
 * rewritten so that named parameters become "?", then prepared when first needed, which sizes one
 * buffer for each column and parameter; the binding calls fill the parameter buffers, execution
 * opens a cursor or leaves one waiting row, and fetching refills the column buffers that the
 * readers decode in place. Pointers into these buffers hold until the next prepare. A statement
 * may keep earlier prepared texts for reuse, and registers with its attachment while it does. A
 * write guard set for an attachment sees the owner values of guarded writes before they run.
 */
#include "platform/FbStatement.h"
#include "platform/FbInternal.h"
#include "platform/FbStatementImpl.h"
#include "platform/FbWriteGuard.h"

#include <QDateTime>
#include <QHash>
#include <QLocale>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <vector>

namespace fb {

namespace {

// Makes a zeroed descriptor with room for n entries, at least one. sqln is the room, while the
// engine puts the true count into sqld; prepare compares the two to see whether a larger one is
// needed. It comes from calloc, so it is released with std::free.
XSQLDA* allocDa(int n)
{
    auto* da = static_cast<XSQLDA*>(std::calloc(1, XSQLDA_LENGTH(n < 1 ? 1 : n)));
    da->version = SQLDA_VERSION1;
    da->sqln = short(n < 1 ? 1 : n);
    return da;
}

// Fills from the right, so short values get leading zeros: 7 in two digits gives "07". Digits
// beyond the width are dropped (123 in two digits gives "23"), so the callers check their ranges
// first. No end mark is written.
void putDigits(char* at, unsigned value, int digits)
{
    for (int i = digits - 1; i >= 0; --i, value /= 10)
        at[i] = char('0' + value % 10);
}

// A date, time or timestamp column as "dd.MM.yyyy", "HH:mm:ss" or both,
// written digit by digit: the row loads read many of them and the format
// parser of QDateTime::toString is slow. False for years outside
// 1000..9999 and times past the day; those go through Qt as before.
bool stampText(int type, const char* data, QString* out)
{
    // The longest form is 10 characters of date, a space and 8 of time: 19 exactly. No room for a
    // terminator is needed, because the text is built from the length n.
    char buf[19];
    int n = 0;
    if (type == SQL_TYPE_DATE || type == SQL_TIMESTAMP) {
        ISC_DATE day;
        std::memcpy(&day, data, 4);
        // The engine counts days from its own epoch; the offset turns that count into the Julian
        // day Qt works with. Binding a date subtracts the same offset.
        const QDate d = QDate::fromJulianDay(qint64(day) + kJulianOffset);
        int y = 0, m = 0, dd = 0;
        d.getDate(&y, &m, &dd);
        if (!d.isValid() || y < 1000 || y > 9999)
            return false;
        putDigits(buf, unsigned(dd), 2);
        buf[2] = '.';
        putDigits(buf + 3, unsigned(m), 2);
        buf[5] = '.';
        putDigits(buf + 6, unsigned(y), 4);
        n = 10;
    }
    if (type == SQL_TYPE_TIME || type == SQL_TIMESTAMP) {
        ISC_TIME t;
        // In a timestamp the time follows the 4 bytes of the date; a plain time starts at once.
        std::memcpy(&t, data + (type == SQL_TIMESTAMP ? 4 : 0), 4);
        // Units of 1/10000 s; the fraction is not shown.
        const unsigned secs = unsigned(t) / 10000;
        if (secs >= 86400)
            return false;
        if (n > 0)
            buf[n++] = ' ';
        // For example 452960000 units are 45296 seconds: 45296 / 3600 = 12, 45296 / 60 % 60 = 34
        // and 45296 % 60 = 56, written as "12:34:56".
        putDigits(buf + n, secs / 3600, 2);
        buf[n + 2] = ':';
        putDigits(buf + n + 3, secs / 60 % 60, 2);
        buf[n + 5] = ':';
        putDigits(buf + n + 6, secs % 60, 2);
        n += 8;
    }
    *out = QString::fromLatin1(buf, n);
    return true;
}

} // namespace

// Collects the whole content in memory, one segment after another. The id has meaning only to this
// attachment, and the transaction must be active for the open to succeed.
QByteArray readBlob(Attachment& att, Transaction& tr, const void* blobId)
{
    ISC_QUAD id;
    std::memcpy(&id, blobId, sizeof id);
    ISC_STATUS_ARRAY st;
    isc_blob_handle bh = 0;
    isc_open_blob2(st, &att.impl()->db, static_cast<isc_tr_handle*>(tr.handlePtr()), &bh, &id, 0, nullptr);
    check(st, att);
    QByteArray bytes;
    char buf[32768];
    for (;;) {
        unsigned short got = 0;
        const ISC_STATUS r = isc_get_segment(st, &bh, &got, sizeof buf, buf);
        if (r == isc_segstr_eof)
            break;
        // isc_segment is no failure: the segment was longer than the buffer and its rest comes
        // with the next call. A segment of 40000 bytes arrives as 32768 and then 7232.
        if (r != 0 && r != isc_segment) {
            // The close gets a status vector of its own, so that st still holds the error that
            // raise reports.
            ISC_STATUS_ARRAY st2;
            isc_close_blob(st2, &bh);
            raise(st, att);
        }
        bytes.append(buf, got);
    }
    isc_close_blob(st, &bh);
    return bytes;
}

// Stores the bytes as a new blob and returns its id, which execute puts into the parameter's
// buffer. A size of 0 skips the loop and still makes a blob, an empty one, which is not the same
// as NULL.
ISC_QUAD writeBlob(Attachment& att, Transaction& tr, const char* data, qsizetype size)
{
    ISC_STATUS_ARRAY st;
    isc_blob_handle bh = 0;
    ISC_QUAD id;
    isc_create_blob2(st, &att.impl()->db, static_cast<isc_tr_handle*>(tr.handlePtr()), &bh, &id, 0, nullptr);
    check(st, att);
    qsizetype left = size;
    while (left > 0) {
        // A segment's length is a 16-bit number, so long content goes in pieces: 70000 bytes
        // become 32768, 32768 and 4464.
        const ushort chunk = ushort(std::min<qsizetype>(left, 32768));
        isc_put_segment(st, &bh, chunk, data);
        // The first two entries tell an error from success or a mere warning. The half-written
        // blob is cancelled, with a second status vector so that the first error is the one
        // raised.
        if (st[0] == 1 && st[1]) {
            ISC_STATUS_ARRAY st2;
            isc_cancel_blob(st2, &bh);
            raise(st, att);
        }
        data += chunk;
        left -= chunk;
    }
    // The blob is complete only once it is closed, and the close can fail too, so the id is given
    // out after this check.
    isc_close_blob(st, &bh);
    check(st, att);
    return id;
}

// ":NAME" outside strings, quoted identifiers and comments becomes "?".
QString translateNamed(const QString& sql, QStringList& names)
{
    // Every "?" of the result has one entry in names, in order, which is what ties a name to its
    // positions. "A = :id AND B = ? AND C = :id" gives "A = ? AND B = ? AND C = ?" with ID, an
    // empty name and ID. Entries are appended, so the caller passes an empty list.
    QString out;
    out.reserve(sql.size());
    const int n = int(sql.size());
    for (int i = 0; i < n; ++i) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            int j = i + 1;
            while (j < n) {
                if (sql[j] == c) {
                    // A doubled quote stands for a quote inside the literal and does not end it:
                    // in 'it''s :x' the scan goes on to the last quote, and :x stays text.
                    if (j + 1 < n && sql[j + 1] == c) { j += 2; continue; }
                    break;
                }
                ++j;
            }
            // Without a closing quote j equals n; mid stops at the end of the text, so the rest is
            // copied and the loop ends.
            out += sql.mid(i, j - i + 1);
            i = j;
        } else if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            int j = int(sql.indexOf(QLatin1Char('\n'), i));
            // A comment on the last line has no line break after it and runs to the end of the
            // text.
            if (j < 0) j = n - 1;
            out += sql.mid(i, j - i + 1);
            i = j;
        } else if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            int j = int(sql.indexOf(QLatin1String("*/"), i + 2));
            // The position found is that of the star, so one more takes in the slash. An unclosed
            // comment takes the rest of the text.
            j = j < 0 ? n - 1 : j + 1;
            out += sql.mid(i, j - i + 1);
            i = j;
        } else if (c == QLatin1Char(':') && i + 1 < n && (sql[i + 1].isLetter() || sql[i + 1] == QLatin1Char('_'))) {
            // A colon counts as a parameter only before a letter or an underscore, so the one in
            // an array slice such as [1:2] is copied as it stands.
            int j = i + 1;
            while (j < n && (sql[j].isLetterOrNumber() || sql[j] == QLatin1Char('_') || sql[j] == QLatin1Char('$')))
                ++j;
            // Kept upper-cased, so that paramPositions can match a caller's name in any case.
            names << sql.mid(i + 1, j - i - 1).toUpper();
            out += QLatin1Char('?');
            // The loop's own step then lands on the first character after the name.
            i = j - 1;
        } else if (c == QLatin1Char('?')) {
            // A plain "?" takes an empty name; without it the names after it would point at the
            // wrong parameters.
            names << QString();
            out += c;
        } else {
            out += c;
        }
    }
    return out;
}

// Works on the text alone, with no connection and nothing prepared. A name used twice is listed
// twice.
QStringList parameterNames(const QString& sql)
{
    QStringList names;
    translateNamed(sql, names);
    return names;
}


Statement::Statement(Transaction& tr) : tr_(&tr), d_(std::make_unique<Impl>()) {}

// The attachment holds a plain pointer to this statement while it is registered, so it must be
// taken off the list before the object goes.
Statement::~Statement()
{
    dropKept();
    unregisterKeeper();
}

// On the same attachment the prepared form stays and only the cursor is closed, since a statement
// handle belongs to the connection and not to the transaction. When forms are kept and the
// attachment changes, they are dropped and the registration moves along.
void Statement::setTransaction(Transaction& tr)
{
    d_->closeCursor();
    if (keptOn_ && &tr.attachment() != keptOn_) {
        dropKept();
        unregisterKeeper();
        // keepPrepared finds the attachment through tr_, so the new transaction must be in place
        // before that call.
        tr_ = &tr;
        keepPrepared(keep_);
        return;
    }
    tr_ = &tr;
}

// With keepPrepared on, texts used in turn are not prepared again. With A prepared, setting B puts
// A's form aside; setting A again puts B's aside, if it was prepared, and takes A's back with its
// parameters reset. Without it, a new text frees the handle and the next use prepares.
void Statement::setSql(const QString& sql)
{
    if (keep_ > 0) {
        // No form is put aside with a cursor open on it, which lets dropKept free the kept ones at
        // any time.
        d_->closeCursor();
        if (d_->valid() && !sql_.isEmpty() && sql != sql_) {
            kept_.emplace_back(sql_, std::move(d_));
            // New forms go to the back, so the front is the one put aside longest ago.
            if (int(kept_.size()) > keep_)
                kept_.erase(kept_.begin());
            // The old form has moved away and d_ is empty; the code below and all other methods
            // count on one being there.
            d_ = std::make_unique<Impl>();
        }
        for (auto it = kept_.begin(); it != kept_.end(); ++it) {
            if (it->first != sql)
                continue;
            // Moved out before the erase, which would otherwise destroy the form about to be used.
            // One that is no longer valid is let go here, and the text is prepared anew.
            std::unique_ptr<Impl> form = std::move(it->second);
            kept_.erase(it);
            if (form->valid()) {
                d_ = std::move(form);
                d_->resetParams();
                sql_ = sql;
                return;
            }
            break;
        }
        // The same text, still prepared: only the values of the last run are cleared.
        if (sql == sql_ && d_->valid()) {
            d_->resetParams();
            return;
        }
    }
    d_->freeStmt();
    sql_ = sql;
    d_->params.clear();
}

// Sets how many earlier forms are kept besides the current one; a negative count is taken as 0.
// Lowering it drops the oldest at once. Registering with the attachment is what lets a schema
// change reach these forms, so it follows the attachment of tr_.
void Statement::keepPrepared(int count)
{
    keep_ = std::max(count, 0);
    while (int(kept_.size()) > keep_)
        kept_.erase(kept_.begin());
    Attachment* att = &tr_->attachment();
    if (keep_ > 0 && keptOn_ != att) {
        unregisterKeeper();
        att->impl()->keepers.push_back(this);
        keptOn_ = att;
    } else if (keep_ == 0) {
        unregisterKeeper();
    }
}

void Statement::dropKept()
{
    kept_.clear();
    // The current form too, unless a cursor is open on it; it prepares
    // again when it runs next.
    if (keep_ > 0 && !d_->cursorOpen && !d_->pendingRow)
        d_->freeStmt();
}

// Dereferences keptOn_, so the attachment must still exist while the statement is registered. A
// second call finds nothing to do.
void Statement::unregisterKeeper()
{
    if (!keptOn_)
        return;
    auto& list = keptOn_->impl()->keepers;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    keptOn_ = nullptr;
}

// Goes through setSql for each line, so a form prepared for the shorter text is not used for the
// longer one.
void Statement::addSql(const QString& line)
{
    setSql(sql_.isEmpty() ? line : sql_ + QLatin1Char('\n') + line);
}

bool Statement::prepared() const { return d_->valid(); }

// Does nothing while the current form is valid, so methods may call it freely. Otherwise it gets a
// handle, sends the text, has the engine describe columns and parameters, asks for the statement
// type and gives every column and parameter its buffer. It needs a live connection and an active
// transaction.
void Statement::prepare()
{
    if (d_->valid())
        return;
    Attachment& att = tr_->attachment();
    if (!att.connected())
        throw Error(QStringLiteral("database not connected"));
    if (!tr_->active())
        throw Error(QStringLiteral("transaction is not active"));
    d_->freeStmt();
    // A statement reused with another text asks the write guard anew.
    d_->guarded = -1;
    // The remembered lookups belong to the form before. If columnByLatin1 stayed, columnIndex
    // would answer from it with a place in the old select list.
    d_->columnsIndexed = false;
    d_->columnByLatin1.clear();
    d_->nextNamed = 0;
    d_->att = &att;
    // Every connect changes the serial, so a handle made before a reconnect can be told from a
    // current one.
    d_->serial = att.impl()->serial;
    d_->names.clear();
    d_->paramsByName.clear();
    d_->nextParam = 0;
    // A block's ":NAME"s are its own variables; its inputs are all "?".
    if (sql_.trimmed().startsWith(QLatin1String("EXECUTE BLOCK"), Qt::CaseInsensitive))
        d_->translated = sql_;
    else
        d_->translated = translateNamed(sql_, d_->names);

    ISC_STATUS_ARRAY st;
    isc_dsql_allocate_statement(st, &att.impl()->db, &d_->stmt);
    check(st, att);

    std::free(d_->out);
    d_->out = allocDa(20);
    const QByteArray text = att.encode(d_->translated);
    // The length 0 tells the client that the text ends at its zero byte, which QByteArray
    // supplies.
    isc_dsql_prepare(st, static_cast<isc_tr_handle*>(tr_->handlePtr()), &d_->stmt, 0, text.constData(),
                     ushort(att.params().dialect), d_->out);
    // The handle was allocated but holds no statement. It is dropped with a second status vector,
    // which leaves the engine's message in st, and zeroed so that nothing uses it again.
    if (st[0] == 1 && st[1]) {
        ISC_STATUS_ARRAY st2;
        isc_dsql_free_statement(st2, &d_->stmt, DSQL_drop);
        d_->stmt = 0;
        raise(st, att);
    }
    // The room for 20 columns is a first guess. For a select of 35 the engine reports sqld 35
    // against sqln 20 and cannot describe them all, so a descriptor of the right size is made and
    // described again. The parameters below go the same way.
    if (d_->out->sqld > d_->out->sqln) {
        const int n = d_->out->sqld;
        std::free(d_->out);
        d_->out = allocDa(n);
        isc_dsql_describe(st, &d_->stmt, 1, d_->out);
        check(st, att);
    }
    std::free(d_->in);
    d_->in = allocDa(20);
    isc_dsql_describe_bind(st, &d_->stmt, 1, d_->in);
    check(st, att);
    if (d_->in->sqld > d_->in->sqln) {
        const int n = d_->in->sqld;
        std::free(d_->in);
        d_->in = allocDa(n);
        isc_dsql_describe_bind(st, &d_->stmt, 1, d_->in);
        check(st, att);
    }

    // Statement type.
    const char item = isc_info_sql_stmt_type;
    char res[16] = {};
    isc_dsql_sql_info(st, &d_->stmt, 1, &item, sizeof res, res);
    check(st, att);
    // The answer is the item byte, two bytes of length and then the value, hence the offsets 1 and
    // 3. execute, isSelect and the write guard go by this type.
    d_->type = res[0] == isc_info_sql_stmt_type ? int(isc_vax_integer(res + 3, short(isc_vax_integer(res + 1, 2)))) : 0;

    // Output buffers.
    const int nOut = d_->out->sqld;
    // The engine writes each fetched row into these buffers through the pointers set below. They
    // must not be resized until the next prepare, since column readers hold the same pointers.
    d_->outBufs.assign(nOut, {});
    d_->outInd.assign(nOut, 0);
    for (int i = 0; i < nOut; ++i) {
        XSQLVAR& v = d_->out->sqlvar[i];
        int len = v.sqllen;
        // A varying text starts with its 2-byte length, which sqllen leaves out: 10 bytes of text
        // need 12.
        if ((v.sqltype & ~1) == SQL_VARYING)
            len += 2;
        d_->outBufs[i].assign(std::max(len, 8), 0);
        v.sqldata = d_->outBufs[i].data();
        v.sqlind = &d_->outInd[i];
        // The low bit marks a column as nullable and makes the engine fill the indicator, which
        // isNull reads for every column.
        v.sqltype |= 1;
    }

    // Input slots remember the declared type so that blob and null binding work.
    const int nIn = d_->in->sqld;
    std::vector<Impl::InParam> old;
    // The descriptor points into these elements, at their buffers and indicators, so the vector
    // must keep its size until the next prepare.
    d_->params.assign(nIn, {});
    for (int i = 0; i < nIn; ++i) {
        XSQLVAR& v = d_->in->sqlvar[i];
        auto& p = d_->params[i];
        p.origType = short(v.sqltype & ~1);
        p.origScale = v.sqlscale;
        p.origSub = v.sqlsubtype;
        p.origLen = v.sqllen;
        // A parameter that is never bound goes to the engine as NULL.
        p.ind = -1;
        p.buf.assign(8, 0);
        v.sqltype = short(p.origType | 1);
        v.sqldata = p.buf.data();
        v.sqlind = &p.ind;
    }
    // The inputs of an EXECUTE BLOCK have no names; empty ones are added so that names can be
    // indexed like params.
    while (d_->names.size() < nIn)
        d_->names << QString();
}

// The engine's count, so it prepares and can throw. A name used twice counts twice.
int Statement::paramCount()
{
    prepare();
    return d_->in->sqld;
}

QStringList Statement::paramNames()
{
    prepare();
    return d_->names;
}

namespace {

// The value a variant holds, read in place: only for the exact kind it holds.
template <class T>
const T& held(const QVariant& v)
{
    return *static_cast<const T*>(v.constData());
}

// A number, date or time of the kinds bound most, in its native form, read
// in place from the variant; false for every other kind and for a null
// variant (none of these kinds is a pointer, so a variant of one is null
// exactly when it was made without a value). Not for a blob parameter.
inline bool nativeForm(const QVariant& value, Encoded& e)
{
    const QVariant::Private& d = value.data_ptr();
    if (d.is_null)
        return false;
    // The value goes out in its own type with scale 0, whatever the column's type is; the engine
    // converts it as it executes.
    const auto fixed = [&](short type, const auto& x) {
        static_assert(sizeof x <= sizeof e.fixed);
        e.null = false;
        e.blob = false;
        e.scale = 0;
        e.subtype = 0;
        e.type = type;
        e.len = short(sizeof x);
        std::memcpy(e.fixed, &x, sizeof x);
        return true;
    };
    switch (d.typeId()) {
    case QMetaType::Int:
        return fixed(SQL_LONG, qint32(held<int>(value)));
    case QMetaType::LongLong:
        return fixed(SQL_INT64, qint64(held<qlonglong>(value)));
    case QMetaType::Double:
        return fixed(SQL_DOUBLE, held<double>(value));
    case QMetaType::QDate:
        return fixed(SQL_TYPE_DATE, ISC_DATE(held<QDate>(value).toJulianDay() - kJulianOffset));
    case QMetaType::QTime:
        // Milliseconds times 10 are the engine's units: 12:34:56.789 is 45296789 ms and becomes
        // 452967890.
        return fixed(SQL_TYPE_TIME, ISC_TIME(ISC_TIME(held<QTime>(value).msecsSinceStartOfDay()) * 10));
    case QMetaType::QDateTime: {
        const QDateTime& dt = held<QDateTime>(value);
        ISC_TIMESTAMP x;
        // Date and time are taken as the value shows them, with no conversion between time zones.
        x.timestamp_date = ISC_DATE(dt.date().toJulianDay() - kJulianOffset);
        x.timestamp_time = ISC_TIME(dt.time().msecsSinceStartOfDay()) * 10;
        return fixed(SQL_TIMESTAMP, x);
    }
    default:
        return false;
    }
}

} // namespace

// Turns a value into the type, length and bytes to send, without touching the statement. The tests
// run in order: the common native kinds, then NULL, then blob content, then the remaining kinds. A
// blob slot must pass the first test by, because it takes content and not a number's bytes.
void encodeParam(const QVariant& value, const ParamSlot& slot, const Attachment& att, Encoded& e)
{
    if (slot.type != SQL_BLOB && nativeForm(value, e))
        return;
    e.null = false;
    e.blob = false;
    e.scale = 0;
    e.subtype = 0;
    auto fixed = [&](short type, const auto& x) {
        static_assert(sizeof x <= sizeof e.fixed);
        e.type = type;
        e.len = short(sizeof x);
        std::memcpy(e.fixed, &x, sizeof x);
    };
    auto text = [&](QByteArray bytes, short charset) {
        // The longest varying text has 32765 bytes; with its 2-byte length that is 32767, the most
        // a short holds.
        if (bytes.size() > 32765)
            throw Error(QStringLiteral("text parameter too long"));
        e.type = SQL_VARYING;
        e.subtype = charset;
        e.len = short(bytes.size());
        e.bytes = std::move(bytes);
    };

    // An empty text bound to a number, date or time column is NULL there.
    const int kind = value.typeId();
    // A blob counts as text here, so an empty string bound to one is stored as an empty blob and
    // not as NULL.
    const bool textColumn = slot.type == SQL_TEXT || slot.type == SQL_VARYING || slot.type == SQL_BLOB;
    const bool emptyText = kind == QMetaType::QString && held<QString>(value).isEmpty();
    if (!value.isValid() || value.isNull() || (emptyText && !textColumn)) {
        // A NULL has no type of its own and borrows the parameter's. The bytes are cleared because
        // the caller may hand in the same object for many values.
        e.null = true;
        e.type = slot.type;
        e.scale = slot.scale;
        e.subtype = slot.subtype;
        e.len = slot.len;
        e.bytes.clear();
        return;
    }
    if (slot.type == SQL_BLOB) {
        e.blob = true;
        // Byte arrays are stored untouched; everything else is written as text in the connection's
        // character set. The content stays in memory until execute.
        e.bytes = kind == QMetaType::QByteArray ? value.toByteArray() : att.encode(value.toString());
        e.type = SQL_BLOB;
        e.subtype = slot.subtype;
        e.len = sizeof(ISC_QUAD);
        return;
    }
    // Ints, 64-bit ints, doubles, dates, times and timestamps took their
    // native form above.
    switch (kind) {
    case QMetaType::Short:
    case QMetaType::UShort:
        fixed(SQL_LONG, qint32(value.toInt()));
        break;
    // An unsigned 32-bit number such as 4000000000 does not fit the engine's signed 32-bit type,
    // so it goes as 64 bits.
    case QMetaType::UInt:
    case QMetaType::Long:
        fixed(SQL_INT64, qint64(value.toLongLong()));
        break;
    case QMetaType::ULongLong:
        fixed(SQL_INT64, qint64(value.toULongLong()));
        break;
    case QMetaType::Float:
        fixed(SQL_DOUBLE, value.toDouble());
        break;
    case QMetaType::Bool:
        // Only a BOOLEAN parameter takes a boolean; for others, such as a SMALLINT used as a flag,
        // it goes as 1 or 0.
        if (slot.type == SQL_BOOLEAN)
            fixed(SQL_BOOLEAN, char(value.toBool() ? 1 : 0));
        else
            fixed(SQL_LONG, qint32(value.toBool() ? 1 : 0));
        break;
    case QMetaType::QByteArray:
        // Marked as octets, so that the engine does not read the bytes as text of the connection's
        // character set.
        text(value.toByteArray(), kCharsetOctets);
        break;
    case QMetaType::QString:
        text(att.encode(held<QString>(value)), connectionCharsetId(att));
        break;
    default:
        text(att.encode(value.toString()), connectionCharsetId(att));
        break;
    }
}

short connectionCharsetId(const Attachment& att)
{
    return att.impl()->charset;
}

// Puts an encoded value into its parameter: fixed-size values and texts have their own ways, and
// what remains is a NULL or a blob. Blob content is moved out of e, so e is used up.
void Statement::Impl::bind(int i, Encoded& e)
{
    if (!e.null && !e.inBytes()) {
        bindFixed(i, e);
        return;
    }
    if (!e.null && !e.blob) {
        bindText(i, e.bytes, e.subtype);
        return;
    }
    XSQLVAR& v = in->sqlvar[i];
    InParam& p = params[std::size_t(i)];
    p.blob = e.blob;
    p.blobData.clear();
    v.sqltype = short(e.type | 1);
    v.sqlscale = e.scale;
    v.sqlsubtype = e.subtype;
    v.sqllen = e.len;
    p.ind = e.null ? -1 : 0;
    if (e.null) {
        p.buf.assign(std::max<int>(p.origLen + 2, 8), 0);
    } else {
        p.blobData = std::move(e.bytes);
        // The buffer has room for the blob's id only; execute writes blobData as a blob and fills
        // in the id.
        p.buf.assign(sizeof(ISC_QUAD), 0);
    }
    v.sqldata = p.buf.data();
}

void Statement::Impl::bindText(int i, QByteArrayView bytes, short charset)
{
    XSQLVAR& v = in->sqlvar[i];
    InParam& p = params[std::size_t(i)];
    p.blob = false;
    p.blobData.clear();
    // A text that fits the parameter as described keeps its described length, so that every execute
    // sends the message in the statement's own layout.
    const bool described = p.origType == SQL_VARYING && (p.origSub & 0xFF) == charset && bytes.size() <= p.origLen;
    // For a parameter described with 20 bytes, "abc" gets a buffer of 22, the length 3 and sqllen
    // 20. A text of 30 bytes gets 32 and sqllen 30, and the engine decides whether it fits.
    p.buf.resize(std::size_t(described ? p.origLen : bytes.size()) + 2);
    const short len = short(bytes.size());
    std::memcpy(p.buf.data(), &len, 2);
    if (len > 0)
        std::memcpy(p.buf.data() + 2, bytes.data(), std::size_t(len));
    v.sqltype = short(SQL_VARYING | 1);
    v.sqlscale = 0;
    v.sqlsubtype = described ? p.origSub : charset;
    v.sqllen = described ? p.origLen : len;
    p.ind = 0;
    // Set again on each call, because the resize above may have moved the buffer.
    v.sqldata = p.buf.data();
}

// Indexes count from 0. The statement is prepared first, because the declared type of the
// parameter decides how the value is encoded.
void Statement::setParam(int index, const QVariant& value)
{
    if (!d_->valid())
        prepare();
    if (index < 0 || index >= d_->in->sqld)
        throw Error(QStringLiteral("parameter index %1 out of range").arg(index));
    const Impl::InParam& p = d_->params[std::size_t(index)];
    Encoded e;
    // Numbers, dates and times, the most of what is bound, straight to their buffer.
    if (p.origType != SQL_BLOB && nativeForm(value, e)) {
        d_->bindFixed(index, e);
        return;
    }
    encodeParam(value, {p.origType, p.origScale, p.origSub, p.origLen}, *d_->att, e);
    d_->bind(index, e);
}

// Gives every position of a name, so that a parameter used twice gets its value in both places.
// The reference holds only until the next call, which may grow or clear the list.
const std::vector<int>& Statement::Impl::paramPositions(const QString& name)
{
    // Code that binds the same names in the same order for each row finds the next one here
    // without a search.
    if (nextParam < paramsByName.size() && paramsByName[nextParam].name == name)
        return paramsByName[nextParam++].positions;
    // Remembered names are compared as the caller spelled them, so "id" and "ID" have an entry
    // each, with the same positions.
    for (std::size_t k = 0; k < paramsByName.size(); ++k)
        if (paramsByName[k].name == name) {
            nextParam = k + 1;
            return paramsByName[k].positions;
        }
    // Names match without regard to case: they are kept upper-cased.
    const QString key = name.toUpper();
    // Stays empty for a name the text does not have. That is remembered as well, and setParam
    // turns it into an error.
    std::vector<int> positions;
    for (int i = 0; i < names.size(); ++i)
        if (names[i] == key)
            positions.push_back(i);
    if (paramsByName.size() >= 256)
        paramsByName.clear();
    paramsByName.push_back({name, std::move(positions)});
    nextParam = paramsByName.size();
    return paramsByName.back().positions;
}

void Statement::setParam(const QString& name, const QVariant& value)
{
    if (!d_->valid())
        prepare();
    const std::vector<int>& positions = d_->paramPositions(name);
    if (positions.empty())
        throw Error(QStringLiteral("parameter %1 not found").arg(name));
    for (int i : positions)
        setParam(i, value);
}

// Sets every parameter to NULL. Without a valid prepared form there are none to clear, and it does
// not prepare one for that.
void Statement::clearParams()
{
    if (!d_->valid())
        return;
    for (int i = 0; i < d_->in->sqld; ++i)
        setParam(i, QVariant());
}

bool Statement::isSelect() const
{
    return d_->type == isc_info_sql_stmt_select || d_->type == isc_info_sql_stmt_select_for_upd;
}

namespace {

// The guard of one attachment with the column places already looked up. A place is read once for
// each table and kept as long as the entry stands.
struct GuardEntry {
    WriteGuard guard;
    // Where a table's owner column stands among its stored columns.
    std::map<QString, int> positions;
};

// One table for the whole process, keyed by the attachment's address. setWriteGuard puts entries
// in and takes them out.
std::map<const Attachment*, GuardEntry>& writeGuards()
{
    static std::map<const Attachment*, GuardEntry> guards;
    return guards;
}

// Statement types the engine runs as a write or as a select, which may write
// too (an EXECUTE BLOCK with RETURNS, a selectable procedure), and schema
// changes, which decide later writes.
bool mayWrite(int type)
{
    return type == isc_info_sql_stmt_insert || type == isc_info_sql_stmt_update ||
           type == isc_info_sql_stmt_delete || type == isc_info_sql_stmt_exec_procedure ||
           type == isc_info_sql_stmt_select || type == isc_info_sql_stmt_select_for_upd ||
           type == isc_info_sql_stmt_ddl;
}

// The place of `column` among the values of an INSERT into `table` that
// lists no columns, as the engine orders them: stored columns by position.
int columnPlace(const Attachment& att, const QString& table, const QString& column)
{
    // A transaction of its own, read-only, so that the catalogue is read without touching the one
    // the guarded write runs in.
    Transaction tr(const_cast<Attachment&>(att), Transaction::Mode::ReadOnly);
    tr.start();
    Statement st(tr);
    st.setSql(QStringLiteral(
        "SELECT COUNT(*) FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
        "WHERE RF.RDB$RELATION_NAME = :T AND F.RDB$COMPUTED_BLR IS NULL AND RF.RDB$FIELD_POSITION < "
        "(SELECT RDB$FIELD_POSITION FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = :T AND RDB$FIELD_NAME = :C)"));
    st.setParam(QStringLiteral("T"), table);
    st.setParam(QStringLiteral("C"), column);
    st.execute();
    // The count of stored columns before this one is its place from 0. With ID at position 0, a
    // computed TOTAL at 1 and OWNER at 2, only ID counts and OWNER has place 1.
    const int place = st.fetch() ? st.value(0).toInt() : -1;
    st.close();
    tr.commit();
    return place;
}

// Has the text examined for writes into guarded tables. A table the guard does not list is
// answered with nullopt; a result without a value is taken by the callers as nothing to check.
std::optional<std::vector<SqlWrites::Owner>> guardedOwners(const Attachment& att, GuardEntry& g, const QString& sql)
{
    return SqlWrites::owners(sql, [&](const QString& name) -> std::optional<SqlWrites::Table> {
        const auto t = g.guard.owners.find(name);
        if (t == g.guard.owners.end())
            return std::nullopt;
        // The place is handed over as a function, so the catalogue is queried only if it is asked
        // for. The function refers to att and g and is good only during this call.
        return SqlWrites::Table{t->second, [&att, &g, table = t->first, column = t->second] {
                                    auto p = g.positions.find(table);
                                    if (p == g.positions.end())
                                        p = g.positions.emplace(table, columnPlace(att, table, column)).first;
                                    return p->second;
                                }};
    });
}

template <class T>
double boundNumber(const char* data)
{
    // Copied byte by byte, because the buffer is an array of char and promises no alignment for T.
    T x;
    std::memcpy(&x, data, sizeof x);
    return double(x);
}

// An owner's value as bound: nullopt when it is no whole number.
std::optional<qlonglong> boundInteger(const XSQLVAR& v)
{
    const int type = v.sqltype & ~1;
    if (type == SQL_TEXT || type == SQL_VARYING) {
        short len = v.sqllen;
        const char* text = v.sqldata;
        if (type == SQL_VARYING) {
            std::memcpy(&len, v.sqldata, 2);
            text += 2;
        }
        bool ok = false;
        // Blanks around the number are ignored: " 42 " gives 42, while "42.5" or an empty text
        // gives nullopt.
        const qlonglong x = QByteArray(text, len).trimmed().toLongLong(&ok);
        return ok ? std::optional<qlonglong>(x) : std::nullopt;
    }
    // Taken apart from the others because a double cannot hold every 64-bit integer exactly.
    if (type == SQL_INT64 && v.sqlscale == 0) {
        ISC_INT64 x;
        std::memcpy(&x, v.sqldata, sizeof x);
        return qlonglong(x);
    }
    // The scale is zero or negative for decimals: a raw 1250 with scale -2 is 12.5 and is refused
    // below, while 1200 is 12 and passes.
    const double scale = std::pow(10.0, v.sqlscale);
    double x = 0;
    if (type == SQL_SHORT)
        x = boundNumber<short>(v.sqldata) * scale;
    else if (type == SQL_LONG)
        x = boundNumber<ISC_LONG>(v.sqldata) * scale;
    else if (type == SQL_INT64)
        x = boundNumber<ISC_INT64>(v.sqldata) * scale;
    else if (type == SQL_DOUBLE)
        x = boundNumber<double>(v.sqldata);
    else if (type == SQL_FLOAT)
        x = boundNumber<float>(v.sqldata);
    else
        return std::nullopt;
    // Up to 9e15 a double holds every whole number exactly. NaN is refused too, since it differs
    // from itself.
    if (x != std::floor(x) || std::fabs(x) > 9e15)
        return std::nullopt;
    return qlonglong(x);
}

// The owners of a statement's rows, its parameters as bound in `in`.
std::vector<std::optional<qlonglong>> ownerValues(const std::vector<SqlWrites::Owner>& owners, const XSQLDA* in)
{
    // Gives a literal's value, a parameter's bound value, or an empty entry where neither tells
    // the owner. A NULL parameter adds no entry, so the result may be shorter than owners.
    std::vector<std::optional<qlonglong>> out;
    for (const SqlWrites::Owner& o : owners) {
        if (o.literal) {
            out.push_back(o.literal);
        } else if (o.param >= 0 && in && o.param < in->sqld) {
            const XSQLVAR& v = in->sqlvar[o.param];
            if (v.sqlind && *v.sqlind < 0)
                continue;   // NULL: no row of any owner
            out.push_back(boundInteger(v));
        } else {
            out.emplace_back();
        }
    }
    return out;
}

} // namespace

// A guard without a check function removes the one in place. A new guard replaces the old and
// starts with no column places remembered.
void setWriteGuard(const Attachment& att, WriteGuard guard)
{
    if (guard.check)
        writeGuards()[&att] = GuardEntry{std::move(guard), {}};
    else
        writeGuards().erase(&att);
}

// Null when the attachment has no guard. The pointer is good until setWriteGuard is called for the
// attachment again.
const WriteGuard* writeGuard(const Attachment& att)
{
    const auto g = writeGuards().find(&att);
    return g == writeGuards().end() ? nullptr : &g->second.guard;
}

// Checks a prepared statement's bound values just before it runs. d.guarded is -1 before the text
// was examined, 0 when it has no guarded write and 1 when it has; the text is examined once for
// each prepare, the values at every execution.
void guardBoundWrite(Statement::Impl& d, XSQLDA* in, Transaction& tr)
{
    if (d.guarded == 0 || writeGuards().empty())
        return;
    const auto g = writeGuards().find(d.att);
    if (g == writeGuards().end())
        return;
    if (d.guarded < 0) {
        auto owners = mayWrite(d.type) ? guardedOwners(*d.att, g->second, d.translated) : std::nullopt;
        d.guarded = owners ? 1 : 0;
        d.guardOwners = owners ? std::move(*owners) : std::vector<SqlWrites::Owner>{};
    }
    if (d.guarded > 0) {
        // What the check returns is not looked at, so only an exception from it keeps the write
        // from running. The transaction is marked after the check has let the write through.
        g->second.guard.check(ownerValues(d.guardOwners, in));
        tr.wroteGuarded();
    }
}

void Statement::guardWrite()
{
    guardBoundWrite(*d_, d_->in, *tr_);
}

void guardImmediateWrite(const Attachment& att, const QString& sql, Transaction& tr)
{
    const auto g = writeGuards().find(&att);
    if (g == writeGuards().end())
        return;
    // The engine runs the text as it stands: every write in it is looked at.
    if (const auto owners = guardedOwners(att, g->second, sql)) {
        // There is no descriptor here, so an owner given as a parameter comes out as an empty
        // entry.
        g->second.guard.check(ownerValues(*owners, nullptr));
        tr.wroteGuarded();
    }
}

// Runs the statement with the values bound so far, preparing it if need be. Afterwards a select
// has an open cursor, a statement of the procedure kind with outputs has one row waiting for
// fetch, and others are done.
void Statement::execute()
{
    if (!d_->valid())
        prepare();
    if (!tr_->active())
        throw Error(QStringLiteral("transaction is not active"));
    // Before anything is sent: a refused write has then stored no blob, and a cursor still open
    // stays as it was.
    guardWrite();
    // The engine refuses to execute a statement whose cursor is still open.
    d_->closeCursor();
    auto* trh = static_cast<isc_tr_handle*>(tr_->handlePtr());
    ISC_STATUS_ARRAY st;

    // Blob parameters are written now, inside the statement's transaction.
    for (auto& p : d_->params) {
        if (!p.blob)
            continue;
        // Written anew at each execution, since the content stays in blobData and every run needs
        // a blob of its own transaction.
        const ISC_QUAD id = writeBlob(*d_->att, *tr_, p.blobData.constData(), p.blobData.size());
        std::memcpy(p.buf.data(), &id, sizeof id);
    }

    // A schema change waits for no prepared form of this attachment.
    if (d_->type == isc_info_sql_stmt_ddl)
        d_->att->impl()->dropKeptStatements(this);

    XSQLDA* in = d_->in->sqld > 0 ? d_->in : nullptr;
    try {
        // The engine also gives this type to INSERT ... RETURNING. Such a statement opens no
        // cursor: its single row lands in the column buffers during this call, and pendingRow
        // makes fetch hand it out once.
        if (d_->type == isc_info_sql_stmt_exec_procedure) {
            isc_dsql_execute2(st, trh, &d_->stmt, 1, in, d_->out->sqld > 0 ? d_->out : nullptr);
            check(st, *d_->att);
            d_->pendingRow = d_->out->sqld > 0;
        } else {
            isc_dsql_execute(st, trh, &d_->stmt, 1, in);
            check(st, *d_->att);
            d_->cursorOpen = isSelect();
        }
    } catch (const Error& e) {
        // The engine's truncation message names no column: name the texts that are too long.
        const QString named = e.message().contains(QLatin1String("string right truncation"))
                                  ? d_->tooLongTexts()
                                  : QString();
        if (named.isEmpty())
            throw;
        // The codes, the kind and the database name are carried over, so callers that judge the
        // error by them see no difference.
        Error named_(named + QLatin1Char('\n') + e.message(), e.sqlcode(), e.gdscode(), e.kind());
        named_.setDatabase(e.database());
        throw named_;
    }
}

// Lists each bound text that is longer than its parameter was described, one to a line; empty when
// none is. It reads the bound buffers, so it must run before they are bound again.
QString Statement::Impl::tooLongTexts() const
{
    QStringList out;
    for (int i = 0; i < in->sqld; ++i) {
        const XSQLVAR& v = in->sqlvar[i];
        const InParam& p = params[i];
        // Passes over NULLs, blobs, values sent as another type and parameters that are no text.
        if (p.ind != 0 || p.blob || (v.sqltype & ~1) != SQL_VARYING ||
            (p.origType != SQL_VARYING && p.origType != SQL_TEXT))
            continue;
        short len = 0;
        std::memcpy(&len, p.buf.data(), 2);
        QByteArray bytes(p.buf.data() + 2, len);
        // Trailing spaces may be cut off without an error, so they do not count.
        while (bytes.endsWith(' '))
            bytes.chop(1);
        // Lengths come in bytes of the character set; the engine counts characters.
        const int cs = v.sqlsubtype & 0xFF;
        const int described = p.origSub & 0xFF;
        // The described length is the most bytes the text may take: 40 bytes at 4 for a character
        // make a limit of 10 characters.
        const int bytesPerChar = described == 4 ? 4 : described == 3 ? 3 : 1;
        // Counted in code points, because QString's own size counts a character outside the basic
        // plane as two.
        const qsizetype typed = cs == 4 || cs == 3 ? QString::fromUtf8(bytes).toUcs4().size() : bytes.size();
        const int limit = p.origLen / bytesPerChar;
        if (typed > limit) {
            const QString name = i < names.size() && !names[i].isEmpty() ? names[i]
                                                                         : QStringLiteral("parameter %1").arg(i + 1);
            out << QStringLiteral("%1: the text has %2 characters; at most %3 are stored")
                       .arg(name)
                       .arg(typed)
                       .arg(limit);
        }
    }
    return out.join(QLatin1Char('\n'));
}

namespace {
// One hook shared by all statements; fetch calls it for each row it delivers.
Statement::RowHook rowHook = nullptr;
}

void Statement::setRowHook(RowHook hook)
{
    rowHook = hook;
}

// Brings the next row into the column buffers and returns false when there is none. Each call
// overwrites the row before, so views into it must be used or copied first.
bool Statement::fetch()
{
    if (d_->pendingRow) {
        d_->pendingRow = false;
        d_->hasRow = true;
        if (rowHook)
            rowHook(*this);
        return true;
    }
    if (!d_->cursorOpen) {
        d_->hasRow = false;
        return false;
    }
    ISC_STATUS_ARRAY st;
    const ISC_STATUS r = isc_dsql_fetch(st, &d_->stmt, 1, d_->out);
    // 100 means the end of the rows. The cursor is closed at once, so a caller that reads to the
    // end need not do it.
    if (r == 100) {
        d_->closeCursor();
        return false;
    }
    check(st, *d_->att);
    d_->hasRow = true;
    if (rowHook)
        rowHook(*this);
    return true;
}

void Statement::close() { d_->closeCursor(); }

int Statement::columnCount() const { return d_->out ? d_->out->sqld : 0; }

// The alias, which is the column's own name when the query gives none. It comes with a length
// instead of an end mark. The index must be below columnCount.
QString Statement::columnName(int i) const
{
    const XSQLVAR& v = d_->out->sqlvar[i];
    return QString::fromUtf8(v.aliasname, v.aliasname_length);
}

Statement::ColumnInfo Statement::columnInfo(int i) const
{
    if (i < 0 || i >= columnCount())
        throw Error(QStringLiteral("column index %1 out of range").arg(i));
    const XSQLVAR& v = d_->out->sqlvar[i];
    ColumnInfo info;
    // The engine's scale is negative for decimals: NUMERIC(10,2) has -2 and is reported as 2.
    info.scale = -v.sqlscale;
    switch (v.sqltype & ~1) {
    case SQL_TEXT:
    case SQL_VARYING: {
        // Lengths come in bytes of the character set the column arrives in.
        const int cs = v.sqlsubtype & 0xFF;
        const int bytesPerChar = cs == 4 ? 4 : cs == 3 ? 3 : 1;
        info.type = ColumnType::Text;
        // In characters: a VARCHAR(30) that arrives in a set of 4 bytes a character has sqllen 120
        // and gives 30.
        info.size = v.sqllen / bytesPerChar;
        break;
    }
    case SQL_SHORT:
    case SQL_LONG:
        // NUMERIC and DECIMAL columns arrive as integers with a scale; without one the column is a
        // plain integer.
        info.type = v.sqlscale ? ColumnType::Numeric : ColumnType::Integer;
        break;
    case SQL_INT64:
        info.type = v.sqlscale ? ColumnType::Numeric : ColumnType::BigInt;
        break;
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        info.type = ColumnType::Float;
        break;
    case SQL_TYPE_DATE:
        info.type = ColumnType::Date;
        break;
    case SQL_TYPE_TIME:
        info.type = ColumnType::Time;
        break;
    case SQL_TIMESTAMP:
        info.type = ColumnType::Timestamp;
        break;
    case SQL_BOOLEAN:
        info.type = ColumnType::Boolean;
        break;
    case SQL_BLOB:
        info.type = v.sqlsubtype == 1 ? ColumnType::TextBlob : ColumnType::Blob;
        break;
    default:
        break;
    }
    return info;
}

int Statement::columnIndex(const QString& name) const
{
    if (!d_->columnsIndexed) {
        // Last to first: the first column of a name is the one kept. A name
        // as the server gives it finds that same first column.
        d_->columnByName.clear();
        d_->columnByFolded.clear();
        for (int i = columnCount() - 1; i >= 0; --i)
            d_->columnByFolded.insert(columnName(i).toCaseFolded(), i);
        // Columns whose names differ only in case share the first one's place: with "Name" at 0
        // and "NAME" at 1, both spellings give 0.
        for (int i = 0; i < columnCount(); ++i) {
            const QString n = columnName(i);
            d_->columnByName.insert(n, d_->columnByFolded.value(n.toCaseFolded()));
        }
        d_->columnsIndexed = true;
    }
    if (auto it = d_->columnByName.constFind(name); it != d_->columnByName.constEnd())
        return *it;
    return d_->columnByFolded.value(name.toCaseFolded(), -1);
}

int Statement::columnIndex(const char* name) const
{
    auto& named = d_->columnByLatin1;
    // The address is compared first, which is quick for string literals. The contents are compared
    // as well, because a reused buffer can hold another name at the same address.
    const auto matches = [name](const Impl::NamedColumn& c) {
        return c.name == name && std::strcmp(name, c.bytes.constData()) == 0;
    };
    // Rows are mostly read column by column in one order, so the name after the last one found is
    // tried first.
    if (d_->nextNamed < named.size() && matches(named[d_->nextNamed]))
        return named[d_->nextNamed++].index;
    for (std::size_t k = 0; k < named.size(); ++k)
        if (matches(named[k])) {
            d_->nextNamed = k + 1;
            return named[k].index;
        }
    const int index = columnIndex(QString::fromLatin1(name));
    // At most 256 names are remembered; further ones go through the lookup above each time. A name
    // that was not found is remembered with -1.
    if (named.size() < 256)
        named.push_back({name, QByteArray(name), index});
    d_->nextNamed = named.size();
    return index;
}

bool Statement::isNull(int i) const
{
    if (i < 0 || i >= columnCount())
        throw Error(QStringLiteral("column index %1 out of range").arg(i));
    return d_->outInd[i] < 0;
}

// Decodes a column of the current row into a variant of its own kind, an invalid one for NULL. The
// index is checked by isNull.
QVariant Statement::value(int i) const
{
    if (isNull(i))
        return QVariant();
    const XSQLVAR& v = d_->out->sqlvar[i];
    const char* data = v.sqldata;
    // Decimals become doubles: a raw 12345 with scale -2 gives 123.45.
    auto scaled = [&](double raw) { return raw * std::pow(10.0, v.sqlscale); };
    switch (v.sqltype & ~1) {
    case SQL_TEXT: {
        QString s = d_->att->decode(data, v.sqllen);
        if (v.sqlsubtype != kCharsetOctets) {
            // Fixed-length text comes padded; the padding is not data.
            int n = int(s.size());
            while (n > 0 && s[n - 1] == QLatin1Char(' '))
                --n;
            s.truncate(n);
            return s;
        }
        return QByteArray(data, v.sqllen);
    }
    case SQL_VARYING: {
        short len;
        std::memcpy(&len, data, 2);
        // The low byte of the subtype is the character set and the high byte the collation, which
        // does not matter here.
        if ((v.sqlsubtype & 0xFF) == kCharsetOctets)
            return QByteArray(data + 2, len);
        return d_->att->decode(data + 2, len);
    }
    case SQL_SHORT: {
        short x;
        std::memcpy(&x, data, 2);
        return v.sqlscale ? QVariant(scaled(x)) : QVariant(int(x));
    }
    case SQL_LONG: {
        qint32 x;
        std::memcpy(&x, data, 4);
        return v.sqlscale ? QVariant(scaled(x)) : QVariant(int(x));
    }
    case SQL_INT64: {
        qint64 x;
        std::memcpy(&x, data, 8);
        return v.sqlscale ? QVariant(scaled(double(x))) : QVariant(qlonglong(x));
    }
    case SQL_FLOAT: {
        float x;
        std::memcpy(&x, data, 4);
        return double(x);
    }
    case SQL_DOUBLE:
    case SQL_D_FLOAT: {
        double x;
        std::memcpy(&x, data, 8);
        return x;
    }
    case SQL_BOOLEAN:
        return bool(*data);
    case SQL_TYPE_DATE: {
        ISC_DATE x;
        std::memcpy(&x, data, 4);
        return QDate::fromJulianDay(qint64(x) + kJulianOffset);
    }
    case SQL_TYPE_TIME: {
        ISC_TIME x;
        std::memcpy(&x, data, 4);
        // Units of 1/10000 s become milliseconds; the last digit is dropped.
        return QTime::fromMSecsSinceStartOfDay(int(x / 10));
    }
    case SQL_TIMESTAMP: {
        ISC_TIMESTAMP x;
        std::memcpy(&x, data, 8);
        // Wall-clock values without a zone: UTC spec, so no daylight-saving gap shifts them.
        return QDateTime(QDate::fromJulianDay(qint64(x.timestamp_date) + kJulianOffset),
                         QTime::fromMSecsSinceStartOfDay(int(x.timestamp_time / 10)), Qt::UTC);
    }
    case SQL_BLOB: {
        ISC_QUAD id;
        std::memcpy(&id, data, sizeof id);
        // The row holds only the blob's id. The content is read from the server on every call,
        // inside tr_, which must still be active.
        const QByteArray bytes = readBlob(*d_->att, *tr_, &id);
        if (v.sqlsubtype == 1)
            return d_->att->decode(bytes.constData(), int(bytes.size()));
        return bytes;
    }
    default:
        throw Error(QStringLiteral("unsupported column type %1").arg(v.sqltype));
    }
}

// A view into the row's buffer, undecoded, in the character set the column arrived in. It is good
// until the next fetch or prepare. NULL gives an empty view, so isNull is needed to tell it from
// an empty text.
QByteArrayView Statement::textBytes(int i) const
{
    if (isNull(i))
        return {};
    const XSQLVAR& v = d_->out->sqlvar[i];
    switch (v.sqltype & ~1) {
    case SQL_TEXT: {
        qsizetype n = v.sqllen;
        if (v.sqlsubtype != kCharsetOctets)
            while (n > 0 && v.sqldata[n - 1] == ' ')
                --n;
        return QByteArrayView(v.sqldata, n);
    }
    case SQL_VARYING: {
        short len;
        std::memcpy(&len, v.sqldata, 2);
        return QByteArrayView(v.sqldata + 2, len);
    }
    default:
        throw Error(QStringLiteral("column %1 holds no text").arg(columnName(i)));
    }
}

QVariant Statement::value(const QString& name) const
{
    const int i = columnIndex(name);
    if (i < 0)
        throw Error(QStringLiteral("column %1 not found").arg(name));
    return value(i);
}

QString Statement::text(int i) const
{
    if (isNull(i))
        return QString();
    // Text straight from the buffer, the common case of row loads.
    const XSQLVAR& x = d_->out->sqlvar[i];
    const int type = x.sqltype & ~1;
    if (type == SQL_VARYING && (x.sqlsubtype & 0xFF) != kCharsetOctets) {
        short len;
        std::memcpy(&len, x.sqldata, 2);
        return d_->att->decode(x.sqldata + 2, len);
    }
    if (type == SQL_TIMESTAMP || type == SQL_TYPE_DATE || type == SQL_TYPE_TIME) {
        QString stamp;
        if (stampText(type, x.sqldata, &stamp))
            return stamp;
    }
    // Numbers, padded and binary texts, blobs and the stamps refused above come this way, through
    // a variant.
    const QVariant v = value(i);
    if (v.isNull())
        return QString();
    switch (v.typeId()) {
    case QMetaType::Double:
        // Shortest exact digits and never an exponent, so that a loaded
        // number saves back unchanged through the numeric text rules.
        return QString::number(v.toDouble(), 'f', QLocale::FloatingPointShortest);
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    case QMetaType::QTime:
        return v.toTime().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::QDateTime:
        return v.toDateTime().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
    default:
        return v.toString();
    }
}

// Makes a reader with the column's type, scale and buffer addresses worked out once, so that a
// loop over rows need not look them up for each value. It sees whichever row was fetched last and
// must not be used after the statement is prepared again.
ColumnReader Statement::columnReader(int i) const
{
    if (!d_->out || i < 0 || i >= d_->out->sqld)
        throw Error(QStringLiteral("column index %1 out of range").arg(i));
    const XSQLVAR& v = d_->out->sqlvar[i];
    using Kind = ColumnReader::Kind;
    ColumnReader c;
    c.data_ = v.sqldata;
    c.ind_ = &d_->outInd[std::size_t(i)];
    c.index_ = i;
    c.scale_ = v.sqlscale;
    // Worked out here once because std::pow for every value would be slow.
    if (v.sqlscale)
        c.factor_ = std::pow(10.0, v.sqlscale);
    c.length_ = v.sqllen;
    switch (v.sqltype & ~1) {
    case SQL_SHORT: c.kind_ = Kind::Short; break;
    case SQL_LONG: c.kind_ = Kind::Long; break;
    case SQL_INT64: c.kind_ = Kind::Int64; break;
    case SQL_FLOAT: c.kind_ = Kind::Float; break;
    case SQL_DOUBLE:
    case SQL_D_FLOAT: c.kind_ = Kind::Double; break;
    case SQL_TYPE_DATE: c.kind_ = Kind::Date; break;
    case SQL_TYPE_TIME: c.kind_ = Kind::Time; break;
    case SQL_TIMESTAMP: c.kind_ = Kind::Timestamp; break;
    case SQL_TEXT:
        c.kind_ = Kind::Text;
        c.octets_ = v.sqlsubtype == kCharsetOctets;
        break;
    case SQL_VARYING: c.kind_ = Kind::Varying; break;
    default: c.kind_ = Kind::Other; break;
    }
    return c;
}

void ColumnReader::refuse(const char* what) const
{
    throw Error(QStringLiteral("column %1 is %2").arg(index_).arg(QLatin1String(what)));
}

// This and the two below build a reader for each call; a loop over many rows does better to keep
// one from columnReader.
double Statement::doubleAt(int i) const { return columnReader(i).number(); }

qint64 Statement::int64At(int i) const { return columnReader(i).integer(); }

qint64 Statement::msecsAt(int i) const { return columnReader(i).msecs(); }

// The rows the last execution inserted, updated and deleted, added together: a MERGE that updates
// 3 and inserts 1 gives 4. Rows only read are not counted.
qint64 Statement::rowsAffected()
{
    if (!d_->valid())
        return 0;
    const char item = isc_info_sql_records;
    char res[64] = {};
    ISC_STATUS_ARRAY st;
    isc_dsql_sql_info(st, &d_->stmt, 1, &item, sizeof res, res);
    check(st, *d_->att);
    if (res[0] != isc_info_sql_records)
        return 0;
    qint64 total = 0;
    // Skips the item byte and its 2-byte length. What follows is a list of entries, each a code
    // byte, a 2-byte length and a count.
    const char* p = res + 3;
    while (*p != isc_info_end && p < res + sizeof res - 7) {
        const char code = *p++;
        const short len = short(isc_vax_integer(p, 2));
        p += 2;
        const qint64 count = isc_vax_integer(p, len);
        p += len;
        if (code == isc_info_req_insert_count || code == isc_info_req_update_count ||
            code == isc_info_req_delete_count)
            total += count;
    }
    return total;
}

// Prepares the statement but does not run it. The result is empty when the engine answers with
// something other than a plan.
QString Statement::plan()
{
    prepare();
    const char item = isc_info_sql_get_plan;
    QByteArray res(16384, '\0');
    ISC_STATUS_ARRAY st;
    isc_dsql_sql_info(st, &d_->stmt, 1, &item, short(res.size()), res.data());
    check(st, *d_->att);
    if (res[0] != isc_info_sql_get_plan)
        return QString();
    const int len = int(isc_vax_integer(res.constData() + 1, 2));
    // The length comes from the answer, so it is limited to the bytes that follow the 3-byte head.
    return d_->att->decode(res.constData() + 3, std::min(len, int(res.size()) - 3)).trimmed();
}

// ---- typed binding ----------------------------------------------------------

namespace {

// Whether parameter `index` takes a value's bytes; a blob parameter takes
// its content, which setParam writes.
bool takesBytes(const Statement::Impl& d, int index)
{
    if (index < 0 || index >= d.in->sqld)
        throw Error(QStringLiteral("parameter index %1 out of range").arg(index));
    return d.params[std::size_t(index)].origType != SQL_BLOB;
}

} // namespace

// The typed setters write a value straight into the parameter's buffer, with no variant between.
// takesBytes also checks the index; a blob parameter goes through setParam, because there the
// value becomes content.
void Statement::setInt(int index, qint32 v)
{
    if (!d_->valid())
        prepare();
    if (!takesBytes(*d_, index))
        return setParam(index, v);
    std::memcpy(d_->readyFixed(index, SQL_LONG, 4), &v, 4);
}

void Statement::setInt64(int index, qint64 v)
{
    if (!d_->valid())
        prepare();
    if (!takesBytes(*d_, index))
        return setParam(index, qlonglong(v));
    std::memcpy(d_->readyFixed(index, SQL_INT64, 8), &v, 8);
}

void Statement::setDouble(int index, double v)
{
    if (!d_->valid())
        prepare();
    if (!takesBytes(*d_, index))
        return setParam(index, v);
    std::memcpy(d_->readyFixed(index, SQL_DOUBLE, 8), &v, 8);
}

// An invalid date is bound as NULL, tested before the Julian day is taken from it.
void Statement::setDate(int index, QDate date)
{
    if (!d_->valid())
        prepare();
    if (!date.isValid())
        return setNull(index);
    if (!takesBytes(*d_, index))
        return setParam(index, date);
    const ISC_DATE x = ISC_DATE(date.toJulianDay() - kJulianOffset);
    std::memcpy(d_->readyFixed(index, SQL_TYPE_DATE, 4), &x, 4);
}

void Statement::setTimestamp(int index, QDate date, QTime time)
{
    if (!d_->valid())
        prepare();
    if (!date.isValid())
        return setNull(index);
    // UTC for the same reason as in value: the wall-clock time must not shift in a daylight-saving
    // gap.
    if (!takesBytes(*d_, index))
        return setParam(index, QDateTime(date, time, Qt::UTC));
    ISC_TIMESTAMP x;
    x.timestamp_date = ISC_DATE(date.toJulianDay() - kJulianOffset);
    x.timestamp_time = ISC_TIME(time.msecsSinceStartOfDay()) * 10;
    std::memcpy(d_->readyFixed(index, SQL_TIMESTAMP, 8), &x, 8);
}

// The bytes must already be in the connection's character set; they are copied into the parameter
// without conversion. For a blob they are decoded, and setParam encodes them again.
void Statement::setText(int index, QByteArrayView bytes)
{
    if (!d_->valid())
        prepare();
    if (!takesBytes(*d_, index))
        return setParam(index, d_->att->decode(bytes.data(), int(bytes.size())));
    auto& p = d_->params[std::size_t(index)];
    // An empty text is NULL outside text columns.
    if (bytes.isEmpty() && p.origType != SQL_TEXT && p.origType != SQL_VARYING)
        return setNull(index);
    if (bytes.size() > 32765)
        throw Error(QStringLiteral("text parameter too long"));
    d_->bindText(index, bytes, connectionCharsetId(*d_->att));
}

void Statement::setNull(int index)
{
    if (!d_->valid())
        prepare();
    if (index < 0 || index >= d_->in->sqld)
        throw Error(QStringLiteral("parameter index %1 out of range").arg(index));
    d_->resetParam(index);
}

} // namespace fb
