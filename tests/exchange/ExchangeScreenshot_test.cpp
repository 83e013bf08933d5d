// The exchange window as a user sees it after the start, both grids filled.
// The picture goes to $KELPO_TEST_ARTIFACTS/exchange_window.png; under a real
// display (QT_QPA_PLATFORM=xcb, e.g. xvfb-run) it is a grab of the screen,
// offscreen a grab of the window.
#include "controls/TAlignStringGrid.h"
#include "controls/Meldung.h"
#include "exchange/ClientDataModule.h"
#include "exchange/ClientForm.h"
#include "platform/Messenger.h"
#include "tests/exchange/ExchangeSites.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Seeds both databases first, then starts the window by hand, because the grids are checked
// straight after it is shown. The local database fills ASG_Server and the exchange file fills
// ASG_Quelle.
TEST(ExchangeScreenshot, BothGridsFilled)
{
    xtest::Site site(7);
    const QStringList strategies = {QStringLiteral("Worst case"), QStringLiteral("Representative"),
                                    QStringLiteral("Source related")};
    // Clears field 6 so that the three strategies inserted next are its only rows. Their codes 1
    // to 3 are the values the series below store as ST_0006_MEASURESTRATEGY.
    xtest::exec(site.db, {QStringLiteral("DELETE FROM BASICDATATABLE WHERE BD_FIELD_NO = 6")});
    for (int i = 0; i < strategies.size(); ++i)
        xtest::exec(site.db, {QStringLiteral("INSERT INTO BASICDATATABLE (BD_FIELD_NO, BD_CODE_NR, BD_LANG, "
                                             "BD_DESCRIPTION, BD_DEFAULT, BD_SORT, BD_VALID) VALUES (6, ?, 1, ?, '0', ?, 0)")},
                    {i + 1, strategies[i], i + 1});
    xtest::exec(site.db, {QStringLiteral("INSERT INTO BAS_0550 (BAS_0551_STID, BAS_0552_INST, BAS_0553_CUR, "
                                         "BAS_0555_ABBREV) VALUES (70012, 7, 12, 'Nano fillers')")});
    // Six local series, 70100 to 70105. Odd ones belong to study 70012, even ones have a NULL
    // study, so both cases show. For i = 5 the date is 45 days after 1 March, 2024-04-15, and the
    // strategy is 5 % 3 + 1 = 3.
    for (int i = 0; i < 6; ++i) {
        xtest::exec(site.db,
                    {QStringLiteral("INSERT INTO ST_0000 (ST_0001_MEASUREID, ST_0002_INSTITUTEID, ST_0003_USERID, "
                                    "ST_0004_STUDYID, ST_0005_INPUTDATE, ST_0006_MEASURESTRATEGY) "
                                    "VALUES (?, 7, 1, ?, DATEADD(? DAY TO DATE '2024-03-01'), ?)")},
                    {70100 + i, i % 2 ? QVariant(70012) : QVariant(), i * 9, i % 3 + 1});
    }
    xtest::Site::copy(site.templateFile(), site.exchangeFile());
    // Three series from elsewhere, without user or study: 50200 from institute 150, 50201 and
    // 50202 from institute 5.
    for (int i = 0; i < 3; ++i)
        xtest::exec(site.exchangeFile(),
                    {QStringLiteral("INSERT INTO ST_0000 (ST_0001_MEASUREID, ST_0002_INSTITUTEID, ST_0003_USERID, "
                                    "ST_0004_STUDYID, ST_0005_INPUTDATE, ST_0006_MEASURESTRATEGY) "
                                    "VALUES (?, ?, NULL, NULL, DATE '2023-11-20', ?)")},
                    {50200 + i, i ? 5 : 150, i + 1});

    const QByteArray oldHome = qgetenv("KELPO_HOME");
    // Must be set before the form and data module are built, so that they start on this site's
    // folder.
    qputenv("KELPO_HOME", site.home().toUtf8());
    kelpo::ScriptedMessenger msgs;
    // The arguments are language, user and institute. Language 1 matches the BD_LANG of the
    // strategies above.
    auto* form = new TClientForm({QStringLiteral("1"), QString::number(site.user), QStringLiteral("7")});
    ClientDataModule = new TClientDataModule;
    F_meldung = new TF_meldung;
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.lastText().toStdString();
    // Row 0 is the heading, so six series give 7 rows and the three in the exchange file give 4.
    EXPECT_EQ(form->ASG_Server->RowCount(), 7);
    EXPECT_EQ(form->ASG_Quelle->RowCount(), 4);
    // Column comes first, then row: this ticks the second series.
    form->ASG_Server->setCells(0, 2, QStringLiteral("1"));
    // Lets events run so that the tick is painted before the grab.
    QTest::qWait(300);

    QImage picture;
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        picture = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    else
        picture = form->grab().toImage();
    EXPECT_FALSE(picture.isNull());
    const QString artifacts = qEnvironmentVariable("KELPO_TEST_ARTIFACTS");
    if (!artifacts.isEmpty()) {
        QDir().mkpath(artifacts);
        EXPECT_TRUE(picture.save(artifacts + QStringLiteral("/exchange_window.png")));
    }

    delete form;
    delete F_meldung;
    // Cleared so that later tests in this process find no dangling global.
    F_meldung = nullptr;
    delete ClientDataModule;
    ClientDataModule = nullptr;
    qputenv("KELPO_HOME", oldHome);
}

} // namespace
