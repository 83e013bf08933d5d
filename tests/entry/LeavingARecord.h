// Leaving a record commits it, through the entry window on a fixture series:
// every command that leaves the shown record or saves the window stores
// what was typed into it, or refuses with the page's message and keeps it
// shown with the edits; a new record nobody typed into is neither stored
// nor nagged about; a sample moved to another measuring point takes its
// stored points along.
#pragma once

#include "controls/DateTimeValue.h"
#include "controls/TAlignStringGrid.h"
#include "controls/TTimeEdit.h"
#include "core/ProgramFiles.h"
#include "core/TreeModel.h"
#include "controls/TreeView.h"
#include "entry/F_Startseite.h"
#include "entry/TreeMaker.h"
#include "entry/pages/EntryPage.h"
#include "tests/support/FixtureSeries.h"
#include "tests/support/WindowFixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>


namespace leavingarecord {

class LeavingARecordTest : public testsupport::WindowFixture {
protected:
    static constexpr int kSeries = 2501061;

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(WindowFixture::SetUp());
        ASSERT_NO_FATAL_FAILURE(fresh());
    }

    // The window on a fresh copy of the database with the series open.
    void fresh()
    {
        ASSERT_NO_FATAL_FAILURE(showFixtureSeries(kSeries, [] {
            // A local control of the first measure of the first location.
            testsupport::supportExecute(QStringLiteral(
                "INSERT INTO ST_4100 (ST_4101_MID, ST_4102_PNO, ST_4103_LID, ST_4104_LCID, ST_4110_LC_ID_NO, "
                "ST_4120_LC_CODE) VALUES (%1, 500, 1, 1, 1, 'E1')")
                                            .arg(kSeries));
        }));
        msgs.clear();
    }

    void TearDown() override
    {
        window.reset();
        delete F_Startseite;
        F_Startseite = nullptr;
        WindowFixture::TearDown();
    }

    // Typed by the user into a line edit or a memo.
    void type(const char* name, const QString& text)
    {
        QWidget* w = child<QWidget>(name);
        w->setFocus();
        if (auto* e = qobject_cast<QLineEdit*>(w)) {
            e->selectAll();
            QTest::keyClicks(e, text);
        } else if (auto* m = qobject_cast<QPlainTextEdit*>(w)) {
            m->selectAll();
            QTest::keyClicks(m, text);
        }
    }

    // A field on a tab page of its page: that tab shown, as a user would.
    static void showTabOf(QWidget* field)
    {
        for (QWidget* w = field; w && w->parentWidget(); w = w->parentWidget())
            if (auto* tabs = qobject_cast<QTabWidget*>(w->parentWidget()->parentWidget());
                tabs && tabs->indexOf(w) >= 0 && tabs->objectName() != QLatin1String("PC_Eingabe"))
                tabs->setCurrentWidget(w);
    }

    void click(const char* name) { child<QAbstractButton>(name)->click(); }
    QString text(const char* name) const
    {
        QWidget* w = child<QWidget>(name);
        if (auto* e = qobject_cast<QLineEdit*>(w))
            return e->text();
        if (auto* m = qobject_cast<QPlainTextEdit*>(w))
            return m->toPlainText();
        if (auto* l = qobject_cast<QLabel*>(w))
            return l->text();
        if (auto* c = qobject_cast<QComboBox*>(w))
            return c->currentText();
        return {};
    }

    static QStringList stored(QString sql) { return testsupport::queryRows(sql.replace('?', QString::number(kSeries))); }

    // The messages shown, questions (two buttons) left out.
    QStringList shownTexts() const
    {
        QStringList out;
        for (const auto& m : msgs.shown)
            if (m.buttons.size() < 2)
                out << m.text;
        return out;
    }
};

} // namespace leavingarecord
