#pragma once
// What an exchange file must not hold before the program uses it: any
// definition the program's own template lacks (code would run with the
// administrator's rights; a view, check or default is code too), and what
// an import would lose through columns the file lacks. Data access only.
#include "exchange/RowCopy.h"
#include "platform/FbAttachment.h"

#include <QSet>
#include <QStringList>

namespace exchange {

// One object of a database's metadata: what the user is told ("view
// ST_99999", "computed column ST_3000.X") and what it is made of,
// without the names the engine gives on its own (INTEG_12, RDB$PRIMARY3),
// so that two databases made from one schema hold the same objects. The
// make-up covers the compiled form: a same-named object with another body
// is another object.
struct MetadataObject {
    QString name;
    QString identity;
};

// Everything a database defines: tables, views, columns that carry more
// than a type, domains, indices, keys, CHECK and NOT NULL constraints,
// triggers, procedures, functions, packages, sequences, exceptions, roles,
// collations, blob filters.
QList<MetadataObject> metadataObjects(fb::Attachment& db);
QSet<QString> identitiesOf(const QList<MetadataObject>& objects);
// How metadataObjects reads and makes up its identities (its queries and
// the form of its digests): identities kept from another reading differ.
QByteArray metadataReading();

// The names of the objects of `file` that the template's objects lack.
QStringList foreignMetadata(fb::Attachment& file, const QSet<QString>& templateObjects);

// "TABLE: COLUMN, COLUMN" for each of the tables that both databases hold
// and whose columns in `from` lack some that `to` has.
QStringList columnsLacking(fb::Attachment& from, fb::Attachment& to, const QStringList& tables);

// What makes the table of `file` another table than that of `reference`:
// its key column missing, a column that `reference` lacks, or a column of
// another data type. Columns the file merely lacks (an older file) are no
// such sign. Empty when the table has the same shape.
QStringList columnsOfAnotherShape(fb::Attachment& file, fb::Attachment& reference, const QString& table,
                                  const QString& key);

// An exchange file that holds definitions of its own.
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
