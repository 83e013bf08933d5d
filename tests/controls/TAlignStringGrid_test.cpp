/*
 * Tests a string grid on two levels. AlignGridStore keeps texts, objects and column settings
 * without a widget, and its tests fix the basic rules: texts outlive a smaller column count,
 * settings do not, and a move carries only some of them. TAlignStringGrid is then shown in a real
 * window and driven by mouse and key events, and several of its tests check the same rules from
 * outside. These tests need an active window with the focus in the grid, because typed keys go to
 * whatever widget has the focus, first the grid and then its cell editor.
 */
#include "controls/AlignGridStore.h"
#include "controls/TAlignStringGrid.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

using kelpo::AlignGridStore;
using kelpo::TAlignStringGrid;

namespace {

// ------------------------------------------------------------ the plain store

AlignGridStore::NewColumn defaults(QColor c = Qt::white)
{
    // Settings given to a column at the moment it is made. Passing another colour lets a test tell
    // new columns from those that were there before.
    return AlignGridStore::NewColumn{c, false, QFont()};
}

TEST(AlignGridStore, TextsSurviveShrinkAndGrowSettingsDoNot)
{
    AlignGridStore s(5, 5, defaults());
    s.setCell(3, 1, "c3");
    s.setCell(4, 4, "c4");
    // Row 9 lies beyond the five rows. The store accepts it, and the text must come through both
    // resizes.
    s.setCell(1, 9, "beyond the rows");
    s.column(3).alignment = kelpo::tcaRightJustify;
    s.column(3).editing = true;
    s.column(3).editChange = true;
    s.setCellColor(4, 2, Qt::red);

    s.setColCount(3, defaults());
    s.setRowCount(2);
    EXPECT_EQ(s.colCount(), 3);
    // Settings are tied to the column count and texts are not: with three columns column(3)
    // throws, while cell(3, 1) still returns "c3".
    EXPECT_THROW(s.column(3), std::out_of_range);
    EXPECT_EQ(s.cell(3, 1), "c3");

    // Green marks the columns made by this growth, so 3, 4 and 5 must be green while column 0
    // stays white.
    s.setColCount(6, defaults(Qt::green));
    s.setRowCount(5);
    EXPECT_EQ(s.cell(3, 1), "c3");
    EXPECT_EQ(s.cell(4, 4), "c4");
    EXPECT_EQ(s.cell(1, 9), "beyond the rows");
    // Columns 3 and 4 existed before with settings of their own and 5 is wholly new; the three
    // must look alike. The red cell colour at (4, 2) must be gone as well.
    for (int c = 3; c < 6; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(s.column(c).alignment, kelpo::tcaLeftJustify);
        EXPECT_EQ(s.column(c).color, QColor(Qt::green));
        EXPECT_FALSE(s.column(c).editing);
        EXPECT_FALSE(s.column(c).editChange);
        for (int r = 0; r < 5; ++r)
            EXPECT_FALSE(s.cellColor(c, r).isValid());
    }
    EXPECT_EQ(s.column(0).color, QColor(Qt::white));
    // A count below one is raised to one, so the store always has a column.
    s.setColCount(0, defaults());
    EXPECT_EQ(s.colCount(), 1);
}

TEST(AlignGridStore, MovedColumnTakesItsSettingsAndTexts)
{
    AlignGridStore s(5, 3, defaults());
    // Each column gets its own colour, font size (8 to 12) and text, so that a setting landing at
    // the wrong place is noticed.
    const QColor colours[5] = {Qt::white, Qt::red, Qt::green, Qt::blue, Qt::yellow};
    for (int c = 0; c < 5; ++c) {
        s.column(c).color = colours[c];
        s.column(c).font.setPointSize(8 + c);
        s.setCell(c, 0, QString("h%1").arg(c));
        s.setCell(c, 7, QString("far%1").arg(c)); // a row beyond the count moves too
    }
    s.column(1).alignment = kelpo::tcaCenter;
    s.column(1).editing = true;
    s.column(1).editChange = true;
    s.column(1).multiLine = true;
    s.setCellColor(1, 2, Qt::magenta);

    // The column is taken out and put in at its target, not swapped: h0 h1 h2 h3 h4 becomes h0 h2
    // h3 h1 h4. Column 4 lies outside the range and does not move.
    s.moveColumn(1, 3);
    // column 1 is now at 3, columns 2 and 3 shifted left
    EXPECT_EQ(s.cell(3, 0), "h1");
    EXPECT_EQ(s.cell(1, 0), "h2");
    EXPECT_EQ(s.cell(2, 0), "h3");
    EXPECT_EQ(s.cell(3, 7), "far1");
    EXPECT_EQ(s.cell(4, 0), "h4");
    EXPECT_EQ(s.column(3).alignment, kelpo::tcaCenter);
    EXPECT_EQ(s.column(3).color, QColor(Qt::red));
    EXPECT_TRUE(s.column(3).editing);
    EXPECT_TRUE(s.column(3).editChange);
    EXPECT_EQ(s.column(1).color, QColor(Qt::green));
    EXPECT_FALSE(s.column(1).editChange);
    // Font, multi-line flag and cell colours stay with the position.
    EXPECT_EQ(s.column(1).font.pointSize(), 9);
    // The sizes were set as 8 + c, so position 1 still has 9 and position 3 still has 11, although
    // the red of column 1 has gone to position 3.
    EXPECT_EQ(s.column(3).font.pointSize(), 11);
    EXPECT_TRUE(s.column(1).multiLine);
    EXPECT_FALSE(s.column(3).multiLine);
    EXPECT_EQ(s.cellColor(1, 2), QColor(Qt::magenta));

    // Moving from 3 to 1 is the exact reverse, so the header texts must be back in their first
    // order.
    s.moveColumn(3, 1);
    for (int c = 0; c < 5; ++c)
        EXPECT_EQ(s.cell(c, 0), QString("h%1").arg(c));
}

TEST(AlignGridStore, MovedRowTakesItsTextsOnly)
{
    AlignGridStore s(2, 4, defaults());
    for (int r = 0; r < 4; ++r)
        s.setCell(1, r, QString("r%1").arg(r));
    s.setCellColor(0, 3, Qt::red);
    // Row 3 goes in before row 1, which turns r0 r1 r2 r3 into r0 r3 r1 r2.
    s.moveRow(3, 1);
    EXPECT_EQ(s.cell(1, 1), "r3");
    EXPECT_EQ(s.cell(1, 2), "r1");
    EXPECT_EQ(s.cell(1, 3), "r2");
    // The cell colour was set at row 3 and stays there, although the text of that row has gone up
    // to row 1.
    EXPECT_EQ(s.cellColor(0, 3), QColor(Qt::red));
    // A move needs both ends inside the row count; with four rows, 4 is already outside.
    EXPECT_THROW(s.moveRow(0, 4), std::out_of_range);
    EXPECT_THROW(s.cell(-1, 0), std::out_of_range);
    // Reading is more lenient than moving: a position beyond the counts gives an empty text, and
    // only a negative one throws.
    EXPECT_EQ(s.cell(50, 50), "");
}

TEST(AlignGridStore, ClearedRowsLoseTheirTextsAndKeepTheirObjects)
{
    AlignGridStore s(3, 6, defaults());
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 3; ++c)
            s.setCell(c, r, QString("%1.%2").arg(c).arg(r));
    // The object sits inside the range to be cleared, which shows that objects are kept apart from
    // texts.
    s.setObject(2, 4, 42);
    s.setCell(1, 9, "beyond the rows");
    // The argument is the first row to clear, so header row 0 keeps its texts. Clearing does not
    // stop at the row count: the text at row 9 goes too.
    s.clearTexts(1);
    for (int c = 0; c < 3; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(s.cell(c, 0), QString("%1.0").arg(c));
        for (int r = 1; r < 6; ++r)
            EXPECT_EQ(s.cell(c, r), "");
    }
    EXPECT_EQ(s.cell(1, 9), "");
    EXPECT_EQ(s.object(2, 4), QVariant(42));
}

