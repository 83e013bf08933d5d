/*
 * Checks a database grid over real queries, first drawing, selection and previews on a picture
 * table, then editing in place on a small table. In both fixtures the rows go from a TIBQuery
 * through a TIBQueryModel into the grid, so the query is opened and given to the model before the
 * grid is attached. Current row, selected rows and data set state together decide the image beside
 * a row. An edited row is held back until the cursor leaves it, so the editing tests compare the
 * cells with what a separate SELECT finds. Both fixtures connect the shared NDM in SetUp and
 * disconnect it in TearDown.
 */
#include "controls/TVKODBGrid.h"

#include "controls/IBQueryModel.h"
#include "core/NDM.h"
#include "platform/FormatSettings.h"
#include "platform/Messenger.h"
#include "tests/support/DbTestHelpers.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

using namespace kelpo;

namespace {

// Builds a PNG in memory through a buffer that writes straight into the byte array. One solid
// colour means that any pixel of the drawn picture is enough to recognise it.
QByteArray redPicture(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::red);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return bytes;
}

void savePicture(int id, const QVariant& blob)
{
    // Stores one row in the order begin, parameters, execute, finish. The parameters are set by
    // upper-case names although the SQL writes them in lower case. An invalid QVariant as blob
    // makes the empty picture.
    TNDM::begin(NDM->IBSQL2, QStringLiteral("INSERT INTO N_PICTURES (NP_RID, NP_BLOB) VALUES (:id, :b)"));
    NDM->IBSQL2.setParam(QStringLiteral("ID"), id);
    NDM->IBSQL2.setParam(QStringLiteral("B"), blob);
    NDM->IBSQL2.execute();
    TNDM::finish(NDM->IBSQL2);
}

// A window holding the grid over pictures: a readable one, an empty one and
// bytes that are no picture, each with a memo.
class GridTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testsupport::connectNdm(db.path());
        // Only the pictures of this fixture.
        NDM->IBDb1.executeImmediate(QStringLiteral("DELETE FROM N_PICTURES"));
        savePicture(1, redPicture(40, 30));
        savePicture(2, QVariant());
        savePicture(3, QByteArray("no picture at all"));
        query = std::make_unique<TIBQuery>(NDM->IBTransaction1);
        // Column 0 is the picture, 1 the number and 2 a memo of two lines, joined by
        // ASCII_CHAR(10). Ordering by number puts pictures 1, 2 and 3 into rows 0, 1 and 2, which
        // the tests rely on.
        query->setSQL(QStringLiteral(
            "SELECT NP_BLOB, NP_RID, CAST('memo ' || NP_RID || ASCII_CHAR(10) || 'second line' "
            "AS BLOB SUB_TYPE TEXT) AS NOTE FROM N_PICTURES ORDER BY NP_RID"));
        query->Open();
        model.setDataSet(query.get());
        window.resize(600, windowHeight);
        grid = new TVKODBGrid(&window);
        // The offset 20, 30 comes back in the preview tests, where a point in the grid is turned
        // into one in the window.
        grid->setGeometry(20, 30, 560, 340);
        grid->setDataSource(&model);
        grid->setColumnWidth(0, 300);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 60000));
    }
    void TearDown() override
    {
        // An open transaction is ended before the connection is closed.
        if (NDM->IBTransaction1.active())
            NDM->IBTransaction1.commit();
        testsupport::disconnectNdm();
    }

    QList<int> images() const
    {
        QList<int> out;
        for (int r = 0; r < model.rowCount(); ++r)
            out << grid->IndicatorImage(r);
        return out;
    }

    // The centre of a data cell in grid coordinates.
    QPoint cellCentre(int row, int col) const
    {
        // visualRect speaks in viewport coordinates. The viewport lies right of the indicator
        // column and below the titles, so the point is mapped to the grid.
        const QRect r = grid->visualRect(model.index(row, col));
        return grid->viewport()->mapTo(grid, r.center());
    }

    // A pixel of a data cell: at its centre, or near its bottom-left corner
    // where no text is drawn.
    QColor pixel(const QImage& img, int row, int col, bool centre = true) const
    {
        const QRect r = grid->visualRect(model.index(row, col));
        const QPoint p = centre ? r.center() : r.bottomLeft() + QPoint(3, -3);
        return img.pixelColor(grid->viewport()->mapTo(grid, p));
    }

    testsupport::TestDatabase db;
    // A member and not a constant, so that LowGridTest can lower it before the shared set-up
    // resizes the window.
    int windowHeight = 400;
    std::unique_ptr<TIBQuery> query;
    // Members are destroyed in reverse order: first the window with its grid, then the model, then
    // the query and last the database, so none of them outlives what it reads from.
    TIBQueryModel model;
    QWidget window;
    TVKODBGrid* grid = nullptr;
};

