/*
 * Selects the stored readings of a time window and hands them on as compact rows, points or copied
 * evaluation rows; it also turns values into statistics texts. The two texts of a window pass
 * through parseBound and windowRanges, whose ranges serve the queries of readWindow, the in-memory
 * test of TSampleWindow and the server-side copy, so that these follow the same rules. The reads
 * share the statement NDM->IBSQL1 under guardedDb and must not nest. The writes to ST_15000 run in
 * a WriteScope, which replaces the former rows as a whole or rolls back.
 */
#include "timeseries/Messwerte.h"

#include "core/BulkWriteMark.h"
#include "core/DbErrors.h"
#include "core/NDM.h"
#include "core/RowValues.h"
#include "core/SeriesClaim.h"
#include "core/ValueError.h"
#include "core/WMyStr_SQL.h"
#include "core/WriteScope.h"
#include "platform/FbError.h"
#include "timeseries/MeasureStatistics.h"

#include <QLocale>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

namespace {

// One bound of a window.
struct Bound {
    bool valid = false;    // false for an empty text: the window selects nothing
    bool hasDate = false;
    QDateTime dateTime;    // when hasDate
    QTime timeOfDay;
};

// The first blank-separated word decides: with a dot, slash or hyphen in it the text is read as a
// time stamp, otherwise as a time of day. "22:00" sets only timeOfDay, while "01.02.2024 22:00"
// sets the date as well.
Bound parseBound(const QString& text)
{
    Bound b;
    const QString t = text.trimmed();
    if (t.isEmpty())
        return b;
    b.valid = true;
    const QString first = t.section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty);
    if (first.contains(QLatin1Char('.')) || first.contains(QLatin1Char('/')) || first.contains(QLatin1Char('-'))) {
        b.dateTime = kelpo::sqlTimestampValue(t).toDateTime();
        b.timeOfDay = b.dateTime.time();
        // A time of day alone is stored on the zero date.
        b.hasDate = b.dateTime.date() != kelpo::rowvalues::zeroDate();
    } else {
        b.timeOfDay = kelpo::sqlTimeValue(t).toTime();
    }
    return b;
}

// One range of the window: a condition on ST_11116_TIME and its parameters.
// `resume` is the same range from past the time stamp :R on, with that as
// its only lower bound, so that the index walk starts there.
struct Range {
    // The placeholder names serve two places: readWindow binds :P0 and :P1 as statement
    // parameters, while in copyBlockSql they refer to the block's inputs of the same names and :R
    // to its local variable.
    QString condition;
    QVariantList params;   // bound to :P0, :P1, ...
    QString resume;
    // The same range in numbers: stamps (or times of day) from lo to hi in
    // milliseconds, hi itself left out when hiOpen.
    bool timeOfDay = false;
    // Milliseconds since midnight when timeOfDay is set, otherwise values of stampMsecs. The two
    // scales cannot be compared with each other, so the flag has to travel with the numbers.
    qint64 lo = 0, hi = 0;
    bool hiOpen = false;
};

// A stamp in milliseconds from a fixed day on, ordered as the stamps are.
qint64 stampMsecs(QDate d, QTime t)
{
    // Days are joined without a gap: 00:00 of the next day is exactly one more than 23:59:59.999.
    return d.toJulianDay() * 86400000LL + t.msecsSinceStartOfDay();
}

QDateTime onDay(QDate d, QTime t)
{
    // In UTC no time of day is skipped or repeated by a clock change, so the stored wall-clock
    // times pass through unchanged and a day has 24 hours.
    return QDateTime(d, t, Qt::UTC);
}

