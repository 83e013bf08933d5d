/*
 * Checks how TMeasurement stores series headers in ST_0000, premises in ST_1000 and the premises
 * master. The data structs hold ready SQL literals on their way into a save and plain texts when
 * they come from a load, so the two forms must not be mixed up. Results are checked by loading
 * again or by plain SQL, and refused values also by the message they leave in msgs. The longest
 * case opens a second attachment as another workstation and follows which side may claim a series
 * and which version each has seen.
 */
#include "core/Measurement.h"

#include "core/NDM.h"
#include "core/SeriesClaim.h"
#include "core/SeriesDelete.h"
#include "core/WriteScope.h"
#include "core/WMyStr_SQL.h"
#include "platform/Messenger.h"
#include "tests/support/DbTestHelpers.h"
#include "tests/support/QtPrinters.h"

#include <QDate>
#include <functional>
#include <gtest/gtest.h>

namespace {

class MeasurementTest : public testsupport::NdmDbTest {
protected:
    // Plants and changes rows past TMeasurement, on the same attachment the application uses.
    static void exec(const QString& sql) { NDM->IBDb1.executeImmediate(sql); }

    // A header as the entry window hands it to the save: ready literals.
    static TMeasurementData header(int mid, int institute)
    {
        TMeasurementData d;
        d.ST_0001_MEASUREID = QString::number(mid);
        d.ST_0002_INSTITUTEID = QString::number(institute);
        d.ST_0003_USERID = QStringLiteral("7");
        d.ST_0004_STUDYID = QStringLiteral("NULL");
        // A literal brings its own quotes, and an absent value is the word NULL.
        d.ST_0005_INPUTDATE = QStringLiteral("'24.12.2020'");
        d.ST_0006_MEASURESTRATEGY = SqlTextOrNull(QStringLiteral("3"), false);
        d.ST_0091_OECD = QStringLiteral("NULL");
        d.ST_0092_OECD_2 = QStringLiteral("NULL");
        d.ST_0093_OECD_3 = QStringLiteral("NULL");
        d.ST_0010_INTERN_CODE = SqlTextOrNull(QStringLiteral("IC-1"), false);
        d.ST_0012_PUB_REGUL = QStringLiteral("NULL");
        d.ST_0013_PUB_REGUL_DATE = QStringLiteral("NULL");
        d.ST_0020_BLOCKINGID = QStringLiteral("0");
        d.ST_0025_STATUS_WORK = QStringLiteral("10");
        // SqlTextOrNull makes NULL of an empty text, so the campaign is absent unless a case sets
        // it.
        d.ST_0040_CAMPAIGN = SqlTextOrNull(QString(), false);
        d.ST_0042_DATE_BEGIN = QStringLiteral("'01.02.2021'");
        d.ST_0044_DATE_END = QStringLiteral("NULL");
        d.ST_0096_ENM_REM = QStringLiteral("NULL");
        return d;
    }

    // Premises 5 and run 1 are fixed, so two calls with the same series describe the same row and
    // the second save replaces the first. Size and branch stay open so that a case can tell the
    // rows apart or pass a text that is too long.
    static TPremiseData premise(int mid, const QString& size, const QString& branch)
    {
        TPremiseData p;
        p.ST_1001_MID = QString::number(mid);
        p.ST_1002_PID = QStringLiteral("5");
        p.ST_1003_PREMRUN = QStringLiteral("1");
        p.ST_1020_PREMSIZE = SqlTextOrNull(size, false);
        p.ST_1021_SIZECODE = QStringLiteral("2");
        p.ST_1022_DEP_SENARIO = QStringLiteral("NULL");
        p.ST_1023_BRANCHCODE = SqlTextOrNull(branch, false);
        p.ST_1024_SHIFT_DURATION = QStringLiteral("7.5");
        p.ST_1025_NO_SHIFT = QStringLiteral("NULL");
        p.ST_1050_WORKERS_EXP = QStringLiteral("NULL");
        p.ST_1051_WORKERS_EXPCODE = QStringLiteral("NULL");
        p.ST_1090_REM = QStringLiteral("NULL");
        return p;
    }

