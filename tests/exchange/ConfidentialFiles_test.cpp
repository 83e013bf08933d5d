// A file marked confidential stays at its institute: each code the code list
// of field 2540 offers above 0 (and the 10 of older data) is kept from the
// other institute by either export and its import there, and the owner gets
// its files back whole, each step through the exchange window's buttons.
#include "tests/exchange/ClientFormFixture.h"

#include <gtest/gtest.h>

namespace {

using xtest::rows;
using xtest::Site;

class ConfidentialFilesTest : public xtest::ClientFormTest {};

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

} // namespace
