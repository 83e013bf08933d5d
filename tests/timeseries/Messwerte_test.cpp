// Reading windows of stored readings and the evaluation rows, on a real
// database.
#include "tests/core/SeriesDbHelpers.h"
#include "tests/support/QtPrinters.h"
#include "tests/timeseries/StoredReadings.h"
#include "timeseries/Messwerte.h"

using namespace seriesdb;
using storedreadings::utc;
using storedreadings::every;
using storedreadings::storeImport;

namespace {

class MesswerteTest : public SeriesDbTest {};

// Keeps the order of the list, so that a test can check the sorting of the read as well as its
// content.
QStringList timesOf(const TReadingRows& l)
{
    QStringList out;
    for (qsizetype i = 0; i < l.size(); ++i)
        out << l.row(i).mST_11116_TIME;
    return out;
}

// Both bounds belong to the window: from 22:00 to 06:30 are 510 minutes, hence 511 readings at one
// a minute.
TEST_F(MesswerteTest, ANightShiftWindowCrossesMidnight)
{
    storeImport(7, 1, 3, every(utc(2024, 3, 1, 21, 0), utc(2024, 3, 2, 8, 0), 60));
    auto l = TMesswert::getlisteXY("01.03.2024 22:00:00", "02.03.2024 06:30:00", 3, 7);
    ASSERT_EQ(l.size(), 511);
    EXPECT_EQ(l.row(0).mST_11116_TIME, "01.03.2024 22:00:00");
    EXPECT_EQ(l.row(l.size() - 1).mST_11116_TIME, "02.03.2024 06:30:00");
    const QStringList times = timesOf(l);
    // Compares parsed times, since texts that begin with the day do not sort by date across a
    // month's end.
    EXPECT_TRUE(std::is_sorted(times.begin(), times.end(), [](const QString& a, const QString& b) {
        return QDateTime::fromString(a, "dd.MM.yyyy HH:mm:ss") < QDateTime::fromString(b, "dd.MM.yyyy HH:mm:ss");
    }));
    // The other columns as stored; sample 0 finds the same import.
    const TMesswert m = l.row(0);
    // The import starts at 21:00 with running number 1, so the reading at 22:00 is number 61.
    EXPECT_EQ(QStringList({m.mST_11103_RSID, m.mST_11115_DATE, m.mST_11120_PCLASS, m.mST_11130_CAPTION,
                           m.mST_11140_P_SIZE, m.mST_11150_VALUE, m.mST_11151_VALUE_UNIT, m.mST_11061_DN_FACTOR}),
              QStringList({"61", "01.03.2024", "3", "Number concentration", "0.1", "10", "30", "1"}));
    // The bounds may leave out the seconds, and the point read has to find as many readings as the
    // row read.
    EXPECT_EQ(TMesswert::readPoints("01.03.2024 22:00", "02.03.2024 06:30", 0, 7).size(), 511u);
    // A reversed window and another sample select nothing.
    EXPECT_TRUE(TMesswert::getlisteXY("02.03.2024 06:30:00", "01.03.2024 22:00:00", 3, 7).empty());
    EXPECT_TRUE(TMesswert::getlisteXY("01.03.2024 22:00:00", "02.03.2024 06:30:00", 4, 7).empty());
    // A window that selects nothing is a normal result and shows no message.
    EXPECT_TRUE(msgs.shown.isEmpty());
}

// Readings stored on 01.01.1900 carry a time of day but no real date. A window over midnight must
// then be put together from two parts of the same stored day, whether or not its bounds name
// dates.
TEST_F(MesswerteTest, AnImportWithoutDatesIsComparedByTimeOfDayAndWraps)
{
    storeImport(7, 1, 3, every(utc(1900, 1, 1, 0, 0), utc(1900, 1, 1, 23, 59), 60));
    for (const auto& [start, stop] : std::vector<std::pair<QString, QString>>{
             {"01.03.2024 23:00:00", "02.03.2024 01:00:00"}, {"23:00:00", "01:00"}}) {
        // 23:00 to 23:59 gives 60 readings and 00:00 to 01:00 gives 61, together 121. Row 60 is
        // therefore the first one after midnight, although its stored time is earlier than that of
        // row 0.
        auto l = TMesswert::getlisteXY(start, stop, 3, 7);
        ASSERT_EQ(l.size(), 121) << start.toStdString();
        // From the start on, then past midnight up to the stop.
        EXPECT_EQ(l.row(0).mST_11116_TIME, "01.01.1900 23:00:00");
        EXPECT_EQ(l.row(59).mST_11116_TIME, "01.01.1900 23:59:00");
        EXPECT_EQ(l.row(60).mST_11116_TIME, "01.01.1900 00:00:00");
        EXPECT_EQ(l.row(l.size() - 1).mST_11116_TIME, "01.01.1900 01:00:00");
    }
    // A window of a day or more takes every reading of the import.
    EXPECT_EQ(TMesswert::getlisteXY("01.03.2024 08:00", "02.03.2024 08:00", 3, 7).size(), 1440);
    EXPECT_EQ(TMesswert::getlisteXY("01.03.2024 08:00", "01.03.2024 08:30", 3, 7).size(), 31);
}

// Sample 0 stands for no particular sample: the read then takes the import with the lowest id of
// the series.
TEST_F(MesswerteTest, TheLowestImportOfTheSeriesAndReadingsWithoutValue)
{
    // Import 2 is stored before import 1, so that neither the order of storing nor the lower
    // sample number can pass for the lowest import id.
    storeImport(7, 2, 5, every(utc(2024, 3, 1, 9, 0), utc(2024, 3, 1, 9, 10), 60));
    // Five readings 30 seconds apart with the values 0, none, 0.5, 0.75 and 1.0. The missing one
    // must stay in the list as a reading without value.
    storeImport(7, 1, 6, every(utc(2024, 3, 1, 9, 0), utc(2024, 3, 1, 9, 2, 0), 30, [](int i) {
                    return i == 1 ? std::optional<double>() : std::optional<double>(0.25 * i);
                }));
    auto l = TMesswert::getlisteXY("01.03.2024 09:00:00", "01.03.2024 10:00:00", 0, 7);
    EXPECT_EQ(timesOf(l), QStringList({"01.03.2024 09:00:00", "01.03.2024 09:00:30", "01.03.2024 09:01:00",
                                        "01.03.2024 09:01:30", "01.03.2024 09:02:00"}));
    EXPECT_EQ(l.row(1).mST_11150_VALUE, "");
    EXPECT_EQ(l.row(2).mST_11150_VALUE, "0.5");
    const auto points = TMesswert::readPoints("01.03.2024 09:00:00", "01.03.2024 10:00:00", 0, 7);
    ASSERT_EQ(points.size(), 5u);
    // A point marks a missing value with a flag, where the row read gives an empty text.
    EXPECT_FALSE(points[1].hasValue);
    EXPECT_EQ(points[4].value, 1.0);
    EXPECT_EQ(points[4].timeMs, utc(2024, 3, 1, 9, 2).toMSecsSinceEpoch());
    // Naming sample 5 reaches import 2 with its 11 readings, which sample 0 passed over.
    EXPECT_EQ(TMesswert::getlisteXY("01.03.2024 09:00:00", "01.03.2024 10:00:00", 5, 7).size(), 11);
}

// The typed read gives each reading's texts exactly as reading the columns
// as values gave them: NULLs, times with milliseconds, the zero date,
// captions with umlauts, large and small numbers.
TEST_F(MesswerteTest, TypedReadingsGiveTheTextsTheValuesGave)
{
    // Ties import 1 to sample 3, the sample the read below asks for.
    exec("INSERT INTO ST_11000 (ST_11001_MID, ST_11002_IMID, ST_11003_SID) VALUES (7, 1, 3)");
    // Names no columns, so the values follow the column order of the table; the fifth column stays
    // NULL in every row.
    const QString insert = "INSERT INTO ST_11100 VALUES (7, 1, ?, ?, NULL, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
    const QDateTime t0 = utc(2024, 3, 1, 9, 0);
    const QVariant null;
    // Row 2 has nothing but its numbers and a time with 1250 ms added, and row 3 has the zero date
    // 30.12.1899. The others bring the largest 32-bit integer, a repeated caption and values that
    // need an exponent.
    std::vector<QVariantList> rows{
        {1, 2147483647, QDate(2024, 3, 1), t0, 3, "Größe µm äöü", 1, 0.1, 20, 1.0 / 3.0, 30, 1.0},
        {2, 0, null, t0.addMSecs(1250), null, null, null, null, null, null, null, null},
        {3, -5, QDate(1899, 12, 30), t0.addSecs(2), -1, "10.0 nm", 2, 1e-300, 0, -12345678.5, 162, 2.5e15},
        {4, 4, QDate(2024, 3, 1), t0.addSecs(3), 0, "Größe µm äöü", 0, 0.0, 1, 1e21, 1, 0.0},
    };
    // A device with many channels: each caption met several times, more
    // of them than the caption table first holds.
    for (int i = 0; i < 150; ++i)
        rows.push_back({5 + i, i, QDate(2024, 3, 1), t0.addSecs(10 + i), i % 4, QString("Kanal %1 ä").arg(i % 60),
                        1, 0.1 * i, 20, 0.5 * i, 30, 1.0});
    for (const QVariantList& r : rows)
        exec(insert, r);
    const TReadingRows typed = TMesswert::getlisteXY("01.03.2024 08:00:00", "01.03.2024 10:00:00", 3, 7);
    ASSERT_EQ(typed.size(), qsizetype(rows.size()));
    // The two captions of the first rows, one of them used twice, and the 60 different channel
    // names. The NULL caption adds no entry.
    EXPECT_EQ(typed.captions.size(), 2 + 60);

    // Starts the transaction afresh, so that the plain read sees the rows just inserted.
    NDM->IBTransaction4.restart();
    fb::Statement st(NDM->IBTransaction4);
    // Sorted by time because both reads are compared row by row; the times are all different, so
    // this order is unique.
    st.setSql("SELECT ST_11103_RSID, ST_11104_ISID, ST_11115_DATE, ST_11116_TIME, ST_11120_PCLASS, "
              "ST_11130_CAPTION, ST_11131_CAPGROUP, ST_11140_P_SIZE, ST_11141_P_SIZE_UNIT, ST_11150_VALUE, "
              "ST_11151_VALUE_UNIT, ST_11161_DN_FACTOR FROM ST_11100 WHERE ST_11101_MID = 7 ORDER BY ST_11116_TIME");
    st.execute();
    for (qsizetype i = 0; i < typed.size(); ++i) {
        ASSERT_TRUE(st.fetch());
        const TMesswert m = typed.row(i);
        const QVariant date = st.value(2), time = st.value(3);
        const QDateTime dt = time.toDateTime();
        // Builds the expected texts from the plain column values: the zero date counts as no date,
        // and milliseconds are written out when there are some.
        const QStringList viaValues{
            st.text(0), st.text(1),
            date.isNull() || date.toDate() == QDate(1899, 12, 30) ? QString()
                                                                   : date.toDate().toString("dd.MM.yyyy"),
            time.isNull() ? QString()
                          : dt.toString(dt.time().msec() ? "dd.MM.yyyy HH:mm:ss.zzz" : "dd.MM.yyyy HH:mm:ss"),
            st.text(4), st.text(5), st.text(6), st.text(7), st.text(8), st.text(9), st.text(10), st.text(11)};
        // The fields stand in the order of the SELECT above; a new column has to be added at the
        // same place in both lists.
        EXPECT_EQ(QStringList({m.mST_11103_RSID, m.mST_11104_ISID, m.mST_11115_DATE, m.mST_11116_TIME,
                               m.mST_11120_PCLASS, m.mST_11130_CAPTION, m.mST_11131_CAPGROUP, m.mST_11140_P_SIZE,
                               m.mST_11141_P_SIZE_UNIT, m.mST_11150_VALUE, m.mST_11151_VALUE_UNIT,
                               m.mST_11061_DN_FACTOR}),
                  viaValues)
            << i;
    }
    st.close();
    NDM->IBTransaction4.commit();
    EXPECT_EQ(typed.row(0).mST_11130_CAPTION, "Größe µm äöü");
    EXPECT_EQ(typed.row(1).mST_11116_TIME, "01.03.2024 09:00:01.250");
    // A missing value must be told apart from a number: row 1 has NULL and row 3 has 1e21.
    EXPECT_TRUE(typed.isNull(1, TReadingRows::Value));
    EXPECT_FALSE(typed.isNull(3, TReadingRows::Value));
}

// 31.02.2024 has the right pattern but is no date. Such a bound gives an empty list, and the first
// case also checks that the error is shown.
TEST_F(MesswerteTest, ABoundThatIsNoDateTimeIsReported)
{
    storeImport(7, 1, 3, every(utc(2024, 3, 1, 9, 0), utc(2024, 3, 1, 9, 10), 60));
    EXPECT_TRUE(TMesswert::getlisteXY("31.02.2024 09:00", "01.03.2024 10:00", 3, 7).empty());
    EXPECT_TRUE(shownDatabaseError());
    EXPECT_TRUE(TMesswert::getlisteXY("", "01.03.2024 10:00", 3, 7).empty());
}

// Builds an evaluation row with fixed texts in its other columns. The time carries 250 ms, and the
// empty factor has to arrive in the database as NULL.
std::unique_ptr<TMesswerteBerech> row(int mid, int eva, int rid, const QString& value)
{
    auto r = std::make_unique<TMesswerteBerech>();
    r->mST_15001_MID = QString::number(mid);
    r->mST_15002_EVALUATION = QString::number(eva);
    r->mST_15003_RID = QString::number(rid);
    r->mST_15005_AID_LINK_RID = "4";
    r->mST_15006_AID = "2";
    r->mST_15009_DATE = "01.03.2024";
    r->mST_15010_TIME = "01.03.2024 09:00:00.250";
    r->mST_15020_PCLASS = "3";
    r->mST_15030_CAPTION = "Number concentration";
    r->mST_15031_CAPGROUP = "1";
    r->mST_15040_P_SIZE = "0.1";
    r->mST_15041_P_SIZE_UNIT = "20";
    r->mST_15050_VALUE = value;
    r->mST_15051_VALUE_UNIT = "30";
    r->mST_15061_DN_FACTOR = "";
    return r;
}

// save_Messdaten() replaces the rows of one series: after a success just the new list is stored,
// after a failure the old rows are still there, and other series are not touched.
TEST_F(MesswerteTest, EvaluationRowsAreReplacedAsAWhole)
{
    TMesswerteBerech b;
    TMesswerteBerechList first;
    for (int i = 0; i < 240; ++i)
        first.push_back(row(7, 1, i, "1.5"));
    ASSERT_TRUE(b.save_Messdaten(first, "7"));
    TMesswerteBerechList other;
    other.push_back(row(8, 1, 0, "9"));
    ASSERT_TRUE(b.save_Messdaten(other, "8"));
    // Saving series 8 must not remove the rows of series 7.
    EXPECT_EQ(b.anzahl_Auswertungen("7"), 240);

    TMesswerteBerechList second;
    second.push_back(row(7, 241, 0, "2.5"));
    second.push_back(row(7, 241, 1, ""));
    ASSERT_TRUE(b.save_Messdaten(second, "7"));
    // A save with another evaluation number clears the 240 rows of evaluation 1 too, and an empty
    // value text is stored as NULL.
    EXPECT_EQ(rows("SELECT ST_15002_EVALUATION, ST_15003_RID, ST_15010_TIME, ST_15050_VALUE, ST_15061_DN_FACTOR "
                   "FROM ST_15000 WHERE ST_15001_MID = 7 ORDER BY ST_15003_RID"),
              QStringList({"241|0|01.03.2024 09:00:00|2.5|<null>", "241|1|01.03.2024 09:00:00|<null>|<null>"}));
    // The row texts above leave out milliseconds, so the stored 250 ms are checked on their own.
    EXPECT_EQ(scalar("SELECT ST_15010_TIME FROM ST_15000 WHERE ST_15001_MID = 7 AND ST_15003_RID = 0")
                  .toDateTime().time().msec(),
              250);

    // A row the database refuses (a second RID 0) keeps the stored rows.
    TMesswerteBerechList broken;
    broken.push_back(row(7, 242, 0, "1"));
    broken.push_back(row(7, 242, 0, "1"));
    EXPECT_FALSE(b.save_Messdaten(broken, "7"));
    EXPECT_TRUE(shownDatabaseError());
    EXPECT_EQ(b.anzahl_Auswertungen("7"), 2);
    // Two rows alone would not prove that they are the old ones; the evaluation number 241 does.
    EXPECT_EQ(count("SELECT COUNT(*) FROM ST_15000 WHERE ST_15002_EVALUATION = 241"), 2);

    // An empty list leaves the series without rows; the other series keeps its own.
    ASSERT_TRUE(b.save_Messdaten({}, "7"));
    EXPECT_EQ(b.anzahl_Auswertungen("7"), 0);
    EXPECT_EQ(b.anzahl_Auswertungen("8"), 1);
}

// A long read hears of its progress and stops when told, keeping what it
// read; a save told to stop stores nothing and leaves the old rows.
TEST_F(MesswerteTest, LongReadsAndSavesStopWhenTold)
{
    storeImport(7, 1, 3, every(utc(2024, 3, 1, 6, 0), utc(2024, 3, 1, 11, 59, 59), 1));   // 21,600 readings
    std::vector<qsizetype> heard;
    bool stopped = true;
    EXPECT_EQ(TMesswert::readPoints("01.03.2024 06:00:00", "01.03.2024 12:00:00", 3, 7,
                                    [&](qsizetype n) {
                                        heard.push_back(n);
                                        return true;
                                    },
                                    &stopped)
                  .size(),
              21600u);
    EXPECT_FALSE(stopped);
    // The callback is called after each 8192 readings and not at the end: the next multiple,
    // 24576, lies beyond the 21,600 readings.
    EXPECT_EQ(heard, (std::vector<qsizetype>{8192, 16384}));
    const auto points = TMesswert::readPoints("01.03.2024 06:00:00", "01.03.2024 12:00:00", 3, 7,
                                              [](qsizetype) { return false; }, &stopped);
    EXPECT_TRUE(stopped);
    ASSERT_EQ(points.size(), 8192u);
    // One reading a second from 06:00:00: the 8192nd comes 8191 seconds later, which is 2 h 16 min
    // 31 s.
    EXPECT_EQ(points.back().timeMs, utc(2024, 3, 1, 8, 16, 31).toMSecsSinceEpoch());
    EXPECT_EQ(TMesswert::getlisteXY("01.03.2024 06:00:00", "01.03.2024 12:00:00", 3, 7,
                                    [](qsizetype) { return false; }, &stopped)
                  .size(),
              8192);
    EXPECT_TRUE(stopped);

    // An old row that the stopped save below must leave in place.
    exec("INSERT INTO ST_15000 (ST_15001_MID, ST_15002_EVALUATION, ST_15003_RID) VALUES (7, 1, 0)");
    TMesswerteBerechList list;
    // More than 8192 rows, so that the save reaches its callback before it is done.
    for (int i = 0; i < 9000; ++i) {
        auto r = std::make_unique<TMesswerteBerech>();
        r->mST_15001_MID = "7";
        r->mST_15002_EVALUATION = "2";
        r->mST_15003_RID = QString::number(i);
        list.push_back(std::move(r));
    }
    heard.clear();
    EXPECT_FALSE(TMesswerteBerech().save_Messdaten(list, "7", [&](qsizetype n) {
        heard.push_back(n);
        return false;
    }));
    EXPECT_EQ(heard, std::vector<qsizetype>{8192});
    EXPECT_EQ(rows("SELECT ST_15002_EVALUATION FROM ST_15000 WHERE ST_15001_MID = 7"), QStringList{"1"});
    // Stopping is the user's choice and no error, so no message may appear.
    EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.lastText().toStdString();
}

} // namespace
