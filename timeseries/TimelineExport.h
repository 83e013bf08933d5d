#pragma once
// The files the timeline's Export writes: their names and the value list.
#include "timeseries/Messwerte.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <vector>

namespace kelpo {

using TWerteList = std::vector<std::unique_ptr<TWerte>>;

// A label as part of a file name: ".", "/", "\" and control characters
// become "_".
QString exportLabel(const QString& label);
// A date-time text without its "." and ":".
QString exportStamp(const QString& dateTimeText);
// Named after the first statistics line: label_start_stop.jpeg and
// Werteliste_start_stop.CSV.
QString chartFileName(const TWerte& first);
// "Werteliste_..." in a German interface, "Value_list_..." in any other.
QString valueListFileName(const TWerte& first, bool german);
// The statistics lines as the grid shows them, ";"-separated with a header
// line, lines ended by CR LF, in Windows-1252 without byte-order mark.
QByteArray valueListCsv(const TWerteList& werte);
// Windows-1252 bytes; a character the code page lacks becomes "?".
QByteArray toWindows1252(const QString& text);

} // namespace kelpo
