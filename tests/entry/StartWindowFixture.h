#pragma once
// The start window against the demo database in a program folder of its
// own: three users with known ids and passwords, the settings file and the
// scripted messenger.
#include "entry/F_Startseite.h"

#include "controls/Meldung.h"
#include "core/KelpoAdmin.h"
#include "core/KelpoSession.h"
#include "core/NDM.h"
#include "core/Uebersetzer.h"
#include "platform/FbStatement.h"
#include "platform/IniFile.h"
#include "platform/Messenger.h"
#include "tests/support/DbTestHelpers.h"
#include "tests/support/HomeFolderTest.h"
#include "tests/support/ProgramWriteGuard.h"
#include "tests/support/TestDatabase.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace starttest {

// A known salt and password with the check value computed independently.
inline const QString kSalt = QStringLiteral("AAECAwQFBgcICQoLDA0ODw==");
inline const QString kPassword = QStringLiteral("Geheim1");
inline const QString kCheckValue = QStringLiteral("DDMl18sa4f73aSBWvrkD4Q==");

// The demo users, in the order the list shows them (by upper-case name).
enum UserItem { Miller = 0, Norole = 1, OBrien = 2 };
inline const QString kOBrien = QStringLiteral("O'Brien \"Bo\"");


inline void exec(const QString& sql, const QVariantMap& params = {})
{
    fb::Statement& st = NDM->IBSQL2;
    TNDM::begin(st, sql);
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        st.setParam(it.key(), it.value());
    st.execute();
    TNDM::finish(st);
}

inline QVariant scalar(const QString& sql)
{
    fb::Statement& st = NDM->IBSQL1;
    TNDM::begin(st, sql);
    st.execute();
    const QVariant v = st.fetch() ? st.value(0) : QVariant();
    TNDM::finish(st);
    return v;
}

class StartWindow : public testsupport::HomeFolderTest {
protected:
    void SetUp() override
    {
        HomeFolderTest::SetUp();
        addDemoUsers();
        writeIni(QStringLiteral("Scaled=false\r\n"));
        Session = &session;
        if (!NDM)
            NDM = new TNDM;
        F_meldung = new TF_meldung;
        user_liste.clear();
        loginname.clear();
        sprache_aktuell = 1;
        sprache_geladen = 0;
    }

    void TearDown() override
    {
        window.reset();
        F_Startseite = nullptr;
        testsupport::unguardProgramWrites();
        delete F_meldung;
        F_meldung = nullptr;
        NDM->disconnect();
        Session = nullptr;
        liste_uebersetzungen_80000.clear();
        liste_uebersetzungen_90000.clear();
        liste_uebersetzungen_formular.clear();
        HomeFolderTest::TearDown();
    }

    // Miller (all roles, id 2053, the known salt and password), O'Brien
    // (only "Data Export", id 1200) and a user without roles.
    virtual void addDemoUsers()
    {
        using kelpo::KelpoAdmin;
        KelpoAdmin::addUser(db.path(), 1, QStringLiteral("Miller"), kPassword, {QStringLiteral("Administrator")});
        KelpoAdmin::addUser(db.path(), 1, kOBrien, QStringLiteral("export-pw"), {QStringLiteral("Export")});
        KelpoAdmin::addUser(db.path(), 1, QStringLiteral("Norole"), QStringLiteral("nopw"), {});
        testsupport::connectNdm(db.path());
        exec(QStringLiteral("UPDATE UM_0700_USERS SET UM_0701_USERID = 2053, UM_0721_PASSWORDSALT = :S, "
                            "UM_0720_USERPASSWORD = :P WHERE UM_0711_USERNAME = 'Miller'"),
             {{QStringLiteral("S"), kSalt}, {QStringLiteral("P"), kCheckValue}});
        exec(QStringLiteral("UPDATE UM_0700_USERS SET UM_0701_USERID = 1200 WHERE UM_0711_USERNAME = :N"),
             {{QStringLiteral("N"), kOBrien}});
        NDM->disconnect();
    }

    void writeIni(const QString& extra)
    {
        QFile f(ini());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write((QStringLiteral("[KELPO]\r\ndbPfad=") + db.folder() + QStringLiteral("/\r\nP-Version=2.3\r\n") + extra)
                    .toUtf8());
    }
    QString ini() const { return home.path() + QStringLiteral("/kelpo.ini"); }
    QString iniValue(const QString& key) const { return kelpo::IniFile(ini()).readString("KELPO", key); }

    TF_Startseite* show()
    {
        // As in the program: no write of a series' rows without its claim.
        testsupport::guardProgramWrites();
        window = std::make_unique<TF_Startseite>();
        F_Startseite = window.get();
        // Wrong passwords are answered without a wait unless a test asks for one.
        window->loginThrottle.setDelay([](int) { return 0; });
        window->show();
        return window.get();
    }

    void login(int item, const QString& password)
    {
        window->MessinrCB->setCurrentIndex(item);
        QTest::keyClicks(window->Ed_Passwort, password);
        window->B_Anmelden->click();
    }

    QStringList shownTexts() const
    {
        QStringList out;
        for (const auto& r : msgs.shown)
            out << r.text;
        return out;
    }

    testsupport::TestDatabase db;
    TKelpoSession session;
    kelpo::ScriptedMessenger msgs;
    std::unique_ptr<TF_Startseite> window;
};

} // namespace starttest
