/*
 * Drives Attachment, Transaction, Statement and the write guard against a live database and checks
 * what comes back. The usual path is one attachment, a transaction started on it, and statements
 * made on that transaction that are given a text, bound, executed and fetched. Many tests run one
 * statement over several rows or texts, because bound values, positions and prepared forms carried
 * over from the step before are where such a layer goes wrong. Expected values come from a second
 * route where there is one: a typed read against value(), a typed setter against setParam, text
 * against Qt's own formatting.
 */
#include "platform/FbStatement.h"
#include "platform/FbWriteGuard.h"
#include "tests/support/TestDatabase.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using namespace fb;

namespace {

// GoogleTest builds a new fixture object for each test, so each starts with its own database and
// an empty T, and the tests may reuse the same keys.
class FbLayer : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The connection character set is UTF8, and the typed tests hand setText bytes in that
        // encoding.
        att.attach({db.path(), QStringLiteral("KELPO_ADMIN"), QString(), QStringLiteral("UTF8"), 3});
        // Several tests lean on this layout: the 200 characters of TXT are the limit in the length
        // tests, the four decimals of DECI show how scaled numbers are read, and the primary key
        // gives the duplicate error and the index in the plan.
        att.executeImmediate(QStringLiteral(
            "CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, BIG BIGINT, TXT VARCHAR(200), NUM DOUBLE PRECISION, "
            "DECI NUMERIC(15,4), D DATE, TM TIME, TS TIMESTAMP, BIN BLOB SUB_TYPE 0, MEMO BLOB SUB_TYPE TEXT)"));
    }
    // Declared before the attachment, so it is destroyed after it: the connection goes first, then
    // the database it was made to.
    testsupport::EmptyDatabase db;
    Attachment att;
};

TEST_F(FbLayer, ValuesRoundTripWithTheirTypes)
{
    // One mebibyte is more than a single blob segment can carry, since a segment's length is a
    // 16-bit number; the value has to cross in pieces both ways.
    QByteArray blob(1024 * 1024, Qt::Uninitialized);
    for (int i = 0; i < blob.size(); ++i)
        blob[i] = char((i * 7919) & 0xFF);
    // Quotes, a comment mark, a semicolon and characters of two and three UTF-8 bytes. Bound as a
    // parameter, none of it may be read as SQL.
    const QString quoted = QStringLiteral("O'Neil's \"Halle\" -- 'x'; ä€");
    // Each repeat is 15 characters and 16 bytes in UTF-8, so 80,000 bytes in all. A piece of
    // 65,535 bytes holds 4095 repeats and 15 bytes more, which ends between the two bytes of an ü:
    // decoding piece by piece would spoil that character.
    const QString memo = QStringLiteral("line 1\nline 2 ü").repeated(5000);

    Transaction tr(att);
    tr.start();
    Statement ins(tr);
    ins.setSql(QStringLiteral("INSERT INTO T VALUES (:ID, :BIG, :TXT, :NUM, :DECI, :D, :TM, :TS, :BIN, :MEMO)"));
    ins.setParam(QStringLiteral("ID"), 1);
    ins.setParam(QStringLiteral("BIG"), qlonglong(3000000005LL));
    ins.setParam(QStringLiteral("TXT"), quoted);
    ins.setParam(QStringLiteral("NUM"), 1.0 / 3.0);
    ins.setParam(QStringLiteral("DECI"), QStringLiteral("12.3456"));   // text converted by the server
    ins.setParam(QStringLiteral("D"), QDate(2024, 2, 29));
    ins.setParam(QStringLiteral("TM"), QTime(23, 59, 58));
    ins.setParam(QStringLiteral("TS"), QDateTime(QDate(1999, 12, 31), QTime(13, 14, 15)));
    ins.setParam(QStringLiteral("BIN"), blob);
    ins.setParam(QStringLiteral("MEMO"), memo);
    ins.execute();
    EXPECT_EQ(ins.rowsAffected(), 1);
    ins.setParam(QStringLiteral("ID"), 2);
    // The same prepared insert runs again with invalid variants, which bind NULL. Each name has to
    // be set, because a parameter keeps its value from one execute to the next.
    for (const char* n : {"BIG", "TXT", "NUM", "DECI", "D", "TM", "TS", "BIN", "MEMO"})
        ins.setParam(QString::fromLatin1(n), QVariant());
    ins.execute();
    tr.commit();

    tr.start();
    Statement sel(tr);
    sel.setSql(QStringLiteral("SELECT * FROM T ORDER BY ID"));
    sel.execute();
    ASSERT_TRUE(sel.fetch());
    EXPECT_EQ(sel.value(QStringLiteral("BIG")).toLongLong(), 3000000005LL);
    EXPECT_EQ(sel.value(QStringLiteral("TXT")).toString(), quoted);
    EXPECT_DOUBLE_EQ(sel.value(QStringLiteral("NUM")).toDouble(), 1.0 / 3.0);
    // DECI is stored as the scaled integer 123456, so the double is worked out on reading and
    // compared with a tolerance of a few last places.
    EXPECT_DOUBLE_EQ(sel.value(QStringLiteral("DECI")).toDouble(), 12.3456);
    EXPECT_EQ(sel.value(QStringLiteral("D")).toDate(), QDate(2024, 2, 29));
    EXPECT_EQ(sel.value(QStringLiteral("TM")).toTime(), QTime(23, 59, 58));
    EXPECT_EQ(sel.value(QStringLiteral("TS")).toDateTime(), QDateTime(QDate(1999, 12, 31), QTime(13, 14, 15)));
    EXPECT_EQ(sel.value(QStringLiteral("BIN")).toByteArray(), blob);
    EXPECT_EQ(sel.value(QStringLiteral("MEMO")).toString(), memo);
    ASSERT_TRUE(sel.fetch());
    // Starts at 1 because the key is not NULL. A NULL shows in three ways: isNull, an invalid
    // variant and an empty text. The text alone does not tell it from a stored empty string.
    for (int c = 1; c < sel.columnCount(); ++c) {
        EXPECT_TRUE(sel.isNull(c)) << c;
        EXPECT_FALSE(sel.value(c).isValid()) << c;
        EXPECT_EQ(sel.text(c), QString()) << c;
    }
    EXPECT_FALSE(sel.fetch());
    tr.commit();
}

