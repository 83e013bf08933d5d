/*
 * Tests a tree widget through what it reports and what it draws. A test fills the model that the
 * view owns, then asks the view for the shown nodes, their rectangles, the lines as drawn and the
 * content size, or compares rendered pictures. Plain geometry is read without showing the widget.
 * Tests that depend on the viewport's size, scroll ranges, clicks or pixels show the view first,
 * and several also wait for exposure or run the event loop before they measure. Positions are
 * mostly compared with each other, so that the font in use matters little.
 */
#include "controls/TreeView.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHelpEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QToolTip>
#include <QTest>

using kelpo::TreeModel;
using kelpo::TreeNode;
using kelpo::TreeView;

TEST(TreeView, ShowsChildrenIndentedBelowTheirParentAndLeavesOutHiddenBranches)
{
    TreeView view;
    TreeModel& m = *view.model();
    m.root()->setText("root");
    TreeNode* a = m.addChild(m.root(), "a");
    TreeNode* a1 = m.addChild(a, "a1");
    TreeNode* b = m.addChild(m.root(), "b");
    TreeNode* b1 = m.addChild(b, "b1");

    // The order is depth first: a parent comes before its children, and a's branch is complete
    // before b starts.
    EXPECT_EQ(view.shownNodes(), std::vector<TreeNode*>({m.root(), a, a1, b, b1}));
    const QRect r = view.nodeRect(m.root()), ra = view.nodeRect(a), ra1 = view.nodeRect(a1);
    EXPECT_GT(ra.left(), r.left());
    EXPECT_GT(ra1.left(), ra.left());
    EXPECT_GT(ra.top(), r.bottom());
    EXPECT_GT(ra1.top(), ra.bottom());
    EXPECT_EQ(view.nodeRect(b).left(), ra.left());

    // Hiding and collapsing differ. Hidden, b goes together with b1, whose rectangle becomes
    // empty; collapsed, a stays in the list and only a1 goes.
    b->setHidden(true);
    EXPECT_EQ(view.shownNodes(), std::vector<TreeNode*>({m.root(), a, a1}));
    EXPECT_TRUE(view.nodeRect(b1).isEmpty());
    a->setExpanded(false);
    EXPECT_EQ(view.shownNodes(), std::vector<TreeNode*>({m.root(), a}));
}

namespace {

// Children of the root with those captions, all in boxes of that fixed width.
std::vector<TreeNode*> fixedBoxes(TreeModel& m, int width, const QStringList& captions)
{
    kelpo::TreeNodeFormat f;
    f.autoSize = false;
    f.width = width;
    f.height = 15;
    // The root takes the format first because the children copy it from there, so the root's box
    // has the fixed size too.
    m.root()->setFormat(f);
    std::vector<TreeNode*> out;
    for (const QString& c : captions) {
        out.push_back(m.addChild(m.root(), c));
        out.back()->copyFormat(*m.root());
    }
    return out;
}

} // namespace

TEST(TreeView, FixedSizeNodesKeepTheirSizeUnlessTheCaptionNeedsMoreAndRowsSnapToTheGrid)
{
    TreeView view;
    TreeModel& m = *view.model();
    const QString label = "a rather long label that does not fit into the box at all, not even nearly";
    const auto nodes = fixedBoxes(m, 253, {label, "short"});
    TreeNode* a = nodes[0];
    TreeNode* b = nodes[1];
    // The step is larger than the box height of 15, so the effect of the grid can be told from the
    // height of the box.
    view.setGridStep(20);
    EXPECT_EQ(view.nodeRect(b).size(), QSize(253, 15));
    // The long caption is not cut: the node widens, its height stays.
    EXPECT_GT(view.nodeRect(a).width(), 253);
    EXPECT_EQ(view.nodeRect(a).height(), 15);
    // The first child lies one row below the root: boxes 15 high would allow a smaller distance,
    // but the rows snap to 20.
    EXPECT_EQ(view.nodeRect(a).top() - view.nodeRect(m.root()).top(), 20);
}

