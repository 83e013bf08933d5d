#pragma once
// Master rows that several series and workstations share (a product and its
// ingredients in BAS_7100, a premise in BAS_1100): a save writes such a row
// only when its window changed it, and only over the row the window read.
// The save compares, in its own transaction, the row as read with the row
// as stored and holds the stored row until it ends; a row another
// workstation changed since (or is changing now) is never overwritten: the
// save stops with MasterRowChanged, naming the row, and nothing of the
// action is stored.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

namespace fb {
class Error;
class Statement;
class Transaction;
}

namespace kelpo {

// A master row changed elsewhere since the window read it. `what` names
// it for the user: `the product "Paint" (1000001)`.
// (No std::exception: a handler of database errors must not take it.)
struct MasterRowChanged {
    QString what;
};

// Another transaction holds the row or changed it since this one began.
bool isRowConflict(const fb::Error& e);

// The columns of the current row as a row read by a window holds them, to
// compare a read with a later one.
QStringList masterRowValues(const fb::Statement& st, const QStringList& columns);

// In `tr`: the stored row of table where keyColumn = key, its columns as
// masterRowValues gives them, and held for the rest of the transaction;
// nullopt when there is none. A row another transaction changed since `tr`
// began, or holds now, raises MasterRowChanged{what}. Table and columns are
// the program's own names.
std::optional<QStringList> lockedMasterRow(fb::Transaction& tr, const QString& table, const QString& keyColumn,
                                           const QVariant& key, const QStringList& columns, const QString& what);

// The refusal's words: what changed where, that nothing was saved, that the
// input stays, and `remedy`.
QString masterRowChangedText(const MasterRowChanged& changed, const QString& remedy);

} // namespace kelpo
