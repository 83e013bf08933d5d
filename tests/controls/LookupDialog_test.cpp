/*
 * Drives the lookup dialog with simulated mouse and key input against a test database, then checks
 * what it showed and what the query object holds afterwards. A test configures the shared query
 * q(), queues its actions with whenModal() and calls execute(), which blocks until those actions
 * have closed the dialog. The result then comes back through the return value and q().Values, and
 * several tests also check that the SQL text is the original again after sorting or searching.
 * Dialogs opened from the lookup dialog are handled the same way, one whenModal() nested in
 * another.
 */
#include "controls/LookupDialog.h"

#include "controls/IBQueryModel.h"
#include "controls/TVKODBGrid.h"
#include "controls/TXEdit.h"
#include "core/NDM.h"
#include "core/Uebersetzer.h"
#include "platform/Messenger.h"
#include "tests/support/DbTestHelpers.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace kelpo;

namespace {

// The dialogs are modal; the tests act on them from timers that fire inside
// their event loops. A watchdog rejects whatever modal window is left so
// that no test can hang.
class LookupDialogTest : public testsupport::NdmDbTest {
protected:
    void SetUp() override
    {
        // The base fixture has to run first, because exec() and q() both reach their objects
        // through NDM.
        NdmDbTest::SetUp();
        installLookupDialog();
        // Together with a row 1 that is already there, these give ids 1 to 4. Two names differ in
        // the case of "o'neil" and contain a quote, doubled here for SQL, and one contains a
        // percent sign, so the searches below also cover characters that are special in SQL.
        exec("INSERT INTO UM_0500_INSTITUTE VALUES (2, 'o''Neil Laboratory', 'ONL', 1)");
        exec("INSERT INTO UM_0500_INSTITUTE VALUES (3, 'O''NEILL Measurements', 'ONM', 2)");
        exec("INSERT INTO UM_0500_INSTITUTE VALUES (4, '50% Dust Lab', 'DL', 3)");
        q().setSQL(kSql);
        q().Caption = QStringLiteral("Institute");
        q().Titles = QStringList{"Id", "Name", "Short", "Country"};
        q().DispWidth = QStringList{"5", "40", "10", "8"};
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, [] {
            ADD_FAILURE() << "a modal window was left open";
            // Closing one modal window makes the one beneath it active, so the loop works down
            // through nested dialogs until none is left and the blocked execute() can return.
            while (QWidget* w = QApplication::activeModalWidget())
                if (auto* d = qobject_cast<QDialog*>(w))
                    d->reject();
                else
                    w->close();
        });
        watchdog.start(30000);
    }
    void TearDown() override
    {
        // Stopped first, so that the timeout cannot report a failure while the fixture is being
        // taken down.
        watchdog.stop();
        TIBLookupQuery::setDialogFactory({});
        TIBLookupQuery& l = q();
        l.Close();
        // The query object belongs to NDM and not to the fixture, so options a test has switched
        // on are put back by hand. This has to happen before the base class tears down.
        l.GetBereich = l.GetGruppe = l.MultiSelect = l.UseCheckBox = l.Favoriten = false;
        l.setNichtSuchenIn({});
        l.setOrgTextFelder({});
        l.Values.clear();
        NdmDbTest::TearDown();
    }

    static TIBLookupQuery& q() { return NDM->IBLookupQuery1; }

    static void exec(const char* sql)
    {
        TNDM::begin(NDM->IBSQL2, QString::fromUtf8(sql));
        NDM->IBSQL2.execute();
        TNDM::finish(NDM->IBSQL2);
    }

    // Runs act on the modal window of the given class once it is up.
    void whenModal(const char* className, std::function<void(QWidget*)> act)
    {
        // Queue this before the call that opens the window: that call blocks in its own event
        // loop, and the zero timer fires inside it. This is also why callers may capture locals by
        // reference, as they are still alive while the call blocks. If the wrong window is up, the
        // action is skipped and the watchdog later closes what is left.
        QTimer::singleShot(0, &guard, [className, act] {
            QWidget* w = QApplication::activeModalWidget();
            if (!w || !w->inherits(className)) {
                ADD_FAILURE() << "expected a modal " << className;
                return;
            }
            act(w);
        });
    }

