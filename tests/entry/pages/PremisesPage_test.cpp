// The premises page alone: choosing a master premise moves the series'
// locations and measures, stepping through the series' premises, cancel and
// the field rules of its numbers and codes.
#include "controls/TAlignStringGrid.h"
#include "controls/TXEdit.h"
#include "core/LocationData.h"
#include "entry/ComboBox.h"
#include "entry/pages/PremisesPage.h"
#include "tests/entry/pages/SubRecordPageFixture.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>

namespace {

// Drives a premises page over one stored series and two master premises, and checks its fields,
// the shared series data and the database rows against each other. SetUp writes the rows, reads
// the series' lists from them and only then makes and loads the page. The tests act through the
// page's click and exit handlers, while the messenger records its questions and gives the answers.
// The premise ids read back from two tables show whether a move reached both or neither.
class PremisesPageTest : public testsupport::SubRecordPageFixture {
protected:
    void SetUp() override
    {
        SubRecordPageFixture::SetUp();
        // The fixture's own rows.
        testsupport::SupportWrites own;
        // The series starts at premise 11 and has two locations with one measure each, so a move
        // to 12 has four rows to change. The blanks around 23.51 are there for the check that the
        // form trims the code.
        const char* rows[] = {
            "INSERT INTO BAS_1100 (BAS_1102_PID, BAS_1103_IID, BAS_1104_PREMISE, BAS_1107_PLACE, BAS_1123_BRANCHCODE, "
            "BAS_1142_ID_SECRET) VALUES (11, 1, 'Cement works', 'Lyon', ' 23.51 ', 0)",
            "INSERT INTO BAS_1100 (BAS_1102_PID, BAS_1103_IID, BAS_1104_PREMISE, BAS_1107_PLACE, BAS_1123_BRANCHCODE, "
            "BAS_1142_ID_SECRET) VALUES (12, 1, 'Plaster shop', 'Graz', '43', 0)",
            "UPDATE ST_1000 SET ST_1002_PID = 11",
            "INSERT INTO ST_2000 (ST_2001_MID, ST_2002_PID, ST_2003_LID, ST_2005_LOCATION) VALUES (2501001, 11, 1, 'Hall')",
            "INSERT INTO ST_2000 (ST_2001_MID, ST_2002_PID, ST_2003_LID, ST_2005_LOCATION) VALUES (2501001, 11, 2, 'Mill')",
            "INSERT INTO ST_4000 (ST_4001_MID, ST_4002_PNO, ST_4003_LID, ST_4004_LCID) VALUES (2501001, 11, 1, 1)",
            "INSERT INTO ST_4000 (ST_4001_MID, ST_4002_PNO, ST_4003_LID, ST_4004_LCID) VALUES (2501001, 11, 2, 1)",
        };
        for (const char* sql : rows)
            testsupport::supportExecute(QLatin1String(sql));
        // Both lists are read after the inserts, since they would lack the new rows otherwise, and
        // before the page loads.
        series.liste_Premise = series.measurement->getPremise(kSeries);
        series.liste_locations = std::move(*TLocationData().getLocation(kSeries));
        page = makePage<kelpo::PremisesPage>("TS_1000", 1000);
        page->load();
    }

    QStringList stored() const
    {
        // Premise ids of the locations, then of the measures, both in location order. Before a
        // move the rows of SetUp give 11, 11, 11, 11; a move that reached only one table would
        // give a mixed list.
        const QString mid = QString::number(kSeries);
        return rows("SELECT ST_2002_PID FROM ST_2000 WHERE ST_2001_MID = " + mid + " ORDER BY ST_2003_LID")
               + rows("SELECT ST_4002_PNO FROM ST_4000 WHERE ST_4001_MID = " + mid + " ORDER BY ST_4003_LID");
    }

