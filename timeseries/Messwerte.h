#pragma once
// The imported readings of a series as the timeline reads them (ST_11100),
// the statistics of one window of them, and the evaluation rows that the R
// evaluation script reads (ST_15000).
//
// Texts hold storage forms: numbers with ".", dates dd.MM.yyyy, date-times
// dd.MM.yyyy HH:mm:ss (with ".zzz" when a reading has milliseconds). What
// the timeline shows is made from them with its own separators
// (timeseries/MeasureStatistics.h).
//
// Windows of readings. A window's bounds are date-time texts. When both carry
// a date, readings are selected by their full timestamp between them, so a
// night shift from 22:00 to 06:30 crosses midnight; readings of an import
// without a date column (stored on 01.01.1900) are compared by their time of
// day. Without dates on both bounds every reading is compared by its time of
// day. A time-of-day window whose stop lies before its start wraps past
// midnight: first the readings from the start on, then those up to the stop.
#include "platform/LargeArray.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDate>
#include <QDateTime>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <memory>
#include <vector>

class TMesswert;
class TMesswerteBerech;
using TMesswerteBerechList = std::vector<std::unique_ptr<TMesswerteBerech>>;

// The day on which readings of an import without date column are stored.
inline QDate noDateDay() { return QDate(1900, 1, 1); }

// One reading: the time (wall clock, milliseconds since the epoch read as
// UTC) and the value; hasValue false for a reading without one. channel is
// the position of its column's caption among the channels read (-1: none).
struct TReadingPoint {
    qint64 timeMs = 0;
    double value = 0.0;
    bool hasValue = false;
    qint32 channel = -1;
};

// The channel captions of a read, kept once in the order first met. A file
// has a few channels and runs of one: the last one found is tried first.
struct TChannelCaptions {
    std::vector<QByteArray> captions;
    qint32 last = -1;

    qint32 indexOf(QByteArrayView bytes)
    {
        if (last >= 0 && captions[std::size_t(last)] == bytes)
            return last;
        for (std::size_t i = 0; i < captions.size(); ++i)
            if (captions[i] == bytes)
                return last = qint32(i);
        captions.emplace_back(bytes.data(), bytes.size());
        return last = qint32(captions.size() - 1);
    }
};

// Readings of a long read as time and value, in the order read.
using TReadingPoints = kelpo::LargeArray<TReadingPoint>;

// Takes the readings of a read one by one as they are fetched.
class TReadingSink {
public:
    virtual ~TReadingSink() = default;
    virtual void add(const TReadingPoint& p) = 0;
};

// Called every few thousand rows of a long read with the count read so far
// (the caller keeps its window painting there); false stops the read.
using TReadProgress = std::function<bool(qsizetype rowsRead)>;

class TReadingRows;

class TMesswert {
public:
    QString mST_11103_RSID;
    QString mST_11104_ISID;
    QString mST_11115_DATE;
    QString mST_11116_TIME;
    QString mST_11120_PCLASS;
    QString mST_11130_CAPTION;
    QString mST_11131_CAPGROUP;
    QString mST_11140_P_SIZE;
    QString mST_11141_P_SIZE_UNIT;
    QString mST_11150_VALUE;     // empty when the reading has no value
    QString mST_11151_VALUE_UNIT;
    QString mST_11061_DN_FACTOR; // column ST_11161_DN_FACTOR

    // The readings of series mid and sample sid (0: the import with the
    // lowest import id of the series) inside the window, in time order, as
    // typed arrays read straight from the fetch buffer. A database error (or
    // a bound that is no date-time) shows the database-error box and gives
    // what was read so far; so does a read that `progress` stops, which
    // sets *stopped.
    static TReadingRows getlisteXY(const QString& timestart, const QString& timestop, int sid, int mid,
                                   const TReadProgress& progress = {}, bool* stopped = nullptr);
    // The same readings as time and value only, for charts of many readings:
    // read straight from the fetch buffer, no text or variant per value.
    // `channels` receives the captions the channel positions refer to.
    static TReadingPoints readPoints(const QString& timestart, const QString& timestop, int sid, int mid,
                                     const TReadProgress& progress = {}, bool* stopped = nullptr,
                                     QStringList* channels = nullptr);
    // The same readings handed to `sink` as they are fetched, kept nowhere
    // else; the number read.
    static qsizetype readPoints(const QString& timestart, const QString& timestop, int sid, int mid,
                                TReadingSink& sink, const TReadProgress& progress = {}, bool* stopped = nullptr,
                                QStringList* channels = nullptr);

    // How many readings the import those reads take holds, whatever the
    // window, and its first and last reading's time; a database error shows
    // its box and gives none.
    struct Stored {
        qint64 count = 0;
        QDateTime first;
        QDateTime last;
    };
    static Stored storedReadings(int sid, int mid);
    // The samples of the series that have an import: the others have no
    // readings to read. A database error shows its box and gives none.
    static QSet<int> samplesWithImports(int mid);
};

// The start and stop of a sample as the window of those times selects
// readings: whether a reading's time stamp lies inside, told while the
// readings are parsed (no pass over the stored rows).
class TSampleWindow {
public:
    TSampleWindow(const QDateTime& start, const QDateTime& stop);
    // The stamp of a reading as it is stored: an invalid date stores none,
    // which no window selects.
    bool contains(QDate date, QTime time) const;
    const QString& startText() const { return start_; }
    const QString& stopText() const { return stop_; }

private:
    // Inclusive bounds; a time-of-day range compares the stamp's time only.
    struct Range {
        bool timeOfDay = false;
        qint64 lo = 0, hi = 0;
        bool hiOpen = false;
    };
    QString start_, stop_;
    std::vector<Range> ranges_;
};

