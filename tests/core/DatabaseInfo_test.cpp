/*
 * Checks what is read about the institute and its languages from a demo database, and that reading
 * the institute also stamps the program date. The steps of the one test build on each other: each
 * changes ZRINFO and reads it again with the same day, ending with the table dropped.
 */
#include "core/DatabaseInfo.h"

#include "core/NDM.h"
#include "tests/support/DbTestHelpers.h"

#include <gtest/gtest.h>

namespace {

using DatabaseInfoTest = testsupport::NdmDbTest;

// The demo institute, the program-date rule, no row, and a broken table.
TEST_F(DatabaseInfoTest, InstituteProgramDateAndLanguages)
{
    const QDate today = QDate::currentDate();
    const QString todayText = today.toString(QStringLiteral("dd.MM.yyyy"));
    NDM->IBDb1.executeImmediate(QStringLiteral("UPDATE ZRINFO SET ZRI_PROG_DAT = DATE '2001-02-03'"));
    // A row no institute joins shows whether the update ran.
    NDM->IBDb1.executeImmediate(QStringLiteral("INSERT INTO ZRINFO (ZRI_INSTITUTE, ZRI_PROG_DAT) VALUES (NULL, NULL)"));

    auto row = kelpo::DatabaseInfo::readInstitute(today);
    ASSERT_TRUE(row);
    EXPECT_TRUE(row->found);
    EXPECT_EQ(row->institute, 1);
    EXPECT_EQ(row->version, "1.0");
    EXPECT_FALSE(row->name.isEmpty());
    EXPECT_EQ(row->programDate, todayText);
    const QString progDates = QStringLiteral("SELECT ZRI_PROG_DAT FROM ZRINFO ORDER BY ZRI_INSTITUTE NULLS LAST");
    const QStringList updated = rows(progDates);
    // NULLS LAST puts the demo institute first and the added row second, so index 1 is the row
    // without an institute here and below.
    ASSERT_EQ(updated.size(), 2);
    EXPECT_EQ(updated[0], updated[1]) << "every row gets the date";

    // The same day again writes nothing.
    NDM->IBDb1.executeImmediate(QStringLiteral("UPDATE ZRINFO SET ZRI_PROG_DAT = NULL WHERE ZRI_INSTITUTE IS NULL"));
    // The institute's own row already holds today, so the null just set in the other row has to
    // survive this read.
    ASSERT_TRUE(kelpo::DatabaseInfo::readInstitute(today));
    EXPECT_EQ(rows(progDates).value(1), "<null>");

    const QList<kelpo::LanguageItem> languages = kelpo::DatabaseInfo::languages(1);
    ASSERT_EQ(languages.size(), 1);
    EXPECT_EQ(languages[0].code, 1);
    EXPECT_TRUE(msgs.shown.isEmpty());

    NDM->IBDb1.executeImmediate(QStringLiteral("DELETE FROM ZRINFO WHERE ZRI_INSTITUTE IS NOT NULL"));
    row = kelpo::DatabaseInfo::readInstitute(today);
    // A missing row still gives a result, marked as not found and with 9999 as the institute; only
    // a failed query gives none, as at the end.
    ASSERT_TRUE(row);
    EXPECT_FALSE(row->found);
    EXPECT_EQ(row->institute, 9999);

    // A table still in use by a prepared statement cannot be dropped.
    testsupport::disconnectNdm();
    testsupport::connectNdm(db.path());
    NDM->IBDb1.executeImmediate(QStringLiteral("DROP TABLE ZRINFO"));
    EXPECT_FALSE(kelpo::DatabaseInfo::readInstitute(today));
    ASSERT_EQ(msgs.shown.size(), 1);
    EXPECT_TRUE(msgs.shown[0].text.startsWith("Database Error: "));
}

} // namespace
