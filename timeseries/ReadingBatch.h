#pragma once
// The readings of one load on their way into ST_11100: collected row by row
// and stored in EXECUTE BLOCK statements of a fixed number of rows, each
// text prepared once per write scope; the last, shorter batch is a
// statement of its own. What every reading of the load shares (series,
// import id, units) and what every reading of a value column shares
// (caption, particle size) are given once.
//
//   TReadingBatch batch(scope, {mid, imid, sizeUnit, valueUnit}, captions, sizes);
//   batch.add(reading);    // stores a batch once it is full
//   batch.flush();         // stores the rest
//
// A batch that the database refuses is stored again reading by reading, so
// that a failure names the reading the database refused (Refused); the
// caller's scope then rolls all of it back.
#include "core/WriteScope.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QTime>
#include <QVariant>
#include <QVariantList>
#include <vector>

class TReadingBatch {
public:
    // Readings per statement when the captions are short. The engine holds a
    // prepared block of 64 inserts in about 1.7 MB, one of 128 in 4.4 MB; a
    // block of 32, half of that, keeps more of itself in a core's cache
    // between executes and takes less time per reading in the embedded
    // engine. On a server every execute is a round trip, which blocks of 64
    // halve.
    static constexpr int kRows = 32;
    static constexpr int kServerRows = 64;

    struct Shared {
        QVariant mid;
        QVariant imid;
        QVariant sizeUnit;
        QVariant valueUnit;
    };
    // One reading in native form: no QVariant per value, as a shift holds
    // hundreds of thousands.
    struct Reading {
        int rsid = 0;
        qint64 isid = 0;
        QDate date;          // invalid: no date and no time stamp
        QTime time;          // the time stamp's time of day
        int column = 0;      // index into the captions and sizes
        double value = 0;
        bool hasValue = false;   // false: NULL
        int tag = 0;         // the caller's, handed back with a refusal
    };
    struct Refused {
        Reading reading;
        QString message;     // the database's
    };

    TReadingBatch(kelpo::WriteScope& scope, Shared shared, QVariantList captions, QVariantList sizes);

    void add(const Reading& r);
    void flush();
    int rowsPerStatement() const { return rows_; }

    // The statement text for n rows (for tests and the benchmark's reference).
    static QString blockSql(int n, int captionLength);

private:
    // What every reading of a value column shares, ready to bind.
    struct Column {
        QByteArray caption;      // in the connection character set
        bool captionNull = true;
        double size = 0;
        bool sizeNull = true;
    };

    void store(int n);
    void storeSingly();
    // The reading's number, series id, date, stamp, caption and size at
    // parameters p to p + 5.
    void bindReading(fb::Statement& st, int p, const Reading& r) const;
    static void bindValue(fb::Statement& st, int p, const Reading& r);

    kelpo::WriteScope& scope_;
    Shared shared_;
    std::vector<Column> columns_;
    int captionLength_ = 1;
    int rows_ = kRows;
    fb::Statement* full_ = nullptr;
    std::vector<Reading> pending_;
};
