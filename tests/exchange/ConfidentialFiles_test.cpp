// What is marked confidential stays at its institute, each step through the
// exchange window's buttons: each code the code list of field 2540 offers
// above 0 (and the 10 of older data) is kept from the other institute by
// either export and its import there, and the owner gets its files back
// whole; a file written without confidential data holds none of any series.
#include "tests/exchange/ConfidentialSites.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

using xtest::rows;
using xtest::Site;
using ConfidentialFilesTest = xtest::ConfidentialFilesTest;

TEST_F(ConfidentialFilesTest, AConfidentialFileNeverReachesAnotherInstituteAndComesBackToItsOwnerWhole)
{
    constexpr int kMid = 260070101;
    const QString id = QString::number(kMid);
    Site a{7};
    xtest::seedMasters(a.db);
    // Files 99007001 (code 0) and 99007002 (code 10), both of institute 7.
    xtest::seedSeries(a.db, kMid);
    const QStringList codes =
        rows(a.db, QStringLiteral("SELECT BD_CODE_NR FROM BASICDATATABLE WHERE BD_FIELD_NO = 2540 AND BD_LANG = 1 "
                                  "AND BD_CODE_NR > 0 ORDER BY 1"));
    ASSERT_FALSE(codes.isEmpty());
    // A file of each code as the entry window stores it, and one without a code (public).
    qint64 fid = qint64(kMid) * 10000;
    for (const QString& code : codes)
        xtest::exec(a.db,
                    {QStringLiteral("INSERT INTO ST_2500 (ST_2501_MID, ST_2502_FILE_ID, ST_2511_FILENAME, "
                                    "ST_2540_SECRET, ST_2590_BLOB) VALUES (?, ?, ?, ?, ?)")},
                    {kMid, ++fid, QStringLiteral("secret%1.txt").arg(code), code.toInt(),
                     QByteArray("CONFIDENTIAL contract ") + code.toLatin1()});
    const qint64 uncoded = ++fid;
    xtest::exec(a.db,
                {QStringLiteral("INSERT INTO ST_2500 (ST_2501_MID, ST_2502_FILE_ID, ST_2511_FILENAME, ST_2590_BLOB) "
                                "VALUES (?, ?, 'uncoded.txt', x'0102')")},
                {kMid, uncoded});
    const QString files = QStringLiteral("SELECT * FROM ST_2500 WHERE ST_2501_MID = ? ORDER BY ST_2502_FILE_ID");
    const QStringList owned = rows(a.db, files, {kMid});
    ASSERT_EQ(owned.size(), codes.size() + 3);

    for (QPushButton* TClientForm::*button : {&TClientForm::BBtn_Senden, &TClientForm::BBtn_Export_without}) {
        SCOPED_TRACE(button == &TClientForm::BBtn_Senden ? "full Export" : "Export without confidential data");
        Site b{8};
        runAt(a, true, button, {id});
        // The full copy, for the institute's own sites, carries every file.
        const bool full = button == &TClientForm::BBtn_Senden;
        EXPECT_EQ(rows(a.exchangeFile(), files, {kMid}).size(), full ? owned.size() : 2);
        carry(a, b);
        runAt(b, false, &TClientForm::BBtn_Holen, {id});
        EXPECT_EQ(rows(b.db, QStringLiteral("SELECT ST_2502_FILE_ID FROM ST_2500 WHERE ST_2501_MID = ? ORDER BY 1"),
                       {kMid}),
                  (QStringList{QStringLiteral("99007001"), QString::number(uncoded)}));
        EXPECT_EQ(xtest::one(b.db, QStringLiteral("SELECT COUNT(*) FROM ST_2500 WHERE ST_2540_SECRET > 0")),
                  QStringLiteral("0"));

        // Site 8 sends the series back with its full Export; the owner replaces its copy.
        runAt(b, true, &TClientForm::BBtn_Senden, {id});
        carry(b, a);
        runAt(a, false, &TClientForm::BBtn_Holen, {id});
        EXPECT_EQ(rows(a.db, files, {kMid}), owned);
    }
}

// Site 7 writes a full Export for its own second site into the default
// file, then makes a product "Basic data only" and exports "without
// confidential data" into the same file for institute 8: the file then holds
// nothing confidential of any series, or the run refused, named the series
// and left the file as it was.
TEST_F(ConfidentialFilesTest, AFileWrittenWithoutConfidentialDataHoldsNoneOfAnySeries)
{
    constexpr int kFull = 260070150, kReduced = 260070151;
    const struct {
        const char* name;
        QStringList ticked;   // for the reduced export
        bool keptAtQuestion;  // No when asked to replace the series written whole
        bool refused;
    } cases[] = {
        {"another series of the file was written whole", {QString::number(kReduced)}, false, true},
        {"the series written whole is written again", {QString::number(kFull)}, false, false},
        {"the series written whole is kept at the question",
         {QString::number(kFull), QString::number(kReduced)}, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Site a{7}, b{8};
        xtest::seedMasters(a.db);
        xtest::seedSeries(a.db, kFull);
        xtest::seedSeries(a.db, kReduced);
        const QString pid = addOwnProduct(a, kFull);
        runAt(a, true, &TClientForm::BBtn_Senden, {QString::number(kFull)});
        ASSERT_FALSE(confidentialIn(a.exchangeFile(), pid).isEmpty());
        makeBasicDataOnly(a, pid);
        const QByteArray before = xtest::fileBytes(a.exchangeFile());

        {
            TClientForm& f = start(a);
            msgs.clear();
            if (c.keptAtQuestion)
                msgs.queueAnswer(1);
            run(f.ASG_Server, c.ticked, f.BBtn_Export_without);
            stop();
        }
        EXPECT_FALSE(shown(xtest::message(141)) && !confidentialIn(a.exchangeFile(), pid).isEmpty())
            << "success words over a file with confidential data";
        if (c.refused) {
            EXPECT_EQ(xtest::fileBytes(a.exchangeFile()), before);
            EXPECT_FALSE(shown(xtest::message(141)));
            const QString last = msgs.shown.isEmpty() ? QString() : msgs.shown.last().text;
            // The box names the series and what of it is confidential.
            EXPECT_TRUE(last.contains(QString::number(kFull)) && last.contains(QLatin1String("closed.pdf")) &&
                        last.contains(QLatin1String("Prod Other")))
                << last.toStdString();
            EXPECT_EQ(rows(a.exchangeFile(), QStringLiteral("SELECT ST_0001_MEASUREID FROM ST_0000")),
                      QStringList{QString::number(kFull)});
            continue;
        }
        EXPECT_TRUE(shown(xtest::message(141)));
        EXPECT_EQ(confidentialIn(a.exchangeFile(), pid), QStringList{});
        // Institute 8 gets nothing of it either.
        carry(a, b);
        runAt(b, false, &TClientForm::BBtn_Holen, {QString::number(kFull)});
        EXPECT_EQ(confidentialIn(b.db, pid), QStringList{});
    }
}

} // namespace