    static TLookupDialog* lookup(QWidget* w) { return qobject_cast<TLookupDialog*>(w); }
    template <typename T>
    static T* child(QWidget* w, const char* name)
    {
        T* c = w->findChild<T*>(QString::fromUtf8(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    // Returns only after the button's handler has finished, including any modal dialog the handler
    // runs. Actions for such a dialog must therefore be queued before the click.
    static void click(QWidget* w, const char* button) { QTest::mouseClick(child<QPushButton>(w, button), Qt::LeftButton); }
    static QStringList shownIds(TLookupDialog* d)
    {
        // Reads column 0 in the model's current row order, so comparing the list checks the filter
        // and the sorting at once.
        QStringList out;
        QAbstractItemModel* m = d->grid()->model();
        for (int r = 0; r < m->rowCount(); ++r)
            out << m->index(r, 0).data().toString();
        return out;
    }
    static void saveArtifact(QWidget* w, const QString& name)
    {
        // Pictures are written only when this variable names a directory; otherwise the tests run
        // without touching the disk.
        const QByteArray dir = qgetenv("KELPO_TEST_ARTIFACTS");
        if (dir.isEmpty())
            return;
        QDir().mkpath(QString::fromLocal8Bit(dir));
        EXPECT_TRUE(w->grab().save(QString::fromLocal8Bit(dir) + QLatin1Char('/') + name));
    }

    // Titles and DispWidth in SetUp() follow the column order of this statement. It is already
    // ordered by the first column, which is why the first header click on that column in the sort
    // test gives descending order.
    const QString kSql = QStringLiteral(
        "Select UM_0501_IID, UM_0502_INSTITUTE, UM_0506_SHORTCUT, UM_0508_COUNTRY "
        "from UM_0500_INSTITUTE order by UM_0501_IID");

    // Context object for the zero timers: once it is destroyed with the fixture, a callback still
    // pending is dropped instead of running on a dead test.
    QObject guard;
    QTimer watchdog;
};

TEST_F(LookupDialogTest, RowPickedWithOk)
{
    whenModal("kelpo::TLookupDialog", [&](QWidget* w) {
        TLookupDialog* d = lookup(w);
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Institute"));
        const QRect mon = QGuiApplication::primaryScreen()->geometry();
        // The integer division comes first, so the expected size must be computed in the same
        // order: a width of 1366 gives 136 * 9 = 1224, not 1229.
        EXPECT_EQ(d->size(), QSize(mon.width() / 10 * 9, mon.height() / 4 * 3));
        EXPECT_EQ(d->statusText(), QStringLiteral("F2 - Anzeige Kompletttext"));
        TVKODBGrid* grid = d->grid();
        QAbstractItemModel* m = grid->model();
        QStringList titles;
        for (int c = 0; c < m->columnCount(); ++c)
            titles << m->headerData(c, Qt::Horizontal).toString();
        EXPECT_EQ(titles, (QStringList{"Id", "Name", "Short", "Country"}));
        // The display widths 5, 10 and 40 belong to Id, Short and Name, so the pixel widths must
        // rise in that order.
        EXPECT_LT(grid->columnWidth(0), grid->columnWidth(2));
        EXPECT_LT(grid->columnWidth(2), grid->columnWidth(1));
        EXPECT_EQ(shownIds(d), (QStringList{"1", "2", "3", "4"}));
        // Model row 2 is the third row, id 3. The click lands in the name column, yet Values
        // receives all four columns of the row.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(m->index(2, 1)).center());
        saveArtifact(d, QStringLiteral("lookup_dialog.png"));
        click(d, "cmdok");
    });
    ASSERT_TRUE(q().execute());
    EXPECT_EQ(q().Values, (QStringList{"3", "O'NEILL Measurements", "ONM", "2"}));
    EXPECT_EQ(q().SQLText(), kSql);
    EXPECT_FALSE(NDM->IBTransaction1.active());
}

TEST_F(LookupDialogTest, DoubleClickChoosesTheRow)
{
    whenModal("kelpo::TLookupDialog", [&](QWidget* w) {
        TVKODBGrid* grid = lookup(w)->grid();
        // No OK click follows: the double click itself has to close the dialog with row 1, which
        // is id 2. Otherwise execute() would block until the watchdog steps in.
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(1, 0)).center());
    });
    ASSERT_TRUE(q().execute());
    EXPECT_EQ(q().Values.value(1), QStringLiteral("o'Neil Laboratory"));
}

TEST_F(LookupDialogTest, SortThenCancelRestoresTheSql)
{
    // A marker value: after a cancel, Values must still hold what the caller had put there.
    q().Values = QStringList{"kept"};
    whenModal("kelpo::TLookupDialog", [&](QWidget* w) {
        TLookupDialog* d = lookup(w);
        QHeaderView* h = d->grid()->horizontalHeader();
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(0) + 5, 5));
        EXPECT_EQ(shownIds(d), (QStringList{"4", "3", "2", "1"}));   // first click on the ordered column
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(1) + 5, 5));
        // The order shows a case-sensitive comparison: the digit of "50% Dust Lab" sorts before
        // letters, and "O'NEILL" with its capital O before "o'Neil".
        EXPECT_EQ(shownIds(d), (QStringList{"4", "1", "3", "2"}));   // by name, ascending
        EXPECT_EQ(d->grid()->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Name"));
        click(d, "cmdcancel");
    });
    EXPECT_FALSE(q().execute());
    EXPECT_EQ(q().Values, QStringList{"kept"});
    EXPECT_EQ(q().SQLText(), kSql);
    EXPECT_FALSE(q().Active());
}