// The ranges of the window, in the order their readings follow each other.
std::vector<Range> windowRanges(const Bound& a, const Bound& b)
{
    // Two dated bounds give ranges on noDateDay() first and the dated range last. If either bound
    // lacks a date, the other's date is ignored and the window applies to the time of day on
    // whatever date. Reversed dated bounds give no range at all, whereas reversed times of day
    // mean a window across midnight.
    const QString time = QStringLiteral("ST_11116_TIME");
    const QString timeOfDay = QStringLiteral("cast(ST_11116_TIME as time)");
    const QString after = time + QStringLiteral(" > :R");
    std::vector<Range> out;
    const auto msecs = [](const QDateTime& dt) { return stampMsecs(dt.date(), dt.time()); };
    // For ranges that run up to midnight: the bound is 00:00 of the next day and is itself left
    // out, so the fractions of the last second still belong to the range.
    const auto halfOpen = [&](const QDateTime& from, const QDateTime& to) {
        out.push_back({time + QStringLiteral(" >= :P0 and ") + time + QStringLiteral(" < :P1"), {from, to},
                       after + QStringLiteral(" and ") + time + QStringLiteral(" < :P1"), false, msecs(from),
                       msecs(to), true});
    };
    const auto closed = [&](const QDateTime& from, const QDateTime& to) {
        out.push_back({time + QStringLiteral(" between :P0 and :P1"), {from, to},
                       after + QStringLiteral(" and ") + time + QStringLiteral(" <= :P1"), false, msecs(from),
                       msecs(to), false});
    };
    // The resume text adds to the condition instead of replacing a bound, because a stamp past :R
    // says nothing about its time of day.
    const auto ofDay = [&](const QString& condition, QVariantList params, QTime lo, QTime hi) {
        out.push_back({condition, std::move(params), condition + QStringLiteral(" and ") + after, true,
                       lo.msecsSinceStartOfDay(), hi.msecsSinceStartOfDay(), false});
    };
    const QTime endOfDay(23, 59, 59, 999);
    if (a.hasDate && b.hasDate) {
        if (a.dateTime > b.dateTime)
            return out;
        const QDate day = noDateDay();
        // From 24 hours on the window covers each time of day, so the whole day is taken. This
        // test has to come before the comparison of times: 08:00 to 08:00 on the next day would
        // otherwise shrink to the single instant 08:00.
        if (a.dateTime.secsTo(b.dateTime) >= 24 * 3600) {
            halfOpen(onDay(day, QTime(0, 0)), onDay(day.addDays(1), QTime(0, 0)));
        } else if (a.timeOfDay <= b.timeOfDay) {
            closed(onDay(day, a.timeOfDay), onDay(day, b.timeOfDay));
        } else {
            // 22:00 to 06:00 on the next day becomes 22:00 to midnight and then 00:00 to 06:00,
            // both on the same stored date. The evening part goes first because the window begins
            // with it.
            halfOpen(onDay(day, a.timeOfDay), onDay(day.addDays(1), QTime(0, 0)));
            closed(onDay(day, QTime(0, 0)), onDay(day, b.timeOfDay));
        }
        closed(a.dateTime, b.dateTime);
        return out;
    }
    if (a.timeOfDay <= b.timeOfDay) {
        ofDay(timeOfDay + QStringLiteral(" between :P0 and :P1"), {a.timeOfDay, b.timeOfDay}, a.timeOfDay,
              b.timeOfDay);
    } else {
        // The same split without dates: 22:00 to 06:00 reads the times from 22:00 on, then those
        // up to 06:00. As each range runs over all dates, the evening readings of all dates come
        // before the morning ones.
        ofDay(timeOfDay + QStringLiteral(" >= :P0"), {a.timeOfDay}, a.timeOfDay, endOfDay);
        ofDay(timeOfDay + QStringLiteral(" <= :P0"), {b.timeOfDay}, QTime(0, 0), b.timeOfDay);
    }
    return out;
}

// Rows between two progress calls, counted from the start of a read or save, so fewer than 8192
// rows finish without a call.
constexpr qsizetype kProgressEvery = 8192;

// Runs the reading of one window on the shared read statement. After each
// range's statement runs, `bind` gets it and gives the reader of its rows
// (columns resolved once), which then runs for each reading. False after a
// database error (box shown). A read that `progress` stops sets *stopped
// and keeps what was read.
template <class Bind>
bool readWindow(const QString& timestart, const QString& timestop, int sid, int mid, const QString& columns,
                Bind&& bind, const TReadProgress& progress, bool* stopped)
{
    if (stopped)
        *stopped = false;
    // This one statement serves the import lookup and then each range in turn. A progress callback
    // or sink must not call storedReadings or another function that uses IBSQL1, since that would
    // replace the query being fetched here.
    fb::Statement& st = NDM->IBSQL1;
    qsizetype read = 0;
    bool goOn = true;
    return kelpo::guardedDb(NDM->IBTransaction1, [&] {
        // A window reads a single import, the lowest ST_11002_IMID for mid, narrowed by sid unless
        // that is 0. storedReadings and copy_Messdaten choose by the same rule, so a change here
        // has to be made there too.
        QString find = QStringLiteral("Select ST_11002_IMID from ST_11000 where ST_11001_MID=:mid");
        if (sid != 0)
            find += QStringLiteral("\nand ST_11003_SID=:sid");
        find += QStringLiteral("\norder by ST_11002_IMID");
        TNDM::begin(st, find);
        st.setParam(QStringLiteral("mid"), mid);
        if (sid != 0)
            st.setParam(QStringLiteral("sid"), sid);
        st.execute();
        // No import is not an error: the read ends with no rows.
        if (!st.fetch()) {
            TNDM::finish(st);
            return;
        }
        const int imid = st.value(0).toInt();
        st.close();

        const Bound a = parseBound(timestart);
        const Bound b = parseBound(timestop);
        if (a.valid && b.valid) {
            for (const Range& r : windowRanges(a, b)) {
                if (!goOn)
                    break;
                // Sorting by time within a range, together with the order given by windowRanges,
                // fixes the order of the whole read. The column list and the condition are fixed
                // texts; the values go in as parameters.
                st.setSql(QStringLiteral("Select ") + columns +
                          QStringLiteral(" from ST_11100 where ST_11101_MID=:mid\n and ST_11102_IMID=:imid\n and ") +
                          r.condition + QStringLiteral(" order by ST_11116_TIME"));
                st.setParam(QStringLiteral("mid"), mid);
                st.setParam(QStringLiteral("imid"), imid);
                for (int i = 0; i < r.params.size(); ++i)
                    st.setParam(QStringLiteral("P%1").arg(i), r.params[i]);
                st.execute();
                // The row function is made anew for each range, because setSql has changed the
                // query its column readers were resolved on.
                auto row = bind(std::as_const(st));
                while (st.fetch()) {
                    row();
                    // read advances only when there is a progress callback, which is why
                    // readPoints keeps a count of its own. The row is handed on before the
                    // question is asked, so a stop does not drop the row just fetched.
                    if (progress && ++read % kProgressEvery == 0 && !progress(read)) {
                        // The break leaves only the fetch loop; goOn ends the loop over the
                        // ranges, and the statement is still closed and finished in the normal
                        // way.
                        goOn = false;
                        if (stopped)
                            *stopped = true;
                        break;
                    }
                }
                st.close();
            }
        }
        TNDM::finish(st);
    });
}

