// An Export over the user's own copy in the file weighs the dates as before,
// and an import asks about a copy of the series a user made as before: one
// that went from 7 to the partner and came back, and one of an institute
// from 201 up, which every import makes the importing user's, imported
// again by another user.
#include "tests/exchange/SeriesOriginSites.h"

#include <gtest/gtest.h>

namespace {

using xtest::kForeign;
using xtest::kS;
using xtest::message;
using xtest::one;
using xtest::SeriesOriginTest;

const QString s = xtest::kSId, foreign = QString::number(kForeign);

TEST_F(SeriesOriginTest, ACopyOfTheSameSeriesIsAskedAboutAsBefore)
{
    // An Export over the user's own copy in the file weighs the dates.
    exportFrom(s7, {s});
    exportFrom(s7, {s});
    EXPECT_TRUE(shownTexts().join(QLatin1Char('\n')).contains(message(93)))
        << shownTexts().join(QLatin1String("\n---\n")).toStdString();
    newFile(s7);

    exportFrom(s7, {s});
    carry(s7, s8);
    importAt(s8, {s});
    xtest::exec(s8.db, {"UPDATE ST_5000 SET ST_5040_AC_TEXT = 'Changed at 8'"});
    newFile(s8);
    exportFrom(s8, {s});
    carry(s8, s7);
    importAt(s7, {s});
    EXPECT_TRUE(asked()) << shownTexts().join(QLatin1String("\n---\n")).toStdString();
    EXPECT_EQ(one(s7.db, QStringLiteral("SELECT ST_5040_AC_TEXT FROM ST_5000 WHERE ST_5001_MID = ?"), {kS}),
              QStringLiteral("Changed at 8"));

    exportFrom(s300, {foreign});
    carry(s300, s7);
    importAt(s7, {foreign});
    const int emma = kelpo::KelpoAdmin::addUser(s7.db, 7, QStringLiteral("emma"), QStringLiteral("pw"),
                                                {QStringLiteral("Data Management")});
    runAs(s7, emma, false, &TClientForm::BBtn_Holen, {foreign});
    EXPECT_TRUE(asked()) << shownTexts().join(QLatin1String("\n---\n")).toStdString();
    EXPECT_EQ(one(s7.db, QStringLiteral("SELECT ST_0002_INSTITUTEID || '/' || ST_0003_USERID FROM ST_0000 "
                                         "WHERE ST_0001_MEASUREID = ?"),
                  {kForeign}),
              QStringLiteral("7/%1").arg(emma));
}

} // namespace
