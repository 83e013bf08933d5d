#pragma once
// The entry window of the "Open again with my input" tests beside another
// workstation: a second attachment that writes the series under its claim,
// as the entry window does, and the steps the tests share. Header-only:
// each test program of the reopening includes it once.
#include "controls/DateTimeValue.h"
#include "controls/TAlignStringGrid.h"
#include "controls/TRadioGroup.h"
#include "controls/TTimeEdit.h"
#include "controls/TreeView.h"
#include "core/SeriesClaim.h"
#include "core/SeriesTables.h"
#include "entry/F_start.h"
#include "entry/TreeMaker.h"
#include "entry/pages/FileAttachments.h"
#include "entry/pages/MaterialsPage.h"
#include "entry/pages/RmmPage.h"
#include "entry/pages/SeriesPage.h"
#include "platform/FbStatement.h"
#include "platform/FbWriteGuard.h"
#include "tests/support/FixtureSeries.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/WindowFixture.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>

namespace reopening {

using kelpo::OpenSeries;
using kelpo::SeriesClaim;
inline constexpr int kMid = 2501002;

class ReopeningTest : public testsupport::WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        // The analysis branch is part of the navigation.
        session.mAnalytic = true;
        showWindow(1280, QSize(1280, 900));
        testsupport::storeFixtureSeries(kMid);
        // As in the program: no write of a series' rows without its claim.
        SeriesClaim::guardSeriesWrites(NDM->IBDb1);
        other.attach({homeDb(), QStringLiteral("KELPO_ADMIN"), QString(), QStringLiteral("UTF8"), 3});
    }

    void TearDown() override
    {
        fb::setWriteGuard(NDM->IBDb1, {});
        other.disconnect();
        WindowFixture::TearDown();
    }

    // The series as the other program reads it now.
    OpenSeries readElsewhere()
    {
        OpenSeries s;
        s.open(kMid, 1, SeriesClaim::currentVersion(other, kMid, 1));
        return s;
    }

    // A fresh copy of the fixture series `mid`, opened from the series
    // page and shown on the page of `tag`.
    void openFreshSeriesOn(int mid, int tag)
    {
        testsupport::storeFixtureSeries(mid);
        ASSERT_NO_FATAL_FAILURE(choose(TTreeMaker::kMeasurement));
        ASSERT_NO_FATAL_FAILURE(openSeries(mid));
        ASSERT_NO_FATAL_FAILURE(choose(tag));
    }

    fb::Attachment other;
};

// The other program saves the header (campaign and remark) under its claim,
// as the entry window saves it.
inline void saveHeaderElsewhere(fb::Attachment& att, OpenSeries seen, const QString& campaign,
                                const QString& remark, int mid = kMid)
{
    SeriesClaim claim(att, seen);
    ASSERT_EQ(claim.take(), SeriesClaim::Outcome::Claimed);
    {
        fb::Statement st(*SeriesClaim::headerHold(att));
        st.setSql(QStringLiteral("UPDATE ST_0000 SET ST_0040_CAMPAIGN = :C, ST_0096_ENM_REM = :R "
                                 "WHERE ST_0001_MEASUREID = :M"));
        st.setParam(QStringLiteral("C"), campaign);
        st.setParam(QStringLiteral("R"), remark.isNull() ? QVariant() : QVariant(remark));
        st.setParam(QStringLiteral("M"), mid);
        st.execute();
    }
    SeriesClaim::headerWritten(att);
    claim.finish();
}

// Typed with keys into a field of the header page.
inline void typeInto(TF_start& w, QLineEdit* field, const QString& text)
{
    w.PC_Eingabe->setCurrentWidget(w.TS_0000);
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, text);
}

inline QStringList storedHeader()
{
    return testsupport::queryRows(QStringLiteral("SELECT ST_0010_INTERN_CODE, ST_0040_CAMPAIGN, ST_0096_ENM_REM "
                                                 "FROM ST_0000 WHERE ST_0001_MEASUREID = %1")
                                      .arg(kMid));
}

// The other program's writes of series `mid`, claimed as the entry window
// claims its saves.
inline void writeElsewhere(fb::Attachment& att, int mid, const QStringList& statements)
{
    OpenSeries seen;
    seen.open(mid, 1, SeriesClaim::currentVersion(att, mid, 1));
    SeriesClaim claim(att, seen);
    ASSERT_EQ(claim.take(), SeriesClaim::Outcome::Claimed);
    fb::Transaction tr(att);
    tr.start();
    for (const QString& sql : statements) {
        fb::Statement st(tr);
        st.setSql(sql.arg(mid));
        st.execute();
    }
    tr.commit();
    claim.finish();
}

// The row of `table` at `where` deleted and a new one stored under its key,
// alike in every column but `column`, which holds `value` (an SQL literal).
inline void storeAnew(fb::Transaction& tr, const QString& table, const QString& where, const QString& column,
                      const QString& value = QStringLiteral("9"))
{
    fb::Statement read(tr);
    read.setSql(QStringLiteral("SELECT * FROM %1 WHERE %2").arg(table, where));
    read.execute();
    ASSERT_TRUE(read.fetch()) << where.toStdString();
    QStringList names;
    QList<QVariant> values;
    for (int i = 0; i < read.columnCount(); ++i) {
        names << read.columnName(i);
        values << (read.isNull(i) ? QVariant() : read.value(i));
    }
    ASSERT_FALSE(read.fetch()) << "one row";
    read.close();
    fb::Statement remove(tr);
    remove.setSql(QStringLiteral("DELETE FROM %1 WHERE %2").arg(table, where));
    remove.execute();
    QStringList params;
    for (int i = 0; i < names.size(); ++i)
        params << (names[i] == column ? value : QStringLiteral(":P%1").arg(i));
    fb::Statement insert(tr);
    insert.setSql(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(table, names.join(QLatin1Char(',')), params.join(QLatin1Char(','))));
    for (int i = 0; i < names.size(); ++i)
        if (names[i] != column)
            insert.setParam(QStringLiteral("P%1").arg(i), values[i]);
    insert.execute();
}


// Typed into a time box as a user types it: a click into its hour, the digits.
inline void typeTime(QWidget* page, const char* name, const QString& digits)
{
    auto* box = page->findChild<kelpo::TTimeEdit*>(QLatin1String(name));
    ASSERT_NE(box, nullptr) << name;
    QTest::mouseClick(box->edstunde(), Qt::LeftButton);
    for (const QChar c : digits)
        QTest::keyClicks(QApplication::focusWidget(), QString(c));
}

// The item of a combo box that starts with `text`, chosen as a user chooses it.
inline void chooseItem(QWidget* page, const char* name, const QString& text)
{
    auto* combo = page->findChild<QComboBox*>(QLatin1String(name));
    ASSERT_NE(combo, nullptr) << name;
    const int i = combo->findText(text, Qt::MatchStartsWith);
    ASSERT_GE(i, 0) << name << " " << text.toStdString();
    combo->setCurrentIndex(i);
    emit combo->activated(i);
}


} // namespace reopening