TEST(TreeView, FittedToTheViewLongCaptionsEndShortAndShowInFullInTheToolTip)
{
    TreeView view;
    TreeModel& m = *view.model();
    const QString label = "[1] Spraying a suspension onto the test panels (23.05 08:00-23.05 10:00)";
    TreeNode* a = fixedBoxes(m, 200, {label}).front();
    m.root()->setText("Activity Relations");
    TreeNode* a1 = m.addChild(a, "[1.1] Bench (08:00-10:00)");
    // fixedBoxes() put the fixed format on the root, so this grandchild also gets a box 200 wide.
    a1->copyFormat(*m.root());
    view.setFitToWidth(true);
    view.resize(280, 300);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));

    // Read only after the window is exposed, when the viewport has the size it is laid out for.
    const int right = view.viewport()->width();
    for (TreeNode* n : view.shownNodes())
        EXPECT_LE(view.nodeRect(n).right(), right) << n->firstLine().toStdString();
    EXPECT_EQ(view.shownLines(a1), a1->lines()) << "a caption that fits stays whole";
    ASSERT_EQ(view.shownLines(a).size(), 1);
    // U+2026 is the ellipsis, a single character and not three dots.
    EXPECT_TRUE(view.shownLines(a).first().endsWith(QChar(0x2026)));
    EXPECT_LE(view.contentSize().width(), right);

    const QPoint at = view.nodeRect(a).center();
    // The event goes straight to the viewport, so no hover delay is involved, and sendEvent()
    // returns only after it was handled. The position is given twice, in viewport and in screen
    // coordinates.
    QHelpEvent help(QEvent::ToolTip, at, view.viewport()->mapToGlobal(at));
    QApplication::sendEvent(view.viewport(), &help);
    EXPECT_EQ(QToolTip::text(), label);

    // With room the label is whole again.
    view.resize(1000, 300);
    EXPECT_EQ(view.shownLines(a), a->lines());
    // Extra room does not stretch a box: a1 keeps its fixed 200 in a view 1000 wide.
    EXPECT_EQ(view.nodeRect(a1).width(), 200);
}

// The scroll range reaches the widest node as drawn, however deep: the
// layout measures captions only where a node may pass the view.
TEST(TreeView, TheHorizontalScrollRangeReachesTheWidestNode)
{
    const QString longCaption = "[12] Grinding the welded seams of the frames by hand (23.05 08:00-23.05 10:00)";
    // Depth 1 puts the long caption directly below the root. Depth 9 makes the loop below add
    // eight levels in between, so the indents use up most of the 240 pixels and even a fitted tree
    // has to scroll.
    const struct {
        const char* what;
        bool fitted;
        int depth;     // of the node with the long caption
        bool scrolls;
    } cases[] = {
        {"not fitted", false, 1, true},
        {"fitted, room for the caption's start", true, 1, false},
        {"fitted, so deep that less than four indents are left", true, 9, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TreeView view;
        TreeModel& m = *view.model();
        m.root()->setText("Activity Relations");
        TreeNode* parent = m.root();
        for (int level = 1; level < c.depth; ++level)
            parent = m.addChild(parent, QStringLiteral("level %1").arg(level));
        m.addChild(parent, longCaption);
        // These rows make the content taller than the view. The check of the vertical range relies
        // on that, as it has no lower bound of 0.
        for (int i = 0; i < 50; ++i)
            m.addChild(m.root(), QStringLiteral("short %1").arg(i));
        view.setFitToWidth(c.fitted);
        view.resize(240, 200);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        QApplication::processEvents();

        // Zero or negative when the content fits. A scroll bar's maximum cannot follow it below 0,
        // hence the std::max further down.
        const int beyond = view.contentSize().width() - view.viewport()->width();
        EXPECT_EQ(beyond > 0, c.scrolls);
        EXPECT_EQ(view.horizontalScrollBar()->maximum(), std::max(0, beyond));
        EXPECT_EQ(view.verticalScrollBar()->maximum(), view.contentSize().height() - view.viewport()->height());
    }
}

TEST(TreeView, AClickSelectsTheNodeUnderTheMouseOnly)
{
    TreeView view;
    TreeModel& m = *view.model();
    m.root()->setText("root");
    TreeNode* a = m.addChild(m.root(), "a");
    TreeNode* b = m.addChild(m.root(), "b");
    // With a selected beforehand, the click on b has to replace the selection and not add to it.
    m.select(a);
    view.resize(300, 200);
    view.show();
    QSignalSpy clicked(&view, &TreeView::nodeClicked);

    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.nodeRect(b).center());
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked.at(0).at(0).value<TreeNode*>(), b);
    EXPECT_EQ(m.selected(), std::vector<TreeNode*>({b}));

    // Empty space changes nothing.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, QPoint(295, 195));
    // The spy counts over the whole test, so 1 still means the first click alone.
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_EQ(m.selected(), std::vector<TreeNode*>({b}));

    // A disabled tree takes no clicks.
    view.setEnabled(false);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.nodeRect(a).center());
    EXPECT_EQ(clicked.count(), 1);
}

