// What a page shows of a stored row is what the row holds, and what a page
// saves of it is what it showed: no proposal in place of a missing value, a
// NULL code stays NULL, a working time keeps its seconds, and a page looked
// at and left writes nothing.
#include "controls/DateTimeValue.h"
#include "controls/TAlignStringGrid.h"
#include "controls/TDateEdit.h"
#include "controls/TRadioGroup.h"
#include "controls/TTimeEdit.h"
#include "controls/TXEdit.h"
#include "entry/TreeMaker.h"
#include "tests/support/FixtureSeries.h"
#include "tests/support/WindowFixture.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QPlainTextEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using T = TTreeMaker;

class ShownIsStoredTest : public testsupport::WindowFixture {
protected:
    static constexpr int kSeries = 2501071;

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(WindowFixture::SetUp());
        showWindow(1280, QSize(1280, 900));
        testsupport::storeFixtureSeries(kSeries);
    }

    void open()
    {
        ASSERT_NO_FATAL_FAILURE(openSeries(kSeries));
        msgs.clear();
    }

    void change(const QString& sql)
    {
        testsupport::supportExecute(QString(sql).replace('?', QString::number(kSeries)));
    }
    static QStringList stored(QString sql) { return testsupport::queryRows(sql.replace('?', QString::number(kSeries))); }

    template <class W>
    W* child(const char* name) const
    {
        W* w = window->findChild<W*>(QLatin1String(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    void click(const char* name) { QTest::mouseClick(child<QAbstractButton>(name), Qt::LeftButton); }
    void ctrlS() { QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier); }
    // An item of a combo box chosen with the keyboard, as a user does.
    void chooseItem(const char* name, int index)
    {
        auto* combo = child<QComboBox>(name);
        combo->setFocus();
        QTest::keyClick(combo, Qt::Key_Home);
        for (int i = 0; i < index; ++i)
            QTest::keyClick(combo, Qt::Key_Down);
        ASSERT_EQ(combo->currentIndex(), index) << name;
    }
    static QString shownTime(const kelpo::TTimeEdit* t)
    {
        return kelpo::toQTime(t->Zeit()).toString(QStringLiteral("HH:mm:ss"));
    }

    void typeInto(QWidget* w, const QString& text) { typeText(w, text); }
};

TEST_F(ShownIsStoredTest, AStoredSampleWithoutADateShowsNoneAndTheDateTypedIsStored)
{
    // Complete samples (a device each) but for their date.
    change("UPDATE ST_3000 SET ST_3004_DID = (SELECT MIN(ST_0802_DID) FROM ST_0800 WHERE ST_0801_IID = 1) "
           "WHERE ST_3001_MID = ?");
    open();
    ASSERT_EQ(stored("SELECT COUNT(*) FROM ST_3000 WHERE ST_3001_MID = ? AND ST_3006_MEASDATE IS NULL"),
              QStringList{"2"});
    ASSERT_NO_FATAL_FAILURE(choose(T::kSamples));
    auto* date = child<kelpo::TDateEdit>("DE_3006");
    EXPECT_TRUE(date->edtag()->text().isEmpty() && date->edjahr()->text().isEmpty())
        << "the series' begin date is not shown in place of the sample's missing one";

    // The series' begin date typed in, then another page chosen.
    typeInto(date->edtag(), QStringLiteral("01"));
    typeInto(date->edmonat(), QStringLiteral("03"));
    typeInto(date->edjahr(), QStringLiteral("2025"));
    ASSERT_NO_FATAL_FAILURE(choose(T::kLocations));
    EXPECT_EQ(stored("SELECT ST_3003_SID, ST_3006_MEASDATE FROM ST_3000 WHERE ST_3001_MID = ? ORDER BY ST_3003_SID"),
              (QStringList{"1|01.03.2025", "2|<null>"}));
    EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.lastText().toStdString();
}

TEST_F(ShownIsStoredTest, ANullCodeStaysNullWhenActivitiesAreOpenedEditedAndLeft)
{
    change("UPDATE ST_5000 SET ST_5060_SECSOURCE = NULL, ST_5045_PHYSICAL_STATE = NULL WHERE ST_5001_MID = ?");
    const QString codes = "SELECT ST_5005_AID, COALESCE(ST_5060_SECSOURCE, -9), COALESCE(ST_5045_PHYSICAL_STATE, -9), "
                          "ST_5040_AC_TEXT FROM ST_5000 WHERE ST_5001_MID = ? ORDER BY ST_5005_AID";
    const QString versions = "SELECT RDB$RECORD_VERSION FROM ST_5000 WHERE ST_5001_MID = ? ORDER BY ST_5005_AID";
    open();
    const QStringList before = stored(versions);

    // Looked at and left: nothing is written.
    ASSERT_NO_FATAL_FAILURE(choose(T::kActivities));
    ASSERT_NO_FATAL_FAILURE(choose(T::kLocations));
    EXPECT_EQ(stored(versions), before) << "a visit rewrites no activity";

    // An edit of the first activity writes the list; the other activity's
    // NULL codes and the edited one's stay NULL.
    ASSERT_NO_FATAL_FAILURE(choose(T::kActivities));
    typeInto(child<QPlainTextEdit>("M_5040"), QStringLiteral("Typed"));
    ASSERT_NO_FATAL_FAILURE(choose(T::kLocations));
    EXPECT_EQ(stored(codes), (QStringList{"1|-9|-9|Typed", "2|-9|-9|<null>"}));
    EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.lastText().toStdString();
}

TEST_F(ShownIsStoredTest, AWorkingTimeWithSecondsIsShownAndStoredAsItIs)
{
    change("UPDATE ST_5800 SET ST_5822_WORKING_TIME = '07:45:30' WHERE ST_5801_MID = ? AND ST_5808_WID = 1 AND "
           "ST_5809_RID = 1");
    change("UPDATE ST_5800 SET ST_5822_WORKING_TIME = '01:02:00' WHERE ST_5801_MID = ? AND ST_5808_WID = 1 AND "
           "ST_5809_RID = 2");
    const QString times = "SELECT ST_5809_RID, ST_5822_WORKING_TIME, ST_5890_REM_WORKING FROM ST_5800 "
                          "WHERE ST_5801_MID = ? AND ST_5808_WID = 1 ORDER BY ST_5809_RID";
    open();
    ASSERT_NO_FATAL_FAILURE(choose(T::kWorkerTimes));
    ASSERT_EQ(child<QLabel>("L_5800_lfdnr")->text(), "1");
    EXPECT_EQ(child<QLineEdit>("E_5822")->text(), "07:45:30") << "the stored time with its seconds";

    // A remark typed into the first period writes the worker's periods: the
    // working times go back as they were stored.
    typeInto(child<QPlainTextEdit>("M_5890"), QStringLiteral("Typed"));
    ASSERT_NO_FATAL_FAILURE(choose(T::kLocations));
    EXPECT_EQ(stored(times), (QStringList{"1|07:45:30|Typed", "2|01:02:00|<null>"}));
    EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.lastText().toStdString();
}

// A sample point is sampled over its sample's times: its start and stop
// boxes show them, take no typing, and say so; what the point stores is
// what they show, on a new point and on a stored one with times of its own.
TEST_F(ShownIsStoredTest, ASamplePointStoresTheSamplingTimesItsBoxesShow)
{
    const QString times = "SELECT ST_3104_AID_LINK_RID, ST_3114_SAMP_START, ST_3115_SAMP_STOP FROM ST_3100 "
                          "WHERE ST_3101_MID = ? AND ST_3103_SID = 2 ORDER BY ST_3104_AID_LINK_RID";
    open();
    ASSERT_NO_FATAL_FAILURE(choose(T::kSamplePoints));
    click("SB_Order_Up_3100");
    ASSERT_EQ(child<QLabel>("L_LFDNR_FirstOrder_3100")->text(), "2");
    auto* start = child<kelpo::TTimeEdit>("TE_3114");
    auto* stop = child<kelpo::TTimeEdit>("TE_3115");
    EXPECT_FALSE(start->isEnabled() || stop->isEnabled()) << "the sample's times are not typed here";
    EXPECT_TRUE(start->toolTip().contains(QStringLiteral("sample's"))) << start->toolTip().toStdString();

    // A new point of the second sample: activity 2, a function, and the
    // keys of a user who types other times over the boxes.
    click("SB_New_3100");
    ASSERT_NO_FATAL_FAILURE(chooseItem("CB_Activity_3100", 1));
    ASSERT_NO_FATAL_FAILURE(chooseItem("CB_3130", 0));
    for (auto [box, keys] : {std::pair{start, "091100"}, {stop, "095100"}}) {
        QTest::mouseClick(box->edstunde(), Qt::LeftButton);
        QTest::keyClick(box->edstunde(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box->edstunde(), QLatin1String(keys));
    }
    const QString shownStart = shownTime(start), shownStop = shownTime(stop);
    click("SB_OK_3100");
    ctrlS();
    EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.lastText().toStdString();
    const QStringList rows = stored(times);
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[2], "5|01.03.2025 " + shownStart + "|01.03.2025 " + shownStop) << "what the boxes showed";
    EXPECT_EQ(shownStart, "08:00:00");
    EXPECT_EQ(shownStop, "10:00:00");
}

// A duration is derived from its pair of times when a time box is left. OK
// takes no focus and Ctrl+S is a key, so the box typed (or pasted) into
// still has it: the duration stored is still the one of the new times.
TEST_F(ShownIsStoredTest, ADurationFollowsTheTimesTypedWhenOkOrCtrlSLeavesTheBox)
{
    struct Case {
        const char* name;
        int node;
        const char* box;
        const char* keys;   // the hour typed after Ctrl+A; empty: `paste` pasted
        const char* paste;
        const char* ok;     // clicked before Ctrl+S; nullptr: Ctrl+S straight away
        const char* shownBox;
        const char* sql;
        const char* stored;
    };
    const Case cases[] = {
        {"samples typed", T::kSamples, "TE_3015", "13", "", "SB_OK_3000", "E_3016",
         "SELECT ST_3016_SAMPTIME FROM ST_3000 WHERE ST_3001_MID = ? AND ST_3003_SID = 1", "05:00"},
        {"samples pasted", T::kSamples, "TE_3015", "", "14:00:00", "SB_OK_3000", "E_3016",
         "SELECT ST_3016_SAMPTIME FROM ST_3000 WHERE ST_3001_MID = ? AND ST_3003_SID = 1", "06:00"},
        {"activities", T::kActivities, "TE_5026", "11", "", nullptr, "E_5027",
         "SELECT ST_5027_AC_TIME FROM ST_5000 WHERE ST_5001_MID = ? AND ST_5005_AID = 1", "03:00"},
        {"worker times", T::kWorkerTimes, "TE_5821", "14", "", nullptr, "E_5822",
         "SELECT ST_5822_WORKING_TIME FROM ST_5800 WHERE ST_5801_MID = ? AND ST_5808_WID = 1 AND "
         "ST_5809_RID = 1", "01:59"},
    };
    // Samples complete but for their duration (a device each).
    change("UPDATE ST_3000 SET ST_3004_DID = (SELECT MIN(ST_0802_DID) FROM ST_0800 WHERE ST_0801_IID = 1) "
           "WHERE ST_3001_MID = ?");
    open();
    // Leaving a box is a focus change inside the active window.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get(), 60000));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(choose(c.node));
        auto* box = child<kelpo::TTimeEdit>(c.box);
        QTest::mouseClick(box->edstunde(), Qt::LeftButton);
        QTest::keyClick(box->edstunde(), Qt::Key_A, Qt::ControlModifier);
        if (*c.keys) {
            QTest::keyClicks(box->edstunde(), QLatin1String(c.keys));
        } else {
            QApplication::clipboard()->setText(QLatin1String(c.paste));
            QTest::keyClick(box->edstunde(), Qt::Key_V, Qt::ControlModifier);
        }
        ASSERT_TRUE(box->isAncestorOf(QApplication::focusWidget()))
            << "the box keeps the focus";
        if (c.ok)
            click(c.ok);
        ctrlS();
        EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.lastText().toStdString();
        msgs.clear();
        EXPECT_TRUE(child<QLineEdit>(c.shownBox)->text().startsWith(QLatin1String(c.stored)))
            << child<QLineEdit>(c.shownBox)->text().toStdString();
        const QStringList rows = stored(QLatin1String(c.sql));
        ASSERT_EQ(rows.size(), 1);
        EXPECT_TRUE(rows[0].contains(QLatin1String(c.stored))) << rows[0].toStdString();
    }
}

