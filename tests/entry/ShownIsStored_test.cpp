// What a page shows of a stored row is what the row holds, and what a page
// saves of it is what it showed: no proposal in place of a missing value, a
// NULL code stays NULL, a working time keeps its seconds, and a page looked
// at and left writes nothing.
#include "controls/TDateEdit.h"
#include "controls/TXEdit.h"
#include "entry/TreeMaker.h"
#include "tests/support/FixtureSeries.h"
#include "tests/support/WindowFixture.h"

#include <QLabel>
#include <QLineEdit>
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

    void typeInto(QWidget* w, const QString& text)
    {
        w->setFocus();
        if (auto* e = qobject_cast<QLineEdit*>(w))
            e->selectAll();
        else if (auto* m = qobject_cast<QPlainTextEdit*>(w))
            m->selectAll();
        QTest::keyClicks(w, text);
    }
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
    EXPECT_EQ(stored(codes), (QStringList{"1|-9|-9|Typed", "2|-9|-9|"}));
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
    EXPECT_EQ(stored(times), (QStringList{"1|07:45:30|Typed", "2|01:02:00|"}));
    EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.lastText().toStdString();
}

} // namespace
