// Findings belong to the series they were made for. Series A is checked,
// then series C (a header and nothing else) is opened: the panel holds none
// of A's findings, a double click on one of them opens nothing, and no way
// of saving stores a row in C or A.
#include "controls/TAlignStringGrid.h"
#include "controls/TDateEdit.h"
#include "controls/TTimeEdit.h"
#include "controls/DateTimeValue.h"
#include "core/PlausiCheck.h"
#include "core/SeriesTables.h"
#include "entry/F_Startseite.h"
#include "entry/TreeMaker.h"
#include "tests/support/FixtureSeries.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/WindowFixture.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <functional>
#include <gtest/gtest.h>

namespace {

using T = TTreeMaker;

struct Way {
    const char* what;
    std::function<void()> save;
};

class FindingsOfTheOpenSeriesTest : public testsupport::WindowFixture {
protected:
    static constexpr int kA = 2501041;
    static constexpr int kC = 2501042;

    void TearDown() override
    {
        window.reset();
        delete F_Startseite;
        F_Startseite = nullptr;
        WindowFixture::TearDown();
    }

    // Series A with a gap in every area, series C without anything but its
    // header; A open.
    void fresh()
    {
        ASSERT_NO_FATAL_FAILURE(showFixtureSeries(kA, [] {
            const QStringList statements{
                // Measures without their ventilation, a used material without its amount.
                "UPDATE ST_4000 SET ST_4040_VENTILATION = NULL WHERE ST_4001_MID = ?",
                "UPDATE ST_5300 SET ST_5320_AMOUNT_USED = NULL WHERE ST_5301_MID = ?",
                // A secondary source without its type and distance.
                "INSERT INTO ST_5100 (ST_5101_MID, ST_5105_AID, ST_5106_SEC_NO, ST_5195_REM) VALUES (?, 1, 1, "
                "'Fumes')",
                "UPDATE ST_5000 SET ST_5040_AC_TEXT = 'Welding' WHERE ST_5001_MID = ?",
                // Worker 2's first period without its begin.
                "UPDATE ST_5800 SET ST_5820_WORK_BEGIN = NULL WHERE ST_5801_MID = ? AND ST_5808_WID = 2 AND "
                "ST_5809_RID = 1",
                // A period that ends before it begins.
                "UPDATE ST_5800 SET ST_5821_WORK_END = '2025-03-01 11:00:00' WHERE ST_5801_MID = ? AND "
                "ST_5808_WID = 1 AND ST_5809_RID = 2",
                QStringLiteral("INSERT INTO ST_0000 (ST_0001_MEASUREID, ST_0002_INSTITUTEID, ST_0003_USERID, "
                               "ST_0025_STATUS_WORK, ST_0042_DATE_BEGIN, ST_0010_INTERN_CODE) VALUES (%1, 1, 1, "
                               "'10', '2026-05-10', 'Other')")
                    .arg(kC),
            };
            for (QString s : statements)
                testsupport::supportExecute(s.replace('?', QString::number(kA)));
        }));
        msgs.clear();
    }

    // Every row of both series.
    static QStringList storedRows()
    {
        QStringList out;
        for (const kelpo::SeriesTable& t : kelpo::seriesTables()) {
            QStringList rows = testsupport::queryRows(
                QStringLiteral("SELECT * FROM %1 WHERE %2 IN (%3, %4)").arg(t.table, t.seriesColumn).arg(kA).arg(kC));
            rows.sort();
            for (const QString& r : rows)
                out << t.table + ": " + r;
        }
        return out;
    }

    // The rows added or gone since `before`, each marked "+" or "-".
    static QStringList changed(const QStringList& before)
    {
        const QStringList now = storedRows();
        QStringList out;
        for (const QString& r : now)
            if (!before.contains(r))
                out << "+ " + r;
        for (const QString& r : before)
            if (!now.contains(r))
                out << "- " + r;
        return out;
    }

    // The texts the page shows that only series A holds.
    static QStringList textsOfA(const QWidget* page)
    {
        static const QStringList marks{"Hall 1", "Hall 2", "Worker 1", "Worker 2", "Point 1",
                                       "Point 2", "Paint",  "Glue",     "Welding", "Fumes", "2025"};
        QStringList shown;
        for (const QWidget* w : page->findChildren<QWidget*>()) {
            if (!w->isVisible())
                continue;
            if (auto* l = qobject_cast<const QLabel*>(w))
                shown << l->text();
            else if (auto* e = qobject_cast<const QLineEdit*>(w))
                shown << e->text();
            else if (auto* m = qobject_cast<const QPlainTextEdit*>(w))
                shown << m->toPlainText();
            else if (auto* c = qobject_cast<const QComboBox*>(w))
                shown << c->currentText();
            else if (auto* g = qobject_cast<const kelpo::TAlignStringGrid*>(w))
                for (int r = 1; r < g->RowCount(); ++r)
                    for (int c = 0; c < g->ColCount(); ++c)
                        shown << g->Cells(c, r);
        }
        QStringList out;
        for (const QString& t : shown)
            for (const QString& m : marks)
                if (t.contains(m))
                    out << t;
        return out;
    }

