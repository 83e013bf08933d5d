#pragma once
// The generic row copy between two databases of the same schema: the rows of
// one table selected by one or two key values are read from the source
// through one cursor and written into the target in batches of rows (see
// fb::BatchInsert), the values passing as the client holds them. Every source column must
// exist in the target table; target columns the source lacks stay NULL.
#include "core/WriteScope.h"
#include "platform/FbBatch.h"
#include "platform/FbStatement.h"

#include <QHash>
#include <QString>
#include <QVariant>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <unordered_map>
#include <stdexcept>
#include <vector>

namespace exchange {

// A failure of a series that names what stopped it.
class ExchangeError : public std::runtime_error {
public:
    explicit ExchangeError(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

// What happens to the text columns on the way (blobs are never touched).
enum class TextRule {
    Unchanged,
    TrimTrailing,   // trailing characters of code 32 or below go; NULL stays NULL
    CutToTarget,    // cut to the declared length of the target column; NULL becomes ""
    CutKeepingNull, // cut to the declared length of the target column; NULL stays NULL
};

struct RowCopySpec {
    RowCopySpec(const QString& t, const QString& k, const QString& v, const QString& k2 = QString(),
                const QString& w = QString())
        : table(t), key(k), value(v), key2(k2), value2(w) {}

    QString table;
    QString key;
    QString value;
    QString key2;          // empty: one key
    QString value2;
    TextRule text = TextRule::Unchanged;
    bool setKey = true;    // the key column gets the key value as given
    // Replacements by column name, applied after the text rule.
    QHash<QString, std::function<void(QVariant&)>> rewrite;
    // The distinct values of one whole-number column of the rows read, as
    // the source holds them (NULL left out), gathered into `into`.
    QString collect;
    std::set<qint64>* into = nullptr;
};

class RowCopier {
public:
    RowCopier(fb::Transaction& source, kelpo::WriteScope& target);

    // The next copies read in `source` and write in `target`, on the same
    // two attachments: the statements prepared so far serve them (a run
    // over many series prepares each text once).
    void rebind(fb::Transaction& source, kelpo::WriteScope& target);

    // Returns the number of rows written; raises fb::Error or ExchangeError,
    // and kelpo::TerminationRequested between blocks of rows once the program
    // is told to end.
    qint64 copy(const RowCopySpec& spec);

    // Hears, after each row, the table and the rows this copy has copied so
    // far (tests and benchmarks stop a copy halfway with it).
    std::function<void(const QString& table, qint64 copied)> onRow;

    struct TargetColumn {
        QString name;
        int length = 0;    // characters of a text column
    };
    // The columns of a table in the target, by upper-case name; read once.
    const QHash<QString, TargetColumn>& targetColumns(const QString& table);

private:
    // What a select text needs, worked out when it is first prepared: its
    // columns as the target takes them and the insert they go through.
    struct Column {
        QString name;
        QString upper;
        bool text = false;        // a text column: rules and character check
        bool textBlob = false;    // character check only
        bool integer = false;     // a whole number of 32 bits
        int cut = 0;              // target length for CutToTarget
    };
    struct Plan {
        QString key, key2;
        std::unique_ptr<fb::Statement> select;
        std::vector<Column> columns;
        int keyIndex = -1;        // the column of spec.key
        fb::BatchInsert* insert = nullptr;
    };
    Plan& planFor(const RowCopySpec& spec);
    // The batched insert of a table and column list, kept for the copier's life.
    fb::BatchInsert& insertFor(const QString& table, const QStringList& columns);

    fb::Transaction* source_;
    kelpo::WriteScope* target_;
    // By table, then by key columns: a copy finds its plan without a text made for it.
    std::unordered_map<QString, std::vector<std::unique_ptr<Plan>>> plans_;
    QHash<QString, QHash<QString, TargetColumn>> columns_;
    QHash<QString, QStringList> columnOrder_;   // upper-case names in the table's order
    std::map<QString, std::unique_ptr<fb::BatchInsert>> inserts_;
};

// Text without its trailing characters of code 32 or below.
QString trimTrailingControls(const QString& s);

} // namespace exchange