    TMeasurement m;
};

TEST_F(MeasurementTest, FindsHeadersByIdAndInstitute)
{
    exec("INSERT INTO ST_0000 (ST_0001_MEASUREID, ST_0002_INSTITUTEID) VALUES (100, 1)");
    exec("INSERT INTO ST_0000 (ST_0001_MEASUREID, ST_0002_INSTITUTEID) VALUES (200, 1)");
    exec("INSERT INTO ST_0000 (ST_0001_MEASUREID, ST_0002_INSTITUTEID) VALUES (150, 2)");

    // Writes each header as institute/id, which shows both parts of the sort order in one text.
    auto ids = [](const TListe_Measurement& list) {
        QStringList out;
        for (const TMeasurementData& d : list)
            out << d.ST_0002_INSTITUTEID + QLatin1Char('/') + d.ST_0001_MEASUREID;
        return out.join(QLatin1Char(' '));
    };
    // 0 means any: every institute, by institute and then the highest id first.
    const TListe_Measurement all = m.getMeasurementData(0, 0);
    EXPECT_EQ(ids(all), "1/200 1/100 2/150");
    EXPECT_EQ(all[0].UM_0502_INSTITUTE, "Demo Institute for Occupational Safety");
    EXPECT_EQ(all[2].UM_0502_INSTITUTE, "");   // no such institute row
    EXPECT_EQ(ids(m.getMeasurementData(150, 0)), "2/150");
    EXPECT_EQ(ids(m.getMeasurementData(0, 1)), "1/200 1/100");
    // Both filters must hold: 150 exists, but in institute 2.
    EXPECT_EQ(ids(m.getMeasurementData(150, 1)), "");

    // Institute 0 means any here as well.
    EXPECT_TRUE(m.messserie_suchen("150", 0));
    EXPECT_TRUE(m.messserie_suchen("150", 2));
    EXPECT_FALSE(m.messserie_suchen("150", 1));
    EXPECT_TRUE(msgs.shown.isEmpty());

    // An id that is no number never reaches a statement.
    EXPECT_FALSE(m.messserie_suchen("150 OR 1=1", 0));
    ASSERT_EQ(msgs.shown.size(), 1);
    EXPECT_TRUE(msgs.lastText().startsWith("database-error: \r\r"));
}

TEST_F(MeasurementTest, InsertThenUpdateWithChangeDate)
{
    // The same number in institute 2 is there to show a save that looks at the number alone.
    exec("INSERT INTO ST_0000 (ST_0001_MEASUREID, ST_0002_INSTITUTEID) VALUES (300, 2)");

    TMeasurementData d = header(300, 1);
    // The second argument says what the window holds: "N" a new header, "A" one that was read. The
    // answer is a blank for done, 'E' for a header that already exists and 'F' for a failure.
    EXPECT_EQ(m.savemeasurement(d, "N"), QChar(' '));
    TListe_Measurement got = m.getMeasurementData(300, 1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].ST_0003_USERID, "7");
    // NULL loads as an empty text, and the date below comes back without the quotes of its
    // literal.
    EXPECT_EQ(got[0].ST_0004_STUDYID, "");
    EXPECT_EQ(got[0].ST_0005_INPUTDATE, "24.12.2020");
    EXPECT_EQ(got[0].ST_0006_MEASURESTRATEGY, "3");
    EXPECT_EQ(got[0].ST_0010_INTERN_CODE, "IC-1");
    EXPECT_EQ(got[0].ST_0020_BLOCKINGID, "0");
    EXPECT_EQ(got[0].ST_0025_STATUS_WORK, "10");
    EXPECT_EQ(got[0].ST_0042_DATE_BEGIN, "01.02.2021");
    // The first save dates the series: the exchange tells the newer copy by it.
    EXPECT_EQ(got[0].ST_0030_CHANGEDATE, QDate::currentDate().toString("dd.MM.yyyy"));

