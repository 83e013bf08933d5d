// "Open again with my input" and the numbers of records: a list that a
// delete renumbers (the secondary sources of an activity) finds a record
// typed into where it is stored now.
#include "tests/entry/ReopeningFixture.h"

namespace {

using namespace reopening;

// Sources 1 to 3 of activity 1 of series `mid`, typed and remarked by
// their numbers.
QString secondarySources(int mid = kMid)
{
    return QStringLiteral("INSERT INTO ST_5100 (ST_5101_MID, ST_5105_AID, ST_5106_SEC_NO, ST_5161_SECSOURCE_TYPE, "
                          "ST_5195_REM) SELECT %1, 1, n, n, 'Source ' || n FROM (SELECT 1 AS n FROM RDB$DATABASE "
                          "UNION ALL SELECT 2 FROM RDB$DATABASE UNION ALL SELECT 3 FROM RDB$DATABASE)")
        .arg(mid);
}

QStringList storedSources(int mid = kMid)
{
    return testsupport::queryRows(QStringLiteral("SELECT ST_5106_SEC_NO || '|' || ST_5195_REM FROM ST_5100 WHERE "
                                                 "ST_5101_MID = %1 ORDER BY 1")
                                      .arg(mid));
}

// A delete elsewhere renumbered the secondary sources: the one typed into
// is stored under the number of the one deleted. The box says where it is
// stored now, found by what it holds, and names the input, which went
// nowhere.
TEST_F(ReopeningTest, ASourceRenumberedElsewhereIsFoundWhereItIsStored)
{
    testsupport::supportExecute(secondarySources());
    openSeries(kMid);
    ASSERT_NO_FATAL_FAILURE(choose(TTreeMaker::kSecondSources));
    QWidget* page = window->activePage();
    for (int i = 0; i < 2; ++i)
        page->findChild<QToolButton*>(QStringLiteral("SB_Right_5100"))->click();
    auto* remark = page->findChild<QPlainTextEdit*>(QStringLiteral("M_5195"));
    ASSERT_NE(remark, nullptr);
    ASSERT_EQ(remark->toPlainText(), QStringLiteral("Source 3"));
    typeText(remark, QStringLiteral("Typed remark"));
    ASSERT_NO_FATAL_FAILURE(writeElsewhere(
        other, kMid,
        {QStringLiteral("DELETE FROM ST_5100 WHERE ST_5101_MID = %1 AND ST_5105_AID = 1 AND ST_5106_SEC_NO = 2"),
         QStringLiteral("UPDATE ST_5100 SET ST_5106_SEC_NO = 2 WHERE ST_5101_MID = %1 AND ST_5105_AID = 1 AND "
                        "ST_5106_SEC_NO = 3")}));
    msgs.clear();
    msgs.queueAnswer(0);   // Open again with my input
    ctrlS();
    ASSERT_EQ(msgs.shown.size(), 2) << msgs.lastText().toStdString();
    const QString box = msgs.shown[1].text;
    for (const char* n : {"Secondary source 3", ", stored now as number 2", "\"Typed remark\""})
        EXPECT_TRUE(box.contains(QLatin1String(n))) << n << ": " << box.toStdString();
    EXPECT_FALSE(box.contains(QLatin1String("not found"))) << box.toStdString();
    EXPECT_EQ(storedSources(), (QStringList{"1|Source 1", "2|Source 3"}));
}

} // namespace