TEST_F(GridTest, IndicatorImagesFollowCurrentRowSelectionAndState)
{
    // Without check boxes -1 is no image, 0 the current row, 1 a row being edited, 2 one being
    // inserted and 3 a selected row. With check boxes 5 is ticked and 6 is not. While a row is
    // edited or inserted, no row shows a tick.
    const struct {
        bool checkBoxes;
        bool multi;
        TDataSetState state;
        QList<int> expected;   // rows 0..2; row 1 current, row 2 selected
    } cases[] = {
        {false, true, TDataSetState::Browse, {-1, 0, 3}},
        {false, false, TDataSetState::Browse, {-1, 0, -1}},
        {true, true, TDataSetState::Browse, {6, 6, 5}},
        // Without multi-selection a selected row shows nothing; the current row a tick.
        {true, false, TDataSetState::Browse, {6, 5, 6}},
        {false, false, TDataSetState::Edit, {-1, 1, -1}},
        {false, false, TDataSetState::Insert, {-1, 2, -1}},
        {true, true, TDataSetState::Edit, {6, 6, 6}},
        {true, true, TDataSetState::Insert, {6, 6, 6}},
    };
    for (const auto& c : cases) {
        // The option is taken out first and added only where the case asks for it, so that nothing
        // carries over from the case before.
        TDBGridOptions o = grid->Options() & ~TDBGridOptions(dgMultiSelect);
        grid->setOptions(c.multi ? o | dgMultiSelect : o);
        grid->setIndicatorCheckBox(c.checkBoxes);
        grid->setDataSetState(c.state);
        grid->SelectedRows().Clear();
        // The current row is set before row 2 is selected, because moving can clear the selection.
        grid->setCurrentRow(1);
        grid->SelectedRows().setRowSelected(2, true);
        EXPECT_EQ(images(), c.expected) << c.checkBoxes << c.multi << int(c.state);
        EXPECT_EQ(grid->verticalHeader()->width(), c.checkBoxes ? 18 : 11);
    }
    // The current row that is also selected.
    grid->setDataSetState(TDataSetState::Browse);
    grid->setIndicatorCheckBox(false);
    grid->setOptions(grid->Options() | dgMultiSelect);
    grid->SelectedRows().setRowSelected(1, true);
    // A row that is both current and selected has an image of its own, 4, instead of 0 or 3.
    EXPECT_EQ(grid->IndicatorImage(1), 4);
}

