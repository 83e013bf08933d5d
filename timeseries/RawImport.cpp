/*
 * Turns the bytes of a raw file into reading rows of ST_11100, steered by an import mask. open()
 * resets the object, checks file and mask, finds the caption row, notes the byte offset of each
 * data line and judges the first field; it stores no reading and reports failures as result_ and
 * message_. load() must follow it: it runs store(), which decodes the noted lines again, parses
 * them cell by cell and replaces the import's readings in one transaction, and it throws on
 * failure. Both phases get their lines through dataLine(), so the trimming, the conversion and the
 * added date column are the same in preview, messages and stored rows.
 */
#include "timeseries/RawImport.h"

#include "core/BulkWriteMark.h"
#include "core/NDM.h"
#include "core/SeriesClaim.h"
#include "core/Uebersetzer.h"
#include "core/WriteScope.h"
#include "timeseries/ImpDescData.h"
#include "timeseries/ImportErrors.h"
#include "timeseries/ImportRecords.h"
#include "timeseries/Messwerte.h"
#include "timeseries/ReadingBatch.h"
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

// Counted in bytes before decoding and without the line end; a line of exactly this size still
// passes.
constexpr qsizetype kMaxLine = 1024 * 1024;

// The import's messages are numbered texts (group 90000); their English
// words stand in when the texts are not loaded.
enum Text {
    // The numbers are the keys into liste_uebersetzungen_90000. A loaded text needs the same %n
    // places as the English one below, because the callers fill them by position.
    WrongFormatText = 171,
    CaptionLineText = 172,
    MaskCaptionText = 173,
    CounterLineText = 174,
    FileRefusedText = 175,
    MaskRefusedText = 176,
    NoCaptionText = 177,
    CaptionRowRuleText = 178,
    AfterEmptyLineRuleText = 179,
    OtherCaptionRuleText = 180,
    UnreadLinesText = 181,
    KeptText = 182,
};

// An entry whose text is empty counts as not loaded and falls back to the English words.
QString text(Text n)
{
    const QString loaded = liste_uebersetzungen_90000.value(int(n)).text;
    if (!loaded.isEmpty())
        return loaded;
    switch (n) {
    case WrongFormatText:
        return QStringLiteral("The file does not have the form the import mask expects. %1 Its first data line, "
                              "line %2, begins with \"%3\", which is not a date, a time or a number. The columns "
                              "were split at the delimiter %4: %5 column(s) in the caption row, %6 in line %2. If "
                              "the file uses another delimiter, choose it with the button \"%7\" of the sample's "
                              "panel and import again. Nothing was loaded; the readings stored before stay.");
    case CaptionLineText:
        return QStringLiteral("Line %1 was taken as the caption row: \"%2\".");
    case MaskCaptionText:
        return QStringLiteral("The caption row is the import mask's own, \"%1\"; the data start at line 1.");
    case CounterLineText:
        return QStringLiteral("Line %1 is not a line of the counter export that the import mask reads: it holds "
                              "\"%2\", where such a line begins with the day of the year in exponent notation "
                              "(like 1.234567E+02). %3 The columns are split at the delimiter %4. Choose another "
                              "import mask, or another delimiter with the button \"%5\" of the sample's panel, and "
                              "import again. Nothing was loaded; the readings stored before stay.");
    case FileRefusedText:
        return QStringLiteral("The raw file cannot be imported: %1 Nothing was loaded; the readings stored before "
                              "stay.");
    case NoCaptionText:
        return QStringLiteral("The file holds no caption row where the import mask looks for it (%1), so it cannot "
                              "be loaded with this mask. Choose another import mask of the device and import again. "
                              "Nothing was loaded; the readings stored before stay.");
    case CaptionRowRuleText:
        return QStringLiteral("line %1");
    case AfterEmptyLineRuleText:
        return QStringLiteral("the line after the first empty line");
    case OtherCaptionRuleText:
        return QStringLiteral("caption rule %1");
    case UnreadLinesText:
        return QStringLiteral("The data end at line %1, which holds no values; %2 line(s) with text after it "
                              "(lines %3 to %4) were not read.");
    case KeptText:
        return QStringLiteral("Nothing was loaded; the readings stored before stay.");
    case MaskRefusedText:
        return QStringLiteral("The import mask of the sample cannot be used: %1 Nothing was loaded; the readings "
                              "stored before stay.");
    }
    // Reached only by a value outside the enumerators. The switch has no default, so a compiler
    // can point out an enumerator that has no text.
    return QString();
}

// A text from the file as a message shows it: one line, not too long.
QString quoted(const QString& s)
{
    // Counted before the ellipsis, so a cut text shows 61 characters. Tabs and other control
    // characters become spaces, which keeps the message on one line.
    constexpr qsizetype kShown = 60;
    QString t = s.size() > kShown ? s.left(kShown) + QChar(0x2026) : s;
    for (QChar& c : t)
        if (c < QLatin1Char(' '))
            c = QLatin1Char(' ');
    return t;
}

