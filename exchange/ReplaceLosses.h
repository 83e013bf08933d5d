#pragma once
// What an import that replaces a series would take away or make public of
// what the main database's copy holds: confidential files and materials the
// file's copy lacks (which the owner's own series keeps) or holds with a
// lower code (a product made "Basic data only" here among them).
// Data access only.
#include "platform/FbAttachment.h"

#include <QStringList>

namespace exchange {

// One line per row, empty when nothing would be lowered or lacks. `ownSeries`:
// the series is the importing institute's own, whose confidential files and
// materials the file's copy lacks stay. Throws fb::Error.
QStringList replaceLowers(fb::Attachment& file, fb::Attachment& main, const QString& mid, bool ownSeries);

} // namespace exchange