TEST_F(GridTest, CheckBoxSelectionSurvivesNavigation)
{
    grid->setOptions(grid->Options() | dgMultiSelect | dgRowSelect);
    grid->setIndicatorCheckBox(true);
    grid->setFocus();
    QSignalSpy dbl(grid, &TVKOCustomDBGrid::OnDblClick);

    QTest::keyClick(grid, Qt::Key_Space);                 // ticks row 0
    QTest::keyClick(grid, Qt::Key_Down);
    QTest::keyClick(grid, Qt::Key_End);
    // Neither moving nor Escape may take away the tick that Space set on row 0.
    QTest::keyClick(grid, Qt::Key_Escape);
    EXPECT_EQ(grid->CurrentRow(), 2);
    EXPECT_EQ(grid->SelectedRows().rows(), QList<int>{0});
    // A click moves without changing the ticks; Ctrl+click toggles.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(model.index(1, 1)).center());
    EXPECT_EQ(grid->CurrentRow(), 1);
    EXPECT_EQ(grid->SelectedRows().rows(), QList<int>{0});
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      grid->visualRect(model.index(2, 1)).center());
    EXPECT_EQ(grid->SelectedRows().rows(), (QList<int>{0, 2}));
    // A double-click toggles the current row and is no double-click.
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(model.index(1, 1)).center());
    EXPECT_EQ(grid->SelectedRows().rows(), (QList<int>{0, 1, 2}));
    EXPECT_EQ(dbl.count(), 0);
    // A click on the indicator moves there and toggles.
    grid->indicatorPressed(0, Qt::NoModifier);
    EXPECT_EQ(grid->CurrentRow(), 0);
    // Row 0 was ticked by the first Space, so this toggle removes it and leaves rows 1 and 2.
    EXPECT_EQ(grid->SelectedRows().rows(), (QList<int>{1, 2}));

    // Without check boxes moving clears the selection and a double-click is one.
    grid->setIndicatorCheckBox(false);
    QTest::keyClick(grid, Qt::Key_Down);
    EXPECT_EQ(grid->SelectedRows().Count(), 0);
    // Shift+Down selects from the row being left to the one reached, so going from 1 to 2 gives
    // both.
    QTest::keyClick(grid, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(grid->SelectedRows().rows(), (QList<int>{1, 2}));
    // Without check boxes a plain click replaces the selection by the clicked row, whereas above
    // it left the ticks alone.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(model.index(0, 1)).center());
    EXPECT_EQ(grid->SelectedRows().rows(), QList<int>{0});
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(model.index(0, 1)).center());
    EXPECT_EQ(dbl.count(), 1);

    // Space with check boxes but without multi-selection still selects.
    grid->setOptions(grid->Options() & ~TDBGridOptions(dgMultiSelect));
    grid->setIndicatorCheckBox(true);
    grid->SelectedRows().Clear();
    QTest::keyClick(grid, Qt::Key_Space);
    EXPECT_EQ(grid->SelectedRows().rows(), QList<int>{grid->CurrentRow()});
}

TEST_F(GridTest, HighlightColoursAndPictureCells)
{
    grid->setOptions(grid->Options() | dgRowSelect | dgAlwaysShowSelection | dgMultiSelect);
    grid->DefaultDrawing = false;
    grid->setActiveColor(QColor(0, 200, 0));
    grid->setActiveTextColor(Qt::yellow);
    // The picture is drawn in a square as high as its row. In a column 300 pixels wide this leaves
    // the sides of the cell free, so the centre shows the picture and the bottom-left corner the
    // background.
    grid->setMinRowHeightGrid(30);
    grid->setCurrentRow(1);
    grid->SelectedRows().setRowSelected(2, true);
    const QImage img = grid->grab().toImage();
    if (const QByteArray dir = qgetenv("KELPO_TEST_ARTIFACTS"); !dir.isEmpty()) {
        QDir().mkpath(QString::fromLocal8Bit(dir));
        img.save(QString::fromLocal8Bit(dir) + QStringLiteral("/tvkodbgrid.png"));
    }
    const QColor base = grid->palette().color(QPalette::Base);
    const QColor active(0, 200, 0);
    // Row 0: the picture in its square, the background beside it.
    EXPECT_EQ(pixel(img, 0, 0), QColor(Qt::red));
    EXPECT_EQ(pixel(img, 0, 0, false), base);
    EXPECT_EQ(pixel(img, 0, 1, false), base);
    // Row 1 is current, row 2 selected: their cells take the active colour;
    // the empty picture leaves only the background.
    EXPECT_EQ(pixel(img, 1, 0), active);
    EXPECT_EQ(pixel(img, 1, 1, false), active);
    EXPECT_EQ(pixel(img, 2, 2, false), active);
    // A picture cell follows the grid's own selection, and bytes that are no
    // picture show nothing.
    EXPECT_EQ(pixel(img, 2, 0), base);
    // With the cursor on row 0 its picture cell takes the active colour beside the red square, and
    // row 1, neither current nor selected now, goes back to the base colour.
    grid->setCurrentRow(0);
    const QImage again = grid->grab().toImage();
    EXPECT_EQ(pixel(again, 0, 0), QColor(Qt::red));
    EXPECT_EQ(pixel(again, 0, 0, false), active);
    EXPECT_EQ(pixel(again, 1, 1, false), base);
}

