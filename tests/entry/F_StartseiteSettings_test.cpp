// The start window's menu switches and the settings file: what a start
// reads, what a switch writes, and a switch the file cannot take.
#include "tests/entry/StartWindowFixture.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/SmallDisk.h"

#include "core/Helpers.h"

#include <QAction>
#include <QDir>
#include <QFrame>
#include <QScreen>
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstring>

namespace {

using namespace starttest;

TEST_F(StartWindow, ScaledSettingMissingScalesAndFalseDoesNot)
{
    writeIni(QString());
    TF_Startseite* w = show();
    const QSize screen = w->screen()->geometry().size();
    const int p = kelpo::scalePercent(screen.width(), screen.height(), 719, 1078);
    ASSERT_NE(p, 100) << "the test screen has the design size";
    EXPECT_TRUE(w->Scaled_Tag);
    EXPECT_TRUE(w->Scaled1->isChecked());
    EXPECT_EQ(w->P_Login->x(), int(std::lround(416 * p / 100.0)));

    writeIni(QStringLiteral("Scaled=false\r\n"));
    w = show();
    EXPECT_FALSE(w->Scaled_Tag);
    EXPECT_FALSE(w->Scaled1->isChecked());
    EXPECT_EQ(w->P_Login->geometry(), QRect(416, 10, 654, 600));

    // Any other value than "true" or nothing: no scaling.
    writeIni(QStringLiteral("Scaled=True\r\n"));
    EXPECT_FALSE(show()->Scaled_Tag);
}

TEST_F(StartWindow, MenuSwitchesWriteTheSettings)
{
    writeIni(QStringLiteral("Scaled=false\r\nWelcomePage=true\r\nAnalytic=true\r\n"));
    TF_Startseite* w = show();
    EXPECT_TRUE(w->Welcome1->isChecked());
    EXPECT_TRUE(w->Analytic1->isChecked());
    EXPECT_TRUE(w->Analytic_Tag);

    w->Welcome1->trigger();
    EXPECT_EQ(iniValue("WelcomePage"), QStringLiteral("false"));
    w->Welcome1->trigger();
    EXPECT_EQ(iniValue("WelcomePage"), QStringLiteral("true"));

    w->Analytic1->trigger();
    EXPECT_FALSE(w->Analytic_Tag);
    EXPECT_EQ(iniValue("Analytic"), QStringLiteral("false"));

    w->Scaled1->trigger();
    EXPECT_TRUE(w->Scaled_Tag);
    EXPECT_EQ(iniValue("Scaled"), QStringLiteral("true"));

    EXPECT_FALSE(session.Feld_num);
    w->m_Feldnummer->trigger();
    EXPECT_TRUE(w->m_Feldnummer->isChecked());
    EXPECT_TRUE(session.Feld_num);
    EXPECT_TRUE(session.ini_neu);
    EXPECT_EQ(iniValue("dbPfad"), db.folder() + QStringLiteral("/")) << "other keys stay";
}

// A switch the settings file cannot take (its disk full, or read-only) is
// said in a box that names the file, the setting and the system's reason;
// the file stays byte for byte, and the window goes on with the setting it
// had.
TEST_F(StartWindow, ASwitchTheSettingsFileCannotTakeIsSaidAndTheOldSettingStays)
{
    writeIni(QStringLiteral("Scaled=false\r\nWelcomePage=false\r\nAnalytic=false\r\n"));
    TF_Startseite* w = show();
    QFile original(ini());
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    const QByteArray before = original.readAll();
    original.close();

    struct Switch {
        const char* key;
        QAction* action;
        const bool* inUse;   // what the window goes by, where it keeps it
    } const switches[] = {
        {"WelcomePage", w->Welcome1, nullptr},
        {"Analytic", w->Analytic1, &w->Analytic_Tag},
        {"Scaled", w->Scaled1, &w->Scaled_Tag},
    };
    for (const bool full : {true, false}) {
        SCOPED_TRACE(full ? "a full disk" : "a read-only disk");
        // The program folder on a small disk of its own, the settings file on it.
        testsupport::SmallDisk disk(home.path(), 64 * 1024);
        if (!disk.failure().isEmpty())
            GTEST_SKIP() << disk.failure().toStdString();
        QFile f(ini());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(before), before.size());
        f.close();
        const QString filler = home.path() + QStringLiteral("/filler");
        ASSERT_TRUE(full ? disk.fill(filler) : disk.makeReadOnly());
        const QString reason = QString::fromLocal8Bit(std::strerror(full ? ENOSPC : EROFS));
        for (const Switch& s : switches) {
            SCOPED_TRACE(s.key);
            msgs.clear();
            s.action->trigger();
            EXPECT_EQ(msgs.shown.size(), 1);
            EXPECT_EQ(msgs.lastText(),
                      QStringLiteral("The setting %1=true could not be saved: the settings file %2 cannot be written: "
                                     "%3.\r\rThe program goes on with %1=false.")
                          .arg(QLatin1String(s.key), ini(), reason));
            EXPECT_FALSE(s.action->isChecked());
            if (s.inUse) {
                EXPECT_FALSE(*s.inUse);
            }
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), before);
            f.close();
            EXPECT_EQ(QDir(home.path()).entryList(QDir::Files | QDir::Hidden),
                      full ? QStringList({QStringLiteral("filler"), QStringLiteral("kelpo.ini")})
                           : QStringList{QStringLiteral("kelpo.ini")});
        }
    }
}

} // namespace
