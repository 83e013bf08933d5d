#pragma once
// The entry window against a copy of a fresh database in a program folder of
// its own: NDM, a session, the message window and the scripted messenger in
// place, the window made and shown on demand. Header-only: only the entry
// tests, which link the entry library, include it.
#include "controls/TXEdit.h"
#include "controls/TreeView.h"
#include "core/TreeModel.h"
#include "core/KelpoSession.h"
#include "controls/Meldung.h"
#include "core/NDM.h"
#include "core/TreeModel.h"
#include "core/Uebersetzer.h"
#include "entry/F_start.h"
#include "entry/TreeMaker.h"
#include "entry/pages/SeriesPage.h"
#include "platform/Messenger.h"
#include "tests/support/DbTestHelpers.h"
#include "tests/support/FixtureSeries.h"
#include "tests/support/ProgramWriteGuard.h"
#include "tests/support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace testsupport {

class WindowFixture : public ::testing::Test {
protected:
    void SetUp() override { prepareHome(QStringLiteral("home"), true); }

    void TearDown() override
    {
        window.reset();
        F_start = nullptr;
        unguardProgramWrites();
        NDM->disconnect();
        Session = nullptr;
        liste_uebersetzungen_80000.clear();
        liste_uebersetzungen_90000.clear();
        liste_uebersetzungen_formular.clear();
        qputenv("KELPO_HOME", oldHome);
    }

    // The program folder `folder` holding a copy of the database; a signed-on
    // session is user 1.
    void prepareHome(const QString& folder, bool signedOn)
    {
        oldHome = qgetenv("KELPO_HOME");
        home = dir.path() + QLatin1Char('/') + folder;
        QDir().mkpath(home + QStringLiteral("/database"));
        ASSERT_NO_FATAL_FAILURE(copyDatabase());
        qputenv("KELPO_HOME", home.toUtf8());
        if (!NDM)
            NDM = new TNDM;
        Session = &session;
        if (signedOn) {
            session.userid = 1;
            session.user_anmel = 1;
            session.userApplications = {QStringLiteral("Measurement"), QStringLiteral("Protocol")};
            session.userInstitute = 1;
        }
        if (!F_meldung)
            F_meldung = new TF_meldung;
    }

    QString homeDb() const { return home + QStringLiteral("/database/kelpo.fdb"); }

    // A fresh copy of the database in the program folder.
    void copyDatabase()
    {
        if (QFile::exists(homeDb()))
            ASSERT_TRUE(QFile::remove(homeDb()));
        ASSERT_TRUE(QFile::copy(db.path(), homeDb()));
        QFile::setPermissions(homeDb(), QFile::ReadOwner | QFile::WriteOwner);
    }

    // Changes the program folder's database before the window connects.
    void changeDatabase(const QStringList& statements)
    {
        connectNdm(homeDb());
        SupportWrites own;
        for (const QString& s : statements)
            NDM->IBDb1.executeImmediate(s);
        NDM->disconnect();
    }

    // The start window has loaded the texts before the entry window shows.
    static void loadTexts()
    {
        TUebersetzer loader;
        liste_uebersetzungen_80000 = loader.ermittel_Liste(&NDM->IBTable_label, 1, 80000);
        liste_uebersetzungen_90000 = loader.ermittel_Liste(&NDM->IBTable_label, 1, 90000);
    }

    // The window with its own pages, shown for a screen of `screenWidth`;
    // resized first when `size` is valid.
    TF_start& showWindow(int screenWidth = 1280, QSize size = {})
    {
        // As in the program: no write of a series' rows without its claim.
        guardProgramWrites();
        window = std::make_unique<TF_start>();
        F_start = window.get();
        loadTexts();
        window->setScreenWidth(screenWidth);
        if (size.isValid())
            window->resize(size);
        window->show();
        return *window;
    }

    // Typed with keys over the whole text of a line edit or a memo (or into
    // any other field).
    static void typeText(QWidget* field, const QString& text)
    {
        field->setFocus();
        if (auto* e = qobject_cast<QLineEdit*>(field))
            e->selectAll();
        else if (auto* m = qobject_cast<QPlainTextEdit*>(field))
            m->selectAll();
        QTest::keyClicks(field, text);
    }

    // A click on the navigation node of Tag `tag` (its page's automatic save first).
    void choose(int tag)
    {
        kelpo::TreeNode* node = window->series.treemaker->findNodebyTag(*window->Tree1->model(), tag);
        ASSERT_NE(node, nullptr) << tag;
        window->Tree1->model()->clearSelection();
        window->Tree1->model()->select(node);
        window->Tree1SelectShape(node);
    }

    // The window anew on a fresh copy of the database, with the fixture
    // series `mid` stored (and `before` run) and opened.
    void showFixtureSeries(int mid, const std::function<void()>& before = {})
    {
        window.reset();
        F_start = nullptr;
        if (NDM->connected())
            NDM->disconnect();
        ASSERT_NO_FATAL_FAILURE(copyDatabase());
        showWindow(1280, QSize(1280, 900));
        testsupport::storeFixtureSeries(mid);
        if (before)
            before();
        ASSERT_NO_FATAL_FAILURE(openSeries(mid));
    }

    // A control of the window by its name.
    template <class T>
    T* child(const char* name) const
    {
        T* c = window->findChild<T*>(QLatin1String(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }

    void ctrlS() { QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier); }

    kelpo::SeriesPage& seriesPage() const { return *qobject_cast<kelpo::SeriesPage*>(window->TS_0000); }

    // Opens series `mid` through the number field of the series page.
    void openSeries(int mid)
    {
        kelpo::SeriesPage& page = seriesPage();
        page.XE_messserie->setText(QString::number(mid));
        page.XE_messserieExit();
        ASSERT_EQ(window->series.messserieNr, QString::number(mid));
    }

    QByteArray oldHome;
    TestDatabase db;
    QTemporaryDir dir;
    QString home;
    TKelpoSession session;
    kelpo::ScriptedMessenger msgs;
    std::unique_ptr<TF_start> window;
};

} // namespace testsupport
