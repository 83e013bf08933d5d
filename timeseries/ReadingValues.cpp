/*
 * Turns the text of a raw file into numbers, dates and times, and its bytes into text, without
 * asking the locale. The parsers trim their text, answer Null for a blank or the word NULL and Bad
 * for what they do not accept, and write to their out parameter only when they answer Value.
 * parseDate hands what follows a blank to parseTime, and it shares dateParts with swapDayMonth, so
 * that both agree on what a date looks like. rawBytes settles the encoding once for a whole file;
 * decodeRawLine needs the resulting flag for each piece it decodes.
 */
#include "timeseries/ReadingValues.h"

#include <QStringDecoder>

#include <algorithm>
#include <cctype>
#include <charconv>

namespace kelpo::readings {

namespace {

// ASCII digits only: QChar::isDigit also accepts the digits of other scripts, which the
// subtraction of '0' in the callers would turn into wrong numbers.
bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool allDigits(QStringView s)
{
    // An empty part is refused, so that "12..2020", "10::30" and a lone sign are Bad instead of
    // counting as zero.
    if (s.isEmpty())
        return false;
    for (QChar c : s)
        if (!isDigit(c))
            return false;
    return true;
}

// Needs a text that allDigits has accepted and that is short enough for an int; the callers pass
// four digits at most.
int digitsValue(QStringView s)
{
    int v = 0;
    for (QChar c : s)
        v = v * 10 + (c.unicode() - '0');
    return v;
}

bool isNullWord(QStringView s)
{
    return s.size() == 4 && s.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0;
}

bool isDateSeparator(QChar c)
{
    return c == QLatin1Char('.') || c == QLatin1Char('/') || c == QLatin1Char('-') || c == QLatin1Char(',');
}

// The three parts of a date text; false when it has not three digit parts.
bool dateParts(QStringView s, QStringView parts[3], QChar seps[2])
{
    int n = 0;
    qsizetype start = 0;
    // Runs one step past the last character, so that the end of the text closes the last part just
    // as a separator would.
    for (qsizetype i = 0; i <= s.size(); ++i) {
        if (i == s.size() || isDateSeparator(s[i])) {
            if (n == 3)
                return false;
            parts[n] = s.mid(start, i - start);
            if (!allDigits(parts[n]) || parts[n].size() > 4)
                return false;
            if (i < s.size()) {
                // A separator after the third part, as in "1.2.2020.", is no date; this also keeps
                // seps to its two entries.
                if (n == 2)
                    return false;
                seps[n] = s[i];
            }
            ++n;
            start = i + 1;
        }
    }
    return n == 3;
}

// A two-digit year as the server reads it: within 50 years of this year.
int fullYear(QStringView text)
{
    // In 2024 the two-digit years run from 1975 to 2074: 74 gives 2074 and stays, 75 gives 2075
    // and becomes 1975. Years with three or four digits are taken as written.
    const int y = digitsValue(text);
    if (text.size() > 2)
        return y;
    const int now = QDate::currentDate().year();
    int full = now - now % 100 + y;
    if (full > now + 50)
        full -= 100;
    else if (full <= now - 50)
        full += 100;
    return full;
}

// Indexed by the byte less 0x80. The other bytes equal their code point and need no entry.
const char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

} // namespace

QStringView trimmed(QStringView s)
{
    // The end is trimmed first: a text of nothing but blanks leaves e at 0, and the second loop
    // stops at once. The result is a view into the caller's text, which has to outlive it.
    qsizetype b = 0, e = s.size();
    while (e > 0 && s[e - 1].unicode() <= 32)
        --e;
    while (b < e && s[b].unicode() <= 32)
        ++b;
    return s.mid(b, e - b);
}

QStringView trimmedExcept(QStringView s, QChar keep)
{
    // The kept character stops the trimming, so blanks behind it stay too: with TAB kept, blank
    // TAB blank 5 becomes TAB blank 5.
    qsizetype b = 0, e = s.size();
    while (e > 0 && s[e - 1].unicode() <= 32 && s[e - 1] != keep)
        --e;
    while (b < e && s[b].unicode() <= 32 && s[b] != keep)
        ++b;
    return s.mid(b, e - b);
}

Parsed parseInt(QStringView s, qlonglong& out)
{
    s = trimmed(s);
    if (s.isEmpty() || isNullWord(s))
        return Parsed::Null;
    bool negative = false;
    if (s[0] == QLatin1Char('-') || s[0] == QLatin1Char('+')) {
        negative = s[0] == QLatin1Char('-');
        s = s.mid(1);
    }
    // Eighteen digits fit a qlonglong whatever they are, so the loop below cannot overflow.
    // Leading zeros count towards the eighteen, the sign does not.
    if (!allDigits(s) || s.size() > 18)
        return Parsed::Bad;
    qlonglong v = 0;
    for (QChar c : s)
        v = v * 10 + (c.unicode() - '0');
    out = negative ? -v : v;
    return Parsed::Value;
}

Parsed parseNumber(QStringView s, double& out)
{
    s = trimmed(s);
    if (s.isEmpty() || isNullWord(s))
        return Parsed::Null;
    // Keeps the copy below inside buf.
    if (s.size() > 64)
        return Parsed::Bad;
    char buf[72];
    qsizetype n = 0;
    bool comma = false;
    for (QChar c : s) {
        // A character beyond ASCII becomes '?', which the checks below refuse, instead of being
        // cut down to some other byte.
        char ch = c.unicode() < 128 ? char(c.unicode()) : '?';
        // "1,5" becomes 1.5. "1,234,5" keeps its second comma and "1.234,5" ends up with two
        // points, so both are Bad: there are no thousands separators.
        if (ch == ',' && !comma) {
            comma = true;
            ch = '.';
        }
        buf[n++] = ch;
    }
    // Sign, digits with at most one point, an optional exponent.
    qsizetype i = 0;
    if (buf[i] == '-' || buf[i] == '+')
        ++i;
    int digits = 0, points = 0;
    for (; i < n && (std::isdigit(static_cast<unsigned char>(buf[i])) || buf[i] == '.'); ++i)
        (buf[i] == '.' ? points : digits)++;
    // ".5" and "5." pass, a lone "." does not.
    if (digits == 0 || points > 1)
        return Parsed::Bad;
    if (i < n && (buf[i] == 'e' || buf[i] == 'E')) {
        ++i;
        if (i < n && (buf[i] == '-' || buf[i] == '+'))
            ++i;
        const qsizetype expStart = i;
        while (i < n && std::isdigit(static_cast<unsigned char>(buf[i])))
            ++i;
        if (i == expStart)
            return Parsed::Bad;
    }
    if (i != n)
        return Parsed::Bad;
    // from_chars reads a leading minus but refuses a plus, so the plus is stepped over.
    const char* first = buf + (buf[0] == '+' ? 1 : 0);
    double v = 0;
    const auto r = std::from_chars(first, buf + n, v);
    // A text of the right shape can still be out of a double's range, as "1e999" is; from_chars
    // reports that and the text is Bad.
    if (r.ec != std::errc() || r.ptr != buf + n)
        return Parsed::Bad;
    out = v;
    return Parsed::Value;
}

Parsed parseDate(QStringView s, QDate& out)
{
    s = trimmed(s);
    if (s.isEmpty() || isNullWord(s))
        return Parsed::Null;
    const qsizetype blank = s.indexOf(QLatin1Char(' '));
    if (blank >= 0) {
        QTime ignored;
        // Only a real time will do: "1.2.2020 NULL" is Bad. Further blanks before the time are
        // trimmed by parseTime.
        if (parseTime(s.mid(blank + 1), ignored) != Parsed::Value)
            return Parsed::Bad;
        s = s.left(blank);
    }
    QStringView p[3];
    QChar seps[2];
    if (!dateParts(s, p, seps))
        return Parsed::Bad;
    // The middle part is the month in both orders, so it has two digits at most.
    if (p[1].size() > 2)
        return Parsed::Bad;
    QDate d;
    // "2020-03-05" is read year first, "5.3.20" day first with the century from fullYear.
    if (p[0].size() >= 3) {
        if (p[2].size() > 2)
            return Parsed::Bad;
        d = QDate(digitsValue(p[0]), digitsValue(p[1]), digitsValue(p[2]));
    } else {
        d = QDate(fullYear(p[2]), digitsValue(p[1]), digitsValue(p[0]));
    }
    // The parts were checked for digits and length only; a day such as 31.4. is caught here.
    if (!d.isValid())
        return Parsed::Bad;
    out = d;
    return Parsed::Value;
}

Parsed parseTime(QStringView s, QTime& out)
{
    s = trimmed(s);
    if (s.isEmpty() || isNullWord(s))
        return Parsed::Null;
    QStringView parts[4];
    int n = 0;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= s.size(); ++i) {
        if (i == s.size() || s[i] == QLatin1Char(':') || s[i] == QLatin1Char('.')) {
            // Refuses a fifth part before it would be written past the array.
            if (n == 4)
                return Parsed::Bad;
            parts[n++] = s.mid(start, i - start);
            start = i + 1;
        }
    }
    if (n < 2)
        return Parsed::Bad;
    // Hours, minutes and seconds have at most two digits; the fraction may be longer.
    for (int i = 0; i < n; ++i)
        if (!allDigits(parts[i]) || (i < 3 && parts[i].size() > 2))
            return Parsed::Bad;
    int ms = 0;
    if (n == 4) {
        // Fractions of a second: the first three digits are milliseconds.
        const QStringView f = parts[3].left(3);
        // Further digits are cut off, not rounded: "5" gives 500 ms, "05" gives 50 and "1239"
        // gives 123.
        ms = digitsValue(f);
        for (qsizetype k = f.size(); k < 3; ++k)
            ms *= 10;
    }
    const QTime t(digitsValue(parts[0]), digitsValue(parts[1]), n >= 3 ? digitsValue(parts[2]) : 0, ms);
    if (!t.isValid())
        return Parsed::Bad;
    out = t;
    return Parsed::Value;
}

