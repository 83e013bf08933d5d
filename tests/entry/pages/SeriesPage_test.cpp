// The series page alone: a new series from an opened one, and the new
// premise of the premises page.
#include "controls/TDateEdit.h"
#include "controls/TXEdit.h"
#include "controls/DateTimeValue.h"
#include "core/Uebersetzer.h"
#include "entry/ComboBox.h"
#include "entry/pages/EntryPage.h"
#include "entry/pages/FieldRules.h"
#include "entry/pages/FileAttachments.h"
#include "entry/pages/PremisesPage.h"
#include "entry/pages/SeriesPage.h"
#include "tests/support/PageFixture.h"
#include "tests/support/QtPrinters.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>
#include <QToolButton>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

using SeriesPageTest = testsupport::PageFixture;

// The messages of the demo language for one test.
struct MessagesLoaded {
    // The old list is saved before the body replaces the global one, and the destructor puts it
    // back. Because this hangs on scope, a test that leaves early through an ASSERT also restores
    // the list for the tests after it.
    MessagesLoaded() : saved(liste_uebersetzungen_90000)
    {
        liste_uebersetzungen_90000 = TUebersetzer().ermittel_Liste(&NDM->IBTable_label, 1, 90000);
    }
    ~MessagesLoaded() { liste_uebersetzungen_90000 = saved; }
    TResultarray saved;
};

// Stands in for the save button as the sender given to saveAsWindow. It is a plain QObject that
// carries nothing but the object name, and being static it is shared by the tests and must not be
// deleted.
QObject* saveButton()
{
    static QObject button;
    button.setObjectName(QStringLiteral("SB_Speichern"));
    return &button;
}

// Fills the page, the tree and the series data with traces of an opened series, then checks that
// newRecord clears each of them without showing a message.
TEST_F(SeriesPageTest, NewSeriesLeavesTheOpenedOneBehind)
{
    // Without an open series the checks for emptiness further down would prove nothing, so the
    // test stops here if the fixture does not supply one.
    ASSERT_EQ(series.liste_measurement.size(), 1u) << "the fixture's series is open";
    ASSERT_EQ(series.liste_Premise.size(), 1u);
    auto page = makePage<kelpo::SeriesPage>("TS_0000", 1);
    EXPECT_EQ(page->objectName(), "TS_0000");
    EXPECT_EQ(page->property("tag").toInt(), 1);

    // The opened form of the number, and what the trees show of the series.
    page->XE_messserie->setText(series.messserieNr);
    page->XE_0001->hide();
    page->E_year_institute->hide();
    // The tree node, the activity and the counter of 3 are set by hand so that their reset is
    // visible; each would otherwise possibly be empty or 0 already.
    services.navigation.model()->addChild(services.navigation.root(), QStringLiteral("Activities"));
    series.liste_activity.push_back(std::make_unique<TActivityData>());
    series.lfdNrRelationTree = 3;

    page->newRecord(page.get());

    EXPECT_EQ(series.status, QLatin1Char('N'));
    EXPECT_TRUE(series.messserieNr.isEmpty());
    EXPECT_TRUE(page->XE_0001->isVisible());
    EXPECT_TRUE(page->E_year_institute->isVisible());
    EXPECT_FALSE(page->XE_messserie->isVisible());
    EXPECT_TRUE(page->XE_messserie->text().isEmpty());
    // Exactly one reset is expected, so a second rebuild of the tree during newRecord would also
    // fail here.
    EXPECT_EQ(services.treeResets, 1);
    EXPECT_TRUE(services.navigation.root()->children().empty());
    EXPECT_TRUE(series.liste_activity.empty());
    EXPECT_EQ(series.lfdNrRelationTree, 0);
    EXPECT_TRUE(msgs.shown.isEmpty());
}

// On the premises page newRecord sets the same status 'N' as on the series page, but it must leave
// the series number alone: only the premise is new.
TEST_F(SeriesPageTest, NewPremiseStartsAtRunningNumberOne)
{
    auto page = makePage<kelpo::PremisesPage>("TS_1000", 1000);
    EXPECT_EQ(page->L_Betrieb_lfd->text(), "0");
    page->newRecord(page.get());
    EXPECT_EQ(series.status, QLatin1Char('N'));
    EXPECT_EQ(page->L_Betrieb_lfd->text(), "1");
    EXPECT_EQ(series.messserieNr, QString::number(kSeries)) << "the series stays open";
}