    // The save never writes the block date or the calculation version.
    exec("UPDATE ST_0000 SET ST_0021_BLOCKDATE = DATE '2020-01-01', ST_0036_CALVERSION = 'v2' "
         "WHERE ST_0001_MEASUREID = 300 AND ST_0002_INSTITUTEID = 1");
    d.ST_0010_INTERN_CODE = SqlTextOrNull(QStringLiteral("IC-2"), false);
    d.ST_0025_STATUS_WORK = QStringLiteral("30");
    // "N" for a stored header is refused by its own answer, nothing written
    // and nothing said; a save of the header read ("A") updates it.
    EXPECT_EQ(m.savemeasurement(d, "N"), QChar('E'));
    // Checks that the refused "N" left the old text in place.
    EXPECT_EQ(m.getMeasurementData(300, 1)[0].ST_0010_INTERN_CODE, "IC-1");
    EXPECT_TRUE(msgs.shown.isEmpty());
    EXPECT_EQ(m.savemeasurement(d, "A"), QChar(' '));
    got = m.getMeasurementData(300, 1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].ST_0010_INTERN_CODE, "IC-2");
    EXPECT_EQ(got[0].ST_0025_STATUS_WORK, "30");
    EXPECT_EQ(got[0].ST_0030_CHANGEDATE, QDate::currentDate().toString("dd.MM.yyyy"));
    // These two were set past the save and must outlast the update.
    EXPECT_EQ(got[0].ST_0021_BLOCKDATE, "01.01.2020");
    EXPECT_EQ(got[0].ST_0036_CALVERSION, "v2");
    // The same number in another institute is a different series.
    EXPECT_EQ(rows("SELECT ST_0010_INTERN_CODE FROM ST_0000 WHERE ST_0002_INSTITUTEID = 2"),
              QStringList{"<null>"});

    // "A" for a header that is not stored inserts it: never success for nothing written.
    EXPECT_EQ(m.savemeasurement(header(301, 1), "A"), QChar(' '));
    EXPECT_EQ(m.getMeasurementData(301, 1).size(), 1u);
    EXPECT_TRUE(msgs.shown.isEmpty());
}

TEST_F(MeasurementTest, TextsRoundTripAsTheirLiteralsSay)
{
    TMeasurementData d = header(400, 1);
    d.ST_0010_INTERN_CODE = SqlTextOrNull(QStringLiteral("O'Neil's"), false);
    // Two blanks at the end stay with SqlTextOrNull, while str_null below cuts them off.
    d.ST_0040_CAMPAIGN = SqlTextOrNull(QStringLiteral("spring  "), false);   // kept as typed
    d.ST_0096_ENM_REM = TWMyStr_SQL::str_null(QStringLiteral("note  "));       // right-trimmed
    d.ST_0025_STATUS_WORK = SqlTextOrNull(QStringLiteral("   "), false);      // blank: NULL
    ASSERT_EQ(m.savemeasurement(d, "N"), QChar(' '));

    const TListe_Measurement got = m.getMeasurementData(400, 1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].ST_0010_INTERN_CODE, "O'Neil's");
    EXPECT_EQ(got[0].ST_0040_CAMPAIGN, "spring  ");
    EXPECT_EQ(got[0].ST_0096_ENM_REM, "note");
    EXPECT_EQ(got[0].ST_0025_STATUS_WORK, "");
    // Loading gives an empty text for NULL, so it takes the plain query to show that NULL is what
    // was stored.
    EXPECT_EQ(rows("SELECT ST_0025_STATUS_WORK FROM ST_0000 WHERE ST_0001_MEASUREID = 400"),
              QStringList{"<null>"});

    // The zero date of older data loads as empty.
    exec("UPDATE ST_0000 SET ST_0013_PUB_REGUL_DATE = DATE '1899-12-30' WHERE ST_0001_MEASUREID = 400");
    EXPECT_EQ(m.getMeasurementData(400, 1)[0].ST_0013_PUB_REGUL_DATE, "");
}