// ------------------------------------------------------------ the widget

class GridTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.resize(420, 260);
        auto* layout = new QVBoxLayout(&window);
        grid = new TAlignStringGrid(&window);
        grid->setObjectName("ASG_test");
        // A second widget that can take the focus, for the test that wants the grid drawn without
        // it.
        other = new QLineEdit(&window);
        layout->addWidget(grid);
        layout->addWidget(other);
        window.show();
        window.activateWindow();
        // Without an active window setFocus() would not make the grid the application's focus
        // widget, and typed keys would miss it. A failed ASSERT in SetUp keeps the test body from
        // running.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window, 60000));
        grid->setFocus();
    }

    QPoint centre(int c, int r) const
    {
        const QRect rect = grid->CellRect(c, r);
        // CellRect is empty for a cell that is not in view. The check reports the cell, instead of
        // letting a click go silently to a wrong place.
        EXPECT_FALSE(rect.isEmpty()) << c << "," << r;
        return rect.center();
    }
    void click(int c, int r, Qt::KeyboardModifiers mods = {})
    {
        // The event goes to the viewport, whose coordinates CellRect uses.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, mods, centre(c, r));
    }
    void typeIntoFocus(const QString& keys)
    {
        // The focus widget is asked again for each character, because the first key may open the
        // editor and move the focus there. toLatin1() limits the text to Latin-1 characters.
        for (QChar ch : keys)
            QTest::keyClick(QApplication::focusWidget(), ch.toLatin1());
    }
    // Returns null while there is no editor. An editor that was closed may still exist but be
    // hidden, so the tests check isVisible() as well.
    QPlainTextEdit* editor() const { return qobject_cast<QPlainTextEdit*>(grid->InplaceEditor()); }

    QWidget window;
    TAlignStringGrid* grid = nullptr;
    QLineEdit* other = nullptr;
};