// Walks cancel through four contents of the number box, in an order that matters: the count of
// measurement loads runs on, staying 0 for the open and the unknown number and reaching 1 for the
// other stored series.
TEST_F(SeriesPageTest, CancelOpensOnlyWholeSeries)
{
    const int other = kSeries + 1;
    // A second series with just these four columns filled is enough for cancel to find it and open
    // it.
    testsupport::supportExecute(QStringLiteral("INSERT INTO ST_0000 (ST_0001_MEASUREID, ST_0002_INSTITUTEID, "
                                               "ST_0003_USERID, ST_0025_STATUS_WORK) VALUES (%1, %2, 1, '10')")
                                    .arg(other)
                                    .arg(kInstitute));
    auto page = makePage<kelpo::SeriesPage>("TS_0000", 1);
    page->initialisiere_0000();
    series.messserieNr = QString::number(kSeries);

    // The open series' own number: its header again, the lists stay.
    page->XE_messserie->setText(series.messserieNr);
    page->cancel(page.get());
    EXPECT_EQ(series.messserieNr, QString::number(kSeries));
    EXPECT_EQ(services.measurementLoads, 0);

    // A number that does not exist: nothing changes.
    page->XE_messserie->setText(QStringLiteral("9999999"));
    page->cancel(page.get());
    EXPECT_EQ(series.messserieNr, QString::number(kSeries));
    EXPECT_EQ(services.measurementLoads, 0);

    // Another stored series: opened whole.
    page->XE_messserie->setText(QString::number(other));
    page->cancel(page.get());
    EXPECT_EQ(series.messserieNr, QString::number(other));
    EXPECT_EQ(services.measurementLoads, 1);

    // No number at all: the page for a new series.
    page->XE_messserie->clear();
    // Both number boxes are emptied, so neither the full number nor the running number is left to
    // name a series.
    page->XE_0001->clear();
    page->cancel(page.get());
    EXPECT_TRUE(series.messserieNr.isEmpty());
    EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.lastText().toStdString();
}

// The full number is the prefix times 100 plus the running number, so a prefix of 12 and a typed 5
// give 1205. That number is stored beforehand under institute 2 and has to be refused; the free
// number ending in 06 is accepted.
TEST_F(SeriesPageTest, ANewIdOfAnotherInstituteIsRefused)
{
    auto page = makePage<kelpo::SeriesPage>("TS_0000", 1);
    page->initialisiere_0000();
    page->newRecord(page.get());
    const int prefix = page->E_year_institute->text().toInt();
    testsupport::supportExecute(QStringLiteral("INSERT INTO ST_0000 (ST_0001_MEASUREID, ST_0002_INSTITUTEID, "
                                               "ST_0003_USERID, ST_0025_STATUS_WORK) VALUES (%1, 2, 1, '10')")
                                    .arg(prefix * 100 + 5));
    page->XE_0001->setText(QStringLiteral("5"));
    // The exit handler is called directly, so this test needs neither a shown page nor a real
    // change of focus.
    page->XE_0001Exit();
    ASSERT_EQ(msgs.shown.size(), 1);
    EXPECT_TRUE(msgs.lastText().contains(QString::number(prefix * 100 + 5))) << msgs.lastText().toStdString();
    EXPECT_TRUE(page->XE_0001->text().isEmpty());
    EXPECT_TRUE(series.messserieNr.isEmpty());

    // The refusal is dropped from the record so that the check below sees only what the second
    // number causes.
    msgs.clear();
    page->XE_0001->setText(QStringLiteral("6"));
    page->XE_0001Exit();
    EXPECT_TRUE(msgs.shown.isEmpty());
    EXPECT_EQ(series.messserieNr, QString::number(prefix * 100 + 6));
}