// The typed reads give what value() gives, without a QVariant per value.
TEST_F(FbLayer, TypedReadsMatchTheValues)
{
    struct Row {
        int id;
        qlonglong big;
        double num;
        QString deci;
        QDate d;
        QTime tm;
        QDateTime ts;
    };
    // The second row lies on both sides of zero and before 1970, so its milliseconds are negative;
    // the third has a NUMERIC whose whole part does not fit 32 bits and a stamp in the year 2400.
    // Qt takes the invalid QTime() beside a valid date as midnight.
    const std::vector<Row> rows{
        {1, 3000000005LL, 1.0 / 3.0, "12.3456", QDate(2024, 2, 29), QTime(23, 59, 58, 123),
         QDateTime(QDate(2024, 3, 1), QTime(8, 0, 1, 250), Qt::UTC)},
        {2, -7, -2.5e-300, "-0.0001", QDate(1899, 12, 30), QTime(0, 0),
         QDateTime(QDate(1899, 12, 30), QTime(6, 30), Qt::UTC)},
        {3, 0, 0, "-12345678901.2345", QDate(1970, 1, 1), QTime(12, 0), QDateTime(QDate(2400, 1, 1), QTime(), Qt::UTC)},
    };
    Transaction tr(att);
    tr.start();
    Statement ins(tr);
    ins.setSql(QStringLiteral("INSERT INTO T (ID, BIG, NUM, DECI, D, TM, TS) VALUES (?, ?, ?, ?, ?, ?, ?)"));
    for (const Row& r : rows) {
        const QVariant values[] = {r.id, r.big, r.num, r.deci, r.d, r.tm, r.ts};
        for (int i = 0; i < 7; ++i)
            ins.setParam(i, values[i]);
        ins.execute();
    }
    // A fourth row, NULL but for its key, for the reads of NULL after the loop.
    ins.setParam(0, 4);
    for (int i = 1; i < 7; ++i)
        ins.setParam(i, QVariant());
    ins.execute();
    Statement sel(tr);
    sel.setSql(QStringLiteral("SELECT ID, BIG, NUM, DECI, D, TM, TS FROM T ORDER BY ID"));
    sel.execute();
    for (const Row& r : rows) {
        ASSERT_TRUE(sel.fetch());
        EXPECT_EQ(sel.int64At(0), r.id);
        EXPECT_EQ(sel.int64At(1), r.big);
        // A BIGINT may be read as a double too; the read converts by the column's type instead of
        // insisting on the matching one.
        EXPECT_EQ(sel.doubleAt(1), double(r.big));
        EXPECT_EQ(sel.doubleAt(2), r.num);
        EXPECT_EQ(sel.doubleAt(3), sel.value(3).toDouble()) << r.id;
        // A whole-number read of a NUMERIC drops the decimals towards zero: 12.3456 gives 12,
        // -0.0001 gives 0 and -12345678901.2345 gives -12345678901.
        EXPECT_EQ(sel.int64At(3), qint64(r.deci.toDouble())) << r.id;
        // A date counts as its midnight in UTC. 1899-12-30 is 25,569 days before 1970, so the read
        // gives -2,209,161,600,000. Taking local midnight instead would shift the number by the
        // zone's offset.
        EXPECT_EQ(sel.msecsAt(4), QDateTime(r.d, QTime(0, 0), Qt::UTC).toMSecsSinceEpoch());
        // A time without a date counts from the start of its day: 23:59:58.123 is 86,398,123.
        EXPECT_EQ(sel.msecsAt(5), r.tm.msecsSinceStartOfDay());
        EXPECT_EQ(sel.msecsAt(6), r.ts.toMSecsSinceEpoch());
        EXPECT_EQ(sel.msecsAt(6), sel.value(6).toDateTime().toMSecsSinceEpoch());
        EXPECT_THROW(sel.msecsAt(2), Error);
    }
    ASSERT_TRUE(sel.fetch());
    for (int c = 1; c < 7; ++c)
        EXPECT_TRUE(sel.isNull(c)) << c;
    // A NULL reads as 0 through the typed reads, the same as a stored 0 or the first instant of
    // 1970, so a caller who must tell them apart has to ask isNull first.
    EXPECT_EQ(sel.doubleAt(2), 0);
    EXPECT_EQ(sel.msecsAt(6), 0);
    EXPECT_THROW(sel.msecsAt(2), Error) << "a NULL of another type is still refused";
    // The select has seven columns, 0 to 6, so 7 is the first index out of range.
    EXPECT_THROW(sel.doubleAt(7), Error);
    tr.commit();
}

