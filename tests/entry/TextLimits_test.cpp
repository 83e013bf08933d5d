// Every text field of every page of the entry window refuses what its
// column cannot hold, by one table read from the schema: the limit of each
// field equals its column's length, and a column made longer changes the
// limit with it.
#include "core/ColumnLengths.h"
#include "entry/pages/EntryPage.h"
#include "entry/pages/RecordCycle.h"
#include "tests/support/DbTestHelpers.h"
#include "tests/support/FixtureSeries.h"
#include "tests/support/ProgramWriteGuard.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/WindowFixture.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QTest>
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
        session.mAnalytic = true;
        showWindow(1280, QSize(1280, 900));
        testsupport::storeFixtureSeries(2501071);
        testsupport::supportExecute(QStringLiteral(
            "INSERT INTO ST_9000 (ST_9001_MID, ST_9002_MPID, ST_9003_SID, ST_9004_VID, ST_9005_SORT, "
            "ST_9021_VDE_CODE) VALUES (2501071, 1, 1, 1, 10, 1012)"));
        ASSERT_NO_FATAL_FAILURE(openSeries(2501071));
    }
    void TearDown() override
    {
        window.reset();
        kelpo::ColumnLengths::forget();
        WindowFixture::TearDown();
    }

    // Every column of the series and master tables with the characters it
    // holds (0 for a column that holds no text), as the schema says.
    static QMap<QString, int> schemaColumns()
    {
        QMap<QString, int> out;
        const QStringList rows = testsupport::queryRows(QStringLiteral(
            "SELECT TRIM(RF.RDB$FIELD_NAME) || '|' || "
            "CASE WHEN F.RDB$FIELD_TYPE IN (14, 37) THEN F.RDB$CHARACTER_LENGTH ELSE 0 END "
            "FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
            "JOIN RDB$RELATIONS R ON R.RDB$RELATION_NAME = RF.RDB$RELATION_NAME "
            "WHERE R.RDB$VIEW_BLR IS NULL AND COALESCE(R.RDB$SYSTEM_FLAG, 0) = 0"));
        for (const QString& row : rows) {
            const QString column = row.section(QLatin1Char('|'), 0, 0);
            const int length = row.section(QLatin1Char('|'), 1).toInt();
            // A column name some tables share keeps its shortest text.
            if (!out.contains(column) || length < out[column])
                out[column] = length;
        }
        return out;
    }
};

// Every field a user types text into names the column it stores in its
// page's field list, and refuses what that column cannot hold: the limit is
// the column's length whatever the field's name or Tag says (a value's
// remark M_9019_n carries the Tag of another field).
TEST_F(TextLimitsTest, EveryTextFieldsLimitIsItsColumnsLength)
{
    const QMap<QString, int> columns = schemaColumns();
    ASSERT_FALSE(columns.isEmpty());
    // An analysis value shown, so that its panel's fields are there too.
    ASSERT_NO_FATAL_FAILURE(choose(TTreeMaker::kAnalysis));
    QSet<QString> checked;
    int fields = 0;
    for (kelpo::EntryPage* page : window->pages())
        for (QWidget* field : kelpo::textFieldsIn(page)) {
            ++fields;
            const QString column = kelpo::storedColumnOf(field);
            SCOPED_TRACE((page->objectName() + QLatin1Char('/') + field->objectName() + QLatin1Char(' ') + column)
                             .toStdString());
            if (kelpo::storesNoColumn(field))
                continue;
            if (!columns.contains(column)) {
                ADD_FAILURE() << "the field names the column it stores";
                continue;
            }
            EXPECT_EQ(kelpo::textLimit(field), columns[column]);
            // Typing and pasting are not cut below the column: a longer text
            // is refused by its message instead (an attachment's short name
            // keeps its own 20 characters).
            if (auto* e = qobject_cast<QLineEdit*>(field);
                e && columns[column] > 0 && column != QLatin1String("ST_2510_SHORT_NAME")) {
                EXPECT_GE(e->maxLength(), columns[column]);
            }
            checked << field->objectName();
        }
    EXPECT_GT(fields, 100);
    for (const char* name : {"XE_1104", "XE_1106", "M_1090", "XE_0010", "M_0096_enm_rem", "XE_2005", "M_2050",
                             "CB_3007", "M_3017", "M_4090", "M_4170", "XE_5041", "M_5040", "M_5095", "M_5195",
                             "M_5832", "m_5895", "E_7016", "XE_8022", "M_8090", "M_9019_1"})
        EXPECT_TRUE(checked.contains(QLatin1String(name))) << name << " is no checked text field";
}

// An over-long analysis remark (pasted) is refused naming its field, as
// every other text; the two remarks of the risk-management page are told
// apart by their tabs. Nothing is stored and the text stays.
TEST_F(TextLimitsTest, AnOverLongRemarkIsRefusedByItsCaption)
{
    struct Case {
        int node;
        const char* field;
        const char* caption;
        int length;
        const char* storedSql;
    };
    const Case cases[] = {
        {TTreeMaker::kAnalysis, "M_9019_1", "Remark on the analysis", 2000,
         "SELECT COUNT(*) FROM ST_9000 WHERE ST_9019_REM_ANA IS NOT NULL"},
        {TTreeMaker::kRmm, "M_4090", "Remark (Ventilation)", 0,
         "SELECT COUNT(*) FROM ST_4000 WHERE ST_4090_REM IS NOT NULL AND ST_4090_REM <> ''"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        ASSERT_NO_FATAL_FAILURE(choose(c.node));
        QWidget* page = window->PC_Eingabe->currentWidget();
        auto* memo = window->findChild<QPlainTextEdit*>(QLatin1String(c.field));
        ASSERT_NE(memo, nullptr);
        const int length = kelpo::textLimit(memo);
        ASSERT_GT(length, 0);
        if (c.length > 0) {
            EXPECT_EQ(length, c.length);
        }
        const QString text(length + 100, QLatin1Char('r'));
        QApplication::clipboard()->setText(text);
        memo->setFocus();
        QTest::keyClick(memo, Qt::Key_V, Qt::ControlModifier);
        ASSERT_EQ(memo->toPlainText(), text);
        msgs.clear();
        choose(TTreeMaker::kLocations);
        ASSERT_EQ(msgs.shown.size(), 1);
        EXPECT_EQ(msgs.shown[0].text,
                  kelpo::EntryPage::textTooLongMessage(QLatin1String(c.caption), length, length + 100));
        EXPECT_EQ(window->PC_Eingabe->currentWidget(), page) << "the page stays";
        EXPECT_EQ(memo->toPlainText(), text);
        EXPECT_EQ(testsupport::queryRows(QLatin1String(c.storedSql)), QStringList{"0"});
        memo->clear();
    }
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
    kelpo::nameColumn(&code, QStringLiteral("ST_5041_ACTIVITY_CODE"));
    EXPECT_EQ(kelpo::textLimit(&code), 40);
    testsupport::supportExecute(QStringLiteral("ALTER TABLE ST_5000 ALTER COLUMN ST_5041_ACTIVITY_CODE TYPE VARCHAR(60)"));
    EXPECT_EQ(kelpo::textLimit(&code), 40) << "read once";
    kelpo::ColumnLengths::forget();
    EXPECT_EQ(kelpo::textLimit(&code), 60);
}

} // namespace