QString timestampText(const QDateTime& dt)
{
    // The constructor of TSampleWindow has these texts parsed again, so milliseconds must be
    // written when there are any, or its bounds would move.
    if (dt.time().msec() != 0)
        return dt.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss.zzz"));
    return dt.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
}


// The captions of a read found by their bytes. A device has a few channels
// and each reading names one: a small open-addressed table with a cheap
// hash finds them without a string, a division or a library call per
// reading. Indexes count from 0 in the order the captions were first met.
class CaptionTable {
public:
    // The index of `key`; `added` runs for a caption met the first time.
    template <class Added>
    qint32 indexOf(std::string_view key, Added added)
    {
        const std::uint64_t h = hashOf(key);
        // Linear probing from the slot the hash points to. A negative slot means the caption is
        // new, and as at most half of the slots are in use, the search is sure to meet one.
        for (std::size_t i = h & mask();; i = (i + 1) & mask()) {
            const qint32 e = slots_[i];
            if (e < 0) {
                added();   // first, so that a failure leaves the table as it was
                const qint32 index = qint32(entries_.size());
                entries_.push_back({h, std::string(key)});
                slots_[i] = index;
                // With 64 slots the 33rd caption doubles the table to 128. Indexes already given
                // out stay valid, because they are positions in entries_ and only the slots move.
                if (entries_.size() * 2 > slots_.size())
                    rehash();
                return index;
            }
            const Entry& entry = entries_[std::size_t(e)];
            if (entry.hash == h && entry.bytes == key)
                return e;
        }
    }

private:
    struct Entry {
        std::uint64_t hash;
        std::string bytes;
    };
    static std::uint64_t hashOf(std::string_view s)
    {
        constexpr std::uint64_t k = 0xff51afd7ed558ccdULL;
        // Starting from the length keeps apart texts that differ only in trailing zero bytes,
        // since the last partial word below is filled up with zeros.
        std::uint64_t h = s.size() * 0x9e3779b97f4a7c15ULL;
        std::size_t i = 0;
        for (; i + 8 <= s.size(); i += 8) {
            std::uint64_t w;
            std::memcpy(&w, s.data() + i, 8);
            h = (h ^ w) * k;
            // Slots are taken from the low bits, but a multiplication carries differences only
            // upwards. Folding the upper half down lets the later bytes of a word take part in the
            // choice of the slot.
            h ^= h >> 32;
        }
        if (i < s.size()) {
            std::uint64_t w = 0;
            // Assembled byte by byte, so that nothing behind the end of the text is read.
            for (std::size_t b = 0; i + b < s.size(); ++b)
                w |= std::uint64_t(static_cast<unsigned char>(s[i + b])) << (8 * b);
            h = (h ^ w) * k;
            h ^= h >> 32;
        }
        return h;
    }
    std::size_t mask() const { return slots_.size() - 1; }
    void rehash()
    {
        slots_.assign(slots_.size() * 2, -1);
        // The entries are distinct and keep their hashes, so each one goes to the first free slot
        // without hashing or comparing bytes again.
        for (std::size_t e = 0; e < entries_.size(); ++e) {
            std::size_t i = entries_[e].hash & mask();
            while (slots_[i] >= 0)
                i = (i + 1) & mask();
            slots_[i] = qint32(e);
        }
    }

    std::vector<qint32> slots_ = std::vector<qint32>(64, -1);   // a power of two, at most half full
    std::vector<Entry> entries_;
};

