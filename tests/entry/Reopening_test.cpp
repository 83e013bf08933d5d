// "Open again with my input": a save refused because the series changed
// elsewhere opens the stored series afresh on every page and puts the typed
// input back only into the record it was typed into, a record that is
// provably the one read; everything else is named with its text and stored
// nowhere. The other workstation is a second attachment that writes under
// the series claim, as the entry window does.
#include "controls/DateTimeValue.h"
#include "controls/TAlignStringGrid.h"
#include "controls/TRadioGroup.h"
#include "controls/TTimeEdit.h"
#include "controls/TreeView.h"
#include "core/SeriesClaim.h"
#include "core/SeriesTables.h"
#include "entry/F_start.h"
#include "entry/TreeMaker.h"
#include "entry/pages/FileAttachments.h"
#include "entry/pages/MaterialsPage.h"
#include "entry/pages/RmmPage.h"
#include "entry/pages/SeriesPage.h"
#include "platform/FbStatement.h"
#include "platform/FbWriteGuard.h"
#include "tests/support/FixtureSeries.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/WindowFixture.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>

namespace {

using kelpo::OpenSeries;
using kelpo::SeriesClaim;
constexpr int kMid = 2501002;

class ReopeningTest : public testsupport::WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        // The analysis branch is part of the navigation.
        session.mAnalytic = true;
        showWindow(1280, QSize(1280, 900));
        testsupport::storeFixtureSeries(kMid);
        // As in the program: no write of a series' rows without its claim.
        SeriesClaim::guardSeriesWrites(NDM->IBDb1);
        other.attach({homeDb(), QStringLiteral("KELPO_ADMIN"), QString(), QStringLiteral("UTF8"), 3});
    }

    void TearDown() override
    {
        fb::setWriteGuard(NDM->IBDb1, {});
        other.disconnect();
        WindowFixture::TearDown();
    }

    // The series as the other program reads it now.
    OpenSeries readElsewhere()
    {
        OpenSeries s;
        s.open(kMid, 1, SeriesClaim::currentVersion(other, kMid, 1));
        return s;
    }

    fb::Attachment other;
};

// The other program saves the header (campaign and remark) under its claim,
// as the entry window saves it.
void saveHeaderElsewhere(fb::Attachment& att, OpenSeries seen, const QString& campaign, const QString& remark,
                         int mid = kMid)
{
    SeriesClaim claim(att, seen);
    ASSERT_EQ(claim.take(), SeriesClaim::Outcome::Claimed);
    {
        fb::Statement st(*SeriesClaim::headerHold(att));
        st.setSql(QStringLiteral("UPDATE ST_0000 SET ST_0040_CAMPAIGN = :C, ST_0096_ENM_REM = :R "
                                 "WHERE ST_0001_MEASUREID = :M"));
        st.setParam(QStringLiteral("C"), campaign);
        st.setParam(QStringLiteral("R"), remark.isNull() ? QVariant() : QVariant(remark));
        st.setParam(QStringLiteral("M"), mid);
        st.execute();
    }
    SeriesClaim::headerWritten(att);
    claim.finish();
}

// Typed with keys into a field of the header page.
void typeInto(TF_start& w, QLineEdit* field, const QString& text)
{
    w.PC_Eingabe->setCurrentWidget(w.TS_0000);
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, text);
}

QStringList storedHeader()
{
    return testsupport::queryRows(QStringLiteral("SELECT ST_0010_INTERN_CODE, ST_0040_CAMPAIGN, ST_0096_ENM_REM "
                                                 "FROM ST_0000 WHERE ST_0001_MEASUREID = %1")
                                      .arg(kMid));
}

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

