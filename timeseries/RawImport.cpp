#include "timeseries/RawImport.h"

#include "core/NDM.h"
#include "core/WriteScope.h"
#include "timeseries/ImpDescData.h"
#include "timeseries/ImportErrors.h"
#include "timeseries/ImportRecords.h"
#include "timeseries/ReadingValues.h"
#include "timeseries/WMyROW_Set.h"
#include "timeseries/WMyZeile_ROW.h"

#include <QDateTime>
#include <algorithm>
#include <climits>
#include <cmath>
#include <optional>

namespace rv = kelpo::readings;

namespace {

constexpr qsizetype kMaxLine = 1024 * 1024;

const QString kCorrupted = QStringLiteral("Corrupted Data File ?");

// A failure whose message is shown as it stands (not under kCorrupted).
class Refusal : public EmyImportError {
public:
    using EmyImportError::EmyImportError;
};

[[noreturn]] void badCell(int line, int column, const QString& text, const char* what)
{
    throw EmyFilefehler(QStringLiteral("Line %1, column %2: \"%3\" is not %4.")
                            .arg(line)
                            .arg(column)
                            .arg(text, QLatin1String(what)));
}

} // namespace

// ---- reading the file ---------------------------------------------------------

void TRawImport::readLines(const QByteArray& content)
{
    const QString text = rv::decodeRawText(content);
    lines_.clear();
    const qsizetype n = text.size();
    qsizetype start = 0;
    while (start < n) {
        qsizetype end = start;
        while (end < n && text[end] != QLatin1Char('\r') && text[end] != QLatin1Char('\n'))
            ++end;
        if (end - start > kMaxLine)
            throw EmyFilefehler(QStringLiteral("Line %1 is longer than 1 MiB.").arg(lines_.size() + 1));
        lines_.append(text.mid(start, end - start));
        if (end < n && text[end] == QLatin1Char('\r') && end + 1 < n && text[end + 1] == QLatin1Char('\n'))
            ++end;
        start = end + 1;
    }
}

void TRawImport::checkMask()
{
    if (!TImportMask::wholeNumber(mask_.capFind))
        throw EmyMASKfehler(QStringLiteral("CAPFIND of the import mask is not a whole number: \"%1\".")
                                .arg(mask_.capFind));
    const auto end = TImportMask::wholeNumber(mask_.valueEnd);
    if (!end)
        throw EmyMASKfehler(QStringLiteral("VALUEEND of the import mask is not a whole number: \"%1\".")
                                .arg(mask_.valueEnd));
    valueEnd_ = *end;
    // Without a first value column no line can be stored.
    if (mask_.valueStart.isEmpty())
        throw EmyMASKfehler(QStringLiteral("LOST VALUESTART in MASKfile"));
    const auto start = TImportMask::column(mask_.valueStart);
    if (!start || *start < 1)
        throw EmyMASKfehler(QStringLiteral("ERROR VALUESTART in MASKfile") + mask_.valueStart);
}

bool TRawImport::findCaption(int& index, QString& line) const
{
    switch (*TImportMask::wholeNumber(mask_.capFind)) {
    case 0:
        if (!mask_.capSearch.isEmpty())
            for (int i = 0; i < lines_.size(); ++i)
                if (lines_[i].contains(mask_.capSearch)) {
                    index = i;
                    line = lines_[i];
                    return true;
                }
        throw EmyFilefehler(QStringLiteral("Capture not found !"));
    case 1: {
        const auto row = TImportMask::wholeNumber(mask_.capRow);
        if (!row)
            throw EmyMASKfehler(QStringLiteral("CAPROW of the import mask is not a whole number: \"%1\".")
                                    .arg(mask_.capRow));
        if (*row < 0 || *row >= lines_.size())
            return false;
        index = *row;
        line = lines_[index];
        return true;
    }
    case 3:
        for (int i = 0; i + 1 < lines_.size(); ++i)
            if (rv::trimmed(lines_[i]).isEmpty()) {
                index = i + 1;
                line = lines_[index];
                return true;
            }
        return false;
    case 4:
        index = -1;
        line = mask_.capSearch;
        return true;
    default:
        return false;
    }
}