TEST_F(LookupDialogTest, TextSearchResetAndChoice)
{
    // Name and Short are the searchable text columns, so excluding one leaves Name. The column is
    // given in lower case here and in upper case in the database error test, and both spellings
    // take effect.
    q().setNichtSuchenIn({QStringLiteral("um_0506_shortcut")});   // one candidate: no field chooser
    whenModal("kelpo::TLookupDialog", [&](QWidget* w) {
        TLookupDialog* d = lookup(w);
        auto* reset = child<QPushButton>(d, "cmdReset");
        EXPECT_TRUE(reset->isHidden());
        whenModal("kelpo::TTextForm", [&](QWidget* f) {
            EXPECT_EQ(f->windowTitle(), QStringLiteral("Klartextsuche Name"));
            // The lower-case text has to find both "o'Neil Laboratory" and "O'NEILL Measurements",
            // so the default search ignores case and accepts a match on part of the name. Its
            // quote must not break the SQL.
            QTest::keyClicks(child<QLineEdit>(f, "FText"), QStringLiteral("o'neil"));
            click(f, "cmdok");
        });
        click(d, "cmdSearch");
        EXPECT_EQ(shownIds(d), (QStringList{"2", "3"}));
        EXPECT_FALSE(reset->isHidden());
        click(d, "cmdReset");
        EXPECT_EQ(shownIds(d), (QStringList{"1", "2", "3", "4"}));
        EXPECT_TRUE(reset->isHidden());

        // An exact, case-sensitive search, then OK on its result.
        whenModal("kelpo::TTextForm", [&](QWidget* f) {
            QTest::keyClicks(child<QLineEdit>(f, "FText"), QStringLiteral("50% Dust Lab"));
            child<TRadioGroup>(f, "FSuchArt")->setItemIndex(TIBLookupQuery::skExact);
            saveArtifact(f, QStringLiteral("lookup_text_search.png"));
            click(f, "cmdok");
        });
        click(d, "cmdSearch");
        EXPECT_EQ(shownIds(d), QStringList{"4"});
        click(d, "cmdok");
    });
    ASSERT_TRUE(q().execute());
    EXPECT_EQ(q().Values, (QStringList{"4", "50% Dust Lab", "DL", "3"}));
    EXPECT_EQ(q().SQLText(), kSql);
}

