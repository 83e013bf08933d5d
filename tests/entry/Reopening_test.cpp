// "Open again with my input": a save refused because the series changed
// elsewhere opens the stored series afresh on every page and puts the typed
// input back only into the record it was typed into, a record that is
// provably the one read; everything else is named with its text and stored
// nowhere. The other workstation is a second attachment that writes under
// the series claim, as the entry window does. (Every record page by every
// case and way of saving: ReopeningRecordPages*_test.)
#include "tests/entry/ReopeningFixture.h"

namespace {

using namespace reopening;

// A save refused because the series changed elsewhere offers to open it
// again: the typed internal reference is put back, the campaign the other
// program changed too shows its value and is named, and the next save
// stores the reference over the other program's save. (A header whose
// untyped fields changed elsewhere takes nothing back: the table below.)
TEST_F(ReopeningTest, ARefusedSaveOpensTheSeriesAgainWithTheTypedInput)
{
    openSeries(kMid);
    kelpo::SeriesPage& p = seriesPage();
    typeInto(*window, p.XE_0010, QStringLiteral("REF-TYPED"));
    typeInto(*window, p.XE_0040, QStringLiteral("Typed campaign"));
    ASSERT_NO_FATAL_FAILURE(saveHeaderElsewhere(other, readElsewhere(), QStringLiteral("Their campaign"), QString()));
    const QStringList theirs = storedHeader();
    msgs.clear();
    msgs.queueAnswer(0);   // Open again with my input
    QTest::keyClick(p.XE_0040, Qt::Key_S, Qt::ControlModifier);

    ASSERT_EQ(msgs.shown.size(), 2) << msgs.lastText().toStdString();
    EXPECT_TRUE(msgs.shown[0].text.contains(QStringLiteral("changed elsewhere"))) << msgs.shown[0].text.toStdString();
    EXPECT_EQ(msgs.shown[0].buttons, (QStringList{"Open again with my input", "Not now"}));
    EXPECT_EQ(storedHeader(), theirs) << "nothing was saved";
    EXPECT_EQ(p.XE_0010->text(), QStringLiteral("REF-TYPED")) << "put back";
    EXPECT_EQ(p.XE_0040->text(), QStringLiteral("Their campaign")) << "changed elsewhere: the stored value";
    EXPECT_EQ(p.M_0096_enm_rem->toPlainText(), QString());
    const QString named = msgs.shown[1].text;
    EXPECT_TRUE(named.contains(QStringLiteral("\"%1\" on page \"%2\" (typed: \"Typed campaign\")")
                                   .arg(kelpo::EntryPage::fieldCaption(p.XE_0040),
                                        kelpo::panelCaption(TTreeMaker::caption(TTreeMaker::kMeasurement)).trimmed())))
        << named.toStdString();
    EXPECT_FALSE(named.contains(kelpo::EntryPage::fieldCaption(p.XE_0010))) << named.toStdString();

    msgs.clear();
    QTest::keyClick(p.XE_0010, Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.lastText().toStdString();
    EXPECT_EQ(storedHeader(), QStringList{"REF-TYPED|Their campaign|<null>"});
}

// The refusal declined, the series opened as the message says (a double
// click on its overview line): the question comes first and names what is
// lost; Cancel keeps it, and opening with the input puts it back. Another
// series is opened only after the question, and then without the input.
TEST_F(ReopeningTest, OpeningASeriesOverUnsavedInputAsksFirst)
{
    constexpr int kOther = 2501003;
    testsupport::storeFixtureSeries(kOther);
    openSeries(kMid);
    kelpo::SeriesPage& p = seriesPage();
    typeInto(*window, p.XE_0010, QStringLiteral("REF-TYPED"));
    // Saved elsewhere as it was read: the header is still the one typed into.
    ASSERT_NO_FATAL_FAILURE(saveHeaderElsewhere(other, readElsewhere(), QString(), QString()));
    msgs.clear();
    msgs.queueAnswer(1);   // Not now
    QTest::keyClick(p.XE_0010, Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(msgs.shown.size(), 1);
    EXPECT_EQ(p.XE_0010->text(), QStringLiteral("REF-TYPED"));

    auto doubleClick = [&](int mid) {
        p.fill_ASG_0000();
        for (int r = 1; r < p.ASG_0000->RowCount(); ++r)
            if (p.ASG_0000->Cells(0, r).trimmed() == QString::number(mid))
                p.ASG_0000->setRow(r);
        ASSERT_EQ(p.ASG_0000->Cells(0, p.ASG_0000->Row()).trimmed(), QString::number(mid));
        emit p.ASG_0000->OnDblClick();
    };
    const QString reference = QLatin1Char('"') + kelpo::EntryPage::fieldCaption(p.XE_0010) + QLatin1Char('"');
    struct Case {
        const char* what;
        int mid;
        int answer;
        QStringList buttons;
        QString shownAfter;
    };
    const std::vector<Case> cases{
        {"another series, cancelled", kOther, 0, {"Cancel", "Open and lose the input"}, "REF-TYPED"},
        {"the same series, cancelled", kMid, 2, {"Open with my input", "Open without my input", "Cancel"},
         "REF-TYPED"},
        {"the same series with the input", kMid, 0, {"Open with my input", "Open without my input", "Cancel"},
         "REF-TYPED"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        msgs.clear();
        msgs.queueAnswer(c.answer);
        ASSERT_NO_FATAL_FAILURE(doubleClick(c.mid));
        ASSERT_GE(msgs.shown.size(), 1);
        EXPECT_EQ(msgs.shown[0].buttons, c.buttons);
        EXPECT_TRUE(msgs.shown[0].text.contains(reference)) << msgs.shown[0].text.toStdString();
        EXPECT_EQ(window->series.messserieNr, QString::number(kMid));
        EXPECT_EQ(p.XE_0010->text(), c.shownAfter);
    }
    // Saved now, over the other program's save.
    msgs.clear();
    QTest::keyClick(p.XE_0010, Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.lastText().toStdString();
    EXPECT_EQ(storedHeader(), QStringList{"REF-TYPED|<null>|<null>"});

    // Typed again, then another series opened: asked, and the input is gone.
    typeInto(*window, p.XE_0010, QStringLiteral("REF-LOST"));
    msgs.clear();
    msgs.queueAnswer(1);
    ASSERT_NO_FATAL_FAILURE(doubleClick(kOther));
    ASSERT_EQ(msgs.shown.size(), 1);
    EXPECT_EQ(msgs.shown[0].buttons, (QStringList{"Cancel", "Open and lose the input"}));
    EXPECT_EQ(window->series.messserieNr, QString::number(kOther));
    EXPECT_NE(p.XE_0010->text(), QStringLiteral("REF-LOST"));
    EXPECT_EQ(storedHeader(), QStringList{"REF-TYPED|<null>|<null>"});
}


// Input typed into the records of a page goes back into the record it was
// typed into, found by its key, never by its position: a record deleted or
// changed elsewhere takes nothing, and what did not go back is named with
// its text. Through the window, with the other program's claimed writes.
TEST_F(ReopeningTest, ReopenedActivitiesTakeTheirInputByRecordKeyOnly)
{
    struct Case {
        const char* what;
        bool second;                  // "Typed two" into activity 2 as well
        QStringList elsewhere;
        QStringList stored;           // after the reopening and a save
        QStringList named;            // in the box after the reopening
    };
    const QString remove = QStringLiteral("DELETE FROM ST_5000 WHERE ST_5001_MID = %1 AND ST_5005_AID = %2");
    const std::vector<Case> cases{
        {"activity 1 deleted elsewhere", false, {remove.arg(QStringLiteral("%1"), QStringLiteral("1"))}, {"2|"},
         {"page \"Activities\", Activity 1, not found as stored now", "\"Typed for activity 1\""}},
        {"a worker saved elsewhere, two records typed", true,
         {QStringLiteral("UPDATE ST_8000 SET ST_8021_JOBNAME = 'Theirs' WHERE ST_8001_MID = %1 AND ST_8008_WID = 1")},
         {"1|Typed for activity 1", "2|Typed two"}, {}},
        {"activity 2 changed elsewhere", true,
         {QStringLiteral("UPDATE ST_5000 SET ST_5040_AC_TEXT = 'Their text' WHERE ST_5001_MID = %1 AND "
                         "ST_5005_AID = 2")},
         {"1|Typed for activity 1", "2|Their text"},
         {"page \"Activities\", Activity 2, changed elsewhere since it was read here (\"Description\")",
          "\"Typed two\""}},
        {"activity 2 deleted elsewhere", true, {remove.arg(QStringLiteral("%1"), QStringLiteral("2"))},
         {"1|Typed for activity 1"}, {"page \"Activities\", Activity 2, not found as stored now", "\"Typed two\""}},
    };
    int mid = kMid + 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ++mid;
        testsupport::storeFixtureSeries(mid);
        ASSERT_NO_FATAL_FAILURE(openSeries(mid));
        ASSERT_NO_FATAL_FAILURE(choose(TTreeMaker::kActivities));
        auto* text = window->TS_5000->findChild<QPlainTextEdit*>(QStringLiteral("M_5040"));
        auto* number = window->TS_5000->findChild<QLabel*>(QStringLiteral("L_5005_lfdnr"));
        ASSERT_EQ(number->text(), QStringLiteral("1"));
        typeText(text, QStringLiteral("Typed for activity 1"));
        if (c.second) {
            window->TS_5000->findChild<QToolButton*>(QStringLiteral("SB_Right_5000"))->click();
            ASSERT_EQ(number->text(), QStringLiteral("2"));
            typeText(text, QStringLiteral("Typed two"));
            window->TS_5000->findChild<QToolButton*>(QStringLiteral("SB_Left_5000"))->click();
            ASSERT_EQ(number->text(), QStringLiteral("1"));
        }
        ASSERT_NO_FATAL_FAILURE(writeElsewhere(other, mid, c.elsewhere));
        msgs.clear();
        msgs.queueAnswer(0);   // Open again with my input
        QTest::keyClick(text, Qt::Key_S, Qt::ControlModifier);
        ASSERT_GE(msgs.shown.size(), 1);
        EXPECT_EQ(msgs.shown[0].buttons, (QStringList{"Open again with my input", "Not now"}));
        ASSERT_EQ(msgs.shown.size(), c.named.isEmpty() ? 1 : 2) << msgs.lastText().toStdString();
        for (const QString& n : c.named)
            EXPECT_TRUE(msgs.shown[1].text.contains(n)) << msgs.shown[1].text.toStdString();
        if (c.named.isEmpty() || !c.named.front().startsWith(QStringLiteral("page \"Activities\", Activity 1")))
            EXPECT_EQ(text->toPlainText(), QStringLiteral("Typed for activity 1")) << "shown record 1 took it back";
        else
            EXPECT_EQ(text->toPlainText(), QString()) << "activity 2, shown first now, takes nothing";

        msgs.clear();
        QTest::keyClick(text, Qt::Key_S, Qt::ControlModifier);
        EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.lastText().toStdString();
        EXPECT_EQ(testsupport::queryRows(QStringLiteral("SELECT ST_5005_AID || '|' || COALESCE(ST_5040_AC_TEXT, '') "
                                                        "FROM ST_5000 WHERE ST_5001_MID = %1 ORDER BY 1")
                                             .arg(mid)),
                  c.stored);
    }
}

// A series of a header and one activity: the other workstation's save of
// the activity writes the header's change date too, so that no row read is
// stored still as the engine wrote it. The header holds what was read in
// every other column: it is the one read, and the remark typed into it goes
// back and is stored. The series deleted there and entered again under its
// number takes nothing, and the box says it was stored anew.
TEST_F(ReopeningTest, TheHeaderOfASmallSeriesTakesItsInputBackAfterAChangeOfItsActivity)
{
    const QString header = QStringLiteral("INSERT INTO ST_0000 (ST_0001_MEASUREID, ST_0002_INSTITUTEID, ST_0003_USERID, "
                                          "ST_0025_STATUS_WORK, ST_0042_DATE_BEGIN, ST_0005_INPUTDATE) VALUES (%1, 1, "
                                          "1, '10', '2025-03-01', %2)");
    const QString activity = QStringLiteral("INSERT INTO ST_5000 (ST_5001_MID, ST_5005_AID, ST_5025_AC_TIME_START, "
                                            "ST_5026_AC_TIME_STOP) VALUES (%1, 1, '2025-03-01 08:00:00', "
                                            "'2025-03-01 09:00:00')");
    const QString theirRemark = QStringLiteral("UPDATE ST_5000 SET ST_5095_REM = 'Theirs' WHERE ST_5001_MID = %1");
    enum class Way { Claimed, Anew };
    struct Case {
        const char* what;
        Way way;
        QString stored;   // header remark | activity remark, after the next save
        QStringList named;
    };
    const QString page = QStringLiteral("page \"%1\"")
                             .arg(kelpo::panelCaption(TTreeMaker::caption(TTreeMaker::kMeasurement)).trimmed());
    const QString remark = QLatin1Char('"') + kelpo::EntryPage::fieldCaption(seriesPage().M_0096_enm_rem) +
                           QLatin1Char('"');
    const std::vector<Case> cases{
        {"the activity's remark changed", Way::Claimed, "Typed remark|Theirs", {}},
        {"the series deleted and entered again under its number", Way::Anew, "|",
         {"deleted elsewhere and stored anew under its number", page + ": " + remark + " \"Typed remark\""}},
    };
    int mid = kMid + 40;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ++mid;
        testsupport::supportExecute(header.arg(mid).arg(QStringLiteral("NULL")));
        testsupport::supportExecute(activity.arg(mid));
        ASSERT_NO_FATAL_FAILURE(choose(TTreeMaker::kMeasurement));
        ASSERT_NO_FATAL_FAILURE(openSeries(mid));
        kelpo::SeriesPage& p = seriesPage();
        typeText(p.M_0096_enm_rem, QStringLiteral("Typed remark"));
        switch (c.way) {
        case Way::Claimed:
            ASSERT_NO_FATAL_FAILURE(writeElsewhere(other, mid, {theirRemark}));
            break;
        case Way::Anew: {
            fb::Transaction tr(other);
            tr.start();
            for (const QString& sql : {QStringLiteral("DELETE FROM ST_5000 WHERE ST_5001_MID = %1"),
                                       QStringLiteral("DELETE FROM ST_0000 WHERE ST_0001_MEASUREID = %1"),
                                       header.arg(QStringLiteral("%1"), QStringLiteral("'2025-03-02'")), activity}) {
                fb::Statement st(tr);
                st.setSql(sql.arg(mid));
                st.execute();
            }
            tr.commit();
            break;
        }
        }
        msgs.clear();
        msgs.queueAnswer(0);   // Open again with my input
        ctrlS();
        ASSERT_GE(msgs.shown.size(), 1);
        EXPECT_EQ(msgs.shown[0].buttons, (QStringList{"Open again with my input", "Not now"}));
        ASSERT_EQ(msgs.shown.size(), c.named.isEmpty() ? 1 : 2) << msgs.lastText().toStdString();
        for (const QString& n : c.named)
            EXPECT_TRUE(msgs.shown[1].text.contains(n)) << n.toStdString() << ": " << msgs.shown[1].text.toStdString();
        if (c.way == Way::Claimed)
            EXPECT_EQ(p.M_0096_enm_rem->toPlainText(), QStringLiteral("Typed remark"));

        msgs.clear();
        ctrlS();
        EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.lastText().toStdString();
        EXPECT_EQ(testsupport::queryRows(QStringLiteral("SELECT COALESCE(ST_0096_ENM_REM, '') || '|' || "
                                                        "COALESCE(ST_5095_REM, '') FROM ST_0000 JOIN ST_5000 ON "
                                                        "ST_5001_MID = ST_0001_MEASUREID WHERE ST_0001_MEASUREID = %1")
                                             .arg(mid)),
                  QStringList{c.stored});
    }
}
// The samples page keeps a sample's times outside its field table: they
// go back through the sample's own commit, into the sample they were typed
// into; the input of a sample deleted elsewhere is named and stored nowhere.
TEST_F(ReopeningTest, ReopenedSamplesTakeTheirInputByRecordKeyOnly)
{
    // Complete samples: a date and a device each.
    testsupport::supportExecute(
        QStringLiteral("UPDATE ST_3000 SET ST_3006_MEASDATE = '2025-03-01', ST_3004_DID = (SELECT MIN(ST_0802_DID) "
                       "FROM ST_0800 WHERE ST_0801_IID = 1) WHERE ST_3001_MID = %1")
            .arg(kMid));
    openSeries(kMid);
    ASSERT_NO_FATAL_FAILURE(choose(TTreeMaker::kSamples));
    kelpo::EntryPage* page = window->TS_3000;
    auto* number = page->findChild<QLabel*>(QStringLiteral("L_3003_lfdnr"));
    auto* original = page->findChild<QLineEdit*>(QStringLiteral("E_3012"));
    auto* start = page->findChild<kelpo::TTimeEdit*>(QStringLiteral("TE_3014"));
    ASSERT_EQ(number->text(), QStringLiteral("1"));
    typeText(original, QStringLiteral("Typed 1"));
    page->findChild<QToolButton*>(QStringLiteral("SB_Right_3000"))->click();
    ASSERT_EQ(number->text(), QStringLiteral("2")) << msgs.lastText().toStdString();
    typeText(original, QStringLiteral("Typed 2"));
    start->setZeit(kelpo::fromQTime(QTime(8, 30)));
    page->findChild<QToolButton*>(QStringLiteral("SB_Left_3000"))->click();
    ASSERT_EQ(number->text(), QStringLiteral("1"));
    ASSERT_NO_FATAL_FAILURE(writeElsewhere(
        other, kMid, {QStringLiteral("DELETE FROM ST_3000 WHERE ST_3001_MID = %1 AND ST_3003_SID = 1")}));

    msgs.clear();
    msgs.queueAnswer(0);   // Open again with my input
    QTest::keyClick(original, Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(msgs.shown.size(), 2) << msgs.lastText().toStdString();
    const QString named = msgs.shown[1].text;
    for (const char* n : {"page \"Samples\", Sample 1, not found as stored now", "\"Typed 1\""})
        EXPECT_TRUE(named.contains(QLatin1String(n))) << n << ": " << named.toStdString();
    EXPECT_FALSE(named.contains(QLatin1String("Typed 2"))) << named.toStdString();
    EXPECT_EQ(original->text(), QStringLiteral("Typed 2")) << "sample 2, shown first now, took its own input";

    msgs.clear();
    QTest::keyClick(original, Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.lastText().toStdString();
    EXPECT_EQ(testsupport::queryRows(QStringLiteral("SELECT ST_3003_SID || '|' || COALESCE(ST_3012_ORGSAMPNO, '') || "
                                                    "'|' || ST_3014_SAMP_START FROM ST_3000 WHERE ST_3001_MID = %1")
                                         .arg(kMid)),
              QStringList{"2|Typed 2|2025-03-01 08:30:00.0000"});
}

// A value derived from others is computed from what the page shows after
// the reopening: sample 2's stop typed (its sampling time follows), the
// other workstation changed sample 1; the stop goes back, the sampling time
// shows the typed stop's duration, and the next save stores that.
TEST_F(ReopeningTest, ASamplingTimeFollowsTheStopPutBack)
{
    testsupport::supportExecute(
        QStringLiteral("UPDATE ST_3000 SET ST_3006_MEASDATE = '2025-03-01', ST_3004_DID = (SELECT MIN(ST_0802_DID) "
                       "FROM ST_0800 WHERE ST_0801_IID = 1) WHERE ST_3001_MID = %1")
            .arg(kMid));
    openSeries(kMid);
    // Leaving a box is a focus change inside the active window.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get(), 60000));
    ASSERT_NO_FATAL_FAILURE(choose(TTreeMaker::kSamples));
    kelpo::EntryPage* page = window->TS_3000;
    page->findChild<QToolButton*>(QStringLiteral("SB_Right_3000"))->click();
    ASSERT_EQ(page->findChild<QLabel*>(QStringLiteral("L_3003_lfdnr"))->text(), QStringLiteral("2"));
    auto* stop = page->findChild<kelpo::TTimeEdit*>(QStringLiteral("TE_3015"));
    auto* samplingTime = page->findChild<QLineEdit*>(QStringLiteral("E_3016"));
    QTest::mouseClick(stop->edstunde(), Qt::LeftButton);
    QTest::keyClick(stop->edstunde(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(stop->edstunde(), QStringLiteral("12"));
    auto* remark = page->findChild<QPlainTextEdit*>(QStringLiteral("M_3017"));
    QTest::mouseClick(remark->viewport(), Qt::LeftButton);
    ASSERT_TRUE(samplingTime->text().startsWith(QStringLiteral("04:00"))) << samplingTime->text().toStdString();
    ASSERT_NO_FATAL_FAILURE(writeElsewhere(
        other, kMid,
        {QStringLiteral("UPDATE ST_3000 SET ST_3017_REM = 'Theirs' WHERE ST_3001_MID = %1 AND ST_3003_SID = 1")}));

    msgs.clear();
    msgs.queueAnswer(0);   // Open again with my input
    ctrlS();
    ASSERT_EQ(msgs.shown.size(), 1) << msgs.lastText().toStdString();
    ASSERT_EQ(page->findChild<QLabel*>(QStringLiteral("L_3003_lfdnr"))->text(), QStringLiteral("2"));
    EXPECT_EQ(kelpo::toQTime(stop->Zeit()), QTime(12, 0));
    EXPECT_TRUE(samplingTime->text().startsWith(QStringLiteral("04:00"))) << samplingTime->text().toStdString();

    msgs.clear();
    ctrlS();
    EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.lastText().toStdString();
    EXPECT_EQ(testsupport::queryRows(QStringLiteral("SELECT ST_3003_SID || '|' || ST_3015_SAMP_STOP || '|' || "
                                                    "COALESCE(ST_3016_SAMPTIME, '') || '|' || COALESCE(ST_3017_REM, "
                                                    "'') FROM ST_3000 WHERE ST_3001_MID = %1 ORDER BY 1")
                                         .arg(kMid)),
              (QStringList{"1|2025-03-01 10:00:00.0000||Theirs", "2|2025-03-01 12:00:00.0000|1899-12-30 04:00:00.0000|"}));
}

// A new product typed here while the other program stored one under the
// same product id: the reopening never puts the typed product into the
// stored one; it names it with its texts, and nothing of it is stored.
TEST_F(ReopeningTest, ANewProductTypedOnBothWorkstationsIsNamedWithItsText)
{
    openSeries(kMid);
    ASSERT_NO_FATAL_FAILURE(choose(TTreeMaker::kMaterials));
    auto& page = *qobject_cast<kelpo::MaterialsPage*>(window->TS_7000);
    page.findChild<QToolButton*>(QStringLiteral("SB_7000_New_Material"))->click();
    typeText(page.E_7016, QStringLiteral("My product"));
    typeText(page.findChild<QLineEdit*>(QStringLiteral("E_7017")), QStringLiteral("My trade"));
    // A choice is named by the text it shows.
    auto* secrecy = page.findChild<QComboBox*>(QStringLiteral("CB_7050"));
    ASSERT_NE(secrecy, nullptr);
    ASSERT_GE(secrecy->count(), 2);
    secrecy->setCurrentIndex(1);
    const QString secrecyText = secrecy->currentText();
    const qint64 id = window->series.liste_Materials.back()->mST_7007_PRODUCTID;
    const int run = window->series.liste_Materials.back()->mST_7005_RUNMAT;
    ASSERT_NO_FATAL_FAILURE(writeElsewhere(
        other, kMid,
        {QStringLiteral("INSERT INTO ST_7000 (ST_7001_MID, ST_7002_MATRUN, ST_7004_IIDUSER, ST_7005_RUNMAT, "
                        "ST_7007_PRODUCTID, ST_7011_INGREDIENT, ST_7016_PRODNAME) VALUES (%1, 3, 1, %2, %3, 0, "
                        "'Their product')")
             .arg(QStringLiteral("%1"), QString::number(run), QString::number(id))}));
    msgs.clear();
    msgs.queueAnswer(0);   // Open again with my input
    QTest::keyClick(page.E_7016, Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(msgs.shown.size(), 2) << msgs.lastText().toStdString();
    const QString named = msgs.shown[1].text;
    for (const QString& n : {QStringLiteral("page \"Materials\", new product 3 (My product)"), QStringLiteral("\"My product\""),
                             QStringLiteral("\"My trade\""), QLatin1Char('"') + secrecyText + QLatin1Char('"')})
        EXPECT_TRUE(named.contains(n)) << n.toStdString() << ": " << named.toStdString();

    msgs.clear();
    QTest::keyClick(page.E_7016, Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.lastText().toStdString();
    EXPECT_EQ(testsupport::queryRows(QStringLiteral("SELECT ST_7007_PRODUCTID || '|' || ST_7016_PRODNAME || '|' || "
                                                    "COALESCE(ST_7017_TRADEDNAME, '') FROM ST_7000 WHERE "
                                                    "ST_7001_MID = %1 ORDER BY ST_7002_MATRUN")
                                         .arg(kMid)),
              (QStringList{"1000001|Paint|", "1000002|Glue|", QString::number(id) + "|Their product|"}));
}

// Input left on a page after a declined reopening, the series opened again
// from its overview "with my input": the page that is not shown reads its
// records anew when it is opened, so its input is named with its text.
TEST_F(ReopeningTest, OpeningWithTheInputNamesTheInputOfAPageNotShown)
{
    openSeries(kMid);
    ASSERT_NO_FATAL_FAILURE(choose(TTreeMaker::kActivities));
    auto* text = window->TS_5000->findChild<QPlainTextEdit*>(QStringLiteral("M_5040"));
    typeText(text, QStringLiteral("Typed for activity 1"));
    window->TS_5000->findChild<QToolButton*>(QStringLiteral("SB_Right_5000"))->click();
    typeText(text, QStringLiteral("Typed two"));
    ASSERT_NO_FATAL_FAILURE(writeElsewhere(
        other, kMid, {QStringLiteral("DELETE FROM ST_5000 WHERE ST_5001_MID = %1 AND ST_5005_AID = 1")}));
    msgs.clear();
    msgs.queueAnswer(1);   // Not now: the navigation goes on
    ASSERT_NO_FATAL_FAILURE(choose(TTreeMaker::kMeasurement));
    ASSERT_EQ(window->activePage(), window->TS_0000);

    kelpo::SeriesPage& p = seriesPage();
    p.fill_ASG_0000();
    for (int r = 1; r < p.ASG_0000->RowCount(); ++r)
        if (p.ASG_0000->Cells(0, r).trimmed() == QString::number(kMid))
            p.ASG_0000->setRow(r);
    msgs.clear();
    msgs.queueAnswer(0);   // Open with my input
    emit p.ASG_0000->OnDblClick();
    ASSERT_EQ(msgs.shown.size(), 2) << msgs.lastText().toStdString();
    EXPECT_EQ(msgs.shown[0].buttons, (QStringList{"Open with my input", "Open without my input", "Cancel"}));
    EXPECT_TRUE(msgs.shown[0].text.contains(kelpo::EntryPage::fieldCaption(text))) << msgs.shown[0].text.toStdString();
    const QString named = msgs.shown[1].text;
    for (const char* n : {"page \"Activities\", Activity 1, not found as stored now", "\"Typed for activity 1\"",
                          "page \"Activities\", Activity 2:", "\"Typed two\""})
        EXPECT_TRUE(named.contains(QLatin1String(n))) << n << ": " << named.toStdString();

    ASSERT_NO_FATAL_FAILURE(choose(TTreeMaker::kActivities));
    msgs.clear();
    QTest::keyClick(text, Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.lastText().toStdString();
    EXPECT_EQ(testsupport::queryRows(QStringLiteral("SELECT ST_5005_AID || '|' || COALESCE(ST_5040_AC_TEXT, '') "
                                                    "FROM ST_5000 WHERE ST_5001_MID = %1 ORDER BY 1")
                                         .arg(kMid)),
              QStringList{"2|"});
}

// A record deleted elsewhere and a new one stored under its key that
// differs from the one read only in a field typed here is another record:
// none of the input goes into it, not even the fields it holds as read. The
// box names the record by what the page showed, every text typed, and
// nothing the page computed (an activity's duration); a worker (whose row a
// save updates in place) is said stored anew, a record changed elsewhere
// names the field that differs. The page shows the record typed into.
TEST_F(ReopeningTest, ANewRecordThatDiffersOnlyInATypedFieldTakesNothing)
{
    struct Case {
        const char* what;
        int tag;
        const char* right;           // steps to record 2
        const char* number;          // the record's number label
        const char* field;           // typed and changed elsewhere
        const char* typed;
        const char* alsoField;       // typed too, stored elsewhere as read
        const char* alsoTyped;
        QString table, where, column, theirs;
        QString stored;              // the record's row after the next save
        QStringList named;           // in the box
        bool update = false;         // elsewhere the row is updated, not stored anew
        bool differNamed = true;     // the box names the field that differs
    };
    using T = TTreeMaker;
    const std::vector<Case> cases{
        {"activities", T::kActivities, "SB_Right_5000", "L_5005_lfdnr", "M_5040", "Mixing slurry typed", "XE_5030",
         "35", "ST_5000", "ST_5005_AID = 2", "ST_5040_AC_TEXT", "'Packing bags'",
         "SELECT ST_5040_AC_TEXT || '|' || COALESCE(ST_5030_SHIFT_PART, 0) FROM ST_5000 WHERE ST_5001_MID = %1 AND "
         "ST_5005_AID = 2",
         {"Activity 2", "changed elsewhere since it was read here", "\"Mixing slurry typed\"", "\"35\""}},
        {"workers", T::kWorkers, "SB_Right_8000", "L_8000_LfdNr", "XE_8021", "Operator B", "M_8090", "Typed remark",
         "ST_8000", "ST_8008_WID = 2", "ST_8021_JOBNAME", "'Operator C'",
         "SELECT ST_8021_JOBNAME || '|' || COALESCE(ST_8090_REMARKS_WORK, '') FROM ST_8000 WHERE ST_8001_MID = %1 "
         "AND ST_8008_WID = 2",
         {"Worker 2", "deleted elsewhere and stored anew under its number since it was read here",
          "\"Operator B\"", "\"Typed remark\""},
         false, false},
        {"a worker changed elsewhere", T::kWorkers, "SB_Right_8000", "L_8000_LfdNr", "XE_8021", "Operator B",
         "M_8090", "Typed remark", "ST_8000", "ST_8008_WID = 2", "ST_8021_JOBNAME", "'Operator C'",
         "SELECT ST_8021_JOBNAME || '|' || COALESCE(ST_8090_REMARKS_WORK, '') FROM ST_8000 WHERE ST_8001_MID = %1 "
         "AND ST_8008_WID = 2",
         {"Worker 2", "changed elsewhere since it was read here", "\"Operator B\"", "\"Typed remark\""},
         true},
    };
    int mid = kMid + 50;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ++mid;
        ASSERT_NO_FATAL_FAILURE(openFreshSeriesOn(mid, c.tag));
        QWidget* page = window->activePage();
        page->findChild<QToolButton*>(QLatin1String(c.right))->click();
        auto* number = page->findChild<QLabel*>(QLatin1String(c.number));
        ASSERT_NE(number, nullptr);
        ASSERT_EQ(number->text(), QStringLiteral("2"));
        auto* field = page->findChild<QWidget*>(QLatin1String(c.field));
        auto* also = page->findChild<QWidget*>(QLatin1String(c.alsoField));
        ASSERT_NE(field, nullptr);
        ASSERT_NE(also, nullptr);
        typeText(field, QLatin1String(c.typed));
        typeText(also, QLatin1String(c.alsoTyped));
        {
            OpenSeries seen;
            seen.open(mid, 1, SeriesClaim::currentVersion(other, mid, 1));
            SeriesClaim claim(other, seen);
            ASSERT_EQ(claim.take(), SeriesClaim::Outcome::Claimed);
            fb::Transaction tr(other);
            tr.start();
            const QString where = QStringLiteral("%1 = %2 AND %3")
                                      .arg(c.table == QLatin1String("ST_5000") ? QStringLiteral("ST_5001_MID")
                                                                               : QStringLiteral("ST_8001_MID"))
                                      .arg(mid)
                                      .arg(c.where);
            if (c.update) {
                fb::Statement st(tr);
                st.setSql(QStringLiteral("UPDATE %1 SET %2 = %3 WHERE %4").arg(c.table, c.column, c.theirs, where));
                st.execute();
            } else {
                ASSERT_NO_FATAL_FAILURE(storeAnew(tr, c.table, where, c.column, c.theirs));
            }
            tr.commit();
            claim.finish();
        }
        const QStringList theirs = testsupport::queryRows(c.stored.arg(mid));
        // Back on record 1 before the save: the page shows the one typed into afterwards.
        page->findChild<QToolButton*>(QString::fromLatin1(c.right).replace(QStringLiteral("Right"), QStringLiteral("Left")))
            ->click();
        ASSERT_EQ(number->text(), QStringLiteral("1"));
        msgs.clear();
        msgs.queueAnswer(0);   // Open again with my input
        ctrlS();
        ASSERT_EQ(msgs.shown.size(), 2) << msgs.lastText().toStdString();
        const QString box = msgs.shown[1].text;
        for (const QString& n : c.named)
            EXPECT_TRUE(box.contains(n)) << n.toStdString() << ": " << box.toStdString();
        // The field that makes it another record, by its caption; nothing computed.
        EXPECT_EQ(box.contains(QStringLiteral("(\"%1\")").arg(kelpo::EntryPage::fieldCaption(field))),
                  c.differNamed)
            << box.toStdString();
        EXPECT_FALSE(box.contains(QStringLiteral("Duration"))) << box.toStdString();
        EXPECT_FALSE(box.contains(QStringLiteral("What you typed was put back"))) << box.toStdString();
        EXPECT_EQ(number->text(), QStringLiteral("2")) << "the record typed into";

        msgs.clear();
        ctrlS();
        EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.lastText().toStdString();
        EXPECT_EQ(testsupport::queryRows(c.stored.arg(mid)), theirs);
    }
}

// What is typed into a file's preview (sample S-1's file "att1" on the
// analysis values; a document of a location) is input of the window like
// every other field: every save stores it, a refusal after a save elsewhere
// offers the reopening, which shows the file again with the typed text; the
// close question and the opening of another series ask about it. Once the
// preview's own Save stored it, nothing is left to ask about.
TEST_F(ReopeningTest, WhatIsTypedIntoAFilePreviewIsInputOfTheWindow)
{
    using T = TTreeMaker;
    constexpr int kOther = 2501003;
    testsupport::storeFixtureSeries(kOther);
    struct Preview {
        const char* what;
        int tag;
        const char* position;  // of the file row, and the record it hangs on
        const char* list;
        const char* remark;
        const char* save;
        const char* add;
        const char* shortName;
    };
    const std::vector<Preview> previews{
        {"analysis values", T::kAnalysis, "'SG', '1'", "LB_9014", "M_9014", "Sp_9012_1", "SB_9014", "XE_9014"},
        {"locations", T::kLocations, "'LG', '1'", "LB_2011", "M_2011", "SB_2011_1", "SB_2011", "XE_2011"},
    };
    const QString typed = QStringLiteral("First remark typedws1");
    auto storedRemark = [](int mid) {
        return testsupport::queryRows(
            QStringLiteral("SELECT ST_2580_REMARKS FROM ST_2500 WHERE ST_2501_MID = %1 AND ST_2510_SHORT_NAME = 'att1'")
                .arg(mid));
    };
    const Preview* at = nullptr;
    // Series `mid` with its file, open on the page with the file's preview.
    auto openWithFile = [&](int mid) {
        testsupport::storeFixtureSeries(mid);
        testsupport::supportExecute(
            QStringLiteral("INSERT INTO ST_2500 (ST_2501_MID, ST_2502_FILE_ID, ST_2503_FILEPOSITION, ST_2504_MARKLOC, "
                           "ST_2508_SORTNO, ST_2510_SHORT_NAME, ST_2511_FILENAME, ST_2512_EXT, ST_2530_VALID, "
                           "ST_2540_SECRET, ST_2580_REMARKS) VALUES (%1, %1 * 10000 + 1, %2, 1, 'att1', "
                           "'att1.txt', '.txt', '0', 0, 'First remark')")
                .arg(mid)
                .arg(QLatin1String(at->position)));
        if (!window->isVisible())
            window->show();
        ASSERT_NO_FATAL_FAILURE(choose(T::kMeasurement));
        ASSERT_NO_FATAL_FAILURE(openSeries(mid));
        ASSERT_NO_FATAL_FAILURE(choose(at->tag));
        window->activateWindow();
        QApplication::setActiveWindow(window.get());
        auto* list = window->findChild<QListWidget*>(QLatin1String(at->list));
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->count(), 1);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
        ASSERT_EQ(window->findChild<QPlainTextEdit*>(QLatin1String(at->remark))->toPlainText(), "First remark");
    };
    auto remark = [&] { return window->findChild<QPlainTextEdit*>(QLatin1String(at->remark)); };
    auto previewSave = [&] { window->findChild<QToolButton*>(QLatin1String(at->save))->click(); };
    const QString reopen = QStringLiteral("Open it again now?");
    auto openOther = [this] {
        seriesPage().XE_messserie->setText(QString::number(kOther));
        seriesPage().XE_messserieExit();
    };
    struct Case {
        const char* what;
        bool savedElsewhere;
        std::function<void()> command;
        QString firstBox;  // a part of the first box's text; empty: no box
        bool stored;
    };
    const std::vector<Case> cases{
        {"Ctrl+S", false, [&] { ctrlS(); }, {}, true},
        {"navigation click", false, [&] { choose(T::kSamples); }, {}, true},
        {"another series opened, cancelled", false, openOther, QStringLiteral("(\"Remark\") is not saved and is lost"),
         false},
        {"Ctrl+S refused, opened again", true,
         [&] {
             ctrlS();
             EXPECT_EQ(remark()->toPlainText(), typed) << "the file shown again with the input";
             ctrlS();
         },
         reopen, true},
        {"preview's Save refused, opened again", true,
         [&] {
             previewSave();
             EXPECT_EQ(remark()->toPlainText(), typed) << "the file shown again with the input";
             previewSave();
         },
         reopen, true},
        {"close question Yes", false, [&] { window->close(); }, QStringLiteral("Save the changes before closing?"),
         true},
    };
    int mid = kMid + 300;
    for (const Preview& preview : previews) {
        at = &preview;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(preview.what) + ": " + c.what);
            ++mid;
            ASSERT_NO_FATAL_FAILURE(openWithFile(mid));
            typeText(remark(), typed);
            if (c.savedElsewhere)
                ASSERT_NO_FATAL_FAILURE(writeElsewhere(
                    other, mid,
                    {"UPDATE ST_5000 SET ST_5095_REM = 'Theirs' WHERE ST_5001_MID = %1 AND ST_5005_AID = 1"}));
            msgs.clear();
            msgs.queueAnswer(0);
            c.command();
            if (c.firstBox.isEmpty()) {
                EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.lastText().toStdString();
            } else {
                ASSERT_GE(msgs.shown.size(), 1);
                EXPECT_TRUE(msgs.shown[0].text.contains(c.firstBox)) << msgs.shown[0].text.toStdString();
            }
            EXPECT_EQ(storedRemark(mid), QStringList{c.stored ? typed : QStringLiteral("First remark")});
            EXPECT_EQ(window->unsavedInput(), !c.stored);
            if (!c.stored)
                EXPECT_EQ(window->series.messserieNr, QString::number(mid)) << "the series stays open";
        }

        // Stored by the preview's own Save, a typed remark and a file added
        // are no longer input: no question before another series opens.
        SCOPED_TRACE(std::string(preview.what) + ": stored by the preview's Save");
        QTemporaryDir dir;
        const QString added = dir.filePath(QStringLiteral("added.txt"));
        QFile file(added);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("content");
        file.close();
        const kelpo::FileChooser before = kelpo::setFileChooser([&](QWidget*) { return added; });
        ++mid;
        ASSERT_NO_FATAL_FAILURE(openWithFile(mid));
        typeText(remark(), typed);
        msgs.clear();
        previewSave();
        EXPECT_EQ(storedRemark(mid), QStringList{typed});
        window->findChild<QToolButton*>(QLatin1String(preview.add))->click();
        typeText(window->findChild<QLineEdit*>(QLatin1String(preview.shortName)), QStringLiteral("Added"));
        previewSave();
        kelpo::setFileChooser(before);
        EXPECT_EQ(testsupport::queryRows(QStringLiteral("SELECT COUNT(*) FROM ST_2500 WHERE ST_2501_MID = %1 AND "
                                                        "ST_2510_SHORT_NAME = 'Added'")
                                             .arg(mid)),
                  QStringList{"1"});
        EXPECT_FALSE(window->unsavedInput());
        openSeries(kOther);
        EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.lastText().toStdString();
        EXPECT_EQ(window->series.messserieNr, QString::number(kOther));
    }
}

// A radio choice goes back as a click would put it: the group's buttons
// that the loader fills anew are never used after they are gone (the key
// that saved came through the chosen button), and the next save stores the
// choice. The header was changed elsewhere, or the times of the point's
// activity, which the other workstation's save copied into its points and
// measure links: a copy of another record's values does not make the point
// another one.
TEST_F(ReopeningTest, ARadioChoiceGoesBackAndIsStoredByTheNextSave)
{
    struct Case {
        int tag;
        const char* group;
        const char* number;        // the record's number label
        QString stored;
        QStringList elsewhere = {};   // none: the header saved elsewhere
    };
    using T = TTreeMaker;
    const QString nearField = QStringLiteral(
        "SELECT COUNT(*) FROM ST_3100 WHERE ST_3101_MID = %1 AND ST_3103_SID = 1 AND ST_3104_AID_LINK_RID = 1 "
        "AND ST_3152_NEARFIELD IS NOT NULL");
    const QString stop = QStringLiteral("'2025-03-01 08:45:00'");
    const std::vector<Case> cases{
        {T::kSamples, "RG_3009", "L_3003_lfdnr",
         "SELECT COUNT(*) FROM ST_3000 WHERE ST_3001_MID = %1 AND ST_3003_SID = 1 AND ST_3009_SAMPSPECS IS NOT NULL"},
        {T::kSamplePoints, "RG_3152", "L_3102_lfdnr", nearField},
        {T::kSamplePoints, "RG_3152", "L_3102_lfdnr", nearField,
         {"UPDATE ST_5000 SET ST_5026_AC_TIME_STOP = " + stop + " WHERE ST_5001_MID = %1 AND ST_5005_AID = 1",
          "UPDATE ST_3100 SET ST_3126_AC_TIMESTOP = " + stop + " WHERE ST_3101_MID = %1 AND ST_3105_AID = 1",
          "UPDATE ST_5400 SET ST_5426_AC_TIME_STOP = " + stop + " WHERE ST_5401__MID = %1 AND ST_5405_AID = 1"}},
    };
    // Complete samples: a date and a device each.
    testsupport::supportExecute(QStringLiteral("UPDATE ST_3000 SET ST_3006_MEASDATE = '2025-03-01', ST_3004_DID = (SELECT MIN(ST_0802_DID) FROM ST_0800 "
                                                   "WHERE ST_0801_IID = 1) WHERE ST_3001_MID = %1").arg(kMid));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.group) + (c.elsewhere.isEmpty() ? "" : ", the activity's times changed"));
        ASSERT_NO_FATAL_FAILURE(openSeries(kMid));
        ASSERT_NO_FATAL_FAILURE(choose(c.tag));
        QWidget* page = window->activePage();
        auto* group = page->findChild<kelpo::TRadioGroup*>(QLatin1String(c.group));
        ASSERT_NE(group, nullptr);
        ASSERT_EQ(page->findChild<QLabel*>(QLatin1String(c.number))->text(), QStringLiteral("1"));
        const QList<QRadioButton*> buttons = group->buttons();
        ASSERT_GE(buttons.size(), 2);
        const int chosen = group->ItemIndex() == 1 ? 0 : 1;
        QTest::mouseClick(buttons[chosen], Qt::LeftButton, {}, QPoint(6, buttons[chosen]->height() / 2));
        ASSERT_EQ(group->ItemIndex(), chosen);
        if (c.elsewhere.isEmpty())
            ASSERT_NO_FATAL_FAILURE(saveHeaderElsewhere(other, readElsewhere(), QStringLiteral("Their campaign"),
                                                        QStringLiteral("Their remark")));
        else
            ASSERT_NO_FATAL_FAILURE(writeElsewhere(other, kMid, c.elsewhere));
        msgs.clear();
        msgs.queueAnswer(0);   // Open again with my input
        QTest::keyClick(buttons[chosen], Qt::Key_S, Qt::ControlModifier);
        ASSERT_EQ(msgs.shown.size(), 1) << msgs.lastText().toStdString();
        EXPECT_EQ(group->ItemIndex(), chosen) << "put back";

        msgs.clear();
        ctrlS();
        EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.lastText().toStdString();
        EXPECT_EQ(testsupport::queryRows(c.stored.arg(kMid)), QStringList{"1"});
        EXPECT_EQ(testsupport::queryRows(QStringLiteral("SELECT ST_0040_CAMPAIGN FROM ST_0000 WHERE "
                                                        "ST_0001_MEASUREID = %1")
                                             .arg(kMid)),
                  QStringList{"Their campaign"});
        if (!c.elsewhere.isEmpty())
            EXPECT_EQ(testsupport::queryRows(QStringLiteral("SELECT COUNT(*) FROM ST_3100 WHERE ST_3101_MID = %1 AND "
                                                            "ST_3105_AID = 1 AND ST_3126_AC_TIMESTOP = %2")
                                                 .arg(kMid)
                                                 .arg(stop)),
                      QStringList{"2"})
                << "their times stand";
    }
}
// A new record goes back as the page's New and OK put it where the change
// elsewhere left its list as it was read: a new activity, and a new measure
// with the local control chosen for it, only the header saved elsewhere;
// the next save stores them ("Add to List" stores the control with its
// measure at once, as typing does). Where the other workstation changed its
// list, the box names every value typed into it, a chosen local control and
// a code by the text they show, and nothing of it is stored. A new record
// the page stored at once before the change elsewhere is no lost input.
TEST_F(ReopeningTest, ANewRecordGoesBackWhereItsListIsAsRead)
{
    using T = TTreeMaker;
    struct Case {
        const char* what;
        int tag;
        std::function<void(QWidget* page)> type;   // the new record, typed
        const char* save;                          // the button that saves; nullptr: Ctrl+S
        QStringList elsewhere;                     // none: the header saved elsewhere
        QString rows;                              // the page's rows (%1 the series)
        QStringList added;                         // the new rows, after the next save
        QStringList named = {};                    // in the box; none: no box
        QStringList atOnce = {};                   // of `added`, stored by the reopening
        bool addedFirst = false;                   // "Add to List" before the change elsewhere
    };
    auto activity = [](QWidget* page) {
        page->findChild<QToolButton*>(QStringLiteral("SB_New_5000"))->click();
        ASSERT_NO_FATAL_FAILURE(typeTime(page, "TE_5025", "1400"));
        ASSERT_NO_FATAL_FAILURE(typeTime(page, "TE_5026", "1530"));
        typeText(page->findChild<QWidget*>(QStringLiteral("M_5040")), QStringLiteral("Sanding doors"));
    };
    auto measure = [](QWidget* page) {
        page->findChild<QToolButton*>(QStringLiteral("SB_New_4000"))->click();
        ASSERT_NO_FATAL_FAILURE(typeTime(page, "TE_4015", "1400"));
        ASSERT_NO_FATAL_FAILURE(typeTime(page, "TE_4016", "1530"));
        auto* ventilation = page->findChild<QComboBox*>(QStringLiteral("CB_4040"));
        ASSERT_GE(ventilation->count(), 2);
        ventilation->setCurrentIndex(1);
        emit ventilation->activated(1);
        auto* rmm = qobject_cast<kelpo::RmmPage*>(page);
        rmm->PC_4000->setCurrentWidget(rmm->Tab_4100_localcontrol);
        ASSERT_NO_FATAL_FAILURE(chooseItem(page, "CB_RMM_Titel", QStringLiteral("E1.2")));
        typeText(page->findChild<QWidget*>(QStringLiteral("M_4170")), QStringLiteral("Hood on"));
    };
    // Lists that hang on a parent: a source of activity 1, a period of worker 2.
    auto source = [](QWidget* page) {
        page->findChild<QToolButton*>(QStringLiteral("SB_New_5100"))->click();
        ASSERT_NO_FATAL_FAILURE(chooseItem(page, "CB_5161", QString()));
        typeText(page->findChild<QWidget*>(QStringLiteral("M_5195")), QStringLiteral("Dust from the saw"));
    };
    auto period = [](QWidget* page) {
        // Worker 2, who has no period in activity 1.
        page->findChild<QToolButton*>(QStringLiteral("SB_Order_Up_5800"))->click();
        page->findChild<QToolButton*>(QStringLiteral("SB_New_5800"))->click();
        ASSERT_NO_FATAL_FAILURE(chooseItem(page, "CB_Activity_5800", QString()));
        ASSERT_NO_FATAL_FAILURE(typeTime(page, "TE_5820", "1600"));
        ASSERT_NO_FATAL_FAILURE(typeTime(page, "TE_5821", "1700"));
        typeText(page->findChild<QWidget*>(QStringLiteral("M_5890")), QStringLiteral("Late shift"));
    };
    const QString sources = QStringLiteral(
        "SELECT ST_5105_AID || '/' || ST_5106_SEC_NO || '|' || COALESCE(ST_5161_SECSOURCE_TYPE, -1) || '|' || "
        "COALESCE(ST_5195_REM, '') FROM ST_5100 WHERE ST_5101_MID = %1");
    const QString periods = QStringLiteral(
        "SELECT ST_5808_WID || '/' || ST_5809_RID || '|' || ST_5805_AID || '|' || ST_5820_WORK_BEGIN || '|' || "
        "ST_5821_WORK_END || '|' || COALESCE(ST_5890_REM_WORKING, '') FROM ST_5800 WHERE ST_5801_MID = %1");
    const QString activities = QStringLiteral(
        "SELECT ST_5005_AID || '|' || ST_5025_AC_TIME_START || '|' || ST_5026_AC_TIME_STOP || '|' || "
        "COALESCE(ST_5040_AC_TEXT, '') FROM ST_5000 WHERE ST_5001_MID = %1 ORDER BY ST_5005_AID");
    const QString measures = QStringLiteral(
        "SELECT 'M ' || ST_4003_LID || '/' || ST_4004_LCID || '|' || ST_4015_RRM_BEGIN || '|' || "
        "ST_4016_RRM_END || '|' || COALESCE(ST_4040_VENTILATION, -1) FROM ST_4000 WHERE ST_4001_MID = %1 UNION ALL "
        "SELECT 'C ' || ST_4103_LID || '/' || ST_4104_LCID || '/' || ST_4110_LC_ID_NO || '|' || ST_4120_LC_CODE || "
        "'|' || COALESCE(ST_4170_REM, '') FROM ST_4100 WHERE ST_4101_MID = %1 ORDER BY 1");
    const std::vector<Case> cases{
        {"a new activity", T::kActivities, activity, nullptr, {}, activities,
         {"3|2025-03-01 14:00:00.0000|2025-03-01 15:30:00.0000|Sanding doors"}},
        {"a new measure with its local control, added to the list", T::kRmm, measure, "SB_AddLocalControl", {},
         measures, {"C 1/3/1|E1.2|Hood on", "M 1/3|2025-03-01 14:00:00.0000|2025-03-01 15:30:00.0000|20"}, {},
         {"C 1/3/1|E1.2|Hood on", "M 1/3|2025-03-01 14:00:00.0000|2025-03-01 15:30:00.0000|20"}},
        {"a new measure with its local control, added to the list before the change elsewhere", T::kRmm, measure,
         nullptr, {}, measures, {}, {}, {}, true},
        {"a new secondary source", T::kSecondSources, source, nullptr, {}, sources, {"1/1|1|Dust from the saw"}},
        {"a new period of a worker", T::kWorkerTimes, period, nullptr, {}, periods,
         {"2/3|1|2025-03-01 16:00:00.0000|2025-03-01 17:00:00.0000|Late shift"}},
        {"a new activity, another activity changed elsewhere", T::kActivities, activity, nullptr,
         {"UPDATE ST_5000 SET ST_5095_REM = 'Theirs' WHERE ST_5001_MID = %1 AND ST_5005_AID = 1"}, activities, {},
         {"page \"Activities\", new activity 3 (Sanding doors): ", "\"Sanding doors\"",
          "\"01.03.2025 14:00:00\"", "\"01.03.2025 15:30:00\""}},
        {"a new measure, another measure of its location changed elsewhere", T::kRmm, measure, "SB_AddLocalControl",
         {"UPDATE ST_4000 SET ST_4090_REM = 'Theirs' WHERE ST_4001_MID = %1 AND ST_4003_LID = 1 AND "
          "ST_4004_LCID = 1"},
         measures, {}, {"new measure 3", "\"Ventilation\" \"Natural ventilation\"",
          "new local control 1 (E1.2): \"Control code\" \"E1.2 Wetting of the material\"", "\"Hood on\"",
          "\"01.03.2025 14:00:00\"", "\"01.03.2025 15:30:00\""}},
    };
    int mid = kMid + 400;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ++mid;
        ASSERT_NO_FATAL_FAILURE(openFreshSeriesOn(mid, c.tag));
        window->activateWindow();
        QApplication::setActiveWindow(window.get());
        QWidget* page = window->activePage();
        ASSERT_NO_FATAL_FAILURE(c.type(page));
        if (c.addedFirst)
            page->findChild<QToolButton*>(QStringLiteral("SB_AddLocalControl"))->click();
        if (c.elsewhere.isEmpty()) {
            OpenSeries seen;
            seen.open(mid, 1, SeriesClaim::currentVersion(other, mid, 1));
            ASSERT_NO_FATAL_FAILURE(saveHeaderElsewhere(other, seen, QStringLiteral("Their campaign"), QString(), mid));
        } else {
            ASSERT_NO_FATAL_FAILURE(writeElsewhere(other, mid, c.elsewhere));
        }
        const QStringList theirs = testsupport::queryRows(c.rows.arg(mid));
        msgs.clear();
        msgs.queueAnswer(0);   // Open again with my input
        if (c.save)
            page->findChild<QToolButton*>(QLatin1String(c.save))->click();
        else
            ctrlS();
        ASSERT_GE(msgs.shown.size(), 1);
        EXPECT_EQ(msgs.shown[0].buttons, (QStringList{"Open again with my input", "Not now"}))
            << msgs.shown[0].text.toStdString();
        EXPECT_EQ(msgs.shown.size(), c.named.isEmpty() ? 1 : 2) << msgs.lastText().toStdString();
        const QString box = msgs.shown.size() > 1 ? msgs.shown[1].text : QString();
        for (const QString& n : c.named)
            EXPECT_TRUE(box.contains(n)) << n.toStdString() << ": " << box.toStdString();
        QStringList reopened = theirs;
        reopened << c.atOnce;
        reopened.sort();
        QStringList now = testsupport::queryRows(c.rows.arg(mid));
        now.sort();
        EXPECT_EQ(now, reopened) << "nothing stored by the refused save";

        msgs.clear();
        ctrlS();
        EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.lastText().toStdString();
        QStringList expected = theirs;
        expected << c.added;
        expected.sort();
        QStringList stored = testsupport::queryRows(c.rows.arg(mid));
        stored.sort();
        EXPECT_EQ(stored, expected);
    }
}

} // namespace