void setResults(TWerte& w, std::vector<double>& values)
{
    const kelpo::MeasureStatistics s = kelpo::computeStatistics(values);
    // Without values the texts of an earlier calculation have to go, or they would be shown for an
    // empty window.
    if (s.count == 0) {
        w.Percentile5.clear();
        w.Percentile95.clear();
        w.ArithmeticMean.clear();
        w.Min.clear();
        w.Max.clear();
        w.Median.clear();
        w.StandardDevation.clear();
        return;
    }
    auto text = [&w](double v) { return kelpo::formatFixed(v, TWerte::kDecimals, w.decimal); };
    w.Percentile5 = text(s.percentile5);
    w.Percentile95 = text(s.percentile95);
    w.ArithmeticMean = text(s.mean);
    w.Min = text(s.min);
    w.Max = text(s.max);
    w.Median = text(s.median);
    // A single value has a NaN deviation, which formatFixed would turn into "NAN"; the field stays
    // empty instead.
    w.StandardDevation = s.count > 1 ? text(s.standardDeviation) : QString();
}

} // namespace

TSampleWindow::TSampleWindow(const QDateTime& start, const QDateTime& stop)
    : start_(timestampText(start)), stop_(timestampText(stop))
{
    // The bounds go through their texts and parseBound like those of a database window, so
    // contains() works on the same ranges. A reversed window leaves ranges_ empty, and contains()
    // is then false for any reading.
    const Bound a = parseBound(start_);
    const Bound b = parseBound(stop_);
    if (!a.valid || !b.valid)
        return;
    for (const auto& r : windowRanges(a, b))
        ranges_.push_back({r.timeOfDay, r.lo, r.hi, r.hiOpen});
}

bool TSampleWindow::contains(QDate date, QTime time) const
{
    if (!date.isValid())
        return false;
    // A missing time counts as midnight, so such a reading is inside only if 00:00 of its date is.
    const QTime t = time.isValid() ? time : QTime(0, 0);
    const qint64 stamp = stampMsecs(date, t);
    const qint64 ofDay = t.msecsSinceStartOfDay();
    for (const Range& r : ranges_) {
        // A time-of-day range ignores the date, although an invalid date has already been refused
        // above. In a half-open range up to midnight 23:59:59.999 is inside and 00:00 of the next
        // day is not.
        const qint64 x = r.timeOfDay ? ofDay : stamp;
        if (x >= r.lo && (r.hiOpen ? x < r.hi : x <= r.hi))
            return true;
    }
    return false;
}

TReadingRows TMesswert::getlisteXY(const QString& timestart, const QString& timestop, int sid, int mid,
                                   const TReadProgress& progress, bool* stopped)
{
    using R = TReadingRows;
    TReadingRows out;
    // Each caption once.
    CaptionTable captions;
    readWindow(
        timestart, timestop, sid, mid,
        QStringLiteral("ST_11103_RSID, ST_11104_ISID, ST_11115_DATE, ST_11116_TIME, ST_11120_PCLASS, "
                       "ST_11130_CAPTION, ST_11131_CAPGROUP, ST_11140_P_SIZE, ST_11141_P_SIZE_UNIT, "
                       "ST_11150_VALUE, ST_11151_VALUE_UNIT, ST_11161_DN_FACTOR"),
        [&](const fb::Statement& st) {
            // Reader i belongs to the i-th selected column, so the column list above and the order
            // of the Column enumeration have to change together.
            std::array<fb::ColumnReader, R::ColumnCount> c;
            for (int i = 0; i < R::ColumnCount; ++i)
                c[std::size_t(i)] = st.columnReader(i);
            // The readers are captured by value, because the array c is gone when readWindow calls
            // the row function.
            return [&out, &captions, &st, c] {
                R::Reading r;
                // One bit per column. The number fields below are filled for a NULL column too, so
                // a user has to look at the bit first, as has() in row() does.
                for (int i = 0; i < R::ColumnCount; ++i)
                    if (c[std::size_t(i)].isNull())
                        r.nulls |= quint16(1u << i);
                r.timeMs = c[R::Time].msecs();
                r.pSize = c[R::PSize].number();
                r.value = c[R::Value].number();
                r.dnFactor = c[R::DnFactor].number();
                r.rsid = qint32(c[R::RSID].integer());
                r.isid = qint32(c[R::ISID].integer());
                // Whole days from 1 January 1970, to which row() adds them again.
                r.dateDays = qint32(c[R::Date].msecs() / 86400000);
                r.pClass = qint32(c[R::PClass].integer());
                r.capGroup = qint32(c[R::CapGroup].integer());
                r.pSizeUnit = qint32(c[R::PSizeUnit].integer());
                r.valueUnit = qint32(c[R::ValueUnit].integer());
                if (!(r.nulls & (1u << R::Caption))) {
                    // The bytes are looked up without making a string; the text is decoded only
                    // for a caption met the first time. Appending it to out.captions in the
                    // callback keeps the list positions equal to the table's indexes.
                    const QByteArrayView bytes = c[R::Caption].textBytes();
                    r.caption = captions.indexOf(std::string_view(bytes.data(), std::size_t(bytes.size())),
                                                 [&] { out.captions << st.text(R::Caption); });
                }
                out.readings.push_back(r);
            };
        },
        progress, stopped);
    return out;
}

