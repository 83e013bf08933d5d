#pragma once
// Two sites of the exchange with the seeded series, driven through the
// exchange window's buttons, and what a copy without confidential data may
// not carry found in a file or database.
#include "tests/exchange/ClientFormFixture.h"

#include <gtest/gtest.h>

namespace xtest {

class ConfidentialFilesTest : public ClientFormTest {
protected:
    // A product of the site's first user, public, used by the series as material 5.
    static QString addOwnProduct(const Site& site, int mid)
    {
        const QString pid = QString::number(qint64(site.user) * 1000000 + 2);
        xtest::exec(site.db,
                    {QStringLiteral("INSERT INTO ST_7000 (ST_7001_MID, ST_7002_MATRUN, ST_7004_IIDUSER, "
                                    "ST_7007_PRODUCTID, ST_7011_INGREDIENT, ST_7050_PROD_CODE, ST_7016_PRODNAME, "
                                    "ST_7017_TRADEDNAME) VALUES (?, 5, ?, ?, 0, 0, 'Prod Other', 'Other trade')")},
                    {mid, site.institute, pid});
        xtest::exec(site.db,
                    {QStringLiteral("INSERT INTO ST_5300 (ST_5301_MID, ST_5305_AID, ST_5307_PRO) VALUES (?, 1, ?)")},
                    {mid, pid});
        xtest::exec(site.db,
                    {QStringLiteral("INSERT INTO BAS_7100 (ST_7104_IIDUSER, ST_7107_PRODUCTID, ST_7116_PRODNAME) "
                                    "VALUES (?, ?, 'Prod Other')")},
                    {site.institute, pid});
        return pid;
    }
    // As the materials page stores "Basic data only": the code on the
    // material, the product's master row gone.
    static void makeBasicDataOnly(const Site& site, const QString& pid)
    {
        xtest::exec(site.db,
                    {QStringLiteral("UPDATE ST_7000 SET ST_7050_PROD_CODE = 5 WHERE ST_7007_PRODUCTID = ?"),
                     QStringLiteral("DELETE FROM BAS_7100 WHERE ST_7107_PRODUCTID = ?")},
                    {pid});
    }
    // What a copy without confidential data never writes, found in a file
    // (the seeded series: file 99007002, premises 34, products 9002 to 9004).
    static QStringList confidentialIn(const QString& file, const QString& ownProduct)
    {
        QStringList found;
        found << rows(file, QStringLiteral("SELECT 'file ' || ST_2501_MID || '/' || ST_2502_FILE_ID FROM ST_2500 "
                                           "WHERE ST_2540_SECRET > 0"));
        found << rows(file, QStringLiteral("SELECT 'premises ' || BAS_1102_PID FROM BAS_1100 "
                                           "WHERE BAS_1142_ID_SECRET IS NULL OR BAS_1142_ID_SECRET > 0"));
        found << rows(file, QStringLiteral("SELECT 'material ' || ST_7001_MID || '/' || ST_7002_MATRUN FROM ST_7000 "
                                           "WHERE (ST_7050_PROD_CODE > 0 OR ST_7007_PRODUCTID = ?) AND NOT "
                                           "(ST_7050_PROD_CODE = 5 AND ST_7011_INGREDIENT = 0 AND "
                                           "ST_7017_TRADEDNAME IS NULL)"),
                      {ownProduct});
        found << rows(file, QStringLiteral("SELECT 'product ' || ST_7107_PRODUCTID FROM BAS_7100 "
                                           "WHERE ST_7107_PRODUCTID IN (9002, 9003, 9004, ?)"),
                      {ownProduct});
        found << rows(file, QStringLiteral("SELECT 'used ' || ST_5301_MID || '/' || ST_5307_PRO FROM ST_5300 "
                                           "WHERE ST_5307_PRO IN (9003, 9004)"));
        return found;
    }
    // A full Export at one site, its Import at the other.
    void send(const Site& from, const Site& to, const QString& id)
    {
        runAt(from, true, &TClientForm::BBtn_Senden, {id});
        carry(from, to);
        runAt(to, false, &TClientForm::BBtn_Holen, {id});
    }
    // A box that opens with `start`, or says it after a run's counts.
    bool shown(const QString& start) const
    {
        for (const QString& t : shownTexts())
            if (t.startsWith(start) || t.contains(QLatin1Char('\r') + start))
                return true;
        return false;
    }
};

} // namespace xtest
