#pragma once
// What an import that replaces a series would take away or make public of
// what the main database's copy holds: confidential files the file's copy
// lacks or holds with a lower code, and materials whose confidentiality code
// the file's copy lowers (a product made "Basic data only" here among them).
// Data access only.
#include "platform/FbAttachment.h"

#include <QStringList>

namespace exchange {

// One line per row, empty when nothing would be lowered. `ownSeries`: the
// series is the importing institute's own, whose confidential files the
// file's copy lacks stay. Throws fb::Error.
QStringList replaceLowers(fb::Attachment& file, fb::Attachment& main, const QString& mid, bool ownSeries);

} // namespace exchange