TEST_F(GridTest, PictureSquareIsCentred)
{
    // The square's side is the cell's height and the spare width is split in half: (100 - 20) / 2
    // = 40. A spare width of 5 is rounded down to 2, which gives 10 + 2 = 12. A cell narrower than
    // it is high makes the square stick out on both sides: (10 - 20) / 2 = -5.
    EXPECT_EQ(TVKOCustomDBGrid::PictureRect(QRect(0, 0, 100, 20)), QRect(40, 0, 20, 20));
    EXPECT_EQ(TVKOCustomDBGrid::PictureRect(QRect(10, 5, 25, 20)), QRect(12, 5, 20, 20));
    EXPECT_EQ(TVKOCustomDBGrid::PictureRect(QRect(0, 0, 10, 20)), QRect(-5, 0, 20, 20));
}

TEST_F(GridTest, PreviewBesideTheCursor)
{
    // The panel is made by the first move over a picture; until then there is none.
    EXPECT_EQ(grid->PreviewPanel(), nullptr);
    const int vpLeft = grid->viewport()->x();
    const int y = cellCentre(0, 0).y();
    grid->KRVMouseMove(grid, {}, vpLeft + 5, y);   // near the window's left edge
    QFrame* panel = grid->PreviewPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->parentWidget(), &window);
    EXPECT_TRUE(panel->isVisible());
    // The picture is 40 by 30; the panel adds one pixel on each side.
    EXPECT_EQ(panel->size(), QSize(42, 32));
    // The panel belongs to the window, so the grid's offset of 20 and 30 is added to the cursor.
    // It stands 10 pixels to the right here, because left of the cursor it would begin at 5 + 20 -
    // 42 - 10 = -27 from vpLeft, too close to the edge.
    EXPECT_EQ(panel->pos(), QPoint(vpLeft + 5 + 20 + 10, y + 30));
    // Further right it stands left of the cursor.
    grid->KRVMouseMove(grid, {}, vpLeft + 250, y);
    // Here there is room on the left: the panel's width of 42 and the gap of 10 come off the
    // cursor's place in the window, which gives vpLeft + 218.
    EXPECT_EQ(panel->pos(), QPoint(vpLeft + 250 + 20 - 42 - 10, y + 30));
    // Not over a picture: hidden; an empty or unreadable picture likewise.
    for (const QPoint p : {cellCentre(0, 2), cellCentre(1, 0), cellCentre(2, 0), QPoint(2, 2)}) {
        // The panel is brought up again before each point; otherwise one that stayed hidden since
        // the point before would pass unnoticed.
        grid->KRVMouseMove(grid, {}, vpLeft + 250, y);
        ASSERT_TRUE(panel->isVisible());
        grid->KRVMouseMove(grid, {}, p.x(), p.y());
        EXPECT_FALSE(panel->isVisible()) << p.x() << "," << p.y();
    }
}

class LowGridTest : public GridTest {
protected:
    void SetUp() override
    {
        // Must be set before the shared set-up, which resizes the window with it. The low window
        // leaves no room below the cursor, and rows 100 pixels high let the cursor go down by 80
        // within the same picture cell.
        windowHeight = 150;
        GridTest::SetUp();
        grid->setGeometry(20, 30, 560, 120);
        grid->setMinRowHeightGrid(100);
    }
};

TEST_F(LowGridTest, PreviewAboveTheCursorNearTheBottom)
{
    const QRect cell = grid->visualRect(model.index(0, 0));
    const QPoint high = grid->viewport()->mapTo(grid, cell.topLeft() + QPoint(250, 5));
    grid->KRVMouseMove(grid, {}, high.x(), high.y());
    ASSERT_NE(grid->PreviewPanel(), nullptr);
    EXPECT_EQ(grid->PreviewPanel()->y(), high.y() + 30);
    const QPoint low = high + QPoint(0, 80);
    // Makes sure the case is the right one: the cursor's place in the window plus the panel's
    // height of 32 has to pass the window's 150 pixels.
    ASSERT_GT(low.y() + 30 + 32, 150);
    grid->KRVMouseMove(grid, {}, low.x(), low.y());
    // The panel's lower edge now stands at the cursor, 32 pixels higher than it would begin if
    // there were room below.
    EXPECT_EQ(grid->PreviewPanel()->y(), low.y() + 30 - 32);
}