// A failure whose message is shown as it stands (not as a refused file).
class Refusal : public EmyImportError {
public:
    using EmyImportError::EmyImportError;
};

// Never returns, which is why the Bad cases that call it need no break. Text and reason go in with
// one replacement, so a "%4" inside the cell stays as it is. Column 0 stands for a value the mask
// names no column for.
[[noreturn]] void badCell(int line, int column, const QString& text, const char* what)
{
    throw EmyFilefehler(QStringLiteral("Line %1, column %2: \"%3\" is not %4.")
                            .arg(line)
                            .arg(column)
                            .arg(text, QLatin1String(what)));
}

} // namespace

// ---- reading the file ---------------------------------------------------------

QByteArrayView TRawImport::lineAt(qsizetype start) const
{
    // The result is a view into text_.bytes and holds only while those bytes stay unchanged. start
    // may equal the size, which gives an empty line, but must not lie beyond it.
    const QByteArrayView all(text_.bytes);
    qsizetype end = start;
    while (end < all.size() && all[end] != '\r' && all[end] != '\n')
        ++end;
    return all.sliced(start, end - start);
}

// Moves on by at least one byte, so the loops over the file end. After a last line without a line
// end the result lies one past the size: for "ab", CR LF, "cd" the starts are 0 and 4, then 7 with
// a size of 6. Callers therefore compare with the size before they read a line there.
qsizetype TRawImport::nextLine(qsizetype start) const
{
    const QByteArrayView all(text_.bytes);
    const qsizetype end = start + lineAt(start).size();
    return end + lineEndLength(all, end);
}

qsizetype TRawImport::lineEndLength(QByteArrayView all, qsizetype at)
{
    // Each line by its own end, so that a file joined from several sources
    // reads whole: CR, LF, CR LF, and the pairs LF CR and CR CR LF as one end
    // (an LF followed by an empty line that ends in CR reads as LF CR).
    const qsizetype left = all.size() - at;
    // No line end follows the last line; 1 still carries nextLine() past the end of the bytes.
    if (left <= 0)
        return 1;
    if (all[at] == '\n')
        return left > 1 && all[at + 1] == '\r' ? 2 : 1;
    if (left > 1 && all[at + 1] == '\n')
        return 2;
    // CR CR without an LF behind it is left as two ends, so the empty line between them survives.
    // Line numbers and the search for the first empty line depend on that.
    if (left > 2 && all[at + 1] == '\r' && all[at + 2] == '\n')
        return 3;
    return 1;
}

// Decodes anew on every call; only the offsets are kept, not the texts.
QString TRawImport::lineText(qsizetype start) const
{
    return rv::decodeRawLine(lineAt(start), text_.cp1252);
}

void TRawImport::checkLineLengths() const
{
    // dataStarts_ holds offsets as quint32, so a larger file could not be indexed without cutting
    // them off.
    if (text_.bytes.size() >= qsizetype(UINT_MAX))
        throw EmyFilefehler(QStringLiteral("The file is larger than 4 GiB."));
    int line = 0;
    for (qsizetype at = text_.begin; at < text_.bytes.size(); at = nextLine(at)) {
        ++line;
        if (lineAt(at).size() > kMaxLine)
            throw EmyFilefehler(QStringLiteral("Line %1 is longer than 1 MiB.").arg(line));
    }
}

// Later code dereferences wholeNumber(capFind) and column(valueStart) without testing them. That
// holds only because this check runs in open() before findCaption(), and because a failure here
// leaves a result_ that store() refuses.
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
    // Only the lower bound can be tested here, as the caption row is not known yet. store()
    // compares the column with the number of captions.
    const auto start = TImportMask::column(mask_.valueStart);
    if (!start || *start < 1)
        throw EmyMASKfehler(QStringLiteral("ERROR VALUESTART in MASKfile") + mask_.valueStart);
}

// On true, index is the caption's line counted from 0, start its byte offset and line its decoded
// text. On false the three are left untouched and open() reports NoCaption.
bool TRawImport::findCaption(int& index, qsizetype& start, QString& line) const
{
    const qsizetype end = text_.bytes.size();
    switch (*TImportMask::wholeNumber(mask_.capFind)) {
    // The first line that contains the search text wins. Without a search text or without a match
    // this rule throws instead of returning false, so its message can name what was looked for.
    case 0:
        if (!mask_.capSearch.isEmpty()) {
            int i = 0;
            for (qsizetype at = text_.begin; at < end; at = nextLine(at), ++i) {
                QString text = lineText(at);
                if (text.contains(mask_.capSearch)) {
                    index = i;
                    start = at;
                    line = std::move(text);
                    return true;
                }
            }
        }
        // What was looked for, and that a refused file changes nothing.
        throw Refusal(QStringLiteral("The file holds no caption row: the import mask looks for a line containing "
                                     "\"%1\". Nothing was loaded and the readings stored before stay.")
                          .arg(mask_.capSearch));
    case 1: {
        const auto row = TImportMask::wholeNumber(mask_.capRow);
        if (!row)
            throw EmyMASKfehler(QStringLiteral("CAPROW of the import mask is not a whole number: \"%1\".")
                                    .arg(mask_.capRow));
        if (*row < 0)
            return false;
        qsizetype at = text_.begin;
        for (int i = 0; i < *row && at < end; ++i)
            at = nextLine(at);
        if (at >= end)
            return false;
        index = *row;
        start = at;
        line = lineText(at);
        return true;
    }
    case 3: {
        int i = 0;
        for (qsizetype at = text_.begin; at < end; at = nextLine(at), ++i) {
            const qsizetype next = nextLine(at);
            if (next >= end)
                return false;
            if (rv::trimmed(lineText(at)).isEmpty()) {
                index = i + 1;
                start = next;
                line = lineText(next);
                return true;
            }
        }
        return false;
    }
    case 4:
        // The caption comes from the mask, so no line of the file is used up: start is the first
        // data line here, and -1 tells open() not to skip it and makes firstData_ 0.
        index = -1;
        start = text_.begin;
        line = mask_.capSearch;
        return true;
    default:
        return false;
    }
}