TEST(TreeView, AScrolledViewShowsThatPartOfTheWholePicture)
{
    // Connection lines from a parent above the view to children in it, and
    // nodes of two fonts.
    TreeView view;
    view.resize(220, 160);
    TreeModel& m = *view.model();
    m.root()->setText("root");
    kelpo::TreeNodeFormat bold;
    bold.fontBold = true;
    // One root, three parents and 36 items give 40 nodes, far more than 160 pixels can show at
    // once.
    for (int a = 0; a < 3; ++a) {
        TreeNode* parent = m.addChild(m.root(), QStringLiteral("[%1] activity").arg(a), bold);
        for (int i = 0; i < 12; ++i)
            m.addChild(parent, QStringLiteral("[%1.%2] item").arg(a).arg(i));
    }
    view.show();
    QApplication::processEvents();
    const QImage whole = view.renderContent();
    for (const int y : {0, 130, 333}) {
        view.verticalScrollBar()->setValue(y);
        // Read back from the bars instead of using y, since a scroll bar limits the value it is
        // given to its range.
        const QPoint offset(view.horizontalScrollBar()->value(), view.verticalScrollBar()->value());
        // QImage's comparison needs equal formats, so the grab is converted to that of the whole
        // picture.
        const QImage part = view.viewport()->grab().toImage().convertToFormat(whole.format());
        // The viewport may reach past the edge of the picture; only the part that both have is
        // compared.
        const QRect shown = QRect(offset, part.size()).intersected(whole.rect());
        EXPECT_EQ(part.copy(QRect(QPoint(0, 0), shown.size())), whole.copy(shown)) << y;
    }
}

// Widths, layouts and boxes are kept from one layout to the next: a new
// font, or a node's new look, is measured and drawn anew.
TEST(TreeView, AChangedFontOrLookIsMeasuredAndDrawnAnew)
{
    TreeView view;
    view.resize(600, 200);
    TreeModel& m = *view.model();
    m.root()->setText("root");
    TreeNode* a = m.addChild(m.root(), "A caption of some length");
    view.show();
    QApplication::processEvents();
    const int before = view.nodeRect(a).width();
    const QImage drawnBefore = view.renderContent();

    // The nodes take their size from their look, the rest from the view.
    QFont larger = view.font();
    // At 250 percent a character takes two and a half times its width, while family and size stay.
    // The bound of one and a half leaves room for the parts of a node that do not grow with the
    // text.
    larger.setLetterSpacing(QFont::PercentageSpacing, 250);
    view.setFont(larger);
    EXPECT_GT(view.nodeRect(a).width(), before * 3 / 2);
    const QImage drawnLarger = view.renderContent();
    EXPECT_NE(drawnLarger.size(), drawnBefore.size());

    // The same texts drawn again after the tree is made anew look the same.
    m.removeChildren(m.root());
    // The variable is set again because its old node went with removeChildren().
    a = m.addChild(m.root(), "A caption of some length");
    EXPECT_EQ(view.renderContent(), drawnLarger);

    // Starting from the node's own format changes the colour alone.
    kelpo::TreeNodeFormat red = a->format();
    red.color = Qt::red;
    a->setFormat(red);
    const QImage drawnRed = view.renderContent();
    // Two pixels in from the corner the node's fill is expected, clear of the border and the
    // caption.
    EXPECT_EQ(drawnRed.pixelColor(view.nodeRect(a).topLeft() + QPoint(2, 2)), QColor(Qt::red));
}
