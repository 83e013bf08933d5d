/*
 * Turns entered or imported text into what a column takes, in two forms: SQL literals
 * (TWMyStr_SQL, SqlTextOrNull) and values for binding (the sql...Value functions and
 * literalToValue, which reads a literal back into a value). Both forms share the number checks,
 * and text that fails a check throws ValueError through refuse. Dates differ: the literal form
 * merely unifies the separators and leaves the reading to the server, while the value form parses
 * them here.
 */
#include "core/WMyStr_SQL.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QStringList>
#include <QTime>

#include <optional>

namespace kelpo {

// A blank here is any character up to code 32, so tabs and line breaks go too, but a no-break
// space (160) stays.
QString trimRightBlanks(const QString& s)
{
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1).unicode() <= 32)
        --n;
    return s.left(n);
}

QString trimBlanks(const QString& s)
{
    // With the right side trimmed first, a text of blanks is already empty and the loop below ends
    // at once.
    const QString r = trimRightBlanks(s);
    qsizetype i = 0;
    while (i < r.size() && r.at(i).unicode() <= 32)
        ++i;
    return r.mid(i);
}

namespace {

bool isAsciiDigit(QChar c)
{
    // QChar::isDigit would also accept digits of other scripts, which the "- '0'" arithmetic in
    // canonicalTimestamp would misread.
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool isNullWord(const QString& s)
{
    return trimBlanks(s).compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0;
}

// Optional leading minus, then digits with at most one separator out of
// `separators`; at least one digit.
bool isNumericText(const QString& s, QLatin1String separators)
{
    // "-5", ".5" and "5." pass where the point is a separator; "-" fails for want of a digit and
    // "1.2.3" at its second point. Blanks and a leading plus are refused.
    qsizetype i = s.startsWith(QLatin1Char('-')) ? 1 : 0;
    bool digit = false, separator = false;
    for (; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (isAsciiDigit(c)) {
            digit = true;
        } else if (!separator && separators.contains(c)) {
            separator = true;
        } else {
            return false;
        }
    }
    return digit;
}

bool isIntegerText(const QString& s)
{
    return isNumericText(s, QLatin1String(""));
}

[[noreturn]] void refuse(const QString& text, const char* what)
{
    // Both texts go into one arg call, so a "%2" in the entered text stays as it was typed.
    throw ValueError(QStringLiteral("'%1' is not a valid %2").arg(text, QLatin1String(what)));
}

// A checked number text with "." as separator: an integer when it has no
// decimal part and fits, else a double.
QVariant numberFromText(const QString& s)
{
    bool ok = false;
    // "7" becomes an integer. "9223372036854775808" is one too large for 64 bits and goes on to
    // the double below, as "1.5" and "1e3" do.
    if (!s.contains(QLatin1Char('.')) && !s.contains(QLatin1Char('e'), Qt::CaseInsensitive)) {
        const qlonglong i = s.toLongLong(&ok);
        if (ok)
            return QVariant(i);
    }
    const double d = s.toDouble(&ok);   // always the C locale
    if (!ok)
        refuse(s, "floating point value");
    return QVariant(d);
}

QString quoted(const QString& s)
{
    return QLatin1Char('\'') + DoubleSingleQuotes(s) + QLatin1Char('\'');
}

// Works on its own copy, so the caller can still show the text as entered.
QString replaceChars(QString s, QLatin1String from, QChar to)
{
    for (QChar& c : s)
        if (from.contains(c))
            c = to;
    return s;
}

bool allDigits(const QString& s)
{
    // Without this an empty part would count as a number, and "1..2024" would reach the date with
    // month 0.
    if (s.isEmpty())
        return false;
    for (QChar c : s)
        if (!isAsciiDigit(c))
            return false;
    return true;
}

// Two-digit years as the server reads them: the year within 50 years of this one.
int slidingYear(int twoDigits)
{
    const int current = QDate::currentDate().year();
    // With 2025 as the current year, 75 gives 2075 and stays, while 80 gives 2080, which is past
    // 2075 and becomes 1980.
    int year = current / 100 * 100 + twoDigits;
    if (year > current + 50)
        year -= 100;
    else if (year < current - 50)
        year += 100;
    return year;
}

QDate parseDatePart(const QString& text, const QString& whole)
{
    // Separators may be mixed: "5/3-2024" splits like "5.3.2024". As "-" is one of them, no part
    // can be negative.
    const QStringList parts = replaceChars(text, QLatin1String("/,-"), QLatin1Char('.')).split(QLatin1Char('.'));
    if (parts.size() != 3 || !allDigits(parts[0]) || !allDigits(parts[1]) || !allDigits(parts[2]))
        refuse(whole, "date");
    // Three or more digits in front mean year, month, day: "2024-03-05" is 5 March. Otherwise the
    // day comes first, as in "05.03.24". The month is in the middle either way.
    const bool yearFirst = parts[0].size() >= 3;
    const QString& yearText = yearFirst ? parts[0] : parts[2];
    int year = yearText.toInt();
    if (yearText.size() <= 2)
        year = slidingYear(year);
    const int month = parts[1].toInt();
    const int day = (yearFirst ? parts[2] : parts[0]).toInt();
    // A part too long for an int was read as 0, which QDate rejects just as it rejects 31.02.
    const QDate d(year, month, day);
    if (!d.isValid())
        refuse(whole, "date");
    return d;
}

QTime parseTimePart(const QString& text, const QString& whole)
{
    // The point is left out of this list because it starts the fraction: "12,30,15.5" becomes
    // "12:30:15.5".
    QString t = replaceChars(text, QLatin1String("/,"), QLatin1Char(':'));
    QString fraction;
    const qsizetype dot = t.indexOf(QLatin1Char('.'));
    if (dot >= 0) {
        fraction = t.mid(dot + 1);
        t.truncate(dot);
        if (!allDigits(fraction))
            refuse(whole, "time");
    }
    const QStringList parts = t.split(QLatin1Char(':'));
    // Seconds may be missing, but a fraction needs them: "12:30" passes, while "12:30.5" and
    // "12.30" are refused.
    if (parts.size() < 2 || parts.size() > 3 || (dot >= 0 && parts.size() != 3))
        refuse(whole, "time");
    for (const QString& p : parts)
        if (!allDigits(p) || p.size() > 2)
            refuse(whole, "time");
    // Padded and cut to three digits: "5" gives 500 ms, "25" gives 250, and "1239" gives 123, cut
    // and not rounded.
    const int ms = fraction.isEmpty() ? 0 : (fraction + QStringLiteral("00")).left(3).toInt();
    const QTime time(parts[0].toInt(), parts[1].toInt(), parts.size() > 2 ? parts[2].toInt() : 0, ms);
    if (!time.isValid())
        refuse(whole, "time");
    return time;
}

// "date[ time]" with blanks around and between the parts.
void splitDateTime(const QString& text, QString* date, QString* time)
{
    const QString t = trimBlanks(text);
    // The first blank ends the date. In "05.03.2024  12:30" the rest is trimmed to "12:30";
    // without a blank the time comes out empty.
    qsizetype blank = 0;
    while (blank < t.size() && t.at(blank).unicode() > 32)
        ++blank;
    *date = t.left(blank);
    *time = trimBlanks(t.mid(blank));
}

// "dd.MM.yyyy" or "dd.MM.yyyy HH:mm:ss", as the program writes them, read
// without splitting: timelines and imports read thousands of them.
std::optional<QDateTime> canonicalTimestamp(const QString& t)
{
    // The length test also keeps the fixed positions read below inside the text.
    if (t.size() != 10 && t.size() != 19)
        return std::nullopt;
    const QChar* c = t.constData();
    // Reads n digits from position at; on any other character it gives false and leaves *out
    // untouched.
    const auto num = [c](int at, int n, int* out) {
        int v = 0;
        for (int i = at; i < at + n; ++i) {
            if (!isAsciiDigit(c[i]))
                return false;
            v = v * 10 + (c[i].unicode() - '0');
        }
        *out = v;
        return true;
    };
    int day, month, year, hour = 0, minute = 0, second = 0;
    if (!num(0, 2, &day) || c[2] != QLatin1Char('.') || !num(3, 2, &month) || c[5] != QLatin1Char('.') ||
        !num(6, 4, &year))
        return std::nullopt;
    if (t.size() == 19 && (c[10] != QLatin1Char(' ') || !num(11, 2, &hour) || c[13] != QLatin1Char(':') ||
                           !num(14, 2, &minute) || c[16] != QLatin1Char(':') || !num(17, 2, &second)))
        return std::nullopt;
    const QDate d(year, month, day);
    const QTime time(hour, minute, second);
    if (!d.isValid() || !time.isValid())
        return std::nullopt;   // the full reading names the fault
    return QDateTime(d, time, Qt::UTC);
}

QDateTime parseTimestamp(const QString& text, const QString& whole)
{
    // The quick reading has to agree with the full one, day first and in UTC. A miss is no error
    // yet: the full reading below decides, and names `whole`, the text as the user gave it, when
    // it refuses.
    if (const auto quick = canonicalTimestamp(text))
        return *quick;
    QString datePart, timePart;
    splitDateTime(text, &datePart, &timePart);
    const QDate d = parseDatePart(datePart, whole);
    // A date alone means midnight.
    const QTime t = timePart.isEmpty() ? QTime(0, 0) : parseTimePart(timePart, whole);
    // UTC: the value is taken as written, with no daylight-saving shift.
    return QDateTime(d, t, Qt::UTC);
}

QTime parseTime(const QString& text, const QString& whole)
{
    QString first, rest;
    splitDateTime(text, &first, &rest);
    if (rest.isEmpty())
        return parseTimePart(first, whole);
    // The date in front of a time is checked and then dropped: "05.03.2024 12:30" gives 12:30,
    // while "31.02.2024 12:30" is refused.
    parseDatePart(first, whole);
    return parseTimePart(rest, whole);
}

} // namespace

QVariant sqlIntValue(const QString& ein)
{
    // Only empty text or the word NULL gives null here; a text of blanks is refused by the digit
    // check below.
    if (ein.isEmpty() || isNullWord(ein))
        return QVariant();
    if (!isIntegerText(ein))
        refuse(ein, "integer value");
    bool ok = false;
    // The digits are checked already, so a failure here means the number does not fit 64 bits.
    // sqlNumberValue would turn such a number into a double instead.
    const qlonglong v = ein.toLongLong(&ok);
    if (!ok)
        refuse(ein, "integer value");
    return QVariant(v);
}

QVariant sqlNumberValue(const QString& ein)
{
    if (ein.isEmpty() || isNullWord(ein))
        return QVariant();
    if (!isNumericText(ein, QLatin1String(".,")))
        refuse(ein, "floating point value");
    QString s = ein;
    // The check let at most one separator through, so this changes one comma at most: "1,5"
    // becomes 1.5, while "1.000,5" was refused.
    s.replace(QLatin1Char(','), QLatin1Char('.'));
    return numberFromText(s);
}

QVariant sqlTextValue(const QString& ein)
{
    // Leading blanks belong to the text and stay: "  ab " is stored as "  ab".
    const QString t = trimRightBlanks(ein);
    return t.isEmpty() ? QVariant() : QVariant(t);
}

QVariant sqlTextOrNullValue(const QString& text, bool asIs)
{
    // Blank text is null in both modes. Without asIs the text then goes on whole, trailing blanks
    // included, unlike in sqlTextValue; with asIs it must be a number with a point, and a comma is
    // refused.
    if (trimBlanks(text).isEmpty())
        return QVariant();
    if (!asIs)
        return QVariant(text);
    if (isNullWord(text))
        return QVariant();
    if (!isNumericText(text, QLatin1String(".")))
        refuse(text, "floating point value");
    return numberFromText(text);
}

QVariant sqlDateValue(const QString& ein)
{
    const QString t = trimRightBlanks(ein);
    if (t.isEmpty())
        return QVariant();
    // The time part is read although only the date is kept, so "05.03.2024 25:00" is refused.
    return QVariant(parseTimestamp(t, ein).date());
}

QVariant sqlTimestampValue(const QString& ein)
{
    const QString t = trimRightBlanks(ein);
    if (t.isEmpty())
        return QVariant();
    return QVariant(parseTimestamp(t, ein));
}

QVariant sqlTimeValue(const QString& ein)
{
    const QString t = trimRightBlanks(ein);
    if (t.isEmpty())
        return QVariant();
    return QVariant(parseTime(t, ein));
}

QVariant literalToValue(const QString& literal, SqlKind kind)
{
    // The word NULL counts only without quotes: 'NULL' in quotes goes on below and, as Text, gives
    // the four letters.
    const QString s = trimBlanks(literal);
    if (s.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0)
        return QVariant();

    if (s.startsWith(QLatin1Char('\''))) {
        QString content;
        qsizetype i = 1;
        bool closed = false;
        while (i < s.size()) {
            const QChar c = s.at(i);
            // Two quotes in a row stand for one and the reading goes on; a single one ends the
            // literal. 'O''Brien' gives O'Brien.
            if (c == QLatin1Char('\'')) {
                if (i + 1 < s.size() && s.at(i + 1) == QLatin1Char('\'')) {
                    content += c;
                    i += 2;
                    continue;
                }
                closed = true;
                ++i;
                break;
            }
            content += c;
            ++i;
        }
        // The closing quote has to be the last character: 'a' || 'b' closes after the a with text
        // left over and is refused as an expression.
        if (!closed || i != s.size())
            throw ValueError(QStringLiteral("not a single quoted literal: %1").arg(literal));
        switch (kind) {
        case SqlKind::Text:
            return QVariant(content);
        case SqlKind::Number: {
            // The server reads a quoted number with "." and blanks around it.
            static const QRegularExpression number(
                QStringLiteral("^-?(\\d+\\.?\\d*|\\.\\d+)([eE][-+]?\\d+)?$"));
            // Unlike sqlNumberValue, this takes an exponent but no comma, since the text is
            // already in SQL form.
            const QString n = trimBlanks(content);
            if (!number.match(n).hasMatch())
                refuse(content, "floating point value");
            return numberFromText(n);
        }
        case SqlKind::Date:
            return QVariant(parseTimestamp(content, content).date());
        case SqlKind::Timestamp:
            return QVariant(parseTimestamp(content, content));
        case SqlKind::Time:
            return QVariant(parseTime(content, content));
        }
    }

    static const QRegularExpression bareNumber(
        QStringLiteral("^-?(\\d+\\.?\\d*|\\.\\d+)([eE][-+]?\\d+)?$"));
    if (!bareNumber.match(s).hasMatch())
        throw ValueError(QStringLiteral("not a literal: %1").arg(literal));
    // The kind decides what a bare number becomes: 007 stays "007" as Text and gives 7 as Number.
    switch (kind) {
    case SqlKind::Text:
        return QVariant(s);
    case SqlKind::Number:
        return numberFromText(s);
    default:
        throw ValueError(QStringLiteral("a number is no date or time: %1").arg(literal));
    }
}

} // namespace kelpo