TEST_F(MeasurementTest, RefusedValuesAndDatabaseErrorsStoreNothing)
{
    struct Case {
        const char* what;
        QString TMeasurementData::*field;
        const char* literal;
    };
    // Each literal goes into one field of a header that is otherwise good, so the refusal can be
    // put down to that field.
    const Case cases[] = {
        {"text for a number", &TMeasurementData::ST_0003_USERID, "'abc'"},
        {"no literal at all", &TMeasurementData::ST_0010_INTERN_CODE, "x'); DELETE FROM ST_0000; --"},
        {"fraction for an id", &TMeasurementData::ST_0001_MEASUREID, "1.5"},
        {"no date", &TMeasurementData::ST_0005_INPUTDATE, "'31.02.2020'"},
        {"too long for the column", &TMeasurementData::ST_0025_STATUS_WORK, "'12345678901'"},
    };
    // This row is the witness: the literal with the DELETE in it would take it away if it ever
    // ran, and a header stored by mistake would stand beside it.
    exec("INSERT INTO ST_0000 (ST_0001_MEASUREID, ST_0002_INSTITUTEID) VALUES (1, 1)");
    for (const Case& c : cases) {
        msgs.clear();
        TMeasurementData d = header(500, 1);
        d.*(c.field) = QString::fromLatin1(c.literal);
        // The answer is 'F', not 'E': the header does not exist yet, its values are refused.
        EXPECT_EQ(m.savemeasurement(d, "N"), QChar('F')) << c.what;
        ASSERT_EQ(msgs.shown.size(), 1) << c.what;
        EXPECT_EQ(msgs.shown[0].icon, kelpo::MsgIcon::Error);
        EXPECT_TRUE(msgs.lastText().startsWith("database-error: \r\r")) << c.what;
        EXPECT_EQ(rows("SELECT ST_0001_MEASUREID FROM ST_0000"), QStringList{"1"}) << c.what;
    }
}

TEST_F(MeasurementTest, DeleteAndStatusActOnTheSeriesOfOneInstitute)
{
    exec("INSERT INTO ST_0000 (ST_0001_MEASUREID, ST_0002_INSTITUTEID, ST_0025_STATUS_WORK) VALUES (600, 1, '10')");
    exec("INSERT INTO ST_0000 (ST_0001_MEASUREID, ST_0002_INSTITUTEID, ST_0025_STATUS_WORK) VALUES (600, 2, '10')");

    // Institute 0 is an institute number like any other here.
    EXPECT_FALSE(m.savemeasurement_status("600", 0, "30"));
    EXPECT_TRUE(m.savemeasurement_status("600", 1, "30"));
    EXPECT_EQ(rows("SELECT ST_0002_INSTITUTEID, ST_0025_STATUS_WORK FROM ST_0000 ORDER BY 1"),
              (QStringList{"1|30", "2|10"}));

    // The delete answers true even when no row fits, unlike the status save above; the count shows
    // that nothing went.
    EXPECT_TRUE(m.deleteMeasurement("600", 0));
    EXPECT_EQ(rows("SELECT COUNT(*) FROM ST_0000"), QStringList{"2"});
    EXPECT_TRUE(m.deleteMeasurement("600", 1));
    EXPECT_EQ(rows("SELECT ST_0002_INSTITUTEID FROM ST_0000"), QStringList{"2"});

    EXPECT_FALSE(m.deleteMeasurement("", 2));
    // The one message comes from the empty id; the status save that found no row showed none.
    EXPECT_EQ(msgs.shown.size(), 1);
    EXPECT_EQ(rows("SELECT COUNT(*) FROM ST_0000"), QStringList{"1"});
}