TEST_F(GridTest, MinimumRowHeight)
{
    // The height of a row for which no minimum was set: the font's height plus 4 pixels.
    const int textHeight = grid->fontMetrics().height() + 3 + 1;
    EXPECT_EQ(grid->rowHeight(0), textHeight);
    grid->setMinRowHeightGrid(30);
    for (int r = 0; r < 3; ++r)
        EXPECT_EQ(grid->rowHeight(r), 30);
    grid->setMinRowHeightGrid(10);
    EXPECT_EQ(grid->rowHeight(2), textHeight);   // the setter keeps the text height
    grid->LayoutChanged();
    EXPECT_EQ(grid->rowHeight(2), 10);           // the next layout pass takes the minimum
}

TEST_F(GridTest, MemoTextAndPictureWithoutText)
{
    EXPECT_EQ(model.data(model.index(0, 2)).toString(), QStringLiteral("memo 1\nsecond line"));
    EXPECT_EQ(model.data(model.index(0, 0)).toString(), QString());
    // The kind of a field is asked for through the column header, so it holds for the column as a
    // whole and not for a single cell.
    EXPECT_EQ(model.headerData(0, Qt::Horizontal, FieldKindRole).toInt(), int(TGridFieldKind::Picture));
    EXPECT_EQ(model.headerData(2, Qt::Horizontal, FieldKindRole).toInt(), int(TGridFieldKind::Memo));
    QLineEdit editor;
    grid->itemDelegate()->setEditorData(&editor, model.index(1, 2));
    EXPECT_EQ(editor.text(), QStringLiteral("memo 2\nsecond line"));
    // Some text is put in first, so that the empty result below shows that the editor was really
    // cleared for a picture cell.
    editor.setText(QStringLiteral("x"));
    grid->itemDelegate()->setEditorData(&editor, model.index(0, 0));
    EXPECT_EQ(editor.text(), QString());
}

TEST_F(GridTest, TitleClickIsReported)
{
    QSignalSpy titles(grid, &TVKOCustomDBGrid::OnTitleClick);
    QHeaderView* h = grid->horizontalHeader();
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(1) + 5, 5));
    ASSERT_EQ(titles.count(), 1);
    EXPECT_EQ(titles[0][0].toInt(), 1);
    const TGridCell title = grid->MouseCoord(h->x() + h->sectionViewportPosition(1) + 5, h->y() + 3);
    // MouseCoord counts the indicator as column 0, so data column 1 is X = 2; the title row is Y =
    // 0. OnTitleClick above counts data columns only and reports 1.
    EXPECT_EQ(title.X, 2);
    EXPECT_EQ(title.Y, 0);
}

} // namespace

// ---------------------------------------------------------------------------
// Editing in place, over a small table of its own
// ---------------------------------------------------------------------------

class GridEditTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testsupport::connectNdm(db.path());
        NDM->IBDb1.executeImmediate(QStringLiteral(
            "CREATE TABLE GRID_ROWS (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(40), AMOUNT NUMERIC(9, 2))"));
        NDM->IBDb1.executeImmediate(QStringLiteral("INSERT INTO GRID_ROWS VALUES (1, 'one', 1.5)"));
        NDM->IBDb1.executeImmediate(QStringLiteral("INSERT INTO GRID_ROWS VALUES (2, 'two', NULL)"));
        NDM->IBDb1.executeImmediate(QStringLiteral("INSERT INTO GRID_ROWS VALUES (3, 'three', 3)"));
        query = std::make_unique<TIBQuery>(NDM->IBTransaction1);
        query->setSQL(QStringLiteral("SELECT ID, NAME, AMOUNT FROM GRID_ROWS ORDER BY ID"));
        // Names the table that changes are written to and the key column by which a row is found
        // there.
        query->setUpdateTable(QStringLiteral("GRID_ROWS"), {QStringLiteral("ID")});
        query->Open();
        model.setDataSet(query.get());
        window.resize(500, 300);
        grid = new TVKODBGrid(&window);
        grid->setGeometry(10, 10, 480, 280);
        grid->setDataSource(&model);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 60000));
        grid->setFocus();
    }
    void TearDown() override
    {
        // The grid lets go of the model before the transaction ends, because a test may leave a
        // row still in Edit or Insert state.
        grid->setDataSource(nullptr);
        if (NDM->IBTransaction1.active())
            NDM->IBTransaction1.commit();
        testsupport::disconnectNdm();
    }

    static QStringList stored()
    {
        // Reads the table itself and not the model, so that shown and stored values can be told
        // apart. A NULL would make the whole joined text NULL, hence the COALESCE: the second row
        // reads "2:two:-".
        return testsupport::queryRows(QStringLiteral(
            "SELECT ID || ':' || COALESCE(NAME, '-') || ':' || COALESCE(CAST(AMOUNT AS VARCHAR(20)), '-') FROM GRID_ROWS ORDER BY ID"));
    }
    QString cell(int row, int col) const { return model.index(row, col).data().toString(); }

    // Opens the cell editor with F2, types the text over its content and
    // ends with the key.
    void typeInto(int row, int col, const QString& text, Qt::Key end = Qt::Key_Return)
    {
        grid->setCurrentIndex(model.index(row, col));
        QTest::keyClick(grid, Qt::Key_F2);
        QLineEdit* e = editor();
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_NE(e, nullptr);
        e->selectAll();
        QTest::keyClicks(e, text);
        endEdit(end);
    }
    QLineEdit* editor() const
    {
        // An editor that has just ended can still be a child of the viewport for a while, so only
        // a visible one counts.
        for (QLineEdit* e : grid->viewport()->findChildren<QLineEdit*>())
            if (e->isVisible())
                return e;
        return nullptr;
    }
    // The view ends the editor after the key was handled.
    void endEdit(Qt::Key key)
    {
        if (QLineEdit* e = editor())
            QTest::keyClick(e, key);
        QCoreApplication::processEvents();
    }

    testsupport::TestDatabase db;
    // Records the messages the grid raises; the tests count them to tell a refused value or row
    // from one that went through.
    ScriptedMessenger msgs;
    std::unique_ptr<TIBQuery> query;
    TIBQueryModel model;
    QWidget window;
    TVKODBGrid* grid = nullptr;
};

