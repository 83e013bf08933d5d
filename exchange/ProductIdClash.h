#pragma once
// Product ids that the file's copy of a series gives to another product than
// the master row stored here names: two databases of the importing
// institute that numbered their users' products on their own (databases
// from before their numbers) gave one id to two products. The import keeps
// the institute's own master rows as stored here, so it would link the
// file's material onto another product's row. (Another institute's master
// row the file carries replaces the stored one, as the owner's renaming
// it does.) Data access only.
#include "platform/FbAttachment.h"
#include "platform/FbStatement.h"

#include <QStringList>

namespace exchange {

// One line per such id: the id, the product stored here and the file's
// ("The product id ... is \"A7Paint\" here and \"B7PaintY\" in the file"); empty when none.
// A product is told apart by its master row's name; it is the importing
// institute's own when one of its users in the main database made it.
// Throws fb::Error.
QStringList productIdClashes(fb::Attachment& file, fb::Attachment& main, const QString& mid,
                             const QString& institute);
// The same on statements a run over many series keeps prepared: `fileProducts`
// on the file with the text fileProductsSql(), `mainProduct` on the main
// database with the text mainProductSql(), each in a running transaction.
QStringList productIdClashes(fb::Statement& fileProducts, fb::Statement& mainProduct, const QString& mid,
                             const QString& institute);
const QString& fileProductsSql();
const QString& mainProductSql();

// The refusal of an import of series `mid` for those lines.
QString productIdClashText(const QString& mid, const QStringList& clashes);

} // namespace exchange
