// An Export (full or reduced) through the exchange window that would
// replace a series the exchange file holds: another institute's series of
// the same number is refused (the series tables are keyed by the number
// alone), and the question for a copy of the same series says which copy is
// newer, with No as the default.
#include "tests/exchange/ClientFormFixture.h"

#include <QDate>
#include <optional>
#include <gtest/gtest.h>

namespace {

using xtest::EnterMessenger;
using xtest::rows;
using xtest::Site;

class ExportReplace : public xtest::ClientFormTest {};

// Site 8's exchange file holds its series 260070109; site 7 holds its own
// series of that number. Export and reduced Export at site 7: each refused
// in an error box naming both institutes and the number, the file's series
// stays; the engine alone refuses it as well.
TEST_F(ExportReplace, AnotherInstitutesSeriesInTheFileIsRefused)
{
    constexpr int kMid = 260070109;
    const QString id = QString::number(kMid);
    Site a{7};
    Site b{8};
    xtest::seedOneNumberAtTwoSites(a, b, kMid);
    runAt(b, true, &TClientForm::BBtn_Senden, {id});
    carry(b, a);
    const QByteArray held = xtest::seriesDigest(a.exchangeFile(), kMid);
    const QString institute = QStringLiteral("SELECT ST_0002_INSTITUTEID FROM ST_0000 WHERE ST_0001_MEASUREID = ?");

    for (QPushButton* TClientForm::*button : {&TClientForm::BBtn_Senden, &TClientForm::BBtn_Export_without}) {
        SCOPED_TRACE(button == &TClientForm::BBtn_Senden ? "Export" : "reduced Export");
        TClientForm& f = start(a);
        ASSERT_TRUE(f.exchangeReady());
        msgs.clear();
        run(f.ASG_Server, {id}, f.*button);
        // The refusal, then the run's end: nothing exported.
        ASSERT_EQ(msgs.shown.size(), 2) << msgs.lastText().toStdString();
        EXPECT_EQ(msgs.lastText(), xtest::message(143) + '\r' + xtest::runCounts(1, 0, 1));
        const kelpo::MessageRecord& m = msgs.shown.first();
        EXPECT_EQ(m.icon, kelpo::MsgIcon::Error) << m.text.toStdString();
        EXPECT_EQ(m.buttons.size(), 1) << "nothing to decide";
        EXPECT_EQ(m.text, xtest::message(94).arg(id, QStringLiteral("8 (I8)"), QStringLiteral("7 (I7)")));
        stop();
        EXPECT_EQ(xtest::seriesDigest(a.exchangeFile(), kMid), held);
        EXPECT_EQ(rows(a.exchangeFile(), institute, {kMid}), QStringList{"8"});
    }

    EXPECT_THROW(engineExport(a, a.exchangeFile(), kMid), exchange::OtherInstituteError);
    EXPECT_EQ(xtest::seriesDigest(a.exchangeFile(), kMid), held);
}

// The file holds site 7's series last changed ten days ago, then as each
// Export left it. Each Export asks, saying when each copy was last changed and
// which is newer: a newer main copy replaced on Replace; an older one and
// one of the same day kept on Enter, No being the default.
TEST_F(ExportReplace, TheQuestionSaysWhichCopyIsNewer)
{
    Site a{7};
    xtest::seedMasters(a.db);
    xtest::seedSeries(a.db, 4711);
    const QDate today = QDate::currentDate();
    xtest::exec(a.db, {"UPDATE ST_0000 SET ST_0030_CHANGEDATE = ?"}, {today.addDays(-10)});
    runAt(a, true, &TClientForm::BBtn_Senden, {QStringLiteral("4711")});

    auto day = [](const QDate& d) { return d.toString(QStringLiteral("dd.MM.yyyy")); };
    const QString remark = QStringLiteral("SELECT ST_0096_ENM_REM FROM ST_0000 WHERE ST_0001_MEASUREID = 4711");
    struct Case {
        const char* name;
        int mainAge;       // days since the main database's copy was changed
        int fileAge;       // the same for the file's copy
        int verdict;
        bool enter;        // Enter, else Replace
        const char* mainRemark;
        const char* fileRemark;   // after the Export
    };
    const Case cases[] = {
        {"the main database's copy is newer", 0, 10, 91, false, "Newer", "Newer"},
        {"the main database's copy is older", 20, 0, 92, true, "Older", "Newer"},
        {"both changed on the same day", 0, 0, 93, true, "Same day", "Newer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        xtest::exec(a.db, {"UPDATE ST_0000 SET ST_0030_CHANGEDATE = ?, ST_0096_ENM_REM = ?"},
                    {today.addDays(-c.mainAge), QString::fromLatin1(c.mainRemark)});
        std::optional<EnterMessenger> enter;
        if (c.enter)
            enter.emplace();
        kelpo::ScriptedMessenger& box = enter ? static_cast<kelpo::ScriptedMessenger&>(*enter) : msgs;
        TClientForm& f = start(a);
        ASSERT_TRUE(f.exchangeReady());
        box.clear();
        run(f.ASG_Server, {QStringLiteral("4711")}, f.BBtn_Senden);
        ASSERT_FALSE(box.shown.isEmpty());
        const kelpo::MessageRecord& m = box.shown.first();
        EXPECT_EQ(m.text, xtest::message(90).arg(QStringLiteral("4711")) + QLatin1Char('\r') +
                              xtest::message(83).arg(day(today.addDays(-c.fileAge))) + QLatin1Char('\r') +
                              xtest::message(84).arg(day(today.addDays(-c.mainAge))) + QStringLiteral("\r\r") +
                              xtest::message(c.verdict));
        EXPECT_EQ(m.buttons, (QStringList{"Replace", "No"}));
        EXPECT_EQ(m.answer, c.enter ? 1 : 0) << "No is the default";
        stop();
        EXPECT_EQ(rows(a.exchangeFile(), remark), QStringList{QString::fromLatin1(c.fileRemark)});
    }
}

} // namespace