// The header writes of an action (header save, status, series delete) run
// under the action's claim without letting the series go: another
// workstation's claim is refused until the action ends, and this window
// keeps only the version its own commit made, so that its next save after
// the other's save is refused.
TEST_F(MeasurementTest, HeaderWritesInsideAnActionKeepTheSeriesHeld)
{
    using kelpo::OpenSeries;
    using kelpo::SeriesClaim;
    using Outcome = SeriesClaim::Outcome;
    constexpr int kMid = 700;
    ASSERT_EQ(m.savemeasurement(header(kMid, 1), "N"), QChar(' '));
    // A second attachment to the same database plays the other workstation.
    fb::Attachment other;
    other.attach({db.path(), QStringLiteral("KELPO_ADMIN"), QString(), QStringLiteral("UTF8"), 3});
    // Gives the state of a window that has just read the series: opened with the version stored at
    // this moment, as seen on the given attachment.
    auto readOn = [](fb::Attachment& att) {
        OpenSeries s;
        s.open(kMid, 1, SeriesClaim::currentVersion(att, kMid, 1));
        return s;
    };
    // The last location id used. Every insert takes a new one, so the passes of the loop do not
    // collide.
    int location = 0;
    // A write of the action's own rows before its header write.
    auto writeLocation = [&] {
        kelpo::WriteScope scope(NDM->IBDb1);
        fb::Statement& st = scope.statement(
            QStringLiteral("INSERT INTO ST_2000 (ST_2001_MID, ST_2003_LID, ST_2005_LOCATION) VALUES (?, ?, 'here')"));
        st.setParam(0, kMid);
        st.setParam(1, ++location);
        st.execute();
        scope.commit();
    };
    // Shared by the cases below, which change it step by step, so their order matters.
    TMeasurementData renamed = header(kMid, 1);
    renamed.ST_0010_INTERN_CODE = SqlTextOrNull(QStringLiteral("IC-2"), false);

    struct Case {
        const char* what;
        std::function<void()> action;
        // Whether the action should leave the series with a new version.
        bool moves;
    } const cases[] = {
        {"header changed", [&] { EXPECT_EQ(m.savemeasurement(renamed, "A"), QChar(' ')); }, true},
        {"rows, then the header changed",
         [&] {
             writeLocation();
             renamed.ST_0010_INTERN_CODE = SqlTextOrNull(QStringLiteral("IC-3"), false);
             EXPECT_EQ(m.savemeasurement(renamed, "A"), QChar(' '));
         },
         true},
        {"header saved unchanged", [&] { EXPECT_EQ(m.savemeasurement(renamed, "A"), QChar(' ')); }, false},
        {"status", [&] { EXPECT_TRUE(m.savemeasurement_status(QString::number(kMid), 1, "30")); }, true},
        {"header, then rows", [&] {
             renamed.ST_0010_INTERN_CODE = SqlTextOrNull(QStringLiteral("IC-4"), false);
             // The status case before wrote 30 by a call of its own, while this header still
             // carries 10; without this line the save would set the status back.
             renamed.ST_0025_STATUS_WORK = QStringLiteral("30");
             EXPECT_EQ(m.savemeasurement(renamed, "A"), QChar(' '));
             writeLocation();
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both sides read the same version before the action begins.
        OpenSeries mine = readOn(NDM->IBDb1);
        OpenSeries seenElsewhere = readOn(other);
        {
            // The case never takes the claim itself. The write inside the action does, which is
            // why the outcome below is already Claimed.
            SeriesClaim claim(NDM->IBDb1, mine);
            c.action();
            EXPECT_EQ(claim.outcome(), Outcome::Claimed);
            {
                // Lives in a block of its own, so the other side's attempt is over before this
                // action finishes.
                SeriesClaim meanwhile(other, seenElsewhere);
                EXPECT_NE(meanwhile.take(), Outcome::Claimed) << "held until the action ends";
            }
            claim.finish();
            // Saving the header unchanged must not count as a change: its values are the ones the
            // case before it stored.
            EXPECT_EQ(claim.changed(), c.moves);
        }
        // This window's copy moved on with its own commit. The version is read on the other
        // attachment, so it is really committed.
        EXPECT_EQ(mine.version(), SeriesClaim::currentVersion(other, kMid, 1));
        {
            SeriesClaim late(other, seenElsewhere);
            // The other side still has the version from before the action, so it is refused if the
            // action changed something and may claim if it did not.
            EXPECT_EQ(late.take(), c.moves ? Outcome::ChangedElsewhere : Outcome::Claimed);
        }
        // The other workstation reads the series again and saves.
        OpenSeries again = readOn(other);
        {
            SeriesClaim theirs(other, again);
            // Here take() is called by hand, since the insert below goes straight to the
            // attachment and not through a write that would claim.
            ASSERT_EQ(theirs.take(), Outcome::Claimed);
            other.executeImmediate(
                QStringLiteral("INSERT INTO ST_2000 (ST_2001_MID, ST_2003_LID) VALUES (%1, %2)").arg(kMid).arg(100 + location));
            ++location;
            theirs.finish();
            // The last check of the pass needs a version newer than the one this window knows, so
            // a save that changed nothing would make it pointless.
            ASSERT_TRUE(theirs.changed());
        }
        SeriesClaim next(NDM->IBDb1, mine);
        // The window must keep the version of its own commit and not pick up the other's, or it
        // would overwrite rows it has never read.
        EXPECT_EQ(next.take(), Outcome::ChangedElsewhere) << "this window's next save after the other's";
    }
    // Carries the last text and status of the cases, so none of the writes was lost on the way.
    EXPECT_EQ(rows(QStringLiteral("SELECT ST_0010_INTERN_CODE, ST_0025_STATUS_WORK FROM ST_0000 "
                                  "WHERE ST_0001_MEASUREID = %1").arg(kMid)),
              QStringList{"IC-4|30"});

    // The series delete: the other's claim meanwhile finds it deleted, and
    // nothing of it is left.
    OpenSeries mine = readOn(NDM->IBDb1);
    OpenSeries seenElsewhere = readOn(other);
    {
        SeriesClaim claim(NDM->IBDb1, mine);
        {
            // deleteSeries works inside the scope it is given and the commit is left to the
            // caller, so the whole delete takes effect at once.
            kelpo::WriteScope scope(NDM->IBDb1, kelpo::WriteScope::Writes::Header);
            EXPECT_TRUE(kelpo::deleteSeries(scope, kMid, 1));
            scope.commit();
        }
        SeriesClaim meanwhile(other, seenElsewhere);
        // The delete is committed but the action has not finished; the other side already learns
        // that the series is gone, not that it is held.
        EXPECT_EQ(meanwhile.take(), Outcome::Deleted);
        claim.finish();
    }
    // The loop left locations in every pass, and they must go with the header.
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM ST_2000 WHERE ST_2001_MID = %1").arg(kMid)), QStringList{"0"});
    other.disconnect();
}

TEST_F(MeasurementTest, PremisesAreReplacedAsOneUnit)
{
    ASSERT_TRUE(m.savePremise(premise(700, "big", "C10")));
    ASSERT_TRUE(m.savePremise(premise(800, "small", "C20")));
    ASSERT_TRUE(m.savePremise(premise(700, "bigger", "C11")));   // replaces run 1 of 700

    TListe_Premise p = m.getPremise(700);
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].ST_1001_MID, "700");
    EXPECT_EQ(p[0].ST_1002_PID, "5");
    EXPECT_EQ(p[0].ST_1020_PREMSIZE, "bigger");
    EXPECT_EQ(p[0].ST_1024_SHIFT_DURATION, "7.5");
    // The literal NULL comes back as an empty text, as with the headers.
    EXPECT_EQ(p[0].ST_1025_NO_SHIFT, "");

    // getPremise(0): every row of every series, each carrying the argument as its series.
    p = m.getPremise(0);
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(p[0].ST_1001_MID, "0");
    EXPECT_EQ(p[1].ST_1001_MID, "0");

    // The insert fails after the delete ran: the stored row stays.
    EXPECT_FALSE(m.savePremise(premise(700, "lost", QString(41, QLatin1Char('x')))));
    EXPECT_EQ(msgs.shown.size(), 1);
    EXPECT_EQ(rows("SELECT ST_1020_PREMSIZE FROM ST_1000 WHERE ST_1001_MID = 700"), QStringList{"bigger"});

    exec("INSERT INTO ST_1000 (ST_1001_MID, ST_1002_PID, ST_1003_PREMRUN) VALUES (700, 6, 2)");
    // With premises given, the delete takes only those of the series; with an empty text, as
    // below, all of the series, and series 800 stays.
    EXPECT_TRUE(m.deletePremise("700", "6"));
    EXPECT_EQ(rows("SELECT ST_1003_PREMRUN FROM ST_1000 WHERE ST_1001_MID = 700"), QStringList{"1"});
    EXPECT_TRUE(m.deletePremise("700", ""));
    EXPECT_EQ(rows("SELECT ST_1001_MID FROM ST_1000"), QStringList{"800"});
}

