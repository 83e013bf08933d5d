#pragma once
// What an exchange file must not hold before the program uses it: program
// code of its own (it would run with the administrator's rights), and what
// an import would lose through columns the file lacks. Data access only.
#include "exchange/RowCopy.h"
#include "platform/FbAttachment.h"

#include <QStringList>

namespace exchange {

// The code a database holds: user triggers, procedures, functions,
// packages and external tables, one "kind NAME digest" line each; the
// digest covers the compiled form, so a same-named object with another
// body counts as another object.
QStringList codeObjects(fb::Attachment& db);

// The lines of codeObjects(file) that templateCode lacks, as "kind NAME".
QStringList foreignCode(fb::Attachment& file, const QStringList& templateCode);

// "TABLE: COLUMN, COLUMN" for each of the tables that both databases hold
// and whose columns in `from` lack some that `to` has.
QStringList columnsLacking(fb::Attachment& from, fb::Attachment& to, const QStringList& tables);

// What makes the table of `file` another table than that of `reference`:
// its key column missing, a column that `reference` lacks, or a column of
// another data type. Columns the file merely lacks (an older file) are no
// such sign. Empty when the table has the same shape.
QStringList columnsOfAnotherShape(fb::Attachment& file, fb::Attachment& reference, const QString& table,
                                  const QString& key);

// An exchange file that holds code of its own.
class ForeignFileError : public ExchangeError {
public:
    explicit ForeignFileError(const QStringList& objects)
        : ExchangeError(objects.join(QStringLiteral(", "))), objects_(objects) {}
    const QStringList& objects() const { return objects_; }

private:
    QStringList objects_;
};

// The attached working copy is not the file the program made.
class ReplacedFileError : public ExchangeError {
public:
    ReplacedFileError() : ExchangeError(QStringLiteral("The working copy was replaced by another file.")) {}
};

} // namespace exchange