// A unit or kind a new record proposes is the same on an empty page and
// after New, and the record stores it: samples (volume-flow unit),
// activities (kind and process-temperature unit) and used materials (unit).
TEST_F(ShownIsStoredTest, AProposedUnitOrKindIsStoredWithTheNewRecord)
{
    change("DELETE FROM ST_5000 WHERE ST_5001_MID = ?");
    change("DELETE FROM ST_5300 WHERE ST_5301_MID = ?");
    open();

    // Samples: New, a device, the times, a volume flow, OK, Ctrl+S.
    ASSERT_NO_FATAL_FAILURE(choose(T::kSamples));
    click("SB_New_3000");
    auto* flowUnit = child<QComboBox>("cb_3041");
    EXPECT_EQ(flowUnit->currentText(), "ml/min");
    ASSERT_NO_FATAL_FAILURE(chooseItem("CB_3004", child<QComboBox>("CB_3004")->findText("Pump 1")));
    const QString unitShown3041 = flowUnit->currentText();
    ASSERT_FALSE(unitShown3041.isEmpty());
    const QString unitCode3041 = flowUnit->currentData().toString();
    child<kelpo::TTimeEdit>("TE_3014")->setZeit(kelpo::fromQTime(QTime(9, 0)));
    child<kelpo::TTimeEdit>("TE_3015")->setZeit(kelpo::fromQTime(QTime(10, 0)));
    typeInto(child<QComboBox>("CB_3007")->lineEdit(), QStringLiteral("Point 3"));
    typeInto(child<QLineEdit>("XE_3040"), QStringLiteral("1,2"));
    click("SB_OK_3000");
    ctrlS();
    EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.lastText().toStdString();
    EXPECT_EQ(flowUnit->currentText(), unitShown3041);
    EXPECT_EQ(stored("SELECT ST_3040_VOL_FLOW, ST_3041_VOL_FLOW_UNIT FROM ST_3000 WHERE ST_3001_MID = ? "
                     "AND ST_3003_SID = 3"),
              QStringList{"1.2|" + unitCode3041});

    // Activities: the first one typed on the empty page, the second after New.
    ASSERT_NO_FATAL_FAILURE(choose(T::kActivities));
    auto* kind = child<kelpo::TRadioGroup>("RG_5020");
    auto* tempUnit = child<QComboBox>("CB_5069");
    const int kindShown = kind->ItemIndex();
    const QString unitShown = tempUnit->currentText();
    EXPECT_EQ(kindShown, 0);
    EXPECT_EQ(unitShown, QString::fromUtf8("\u00b0C"));
    for (const char* text : {"First", "Second"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(kind->ItemIndex(), kindShown);
        EXPECT_EQ(tempUnit->currentText(), unitShown);
        typeInto(child<QPlainTextEdit>("M_5040"), QLatin1String(text));
        child<kelpo::TTimeEdit>("TE_5025")->setZeit(kelpo::fromQTime(QTime(8, 0)));
        child<kelpo::TTimeEdit>("TE_5026")->setZeit(kelpo::fromQTime(QTime(9, 30)));
        click("sb_ok_5000");
        click("SB_New_5000");
    }
    ctrlS();
    EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.lastText().toStdString();
    EXPECT_EQ(stored("SELECT ST_5040_AC_TEXT, ST_5020_ACT_KIND, ST_5069_PROC_TEMP_UNIT FROM ST_5000 "
                     "WHERE ST_5001_MID = ? ORDER BY ST_5005_AID"),
              (QStringList{"First|1|500", "Second|1|500"}));

    // Used materials: the empty page's unit, and after New.
    ASSERT_NO_FATAL_FAILURE(choose(T::kUsedMaterials));
    auto* amountUnit = child<QComboBox>("CB_5321");
    EXPECT_EQ(amountUnit->currentText(), "kg");
    click("SP_New_5300");
    EXPECT_EQ(amountUnit->currentText(), "kg");
    ASSERT_NO_FATAL_FAILURE(chooseItem("CB_7016_5300", 0));
    typeInto(child<QLineEdit>("XE_5320"), QStringLiteral("3"));
    ctrlS();
    EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.lastText().toStdString();
    EXPECT_EQ(stored("SELECT ST_5307_PRO, ST_5321_AMOUNT_UNIT FROM ST_5300 WHERE ST_5301_MID = ?"),
              QStringList{"1000001|600"});
}

// The overview highlights only the series the page shows: none while the
// window shows the form of a new series, the opened one after opening.
TEST_F(ShownIsStoredTest, TheOverviewHighlightsOnlyTheSeriesShown)
{
    // Measurement opened anew, now that the institute has series.
    window.reset();
    showWindow(1280, QSize(1280, 900));
    auto* overview = child<kelpo::TAlignStringGrid>("ASG_0000");
    ASSERT_GT(overview->RowCount(), 1) << "the overview lists the institute's series";
    EXPECT_TRUE(window->series.messserieNr.isEmpty());
    EXPECT_LT(overview->Selection().Top, 1) << "no line for the new series' form";
    // Opened from its line of the overview.
    int line = 0;
    for (int r = 1; r < overview->RowCount(); ++r)
        if (overview->Cells(0, r).trimmed() == QString::number(kSeries))
            line = r;
    ASSERT_GT(line, 0);
    const QPoint at = overview->CellRect(0, line).center();
    QTest::mouseClick(overview->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(overview->viewport(), Qt::LeftButton, {}, at);
    ASSERT_EQ(window->series.messserieNr, QString::number(kSeries));
    ASSERT_GE(overview->Selection().Top, 1);
    EXPECT_EQ(overview->Cells(0, overview->Selection().Top), QString::number(kSeries));
    // New series: the form of a series no line stands for.
    window->SB_neueClick(window->SB_neue);
    EXPECT_LT(overview->Selection().Top, 1);
}

} // namespace