// Runs the same steps for both attachment rows of the page: add, leave the name filled, leave it
// empty, then save. The checks follow the real focus, since the refusal is raised on leaving the
// name field.
TEST_F(SeriesPageTest, AFileOrPictureNeedsAShortName)
{
    auto page = makePage<kelpo::SeriesPage>("TS_0000", 1);
    page->show();
    // Focus changes reach the widgets only within the active window, so the page is shown and
    // activated before any setFocus.
    QApplication::setActiveWindow(page.get());
    QTemporaryDir dir;
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::white);
    const QString picture = dir.filePath(QStringLiteral("site plan.png"));
    ASSERT_TRUE(image.save(picture));
    // Replaces the file dialog with one that answers at once. The lambda holds a reference to the
    // local picture path, so the chooser is reset before the test ends.
    kelpo::setFileChooser([&picture](QWidget*) { return picture; });
    const struct {
        QToolButton* add;
        QLineEdit* name;
        QToolButton* save;
        const char* stored;
    } cases[] = {
        {page->SB_0007, page->XE_0007, page->SB_0007_1, "M|plan"},
        {page->SB_000p, page->xe_000p, page->sb_000p_1, "I|plan"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name->objectName().toStdString());
        c.add->click();
        // The proposed name is the file name without its extension: "site plan.png" becomes "site
        // plan".
        EXPECT_EQ(c.name->text(), "site plan");
        // A widget can take the focus only when it and its parents are visible, so everything from
        // the name field up to the page is shown.
        for (QWidget* w = c.name; w && w != page.get(); w = w->parentWidget())
            w->show();
        msgs.clear();
        c.name->setText(QStringLiteral("plan"));
        c.name->setFocus();
        page->XE_0010->setFocus();
        EXPECT_TRUE(msgs.shown.isEmpty());

        // Now the same way out with an empty name: one message, and the focus returns to the name
        // field instead of staying in XE_0010.
        c.name->clear();
        c.name->setFocus();
        page->XE_0010->setFocus();
        ASSERT_EQ(msgs.shown.size(), 1);
        EXPECT_TRUE(msgs.lastText().endsWith(": " + kelpo::EntryPage::message(21)));
        EXPECT_EQ(QApplication::focusWidget(), c.name) << "back into the name";
        // The name is filled again first, since with an empty one the focus could not leave the
        // field.
        c.name->setText(QStringLiteral("plan"));
        page->XE_0010->setFocus();

        // The chosen file is stored under the name typed last.
        c.save->click();
        // The two columns are compared as one text joined by '|', so "M|plan" means position M
        // with the short name plan.
        EXPECT_TRUE(rows(QStringLiteral("SELECT ST_2503_FILEPOSITION, ST_2510_SHORT_NAME FROM ST_2500"))
                        .contains(QLatin1String(c.stored)));
    }
    kelpo::setFileChooser({});
    // One row for each of the two cases: adding, refusing and renaming must not have stored
    // anything besides the two saves.
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM ST_2500")), QStringList{"2"});

    // Leaving the input date moves the focus on from it, wherever it went.
    page->DEdatum->setFocus();
    // The focus is sent to the remark on purpose, to show that the page redirects it on leaving
    // the date.
    page->M_0096_enm_rem->setFocus();
    QWidget* now = QApplication::focusWidget();
    EXPECT_NE(now, page->M_0096_enm_rem);
    // The focus may sit on a child widget inside the date field, so the children are ruled out as
    // well as the field itself.
    EXPECT_FALSE(page->DEdatum->isAncestorOf(now) || now == page->DEdatum);
}

// Saves the same new page three times: untouched, with a header but no running number, and with
// the number added. The results are Nothing, Failed and Saved, and the last save uses the input
// kept from the refused one.
TEST_F(SeriesPageTest, ANewSeriesWithoutItsRunningNumberIsRefusedAndKept)
{
    const MessagesLoaded messages;
    auto page = makePage<kelpo::SeriesPage>("TS_0000", 1);
    page->initialisiere_0000();
    page->newRecord(page.get());
    const QString prefix = page->E_year_institute->text();
    const QString stored = QStringLiteral("SELECT COUNT(*) FROM ST_0000");
    // The count is taken after newRecord and compared later, so the test does not depend on how
    // many series the fixture holds.
    const QStringList before = rows(stored);

    // Nothing typed: nothing stored, nothing said.
    EXPECT_EQ(saveAsWindow(*page, saveButton()), kelpo::TabSave::Nothing);
    EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.lastText().toStdString();

    // A header typed without the number.
    page->DE_0042->setDatum(kelpo::fromQDate(QDate(2025, 5, 23)));
    page->XE_0040->setText(QStringLiteral("Spring campaign"));
    EXPECT_EQ(saveAsWindow(*page, saveButton()), kelpo::TabSave::Failed);
    ASSERT_EQ(msgs.shown.size(), 1);
    EXPECT_EQ(msgs.lastText(), "Please type the running number (1 to 99) into the box right of " + prefix +
                                   ". Nothing was saved; what you typed is kept.");
    EXPECT_EQ(rows(stored), before);
    EXPECT_EQ(page->XE_0040->text(), "Spring campaign");
    EXPECT_FALSE(kelpo::isEmptyDateTime(page->DE_0042->Datum()));
    EXPECT_TRUE(page->XE_0001->isVisible());

    // With the number the same edits are stored.
    msgs.clear();
    page->XE_0001->setText(QStringLiteral("7"));
    EXPECT_EQ(saveAsWindow(*page, saveButton()), kelpo::TabSave::Saved);
    EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.lastText().toStdString();
    // The row is looked up by the number put together from prefix and running number: a prefix of
    // 12 with 7 gives 1207.
    EXPECT_EQ(rows(QStringLiteral("SELECT ST_0040_CAMPAIGN FROM ST_0000 WHERE ST_0001_MEASUREID = ") +
                   QString::number(prefix.toInt() * 100 + 7)),
              QStringList{"Spring campaign"});
}

