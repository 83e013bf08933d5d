#pragma once
// Many rows into one table through EXECUTE BLOCK statements of up to a fixed
// number of rows each: one client call per batch instead of one per row.
// Each batch size is prepared once; a short tail goes row by row through one
// prepared INSERT. The values of the rows wait in native buffers (no QVariant
// per value) until their batch runs, so a database error of a row (a
// duplicate key, a value that does not fit) surfaces when its batch is
// written, at the latest in flush().
#include "platform/FbStatement.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <map>
#include <memory>
#include <vector>

namespace fb {

class BatchInsert {
public:
    // columns: the target columns in the order values are given. With
    // allColumns the texts name no columns: the list must then be every
    // column of the table in its order. maxRows is lowered when a statement
    // text of that many rows would pass the server's limit.
    BatchInsert(Transaction& tr, const QString& table, const QStringList& columns, bool allColumns = false,
                int maxRows = 128);
    ~BatchInsert();
    BatchInsert(const BatchInsert&) = delete;
    BatchInsert& operator=(const BatchInsert&) = delete;

    // Runs the following batches in `tr`, a transaction on the same
    // attachment: the statements stay prepared; rows still waiting (of a
    // write that failed) are dropped.
    void setTransaction(Transaction& tr);

    int columnCount() const { return int(columns_.size()); }
    int maxRows() const { return maxRows_; }

    // Values of the row being built, by column; a column left unset is NULL,
    // or the value given to setEveryRow.
    void set(int col, const QVariant& v);                      // the rules of Statement::setParam
    void setNull(int col);
    // The value of a result column of another statement as it arrived:
    // numbers, dates and text bytes copied, blob contents read; text is
    // recoded only when the two connections use different character sets.
    void copy(int col, const Statement& src, int srcCol);
    // Text bytes in the character set of the connection from.
    void setText(int col, QByteArrayView bytes, const Attachment& from);
    // A value every following row takes unless the row sets the column.
    void setEveryRow(int col, const QVariant& v);

    // Ends the row; a full batch is written.
    void endRow();
    // Writes the rows still waiting; a row not ended is dropped.
    void flush();
    qint64 rowsWritten() const { return written_; }

private:
    // One value of a waiting row: its client type and where its bytes lie
    // in an arena (text with its length word, a blob's content after its
    // 64-bit size).
    struct Cell {
        short type = 0, scale = 0, subtype = 0, len = 0;
        short ind = -1;
        bool blob = false;
        qsizetype offset = 0;
        qsizetype size = 0;
    };
    struct Column {
        QString name;
        short type = 0, scale = 0, subtype = 0, len = 0;   // as the target declares it
        QString declaration;
    };

    Cell& cell(int col);
    static void put(QByteArray& arena, Cell& c, const char* data, qsizetype n, short type, short scale,
                    short subtype, short len, bool blob);
    void startRow();
    Statement& batchOf(int rows);
    void bindAndRun(Statement& st, int firstRow, int rows);
    void writeRows(int count);

    Transaction* tr_;
    const Attachment* att_;
    QString table_;
    std::vector<Column> columns_;
    bool allColumns_;
    int maxRows_;
    std::unique_ptr<Statement> single_;
    std::map<int, std::unique_ptr<Statement>> batches_;

    std::vector<Cell> cells_;        // rows x columns: the waiting rows, then the row being built
    QByteArray arena_;               // their bytes
    std::vector<Cell> every_;        // the setEveryRow values
    std::vector<char> hasEvery_;
    QByteArray everyArena_;
    std::vector<char> zeros_;        // what a NULL points at
    std::vector<unsigned long long> blobIds_;
    int rows_ = 0;                   // complete rows waiting
    bool touched_ = false;           // the row being built took a value since it started
    qint64 written_ = 0;
};

} // namespace fb
