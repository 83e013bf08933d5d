// Rows copied through EXECUTE BLOCK batches arrive exactly as they were,
// whatever the row count does at the batch boundaries, with NULLs, blobs and
// text of another character set inside a batch.
#include "platform/FbBatch.h"
#include "tests/support/TestDatabase.h"

#include <QDateTime>
#include <gtest/gtest.h>

using namespace fb;

namespace {

const QString kTable = QStringLiteral(
    "CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, BIG BIGINT, TXT VARCHAR(40), FIX CHAR(5), NUM DOUBLE PRECISION, "
    "DECI NUMERIC(15,4), D DATE, TS TIMESTAMP, BIN BLOB SUB_TYPE 0, MEMO BLOB SUB_TYPE TEXT)");
const QStringList kColumns = {"ID", "BIG", "TXT", "FIX", "NUM", "DECI", "D", "TS", "BIN", "MEMO"};

// Every row as one text, blobs as hex, in key order.
QStringList dump(Attachment& att)
{
    Transaction tr(att, Transaction::Mode::ReadOnly);
    tr.start();
    Statement st(tr);
    st.setSql(QStringLiteral("SELECT * FROM T ORDER BY ID"));
    st.execute();
    QStringList out;
    while (st.fetch()) {
        QStringList cols;
        for (int i = 0; i < st.columnCount(); ++i) {
            const QVariant v = st.value(i);
            cols << (v.isNull() ? QStringLiteral("<null>")
                     : v.typeId() == QMetaType::QByteArray ? QString::fromLatin1(v.toByteArray().toHex())
                                                             : st.text(i));
        }
        out << cols.join(QLatin1Char('|'));
    }
    return out;
}

class FbBatch : public ::testing::Test {
protected:
    void SetUp() override
    {
        source.attach({from.path(), QStringLiteral("KELPO_ADMIN"), QString(), QStringLiteral("UTF8"), 3});
        source.executeImmediate(kTable);
        // The target through another character set, as the exchange file is opened.
        target.attach({to.path(), QStringLiteral("KELPO_ADMIN"), QString(), QStringLiteral("WIN1252"), 3});
        target.executeImmediate(kTable);
    }

    void fillSource(int rows)
    {
        Transaction tr(source);
        tr.start();
        Statement ins(tr);
        ins.setSql(QStringLiteral("INSERT INTO T VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        for (int id = 1; id <= rows; ++id) {
            // Every third row is NULL but for its key; blobs large and small, text with and without umlauts.
            const bool nulls = id % 3 == 0;
            auto v = [&](const QVariant& x) { return nulls ? QVariant() : x; };
            ins.setParam(0, id);
            ins.setParam(1, v(qlonglong(3000000000LL + id)));
            ins.setParam(2, v(id % 2 ? QStringLiteral("Caption %1").arg(id) : QStringLiteral("Höhe € %1").arg(id)));
            ins.setParam(3, v(QStringLiteral("ab")));
            ins.setParam(4, v(1.0 / id));
            ins.setParam(5, v(QStringLiteral("%1.0625").arg(id)));
            ins.setParam(6, v(QDate(2024, 2, 29).addDays(id)));
            ins.setParam(7, v(QDateTime(QDate(1899, 12, 30), QTime(0, 0)).addSecs(id * 37)));
            ins.setParam(8, v(id == 5 ? QByteArray(70000, char(id)) : QByteArray(3, char(id))));
            ins.setParam(9, v(id % 4 ? QStringLiteral("Memo ä %1").arg(id) : QStringLiteral("Memo %1").arg(id)));
            ins.execute();
        }
        tr.commit();
    }

    testsupport::EmptyDatabase from;
    testsupport::EmptyDatabase to;
    Attachment source;
    Attachment target;
};

TEST_F(FbBatch, RowsArriveExactlyAtEveryBatchBoundary)
{
    // Empty, tails that go row by row, a tail of its own statement, whole
    // batches, and one more than a batch.
    for (const int rows : {0, 1, 7, 8, 127, 128, 129, 300}) {
        SCOPED_TRACE(rows);
        target.executeImmediate(QStringLiteral("DELETE FROM T"));
        source.executeImmediate(QStringLiteral("DELETE FROM T"));
        fillSource(rows);

        Transaction read(source, Transaction::Mode::ReadOnly);
        read.start();
        Transaction write(target);
        write.start();
        BatchInsert ins(write, QStringLiteral("T"), kColumns, true);
        ASSERT_EQ(ins.maxRows(), 128);
        Statement src(read);
        src.setSql(QStringLiteral("SELECT * FROM T ORDER BY ID"));
        src.execute();
        while (src.fetch()) {
            for (int c = 0; c < src.columnCount(); ++c)
                ins.copy(c, src, c);
            ins.endRow();
        }
        ins.flush();
        write.commit();
        read.commit();

        EXPECT_EQ(ins.rowsWritten(), rows);
        const QStringList got = dump(target);
        EXPECT_EQ(got, dump(source));
        if (rows >= 6)
            EXPECT_EQ(got[4].section(QLatin1Char('|'), 8, 8).size(), 140000);   // the 70,000-byte blob
    }
}

TEST_F(FbBatch, ValuesOfEveryRowUnsetColumnsAndAFailingBatch)
{
    Transaction write(target);
    write.start();
    {
        BatchInsert ins(write, QStringLiteral("T"), {QStringLiteral("ID"), QStringLiteral("TXT"), QStringLiteral("MEMO")});
        ins.setEveryRow(1, QStringLiteral("same"));
        for (int id = 1; id <= 20; ++id) {
            ins.set(0, id);
            if (id == 2)
                ins.set(1, QStringLiteral("own"));
            if (id == 3)
                ins.setText(2, QByteArrayView("\xc3\xa4 utf8"), source);
            ins.endRow();
        }
        ins.flush();
        EXPECT_EQ(ins.rowsWritten(), 20);
    }
    write.commit();
    const QStringList got = dump(target);
    ASSERT_EQ(got.size(), 20);
    EXPECT_EQ(got[0], QStringLiteral("1|<null>|same|<null>|<null>|<null>|<null>|<null>|<null>|<null>"));
    EXPECT_EQ(got[1].section(QLatin1Char('|'), 2, 2), QStringLiteral("own"));
    EXPECT_EQ(got[2].section(QLatin1Char('|'), 9, 9), QString::fromUtf8("\xc3\xa4 utf8"));

    // A duplicate key inside a batch fails that batch; the caller's rollback leaves nothing of it.
    write.start();
    BatchInsert ins(write, QStringLiteral("T"), {QStringLiteral("ID")});
    for (int id = 100; id < 200; ++id) {
        ins.set(0, id == 150 ? 10 : id);
        ins.endRow();
    }
    EXPECT_THROW(ins.flush(), Error);
    write.rollback();
    EXPECT_EQ(dump(target).size(), 20);
}

} // namespace