TEST_F(GridTest, CheckCellsToggleByClickWithOneEventAndBySpaceWithout)
{
    grid->setRowCount(5);
    grid->setFixedColCheckBox(true);
    // Switching the check column on writes "0" into the existing data rows; the header row is not
    // looked at here.
    for (int r = 1; r < 5; ++r)
        ASSERT_EQ(grid->Cells(0, r), "0");
    grid->setCells(0, 2, QString()); // empty text shows as ticked

    QStringList seen;
    QObject::connect(grid, &TAlignStringGrid::OnCheckBoxClick, grid,
                     [&](TAlignStringGrid* sender, int c, int r) {
                         EXPECT_EQ(sender, grid);
                         EXPECT_EQ(c, 0);
                         // The handler notes the cell's text at the moment of the signal, so "2:0"
                         // shows that the cell was changed before the signal went out.
                         seen << QString("%1:%2").arg(r).arg(grid->Cells(0, r));
                     });
    // The empty text counts as ticked, so the first click unticks it to "0" and the second gives
    // "1".
    click(0, 2);
    EXPECT_EQ(grid->Cells(0, 2), "0");
    click(0, 2);
    EXPECT_EQ(grid->Cells(0, 2), "1");
    EXPECT_EQ(seen, QStringList({"2:0", "2:1"}));

    // A double click toggles once, with its first click only.
    seen.clear();
    QSignalSpy dbl(grid, &TAlignStringGrid::OnDblClick);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, centre(0, 3));
    EXPECT_EQ(dbl.count(), 1);
    // The test accepts either no toggle or one from this event sequence, but the text has to
    // agree: no signal leaves "0", one signal leaves "1". A second toggle would fail.
    EXPECT_LE(seen.size(), 1);
    EXPECT_EQ(grid->Cells(0, 3), seen.isEmpty() ? "0" : "1");

    // Space toggles column 0 of every selected row and raises no event.
    seen.clear();
    // The double click may have ticked row 3, so it is put back to a known start.
    grid->setCells(0, 3, "0");
    click(2, 1);
    // Shift extends the selection from row 1 to row 3. Space then flips each of these rows by
    // itself: "0", "1", "0" becomes "1", "0", "1". Row 4 lies outside and keeps "0".
    click(2, 3, Qt::ShiftModifier);
    ASSERT_EQ(grid->Selection().Top, 1);
    ASSERT_EQ(grid->Selection().Bottom, 3);
    QTest::keyClick(grid, Qt::Key_Space);
    EXPECT_EQ(grid->Cells(0, 1), "1");
    EXPECT_EQ(grid->Cells(0, 2), "0");
    EXPECT_EQ(grid->Cells(0, 3), "1");
    EXPECT_EQ(grid->Cells(0, 4), "0");
    EXPECT_TRUE(seen.isEmpty());
}

