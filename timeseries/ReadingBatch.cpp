#include "timeseries/ReadingBatch.h"

#include "core/DatabaseName.h"
#include "platform/FbError.h"

#include <algorithm>
#include <climits>

namespace {

// Parameters of one row: running number, series id, date, time stamp,
// caption, particle size, value; the load's four shared ones come first.
constexpr int kShared = 4;
constexpr int kPerRow = 7;

// The input message of a statement stays well inside the engine's 64 KiB:
// a row takes its fixed columns, the caption's UTF-8 bytes and the null
// flags.
constexpr int kMessageBudget = 48000;

int rowBytes(int captionLength)
{
    return 96 + 4 * captionLength;
}

const QString kSingle = QStringLiteral(
    "INSERT INTO ST_11100 (ST_11101_MID, ST_11102_IMID, ST_11103_RSID, ST_11104_ISID, ST_11105_MARKER, "
    "ST_11115_DATE, ST_11116_TIME, ST_11120_PCLASS, ST_11130_CAPTION, ST_11131_CAPGROUP, ST_11140_P_SIZE, "
    "ST_11141_P_SIZE_UNIT, ST_11150_VALUE, ST_11151_VALUE_UNIT, ST_11161_DN_FACTOR) "
    "VALUES (?, ?, ?, ?, NULL, ?, ?, 0, ?, NULL, ?, ?, ?, ?, NULL)");

} // namespace

QString TReadingBatch::blockSql(int n, int captionLength)
{
    QString sql;
    sql.reserve(n * 240 + 200);
    sql += QStringLiteral("EXECUTE BLOCK (M INTEGER = ?, I INTEGER = ?, SU INTEGER = ?, VU INTEGER = ?");
    const QString caption = QStringLiteral(" VARCHAR(%1) CHARACTER SET UTF8 = ?").arg(captionLength);
    for (int k = 0; k < n; ++k) {
        const QString s = QString::number(k);
        sql += QStringLiteral(",\nR") + s + QStringLiteral(" INTEGER = ?, S") + s + QStringLiteral(" INTEGER = ?, D") +
               s + QStringLiteral(" DATE = ?, T") + s + QStringLiteral(" TIMESTAMP = ?, C") + s + caption +
               QStringLiteral(", P") + s + QStringLiteral(" DOUBLE PRECISION = ?, V") + s +
               QStringLiteral(" DOUBLE PRECISION = ?");
    }
    sql += QStringLiteral(")\nAS BEGIN\n");
    // The columns in the table's order, as the readings have always been stored.
    for (int k = 0; k < n; ++k) {
        const QString s = QString::number(k);
        sql += QStringLiteral("INSERT INTO ST_11100 VALUES (:M, :I, :R") + s + QStringLiteral(", :S") + s +
               QStringLiteral(", NULL, :D") + s + QStringLiteral(", :T") + s + QStringLiteral(", 0, :C") + s +
               QStringLiteral(", NULL, :P") + s + QStringLiteral(", :SU, :V") + s + QStringLiteral(", :VU, NULL);\n");
    }
    sql += QStringLiteral("END");
    return sql;
}

TReadingBatch::TReadingBatch(kelpo::WriteScope& scope, Shared shared, QVariantList captions, QVariantList sizes)
    : scope_(scope), shared_(std::move(shared))
{
    // A caption longer than the column still reaches it and is refused there.
    for (const QVariant& c : captions)
        captionLength_ = std::max(captionLength_, int(c.toString().size()));
    captionLength_ = std::min(captionLength_, 256);
    const fb::Attachment& att = scope_.transaction().attachment();
    const int most = kelpo::serverAddressOf(att.params().database).isServer() ? kServerRows : kRows;
    rows_ = std::clamp(kMessageBudget / rowBytes(captionLength_), 1, most);
    pending_.reserve(size_t(rows_));

    columns_.resize(size_t(std::max(captions.size(), sizes.size())));
    for (qsizetype c = 0; c < captions.size(); ++c) {
        Column& col = columns_[size_t(c)];
        col.captionNull = captions[c].isNull();
        if (!col.captionNull)
            col.caption = att.encode(captions[c].toString());
    }
    for (qsizetype c = 0; c < sizes.size(); ++c) {
        Column& col = columns_[size_t(c)];
        col.sizeNull = sizes[c].isNull();
        col.size = sizes[c].toDouble();
    }
}

void TReadingBatch::add(const Reading& r)
{
    pending_.push_back(r);
    if (int(pending_.size()) == rows_)
        store(rows_);
}

void TReadingBatch::flush()
{
    if (!pending_.empty())
        store(int(pending_.size()));
}

void TReadingBatch::bindReading(fb::Statement& st, int p, const Reading& r) const
{
    st.setInt(p, r.rsid);
    // A series id that fits goes in as the column's own integer type.
    if (r.isid >= INT_MIN && r.isid <= INT_MAX)
        st.setInt(p + 1, qint32(r.isid));
    else
        st.setInt64(p + 1, r.isid);
    st.setDate(p + 2, r.date);
    st.setTimestamp(p + 3, r.date, r.time);
    const Column& c = columns_.at(size_t(r.column));
    if (c.captionNull)
        st.setNull(p + 4);
    else
        st.setText(p + 4, c.caption);
    if (c.sizeNull)
        st.setNull(p + 5);
    else
        st.setDouble(p + 5, c.size);
}

void TReadingBatch::bindValue(fb::Statement& st, int p, const Reading& r)
{
    if (r.hasValue)
        st.setDouble(p, r.value);
    else
        st.setNull(p);
}

void TReadingBatch::store(int n)
{
    // The scope keeps each text prepared (a text it cannot prepare fails the load); the full batch's statement
    // is kept here, as every row sets all of its parameters anew.
    fb::Statement* st = full_;
    if (n != rows_ || !st) {
        st = &scope_.statement(blockSql(n, captionLength_));
        if (n == rows_)
            full_ = st;
    }
    try {
        st->setParam(0, shared_.mid);
        st->setParam(1, shared_.imid);
        st->setParam(2, shared_.sizeUnit);
        st->setParam(3, shared_.valueUnit);
        int p = kShared;
        for (const Reading& r : pending_) {
            bindReading(*st, p, r);
            bindValue(*st, p + 6, r);
            p += kPerRow;
        }
        st->execute();
    } catch (const fb::Error&) {
        // The refused statement left nothing behind; one reading at a time stores them or names the culprit.
        storeSingly();
    }
    pending_.clear();
}

void TReadingBatch::storeSingly()
{
    fb::Statement& st = scope_.statement(kSingle);
    for (const Reading& r : pending_) {
        try {
            st.setParam(0, shared_.mid);
            st.setParam(1, shared_.imid);
            bindReading(st, 2, r);
            st.setParam(8, shared_.sizeUnit);
            bindValue(st, 9, r);
            st.setParam(10, shared_.valueUnit);
            st.execute();
        } catch (const fb::Error& e) {
            throw Refused{r, e.message()};
        }
    }
}