TEST_F(LookupDialogTest, FavouritesFirstThenTheOtherRows)
{
    // A favourites entry is a condition stored as text together with the table it applies to. This
    // one limits the first view to ids 2 and 3.
    exec("INSERT INTO FAVORITEN (FAV_SQL, FAV_TABNAME) VALUES ('UM_0501_IID IN (2, 3)', 'UM_0500_INSTITUTE')");
    q().Favoriten = true;
    q().setNichtSuchenIn({QStringLiteral("um_0506_shortcut")});
    whenModal("kelpo::TLookupDialog", [&](QWidget* w) {
        TLookupDialog* d = lookup(w);
        EXPECT_TRUE(q().IsFavorit());
        EXPECT_EQ(shownIds(d), (QStringList{"2", "3"}));
        auto* andere = child<QPushButton>(d, "cmdandere");
        auto* search = child<QPushButton>(d, "cmdSearch");
        auto* reset = child<QPushButton>(d, "cmdReset");
        EXPECT_EQ(andere->text(), QStringLiteral("A&ndere"));
        EXPECT_FALSE(andere->isHidden());
        // Both buttons share one place, which works as long as the reset button is hidden. When a
        // search brings the reset button up, the other one has to move to its right, and it
        // returns after the reset.
        EXPECT_EQ(andere->geometry(), reset->geometry());
        // A search within the favourites moves the button beside the reset button.
        whenModal("kelpo::TTextForm", [&](QWidget* f) {
            QTest::keyClicks(child<QLineEdit>(f, "FText"), QStringLiteral("NEILL"));
            click(f, "cmdok");
        });
        click(d, "cmdSearch");
        // "NEILL" with two Ls matches only id 3, since id 2 has "Neil" followed by a blank.
        EXPECT_EQ(shownIds(d), QStringList{"3"});
        EXPECT_GT(andere->x(), reset->geometry().right());
        click(d, "cmdReset");
        EXPECT_EQ(shownIds(d), (QStringList{"2", "3"}));
        EXPECT_EQ(andere->geometry(), reset->geometry());
        saveArtifact(d, QStringLiteral("lookup_favourites.png"));
        // The other rows: all of them, the button gone.
        click(d, "cmdandere");
        EXPECT_FALSE(q().IsFavorit());
        EXPECT_TRUE(andere->isHidden());
        EXPECT_FALSE(search->isHidden());
        EXPECT_EQ(shownIds(d), (QStringList{"1", "2", "3", "4"}));
        TVKODBGrid* grid = d->grid();
        // Row 3 is id 4, which is not a favourite, so choosing it proves that the full list is
        // really in use.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(3, 1)).center());
        click(d, "cmdok");
    });
    ASSERT_TRUE(q().execute());
    EXPECT_EQ(q().Values.value(0), QStringLiteral("4"));
    EXPECT_EQ(q().SQLText(), kSql);
}

TEST_F(LookupDialogTest, FieldChooserOffersTheCandidates)
{
    whenModal("kelpo::TLookupDialog", [&](QWidget* w) {
        TLookupDialog* d = lookup(w);
        whenModal("QDialog", [&](QWidget* chooser) {
            EXPECT_EQ(chooser->windowTitle(), QStringLiteral("Verfügbare Felder"));
            const auto radios = chooser->findChildren<QRadioButton*>();
            // Id and Country are not offered, which leaves Name and Short. The second button is
            // picked because the first would not show that the choice matters.
            ASSERT_EQ(radios.size(), 2);
            EXPECT_EQ(radios[1]->text(), QStringLiteral("Short"));
            radios[1]->setChecked(true);
            whenModal("kelpo::TTextForm", [&](QWidget* f) {
                EXPECT_EQ(f->windowTitle(), QStringLiteral("Klartextsuche Short"));
                // Matches the short names ONL and ONM but not DL, so ids 2 and 3 remain. The same
                // text searched in the Name column would not find them.
                QTest::keyClicks(child<QLineEdit>(f, "FText"), QStringLiteral("on"));
                click(f, "cmdok");
            });
            click(chooser, "cmdok");
        });
        click(d, "cmdSearch");
        EXPECT_EQ(shownIds(d), (QStringList{"2", "3"}));
        // Cancel on a search result ends the dialog with the query reset.
        click(d, "cmdcancel");
    });
    EXPECT_FALSE(q().execute());
    EXPECT_EQ(q().SQLText(), kSql);
}