TEST_F(GridTest, CheckColumnNeedsAFixedColumnForClicks)
{
    grid->setFixedColCheckBox(true);
    grid->setFixedCols(0);
    QSignalSpy checks(grid, &TAlignStringGrid::OnCheckBoxClick);
    // With no fixed column, column 0 is an ordinary cell to the mouse, so the click neither
    // toggles nor signals. Space still toggles it, again without a signal.
    click(0, 1);
    EXPECT_EQ(grid->Cells(0, 1), "0");
    EXPECT_EQ(checks.count(), 0);
    QTest::keyClick(grid, Qt::Key_Space);
    EXPECT_EQ(grid->Cells(0, 1), "1");
    EXPECT_EQ(checks.count(), 0);
}

TEST_F(GridTest, CheckColumnSwitchesWriteColumnZero)
{
    grid->setFixedColChecked(true); // while off: writes nothing
    EXPECT_EQ(grid->Cells(0, 1), "");
    // The value set while the column was off has been remembered: switching it on fills the data
    // rows with "1". Header row 0 is left empty.
    grid->setFixedColCheckBox(true);
    EXPECT_EQ(grid->Cells(0, 1), "1");
    EXPECT_EQ(grid->Cells(0, 0), "");
    grid->setFixedColChecked(false);
    EXPECT_EQ(grid->Cells(0, 4), "0");
    grid->setRowCount(6);
    EXPECT_EQ(grid->Cells(0, 5), ""); // a later row starts empty, i.e. ticked
    // Switching the check column off empties column 0 again, so no "0" or "1" is left behind as
    // ordinary text.
    grid->setFixedColCheckBox(false);
    for (int r = 1; r < 6; ++r)
        EXPECT_EQ(grid->Cells(0, r), "");
}

TEST_F(GridTest, ColumnColourIsTakenWhenTheColumnIsMade)
{
    // Read before the change, because the five existing columns must keep this colour and only
    // columns 5 to 7 take the new one.
    const QColor old = grid->Color();
    grid->setColor(Qt::red);
    grid->setColCount(8);
    for (int c = 0; c < 5; ++c)
        EXPECT_EQ(grid->ColColor(c), old) << c;
    for (int c = 5; c < 8; ++c)
        EXPECT_EQ(grid->ColColor(c), QColor(Qt::red)) << c;
    EXPECT_THROW(grid->ColColor(8), std::out_of_range);
    // With eight columns, eight fixed ones would leave no column to scroll; the setter refuses
    // this with an exception.
    EXPECT_THROW(grid->setFixedCols(8), kelpo::EInvalidGridOperation);
}

