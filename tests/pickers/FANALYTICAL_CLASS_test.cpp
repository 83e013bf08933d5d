/*
 * Drives the picker of analytical methods through its tree, its short-title search grid and its
 * direct lookup, and checks which method each yields. The fixture sets the session's base address
 * and shows the picker for each test; a choice confirmed with OK is read from picker.methode,
 * since no edit fields are attached. Refusals are checked through the messages recorded in msgs,
 * and documents through a handler that notes the address instead of opening it.
 */
#include "pickers/FANALYTICAL_CLASS.h"

#include "core/KelpoSession.h"
#include "platform/DesktopServices.h"
#include "tests/pickers/PickerFixture.h"
#include "tests/support/QtPrinters.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

namespace {

using testsupport::PickerTest;

class AnalyticalMethodTest : public PickerTest {
protected:
    void SetUp() override
    {
        PickerTest::SetUp();
        // Session may already exist; TearDown here only clears the address and leaves the object
        // in place.
        if (!Session)
            Session = new TKelpoSession;
        Session->Kelpo_Url = QStringLiteral("https://kelpo.example/");
        picker.searchState() = {};
        L_9010_0.setText(QStringLiteral("Analytical method"));
        // Both edit targets stay null; the label supplies the window title.
        picker.setTarget(PickerTarget{nullptr, nullptr, &L_9010_0});
        picker.show();
    }
    void TearDown() override
    {
        Session->Kelpo_Url.clear();
        PickerTest::TearDown();
    }