// One prepared insert whose parameters change kind from row to row: each
// row stores what its own values say, whatever the row before bound.
TEST_F(FbLayer, AParameterReboundToAnotherKindStoresTheNewValue)
{
    struct Row {
        QVariant big, txt, num, d, ts, bin;
    };
    const QVariant null;
    // In zones of Central Europe this half hour does not exist, as clocks go from 2:00 to 3:00
    // that night. The expected stamp is therefore built from what local.date() and local.time()
    // report and not from 2:30 again: what is stored is the clock reading, with no shift to UTC.
    const QDateTime local(QDate(2024, 3, 31), QTime(2, 30), Qt::LocalTime);
    // Outcomes that are easy to miss: in the second row the typed variants without a value and the
    // empty text for NUM become NULL, while 7 is stored as the text "7" and 3 as the byte "3" in
    // the blob. In the last row an empty text stays an empty text in TXT and gives an empty blob
    // in BIN, neither of them NULL.
    const std::vector<Row> rows{
        {qlonglong(5), QStringLiteral("abc"), 2.5, QDate(2024, 1, 2), local, QByteArray("xy")},
        // Variants made without a value, an empty text for a number, a number for a text and a blob.
        {QVariant(QMetaType::fromType<qlonglong>()), 7, QString(), QVariant(QMetaType::fromType<QDate>()),
         QDateTime(QDate(2000, 1, 1), QTime(1, 2, 3), Qt::UTC), 3},
        {9, null, 4, QDate(2024, 2, 29), null, QByteArray("z")},
        {null, QString(1000, QLatin1Char('t')).left(200), null, null, QDateTime(QDate(1899, 12, 30), QTime()), null},
        {qlonglong(-1), QString(), -0.5, QDate(1970, 1, 1), QDateTime(QDate(2400, 1, 1), QTime(23, 59, 59, 999)),
         QString()},
    };
    // What the select gives back for each row: NULLs as invalid variants.
    const std::vector<Row> stored{
        {qlonglong(5), QStringLiteral("abc"), 2.5, QDate(2024, 1, 2),
         QDateTime(local.date(), local.time(), Qt::UTC), QByteArray("xy")},
        {null, QStringLiteral("7"), null, null, QDateTime(QDate(2000, 1, 1), QTime(1, 2, 3), Qt::UTC),
         QByteArray("3")},
        {qlonglong(9), null, 4.0, QDate(2024, 2, 29), null, QByteArray("z")},
        {null, QString(200, QLatin1Char('t')), null, null, QDateTime(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC),
         null},
        {qlonglong(-1), QString(), -0.5, QDate(1970, 1, 1),
         QDateTime(QDate(2400, 1, 1), QTime(23, 59, 59, 999), Qt::UTC), QByteArray()},
    };
    Transaction tr(att);
    tr.start();
    // One statement for the five rows is the point of the test: a slot that kept the type, length
    // or NULL mark of the row before would store a wrong value here.
    Statement ins(tr);
    ins.setSql(QStringLiteral("INSERT INTO T (ID, BIG, TXT, NUM, D, TS, BIN) VALUES (?, ?, ?, ?, ?, ?, ?)"));
    int id = 0;
    for (const Row& r : rows) {
        const QVariant values[] = {++id, r.big, r.txt, r.num, r.d, r.ts, r.bin};
        for (int i = 0; i < 7; ++i)
            ins.setParam(i, values[i]);
        ins.execute();
    }
    Statement sel(tr);
    sel.setSql(QStringLiteral("SELECT BIG, TXT, NUM, D, TS, BIN FROM T ORDER BY ID"));
    sel.execute();
    id = 0;
    for (const Row& r : stored) {
        ASSERT_TRUE(sel.fetch());
        const QVariant expected[] = {r.big, r.txt, r.num, r.d, r.ts, r.bin};
        for (int c = 0; c < 6; ++c) {
            // Validity decides, not emptiness: a variant that holds an empty QString or QByteArray
            // is valid, so the last row's TXT and BIN must come back as not NULL.
            EXPECT_EQ(sel.isNull(c), !expected[c].isValid()) << "row " << id + 1 << " column " << c;
            if (expected[c].isValid())
                EXPECT_EQ(sel.value(c), expected[c]) << "row " << id + 1 << " column " << c;
        }
        ++id;
    }
    EXPECT_FALSE(sel.fetch());
    tr.commit();
}

