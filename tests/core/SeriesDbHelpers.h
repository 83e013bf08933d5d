#pragma once
// Raw access for the data-class tests: put rows in place and look at what a
// save stored, outside the shared statements the classes use.
#include "core/NDM.h"
#include "platform/FbStatement.h"
#include "platform/Messenger.h"
#include "tests/support/DbTestHelpers.h"
#include "tests/support/ProgramWriteGuard.h"

#include <QDateTime>
#include <QVariantList>
#include <gtest/gtest.h>

namespace seriesdb {

// One statement with positional ("?") parameters, committed on its own.
inline void exec(const QString& sql, const QVariantList& params = {})
{
    testsupport::SupportWrites own;
    NDM->IBTransaction4.restart();
    fb::Statement st(NDM->IBTransaction4);
    st.setSql(sql);
    for (int i = 0; i < params.size(); ++i)
        st.setParam(i, params[i]);
    st.execute();
    NDM->IBTransaction4.commit();
}

// The first column of every row.
inline QVariantList column(const QString& sql, const QVariantList& params = {})
{
    NDM->IBTransaction4.restart();
    QVariantList values;
    {
        fb::Statement st(NDM->IBTransaction4);
        st.setSql(sql);
        for (int i = 0; i < params.size(); ++i)
            st.setParam(i, params[i]);
        st.execute();
        while (st.fetch())
            values << st.value(0);
    }
    NDM->IBTransaction4.commit();
    return values;
}

inline QVariant scalar(const QString& sql, const QVariantList& params = {})
{
    const QVariantList values = column(sql, params);
    return values.isEmpty() ? QVariant() : values.first();
}

inline int count(const QString& sql, const QVariantList& params = {})
{
    return scalar(sql, params).toInt();
}

// Makes every delete from `table` fail, so that a later step of an operation
// breaks after its earlier steps ran.
inline void refuseDeletesFrom(const QString& table)
{
    exec(QStringLiteral("CREATE EXCEPTION E_REFUSED 'refused by test'"));
    exec(QStringLiteral("CREATE TRIGGER T_REFUSE_%1 FOR %1 BEFORE DELETE AS BEGIN EXCEPTION E_REFUSED; END")
             .arg(table));
}

// Every table that holds rows of one series; the first column of each is
// the series id.
inline const QStringList kSeriesTables{"ST_0000", "ST_1000", "ST_2000", "ST_2500", "ST_3000", "ST_3100",
                                "ST_4000", "ST_4100", "ST_4500", "ST_5000", "ST_5100", "ST_5300",
                                "ST_5400", "ST_5800", "ST_7000", "ST_8000", "ST_9000", "ST_11000",
                                "ST_11100", "ST_14000", "ST_15000"};

// One row in `table`: `first` in its first column, 1 in every other column
// that may not be NULL.
inline void fillRow(const QString& table, const QVariant& first)
{
    const QVariantList cols = column(
        "SELECT TRIM(RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = ? "
        "AND (RDB$NULL_FLAG = 1 OR RDB$FIELD_POSITION = 0) ORDER BY RDB$FIELD_POSITION",
        {table});
    QStringList names, marks;
    QVariantList values;
    for (const QVariant& c : cols) {
        names << c.toString();
        marks << "?";
        values << (values.isEmpty() ? first : QVariant(1));
    }
    exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, names.join(", "), marks.join(", ")), values);
}

// The rows of `table` whose first column is `value`.
inline int firstColumnCount(const QString& table, const QVariant& value)
{
    const QString first = column("SELECT TRIM(RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS WHERE "
                                 "RDB$RELATION_NAME = ? AND RDB$FIELD_POSITION = 0",
                                 {table})
                              .value(0)
                              .toString();
    return count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(table, first), {value});
}

inline QDateTime at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s));
}

// A fresh database from the schema, connected to NDM, with error boxes caught.
class SeriesDbTest : public testsupport::NdmDbTest {
protected:
    bool shownDatabaseError() const
    {
        return !msgs.shown.isEmpty() && msgs.lastText().startsWith(QStringLiteral("database-error: \r\r"));
    }
};

} // namespace seriesdb