using kelpo::trimBlanks;
using kelpo::trimRightBlanks;

QString TWMyStr_SQL::int_null(const QString& ein)
{
    if (ein.isEmpty() || kelpo::isNullWord(ein))
        return QStringLiteral("NULL");
    if (!kelpo::isIntegerText(ein))
        kelpo::refuse(ein, "integer value");
    // The text goes on as entered, without the 64-bit range check of sqlIntValue.
    return ein;
}

QString TWMyStr_SQL::num_null(const QString& ein)
{
    if (ein.isEmpty() || kelpo::isNullWord(ein))
        return QStringLiteral("NULL");
    if (!kelpo::isNumericText(ein, QLatin1String(".,")))
        kelpo::refuse(ein, "floating point value");
    QString s = ein;
    // One replacement is enough, because the check above lets at most one separator through.
    const qsizetype comma = s.indexOf(QLatin1Char(','));
    if (comma >= 0)
        s[comma] = QLatin1Char('.');
    return s;
}

QString TWMyStr_SQL::str_null(const QString& ein)
{
    const QString t = trimRightBlanks(ein);
    return t.isEmpty() ? QStringLiteral("NULL") : kelpo::quoted(t);
}

QString TWMyStr_SQL::str_isnull(const QString& ein)
{
    const QString t = trimRightBlanks(ein);
    // Gives the right-hand side of a condition, to follow a column name. Empty text needs IS NULL,
    // since a comparison with "= NULL" matches no row.
    return t.isEmpty() ? QStringLiteral(" IS NULL") : QStringLiteral("= ") + kelpo::quoted(t);
}