// Expands one compact reading into texts. A NULL column becomes an empty text, which keeps it
// apart from a stored 0. i must lie within readings, since operator[] does not check it.
TMesswert TReadingRows::row(qsizetype i) const
{
    const Reading& r = readings[std::size_t(i)];
    const auto has = [&](Column c) { return !(r.nulls & (1u << c)); };
    const auto whole = [&](Column c, qint64 v) { return has(c) ? QString::number(v) : QString(); };
    // Shortest exact digits, never an exponent: the layer's text of a number.
    const auto number = [&](Column c, double v) {
        return has(c) ? QString::number(v, 'f', QLocale::FloatingPointShortest) : QString();
    };
    TMesswert m;
    m.mST_11103_RSID = whole(RSID, r.rsid);
    m.mST_11104_ISID = whole(ISID, r.isid);
    if (has(Date)) {
        const QDate d = QDate(1970, 1, 1).addDays(r.dateDays);
        // The zero date stands for no date and gives the same empty text as NULL.
        if (d != kelpo::rowvalues::zeroDate())
            m.mST_11115_DATE = d.toString(QStringLiteral("dd.MM.yyyy"));
    }
    // Read as UTC so that no local offset is added to the stored time.
    if (has(Time))
        m.mST_11116_TIME = timestampText(QDateTime::fromMSecsSinceEpoch(r.timeMs, Qt::UTC));
    m.mST_11120_PCLASS = whole(PClass, r.pClass);
    m.mST_11130_CAPTION = r.caption >= 0 ? captions.at(r.caption) : QString();
    m.mST_11131_CAPGROUP = whole(CapGroup, r.capGroup);
    m.mST_11140_P_SIZE = number(PSize, r.pSize);
    m.mST_11141_P_SIZE_UNIT = whole(PSizeUnit, r.pSizeUnit);
    m.mST_11150_VALUE = number(Value, r.value);
    m.mST_11151_VALUE_UNIT = whole(ValueUnit, r.valueUnit);
    m.mST_11061_DN_FACTOR = number(DnFactor, r.dnFactor);
    return m;
}

namespace {

// The sink behind the overload that returns a vector, so that both overloads run through the same
// reading code.
class PointsKept : public TReadingSink {
public:
    TReadingPoints points;
    void add(const TReadingPoint& p) override { points.push_back(p); }
};

} // namespace

TReadingPoints TMesswert::readPoints(const QString& timestart, const QString& timestop, int sid, int mid,
                                     const TReadProgress& progress, bool* stopped, QStringList* channels)
{
    // The array grows with the rows read: a one-channel hour stays small.
    PointsKept kept;
    readPoints(timestart, timestop, sid, mid, kept, progress, stopped, channels);
    // points is a member of a local object, which a plain return would copy; the move hands over
    // its buffer.
    return std::move(kept.points);
}

qsizetype TMesswert::readPoints(const QString& timestart, const QString& timestop, int sid, int mid,
                                TReadingSink& sink, const TReadProgress& progress, bool* stopped,
                                QStringList* channels)
{
    // Each reading goes to the sink as soon as it is fetched, and the number passed on is
    // returned. What the sink got before a stop or an error is not taken back.
    TChannelCaptions captions;
    qsizetype read = 0;
    readWindow(timestart, timestop, sid, mid, QStringLiteral("ST_11116_TIME, ST_11150_VALUE, ST_11130_CAPTION"),
               [&](const fb::Statement& st) {
                   return [&sink, &captions, &read, time = st.columnReader(0), value = st.columnReader(1),
                           caption = st.columnReader(2)] {
                       TReadingPoint p;
                       p.timeMs = time.msecs();
                       // Tells a NULL from a measured 0; without a value p.value keeps its
                       // default.
                       p.hasValue = !value.isNull();
                       if (p.hasValue)
                           p.value = value.number();
                       if (!caption.isNull())
                           p.channel = captions.indexOf(caption.textBytes());
                       sink.add(p);
                       ++read;
                   };
               },
               progress, stopped);
    // The captions are decoded once, after the read. Trimming may make two of them look alike, but
    // they are not merged here, because that would shift the entries behind them against the
    // channel numbers in the points.
    if (channels) {
        channels->clear();
        for (const QByteArray& c : captions.captions)
            *channels << QString::fromUtf8(c).trimmed();
    }
    return read;
}