bool TRawImport::endsData(int fileIndex) const
{
    if (fileIndex >= lines_.size())
        return true;
    const QString& line = lines_[fileIndex];
    if (mask_.endFind && line.contains(mask_.endSearch))
        return true;
    return rv::trimmed(line).size() <= 1;
}

QStringList TRawImport::head() const
{
    return capLine_ > 0 ? lines_.mid(0, capLine_) : QStringList();
}

QStringList TRawImport::dataFields(int i) const
{
    const int fileIndex = firstData_ + i;
    QString line = rv::trimmedExcept(lines_[fileIndex], delimiter_).toString();
    if (mask_.dataArt == 81) {
        try {
            line = convertCpcLine(line, strdt_);
        } catch (const EmyFilefehler& e) {
            throw EmyFilefehler(QStringLiteral("Line %1: %2").arg(fileIndex + 1).arg(e.message()));
        }
    }
    if (setDate_)
        line = strdt_ + delimiter_ + line;
    QStringList fields;
    TWMyZeile_ROW::split(line, delimiter_, fields);
    if (mask_.dataArt == 81 && !mask_.nullTyp.isEmpty())
        for (QString& f : fields)
            if (f.contains(mask_.nullTyp))
                f = QStringLiteral("NULL");
    return fields;
}

QString TRawImport::convertCpcLine(const QString& line, const QString& sampleDate)
{
    qsizetype b = 0;
    while (b < line.size() && line[b] == QLatin1Char(' '))
        ++b;
    const QString s = line.mid(b);
    const qsizetype p = s.indexOf(QLatin1Char('+'));
    const QString number = p < 0 ? s : s.left(p + 3);
    auto fail = [&] { throw EmyFilefehler(QStringLiteral("error NFA Date ") + number + line); };
    if (p < 2)
        fail();
    const QString mantissa = s.left(p - 1);
    const QString exponent = s.mid(p + 1, 2);
    const QString rest = s.mid(p + 4, 20);
    double m = 0;
    qlonglong e = 0;
    if (rv::parseNumber(mantissa, m) != rv::Parsed::Value)
        throw EmyFilefehler(QStringLiteral("teiltag ") + mantissa + QStringLiteral(" <> ") + line);
    if (exponent.size() != 2 || rv::parseInt(exponent, e) != rv::Parsed::Value)
        fail();
    qlonglong year = 0;
    if (rv::parseInt(sampleDate.mid(6, 4), year) != rv::Parsed::Value || year < 1 || year > 9999)
        fail();
    const double v = m * std::pow(10.0, double(e));
    // Day 1.0 is 1 January 00:00; the fraction is the time of day.
    const double day = std::floor(v);
    if (!(day >= 1 && day <= 366))
        fail();
    qint64 ms = std::llround((v - day) * 86400000.0);
    if (ms >= 86400000)
        ms = 86399999;
    const QDate date = QDate(int(year), 1, 1).addDays(qint64(day) - 1);
    const QTime time = QTime::fromMSecsSinceStartOfDay(int(ms));
    return date.toString(QStringLiteral("dd.MM.yyyy")) + QLatin1Char('\t') +
           time.toString(QStringLiteral("HH:mm:ss.zzz")) + QLatin1Char('\t') + rest;
}

void TRawImport::lookUpUnits()
{
    DimLookup.DIM_DIM = mask_.capSizeDim;
    if (!DimLookup.getDIMFromDIMDB())
        throw Refusal(QStringLiteral("Error Dimens OB ") + mask_.capSizeDim);
    sizeUnit_ = DimLookup.DIM_CODE;
    valueUnit_ = sizeUnit_;
    if (mask_.valueDim == QLatin1String("1")) {
        DimLookup.DIM_DIM = mask_.valueDimCap;
        if (DimLookup.getDIMFromDIMDB())
            valueUnit_ = DimLookup.DIM_CODE;
        else
            notices_ << QStringLiteral("Error Dimens OB ") + mask_.valueDimCap;
    } else {
        valueUnit_ = maskCode_ == QLatin1String("1") ? QStringLiteral("511") : QString();
    }
}