TEST_F(FbLayer, TypedBindingStoresWhatSetParamStores)
{
    // Each row bound twice, once through setParam and once through the typed setters, on one statement each
    // (so that a value follows another kind in the same slot); the two rows must read back alike.
    struct Value {
        // One value in two forms: the variant for setParam, and a call that binds the same value
        // through a typed setter at the given index.
        QVariant variant;
        std::function<void(Statement&, int)> typed;
    };
    const auto utf8 = [](const QString& s) { return s.toUtf8(); };
    const QString umlauts = QStringLiteral("Größe ä€ O'Neil");
    // The setters in the table below capture these locals by reference, so they have to live until
    // the last row is bound and executed.
    const QByteArray umlautBytes = utf8(umlauts);
    // 150 characters but 300 bytes: it fits a column of 200 characters only if the length is
    // counted in characters.
    const QByteArray longText = utf8(QStringLiteral("ü").repeated(150));
    const QByteArray memo = utf8(QStringLiteral("memo ö\n").repeated(3));
    const QDate leap(2024, 2, 29);
    const QTime quarter(13, 14, 15, 250);
    using Row = std::vector<Value>;   // BIG, TXT, NUM, DECI, D, TS, MEMO
    // The second row holds the ways to NULL: an empty text for a NUMERIC, an invalid date, a stamp
    // whose date is invalid though its time is not, and setNull. The third has 1858-11-17, day 0
    // of the engine's date count, and a number bound to a text blob.
    const std::vector<Row> rows{
        {{qlonglong(3000000005LL), [](Statement& s, int i) { s.setInt64(i, 3000000005LL); }},
         {umlauts, [&](Statement& s, int i) { s.setText(i, umlautBytes); }},
         {1.0 / 3.0, [](Statement& s, int i) { s.setDouble(i, 1.0 / 3.0); }},
         {12.3456, [](Statement& s, int i) { s.setDouble(i, 12.3456); }},
         {leap, [&](Statement& s, int i) { s.setDate(i, leap); }},
         {QDateTime(leap, quarter, Qt::UTC), [&](Statement& s, int i) { s.setTimestamp(i, leap, quarter); }},
         {QString::fromUtf8(memo), [&](Statement& s, int i) { s.setText(i, memo); }}},
        {{-7, [](Statement& s, int i) { s.setInt(i, -7); }},
         {QString(""), [](Statement& s, int i) { s.setText(i, QByteArrayView("")); }},
         {5, [](Statement& s, int i) { s.setInt(i, 5); }},
         {QString(""), [](Statement& s, int i) { s.setText(i, QByteArrayView("")); }},   // NULL in a number
         {QVariant(), [](Statement& s, int i) { s.setDate(i, QDate()); }},
         {QVariant(), [](Statement& s, int i) { s.setTimestamp(i, QDate(), QTime(1, 0)); }},
         {QVariant(), [](Statement& s, int i) { s.setNull(i); }}},
        {{QVariant(), [](Statement& s, int i) { s.setNull(i); }},
         {QString::fromUtf8(longText), [&](Statement& s, int i) { s.setText(i, longText); }},
         {-2.5e-300, [](Statement& s, int i) { s.setDouble(i, -2.5e-300); }},
         {QString("-0.0001"), [](Statement& s, int i) { s.setText(i, QByteArrayView("-0.0001")); }},
         {QDate(1858, 11, 17), [](Statement& s, int i) { s.setDate(i, QDate(1858, 11, 17)); }},
         {QDateTime(QDate(2400, 1, 1), QTime(0, 0), Qt::UTC),
          [](Statement& s, int i) { s.setTimestamp(i, QDate(2400, 1, 1), QTime(0, 0)); }},
         {42, [](Statement& s, int i) { s.setInt(i, 42); }}},
    };
    Transaction tr(att);
    tr.start();
    const QString sql = QStringLiteral("INSERT INTO T (ID, BIG, TXT, NUM, DECI, D, TS, MEMO) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
    Statement byVariant(tr), typed(tr);
    byVariant.setSql(sql);
    typed.setSql(sql);
    // Row r is stored under the keys 2r+1 through setParam and 2r+2 through the setters, so 1 and
    // 2, 3 and 4, 5 and 6. Ordered by ID, the two of a pair come one after the other.
    for (std::size_t r = 0; r < rows.size(); ++r) {
        byVariant.setParam(0, int(2 * r + 1));
        typed.setInt(0, int(2 * r + 2));
        for (std::size_t c = 0; c < rows[r].size(); ++c) {
            byVariant.setParam(int(c + 1), rows[r][c].variant);
            rows[r][c].typed(typed, int(c + 1));
        }
        byVariant.execute();
        typed.execute();
    }
    // A text too long for its column is refused alike, naming the parameter.
    const QByteArray tooLong = utf8(QStringLiteral("ä").repeated(201));
    // Index 2 is TXT, which the message counts from one as parameter 3. The other slots still hold
    // the last row, keys 5 and 6 included, so the refusal of the text has to come before the
    // engine could report a duplicate key.
    byVariant.setParam(2, QString::fromUtf8(tooLong));
    typed.setText(2, tooLong);
    // A text stays empty when its statement does not throw, and the check for the words of the
    // refusal then fails.
    QString refused[2];
    for (int k = 0; k < 2; ++k) {
        try {
            (k ? typed : byVariant).execute();
        } catch (const Error& e) {
            refused[k] = e.message();
        }
    }
    EXPECT_TRUE(refused[0].contains(QLatin1String("parameter 3: the text has 201 characters"))) << refused[0].toStdString();
    EXPECT_EQ(refused[1], refused[0]);

    Statement sel(tr);
    sel.setSql(QStringLiteral("SELECT ID, BIG, TXT, NUM, DECI, D, TS, MEMO FROM T ORDER BY ID"));
    sel.execute();
    // Fetches two rows for each turn: the values of the odd key are put aside and those of the
    // even key compared with them. Being alike is not yet being right, hence the look at single
    // values afterwards.
    for (std::size_t r = 0; r < rows.size(); ++r) {
        ASSERT_TRUE(sel.fetch());
        QVariantList first;
        for (int c = 1; c < 8; ++c)
            first << sel.value(c);
        ASSERT_TRUE(sel.fetch());
        EXPECT_EQ(sel.int64At(0), qint64(2 * r + 2));
        for (int c = 1; c < 8; ++c)
            EXPECT_EQ(sel.value(c), first[c - 1]) << "row " << r << ", column " << c;
    }
    EXPECT_FALSE(sel.fetch());
    sel.close();
    // The values themselves, once.
    sel.setSql(QStringLiteral("SELECT BIG, TXT, DECI, TS, MEMO FROM T WHERE ID = 2"));
    sel.execute();
    ASSERT_TRUE(sel.fetch());
    EXPECT_EQ(sel.value(0).toLongLong(), 3000000005LL);
    EXPECT_EQ(sel.value(1).toString(), umlauts);
    EXPECT_DOUBLE_EQ(sel.value(2).toDouble(), 12.3456);
    EXPECT_EQ(sel.value(3).toDateTime(), QDateTime(leap, quarter, Qt::UTC));
    EXPECT_EQ(sel.value(4).toString(), QString::fromUtf8(memo));
    sel.close();
    // Key 4 is the second row as the typed setters stored it. BIG and NUM are left out of the
    // select because they hold -7 and 5; of the rest only the empty TXT is not NULL.
    sel.setSql(QStringLiteral("SELECT TXT, DECI, D, TS, MEMO FROM T WHERE ID = 4"));
    sel.execute();
    ASSERT_TRUE(sel.fetch());
    EXPECT_FALSE(sel.isNull(0)) << "an empty text stays a text";
    for (int c = 1; c < 5; ++c)
        EXPECT_TRUE(sel.isNull(c)) << c;
    tr.commit();
}

TEST_F(FbLayer, SnapshotIsolationAndRollback)
{
    Transaction writer(att);
    Transaction reader(att, Transaction::Mode::ReadOnly);
    writer.start();
    // The reader starts before the insert, so its snapshot is older than the write it must not
    // see.
    reader.start();
    Statement w(writer);
    w.setSql(QStringLiteral("INSERT INTO T (ID, TXT) VALUES (?, ?)"));
    w.setParam(0, 10);
    w.setParam(1, QStringLiteral("x"));
    w.execute();

    Statement r(reader);
    r.setSql(QStringLiteral("SELECT COUNT(*) FROM T"));
    r.execute();
    ASSERT_TRUE(r.fetch());
    EXPECT_EQ(r.value(0).toInt(), 0) << "uncommitted write seen";

    writer.rollback();
    // A new transaction is needed here: the reader's snapshot would show 0 rows even if the
    // rollback had left one.
    Transaction later(att, Transaction::Mode::ReadOnly);
    later.start();
    Statement r2(later);
    r2.setSql(QStringLiteral("SELECT COUNT(*) FROM T"));
    r2.execute();
    ASSERT_TRUE(r2.fetch());
    EXPECT_EQ(r2.value(0).toInt(), 0) << "rolled-back write left a row";

    // A read-only transaction refuses writes.
    Statement bad(reader);
    bad.setSql(QStringLiteral("INSERT INTO T (ID) VALUES (99)"));
    EXPECT_THROW(bad.execute(), Error);
}

// A look kept open over many writes of others (a run's comparison before
// each series) sees each commit, and writes nothing.
TEST_F(FbLayer, AReadCommittedLookSeesEachCommitAndRefusesWrites)
{
    Transaction look(att, Transaction::Mode::ReadCommitted);
    look.start();
    Statement count(look);
    count.setSql(QStringLiteral("SELECT COUNT(*) FROM T"));
    // Runs the same prepared count again each time. The cursor is closed after the one row so that
    // the statement can be executed anew; -1 stands for no row and matches no expected count.
    auto counted = [&count] {
        count.execute();
        const int n = count.fetch() ? count.value(0).toInt() : -1;
        count.close();
        return n;
    };
    EXPECT_EQ(counted(), 0);
    for (int id = 1; id <= 2; ++id) {
        Transaction writer(att);
        writer.start();
        Statement w(writer);
        w.setSql(QStringLiteral("INSERT INTO T (ID) VALUES (?)"));
        w.setParam(0, id);
        w.execute();
        // The writer is still open and is ended by this same thread, so the count must come back
        // without waiting for it. For id 2 it is 1 before the commit and 2 after.
        EXPECT_EQ(counted(), id - 1) << "an uncommitted write seen";
        writer.commit();
        EXPECT_EQ(counted(), id) << "a commit not seen";
    }
    Statement bad(look);
    bad.setSql(QStringLiteral("INSERT INTO T (ID) VALUES (99)"));
    EXPECT_THROW(bad.execute(), Error);
}

// A transaction that reserves a table for write does not start while
// another has written it and not ended, and once started holds it against
// other writers; the plan names the index a statement reads by.
TEST_F(FbLayer, AReservedTableIsHeldAgainstOtherWritesAndThePlanNamesTheIndex)
{
    // NoWait makes a conflict an error at once. Both transactions belong to this one thread, so
    // one that waited for the other would keep it from ever ending.
    Transaction writer(att, Transaction::Mode::ReadWrite, Transaction::Lock::NoWait);
    writer.start();
    Statement w(writer);
    w.setSql(QStringLiteral("INSERT INTO T (ID) VALUES (1)"));
    w.execute();
    Transaction holder(att, Transaction::Mode::ReadWrite, Transaction::Lock::NoWait);
    // The reservation is part of how the transaction starts, so it is given before start().
    holder.reserveForWrite(QStringLiteral("T"));
    EXPECT_THROW(holder.start(), Error);
    // A failed start leaves the object inactive, and the same object, with its reservation, is
    // started again once the writer is gone.
    EXPECT_FALSE(holder.active());
    writer.rollback();

    holder.start();
    // The writer reserves nothing, so it may start beside the holder; the conflict comes with its
    // first write to T.
    writer.start();
    EXPECT_THROW(w.execute(), Error);
    writer.rollback();
    Statement plan(holder);
    plan.setSql(QStringLiteral("SELECT TXT FROM T WHERE ID = ?"));
    // Only the beginning is compared, since the engine numbers the index of an unnamed primary key
    // itself. The plan is had without binding the parameter or executing.
    EXPECT_TRUE(plan.plan().startsWith(QStringLiteral("PLAN (T INDEX (RDB$PRIMARY"))) << plan.plan().toStdString();
    holder.commit();
}

// Statements the engine reads otherwise than they look: run as they stand,
// each writes another owner's rows; under the write check each is refused
// before it runs.
TEST_F(FbLayer, TheWriteCheckRefusesWhatTheEngineReadsAsAWriteOfAnotherOwner)
{
    att.executeImmediate(QStringLiteral("CREATE TABLE ST_1000 (ST_1001_MID INTEGER, X INTEGER)"));
    // ST_1001_MID is the owner: row 1 is the one the statements may write, row 2 belongs to
    // another. Both have X = 0, which the third form relies on.
    att.executeImmediate(QStringLiteral("INSERT INTO ST_1000 VALUES (1, 0)"));
    att.executeImmediate(QStringLiteral("INSERT INTO ST_1000 VALUES (2, 0)"));
    // How the engine reads them: a trailing blank in a quoted name does not count, so the first
    // hits ST_1000 and, with 1 bound, both rows. In the block both names mean the column, which
    // equals itself in each row. In the third the carriage return ends the comment, so OR X = 0
    // takes effect.
    const char* forms[] = {
        "DELETE FROM \"ST_1000 \" WHERE X = 0 AND ST_1001_MID + 0 >= ?",
        "EXECUTE BLOCK (ST_1001_MID INTEGER = ?) AS BEGIN DELETE FROM ST_1000 WHERE ST_1001_MID = ST_1001_MID; END",
        "DELETE FROM ST_1000 WHERE ST_1001_MID = ? -- only the own one\r OR X = 0",
    };
    // A type of its own, so that an engine error from the same execute cannot pass for a refusal.
    struct Refused {};
    // Counts row 2 in a transaction of its own, which sees committed data only, whatever the
    // test's open transaction has done.
    const auto remaining = [&] {
        Transaction tr(att, Transaction::Mode::ReadOnly);
        tr.start();
        Statement q(tr);
        q.setSql(QStringLiteral("SELECT COUNT(*) FROM ST_1000 WHERE ST_1001_MID = 2"));
        q.execute();
        q.fetch();
        return q.value(0).toInt();
    };
    for (const char* sql : forms) {
        SCOPED_TRACE(sql);
        // The run without the check comes first and shows that the statement does reach row 2;
        // without that, the refusal would prove little. It is rolled back, so both rows are there
        // for the checked run and the next form.
        for (const bool checked : {false, true}) {
            if (checked)
                setWriteGuard(att, {{{QStringLiteral("ST_1000"), QStringLiteral("ST_1001_MID")}},
                                    [](const std::vector<std::optional<qlonglong>>& owners) {
                                        // An empty optional also differs from 1, so a row whose
                                        // owner is not given is refused just like one of another
                                        // owner.
                                        for (const auto& o : owners)
                                            if (o != 1)
                                                throw Refused();
                                    }});
            Transaction tr(att, Transaction::Mode::ReadWrite);
            tr.start();
            Statement w(tr);
            w.setSql(QString::fromLatin1(sql));
            w.setParam(0, 1);
            if (checked) {
                EXPECT_THROW(w.execute(), Refused);
                tr.rollback();
                EXPECT_EQ(remaining(), 1);
                // The guard belongs to the attachment and outlasts the transaction; left in place
                // it would refuse the unchecked run of the next form.
                setWriteGuard(att, {});
            } else {
                w.execute();
                EXPECT_EQ(remaining(), 1) << "nothing committed yet";
                Statement seen(tr);
                seen.setSql(QStringLiteral("SELECT COUNT(*) FROM ST_1000 WHERE ST_1001_MID = 2"));
                seen.execute();
                seen.fetch();
                // Asked inside the writing transaction, which sees its own delete, where
                // remaining() still counts 1.
                EXPECT_EQ(seen.value(0).toInt(), 0) << "the engine wrote series 2's row";
                seen.close();
                tr.rollback();
            }
        }
    }
}

TEST_F(FbLayer, ErrorsCarryMessageAndSqlcode)
{
    Transaction tr(att);
    tr.start();
    Statement st(tr);
    // Outside the try because setting the text does not fail: the unknown table comes up at
    // execute.
    st.setSql(QStringLiteral("SELECT * FROM NO_SUCH_TABLE"));
    try {
        st.execute();
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.sqlcode(), -204);
        EXPECT_TRUE(e.message().contains(QStringLiteral("NO_SUCH_TABLE"))) << e.message().toStdString();
    }
    // The statement that has just failed is used again, so an error must leave it fit for a new
    // text.
    st.setSql(QStringLiteral("INSERT INTO T (ID) VALUES (:ID)"));
    st.setParam(QStringLiteral("ID"), 5);
    st.execute();
    // The ID is still bound to 5, so the second run inserts the same key.
    EXPECT_THROW(st.execute(), Error) << "duplicate key accepted";
}