TMesswert::Stored TMesswert::storedReadings(int sid, int mid)
{
    Stored out;
    fb::Statement& st = NDM->IBSQL1;
    kelpo::guardedDb(NDM->IBTransaction1, [&] {
        // The aggregate gives one row even when nothing matches: the count is 0 and both extremes
        // are NULL, which leaves first and last invalid. That also covers a missing import, as a
        // comparison with the NULL of the subselect is true for no row.
        QString sql = QStringLiteral(
            "Select count(*), min(R.ST_11116_TIME), max(R.ST_11116_TIME) from ST_11100 R\n"
            "where R.ST_11101_MID=:mid and R.ST_11102_IMID = (Select first 1 I.ST_11002_IMID from ST_11000 I\n"
            " where I.ST_11001_MID=:mid2");
        if (sid != 0)
            sql += QStringLiteral(" and I.ST_11003_SID=:sid");
        sql += QStringLiteral(" order by I.ST_11002_IMID)");
        TNDM::begin(st, sql);
        st.setParam(QStringLiteral("mid"), mid);
        st.setParam(QStringLiteral("mid2"), mid);
        if (sid != 0)
            st.setParam(QStringLiteral("sid"), sid);
        st.execute();
        if (st.fetch()) {
            out.count = st.value(0).toLongLong();
            out.first = st.value(1).toDateTime();
            out.last = st.value(2).toDateTime();
        }
        TNDM::finish(st);
    });
    return out;
}

QSet<int> TMesswert::samplesWithImports(int mid)
{
    QSet<int> out;
    fb::Statement& st = NDM->IBSQL1;
    kelpo::guardedDb(NDM->IBTransaction1, [&] {
        TNDM::begin(st, QStringLiteral("Select distinct ST_11003_SID from ST_11000 where ST_11001_MID=:mid"));
        st.setParam(QStringLiteral("mid"), mid);
        st.execute();
        while (st.fetch())
            out.insert(st.value(0).toInt());
        TNDM::finish(st);
    });
    return out;
}

void TWerte::Berechne(const QStringList& werte)
{
    // The texts are read with the default separators, so with a decimal comma. They are all parsed
    // before a result changes; a ValueError therefore leaves the former results as they were.
    std::vector<double> values;
    values.reserve(std::size_t(werte.size()));
    for (const QString& w : werte)
        values.push_back(kelpo::parseNumber(w));
    setResults(*this, values);
}

// Works directly on the caller's array, which computeStatistics leaves in a different order.
void TWerte::Berechne(std::vector<double>& values)
{
    setResults(*this, values);
}

// a and b are positions in the list, not values. "9,5" comes before "10,5", which a comparison of
// the texts would reverse. A text that is no number raises ValueError.
int CompareValuesNumerically(const QStringList& list, int a, int b)
{
    const double x = kelpo::parseNumber(list.at(a));
    const double y = kelpo::parseNumber(list.at(b));
    return x < y ? -1 : (x > y ? 1 : 0);
}

int TMesswerteBerech::anzahl_Auswertungen(const QString& mid) const
{
    // Stays 0 when the query fails, so 0 means either no rows or a database error. Rows are
    // counted, not distinct evaluations.
    int n = 0;
    fb::Statement& st = NDM->IBSQL1;
    kelpo::guardedDb(NDM->IBTransaction1, [&] {
        TNDM::begin(st, QStringLiteral("Select count(*) from ST_15000 where ST_15001_MID=:mid"));
        st.setParam(QStringLiteral("mid"), kelpo::idValue(mid));
        st.execute();
        if (st.fetch())
            n = st.value(0).toInt();
        TNDM::finish(st);
    });
    return n;
}

bool TMesswerteBerech::save_Messdaten(const TMesswerteBerechList& liste_Messdaten, const QString& mid,
                                      const std::function<bool(qsizetype stored)>& progress) const
{
    using namespace kelpo;
    try {
        // The delete and the inserts share this scope, so a stop or an exception before commit
        // leaves the former rows in place.
        WriteScope scope(NDM->IBDb1);
        qsizetype stored = 0;
        fb::Statement& del = scope.statement(QStringLiteral("Delete from ST_15000 where ST_15001_MID=:mid"));
        del.setParam(QStringLiteral("mid"), idValue(mid));
        del.execute();
        // Evaluation rows are never read back by the series' claim.
        if (!liste_Messdaten.empty())
            SeriesClaim::noteChange(NDM->IBDb1);
        else
            SeriesClaim::noteChange(del);
        fb::Statement& ins = scope.statement(QStringLiteral(
            "Insert Into ST_15000 \n"
            "(ST_15001_MID,ST_15002_EVALUATION,ST_15003_RID,ST_15005_AID_LINK_RID,ST_15006_AID,ST_15009_DATE,"
            "ST_15010_TIME,ST_15020_PCLASS,ST_15030_CAPTION,ST_15031_CAPGROUP,ST_15040_P_SIZE,\n"
            "ST_15041_P_SIZE_UNIT,ST_15050_VALUE,ST_15051_VALUE_UNIT,ST_15061_DN_FACTOR) "
            "Values(:mid,:eva,:rid,:aid_link,:aid,:date,:time,:pclass,:captain,:capgoup,:psize,\n"
            ":psize_u,:value,:value_u,:factor)"));
        for (const auto& r : liste_Messdaten) {
            // Bound by position, so the order must follow the column list of the insert; the
            // placeholder names play no part. The first value is the row's own mST_15001_MID,
            // while the delete goes by mid: a later save for mid replaces only rows that carry
            // that id.
            const QVariant values[15] = {idValue(r->mST_15001_MID),
                                         sqlIntValue(r->mST_15002_EVALUATION),
                                         sqlIntValue(r->mST_15003_RID),
                                         sqlIntValue(r->mST_15005_AID_LINK_RID),
                                         sqlIntValue(r->mST_15006_AID),
                                         sqlDateValue(r->mST_15009_DATE),
                                         sqlTimestampValue(r->mST_15010_TIME),
                                         sqlIntValue(r->mST_15020_PCLASS),
                                         rowvalues::textOrNull(r->mST_15030_CAPTION),
                                         sqlIntValue(r->mST_15031_CAPGROUP),
                                         sqlNumberValue(r->mST_15040_P_SIZE),
                                         sqlIntValue(r->mST_15041_P_SIZE_UNIT),
                                         sqlNumberValue(r->mST_15050_VALUE),
                                         sqlIntValue(r->mST_15051_VALUE_UNIT),
                                         sqlNumberValue(r->mST_15061_DN_FACTOR)};
            for (int i = 0; i < 15; ++i)
                ins.setParam(i, values[i]);
            ins.execute();
            if (progress && ++stored % kProgressEvery == 0 && !progress(stored))
                return false;   // the scope rolls back
        }
        scope.commit();
        return true;
    } catch (const fb::Error& e) {
        showDatabaseError(e);
    } catch (const ValueError& e) {
        showDatabaseError(e.message());
    }
    return false;
}

