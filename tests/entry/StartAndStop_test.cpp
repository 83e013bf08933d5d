// A record's start and stop through the entry window on a fixture series: a
// date typed into a date box is stored as typed, a night shift ends on the
// next day's date, a stop before its start is refused by the commit of
// every page that holds both, and one command says a fault once.
#include "controls/TDateEdit.h"
#include "controls/TTimeEdit.h"
#include "entry/F_Startseite.h"
#include "entry/TreeMaker.h"
#include "entry/pages/EntryPage.h"
#include "tests/support/FixtureSeries.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/WindowFixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace {

class StartAndStopTest : public testsupport::WindowFixture {
protected:
    static constexpr int kSeries = 2501062;

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(WindowFixture::SetUp());
        ASSERT_NO_FATAL_FAILURE(fresh());
    }

    void fresh()
    {
        window.reset();
        F_start = nullptr;
        if (NDM->connected())
            NDM->disconnect();
        ASSERT_NO_FATAL_FAILURE(copyDatabase());
        showWindow(1280, QSize(1280, 900));
        testsupport::storeFixtureSeries(kSeries);
        ASSERT_NO_FATAL_FAILURE(openSeries(kSeries));
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get(), 60000));
        msgs.clear();
    }

    void TearDown() override
    {
        window.reset();
        delete F_Startseite;
        F_Startseite = nullptr;
        WindowFixture::TearDown();
    }

    template <class T>
    T* child(const char* name) const
    {
        T* c = window->findChild<T*>(QLatin1String(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }

    void ctrlS() { QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier); }

    static QStringList stored(QString sql)
    {
        return testsupport::queryRows(sql.replace('?', QString::number(kSeries)));
    }

    // Messages shown, questions left out, one per line.
    std::string shown() const
    {
        QStringList out;
        for (const auto& m : msgs.shown)
            if (m.buttons.size() < 2)
                out << m.text;
        return out.join('\n').toStdString();
    }

    static void settle()
    {
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
    }

    // A click into a box and its whole value typed over, as a user would:
    // every key to the part that holds the focus.
    static void typeOver(QWidget* box, const QString& keys)
    {
        QWidget* first = box->findChildren<QLineEdit*>().value(0, nullptr);
        QTest::mouseClick(first ? static_cast<QWidget*>(first) : box, Qt::LeftButton, {}, QPoint(3, 3));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        for (QChar c : keys)
            QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
    }
};

} // namespace

// The activity's stop date typed (the calendar not opened) is stored as
// typed: a night shift from 22:00 ends at 06:00 of the next day. The
// copies of the activity's times on its sample points follow in the same
// save, as a sample's times follow to its points.
TEST_F(StartAndStopTest, ATypedStopDateIsStoredAsTypedAndThePointsFollow)
{
    const QString points = QStringLiteral(
        "SELECT ST_3104_AID_LINK_RID || '|' || COALESCE(ST_3125_AC_TIMESTART || '|' || ST_3126_AC_TIMESTOP, '-') "
        "FROM ST_3100 WHERE ST_3101_MID = ? ORDER BY ST_3104_AID_LINK_RID");
    ASSERT_EQ(stored(points), (QStringList{"1|-", "2|-", "3|-", "4|-"}));
    ASSERT_NO_FATAL_FAILURE(choose(TTreeMaker::kActivities));
    ASSERT_EQ(child<QLabel>("L_5005_lfdnr")->text(), "1");
    typeOver(child<QWidget>("TE_5025"), "220000");
    typeOver(child<QWidget>("DTP_5026"), "02032025");
    typeOver(child<QWidget>("TE_5026"), "060000");
    ctrlS();
    settle();
    EXPECT_EQ(shown(), "");
    EXPECT_EQ(child<QLineEdit>("E_5027")->text(), "08:00:00");
    EXPECT_EQ(stored("SELECT ST_5025_AC_TIME_START || '|' || ST_5026_AC_TIME_STOP FROM ST_5000 WHERE ST_5001_MID = ? "
                     "AND ST_5005_AID = 1"),
              QStringList{"2025-03-01 22:00:00.0000|2025-03-02 06:00:00.0000"});
    // Each point holds its activity's times; link 3's activity is none.
    EXPECT_EQ(stored(points),
              (QStringList{"1|2025-03-01 22:00:00.0000|2025-03-02 06:00:00.0000",
                           "2|2025-03-01 09:00:00.0000|2025-03-01 09:30:00.0000", "3|-",
                           "4|2025-03-01 22:00:00.0000|2025-03-02 06:00:00.0000"}));
}