int TRawImport::open(const TImpDescData& d, const QByteArray& content)
{
    *this = TRawImport();
    mid_ = d.ST_11001_MID;
    sid_ = d.ST_11003_SID;
    imid_ = d.ST_11002_IMID;
    claimed_ = d.IMIDClaimed;
    maskCode_ = d.ST_11020_MAskCodeSET();
    setDate_ = d.SAMPDATE_INS;
    strdt_ = d.SAMPLEDATE;
    try {
        readLines(content);
        mask_ = TImportMask::read(d.ST_11050_MAsk_XML);
        dateOrder_ = mask_.dateOrder;
        checkMask();
        if (d.DELIMITER.isEmpty())
            throw EmyFilefehler(QStringLiteral("The import description names no column delimiter."));
        delimiter_ = d.DELIMITER.at(0);

        int index = -1;
        QString capLine;
        if (findCaption(index, capLine)) {
            capLine_ = index;
            firstData_ = index + 1;
            // A file of two columns gets the sampling date as a first column.
            if (capLine.count(delimiter_) == 1)
                setDate_ = true;
            const QString stored = setDate_ ? QStringLiteral("Date") + delimiter_ + capLine : capLine;
            const QString shown = setDate_ ? strdt_ + delimiter_ + capLine : capLine;
            TWMyZeile_ROW::split(stored, delimiter_, captions_);
            TWMyZeile_ROW::split(shown, delimiter_, previewCaptions_);
            while (!endsData(firstData_ + dataCount_))
                ++dataCount_;
            // A CPC line that cannot be read spoils the file before anything is shown.
            if (mask_.dataArt == 81)
                for (int i = 0; i < dataCount_; ++i)
                    dataFields(i);
            const QString first = dataCount_ > 0 ? dataFields(0).value(0) : QString();
            if (TWMyStr_SQL::IsITString(first)) {
                result_ = Success;
                message_ = QStringLiteral("set caption successful");
            } else {
                result_ = WrongFormat;
                message_ = QStringLiteral("wrong standard file format !");
            }
        } else {
            notices_ << QStringLiteral("end find Caption");
            result_ = NoCaption;
            message_ = QStringLiteral("Capture blank row not for Data start found !");
        }

        lookUpUnits();
        if (valueEndTooSmall())
            notices_ << QStringLiteral("Is this the right mask ? Please controll the Data !  ") +
                            QString::number(valueEnd_);
    } catch (const Refusal& e) {
        result_ = Failed;
        message_ = e.message();
    } catch (const EmyDBfehler& e) {
        result_ = Failed;
        message_ = e.message();
    } catch (const EmyImportError& e) {
        result_ = Failed;
        message_ = kCorrupted + QLatin1Char('\n') + e.message();
    } catch (const std::exception& e) {
        result_ = Failed;
        message_ = kCorrupted + QLatin1Char('\n') + QString::fromLocal8Bit(e.what());
    }
    return result_;
}

// ---- storing the readings -----------------------------------------------------

