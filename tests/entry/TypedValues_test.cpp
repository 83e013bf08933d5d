// Numbers, times and dates typed into the entry window's fields as a user
// types them reach the stored rows as typed: a decimal comma or point, a
// paste, Ctrl+A before typing, digits typed over a shown time, a date
// cleared whole.
#include "controls/TDateEdit.h"
#include "controls/TTimeEdit.h"
#include "controls/TXEdit.h"
#include "entry/TreeMaker.h"
#include "tests/support/FixtureSeries.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/WindowFixture.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace {

using T = TTreeMaker;

// SetUp opens no window: a test calls fresh() itself, once or once per case, so that a case never
// starts from the values an earlier one stored. Leaving a page, or Ctrl+S, commits what was typed,
// and stored() then reads the row back from the database.
class TypedValuesTest : public testsupport::WindowFixture {
protected:
    static constexpr int kSeries = 2501081;

    void SetUp() override { ASSERT_NO_FATAL_FAILURE(WindowFixture::SetUp()); }

    void TearDown() override
    {
        // The clipboard belongs to the whole application and would carry a pasted text into the
        // next test.
        QApplication::clipboard()->clear();
        WindowFixture::TearDown();
    }

    // The window on a fresh copy of the database, the fixture series changed
    // by `sql` (? is the series) and opened.
    void fresh(const QStringList& sql = {})
    {
        // The old window is destroyed before the connection is closed and the database file is
        // copied anew, so that no window is left working on the replaced data.
        window.reset();
        F_start = nullptr;
        if (NDM->connected())
            NDM->disconnect();
        // A fatal assertion inside a helper ends just that helper. The wrapper makes fresh() stop
        // as well, and the tests wrap their own call of fresh() for the same reason.
        ASSERT_NO_FATAL_FAILURE(copyDatabase());
        session.mAnalytic = true;
        showWindow(1280, QSize(1280, 900));
        window->activateWindow();
        // Keys are sent to QApplication::focusWidget(), which is null while no window of the
        // application is active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get(), 60000));
        testsupport::storeFixtureSeries(kSeries);
        // The statements run after the series is stored, since they change its rows, and before it
        // is opened, so that the window loads the changed values. Each one is copied because
        // replace() works in place.
        for (QString s : sql)
            testsupport::supportExecute(s.replace('?', QString::number(kSeries)));
        ASSERT_NO_FATAL_FAILURE(openSeries(kSeries));
        // Messages from opening the series are dropped, so that the tests count those caused by
        // their own typing.
        msgs.clear();
    }

    template <class W>
    W* child(const QString& name) const
    {
        // A missing widget is recorded as a failure and returned as null; the ASSERT forms cannot
        // be used in a function that returns a value.
        W* w = window->findChild<W*>(name);
        EXPECT_NE(w, nullptr) << name.toStdString();
        return w;
    }

    // The query is taken by value because replace() changes it. A row comes back as one string
    // with its columns joined by "|", and NULL as "<null>".
    static QStringList stored(QString sql) { return testsupport::queryRows(sql.replace('?', QString::number(kSeries))); }

    // A click into the field, Ctrl+A and the keys: what a user does to
    // replace what a field shows.
    static void typeOver(QWidget* field, const QString& keys)
    {
        // The keys go to this one widget even if the focus moves on. For the date and time boxes,
        // which consist of several parts, typeOn follows the focus instead.
        QTest::mouseClick(field, Qt::LeftButton);
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(field, keys);
    }

    // Keys typed one by one where the focus is, as the focus moves on.
    static void typeOn(const char* keys)
    {
        // The focus is asked for again at each key: of "1400" the first two digits fill the hour,
        // and the other two must arrive in the minute.
        for (const char* c = keys; *c; ++c)
            QTest::keyClick(QApplication::focusWidget(), *c);
    }

    static void pasteInto(QWidget* field, const QString& clip)
    {
        QApplication::clipboard()->setText(clip);
        QTest::mouseClick(field, Qt::LeftButton);
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    }
};

// The number fields where the number typed is stored as a number.
struct NumberField {
    const char* what;
    int node;
    // A function and not a pointer, because fresh() builds a new window for each field and the
    // widgets of the old one are gone.
    std::function<QWidget*(const TF_start&)> field;
    // This holds the query that reads the number back, with ? standing for the series.
    const char* value;   // the stored number, ? the series
};