// The line that ends the data is not read itself. open() repeats the marker test to tell a marked
// end from a line without values, since only the latter makes it look for text further down.
bool TRawImport::endsData(const QString& line) const
{
    if (mask_.endFind && line.contains(mask_.endSearch))
        return true;
    return holdsNoValues(line);
}

bool TRawImport::holdsNoValues(const QString& line) const
{
    const QStringView trimmed = rv::trimmed(line);
    // One remaining character counts as nothing too, so a line holding a lone digit ends the data.
    if (trimmed.size() <= 1)
        return true;
    // A spreadsheet writes an empty row as delimiters only: it holds no
    // date, no time and no value, so it ends the data like an empty line.
    for (const QChar c : trimmed)
        if (c != delimiter_ && c > QLatin1Char(' '))
            return false;
    return true;
}

QStringList TRawImport::head() const
{
    QStringList lines;
    qsizetype at = text_.begin;
    for (int i = 0; i < capLine_; ++i, at = nextLine(at))
        lines << lineText(at);
    return lines;
}

// The order matters: trim, convert, then put the sampling date in front. The converter expects the
// day number at the start of the line, so the date must not be there yet.
QString TRawImport::dataLine(int i) const
{
    QString line = lineText(dataStarts_[size_t(i)]);
    // The delimiter is spared because at either end of a line it marks an empty field. Trimming a
    // leading tab would shift the fields behind it by one column.
    const QStringView trimmed = rv::trimmedExcept(line, delimiter_);
    if (trimmed.size() != line.size())
        line = trimmed.toString();
    if (mask_.dataArt == 81) {
        try {
            // When the conversion throws, the assignment has not happened, so line still holds the
            // file's own text for the message. The sample date supplies the year, which the file's
            // day number lacks.
            line = convertCpcLine(line, strdt_);
        } catch (const EmyFilefehler&) {
            // What the line holds and what the import took it for, not the converter's words.
            throw Refusal(text(CounterLineText)
                              .arg(fileLineOfData(i))
                              .arg(quoted(line), captionSentence(), delimiterName(), optionCaption()));
        }
    }
    if (setDate_)
        line = strdt_ + delimiter_ + line;
    return line;
}

QStringList TRawImport::dataFields(int i) const
{
    QStringList fields;
    // Splits with the same flag as store(), so a column number means the same field in both. The
    // null marker is replaced by "NULL" for showing; store() looks for the marker itself.
    TWMyZeile_ROW::split(dataLine(i), delimiter_, fields, true);
    if (mask_.dataArt == 81 && !mask_.nullTyp.isEmpty())
        for (QString& f : fields)
            if (f.contains(mask_.nullTyp))
                f = QStringLiteral("NULL");
    return fields;
}

