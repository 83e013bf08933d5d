#pragma once
// What an exchange file holds that the export without confidential data
// never writes, of every series in the file: confidential files and
// premises, the master rows of products that may not be passed on, and the
// material and used-material rows that carry them. A file handed to another
// institute must hold none. Data access only.
#include "platform/FbAttachment.h"

#include <QStringList>

namespace exchange {

// One line per series ("Measurement series N: ...; ..."), and one for rows
// of no series. `institute` is this site's: a product of its users that the
// main database lacks was made confidential or deleted here. The rows of the
// series in `replaced`, and the master rows their export replaces, are left
// out: the run about to write those series decides about them. Empty when
// the file holds nothing of the kind. Throws fb::Error.
QStringList confidentialData(fb::Attachment& file, fb::Attachment& main, const QString& institute,
                             const QStringList& replaced = {});

} // namespace exchange