TEST_F(TypedValuesTest, ADecimalCommaOrPointStoresTheNumberTyped)
{
    // Gives sample 1 an analysis value of 1.5, so that the analysis page has a value field to type
    // into.
    const QString valueRow = "INSERT INTO ST_9000 (ST_9001_MID, ST_9003_SID, ST_9004_VID, ST_9005_SORT, "
                             "ST_9021_VDE_CODE, ST_9022_VDE_PLAIN, ST_9026_V_QUA, ST_9032_VALUE, ST_9036_UNIT) "
                             "VALUES (?, 1, 1, 30, 1011, 'Inhalable fraction', 1, 1.5, 300)";
    const std::vector<NumberField> fields{
        {"analysis value", T::kAnalysis,
         [](const TF_start& w) { return w.findChild<QWidget*>(QStringLiteral("XE_Quantitativ_1")); },
         "SELECT ST_9032_VALUE FROM ST_9000 WHERE ST_9001_MID = ? AND ST_9004_VID = 1"},
        {"location width", T::kLocations,
         [](const TF_start& w) { return w.findChild<QWidget*>(QStringLiteral("XE_2016")); },
         "SELECT ST_2016_WIDTH FROM ST_2000 WHERE ST_2001_MID = ? AND ST_2003_LID = 1"},
    };
    struct Typed {
        bool paste;
        QString text;
        const char* stored;
    };
    // Each over the one before: Ctrl+A replaces the whole number.
    const std::vector<Typed> typed{
        {false, "0,042", "0.042"}, {false, "12.5", "12.5"},    {false, "0.042", "0.042"},
        {true, "1234,5", "1234.5"}, {true, "1234.25", "1234.25"},
    };
    for (const NumberField& f : fields) {
        SCOPED_TRACE(f.what);
        ASSERT_NO_FATAL_FAILURE(fresh({valueRow}));
        ASSERT_NO_FATAL_FAILURE(choose(f.node));
        for (const Typed& t : typed) {
            SCOPED_TRACE((t.paste ? "pasted " : "typed ") + t.text.toStdString());
            // Looked up again in each round, since the page has been left and chosen anew in
            // between.
            auto* edit = qobject_cast<kelpo::TXEdit*>(f.field(*window));
            ASSERT_NE(edit, nullptr);
            if (t.paste)
                pasteInto(edit, t.text);
            else
                typeOver(edit, t.text);
            // Checked before the page is left: the comma of "0,042" already shows as a point in
            // the field, not just in the stored row.
            EXPECT_EQ(edit->text(), QString(t.stored)) << "shown with the point";
            // Changing the page is what stores the number, so the target must differ from the page
            // under test: the locations page goes to the workers, the analysis page to the
            // locations.
            ASSERT_NO_FATAL_FAILURE(choose(f.node == T::kLocations ? T::kWorkers : T::kLocations));
            EXPECT_EQ(stored(f.value), QStringList{t.stored});
            ASSERT_NO_FATAL_FAILURE(choose(f.node));
        }
        EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.lastText().toStdString();

        // A pasted text that is no number is refused by the field's caption;
        // the field keeps its number.
        auto* edit = qobject_cast<kelpo::TXEdit*>(f.field(*window));
        // One text carries a unit, the other both separators. Each must give exactly one message,
        // so the list is cleared before each paste.
        for (const char* clip : {"12,5 m", "1.234,5"}) {
            msgs.clear();
            pasteInto(edit, QString::fromLatin1(clip));
            ASSERT_EQ(msgs.shown.size(), 1) << clip;
            const QString caption = f.node == T::kLocations ? child<QLabel>("L_2016")->text().trimmed()
                                                            : QStringLiteral("Value");
            EXPECT_TRUE(msgs.lastText().contains(caption)) << msgs.lastText().toStdString();
            // 1234.25 is the last number of the list above. It was selected whole when the paste
            // came, and a refused paste must not delete the selection.
            EXPECT_EQ(edit->text(), "1234.25");
        }
        ASSERT_NO_FATAL_FAILURE(choose(f.node == T::kLocations ? T::kWorkers : T::kLocations));
        EXPECT_EQ(stored(f.value), QStringList{"1234.25"});
    }
}

TEST_F(TypedValuesTest, TheRoomVolumeIsComputedFromAWidthTypedWithAComma)
{
    ASSERT_NO_FATAL_FAILURE(fresh());
    ASSERT_NO_FATAL_FAILURE(choose(T::kLocations));
    // 100 * 0.042 * 10 gives the volume 42, which nobody types. A width that lost its comma would
    // show in both the width and the volume.
    typeOver(child<QWidget>("XE_2015"), "100");
    typeOver(child<QWidget>("XE_2016"), "0,042");
    typeOver(child<QWidget>("XE_2017"), "10");
    ASSERT_NO_FATAL_FAILURE(choose(T::kWorkers));
    EXPECT_EQ(stored("SELECT ST_2015_LENGTH, ST_2016_WIDTH, ST_2017_HIGHT, ST_2020_VOLUMNE FROM ST_2000 "
                     "WHERE ST_2001_MID = ? AND ST_2003_LID = 1"),
              QStringList{"100|0.042|10|42"});
    EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.lastText().toStdString();
}