TEST_F(FbLayer, ATextTooLongForItsColumnIsRefusedNamingTheColumn)
{
    Transaction tr(att);
    tr.start();
    Statement st(tr);
    st.setSql(QStringLiteral("INSERT INTO T (ID, TXT) VALUES (:ID, :TXT)"));
    struct Case {
        const char* what;
        QString text;
        QString refusal;   // the line that names the column, empty when stored
    };
    // The limit is in characters: 300 ä are 600 bytes and are reported as 300, while 200 euro
    // signs, also 600 bytes, are stored. The 200 letters with three blanks are 203 characters and
    // still stored, as only blanks lie past the end.
    const Case cases[] = {
        {"one character too many", QString(201, QLatin1Char('a')),
         "TXT: the text has 201 characters; at most 200 are stored"},
        {"characters of two bytes", QString(300, QChar(0xE4)), "TXT: the text has 300 characters; at most 200 are stored"},
        {"blanks past the end, which the engine drops", QString(200, QLatin1Char('b')) + QStringLiteral("   "), {}},
        {"as long as the column", QString(200, QChar(0x20AC)), {}},
    };
    int id = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        st.setParam(QStringLiteral("ID"), ++id);
        st.setParam(QStringLiteral("TXT"), c.text);
        try {
            st.execute();
            EXPECT_TRUE(c.refusal.isEmpty()) << "stored";
        } catch (const Error& e) {
            // Only the first line is this layer's own. An unexpected refusal of a case that should
            // be stored fails here too, as its first line is compared with an empty text.
            EXPECT_EQ(e.message().section(QLatin1Char('\n'), 0, 0), c.refusal);
            EXPECT_TRUE(e.message().contains(QLatin1String("string right truncation"))) << "the engine's words follow";
        }
    }
}

