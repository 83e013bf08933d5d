/*
 * Collects rows as typed cells over one shared byte arena and writes them through generated
 * EXECUTE BLOCK texts or, where those do not fit, through one prepared INSERT. The constructor
 * prepares that INSERT first, because its described parameters supply the types from which the
 * block's declarations and the row limit are derived. Values that are not NULL pass through put(),
 * which leaves a cell holding an offset into the arena; endRow() and flush() hand finished rows to
 * writeRows(), which picks the statement, and bindAndRun() points its parameters at the cells.
 * Cells, arena and row count change together: once the arena is emptied, startRow() has to run
 * before the next value.
 */
#include "platform/FbBatch.h"
#include "platform/FbStatementImpl.h"

#include <algorithm>
#include <cstring>

namespace fb {

namespace {

// The server takes statement texts up to 64 KB.
constexpr qsizetype kMaxText = 60000;
constexpr int kMaxParams = 30000;
// A tail shorter than this goes row by row: a statement of its own would
// cost a prepare for a handful of rows.
constexpr int kMinBatch = 8;

// Maps the engine's character set id to the name a declaration needs. An id not listed gives an
// empty name, which makes declaration() empty and so sends the whole table row by row.
QString charsetName(int id)
{
    switch (id) {
    case 0: return QStringLiteral("NONE");
    case 1: return QStringLiteral("OCTETS");
    case 3: return QStringLiteral("UNICODE_FSS");
    case 4: return QStringLiteral("UTF8");
    case 53: return QStringLiteral("WIN1252");
    default: return {};
    }
}

// The declaration of an EXECUTE BLOCK parameter that takes what the column
// takes; empty when the type has none here.
QString declaration(short type, short scale, short subtype, short len)
{
    // Precision is the widest each storage size holds, and the client reports the scale as a
    // negative number: a SQL_LONG with scale -2 becomes NUMERIC(9,2).
    const QString numeric = QStringLiteral("NUMERIC(%1,%2)");
    switch (type) {
    case SQL_TEXT:
    case SQL_VARYING: {
        // For text the low byte of the subtype is the character set; the byte above it is the
        // collation and must be masked off.
        const int cs = subtype & 0xFF;
        // The described length is in bytes while a declaration counts characters: a UTF8
        // VARCHAR(20) arrives with length 80, and 80 / 4 gives 20 again.
        const int bytesPerChar = cs == 4 ? 4 : cs == 3 ? 3 : 1;
        QString d = QStringLiteral("%1(%2)")
                        .arg(type == SQL_TEXT ? QStringLiteral("CHAR") : QStringLiteral("VARCHAR"))
                        .arg(std::max(1, len / bytesPerChar));
        const QString name = charsetName(cs);
        if (name.isEmpty())
            return {};
        return d + QStringLiteral(" CHARACTER SET ") + name;
    }
    case SQL_SHORT: return scale ? numeric.arg(4).arg(-scale) : QStringLiteral("SMALLINT");
    case SQL_LONG: return scale ? numeric.arg(9).arg(-scale) : QStringLiteral("INTEGER");
    case SQL_INT64: return scale ? numeric.arg(18).arg(-scale) : QStringLiteral("BIGINT");
    case SQL_FLOAT: return QStringLiteral("FLOAT");
    case SQL_DOUBLE:
    case SQL_D_FLOAT: return QStringLiteral("DOUBLE PRECISION");
    case SQL_TYPE_DATE: return QStringLiteral("DATE");
    case SQL_TYPE_TIME: return QStringLiteral("TIME");
    case SQL_TIMESTAMP: return QStringLiteral("TIMESTAMP");
    case SQL_BOOLEAN: return QStringLiteral("BOOLEAN");
    case SQL_BLOB: return QStringLiteral("BLOB SUB_TYPE %1").arg(subtype);
    default: return {};
    }
}

// Bytes below 0x80 are the same in UTF8 and WIN1252, so callers skip recoding when this holds.
// Empty input counts as ASCII.
bool isAscii(QByteArrayView bytes)
{
    for (char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

QString param(int i)
{
    return QStringLiteral("A") + QString::number(i);
}

} // namespace

// Fixes the column types and the number of rows per block for the life of the object, then opens
// the first row. It prepares a statement, so it needs a working transaction.
BatchInsert::BatchInsert(Transaction& tr, const QString& table, const QStringList& columns, bool allColumns,
                         int maxRows)
    : tr_(&tr), att_(&tr.attachment()), table_(table), allColumns_(allColumns), maxRows_(std::max(1, maxRows))
{
    QStringList marks;
    for (int i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    single_ = std::make_unique<Statement>(*tr_);
    single_->setSql(allColumns_ ? QStringLiteral("INSERT INTO %1 VALUES (%2)").arg(table_, marks.join(QLatin1Char(',')))
                                : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                      .arg(table_, columns.join(QLatin1Char(',')), marks.join(QLatin1Char(','))));
    single_->prepare();

    // The target's own types, as the single insert describes them.
    qsizetype declared = 0;
    // One column without a declaration is enough to rule out blocks, since a block has to declare
    // each of its parameters.
    bool declarable = true;
    columns_.resize(columns.size());
    for (int i = 0; i < columns.size(); ++i) {
        const auto& p = single_->d_->params[i];
        Column& c = columns_[i];
        c.name = columns[i];
        c.type = p.origType;
        c.scale = p.origScale;
        c.subtype = p.origSub;
        c.len = p.origLen;
        c.declaration = declaration(c.type, c.scale, c.subtype, c.len);
        declarable = declarable && !c.declaration.isEmpty();
        declared += c.declaration.size();
    }
    every_.assign(columns_.size(), Cell{});
    hasEvery_.assign(columns_.size(), 0);
    int widest = 8;
    for (const Column& c : columns_)
        widest = std::max(widest, c.len + 2);
    // All NULL cells share this buffer, so it has to cover the longest column plus the two-byte
    // length word of a VARCHAR: a length of 80 needs 82 bytes.
    zeros_.assign(size_t(widest), 0);

    // Rows per statement: as many as the text limit allows.
    const int n = columnCount();
    // The test for no columns also keeps the divisions below from dividing by zero.
    if (!declarable || n == 0) {
        maxRows_ = 1;
    } else {
        // Estimated text for one row: its parameter declarations, 12 characters per value for
        // names and punctuation, and its INSERT. For two INTEGER columns of a table T with
        // allColumns that is 14 + 24 + 23 = 61.
        const qsizetype perRow = declared + n * 12 + QStringLiteral("INSERT INTO %1 VALUES();").arg(table_).size() +
                                 (allColumns_ ? 0 : columns.join(QLatin1Char(',')).size() + 2);
        // The 40 characters held back cover the block's fixed frame, which takes 29. At 61 per row
        // 982 rows would fit, so a requested 128 stands; at 8000 per row only 7 fit, and the check
        // below turns that into row by row.
        const qsizetype fit = (kMaxText - 40) / perRow;
        maxRows_ = int(std::min<qsizetype>({qsizetype(maxRows_), fit, qsizetype(kMaxParams / n)}));
        if (maxRows_ < kMinBatch)
            maxRows_ = 1;
    }
    // One row more than a full batch, because the row being built lies behind the waiting ones.
    cells_.reserve(size_t(maxRows_ + 1) * size_t(n));
    startRow();
}

BatchInsert::~BatchInsert() = default;

// Compares with the attachment remembered at construction instead of asking the old transaction,
// which may no longer exist. Values from setEveryRow() survive, as they have an arena of their
// own; the count of written rows is not reset.
void BatchInsert::setTransaction(Transaction& tr)
{
    // tr_ may be gone: its transaction ended.
    if (&tr.attachment() != att_)
        throw Error(QStringLiteral("%1: a batch stays on its attachment").arg(table_));
    // Rows still waiting belonged to the transaction that ended (a failed write).
    if (rows_ > 0 || touched_) {
        rows_ = 0;
        arena_.resize(0);
        startRow();
    }
    tr_ = &tr;
    single_->setTransaction(tr);
    for (auto& b : batches_)
        b.second->setTransaction(tr);
}

// Gives the cell in the row being built, which is the one at index rows_. Asking for a cell
// already marks the row as touched, even if nothing is stored in it.
BatchInsert::Cell& BatchInsert::cell(int col)
{
    if (col < 0 || col >= columnCount())
        throw Error(QStringLiteral("%1: column index %2 out of range").arg(table_).arg(col));
    touched_ = true;
    return cells_[size_t(rows_) * columns_.size() + size_t(col)];
}

// Appends the bytes and records where they lie. Cells keep offsets, not pointers, because the
// arena may move as it grows. Setting a column twice leaves the first bytes unused until the arena
// is emptied. A VARCHAR "abc" takes 5 bytes: the length word and the text.
void BatchInsert::put(QByteArray& arena, Cell& c, const char* data, qsizetype n, short type, short scale,
                      short subtype, short len, bool blob)
{
    c.type = type;
    c.scale = scale;
    c.subtype = subtype;
    c.len = len;
    c.ind = 0;
    c.blob = blob;
    c.offset = arena.size();
    if (blob) {
        // Blob contents can exceed what a 16-bit length word holds, hence the 64-bit size in
        // front.
        const qint64 size = n;
        arena.append(reinterpret_cast<const char*>(&size), sizeof size);
    } else if (type == SQL_VARYING) {
        const short size = short(n);
        arena.append(reinterpret_cast<const char*>(&size), 2);
    }
    arena.append(data, n);
    c.size = arena.size() - c.offset;
}

// Gives each column of the new row its starting value. An every-row value is copied into the row
// arena because bindAndRun() looks up offsets there alone.
void BatchInsert::startRow()
{
    const size_t n = columns_.size();
    cells_.resize((size_t(rows_) + 1) * n);
    for (size_t c = 0; c < n; ++c) {
        Cell& x = cells_[size_t(rows_) * n + c];
        if (hasEvery_[c]) {
            x = every_[c];
            x.offset = arena_.size();
            arena_.append(everyArena_.constData() + every_[c].offset, every_[c].size);
        } else {
            setNull(int(c));
        }
    }
    // Has to come last: setNull() goes through cell(), which sets the flag.
    touched_ = false;
}

void BatchInsert::setNull(int col)
{
    Cell& c = cell(col);
    const Column& k = columns_[size_t(col)];
    c = Cell{};
    c.type = k.type;
    c.scale = k.scale;
    c.subtype = k.subtype;
    c.len = k.len;
    c.ind = -1;
}

// Encodes with the target column's type as the guide, but the cell takes the type the encoder
// chose, which is what gets bound later.
void BatchInsert::set(int col, const QVariant& v)
{
    Cell& c = cell(col);
    const Column& k = columns_[size_t(col)];
    Encoded e;
    encodeParam(v, {k.type, k.scale, k.subtype, k.len}, tr_->attachment(), e);
    if (e.null)
        setNull(col);
    else
        put(arena_, c, e.data(), e.size(), e.type, e.scale, e.subtype, e.len, e.blob);
}

// Also sets the column in the row being built. Rows already ended keep their values. A NULL here
// switches an earlier every-row value off, so later rows start with NULL again.
void BatchInsert::setEveryRow(int col, const QVariant& v)
{
    set(col, v);
    const Cell& c = cell(col);
    hasEvery_[size_t(col)] = c.ind == 0;
    every_[size_t(col)] = c;
    every_[size_t(col)].offset = everyArena_.size();
    everyArena_.append(arena_.constData() + c.offset, c.size);
}

void BatchInsert::setText(int col, QByteArrayView bytes, const Attachment& from)
{
    const Attachment& to = tr_->attachment();
    const Column& k = columns_[size_t(col)];
    if (k.type != SQL_TEXT && k.type != SQL_VARYING && k.type != SQL_BLOB) {
        // Numbers, dates: the rules of a bound text.
        set(col, from.decode(bytes.data(), int(bytes.size())));
        return;
    }
    Cell& c = cell(col);
    if (k.type == SQL_BLOB) {
        // Blob contents pass unconverted: recoded here.
        QByteArray recoded;
        if (!from.sameTextForm(to) && !isAscii(bytes)) {
            recoded = to.encode(from.decode(bytes.data(), int(bytes.size())));
            bytes = recoded;
        }
        put(arena_, c, bytes.data(), bytes.size(), SQL_BLOB, 0, k.subtype, short(sizeof(ISC_QUAD)), true);
        return;
    }
    // With the length word, 32765 bytes come to 32767, the largest value a short holds.
    if (bytes.size() > 32765)
        throw Error(QStringLiteral("text parameter too long"));
    // The text goes as it came, marked with its character set: the server
    // converts it to the column's.
    short charset = connectionCharsetId(from);
    QByteArray recoded;
    // Id 0 is NONE, which tells the server nothing about the bytes, so it cannot convert them.
    // They are recoded here and marked with the target connection's character set instead.
    if (charset == 0 && !from.sameTextForm(to) && !isAscii(bytes)) {
        recoded = to.encode(from.decode(bytes.data(), int(bytes.size())));
        bytes = recoded;
        charset = connectionCharsetId(to);
    }
    put(arena_, c, bytes.data(), bytes.size(), SQL_VARYING, 0, charset, short(bytes.size()), false);
}

// The source's type and scale travel with the bytes: 12.50 from a NUMERIC(9,2) stays the integer
// 1250 with scale -2, whatever the target column is.
void BatchInsert::copy(int col, const Statement& src, int srcCol)
{
    if (src.isNull(srcCol)) {
        setNull(col);
        return;
    }
    const XSQLVAR& v = src.d_->out->sqlvar[srcCol];
    // The lowest bit of sqltype only says that the value may be NULL; it has to go before
    // comparing types.
    const short type = short(v.sqltype & ~1);
    const Column& k = columns_[size_t(col)];
    if (type == SQL_TEXT || type == SQL_VARYING) {
        const QByteArrayView bytes = src.textBytes(srcCol);
        // OCTETS are raw bytes, so they skip setText() and its recoding.
        if ((v.sqlsubtype & 0xFF) == kCharsetOctets)
            put(arena_, cell(col), bytes.data(), bytes.size(), SQL_VARYING, 0, kCharsetOctets, short(bytes.size()),
                false);
        else
            setText(col, bytes, src.transaction().attachment());
        return;
    }
    if (type == SQL_BLOB) {
        if (k.type != SQL_BLOB) {
            set(col, src.value(srcCol));
            return;
        }
        Attachment& from = src.transaction().attachment();
        // A blob id means something only on its own attachment, so the content is read now and
        // written as a new blob when the batch runs.
        QByteArray bytes = readBlob(from, src.transaction(), v.sqldata);
        // Subtype 1 is text; blobs of other subtypes must keep their bytes unchanged.
        if (v.sqlsubtype == 1 && !from.sameTextForm(tr_->attachment()) && !isAscii(bytes))
            bytes = tr_->attachment().encode(from.decode(bytes.constData(), int(bytes.size())));
        put(arena_, cell(col), bytes.constData(), bytes.size(), SQL_BLOB, 0, k.subtype, short(sizeof(ISC_QUAD)), true);
        return;
    }
    // Numbers, dates, times, booleans: the bytes as they came; the server
    // converts them to the column's type as it does a bound value.
    put(arena_, cell(col), v.sqldata, v.sqllen, type, v.sqlscale, v.sqlsubtype, v.sqllen, false);
}

// If the write throws, the lines that empty the buffers do not run, and the rows stay counted as
// waiting until setTransaction() drops them.
void BatchInsert::endRow()
{
    ++rows_;
    if (rows_ >= maxRows_) {
        writeRows(rows_);
        rows_ = 0;
        // Resizing to zero keeps the allocated memory for the next batch.
        arena_.resize(0);
    }
    startRow();
}

void BatchInsert::flush()
{
    if (rows_ > 0)
        writeRows(rows_);
    rows_ = 0;
    arena_.resize(0);
    startRow();
}

// Finds or builds the block for exactly this many rows. With 128 rows per batch, 300 rows use the
// 128 form twice and a 44 form for the tail.
Statement& BatchInsert::batchOf(int rows)
{
    auto it = batches_.find(rows);
    if (it != batches_.end()) {
        // A form lost with a reconnect prepares again.
        it->second->prepare();
        return *it->second;
    }
    const int n = columnCount();
    QString text = QStringLiteral("EXECUTE BLOCK (");
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < n; ++c) {
            if (r || c)
                text += QLatin1Char(',');
            // Parameters are numbered row by row: with two columns, the second row uses A2 and A3.
            // bindAndRun() fills them by the same formula, so the two must change together.
            text += param(r * n + c) + QLatin1Char(' ') + columns_[size_t(c)].declaration + QStringLiteral("=?");
        }
    text += QStringLiteral(") AS BEGIN\n");
    QString head = QStringLiteral("INSERT INTO ") + table_;
    if (!allColumns_) {
        QStringList names;
        for (const Column& c : columns_)
            names << c.name;
        head += QLatin1Char('(') + names.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    head += QStringLiteral(" VALUES(");
    for (int r = 0; r < rows; ++r) {
        text += head;
        for (int c = 0; c < n; ++c) {
            if (c)
                text += QLatin1Char(',');
            text += QLatin1Char(':') + param(r * n + c);
        }
        text += QStringLiteral(");\n");
    }
    text += QStringLiteral("END");
    auto st = std::make_unique<Statement>(*tr_);
    st->setSql(text);
    st->prepare();
    // Stored only after prepare() succeeded, so a failed text leaves no entry behind.
    return *batches_.emplace(rows, std::move(st)).first->second;
}

// Runs a statement whose parameters are rows x columns in row order; the single INSERT is the case
// of one row.
void BatchInsert::bindAndRun(Statement& st, int firstRow, int rows)
{
    Statement::Impl& d = *st.d_;
    const size_t n = columns_.size();
    Attachment& att = tr_->attachment();
    // Blobs are written first, inside the transaction; the ids stay put while bound.
    size_t blobs = 0;
    for (size_t i = size_t(firstRow) * n; i < size_t(firstRow + rows) * n; ++i)
        blobs += cells_[i].blob && cells_[i].ind == 0;
    // Sized in full beforehand, because the parameters point into this vector and growing it would
    // move the ids.
    blobIds_.assign(blobs, 0);
    size_t blob = 0;
    for (int r = 0; r < rows; ++r) {
        for (size_t c = 0; c < n; ++c) {
            Cell& cell = cells_[size_t(firstRow + r) * n + c];
            XSQLVAR& v = d.in->sqlvar[size_t(r) * n + c];
            // The added bit marks the parameter as nullable, so that the indicator is taken into
            // account.
            v.sqltype = short(cell.type | 1);
            v.sqlscale = cell.scale;
            v.sqlsubtype = cell.subtype;
            v.sqllen = cell.len;
            v.sqlind = &cell.ind;
            if (cell.ind < 0) {
                v.sqldata = zeros_.data();
            } else if (cell.blob) {
                qint64 size = 0;
                // Offsets in the arena follow the data before them and need not be aligned for a
                // 64-bit read, hence the copy.
                std::memcpy(&size, arena_.constData() + cell.offset, sizeof size);
                const ISC_QUAD id = writeBlob(att, *tr_, arena_.constData() + cell.offset + sizeof size, size);
                static_assert(sizeof(ISC_QUAD) == sizeof(unsigned long long));
                std::memcpy(&blobIds_[blob], &id, sizeof id);
                v.sqldata = reinterpret_cast<char*>(&blobIds_[blob++]);
            } else {
                v.sqldata = arena_.data() + cell.offset;
            }
        }
    }
    // The guard reads the rows' owners as bound.
    guardBoundWrite(d, d.in, *tr_);
    ISC_STATUS_ARRAY status;
    isc_dsql_execute(status, static_cast<isc_tr_handle*>(tr_->handlePtr()), &d.stmt, 1, d.in);
    check(status, att);
}

// Writes full blocks, then a tail of at least kMinBatch rows as a block of its own, then what is
// left singly: a tail of 44 is one call, a tail of 5 is five.
void BatchInsert::writeRows(int count)
{
    if (!tr_->active())
        throw Error(QStringLiteral("transaction is not active"));
    int row = 0;
    if (maxRows_ > 1) {
        while (count - row >= maxRows_) {
            bindAndRun(batchOf(maxRows_), row, maxRows_);
            row += maxRows_;
        }
        if (count - row >= kMinBatch) {
            bindAndRun(batchOf(count - row), row, count - row);
            row = count;
        }
    }
    for (; row < count; ++row) {
        single_->prepare();
        bindAndRun(*single_, row, 1);
    }
    // Counted only once all the rows went through; a throw above leaves the total as it was. A
    // later rollback is not deducted.
    written_ += count;
}

} // namespace fb