TEST_F(GridEditTest, EditedCellIsStoredWhenTheRowIsLeft)
{
    const QStringList before = stored();
    typeInto(0, 1, QStringLiteral("first"));
    // The row is being edited: the I-beam, the new text, nothing stored yet.
    EXPECT_EQ(grid->DataSetState(), TDataSetState::Edit);
    EXPECT_EQ(grid->IndicatorImage(0), 1);
    EXPECT_EQ(cell(0, 1), QStringLiteral("first"));
    // Ending the cell editor changes the row in the grid only; the table still holds the old
    // values.
    EXPECT_EQ(stored(), before);
    // Numbers with the process-wide decimal separator.
    typeInto(0, 2, QStringLiteral("2") + formatSettings().decimalSeparator + QStringLiteral("25"));
    EXPECT_EQ(grid->IndicatorImage(0), 1);

    // Leaving the row is what stores it: both changed cells are written, the state goes back to
    // Browse and the arrow image moves on to row 1.
    QTest::keyClick(grid, Qt::Key_Down);
    EXPECT_EQ(grid->DataSetState(), TDataSetState::Browse);
    EXPECT_EQ(grid->CurrentRow(), 1);
    EXPECT_EQ(grid->IndicatorImage(0), -1);
    EXPECT_EQ(grid->IndicatorImage(1), 0);
    EXPECT_EQ(stored(), (QStringList{"1:first:2.25", "2:two:-", "3:three:3.00"}));
    EXPECT_TRUE(msgs.shown.isEmpty());

    // A row removed meanwhile by someone else is not taken for stored.
    NDM->IBDb1.executeImmediate(QStringLiteral("DELETE FROM GRID_ROWS WHERE ID = 3"));
    typeInto(2, 1, QStringLiteral("late"));
    // The grid still shows the row that is gone from the table. Leaving it tries to store the
    // change, finds no row for it, and so shows a message and keeps the cursor and the Edit state,
    // so that the typed text is not lost.
    QTest::keyClick(grid, Qt::Key_Up);
    EXPECT_EQ(msgs.shown.size(), 1);
    EXPECT_EQ(grid->CurrentRow(), 2);
    EXPECT_EQ(grid->DataSetState(), TDataSetState::Edit);
}