QVariant intValue(const QString& text)
{
    qlonglong v = 0;
    switch (parseInt(text, v)) {
    case Parsed::Value:
        return QVariant(v);
    case Parsed::Null:
        return QVariant();
    case Parsed::Bad:
        break;
    }
    // Reached for Bad only; the message quotes the text as it came in, blanks included.
    throw kelpo::ValueError(QStringLiteral("'%1' is not a whole number").arg(text));
}

QString swapDayMonth(const QString& date)
{
    // The text is not trimmed here, so the caller passes it without leading blanks. The numbers
    // are not checked either: "25.12.2020" becomes "12.25.2020", which parseDate then refuses.
    const QStringView all(date);
    const qsizetype blank = all.indexOf(QLatin1Char(' '));
    const QStringView d = blank >= 0 ? all.left(blank) : all;
    QStringView p[3];
    QChar seps[2];
    if (!dateParts(d, p, seps) || p[0].size() >= 3)
        return date;
    QString out;
    out.reserve(date.size());
    out += p[1];
    out += seps[0];
    out += p[0];
    out += seps[1];
    out += p[2];
    // The time goes back with its blank: "03/05/2020 10:00" becomes "05/03/2020 10:00".
    if (blank >= 0)
        out += all.mid(blank);
    return out;
}