// The other program's writes of series `mid`, claimed as the entry window
// claims its saves.
void writeElsewhere(fb::Attachment& att, int mid, const QStringList& statements)
{
    OpenSeries seen;
    seen.open(mid, 1, SeriesClaim::currentVersion(att, mid, 1));
    SeriesClaim claim(att, seen);
    ASSERT_EQ(claim.take(), SeriesClaim::Outcome::Claimed);
    fb::Transaction tr(att);
    tr.start();
    for (const QString& sql : statements) {
        fb::Statement st(tr);
        st.setSql(sql.arg(mid));
        st.execute();
    }
    tr.commit();
    claim.finish();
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

// A delete elsewhere renumbered the secondary sources: the one typed into
// is stored under the number of the one deleted. The box says where it is
// stored now, found by what it holds, and names the input, which went
// nowhere.
TEST_F(ReopeningTest, ASourceRenumberedElsewhereIsFoundWhereItIsStored)
{
    testsupport::supportExecute(
        QStringLiteral("INSERT INTO ST_5100 (ST_5101_MID, ST_5105_AID, ST_5106_SEC_NO, ST_5161_SECSOURCE_TYPE, "
                       "ST_5195_REM) SELECT %1, 1, n, n, 'Source ' || n FROM (SELECT 1 AS n FROM RDB$DATABASE UNION "
                       "ALL SELECT 2 FROM RDB$DATABASE UNION ALL SELECT 3 FROM RDB$DATABASE)")
            .arg(kMid));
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
    EXPECT_EQ(testsupport::queryRows(QStringLiteral("SELECT ST_5106_SEC_NO || '|' || ST_5195_REM FROM ST_5100 WHERE "
                                                    "ST_5101_MID = %1 ORDER BY 1")
                                         .arg(kMid)),
              (QStringList{"1|Source 1", "2|Source 3"}));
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

// What the other workstation did to the record typed into (or to another).
enum class Elsewhere {
    AnotherRecord,
    OtherField,
    SameField,
    Deleted,
    KeyReused,
    Renumbered,
    SharedField,
    NewDiffersInTyped,
    SeriesAnew,
    SavedAgainAsRead,
};

const char* caseName(Elsewhere e)
{
    switch (e) {
    case Elsewhere::AnotherRecord:
        return "another record changed";
    case Elsewhere::OtherField:
        return "another field of the record changed";
    case Elsewhere::SameField:
        return "the typed field changed";
    case Elsewhere::Deleted:
        return "the record deleted";
    case Elsewhere::KeyReused:
        return "the record deleted and its key taken by a new one";
    case Elsewhere::Renumbered:
        return "a record before it deleted and the list renumbered";
    case Elsewhere::SharedField:
        return "the typed field changed in the shared master row by another series";
    case Elsewhere::NewDiffersInTyped:
        return "the record deleted and a new one stored under its key, alike but for the typed field";
    case Elsewhere::SeriesAnew:
        return "the series deleted and stored anew under its number";
    case Elsewhere::SavedAgainAsRead:
        return "every row of the series an open reads saved again as it was read";
    }
    return "";
}

// One page of records: where a text is typed into its second record (or
// the first where the page shows one parent's list), and the rows that
// stand for it.
struct RecordPage {
    const char* name;
    int tag;
    const char* step;        // the button that shows the record typed into; nullptr: the first
    const char* field;       // typed into
    const char* typed;
    QString table;
    QString mid;             // the series column
    QString typedKey;        // the record typed into
    QString otherKey;        // another record of the same list
    QString key;             // the key columns as one text
    QString typedColumn;
    QString otherColumn;     // another field of the record, shown on its form
    QString reuse;           // a new record with the typed one's key (%1 the series)
    QString setUp = {};      // rows the fixture lacks (%1 the series)
    // Where the page's list holds no other record: a change of another
    // page's record instead (%1 the series).
    QString another = {};
    // A numbered list: a record before the typed one deleted and the rest
    // renumbered, as the other workstation's save stores them (%1 the series).
    QStringList renumber = {};
    QString otherValue = QStringLiteral("9");   // stored into otherColumn elsewhere
    // Shows the record typed into where a step button does not.
    std::function<void(QWidget* page)> reach = {};
    // The record as the box names what was typed into it: the page, and
    // the record as the user sees it (its kind, number and name).
    QString seen = {};
    // The typed field's column in the master row the record shares with
    // other series, changed by another series' save, and read back.
    QString shared = {};
    QString sharedRow = {};
    // The delete of the record where it is not its row's (%1 the series).
    QString remove = {};
    // The typed text as its column reads back; `typed` when unset.
    const char* storedAs = nullptr;
    // The record is known by a key never reused: a change elsewhere of a
    // field not typed leaves the input going back.
    bool keyNeverReused = false;
    // Typed into another field of the page first (so that the window's save
    // writes), and the button that stores the record after the reopening.
    const char* alsoTyped = nullptr;
    const char* store = nullptr;
    // Stored by the other workstation's save in every case, where the
    // record's own change does not move the series (%1 the series).
    QString withEvery = {};
};

// The fixture's products public and kept in the master as stored in the
// series, then `more` statements (:M the series; %1 in the text).
QString masterProducts(const QString& more)
{
    return QStringLiteral(
               "EXECUTE BLOCK AS DECLARE M INTEGER = %1; BEGIN "
    "UPDATE ST_7000 SET ST_7050_PROD_CODE = 0 WHERE ST_7001_MID = :M; "
    "UPDATE OR INSERT INTO BAS_7100 (ST_7104_IIDUSER, ST_7105_RUNMAT, ST_7107_PRODUCTID, ST_7108_PUB_REGUL, "
    "ST_7111_INGREDIENT, ST_7116_PRODNAME, ST_7117_TRADEDNAME, ST_7118_PRODVERSION, ST_7150_PROD_CODE, "
    "ST_7190_REMARKS) VALUES (1, 1, 1000001, 0, 0, 'Paint', NULL, NULL, 0, NULL) MATCHING (ST_7107_PRODUCTID); "
    "UPDATE OR INSERT INTO BAS_7100 (ST_7104_IIDUSER, ST_7105_RUNMAT, ST_7107_PRODUCTID, ST_7108_PUB_REGUL, "
    "ST_7111_INGREDIENT, ST_7116_PRODNAME, ST_7117_TRADEDNAME, ST_7118_PRODVERSION, ST_7150_PROD_CODE, "
    "ST_7190_REMARKS) VALUES (1, 2, 1000002, 0, 0, 'Glue', NULL, NULL, 0, NULL) MATCHING (ST_7107_PRODUCTID); ") +
           more + QStringLiteral(" END");
}

QString textOf(const QString& column)
{
    return QStringLiteral("COALESCE(CAST(%1 AS VARCHAR(2000)), '')").arg(column);
}

// How the user starts the save that the other workstation's save refuses.
enum class Start { CtrlS, SaveButton, Navigation, Step, PageOk, CloseYes };

const char* startName(Start s)
{
    switch (s) {
    case Start::CtrlS:
        return "Ctrl+S";
    case Start::SaveButton:
        return "the Save button";
    case Start::Navigation:
        return "a click on a navigation node";
    case Start::Step:
        return "a step to another parent record";
    case Start::PageOk:
        return "the page's OK";
    case Start::CloseYes:
        return "the close question's Yes";
    }
    return "";
}

// The buttons of a page that save the window before they act: a step to
// another parent record (whichever way is open) and an OK that saves. (The
// secondary sources' step from the first activity commits and moves only.)
struct Buttons {
    const char* page;
    QStringList step;
    const char* ok;
};

// The row of `table` at `where` deleted and a new one stored under its key,
// alike in every column but `column`, which holds `value` (an SQL literal).
void storeAnew(fb::Transaction& tr, const QString& table, const QString& where, const QString& column,
               const QString& value = QStringLiteral("9"))
{
    fb::Statement read(tr);
    read.setSql(QStringLiteral("SELECT * FROM %1 WHERE %2").arg(table, where));
    read.execute();
    ASSERT_TRUE(read.fetch()) << where.toStdString();
    QStringList names;
    QList<QVariant> values;
    for (int i = 0; i < read.columnCount(); ++i) {
        names << read.columnName(i);
        values << (read.isNull(i) ? QVariant() : read.value(i));
    }
    ASSERT_FALSE(read.fetch()) << "one row";
    read.close();
    fb::Statement remove(tr);
    remove.setSql(QStringLiteral("DELETE FROM %1 WHERE %2").arg(table, where));
    remove.execute();
    QStringList params;
    for (int i = 0; i < names.size(); ++i)
        params << (names[i] == column ? value : QStringLiteral(":P%1").arg(i));
    fb::Statement insert(tr);
    insert.setSql(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(table, names.join(QLatin1Char(',')), params.join(QLatin1Char(','))));
    for (int i = 0; i < names.size(); ++i)
        if (names[i] != column)
            insert.setParam(QStringLiteral("P%1").arg(i), values[i]);
    insert.execute();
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
        testsupport::storeFixtureSeries(mid);
        ASSERT_NO_FATAL_FAILURE(choose(T::kMeasurement));
        ASSERT_NO_FATAL_FAILURE(openSeries(mid));
        ASSERT_NO_FATAL_FAILURE(choose(c.tag));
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

// Each record page, each case, each way the save starts (Ctrl+S, Save, the
// close question's Yes, the page's step and OK where they save, a click on
// every other node of the navigation): the stored rows after the reopening
// and a save hold the typed text only in the record it was typed into, and
// only when that record is provably the one read (stored as read in every
// field, of a series that still holds a row read); otherwise the box names
// the text and the other workstation's rows stand as it left them. The
// command stays on the page opened again; no other record takes the text,
// nothing rebuilt by the reopening is used after it, nothing crashes.
TEST_F(ReopeningTest, InputGoesBackOnlyIntoTheRecordItWasTypedInto)
{
    using T = TTreeMaker;
    const std::vector<RecordPage> pages{
        {"activities", T::kActivities, "SB_Right_5000", "M_5040", "Typed text", "ST_5000", "ST_5001_MID",
         "ST_5005_AID = 2", "ST_5005_AID = 1", "ST_5005_AID", "ST_5040_AC_TEXT", "ST_5095_REM",
         "INSERT INTO ST_5000 (ST_5001_MID, ST_5005_AID, ST_5095_REM) VALUES (%1, 2, 'New activity')"},
        {"locations", T::kLocations, "SB_Right_2000", "M_2050", "Typed remark", "ST_2000", "ST_2001_MID",
         "ST_2003_LID = 2", "ST_2003_LID = 1", "ST_2003_LID", "ST_2050_REM", "ST_2005_LOCATION",
         "INSERT INTO ST_2000 (ST_2001_MID, ST_2002_PID, ST_2003_LID, ST_2005_LOCATION) VALUES (%1, 500, 2, "
         "'New hall')"},
        {"workers", T::kWorkers, "SB_Right_8000", "M_8090", "Typed remark", "ST_8000", "ST_8001_MID",
         "ST_8008_WID = 2", "ST_8008_WID = 1", "ST_8008_WID", "ST_8090_REMARKS_WORK", "ST_8021_JOBNAME",
         "INSERT INTO ST_8000 (ST_8001_MID, ST_8008_WID, ST_8020_WNO, ST_8021_JOBNAME) VALUES (%1, 2, '102', "
         "'New worker')"},
        {"worker times", T::kWorkerTimes, "SB_Right_5800", "M_5890", "Typed remark", "ST_5800", "ST_5801_MID",
         "ST_5808_WID = 1 AND ST_5809_RID = 2", "ST_5808_WID = 1 AND ST_5809_RID = 1",
         "ST_5808_WID || '/' || ST_5809_RID", "ST_5890_REM_WORKING", "ST_5832_RPE_MODEL",
         "INSERT INTO ST_5800 (ST_5801_MID, ST_5808_WID, ST_5809_RID, ST_5805_AID, ST_5820_WORK_BEGIN, "
         "ST_5821_WORK_END, ST_5832_RPE_MODEL) VALUES (%1, 1, 2, 1, '2025-03-01 14:00:00', '2025-03-01 15:00:00', "
         "'New period')"},
        {"measures", T::kRmm, nullptr, "M_4090", "Typed remark", "ST_4000", "ST_4001_MID",
         "ST_4003_LID = 2 AND ST_4004_LCID = 1", "ST_4003_LID = 1 AND ST_4004_LCID = 1",
         "ST_4003_LID || '/' || ST_4004_LCID", "ST_4090_REM", "ST_4095_REM_INDOOR",
         "INSERT INTO ST_4000 (ST_4001_MID, ST_4002_PNO, ST_4003_LID, ST_4004_LCID, ST_4095_REM_INDOOR) VALUES "
         "(%1, 500, 2, 1, 'New measure')"},
        {"samples", T::kSamples, "SB_Right_3000", "E_3012", "Typed number", "ST_3000", "ST_3001_MID",
         "ST_3003_SID = 2", "ST_3003_SID = 1", "ST_3003_SID", "ST_3012_ORGSAMPNO", "ST_3017_REM",
         "INSERT INTO ST_3000 (ST_3001_MID, ST_3002_MPID, ST_3003_SID, ST_3007_MP_NAME, ST_3014_SAMP_START, "
         "ST_3015_SAMP_STOP, ST_3017_REM) VALUES (%1, 2, 2, 'Point 2', '2025-03-01 08:00:00', "
         "'2025-03-01 10:00:00', 'New sample')",
         "UPDATE ST_3000 SET ST_3006_MEASDATE = '2025-03-01', ST_3004_DID = (SELECT MIN(ST_0802_DID) FROM ST_0800 "
         "WHERE ST_0801_IID = 1) WHERE ST_3001_MID = %1"},
        {"sample points", T::kSamplePoints, "SB_Right_3100", "XED_3132", "7", "ST_3100", "ST_3101_MID",
         "ST_3103_SID = 1 AND ST_3104_AID_LINK_RID = 2", "ST_3103_SID = 1 AND ST_3104_AID_LINK_RID = 1",
         "ST_3103_SID || '/' || ST_3104_AID_LINK_RID", "ST_3132_SECSOURCE", "ST_3105_AID",
         "INSERT INTO ST_3100 (ST_3101_MID, ST_3103_SID, ST_3104_AID_LINK_RID, ST_3105_AID, ST_3114_SAMP_START, "
         "ST_3115_SAMP_STOP) VALUES (%1, 1, 2, 1, '2025-03-01 08:00:00', '2025-03-01 10:00:00')"},
        {"analysis values", T::kAnalysis, nullptr, "M_9019_1", "Typed remark", "ST_9000", "ST_9001_MID",
         "ST_9003_SID = 1 AND ST_9004_VID = 1", "ST_9003_SID = 1 AND ST_9004_VID = 2",
         "ST_9003_SID || '/' || ST_9004_VID", "ST_9019_REM_ANA", "ST_9044_S",
         "INSERT INTO ST_9000 (ST_9001_MID, ST_9002_MPID, ST_9003_SID, ST_9004_VID, ST_9005_SORT, "
         "ST_9021_VDE_CODE, ST_9044_S) VALUES (%1, 1, 1, 1, 10, 1013, 0.25)",
         "INSERT INTO ST_9000 (ST_9001_MID, ST_9002_MPID, ST_9003_SID, ST_9004_VID, ST_9005_SORT, "
         "ST_9021_VDE_CODE, ST_9044_S) SELECT %1, 1, 1, v, 10 * v, 1011 + v, 0.5 FROM (SELECT 1 AS v FROM "
         "RDB$DATABASE UNION ALL SELECT 2 FROM RDB$DATABASE)",
         {}, {}, QStringLiteral("9"), {}, "Value 1"},
        {"series header", T::kMeasurement, nullptr, "M_0096_enm_rem", "Typed remark", "ST_0000", "ST_0001_MEASUREID",
         "ST_0002_INSTITUTEID = 1", "", "ST_0001_MEASUREID", "ST_0096_ENM_REM", "ST_0040_CAMPAIGN",
         "INSERT INTO ST_0000 (ST_0001_MEASUREID, ST_0002_INSTITUTEID, ST_0003_USERID, ST_0025_STATUS_WORK, "
         "ST_0042_DATE_BEGIN, ST_0040_CAMPAIGN) VALUES (%1, 1, 1, '10', '2025-03-01', 'New series')",
         {}, "UPDATE ST_5000 SET ST_5040_AC_TEXT = 'Theirs' WHERE ST_5001_MID = %1 AND ST_5005_AID = 1"},
        // Three sources alike but for the remark typed: only their numbers
        // tell them apart. (A change of a source before the typed one may
        // be a delete that moved the next one onto its number: named.)
        {"secondary sources", T::kSecondSources, "SB_Right_5100", "M_5195", "Typed remark", "ST_5100", "ST_5101_MID",
         "ST_5105_AID = 1 AND ST_5106_SEC_NO = 2", "ST_5105_AID = 1 AND ST_5106_SEC_NO = 3",
         "ST_5105_AID || '/' || ST_5106_SEC_NO", "ST_5195_REM", "ST_5161_SECSOURCE_TYPE",
         "INSERT INTO ST_5100 (ST_5101_MID, ST_5105_AID, ST_5106_SEC_NO, ST_5161_SECSOURCE_TYPE) VALUES (%1, 1, 2, 3)",
         "INSERT INTO ST_5100 (ST_5101_MID, ST_5105_AID, ST_5106_SEC_NO, ST_5161_SECSOURCE_TYPE) SELECT %1, 1, n, 1 "
         "FROM (SELECT 1 AS n FROM RDB$DATABASE UNION ALL SELECT 2 FROM RDB$DATABASE UNION ALL SELECT 3 FROM "
         "RDB$DATABASE)",
         {},
         {"DELETE FROM ST_5100 WHERE ST_5101_MID = %1 AND ST_5105_AID = 1 AND ST_5106_SEC_NO = 2",
          "UPDATE ST_5100 SET ST_5106_SEC_NO = 2 WHERE ST_5101_MID = %1 AND ST_5105_AID = 1 AND ST_5106_SEC_NO = 3"},
         QStringLiteral("2"), {}, "Secondary source 2 (Other activity)"},
        {"local controls", T::kRmm, nullptr, "M_4170", "Typed remark", "ST_4100", "ST_4101_MID",
         "ST_4103_LID = 2 AND ST_4104_LCID = 1 AND ST_4110_LC_ID_NO = 2",
         "ST_4103_LID = 2 AND ST_4104_LCID = 1 AND ST_4110_LC_ID_NO = 1",
         "ST_4103_LID || '/' || ST_4104_LCID || '/' || ST_4110_LC_ID_NO", "ST_4170_REM", "ST_4130_VOL_FLOW",
         "INSERT INTO ST_4100 (ST_4101_MID, ST_4102_PNO, ST_4103_LID, ST_4104_LCID, ST_4110_LC_ID_NO, "
         "ST_4120_LC_CODE, ST_4122_LC_CLASS, ST_4130_VOL_FLOW) VALUES (%1, 500, 2, 1, 2, 'O1', 'O1', 5)",
         "INSERT INTO ST_4100 (ST_4101_MID, ST_4102_PNO, ST_4103_LID, ST_4104_LCID, ST_4110_LC_ID_NO, "
         "ST_4120_LC_CODE, ST_4122_LC_CLASS) SELECT %1, 500, 2, 1, n, c, 'E1' FROM (SELECT 1 AS n, 'E1.1' AS c "
         "FROM RDB$DATABASE UNION ALL SELECT 2, 'E1.2' FROM RDB$DATABASE)",
         {}, {}, QStringLiteral("9"), [](QWidget* page) {
             auto* rmm = qobject_cast<kelpo::RmmPage*>(page);
             ASSERT_NE(rmm, nullptr);
             rmm->PC_4000->setCurrentWidget(rmm->Tab_4100_localcontrol);
             kelpo::TAlignStringGrid* grid = rmm->ASG_localcontrol;
             ASSERT_GE(grid->RowCount(), 3);
             grid->setRow(2);
             emit grid->OnDblClick();
         },
         "Local control 2 (E1.2)"},
        // Products and ingredients keep their master row (BAS_7100) with
        // other series.
        {"products", T::kMaterials, "SB_Right_7000", "M_7090", "Typed remark", "ST_7000", "ST_7001_MID",
         "ST_7007_PRODUCTID = 1000002", "ST_7007_PRODUCTID = 1000001", "ST_7007_PRODUCTID", "ST_7090_REMARKS",
         "ST_7017_TRADEDNAME",
         "INSERT INTO ST_7000 (ST_7001_MID, ST_7002_MATRUN, ST_7004_IIDUSER, ST_7005_RUNMAT, ST_7007_PRODUCTID, "
         "ST_7011_INGREDIENT, ST_7016_PRODNAME, ST_7050_PROD_CODE) VALUES (%1, 2, 1, 2, 1000002, 0, 'New product', 0)",
         masterProducts(QString()), {}, {}, QStringLiteral("9"), {}, "Product 2 (Glue)",
         "UPDATE BAS_7100 SET ST_7190_REMARKS = 'Theirs' WHERE ST_7107_PRODUCTID = 1000002 AND %1 > 0",
         "SELECT ST_7190_REMARKS FROM BAS_7100 WHERE ST_7107_PRODUCTID = 1000002 AND %1 > 0"},
        {"ingredients", T::kMaterials, "SB_Right_7000", "M_7090", "Typed remark", "ST_7000", "ST_7001_MID",
         "ST_7007_PRODUCTID = 1000003", "ST_7007_PRODUCTID = 1000001", "ST_7007_PRODUCTID", "ST_7090_REMARKS",
         "ST_7018_PRODVERSION",
         "INSERT INTO ST_7000 (ST_7001_MID, ST_7002_MATRUN, ST_7004_IIDUSER, ST_7005_RUNMAT, ST_7007_PRODUCTID, "
         "ST_7011_INGREDIENT, ST_7012_PARENT, ST_7016_PRODNAME, ST_7050_PROD_CODE) VALUES (%1, 2, 1, 3, 1000003, 1, "
         "1000001, 'New ingredient', 0)",
         masterProducts(QStringLiteral(
             "UPDATE ST_7000 SET ST_7002_MATRUN = 3 WHERE ST_7001_MID = :M AND ST_7007_PRODUCTID = 1000002; "
             "INSERT INTO ST_7000 (ST_7001_MID, ST_7002_MATRUN, ST_7004_IIDUSER, ST_7005_RUNMAT, ST_7007_PRODUCTID, "
             "ST_7011_INGREDIENT, ST_7012_PARENT, ST_7016_PRODNAME, ST_7050_PROD_CODE) VALUES (:M, 2, 1, 3, "
             "1000003, 1, 1000001, 'Solvent', 0); "
             "UPDATE OR INSERT INTO BAS_7100 (ST_7104_IIDUSER, ST_7105_RUNMAT, ST_7107_PRODUCTID, ST_7108_PUB_REGUL, "
             "ST_7111_INGREDIENT, ST_7112_PARENT, ST_7116_PRODNAME, ST_7117_TRADEDNAME, ST_7118_PRODVERSION, "
             "ST_7150_PROD_CODE, ST_7190_REMARKS) VALUES (1, 3, 1000003, 0, 1, 1000001, 'Solvent', NULL, NULL, 0, "
             "NULL) MATCHING (ST_7107_PRODUCTID);")),
         {}, {}, QStringLiteral("9"), {}, "Product 2 (Solvent)",
         "UPDATE BAS_7100 SET ST_7190_REMARKS = 'Theirs' WHERE ST_7107_PRODUCTID = 1000003 AND %1 > 0",
         "SELECT ST_7190_REMARKS FROM BAS_7100 WHERE ST_7107_PRODUCTID = 1000003 AND %1 > 0"},
        // The lines of activity 2: product 1000001, then 1000002.
        {"used materials", T::kUsedMaterials, "ASG_5300", "XE_5320", "26", "ST_5300", "ST_5301_MID",
         "ST_5305_AID = 2 AND ST_5307_PRO = 1000002", "ST_5305_AID = 2 AND ST_5307_PRO = 1000001", "ST_5307_PRO",
         "ST_5320_AMOUNT_USED", "ST_5310_USED_AS",
         "INSERT INTO ST_5300 (ST_5301_MID, ST_5305_AID, ST_5307_PRO, ST_5308_SORT, ST_5310_USED_AS) VALUES (%1, 2, "
         "1000002, 2, 2)",
         "UPDATE ST_5300 SET ST_5310_USED_AS = 1, ST_5320_AMOUNT_USED = NULL WHERE ST_5301_MID = %1", {}, {},
         QStringLiteral("9"), {}, "Line 2 (Glue)", {}, {}, {}, "26.00000000000000"},
        // The series' one premise, shown and saved with its master row
        // (numbered as the series here).
        {"premise", T::kPremise, nullptr, "M_1090", "Typed remark", "BAS_1100", "BAS_1102_PID", "1 = 1", "1 = 0",
         "BAS_1102_PID", "BAS_1190_REM", "BAS_1104_PREMISE",
         "EXECUTE BLOCK AS BEGIN INSERT INTO ST_1000 (ST_1001_MID, ST_1002_PID, ST_1003_PREMRUN) VALUES (%1, 501, 1); "
         "UPDATE OR INSERT INTO BAS_1100 (BAS_1102_PID, BAS_1103_IID, BAS_1104_PREMISE, BAS_1142_ID_SECRET) VALUES "
         "(501, 1, 'Other works', 0) MATCHING (BAS_1102_PID); END",
         {}, "UPDATE ST_5000 SET ST_5040_AC_TEXT = 'Theirs' WHERE ST_5001_MID = %1 AND ST_5005_AID = 1", {},
         QStringLiteral("9"), {}, {}, {}, {}, "DELETE FROM ST_1000 WHERE ST_1001_MID = %1", nullptr, true},
        // The series' files, the second one's remark typed into its preview
        // (stored by the preview's save), the internal reference as well.
        {"file attachments", T::kMeasurement, "LB_0007", "M_0007", "Typed remark", "ST_2500", "ST_2501_MID",
         "ST_2508_SORTNO = 2", "ST_2508_SORTNO = 1", "ST_2502_FILE_ID", "ST_2580_REMARKS", "ST_2510_SHORT_NAME",
         "INSERT INTO ST_2500 (ST_2501_MID, ST_2502_FILE_ID, ST_2503_FILEPOSITION, ST_2504_MARKLOC, ST_2508_SORTNO, "
         "ST_2510_SHORT_NAME, ST_2511_FILENAME, ST_2512_EXT, ST_2530_VALID, ST_2540_SECRET) VALUES (%1, %1 * 10000 + "
         "2, 'M', '0', 2, 'New file', 'new.txt', '.txt', '0', 0)",
         "INSERT INTO ST_2500 (ST_2501_MID, ST_2502_FILE_ID, ST_2503_FILEPOSITION, ST_2504_MARKLOC, ST_2508_SORTNO, "
         "ST_2510_SHORT_NAME, ST_2511_FILENAME, ST_2512_EXT, ST_2530_VALID, ST_2540_SECRET) SELECT %1, %1 * 10000 + "
         "n, 'M', '0', n, IIF(n = 1, 'Plan', 'Photo'), IIF(n = 1, 'plan.pdf', 'photo.jpg'), IIF(n = 1, '.pdf', "
         "'.jpg'), '0', 0 FROM (SELECT 1 AS n FROM RDB$DATABASE UNION ALL SELECT 2 FROM RDB$DATABASE)",
         {}, {}, QStringLiteral("9"), {}, QStringLiteral("file \"Photo\""), {}, {}, {}, nullptr, false, "XE_0010",
         "SB_0007_1",
         "UPDATE ST_5000 SET ST_5095_REM = 'Theirs too' WHERE ST_5001_MID = %1 AND ST_5005_AID = 2"},
    };
    const std::vector<Elsewhere> cases{Elsewhere::AnotherRecord, Elsewhere::OtherField,  Elsewhere::SameField,
                                       Elsewhere::Deleted,       Elsewhere::KeyReused,   Elsewhere::Renumbered,
                                       Elsewhere::SharedField,   Elsewhere::NewDiffersInTyped, Elsewhere::SeriesAnew};
    const std::vector<Buttons> buttons{
        {"worker times", {"SB_Order_Up_5800", "SB_Order_Down_5800"}, "SB_Act_5800"},
        {"measures", {"SB_Order_Up_4000", "SB_Order_Down_4000"}, nullptr},
        {"local controls", {"SB_Order_Up_4000", "SB_Order_Down_4000"}, "SB_OK_4000"},
        {"sample points", {"SB_Order_Up_3100", "SB_Order_Down_3100"}, nullptr},
        {"analysis values", {"SB_Order_Up_9000", "SB_Order_Down_9000"}, nullptr},
        {"products", {}, "SB_OK_7000"},
        {"ingredients", {}, "SB_OK_7000"},
        {"used materials", {"SB_Right_5300", "SB_Left_5300"}, nullptr},
    };
    const std::vector<int> nodes{T::kMeasurement, T::kPremise,     T::kLocations,     T::kRmm,
                                 T::kWorkers,     T::kActivities,  T::kSecondSources, T::kWorkerTimes,
                                 T::kSamples,     T::kSamplePoints, T::kMaterials,    T::kUsedMaterials,
                                 T::kAnalysis,    T::kRawData};
    // The save started as the user starts it. A navigation is a click of
    // the mouse on the node, as the user clicks it.
    auto startSave = [&](Start start, int target, QWidget* page, const char* name, const std::vector<Buttons>& own) {
        const auto b = std::find_if(own.begin(), own.end(),
                                    [name](const Buttons& x) { return QLatin1String(x.page) == QLatin1String(name); });
        switch (start) {
        case Start::CtrlS:
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window.get(), Qt::Key_S,
                            Qt::ControlModifier);
            break;
        case Start::SaveButton:
            window->SB_Speichern->click();
            break;
        case Start::Navigation: {
            kelpo::TreeView* tree = window->Tree1;
            kelpo::TreeNode* node = window->series.treemaker->findNodebyTag(*tree->model(), target);
            ASSERT_NE(node, nullptr) << target;
            const QRect r = tree->nodeRect(node);
            tree->verticalScrollBar()->setValue(r.top() - tree->viewport()->height() / 2);
            // Its upper edge: the last node may be cut off by the view.
            const QPoint at = QPoint(r.center().x(), r.top() + 1) -
                              QPoint(tree->horizontalScrollBar()->value(), tree->verticalScrollBar()->value());
            ASSERT_TRUE(tree->viewport()->rect().contains(at))
                << target << " " << r.top() << "," << r.left() << " " << tree->viewport()->height() << " "
                << tree->verticalScrollBar()->maximum() << " " << tree->isVisible();
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
            break;
        }
        case Start::Step: {
            ASSERT_NE(b, own.end());
            QToolButton* step = nullptr;
            for (const QString& n : b->step)
                if (auto* x = page->findChild<QToolButton*>(n); x && x->isEnabled() && !step)
                    step = x;
            ASSERT_NE(step, nullptr) << name;
            step->click();
            break;
        }
        case Start::PageOk:
            ASSERT_NE(b, own.end());
            page->findChild<QToolButton*>(QLatin1String(b->ok))->click();
            break;
        case Start::CloseYes:
            window->close();
            break;
        }
    };
    int mid = kMid + 100;
    auto run = [&](const RecordPage& p, Elsewhere e, Start start, int target) {
            ++mid;
            // A premise of its own where its master row is typed into.
            const int premise = p.table == QLatin1String("BAS_1100") ? mid : 500;
            testsupport::storeFixtureSeries(mid, 1, premise);
            if (!p.setUp.isEmpty())
                testsupport::supportExecute(p.setUp.arg(mid));
            // The next series is opened from the header page, as a user opens it.
            ASSERT_NO_FATAL_FAILURE(choose(T::kMeasurement));
            ASSERT_NO_FATAL_FAILURE(openSeries(mid));
            msgs.defaultAnswer = 0;
            ASSERT_NO_FATAL_FAILURE(choose(p.tag));
            // Keys go to the window the user works in.
            window->activateWindow();
            QApplication::setActiveWindow(window.get());
            QWidget* page = window->activePage();
            if (p.alsoTyped)
                typeText(page->findChild<QWidget*>(QLatin1String(p.alsoTyped)), QStringLiteral("Typed too"));
            if (p.step) {
                // A step button, or a grid whose second line is chosen.
                QWidget* step = page->findChild<QWidget*>(QLatin1String(p.step));
                ASSERT_NE(step, nullptr);
                if (auto* grid = qobject_cast<kelpo::TAlignStringGrid*>(step)) {
                    grid->setRow(2);
                    emit grid->OnClick();
                } else if (auto* list = qobject_cast<QListWidget*>(step)) {
                    ASSERT_GE(list->count(), 2);
                    list->setCurrentRow(1);
                    emit list->itemClicked(list->item(1));
                } else {
                    qobject_cast<QToolButton*>(step)->click();
                }
            }
            if (p.reach)
                ASSERT_NO_FATAL_FAILURE(p.reach(page));
            auto* field = page->findChild<QWidget*>(QLatin1String(p.field));
            ASSERT_NE(field, nullptr);
            typeText(field, QLatin1String(p.typed));

            const QString where = QStringLiteral("%1 = %2 AND ").arg(p.mid, QString::number(mid));
            QStringList elsewhere;
            switch (e) {
            case Elsewhere::AnotherRecord:
                if (!p.another.isEmpty())
                    elsewhere << p.another.arg(mid);
                else
                    elsewhere << QStringLiteral("UPDATE %1 SET %2 = 9 WHERE %3%4")
                                     .arg(p.table, p.typedColumn, where, p.otherKey);
                break;
            case Elsewhere::SharedField:
                // Another series' save: no claim of this one.
                other.executeImmediate(p.shared.arg(mid));
                break;
            case Elsewhere::OtherField:
                elsewhere << QStringLiteral("UPDATE %1 SET %2 = %5 WHERE %3%4")
                                 .arg(p.table, p.otherColumn, where, p.typedKey, p.otherValue);
                break;
            case Elsewhere::Renumbered:
                for (const QString& sql : p.renumber)
                    elsewhere << sql.arg(mid);
                break;
            case Elsewhere::SameField:
                elsewhere << QStringLiteral("UPDATE %1 SET %2 = 9 WHERE %3%4")
                                 .arg(p.table, p.typedColumn, where, p.typedKey);
                break;
            case Elsewhere::NewDiffersInTyped:
                // Written below: a copy of the row, the typed column changed.
                break;
            case Elsewhere::KeyReused:
            case Elsewhere::Deleted:
                elsewhere << (p.remove.isEmpty()
                                  ? QStringLiteral("DELETE FROM %1 WHERE %2%3").arg(p.table, where, p.typedKey)
                                  : p.remove.arg(mid));
                if (e == Elsewhere::KeyReused)
                    elsewhere << p.reuse.arg(mid);
                break;
            case Elsewhere::SavedAgainAsRead:
                // Written again as they are: the same values, new record
                // versions. The analysis values are left as read.
                for (const kelpo::SeriesTable& t : kelpo::seriesTables())
                    if (t.table != QLatin1String("ST_9000"))
                        elsewhere << QStringLiteral("UPDATE %1 SET %2 = %2 WHERE %2 = %3")
                                         .arg(t.table, t.seriesColumn)
                                         .arg(mid);
                break;
            case Elsewhere::SeriesAnew: {
                // Deleted with all its rows on the other workstation, then
                // stored again under its number, as it was read here but
                // for the day it was entered.
                fb::Transaction tr(other);
                tr.start();
                for (const kelpo::SeriesTable& t : kelpo::seriesTables()) {
                    fb::Statement st(tr);
                    st.setSql(QStringLiteral("DELETE FROM %1 WHERE %2 = %3").arg(t.table, t.seriesColumn).arg(mid));
                    st.execute();
                }
                tr.commit();
                testsupport::storeFixtureSeries(mid, 1, premise);
                if (!p.setUp.isEmpty())
                    testsupport::supportExecute(p.setUp.arg(mid));
                // Entered on a day of its own.
                testsupport::supportExecute(
                    QStringLiteral("UPDATE ST_0000 SET ST_0005_INPUTDATE = '2025-03-02' WHERE ST_0001_MEASUREID = %1")
                        .arg(mid));
                break;
            }
            }
            if (!p.withEvery.isEmpty() && e != Elsewhere::SeriesAnew)
                elsewhere << p.withEvery.arg(mid);
            if (!elsewhere.isEmpty() || e == Elsewhere::NewDiffersInTyped) {
                OpenSeries seen;
                seen.open(mid, 1, SeriesClaim::currentVersion(other, mid, 1));
                SeriesClaim claim(other, seen);
                ASSERT_EQ(claim.take(), SeriesClaim::Outcome::Claimed);
                // The header row is written in the claim's hold, as the
                // window writes it.
                fb::Transaction* hold = p.table == QLatin1String("ST_0000") || e == Elsewhere::SavedAgainAsRead
                                            ? SeriesClaim::headerHold(other)
                                            : nullptr;
                fb::Transaction own(other);
                fb::Transaction& tr = hold ? *hold : own;
                if (!hold)
                    tr.start();
                if (e == Elsewhere::NewDiffersInTyped)
                    ASSERT_NO_FATAL_FAILURE(storeAnew(tr, p.table, where + p.typedKey, p.typedColumn));
                for (const QString& sql : elsewhere) {
                    fb::Statement st(tr);
                    st.setSql(sql);
                    st.execute();
                }
                if (hold)
                    SeriesClaim::headerWritten(other);
                else
                    tr.commit();
                claim.finish();
            }
            const QString rowsSql = QStringLiteral("SELECT %1 || '|' || %2 || '|' || %3 FROM %4 WHERE %5 = %6 ORDER BY 1")
                                        .arg(p.key, textOf(p.typedColumn), textOf(p.otherColumn), p.table, p.mid)
                                        .arg(mid);
            const QStringList theirs = testsupport::queryRows(rowsSql);
            const QString typedKey =
                testsupport::queryRows(QStringLiteral("SELECT %1 FROM %2 WHERE %3%4").arg(p.key, p.table, where,
                                                                                        p.typedKey))
                    .value(0);

            // The save started as the user starts it; the close question
            // comes first where closing starts it.
            msgs.clear();
            if (start == Start::CloseYes)
                msgs.queueAnswer(0);   // Save the changes before closing? Yes
            msgs.queueAnswer(0);       // Open again with my input
            ASSERT_NO_FATAL_FAILURE(startSave(start, target, page, p.name, buttons));
            ASSERT_TRUE(window->isVisible()) << "the window stays open";
            const int first = start == Start::CloseYes ? 1 : 0;
            ASSERT_GE(msgs.shown.size(), first + 1) << msgs.lastText().toStdString();
            if (e == Elsewhere::Deleted && p.table == QLatin1String("ST_0000")) {
                // The series itself is gone: nothing to open again; the
                // typed text stays on the screen, and nothing is stored.
                EXPECT_EQ(msgs.shown.size(), first + 1);
                EXPECT_TRUE(msgs.shown[first].text.contains(QStringLiteral("deleted"))) << msgs.lastText().toStdString();
                EXPECT_EQ(field->property("plainText").toString(), QLatin1String(p.typed));
                EXPECT_EQ(testsupport::queryRows(rowsSql), QStringList());
                // The navigation to the next series says so again; its
                // opening drops the input.
                msgs.clear();
                msgs.defaultAnswer = 1;   // "Open and lose the input"
                return;
            }
            ASSERT_EQ(msgs.shown[first].buttons, (QStringList{"Open again with my input", "Not now"}))
                << msgs.shown[first].text.toStdString();
            // The command that saved stays on the page the series was
            // opened again on.
            EXPECT_EQ(window->activePage(), page);
            const bool back = e == Elsewhere::AnotherRecord || e == Elsewhere::SavedAgainAsRead ||
                              (p.keyNeverReused && e == Elsewhere::OtherField);
            if (back) {
                EXPECT_EQ(msgs.shown.size(), first + 1) << msgs.lastText().toStdString();
                // The page shows the record the input went back into.
                const QString shown = qobject_cast<QLineEdit*>(field) ? qobject_cast<QLineEdit*>(field)->text()
                                      : qobject_cast<QPlainTextEdit*>(field)
                                          ? qobject_cast<QPlainTextEdit*>(field)->toPlainText()
                                          : QLatin1String(p.typed);
                EXPECT_EQ(shown, QLatin1String(p.typed));
            } else {
                EXPECT_EQ(msgs.shown.size(), first + 2) << "the input is named";
                EXPECT_TRUE(msgs.lastText().contains(QLatin1Char('"') + QLatin1String(p.typed) + QLatin1Char('"')))
                    << msgs.lastText().toStdString();
                if (!p.seen.isEmpty())
                    EXPECT_TRUE(msgs.lastText().contains(p.seen)) << msgs.lastText().toStdString();
                if (e == Elsewhere::SeriesAnew)
                    EXPECT_TRUE(msgs.lastText().contains(QStringLiteral("deleted elsewhere")))
                        << msgs.lastText().toStdString();
                // A file is stored by its id: gone, it was deleted.
                if (e == Elsewhere::Deleted && p.table == QLatin1String("ST_2500"))
                    EXPECT_TRUE(msgs.lastText().contains(p.seen + QStringLiteral(", deleted elsewhere")))
                        << msgs.lastText().toStdString();
                // The header names the field changed elsewhere, not the one typed.
                if (p.table == QLatin1String("ST_0000") && e == Elsewhere::OtherField)
                    EXPECT_TRUE(msgs.lastText().contains(
                        QStringLiteral("changed elsewhere since it was read here (\"%1\"); typed: \"%2\"")
                            .arg(kelpo::EntryPage::fieldCaption(seriesPage().XE_0040),
                                 kelpo::EntryPage::fieldCaption(field))))
                        << msgs.lastText().toStdString();
            }

            msgs.clear();
            if (p.store)
                page->findChild<QToolButton*>(QLatin1String(p.store))->click();
            ctrlS();
            EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.lastText().toStdString();
            QStringList expected = theirs;
            if (back)
                for (QString& row : expected)
                    if (row.section(QLatin1Char('|'), 0, 0) == typedKey) {
                        QStringList parts = row.split(QLatin1Char('|'));
                        parts[1] = QLatin1String(p.storedAs ? p.storedAs : p.typed);
                        row = parts.join(QLatin1Char('|'));
                    }
            EXPECT_EQ(testsupport::queryRows(rowsSql), expected);
            if (e == Elsewhere::SharedField)
                EXPECT_EQ(testsupport::queryRows(p.sharedRow.arg(mid)), QStringList{"Theirs"});
    };
    for (const RecordPage& p : pages) {
        std::vector<Elsewhere> apply;
        for (Elsewhere e : cases)
            if (!((e == Elsewhere::AnotherRecord && p.otherKey.isEmpty() && p.another.isEmpty()) ||
                  (e == Elsewhere::Renumbered && p.renumber.isEmpty()) ||
                  (e == Elsewhere::SharedField && p.shared.isEmpty()) ||
                  // The header's key is the series': a new one is the series stored anew.
                  (e == Elsewhere::NewDiffersInTyped && (p.table == QLatin1String("ST_0000") ||
                                                         p.table == QLatin1String("BAS_1100")))))
                apply.push_back(e);
        const auto own = std::find_if(buttons.begin(), buttons.end(),
                                      [&p](const Buttons& b) { return QLatin1String(b.page) == QLatin1String(p.name); });
        std::vector<Start> starts{Start::CtrlS, Start::SaveButton, Start::CloseYes};
        if (own != buttons.end() && !own->step.isEmpty())
            starts.push_back(Start::Step);
        if (own != buttons.end() && own->ok)
            starts.push_back(Start::PageOk);
        // Every case by every way that is not a navigation, and a click onto
        // each other node of the navigation, the cases taken in turn.
        // Every row read saved again elsewhere as it was read: the records
        // typed into are the ones read, and the input goes back.
        std::vector<Elsewhere> byStart = apply;
        byStart.push_back(Elsewhere::SavedAgainAsRead);
        for (Elsewhere e : byStart)
            for (Start s : starts) {
                SCOPED_TRACE(std::string(p.name) + ": " + caseName(e) + ", " + startName(s));
                ASSERT_NO_FATAL_FAILURE(run(p, e, s, 0));
            }
        int turn = 0;
        for (int tag : nodes) {
            // The nodes the navigation shows, but the page's own.
            kelpo::TreeNode* node = window->series.treemaker->findNodebyTag(*window->Tree1->model(), tag);
            if (tag == p.tag || !node || window->Tree1->nodeRect(node).isEmpty())
                continue;
            const Elsewhere e = apply[turn++ % apply.size()];
            SCOPED_TRACE(std::string(p.name) + ": " + caseName(e) + ", a click on the node " + std::to_string(tag));
            ASSERT_NO_FATAL_FAILURE(run(p, e, Start::Navigation, tag));
        }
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

} // namespace