TEST_F(GridTest, ShrinkAndGrowKeepsTextsButResetsColumnSettings)
{
    grid->setColCount(6);
    for (int c = 3; c < 6; ++c) {
        grid->setCells(c, 2, QString("t%1").arg(c));
        grid->setColAlignment(c, kelpo::tcaCenter);
        grid->setColColor(c, Qt::blue);
        grid->setColEditing(c, true);
        grid->setCellColor(c, 2, Qt::red);
    }
    // The columns are really dropped and made anew. Their texts stay in the store, while
    // alignment, colour, editing flag and cell colours start again from the defaults.
    grid->setColCount(3);
    grid->setColCount(6);
    for (int c = 3; c < 6; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(grid->Cells(c, 2), QString("t%1").arg(c));
        EXPECT_EQ(grid->ColAlignment(c), kelpo::tcaLeftJustify);
        // A column made anew takes the grid's current colour, not the blue it had before.
        EXPECT_EQ(grid->ColColor(c), grid->Color());
        EXPECT_FALSE(grid->ColEditing(c));
        EXPECT_FALSE(grid->CellColor(c, 2).isValid());
    }
}

TEST_F(GridTest, DraggedColumnCarriesItsSettings)
{
    // Dragging a header moves a column only with this option set.
    grid->setOptions(grid->Options() | TAlignStringGrid::goColMoving);
    for (int c = 0; c < 5; ++c)
        grid->setCells(c, 1, QString("v%1").arg(c));
    grid->setColAlignment(2, kelpo::tcaRightJustify);
    grid->setColColor(2, Qt::yellow);
    grid->setColEditing(2, true);
    QFont big = grid->ColFont(2);
    big.setPointSize(20);
    grid->setColFont(2, big);
    grid->setColMultiLine(2, true);
    QSignalSpy moved(grid, &TAlignStringGrid::OnColumnMoved);

    // The drag runs along header row 0, from the centre of column 2 to the centre of column 4.
    QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, centre(2, 0));
    QTest::mouseMove(grid->viewport(), centre(4, 0));
    QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, centre(4, 0));

    ASSERT_EQ(moved.count(), 1);
    EXPECT_EQ(moved.at(0).at(0).toInt(), 2);
    EXPECT_EQ(moved.at(0).at(1).toInt(), 4);
    // v2 is taken out of position 2 and put in at 4, so v3 and v4 each move one place to the left.
    EXPECT_EQ(grid->Rows(1), QStringList({"v0", "v1", "v3", "v4", "v2"}));
    EXPECT_EQ(grid->ColAlignment(4), kelpo::tcaRightJustify);
    EXPECT_EQ(grid->ColColor(4), QColor(Qt::yellow));
    EXPECT_TRUE(grid->ColEditing(4));
    EXPECT_EQ(grid->ColAlignment(2), kelpo::tcaLeftJustify);
    EXPECT_FALSE(grid->ColEditing(2));
    // Font and multi-line flag stay at position 2, as in the store, while alignment, colour and
    // editing flag have gone with the column to 4.
    EXPECT_EQ(grid->ColFont(2).pointSize(), 20);
    EXPECT_TRUE(grid->ColMultiLine(2));
    EXPECT_FALSE(grid->ColMultiLine(4));
}

TEST_F(GridTest, EditableColumnWithoutGridEditing)
{
    // goEditing is not set here; the flag of the single column is enough to open its editor.
    grid->setColEditing(2, true);
    QStringList pressed;
    QObject::connect(grid, &TAlignStringGrid::OnKeyPress, grid,
                     [&](QChar& k) { pressed << QString(k); });

    // Column 1 is not editable: the key is still reported through OnKeyPress, but no editor opens
    // and the cell stays empty.
    grid->setCol(1);
    QTest::keyClick(grid, Qt::Key_A);
    EXPECT_EQ(pressed, QStringList({"a"}));
    EXPECT_TRUE(!editor() || !editor()->isVisible());
    EXPECT_EQ(grid->Cells(1, 1), "");

    grid->setCol(2);
    QTest::keyClick(grid, Qt::Key_B);
    ASSERT_TRUE(editor() && editor()->isVisible());
    // The "b" has opened the editor and become its first character; "c" and "d" go to the editor
    // itself. The cell follows while typing, so it already reads "bcd" before Return.
    typeIntoFocus("cd");
    EXPECT_EQ(grid->Cells(2, 1), "bcd");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_FALSE(editor()->isVisible());
    EXPECT_FALSE(grid->EditorMode());
    EXPECT_EQ(grid->Cells(2, 1), "bcd");

    // Escape takes the cell back to the text it had when the editor opened.
    QTest::keyClick(grid, Qt::Key_F2);
    ASSERT_TRUE(editor()->isVisible());
    typeIntoFocus("xyz");
    EXPECT_EQ(grid->Cells(2, 1), "bcdxyz"); // F2 opens with the caret at the end
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(editor()->isVisible());
    EXPECT_EQ(grid->Cells(2, 1), "bcd");

    // Options that change later leave the column editable.
    grid->setOptions(grid->Options() | TAlignStringGrid::goRowSelect);
    grid->setOptions(grid->Options() & ~TAlignStringGrid::TGridOptions(TAlignStringGrid::goRowSelect));
    EXPECT_TRUE(grid->ColEditing(2));
    // The current column is set again so that the key surely lands in column 2 after the change of
    // options.
    grid->setCol(2);
    QTest::keyClick(grid, Qt::Key_E);
    EXPECT_TRUE(editor()->isVisible());
}