TEST_F(TypedValuesTest, DigitsTypedOverAShownTimeGiveTheTimeTyped)
{
    struct Case {
        const char* what;
        std::function<void(kelpo::TTimeEdit*)> keys;
    };
    const std::vector<Case> cases{
        {"Tab in, Home, 1400",
         [](kelpo::TTimeEdit* t) {
             // The focus is given with the Tab reason, as that is what the box sees when a user
             // tabs in. Home then puts the cursor before the first digit, so that "1400" has to
             // replace the digits shown.
             t->edstunde()->setFocus(Qt::TabFocusReason);
             QTest::keyClick(t->edstunde(), Qt::Key_Home);
             typeOn("1400");
         }},
        {"click, Ctrl+A, 1400",
         [](kelpo::TTimeEdit* t) {
             QTest::mouseClick(t->edstunde(), Qt::LeftButton);
             QTest::keyClick(t->edstunde(), Qt::Key_A, Qt::ControlModifier);
             typeOn("1400");
         }},
        {"click into the minute, Ctrl+A, 1400",
         [](kelpo::TTimeEdit* t) {
             // Starts in the minute on purpose: Ctrl+A must take in the whole time, so that "14"
             // lands in the hour and not in the part that was clicked.
             QTest::mouseClick(t->edminute(), Qt::LeftButton);
             QTest::keyClick(t->edminute(), Qt::Key_A, Qt::ControlModifier);
             typeOn("1400");
         }},
        {"Tab in, Home, Delete twice, 1400",
         [](kelpo::TTimeEdit* t) {
             t->edstunde()->setFocus(Qt::TabFocusReason);
             QTest::keyClick(t->edstunde(), Qt::Key_Home);
             // Two Deletes from the front remove the "09" of the hour before the typing starts;
             // the new digits must still begin at the hour.
             QTest::keyClick(t->edstunde(), Qt::Key_Delete);
             QTest::keyClick(t->edstunde(), Qt::Key_Delete);
             typeOn("1400");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Begin and end are set together, so that the typed 14:00 lies after the begin at 08:00
        // and no message about the order of the times gets in the way.
        ASSERT_NO_FATAL_FAILURE(
            fresh({"UPDATE ST_5800 SET ST_5820_WORK_BEGIN = '2025-03-01 08:00:00', ST_5821_WORK_END = "
                   "'2025-03-01 09:30:00' WHERE ST_5801_MID = ? AND ST_5808_WID = 1 AND ST_5809_RID = 1"}));
        ASSERT_NO_FATAL_FAILURE(choose(T::kWorkerTimes));
        auto* end = child<kelpo::TTimeEdit>("TE_5821");
        // Makes sure the box shows 09:30 first, so that the 14:00 below can come from the keys
        // alone.
        ASSERT_EQ(end->edstunde()->text() + ":" + end->edminute()->text(), "09:30");
        c.keys(end);
        // Tab goes to whichever part has the focus by now, which need not be the hour the typing
        // started in.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(end->edstunde()->text() + ":" + end->edminute()->text(), "14:00");
        ASSERT_NO_FATAL_FAILURE(choose(T::kLocations));
        // The user typed a time without a date: the stored value keeps its day, 01.03.2025, and
        // changes from 09:30 to 14:00.
        EXPECT_EQ(stored("SELECT ST_5821_WORK_END FROM ST_5800 WHERE ST_5801_MID = ? AND ST_5808_WID = 1 AND "
                         "ST_5809_RID = 1"),
                  QStringList{"01.03.2025 14:00:00"});
        EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.lastText().toStdString();
    }
}

TEST_F(TypedValuesTest, ADateSelectedWholeIsClearedOrReplacedWhole)
{
    struct Case {
        const char* what;
        std::function<void(QWidget*)> keys;
        const char* stored;
    };
    const std::vector<Case> cases{
        {"Ctrl+A, Backspace", [](QWidget* w) { QTest::keyClick(w, Qt::Key_Backspace); }, "<null>"},
        {"Ctrl+A, Delete", [](QWidget* w) { QTest::keyClick(w, Qt::Key_Delete); }, "<null>"},
        {"Ctrl+A, 15062025",
         [](QWidget*) { typeOn("15062025"); },
         "15.06.2025"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(fresh({"UPDATE ST_3000 SET ST_3006_MEASDATE = '2025-03-01', ST_3004_DID = (SELECT "
                                       "MIN(ST_0802_DID) FROM ST_0800 WHERE ST_0801_IID = 1) WHERE ST_3001_MID = ?"}));
        ASSERT_NO_FATAL_FAILURE(choose(T::kSamples));
        auto* date = child<kelpo::TDateEdit>("DE_3006");
        ASSERT_EQ(date->edjahr()->text(), "2025");
        // The click goes to the month, the middle part, so a Ctrl+A that reached just the clicked
        // part would leave day and year standing.
        QTest::mouseClick(date->edmonat(), Qt::LeftButton);
        QTest::keyClick(date->edmonat(), Qt::Key_A, Qt::ControlModifier);
        // The focus is read after Ctrl+A, because selecting the whole date may move it to another
        // part.
        c.keys(QApplication::focusWidget());
        ASSERT_NO_FATAL_FAILURE(choose(T::kLocations));
        // The UPDATE above dates the samples of the whole series, but the page edits one of them,
        // so the check reads sample 1.
        EXPECT_EQ(stored("SELECT ST_3006_MEASDATE FROM ST_3000 WHERE ST_3001_MID = ? AND ST_3003_SID = 1"),
                  QStringList{c.stored});
        EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.lastText().toStdString();
    }
}

// The keys of the date box as a user types them over a stored date: what
// is stored is a date typed whole or none, never a date made of left-over
// digits, and an unfinished date is refused aloud, not stored as none.
TEST_F(TypedValuesTest, ADateIsStoredAsTypedWholeOrNotAtAll)
{
    ASSERT_NO_FATAL_FAILURE(fresh({"UPDATE ST_3000 SET ST_3006_MEASDATE = '2025-03-01', ST_3004_DID = (SELECT "
                                   "MIN(ST_0802_DID) FROM ST_0800 WHERE ST_0801_IID = 1) WHERE ST_3001_MID = ?"}));
    ASSERT_NO_FATAL_FAILURE(choose(T::kSamples));
    auto* date = child<kelpo::TDateEdit>("DE_3006");
    const QString measured = "SELECT ST_3006_MEASDATE FROM ST_3000 WHERE ST_3001_MID = ? AND ST_3003_SID = 1";
    // Tries both ways of saving in a row, the OK button and then Ctrl+S, so a refused date is
    // reported twice. The events are processed before the caller reads the database.
    auto okAndSave = [this] {
        QTest::mouseClick(child<QWidget>("SB_OK_3000"), Qt::LeftButton);
        QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier);
        QCoreApplication::processEvents();
    };
    // Joins the three parts as they stand, so a half-typed date is "15.06." and an empty box is
    // "..".
    auto shown = [date] {
        return date->edtag()->text() + "." + date->edmonat()->text() + "." + date->edjahr()->text();
    };
    auto key = [](Qt::Key k, Qt::KeyboardModifiers m = {}) { QTest::keyClick(QApplication::focusWidget(), k, m); };

    // Erased whole: no date.
    QTest::mouseClick(date->edtag(), Qt::LeftButton);
    key(Qt::Key_A, Qt::ControlModifier);
    key(Qt::Key_Backspace);
    okAndSave();
    // An ASSERT, because the next step needs an empty box and a stored NULL to start from.
    ASSERT_EQ(stored(measured), QStringList{"<null>"});
    ASSERT_TRUE(msgs.shown.isEmpty()) << msgs.lastText().toStdString();

    // A click into the empty box, on its month, starts at the day.
    QTest::mouseClick(date->edmonat(), Qt::LeftButton);
    // Home must lead from the clicked month to the day, so that "1506" becomes day 15 and month 06
    // instead of starting in the month.
    key(Qt::Key_Home);
    typeOn("1506");
    EXPECT_EQ(shown(), "15.06.");
    okAndSave();
    EXPECT_EQ(msgs.shown.size(), 2) << "OK and Ctrl+S each say why";
    // The row still holds the NULL of the first step: neither way of saving stored the date
    // without a year.
    EXPECT_EQ(stored(measured), QStringList{"<null>"});

    // Ctrl+A and Backspace empty every part, wherever the focus was.
    msgs.clear();
    // The click goes to the year, which is empty at this point; Ctrl+A from there must still reach
    // the "15" and "06" left in the other parts.
    QTest::mouseClick(date->edjahr(), Qt::LeftButton);
    key(Qt::Key_A, Qt::ControlModifier);
    key(Qt::Key_Backspace);
    EXPECT_EQ(shown(), "..");
    okAndSave();
    EXPECT_EQ(stored(measured), QStringList{"<null>"});
    EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.lastText().toStdString();

    // A date typed whole is stored.
    typeOn("15062025");
    // The date was typed without a new click after the last save, so this also needs the focus to
    // have stayed in the date box and the digits to start at the day.
    okAndSave();
    EXPECT_EQ(stored(measured), QStringList{"15.06.2025"});
    EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.lastText().toStdString();
}

TEST_F(TypedValuesTest, AClickIntoTheMinutesThenADigitKeepsTheHour)
{
    ASSERT_NO_FATAL_FAILURE(fresh({"UPDATE ST_5800 SET ST_5821_WORK_END = '2025-03-01 14:00:00' WHERE ST_5801_MID "
                                   "= ? AND ST_5808_WID = 1 AND ST_5809_RID = 1"}));
    ASSERT_NO_FATAL_FAILURE(choose(T::kWorkerTimes));
    auto* end = child<kelpo::TTimeEdit>("TE_5821");
    ASSERT_EQ(end->edstunde()->text() + ":" + end->edminute()->text(), "14:00");
    // Between the two zeros of the minutes.
    QLineEdit* minute = end->edminute();
    // The x position is a margin of 2 pixels plus the width of one "0" in the field's own font, so
    // the click falls behind the first digit. The cursor position of 1 checked below confirms it.
    QTest::mouseClick(minute, Qt::LeftButton, {},
                      QPoint(2 + minute->fontMetrics().horizontalAdvance(QStringLiteral("0")), minute->height() / 2));
    ASSERT_EQ(QApplication::focusWidget(), minute);
    EXPECT_EQ(minute->cursorPosition(), 1);
    // The digit replaces the second zero, "00" becoming "05", and must neither clear the minutes
    // nor reach the hour.
    typeOn("5");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    // Saves with the page still open, so the box can be compared with the stored row straight
    // afterwards.
    QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(end->edstunde()->text() + ":" + end->edminute()->text(), "14:05");
    EXPECT_EQ(stored("SELECT ST_5821_WORK_END FROM ST_5800 WHERE ST_5801_MID = ? AND ST_5808_WID = 1 AND "
                     "ST_5809_RID = 1"),
              QStringList{"01.03.2025 14:05:00"});
    EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.lastText().toStdString();
}

TEST_F(TypedValuesTest, APastedDateOrTimeIsStoredAsPasted)
{
    struct Case {
        int node;
        const char* panel;
        const char* pasted;
        const char* stored;
    };
    const QString device = "UPDATE ST_3000 SET ST_3004_DID = (SELECT MIN(ST_0802_DID) FROM ST_0800 WHERE "
                           "ST_0801_IID = 1) WHERE ST_3001_MID = ?";
    // Two spellings each of one date and of one time must store the same value. A pasted time
    // brings no date, so the row keeps its 01.03.2025.
    const Case cases[] = {
        {T::kSamples, "DE_3006", "15.06.2025", "15.06.2025"},
        {T::kSamples, "DE_3006", "2025-06-15", "15.06.2025"},
        {T::kWorkerTimes, "TE_5821", "14:00", "01.03.2025 14:00:00"},
        {T::kWorkerTimes, "TE_5821", "14:00:00", "01.03.2025 14:00:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pasted);
        ASSERT_NO_FATAL_FAILURE(fresh({device}));
        ASSERT_NO_FATAL_FAILURE(choose(c.node));
        auto* panel = child<QWidget>(c.panel);
        // The paste goes into the second line edit of the box and not into its first, yet the
        // whole date or time has to be filled from it. at(1) needs a box with at least two parts.
        pasteInto(panel->findChildren<QLineEdit*>().at(1), QString::fromLatin1(c.pasted));
        ASSERT_NO_FATAL_FAILURE(choose(T::kLocations));
        // The node decides which row is read: the sample's date for the samples page, otherwise
        // the end of work of worker 1.
        EXPECT_EQ(stored(c.node == T::kSamples
                             ? "SELECT ST_3006_MEASDATE FROM ST_3000 WHERE ST_3001_MID = ? AND ST_3003_SID = 1"
                             : "SELECT ST_5821_WORK_END FROM ST_5800 WHERE ST_5801_MID = ? AND ST_5808_WID = 1 AND "
                               "ST_5809_RID = 1"),
                  QStringList{c.stored});
        EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.lastText().toStdString();
    }
}

} // namespace