TEST_F(GridEditTest, EscapeRestoresTheRow)
{
    const QStringList before = stored();
    // Escape in the cell editor drops only the editor's text.
    typeInto(1, 1, QStringLiteral("gone"), Qt::Key_Escape);
    EXPECT_EQ(grid->DataSetState(), TDataSetState::Browse);
    EXPECT_EQ(cell(1, 1), QStringLiteral("two"));

    // Typing starts the editor too; Escape on the edited row restores it.
    grid->setCurrentIndex(model.index(1, 1));
    // A key pressed on the cell opens the editor and replaces the old text: "two" becomes "x", not
    // "twox".
    QTest::keyClicks(grid, QStringLiteral("x"));
    endEdit(Qt::Key_Return);
    EXPECT_EQ(cell(1, 1), QStringLiteral("x"));
    EXPECT_EQ(grid->DataSetState(), TDataSetState::Edit);
    EXPECT_EQ(grid->IndicatorImage(1), 1);
    QTest::keyClick(grid, Qt::Key_Escape);
    EXPECT_EQ(grid->DataSetState(), TDataSetState::Browse);
    EXPECT_EQ(cell(1, 1), QStringLiteral("two"));
    EXPECT_EQ(grid->IndicatorImage(1), 0);
    // Leaving the row after Escape must not store anything, since the change has been taken back.
    QTest::keyClick(grid, Qt::Key_Down);
    EXPECT_EQ(stored(), before);

    // A text that is no number is refused and changes nothing.
    typeInto(0, 2, QStringLiteral("abc"));
    EXPECT_EQ(msgs.shown.size(), 1);
    // The refusal happens in the cell, before the row counts as edited: the old 1.5 stays, one
    // message is shown and the state is still Browse.
    EXPECT_EQ(cell(0, 2), QStringLiteral("1") + formatSettings().decimalSeparator + QStringLiteral("5"));
    EXPECT_EQ(grid->DataSetState(), TDataSetState::Browse);
}

TEST_F(GridEditTest, InsertedRowIsStoredOrDropped)
{
    grid->setCurrentIndex(model.index(1, 0));
    // The new row takes the place of the current one, row 1, and pushes the others down; the
    // cursor stays on it.
    QTest::keyClick(grid, Qt::Key_Insert);
    EXPECT_EQ(model.rowCount(), 4);
    EXPECT_EQ(grid->DataSetState(), TDataSetState::Insert);
    EXPECT_EQ(grid->CurrentRow(), 1);
    EXPECT_EQ(grid->IndicatorImage(1), 2);
    typeInto(1, 0, QStringLiteral("7"));
    typeInto(1, 1, QStringLiteral("seven"));
    EXPECT_EQ(grid->DataSetState(), TDataSetState::Insert);
    QTest::keyClick(grid, Qt::Key_Up);
    EXPECT_EQ(grid->DataSetState(), TDataSetState::Browse);
    // The amount was never typed and is stored as NULL, shown as "-". The row comes last because
    // stored() sorts by ID, although the grid shows it at row 1.
    EXPECT_EQ(stored(), (QStringList{"1:one:1.50", "2:two:-", "3:three:3.00", "7:seven:-"}));

    // Escape drops a new row.
    QTest::keyClick(grid, Qt::Key_Insert);
    typeInto(0, 1, QStringLiteral("dropped"));
    QTest::keyClick(grid, Qt::Key_Escape);
    EXPECT_TRUE(msgs.shown.isEmpty());
    EXPECT_EQ(model.rowCount(), 4);
    EXPECT_EQ(grid->DataSetState(), TDataSetState::Browse);
    EXPECT_EQ(cell(0, 1), QStringLiteral("one"));

    // A row the database refuses (a key that is taken) is shown as an
    // error and keeps the cursor, still being inserted.
    grid->setCurrentIndex(model.index(3, 0));
    QTest::keyClick(grid, Qt::Key_Insert);
    typeInto(3, 0, QStringLiteral("2"));
    // Leaving the row tries to store it, and the primary key refuses a second 2. The cursor
    // therefore stays on row 3, and Escape is the way out without storing.
    QTest::keyClick(grid, Qt::Key_Down);
    EXPECT_EQ(msgs.shown.size(), 1);
    EXPECT_EQ(grid->CurrentRow(), 3);
    EXPECT_EQ(grid->DataSetState(), TDataSetState::Insert);
    QTest::keyClick(grid, Qt::Key_Escape);
    // The refused row never reached the table: there are still the three first rows and the one
    // with key 7.
    EXPECT_EQ(stored().size(), 4);
}