QString TWMyStr_SQL::date_nullS(const QString& ein)
{
    const QString t = trimRightBlanks(ein);
    if (t.isEmpty())
        return QStringLiteral("NULL");
    // No check of the date takes place here: "2024-03-05" becomes '2024.03.05', and so would an
    // impossible day keep its digits.
    return kelpo::quoted(kelpo::replaceChars(t, QLatin1String("/,-"), QLatin1Char('.')));
}

QString TWMyStr_SQL::tstamp_nullS(const QString& ein)
{
    // A time part passes through date_nullS because colons are not replaced: "5/3/2024 12:30"
    // becomes '5.3.2024 12:30'.
    return date_nullS(ein);
}

QString TWMyStr_SQL::time_nullS(const QString& ein)
{
    const QString t = trimRightBlanks(ein);
    if (t.isEmpty())
        return QStringLiteral("NULL");
    // The point is kept for the fraction of a second, and "-" is not a separator here as it is in
    // dates.
    return kelpo::quoted(kelpo::replaceChars(t, QLatin1String("/,"), QLatin1Char(':')));
}

bool TWMyStr_SQL::IsITString(const QString& TestStr)
{
    // Tests the characters, not their arrangement: "--" and an empty text pass, while a blank or a
    // comma fails.
    for (QChar c : TestStr)
        if (!kelpo::isAsciiDigit(c) && c != QLatin1Char('-') && c != QLatin1Char('.')
            && c != QLatin1Char('/') && c != QLatin1Char(':'))
            return false;
    return true;
}

QString SqlTextOrNull(const QString& text, bool asIs)
{
    // The literal counterpart of sqlTextOrNullValue, with the same order of tests. With asIs the
    // text goes into the statement without quotes, so the number check has to stay in front of the
    // return: it limits the text to a minus, digits and one point, and "5 OR 1" is refused.
    if (trimBlanks(text).isEmpty())
        return QStringLiteral("NULL");
    if (!asIs)
        return kelpo::quoted(text);
    if (kelpo::isNullWord(text))
        return QStringLiteral("NULL");
    if (!kelpo::isNumericText(text, QLatin1String(".")))
        kelpo::refuse(text, "floating point value");
    return text;
}

QString DoubleSingleQuotes(const QString& text)
{
    // Copied first because replace changes the string it is called on. O'Brien becomes O''Brien;
    // the enclosing quotes are added by the caller.
    QString s = text;
    return s.replace(QLatin1Char('\''), QStringLiteral("''"));
}
