// A series is its number and the user who made it. An institute's two
// numbered databases (7 and 7b) whose users share the user part of series
// numbers, and a partner institute (8), each a program folder of its own,
// every step through the exchange window's buttons with each question
// answered by its first button and the file carried between the folders:
// an import never replaces a series of the same number that another user
// made, whichever way and whatever carried it (a file the other database
// wrote, one where its Export replaced the target's own copy, one through
// the partner); it stores nothing of it and the closing box names the
// number and both users.
#include "tests/exchange/SeriesOriginSites.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

using xtest::kS;
using xtest::message;
using xtest::Site;
using xtest::SeriesOriginTest;

const QString s = xtest::kSId;

const QString kMaker7 = QStringLiteral("user7 (user 700001, database 0 of institute 7)");
const QString kMaker7Unknown = QStringLiteral("user 700001 (database 0 of institute 7)");
const QString kMaker7b = QStringLiteral("bert (user 710001, database 1 of institute 7)");
const QString kMaker7bUnknown = QStringLiteral("user 710001 (database 1 of institute 7)");

struct Case {
    const char* name;
    const Site* target;
    std::function<void()> run;   // ends with an Import at the target
    QString line;                // the closing box's line for the series
};

TEST_F(SeriesOriginTest, AnImportNeverReplacesAnotherUsersSeriesOfTheSameNumber)
{
    const std::vector<Case> cases = {
        {"7's series into 7b by Import", &s7b,
         [&] {
             exportFrom(s7, {s});
             carry(s7, s7b);
             importAt(s7b, {s});
         },
         s + QStringLiteral(": made here by ") + kMaker7b + QStringLiteral(", in the file by ") + kMaker7Unknown},
        {"7b's series into 7 by Import", &s7,
         [&] {
             exportFrom(s7b, {s});
             carry(s7b, s7);
             importAt(s7, {s});
         },
         s + QStringLiteral(": made here by ") + kMaker7 + QStringLiteral(", in the file by ") + kMaker7bUnknown},
        {"7's series into 7b by Replace: 7's Export replaced 7b's copy in the file", &s7b,
         [&] {
             exportFrom(s7b, {s});
             carry(s7b, s7);
             exportFrom(s7, {s});
             carry(s7, s7b);
             importAt(s7b, {s});
         },
         s + QStringLiteral(": made here by ") + kMaker7b + QStringLiteral(", in the file by ") + kMaker7Unknown},
        {"7b's series into 7 by Replace: 7b's Export replaced 7's copy in the file", &s7,
         [&] {
             exportFrom(s7, {s});
             carry(s7, s7b);
             exportFrom(s7b, {s});
             carry(s7b, s7);
             importAt(s7, {s});
         },
         s + QStringLiteral(": made here by ") + kMaker7 + QStringLiteral(", in the file by ") + kMaker7bUnknown},
        {"7's series through the partner into 7b", &s7b,
         [&] {
             exportFrom(s7, {s});
             carry(s7, s8);
             importAt(s8, {s});
             newFile(s8);
             exportFrom(s8, {s});
             carry(s8, s7b);
             importAt(s7b, {s});
         },
         s + QStringLiteral(": made here by ") + kMaker7b + QStringLiteral(", in the file by ") + kMaker7Unknown},
    };

    // Each case on copies of the sites as they stand now.
    QTemporaryDir start;
    const std::vector<const Site*> sites = {&s7, &s7b, &s8, &s300};
    for (const Site* site : sites)
        Site::copy(site->db, start.path() + QStringLiteral("/%1.fdb").arg(quintptr(site)));
    bool engineChecked = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const Site* site : sites) {
            Site::copy(start.path() + QStringLiteral("/%1.fdb").arg(quintptr(site)), site->db);
            QFile::remove(site->exchangeFile());
        }
        const QStringList before = everything(c.target->db);
        c.run();
        EXPECT_EQ(changed(before, everything(c.target->db)), QStringList{});
        EXPECT_FALSE(asked()) << shownTexts().join(QLatin1String("\n---\n")).toStdString();
        const QString box = lastBox();
        EXPECT_TRUE(box.contains(xtest::runCounts(1, 0, 1)) && box.contains(c.line)) << box.toStdString();
        if (c.target != &s7 || engineChecked)
            continue;
        // The engine alone refuses it as well, naming both makers.
        engineChecked = true;
        try {
            engineImport(s7, xtest::readingCopy(s7.exchangeFile()), kS);
            ADD_FAILURE() << "imported";
        } catch (const exchange::ExchangeError& e) {
            EXPECT_EQ(e.message(),
                      QStringLiteral("The main database holds measurement series %1 made by user 700001 (database 0 "
                                     "of institute 7); the exchange file's series of that number was made by user "
                                     "710001 (database 1 of institute 7). An import never replaces another user's "
                                     "series: it was not imported.")
                          .arg(s));
        }
        EXPECT_EQ(changed(before, everything(s7.db)), QStringList{});
    }
}

// An Export over another user's series of that number in the exchange file
// asks, as over a copy of its own series, but says that the two are
// different series and names both users rather than weighing their dates.
TEST_F(SeriesOriginTest, AnExportOverAnotherUsersSeriesInTheFileSaysTheyAreTwoSeries)
{
    exportFrom(s7, {s});
    carry(s7, s7b);
    const QStringList before = everything(s7b.db);
    exportFrom(s7b, {s});
    const auto question = std::find_if(msgs.shown.cbegin(), msgs.shown.cend(),
                                       [](const auto& m) { return m.text.startsWith(message(90).arg(s)); });
    ASSERT_NE(question, msgs.shown.cend()) << shownTexts().join(QLatin1String("\n---\n")).toStdString();
    EXPECT_TRUE(question->text.contains(QStringLiteral("These are two different series of one number: the main "
                                                       "database's was made by ") +
                                        kMaker7b + QStringLiteral(", the exchange file's by ") + kMaker7Unknown +
                                        QStringLiteral(". Replacing takes the other user's series out of the "
                                                       "exchange file. Replace it?")))
        << question->text.toStdString();
    EXPECT_FALSE(question->text.contains(message(93))) << question->text.toStdString();
    // Its first button replaces the file's copy; the main database stays as it was.
    EXPECT_EQ(xtest::one(s7b.exchangeFile(),
                         QStringLiteral("SELECT ST_0003_USERID FROM ST_0000 WHERE ST_0001_MEASUREID = ?"), {kS}),
              QStringLiteral("710001"));
    EXPECT_EQ(changed(before, everything(s7b.db)), QStringList{});
}

} // namespace