TEST_F(FbLayer, NamedParametersRepeatAndSkipLiterals)
{
    Transaction tr(att);
    tr.start();
    Statement st(tr);
    st.setSql(QStringLiteral("INSERT INTO T (ID, BIG, TXT) VALUES (:A, :A, ':NOT_A_PARAM -- ?')"));
    // Places are counted, not names: :A stands twice and makes two. What looks like a parameter
    // inside the quoted text makes none.
    EXPECT_EQ(st.paramCount(), 2);
    // Names are matched without regard to case, and one call fills both places, so ID and BIG both
    // become 7.
    st.setParam(QStringLiteral("a"), 7);
    st.execute();
    st.setSql(QStringLiteral("UPDATE T SET TXT = TXT || 'y' WHERE ID = :ID OR BIG = :ID"));
    st.setParam(QStringLiteral("ID"), 7);
    st.execute();
    EXPECT_EQ(st.rowsAffected(), 1);
    st.setSql(QStringLiteral("SELECT TXT FROM T WHERE ID = 7"));
    st.execute();
    ASSERT_TRUE(st.fetch());
    EXPECT_EQ(st.value(0).toString(), QStringLiteral(":NOT_A_PARAM -- ?y"));
    EXPECT_THROW(st.setParam(QStringLiteral("MISSING"), 1), Error);
    // The same name at another place in the next text.
    st.setSql(QStringLiteral("INSERT INTO T (TXT, ID, BIG) VALUES (:TXT, :ID, :ID)"));
    // ID was the first place in the insert before and is the second and third here. Positions kept
    // from an earlier text would put 8 into TXT.
    st.setParam(QStringLiteral("ID"), 8);
    st.setParam(QStringLiteral("TXT"), QStringLiteral("eight"));
    st.execute();
    st.setSql(QStringLiteral("SELECT TXT, BIG FROM T WHERE ID = 8"));
    st.execute();
    ASSERT_TRUE(st.fetch());
    EXPECT_EQ(st.text(0) + st.text(1), QStringLiteral("eight8"));

    // A block's variables are its own: only the "?" of its header are parameters.
    st.setSql(QStringLiteral("  execute block (A INTEGER = ?, B VARCHAR(10) = ?) AS\n"
                             "BEGIN INSERT INTO T (ID, TXT) VALUES (:A, :B); INSERT INTO T (ID) VALUES (:A + 1); END"));
    // The block is recognised in lower case and after leading blanks; otherwise :A and :B in its
    // body would be counted as well.
    EXPECT_EQ(st.paramCount(), 2);
    st.setParam(0, 20);
    st.setParam(1, QStringLiteral("block"));
    st.execute();
    st.setSql(QStringLiteral("SELECT COUNT(*), MAX(TXT) FROM T WHERE ID IN (20, 21)"));
    st.execute();
    ASSERT_TRUE(st.fetch());
    // The block stored the keys 20 and 21, and only 20 has a text. MAX passes over the NULL, so
    // the two columns join to "2block".
    EXPECT_EQ(st.text(0) + st.text(1), QStringLiteral("2block"));
}