    TFANALYTICAL_CLASS picker;
    QLabel L_9010_0;
};

TEST_F(AnalyticalMethodTest, TreeOfGroupsAndMethods)
{
    // The last row repeats every level of the one before and adds no node.
    const QStringList expected{
        "0|Gravimetric methods",
        "1|Weighing of filters",
        "2|[GRAV-I] Inhalable dust by filter weighing",
        "2|[GRAV-R] Respirable dust by filter weighing",
        "0|Microscopy",
        "1|Scanning electron microscopy",
        "2|[SEM-C] Particle count by electron microscopy",
        "3|[SEM-C2] Particle count by electron microscopy, version 2",
    };
    // Entries read level|text in tree order, and nodeAt counts in that order from 0: nodeAt(1) is
    // the group "Weighing of filters", state 1, and nodeAt(2) the method GRAV-I, state 2.
    EXPECT_EQ(nodes(picker), expected);
    EXPECT_EQ(TfrmStammBaum::stateOf(picker.nodeAt(1)), 1);
    EXPECT_EQ(TfrmStammBaum::stateOf(picker.nodeAt(2)), 2);
    EXPECT_FALSE(picker.nodeAt(1)->isExpanded());
    EXPECT_EQ(picker.windowTitle(), "Analytical method");
    EXPECT_EQ(picker.L_Search->text(), liste_uebersetzungen_80000[906].helptext + " by short title");
}

TEST_F(AnalyticalMethodTest, TakeOverFromTreeAndGrid)
{
    // A grouping node shows its texts but gives message 56.
    picker.selectNode(picker.nodeAt(1));
    EXPECT_EQ(picker.eSchl->text(), "");
    QTest::keyClick(picker.tv, Qt::Key_Return);
    ASSERT_EQ(msgs.shown.size(), 1);
    EXPECT_EQ(msgs.shown[0].text, message(56));
    EXPECT_TRUE(picker.isVisible());
    EXPECT_EQ(picker.methode, nullptr);

    // A method without long title shows its title there; no document, no PDF button.
    picker.selectNode(picker.nodeAt(3));
    EXPECT_EQ(picker.M_bez_long->toPlainText(), "Respirable dust by filter weighing");
    EXPECT_FALSE(picker.P_PDF->isVisibleTo(&picker));

    // A hit of the short-title search is taken over while the tree shows another node.
    QTest::keyClicks(picker.E_short_tit_find, "sem-c");
    ASSERT_TRUE(picker.DBGrid_analytic->isVisibleTo(&picker));
    ASSERT_EQ(picker.DBGrid_analytic->rowCount(), 3);
    int row = 0;
    // The order of the hits is not relied on. If no row has AC211 in column 3, row ends at 3 and
    // the assertion stops the test before a cell is selected.
    while (row < 3 && picker.DBGrid_analytic->item(row, 3)->text() != "AC211")
        ++row;
    ASSERT_LT(row, 3);
    picker.DBGrid_analytic->setCurrentCell(row, 1);
    emit picker.DBGrid_analytic->cellClicked(row, 1);
    EXPECT_TRUE(picker.P_PDF->isVisibleTo(&picker));
    EXPECT_EQ(picker.SB_PDF->toolTip(), "https://kelpo.example/Upload/Analytical_Methods/sem%20count.pdf");
    // The tree still stands on GRAV-R, so AC211 in methode shows that OK took the clicked hit and
    // not the tree's node.
    picker.SB_okClick();
    EXPECT_FALSE(picker.isVisible());
    ASSERT_NE(picker.methode, nullptr);
    EXPECT_EQ(picker.methode->AC_RID, "AC211");
    EXPECT_EQ(picker.methode->AC_SHORT, "SEM-C");
    EXPECT_EQ(picker.methode->AC_TITEL, "Particle count by electron microscopy");

    // Reopened and left with Esc: no method.
    picker.show();
    QTest::keyClick(picker.tv, Qt::Key_Escape);
    EXPECT_FALSE(picker.isVisible());
    EXPECT_EQ(picker.methode, nullptr);
}

TEST_F(AnalyticalMethodTest, DocumentAddress)
{
    struct Case {
        const char* base;
        const char* link;
        const char* address;
    };
    // The folder or drive before the file name is dropped, so "C:m 2.pdf" leaves "m 2.pdf", and
    // reserved characters are percent-encoded. A file: base, an empty base or an empty link gives
    // an empty address.
    const Case cases[] = {
        {"https://kelpo.example/", "D:\\SOP\\m1.pdf", "https://kelpo.example/Upload/Analytical_Methods/m1.pdf"},
        {"http://h/", "C:m 2.pdf", "http://h/Upload/Analytical_Methods/m%202.pdf"},
        {"http://h/", "a&b?.pdf", "http://h/Upload/Analytical_Methods/a%26b%3F.pdf"},
        {"file:///tmp/", "m1.pdf", ""},
        {"", "m1.pdf", ""},
        {"https://kelpo.example/", "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TFANALYTICAL_CLASS::documentAddress(c.base, c.link), c.address) << c.link;

    QString opened;
    kelpo::setOpenDocumentHandler([&](const QString& a) {
        opened = a;
        return true;
    });
    picker.selectNode(picker.nodeAt(2));
    picker.SB_PDFClick();
    // The handler refers to the local variable opened, so it must be removed before the test
    // returns.
    kelpo::setOpenDocumentHandler({});
    EXPECT_EQ(opened, "https://kelpo.example/Upload/Analytical_Methods/m1.pdf");
}

TEST_F(AnalyticalMethodTest, MethodByShortTitle)
{
    picker.hide();
    auto m = picker.methodeByShortTitle(QStringLiteral("GRAV-I"));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->AC_TITEL, "Inhalable dust by filter weighing");
    // Unknown, or without a valid row of the language: message 56, no method.
    exec("UPDATE ANALYTICAL_CLASS SET AC_VALID = 1 WHERE AC_RID = 'AC112'");
    // NOPE matches no row; GRAV-R drops out because the update above sets AC_VALID to 1 on its
    // row.
    for (const char* s : {"NOPE", "GRAV-R"}) {
        SCOPED_TRACE(s);
        msgs.clear();
        EXPECT_EQ(picker.methodeByShortTitle(QString::fromUtf8(s)), nullptr);
        ASSERT_EQ(msgs.shown.size(), 1);
        EXPECT_EQ(msgs.shown[0].text, message(56));
    }
}

} // namespace
