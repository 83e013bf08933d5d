#pragma once
// The values of a device's raw file as the import reads them, without the
// locale or the process-wide separators: numbers with their first "," read
// as ".", dates day first with ".", "/", "-" or "," between the parts (year
// first when the first part has three or more digits), times with ":" or
// ".". The text "NULL" (any case) and the empty text stand for NULL.
#include "core/ValueError.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringView>
#include <QTime>
#include <QVariant>

namespace kelpo::readings {

enum class Parsed { Value, Null, Bad };

// Blanks and control characters (code 32 and below) off both ends; the
// second form keeps the character `keep` (a TAB delimiter) where it stands.
QStringView trimmed(QStringView s);
QStringView trimmedExcept(QStringView s, QChar keep);

// A whole number: blanks around, an optional sign, digits.
Parsed parseInt(QStringView s, qlonglong& out);
// A number: sign, digits with one decimal point, an exponent.
Parsed parseNumber(QStringView s, double& out);
// A date; a time after a blank is checked and left out.
Parsed parseDate(QStringView s, QDate& out);
// "h:m", "h:m:s" or "h:m:s.fff", each ":" may be a ".".
Parsed parseTime(QStringView s, QTime& out);

// An id or code text to bind: NULL when blank, the whole number it holds,
// else ValueError naming the text.
QVariant intValue(const QString& text);

// Day and month of a day-first date text swapped (a file written MM.DD.YYYY);
// a year-first date or a text that is no date stays as it is.
QString swapDayMonth(const QString& date);

// The text of a raw file: by its byte-order mark (UTF-8, UTF-16), else UTF-8
// when the bytes are valid UTF-8, else Windows-1252.
QString decodeRawText(const QByteArray& bytes);

// The same file kept as bytes, to be read line by line: UTF-8 from `begin`
// on (a UTF-16 file converted, a UTF-8 byte-order mark skipped), or
// Windows-1252 when the bytes are no valid UTF-8. `bytes` shares the
// caller's array unless the file had to be converted. CR, LF and CR LF end
// a line in both.
struct RawBytes {
    QByteArray bytes;
    qsizetype begin = 0;
    bool cp1252 = false;
};
RawBytes rawBytes(const QByteArray& file);
// One line of such bytes as text.
QString decodeRawLine(QByteArrayView line, bool cp1252);

} // namespace kelpo::readings