namespace {

// The copy of one chunk of a range: the readings in time order from the
// range's start (or from past the time stamp R) into evaluation rows with
// ids from RID on, stopping at the first new time stamp once LIM rows are
// copied. Gives the rows copied, the last time stamp as exact text (for the
// next chunk's R) and whether readings are left. The values are those the
// text round trip of save_Messdaten stores: the zero date and an empty
// caption become NULL (a caption of blanks stays).
QString copyBlockSql(const Range& r, bool resume)
{
    // The nine fixed inputs come first and the range's own follow as P0 and P1; copy_Messdaten
    // binds them by position in this order. A QTime has to be declared as TIME, because it is
    // compared with the column cast to time, not with the stamp itself.
    QString head = QStringLiteral(
        "EXECUTE BLOCK (MID INTEGER = ?, IMID INTEGER = ?, EMID INTEGER = ?, EVA INTEGER = ?, LRID INTEGER = ?, "
        "AID INTEGER = ?, RID INTEGER = ?, LIM INTEGER = ?, R_TEXT VARCHAR(30) = ?");
    for (int i = 0; i < r.params.size(); ++i)
        head += QStringLiteral(", P%1 %2 = ?")
                    .arg(i)
                    .arg(r.params[i].typeId() == QMetaType::QTime ? QStringLiteral("TIME") : QStringLiteral("TIMESTAMP"));
    // With LIM 3 and the stamps 1, 2, 3, 3, 4 four rows are copied, since the second 3 equals
    // LAST_TIME; the 4 then sets MORE. Stopping between equal stamps would lose the second one, as
    // the next chunk begins with > R. The insert names no columns and depends on the column order
    // of ST_15000. The caption is tested by its length because Firebird ignores trailing blanks
    // when comparing, so blanks would equal an empty text.
    return head + QStringLiteral(
                      ")\n"
                      "RETURNS (N INTEGER, LAST_TEXT VARCHAR(30), MORE SMALLINT)\n"
                      "AS\n"
                      "DECLARE LAST_TIME TIMESTAMP;\n"
                      "DECLARE R TIMESTAMP;\n"
                      "BEGIN\n"
                      "  N = 0;\n"
                      "  MORE = 0;\n"
                      "  R = CAST(R_TEXT AS TIMESTAMP);\n"
                      "  FOR SELECT ST_11115_DATE, ST_11116_TIME, ST_11120_PCLASS, ST_11130_CAPTION, ST_11131_CAPGROUP,\n"
                      "      ST_11140_P_SIZE, ST_11141_P_SIZE_UNIT, ST_11150_VALUE, ST_11151_VALUE_UNIT, ST_11161_DN_FACTOR\n"
                      "    FROM ST_11100 WHERE ST_11101_MID = :MID AND ST_11102_IMID = :IMID AND ") +
           (resume ? r.resume : r.condition) +
           QStringLiteral("\n"
                          "    ORDER BY ST_11116_TIME AS CURSOR C\n"
                          "  DO BEGIN\n"
                          "    IF (N >= LIM) THEN\n"
                          "      IF (C.ST_11116_TIME <> LAST_TIME) THEN BEGIN\n"
                          "        MORE = 1;\n"
                          "        LEAVE;\n"
                          "      END\n"
                          "    INSERT INTO ST_15000 VALUES (:EMID, :EVA, :RID + :N, :LRID, :AID,\n"
                          "      NULLIF(C.ST_11115_DATE, DATE '1899-12-30'), C.ST_11116_TIME, C.ST_11120_PCLASS,\n"
                          "      IIF(CHAR_LENGTH(C.ST_11130_CAPTION) = 0, NULL, C.ST_11130_CAPTION), C.ST_11131_CAPGROUP,\n"
                          "      C.ST_11140_P_SIZE, C.ST_11141_P_SIZE_UNIT, C.ST_11150_VALUE, C.ST_11151_VALUE_UNIT,\n"
                          "      C.ST_11161_DN_FACTOR);\n"
                          "    N = N + 1;\n"
                          "    IF (N >= LIM) THEN\n"
                          "      LAST_TIME = C.ST_11116_TIME;\n"
                          "  END\n"
                          "  LAST_TEXT = CAST(LAST_TIME AS VARCHAR(30));\n"
                          "  SUSPEND;\n"
                          "END");
}

} // namespace