// Readings as typed arrays: one fixed-size record per reading, the
// captions once each. row(i) gives a reading's texts as the fields of
// TMesswert hold them.
class TReadingRows {
public:
    enum Column { RSID, ISID, Date, Time, PClass, Caption, CapGroup, PSize, PSizeUnit, Value, ValueUnit,
                  DnFactor, ColumnCount };
    struct Reading {
        qint64 timeMs = 0;        // milliseconds since the epoch, the stored wall clock read as UTC
        double pSize = 0;
        double value = 0;
        double dnFactor = 0;
        qint32 rsid = 0;
        qint32 isid = 0;
        qint32 dateDays = 0;      // days since 01.01.1970
        qint32 pClass = 0;
        qint32 capGroup = 0;
        qint32 pSizeUnit = 0;
        qint32 valueUnit = 0;
        qint32 caption = -1;      // into captions(); -1 for NULL
        quint16 nulls = 0;        // one bit per Column
    };

    qsizetype size() const { return qsizetype(readings.size()); }
    bool empty() const { return readings.empty(); }
    bool isNull(qsizetype i, Column c) const { return readings[std::size_t(i)].nulls & (1u << c); }
    TMesswert row(qsizetype i) const;

    kelpo::LargeArray<Reading> readings;
    QStringList captions;
};

// The statistics of one window, as display texts.
class TWerte {
public:
    QString Activity;
    QString Sample_Link;
    QString Start;
    QString Stop;
    QString ArithmeticMean;
    QString Min;
    QString Max;
    QString Median;
    QString StandardDevation;
    QString Percentile5;
    QString Percentile95;
    QStringList Werte;   // value texts with decimal ","
    // The results' decimal separator: every result has three decimals and no
    // thousands separators, in the grid and the value list alike.
    QChar decimal = QLatin1Char(',');
    static constexpr int kDecimals = 3;

    // Computes the seven results from the value texts (decimal ","). A text
    // that is no number raises ValueError and leaves the results as they
    // were. No value: every result empty; one value: the standard deviation
    // empty. The list's order is not kept.
    void Berechne(const QStringList& werte);
    // The same from the numbers themselves (reordered).
    void Berechne(std::vector<double>& values);
};

// Orders two value texts (decimal ",") by their numbers: -1, 0 or 1.
int CompareValuesNumerically(const QStringList& list, int a, int b);

// One sample link's part of an evaluation: the readings of series mid and
// sample sid in the window, read as getlisteXY reads them, and the sample
// point's ids that each of its rows carries.
struct TEvaluationLink {
    QString timestart;
    QString timestop;
    int sid = 0;
    int mid = 0;
    int aidLinkRid = 0;
    int aid = 0;
};

// Hears of an evaluation copy: the link being copied (from 0; -1 before
// the series' previous rows are removed) and the rows copied so far; false
// stops the copy.
using TCopyProgress = std::function<bool(int link, qsizetype copied)>;

// One evaluation row, the fields as texts in the column order of ST_15000.
class TMesswerteBerech {
public:
    QString mST_15001_MID;
    QString mST_15002_EVALUATION;
    QString mST_15003_RID;
    QString mST_15005_AID_LINK_RID;
    QString mST_15006_AID;
    QString mST_15009_DATE;
    QString mST_15010_TIME;
    QString mST_15020_PCLASS;
    QString mST_15030_CAPTION;
    QString mST_15031_CAPGROUP;
    QString mST_15040_P_SIZE;
    QString mST_15041_P_SIZE_UNIT;
    QString mST_15050_VALUE;
    QString mST_15051_VALUE_UNIT;
    QString mST_15061_DN_FACTOR;

    // The number of rows series mid has in ST_15000; 0 after a database error.
    int anzahl_Auswertungen(const QString& mid) const;
    // Replaces every row of series mid by the list, in list order, in one
    // transaction with one prepared insert. After a failure (database-error
    // box) the rows the series had stay; false then. `progress` hears of
    // every few thousand rows stored; when it answers false nothing is
    // stored (no box) and the result is false.
    bool save_Messdaten(const TMesswerteBerechList& liste_Messdaten, const QString& mid,
                        const std::function<bool(qsizetype stored)>& progress = {}) const;
    // Replaces every row of series mid by the readings of `links`, link by
    // link in time order, as evaluation `evaluation` with row ids running
    // from 0: the rows save_Messdaten stores for the same readings. The
    // engine copies them, a statement per `chunk` readings or so (a chunk
    // ends between two time stamps), all in one transaction; the program
    // holds no reading. The number of rows stored; -1 when nothing changed:
    // after a failure (database-error box) or when `progress` stopped it
    // (no box).
    qsizetype copy_Messdaten(const std::vector<TEvaluationLink>& links, const QString& mid, int evaluation,
                             const TCopyProgress& progress = {}, int chunk = kCopyChunk) const;
    // Readings per copy statement: a few tenths of a second, so that the
    // progress moves and Cancel is heard.
    static constexpr int kCopyChunk = 50000;
};