// Example: "1.234567E+02" with a sample date in 2021 is day 123.4567. Day 123 is 03.05.2021 and
// 0.4567 of a day is 39458880 ms, or 10:57:38.880. The result is date, time and the rest of the
// line, joined by tabs.
QString TRawImport::convertCpcLine(const QString& line, const QString& sampleDate)
{
    qsizetype b = 0;
    while (b < line.size() && line[b] == QLatin1Char(' '))
        ++b;
    const QString s = line.mid(b);
    const qsizetype p = s.indexOf(QLatin1Char('+'));
    const QString number = p < 0 ? s : s.left(p + 3);
    auto fail = [&] { throw EmyFilefehler(QStringLiteral("error NFA Date ") + number + line); };
    // At least one digit and the exponent letter must stand before the "+". In "1.234567E+02" p is
    // 9, so the mantissa is the first 8 characters and the exponent the two behind the sign.
    if (p < 2)
        fail();
    const QString mantissa = s.left(p - 1);
    const QString exponent = s.mid(p + 1, 2);
    // Skips the one character after the exponent and keeps at most 20 characters of what follows.
    const QString rest = s.mid(p + 4, 20);
    double m = 0;
    qlonglong e = 0;
    if (rv::parseNumber(mantissa, m) != rv::Parsed::Value)
        throw EmyFilefehler(QStringLiteral("teiltag ") + mantissa + QStringLiteral(" <> ") + line);
    // The length is tested as well, because mid() gives a shorter text when the line breaks off
    // inside the exponent.
    if (exponent.size() != 2 || rv::parseInt(exponent, e) != rv::Parsed::Value)
        fail();
    qlonglong year = 0;
    // Characters 7 to 10 of a dd.MM.yyyy date. A sample date too short to hold them fails here.
    if (rv::parseInt(sampleDate.mid(6, 4), year) != rv::Parsed::Value || year < 1 || year > 9999)
        fail();
    const double v = m * std::pow(10.0, double(e));
    // Day 1.0 is 1 January 00:00; the fraction is the time of day.
    const double day = std::floor(v);
    // Written as a negated range so that a NaN, for which both comparisons are false, is refused
    // too.
    if (!(day >= 1 && day <= 366))
        fail();
    // Rounding can reach a full day: a fraction of 0.9999999999 gives 86400000, which is no valid
    // QTime. It is held at 23:59:59.999, so the reading stays on its day.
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
    // An unknown size unit refuses the file, while an unknown value unit below only adds a notice
    // and leaves the value unit equal to the size unit.
    if (!DimLookup.getDIMFromDIMDB())
        throw Refusal(QStringLiteral("Error Dimens OB ") + mask_.capSizeDim);
    // Copied at once, since the lookup of the value unit uses the same DimLookup object and its
    // DIM_CODE.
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

QString TRawImport::delimiterName() const
{
    return delimiter_ == QLatin1Char('\t') ? QStringLiteral("TAB") : QStringLiteral("\"%1\"").arg(delimiter_);
}

QString TRawImport::captionSentence() const
{
    if (capLine_ < 0)
        return text(MaskCaptionText).arg(quoted(captionText_));
    // The number goes in first and the file's text last, so a "%1" or "%2" in the caption row is
    // not taken for a place to fill.
    return text(CaptionLineText).arg(capLine_ + 1).arg(quoted(captionText_));
}

QString TRawImport::captionRule() const
{
    // Needed only where findCaption() returns false. Its rule 0 throws its own message and its
    // rule 4 always finds a caption.
    switch (*TImportMask::wholeNumber(mask_.capFind)) {
    case 1:
        return text(CaptionRowRuleText).arg(mask_.capRow.trimmed().toLongLong() + 1);
    case 3:
        return text(AfterEmptyLineRuleText);
    default:
        return text(OtherCaptionRuleText).arg(mask_.capFind);
    }
}

// What the form check saw: the caption row, the first data line's first
// field and how the delimiter split both.
// The caption the sample panel's delimiter button carries for the delimiter
// used, by which the messages name that button.
QString TRawImport::optionCaption() const
{
    return QStringLiteral("OPTION > ") +
           (delimiter_ == QLatin1Char('\t') ? QStringLiteral("TAB") : QString(delimiter_));
}

QString TRawImport::wrongFormatMessage(int captionFields) const
{
    const QString first = dataFields(0).value(0);
    // Counted in the file's own line, before conversion and without the added date, so it compares
    // with captionFields, which open() counts the same way. "a;b;c" holds two delimiters and so
    // three columns.
    const int dataFieldsCount = int(rv::trimmedExcept(lineText(dataStarts_[0]), delimiter_).count(delimiter_)) + 1;
    // One replacement, so that a "%1" in the file stays as it is.
    return text(WrongFormatText)
        .arg(captionSentence(), QString::number(fileLineOfData(0)), quoted(first), delimiterName(),
             QString::number(captionFields), QString::number(dataFieldsCount), optionCaption());
}

// Starts from a fresh object, so nothing of an earlier file or load is left. An exception inside
// the try becomes Failed with a message, and store() then refuses to run.
int TRawImport::open(const TImpDescData& d, const QByteArray& content)
{
    *this = TRawImport();
    mid_ = d.ST_11001_MID;
    sid_ = d.ST_11003_SID;
    imid_ = d.ST_11002_IMID;
    sample_ = d.ST_11003_NAME.trimmed().isEmpty() ? d.ST_11003_SID : d.ST_11003_NAME;
    claimed_ = d.IMIDClaimed;
    maskCode_ = d.ST_11020_MAskCodeSET();
    setDate_ = d.SAMPDATE_INS;
    strdt_ = d.SAMPLEDATE;
    try {
        text_ = rv::rawBytes(content);
        checkLineLengths();
        mask_ = TImportMask::read(d.ST_11050_MAsk_XML);
        dateOrder_ = mask_.dateOrder;
        checkMask();
        if (d.DELIMITER.isEmpty())
            throw EmyFilefehler(QStringLiteral("The import description names no column delimiter."));
        // Only the first character of the description's delimiter is used.
        delimiter_ = d.DELIMITER.at(0);

        int index = -1;
        qsizetype capStart = 0;
        QString capLine;
        if (findCaption(index, capStart, capLine)) {
            // Counted from 0, with -1 for a caption taken from the mask; firstData_ then is 0, the
            // first line of the file.
            capLine_ = index;
            firstData_ = index + 1;
            captionText_ = capLine.left(200);
            // A file of two columns gets the sampling date as a first column.
            const int captionFields = int(capLine.count(delimiter_)) + 1;
            // Has to be settled before the first call of dataLine(), which adds the date to each
            // line when this flag is set. Caption and data must gain the column together, or they
            // would stand one column apart.
            if (captionFields == 2)
                setDate_ = true;
            // The mask's column numbers count the added column: "Time;Value" becomes
            // "Date;Time;Value", so Time is column 2. The preview shows the sampling date itself
            // in place of the word.
            const QString stored = setDate_ ? QStringLiteral("Date") + delimiter_ + capLine : capLine;
            const QString shown = setDate_ ? strdt_ + delimiter_ + capLine : capLine;
            TWMyZeile_ROW::split(stored, delimiter_, captions_);
            TWMyZeile_ROW::split(shown, delimiter_, previewCaptions_);
            capLine.clear();
            qsizetype at = index < 0 ? capStart : nextLine(capStart);
            bool marked = false;
            for (; at < text_.bytes.size(); at = nextLine(at)) {
                const QString line = lineText(at);
                if (endsData(line)) {
                    marked = mask_.endFind && line.contains(mask_.endSearch);
                    break;
                }
                // Four bytes per line instead of its text. The cast loses nothing, because
                // checkLineLengths() has refused larger files.
                dataStarts_.push_back(quint32(at));
            }
            dataStarts_.shrink_to_fit();
            dataCount_ = int(dataStarts_.size());
            // Lines with text after a line without values are named by the
            // load's report, so that a part of a file is never taken for all of it.
            if (!marked && at < text_.bytes.size()) {
                int number = fileLineOfData(dataCount_) + 1;
                for (qsizetype rest = nextLine(at); rest < text_.bytes.size(); rest = nextLine(rest), ++number) {
                    if (holdsNoValues(lineText(rest)))
                        continue;
                    // Counts just the lines with text, while first and last give the span they lie
                    // in, which may include blank lines.
                    if (unreadCount_++ == 0)
                        unreadFirst_ = number;
                    unreadLast_ = number;
                }
            }
            // Loading no reading would only delete what an earlier load stored.
            if (dataCount_ == 0)
                throw Refusal(QStringLiteral("The file holds no data line below its caption row; nothing was "
                                             "loaded and the readings stored before stay."));
            // A CPC line that cannot be read spoils the file before anything is shown.
            if (mask_.dataArt == 81)
                for (int i = 0; i < dataCount_; ++i)
                    dataLine(i);
            const QString first = dataCount_ > 0 ? dataFields(0).value(0) : QString();
            // Only the first field of the first data line decides. WrongFormat keeps the indexed
            // lines, and store() accepts them.
            if (TWMyStr_SQL::IsITString(first)) {
                result_ = Success;
                message_ = QStringLiteral("set caption successful");
            } else {
                result_ = WrongFormat;
                message_ = wrongFormatMessage(captionFields);
            }
        } else {
            notices_ << QStringLiteral("end find Caption");
            result_ = NoCaption;
            message_ = text(NoCaptionText).arg(captionRule());
        }

        // Runs after NoCaption and WrongFormat too. An unknown size unit throws and so replaces
        // either result by Failed.
        lookUpUnits();
        if (valueEndTooSmall())
            notices_ << QStringLiteral("Is this the right mask ? Please controll the Data !  ") +
                            QString::number(valueEnd_) +
                            QStringLiteral("\nThe file has %1 columns at the delimiter %2; the mask's last value "
                                           "column is %3, so the columns from %4 on would not be stored.")
                                .arg(columnCount())
                                .arg(delimiterName())
                                .arg(valueEnd_)
                                .arg(valueEnd_ + 1);
    } catch (const Refusal& e) {
        // This handler must stay the first one: the general import handler would catch a Refusal
        // as well and wrap its finished message a second time.
        result_ = Failed;
        message_ = e.message();
    } catch (const EmyDBfehler& e) {
        result_ = Failed;
        message_ = e.message();
    } catch (const EmyMASKfehler& e) {
        result_ = Failed;
        message_ = text(MaskRefusedText).arg(e.message());
    } catch (const EmyImportError& e) {
        result_ = Failed;
        message_ = text(FileRefusedText).arg(e.message());
    } catch (const std::exception& e) {
        result_ = Failed;
        message_ = text(FileRefusedText).arg(QString::fromLocal8Bit(e.what()));
    }
    return result_;
}

// ---- storing the readings -----------------------------------------------------

bool TRawImport::load(const Progress& progress)
{
    // Every failure rolls the whole load back, and the message says so.
    const auto kept = [](const EmyImportError& e) { return e.message() + QLatin1Char(' ') + text(KeptText); };
    // A stopped load comes back as false without a message. The exceptions keep their type when
    // the sentence is added, so callers can still tell database, mask and file errors apart.
    try {
        return store(progress);
    } catch (const Refusal&) {
        throw;
    } catch (const EmyDBfehler& e) {
        throw EmyDBfehler(kept(e));
    } catch (const EmyMASKfehler& e) {
        throw EmyMASKfehler(kept(e));
    } catch (const EmyFilefehler& e) {
        throw EmyFilefehler(kept(e));
    }
}

bool TRawImport::store(const Progress& progress)
{
    if (result_ == NoCaption)
        throw Refusal(message_);
    // A WrongFormat file is let through here; its cells still have to parse one by one below.
    if (result_ != Success && result_ != WrongFormat)
        throw EmyFilefehler(QStringLiteral("The file was not read."));
    if (dataCount_ == 0)
        throw EmyFilefehler(QStringLiteral("The file holds no data line."));
    const int first = *TImportMask::column(mask_.valueStart);
    // Both bounds count from 1 and are included. A mask reading columns 3 to 20 under 10 captions
    // gives 3 to 10, so eight readings per line.
    const int last = std::min(valueEnd_, int(captions_.size()));
    if (captions_.size() < first)
        throw EmyFilefehler(QStringLiteral("The caption row has %1 columns, fewer than the first value column %2: "
                                           "wrong delimiter or mask ?")
                                .arg(captions_.size())
                                .arg(first));

    // What every reading of a column shares.
    QVariantList captionValues, sizeValues;
    // Done before the transaction starts, so a caption without a size fails before any row is
    // deleted. Both lists are indexed by c - first, the number a reading later carries as its
    // column.
    for (int c = first; c <= last; ++c) {
        const QString caption = captions_[c - 1];
        captionValues << kelpo::sqlTextValue(caption);
        // Stays 0 when the mask does not take sizes from the captions.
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
    // Before the scope, so that the mark outlives its commit or rollback.
    const kelpo::BulkWriteMark mark(NDM->IBDb1, {QStringLiteral("ST_11100")});
    // Leaving before commit(), by an exception or by a stop from progress, undoes the DELETE
    // together with the inserts, so the earlier readings stay.
    kelpo::WriteScope scope(NDM->IBDb1);
    qlonglong mid = 0, imid = 0;
    try {
        mid = rv::intValue(mid_).toLongLong();
        const QVariant sid = rv::intValue(sid_);
        // A null id turns into 0 in toLongLong(), so null has to be tested separately.
        if (rv::intValue(mid_).isNull() || sid.isNull())
            throw kelpo::ValueError(QStringLiteral("the description has no series or sample id"));
        // The id returned here counts from now on. An id that was not claimed is handed over as
        // empty, and imid_ itself changes only after the commit.
        imid = TImpDescData::settleImportId(scope.transaction(), mid, sid.toLongLong(), claimed_ ? imid_ : QString());
        fb::Statement& del =
            scope.statement(QStringLiteral("DELETE FROM ST_11100 WHERE ST_11101_MID = ? AND ST_11102_IMID = ?"));
        del.setParam(0, mid);
        del.setParam(1, imid);
        del.execute();
        kelpo::SeriesClaim::noteChange(del);
    } catch (const fb::Error& e) {
        throw EmyDBfehler(deletePrefix + e.message());
    } catch (const kelpo::ValueError& e) {
        throw EmyDBfehler(deletePrefix + e.message());
    }

    // Ids that fit go in as the columns' own integer type.
    const auto asInt = [](qlonglong v) { return v >= INT_MIN && v <= INT_MAX ? QVariant(int(v)) : QVariant(v); };
    // An optional, so that it can be built inside the try and still live through the loop below.
    std::optional<TReadingBatch> batch;
    try {
        batch.emplace(scope, TReadingBatch::Shared{asInt(mid), asInt(imid), rv::intValue(sizeUnit_), rv::intValue(valueUnit_)},
                      captionValues, sizeValues);
    } catch (const kelpo::ValueError& e) {
        throw EmyDBfehler(QStringLiteral("OB 11101 Error store value :") + e.message());
    }

    // The reading row keeps what a line does not set.
    TWMyROW_Set row;
    // These three outlive the loop's passes: a line too short to have the id, date or time column
    // goes on with the values of the line before.
    qlonglong isid = 0;
    QDate date;
    QTime time;
    const auto ridColumn = mask_.rid.isEmpty() ? std::nullopt : TImportMask::column(mask_.rid);
    const auto dateColumn = TImportMask::column(mask_.date);
    const auto timeColumn = TImportMask::column(mask_.time);
    // "1" reads date and time from two columns, "2" from one. With any other setting the loop sets
    // neither.
    const bool twoColumns = mask_.dateTimeSep == QLatin1String("1");
    const bool oneColumn = mask_.dateTimeSep == QLatin1String("2");
    const bool nullMarker = mask_.dataArt == 81 && !mask_.nullTyp.isEmpty();

    // The views point into the text of the current line, so they must not be used after its pass;
    // the vector is kept to reuse its memory.
    std::vector<QStringView> fields;
    auto field = [&fields](const std::optional<int>& col) -> const QStringView* {
        // Mask columns count from 1. A missing column number and one beyond the line's fields both
        // give nullptr.
        return col && *col >= 1 && *col <= int(fields.size()) ? &fields[size_t(*col - 1)] : nullptr;
    };
    auto takeDate = [&](int line, int col) {
        switch (rv::parseDate(row.date, date)) {
        case rv::Parsed::Bad:
            badCell(line, col, row.date, "a date");
        case rv::Parsed::Null:
            // An empty cell clears the date, unlike a missing column, which keeps the last one.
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

    // Readings outside the sample's time are stored but never drawn for it:
    // counted as they are parsed.
    std::optional<TSampleWindow> window;
    try {
        fb::Statement& st = scope.statement(QStringLiteral(
            "SELECT ST_3014_SAMP_START, ST_3015_SAMP_STOP FROM ST_3000 WHERE ST_3001_MID = ? AND ST_3003_SID = ?"));
        st.setParam(0, mid);
        st.setParam(1, rv::intValue(sid_));
        st.execute();
        // A sample without a row, or without both times, gets no window, and the report then says
        // nothing about readings outside.
        if (st.fetch() && !st.isNull(0) && !st.isNull(1))
            window.emplace(st.value(0).toDateTime(), st.value(1).toDateTime());
        st.close();
    } catch (const fb::Error& e) {
        throw EmyDBfehler(QStringLiteral("OB 11101 Error store value :") + e.message());
    }
    qint64 outside = 0;

    const int total = dataCount_;
    // Called once before the first line, so a load can be stopped before anything is parsed.
    if (progress && !progress(0, total))
        return false;
    try {
        for (int i = 0; i < total; ++i) {
            const int line = fileLineOfData(i);
            // Inside the loop this name hides the function text() that fetches messages.
            const QString text = dataLine(i);
            fields.clear();
            TWMyZeile_ROW::splitViews(text, delimiter_, fields, true);
            // A value beyond the caption row's columns would be left out without a word.
            if (fields.size() > captions_.size()) {
                // Blank cells at the end are forgiven. Under five captions, seven fields pass if
                // the last two are blank; a filled seventh one stops the count at 7 and the line
                // is refused.
                qsizetype values = qsizetype(fields.size());
                while (values > captions_.size() && rv::trimmed(fields[size_t(values - 1)]).isEmpty())
                    --values;
                if (values > captions_.size())
                    throw EmyFilefehler(QStringLiteral("Line %1 holds %2 values, more than the %3 columns of the "
                                                       "caption row.")
                                            .arg(line)
                                            .arg(values)
                                            .arg(captions_.size()));
            }

            if (ridColumn) {
                if (const QStringView* f = field(ridColumn)) {
                    // An empty cell is refused here as well, unlike an empty date, time or value.
                    if (rv::parseInt(*f, isid) != rv::Parsed::Value)
                        badCell(line, *ridColumn, f->toString(), "a series id");
                }
            }
            const int dateCol = dateColumn.value_or(0);
            if (twoColumns) {
                if (mask_.date.isEmpty()) {
                    // The same day as noDateDay(), by which a sample's window knows to compare
                    // such readings by time of day alone.
                    row.date = QStringLiteral("01.01.1900");
                    takeDate(line, 0);
                } else if (const QStringView* f = field(dateColumn)) {
                    row.date = f->toString();
                    // Works on the text in row.date, so it has to come before takeDate() parses
                    // that text.
                    row.SetGDate(dateOrder_);
                    takeDate(line, *dateColumn);
                }
                if (mask_.time.isEmpty()) {
                    // Without a time column each reading is set to noon.
                    row.time = QStringLiteral("12.00.00");
                    takeTime(line, 0);
                } else if (const QStringView* f = field(timeColumn)) {
                    row.time = f->toString();
                    takeTime(line, *timeColumn);
                }
            } else if (oneColumn) {
                if (mask_.date.isEmpty()) {
                    row.date = QStringLiteral("01.01.1900");
                    takeDate(line, 0);
                } else if (const QStringView* f = field(dateColumn)) {
                    row.date = f->toString();
                    // Must come first: row.date holds the whole cell, and takeDate() and
                    // takeTime() read row.date and row.time separately. Errors in either part name
                    // the one column both came from.
                    row.SeperateDateTotime(mask_.dateTimeSepSep);
                    row.SetGDate(dateOrder_);
                    takeDate(line, *dateColumn);
                    takeTime(line, *dateColumn);
                }
            }
            // The device's wall-clock time: no zone, so no daylight-saving gap moves it.
            TReadingBatch::Reading reading;
            // The index of the data line travels with the reading, because the batch may refuse it
            // only when later lines have been read.
            reading.tag = i;
            reading.isid = isid;
            // A date without a time counts as midnight. A time without a date is refused, and with
            // neither the reading goes on without a time stamp.
            if (date.isValid()) {
                reading.date = date;
                reading.time = time.isValid() ? time : QTime(0, 0);
            } else if (time.isValid()) {
                badCell(line, dateCol, row.date, "a date");
            }

            // All cells of a line share one time stamp, so they are counted together. Cells
            // without a value count too, as they are stored as readings as well.
            if (window && !window->contains(reading.date, reading.time))
                outside += last - first + 1;
            for (int c = first; c <= last; ++c) {
                // A line that breaks off before the last value column fails the load instead of
                // being filled up.
                if (c > int(fields.size()))
                    throw EmyFilefehler(QStringLiteral("Line %1 has no column %2.").arg(line).arg(c));
                const QStringView cell = fields[size_t(c - 1)];
                // The reading is reused for the cells of a line, so the flag must be reset; value
                // may still hold the number of the cell before.
                reading.hasValue = false;
                if (!(nullMarker && cell.contains(mask_.nullTyp))) {
                    switch (rv::parseNumber(cell, reading.value)) {
                    case rv::Parsed::Bad:
                        badCell(line, c, cell.toString(), "a number");
                    case rv::Parsed::Null:
                        // An empty cell is still added, as a reading without a value. Each line
                        // therefore gives the same number of rows.
                        break;
                    case rv::Parsed::Value:
                        reading.hasValue = true;
                        break;
                    }
                }
                // Runs on over the whole file and serves as the count of readings at the end.
                reading.rsid = ++row.GRSID;
                reading.column = c - first;
                batch->add(reading);
            }
            if (progress && !progress(i + 1, total))
                return false;
        }
        // Writes what the batch still holds; this has to happen before the hook below and before
        // the commit.
        batch->flush();
        // Gets the open scope, so what it stores is committed or undone together with the
        // readings.
        if (alsoStore_)
            alsoStore_(scope, row.GRSID, QString::number(imid));
        // The readings are never read back by the series' claim.
        kelpo::SeriesClaim::noteChange(NDM->IBDb1);
    } catch (const fb::Error& e) {
        throw EmyDBfehler(QStringLiteral("OB 11101 Error store value :") + e.message());
    } catch (const TReadingBatch::Refused& r) {
        // Turns the batch's position back into a column of the file: with first 3, position 4 is
        // column 7 and index 6 in dataFields(), which reads the line again for the message.
        const int c = first + r.reading.column;
        throw EmyDBfehler(QStringLiteral("Line %1, column %2: OB 11101 Error store value :")
                              .arg(fileLineOfData(r.reading.tag))
                              .arg(c) +
                          dataFields(r.reading.tag).value(c - 1) + QStringLiteral(" <>") + r.message);
    }
    try {
        scope.commit();
    } catch (const fb::Error& e) {
        throw EmyDBfehler(QStringLiteral("OB 11101 Error store value :") + e.message());
    }
    // Set only after the commit, so a failed load does not pass for a stored one. Keeping the id
    // as claimed lets a repeated load() hand over the same import.
    loaded_ = true;
    loadCount_ = row.GRSID;
    importId_ = QString::number(imid);
    outsideCount_ = window ? outside : 0;
    if (window) {
        outsideStart_ = window->startText();
        outsideStop_ = window->stopText();
    }
    imid_ = importId_;
    claimed_ = true;
    return true;
}

QString TRawImport::loadReport() const
{
    if (!loaded_)
        return QString();
    QString report =
        (loadCount_ == 1 ? QStringLiteral("%1 reading of sample %2 stored (series %3, import %4, lines %5 to %6 of "
                                          "the file).")
                         : QStringLiteral("%1 readings of sample %2 stored (series %3, import %4, lines %5 to %6 of "
                                          "the file)."))
            .arg(loadCount_)
            .arg(sample_, mid_, importId_)
            .arg(dataCount_ > 0 ? fileLineOfData(0) : 0)
            .arg(dataCount_ > 0 ? fileLineOfData(dataCount_ - 1) : 0);
    if (unreadCount_ > 0)
        report += QLatin1Char(' ') + text(UnreadLinesText)
                                         .arg(fileLineOfData(dataCount_))
                                         .arg(unreadCount_)
                                         .arg(unreadFirst_)
                                         .arg(unreadLast_);
    if (outsideCount_ > 0) {
        // Four wordings: the one reading stored, all of several, one of several, and a number of
        // them.
        const QString which = outsideCount_ == loadCount_ ? (loadCount_ == 1 ? QStringLiteral("It lies")
                                                                             : QStringLiteral("All of them lie"))
                              : outsideCount_ == 1 ? QStringLiteral("1 of them lies")
                                                   : QStringLiteral("%1 of them lie").arg(outsideCount_);
        report += QLatin1Char(' ') + which +
                  QStringLiteral(" outside the sample's start and stop (%1 to %2). The timeline draws and counts, "
                                 "for each point of the sample, the readings within the times of that point's "
                                 "activity.")
                      .arg(outsideStart_, outsideStop_);
    }
    return report;
}