TEST_F(GridTest, EnterInAMultiLineColumnKeepsTheEditorAndTheLine)
{
    grid->setOptions(grid->Options() | TAlignStringGrid::goEditing);
    grid->setColMultiLine(1, true);
    grid->setCells(1, 1, "abc");
    grid->setCol(1);
    QTest::keyClick(grid, Qt::Key_F2);
    ASSERT_TRUE(editor() && editor()->isVisible());
    // End drops any selection, so the one found after Return was made by Return.
    QTest::keyClick(editor(), Qt::Key_End);
    // Return puts in no line break here. The first one keeps the editor open and selects the line
    // "abc", the next one drops the selection, and the cell's text does not change.
    QTest::keyClick(editor(), Qt::Key_Return);
    EXPECT_TRUE(editor()->isVisible());
    EXPECT_EQ(editor()->textCursor().selectedText(), "abc");
    QTest::keyClick(editor(), Qt::Key_Return);
    EXPECT_TRUE(editor()->textCursor().selectedText().isEmpty());
    EXPECT_EQ(grid->Cells(1, 1), "abc");
}

TEST_F(GridTest, ExpandingRowsFollowTheEditedText)
{
    grid->setOptions(grid->Options() | TAlignStringGrid::goEditing);
    grid->setExpandRows(true);
    // At 40 pixels the words soon have to wrap, which is what makes the row grow.
    grid->setColWidths(1, 40);
    const int base = grid->DefaultRowHeight();
    grid->setCol(1);
    QTest::keyClick(grid, Qt::Key_F2);
    ASSERT_TRUE(editor() && editor()->isVisible());

    int last = grid->RowHeights(1);
    bool grew = false;
    for (const QString word : {"one ", "two ", "three ", "four ", "five ", "six ", "seven"}) {
        typeIntoFocus(word);
        const int h = grid->RowHeights(1);
        EXPECT_GE(h, last) << word.toStdString();
        // The row may stay the same height for a word, so the loop only forbids shrinking. This
        // flag makes sure that it grew at least once; a height that never moves would otherwise
        // pass.
        grew = grew || h > last;
        last = h;
    }
    EXPECT_TRUE(grew);
    EXPECT_GT(last, base + 20);

    // Emptied again: never below the default height...
    editor()->selectAll();
    QTest::keyClick(editor(), Qt::Key_Backspace);
    EXPECT_EQ(grid->RowHeights(1), base);

    // ...nor below what a multi-line column of the row needs.
    grid->setColMultiLine(3, true);
    // The narrow width makes the text of column 3 wrap as well, so this row needs more than the
    // default height even when the edited cell holds next to nothing.
    grid->setColWidths(3, 30);
    grid->setCells(3, 1, "a long multi line text");
    typeIntoFocus("x");
    const int multi = grid->RowHeights(1);
    EXPECT_GT(multi, base);
    // The edited cell is empty again, but the row keeps the height column 3 asks for: the greater
    // need of the row decides.
    QTest::keyClick(editor(), Qt::Key_Backspace);
    EXPECT_EQ(grid->RowHeights(1), multi);
}