    // The grid line of a master premise.
    void chooseLine(const QString& pid)
    {
        // Starts at 1, below the grid's first row. If no line holds the pid, the selection stays
        // where it was and the double click acts on that line.
        for (int r = 1; r < page->ASG_BAS_1100->RowCount(); ++r)
            if (page->ASG_BAS_1100->Cells(0, r) == pid)
                page->ASG_BAS_1100->setRow(r);
        page->ASG_BAS_1100DblClick();
    }

    std::unique_ptr<kelpo::PremisesPage> page;
};

TEST_F(PremisesPageTest, ChoosingAnotherPremiseMovesLocationsAndMeasuresAtOnce)
{
    ASSERT_EQ(page->XE_1002->text(), "11");
    EXPECT_EQ(page->XE_1023->text(), "23.51") << "stored with blanks, shown without";
    EXPECT_EQ(page->M_1023->toPlainText(), "Manufacture of cement");

    // Cancel on message 51: nothing changes.
    msgs.queueAnswer(1);
    chooseLine("12");
    ASSERT_EQ(msgs.shown.size(), 1);
    EXPECT_EQ(page->XE_1002->text(), "11");
    EXPECT_EQ(stored(), (QStringList{"11", "11", "11", "11"}));

    // No answer is queued this time and the move goes ahead, so the messenger's reply without a
    // queue counts as consent.
    msgs.clear();
    chooseLine("12");
    EXPECT_EQ(msgs.shown.size(), 1);
    EXPECT_EQ(stored(), (QStringList{"12", "12", "12", "12"}));
    // The list in memory has to follow the stored rows, or the two would name different premises.
    EXPECT_EQ(series.liste_locations[0]->mST_2002_PID, "12");
    EXPECT_EQ(page->XE_1104->text(), "Plaster shop");
    EXPECT_EQ(page->XE_1023->text(), "43");
    EXPECT_EQ(page->M_1023->toPlainText(), "Specialised construction activities") << "a division code has a title";
    EXPECT_EQ(services.premise, "Plaster shop");

    // The premise shown again: no question.
    msgs.clear();
    chooseLine("12");
    EXPECT_TRUE(msgs.shown.isEmpty());
}

TEST_F(PremisesPageTest, AFailedMoveChangesNothing)
{
    // Only the measures' table refuses. That the locations keep 11 as well shows that both tables
    // change as one unit.
    refuseInsertsInto(QStringLiteral("ST_4000"));
    chooseLine("12");
    EXPECT_EQ(stored(), (QStringList{"11", "11", "11", "11"}));
    EXPECT_EQ(series.liste_locations[1]->mST_2002_PID, "11");
    EXPECT_EQ(page->XE_1002->text(), "11") << "the choice stops";
    EXPECT_EQ(page->XE_1104->text(), "Cement works");
    EXPECT_GE(msgs.shown.size(), 2) << "question and database error";
}

TEST_F(PremisesPageTest, StepsCancelAndFieldRules)
{
    // Right of the only premise: a new one.
    page->SB_B_RClick();
    // Stepping past the last premise gives an empty form at position 2 and status N; the step back
    // to the left brings premise 11 again.
    EXPECT_EQ(page->L_Betrieb_lfd->text(), "2");
    EXPECT_EQ(series.status, QLatin1Char('N'));
    EXPECT_TRUE(page->XE_1002->text().isEmpty());
    page->SB_B_LClick();
    EXPECT_EQ(page->XE_1002->text(), "11");

    // Cancel shows the master row again.
    page->XE_1104->setText(QStringLiteral("typo"));
    page->cancel(page.get());
    EXPECT_EQ(page->XE_1104->text(), "Cement works");

    // Codes: an unknown one is emptied; a section code keeps its title.
    page->XE_1023->setText(QStringLiteral("99.99"));
    // The exit handler is called directly, so the field rule runs without any change of focus.
    page->XE_1023Exit();
    EXPECT_TRUE(page->XE_1023->text().isEmpty());
    EXPECT_TRUE(page->M_1023->toPlainText().isEmpty());
    page->XE_1023->setText(QStringLiteral("F"));
    page->XE_1023Exit();
    EXPECT_EQ(page->XE_1023->text(), "F");
    EXPECT_EQ(page->M_1023->toPlainText(), "Construction");

    // Employees and exposed workers: their classes and their order.
    const kelpo::CodeList sizes(services.codeList(1021));
    // Index 1 is used below, so the list needs at least two classes.
    ASSERT_GT(sizes.count(), 1);
    // The code of the class at index 1 is entered as the number of employees, so leaving the field
    // must select that class. An emptied field must drop the selection to -1.
    page->XE_1020->setText(sizes.codeAt(1));
    page->XE_1020Exit();
    EXPECT_EQ(page->CB_1021->currentIndex(), 1);
    page->XE_1020->clear();
    page->XE_1020Exit();
    EXPECT_EQ(page->CB_1021->currentIndex(), -1);
    page->XE_1020->setText(QStringLiteral("5"));
    // 8 exposed workers against 5 employees break the order of the two numbers, and the field
    // being left is the one emptied.
    page->XE_1050->setText(QStringLiteral("8"));
    page->XE_1050Exit();
    EXPECT_TRUE(page->XE_1050->text().isEmpty()) << "more exposed workers than employees";

    // Letters typed into the premise number are refused naming the field.
    page->SB_B_RClick();
    msgs.clear();
    page->XE_1002->setFocus();
    // Of the three keys only the digit gets in. P and N bring one message each, and the first has
    // to quote the field's label and the letter P.
    QTest::keyClicks(page->XE_1002, "PN1");
    EXPECT_EQ(page->XE_1002->text(), "1");
    ASSERT_EQ(msgs.shown.size(), 2) << "one refusal per letter";
    EXPECT_TRUE(msgs.shown[0].text.contains(QLatin1Char('"') + page->L_1002->text() + QLatin1Char('"')))
        << msgs.shown[0].text.toStdString();
    EXPECT_TRUE(msgs.shown[0].text.contains(QStringLiteral("\"P\""))) << msgs.shown[0].text.toStdString();
}

TEST_F(PremisesPageTest, ANewPremiseTakesTheListsOfTheWindowAsTheyAreNow)
{
    // A new premise is opened twice, with the list changed in between. A default kept from the
    // first time would pass here and fail at the end.
    page->SB_B_RClick();
    EXPECT_EQ(page->CB_1142->currentIndex(), kelpo::CodeList(services.codeList(1142)).defaultPosition());
    page->SB_B_LClick();
    // Another default for the secrecy classes.
    QStringList lines = services.codeList(1142);
    ASSERT_GT(lines.size(), 2);
    // Picks a position that differs from the present default: 1 if that is 0, otherwise 0.
    const int other = kelpo::CodeList(lines).defaultPosition() == 0 ? 1 : 0;
    lines[0] = QString::number(other);
    services.codeList(1142) = lines;
    page->SB_B_RClick();
    EXPECT_EQ(page->CB_1142->currentIndex(), other);
}

// The master grid marks the premise the form shows, not the first line.
TEST_F(PremisesPageTest, TheGridMarksThePremiseTheFormShows)
{
    testsupport::supportExecute(QStringLiteral("UPDATE ST_1000 SET ST_1002_PID = 12"));
    // The update went past the page, so the premise list is read again before load() can show
    // premise 12.
    series.liste_Premise = series.measurement->getPremise(kSeries);
    page->load();
    ASSERT_EQ(page->XE_1002->text(), "12");
    // More than two rows mean at least two lines below the first, so marking the right line can be
    // told from marking the only one.
    ASSERT_GT(page->ASG_BAS_1100->RowCount(), 2);
    EXPECT_EQ(page->ASG_BAS_1100->Cells(0, page->ASG_BAS_1100->Row()), "12");
}

} // namespace