    QTreeWidgetItem* node(int index) const
    {
        int i = 0;
        for (QTreeWidgetItemIterator it(window->tv_plausi); *it; ++it, ++i)
            if (i == index)
                return *it;
        return nullptr;
    }

    // What a user types into the field a jump focused.
    static void typeInto(QWidget* field)
    {
        if (auto* c = qobject_cast<QComboBox*>(field)) {
            c->setCurrentIndex(c->count() - 1);
            emit c->activated(c->count() - 1);
            return;
        }
        if (auto* t = qobject_cast<kelpo::TTimeEdit*>(field))
            field = t->edstunde();
        if (qobject_cast<QLineEdit*>(field) || qobject_cast<QPlainTextEdit*>(field)) {
            field->setFocus();
            QTest::keyClicks(field, QStringLiteral("7"));
        }
    }

    // Every time shown gets its hour typed, an empty date one of series C.
    static void typeTimes(QWidget* page)
    {
        for (kelpo::TDateEdit* d : page->findChildren<kelpo::TDateEdit*>())
            if (d->isVisible() && kelpo::isEmptyDateTime(d->Datum()))
                d->setDatum(kelpo::fromQDate(QDate(2026, 5, 10)));
        for (kelpo::TTimeEdit* t : page->findChildren<kelpo::TTimeEdit*>())
            if (t->isVisible())
                typeText(t->edstunde(), QStringLiteral("07"));
    }

    // Every way a save starts.
    std::vector<Way> waysToSave()
    {
        return {
            {"page OK, Ctrl+S",
             [this] {
                 if (QAbstractButton* ok = pageOk())
                     QTest::mouseClick(ok, Qt::LeftButton);
                 ctrlS();
             }},
            {"Ctrl+S", [this] { ctrlS(); }},
            {"Save button", [this] { QTest::mouseClick(window->SB_Speichern, Qt::LeftButton); }},
            {"navigation click", [this] { choose(T::kMeasurement); }},
            {"close, Yes",
             [this] {
                 if (!F_Startseite)
                     F_Startseite = new TF_Startseite;
                 msgs.queueAnswer(0);
                 window->close();
             }},
        };
    }