qsizetype TMesswerteBerech::copy_Messdaten(const std::vector<TEvaluationLink>& links, const QString& mid,
                                           int evaluation, const TCopyProgress& progress, int chunk) const
{
    using namespace kelpo;
    try {
        const qlonglong series = idValue(mid);
        // Before the scope, so that the mark outlives its commit or rollback.
        const BulkWriteMark mark(NDM->IBDb1, {QStringLiteral("ST_15000")});
        WriteScope scope(NDM->IBDb1);
        // Link number -1 stands for the delete step. Refusing here ends the copy before a row has
        // been touched.
        if (progress && !progress(-1, 0))
            return -1;
        fb::Statement& del = scope.statement(QStringLiteral("Delete from ST_15000 where ST_15001_MID=:mid"));
        del.setParam(QStringLiteral("mid"), series);
        del.execute();
        // Evaluation rows are never read back by the series' claim.
        SeriesClaim::noteChange(del);
        qsizetype copied = 0;
        for (int l = 0; l < int(links.size()); ++l) {
            if (progress && !progress(l, copied))
                return -1;   // the scope rolls back
            const TEvaluationLink& link = links[std::size_t(l)];
            const Bound a = parseBound(link.timestart);
            const Bound b = parseBound(link.timestop);
            // A link with an empty bound, or one without an import further down, adds no rows and
            // does not keep the other links from being copied.
            if (!a.valid || !b.valid)
                continue;
            // The import that getlisteXY reads.
            QString find = QStringLiteral("Select first 1 ST_11002_IMID from ST_11000 where ST_11001_MID=:mid");
            if (link.sid != 0)
                find += QStringLiteral("\nand ST_11003_SID=:sid");
            find += QStringLiteral("\norder by ST_11002_IMID");
            fb::Statement& imidOf = scope.statement(find);
            imidOf.setParam(QStringLiteral("mid"), link.mid);
            if (link.sid != 0)
                imidOf.setParam(QStringLiteral("sid"), link.sid);
            imidOf.execute();
            if (!imidOf.fetch())
                continue;
            const int imid = imidOf.value(0).toInt();
            imidOf.close();
            for (const Range& r : windowRanges(a, b)) {
                // Null for the first chunk of each range, which makes the block use r.condition;
                // later chunks go on from the last copied stamp with r.resume.
                QVariant resumeAfter;
                for (;;) {
                    fb::Statement& st = scope.statement(copyBlockSql(r, !resumeAfter.isNull()));
                    // copied is the id of the chunk's first row, so the ids run from 0 without
                    // gaps over chunks, ranges and links. Even a chunk of 0 moves on: LAST_TIME is
                    // still NULL at the first row, the comparison is not true, and one group of
                    // equal stamps is copied.
                    const QVariant shared[9] = {link.mid, imid, series, evaluation, link.aidLinkRid, link.aid,
                                                qlonglong(copied), chunk, resumeAfter};
                    for (int i = 0; i < 9; ++i)
                        st.setParam(i, shared[i]);
                    for (int i = 0; i < r.params.size(); ++i)
                        st.setParam(9 + i, r.params[i]);
                    st.execute();
                    // The block runs at the fetch of its one row.
                    if (!st.fetch())
                        throw fb::Error(QStringLiteral("The evaluation copy gave no result."));
                    copied += st.value(0).toLongLong();
                    const bool more = st.value(2).toInt() != 0;
                    // Kept as text because Firebird stamps are finer than the milliseconds of a
                    // QDateTime. With a shortened R the condition > R could match rows already
                    // copied. When MORE is 1 the text is not NULL, so the next round does resume.
                    resumeAfter = st.value(1);
                    st.close();
                    if (!more)
                        break;
                    if (progress && !progress(l, copied))
                        return -1;
                }
            }
        }
        if (copied > 0)
            SeriesClaim::noteChange(NDM->IBDb1);
        // Reached with 0 copied rows as well: the former rows are then deleted with none in their
        // place, and 0 is returned as a success. A stop or an error gives -1.
        scope.commit();
        return copied;
    } catch (const fb::Error& e) {
        showDatabaseError(e);
    } catch (const ValueError& e) {
        showDatabaseError(e.message());
    }
    return -1;
}