TEST_F(GridTest, RowSetterAndClicksMoveTheCurrentRow)
{
    grid->setRowCount(6);
    QSignalSpy clicks(grid, &TAlignStringGrid::OnClick);
    grid->setRow(3);
    EXPECT_EQ(grid->Row(), 3);
    click(2, 4);
    EXPECT_EQ(grid->Row(), 4);
    EXPECT_EQ(grid->Col(), 2);
    QTest::keyClick(grid, Qt::Key_Up);
    EXPECT_EQ(grid->Row(), 3);
    // OnClick reports a change of the current cell, not only the mouse: setRow(3), the click on
    // row 4 and the Up key give one signal each.
    EXPECT_EQ(clicks.count(), 3);
    EXPECT_EQ(grid->MouseCoord(centre(2, 4).x(), centre(2, 4).y()), (kelpo::TGridCoord{2, 4}));
    // A point outside the grid gives the default coordinate and not the nearest cell.
    EXPECT_EQ(grid->MouseCoord(-5, 3), kelpo::TGridCoord{});
}

TEST_F(GridTest, CurrentRowIsKeptInViewAndRowSelectSpansTheRow)
{
    // Sixty rows are far more than the window can show, so moving to row 50 has to scroll.
    grid->setRowCount(60);
    QSignalSpy topLeft(grid, &TAlignStringGrid::OnTopLeftChanged);
    grid->setRow(50);
    EXPECT_GT(grid->TopRow(), 1);
    EXPECT_FALSE(grid->CellRect(1, 50).isEmpty());
    // The jump scrolls once and gives one signal, not one for each row passed.
    EXPECT_EQ(topLeft.count(), 1);
    QTest::keyClick(grid, Qt::Key_Home, Qt::ControlModifier);
    // Row 0 is fixed, so Ctrl+Home stops at row 1, the first data row.
    EXPECT_EQ(grid->Row(), 1);
    EXPECT_EQ(grid->TopRow(), 1);
    QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(grid->Row(), 59);
    EXPECT_FALSE(grid->CellRect(4, 59).isEmpty());

    // Scrolls back up first, because the click needs row 2 in view to get a rectangle for it.
    grid->setTopRow(1);
    grid->setOptions(grid->Options() | TAlignStringGrid::goRowSelect);
    click(3, 2);
    const kelpo::TGridRect sel = grid->Selection();
    EXPECT_EQ(grid->Row(), 2);
    // With row selection a click on column 3 puts the current column at 1, the first that is not
    // fixed, and the selection runs from there to the last column, 4.
    EXPECT_EQ(grid->Col(), 1);
    EXPECT_EQ(sel.Left, 1);
    EXPECT_EQ(sel.Right, 4);
    EXPECT_EQ(sel.Top, 2);
    EXPECT_EQ(sel.Bottom, 2);
}