TEST_F(MeasurementTest, PremisesMasterIsInsertedThenUpdated)
{
    // Sets the optional fields to the literal NULL first, because an empty text would be no
    // literal, and then fills in the key, the institute and the name.
    auto master = [](int pid, const QString& name) {
        TPremiseData_BAS b;
        for (QString* f : {&b.BAS_1103_IID, &b.BAS_1105_SORTNAME, &b.BAS_1106_DEPARTMENT, &b.BAS_1107_PLACE,
                           &b.BAS_1108_COUNTRY, &b.BAS_1120_PREMSIZE, &b.BAS_1121_SIZECODE, &b.BAS_1122_DEP_SENARIO,
                           &b.BAS_1123_BRANCHCODE, &b.BAS_1124_SHIFT_DURATION, &b.BAS_1125_NO_SHIFT, &b.BAS_1140_USED,
                           &b.BAS_1142_ID_SECRET, &b.BAS_1150_WORKERS_EXP, &b.BAS_1151_WORKERS_EXPCODE, &b.BAS_1190_REM})
            *f = QStringLiteral("NULL");
        b.BAS_1102_PID = QString::number(pid);
        b.BAS_1103_IID = QStringLiteral("1");
        b.BAS_1104_PREMISE = SqlTextOrNull(name, false);
        return b;
    };
    // Stored as 3, 1, 2 with one name used twice, so the expected list shows both sort keys: the
    // name first, then the number.
    ASSERT_TRUE(m.savePremise_BAS(master(3, "Works B")));
    ASSERT_TRUE(m.savePremise_BAS(master(1, "Works B")));
    ASSERT_TRUE(m.savePremise_BAS(master(2, "Plant A")));
    // The same number again with new values: the list below still has three entries, so the row
    // was updated and not added.
    TPremiseData_BAS changed = master(3, "Works B");
    changed.BAS_1140_USED = QStringLiteral("'12'");
    changed.BAS_1190_REM = SqlTextOrNull(QStringLiteral("Mill's"), false);
    ASSERT_TRUE(m.savePremise_BAS(changed));

    QStringList got;
    // 0 asks for all premises, another number for that one.
    for (const TPremiseData_BAS& b : m.getPremise_BAS(0))
        got << b.BAS_1102_PID + QLatin1Char(' ') + b.BAS_1104_PREMISE;
    EXPECT_EQ(got, (QStringList{"2 Plant A", "1 Works B", "3 Works B"}));
    const TListe_Premise_BAS one = m.getPremise_BAS(3);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].BAS_1140_USED, "12");
    EXPECT_EQ(one[0].BAS_1103_IID, "1");
    EXPECT_EQ(one[0].BAS_1190_REM, "Mill's");
    EXPECT_TRUE(msgs.shown.isEmpty());
}

} // namespace