TEST_F(LookupDialogTest, TextsComeFromTheTextsTableInTheUsersLanguage)
{
    // Loads the translated texts into a global list that the dialogs read. It is cleared again at
    // the end of the test, because other tests expect the German texts that appear without it.
    liste_uebersetzungen_80000 = TUebersetzer().ermittel_Liste(&NDM->IBTable_label, 1, 80000);
    whenModal("kelpo::TLookupDialog", [&](QWidget* w) {
        TLookupDialog* d = lookup(w);
        EXPECT_EQ(child<QPushButton>(d, "cmdSearch")->text(), QStringLiteral("&Text search"));
        EXPECT_EQ(child<QPushButton>(d, "cmdcancel")->text(), QStringLiteral("&Cancel"));
        EXPECT_EQ(d->statusText(), QStringLiteral("F2 - Show the full text"));
        whenModal("QDialog", [&](QWidget* chooser) {
            EXPECT_EQ(chooser->windowTitle(), QStringLiteral("Available fields"));
            EXPECT_EQ(child<QPushButton>(chooser, "cmdcancel")->text(), QStringLiteral("&Cancel"));
            whenModal("kelpo::TTextForm", [&](QWidget* f) {
                EXPECT_EQ(f->windowTitle(), QStringLiteral("Text search in Name"));
                EXPECT_EQ(child<QLabel>(f, "status")->text(), QStringLiteral("Type the characters to search for"));
                click(f, "cmdcancel");
            });
            // No field is picked here, and the text form still opens for Name, so the first
            // candidate is preselected.
            click(chooser, "cmdok");
        });
        click(d, "cmdSearch");
        click(d, "cmdcancel");
    });
    EXPECT_FALSE(q().execute());
    liste_uebersetzungen_80000.clear();
}

TEST_F(LookupDialogTest, DatabaseErrorInTheDialogIsShownAndTheRowsStay)
{
    q().setNichtSuchenIn({QStringLiteral("UM_0506_SHORTCUT")});
    // The entries go by column position: the empty one leaves Id alone, the second replaces Name
    // in the search condition. The search then names a column that does not exist, and the
    // database raises the error.
    q().setOrgTextFelder({QString(), QStringLiteral("NO_SUCH_COLUMN")});
    whenModal("kelpo::TLookupDialog", [&](QWidget* w) {
        TLookupDialog* d = lookup(w);
        whenModal("kelpo::TTextForm", [&](QWidget* f) {
            QTest::keyClicks(child<QLineEdit>(f, "FText"), QStringLiteral("x"));
            click(f, "cmdok");
        });
        click(d, "cmdSearch");
        ASSERT_EQ(msgs.shown.size(), 1);
        EXPECT_EQ(msgs.shown[0].icon, MsgIcon::Error);
        EXPECT_TRUE(msgs.shown[0].text.contains(QLatin1String("NO_SUCH_COLUMN")));
        // The failed search must leave the dialog usable: still open, all four rows back and no
        // reset button, as no filter is in force.
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(shownIds(d).size(), 4);
        EXPECT_TRUE(child<QPushButton>(d, "cmdReset")->isHidden());
        click(d, "cmdcancel");
    });
    EXPECT_FALSE(q().execute());
}

TEST_F(LookupDialogTest, RangeInputIsCheckedBeforeOk)
{
    q().GetBereich = true;
    q().GetGruppe = true;
    whenModal("kelpo::TLookupDialog", [&](QWidget* w) {
        TLookupDialog* d = lookup(w);
        auto* edit = child<TXEdit>(d, "FBereichEdit");
        EXPECT_EQ(edit->toolTip(),
                  QStringLiteral("Eingabe von Bereichen (z.B. 10-15) und Gruppen (z.B. 10*) durch Semikolon getrennt"));
        edit->setFocus();
        QTest::keyClicks(edit, QStringLiteral("15 -<10"));   // the blank and "<" are swallowed
        EXPECT_EQ(edit->text(), QStringLiteral("15-10"));
        click(d, "cmdok");
        ASSERT_EQ(msgs.shown.size(), 1);
        EXPECT_EQ(msgs.shown[0].text, QStringLiteral("Eingabe nicht korrekt"));
        // The range 15-10 runs backwards. The cursor is put behind "15-", at the start of the
        // upper bound, so the user lands on the part to correct.
        EXPECT_EQ(edit->cursorPosition(), 3);
        EXPECT_TRUE(d->isVisible());
        edit->clear();
        QTest::keyClicks(edit, QStringLiteral("10-15;20*;30"));
        click(d, "cmdok");
    });
    ASSERT_TRUE(q().execute());
    EXPECT_TRUE(q().IsBereich);
    // Each entry gives two values, its text and a label for its kind: "10-15" is a range, "20*" a
    // group, and the plain "30" has an empty label.
    EXPECT_EQ(q().Values, (QStringList{"10-15", "Bereich von ", "20*", "Gruppe von ", "30", ""}));
}