TEST_F(FbLayer, ProcedureOutputsAndWin1252Files)
{
    att.executeImmediate(QStringLiteral(
        "CREATE PROCEDURE P_ADD (A INTEGER, B INTEGER) RETURNS (S INTEGER, T VARCHAR(10)) AS "
        "BEGIN S = A + B; T = 'ok'; END"));
    Transaction tr(att);
    tr.start();
    Statement st(tr);
    st.setSql(QStringLiteral("EXECUTE PROCEDURE P_ADD(:A, :B)"));
    st.setParam(QStringLiteral("A"), 40);
    st.setParam(QStringLiteral("B"), 2);
    st.execute();
    // The outputs of a procedure are fetched like a result of exactly one row.
    ASSERT_TRUE(st.fetch());
    EXPECT_EQ(st.value(QStringLiteral("S")).toInt(), 42);
    EXPECT_EQ(st.value(QStringLiteral("T")).toString(), QStringLiteral("ok"));
    EXPECT_FALSE(st.fetch());
    tr.commit();

    // Exchange files: WIN1252 as default and connection character set.
    QTemporaryDir dir;
    // Declared after the directory, so it is destroyed before the directory and its files are
    // removed.
    Attachment x;
    x.create({dir.path() + QStringLiteral("/x.fdb"), QStringLiteral("KELPO_ADMIN"), QString(), QStringLiteral("WIN1252"), 3},
             QStringLiteral("WIN1252"));
    x.executeImmediate(QStringLiteral("CREATE TABLE W (S VARCHAR(20))"));
    Transaction t2(x);
    t2.start();
    Statement w(t2);
    // The last four characters lie where WIN1252 differs from Latin-1, so a conversion through
    // Latin-1 would lose them.
    const QString s = QStringLiteral("Grüße €‚ŠŸ");
    w.setSql(QStringLiteral("INSERT INTO W VALUES (:S)"));
    w.setParam(QStringLiteral("S"), s);
    w.execute();
    w.setSql(QStringLiteral("SELECT S, OCTET_LENGTH(S) FROM W"));
    w.execute();
    ASSERT_TRUE(w.fetch());
    EXPECT_EQ(w.value(0).toString(), s);
    // The ten characters take ten bytes in WIN1252; in UTF-8 they would take 18.
    EXPECT_EQ(w.value(1).toInt(), s.size()) << "stored as one byte per character";
    t2.commit();
    x.drop();
}

} // namespace

