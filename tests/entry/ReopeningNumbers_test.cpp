// "Open again with my input" and the numbers of records: a list that a
// delete renumbers (the secondary sources of an activity) finds a record
// typed into where it is stored now, its own delete leaves the lists as
// stored, and a record of a list no delete renumbers is never found under
// another number.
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

// The delete of a secondary source stores the lists as they are after it:
// the next save has nothing to write, so a change elsewhere since refuses
// nothing; and the source shown next (number 3 before, 2 now), typed into
// after the delete, takes its input back at a reopening, its list stored
// as read since the delete.
TEST_F(ReopeningTest, ASourceDeletedHereLeavesTheListsStored)
{
    int mid = kMid;
    for (const bool typed : {false, true}) {
        SCOPED_TRACE(typed ? "typed into after the delete" : "saved after the delete");
        testsupport::storeFixtureSeries(++mid);
        testsupport::supportExecute(secondarySources(mid));
        ASSERT_NO_FATAL_FAILURE(choose(TTreeMaker::kMeasurement));
        ASSERT_NO_FATAL_FAILURE(openSeries(mid));
        ASSERT_NO_FATAL_FAILURE(choose(TTreeMaker::kSecondSources));
        QWidget* page = window->activePage();
        page->findChild<QToolButton*>(QStringLiteral("SB_Right_5100"))->click();
        auto* text = page->findChild<QPlainTextEdit*>(QStringLiteral("M_5195"));
        ASSERT_EQ(text->toPlainText(), QStringLiteral("Source 2"));
        msgs.clear();
        msgs.queueAnswer(0);   // Delete it
        window->SB_loeschen->click();
        ASSERT_EQ(storedSources(mid), (QStringList{"1|Source 1", "2|Source 3"})) << msgs.lastText().toStdString();
        ASSERT_EQ(text->toPlainText(), QStringLiteral("Source 3"));
        if (typed)
            typeText(text, QStringLiteral("Typed remark"));
        OpenSeries seen;
        seen.open(mid, 1, SeriesClaim::currentVersion(other, mid, 1));
        ASSERT_NO_FATAL_FAILURE(saveHeaderElsewhere(other, seen, QStringLiteral("Their campaign"), QString(), mid));
        msgs.clear();
        msgs.queueAnswer(0);   // Open again with my input
        ctrlS();
        if (!typed) {
            EXPECT_TRUE(msgs.shown.isEmpty()) << "nothing to write: " << msgs.lastText().toStdString();
            continue;
        }
        ASSERT_GE(msgs.shown.size(), 1);
        EXPECT_EQ(msgs.shown[0].buttons, (QStringList{"Open again with my input", "Not now"}));
        EXPECT_EQ(msgs.shown.size(), 1) << "nothing named: " << msgs.lastText().toStdString();
        EXPECT_EQ(text->toPlainText(), QStringLiteral("Typed remark"));
        msgs.clear();
        ctrlS();
        EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.lastText().toStdString();
        EXPECT_EQ(storedSources(mid), (QStringList{"1|Source 1", "2|Typed remark"}));
    }
}

// Activities keep their numbers at a delete: activity 2 deleted elsewhere
// and activity 3 changed there to hold what 2 held is not activity 2
// stored under another number. The box says it is not found, and its text
// is stored nowhere.
TEST_F(ReopeningTest, ARecordOfAListNoDeleteRenumbersIsNotFoundUnderAnotherNumber)
{
    // Activity 3, a copy of activity 2 (09:00 to 09:30) an hour later.
    {
        fb::Transaction tr(other);
        tr.start();
        fb::Statement read(tr);
        read.setSql(QStringLiteral("SELECT * FROM ST_5000 WHERE ST_5001_MID = %1 AND ST_5005_AID = 2").arg(kMid));
        read.execute();
        ASSERT_TRUE(read.fetch());
        QStringList names;
        QStringList params;
        QList<QVariant> values;
        for (int i = 0; i < read.columnCount(); ++i) {
            names << read.columnName(i);
            params << QStringLiteral(":P%1").arg(i);
            values << (read.isNull(i) ? QVariant() : read.value(i));
        }
        read.close();
        fb::Statement insert(tr);
        insert.setSql(QStringLiteral("INSERT INTO ST_5000 (%1) VALUES (%2)")
                          .arg(names.join(QLatin1Char(',')), params.join(QLatin1Char(','))));
        for (int i = 0; i < names.size(); ++i)
            insert.setParam(QStringLiteral("P%1").arg(i), names[i] == QLatin1String("ST_5005_AID") ? QVariant(3)
                                                                                                  : values[i]);
        insert.execute();
        fb::Statement later(tr);
        later.setSql(QStringLiteral("UPDATE ST_5000 SET ST_5025_AC_TIME_START = '2025-03-01 10:00:00', "
                                    "ST_5026_AC_TIME_STOP = '2025-03-01 10:30:00' WHERE ST_5001_MID = %1 AND "
                                    "ST_5005_AID = 3")
                         .arg(kMid));
        later.execute();
        tr.commit();
    }
    openSeries(kMid);
    ASSERT_NO_FATAL_FAILURE(choose(TTreeMaker::kActivities));
    QWidget* page = window->activePage();
    page->findChild<QToolButton*>(QStringLiteral("SB_Right_5000"))->click();
    ASSERT_EQ(page->findChild<QLabel*>(QStringLiteral("L_5005_lfdnr"))->text(), QStringLiteral("2"));
    typeText(page->findChild<QWidget*>(QStringLiteral("M_5040")), QStringLiteral("Typed text"));
    ASSERT_NO_FATAL_FAILURE(writeElsewhere(
        other, kMid,
        {QStringLiteral("DELETE FROM ST_5000 WHERE ST_5001_MID = %1 AND ST_5005_AID = 2"),
         QStringLiteral("UPDATE ST_5000 SET ST_5025_AC_TIME_START = '2025-03-01 09:00:00', ST_5026_AC_TIME_STOP = "
                        "'2025-03-01 09:30:00' WHERE ST_5001_MID = %1 AND ST_5005_AID = 3")}));
    msgs.clear();
    msgs.queueAnswer(0);   // Open again with my input
    ctrlS();
    ASSERT_EQ(msgs.shown.size(), 2) << msgs.lastText().toStdString();
    const QString box = msgs.shown[1].text;
    for (const char* n : {"Activity 2, not found as stored now", "\"Typed text\""})
        EXPECT_TRUE(box.contains(QLatin1String(n))) << n << ": " << box.toStdString();
    EXPECT_FALSE(box.contains(QLatin1String("stored now as number"))) << box.toStdString();
    msgs.clear();
    ctrlS();
    EXPECT_EQ(testsupport::queryRows(QStringLiteral("SELECT ST_5005_AID || '|' || COALESCE(ST_5040_AC_TEXT, '') "
                                                    "FROM ST_5000 WHERE ST_5001_MID = %1 ORDER BY 1")
                                         .arg(kMid)),
              (QStringList{"1|", "3|"}));
}

} // namespace