// The header's save stores a Begin and an End only in their order: a series
// without both dates or ending before it begins is refused, naming the
// fields, with the input kept; one date alone or one day suffices.
TEST_F(SeriesPageTest, TheHeaderStoresItsDatesOnlyInTheirOrder)
{
    // Must come before the table of cases, whose first row already asks for message 73 while it is
    // being built.
    const MessagesLoaded messages;
    struct Case {
        const char* what;
        QDate begin, end;
        QString said;   // empty: stored without a word
    };
    const Case cases[] = {
        {"no dates", {}, {}, kelpo::EntryPage::message(73)},
        {"End before Begin", QDate(2027, 4, 9), QDate(2026, 4, 6),
         "The stop date lies before the start date: \"End\" 06.04.2026, \"Begin\" 09.04.2027. Nothing was "
         "saved; what you typed is kept."},
        {"End a day before Begin", QDate(2026, 4, 7), QDate(2026, 4, 6), "\"End\" 06.04.2026"},
        {"one day", QDate(2026, 4, 6), QDate(2026, 4, 6), {}},
        {"Begin before End", QDate(2026, 4, 6), QDate(2026, 4, 9), {}},
        {"Begin alone", QDate(2026, 4, 6), {}, {}},
        {"End alone", {}, QDate(2026, 4, 9), {}},
    };
    // Folds both dates and the campaign into one text, with '-' for NULL. The case with Begin
    // alone therefore reads "2026-04-06/-/Begin alone".
    const QString stored = QStringLiteral("SELECT COALESCE(CAST(ST_0042_DATE_BEGIN AS VARCHAR(10)), '-') || '/' "
                                          "|| COALESCE(CAST(ST_0044_DATE_END AS VARCHAR(10)), '-') || '/' || "
                                          "COALESCE(ST_0040_CAMPAIGN, '-') FROM ST_0000 WHERE ST_0001_MEASUREID = %1")
                                .arg(kSeries);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The stored row carries over from case to case, so a refusal is measured against what the
        // previous case left, not against a fixed text.
        const QStringList before = rows(stored);
        // Each case gets a fresh page with the series loaded, so no input or change mark of the
        // case before remains.
        auto page = makePage<kelpo::SeriesPage>("TS_0000", 1);
        page->initialisiere_0000();
        series.messserieNr = QString::number(kSeries);
        ASSERT_TRUE(page->load_0000());
        page->DE_0042->setDatum(c.begin.isValid() ? kelpo::fromQDate(c.begin) : kelpo::EmptyDateTime);
        page->DE_0044->setDatum(c.end.isValid() ? kelpo::fromQDate(c.end) : kelpo::EmptyDateTime);
        // The name of the case doubles as the campaign. It makes every case a typed change, even
        // the one without dates, and shows in the row which case was stored last.
        page->XE_0040->setText(QString::fromLatin1(c.what));
        msgs.clear();
        const kelpo::TabSave saved = saveAsWindow(*page, saveButton());
        if (c.said.isEmpty()) {
            EXPECT_EQ(int(saved), int(kelpo::TabSave::Saved));
            EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.lastText().toStdString();
            EXPECT_EQ(rows(stored), QStringList{(c.begin.isValid() ? c.begin.toString("yyyy-MM-dd") : "-") + "/" +
                                                (c.end.isValid() ? c.end.toString("yyyy-MM-dd") : "-") + "/" +
                                                c.what});
            continue;
        }
        EXPECT_EQ(int(saved), int(kelpo::TabSave::Failed));
        ASSERT_EQ(msgs.shown.size(), 1);
        EXPECT_TRUE(msgs.lastText().contains(c.said)) << msgs.lastText().toStdString();
        EXPECT_EQ(rows(stored), before) << "nothing stored";
        EXPECT_EQ(page->XE_0040->text(), c.what) << "the input kept";
        // An empty date field must read back as an invalid QDate, which equals the default one in
        // the case without dates.
        EXPECT_EQ(kelpo::dateOf(page->DE_0042), c.begin);
        EXPECT_EQ(series.messserieNr, QString::number(kSeries)) << "the series stays open";
    }

    // A series stored so is shown and left without a word while nothing is
    // typed (the check lists it); a typed change is refused as above.
    testsupport::supportExecute(QStringLiteral("UPDATE ST_0000 SET ST_0042_DATE_BEGIN = '2027-04-09', "
                                               "ST_0044_DATE_END = '2026-04-06' WHERE ST_0001_MEASUREID = %1")
                                    .arg(kSeries));
    // The page is made and loaded after the UPDATE, so it shows the reversed dates as stored
    // values and not as something typed.
    auto page = makePage<kelpo::SeriesPage>("TS_0000", 1);
    page->initialisiere_0000();
    series.messserieNr = QString::number(kSeries);
    ASSERT_TRUE(page->load_0000());
    msgs.clear();
    // Unchanged rather than Failed: the order of the dates is not held against a page on which
    // nothing was typed.
    EXPECT_EQ(int(saveAsWindow(*page, saveButton())), int(kelpo::TabSave::Unchanged));
    EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.lastText().toStdString();
    page->XE_0040->setText(QStringLiteral("typed"));
    EXPECT_EQ(int(saveAsWindow(*page, saveButton())), int(kelpo::TabSave::Failed));
    EXPECT_TRUE(msgs.lastText().contains("\"End\" 06.04.2026, \"Begin\" 09.04.2027")) << msgs.lastText().toStdString();
    // The dates come from the UPDATE and the campaign from the last case of the table above. The
    // word "typed" is absent because its save was refused.
    EXPECT_EQ(rows(stored), QStringList{"2027-04-09/2026-04-06/End alone"});
}