namespace {

TEST_F(FbLayer, NumberTextHasNoExponentAndAllDigits)
{
    Transaction tr(att);
    tr.start();
    Statement st(tr);
    st.setSql(QStringLiteral("INSERT INTO T (ID, NUM) VALUES (:ID, :N)"));
    // Each would show a shortcut in the formatting: 0.00001 tends to come out as 1e-05, a third
    // needs 16 digits, and -2e20 is too large to go through a 64-bit integer.
    const std::pair<double, const char*> cases[] = {
        {0.00001, "0.00001"}, {1.0 / 3.0, "0.3333333333333333"}, {1234.5, "1234.5"}, {-2e20, "-200000000000000000000"}};
    int id = 0;
    for (const auto& c : cases) {
        st.setParam(QStringLiteral("ID"), ++id);
        st.setParam(QStringLiteral("N"), c.first);
        st.execute();
    }
    st.setSql(QStringLiteral("SELECT NUM FROM T ORDER BY ID"));
    st.execute();
    for (const auto& c : cases) {
        ASSERT_TRUE(st.fetch());
        EXPECT_EQ(st.text(0), QString::fromLatin1(c.second));
    }
}

// Dates, times and stamps as text: the same as Qt's "dd.MM.yyyy HH:mm:ss"
// of the read value, at the ends of the day and of the years a date holds.
TEST_F(FbLayer, StampTextIsTheFormattedValue)
{
    struct Case {
        const char* d;
        const char* tm;
        const char* ts;
        const char* text;   // of TS
    };
    // The fractions of .9999 show that seconds are cut and not rounded, which would carry into the
    // next day. The stamp of 1858-11-16 lies one day before the engine's day 0, so a negative day
    // goes with a time that still counts forward. Years before 1000 have no fixed text and are
    // compared with Qt's formatting alone.
    const Case cases[] = {
        {"2024-02-29", "00:00:00", "2024-02-29 00:00:00", "29.02.2024 00:00:00"},
        {"1899-12-30", "23:59:59.9999", "1899-12-30 23:59:59.9999", "30.12.1899 23:59:59"},
        {"1000-01-01", "12:05:09.5", "1000-01-01 07:08:09.0001", "01.01.1000 07:08:09"},
        {"9999-12-31", "09:00:00", "9999-12-31 23:59:59.9999", "31.12.9999 23:59:59"},
        {"0999-12-31", "00:00:00.0001", "0999-12-31 10:11:12", nullptr},
        {"0001-01-01", "01:02:03", "0001-01-01 00:00:00", nullptr},
        {"1858-11-17", "20:00:00", "1858-11-16 20:00:00", "16.11.1858 20:00:00"},
    };
    int id = 0;
    // Written as SQL literals and not bound, because a QTime holds milliseconds and could not
    // carry the four decimals.
    for (const Case& c : cases)
        att.executeImmediate(QStringLiteral("INSERT INTO T (ID, D, TM, TS) VALUES (%1, DATE '%2', TIME '%3', "
                                            "TIMESTAMP '%4')")
                                 .arg(++id)
                                 .arg(QLatin1String(c.d), QLatin1String(c.tm), QLatin1String(c.ts)));
    Transaction tr(att, Transaction::Mode::ReadOnly);
    tr.start();
    Statement st(tr);
    st.setSql(QStringLiteral("SELECT D, TM, TS FROM T ORDER BY ID"));
    st.execute();
    for (const Case& c : cases) {
        ASSERT_TRUE(st.fetch());
        EXPECT_EQ(st.text(0), st.value(0).toDate().toString(QStringLiteral("dd.MM.yyyy"))) << c.d;
        EXPECT_EQ(st.text(1), st.value(1).toTime().toString(QStringLiteral("HH:mm:ss"))) << c.tm;
        EXPECT_EQ(st.text(2), st.value(2).toDateTime().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"))) << c.ts;
        if (c.text)
            EXPECT_EQ(st.text(2), QString::fromLatin1(c.text)) << c.ts;
    }
}

} // namespace

namespace {

// A statement that keeps its prepared forms: a text set again comes back
// prepared with its parameters NULL, and a schema change is not held up by
// the forms it keeps.
TEST_F(FbLayer, KeptFormsComeBackAndGiveWayToSchemaChanges)
{
    att.executeImmediate(QStringLiteral("INSERT INTO T (ID, TXT) VALUES (1, 'eins')"));
    att.executeImmediate(QStringLiteral("CREATE TABLE U (ID INTEGER)"));
    Transaction tr(att, Transaction::Mode::ReadOnly);
    Statement st(tr);
    st.keepPrepared(4);
    // With ID NULL the second half is true and each row comes back, so the text gives a result
    // without the parameter being bound.
    const QString byId = QStringLiteral("SELECT TXT FROM T WHERE ID = :ID OR :ID IS NULL");
    const auto read = [&](const QString& sql, const QVariant& id) {
        tr.restart();
        st.setSql(sql);
        // Asked between setSql and execute, as only then does it tell whether the text came back
        // from the kept forms; execute prepares it in either case.
        const bool wasPrepared = st.prepared();
        // A null ID is not bound: the text on U has no such parameter, and setting an unknown name
        // throws.
        if (!id.isNull())
            st.setParam(QStringLiteral("ID"), id);
        st.execute();
        QStringList out;
        while (st.fetch())
            out << st.text(0);
        tr.commit();
        return std::make_pair(wasPrepared, out);
    };
    EXPECT_EQ(read(byId, 1), std::make_pair(false, QStringList{"eins"}));
    EXPECT_EQ(read(QStringLiteral("SELECT ID FROM U"), QVariant()), std::make_pair(false, QStringList{}));
    // Back without a prepare; the parameter bound before is NULL again.
    EXPECT_EQ(read(byId, QVariant()), std::make_pair(true, QStringList{"eins"}));
    EXPECT_EQ(read(QStringLiteral("SELECT ID FROM U"), QVariant()).first, true);

    // Dropping the table a kept form reads works, both ways a schema changes.
    att.executeImmediate(QStringLiteral("DROP TABLE U"));
    // The kept form of this text must not outlive its table: the same text that came back prepared
    // a moment ago now has to fail.
    EXPECT_THROW(read(QStringLiteral("SELECT ID FROM U"), QVariant()), Error);
    {
        Transaction ddl(att);
        ddl.start();
        Statement drop(ddl);
        drop.setSql(QStringLiteral("ALTER TABLE T DROP TXT"));
        drop.execute();
        // The engine carries out a schema change at commit, so a form still holding the table
        // would show here and not at execute.
        EXPECT_NO_THROW(ddl.commit());
    }
    EXPECT_THROW(read(byId, 1), Error);
    // A detach lets the kept forms go; after a new attach the text prepares anew.
    tr.rollback();
    // The read before threw ahead of its own commit, which is why the transaction is rolled back
    // before the detach.
    att.disconnect();
    att.connect();
    // The statement object lives on across the detach, but false shows that it starts without a
    // prepared form. TXT is gone by now, so the key is read.
    EXPECT_EQ(read(QStringLiteral("SELECT ID FROM T"), QVariant()), std::make_pair(false, QStringList{"1"}));
}

} // namespace