TEST_F(LookupDialogTest, CheckBoxesChooseSeveralRows)
{
    q().MultiSelect = true;
    q().UseCheckBox = true;
    whenModal("kelpo::TLookupDialog", [&](QWidget* w) {
        TVKODBGrid* grid = lookup(w)->grid();
        EXPECT_TRUE(grid->IndicatorCheckBox());
        // The rows are checked in the order 3, 1, but the result lists id 2 before id 4, so it
        // follows the grid and not the clicks. Row 0 is made current afterwards to show that the
        // current row does not count when boxes are checked. The four columns of each chosen row
        // follow one another in Values.
        grid->indicatorPressed(3, Qt::NoModifier);
        grid->indicatorPressed(1, Qt::NoModifier);
        grid->setCurrentRow(0);
        click(w, "cmdok");
    });
    ASSERT_TRUE(q().execute());
    EXPECT_EQ(q().Values, (QStringList{"2", "o'Neil Laboratory", "ONL", "1", "4", "50% Dust Lab", "DL", "3"}));
}

TEST_F(LookupDialogTest, FullTextOnF2)
{
    whenModal("kelpo::TLookupDialog", [&](QWidget* w) {
        TLookupDialog* d = lookup(w);
        // The full text is taken from the current row, so this has to be set before the text
        // window opens.
        d->grid()->setCurrentRow(1);
        whenModal("QDialog", [&](QWidget* full) {
            EXPECT_EQ(full->objectName(), QStringLiteral("FullText"));
            auto* memo = child<QPlainTextEdit>(full, "FMemo");
            EXPECT_EQ(memo->toPlainText(), QStringLiteral("o'Neil Laboratory"));
            EXPECT_FALSE(memo->isEnabled());
            QTest::keyClick(full, Qt::Key_Escape);
        });
        d->showFullTextChoice();
        // The call above returns only after Escape has closed the text window, and the lookup
        // dialog must then be the active modal window again.
        EXPECT_EQ(QApplication::activeModalWidget(), d);
        click(d, "cmdcancel");
    });
    EXPECT_FALSE(q().execute());
}

TEST_F(LookupDialogTest, WithoutLongFieldsTheStatusBarGoes)
{
    // Leaves out the long name column, so there is no full text to offer and no status line to
    // announce it.
    q().setSQL(QStringLiteral("SELECT UM_0501_IID, UM_0506_SHORTCUT FROM UM_0500_INSTITUTE"));
    whenModal("kelpo::TLookupDialog", [&](QWidget* w) {
        TLookupDialog* d = lookup(w);
        const QRect mon = QGuiApplication::primaryScreen()->geometry();
        EXPECT_TRUE(child<QStatusBar>(d, "status")->isHidden());
        // The dialog shrinks by the 24 pixels of the missing bar: a screen 1080 high gives 810 -
        // 24 = 786.
        EXPECT_EQ(d->height(), mon.height() / 4 * 3 - 24);
        click(d, "cmdcancel");
    });
    EXPECT_FALSE(q().execute());

    q().Status = QStringLiteral("Choose one");
    q().SetTag9999 = true;
    q().Hinweis = QStringLiteral("Only institutes of this database");
    whenModal("kelpo::TLookupDialog", [&](QWidget* w) {
        EXPECT_EQ(lookup(w)->statusText(), QStringLiteral("F3 - Anzeige Komplettinhalt / Choose one"));
        // The hint stands between the grid and the buttons.
        auto* hint = child<QLabel>(w, "FHinweisLabel");
        EXPECT_TRUE(hint->font().bold());
        EXPECT_LT(lookup(w)->grid()->geometry().bottom(), hint->geometry().top());
        EXPECT_LT(hint->geometry().bottom(), child<QPushButton>(w, "cmdok")->geometry().top());
        // Ends the dialog without a row being chosen. The outcome counts as success, and the
        // caller recognises it by the Tag value and KeepOpen.
        lookup(w)->f3Pressed();
    });
    EXPECT_TRUE(q().execute());
    EXPECT_EQ(q().Tag, 9999);
    EXPECT_TRUE(q().KeepOpen);
    // TearDown() does not reset these four, so the test does it itself to keep them from reaching
    // later users of the shared query.
    q().KeepOpen = false;
    q().SetTag9999 = false;
    q().Status.clear();
    q().Hinweis.clear();
}

} // namespace