RawBytes rawBytes(const QByteArray& file)
{
    RawBytes r;
    if (file.startsWith("\xFF\xFE") || file.startsWith("\xFE\xFF")) {
        // Converted piecewise, so that the whole text never exists as UTF-16 beside it.
        QStringDecoder dec(file.startsWith("\xFF\xFE") ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
        // The decoder keeps its state from one chunk to the next, so a surrogate pair cut at a
        // chunk's end is completed by the following one.
        constexpr qsizetype kChunk = 1 << 20;
        const QByteArrayView all = QByteArrayView(file).sliced(2);
        for (qsizetype at = 0; at < all.size(); at += kChunk)
            r.bytes += QString(dec.decode(all.sliced(at, std::min(kChunk, all.size() - at)))).toUtf8();
        return r;
    }
    r.bytes = file;
    // The mark alone decides for UTF-8; the bytes are examined only when there is none.
    if (file.startsWith("\xEF\xBB\xBF"))
        r.begin = 3;
    else
        r.cp1252 = !file.isValidUtf8();
    return r;
}

QString decodeRawLine(QByteArrayView line, bool cp1252)
{
    if (!cp1252)
        return QString::fromUtf8(line);
    QString out(line.size(), Qt::Uninitialized);
    QChar* o = out.data();
    for (char c : line) {
        // Through uchar, as a plain char may be signed and a byte from 0x80 on would then be
        // negative.
        const uchar b = uchar(c);
        *o++ = (b >= 0x80 && b < 0xA0) ? QChar(kCp1252High[b - 0x80]) : QChar(b);
    }
    return out;
}

QString decodeRawText(const QByteArray& bytes)
{
    // r has to live until the line is decoded, as the view below points into its bytes.
    const RawBytes r = rawBytes(bytes);
    return decodeRawLine(QByteArrayView(r.bytes).sliced(r.begin), r.cp1252);
}

} // namespace kelpo::readings
