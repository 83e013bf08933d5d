// Every text field of every page of the entry window refuses what its
// column cannot hold, by one table read from the schema: the limit of each
// field equals its column's length, and a column made longer changes the
// limit with it.
#include "controls/FieldCaption.h"
#include "core/ColumnLengths.h"
#include "entry/pages/EntryPage.h"
#include "entry/pages/RecordCycle.h"
#include "tests/support/DbTestHelpers.h"
#include "tests/support/FixtureSeries.h"
#include "tests/support/ProgramWriteGuard.h"
#include "tests/support/WindowFixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMap>
#include <QSet>
#include <gtest/gtest.h>

namespace {

class TextLimitsTest : public testsupport::WindowFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(WindowFixture::SetUp());
        ASSERT_NO_FATAL_FAILURE(copyDatabase());
        showWindow(1280, QSize(1280, 900));
        testsupport::storeFixtureSeries(2501071);
        ASSERT_NO_FATAL_FAILURE(openSeries(2501071));
    }
    void TearDown() override
    {
        window.reset();
        kelpo::ColumnLengths::forget();
        WindowFixture::TearDown();
    }

    // The text columns of the series and master tables by field number, as
    // the schema holds them: the shortest column carrying the number.
    static QMap<int, int> schemaLengths()
    {
        QMap<int, int> out;
        const QStringList rows = testsupport::queryRows(QStringLiteral(
            "SELECT TRIM(RF.RDB$FIELD_NAME) || '|' || F.RDB$CHARACTER_LENGTH FROM RDB$RELATION_FIELDS RF "
            "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
            "JOIN RDB$RELATIONS R ON R.RDB$RELATION_NAME = RF.RDB$RELATION_NAME "
            "WHERE F.RDB$FIELD_TYPE IN (14, 37) AND R.RDB$VIEW_BLR IS NULL "
            "AND (RF.RDB$FIELD_NAME STARTING WITH 'ST_' OR RF.RDB$FIELD_NAME STARTING WITH 'BAS_')"));
        for (const QString& row : rows) {
            const QStringList parts = row.section(QLatin1Char('|'), 0, 0).split(QLatin1Char('_'));
            bool ok = false;
            const int number = parts.value(1).toInt(&ok);
            const int length = row.section(QLatin1Char('|'), 1).toInt();
            if (ok && number > 0 && (!out.contains(number) || length < out[number]))
                out[number] = length;
        }
        return out;
    }
};

TEST_F(TextLimitsTest, EveryTextFieldsLimitIsItsColumnsLength)
{
    const QMap<int, int> columns = schemaLengths();
    ASSERT_FALSE(columns.isEmpty());
    QSet<QString> checked;
    for (kelpo::EntryPage* page : window->pages())
        for (QWidget* field : kelpo::textFieldsIn(page)) {
            const int number = kelpo::fieldNumberOf(field);
            if (!columns.contains(number))
                continue;
            SCOPED_TRACE(field->objectName().toStdString());
            EXPECT_EQ(kelpo::textLimit(field), columns[number]);
            // Typing and pasting are not cut below the column: a longer text
            // is refused by its message instead.
            if (auto* e = qobject_cast<QLineEdit*>(field))
                EXPECT_GE(e->maxLength(), columns[number]);
            checked << field->objectName();
        }
    for (const char* name : {"XE_1104", "XE_1106", "M_1090", "XE_0010", "M_0096_enm_rem", "XE_2005", "M_2050",
                             "CB_3007", "M_3017", "M_4090", "M_4170", "XE_5041", "M_5040", "M_5095", "M_5195",
                             "M_5832", "m_5895", "E_7016", "XE_8022", "M_8090"})
        EXPECT_TRUE(checked.contains(QLatin1String(name))) << name << " is no checked text field";
}

class ColumnLengthsTest : public testsupport::NdmDbTest {
protected:
    void TearDown() override
    {
        kelpo::ColumnLengths::forget();
        NdmDbTest::TearDown();
    }
};

// Read once per database: a column changed by a schema update gives the
// field its new limit when the table is read again (the next start).
TEST_F(ColumnLengthsTest, AChangedColumnChangesItsFieldsLimit)
{
    QLineEdit code;
    code.setObjectName(QStringLiteral("XE_5041"));
    EXPECT_EQ(kelpo::textLimit(&code), 40);
    testsupport::supportExecute(QStringLiteral("ALTER TABLE ST_5000 ALTER COLUMN ST_5041_ACTIVITY_CODE TYPE VARCHAR(60)"));
    EXPECT_EQ(kelpo::textLimit(&code), 40) << "read once";
    kelpo::ColumnLengths::forget();
    EXPECT_EQ(kelpo::textLimit(&code), 60);
}

} // namespace
