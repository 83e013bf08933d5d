#pragma once
// An institute's two numbered databases (7 and 7b), a partner institute (8)
// and an institute from 201 up (300), each a program folder of its own,
// driven through the exchange window: 7 and 7b each hold a series of one
// number, made by users whose ids end in the same two digits.
#include "tests/exchange/ClientFormFixture.h"
#include "tests/support/QtPrinters.h"

#include <QPushButton>
#include <QSet>
#include <gtest/gtest.h>

namespace xtest {

// Made at 7 by its first user, and at 7b by a user whose id (from before
// the division of user parts) ends in the same two digits.
constexpr int kS = 260070101;
inline const QString kSId = QString::number(kS);
// A series of institute 300, which an import makes the importing user's.
constexpr int kForeign = 263000101;

class SeriesOriginTest : public ClientFormTest {
protected:
    Site s7{7}, s7b{7, kAnalyticIni, 1}, s8{8}, s300{300};

    void SetUp() override
    {
        ClientFormTest::SetUp();
        for (const Site* site : {&s7, &s7b, &s300})
            seedMasters(site->db);
        seedSeries(s7.db, kS);
        seedSeries(s7b.db, kS);
        // 7b's series is another one: its maker, its activity, and its
        // files under the ids 7's files have, the second one public here.
        exec(s7b.db, {"UPDATE OR INSERT INTO UM_0700_USERS (UM_0701_USERID, UM_0702_INSTITUTEID, UM_0711_USERNAME, "
                      "UM_0712_UPPERUSERNAME) VALUES (710001, 7, 'bert', 'BERT') MATCHING (UM_0701_USERID)",
                      "UPDATE ST_0000 SET ST_0003_USERID = 710001, ST_0040_CAMPAIGN = 'Made at 7b'",
                      "UPDATE ST_5000 SET ST_5040_AC_TEXT = 'Sanding at 7b'",
                      "UPDATE ST_2500 SET ST_2511_FILENAME = 'b1_public', ST_2540_SECRET = 0 "
                      "WHERE ST_2502_FILE_ID = 99007002"});
        seedSeries(s300.db, kForeign, 300);
    }

    // One run at a site as the given user of its institute.
    void runAs(const Site& site, int user, bool upperList, QPushButton* TClientForm::*button, const QStringList& ids)
    {
        TClientForm& f = start(site, {QStringLiteral("1"), QString::number(user), QString::number(site.institute)});
        ASSERT_TRUE(f.exchangeReady());
        msgs.clear();
        run(upperList ? f.ASG_Server : f.ASG_Quelle, ids, f.*button);
        for (const auto& m : msgs.shown)
            EXPECT_FALSE(m.text.startsWith(message(50))) << m.text.toStdString();
        stop();
    }
    void exportFrom(const Site& site, const QStringList& ids) { runAt(site, true, &TClientForm::BBtn_Senden, ids); }
    void importAt(const Site& site, const QStringList& ids) { runAt(site, false, &TClientForm::BBtn_Holen, ids); }
    static void newFile(const Site& site) { Site::copy(site.templateFile(), site.exchangeFile()); }

    // Every row of every table of a database.
    static QStringList everything(const QString& file)
    {
        fb::Attachment att;
        att.attach(login(file));
        QStringList all;
        for (const QString& t : rows(att, QStringLiteral("SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE "
                                                         "COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$VIEW_BLR IS NULL "
                                                         "ORDER BY 1"))) {
            QStringList r = rows(att, QStringLiteral("SELECT * FROM %1").arg(t));
            r.sort();
            for (const QString& line : r)
                all << t + QStringLiteral(": ") + line;
        }
        return all;
    }
    // The rows only one of two reads holds ("-" the first, "+" the second).
    static QStringList changed(const QStringList& before, const QStringList& after)
    {
        const QSet<QString> a(before.begin(), before.end()), b(after.begin(), after.end());
        QStringList out;
        for (const QString& r : before)
            if (!b.contains(r))
                out << QStringLiteral("- ") + r;
        for (const QString& r : after)
            if (!a.contains(r))
                out << QStringLiteral("+ ") + r;
        return out;
    }
    QString lastBox() const { return msgs.shown.isEmpty() ? QString() : msgs.shown.last().text; }
    bool asked() const
    {
        for (const auto& m : msgs.shown)
            if (m.text.startsWith(message(82).arg(kSId)) || m.text.startsWith(message(82).arg(kForeign)))
                return true;
        return false;
    }
};

} // namespace xtest