// For each gap, an untouched new premise saves as Nothing, and the same page with partial input as
// Failed. Number and name are required, the remark is not.
TEST_F(SeriesPageTest, APremiseWithoutNumberOrNameIsRefusedNamingTheField)
{
    const MessagesLoaded messages;
    const QString stored = QStringLiteral("SELECT COUNT(*) FROM BAS_1100");
    const QStringList before = rows(stored);
    struct Case {
        const char* what;
        QString number, name, remark;
        QString named;   // the empty fields the message names
    };
    // The remark is never named as missing, yet in the second case it alone is enough to make the
    // page count as filled in.
    const Case cases[] = {
        {"a name and a remark", {}, "Cement works", "Kiln hall", "\"Premise number\""},
        {"only a remark", {}, {}, "Kiln hall", "\"Premise number\", \"Premise\""},
        {"a number alone", "41", {}, {}, "\"Premise\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto page = makePage<kelpo::PremisesPage>("TS_1000", 1000);
        page->load();
        page->newRecord(page.get());
        // The new premise must start without any of the old premise's data, or the save below
        // would not be one of an empty page.
        ASSERT_TRUE(services.premise.isEmpty());
        msgs.clear();
        EXPECT_EQ(saveAsWindow(*page, saveButton()), kelpo::TabSave::Nothing) << "nothing typed";
        EXPECT_TRUE(msgs.shown.isEmpty());

        page->XE_1002->setText(c.number);
        page->XE_1104->setText(c.name);
        page->M_1090->setPlainText(c.remark);
        EXPECT_EQ(saveAsWindow(*page, saveButton()), kelpo::TabSave::Failed);
        ASSERT_EQ(msgs.shown.size(), 1);
        // The refusal names the empty fields and the way out of the page.
        EXPECT_TRUE(msgs.lastText().startsWith("Please fill in " + c.named + ". Nothing was saved; what you typed is kept."))
            << msgs.lastText().toStdString();
        EXPECT_TRUE(msgs.lastText().contains("in the toolbar")) << msgs.lastText().toStdString();
        // The count of premises stays the same through all cases, so a refused one leaves no
        // half-filled row behind.
        EXPECT_EQ(rows(stored), before);
        EXPECT_EQ(page->XE_1002->text(), c.number);
        EXPECT_EQ(page->XE_1104->text(), c.name);
        EXPECT_EQ(page->M_1090->toPlainText(), c.remark);
    }
}

} // namespace