    // The OK of the page shown, when it has one.
    QAbstractButton* pageOk() const
    {
        static const QRegularExpression ok(QStringLiteral("^(SB_O[Kk]_\\d+|SB_Refresh_Material)$"));
        for (QAbstractButton* b : window->activePage()->findChildren<QAbstractButton*>(ok))
            if (b->isVisible())
                return b;
        return nullptr;
    }
};

TEST_F(FindingsOfTheOpenSeriesTest, AFindingOfTheSeriesBeforeOpensAndStoresNothing)
{
    const std::vector<Way> ways = waysToSave();
    // One finding of a missing field of each tab, and the stop before its start.
    ASSERT_NO_FATAL_FAILURE(fresh());
    window->SB_plausiClick(window->SB_plausi);
    struct Finding {
        int row;
        QString tab;
        QString field;
    };
    std::vector<Finding> findings;
    QStringList tabs;
    for (int r = 1; r < int(window->plausi().findings().size()); ++r) {
        const kelpo::PlausiFinding& f = window->plausi().findings()[r];
        if (f.field.isEmpty() || (tabs.contains(f.tab) && f.field != "5821"))
            continue;
        tabs << f.tab;
        findings.push_back({r, f.tab, f.field});
    }
    ASSERT_EQ(tabs.size(), 12) << tabs.join(' ').toStdString();
    const std::vector<int> order = window->plausi().displayOrder();
    // The panel shows A's findings, and the window holds them, while the
    // root names A.
    const QString rootOfA = window->plausi().findings()[0].text;
    auto showsA = [&] {
        const QTreeWidgetItem* root = window->tv_plausi->topLevelItem(0);
        return window->P_plausi_beweglich->isVisible() && root && root->text(0) == rootOfA;
    };
    auto holdsA = [&] { return !window->plausi().findings().empty() && window->plausi().findings()[0].text == rootOfA; };

    for (const Finding& f : findings) {
        bool checked = false;   // A checked and C opened for this finding
        QStringList before;
        kelpo::EntryPage* shown = nullptr;
        for (const Way& way : ways) {
            SCOPED_TRACE(std::string("finding of tab ") + f.tab.toStdString() + " field " + f.field.toStdString() +
                         ", " + way.what);
            // Shown again after the close, as the start window's button shows it.
            if (!window->isVisible()) {
                window->show();
                msgs.clear();
                checked = false;
            }
            if (!checked) {
                ASSERT_NO_FATAL_FAILURE(choose(T::kMeasurement));
                ASSERT_NO_FATAL_FAILURE(openSeries(kA));
                window->SB_plausiClick(window->SB_plausi);
                ASSERT_TRUE(holdsA());
                before = storedRows();
                ASSERT_NO_FATAL_FAILURE(openSeries(kC));
                EXPECT_FALSE(showsA()) << "the findings of series A still show";
                shown = window->activePage();
                checked = true;
            }

            // A double click on one of A's findings where they still show,
            // else the jump where the window still holds them, opens nothing.
            const int index = int(std::find(order.begin(), order.end(), f.row) - order.begin());
            if (QTreeWidgetItem* item = node(index); item && showsA()) {
                window->tv_plausi->setCurrentItem(item);
                emit window->tv_plausi->itemDoubleClicked(item, 0);
            } else if (holdsA()) {
                window->plausiShowFinding(f.row);
            }
            EXPECT_EQ(window->activePage(), shown) << window->activePage()->objectName().toStdString();
            if (window->activePage() != shown) {
                // The dates and times a record needs, and the finding's field.
                typeTimes(window->activePage());
                bool found = false;
                QWidget* field = nullptr;
                TF_start::focusControlByTag(window->activePage(), f.field.toInt(), found, field);
                if (found)
                    typeInto(field);
            }

            way.save();
            EXPECT_EQ(changed(before), QStringList());
        }
    }
}

// A page that shows a record hanging on a location, activity, worker,
// sample or premise (a worker hangs on the premise), made the page shown
// while another series without any of them is open (as the finding's jump
// did): it shows nothing of the series before, and what is typed into it
// is stored nowhere, with the reason said.
TEST_F(FindingsOfTheOpenSeriesTest, APageOfTheSeriesBeforeStoresNothingInTheOpenOne)
{
    std::vector<Way> ways = waysToSave();
    ways.push_back({"Delete", [&] { QTest::mouseClick(window->SB_loeschen, Qt::LeftButton); }});
    // Each page and a field of its record.
    const std::vector<std::pair<int, const char*>> pages{
        {T::kLocations, "XE_2005"},     {T::kSamplePoints, "XED_3132"}, {T::kRmm, "M_4090"},
        {T::kSecondSources, "M_5195"}, {T::kUsedMaterials, "XE_5320"}, {T::kWorkers, "XE_8021"},
        {T::kWorkerTimes, "M_5890"}};
    ASSERT_NO_FATAL_FAILURE(fresh());
    for (const Way& way : ways) {
        for (const auto& [tag, field] : pages) {
            SCOPED_TRACE(TTreeMaker::pageForTag(tag).toStdString() + ", " + way.what);
            if (!window->isVisible())
                window->show();
            ASSERT_NO_FATAL_FAILURE(choose(T::kMeasurement));
            ASSERT_NO_FATAL_FAILURE(openSeries(kA));
            if (tag == T::kSecondSources || tag == T::kSamplePoints)
                ASSERT_NO_FATAL_FAILURE(choose(tag == T::kSecondSources ? T::kActivities : T::kSamples));
            ASSERT_NO_FATAL_FAILURE(choose(tag));
            kelpo::EntryPage* page = window->activePage();
            ASSERT_FALSE(textsOfA(page).isEmpty()) << "the page shows a record of series A";
            ASSERT_NO_FATAL_FAILURE(choose(T::kMeasurement));
            const QStringList before = storedRows();
            ASSERT_NO_FATAL_FAILURE(openSeries(kC));
            msgs.clear();

            window->PC_Eingabe->setCurrentWidget(page);
            EXPECT_EQ(textsOfA(page), QStringList());
            // A record typed there: its dates, times and a field.
            typeTimes(page);
            typeText(child<QWidget>(field), QStringLiteral("5"));

            way.save();
            EXPECT_EQ(changed(before), QStringList());
            EXPECT_FALSE(msgs.shown.isEmpty()) << "what was typed is dropped without a word";
            msgs.clear();
            // The way out the message names.
            if (window->isVisible()) {
                EXPECT_TRUE(window->SB_abbruch->isEnabled());
                QTest::mouseClick(window->SB_abbruch, Qt::LeftButton);
            }
        }
    }
}

} // namespace