bool TRawImport::load(const Progress& progress)
{
    if (result_ != Success && result_ != WrongFormat)
        throw EmyFilefehler(result_ == NoCaption ? message_ : QStringLiteral("The file was not read."));
    const int first = *TImportMask::column(mask_.valueStart);
    const int last = std::min(valueEnd_, int(captions_.size()));
    if (captions_.size() < first)
        throw EmyFilefehler(QStringLiteral("The caption row has %1 columns, fewer than the first value column %2: "
                                           "wrong delimiter or mask ?")
                                .arg(captions_.size())
                                .arg(first));

    // What every reading of a column shares.
    QVariantList captionValues, sizeValues;
    for (int c = first; c <= last; ++c) {
        const QString caption = captions_[c - 1];
        captionValues << kelpo::sqlTextValue(caption);
        double size = 0;
        if (mask_.sizesFromCaptions()) {
            TWMyROW_Set sizeOf;
            sizeOf.setP_size(caption);
            if (rv::parseNumber(sizeOf.P_size(), size) != rv::Parsed::Value)
                throw EmyFilefehler(QStringLiteral("Column %1: the caption \"%2\" gives no particle size.")
                                        .arg(c)
                                        .arg(caption));
        }
        sizeValues << QVariant(size);
    }

    const QString deletePrefix = QStringLiteral("OB 11102 Error delete :") + mid_ + QStringLiteral(" -") + imid_ +
                                 QStringLiteral(" - ");
    kelpo::WriteScope scope(NDM->IBDb1);
    qlonglong mid = 0, imid = 0;
    try {
        mid = rv::intValue(mid_).toLongLong();
        const QVariant sid = rv::intValue(sid_);
        if (rv::intValue(mid_).isNull() || sid.isNull())
            throw kelpo::ValueError(QStringLiteral("the description has no series or sample id"));
        imid = TImpDescData::settleImportId(scope.transaction(), mid, sid.toLongLong(), claimed_ ? imid_ : QString());
        fb::Statement& del =
            scope.statement(QStringLiteral("DELETE FROM ST_11100 WHERE ST_11101_MID = ? AND ST_11102_IMID = ?"));
        del.setParam(0, mid);
        del.setParam(1, imid);
        del.execute();
    } catch (const fb::Error& e) {
        throw EmyDBfehler(deletePrefix + e.message());
    } catch (const kelpo::ValueError& e) {
        throw EmyDBfehler(deletePrefix + e.message());
    }

    fb::Statement& ins = scope.statement(QStringLiteral(
        "INSERT INTO ST_11100 (ST_11101_MID, ST_11102_IMID, ST_11103_RSID, ST_11104_ISID, ST_11105_MARKER, "
        "ST_11115_DATE, ST_11116_TIME, ST_11120_PCLASS, ST_11130_CAPTION, ST_11131_CAPGROUP, ST_11140_P_SIZE, "
        "ST_11141_P_SIZE_UNIT, ST_11150_VALUE, ST_11151_VALUE_UNIT, ST_11161_DN_FACTOR) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    // Ids that fit go in as the columns' own integer type.
    const auto asInt = [](qlonglong v) { return v >= INT_MIN && v <= INT_MAX ? QVariant(int(v)) : QVariant(v); };
    try {
        ins.setParam(0, asInt(mid));
        ins.setParam(1, asInt(imid));
        ins.setParam(7, 0);
        ins.setParam(11, rv::intValue(sizeUnit_));
        ins.setParam(13, rv::intValue(valueUnit_));
    } catch (const fb::Error& e) {
        throw EmyDBfehler(QStringLiteral("OB 11101 Error store value :") + e.message());
    } catch (const kelpo::ValueError& e) {
        throw EmyDBfehler(QStringLiteral("OB 11101 Error store value :") + e.message());
    }

    // The reading row keeps what a line does not set.
    TWMyROW_Set row;
    qlonglong isid = 0;
    QDate date;
    QTime time;
    const auto ridColumn = mask_.rid.isEmpty() ? std::nullopt : TImportMask::column(mask_.rid);
    const auto dateColumn = TImportMask::column(mask_.date);
    const auto timeColumn = TImportMask::column(mask_.time);
    const bool twoColumns = mask_.dateTimeSep == QLatin1String("1");
    const bool oneColumn = mask_.dateTimeSep == QLatin1String("2");
    const bool nullMarker = mask_.dataArt == 81 && !mask_.nullTyp.isEmpty();

    auto field = [](const QStringList& fields, const std::optional<int>& col) -> const QString* {
        return col && *col >= 1 && *col <= fields.size() ? &fields[*col - 1] : nullptr;
    };
    auto takeDate = [&](int line, int col) {
        switch (rv::parseDate(row.date, date)) {
        case rv::Parsed::Bad:
            badCell(line, col, row.date, "a date");
        case rv::Parsed::Null:
            date = QDate();
            break;
        case rv::Parsed::Value:
            break;
        }
    };
    auto takeTime = [&](int line, int col) {
        switch (rv::parseTime(row.time, time)) {
        case rv::Parsed::Bad:
            badCell(line, col, row.time, "a time");
        case rv::Parsed::Null:
            time = QTime();
            break;
        case rv::Parsed::Value:
            break;
        }
    };

    const int total = dataCount_;
    if (progress && !progress(0, total))
        return false;
    for (int i = 0; i < total; ++i) {
        const int line = fileLineOfData(i);
        const QStringList fields = dataFields(i);

        if (ridColumn) {
            if (const QString* f = field(fields, ridColumn)) {
                if (rv::parseInt(*f, isid) != rv::Parsed::Value)
                    badCell(line, *ridColumn, *f, "a series id");
            }
        }
        int dateCol = dateColumn.value_or(0);
        if (twoColumns) {
            if (mask_.date.isEmpty()) {
                row.date = QStringLiteral("01.01.1900");
                takeDate(line, 0);
            } else if (const QString* f = field(fields, dateColumn)) {
                row.date = *f;
                row.SetGDate(dateOrder_);
                takeDate(line, *dateColumn);
            }
            if (mask_.time.isEmpty()) {
                row.time = QStringLiteral("12.00.00");
                takeTime(line, 0);
            } else if (const QString* f = field(fields, timeColumn)) {
                row.time = *f;
                takeTime(line, *timeColumn);
            }
        } else if (oneColumn) {
            if (mask_.date.isEmpty()) {
                row.date = QStringLiteral("01.01.1900");
                takeDate(line, 0);
            } else if (const QString* f = field(fields, dateColumn)) {
                row.date = *f;
                row.SeperateDateTotime(mask_.dateTimeSepSep);
                row.SetGDate(dateOrder_);
                takeDate(line, *dateColumn);
                takeTime(line, *dateColumn);
            }
        }
        QVariant stamp;
        // The device's wall-clock time: no zone, so no daylight-saving gap moves it.
        if (date.isValid())
            stamp = QDateTime(date, time.isValid() ? time : QTime(0, 0), Qt::UTC);
        else if (time.isValid())
            badCell(line, dateCol, row.date, "a date");

        try {
            ins.setParam(3, asInt(isid));
            ins.setParam(5, date.isValid() ? QVariant(date) : QVariant());
            ins.setParam(6, stamp);
        } catch (const fb::Error& e) {
            throw EmyDBfehler(QStringLiteral("Line %1: OB 11101 Error store value :").arg(line) + e.message());
        }
        for (int c = first; c <= last; ++c) {
            if (c > fields.size())
                throw EmyFilefehler(QStringLiteral("Line %1 has no column %2.").arg(line).arg(c));
            const QString& text = fields[c - 1];
            double value = 0;
            QVariant bound;
            if (nullMarker && text.contains(mask_.nullTyp)) {
                bound = QVariant();
            } else {
                switch (rv::parseNumber(text, value)) {
                case rv::Parsed::Bad:
                    badCell(line, c, text, "a number");
                case rv::Parsed::Null:
                    break;
                case rv::Parsed::Value:
                    bound = QVariant(value);
                    break;
                }
            }
            try {
                ins.setParam(2, ++row.GRSID);
                ins.setParam(8, captionValues[c - first]);
                ins.setParam(10, sizeValues[c - first]);
                ins.setParam(12, bound);
                ins.execute();
            } catch (const fb::Error& e) {
                throw EmyDBfehler(QStringLiteral("Line %1, column %2: OB 11101 Error store value :").arg(line).arg(c) +
                                  text + QStringLiteral(" <>") + e.message());
            }
        }
        if (progress && !progress(i + 1, total))
            return false;
    }
    try {
        scope.commit();
    } catch (const fb::Error& e) {
        throw EmyDBfehler(QStringLiteral("OB 11101 Error store value :") + e.message());
    }
    loaded_ = true;
    loadCount_ = row.GRSID;
    importId_ = QString::number(imid);
    imid_ = importId_;
    claimed_ = true;
    return true;
}