// Draws a header, ticked and unticked check cells, the row marker and a
// coloured column; checks the pixels that matter and keeps the picture.
TEST_F(GridTest, RendersCheckCellsMarkerAndColours)
{
    QSignalSpy drawn(grid, &TAlignStringGrid::OnDrawCell);
    // The style is fixed so that the pixel checks below run against one known way of drawing.
    grid->setDrawingStyle(TAlignStringGrid::gdsClassic);
    grid->setColCount(4);
    grid->setRowCount(5);
    grid->setColWidths(0, 24);
    grid->setColWidths(2, 120);
    grid->setCells(1, 0, "Name");
    grid->setCells(2, 0, "Remark");
    grid->setCells(3, 0, "Value");
    grid->setFixedColCheckBox(true);
    grid->setShowMarker(true);
    const QStringList names{"alpha", "beta", "gamma", "delta"};
    for (int r = 1; r < 5; ++r) {
        grid->setCells(1, r, names[r - 1]);
        grid->setCells(2, r, r == 2 ? "a longer remark that wraps" : "short");
        grid->setCells(3, r, QString::number(r * 1.5));
        // Odd rows are ticked and even ones are not. Row 3 is made current below and is used for
        // the marker check, so the tick is checked on rows 1, 2 and 4.
        grid->setCells(0, r, r % 2 ? "1" : "0");
    }
    grid->setColAlignment(3, kelpo::tcaRightJustify);
    grid->setColColor(3, QColor(255, 255, 160));
    grid->setCellColor(1, 4, QColor(255, 200, 200));
    grid->setRowHeights(2, 36);
    grid->setRow(3);
    // The focus leaves the grid and the pending events are handled before the grab, so the picture
    // shows the settled, unfocused grid.
    other->setFocus();
    QApplication::processEvents();

    const QImage img = grid->viewport()->grab().toImage();
    // The mask drops the alpha byte, so that only red, green and blue are compared.
    auto rgb = [&](int x, int y) { return img.pixelColor(x, y).rgb() & 0xFFFFFF; };

    // Coloured column and cell: a corner of the cell away from its text.
    const QRect valueCell = grid->CellRect(3, 1);
    EXPECT_EQ(rgb(valueCell.left() + 2, valueCell.bottom() - 1), QColor(255, 255, 160).rgb() & 0xFFFFFF);
    const QRect pink = grid->CellRect(1, 4);
    EXPECT_EQ(rgb(pink.right() - 1, pink.bottom() - 1), QColor(255, 200, 200).rgb() & 0xFFFFFF);

    // The tick's middle stroke: black in a ticked cell, window colour in an unticked one.
    auto tickPixel = [&](int r) {
        const QRect cell = grid->CellRect(0, r);
        // The check box is 13 pixels square and centred in the cell. A cell 24 pixels wide gives l
        // = (24 - 13) / 2 = 5, so the pixel looked at is x = 10. No left edge is added because
        // column 0 starts at the viewport's edge.
        const int l = (cell.width() - 13) / 2;
        const int t = cell.top() + (cell.height() - 13) / 2;
        return rgb(l + 5, t + 9);
    };
    EXPECT_EQ(tickPixel(1), 0x000000u);
    EXPECT_NE(tickPixel(2), 0x000000u);
    EXPECT_NE(tickPixel(4), 0x000000u);

    // The marker of the current row (3): a black triangle pointing right.
    const QRect markerCell = grid->CellRect(0, 3);
    const int mLeft = (markerCell.width() - 6) / 2;
    // The marker is 11 pixels high and centred. For a cell 24 high its top is (24 - 11) / 2 = 6
    // and its bottom (24 + 11) / 2 = 17; half of the 11 between them is 5, so the middle lies 11
    // pixels below the cell's top.
    const int mMid = markerCell.top() + (markerCell.height() - 11) / 2
        + ((markerCell.height() + 11) / 2 - (markerCell.height() - 11) / 2) / 2;
    EXPECT_EQ(rgb(mLeft + 1, mMid), 0x000000u);
    // Close to the left edge the triangle is tall, so a point three pixels above the middle must
    // be black too. This tells it from a thin line.
    EXPECT_EQ(rgb(mLeft + 1, mMid - 3), 0x000000u);
    const int markerRowTwo = grid->CellRect(0, 2).top() + grid->CellRect(0, 2).height() / 2;
    // The same x in row 2, at half height, must not be black: the marker belongs to the current
    // row alone.
    EXPECT_NE(rgb(mLeft + 1, markerRowTwo), 0x000000u);
    // The grid painted the cells itself; OnDrawCell was not raised once during the whole test.
    EXPECT_EQ(drawn.count(), 0);

    const QByteArray folder = qgetenv("KELPO_TEST_ARTIFACTS");
    if (!folder.isEmpty()) {
        QDir().mkpath(QString::fromLocal8Bit(folder));
        EXPECT_TRUE(grid->grab().save(QDir(QString::fromLocal8Bit(folder)).filePath("aligned_string_grid.png")));
    }
}

} // namespace
