// An institute's two databases (7 and 7b) and a partner institute (8), each a
// program folder of its own, every step through the exchange window's
// buttons and the file carried between the folders. What one database of the
// institute made confidential becomes confidential at the other and never
// reaches the partner; a withdrawal outlives an older file imported again.
// Each case reads every table of the files and databases it ends with.
#include "tests/exchange/InstituteSites.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

using xtest::one;
using xtest::rows;
using xtest::Site;
using xtest::Case;
using xtest::kWithdrawn;
using xtest::s1;
using xtest::s2;

using InstituteDatabasesTest = xtest::InstituteSitesTest;

TEST_F(InstituteDatabasesTest, WhatOneDatabaseOfTheInstituteWithdrawsStaysWithdrawnEverywhere)
{
    // Both of the institute's databases hold the series with PublicPaint and
    // premises 78 public before each case.
    send(s7, s7b, &TClientForm::BBtn_Senden, {s1, s2});
    ASSERT_EQ(one(s7b.db, QStringLiteral("SELECT COUNT(*) FROM BAS_7100 WHERE ST_7107_PRODUCTID = ?"), {paint}), "1");
    const QString before = keepFile(s7, QStringLiteral("before.fdb"));

    const std::vector<Case> cases = {
        {"a withdrawal at 7 reaches 7b, and nothing of it the partner through 7b",
         [&] {
             withdraw(s7);
             send(s7, s7b, &TClientForm::BBtn_Senden, {s1, s2});
             EXPECT_EQ(withdrawnAt(s7b), kWithdrawn);
             const QString box = lastBox();
             // The product left the master; the premises row only took the code.
             EXPECT_TRUE(box.contains(QStringLiteral("the product \"PublicPaint\" (%1), out of the master").arg(paint)) &&
                         box.contains(QLatin1String("the premises \"Plant 78\" (78), which takes the code 1 here too")))
                 << box.toStdString();
             newFile(s7b);
             send(s7b, s8, &TClientForm::BBtn_Export_without, {s1, s2});
             EXPECT_EQ(withdrawnIn(s7b.exchangeFile()), QStringList{});
             EXPECT_EQ(withdrawnIn(s8.db), QStringList{});
             EXPECT_EQ(withoutMaster(s8.db), QStringList{});
         }},
        {"a withdrawal at 7b reaches 7, and nothing of it the partner through 7",
         [&] {
             withdraw(s7b);
             send(s7b, s7, &TClientForm::BBtn_Senden, {s1, s2});
             EXPECT_EQ(withdrawnAt(s7), kWithdrawn);
             newFile(s7);
             send(s7, s8, &TClientForm::BBtn_Export_without, {s1, s2});
             EXPECT_EQ(withdrawnIn(s7.exchangeFile()), QStringList{});
             EXPECT_EQ(withdrawnIn(s8.db), QStringList{});
         }},
        {"an older file imported twice after the withdrawal, at 7 and at 7b",
         [&] {
             withdraw(s7);
             send(s7, s7b, &TClientForm::BBtn_Senden, {s1, s2});
             for (const Site* site : {&s7, &s7b}) {
                 SCOPED_TRACE(site == &s7 ? "at 7" : "at 7b");
                 for (int round = 1; round <= 2; ++round) {
                     Site::copy(before, site->exchangeFile());
                     runAt(*site, false, &TClientForm::BBtn_Holen, {s1, s2});
                     EXPECT_EQ(withdrawnAt(*site), (QStringList{"master 0", "recorded 1", "premises code 1"}))
                         << "round " << round;
                 }
                 newFile(*site);
                 runAt(*site, true, &TClientForm::BBtn_Export_without, {s1, s2});
                 EXPECT_EQ(withdrawnIn(site->exchangeFile()), QStringList{});
             }
         }},
    };

    runCases(cases);
}

} // namespace
